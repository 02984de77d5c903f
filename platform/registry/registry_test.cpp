/*
 * Drives the registry through its public calls against real JSON files in temporary folders, so
 * what is tested is the stored state and not a mock. A write goes to the store file, and later
 * look-ups, from the same object or another one on that file, have to agree with it. Missing keys
 * and values are ordinary answers (false or empty), while a damaged or unwritable store throws
 * RegistryError. The last test leaves the fixture aside and swaps the process-wide current
 * registry for a while.
 */
#include "registry/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plat::Registry;
using plat::RegistryRoot;
using plat::RegistryType;
using plat::RegistryValue;

// GoogleTest builds a new fixture object for each test, so no test sees keys made by another.
class RegistryTest : public ::testing::Test
{
protected:
    // Declared ahead of registry, whose initializer needs the path; it is also destroyed after it,
    // which removes the folder.
    QTemporaryDir dir;
    // Nothing here creates the folder "sub": the first write has to make it together with the
    // file.
    Registry registry{dir.filePath(QStringLiteral("sub/registro.json"))};
};

TEST_F(RegistryTest, RootNamesAreExactUpperCase)
{
    EXPECT_EQ(Registry::rootFromName(QStringLiteral("HKEY_CURRENT_USER")),
              RegistryRoot::CurrentUser);
    EXPECT_EQ(Registry::rootFromName(QStringLiteral("HKEY_CURRENT_CONFIG")),
              RegistryRoot::CurrentConfig);
    EXPECT_FALSE(Registry::rootFromName(QStringLiteral("hkey_current_user")));
    EXPECT_FALSE(Registry::rootFromName(QStringLiteral("HKCU")));
    EXPECT_FALSE(Registry::rootFromName(QString()));
}

TEST_F(RegistryTest, KeysAreCreatedWithEveryLevelAndFoundWithoutRegardToCase)
{
    // No store file exists yet, and reading has to treat that as an empty registry instead of an
    // error.
    EXPECT_FALSE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\A")));
    // One call makes Software, Software\A and Software\A\B; the outer backslashes add no empty
    // level.
    registry.createKey(RegistryRoot::CurrentUser, QStringLiteral("\\Software\\A\\B\\"));
    EXPECT_TRUE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\a")));
    EXPECT_TRUE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("software\\a\\b")));
    // Each root is a tree of its own.
    EXPECT_FALSE(registry.keyExists(RegistryRoot::LocalMachine, QStringLiteral("Software")));
    // Direct children only, by bare name and in their created spelling: A\B is not listed.
    EXPECT_EQ(registry.subKeys(RegistryRoot::CurrentUser, QStringLiteral("Software")),
              QStringList{QStringLiteral("A")});
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAcrossStoreReads)
{
    const QString key = QStringLiteral("Software\\Prueba");
    registry.createKey(RegistryRoot::CurrentUser, key);
    registry.setValue(RegistryRoot::CurrentUser, key, QStringLiteral("Entero"),
                      RegistryValue::fromDWord(-1));
    registry.setValue(RegistryRoot::CurrentUser, key, QStringLiteral("Texto"),
                      RegistryValue::fromString(QStringLiteral("camión \"1\"")));
    // The length 2 is given because a plain C string would end at the leading zero byte.
    registry.setValue(RegistryRoot::CurrentUser, key, QStringLiteral("Bytes"),
                      RegistryValue::fromBinary(QByteArray("\x00\xff", 2)));
    // A null name addresses the key's default value, which counts as one of the four names below.
    registry.setValue(RegistryRoot::CurrentUser, key, QString(),
                      RegistryValue::fromString(QStringLiteral("por defecto")));

    // Another object on the same file sees what was written (as another program would).
    const Registry other(registry.storeFile());
    const auto entero = other.value(RegistryRoot::CurrentUser, key, QStringLiteral("ENTERO"));
    // Stops the test here if the value is missing, since the next lines dereference it.
    ASSERT_TRUE(entero);
    EXPECT_EQ(entero->type, RegistryType::DWord);
    EXPECT_EQ(entero->number, -1);
    EXPECT_EQ(other.value(RegistryRoot::CurrentUser, key, QStringLiteral("texto"))->text,
              QStringLiteral("camión \"1\""));
    EXPECT_EQ(other.value(RegistryRoot::CurrentUser, key, QStringLiteral("Bytes"))->bytes,
              QByteArray("\x00\xff", 2));
    EXPECT_EQ(other.value(RegistryRoot::CurrentUser, key, QString())->text,
              QStringLiteral("por defecto"));
    // A missing value and a missing key both read as empty, unlike setValue, which throws for a
    // missing key.
    EXPECT_FALSE(other.value(RegistryRoot::CurrentUser, key, QStringLiteral("Falta")));
    EXPECT_FALSE(
        other.value(RegistryRoot::CurrentUser, QStringLiteral("NoHay"), QStringLiteral("Texto")));
    EXPECT_EQ(other.valueNames(RegistryRoot::CurrentUser, key).size(), 4);

    // Only the user may read the store.
    EXPECT_EQ(QFile::permissions(registry.storeFile()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(RegistryTest, ValueIntoAMissingKeyFailsAndWritesNothing)
{
    EXPECT_THROW(registry.setValue(RegistryRoot::CurrentUser, QStringLiteral("Falta"),
                                   QStringLiteral("V"), RegistryValue::fromDWord(1)),
                 plat::RegistryError);
    EXPECT_FALSE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Falta")));
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeOnly)
{
    registry.createKey(RegistryRoot::CurrentUser, QStringLiteral("A\\B\\C"));
    // AB shares its first letter with A but is its sibling, so it must outlive the deletion.
    registry.createKey(RegistryRoot::CurrentUser, QStringLiteral("AB"));
    EXPECT_TRUE(registry.deleteKey(RegistryRoot::CurrentUser, QStringLiteral("a\\b")));
    EXPECT_FALSE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("A\\B\\C")));
    EXPECT_TRUE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("A")));
    EXPECT_TRUE(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("AB")));
    EXPECT_FALSE(registry.deleteKey(RegistryRoot::CurrentUser, QStringLiteral("A\\B")));
}

TEST_F(RegistryTest, DamagedOrUnwritableStoreIsAnError)
{
    // Makes the folder and the file exist, so that the open below can succeed.
    registry.createKey(RegistryRoot::CurrentUser, QStringLiteral("A"));
    QFile file(registry.storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ no es json");
    file.close();
    // The same object must notice the damage, so it cannot answer from what it wrote earlier.
    EXPECT_THROW(registry.keyExists(RegistryRoot::CurrentUser, QStringLiteral("A")),
                 plat::RegistryError);

    // A store whose folder is a file cannot be written.
    Registry blocked(registry.storeFile() + QStringLiteral("/registro.json"));
    EXPECT_THROW(blocked.createKey(RegistryRoot::CurrentUser, QStringLiteral("A")),
                 plat::RegistryError);
}

TEST(RegistryCurrentTest, ScopedStorePointsTheCurrentRegistryAtTheFolder)
{
    QTemporaryDir dir;
    // Kept as a copy to compare with once the scope has ended.
    const QString before = Registry::current().storeFile();
    {
        plat::ScopedRegistryStore store(dir.path());
        EXPECT_TRUE(Registry::current().storeFile().startsWith(dir.path()));
        Registry::current().createKey(RegistryRoot::CurrentUser, QStringLiteral("X"));
        EXPECT_TRUE(QFile::exists(Registry::current().storeFile()));
    }
    EXPECT_EQ(Registry::current().storeFile(), before);
}
