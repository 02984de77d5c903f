#pragma once

// The SOAP client of the ASM parcel service, port type `b2bSoap` with its HTTP twins
// `b2bHttpGet` and `b2bHttpPost`: recording services (shipments), tracking, status,
// cancellation, manifests, shipment lists, resolutions, the branch of a postal code,
// registration plates, shipment forecasts, labels and expedition queries.
//
// `b2bSoap` is document style: the operation's element holds one child per parameter, in the
// service's namespace, and the answer "<operation>Response" holds "<operation>Result". The
// action of an operation is the namespace URI followed by its name. Shipment documents travel
// as XML fragments (`docIn` and most results), carried unchanged. The password of
// `AsociaMatricula` and `PrevisionEnvios` is a credential (masked in logs, never over plain
// http).
//
// The twins have eight of the operations, every parameter a text, and send no action value.
// They travel as SOAP too: the operation's element holds each parameter as an unqualified
// child, and the answer's element holds the result under "return".
//
// The tables are registered at start-up (RegistrarSerASM); nothing of the program calls the
// client yet. A caller supplies the endpoint, the service's namespace URI and the values.

#include "soap_cliente.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <vector>

// `asm` is a reserved word: the unit's namespace takes an underscore.
namespace soap::asm_ {

// The namespace role of the service's tables.
inline const QString kEspacio = QStringLiteral("ASM");

struct Tipos
{
    // The label format.
    Enumeracion TiposEtiqueta;
    // Lists of byte strings: the result of `EtiquetaEnvio` in `b2bSoap` and in the twins.
    TipoSimple ArrayOfBase64Binary2;
    TipoSimple ArrayOfBase64Binary;
    TipoSimple string_;
    // The XML-fragment types, in their order: "docIn", "EstadoResult", ..., "docIn6".
    std::array<TipoSimple, 18> Fragmentos;
    Puerto b2bSoap;
    Puerto b2bHttpGet;
    Puerto b2bHttpPost;

    Tipos();
    // The fragment type of that internal name; plat::Error when there is none.
    const TipoSimple &Fragmento(const QString &nombre) const;
    // The named types in the order the unit registers them.
    std::vector<const TipoSimple *> Registrados() const;
};

const Tipos &TiposAsm();

// Registers the three port types; a second run changes nothing.
void RegistrarSerASM();

class b2bSoap
{
public:
    // `espacio`: the service's namespace URI (ending in "/"); `ajustes.Direccion`: the endpoint.
    b2bSoap(const QString &espacio, AjustesSoap ajustes);

    // The shipment documents: the XML given is sent as the content of "docIn"; the result's
    // content comes back as XML text (empty when the answer leaves it out).
    QString GrabaServicios(const QString &docIn);
    QString Tracking(const QString &docIn);
    QString Estado(const QString &docIn);
    QString Anula(const QString &docIn);
    QString GetManifiesto(const QString &docIn);
    QString GetEnvios(const QString &docIn);

    QString GrabaSolucion(const QString &uid, const QString &codigo, int codSolucion,
                          const QString &observaciones);
    QString GetPlazaXCP(qint16 codPais, const QString &cp);
    QString AsociaMatricula(const QString &cuenta, const QString &usuario, const QString &password,
                            const QString &codBarras, const QString &matricula);
    QString PrevisionEnvios(const QString &cuenta, const QString &usuario, const QString &password,
                            const QString &codTienda, qint16 numEnvios, const QString &tipo);
    QString TestGrabaServicios(const QString &f);
    // `tipoEtiqueta`: a value of `TiposEtiqueta` ("PDF"); one byte string per label.
    QList<QByteArray> EtiquetaEnvio(const QString &codigo, const QString &tipoEtiqueta);
    QString GetExp(const QString &uid);
    QString GetExpCli(const QString &codigo, const QString &uid);

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    QString Llamar(const QString &operacion, const QVariantList &argumentos);

    ClienteSoap m_cliente;
};

// A client of a twin (`b2bHttpGet` or `b2bHttpPost`), whose operations are called by position
// (posicional::Valor) with texts.
ClienteSoap ClienteHttp(const Puerto &twin, const QString &espacio, AjustesSoap ajustes);

} // namespace soap::asm_
