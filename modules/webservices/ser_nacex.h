#pragma once

// The SOAP client of the NACEX parcel service, port type `nacexwsSEI`: shipments, packages,
// labels, codes, pick-ups, delivery points, agencies, towns, valuation, cash on delivery,
// returns, documents, statistics, users, and `_login` / `_logout` (92 operations).
//
// Every operation exchanges texts only. Document style: the operation's element (in the target
// namespace "urn:soap/types") holds one unqualified child per parameter, named after its type
// and position (`String_1`, `Integer_2`, `arrayOfString_3`); a list parameter is written as one
// repeated element per entry, with no wrapper. The answer "<operation>Response" holds the result
// as repeated unqualified "return" or "result" elements (one "result" text for
// `getExpeCodigo` and `_getExpeCodigo`). No SOAPAction value is sent.
//
// Credentials: `_login` takes the user and the password; the operations without a leading "_"
// that have a twin with one (which works in the session `_login` opens) take them as the two
// texts the twin lacks. Those passwords are marked secret: masked in logs, never sent over
// plain http.
//
// The tables are registered at start-up (RegistrarSerNACEX); nothing of the program calls the
// client yet. A caller supplies the endpoint and the texts, which the carrier defines and the
// client passes through unchanged.

#include "soap_cliente.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace soap::nacex {

// The service's target namespace. A settings entry under this text maps it to another URI.
inline const QString kEspacio = QStringLiteral("urn:soap/types");

struct Tipos
{
    // The one registered type: a list of texts, the type of every list parameter and result.
    TipoSimple authDevolucionResponse{.Nombre = QStringLiteral("authDevolucionResponse"),
                                      .Espacio = kEspacio,
                                      .Base = Clase::Texto};
    Puerto nacexwsSEI;

    Tipos();
};

const Tipos &TiposNacex();

// Registers the port type; a second run changes nothing.
void RegistrarSerNACEX();

class nacexwsSEI
{
public:
    // `ajustes.Direccion`: the endpoint.
    explicit nacexwsSEI(AjustesSoap ajustes);

    // Calls an operation that answers a list of texts, with its arguments in order: a text for
    // `String_n`, an integer for `Integer_n`, a QStringList for `arrayOfString_n`. ErrorSoap
    // (Peticion) when the arguments do not match the operation's parameters; nothing is sent.
    QStringList Llamar(const QString &operacion, const QVariantList &argumentos = {});

    // The two operations that answer one text.
    QString getExpeCodigo(const QString &String_1, const QString &String_2);
    QString _getExpeCodigo();

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::nacex
