/*
 * Builds the tables that describe the Tourline SOAP service and offers the client that calls it.
 * The table helpers turn short declarations into types kept in one deque and indexed by name; the
 * constructor of `Tipos` fills them first, then derives the array types, the two headers and
 * finally the port, which points at all of them. That set is made once and shared, both by the
 * registration and by every client. A client call goes from a named method through `Cuerpo` and
 * `Llamar`, which gathers the headers set so far, to the generic SOAP client. Settings pass
 * through `ConEspacio` first, so the password is masked before a log callback sees it.
 */
#include "ser_tourline.h"

#include "ser_tourline_tabla.h"

#include "base/errors.h"

#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <utility>

namespace soap::tourline {

namespace tabla {

namespace {

// Every member of the service is optional.
Miembro Simple(const char *nombre, Clase clase)
{
    return Miembro::De(QString::fromLatin1(nombre), clase).Opcional();
}

} // namespace

// Texts may be nil as well as absent, so the nullable mark is added to the optional one that
// `Simple` gives.
Miembro Texto(const char *nombre)
{
    return Simple(nombre, Clase::Texto).Con(Anulable);
}

// Booleans, numbers and dates are optional but not nullable; a member that may also come as nil
// has to be wrapped in `Nil`, as `UseWarnings` is.
Miembro Logico(const char *nombre)
{
    return Simple(nombre, Clase::Booleano);
}

Miembro Entero(const char *nombre)
{
    return Simple(nombre, Clase::Entero);
}

Miembro Largo(const char *nombre)
{
    return Simple(nombre, Clase::EnteroLargo);
}

Miembro Decimal(const char *nombre)
{
    return Simple(nombre, Clase::Decimal);
}

Miembro FechaHora(const char *nombre)
{
    return Simple(nombre, Clase::FechaHora);
}

Miembro Bytes(const char *nombre)
{
    return Simple(nombre, Clase::Bytes).Con(Anulable);
}

// Does not go through `Simple`, so it has to set the optional mark itself together with the
// nullable one.
Miembro Elemento(const char *nombre, const Tipo &tipo)
{
    return Miembro::DeTipo(QString::fromLatin1(nombre), tipo).Con(Opcional | Anulable);
}

// A member whose content is a list: `nombre` is the outer element and `item` the name of each
// element inside it. `Lista("Services", t.De("Service2"), "Service")` describes a `Services`
// element holding `Service` elements.
Miembro Lista(const char *nombre, const Tipo &tipo, const char *item)
{
    return Elemento(nombre, tipo).Elementos(QString::fromLatin1(item));
}

// The items are texts and their elements live in the serialization arrays namespace, which must be
// named here because there is no data type to take it from. Lists of `base64Binary` are made this
// way too, so their items are declared as texts and not as `Bytes`.
Miembro Textos(const char *nombre, const char *item)
{
    return Texto(nombre).Elementos(QString::fromLatin1(item), kEspacioArrays);
}

// Adds to the marks the member already has, so `Nil(FechaHora(...))` is both optional and
// nullable.
Miembro Nil(Miembro miembro)
{
    return miembro.Con(Anulable);
}

// The one place where the table helpers store a type: it goes into the deque that owns it, the
// index by name and the list of remotable types, in that order of steps because the last two keep
// its address.
const Tipo &Tabla::Anadir(DefTipo def)
{
    // Copied before `def` is moved from; afterwards its name could no longer be relied on as the
    // key.
    const QString nombre = def.Nombre;
    // The container is a deque, whose elements stay where they are when others are appended, so
    // this address holds for as long as the tables do. A vector would break every stored pointer
    // when it grew.
    const Tipo &tipo = m_tipos.emplace_back(std::move(def));
    // A repeated name would replace the earlier entry here, while both types stayed in the list of
    // remotables.
    m_indice.insert(nombre, &tipo);
    m_remotables.push_back(&tipo);
    return tipo;
}

// Request and response wrappers keep one name inside and on the wire, and have no alias, unlike
// what `Datos` makes.
const Tipo &Tabla::Mensaje(const char *nombre, std::vector<Miembro> miembros)
{
    return Anadir(DefTipo{.Nombre = QString::fromLatin1(nombre),
                          .Espacio = kEspacio,
                          .Miembros = std::move(miembros),
                          .ParametroLiteral = true});
}

// Registers two types for one call: the data type under `nombre` and an alias without the final
// character, which derives from it and adds no members. The first of them is returned. `base` is
// null for a type that inherits nothing.
const Tipo &Tabla::Datos(const char *nombre, std::vector<Miembro> miembros, const Tipo *base,
                         const QString &espacio)
{
    // The last character is cut whatever it is, so the name must end in exactly one suffix
    // character: "Holiday2" gives "Holiday", but "Holiday" would give "Holida".
    QString xml = QString::fromLatin1(nombre);
    xml.chop(1); // "Envio2" is written as "Envio"
    // Still valid after the next `Anadir` appends to the deque, which lets the alias below point
    // at it as its base.
    const Tipo &datos = Anadir(DefTipo{.Nombre = QString::fromLatin1(nombre),
                                       .NombreXml = xml,
                                       .Espacio = espacio,
                                       .Base = base,
                                       .Miembros = std::move(miembros)});
    Anadir(DefTipo{.Nombre = xml, .NombreXml = xml, .Espacio = espacio, .Base = &datos});
    return datos;
}

// Looks up a type while the tables are being filled. It finds only what was added before, so a
// type must be defined above the members that refer to it.
const Tipo &Tabla::De(const char *nombre) const
{
    // An unknown name yields a null pointer, the default value of the hash.
    const Tipo *tipo = m_indice.value(QString::fromLatin1(nombre));
    if (!tipo)
        throw plat::Error(QStringLiteral("El tipo %1 no está definido todavía.")
                              .arg(QString::fromLatin1(nombre)));
    return *tipo;
}

} // namespace tabla

namespace {

// The operations in the order of the port type, with their request and response types.
struct DefOperacion
{
    // Ends the operation's action and is the name the client methods pass, so both must match
    // letter for letter.
    const char *nombre;
    // Cannot be derived from the operation's name: `GetEstado` takes `GetEstadoTransitoRequest`,
    // and `GetRefRequest` serves four operations.
    const char *peticion;
    // May be shared or spelled differently from the operation: `PutExpedition` and
    // `PutExpeditionOffline` both answer `PutExpedicionResponse`.
    const char *respuesta;
};

// The type names are resolved when `Tipos` is built, so a name that no table defines throws there
// and not at the first call of the operation.
constexpr DefOperacion kOperaciones[] = {
    {"GetAgenciaInfo", "GetAgenciaInfoRequest", "GetAgenciaInfoResponse"},
    {"GetAgenciaCan", "GetAgenciaCanRequest", "GetAgenciaCanResponse"},
    {"GetInfoEnvio", "GetInfoEnvioRequest", "GetInfoEnvioResponse"},
    {"GetEstado", "GetEstadoTransitoRequest", "GetEstadoTransitoResponse"},
    {"GetInfoRecogida", "GetInfoRecogidaRequest", "GetInfoRecogidaResponse"},
    {"GetTransitosByReference", "GetTransitosByReferenceRequest",
     "GetTransitosByReferenceResponse"},
    {"ChangeExpedition", "ChangeExpeditionRequest", "ChangeExpeditionResponse"},
    {"PutExpedition", "PutExpeditionRequest", "PutExpedicionResponse"},
    {"PutRecogida", "PutRecogidaRequest", "PutRecogidaResponse"},
    {"AnulExpedition", "AnulExpeditionRequest", "AnulExpeditionResponse"},
    {"GetServices", "GetServicesRequest", "GetServicesResponse"},
    {"GetEtiquetaTxt", "GetEtiquetaTxtRequest", "GetEtiquetaResponse"},
    {"GetManifestedShippings", "GetManifestedShippingsRequest", "GetManifestedShippingsResponse"},
    {"GetVehicleType", "GetVehicleTypeRequest", "GetVehicleTypeResponse"},
    {"GetAgencyHolidays", "GetAgenciaFestivosRequest", "GetAgenciaFestivosResponse"},
    {"GetEtiquetaTxtPT", "GetEtiquetaTxtRequest", "GetEtiquetaResponse"},
    {"PutExpeditionOffline", "PutExpeditionOfflineRequest", "PutExpedicionResponse"},
    {"GetEtiquetaImg", "GetEtiquetaImgRequest", "GetEtiquetaImgResponse"},
    {"GetEtiquetaImgPt", "GetEtiquetaImgRequest", "GetEtiquetaImgResponse"},
    {"GetServiceEvents", "GetServiceEventsRequest", "GetServiceEventsResponse"},
    {"GetInfoShippingItems", "GetInfoShippingItemsRequest", "GetInfoShippingItemsResponse"},
    {"PutSpecial", "PutSpecialRequest", "PutSpecialResponse"},
    {"GetShippingIncidentActions", "GetShippingIncidentActionsRequest",
     "GetShippingIncidentActionsResponse"},
    {"PutShippingIncidentAction", "PutShippingIncidentActionRequest",
     "PutShippingIncidentActionResponse"},
    {"BlockExpedition", "BlockExpeditionRequest", "BlockExpeditionResponse"},
    {"GetRefOperativeIncidenceInfo", "GetRefRequest", "GetRefOperativeIncidenceInfoResponse"},
    {"GetOperativeIncidenceActionRules", "GetOperativeIncidenceRulesRequest",
     "GetOperativeIncidenceRulesResponse"},
    {"PutIncidenceAction", "PutIncidenceActionRequest", "PutIncidenceActionResponse"},
    {"GetRefFreightTypes", "GetRefRequest", "GetRefFreightTypesResponse"},
    {"GetRefAdditionalServices", "GetRefRequest", "GetRefAdditionalServicesResponse"},
    {"GetPickUpDropOffPoints", "GetRefRequest", "GetPickUpDropOffPointsResponse"},
    {"GetShippingDueCosts", "GetShippingDueCostsRequest", "GetShippingDueCostsResponse"},
    {"GetShippingTracking", "GetShippingTrackingRequest", "GetShippingTrackingResponse"},
    {"GetReportShipping", "GetReportShippingRequest", "GetReportShippingResponse"},
    {"RequestExpedition", "RequestExpeditionRequest", "RequestExpeditionResponse"},
    {"RegisterClient", "RegisterAgencyClientRequest", "RegisterAgencyClientResponse"},
    {"RegisterShippingAddress", "RegisterShippingAddressRequest",
     "RegisterShippingAddressResponse"},
    {"GetServiceEventsAgency", "GetServiceEventsRequest", "GetServiceEventsAgencyResponse"},
    {"GetEtiquetaAgenciaTxt", "GetEtiquetaAgenciaRequest", "GetEtiquetaResponse"},
    {"GetInfoEnvioAgencia", "GetInfoEnvioRequest", "GetInfoEnvioResponse"},
    {"GetBillingDocument", "GetBillingDocRequest", "GetBillingDocResponse"},
};

// The array types: their items' type (null: texts) and the items' element name.
struct DefArray
{
    // The key in the index; it is also the array type's name.
    const char *nombre;
    const char *items; // a data type; null for a list of texts
    const char *item;  // the element of each item
};

// The second column names the type ending in "2" and the third the element as it is written. Both
// text arrays have a null second column, `base64Binary` included.
constexpr DefArray kArrays[] = {
    {"ArrayOfShippingIncidentAction", "ShippingIncidentAction2", "ShippingIncidentAction"},
    {"ArrayOfOperativeIncidenceAction", "OperativeIncidenceAction2", "OperativeIncidenceAction"},
    {"ArrayOfRefIncidenceInfo", "RefIncidenceInfo2", "RefIncidenceInfo"},
    {"ArrayOfEventosEnvio", "EventosEnvio2", "EventosEnvio"},
    {"ArrayOfShippingItemStatus", "ShippingItemStatus2", "ShippingItemStatus"},
    {"ArrayOfShippingItem", "ShippingItem2", "ShippingItem"},
    {"ArrayOfAdditionalServiceRef", "AdditionalServiceRef2", "AdditionalServiceRef"},
    {"ArrayOfFreightType", "FreightType2", "FreightType"},
    {"ArrayOfPudo", "Pudo2", "Pudo"},
    {"ArrayOfOperativeIncidenceActionRules", "OperativeIncidenceActionRules2",
     "OperativeIncidenceActionRules"},
    {"ArrayOfIncidenceActionRule", "IncidenceActionRule2", "IncidenceActionRule"},
    {"ArrayOfShipmentItem", "ShipmentItem2", "ShipmentItem"},
    {"ArrayOfAdditionalService", "AdditionalService2", "AdditionalService"},
    {"ArrayOfEnvio", "Envio2", "Envio"},
    {"ArrayOfService", "Service2", "Service"},
    {"ArrayOfHoliday", "Holiday2", "Holiday"},
    {"ArrayOfVehicle", "Vehicle2", "Vehicle"},
    {"ArrayOfHistory", "History2", "History"},
    {"ArrayOfEstadoEnvio", "EstadoEnvio2", "EstadoEnvio"},
    {"ArrayOfRecogida", "Recogida2", "Recogida"},
    {"ArrayOfItemTrack", "ItemTrack2", "ItemTrack"},
    {"ArrayOfDocument", "Document2", "Document"},
    {"ArrayOfbase64Binary", nullptr, "base64Binary"},
    {"ArrayOfstring", nullptr, "string"},
    {"ArrayOfEventosEnvioExt", "EventosEnvioExt2", "EventosEnvioExt"},
};

// A header whose element holds its value itself.
DefTipo Cabecera(const char *nombre, unsigned marcas)
{
    // The single member `Value` is marked as the element's own text, so no child element is
    // written for it. `marcas` adds further marks, such as the one for a secret, or none when it
    // is 0.
    return DefTipo{.Nombre = QString::fromLatin1(nombre),
                   .Espacio = kEspacio,
                   .Miembros = {Miembro::Texto(QStringLiteral("Value")).Con(TextoPropio | marcas)},
                   .Cabecera = true};
}

} // namespace

// Builds everything in order of dependence: data types and wrappers, then arrays over them, then
// headers, and last the port that points at wrappers and headers. A name that cannot be resolved
// ends the construction with a `plat::Error`.
Tipos::Tipos()
{
    // Writes straight into the members of this object. The arrays and headers below bypass it,
    // which keeps them out of the list of remotables.
    tabla::Tabla t(m_tipos, m_indice, m_remotables);
    tabla::TiposExpedicion(t);
    tabla::TiposEnvio(t);
    tabla::TiposAgencia(t);

    // Comes after the three table functions because `De` must already find the item types they
    // define.
    for (const DefArray &a : kArrays) {
        const QString nombre = QString::fromLatin1(a.nombre);
        const QString item = QString::fromLatin1(a.item);
        // A null `items` makes the repeated element a plain text instead of one of the service's
        // types.
        Miembro items = a.items ? Miembro::DeTipo(item, De(QString::fromLatin1(a.items)))
                                : Miembro::Texto(item);
        // An array takes the namespace of its items: `ArrayOfDocument` follows `Document2` into
        // the common-model namespace, while `ArrayOfstring` falls back to the serialization one.
        // Its only member repeats, and may be absent or nil.
        const Tipo &array = m_tipos.emplace_back(DefTipo{
            .Nombre = nombre,
            .Espacio = a.items ? De(QString::fromLatin1(a.items)).Espacio() : kEspacioArrays,
            .Miembros = {items.Repetido().Con(Opcional | Anulable)}});
        // The array goes into the index by hand, since `Anadir` is not used here, and into a list
        // of its own that is registered separately.
        m_indice.insert(nombre, &array);
        m_arrays.push_back(&array);
    }

    // The password is a credential; the user identifier is not.
    m_password = &m_tipos.emplace_back(Cabecera("Password", Secreto));
    // Made with no further marks, so its value is not treated as a secret.
    m_userId = &m_tipos.emplace_back(Cabecera("UserId", 0));
    // Lets `De` and `Buscar` find the headers by name like any other type.
    m_indice.insert(m_password->Nombre(), m_password);
    m_indice.insert(m_userId->Nombre(), m_userId);

    // Each operation holds pointers to types owned by this same object, which is one reason why it
    // must not be copied.
    std::vector<Operacion> operaciones;
    for (const DefOperacion &op : kOperaciones)
        operaciones.push_back(Operacion{.Nombre = QString::fromLatin1(op.nombre),
                                        .Peticion = &De(QString::fromLatin1(op.peticion)),
                                        .Respuesta = &De(QString::fromLatin1(op.respuesta))});
    // The port comes last, when the types it points at exist, and is declared last in the class,
    // so it is destroyed before them. The default action is a pattern: for `GetEstado` it ends in
    // "/IService1/GetEstado".
    m_puerto = std::make_unique<Puerto>(DefPuerto{
        .Nombre = QStringLiteral("IService1"),
        .Espacio = kEspacio,
        .Codificacion = QStringLiteral("utf-8"),
        .EstiloPuerto = Estilo::Literal,
        .AccionPorDefecto = kEspacioDestino + QStringLiteral("/IService1/") + kNombreOperacion,
        .Operaciones = std::move(operaciones),
        .Cabeceras = {m_password, m_userId}});
}

const Tipo *Tipos::Buscar(const QString &nombre) const
{
    return m_indice.value(nombre);
}

// For names that must exist; use `Buscar` where a missing type is an expected case.
const Tipo &Tipos::De(const QString &nombre) const
{
    const Tipo *tipo = Buscar(nombre);
    if (!tipo)
        throw plat::Error(
            QStringLiteral("El servicio de Tourline no tiene el tipo %1.").arg(nombre));
    return *tipo;
}

// Built on the first call, and the language makes other threads wait until it is complete. If the
// constructor throws, nothing is kept and the next call builds again. The clients and the registry
// use this one instance.
const Tipos &TiposTourline()
{
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerTOURLINE()
{
    // `fetch_add` returns the value before adding: the first call gets 0 and goes on, the second
    // gets 1 and returns.
    static std::atomic<int> guarda{0};
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposTourline();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.IService1());
    r.RegistrarTipo(t.Password());
    r.RegistrarTipo(t.UserId());
    for (const Tipo *tipo : t.Arrays())
        r.RegistrarTipo(*tipo);
    // Follows the order of insertion, so "Envio2" is registered before "Envio", which derives from
    // it.
    for (const Tipo *tipo : t.Remotables())
        r.RegistrarTipo(*tipo);
}

namespace {

// The headers travel in answers as well: an answer may bring the password back, and what
// reaches the log has it masked, as the requests have.
void SinClave(std::function<void(const QString &)> &registro)
{
    // An empty callback stays empty. Wrapping it would make it look set, and calling it would then
    // throw.
    if (!registro)
        return;
    // The old callback is moved into the lambda before the result is assigned to the same
    // variable, so the new one owns it.
    registro = [anterior = std::move(registro)](const QString &texto) {
        // Group 1 is the opening tag, with any prefix and attributes. The lookbehind rejects a
        // self-closed tag, after which the following text belongs to something else. An empty
        // element does not match, as at least one character must follow. Compiled once for all
        // clients.
        static const QRegularExpression clave(
            QStringLiteral(R"((<(?:[\w.-]+:)?Password(?:\s[^>]*)?(?<!/)>)[^<]+)"));
        QString enmascarado = texto;
        // The tag is put back and the text replaced by eight asterisks whatever its length:
        // `<a:Password>abc</a:Password>` becomes `<a:Password>********</a:Password>`.
        enmascarado.replace(clave, QStringLiteral("\\1********"));
        anterior(enmascarado);
    };
}

// Works on its own copy of the settings, so the caller's callback is not wrapped. It ties the role
// `kEspacio`, under which the tables were built, to the real URI of this client.
AjustesSoap ConEspacio(const QString &espacio, AjustesSoap ajustes)
{
    ajustes.EspaciosServicio.insert(kEspacio, espacio);
    SinClave(ajustes.Registro);
    return ajustes;
}

} // namespace

// The port belongs to the shared tables, which outlive an ordinary client, and the settings are
// completed before the client receives them.
IService1::IService1(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposTourline().IService1(), ConEspacio(espacio, std::move(ajustes)))
{}

// Makes a new header object on each call, replacing the one before. Until the first call the
// header is not sent at all; after it the value can be changed, but this class has no way to
// remove it.
void IService1::PonerUserId(const QString &valor)
{
    m_userId = std::make_unique<Objeto>(TiposTourline().UserId());
    m_userId->Poner(QStringLiteral("Value"), valor);
}

// Same life cycle as the user identifier; the type used here is the one marked as secret.
void IService1::PonerPassword(const QString &valor)
{
    m_password = std::make_unique<Objeto>(TiposTourline().Password());
    m_password->Poner(QStringLiteral("Value"), valor);
}

// `operacion` is a name from `kOperaciones`, not the name of a request type.
std::unique_ptr<Objeto> IService1::NuevaPeticion(const QString &operacion) const
{
    return m_cliente.NuevaPeticion(operacion);
}

// The common path of every operation, and the one to use directly when the headers of the answer
// are needed.
RespuestaSoap IService1::Llamar(const QString &operacion, const Objeto &parameters) const
{
    // Borrowed pointers: the header objects stay owned by this client and are only needed during
    // the call.
    std::vector<const Objeto *> cabeceras;
    // Password first, as the port lists them. A header never set is null and skipped, so with
    // neither set the list is empty.
    for (const Objeto *c : {m_password.get(), m_userId.get()}) {
        if (c)
            cabeceras.push_back(c);
    }
    return m_cliente.Llamar(operacion, parameters, cabeceras);
}

// Keeps just the body of the answer, moved out of the temporary response; the rest, its headers
// included, is dropped.
std::unique_ptr<Objeto> IService1::Cuerpo(const QString &operacion, const Objeto &parameters) const
{
    return Llamar(operacion, parameters).Cuerpo;
}

std::unique_ptr<Objeto> IService1::GetAgenciaInfo(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetAgenciaInfo"), parameters);
}

std::unique_ptr<Objeto> IService1::GetAgenciaCan(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetAgenciaCan"), parameters);
}

std::unique_ptr<Objeto> IService1::GetInfoEnvio(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetInfoEnvio"), parameters);
}

// Takes a `GetEstadoTransitoRequest`, which `NuevaPeticion("GetEstado")` provides.
std::unique_ptr<Objeto> IService1::GetEstado(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetEstado"), parameters);
}

std::unique_ptr<Objeto> IService1::GetInfoRecogida(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetInfoRecogida"), parameters);
}

std::unique_ptr<Objeto> IService1::GetTransitosByReference(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetTransitosByReference"), parameters);
}

std::unique_ptr<Objeto> IService1::ChangeExpedition(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("ChangeExpedition"), parameters);
}

std::unique_ptr<Objeto> IService1::PutExpedition(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("PutExpedition"), parameters);
}

std::unique_ptr<Objeto> IService1::PutRecogida(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("PutRecogida"), parameters);
}

std::unique_ptr<Objeto> IService1::AnulExpedition(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("AnulExpedition"), parameters);
}

std::unique_ptr<Objeto> IService1::GetServices(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetServices"), parameters);
}

std::unique_ptr<Objeto> IService1::GetEtiquetaTxt(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetEtiquetaTxt"), parameters);
}

std::unique_ptr<Objeto> IService1::GetManifestedShippings(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetManifestedShippings"), parameters);
}

std::unique_ptr<Objeto> IService1::GetVehicleType(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetVehicleType"), parameters);
}

// The request is a `GetAgenciaFestivosRequest`; the English name exists only on the operation.
std::unique_ptr<Objeto> IService1::GetAgencyHolidays(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetAgencyHolidays"), parameters);
}

// Same request and response types as `GetEtiquetaTxt`; only the operation differs.
std::unique_ptr<Objeto> IService1::GetEtiquetaTxtPT(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetEtiquetaTxtPT"), parameters);
}

// Has a request type of its own but answers the same type as `PutExpedition`.
std::unique_ptr<Objeto> IService1::PutExpeditionOffline(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("PutExpeditionOffline"), parameters);
}

std::unique_ptr<Objeto> IService1::GetEtiquetaImg(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetEtiquetaImg"), parameters);
}

std::unique_ptr<Objeto> IService1::GetEtiquetaImgPt(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetEtiquetaImgPt"), parameters);
}

std::unique_ptr<Objeto> IService1::GetServiceEvents(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetServiceEvents"), parameters);
}

std::unique_ptr<Objeto> IService1::GetInfoShippingItems(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetInfoShippingItems"), parameters);
}

std::unique_ptr<Objeto> IService1::PutSpecial(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("PutSpecial"), parameters);
}

std::unique_ptr<Objeto> IService1::GetShippingIncidentActions(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetShippingIncidentActions"), parameters);
}

std::unique_ptr<Objeto> IService1::PutShippingIncidentAction(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("PutShippingIncidentAction"), parameters);
}

std::unique_ptr<Objeto> IService1::BlockExpedition(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("BlockExpedition"), parameters);
}

// One of the four operations that take the plain `GetRefRequest`.
std::unique_ptr<Objeto> IService1::GetRefOperativeIncidenceInfo(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetRefOperativeIncidenceInfo"), parameters);
}

std::unique_ptr<Objeto> IService1::GetOperativeIncidenceActionRules(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetOperativeIncidenceActionRules"), parameters);
}

std::unique_ptr<Objeto> IService1::PutIncidenceAction(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("PutIncidenceAction"), parameters);
}

std::unique_ptr<Objeto> IService1::GetRefFreightTypes(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetRefFreightTypes"), parameters);
}

std::unique_ptr<Objeto> IService1::GetRefAdditionalServices(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetRefAdditionalServices"), parameters);
}

std::unique_ptr<Objeto> IService1::GetPickUpDropOffPoints(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetPickUpDropOffPoints"), parameters);
}

std::unique_ptr<Objeto> IService1::GetShippingDueCosts(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetShippingDueCosts"), parameters);
}

std::unique_ptr<Objeto> IService1::GetShippingTracking(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetShippingTracking"), parameters);
}

std::unique_ptr<Objeto> IService1::GetReportShipping(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetReportShipping"), parameters);
}

std::unique_ptr<Objeto> IService1::RequestExpedition(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("RequestExpedition"), parameters);
}

// Takes a `RegisterAgencyClientRequest`, a name that differs from the operation's.
std::unique_ptr<Objeto> IService1::RegisterClient(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("RegisterClient"), parameters);
}

std::unique_ptr<Objeto> IService1::RegisterShippingAddress(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("RegisterShippingAddress"), parameters);
}

// Shares its request type with `GetServiceEvents`, but the response type is its own.
std::unique_ptr<Objeto> IService1::GetServiceEventsAgency(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetServiceEventsAgency"), parameters);
}

std::unique_ptr<Objeto> IService1::GetEtiquetaAgenciaTxt(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetEtiquetaAgenciaTxt"), parameters);
}

// Uses the same two types as `GetInfoEnvio`.
std::unique_ptr<Objeto> IService1::GetInfoEnvioAgencia(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetInfoEnvioAgencia"), parameters);
}

// The wrappers shorten the name: `GetBillingDocRequest` and `GetBillingDocResponse`.
std::unique_ptr<Objeto> IService1::GetBillingDocument(const Objeto &parameters) const
{
    return Cuerpo(QStringLiteral("GetBillingDocument"), parameters);
}

} // namespace soap::tourline
