/*
 * Sends a JSON request over HTTP and sorts the answer into a result object by the shape of its
 * JSON. EjecutarPeticionPOST hands over to EjecutarPeticionREST, which turns the method word into
 * an HttpMethod, encodes the body with JsonEscapado, sends it under the settings held by
 * Transferencia and returns the result. A plat::Error raised on the way becomes status -1 and a
 * message instead of reaching the caller.
 */
#include "servicios_web.h"

#include "net/http_request.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

// Returns one process-wide object by reference: a change made through it applies to the calls that
// follow, and no lock guards it.
plat::net::TransferSettings &TMDServiciosWeb::Transferencia()
{
    static plat::net::TransferSettings ajustes;
    return ajustes;
}

QByteArray TMDServiciosWeb::JsonEscapado(const QJsonValue &valor)
{
    // QJsonDocument writes only objects and arrays: a bare value goes inside an array, which is
    // then taken off.
    QByteArray compacto = QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact);
    // Drops the brackets of the helper array: the value 5 is written as `[5]` and leaves `5`.
    compacto = compacto.mid(1, compacto.size() - 2);
    // Control characters are escaped already; characters above 127 appear only inside strings.
    const QString texto = QString::fromUtf8(compacto);
    QByteArray salida;
    salida.reserve(compacto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 32 || u > 127)
            salida += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        else
            salida += char(u);
    }
    return salida;
}

std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
TMDServiciosWeb::EjecutarPeticionREST(plat::Component *, const QString &URL,
                                      const QString &BearerToken, const QString &Metodo,
                                      const std::optional<QJsonValue> &JSON, const QString &Token)
{
    auto resultado = std::make_unique<TMDServiciosWeb_RespuestaServicioWeb>();
    try {
        using plat::net::HttpMethod;
        // Stays empty for an unknown word. The comparison is exact, so `delete` in lower case is
        // refused before any connection.
        std::optional<HttpMethod> metodo;
        if (Metodo == u"PUT")
            metodo = HttpMethod::Put;
        else if (Metodo == u"POST")
            metodo = HttpMethod::Post;
        else if (Metodo == u"GET")
            metodo = HttpMethod::Get;
        else if (Metodo == u"DEL" || Metodo == u"DELETE")
            metodo = HttpMethod::Delete;
        if (!metodo)
            throw plat::Error(QStringLiteral("El método «%1» no es válido: use GET, POST, PUT o "
                                             "DELETE.")
                                  .arg(Metodo.left(20)));
        // Plain http is allowed for services without tokens; the request refuses tokens over it.
        plat::net::HttpRequest peticion(*metodo, QUrl(URL), Transferencia(),
                                        QStringLiteral("http,https"));
        // The body brings its own Content-Type, in the place of the fixed one.
        peticion.setHeader("Accept", "*/*");
        // JSON passed with GET is ignored without an error.
        if (*metodo != HttpMethod::Get && JSON)
            peticion.setBody(JsonEscapado(*JSON), "application/json");
        else
            peticion.setHeader("Content-Type", "application/json");
        peticion.setHeader("Cache-Control", "no-cache");
        // Tokens go in through setSecretHeader, unlike the fixed headers, so that the request
        // knows them as secrets.
        if (!Token.isEmpty())
            peticion.setSecretHeader("Token", Token.toUtf8());
        if (!BearerToken.isEmpty())
            peticion.setSecretHeader("Authorization", "Bearer " + BearerToken.toUtf8());
        const std::optional<plat::net::HttpResponse> respuesta = peticion.send();
        if (!respuesta)
            throw plat::Error(QStringLiteral("La llamada al servicio web se ha cancelado."));
        // An HTTP error status such as 404 is kept as an answer, with its text and JSON; it does
        // not set MsgError.
        resultado->SetStatusCode(respuesta->status);
        resultado->SetStringContent(QString::fromUtf8(respuesta->body));
        // A bare value is wrapped so that the reader takes it; content that is empty or not
        // JSON gives nothing.
        QJsonParseError error;
        const QJsonDocument documento =
            QJsonDocument::fromJson("[" + respuesta->body + "]", &error);
        // The size check matters because of the added brackets: an empty body parses as `[]` with
        // no element, and `1,2` as an array of two, though neither is a JSON value.
        if (error.error == QJsonParseError::NoError && documento.array().size() == 1) {
            const QJsonValue valor = documento.array().first();
            if (valor.isArray())
                resultado->JSONContentArray = valor.toArray();
            else if (valor.isObject())
                resultado->JSONContent = valor.toObject();
            else
                resultado->JSONContentValue = valor;
        }
    } catch (const plat::Error &error) {
        // StringContent and the JSON members keep what they had; a failure before the answer
        // leaves them empty.
        resultado->SetStatusCode(-1);
        resultado->SetMsgError(error.message());
    }
    return resultado;
}

std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
TMDServiciosWeb::EjecutarPeticionPOST(plat::Component *AOwner, const QString &URL,
                                      const QString &BearerToken,
                                      const std::optional<QJsonValue> &JSON, const QString &Token)
{
    return EjecutarPeticionREST(AOwner, URL, BearerToken, QStringLiteral("POST"), JSON, Token);
}
