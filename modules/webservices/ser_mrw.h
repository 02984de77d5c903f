#pragma once

// The SOAP client of the carrier MRW's shipment service, port type `MRWEnvioSoap`: transmitting a
// shipment (flat, with pick-up data and packages, structured with or without its labels, and
// international), fetching labels, cancelling a shipment and listing the carrier's network
// points.
//
// Document style with literal use: each operation's one parameter `parameters` is a wrapper
// element holding `request`, and the answer is a wrapper holding "<operation>Result". Every type
// lives in the carrier's one namespace; the action of an operation is that namespace followed by
// its request element's name. Two authentication headers, `AuthInfo` and `AuthInfoSWGE`, may go
// with any operation; their passwords are credentials (masked in logs, never over plain http).
//
// The tables are described by name (the carrier's names, `Label_` written as "Label") and
// registered at start-up (RegistrarSerMRW); nothing of the program calls the client yet. A caller
// supplies the endpoint, the namespace URI, the header values and the request's content.

#include "soap_cliente.h"

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace soap::mrw {

// The namespace role of the service's tables.
inline const QString kEspacio = QStringLiteral("MRW");

class Tipos
{
public:
    Tipos();
    Tipos(const Tipos &) = delete;
    Tipos &operator=(const Tipos &) = delete;

    // A type by its internal name ("TransmEnvioRequest", "Label_", "AuthInfo2"); plat::Error
    // when the service has none.
    const Tipo &De(const QString &nombre) const;
    // The remotable types in the order of their registration: the 18 operation wrappers first.
    const std::vector<const Tipo *> &Registrados() const { return m_registrados; }
    const Puerto &MRWEnvioSoap() const { return *m_puerto; }

private:
    const Tipo &Definir(DefTipo def);

    std::deque<Tipo> m_tipos;
    QHash<QString, const Tipo *> m_nombres;
    std::vector<const Tipo *> m_registrados;
    std::unique_ptr<Puerto> m_puerto;
};

// The tables, made once.
const Tipos &TiposMRW();

// Registers the port type and its types; a second run changes nothing.
void RegistrarSerMRW();

class MRWEnvioSoap
{
public:
    using Cabeceras = std::vector<const Objeto *>;

    // `espacio`: the carrier's namespace URI (ending in "/"); `ajustes.Direccion`: the endpoint.
    MRWEnvioSoap(const QString &espacio, AjustesSoap ajustes);

    // An empty request wrapper of an operation, whose `request` the caller fills.
    std::unique_ptr<Objeto> NuevaPeticion(const QString &operacion) const;
    // An empty header, `AuthInfo` or `AuthInfoSWGE`, to fill and hand to the calls.
    static std::unique_ptr<Objeto> NuevaCabecera(const QString &tipo);

    // Each operation sends its request wrapper with the headers given and gives the answer's
    // wrapper, whose "<operation>Result" holds the service's response (absent when the answer
    // carried none).
    std::unique_ptr<Objeto> TransmitirEnvio(const Objeto &parameters,
                                            const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> TransmitirEnvioEC(const Objeto &parameters,
                                              const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> TransmEnvio(const Objeto &parameters,
                                        const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> TransmEnvioEC(const Objeto &parameters,
                                          const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> EtiquetaEnvio(const Objeto &parameters,
                                          const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> TransmEnvioInternacional(const Objeto &parameters,
                                                     const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> EtiquetaEnvioInternacional(const Objeto &parameters,
                                                       const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> CancelarEnvio(const Objeto &parameters,
                                          const Cabeceras &cabeceras = {}) const;
    std::unique_ptr<Objeto> PointsDB(const Objeto &parameters,
                                     const Cabeceras &cabeceras = {}) const;

    // Any operation by name, with the headers the answer brought back.
    RespuestaSoap Llamar(const QString &operacion, const Objeto &parameters,
                         const Cabeceras &cabeceras = {}) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::mrw
