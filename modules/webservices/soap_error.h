#pragma once

#include "base/errors.h"

#include <QString>

#include <memory>

namespace soap {

class Objeto;

// A SOAP call that failed in its message: a fault of the service, an answer that cannot be read,
// a request that cannot be sent. A failed exchange (unreachable, time-out, certificate) is the
// transport's plat::net::TransferError instead. The message is Spanish, for the user, and never
// holds a credential; the kind tells a caller what happened without reading the text.
class ErrorSoap : public plat::Error
{
public:
    enum class Tipo {
        // The service answered with a SOAP fault: its code and text are kept.
        Fallo,
        // The answer is not XML, not a SOAP envelope, not the operation's, or holds a value
        // that cannot be read as its member's type.
        RespuestaNoValida,
        // The answer is in a character set this client does not read.
        JuegoCaracteres,
        // The service answered with an HTTP error status and no fault.
        Estado,
        // The request cannot be sent as it is (a value XML cannot carry, credentials over plain
        // http, an operation the port type does not have). Nothing was sent.
        Peticion,
    };

    ErrorSoap(Tipo tipo, const QString &mensaje, int estado = 0)
        : plat::Error(mensaje)
        , m_tipo(tipo)
        , m_estado(estado)
    {}

    Tipo TipoError() const { return m_tipo; }
    // The HTTP status of the answer; 0 when none came.
    int Estado() const { return m_estado; }
    // The fault's code, text and detail (its content as XML text), for Fallo.
    QString CodigoFallo;
    QString TextoFallo;
    QString Detalle;
    // The detail read into a type that the port type declares for its faults; null when none
    // matched.
    std::shared_ptr<const Objeto> DetalleTipado;

private:
    Tipo m_tipo;
    int m_estado;
};

} // namespace soap
