/*
 * Carries one chat question from prompt to answer, and keeps the datasets that later questions can
 * cite as "@1", "@2". ExecuteRequest picks a route from the tags in Origin: a single call to the
 * service, or the statement route, which for the general chat chains a call for SQL, its execution
 * and a second call about the rows. Each step leaves its result in the PeticionChatIA, where the
 * next one reads it, so the order of the steps matters. Failures end up as text in Answer, whether
 * they come as "Error" strings or as exceptions.
 */
#include "peticion_chat_ia.h"

#include "cliente_ia.h"
#include "sql_ia.h"
#include "texto_chat_ia.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QUrl>

#include <exception>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// The dataset references of a question: "@" and digits.
const QRegularExpression &referenciaDataSet()
{
    // The digits are taken greedily, so "@12" is one reference and not "@1" followed by a 2.
    static const QRegularExpression patron(QStringLiteral("@\\d+"));
    return patron;
}

// One call to the service with the request's conversation id; its tokens are added to the
// request's sums.
QString preguntar(PeticionChatIA &Peticion, ContextoPeticionIA &Contexto, const QString &Pregunta,
                  const QString &Opciones)
{
    // The counts are read right after the call they belong to. If AskAI throws, the sums keep only
    // what earlier calls of the request added.
    const QString respuesta = Contexto.Cliente.AskAI(Pregunta, Peticion.LastResponseId, Opciones);
    Peticion.InputTokens += Contexto.Cliente.LastInputTokens();
    Peticion.OutputTokens += Contexto.Cliente.LastOutputTokens();
    return respuesta;
}

void estado(ContextoPeticionIA &Contexto, const QString &Texto)
{
    // The progress callback is optional; without one the request runs silently.
    if (Contexto.Estado)
        Contexto.Estado(Texto);
}

// Runs the statement and keeps what the answer shows of it: the rows, the marker of the "show
// SQL" button and, when there are rows, the dataset line of the kept dataset.
void extraerDatos(PeticionChatIA &Peticion, ContextoPeticionIA &Contexto)
{
    estado(Contexto, QStringLiteral("Extrayendo datos..."));
    // Without an executor the text starts with "Error", so it follows the same path as a failed
    // query.
    Peticion.DataSetText = Contexto.Sql
                               ? Contexto.Sql->Ejecutar(Peticion.Statement)
                               : QStringLiteral("Error: la consulta de datos no está disponible.");
    // A monotonic millisecond count names the marker, as a tick count would.
    const qint64 tick = QDeadlineTimer::current().deadline();
    // Percent-encoding keeps "|" and "]" of the statement out of the marker, whose fields and end
    // they delimit: "[a]" travels as "%5Ba%5D". The marker is set even when the query fails or
    // gives no rows.
    Peticion.SqlMarker = QStringLiteral("[[SQLTOGGLE|ai-sql-") + QString::number(tick) + u'|' +
                         QString::fromLatin1(QUrl::toPercentEncoding(Peticion.Statement)) +
                         QStringLiteral("]]");
    if (!Peticion.DataSetText.isEmpty() &&
        !Peticion.DataSetText.startsWith(QLatin1String("Error"))) {
        Peticion.DataSetLine =
            QStringLiteral("Id dataset: ") +
            Contexto.DataSets.StoreDataSet(Peticion.Question, Peticion.DataSetText);
    }
}

// The statement path: the service writes a statement; the general chat runs it and asks again
// about its rows, the Transact-SQL origin takes the statement as the answer.
void caminoSentencia(PeticionChatIA &Peticion, ContextoPeticionIA &Contexto)
{
    estado(Contexto, QStringLiteral("Construyendo sentencia Transact-SQL..."));
    const QString opciones =
        Peticion.Origin.contains(QLatin1String("Origen:GetTransactSQL(FullAccess)"))
            ? QStringLiteral("GetTransactSQL(FullAccess)")
            : QStringLiteral("GetTransactSQL");
    QString sentencia = preguntar(Peticion, Contexto, Peticion.Prompt, opciones);
    sentencia = texto_chat_ia::NormalizeLineBreaks(sentencia);
    // A space takes the place of each break, so that words on adjoining lines do not run together.
    sentencia.replace(kCRLF, QStringLiteral(" "));
    Peticion.Statement = texto_chat_ia::CompactSQL(sentencia);

    // The service's refusal is the answer and is never run.
    if (Peticion.Statement.startsWith(QLatin1String("Error:"))) {
        Peticion.Answer = Peticion.Statement;
        return;
    }
    if (Peticion.Statement.isEmpty())
        return;
    // Only the general chat goes on to run the statement. An Origin with both the General and the
    // GetTransactSQL tags is treated as general.
    if (!Peticion.Origin.contains(QLatin1String("Origen:General"))) {
        Peticion.Answer = Peticion.Statement;
        return;
    }
    extraerDatos(Peticion, Contexto);
    if (Peticion.DataSetText.isEmpty()) {
        Peticion.Answer =
            QStringLiteral("No existen datos para su consulta. Pruebe a reformular la pregunta.");
        return;
    }
    if (Peticion.DataSetText.startsWith(QLatin1String("Error"))) {
        Peticion.Answer = QStringLiteral("Se ha producido un error al extraer los datos: ") +
                          Peticion.DataSetText;
        return;
    }
    estado(Contexto, QStringLiteral("Conformando una respuesta..."));
    // Quotes are doubled in a copy, because the question goes between single quotes in the second
    // prompt; Question itself stays as it was.
    QString pregunta = Peticion.Question;
    pregunta.replace(u'\'', QStringLiteral("''"));
    const QString segunda = QStringLiteral("El resultado de la pregunta: '") + pregunta +
                            QStringLiteral("' es el siguiente dataset: ") + Peticion.DataSetText +
                            QStringLiteral(". ") +
                            QStringLiteral("Muestra este resultado en el formato más adecuado "
                                           "posible.");
    // This call goes out with the id then in LastResponseId, and its tokens add to those of the
    // first.
    Peticion.Answer = preguntar(Peticion, Contexto, segunda, QString());
}

} // namespace

QString AlmacenDataSetsIA::StoreDataSet(const QString &Description, const QString &DataSetText)
{
    // Incremented before use, so the first dataset is "@1".
    ++FNextDataSetId;
    const QString id = QStringLiteral("@%1").arg(FNextDataSetId);
    FStoredDataSets.append({id, Description.trimmed(), DataSetText});
    return id;
}

QString AlmacenDataSetsIA::CollectDataSets(const QString &Question) const
{
    QStringList referencias;
    auto coincidencias = referenciaDataSet().globalMatch(Question);
    while (coincidencias.hasNext()) {
        const QString referencia = coincidencias.next().captured();
        if (!referencias.contains(referencia))
            referencias << referencia;
    }
    // The order is that of text, not of numbers: "@10" comes before "@2".
    referencias.sort();
    QStringList partes;
    for (const QString &referencia : std::as_const(referencias)) {
        for (const TStoredDataSet &d : FStoredDataSets) {
            // Whole ids are compared, so "@1" never picks "@12". A reference with no stored
            // dataset adds nothing, and the result is empty when none is found.
            if (d.Id.compare(referencia, Qt::CaseInsensitive) == 0) {
                partes << d.Id + QStringLiteral(" | ") + d.Description + kCRLF + d.DataSetText;
                break;
            }
        }
    }
    return partes.join(kCRLF + kCRLF);
}

void AlmacenDataSetsIA::Vaciar()
{
    FStoredDataSets.clear();
    // Numbering restarts with the list, so an "@1" written before the clearing will name the next
    // dataset stored.
    FNextDataSetId = 0;
}

void ExecuteRequest(PeticionChatIA &Peticion, ContextoPeticionIA &Contexto)
{
    // Must precede any call, since preguntar sends LastResponseId and not PreviousResponseId.
    Peticion.LastResponseId = Peticion.PreviousResponseId;
    try {
        // The DataSets tag wins over the other two: with it the prompt goes straight to the
        // service and no statement is run.
        const bool sentencia = !Peticion.Origin.contains(QLatin1String("Origen:DataSets")) &&
                               (Peticion.Origin.contains(QLatin1String("Origen:GetTransactSQL")) ||
                                Peticion.Origin.contains(QLatin1String("Origen:General")));
        if (sentencia)
            caminoSentencia(Peticion, Contexto);
        else
            Peticion.Answer = preguntar(Peticion, Contexto, Peticion.Prompt, QString());
    } catch (const std::exception &e) {
        // Only the message and Answer are overwritten; a statement, dataset or token count
        // obtained before the exception stays in the request.
        Peticion.ErrorMessage = QString::fromUtf8(e.what());
        Peticion.Answer = QStringLiteral("No es posible realizar esta consulta. Pruebe a "
                                         "reformular la pregunta. Motivo: ") +
                          Peticion.ErrorMessage;
    } catch (...) {
        Peticion.ErrorMessage = QStringLiteral("Error desconocido.");
        Peticion.Answer = QStringLiteral("No es posible realizar esta consulta. Pruebe a "
                                         "reformular la pregunta. Motivo: ") +
                          Peticion.ErrorMessage;
    }
}
