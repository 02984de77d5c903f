#pragma once

// The SOAP client of the virtual-POS card-payment gateway's query service for past operations,
// port type `SerClsWSConsulta`: `consultaOperaciones` takes one XML document of the gateway's
// own format as text and answers another; the client carries them and never reads them.
//
// Document style: the operation's element, in the service's namespace, holds "cadenaXML" with
// no namespace; the answer "consultaOperacionesResponse" holds "consultaOperacionesReturn", also
// with none. The SOAPAction is "consultaOperaciones". The request carries the merchant's
// signature, so it is treated as a credential: never sent over plain http, masked in the log.
//
// The table is registered at start-up (RegistrarSerTPVVirtualConsulta); nothing of the program
// calls the client yet. A caller supplies the endpoint, the namespace URI and the document.

#include "soap_cliente.h"

#include <QString>

namespace soap::tpv::consulta {

// The namespace role of the service's table.
inline const QString kEspacio = QStringLiteral("TPVVirtualConsulta");

struct Tipos
{
    Puerto SerClsWSConsulta;

    Tipos();
};

const Tipos &TiposTpvVirtualConsulta();

// Registers the port type; a second run changes nothing.
void RegistrarSerTPVVirtualConsulta();

class SerClsWSConsulta
{
public:
    // `espacio`: the service's namespace URI (no trailing "/"); `ajustes.Direccion`: the
    // endpoint.
    SerClsWSConsulta(const QString &espacio, AjustesSoap ajustes);

    // The gateway's answer document; empty when the answer's return element is nil or absent.
    QString consultaOperaciones(const QString &cadenaXML) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::tpv::consulta
