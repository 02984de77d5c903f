#pragma once

// What the files of the AI service's client share: answers read as JSON objects, bodies quoted
// in messages with the keys masked, ids written into paths.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace cliente_ia_interno {

// A response body as it goes into an error message, with the keys masked should the service
// echo one (a refused key comes back in the body of some answers).
inline QString CuerpoEnMensaje(const QByteArray &Cuerpo, const QStringList &Claves)
{
    QString texto = QString::fromUtf8(Cuerpo);
    for (const QString &clave : Claves)
        if (!clave.isEmpty())
            texto.replace(clave, QStringLiteral("***"));
    return texto;
}

// The body as a JSON object, or nothing when it is not one.
inline std::optional<QJsonObject> ObjetoJson(const QByteArray &Cuerpo)
{
    QJsonParseError error;
    const QJsonDocument documento = QJsonDocument::fromJson(Cuerpo, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    return documento.object();
}

inline QString PercentEncoded(const QString &Id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Id));
}

} // namespace cliente_ia_interno
