#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The settings of a client of the AI service: where it is, with which key and model, and how long
// a call may take. The key is a credential: it goes only in the Authorization header, over https,
// and never into a log or a message.
struct AjustesClienteIA
{
    QString ApiKey;
    QString LangModel;
    // The service's public endpoint; the paths of the calls are appended to it.
    QString BaseUrl = QStringLiteral("https://api.openai.com");
    // A PEM file of the authorities that sign the service's certificate; empty: the system's.
    // The certificate and the host name are always checked.
    QString CaFile;
    std::chrono::seconds TiempoConexion{30};
    // Once connected, a call during which no byte moves for this long is given up.
    std::chrono::seconds TiempoRespuesta{180};
};

// A failure of a call to the AI service or of its answer; the message is Spanish and names the
// HTTP status and the service's body where there is one. Transport failures (no connection, a
// time-out) come as plat::net::TransferError, also Spanish.
class ErrorClienteIA : public plat::Error
{
public:
    using Error::Error;
};

// The text between the first `apertura` and the first `cierre` after it, trimmed; empty when
// either mark is missing.
QString TextBetween(const QString &Texto, const QString &Apertura, const QString &Cierre,
                    Qt::CaseSensitivity Sensibilidad = Qt::CaseSensitive);

// A JSON string literal, quotes included, written compactly with every character below 32 and
// above 127 as \uXXXX (UTF-16 units), so that the bytes sent are plain ASCII.
QByteArray TextoJson(const QString &Texto);

// The client of the AI service's HTTP API for one conversation: the question-and-answer call and
// the vector store that holds the conversation's retrieval files. Every call is synchronous (it
// turns the caller's events while it waits) and opens its own connection; an instance is used by
// one thread at a time.
class TOpenAIClient
{
public:
    explicit TOpenAIClient(const AjustesClienteIA &Ajustes);
    ~TOpenAIClient();
    TOpenAIClient(const TOpenAIClient &) = delete;
    TOpenAIClient &operator=(const TOpenAIClient &) = delete;

    // ---- Conversation and questions -------------------------------------------------------------
    // Reads the standing instructions (UTF-8, a byte-order mark skipped); throws when the file
    // cannot be read.
    void LoadInstructions(const QString &FileName);
    void ClearConversationFiles();
    // Blank ids and ids already listed are ignored.
    void AddConversationFile(const QString &FileId);
    void AddDirectInputFile(const QString &FileId);
    void SetConversationFile(const QString &FileId);

    // Sends one question and gives the answer. `ConversationId` goes in as the previous answer's
    // id (empty for the first question) and comes back as this answer's id, changed only when the
    // call succeeds. `Options` containing "GetTransactSQL" asks for a SQL statement and gives only
    // the statement inside the answer's first ```sql fence.
    QString AskAI(const QString &Question, QString &ConversationId, const QString &Options);

    // The answer text of a response body; throws on a body that is not a response.
    static QString ExtractOutputText(const QByteArray &Cuerpo);
    // "base64," followed by the file's bytes in Base64.
    static QString FileToDataURI(const QString &FileName);
    static QString GetMimeType(const QString &FileName);

    // ---- Vector store of the conversation's retrieval files -------------------------------------
    // Attaches every retrieval file not yet indexed, creating the store first when there is none.
    void IndexConversationFiles();
    QString CreateVectorStore();
    void AddFileToVectorStore(const QString &StoreId, const QString &FileId);
    // Polls the attached file until it is indexed: 120 queries at most, 500 ms apart.
    void WaitForFileIndexed(const QString &StoreId, const QString &FileId);

    // ---- Uploads, local caches and the shared core store ----------------------------------------
    // The upload of a file, the upload cache keyed by the file's content, the shared core store
    // of the company database's structure files and its cache, and the clean-up calls.
    //
    // The two cache files ("openai_upload_cache.json", "openai_vectorstore_cache.json") are in
    // ".breltoerp" of the user's data folder (of the folder that DUVUROV_CARPETA_DATOS_USUARIO
    // names, in tests), private to the user, and shared by every thread and process: a write
    // holds their lock and replaces the file whole. An upload-cache entry is named by the file's
    // key and a fingerprint of the service key, so a file is never offered to another account.
    //
    // The upload under APIKey (the client's key when empty); the file must exist.
    QString UploadFile(const QString &APIKey, const QString &FileName);
    // The id cached for the file's content, name and key, else UploadFile, recorded in the cache.
    QString UploadFileCached(const QString &APIKey, const QString &FileName);
    void SeedCoreVectorStore(const QString &ACacheKey, const QString &AVectorStoreId,
                             const QStringList &AFileIds);
    static bool IsSupportedForRetrieval(const QString &FileName);
    // Deletes the conversation's store and, of the account's files, only those this client or the
    // user's caches recorded; then empties both caches. The deletions treat 404 as done.
    void ResetAllContext();
    void DeleteVectorStore();
    void DeleteVectorStoreFile(const QString &FileId);
    void DeleteUploadedFile(const QString &FileId);
    void LoadUploadCache();
    void SaveUploadCache();
    const QStringList &UploadCache() const { return FUploadCache; }

    static bool TryGetCoreVectorStore(const AjustesClienteIA &Ajustes,
                                      const QStringList &ACoreFiles, QString &AVectorStoreId,
                                      QStringList &AFileIds, QString &ACacheKey);
    // Makes sure a live, cached core store exists; never fails.
    static void WarmUpCoreVectorStore(const AjustesClienteIA &Ajustes,
                                      const QStringList &ACoreFiles);
    static void ClearVectorStoreCacheFile();
    static QString FileCacheKey(const QString &FileName);
    static QString ComputeCoreCacheKey(const QString &ApiKey, const QStringList &FileKeys);
    static bool ReadVectorStoreCache(const QString &CacheKey, QString &StoreId,
                                     QStringList &FileIds);
    static void WriteVectorStoreCache(const QString &CacheKey, const QString &StoreId,
                                      const QStringList &FileIds);
    static void RemoveVectorStoreCacheEntry(const QString &CacheKey);
    bool VectorStoreExists(const QString &StoreId);

    // ---- Audio ----------------------------------------------------------------------------------
    // The transcription of a recording: its text, trimmed, with spoken dataset references
    // ("arroba tres") as "@3".
    QString TranscribeAudio(const QString &FileName, const QString &Model, const QString &Language);

    // ---- State ----------------------------------------------------------------------------------
    qint64 LastInputTokens() const { return FLastInputTokens; }
    qint64 LastOutputTokens() const { return FLastOutputTokens; }
    const QString &VectorStoreId() const { return FVectorStoreId; }
    void SetVectorStoreId(const QString &Id) { FVectorStoreId = Id; }
    const QString &CoreCacheKey() const { return FCoreCacheKey; }
    const QStringList &ConversationFileIds() const { return FConversationFileIds; }
    const QStringList &DirectInputFileIds() const { return FDirectInputFileIds; }
    const QStringList &IndexedFileIds() const { return FIndexedFileIds; }

    // The wait between two status queries; a test puts its own clock here.
    std::function<void(std::chrono::milliseconds)> Esperar;

    static constexpr int kConsultasIndexado = 120;
    static constexpr std::chrono::milliseconds kPausaIndexado{500};

private:
    struct Respuesta
    {
        int Estado = 0;
        QByteArray Cuerpo;
        bool Correcta() const { return Estado >= 200 && Estado < 300; }
    };
    enum class Metodo { Get, Post, Delete };
    // How long a call may take to connect and to stall; the settings' unless a call says.
    struct Tiempos
    {
        std::chrono::seconds Conexion;
        std::chrono::seconds Respuesta;
    };

    // One exchange with the service: its own connection, the key as a bearer token, a JSON body
    // when one is given.
    Respuesta Llamar(Metodo Verbo, const QString &Ruta, const QByteArray &CuerpoJson = QByteArray(),
                     std::optional<Tiempos> TiemposLlamada = std::nullopt);
    // A form field of a multipart POST.
    struct CampoFormulario
    {
        QByteArray Nombre;
        QByteArray Valor;
    };
    // A multipart/form-data POST: the fields in order, then the file (when one is named) as the
    // part CampoArchivo with its name and the MIME type of GetMimeType. Clave is the bearer key
    // (the client's when empty). Throws ErrorClienteIA when the file cannot be read.
    Respuesta LlamarFormulario(const QString &Ruta, const QList<CampoFormulario> &Campos,
                               const QByteArray &CampoArchivo, const QString &Archivo,
                               const QString &Clave = QString(),
                               std::optional<Tiempos> TiemposLlamada = std::nullopt);
    QByteArray CuerpoPregunta(const QString &Question, const QString &ConversationId,
                              const QString &Options) const;
    // Drops the core-store cache entry named by FCoreCacheKey (kept by the cache section).
    void OlvidarAlmacenNucleo();

    AjustesClienteIA FAjustes;
    QString FInstructions;
    QStringList FConversationFileIds;
    QStringList FDirectInputFileIds;
    QString FVectorStoreId;
    QStringList FIndexedFileIds;
    QStringList FUploadCache;
    QString FCoreCacheKey;
    qint64 FLastInputTokens = 0;
    qint64 FLastOutputTokens = 0;
};
