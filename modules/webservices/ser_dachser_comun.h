#pragma once

// What the three clients of DACHSER's shipment-integration services share: the namespaces,
// the operation data and result types, the fault types, and the shape of their port types.
//
// Each service has one port type with one operation, in document style: the operation's element,
// in the port type's namespace, holds "arg0" (the caller's operation data, `DatosOperacionVO`, in
// the common value-object namespace) and "arg1" (the request, in the service's value-object
// namespace); the answer "<operation>Response" holds the result in "return". The SOAPAction is
// empty (""). A fault whose detail is a "ServiceException" element reaches the caller as an
// ErrorSoap whose typed detail is a `ServiceException` (port type's namespace) or a
// `ServiceException2` (exceptions namespace), with its `timestamp` when the detail has one.
//
// Every member is optional and, but `idUsuario`, `codigoResultado` and `timestamp`, nillable;
// every element is in its type's namespace. Each unit declares these shared types for itself
// (the fault type's namespace is its port type's); the registry keeps the first of equal names.
// The services' array types have no table of their own: a list is a member holding one element
// per item ("string", "anyType", or the item type's name), texts in the member's namespace and
// objects in their type's; items are read by their name in any namespace.

#include "soap_cliente.h"

#include <QString>

#include <memory>

namespace soap::dachser {

// The namespace roles shared by the three services.
inline const QString kEspacioComun = QStringLiteral("DACHSERComunVO");
inline const QString kEspacioExcepciones = QStringLiteral("DACHSERExcepciones");

// The URIs of one service's namespaces.
struct EspaciosDachser
{
    QString Puerto{};      // the port type's own, ending in "/"
    QString Servicio{};    // the service's value-object namespace
    QString Comun{};       // the value-object namespace common to the three services
    QString Excepciones{}; // the exceptions namespace
};

struct TiposComunes
{
    Tipo DatosOperacionVO;
    Tipo ResultadoOperacionVO;
    Tipo ServiceException;
    Tipo ServiceException2;

    // `espacioPuerto`: the role of the unit's port type namespace, where its fault type lives.
    explicit TiposComunes(const QString &espacioPuerto);
};

// A text member of the services: optional and nillable.
Miembro TextoDachser(const char *nombre);
// An integer member: optional and nillable.
Miembro EnteroDachser(const char *nombre);

// The port type of one service: its one operation, with the request type `datos` and the result
// type `resultado` in the service's value-object namespace `espacioServicio`.
DefPuerto PuertoDachser(const QString &nombre, const QString &espacioPuerto,
                        const QString &espacioServicio, const QString &operacion,
                        const TiposComunes &comunes, const Tipo &datos, const Tipo &resultado);

// The client of one service: its roles mapped to the URIs given.
ClienteSoap ClienteDachser(const Puerto &puerto, const QString &espacioPuerto,
                           const QString &espacioServicio, const EspaciosDachser &espacios,
                           AjustesSoap ajustes);

// Sends the operation with its two parameters (handed over) and takes the result out of the
// answer; null when the answer carries no "return".
std::unique_ptr<Objeto> LlamarDachser(const ClienteSoap &cliente, const QString &operacion,
                                      std::unique_ptr<Objeto> arg0, std::unique_ptr<Objeto> arg1);

} // namespace soap::dachser
