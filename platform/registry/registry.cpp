/*
 * Keeps a registry-like tree of keys and typed values in one JSON file and holds no copy of it in
 * memory between calls. Queries load the file into a Store, look up the normalized, lower-cased
 * path and copy the answer out. Changes go through modify, which takes the lock file, loads
 * afresh, applies a lambda to the Store and saves the result, so the load must come after the
 * lock. Which file current() uses depends on one process-wide override, set by setStoreFile and by
 * the scoped guard.
 */
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <map>
#include <vector>

namespace plat {

namespace registry {

// Compared with QString::size(), so it counts UTF-16 units per level and not for the whole path:
// 255 passes, 256 makes createKey throw.
constexpr int kRegistryMaxKeyName = 255;
constexpr int kRegistryLockWaitMs = 10000;

// Indexed by int(RegistryRoot), so the order must match the enum. These strings are also what the
// store file holds for a key's root.
const char *const kRegistryRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                          "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                          "HKEY_CURRENT_CONFIG"};

struct RegistryTypeName
{
    RegistryType type;
    const char *name;
};
// Used in both directions, by save through typeName and by load through typeFromName. Renaming an
// entry makes load skip the values already stored under the old name. A new type needs a row here
// and a case in both switches.
const RegistryTypeName kRegistryTypeNames[] = {
    {RegistryType::String, "string"},     {RegistryType::ExpandString, "expand"},
    {RegistryType::MultiString, "multi"}, {RegistryType::DWord, "dword"},
    {RegistryType::QWord, "qword"},       {RegistryType::Binary, "binary"}};

QString typeName(RegistryType type)
{
    for (const auto &t : kRegistryTypeNames) {
        if (t.type == type)
            return QString::fromLatin1(t.name);
    }
    return QStringLiteral("string");
}

std::optional<RegistryType> typeFromName(const QString &name)
{
    for (const auto &t : kRegistryTypeNames) {
        if (name == QLatin1String(t.name))
            return t.type;
    }
    return std::nullopt;
}

// Empty means that no override is set and the default file applies. A function-local static is
// built on first use, so it is ready even for callers that run during static initialization.
QString &storeOverride()
{
    static QString file;
    return file;
}

} // namespace registry

// Like the other factories, fills the one field that belongs to its type and leaves the rest at
// their defaults, so readers must look at type before choosing a field.
RegistryValue RegistryValue::fromString(const QString &value)
{
    RegistryValue v;
    v.type = RegistryType::String;
    v.text = value;
    return v;
}

RegistryValue RegistryValue::fromDWord(qint32 value)
{
    RegistryValue v;
    v.type = RegistryType::DWord;
    v.number = value;
    return v;
}

RegistryValue RegistryValue::fromBinary(const QByteArray &value)
{
    RegistryValue v;
    v.type = RegistryType::Binary;
    v.bytes = value;
    return v;
}

// What the store file holds: the keys by root and lower-cased path, each with its values by
// lower-cased name; both keep the spelling they were created with.
struct Registry::Store
{
    struct Value
    {
        QString name;
        RegistryValue value;
    };
    struct Key
    {
        RegistryRoot root;
        QString path;
        std::map<QString, Value> values;
    };
    std::map<std::pair<int, QString>, Key> keys;

    // The one place where the map key is built, which makes lookups ignore case: "Software\Foo"
    // and "SOFTWARE\foo" both give "software\foo". The caller must pass a path already run through
    // normalizedPath, since a stray "\" would give a different id.
    static std::pair<int, QString> id(RegistryRoot root, const QString &normalized)
    {
        return {int(root), normalized.toLower()};
    }
    // The pointer refers into the map, so it is valid while the Store lives and the key is not
    // erased.
    Key *find(RegistryRoot root, const QString &normalized)
    {
        auto it = keys.find(id(root, normalized));
        return it == keys.end() ? nullptr : &it->second;
    }
    const Key *find(RegistryRoot root, const QString &normalized) const
    {
        auto it = keys.find(id(root, normalized));
        return it == keys.end() ? nullptr : &it->second;
    }
    // The root keys always exist.
    Key &ensure(RegistryRoot root, const QString &normalized)
    {
        // An existing entry is returned untouched, which is how a key keeps its first spelling
        // when it is created again in another case.
        auto [it, inserted] = keys.try_emplace(id(root, normalized));
        if (inserted) {
            it->second.root = root;
            it->second.path = normalized;
        }
        return it->second;
    }
};

std::optional<RegistryRoot> Registry::rootFromName(const QString &name)
{
    for (int i = 0; i < 5; ++i) {
        if (name == QLatin1String(registry::kRegistryRootNames[i]))
            return RegistryRoot(i);
    }
    return std::nullopt;
}

QString Registry::rootName(RegistryRoot root)
{
    return QString::fromLatin1(registry::kRegistryRootNames[int(root)]);
}

QString Registry::defaultStoreFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("duvurov/registro.json"));
}

Registry &Registry::current()
{
    // Built once, but the wanted file is worked out again on each call, so an override takes
    // effect at the next current(). The object stays the same, so references obtained earlier then
    // follow the new file too.
    static Registry registry(defaultStoreFile());
    const QString &override = registry::storeOverride();
    const QString wanted = override.isEmpty() ? defaultStoreFile() : override;
    if (registry.m_file != wanted)
        registry.m_file = wanted;
    return registry;
}

QString Registry::setStoreFile(const QString &file)
{
    // Returns the override and not the resolved path: it is empty when the default was in use, and
    // passing it back restores exactly that state.
    QString previous = registry::storeOverride();
    registry::storeOverride() = file;
    return previous;
}

Registry::Registry(QString storeFile)
    : m_file(std::move(storeFile))
{}

QString Registry::normalizedPath(const QString &path)
{
    // For example "\A\\B\" becomes "A\B", and "\" alone becomes the empty path, which stands for
    // the root key itself. Case is kept here; Store::id lowers it.
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

Registry::Store Registry::load() const
{
    Store store;
    QFile file(m_file);
    // A missing file counts as an empty registry, so reads work before the first write. A file
    // that exists but cannot be opened or parsed throws instead, which also stops modify before it
    // could overwrite it.
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("No se puede leer el registro (%1): %2")
                                .arg(m_file, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull())
        throw RegistryError(QStringLiteral("El registro (%1) está dañado: %2")
                                .arg(m_file, parseError.errorString()));
    for (const QJsonValue &k : doc.object().value(QStringLiteral("keys")).toArray()) {
        const QJsonObject key = k.toObject();
        const auto root = rootFromName(key.value(QStringLiteral("root")).toString());
        if (!root)
            continue;
        Store::Key &entry =
            store.ensure(*root, normalizedPath(key.value(QStringLiteral("path")).toString()));
        for (const QJsonValue &v : key.value(QStringLiteral("values")).toArray()) {
            const QJsonObject val = v.toObject();
            const auto type = registry::typeFromName(val.value(QStringLiteral("type")).toString());
            if (!type)
                continue;
            const QJsonValue data = val.value(QStringLiteral("data"));
            RegistryValue value;
            value.type = *type;
            switch (*type) {
            case RegistryType::String:
            case RegistryType::ExpandString:
                value.text = data.toString();
                break;
            case RegistryType::MultiString:
                for (const QJsonValue &t : data.toArray())
                    value.texts.append(t.toString());
                break;
            case RegistryType::DWord:
                // Keeps the low 32 bits as a signed number, as save does: a stored 4294967295 is
                // read as -1.
                value.number = qint32(data.toInteger());
                break;
            case RegistryType::QWord:
                // Kept as text in the file because a JSON number is commonly read as a double,
                // which is exact for integers up to 2^53; 9007199254740993 would come back as
                // 9007199254740992 in such a reader.
                value.number = data.toString().toLongLong();
                break;
            case RegistryType::Binary:
                value.bytes = QByteArray::fromHex(data.toString().toLatin1());
                break;
            }
            const QString name = val.value(QStringLiteral("name")).toString();
            // Should a name occur twice in one key, differing at most in case, the later entry
            // replaces both the value and the spelling.
            entry.values[name.toLower()] = Store::Value{name, value};
        }
    }
    return store;
}

void Registry::save(const Store &store) const
{
    QJsonArray keys;
    for (const auto &[id, key] : store.keys) {
        QJsonArray values;
        for (const auto &[lower, v] : key.values) {
            QJsonObject val;
            val.insert(QStringLiteral("name"), v.name);
            val.insert(QStringLiteral("type"), registry::typeName(v.value.type));
            switch (v.value.type) {
            case RegistryType::String:
            case RegistryType::ExpandString:
                val.insert(QStringLiteral("data"), v.value.text);
                break;
            case RegistryType::MultiString:
                val.insert(QStringLiteral("data"), QJsonArray::fromStringList(v.value.texts));
                break;
            case RegistryType::DWord:
                val.insert(QStringLiteral("data"), qint64(qint32(v.value.number)));
                break;
            case RegistryType::QWord:
                val.insert(QStringLiteral("data"), QString::number(v.value.number));
                break;
            case RegistryType::Binary:
                val.insert(QStringLiteral("data"), QString::fromLatin1(v.value.bytes.toHex()));
                break;
            }
            values.append(val);
        }
        QJsonObject k;
        k.insert(QStringLiteral("root"), rootName(key.root));
        k.insert(QStringLiteral("path"), key.path);
        k.insert(QStringLiteral("values"), values);
        keys.append(k);
    }
    QJsonObject root;
    root.insert(QStringLiteral("keys"), keys);

    QSaveFile file(m_file);
    // The chain stops at the first failure. Permissions are narrowed before any content is
    // written, and the data goes to a temporary file that replaces the store at commit, so a
    // failed step leaves the old store in place. Readers take no lock and depend on this
    // replacement to see either the old file or the new one whole.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(QJsonDocument(root).toJson()) >= 0 && file.commit();
    if (!written)
        throw RegistryError(QStringLiteral("No se puede escribir el registro (%1): %2")
                                .arg(m_file, file.errorString()));
}

// Runs change on the store under the store's lock and writes it back.
template <class F> auto Registry::modify(F &&change)
{
    const QFileInfo info(m_file);
    // The folder must exist before the lock is tried, because the lock file lies in it beside the
    // store.
    if (!QDir().mkpath(info.absolutePath()))
        throw RegistryError(QStringLiteral("No se puede crear la carpeta del registro %1")
                                .arg(info.absolutePath()));
    QLockFile lock(m_file + QStringLiteral(".lock"));
    if (!lock.tryLock(registry::kRegistryLockWaitMs))
        throw RegistryError(
            QStringLiteral("El registro (%1) está bloqueado por otro programa").arg(m_file));
    // Loading under the lock keeps changes that another program saved while this one waited. If
    // change throws, save is not reached and the file stays as it was; the lock is released on
    // either way out. The result is held in a variable, so change must return something, which is
    // why lambdas with nothing to report return true.
    Store store = load();
    auto result = change(store);
    save(store);
    return result;
}

bool Registry::keyExists(RegistryRoot root, const QString &path) const
{
    const QString normalized = normalizedPath(path);
    // A root exists without any entry in the store, so it is answered without reading the file.
    return normalized.isEmpty() || load().find(root, normalized) != nullptr;
}

void Registry::createKey(RegistryRoot root, const QString &path)
{
    const QStringList levels = normalizedPath(path).split(u'\\', Qt::SkipEmptyParts);
    // All levels are checked before modify, so a name that is too long leaves no partial path
    // behind.
    for (const QString &level : levels) {
        if (level.size() > registry::kRegistryMaxKeyName)
            throw RegistryError(
                QStringLiteral("El nombre de clave %1 es demasiado largo").arg(level.left(40)));
    }
    if (levels.isEmpty())
        return;
    modify([&](Store &store) {
        QString partial;
        for (const QString &level : levels) {
            // For "A\B\C" this ensures "A", then "A\B", then "A\B\C", so each parent has an entry
            // of its own for subKeys to list.
            partial = partial.isEmpty() ? level : partial + u'\\' + level;
            store.ensure(root, partial);
        }
        return true;
    });
}

bool Registry::deleteKey(RegistryRoot root, const QString &path)
{
    const QString normalized = normalizedPath(path);
    // Root keys cannot be deleted. Checking for the key first spares the lock and the rewrite when
    // there is nothing to remove.
    if (normalized.isEmpty() || !keyExists(root, normalized))
        return false;
    return modify([&](Store &store) {
        const QString lower = normalized.toLower();
        bool removed = false;
        for (auto it = store.keys.begin(); it != store.keys.end();) {
            const auto &[r, p] = it->first;
            // The added "\" limits the match to whole levels: deleting "A\B" removes "a\b" and
            // "a\b\c" but not "a\bc". The whole map is scanned because a key and its subtree need
            // not be adjacent: "a b" sorts between "a" and "a\b".
            if (r == int(root) && (p == lower || p.startsWith(lower + u'\\'))) {
                it = store.keys.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        return removed;
    });
}

std::optional<RegistryValue> Registry::value(RegistryRoot root, const QString &path,
                                             const QString &name) const
{
    const Store store = load();
    const Store::Key *key = store.find(root, normalizedPath(path));
    if (!key)
        return std::nullopt;
    auto it = key->values.find(name.toLower());
    if (it == key->values.end())
        return std::nullopt;
    return it->second.value;
}

void Registry::setValue(RegistryRoot root, const QString &path, const QString &name,
                        const RegistryValue &value)
{
    const QString normalized = normalizedPath(path);
    modify([&](Store &store) {
        // A root may have no entry yet, so one with an empty path is made to hold its values.
        // Other keys must have been created before.
        Store::Key *key =
            normalized.isEmpty() ? &store.ensure(root, normalized) : store.find(root, normalized);
        if (!key)
            throw RegistryError(QStringLiteral("La clave %1 no existe").arg(normalized));
        // When the name exists in any case, only the value is replaced and the stored spelling
        // stays.
        auto [it, inserted] = key->values.try_emplace(name.toLower(), Store::Value{name, value});
        if (!inserted)
            it->second.value = value;
        return true;
    });
}

bool Registry::deleteValue(RegistryRoot root, const QString &path, const QString &name)
{
    if (!value(root, path, name))
        return false;
    const QString normalized = normalizedPath(path);
    return modify([&](Store &store) {
        Store::Key *key = store.find(root, normalized);
        // Looked up again under the lock, since another program may have removed the key or value
        // after the check above; the result is then false.
        return key && key->values.erase(name.toLower()) > 0;
    });
}

QStringList Registry::subKeys(RegistryRoot root, const QString &path) const
{
    const QString lower = normalizedPath(path).toLower();
    const QString prefix = lower.isEmpty() ? QString() : lower + u'\\';
    QStringList result;
    // Binding to the member directly keeps the temporary Store alive for the whole loop. Names
    // come out in the order of their lower-cased paths.
    for (const auto &[id, key] : load().keys) {
        // The empty id is the root's own entry, which would otherwise be listed as a nameless
        // subkey of the root.
        if (id.first != int(root) || id.second.isEmpty() || !id.second.startsWith(prefix))
            continue;
        // Cut from the original path to keep its spelling. With "Software" the prefix has 9
        // characters: "Software\Foo" leaves "Foo", which is listed, while "Software\Foo\Bar"
        // leaves "Foo\Bar", which lies deeper and is skipped.
        const QString rest = key.path.mid(prefix.size());
        if (!rest.contains(u'\\'))
            result.append(rest);
    }
    return result;
}

QStringList Registry::valueNames(RegistryRoot root, const QString &path) const
{
    QStringList result;
    const Store store = load();
    // A missing key gives an empty list, the same as a key without values. A default value appears
    // as an empty name.
    if (const Store::Key *key = store.find(root, normalizedPath(path))) {
        for (const auto &[lower, v] : key->values)
            result.append(v.name);
    }
    return result;
}

// Saves the earlier override while installing the new one. Nested guards must end in reverse
// order, as scopes do, or the wrong file is restored. Registry objects built directly with a file
// are not affected.
ScopedRegistryStore::ScopedRegistryStore(const QString &folder)
    : m_previous(Registry::setStoreFile(QDir(folder).filePath(QStringLiteral("registro.json"))))
{}

ScopedRegistryStore::~ScopedRegistryStore()
{
    Registry::setStoreFile(m_previous);
}

} // namespace plat
