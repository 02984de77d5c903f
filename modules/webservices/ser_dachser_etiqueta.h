#pragma once

// The SOAP client of DACHSER's integration results service, port type
// `ObtencionResultadosWSPortType`: `consultaIntegracion` asks for the outcome of an upload by its
// request identifier (with the label customer, the user name and the password) and answers the
// labels, the shipments integrated, the lines in error and the totals. The shape of the call is
// in ser_dachser_comun.h.
//
// The labels come as items "anyType" read as texts; the member `totaLineasProcesadas` is spelled
// so by the service.
//
// The tables are registered at start-up (RegistrarSerDACHSEREtiqueta); nothing of the program
// calls the client yet. A caller supplies the endpoint, the namespace URIs and the values.

#include "ser_dachser_comun.h"

#include <QString>

#include <memory>
#include <vector>

namespace soap::dachser::etiqueta {

// The namespace roles of the service's own tables.
inline const QString kEspacioPuerto = QStringLiteral("DACHSEREtiqueta");
inline const QString kEspacioServicio = QStringLiteral("DACHSEREtiquetaVO");

struct Tipos
{
    TiposComunes Comunes{kEspacioPuerto};
    Tipo DatosObtencionIntegracionVO;
    Tipo LineasErroneasVO;
    Tipo ExpedicionWSVO;
    Tipo ResultadoObtencionIntegracionVO;
    Puerto ObtencionResultadosWSPortType;

    Tipos();

    // The types the registration step registers, in its order.
    std::vector<const Tipo *> Registrados() const;
};

const Tipos &TiposDachserEtiqueta();

// Registers the port type and its types; a second run changes nothing.
void RegistrarSerDACHSEREtiqueta();

class ObtencionResultadosWSPortType
{
public:
    ObtencionResultadosWSPortType(const EspaciosDachser &espacios, AjustesSoap ajustes);

    // `arg0`: a `DatosOperacionVO`; `arg1`: a `DatosObtencionIntegracionVO`; both handed over.
    // The result is a `ResultadoObtencionIntegracionVO`, null when none came.
    std::unique_ptr<Objeto> consultaIntegracion(std::unique_ptr<Objeto> arg0,
                                                std::unique_ptr<Objeto> arg1) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    ClienteSoap m_cliente;
};

} // namespace soap::dachser::etiqueta
