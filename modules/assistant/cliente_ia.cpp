/*
 * Sends questions to an AI service over HTTP and returns the text of its answers. AskAI is the
 * centre: it first puts the conversation's files in a vector store, waiting until the service has
 * indexed them, then posts the question and reads text, id and token counts from the reply. The
 * answer's id goes back to the caller, who passes it with the next question to continue the
 * conversation. The store's id and the file lists live in the client between questions, so a file
 * already indexed is not attached again. Failures are reported by throwing ErrorClienteIA with a
 * message for the user.
 */
#include "cliente_ia.h"
#include "cliente_ia_interno.h"

#include "net/http_request.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QThread>
#include <QUrl>
#include <QUuid>

using namespace cliente_ia_interno;

namespace {

const QString kPrefijoSqlTotal = QStringLiteral(
    "En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las "
    "siguientes intrucciones: - No debe utilizar la cláusula WITHIN - No debe incluir comentarios "
    "La consulta SQL debe responder a la siguiente pregunta: ");
// The refusal text asked for here must keep beginning with "Error:". AskAI recognises that start
// and returns the refusal whole instead of looking for an SQL block in it.
const QString kPrefijoSqlLectura = QStringLiteral(
    "En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las "
    "siguientes intrucciones: - Debe ser de solo lectura - Si no es de solo lectura debe devolver "
    "el texto \"Error: en este contexto no es posible generar sentencias Transact-SQL de "
    "inserción, modificación o eliminación.\" - No debe utilizar la cláusula WITHIN - No debe "
    "incluir comentarios La consulta SQL debe responder a la siguiente pregunta: ");
const QString kPrefijoPregunta = QStringLiteral(
    "Responde a la siguiente cuestión en base al contexto disponible, pero teniendo en cuenta el "
    "contexto de la conversación completa. Si incluyes diagramas, devuélvelos como bloque "
    "Markdown en formato ```mermaid ... ```: ");

} // namespace

// Takes the first opening mark and the first closing mark after it, and returns what lies between,
// trimmed. If either mark is missing the result is empty, so a caller cannot tell that case from
// an empty block. With "```sql" and "```", the text "Aquí: ```SQL SELECT 1 ``` fin" gives "SELECT
// 1" when case is ignored.
QString TextBetween(const QString &Texto, const QString &Apertura, const QString &Cierre,
                    Qt::CaseSensitivity Sensibilidad)
{
    const qsizetype inicio = Texto.indexOf(Apertura, 0, Sensibilidad);
    if (inicio < 0)
        return QString();
    const qsizetype desde = inicio + Apertura.size();
    // The search starts after the opening mark because the closing one may be part of it: "```" is
    // also the start of "```sql", and searching from inicio would find the opening again.
    const qsizetype fin = Texto.indexOf(Cierre, desde, Sensibilidad);
    if (fin < 0)
        return QString();
    return Texto.mid(desde, fin - desde).trimmed();
}

QByteArray TextoJson(const QString &Texto)
{
    QByteArray salida;
    salida.reserve(Texto.size() + 2);
    salida += '"';
    for (const QChar caracter : Texto) {
        const char16_t unidad = caracter.unicode();
        if (unidad == u'"') {
            salida += "\\\"";
        } else if (unidad == u'\\') {
            salida += "\\\\";
        } else if (unidad < 32 || unidad > 127) {
            salida += "\\u" + QByteArray::number(unidad, 16).rightJustified(4, '0');
        } else {
            salida += static_cast<char>(unidad);
        }
    }
    salida += '"';
    return salida;
}

// Esperar holds the pause between indexing queries as a callable. The one set here puts the
// calling thread to sleep, so a question that has to index files can block its thread for several
// pauses.
TOpenAIClient::TOpenAIClient(const AjustesClienteIA &Ajustes)
    : Esperar([](std::chrono::milliseconds pausa) {
        QThread::msleep(static_cast<unsigned long>(pausa.count()));
    })
    , FAjustes(Ajustes)
{
    LoadUploadCache();
}

TOpenAIClient::~TOpenAIClient() = default;

// Replaces the instructions sent with each question. If the file cannot be opened it throws before
// touching FInstructions, so the earlier text stays in use.
void TOpenAIClient::LoadInstructions(const QString &FileName)
{
    QFile archivo(FileName);
    if (!archivo.open(QIODevice::ReadOnly))
        throw ErrorClienteIA(QStringLiteral("No se puede abrir el archivo %1: %2")
                                 .arg(FileName, archivo.errorString()));
    QByteArray bytes = archivo.readAll();
    // A leading UTF-8 byte order mark is a file marker, not part of the instructions.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    FInstructions = QString::fromUtf8(bytes);
}

// The record of indexed files is emptied too, so a file added again later is attached again.
// FVectorStoreId is left as it is: files added afterwards go to the same store.
void TOpenAIClient::ClearConversationFiles()
{
    FConversationFileIds.clear();
    FDirectInputFileIds.clear();
    FIndexedFileIds.clear();
}

namespace {
// Keeps the order of arrival and ignores blank or repeated ids. The id is stored as given, without
// trimming, and compared exactly.
void AnadirSinRepetir(QStringList &Lista, const QString &Id)
{
    if (Id.trimmed().isEmpty() || Lista.contains(Id))
        return;
    Lista.append(Id);
}
} // namespace

// Registers a file to be searched through the vector store. Nothing is sent here: the next AskAI
// attaches it in IndexConversationFiles.
void TOpenAIClient::AddConversationFile(const QString &FileId)
{
    AnadirSinRepetir(FConversationFileIds, FileId);
}

// These files bypass the vector store: CuerpoPregunta names them inside the message itself, in
// each question until the lists are cleared.
void TOpenAIClient::AddDirectInputFile(const QString &FileId)
{
    AnadirSinRepetir(FDirectInputFileIds, FileId);
}

// Leaves this file as the sole one of the conversation. The direct input files are dropped as
// well, and a blank id leaves all the lists empty.
void TOpenAIClient::SetConversationFile(const QString &FileId)
{
    ClearConversationFiles();
    AddConversationFile(FileId);
}

namespace {

plat::net::TransferSettings AjustesTransferencia(const AjustesClienteIA &Ajustes,
                                                 std::chrono::seconds Conexion,
                                                 std::chrono::seconds Respuesta)
{
    plat::net::TransferSettings ajustes;
    ajustes.connectTimeout = Conexion;
    ajustes.stallTimeout = Respuesta;
    ajustes.caFile = Ajustes.CaFile;
    return ajustes;
}

QUrl DireccionServicio(const AjustesClienteIA &Ajustes, const QString &Ruta)
{
    QString base = Ajustes.BaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + Ruta);
}

// A quoted value of a multipart header: the name of a field or a file, with the characters
// that would end the header or the quotes left out.
QByteArray ValorCabeceraParte(const QByteArray &Valor)
{
    QByteArray limpio;
    for (const char c : Valor)
        if (c != '"' && c != '\r' && c != '\n')
            limpio += c;
    return limpio;
}

} // namespace

// Makes one JSON request and returns the status and body whatever the status is, so callers must
// check Correcta() themselves. An absent response means the call was cancelled and throws.
// CuerpoJson is sent with Post and ignored for the other verbs.
TOpenAIClient::Respuesta TOpenAIClient::Llamar(Metodo Verbo, const QString &Ruta,
                                               const QByteArray &CuerpoJson,
                                               std::optional<Tiempos> TiemposLlamada)
{
    const Tiempos tiempos =
        TiemposLlamada.value_or(Tiempos{FAjustes.TiempoConexion, FAjustes.TiempoRespuesta});
    const plat::net::HttpMethod metodo = Verbo == Metodo::Get    ? plat::net::HttpMethod::Get
                                         : Verbo == Metodo::Post ? plat::net::HttpMethod::Post
                                                                 : plat::net::HttpMethod::Delete;
    plat::net::HttpRequest peticion(
        metodo, DireccionServicio(FAjustes, Ruta),
        AjustesTransferencia(FAjustes, tiempos.Conexion, tiempos.Respuesta));
    peticion.setSecretHeader("Authorization", "Bearer " + FAjustes.ApiKey.toUtf8());
    if (Verbo == Metodo::Post)
        peticion.setBody(CuerpoJson, "application/json");
    const std::optional<plat::net::HttpResponse> respuesta = peticion.send();
    if (!respuesta)
        throw ErrorClienteIA(QStringLiteral("La llamada al servicio de IA se ha cancelado."));
    return Respuesta{respuesta->status, respuesta->body};
}

// Posts a form, with an optional file, as multipart/form-data. The whole body, file included, is
// built in memory. As in Llamar, an HTTP error status is returned and not thrown.
TOpenAIClient::Respuesta
TOpenAIClient::LlamarFormulario(const QString &Ruta, const QList<CampoFormulario> &Campos,
                                const QByteArray &CampoArchivo, const QString &Archivo,
                                const QString &Clave, std::optional<Tiempos> TiemposLlamada)
{
    // The boundary must not occur inside the content, or the receiver would cut a part short. A
    // new UUID in each call makes a coincidence with the file's bytes practically impossible.
    const QByteArray limite = "----duvurov" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray cuerpo;
    for (const CampoFormulario &campo : Campos) {
        cuerpo += "--" + limite + "\r\nContent-Disposition: form-data; name=\"" +
                  ValorCabeceraParte(campo.Nombre) + "\"\r\n\r\n" + campo.Valor + "\r\n";
    }
    if (!Archivo.isEmpty()) {
        QFile archivo(Archivo);
        // The file is read before the request is created, so one that cannot be opened throws
        // without anything having been sent.
        if (!archivo.open(QIODevice::ReadOnly))
            throw ErrorClienteIA(QStringLiteral("No se encuentra el archivo: %1").arg(Archivo));
        cuerpo += "--" + limite + "\r\nContent-Disposition: form-data; name=\"" +
                  ValorCabeceraParte(CampoArchivo) + "\"; filename=\"" +
                  ValorCabeceraParte(QFileInfo(Archivo).fileName().toUtf8()) +
                  "\"\r\nContent-Type: " + GetMimeType(Archivo).toLatin1() + "\r\n\r\n" +
                  archivo.readAll() + "\r\n";
    }
    // The two hyphens after the boundary mark the end of the form; without them the last part
    // would not be closed.
    cuerpo += "--" + limite + "--\r\n";

    const Tiempos tiempos =
        TiemposLlamada.value_or(Tiempos{FAjustes.TiempoConexion, FAjustes.TiempoRespuesta});
    plat::net::HttpRequest peticion(
        plat::net::HttpMethod::Post, DireccionServicio(FAjustes, Ruta),
        AjustesTransferencia(FAjustes, tiempos.Conexion, tiempos.Respuesta));
    // An empty Clave means the key of the settings; another one replaces it for this call alone.
    const QString clave = Clave.isEmpty() ? FAjustes.ApiKey : Clave;
    peticion.setSecretHeader("Authorization", "Bearer " + clave.toUtf8());
    peticion.setBody(cuerpo, "multipart/form-data; boundary=" + limite);
    const std::optional<plat::net::HttpResponse> respuesta = peticion.send();
    if (!respuesta)
        throw ErrorClienteIA(QStringLiteral("La llamada al servicio de IA se ha cancelado."));
    return Respuesta{respuesta->status, respuesta->body};
}

// Builds the request's JSON by hand, with TextoJson quoting each variable value. It reads
// FVectorStoreId as it stands, so IndexConversationFiles has to run before it.
QByteArray TOpenAIClient::CuerpoPregunta(const QString &Question, const QString &ConversationId,
                                         const QString &Options) const
{
    // The longer option must be tested first because it contains the shorter one: in the opposite
    // order "GetTransactSQL(FullAccess)" would receive the read-only instructions.
    const QString &prefijo =
        Options.contains(QLatin1String("GetTransactSQL(FullAccess)")) ? kPrefijoSqlTotal
        : Options.contains(QLatin1String("GetTransactSQL"))           ? kPrefijoSqlLectura
                                                                      : kPrefijoPregunta;
    QByteArray cuerpo = "{\"model\":" + TextoJson(FAjustes.LangModel) +
                        ",\"instructions\":" + TextoJson(FInstructions);
    // The previous answer's id is what links this question to the conversation; when it is empty
    // the field is left out and a new conversation starts.
    if (!ConversationId.isEmpty())
        cuerpo += ",\"previous_response_id\":" + TextoJson(ConversationId);
    if (!FVectorStoreId.isEmpty())
        cuerpo += ",\"tools\":[{\"type\":\"file_search\",\"vector_store_ids\":[" +
                  TextoJson(FVectorStoreId) + "]}]";
    cuerpo += ",\"input\":[{\"role\":\"user\",\"content\":[{\"type\":\"input_text\",\"text\":" +
              TextoJson(prefijo + Question) + '}';
    // The files follow the question in the same content list. With one id "f1" the list ends in
    // ,{"type":"input_file","file_id":"f1"}.
    for (const QString &id : FDirectInputFileIds)
        cuerpo += ",{\"type\":\"input_file\",\"file_id\":" + TextoJson(id) + '}';
    cuerpo += "]}]}";
    return cuerpo;
}

// Asks one question and returns the answer's text. ConversationId is both input and output: it
// takes the new answer's id once the reply has been accepted, and a failure leaves it unchanged,
// so the question can be asked again from the same point.
QString TOpenAIClient::AskAI(const QString &Question, QString &ConversationId,
                             const QString &Options)
{
    // Cleared before anything can throw, so a failed question does not show the previous one's
    // tokens.
    FLastInputTokens = 0;
    FLastOutputTokens = 0;
    IndexConversationFiles();
    Respuesta respuesta;
    // Runs at most twice: the first attempt may end in a rebuilt store, while a second failure
    // throws whatever its cause.
    for (int intento = 1;; ++intento) {
        respuesta = Llamar(Metodo::Post, QStringLiteral("/v1/responses"),
                           CuerpoPregunta(Question, ConversationId, Options));
        if (respuesta.Correcta())
            break;
        // A store that the service no longer knows (expired, deleted) is made again once, with
        // the conversation's files attached anew.
        const bool almacenPerdido =
            respuesta.Cuerpo.contains("vector_store") || respuesta.Cuerpo.contains("Vector store");
        if (intento > 1 || FVectorStoreId.isEmpty() || !almacenPerdido)
            throw ErrorClienteIA(QStringLiteral("Error HTTP %1: %2")
                                     .arg(respuesta.Estado)
                                     .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
        // All three steps are needed before indexing again. The cache entry would bring the lost
        // store back, the old id would stop a new one being created, and the indexed list would
        // make the files be skipped. With no conversation files no store is created, and the
        // second request goes without file search.
        OlvidarAlmacenNucleo();
        FVectorStoreId.clear();
        FIndexedFileIds.clear();
        IndexConversationFiles();
    }

    QString respuestaTexto = ExtractOutputText(respuesta.Cuerpo);
    const QJsonObject objeto = ObjetoJson(respuesta.Cuerpo).value_or(QJsonObject());
    const QString id = objeto.value(QLatin1String("id")).toString();
    // Without an id the next question could not be linked to this answer, so the reply is rejected
    // even though its text has been read.
    if (id.isEmpty())
        throw ErrorClienteIA(QStringLiteral("La respuesta de OpenAI no contiene el campo \"id\"."));
    // An answer without "usage" counts no tokens.
    const QJsonObject uso = objeto.value(QLatin1String("usage")).toObject();
    FLastInputTokens = uso.value(QLatin1String("input_tokens")).toInteger(0);
    FLastOutputTokens = uso.value(QLatin1String("output_tokens")).toInteger(0);
    ConversationId = id;

    // For SQL requests just the first ```sql block is returned, without the explanations around
    // it; an answer with no such block gives an empty string. A refusal that starts with "Error:"
    // is kept whole.
    if (Options.contains(QLatin1String("GetTransactSQL")) &&
        !respuestaTexto.startsWith(QLatin1String("Error:")))
        respuestaTexto = TextBetween(respuestaTexto, QStringLiteral("```sql"),
                                     QStringLiteral("```"), Qt::CaseInsensitive);
    return respuestaTexto;
}

// Collects the text parts of the reply's output in order, joined by line breaks: a message with
// the parts "A" and "B" gives "A\r\nB". Invalid JSON or a missing output list throws.
QString TOpenAIClient::ExtractOutputText(const QByteArray &Cuerpo)
{
    const std::optional<QJsonObject> objeto = ObjetoJson(Cuerpo);
    if (!objeto)
        throw ErrorClienteIA(QStringLiteral("La respuesta de OpenAI no contiene JSON válido."));
    const QJsonValue salida = objeto->value(QLatin1String("output"));
    if (!salida.isArray())
        throw ErrorClienteIA(QStringLiteral("La respuesta no contiene el campo \"output\"."));
    QStringList piezas;
    for (const QJsonValue &elemento : salida.toArray()) {
        const QJsonValue contenido = elemento.toObject().value(QLatin1String("content"));
        // The output may mix messages with other elements, such as a file search call, that have
        // no content list; those are passed over.
        if (!elemento.isObject() || !contenido.isArray())
            continue;
        for (const QJsonValue &parte : contenido.toArray()) {
            if (!parte.isObject())
                continue;
            const QJsonObject objetoParte = parte.toObject();
            if (objetoParte.value(QLatin1String("type"))
                    .toString()
                    .compare(QLatin1String("output_text"), Qt::CaseInsensitive) != 0)
                continue;
            piezas.append(objetoParte.value(QLatin1String("text")).toString());
        }
    }
    // A reply without text parts is not an error: this sentence is returned as the answer. A part
    // whose text is empty does count as a piece.
    if (piezas.isEmpty())
        return QStringLiteral("OpenAI no ha devuelto una respuesta de texto.");
    return piezas.join(QLatin1String("\r\n"));
}

// The result is "base64," and the encoded content, without the "data:" scheme or a media type: a
// file containing "Hi" gives "base64,SGk=".
QString TOpenAIClient::FileToDataURI(const QString &FileName)
{
    QFile archivo(FileName);
    if (!QFileInfo::exists(FileName) || !archivo.open(QIODevice::ReadOnly))
        throw ErrorClienteIA(QStringLiteral("No se encuentra el archivo: %1").arg(FileName));
    return QStringLiteral("base64,") + QString::fromLatin1(archivo.readAll().toBase64());
}

// Decides by the last extension alone, ignoring case and without opening the file: "Ventas.2.XLSX"
// counts as xlsx. Other extensions, or none, give the generic binary type.
QString TOpenAIClient::GetMimeType(const QString &FileName)
{
    const QString extension = QFileInfo(FileName).suffix().toLower();
    if (extension == QLatin1String("xlsx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (extension == QLatin1String("xls"))
        return QStringLiteral("application/vnd.ms-excel");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("csv"))
        return QStringLiteral("text/csv");
    if (extension == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    if (extension == QLatin1String("docx"))
        return QStringLiteral(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    return QStringLiteral("application/octet-stream");
}

// Brings the store up to date with the conversation's files, creating it when the first file needs
// it. Repeated calls cost nothing once the files are indexed.
void TOpenAIClient::IndexConversationFiles()
{
    if (FConversationFileIds.isEmpty())
        return;
    if (FVectorStoreId.isEmpty())
        FVectorStoreId = CreateVectorStore();
    for (const QString &id : std::as_const(FConversationFileIds)) {
        if (FIndexedFileIds.contains(id))
            continue;
        AddFileToVectorStore(FVectorStoreId, id);
        // Noted after the wait has succeeded. If indexing throws, the files already noted are kept
        // and this one is tried again with the next question.
        FIndexedFileIds.append(id);
    }
}

// Returns a usable id or throws; the caller stores it in FVectorStoreId, which therefore stays
// empty after a failure.
QString TOpenAIClient::CreateVectorStore()
{
    const Respuesta respuesta = Llamar(Metodo::Post, QStringLiteral("/v1/vector_stores"),
                                       "{\"name\":\"BreltoERP conversation store\"}");
    if (!respuesta.Correcta())
        throw ErrorClienteIA(QStringLiteral("Error creando vector store (%1): %2")
                                 .arg(respuesta.Estado)
                                 .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
    const std::optional<QJsonObject> objeto = ObjetoJson(respuesta.Cuerpo);
    if (!objeto)
        throw ErrorClienteIA(QStringLiteral("Respuesta JSON no válida al crear vector store."));
    const QString id = objeto->value(QLatin1String("id")).toString();
    if (id.isEmpty())
        throw ErrorClienteIA(QStringLiteral("No se recibió id del vector store."));
    return id;
}

// The service accepts the file first and indexes it afterwards, so the method waits for the end of
// that work; a question asked sooner might not find the file's content.
void TOpenAIClient::AddFileToVectorStore(const QString &StoreId, const QString &FileId)
{
    const Respuesta respuesta = Llamar(
        Metodo::Post, QStringLiteral("/v1/vector_stores/%1/files").arg(PercentEncoded(StoreId)),
        "{\"file_id\":" + TextoJson(FileId) + '}');
    if (!respuesta.Correcta())
        throw ErrorClienteIA(QStringLiteral("Error indexando archivo en vector store (%1): %2")
                                 .arg(respuesta.Estado)
                                 .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
    WaitForFileIndexed(StoreId, FileId);
}

// Asks for the file's status until it is completed, has failed or the queries run out. The first
// query is immediate, so a limit of 3 would mean three requests and two pauses.
void TOpenAIClient::WaitForFileIndexed(const QString &StoreId, const QString &FileId)
{
    const QString ruta = QStringLiteral("/v1/vector_stores/%1/files/%2")
                             .arg(PercentEncoded(StoreId), PercentEncoded(FileId));
    for (int consulta = 1; consulta <= kConsultasIndexado; ++consulta) {
        if (consulta > 1)
            Esperar(kPausaIndexado);
        const Respuesta respuesta = Llamar(Metodo::Get, ruta);
        if (!respuesta.Correcta())
            throw ErrorClienteIA(
                QStringLiteral("Error consultando estado del archivo indexado (%1): %2")
                    .arg(respuesta.Estado)
                    .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
        const std::optional<QJsonObject> objeto = ObjetoJson(respuesta.Cuerpo);
        if (!objeto)
            throw ErrorClienteIA(
                QStringLiteral("Respuesta JSON no válida al consultar indexación."));
        const QString estado = objeto->value(QLatin1String("status")).toString();
        if (estado.compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0)
            return;
        // Any status other than these two, even a missing one, counts as still in progress and
        // leads to another query.
        if (estado.compare(QLatin1String("failed"), Qt::CaseInsensitive) == 0) {
            const QJsonValue ultimoError = objeto->value(QLatin1String("last_error"));
            const QJsonValue mensaje = ultimoError.toObject().value(QLatin1String("message"));
            // The service's own explanation is preferred; when last_error is null or has no text
            // message, the reply's body is used instead.
            const QString detalle = ultimoError.isObject() && mensaje.isString()
                                        ? mensaje.toString()
                                        : CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey});
            throw ErrorClienteIA(
                QStringLiteral("Falló la indexación del archivo en vector store: %1").arg(detalle));
        }
    }
    throw ErrorClienteIA(
        QStringLiteral("Tiempo de espera agotado indexando archivo %1 en vector store %2.")
            .arg(FileId, StoreId));
}

void TOpenAIClient::OlvidarAlmacenNucleo()
{
    if (!FCoreCacheKey.isEmpty()) {
        try {
            RemoveVectorStoreCacheEntry(FCoreCacheKey);
        } catch (const plat::Error &) {
            // A cache that cannot be written keeps the stale entry: the next conversation seeded
            // from it finds the store lost and comes here again. The question goes on.
        }
    }
    // Cleared even if the removal failed, so this client no longer refers to the cached entry and
    // a second call does nothing.
    FCoreCacheKey.clear();
}
