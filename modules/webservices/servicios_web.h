#pragma once

// The generic JSON REST call of the web-services module: a JSON request to an endpoint, and the
// status, the text and the parsed JSON of its answer in a result object.

#include "net/transfer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace plat {
class Component;
}

// The result of a call. A new one has status 0, empty texts and no JSON.
class TMDServiciosWeb_RespuestaServicioWeb
{
public:
    int StatusCode = 0;                         // the answer's HTTP status; -1 when the call failed
    QString StringContent;                      // the answer's content as text
    std::optional<QJsonObject> JSONContent;     // the answer when it is a JSON object
    std::optional<QJsonArray> JSONContentArray; // the answer when it is a JSON array
    // The answer when it is a bare JSON value (a text, a number, true, false, null).
    std::optional<QJsonValue> JSONContentValue;
    QString MsgError; // the failure's message; empty when the call did not fail

    void SetStatusCode(int valor) { StatusCode = valor; }
    void SetStringContent(const QString &valor) { StringContent = valor; }
    void SetMsgError(const QString &valor) { MsgError = valor; }
};

class TMDServiciosWeb
{
public:
    // Sends `JSON` (when given, and the method is not GET) to `URL` with the method `Metodo`
    // ("GET", "POST", "PUT", "DEL" or "DELETE", exactly), the fixed headers, the "Token" header
    // when `Token` is not empty and a bearer authorisation when `BearerToken` is not empty.
    // Any failure ends in StatusCode -1 with its message in MsgError; the tokens never appear
    // in a message. The owner is not used: the call makes and frees what it needs.
    static std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
    EjecutarPeticionREST(plat::Component *AOwner, const QString &URL, const QString &BearerToken,
                         const QString &Metodo, const std::optional<QJsonValue> &JSON,
                         const QString &Token);
    // The same with "POST".
    static std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
    EjecutarPeticionPOST(plat::Component *AOwner, const QString &URL, const QString &BearerToken,
                         const std::optional<QJsonValue> &JSON, const QString &Token);

    // Limits and trust of the calls: the system's authorities and the transfer's time-outs
    // unless set (the tests point it at their own authority). Set before the calls, on the
    // thread that makes them.
    static plat::net::TransferSettings &Transferencia();

    // Compact JSON text with every character below 32 and above 127 written as \uXXXX.
    static QByteArray JsonEscapado(const QJsonValue &valor);
};
