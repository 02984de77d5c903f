#pragma once

// The WS-Security 1.0 header for services that authenticate with a user name token: the types of
// the security and utility namespaces, and a routine that builds the header a caller adds to a
// call's headers.
//
// The token writes itself like any type and then, when its `Id` is not empty, declares the
// prefix "wsu" for the utility namespace and carries the attribute wsu:Id; an empty `Id` adds
// neither.

#include "soap_tipos.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace soap::seguridad {

inline const QString kEspacioSeguridad = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString kEspacioUtilidad = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
// The Type of a password sent as it is.
inline const QString kPasswordText =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/"
                   "oasis-200401-wss-username-token-profile-1.0#PasswordText");

struct Tipos
{
    TipoSimple Created{
        .Nombre = QStringLiteral("Created"), .Espacio = kEspacioUtilidad, .Base = Clase::FechaHora};
    TipoSimple Expires{
        .Nombre = QStringLiteral("Expires"), .Espacio = kEspacioUtilidad, .Base = Clase::FechaHora};
    TipoSimple Id{.Nombre = QStringLiteral("Id"), .Espacio = kEspacioUtilidad};
    Enumeracion tTimestampFault{
        .Nombre = QStringLiteral("tTimestampFault"),
        .Espacio = kEspacioUtilidad,
        .Valores = {{QStringLiteral("wsu_MessageExpired"), QStringLiteral("wsu:MessageExpired")}}};
    Tipo AttributedString;
    Tipo Password;
    Tipo Nonce;
    Tipo Username;
    Tipo UsernameToken;
    Tipo Security;
    Tipo Timestamp;

    Tipos();
};

// The tables, made once.
const Tipos &TiposSeguridad();

// Registers the types with the SOAP registry; a second run changes nothing.
void RegistrarSWEBSecurity();

// A Security header with a user name token: the user, the password as PasswordText, and the
// token's Id and creation time when given.
std::unique_ptr<Objeto> CabeceraUsuario(const QString &usuario, const QString &clave,
                                        const QString &id = QString(),
                                        const QDateTime &creado = QDateTime());

} // namespace soap::seguridad
