#pragma once

// The SOAP client of DACHSER's shipment deletion service, port type
// `EliminarExpedicionWSPortType`: `eliminarExpedicion` deletes a shipment by its unique number
// (with the label customer, the user name and the password) and answers the operation's result.
// The shape of the call is in ser_dachser_comun.h.
//
// The tables are registered at start-up (RegistrarSerDACHSEREliminar); nothing of the program
// calls the client yet. A caller supplies the endpoint, the namespace URIs and the values.

#include "ser_dachser_comun.h"

#include <QString>

#include <memory>
#include <vector>

namespace soap::dachser::eliminar {

// The namespace roles of the service's own tables.
inline const QString kEspacioPuerto = QStringLiteral("DACHSEREliminar");
inline const QString kEspacioServicio = QStringLiteral("DACHSEREliminarVO");

struct Tipos
{
    TiposComunes Comunes{kEspacioPuerto};
    Tipo DatosEliminarExpedicionDTO;
    Tipo ResultadoEliminarExpedicionDTO;
    Puerto EliminarExpedicionWSPortType;

    Tipos();

    // The types the registration step registers, in its order.
    std::vector<const Tipo *> Registrados() const;
};

const Tipos &TiposDachserEliminar();

// Registers the port type and its types; a second run changes nothing.
void RegistrarSerDACHSEREliminar();

class EliminarExpedicionWSPortType
{
public:
    EliminarExpedicionWSPortType(const EspaciosDachser &espacios, AjustesSoap ajustes);

    // `arg0`: a `DatosOperacionVO`; `arg1`: a `DatosEliminarExpedicionDTO`; both handed over.
    // The result is a `ResultadoEliminarExpedicionDTO`, null when none came.
    std::unique_ptr<Objeto> eliminarExpedicion(std::unique_ptr<Objeto> arg0,
                                               std::unique_ptr<Objeto> arg1) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::dachser::eliminar
