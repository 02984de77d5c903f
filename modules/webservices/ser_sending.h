#pragma once

// The SOAP client of the Sending parcel service, port type `WS_clientes`: shipment entry (single,
// grouped, in base64, edition), shipment state, incidents, labels in ZPL and PDF, cancellation,
// pick-ups, references, postal codes, deliveries, confirmations and package data.
//
// Every parameter is a text, written unqualified; every operation answers one text in the
// unqualified element "return". Document style: the operation's element, in the service's
// namespace, holds one child per parameter. No SOAPAction value is sent.
//
// The tables are registered at start-up (RegistrarSerSENDING); nothing of the program calls the
// client yet. A caller supplies the endpoint, the service's namespace URI and the texts (files
// and their formats are the carrier's).

#include "soap_cliente.h"

#include <QString>
#include <QStringList>

namespace soap::sending {

// The namespace role of the service's tables.
inline const QString kEspacio = QStringLiteral("Sending");

struct Tipos
{
    Puerto WS_clientes;

    Tipos();
};

const Tipos &TiposSending();

// Registers the port type; a second run changes nothing.
void RegistrarSerSENDING();

class WS_clientes
{
public:
    // `espacio`: the service's namespace URI (ending in "/"); `ajustes.Direccion`: the endpoint.
    WS_clientes(const QString &espacio, AjustesSoap ajustes);

    // Calls an operation with its texts in the order of its parameters; its answer's text
    // (empty when the answer leaves it out). ErrorSoap (Peticion) when the number of texts
    // differs; nothing is sent.
    QString Llamar(const QString &operacion, const QStringList &argumentos);

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::sending
