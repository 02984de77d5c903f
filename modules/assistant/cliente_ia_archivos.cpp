// Uploads, the two local cache files, the shared core store and the clean-up calls of the AI
// service's client.
//
// The cache files live in a private folder of the user (0700, files 0600) and are shared by every
// client of every thread and process of that user: the warm-up thread and the chat write them
// while the other may be reading. A write takes the cache's lock (a mutex for this process's
// threads, a lock file beside the cache for the other processes), reads the file again under it
// when it changes only a part, and replaces the file whole through a temporary file, so a reader
// always finds one whole JSON object and no write loses another's entry.

#include "cliente_ia.h"
#include "cliente_ia_interno.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <optional>

namespace cliente_ia_archivos {

const QString kCarpetaCaches = QStringLiteral(".breltoerp");
const QString kCacheSubidas = QStringLiteral("openai_upload_cache.json");
const QString kCacheAlmacenes = QStringLiteral("openai_vectorstore_cache.json");
const QByteArray kMarcaOrden = "\xEF\xBB\xBF";
// Hexadecimal digits of the service key's digest that tell one key's uploads from another's.
constexpr int kDigitosHuellaClave = 16;
// How long a write waits for another thread or process to finish its own.
constexpr int kEsperaCerrojoMs = 30000;
constexpr int kPausaCerrojoMs = 5;

QString Sha256Hex(const QByteArray &Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex());
}

// A short fingerprint of the service key: a file uploaded under one key is not offered under
// another, and the key itself is never written.
QString HuellaClave(const QString &Clave)
{
    return Sha256Hex(Clave.toUtf8()).left(kDigitosHuellaClave);
}

using cliente_ia_interno::CuerpoEnMensaje;
using cliente_ia_interno::ObjetoJson;
using cliente_ia_interno::PercentEncoded;

void HacerPrivado(const QString &Ruta, bool Carpeta)
{
    QFile::Permissions permisos = QFile::ReadOwner | QFile::WriteOwner;
    if (Carpeta)
        permisos |= QFile::ExeOwner;
    QFile::setPermissions(Ruta, permisos);
}

// The folder of the cache files: ".breltoerp" in the user's data folder, or in the folder that
// the environment's DUVUROV_CARPETA_DATOS_USUARIO names (tests use it to stay out of the user's
// home). Only ".breltoerp" itself is ever made private.
QString CarpetaCaches()
{
    QString datos = qEnvironmentVariable("DUVUROV_CARPETA_DATOS_USUARIO");
    if (datos.isEmpty())
        datos = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(datos).filePath(kCarpetaCaches);
}

QString ArchivoCache(const QString &Nombre)
{
    return QDir(CarpetaCaches()).filePath(Nombre);
}

// The lock file of a cache file, beside it. Its folder is made (with its parents) first, and
// kept private whoever made it.
QString ArchivoCerrojo(const QString &Ruta)
{
    const QString carpeta = QFileInfo(Ruta).absolutePath();
    QDir().mkpath(carpeta);
    HacerPrivado(carpeta, true);
    return Ruta + QStringLiteral(".lock");
}

// One member of a cache file's object: its name and its value as the file writes it. The members
// keep the file's order, which a QJsonObject would sort.
struct Miembro
{
    QString Nombre;
    QByteArray Valor;
};

// Skips a JSON value starting at Pos (whitespace before it included) and gives the position after
// it; the text was already found to be valid JSON.
qsizetype FinValor(const QByteArray &Texto, qsizetype Pos)
{
    int profundidad = 0;
    bool enTexto = false;
    for (; Pos < Texto.size(); ++Pos) {
        const char c = Texto.at(Pos);
        if (enTexto) {
            if (c == '\\')
                ++Pos;
            else if (c == '"')
                enTexto = false;
            if (!enTexto && profundidad == 0)
                return Pos + 1;
            continue;
        }
        if (c == '"') {
            enTexto = true;
        } else if (c == '{' || c == '[') {
            ++profundidad;
        } else if (c == '}' || c == ']') {
            if (profundidad == 0)
                return Pos; // the end of the enclosing object
            if (--profundidad == 0)
                return Pos + 1;
        } else if (profundidad == 0 && (c == ',')) {
            return Pos;
        }
    }
    return Pos;
}

// The members of a cache file's object in file order (a repeated name keeps its first place and
// its last value); nothing when the text, after a byte-order mark and blanks, is empty or is not
// a JSON object.
std::optional<QList<Miembro>> MiembrosObjeto(QByteArray Texto)
{
    if (Texto.startsWith(kMarcaOrden))
        Texto.remove(0, kMarcaOrden.size());
    Texto = Texto.trimmed();
    if (Texto.isEmpty() || !ObjetoJson(Texto))
        return std::nullopt;
    QList<Miembro> miembros;
    qsizetype pos = 1; // after "{"
    while (pos < Texto.size()) {
        const qsizetype inicioNombre = Texto.indexOf('"', pos);
        if (inicioNombre < 0)
            break;
        const qsizetype finNombre = FinValor(Texto, inicioNombre);
        const qsizetype dosPuntos = Texto.indexOf(':', finNombre);
        if (dosPuntos < 0)
            break;
        const qsizetype finValor = FinValor(Texto, dosPuntos + 1);
        const QByteArray nombreJson = Texto.mid(inicioNombre, finNombre - inicioNombre);
        const QByteArray valor = Texto.mid(dosPuntos + 1, finValor - dosPuntos - 1).trimmed();
        const QString nombre =
            QJsonDocument::fromJson('[' + nombreJson + ']').array().at(0).toString();
        bool repetido = false;
        for (Miembro &m : miembros) {
            if (m.Nombre == nombre) {
                m.Valor = valor;
                repetido = true;
            }
        }
        if (!repetido)
            miembros.append(Miembro{nombre, valor});
        pos = finValor + 1; // past the comma, or past the end
    }
    return miembros;
}

QJsonValue ValorMiembro(const Miembro &M)
{
    return QJsonDocument::fromJson('[' + M.Valor + ']').array().at(0);
}

// The members of a cache file; none when it is missing, blank or not a JSON object.
QList<Miembro> LeerCache(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return MiembrosObjeto(archivo.readAll()).value_or(QList<Miembro>());
}

// Replaces a cache file whole with the object of the members: UTF-8 with a byte-order mark,
// compact. The file is written under another name and renamed, so a reader never finds half of
// it. The caller holds the cache's lock.
void EscribirCache(const QString &Ruta, const QList<Miembro> &Miembros)
{
    QByteArray texto = kMarcaOrden + '{';
    for (qsizetype i = 0; i < Miembros.size(); ++i) {
        if (i > 0)
            texto += ',';
        texto += TextoJson(Miembros.at(i).Nombre) + ':' + Miembros.at(i).Valor;
    }
    texto += '}';
    QSaveFile archivo(Ruta);
    if (archivo.open(QIODevice::WriteOnly)) {
        archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        archivo.write(texto);
        if (archivo.commit()) {
            HacerPrivado(Ruta, false);
            return;
        }
    }
    throw ErrorClienteIA(QStringLiteral("No se puede guardar el archivo %1: %2")
                             .arg(QDir::toNativeSeparators(Ruta), archivo.errorString()));
}

// The lock of the cache files while one is changed: a mutex for the threads of this process and
// a lock file beside the cache for the other processes of the user.
class CerrojoCache
{
public:
    explicit CerrojoCache(const QString &Ruta)
        : m_hilos(&mutex())
        , m_procesos(ArchivoCerrojo(Ruta))
    {
        // Tried again every few milliseconds: QLockFile's own wait doubles its pauses up to
        // seconds, and a writer would then keep missing the short moments the lock is free.
        const QDeadlineTimer limite(kEsperaCerrojoMs);
        while (!m_procesos.tryLock(0)) {
            if (m_procesos.error() != QLockFile::LockFailedError)
                throw ErrorClienteIA(QStringLiteral("No se puede bloquear el archivo %1.")
                                         .arg(QDir::toNativeSeparators(Ruta)));
            if (limite.hasExpired())
                throw ErrorClienteIA(
                    QStringLiteral(
                        "No se puede bloquear el archivo %1: otro proceso lo está usando.")
                        .arg(QDir::toNativeSeparators(Ruta)));
            QThread::msleep(kPausaCerrojoMs);
        }
    }

private:
    static QMutex &mutex()
    {
        static QMutex cerrojo;
        return cerrojo;
    }
    QMutexLocker<QMutex> m_hilos;
    QLockFile m_procesos;
};

// The upload cache's list as name=value pairs, read from its file.
QStringList ListaSubidas(const QList<Miembro> &Miembros)
{
    QStringList lista;
    for (const Miembro &m : Miembros) {
        const QString id = ValorMiembro(m).toString();
        if (!id.isEmpty())
            lista.append(m.Nombre + u'=' + id);
    }
    return lista;
}

// The name of a name=value entry of the upload cache's list. A name may hold "=" (a file's name
// may), the service's ids never do: the last "=" parts them.
QString NombreEntrada(const QString &Entrada)
{
    return Entrada.left(Entrada.lastIndexOf(u'='));
}

QString ValorLista(const QStringList &Lista, const QString &Nombre)
{
    for (const QString &entrada : Lista)
        if (NombreEntrada(entrada) == Nombre)
            return entrada.mid(Nombre.size() + 1);
    return QString();
}

void FijarValorLista(QStringList &Lista, const QString &Nombre, const QString &Valor)
{
    for (QString &entrada : Lista) {
        if (NombreEntrada(entrada) == Nombre) {
            entrada = Nombre + u'=' + Valor;
            return;
        }
    }
    Lista.append(Nombre + u'=' + Valor);
}

// The upload cache's list as the file's members.
QList<Miembro> MiembrosSubidas(const QStringList &Lista)
{
    QList<Miembro> miembros;
    for (const QString &entrada : Lista) {
        const QString nombre = NombreEntrada(entrada);
        if (!nombre.isEmpty())
            miembros.append(Miembro{nombre, TextoJson(entrada.mid(nombre.size() + 1))});
    }
    return miembros;
}

// The file ids that every entry of the store cache names.
QStringList IdsCacheAlmacenes()
{
    QStringList ids;
    for (const Miembro &m : LeerCache(ArchivoCache(kCacheAlmacenes)))
        for (const QJsonValue &id :
             ValorMiembro(m).toObject().value(QLatin1String("fileIds")).toArray())
            if (!id.toString().isEmpty())
                ids.append(id.toString());
    return ids;
}

} // namespace cliente_ia_archivos

// The client's own helpers of the same names (cliente_ia.cpp) share a unity build with these.
namespace archivos = cliente_ia_archivos;
using namespace cliente_ia_archivos;

QString TOpenAIClient::UploadFile(const QString &APIKey, const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw ErrorClienteIA(QStringLiteral("No se encuentra el archivo: %1").arg(FileName));
    const Respuesta respuesta =
        LlamarFormulario(QStringLiteral("/v1/files"), {CampoFormulario{"purpose", "user_data"}},
                         "file", FileName, APIKey);
    if (respuesta.Estado / 100 != 2)
        throw ErrorClienteIA(
            QStringLiteral("Error al subir archivo: %1 - %2")
                .arg(respuesta.Estado)
                .arg(CuerpoEnMensaje(respuesta.Cuerpo, {APIKey, FAjustes.ApiKey})));
    const std::optional<QJsonObject> objeto = archivos::ObjetoJson(respuesta.Cuerpo);
    if (!objeto)
        throw ErrorClienteIA(QStringLiteral("Respuesta JSON no válida"));
    const QString id = objeto->value(QLatin1String("id")).toString();
    if (id.isEmpty())
        throw ErrorClienteIA(QStringLiteral("La respuesta de OpenAI no contiene el campo \"id\"."));
    return id;
}

QString TOpenAIClient::UploadFileCached(const QString &APIKey, const QString &FileName)
{
    const QString clave = APIKey.isEmpty() ? FAjustes.ApiKey : APIKey;
    const QString nombre = FileCacheKey(FileName) + u'|' + HuellaClave(clave);
    QString id = ValorLista(FUploadCache, nombre);
    if (id.isEmpty()) {
        // Another client may have uploaded it since this one read the cache.
        LoadUploadCache();
        id = ValorLista(FUploadCache, nombre);
    }
    if (!id.isEmpty())
        return id;
    id = UploadFile(clave, FileName);
    const QString ruta = ArchivoCache(kCacheSubidas);
    const CerrojoCache cerrojo(ruta);
    // Read again under the lock: the entries others recorded meanwhile stay.
    FUploadCache = ListaSubidas(LeerCache(ruta));
    FijarValorLista(FUploadCache, nombre, id);
    EscribirCache(ruta, MiembrosSubidas(FUploadCache));
    return id;
}

void TOpenAIClient::SeedCoreVectorStore(const QString &ACacheKey, const QString &AVectorStoreId,
                                        const QStringList &AFileIds)
{
    FCoreCacheKey = ACacheKey;
    FVectorStoreId = AVectorStoreId;
    for (const QString &id : AFileIds) {
        AddConversationFile(id);
        if (!id.trimmed().isEmpty() && !FIndexedFileIds.contains(id))
            FIndexedFileIds.append(id);
    }
}

bool TOpenAIClient::IsSupportedForRetrieval(const QString &FileName)
{
    static const QStringList admitidas = {QStringLiteral("pdf"), QStringLiteral("txt"),
                                          QStringLiteral("md"), QStringLiteral("docx"),
                                          QStringLiteral("pptx")};
    const QString nombre = QFileInfo(FileName).fileName();
    const qsizetype punto = nombre.lastIndexOf(u'.');
    return punto >= 0 && admitidas.contains(nombre.mid(punto + 1).toLower());
}

void TOpenAIClient::ResetAllContext()
{
    // What this client and this user's caches recorded: only those files leave the account.
    QSet<QString> registrados;
    for (const QStringList *lista : {&FConversationFileIds, &FDirectInputFileIds, &FIndexedFileIds})
        for (const QString &id : *lista)
            registrados.insert(id);
    for (const QStringList &lista :
         {FUploadCache, ListaSubidas(LeerCache(ArchivoCache(kCacheSubidas)))})
        for (const QString &entrada : lista)
            registrados.insert(entrada.mid(NombreEntrada(entrada).size() + 1));
    for (const QString &id : IdsCacheAlmacenes())
        registrados.insert(id);

    if (!FVectorStoreId.isEmpty()) {
        const Respuesta delAlmacen =
            Llamar(Metodo::Get, QStringLiteral("/v1/vector_stores/%1/files?limit=100")
                                    .arg(archivos::PercentEncoded(FVectorStoreId)));
        const std::optional<QJsonObject> objeto =
            delAlmacen.Correcta() ? archivos::ObjetoJson(delAlmacen.Cuerpo) : std::nullopt;
        if (objeto) {
            for (const QJsonValue &elemento : objeto->value(QLatin1String("data")).toArray()) {
                if (!elemento.isObject())
                    continue;
                const QJsonObject archivo = elemento.toObject();
                DeleteVectorStoreFile(archivo.contains(QLatin1String("file_id"))
                                          ? archivo.value(QLatin1String("file_id")).toString()
                                          : archivo.value(QLatin1String("id")).toString());
            }
        }
    }

    QString cursor;
    for (;;) {
        QString ruta = QStringLiteral("/v1/files?limit=100");
        if (!cursor.isEmpty())
            ruta += QStringLiteral("&after=") + archivos::PercentEncoded(cursor);
        const Respuesta pagina = Llamar(Metodo::Get, ruta);
        if (!pagina.Correcta())
            throw ErrorClienteIA(
                QStringLiteral("Error listando archivos del Storage de OpenAI (%1): %2")
                    .arg(pagina.Estado)
                    .arg(CuerpoEnMensaje(pagina.Cuerpo, {FAjustes.ApiKey})));
        const std::optional<QJsonObject> objeto = archivos::ObjetoJson(pagina.Cuerpo);
        if (!objeto)
            throw ErrorClienteIA(QStringLiteral(
                "Respuesta JSON no válida al listar archivos del Storage de OpenAI."));
        const QString anterior = cursor;
        bool conId = false;
        for (const QJsonValue &elemento : objeto->value(QLatin1String("data")).toArray()) {
            const QString id = elemento.toObject().value(QLatin1String("id")).toString();
            if (id.isEmpty())
                continue;
            conId = true;
            cursor = id;
            if (registrados.contains(id))
                DeleteUploadedFile(id);
        }
        // A page that leaves the cursor where it was would be asked for again and again.
        if (!conId || cursor == anterior || !objeto->value(QLatin1String("has_more")).toBool(false))
            break;
    }

    if (!FVectorStoreId.isEmpty())
        DeleteVectorStore();
    FVectorStoreId.clear();
    FCoreCacheKey.clear();
    FConversationFileIds.clear();
    FDirectInputFileIds.clear();
    FIndexedFileIds.clear();
    FUploadCache.clear();
    SaveUploadCache();
    ClearVectorStoreCacheFile();
}

void TOpenAIClient::DeleteVectorStore()
{
    if (FVectorStoreId.isEmpty())
        return;
    const Respuesta respuesta = Llamar(
        Metodo::Delete,
        QStringLiteral("/v1/vector_stores/%1").arg(archivos::PercentEncoded(FVectorStoreId)));
    if (!respuesta.Correcta() && respuesta.Estado != 404)
        throw ErrorClienteIA(QStringLiteral("Error eliminando vector store (%1): %2")
                                 .arg(respuesta.Estado)
                                 .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
    FVectorStoreId.clear();
}

void TOpenAIClient::DeleteVectorStoreFile(const QString &FileId)
{
    if (FileId.trimmed().isEmpty() || FVectorStoreId.trimmed().isEmpty())
        return;
    const Respuesta respuesta =
        Llamar(Metodo::Delete, QStringLiteral("/v1/vector_stores/%1/files/%2")
                                   .arg(archivos::PercentEncoded(FVectorStoreId),
                                        archivos::PercentEncoded(FileId)));
    if (!respuesta.Correcta() && respuesta.Estado != 404)
        throw ErrorClienteIA(QStringLiteral("Error eliminando archivo del vector store (%1): %2")
                                 .arg(respuesta.Estado)
                                 .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
}

void TOpenAIClient::DeleteUploadedFile(const QString &FileId)
{
    if (FileId.trimmed().isEmpty())
        return;
    const Respuesta respuesta = Llamar(
        Metodo::Delete, QStringLiteral("/v1/files/%1").arg(archivos::PercentEncoded(FileId)));
    if (!respuesta.Correcta() && respuesta.Estado != 404)
        throw ErrorClienteIA(QStringLiteral("Error eliminando archivo subido en OpenAI (%1): %2")
                                 .arg(respuesta.Estado)
                                 .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
}

void TOpenAIClient::LoadUploadCache()
{
    FUploadCache = ListaSubidas(LeerCache(ArchivoCache(kCacheSubidas)));
}

void TOpenAIClient::SaveUploadCache()
{
    const QString ruta = ArchivoCache(kCacheSubidas);
    const CerrojoCache cerrojo(ruta);
    EscribirCache(ruta, MiembrosSubidas(FUploadCache));
}

bool TOpenAIClient::TryGetCoreVectorStore(const AjustesClienteIA &Ajustes,
                                          const QStringList &ACoreFiles, QString &AVectorStoreId,
                                          QStringList &AFileIds, QString &ACacheKey)
{
    AVectorStoreId.clear();
    AFileIds.clear();
    QStringList claves;
    for (const QString &archivo : ACoreFiles)
        claves.append(FileCacheKey(archivo));
    ACacheKey = ComputeCoreCacheKey(Ajustes.ApiKey, claves);
    return ReadVectorStoreCache(ACacheKey, AVectorStoreId, AFileIds);
}

void TOpenAIClient::WarmUpCoreVectorStore(const AjustesClienteIA &Ajustes,
                                          const QStringList &ACoreFiles)
{
    if (Ajustes.ApiKey.trimmed().isEmpty() || ACoreFiles.isEmpty())
        return;
    try {
        QString almacen;
        QStringList ids;
        QString clave;
        if (TryGetCoreVectorStore(Ajustes, ACoreFiles, almacen, ids, clave)) {
            TOpenAIClient sonda(Ajustes);
            if (sonda.VectorStoreExists(almacen))
                return;
            RemoveVectorStoreCacheEntry(clave);
        }
        TOpenAIClient cliente(Ajustes);
        ids.clear();
        for (const QString &archivo : ACoreFiles) {
            const QString id = cliente.UploadFileCached(Ajustes.ApiKey, archivo);
            ids.append(id);
            cliente.AddConversationFile(id);
        }
        cliente.IndexConversationFiles();
        if (!cliente.VectorStoreId().isEmpty())
            WriteVectorStoreCache(clave, cliente.VectorStoreId(), ids);
    } catch (...) {
        // The warm-up only saves the first conversation some time: a failure leaves the store to
        // be made by the conversation itself.
    }
}

void TOpenAIClient::ClearVectorStoreCacheFile()
{
    const QString ruta = ArchivoCache(kCacheAlmacenes);
    const CerrojoCache cerrojo(ruta);
    if (QFileInfo::exists(ruta) && !QFile::remove(ruta))
        throw ErrorClienteIA(QStringLiteral("No se puede borrar el archivo %1.")
                                 .arg(QDir::toNativeSeparators(ruta)));
}

QString TOpenAIClient::FileCacheKey(const QString &FileName)
{
    const QFileInfo info(FileName);
    const QString ruta = info.absoluteFilePath();
    QFile archivo(ruta);
    if (!info.isFile() || !archivo.open(QIODevice::ReadOnly))
        throw ErrorClienteIA(QStringLiteral("No se encuentra el archivo: %1").arg(ruta));
    QCryptographicHash resumen(QCryptographicHash::Sha256);
    if (!resumen.addData(&archivo))
        throw ErrorClienteIA(
            QStringLiteral("No se puede leer el archivo %1: %2").arg(ruta, archivo.errorString()));
    return QStringLiteral("sha256|") + QString::fromLatin1(resumen.result().toHex()) + u'|' +
           info.fileName().toLower();
}

QString TOpenAIClient::ComputeCoreCacheKey(const QString &ApiKey, const QStringList &FileKeys)
{
    QStringList ordenadas = FileKeys;
    ordenadas.sort(Qt::CaseInsensitive);
    QString texto = ApiKey;
    for (const QString &clave : std::as_const(ordenadas))
        texto += u'|' + clave;
    return Sha256Hex(texto.toUtf8());
}

bool TOpenAIClient::ReadVectorStoreCache(const QString &CacheKey, QString &StoreId,
                                         QStringList &FileIds)
{
    StoreId.clear();
    FileIds.clear();
    for (const Miembro &m : LeerCache(ArchivoCache(kCacheAlmacenes))) {
        if (m.Nombre != CacheKey)
            continue;
        const QJsonValue valor = ValorMiembro(m);
        const QString almacen = valor.toObject().value(QLatin1String("vectorStoreId")).toString();
        if (!valor.isObject() || almacen.isEmpty())
            return false;
        StoreId = almacen;
        for (const QJsonValue &id : valor.toObject().value(QLatin1String("fileIds")).toArray())
            FileIds.append(id.toString());
        return true;
    }
    return false;
}

void TOpenAIClient::WriteVectorStoreCache(const QString &CacheKey, const QString &StoreId,
                                          const QStringList &FileIds)
{
    QByteArray valor = "{\"vectorStoreId\":" + TextoJson(StoreId) + ",\"fileIds\":[";
    for (qsizetype i = 0; i < FileIds.size(); ++i)
        valor += (i > 0 ? "," : "") + TextoJson(FileIds.at(i));
    valor += "]}";
    const QString ruta = ArchivoCache(kCacheAlmacenes);
    const CerrojoCache cerrojo(ruta);
    QList<Miembro> miembros = LeerCache(ruta);
    miembros.removeIf([&CacheKey](const Miembro &m) { return m.Nombre == CacheKey; });
    miembros.append(Miembro{CacheKey, valor});
    EscribirCache(ruta, miembros);
}

void TOpenAIClient::RemoveVectorStoreCacheEntry(const QString &CacheKey)
{
    const QString ruta = ArchivoCache(kCacheAlmacenes);
    const CerrojoCache cerrojo(ruta);
    QList<Miembro> miembros = LeerCache(ruta);
    if (miembros.removeIf([&CacheKey](const Miembro &m) { return m.Nombre == CacheKey; }) > 0)
        EscribirCache(ruta, miembros);
}

bool TOpenAIClient::VectorStoreExists(const QString &StoreId)
{
    if (StoreId.trimmed().isEmpty())
        return false;
    try {
        return Llamar(Metodo::Get,
                      QStringLiteral("/v1/vector_stores/%1").arg(archivos::PercentEncoded(StoreId)),
                      QByteArray(), Tiempos{std::chrono::seconds(15), std::chrono::seconds(30)})
            .Correcta();
    } catch (...) {
        return false;
    }
}
