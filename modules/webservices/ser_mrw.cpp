/*
 * Describes the MRW shipping service as data and offers a client that calls it. The Tipos
 * constructor defines the types, builds the operation wrappers from tables, fixes the registration
 * order and assembles the port from pointers to those types. TiposMRW keeps the single instance
 * that the registry and the clients share, so these pointers stay valid. MRWEnvioSoap hands out
 * empty requests and headers, and its operation methods all pass through Llamar to the generic
 * client. A name in the tables must match a defined type exactly, or construction throws.
 */
#include "ser_mrw.h"

#include "base/errors.h"

#include <QStringList>

#include <atomic>
#include <utility>

namespace soap::mrw {

namespace {

// The members of one type in their order. Almost every member of the service is an optional
// text; the few that are not say so where they are added.
class Campos
{
public:
    // Optional texts, their names separated by spaces.
    Campos &Textos(const char *nombres)
    {
        // Names are split at spaces and empty pieces are dropped, so "Desde Hasta" gives two
        // members in that order. Where a list is broken over several literals, the space at the
        // end of each piece matters: without it two names would merge into one.
        for (const QString &n : QString::fromLatin1(nombres).split(u' ', Qt::SkipEmptyParts))
            m_miembros.push_back(Miembro::Texto(n).Opcional());
        return *this;
    }
    Campos &ConObjeto(const char *nombre, const Tipo &tipo)
    {
        // The type is taken by reference and has to be defined already, which is why the
        // constructor builds the inner types first.
        m_miembros.push_back(Miembro::DeTipo(QString::fromLatin1(nombre), tipo).Opcional());
        return *this;
    }
    // An optional list written as one element holding one element `item` per entry.
    Campos &ConLista(const char *nombre, const Tipo &tipo, const char *item)
    {
        m_miembros.push_back(Miembro::DeTipo(QString::fromLatin1(nombre), tipo)
                                 .Elementos(QString::fromLatin1(item))
                                 .Opcional());
        return *this;
    }
    // An integer always written, 0 when never set.
    Campos &ConEntero(const char *nombre)
    {
        m_miembros.push_back(Miembro::De(QString::fromLatin1(nombre), Clase::Entero));
        return *this;
    }
    // A double always written, which an answer may carry as nil.
    Campos &ConDoble(const char *nombre)
    {
        m_miembros.push_back(Miembro::De(QString::fromLatin1(nombre), Clase::Doble).Con(Anulable));
        return *this;
    }
    // A credential: an optional text masked in logs and never sent over plain http.
    Campos &ConSecreto(const char *nombre)
    {
        m_miembros.push_back(Miembro::Texto(QString::fromLatin1(nombre)).Con(Opcional | Secreto));
        return *this;
    }

    // Returns a copy, so the members outlive the temporary builder from which a definition is
    // usually made.
    std::vector<Miembro> Miembros() const { return m_miembros; }

private:
    std::vector<Miembro> m_miembros;
};

// The operations: name, request wrapper, response wrapper. The action is the namespace followed
// by the request element's name.
struct DefOperacion
{
    // The name that callers pass to Llamar and NuevaPeticion. It differs from the request element
    // for EtiquetaEnvio, EtiquetaEnvioInternacional and PointsDB, whose elements begin with Get.
    const char *nombre;
    // Used twice by the constructor: to look up the request wrapper and to form the action.
    const char *peticion;
    const char *respuesta;
};

// Request and response names refer to entries of kEnvoltorios and are resolved while the port is
// built, so a misspelt one throws at that point and not at the first call.
const DefOperacion kOperaciones[] = {
    {"TransmitirEnvio", "TransmitirEnvio", "TransmitirEnvioResponse"},
    {"TransmitirEnvioEC", "TransmitirEnvioEC", "TransmitirEnvioECResponse"},
    {"TransmEnvio", "TransmEnvio", "TransmEnvioResponse"},
    {"TransmEnvioEC", "TransmEnvioEC", "TransmEnvioECResponse"},
    {"EtiquetaEnvio", "GetEtiquetaEnvio", "GetEtiquetaEnvioResponse"},
    {"TransmEnvioInternacional", "TransmEnvioInternacional", "TransmEnvioInternacionalResponse"},
    {"EtiquetaEnvioInternacional", "GetEtiquetaEnvioInternacional",
     "GetEtiquetaEnvioInternacionalResponse"},
    {"CancelarEnvio", "CancelarEnvio", "CancelarEnvioResponse"},
    {"PointsDB", "GetPointsDB", "GetPointsDBResponse"},
};

// The wrappers: element name, its one member, the member's type.
struct DefEnvoltorio
{
    const char *nombre;
    const char *miembro;
    // The lookup name of the member's type, not its XML name: TransmitirEnvioResponse2 is found,
    // although it is written as TransmitirEnvioResponse.
    const char *tipo;
};

// Eighteen wrappers, a request and a response for each of the nine operations. Their order is also
// the first part of the registration order, so rows should not be rearranged for neatness. Some
// inner types serve several wrappers: EtiquetaEnvioRequest belongs to both label operations, and
// TransmEnvioRequest to TransmEnvio and TransmEnvioEC.
const DefEnvoltorio kEnvoltorios[] = {
    {"TransmitirEnvioResponse", "TransmitirEnvioResult", "TransmitirEnvioResponse2"},
    {"TransmitirEnvio", "request", "TransmitirEnvioRequest"},
    {"GetEtiquetaEnvioInternacionalResponse", "GetEtiquetaEnvioInternacionalResult",
     "EtiquetaEnvioResponse"},
    {"GetEtiquetaEnvioInternacional", "request", "EtiquetaEnvioRequest"},
    {"TransmEnvioInternacionalResponse", "TransmEnvioInternacionalResult", "TransmEnvioResponse2"},
    {"TransmEnvioInternacional", "request", "TransmEnvioIntRequest"},
    {"GetPointsDBResponse", "GetPointsDBResult", "PointsResponse"},
    {"GetPointsDB", "request", "PointsRequest"},
    {"CancelarEnvioResponse", "CancelarEnvioResult", "CancelarEnvioResponse2"},
    {"CancelarEnvio", "request", "CancelarEnvioRequest"},
    {"GetEtiquetaEnvioResponse", "GetEtiquetaEnvioResult", "EtiquetaEnvioResponse"},
    {"TransmEnvioResponse", "TransmEnvioResult", "TransmEnvioResponse2"},
    {"TransmEnvio", "request", "TransmEnvioRequest"},
    {"TransmitirEnvioECResponse", "TransmitirEnvioECResult", "TransmitirEnvioECResponse2"},
    {"TransmitirEnvioEC", "request", "TransmitirEnvioECRequest"},
    {"GetEtiquetaEnvio", "request", "EtiquetaEnvioRequest"},
    {"TransmEnvioECResponse", "TransmEnvioECResult", "TransEnvioECResponse"},
    {"TransmEnvioEC", "request", "TransmEnvioRequest"},
};

// The other types in the order of their registration, after the wrappers.
const char *const kOrdenTipos[] = {
    "HorarioRequest",
    "HorarioRangoRequest",
    "BultoRequest",
    "SeguroOpcionalRequest",
    "DireccionRequest",
    "DireccionIntRequest",
    "CancelaEnvioRequest",
    "PointRequest",
    "NotificacionIntRequest",
    "BultoIntRequest",
    "PuntoDeRedDTO",
    "CodigoPointDTO",
    "DireccionPuntoDTO",
    "BaseRequest",
    "PointsRequest",
    "CancelarEnvioRequest",
    "TransmitirEnvioRequest",
    "DatosRemitenteRequest",
    "TransmitirEnvioECRequest",
    "AuthInfoSWGE2",
    "AuthInfoSWGE",
    "BaseResponse",
    "TransmitirEnvioResponse2",
    "TransmitirEnvioECResponse2",
    "CancelarEnvioResponse2",
    "PointsResponse",
    "EtiquetaEnvioRequest",
    "Label_",
    "DatosServicioIntRequest",
    "DatosDestinatarioIntRequest",
    "TransmEnvioIntRequest",
    "EtiquetaEnvioResponse",
    "TransEnvioECResponse",
    "DatosDestinatarioRequest",
    "ModificaDatosEnvioRequest",
    "TransmEnvioRequest",
    "AuthInfo2",
    "AuthInfo",
    "TransmEnvioResponse2",
    "NotificacionRequest",
    "DatosServicioRequest",
};

// The shipment fields that the flat record and the record with pick-up data share, in two runs:
// before and after the package count.
const char *const kEnvioAntesBultos = "Fecha Nombre VerificacionDireccion Via Direccion "
                                      "NumeroDireccion RestoDireccion CodigoPostal Poblacion "
                                      "EnFranquicia SMSRecogida SMSEntrega Referencia Servicio";
// Begins with the package count itself, so the record with pick-up data can place its ListaBultos
// directly before it.
const char *const kEnvioDesdeBultos =
    "Bultos Kilos Puentes Nif Reembolso ComisionReembolso ImporteReembolso Mercancia "
    "ValorDeclarado AtencionDe Telefono Observaciones EntregaPartirDe ConfirmacionInmediata "
    "Retorno Gestion EntregaSabado Entrega830 CodigoPromocion NumeroSobre Frecuencia "
    "TipoNotificacion Notificacion1 Notificacion2 MailSMS1 MailSMS2 TramoHorario PortesDebidos";
// Kept apart from the run above because the record with pick-up data puts SeguroOpcional between
// the two.
const char *const kEnvioMascaras = "Mascara_Tipos Mascara_Campos Asistente";

// The routing fields of a transmitted shipment and of a label, around their package fields.
const char *const kRutaAntes = "FechaSolicitud NumEnvio NumEnvioLecturaPlataformas";
// Follows kRutaAntes directly in a transmitted shipment, while a label has
// CodigoClasificacionPlataformas in between; hence two constants.
const char *const kRutaFranquicia = "CodigoFranquiciaDestino NombreFranquiciaDestino CodigoSaca "
                                    "NombreSaca CodigoRuta CodigoTipoCobro DescripcionTipoCobro "
                                    "CodigoTipoEnvio";
const char *const kRutaServicio =
    "NombreServicio NombrePlanAccionSocial DescripcionTipoRetorno DescripcionTipoGestion "
    "DescripcionEntregaSabado ImporteTotalReembolso DescripcionTipoMercancia HoraMaximaEntrega "
    "DescripcionConfirmacionInmediata";
// Comes after the two distance integers, which separate it from kRutaServicio in both types that
// use it.
const char *const kRutaBarras = "DescripcionRevisionEnFranquicia CodigoBarrasNumEnvio "
                                "CodigoBarrasNumEnvioLecturaPlataformas";

QString L(const char *texto)
{
    return QString::fromLatin1(texto);
}

} // namespace

// Adds the common namespace, stores the type and files it under its name. Callers therefore leave
// Espacio unset. The returned reference is kept by later definitions as a base or member type.
const Tipo &Tipos::Definir(DefTipo def)
{
    def.Espacio = kEspacio;
    const Tipo &tipo = m_tipos.emplace_back(std::move(def));
    // The map holds the address of the stored element, so m_tipos must be a container that does
    // not move its elements as it grows. The name is the lookup key and has to be distinct for
    // each type, even where two types share an XML name.
    m_nombres.insert(tipo.Nombre(), &tipo);
    return tipo;
}

// Finds a type by its internal name, not its XML name: "Label_" is found, while "Label" throws.
const Tipo &Tipos::De(const QString &nombre) const
{
    // An unknown name yields a null pointer here, which the next check turns into an error that
    // names the missing type.
    const Tipo *tipo = m_nombres.value(nombre);
    if (!tipo)
        throw plat::Error(QStringLiteral("El servicio de MRW no tiene el tipo %1.").arg(nombre));
    return *tipo;
}

// Types are defined before whatever holds or derives from them; the registration order is kept
// apart (kEnvoltorios, kOrdenTipos).
Tipos::Tipos()
{
    // The explicit reference return type is needed: with a deduced one the lambda would return a
    // copy, and the address of that copy would not be the stored type's when it is passed on as a
    // base.
    const auto definir = [this](const char *nombre, const Campos &campos,
                                const Tipo *base = nullptr) -> const Tipo & {
        return Definir(DefTipo{.Nombre = L(nombre), .Base = base, .Miembros = campos.Miembros()});
    };
    // The variant for types that need an XML name of their own or that serve as a SOAP header; the
    // base is passed explicitly, as nullptr where there is none.
    const auto nombrado = [this](const char *nombre, const char *xml, const Campos &campos,
                                 const Tipo *base, bool cabecera = false) -> const Tipo & {
        return Definir(DefTipo{.Nombre = L(nombre),
                               .NombreXml = L(xml),
                               .Base = base,
                               .Miembros = campos.Miembros(),
                               .Cabecera = cabecera});
    };

    // The parts of a request.
    const Tipo &rango = definir("HorarioRangoRequest", Campos().Textos("Desde Hasta"));
    // The list has an outer element and one inner element per entry: Rangos holds a
    // HorarioRangoRequest for each time range.
    const Tipo &horario =
        definir("HorarioRequest", Campos().ConLista("Rangos", rango, "HorarioRangoRequest"));
    const Tipo &bulto = definir(
        "BultoRequest", Campos().Textos("Alto Largo Ancho Dimension Referencia Peso NumeroBulto"));
    const Tipo &seguro =
        definir("SeguroOpcionalRequest", Campos().Textos("CodigoNaturaleza ValorAsegurado"));
    // Shared by the sender and the domestic recipient, so a change here alters both. The
    // international recipient has the shorter DireccionIntRequest.
    const Tipo &direccion = definir(
        "DireccionRequest",
        Campos().Textos("CodigoDireccion CodigoTipoVia Via Numero Resto CodigoPostal Poblacion "
                        "Provincia Estado CodigoPais TipoPuntoEntrega CodigoPuntoEntrega "
                        "CodigoFranquiciaAsociadaPuntoEntrega TipoPuntoRecogida "
                        "CodigoPuntoRecogida CodigoFranquiciaAsociadaPuntoRecogida Agencia"));
    const Tipo &direccionInt =
        definir("DireccionIntRequest",
                Campos().Textos("Direccion CodigoPostal Poblacion Estado CodigoPais"));
    const Tipo &cancela = definir("CancelaEnvioRequest", Campos().Textos("NumeroEnvioOriginal"));
    const Tipo &point = definir("PointRequest", Campos().Textos("codigoPoint"));
    const Tipo &notificacionInt = definir("NotificacionIntRequest", Campos().Textos("TelefonoSMS"));
    const Tipo &bultoInt =
        definir("BultoIntRequest", Campos().Textos("Alto Largo Ancho Dimension"));
    const Tipo &notificacion = definir(
        "NotificacionRequest", Campos().Textos("CanalNotificacion TipoNotificacion MailSMS"));
    const Tipo &modifica =
        definir("ModificaDatosEnvioRequest", Campos().Textos("NumeroEnvioOriginal"));

    // The network points.
    const Tipo &codigoPoint = definir("CodigoPointDTO", Campos().Textos("Codigo Tipo"));
    // The two coordinates are doubles in the middle of texts. The chain is broken around them
    // because the members are kept in the order in which they are added.
    const Tipo &direccionPunto =
        definir("DireccionPuntoDTO", Campos()
                                         .Textos("Pais CodigoPostal Region Provincia Poblacion "
                                                 "TipoVia NombreVia NumeroVia Resto Google")
                                         .ConDoble("Latitud")
                                         .ConDoble("Longitud")
                                         .Textos("Zona GrupoZona"));
    const Tipo &puntoDeRed =
        definir("PuntoDeRedDTO", Campos()
                                     .Textos("Codigo Tipo Nombre")
                                     .ConObjeto("CodigoPuntoVinculado", codigoPoint)
                                     .ConObjeto("Direccion", direccionPunto));

    // The senders and recipients.
    const Tipo &remitente =
        definir("DatosRemitenteRequest", Campos()
                                             .ConObjeto("Direccion", direccion)
                                             .Textos("Nif Nombre Telefono Contacto")
                                             .ConObjeto("Horario", horario)
                                             .Textos("Observaciones"));
    // Close to the sender's type but not interchangeable with it: ALaAtencionDe comes in before
    // Horario.
    const Tipo &destinatario = definir("DatosDestinatarioRequest",
                                       Campos()
                                           .ConObjeto("Direccion", direccion)
                                           .Textos("Nif Nombre Telefono Contacto ALaAtencionDe")
                                           .ConObjeto("Horario", horario)
                                           .Textos("Observaciones"));
    // The international recipient has neither Contacto, Horario nor Observaciones, and its address
    // is of the international type.
    const Tipo &destinatarioInt = definir(
        "DatosDestinatarioIntRequest",
        Campos().ConObjeto("Direccion", direccionInt).Textos("Nif Nombre Telefono ALaAtencionDe"));

    // The service blocks.
    const Tipo &servicioInt =
        definir("DatosServicioIntRequest",
                Campos()
                    .Textos("Fecha Referencia CodigoServicio DescripcionServicio")
                    .ConLista("Bultos", bultoInt, "BultoIntRequest")
                    .Textos("NumeroBultos Peso ServicioEspecial CodigoMoneda ValorEstadistico "
                            "ValorEstadisticoEuros")
                    .ConObjeto("NotificacionSMS", notificacionInt)
                    .ConObjeto("SeguroOpcional", seguro));
    // The calls alternate between texts, lists and objects to keep the members in sequence;
    // grouping them by kind would change the order. Bultos and NumeroBultos are separate members,
    // the list of packages and a text.
    const Tipo &servicio = definir(
        "DatosServicioRequest",
        Campos()
            .Textos("Fecha NumeroAlbaran Referencia EnFranquicia CodigoServicio "
                    "DescripcionServicio Frecuencia CodigoPromocion NumeroSobre")
            .ConLista("Bultos", bulto, "BultoRequest")
            .Textos("NumeroBultos Peso NumeroPuentes EntregaSabado Entrega830 EntregaPartirDe "
                    "Gestion Retorno CodigoServicioRetorno ConfirmacionInmediata Reembolso "
                    "ImporteReembolso TipoMercancia ValorDeclarado ServicioEspecial CodigoMoneda "
                    "ValorEstadistico ValorEstadisticoEuros")
            .ConLista("Notificaciones", notificacion, "NotificacionRequest")
            .ConObjeto("SeguroOpcional", seguro)
            .Textos("TramoHorario PortesDebidos Mascara_Tipos Mascara_Campos Asistente"));

    // The requests, on a base without members.
    const Tipo &baseRequest = definir("BaseRequest", Campos());
    // The base is passed by address, and the type declares just the members it adds to it.
    definir("PointsRequest", Campos().ConObjeto("Point", point), &baseRequest);
    definir("CancelarEnvioRequest", Campos().ConObjeto("CancelaEnvio", cancela), &baseRequest);
    definir("TransmitirEnvioRequest",
            Campos().Textos(kEnvioAntesBultos).Textos(kEnvioDesdeBultos).Textos(kEnvioMascaras),
            &baseRequest);
    // Spells out the first run of fields instead of using kEnvioAntesBultos, because NumeroAlbaran
    // stands between Fecha and Nombre here. A field added to that constant does not reach this
    // type.
    definir("TransmitirEnvioECRequest",
            Campos()
                .ConObjeto("DatosRecogida", remitente)
                .Textos("Fecha NumeroAlbaran Nombre VerificacionDireccion Via Direccion "
                        "NumeroDireccion RestoDireccion CodigoPostal Poblacion EnFranquicia "
                        "SMSRecogida SMSEntrega Referencia Servicio")
                .ConLista("ListaBultos", bulto, "BultoRequest")
                .Textos(kEnvioDesdeBultos)
                .ConObjeto("SeguroOpcional", seguro)
                .Textos(kEnvioMascaras),
            &baseRequest);
    // The sender is the same type as in a domestic shipment, while recipient and service block are
    // the international ones. There is no ModificaDatosEnvio member.
    definir("TransmEnvioIntRequest",
            Campos()
                .ConObjeto("DatosRecogida", remitente)
                .ConObjeto("DatosEntrega", destinatarioInt)
                .ConObjeto("DatosServicio", servicioInt),
            &baseRequest);
    definir("TransmEnvioRequest",
            Campos()
                .ConObjeto("ModificaDatosEnvio", modifica)
                .ConObjeto("DatosRecogida", remitente)
                .ConObjeto("DatosEntrega", destinatario)
                .ConObjeto("DatosServicio", servicio),
            &baseRequest);
    // Defined without a base, unlike the six requests before it. Its two margins are integers and
    // so are written even when nobody sets them.
    definir("EtiquetaEnvioRequest",
            Campos()
                .Textos("NumeroEnvio NumerosEtiqueta SeparadorNumerosEnvio FechaInicioEnvio "
                        "FechaFinEnvio TipoEtiquetaEnvio")
                .ConEntero("ReportTopMargin")
                .ConEntero("ReportLeftMargin"));

    // The authentication headers: each header class derives, without members of its own, from
    // a type of the same XML name.
    const Tipo &authSwge2 = nombrado(
        "AuthInfoSWGE2", "AuthInfoSWGE",
        Campos().Textos("Cliente").ConSecreto("Password").Textos("Departamento Franquicia Usuario"),
        nullptr, true);
    // The derived type, without the 2, is the one listed among the port's headers. The members,
    // the masked Password included, come from its base.
    nombrado("AuthInfoSWGE", "", Campos(), &authSwge2, true);
    // Password is the last member here but the second in AuthInfoSWGE2, so the two credential
    // types cannot share one list of fields.
    const Tipo &auth2 =
        nombrado("AuthInfo2", "AuthInfo",
                 Campos()
                     .Textos("CodigoFranquicia CodigoAbonado CodigoDepartamento UserName")
                     .ConSecreto("Password"),
                 nullptr, true);
    nombrado("AuthInfo", "", Campos(), &auth2, true);

    // The responses, on a base with the service's status and message.
    const Tipo &baseResponse = definir("BaseResponse", Campos().Textos("Estado Mensaje"));
    // The 2 keeps the lookup name apart from the wrapper TransmitirEnvioResponse, which is defined
    // further down under that very name. On the wire both use the XML name without the 2.
    nombrado("TransmitirEnvioResponse2", "TransmitirEnvioResponse", Campos().Textos("NumEnvio Url"),
             &baseResponse);
    // Its fields are joined from the shared routing runs, with the package texts and the two
    // distance integers placed between them.
    nombrado("TransmitirEnvioECResponse2", "TransmitirEnvioECResponse",
             Campos()
                 .Textos(kRutaAntes)
                 .Textos(kRutaFranquicia)
                 .Textos("NumeroPuentes NumeroKilos NumeroBultos")
                 .Textos(kRutaServicio)
                 .ConEntero("KmRecogida")
                 .ConEntero("KmEntrega")
                 .Textos(kRutaBarras),
             &baseResponse);
    nombrado("CancelarEnvioResponse2", "CancelarEnvioResponse",
             Campos().Textos("NumeroSolicitud NumeroEnvio"), &baseResponse);
    nombrado("TransmEnvioResponse2", "TransmEnvioResponse",
             Campos().Textos("NumeroSolicitud NumeroEnvio Url"), &baseResponse);
    // The answer holds PointList with one PuntoDeRedDTO element per point, next to the status and
    // message inherited from the base.
    definir("PointsResponse", Campos().ConLista("PointList", puntoDeRed, "PuntoDeRedDTO"),
            &baseResponse);
    definir("EtiquetaEnvioResponse", Campos().Textos("EtiquetaFile EtiquetaFileZpl"),
            &baseResponse);
    // A label is an item within an answer and not an answer itself, so it has no base with status
    // and message. It is defined just ahead of the response whose list holds it.
    const Tipo &label = nombrado("Label_", "Label",
                                 Campos()
                                     .Textos(kRutaAntes)
                                     .Textos("CodigoClasificacionPlataformas")
                                     .Textos(kRutaFranquicia)
                                     .Textos("Bultos PesoExpedicion BultoExpedicion PesoBulto")
                                     .Textos(kRutaServicio)
                                     .ConEntero("KmRecogida")
                                     .ConEntero("KmEntrega")
                                     .Textos(kRutaBarras),
                                 nullptr);
    definir("TransEnvioECResponse",
            Campos().Textos("NumeroSolicitud").ConLista("Labels", label, "Label"), &baseResponse);

    // The operation wrappers, each owning its one member.
    for (const DefEnvoltorio &e : kEnvoltorios)
        Definir(DefTipo{.Nombre = L(e.nombre),
                        .Miembros = {Miembro::DeTipo(L(e.miembro), De(L(e.tipo))).Opcional()},
                        .ParametroLiteral = true});

    // Registration order is set here, separately from definition order: first the wrappers, then
    // the names of kOrdenTipos. The list holds pointers to the stored types and copies nothing.
    for (const DefEnvoltorio &e : kEnvoltorios)
        m_registrados.push_back(&De(L(e.nombre)));
    for (const char *nombre : kOrdenTipos)
        m_registrados.push_back(&De(L(nombre)));
    // Compares the counts: 18 wrappers and 41 other types have to equal the 59 definitions. A type
    // defined above but left out of kOrdenTipos therefore stops construction instead of going
    // unregistered.
    if (m_registrados.size() != m_tipos.size())
        throw plat::Error(QStringLiteral("Las tablas del servicio de MRW no registran todos sus "
                                         "tipos."));

    std::vector<Operacion> operaciones;
    // The action is formed from the request element and not from the operation's name:
    // EtiquetaEnvio gets the target namespace followed by GetEtiquetaEnvio.
    for (const DefOperacion &o : kOperaciones)
        operaciones.push_back(Operacion{.Nombre = L(o.nombre),
                                        .Peticion = &De(L(o.peticion)),
                                        .Respuesta = &De(L(o.respuesta)),
                                        .Accion = kEspacioDestino + L(o.peticion)});
    // The port comes last because its operations and headers point to types that must already be
    // stored. The two headers are the derived types, and NuevaCabecera offers exactly these.
    m_puerto = std::make_unique<Puerto>(DefPuerto{
        .Nombre = QStringLiteral("MRWEnvioSoap"),
        .Espacio = kEspacio,
        .Codificacion = QStringLiteral("utf-8"),
        .EstiloPuerto = Estilo::Literal,
        .Operaciones = std::move(operaciones),
        .Cabeceras = {&De(QStringLiteral("AuthInfoSWGE")), &De(QStringLiteral("AuthInfo"))}});
}

// Built on the first call and then shared; the language makes this initialization safe when
// threads arrive together. The instance lives until the program ends, so references and pointers
// taken from it can be kept by the registry and the clients.
const Tipos &TiposMRW()
{
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerMRW()
{
    static std::atomic<int> guarda{0};
    // fetch_add returns the value before the increment: the first caller gets 0 and goes on to
    // register, while a later one gets 1 or more and returns.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposMRW();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.MRWEnvioSoap());
    // Follows the order fixed by the constructor, wrappers first, and registers the shared objects
    // themselves by reference.
    for (const Tipo *tipo : t.Registrados())
        r.RegistrarTipo(*tipo);
}

namespace {

// Takes the settings by value, so the entry is added to this function's own copy and the caller's
// settings stay as they were.
AjustesSoap ConEspacio(const QString &espacio, AjustesSoap ajustes)
{
    // kEspacio is the namespace that the types and the port were defined with; the entry ties it
    // to the one given by the caller.
    ajustes.EspaciosServicio.insert(kEspacio, espacio);
    return ajustes;
}

} // namespace

// The settings are completed before the client is built from them, so the namespace entry is
// already there. The client works on the shared port, which makes creating several of these
// objects cheap in type definitions.
MRWEnvioSoap::MRWEnvioSoap(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposMRW().MRWEnvioSoap(), ConEspacio(espacio, std::move(ajustes)))
{}

// Takes the operation's name, as Llamar does, and not the name of the request element:
// "EtiquetaEnvio", not "GetEtiquetaEnvio". The caller owns the returned object.
std::unique_ptr<Objeto> MRWEnvioSoap::NuevaPeticion(const QString &operacion) const
{
    return m_cliente.NuevaPeticion(operacion);
}

// Makes an empty header for the caller to fill in and own. The search is confined to the port's
// two headers and compares internal names, so "AuthInfo" is accepted, while "AuthInfo2", though a
// defined type, throws.
std::unique_ptr<Objeto> MRWEnvioSoap::NuevaCabecera(const QString &tipo)
{
    for (const Tipo *cabecera : TiposMRW().MRWEnvioSoap().Def().Cabeceras) {
        if (cabecera->Nombre() == tipo)
            return std::make_unique<Objeto>(*cabecera);
    }
    throw plat::Error(QStringLiteral("El servicio de MRW no tiene la cabecera %1.").arg(tipo));
}

// The common path of the operation methods below. It returns the whole answer, so a caller who
// needs more than the body can use it directly.
RespuestaSoap MRWEnvioSoap::Llamar(const QString &operacion, const Objeto &parameters,
                                   const Cabeceras &cabeceras) const
{
    return m_cliente.Llamar(operacion, parameters, cabeceras);
}

// Like the methods after it, this keeps just the body. Cuerpo is moved out of the temporary
// answer, so ownership passes to the caller and the rest of the answer is discarded.
std::unique_ptr<Objeto> MRWEnvioSoap::TransmitirEnvio(const Objeto &parameters,
                                                      const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("TransmitirEnvio"), parameters, cabeceras).Cuerpo;
}

std::unique_ptr<Objeto> MRWEnvioSoap::TransmitirEnvioEC(const Objeto &parameters,
                                                        const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("TransmitirEnvioEC"), parameters, cabeceras).Cuerpo;
}

std::unique_ptr<Objeto> MRWEnvioSoap::TransmEnvio(const Objeto &parameters,
                                                  const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("TransmEnvio"), parameters, cabeceras).Cuerpo;
}

// Its request wrapper holds the same record as TransmEnvio's, but the answer differs: it brings a
// list of labels with the request number.
std::unique_ptr<Objeto> MRWEnvioSoap::TransmEnvioEC(const Objeto &parameters,
                                                    const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("TransmEnvioEC"), parameters, cabeceras).Cuerpo;
}

// The text passed on is the operation's name from kOperaciones; the element and the action with
// Get follow from that table.
std::unique_ptr<Objeto> MRWEnvioSoap::EtiquetaEnvio(const Objeto &parameters,
                                                    const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("EtiquetaEnvio"), parameters, cabeceras).Cuerpo;
}

// Its answer wrapper holds the same type as TransmEnvio's, so the number and address fields can be
// read alike for both.
std::unique_ptr<Objeto> MRWEnvioSoap::TransmEnvioInternacional(const Objeto &parameters,
                                                               const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("TransmEnvioInternacional"), parameters, cabeceras).Cuerpo;
}

std::unique_ptr<Objeto> MRWEnvioSoap::EtiquetaEnvioInternacional(const Objeto &parameters,
                                                                 const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("EtiquetaEnvioInternacional"), parameters, cabeceras).Cuerpo;
}

std::unique_ptr<Objeto> MRWEnvioSoap::CancelarEnvio(const Objeto &parameters,
                                                    const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("CancelarEnvio"), parameters, cabeceras).Cuerpo;
}

// As with the label operations, the name used here lacks the Get that the request element carries.
std::unique_ptr<Objeto> MRWEnvioSoap::PointsDB(const Objeto &parameters,
                                               const Cabeceras &cabeceras) const
{
    return Llamar(QStringLiteral("PointsDB"), parameters, cabeceras).Cuerpo;
}

} // namespace soap::mrw
