#pragma once

// The SOAP client of the carrier SEUR's label-printing service, port type
// `ImprimirECBWebServicePortType`: printer configuration, the print streams of the labels of a
// shipment or a package, labels as PDF or print stream (five of them with the labels' `ECB`
// codes, answered in the carrier's model types), logos, printer makes and models, and a
// customer's complementary services and products.
//
// Two namespaces: the service's own, of the operations, and the carrier's model namespace, of
// the five answer types and of the element "out" that holds one. Registered at start-up
// (RegistrarSerSEUR); nothing of the program calls the client yet.

#include "ser_seur_comun.h"

#include <QString>

#include <vector>

namespace soap::seur {

// The namespace roles of the label service and of the carrier's model types.
inline const QString kEspacioImpresion = QStringLiteral("SEURImpresion");
inline const QString kEspacioModelo = QStringLiteral("SEURModelo");

struct TiposImpresion
{
    // Every member optional and nillable; ECB of a package is one text, ECB and refExped of the
    // two printing answers are lists of "string" items.
    Tipo BultoImprOrderPDFConECBWS;
    Tipo EnvioImprOrderPDFConECBWS;
    Tipo ResponseImprOrderPDFConECBWS;
    Tipo ResponseImprPDFConECBWS;
    Tipo ResponseImprConECBWS;
    Puerto ImprimirECBWebServicePortType;

    TiposImpresion();

    // The five types in the order of their registration.
    std::vector<const Tipo *> Registrados() const;
};

const TiposImpresion &TiposSEUR();

// Registers the port type and its five types; a second run changes nothing.
void RegistrarSerSEUR();

// Operations by name through Llamar (texts) and LlamarObjeto (the five with a model type:
// impresionIntegracionOrderPDFConECBWS, impresionConECBWS, impresionPDFConECBWS,
// impresionIntegracionConECBWS, impresionIntegracionPDFConECBWS).
class ImprimirECBWebServicePortType : public ClienteSeur
{
public:
    // `espacio`: the service's namespace URI; `espacioModelo`: the model namespace URI;
    // `ajustes.Direccion`: the endpoint.
    ImprimirECBWebServicePortType(const QString &espacio, const QString &espacioModelo,
                                  AjustesSoap ajustes);
};

} // namespace soap::seur
