// The transcription call of the AI service's client.
#include "cliente_ia.h"
#include "cliente_ia_interno.h"
#include "dictado_ia.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using cliente_ia_interno::CuerpoEnMensaje;

// Throws ErrorClienteIA for a missing file, for a status that Correcta() rejects and for a body
// that is not a JSON object.
QString TOpenAIClient::TranscribeAudio(const QString &FileName, const QString &Model,
                                       const QString &Language)
{
    if (!QFileInfo(FileName).isFile())
        throw ErrorClienteIA(
            QStringLiteral("No se encuentra el archivo de audio: %1").arg(FileName));
    // The language field is added only when something is left after trimming, so " es " goes as
    // "es" and a blank language sends no field.
    QList<CampoFormulario> campos{{"model", Model.toUtf8()}};
    const QString idioma = Language.trimmed();
    if (!idioma.isEmpty()) {
        // The "gpt-transcribe" models take a list of languages; the others one language.
        const bool lista = Model.startsWith(QLatin1String("gpt-transcribe"), Qt::CaseInsensitive);
        campos.append(
            {lista ? QByteArray("languages[]") : QByteArray("language"), idioma.toUtf8()});
    }
    const Respuesta respuesta =
        LlamarFormulario(QStringLiteral("/v1/audio/transcriptions"), campos, "file", FileName);
    // The body is filled in last, so a "%1" or "%2" inside it stays as it came.
    if (!respuesta.Correcta())
        throw ErrorClienteIA(QStringLiteral("Error transcribiendo audio (%1): %2")
                                 .arg(respuesta.Estado)
                                 .arg(CuerpoEnMensaje(respuesta.Cuerpo, {FAjustes.ApiKey})));
    QJsonParseError error;
    const QJsonDocument documento = QJsonDocument::fromJson(respuesta.Cuerpo, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        throw ErrorClienteIA(
            QStringLiteral("Respuesta JSON no válida en la transcripción de audio."));
    // A missing "text", or one that is not a string, raises no error: toString() gives an empty
    // string and that is what gets normalized.
    return NormalizeTranscription(
        documento.object().value(QLatin1String("text")).toString().trimmed());
}
