#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace plat {

// The registry of the platform the framework was first written for, kept as a store file of the
// user's own: keys under five root keys, each key holding named, typed values. Key paths use "\"
// between levels (a leading or trailing "\" and empty levels are ignored); keys and value names
// compare without regard to case and keep the spelling they were created with. The empty value
// name is the key's default value.
//
// The store is a JSON file (mode 0600) read afresh by every call and written whole, atomically,
// under a lock file, so that several programs of the same user may share it. Where it lives:
// "duvurov/registro.json" in the user's configuration folder, unless setStoreFile points
// elsewhere (tests point it at a temporary folder).

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

enum class RegistryType { String, ExpandString, MultiString, DWord, QWord, Binary };

struct RegistryValue
{
    RegistryType type = RegistryType::String;
    QString text;      // String, ExpandString (unexpanded)
    QStringList texts; // MultiString
    qint64 number = 0; // DWord (32 bits, kept signed) and QWord
    QByteArray bytes;  // Binary

    static RegistryValue fromString(const QString &value);
    static RegistryValue fromDWord(qint32 value);
    static RegistryValue fromBinary(const QByteArray &value);
};

// A failure of the registry: the store cannot be read or written, a key cannot be created, a
// value is missing or of another type. Its message is what the user reads.
class RegistryError : public Error
{
public:
    using Error::Error;
};

class Registry
{
public:
    // The root named exactly "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
    // "HKEY_USERS" or "HKEY_CURRENT_CONFIG"; none for any other spelling.
    static std::optional<RegistryRoot> rootFromName(const QString &name);
    static QString rootName(RegistryRoot root);

    // The store of the running program, in the user's configuration folder unless
    // setStoreFile chose another file.
    static Registry &current();
    // Points current() at another store file; the empty text goes back to the default one.
    // Returns the file used before.
    static QString setStoreFile(const QString &file);
    static QString defaultStoreFile();

    explicit Registry(QString storeFile);
    const QString &storeFile() const { return m_file; }

    bool keyExists(RegistryRoot root, const QString &path) const;
    // Creates the key and every level above it that is missing; nothing when it exists.
    // RegistryError when the store cannot be written or a level's name is too long (255).
    void createKey(RegistryRoot root, const QString &path);
    // Removes the key, its values and every key below it; false when it did not exist.
    bool deleteKey(RegistryRoot root, const QString &path);

    // The value, or none when the key or the value is missing.
    std::optional<RegistryValue> value(RegistryRoot root, const QString &path,
                                       const QString &name) const;
    // Writes the value into an existing key; RegistryError when the key is missing or the store
    // cannot be written.
    void setValue(RegistryRoot root, const QString &path, const QString &name,
                  const RegistryValue &value);
    bool deleteValue(RegistryRoot root, const QString &path, const QString &name);

    QStringList subKeys(RegistryRoot root, const QString &path) const;
    QStringList valueNames(RegistryRoot root, const QString &path) const;

    // The path as the store keeps it: levels joined by "\", without empty levels.
    static QString normalizedPath(const QString &path);

private:
    struct Store;
    Store load() const;
    void save(const Store &store) const;
    template <class F> auto modify(F &&change);

    QString m_file;
};

// Points the current registry at a store file of the given folder for the lifetime of the
// guard (tests), and back afterwards.
class ScopedRegistryStore
{
public:
    explicit ScopedRegistryStore(const QString &folder);
    ~ScopedRegistryStore();
    ScopedRegistryStore(const ScopedRegistryStore &) = delete;
    ScopedRegistryStore &operator=(const ScopedRegistryStore &) = delete;

private:
    QString m_previous;
};

} // namespace plat
