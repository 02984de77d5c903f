/*
 * Builds the pieces shared by the shipment services: member helpers, common types, a one-operation
 * port type, and a configured client with its call. Types refer to namespaces by role, and the
 * roles are turned into URIs only when a client is created. A unit first constructs the common
 * types, then its port type from them, then a client on that port.
 */
#include "ser_dachser_comun.h"

#include <utility>

namespace soap::dachser {

Miembro TextoDachser(const char *nombre)
{
    return Miembro::Texto(QString::fromLatin1(nombre)).Con(Opcional | Anulable);
}

Miembro EnteroDachser(const char *nombre)
{
    return Miembro::De(QString::fromLatin1(nombre), Clase::Entero).Con(Opcional | Anulable);
}

namespace {

// Optional but not nillable, unlike the text and integer helpers; both fault types use it.
Miembro Timestamp()
{
    return Miembro::De(QStringLiteral("timestamp"), Clase::FechaHora).Opcional();
}

// A list of texts, each item in a "string" element; the list member itself keeps the optional and
// nillable flags.
Miembro Cadenas(const char *nombre)
{
    return TextoDachser(nombre).Elementos(QStringLiteral("string"));
}

} // namespace

// The two fault types share the XML name "ServiceException" and differ by namespace, so the second
// needs its own registered name and sets NombreXml. The integers idUsuario and codigoResultado are
// spelled out because the integer helper would make them nillable.
TiposComunes::TiposComunes(const QString &espacioPuerto)
    : DatosOperacionVO(DefTipo{
          .Nombre = QStringLiteral("DatosOperacionVO"),
          .Espacio = kEspacioComun,
          .Miembros = {TextoDachser("codigoIdioma"),
                       Miembro::De(QStringLiteral("idUsuario"), Clase::Entero).Opcional(),
                       EnteroDachser("numMaxRegConsulta"), Cadenas("permisos"), Cadenas("roles"),
                       TextoDachser("tipoUsuario"), TextoDachser("usuario")}})
    , ResultadoOperacionVO(DefTipo{
          .Nombre = QStringLiteral("ResultadoOperacionVO"),
          .Espacio = kEspacioComun,
          .Miembros = {Miembro::De(QStringLiteral("codigoResultado"), Clase::Entero).Opcional(),
                       TextoDachser("descripcionResultado")}})
    , ServiceException(DefTipo{.Nombre = QStringLiteral("ServiceException"),
                               .Espacio = espacioPuerto,
                               .Miembros = {Timestamp()}})
    , ServiceException2(DefTipo{.Nombre = QStringLiteral("ServiceException2"),
                                .NombreXml = QStringLiteral("ServiceException"),
                                .Espacio = kEspacioExcepciones,
                                .Miembros = {Timestamp()}})
{}

// The definition keeps the addresses of the two fault types in `comunes`, so that object must stay
// alive and in place as long as the port type is used.
DefPuerto PuertoDachser(const QString &nombre, const QString &espacioPuerto,
                        const QString &espacioServicio, const QString &operacion,
                        const TiposComunes &comunes, const Tipo &datos, const Tipo &resultado)
{
    Operacion op;
    op.Nombre = operacion;
    // The parameters sit in different namespaces: the common one for arg0, the service's own for
    // arg1.
    op.Parametros = {
        Miembro::DeTipo(QStringLiteral("arg0"), comunes.DatosOperacionVO).EnEspacio(kEspacioComun),
        Miembro::DeTipo(QStringLiteral("arg1"), datos).EnEspacio(espacioServicio)};
    op.Retorno = {
        Miembro::DeTipo(QStringLiteral("return"), resultado).EnEspacio(espacioServicio).Opcional()};
    return DefPuerto{.Nombre = nombre,
                     .Espacio = espacioPuerto,
                     .Codificacion = QStringLiteral("UTF-8"),
                     .EstiloPuerto = Estilo::Documento,
                     .Operaciones = {std::move(op)},
                     .Excepciones = {&comunes.ServiceException, &comunes.ServiceException2}};
}

// Works on its own copy of the settings, adding a URI for each of the four roles the types can
// name.
ClienteSoap ClienteDachser(const Puerto &puerto, const QString &espacioPuerto,
                           const QString &espacioServicio, const EspaciosDachser &espacios,
                           AjustesSoap ajustes)
{
    ajustes.EspaciosServicio.insert(espacioPuerto, espacios.Puerto);
    ajustes.EspaciosServicio.insert(espacioServicio, espacios.Servicio);
    ajustes.EspaciosServicio.insert(kEspacioComun, espacios.Comun);
    ajustes.EspaciosServicio.insert(kEspacioExcepciones, espacios.Excepciones);
    return ClienteSoap(puerto, std::move(ajustes));
}

// Both arguments are moved into the request and are gone for the caller, even if the call throws.
// The result is detached from the answer's body before the temporary answer is destroyed, so the
// caller owns it.
std::unique_ptr<Objeto> LlamarDachser(const ClienteSoap &cliente, const QString &operacion,
                                      std::unique_ptr<Objeto> arg0, std::unique_ptr<Objeto> arg1)
{
    auto peticion = cliente.NuevaPeticion(operacion);
    peticion->PonerObjeto(QStringLiteral("arg0"), std::move(arg0));
    peticion->PonerObjeto(QStringLiteral("arg1"), std::move(arg1));
    return cliente.Llamar(operacion, *peticion).Cuerpo->Soltar(QStringLiteral("return"));
}

} // namespace soap::dachser
