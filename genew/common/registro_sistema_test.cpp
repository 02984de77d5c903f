/*
 * Exercises registry reads and writes against a temporary store, so the user's own values are not
 * touched. The fixture fills one key with a value of each type, and a scripted presenter records
 * the messages a failure shows. Tables of cases check the returned text together with whether the
 * user was told. The last test works without the fixture because it needs stores that cannot be
 * written or parsed.
 */
#include "common/registro_sistema.h"

#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "registry/registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using plat::Registry;
using plat::RegistryRoot;
using plat::RegistryValue;

namespace {

const QString kClavePrueba = QStringLiteral("\\Software\\Pruebas\\Registro\\");

// A null opciones leaves the "Opciones=" line out altogether. The four texts go into a single arg
// call, which replaces the markers in one pass, so a "%" inside an argument is not taken for a
// marker.
QString registro(const char *raiz, const char *nombre, const char *tipo, const char *opciones)
{
    QString r =
        QStringLiteral("RootKey=%1\r\nClave=%2\r\nNombreValor=%3\r\nTipo=%4")
            .arg(QLatin1String(raiz), kClavePrueba, QLatin1String(nombre), QLatin1String(tipo));
    if (opciones)
        r += QStringLiteral("\r\nOpciones=") + QLatin1String(opciones);
    return r;
}

} // namespace

class RegistroSistemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members below are built before SetUp runs, so the current registry is already the
        // temporary store.
        Registry &r = Registry::current();
        r.createKey(RegistryRoot::CurrentUser, kClavePrueba);
        // Stored with all 32 bits set, to show that a dword is read back as signed, "-1" and not
        // 4294967295.
        r.setValue(RegistryRoot::CurrentUser, kClavePrueba, QStringLiteral("Entero"),
                   RegistryValue::fromDWord(-1));
        r.setValue(RegistryRoot::CurrentUser, kClavePrueba, QStringLiteral("Texto"),
                   RegistryValue::fromString(QStringLiteral(" con blancos ")));
        // There is no direct construction here for an expandable string, so a plain one is made
        // and its type changed.
        RegistryValue expandible = RegistryValue::fromString(QStringLiteral("%TEMP%\\x"));
        expandible.type = plat::RegistryType::ExpandString;
        r.setValue(RegistryRoot::CurrentUser, kClavePrueba, QStringLiteral("Expandible"),
                   expandible);
        // Above 127, so a signed reading of the byte would show up as a negative number.
        r.setValue(RegistryRoot::CurrentUser, kClavePrueba, QStringLiteral("Byte"),
                   RegistryValue::fromBinary(QByteArray(1, char(200))));
        // Two bytes, one more than a binary read accepts.
        r.setValue(RegistryRoot::CurrentUser, kClavePrueba, QStringLiteral("Bytes"),
                   RegistryValue::fromBinary(QByteArray("ab")));
    }

    // The order of the members matters: the store takes its path from the folder, so the folder
    // must be built first and, since destruction runs in reverse, is removed after the store's
    // scope has ended.
    QTemporaryDir carpeta;
    plat::ScopedRegistryStore almacen{carpeta.path()};
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
};

TEST_F(RegistroSistemaTest, LeerRegistroWindowsPorTipo)
{
    // An empty result alone does not tell a missing string from a failure, so each row also states
    // whether a message is due. The "DWORD" and "hkey_current_user" rows show that an unknown type
    // or root stays quiet. The last row shows that the roots are separate: "Entero" read as a
    // string is a type failure under the current user, but simply missing under the local machine.
    struct Caso
    {
        const char *raiz, *nombre, *tipo, *opciones;
        const char *resultado;
        bool informa; // a failure shown to the user
    } casos[] = {
        {"HKEY_CURRENT_USER", "Entero", "dword", nullptr, "-1", false},
        {"HKEY_CURRENT_USER", "entero", "dword", nullptr, "-1", false},
        {"HKEY_CURRENT_USER", "Texto", "string", nullptr, " con blancos ", false},
        {"HKEY_CURRENT_USER", "Expandible", "string", nullptr, "%TEMP%\\x", false},
        {"HKEY_CURRENT_USER", "Byte", "binary", nullptr, "200", false},
        {"HKEY_CURRENT_USER", "Falta", "binary", nullptr, "0", false},
        {"HKEY_CURRENT_USER", "Falta", "string", nullptr, "", false},
        {"HKEY_CURRENT_USER", "Falta", "dword", nullptr, "", true},
        {"HKEY_CURRENT_USER", "Falta", "dword", "Silenciosa", "", false},
        {"HKEY_CURRENT_USER", "Falta", "dword", "Otra,Silenciosa,Mas", "", false},
        {"HKEY_CURRENT_USER", "Falta", "dword", "silenciosa", "", true},
        {"HKEY_CURRENT_USER", "Texto", "dword", nullptr, "", true},
        {"HKEY_CURRENT_USER", "Entero", "string", nullptr, "", true},
        {"HKEY_CURRENT_USER", "Bytes", "binary", nullptr, "", true},
        {"HKEY_CURRENT_USER", "Entero", "DWORD", nullptr, "", false},
        {"HKEY_CURRENT_USER", "Entero", "", nullptr, "", false},
        {"hkey_current_user", "Entero", "dword", nullptr, "", false},
        {"HKEY_LOCAL_MACHINE", "Entero", "string", nullptr, "", false},
    };
    for (const Caso &c : casos) {
        // Messages pile up in the presenter, so without this the count below would include those
        // of earlier rows.
        guion->clear();
        const QString leido = LeerRegistroWindows(registro(c.raiz, c.nombre, c.tipo, c.opciones));
        SCOPED_TRACE(std::string(c.raiz) + " " + c.nombre + " " + c.tipo);
        EXPECT_EQ(leido, QString::fromUtf8(c.resultado));
        EXPECT_EQ(guion->shown().size(), c.informa ? 1u : 0u);
    }
}

TEST_F(RegistroSistemaTest, ElMensajeDeFalloNombraValorYClave)
{
    // Key "Y" is never created, and a dword is asked for because a missing string or binary value
    // would report nothing.
    LeerValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Y"),
                             QStringLiteral("X"), QStringLiteral("dword"));
    ASSERT_EQ(guion->shown().size(), 1u);
    EXPECT_TRUE(
        guion->shown()[0].text.startsWith(QStringLiteral("X en Y, presenta el siguiente error: ")));
    // Requires some text after the fixed opening without tying the test to the registry's wording.
    EXPECT_GT(guion->shown()[0].text.size(),
              QStringLiteral("X en Y, presenta el siguiente error: ").size());

    // It is a plain message box: the message routines' silent mode ("Silenciosa") still shows
    // it, and only ShowMessage's own grade ("Silencioso") collects it.
    guion->clear();
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    EXPECT_EQ(LeerValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Y"),
                                       QStringLiteral("X"), QStringLiteral("dword")),
              QString());
    EXPECT_EQ(guion->shown().size(), 1u);
    // The message was shown, so nothing may have been collected as well.
    EXPECT_TRUE(servicios->MensajeProceso.isEmpty());
    guion->clear();
    servicios->SetGradoSilencioProceso(QStringLiteral("Silencioso"));
    EXPECT_EQ(LeerValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Y"),
                                       QStringLiteral("X"), QStringLiteral("dword")),
              QString());
    EXPECT_TRUE(guion->shown().empty());
    // Collected messages start with a line break, ahead of the same text that the message box
    // would carry.
    EXPECT_TRUE(servicios->MensajeProceso.startsWith(QStringLiteral("\r\nX en Y, ")));
}

TEST_F(RegistroSistemaTest, ElRegistroIgnoraLineasAjenasYAceptaSaltosSueltos)
{
    // Mixes "\n", "\r" and "\r\n" as line ends, writes two names in another case, adds an unknown
    // field and puts the root key last, so neither the order nor the case of the names may matter.
    const QString r = QStringLiteral("Otra=1\nTIPO=dword\rclave=") + kClavePrueba +
                      QStringLiteral("\r\nNombreValor=Entero\r\nRootKey=HKEY_CURRENT_USER");
    EXPECT_EQ(LeerRegistroWindows(r), QStringLiteral("-1"));
}

TEST_F(RegistroSistemaTest, GrabarYLeerPorTipo)
{
    // The rows where the text read differs from the text written show the conversions: "abc" is no
    // number and is stored as 0, and "300" keeps its lowest byte, 300 - 256 = 44.
    struct Caso
    {
        const char *tipo, *valor, *leido;
    } casos[] = {
        {"dword", "123", "123"}, {"dword", "-1", "-1"}, {"dword", "abc", "0"},
        {"binary", "300", "44"}, {"binary", "7", "7"},  {"string", "Hola ñ", "Hola ñ"},
        {"string", "", ""},
    };
    // This key is not among those the fixture creates, so the first write has to create it. Later
    // rows overwrite the same value.
    const QString clave = QStringLiteral("Software\\Nueva\\Clave");
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.valor);
        GrabarValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), clave, QStringLiteral("V"),
                                   QString::fromUtf8(c.valor), QLatin1String(c.tipo));
        EXPECT_EQ(LeerValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), clave,
                                           QStringLiteral("V"), QLatin1String(c.tipo)),
                  QString::fromUtf8(c.leido));
    }
    // The last row wrote an empty string over values of other types, so this shows that a write
    // replaces the type along with the content. It also tells a stored empty string from a missing
    // value, which would read the same.
    EXPECT_EQ(
        Registry::current().value(RegistryRoot::CurrentUser, clave, QStringLiteral("V"))->type,
        plat::RegistryType::String);
    EXPECT_TRUE(guion->shown().empty());
}

TEST_F(RegistroSistemaTest, GrabarConTipoORaizDesconocidos)
{
    // The type is matched with its case, so "DWORD" is unknown: the key appears, but no value is
    // written in it.
    GrabarValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Sin\\Tipo"),
                               QStringLiteral("V"), QStringLiteral("1"), QStringLiteral("DWORD"));
    EXPECT_TRUE(
        Registry::current().keyExists(RegistryRoot::CurrentUser, QStringLiteral("Sin\\Tipo")));
    EXPECT_FALSE(Registry::current().value(RegistryRoot::CurrentUser, QStringLiteral("Sin\\Tipo"),
                                           QStringLiteral("V")));

    // The short root name is not recognized, and the write returns before it creates the key or
    // shows a message.
    GrabarValorRegistroWindows(QStringLiteral("HKCU"), QStringLiteral("Otra"), QStringLiteral("V"),
                               QStringLiteral("1"), QStringLiteral("dword"));
    EXPECT_FALSE(Registry::current().keyExists(RegistryRoot::CurrentUser, QStringLiteral("Otra")));
    EXPECT_TRUE(guion->shown().empty());
}

TEST(RegistroSistemaAlmacenTest, UnAlmacenDanadoSeInformaAlLeerYUnoSinCarpetaLanzaAlGrabar)
{
    QTemporaryDir carpeta;
    // The store's folder is taken by a file: nothing can be read or written there.
    const QString bloqueo = carpeta.filePath(QStringLiteral("bloqueo"));
    // Opening the file is enough to create it; the temporary object closes it at the end of the
    // statement.
    QFile(bloqueo).open(QIODevice::WriteOnly);
    plat::ScopedRegistryStore almacen(bloqueo);
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // Unlike a read, a write lets the store's error reach the caller, and the check after it
    // confirms that no message is shown besides.
    EXPECT_THROW(GrabarValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"),
                                            QStringLiteral("A"), QStringLiteral("V"),
                                            QStringLiteral("1"), QStringLiteral("dword")),
                 plat::RegistryError);
    EXPECT_TRUE(guion->shown().empty());

    // A damaged store is a read failure: reported unless silenced, never raised.
    QTemporaryDir otra;
    plat::ScopedRegistryStore danado(otra.path());
    // Asked for after the second store has taken over, so the path is that of the store to be
    // damaged, not of the blocked one.
    QFile archivo(Registry::current().storeFile());
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("[roto");
    // Closing flushes the text to disk before the reads below open the store.
    archivo.close();
    // A missing string is no failure, so with this type a message can come only from the damaged
    // store and not from the absent value.
    const QString r = QStringLiteral("RootKey=HKEY_CURRENT_USER\r\nClave=A\r\nNombreValor=V"
                                     "\r\nTipo=string");
    // The silenced read goes first, while the presenter is still empty, so the single message
    // counted at the end belongs to the second read.
    EXPECT_EQ(LeerRegistroWindows(r + QStringLiteral("\r\nOpciones=Silenciosa")), QString());
    EXPECT_TRUE(guion->shown().empty());
    EXPECT_EQ(LeerRegistroWindows(r), QString());
    EXPECT_EQ(guion->shown().size(), 1u);
}
