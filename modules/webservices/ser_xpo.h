#pragma once

// The SOAP client of XPO's shipment registration service, port type `ITTService`, with its one
// operation `RegistraExpedicion`: a shipment (origin and destination with their contacts,
// weights, volumes, handling units, cash-on-delivery value, reference, remarks and dangerous
// goods) goes in with the caller's user name and password, and a code, a description, the
// carrier's consignment identifier and a body text come back.
//
// Literal style: the request wrapper `RegistraExpedicionRequest` is the body's element and the
// answer's is `Response_RegistraExpedicion`, both in the service namespace; the shipment and the
// dangerous goods are in the data-contract namespace. Every member is an optional text, so a
// member never set is left out; weights, volumes, counts, amounts and the date are texts the
// caller formats.
//
// The tables are registered at start-up (RegistrarSerXPO); nothing of the program calls the
// client yet. A caller supplies the endpoint, the two namespace URIs and the values.

#include "soap_cliente.h"

#include <QString>

#include <memory>
#include <vector>

namespace soap::xpo {

// The namespace roles of the service's tables.
inline const QString kEspacioServicio = QStringLiteral("XPOServicio");
inline const QString kEspacioContratos = QStringLiteral("XPOContratos");

struct Tipos
{
    // The complex types carry the number 2; the element types of the plain name derive from
    // them without members and share their XML name. Members hold the numbered types.
    Tipo WSExpedicion_Request2;
    Tipo WSHazardous_Request2;
    Tipo RegistraExpedicionRequest;
    Tipo Response_RegistraExpedicion;
    Tipo WSExpedicion_Request;
    Tipo WSHazardous_Request;
    Puerto ITTService;

    Tipos();

    // The types the registration step registers, in its order.
    std::vector<const Tipo *> Registrados() const;
};

const Tipos &TiposXpo();

// Registers the port type and its types; a second run changes nothing.
void RegistrarSerXPO();

class ITTService
{
public:
    // `espacioServicio`: the service namespace URI (ending in "/"); `espacioContratos`: the
    // data-contract namespace URI; `ajustes.Direccion`: the endpoint.
    ITTService(const QString &espacioServicio, const QString &espacioContratos,
               AjustesSoap ajustes);

    // An empty `RegistraExpedicionRequest` to fill: texts by member name, the shipment through
    // Crear("expedicion"), each dangerous good through Anadir("hazardous").
    std::unique_ptr<Objeto> NuevaPeticion() const;
    // Sends the request; the answer is a `Response_RegistraExpedicion`.
    std::unique_ptr<Objeto> RegistraExpedicion(const Objeto &parameters) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::xpo
