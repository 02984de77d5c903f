#pragma once

// The SOAP client of DACHSER's shipment upload service, port type
// `CargarFicheroExpedicionesWSPortType`: `cargarFicheroExpediciones` uploads a file of shipments
// for integration (its content as text, and its name, with the label customer, the user name and
// the password) and answers the request identifier by which its outcome is asked for later, and
// the operation's result. The shape of the call is in ser_dachser_comun.h.
//
// The tables are registered at start-up (RegistrarSerDACHSERExpedicion); nothing of the program
// calls the client yet. A caller supplies the endpoint, the namespace URIs and the values.

#include "ser_dachser_comun.h"

#include <QString>

#include <memory>
#include <vector>

namespace soap::dachser::expedicion {

// The namespace roles of the service's own tables.
inline const QString kEspacioPuerto = QStringLiteral("DACHSERExpedicion");
inline const QString kEspacioServicio = QStringLiteral("DACHSERExpedicionVO");

struct Tipos
{
    TiposComunes Comunes{kEspacioPuerto};
    Tipo DatosCargarFicheroExpedicionesVO;
    Tipo ResultadoCargarFicheroExpedicionesVO;
    Puerto CargarFicheroExpedicionesWSPortType;

    Tipos();

    // The types the registration step registers, in its order.
    std::vector<const Tipo *> Registrados() const;
};

const Tipos &TiposDachserExpedicion();

// Registers the port type and its types; a second run changes nothing.
void RegistrarSerDACHSERExpedicion();

class CargarFicheroExpedicionesWSPortType
{
public:
    CargarFicheroExpedicionesWSPortType(const EspaciosDachser &espacios, AjustesSoap ajustes);

    // `arg0`: a `DatosOperacionVO`; `arg1`: a `DatosCargarFicheroExpedicionesVO`; both handed
    // over. The result is a `ResultadoCargarFicheroExpedicionesVO`, null when none came.
    std::unique_ptr<Objeto> cargarFicheroExpediciones(std::unique_ptr<Objeto> arg0,
                                                      std::unique_ptr<Objeto> arg1) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::dachser::expedicion
