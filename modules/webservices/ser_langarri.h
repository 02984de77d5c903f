#pragma once

// The SOAP client of the Langarri parcel service, port type `WSIntegracionesLangarriSoap` with
// its HTTP twins `WSIntegracionesLangarriHttpGet` and `WSIntegracionesLangarriHttpPost`: the
// service's date and time, recording and deleting a shipment, and the labels of one shipment or
// of a range of shipments.
//
// `WSIntegracionesLangarriSoap` is document style: the operation's element holds one child per
// parameter, in the service's namespace, and the answer "<operation>Response" holds
// "<operation>Result". The action of an operation is the namespace URI followed by its name.
// The twins have the same five operations, every parameter a text, and send no action value;
// the operation's element holds each parameter as an unqualified child, and the answer's element
// holds the result under "return". The key `wClave` is a credential in every port type (masked
// in logs, never over plain http).
//
// The tables are registered at start-up (RegistrarSerLANGARRI); nothing of the program calls
// the client yet. A caller supplies the endpoint, the service's namespace URI (its path is
// "/WSIntegracionesLangarri/"), the user and the key.

#include "soap_cliente.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace soap::langarri {

// The namespace role of the service's tables.
inline const QString kEspacio = QStringLiteral("Langarri");

struct Tipos
{
    TipoSimple EtiquetasEnviosMasivasResult;
    TipoSimple GrabarEnvioResult;
    TipoSimple string_;
    TipoSimple EtiquetaEnvioResult;
    // A date-time value type of the service's own.
    TipoSimple dateTime;
    Puerto WSIntegracionesLangarriSoap;
    Puerto WSIntegracionesLangarriHttpGet;
    Puerto WSIntegracionesLangarriHttpPost;

    Tipos();
    // The named types in the order the unit registers them.
    std::vector<const TipoSimple *> Registrados() const;
};

const Tipos &TiposLangarri();

// Registers the three port types; a second run changes nothing.
void RegistrarSerLANGARRI();

// The 58 parameters of `GrabarEnvio`, in order.
const QStringList &ParametrosGrabarEnvio();

class WSIntegracionesLangarriSoap
{
public:
    // `espacio`: the service's namespace URI; `ajustes.Direccion`: the endpoint.
    WSIntegracionesLangarriSoap(const QString &espacio, AjustesSoap ajustes);

    QDateTime ObtenerFechaHora();
    // `valores`: the 58 texts in the order of ParametrosGrabarEnvio(); the result's content as
    // XML text. ErrorSoap (Peticion) when their number differs; nothing is sent.
    QString GrabarEnvio(const QStringList &valores);
    QString BorrarEnvio(const QString &wAlbaran, const QString &wReferenciaAlbaran,
                        const QString &wUsuario, const QString &wClave);
    QString EtiquetaEnvio(const QString &wAlbaran, const QString &wReferenciaAlbaran,
                          const QString &wUsuario, const QString &wClave);
    QString EtiquetasEnviosMasivas(const QString &wAlbaranDesde, const QString &wAlbaranHasta,
                                   const QString &wUsuario, const QString &wClave);

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    QString Llamar(const QString &operacion, const QStringList &argumentos);

    ClienteSoap m_cliente;
};

// A client of a twin, whose operations are called by position (posicional::Valor) with texts.
ClienteSoap ClienteHttp(const Puerto &twin, const QString &espacio, AjustesSoap ajustes);

} // namespace soap::langarri
