#pragma once

// The SOAP client of the carrier SEUR's public services, port type
// `WSServiciosWebPublicosPortType`: reference queries (provinces, towns, services, allowed
// service pairs, zones, boxes, points of sale, customs shipment types, complementary services),
// calculations (next working day, volumetric weight, tariffs) and user checks. Seven queries
// exist twice: the form ending in "Str" answers a text, the other an untyped value. Registered
// at start-up (RegistrarSerSEURConsultas); nothing of the program calls the client yet.

#include "ser_seur_comun.h"

#include <QString>

namespace soap::seur {

// The namespace role of the public services.
inline const QString kEspacioConsultas = QStringLiteral("SEURConsultas");

struct TiposConsultas
{
    Puerto WSServiciosWebPublicosPortType;

    TiposConsultas();
};

const TiposConsultas &TiposSEURConsultas();

// Registers the port type; a second run changes nothing.
void RegistrarSerSEURConsultas();

// Operations by name through Llamar: the "Str" forms give a text, the others an untyped value.
class WSServiciosWebPublicosPortType : public ClienteSeur
{
public:
    // `espacio`: the service's namespace URI; `ajustes.Direccion`: the endpoint.
    WSServiciosWebPublicosPortType(const QString &espacio, AjustesSoap ajustes);
};

} // namespace soap::seur
