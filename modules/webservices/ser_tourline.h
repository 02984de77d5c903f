#pragma once

// The SOAP client of the parcel carrier Tourline, port type `IService1`: agencies and their
// holidays; creating, changing, cancelling, blocking and requesting expeditions, special
// shipments and pick-ups; labels as text or images; information, status, events and tracking of
// shipments; incidences and their actions; reference lists; costs, reports and billing
// documents; registering agency clients and shipping addresses.
//
// Shape of the service (a WCF service): document style with literal use. Each operation takes
// one request wrapper, which is the body's element under its type's name, and answers one
// response wrapper. The action of an operation is the carrier's namespace URI followed by
// "/IService1/" and the operation's name. Two optional headers go with every operation, each one
// element whose content is its value: "Password" and "UserId".
//
// Types: 70 request and response wrappers in the carrier's namespace; 25 data types, each named
// "X2", written as "X" in the models namespace (the document in the common-model namespace),
// followed by its alias "X", which derives from it and is written exactly like it; 25 array
// types. Every member is optional (written only once set, whatever its value); the members are
// the service's element names letter for letter, misspellings included (`Lenght`,
// `ChangeSuccesfull`); `Label_` travels as "Label".
//
// File map: ser_tourline.cpp holds the port type, the headers, the array types, the registration
// and the client; the member tables are in ser_tourline_expedicion.cpp (expeditions, pick-ups,
// costs, registrations), ser_tourline_envio.cpp (shipment information, status, events,
// tracking) and ser_tourline_agencia.cpp (agencies, labels, references, incidences, documents).
//
// The tables are registered at start-up (RegistrarSerTOURLINE); nothing of the program calls the
// client yet. A caller supplies the endpoint, the carrier's namespace URI and the header values.

#include "soap_cliente.h"

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace soap::tourline {

// The namespace role of the carrier's own namespace (its web address, given by the caller).
inline const QString kEspacio = QStringLiteral("TOURLINE");
// The WCF data-contract and serialization namespaces the data and array types live in. They are
// fixed by the platform the service runs on; a client's settings may still map them elsewhere.
inline const QString kEspacioModelos =
    QStringLiteral("http://schemas.datacontract.org/2004/07/TourlineWCFModels");
inline const QString kEspacioComun =
    QStringLiteral("http://schemas.datacontract.org/2004/07/CTTCommonInterfaceModel");
inline const QString kEspacioArrays =
    QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");

// The carrier's tables, made once for the run.
class Tipos
{
public:
    Tipos();
    Tipos(const Tipos &) = delete;
    Tipos &operator=(const Tipos &) = delete;

    // A type by its internal name ("Envio2", its alias "Envio", "GetInfoEnvioRequest",
    // "ArrayOfEnvio", "Password"); plat::Error when the service has none.
    const Tipo &De(const QString &nombre) const;
    // The same, or null.
    const Tipo *Buscar(const QString &nombre) const;

    // The request, response and data types with their aliases, in the order they are
    // registered (each data type before its alias).
    const std::vector<const Tipo *> &Remotables() const { return m_remotables; }
    // The array types, each a type with one repeated element per item.
    const std::vector<const Tipo *> &Arrays() const { return m_arrays; }
    const Tipo &Password() const { return *m_password; }
    const Tipo &UserId() const { return *m_userId; }
    const Puerto &IService1() const { return *m_puerto; }

private:
    std::deque<Tipo> m_tipos;
    QHash<QString, const Tipo *> m_indice;
    std::vector<const Tipo *> m_remotables;
    std::vector<const Tipo *> m_arrays;
    const Tipo *m_password = nullptr;
    const Tipo *m_userId = nullptr;
    std::unique_ptr<Puerto> m_puerto;
};

const Tipos &TiposTourline();

// Registers the port type, the headers, the array types and the remotable types; a second run
// changes nothing.
void RegistrarSerTOURLINE();

// The client. Each operation sends its request (an object of the operation's request type, from
// NuevaPeticion) with the headers set so far and answers the response object. The service
// reports its own failures inside the response (`HasError`, `ErrorCode`, `ErrorMessage`), which
// the client hands over as they came; a SOAP fault or an answer that cannot be read is an
// ErrorSoap, a failed exchange a plat::net::TransferError.
class IService1
{
public:
    // `espacio`: the carrier's namespace URI, a web address with no path and no final "/";
    // `ajustes.Direccion`: the endpoint (where the carrier serves labels at an address of their
    // own, a second client with that address calls them). What reaches `ajustes.Registro` has
    // the password masked, in requests and in answers that bring it back.
    IService1(const QString &espacio, AjustesSoap ajustes);

    // The headers sent with every operation from now on; an empty value is sent as an empty
    // element. The password is a credential: never sent over plain http, masked in logs.
    void PonerUserId(const QString &valor);
    void PonerPassword(const QString &valor);

    // An empty request of an operation, to fill and send.
    std::unique_ptr<Objeto> NuevaPeticion(const QString &operacion) const;
    // Any operation by name; the answer keeps the headers it brought.
    RespuestaSoap Llamar(const QString &operacion, const Objeto &parameters) const;

    std::unique_ptr<Objeto> GetAgenciaInfo(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetAgenciaCan(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetInfoEnvio(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetEstado(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetInfoRecogida(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetTransitosByReference(const Objeto &parameters) const;
    std::unique_ptr<Objeto> ChangeExpedition(const Objeto &parameters) const;
    std::unique_ptr<Objeto> PutExpedition(const Objeto &parameters) const;
    std::unique_ptr<Objeto> PutRecogida(const Objeto &parameters) const;
    std::unique_ptr<Objeto> AnulExpedition(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetServices(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetEtiquetaTxt(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetManifestedShippings(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetVehicleType(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetAgencyHolidays(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetEtiquetaTxtPT(const Objeto &parameters) const;
    std::unique_ptr<Objeto> PutExpeditionOffline(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetEtiquetaImg(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetEtiquetaImgPt(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetServiceEvents(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetInfoShippingItems(const Objeto &parameters) const;
    std::unique_ptr<Objeto> PutSpecial(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetShippingIncidentActions(const Objeto &parameters) const;
    std::unique_ptr<Objeto> PutShippingIncidentAction(const Objeto &parameters) const;
    std::unique_ptr<Objeto> BlockExpedition(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetRefOperativeIncidenceInfo(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetOperativeIncidenceActionRules(const Objeto &parameters) const;
    std::unique_ptr<Objeto> PutIncidenceAction(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetRefFreightTypes(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetRefAdditionalServices(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetPickUpDropOffPoints(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetShippingDueCosts(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetShippingTracking(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetReportShipping(const Objeto &parameters) const;
    std::unique_ptr<Objeto> RequestExpedition(const Objeto &parameters) const;
    std::unique_ptr<Objeto> RegisterClient(const Objeto &parameters) const;
    std::unique_ptr<Objeto> RegisterShippingAddress(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetServiceEventsAgency(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetEtiquetaAgenciaTxt(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetInfoEnvioAgencia(const Objeto &parameters) const;
    std::unique_ptr<Objeto> GetBillingDocument(const Objeto &parameters) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    std::unique_ptr<Objeto> Cuerpo(const QString &operacion, const Objeto &parameters) const;

    ClienteSoap m_cliente;
    std::unique_ptr<Objeto> m_password;
    std::unique_ptr<Objeto> m_userId;
};

} // namespace soap::tourline
