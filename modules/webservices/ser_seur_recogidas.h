#pragma once

// The SOAP client of the carrier SEUR's pick-up service, port type `WSCrearRecogidaPortType`:
// creating a national or an international pick-up and cancelling one. The texts exchanged are
// laid out as the carrier defines them. Registered at start-up (RegistrarSerSEURRecogidas);
// nothing of the program calls the client yet.

#include "ser_seur_comun.h"

#include <QString>

namespace soap::seur {

// The namespace role of the pick-up service.
inline const QString kEspacioRecogidas = QStringLiteral("SEURRecogidas");

struct TiposRecogidas
{
    Puerto WSCrearRecogidaPortType;

    TiposRecogidas();
};

const TiposRecogidas &TiposSEURRecogidas();

// Registers the port type; a second run changes nothing.
void RegistrarSerSEURRecogidas();

class WSCrearRecogidaPortType : public ClienteSeur
{
public:
    // `espacio`: the service's namespace URI; `ajustes.Direccion`: the endpoint.
    WSCrearRecogidaPortType(const QString &espacio, AjustesSoap ajustes);

    QString crearRecogidaInternacional(const QString &in0) const;
    QString crearRecogida(const QString &in0) const;
    QString anularRecogida(const QString &in0, const QString &in1, const QString &in2,
                           const QString &in3) const;
};

} // namespace soap::seur
