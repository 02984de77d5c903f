#pragma once

// The SOAP client of DHL Express's rate-book service, port type `gblExpressRateBook`: quoting a
// planned shipment (`getRateRequest`), booking a shipment with its labels and documents
// (`createShipmentRequest`) and deleting a booked shipment's pickup (`deleteShipmentRequest`).
//
// Document style with literal use: each operation's one parameter is a literal-parameter wrapper
// written as the body's element, and its answer's element is read into the response type. Every
// member element is unqualified; the types live in six namespaces of the carrier, which differ in
// their path only. The action of an operation is a fixed text with the operation's name.
//
// The types are tables (ser_dhl_express_tipos.cpp), built once in `Tipos` and reached by their
// internal names; a caller fills a request got from `NuevaPeticion`. The tables are registered at
// start-up (RegistrarSerDHLExpressRateBook); nothing of the program calls the client yet. A
// caller supplies the endpoint, the namespaces' host, the account numbers and the values, and the
// user and password when the service wants a WS-Security header.

#include "soap_cliente.h"

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace soap::dhl {

// The namespace roles of the tables: each is the path of its namespace URI on the carrier's host.
inline constexpr char kEnvioPeticion[] = "euExpressRateBook/ShipmentMsgRequest";
inline constexpr char kEnvioRespuesta[] = "euExpressRateBook/ShipmentMsgResponse";
inline constexpr char kTarifaPeticion[] = "euExpressRateBook/RateMsgRequest";
inline constexpr char kTarifaRespuesta[] = "euExpressRateBook/RateMsgResponse";
inline constexpr char kBorradoPeticion[] = "euExpressRateBook/DeleteShipmentRequest";
inline constexpr char kBorradoRespuesta[] = "euExpressRateBook/DeleteShipmentResponse";

// The six namespace URIs on a host given as its address with a trailing "/"
// ("http://host/"): each role followed by its path.
Espacios EspaciosDHL(const QString &raiz);

// An array type of the service: the list type of the members that name it.
struct TipoLista
{
    QString Nombre{};
    QString NombreXml{};
    QString Espacio{};
};

// The service's tables, made once: the structured types, enumerations, value and named simple
// types and array types of the six namespaces, and the port type.
class Tipos
{
public:
    Tipos();
    Tipos(const Tipos &) = delete;
    Tipos &operator=(const Tipos &) = delete;

    // By internal name; plat::Error when the service has none of that name.
    const Tipo &TipoDe(const QString &nombre) const;
    const Enumeracion &EnumeracionDe(const QString &nombre) const;

    // In the order of their registration.
    const std::vector<const Tipo *> &Estructurados() const { return m_orden; }
    const std::deque<Enumeracion> &Enumeraciones() const { return m_enumeraciones; }
    const std::deque<TipoSimple> &Simples() const { return m_simples; }
    const std::vector<TipoLista> &Listas() const { return m_listas; }
    const Puerto &PuertoTarifas() const { return *m_puerto; }

private:
    const Tipo &Construir(const QString &nombre);

    std::deque<Enumeracion> m_enumeraciones;
    std::deque<TipoSimple> m_simples;
    std::vector<TipoLista> m_listas;
    std::deque<Tipo> m_tipos;
    std::vector<const Tipo *> m_orden;
    QHash<QString, const Enumeracion *> m_porEnumeracion;
    QHash<QString, const TipoSimple *> m_porValor;
    QHash<QString, const Tipo *> m_porTipo;
    QHash<QString, int> m_filas;      // a type's row in the tables, by internal name
    QHash<QString, bool> m_enCurso;   // types being built, to stop a table that refers to itself
    std::unique_ptr<Puerto> m_puerto; // made last: its operations point at the wrappers
};

const Tipos &TiposDHL();

// Registers the port type and the structured types; a second run changes nothing.
void RegistrarSerDHLExpressRateBook();

// The WS-Security user name token of the calls; none when the user is empty.
struct Credenciales
{
    QString Usuario{};
    QString Clave{};
};

class gblExpressRateBook
{
public:
    // `raizEspacios`: the host of the service's namespaces ("http://host/"), for the roles that
    // `ajustes.EspaciosServicio` does not map itself; `ajustes.Direccion`: the endpoint. With a
    // user, each call carries a Security header with the user name token, which is never sent over
    // plain http.
    gblExpressRateBook(const QString &raizEspacios, AjustesSoap ajustes,
                       Credenciales credenciales = {});

    // An empty request of an operation by its name ("createShipmentRequest", "getRateRequest",
    // "deleteShipmentRequest"): a `ShipmentRequest`, `RateRequest` or `DeleteRequest`.
    std::unique_ptr<Objeto> NuevaPeticion(const QString &operacion) const;

    // The answer's element (a `ShipmentResponse`, `RateResponse` or `DeleteResponse`), handed
    // over to the caller.
    std::unique_ptr<Objeto> createShipmentRequest(const Objeto &parameters) const;
    std::unique_ptr<Objeto> getRateRequest(const Objeto &parameters) const;
    std::unique_ptr<Objeto> deleteShipmentRequest(const Objeto &parameters) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    std::unique_ptr<Objeto> Llamar(const QString &operacion, const Objeto &peticion) const;

    ClienteSoap m_cliente;
    std::unique_ptr<Objeto> m_cabecera; // the Security header; null without credentials
};

} // namespace soap::dhl
