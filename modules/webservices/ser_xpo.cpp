/*
 * Describes the shipment service's types and its one operation as linked tables, registers them,
 * and sends requests built from them. The tables refer to one another by address, so they live
 * together in one object created on first use and kept for the rest of the run. A caller gets an
 * empty request from the client, fills it and passes it back to be sent, then owns the answer
 * object. The two namespaces appear in the tables as roles, and the client's constructor gives
 * them their URIs.
 */
#include "ser_xpo.h"

#include <atomic>
#include <initializer_list>
#include <utility>

namespace soap::xpo {

namespace {

// Every text of the service is optional and nillable.
std::vector<Miembro> Textos(std::initializer_list<const char *> nombres)
{
    std::vector<Miembro> miembros;
    miembros.reserve(nombres.size());
    for (const char *nombre : nombres)
        miembros.push_back(Miembro::Texto(QString::fromLatin1(nombre)).Con(Opcional | Anulable));
    return miembros;
}

// Makes the 12 members of the request wrapper: ten texts, then the shipment and the list of
// dangerous goods. Both types must already be constructed, as the members refer to them.
std::vector<Miembro> MiembrosPeticion(const Tipo &expedicion, const Tipo &hazardous)
{
    std::vector<Miembro> m = Textos({"UserName", "Password", "EnviarEmail", "Email",
                                     "TipoRespuesta", "TotalUnidadesManipulacion", "PesoBruto",
                                     "PesoNeto", "VolumenNeto", "VolumenOperacional"});
    // Index 1 is "Password" in the list above. The mark goes by position, so a name inserted
    // before it would move the mark to another member and leave the password unmasked.
    m[1].Con(Secreto);
    m.push_back(Miembro::DeTipo(QStringLiteral("expedicion"), expedicion).Con(Opcional | Anulable));
    // A list: each entry is written as a WSHazardous_Request element inside `hazardous`.
    m.push_back(Miembro::DeTipo(QStringLiteral("hazardous"), hazardous)
                    .Elementos(QStringLiteral("WSHazardous_Request"))
                    .Con(Opcional | Anulable));
    return m;
}

} // namespace

// Members are initialised in the order the struct declares them, whatever the order written here.
// The two numbered types must come first, because the request wrapper and the derived types refer
// to them, and the port must come last, because its operation points at the request and the
// answer. These pointers lead to siblings in the same object, so a copy of it would still point
// into the original.
Tipos::Tipos()
    : WSExpedicion_Request2(DefTipo{
          .Nombre = QStringLiteral("WSExpedicion_Request2"),
          .NombreXml = QStringLiteral("WSExpedicion_Request"),
          .Espacio = kEspacioContratos,
          .Miembros =
              Textos({// The customer and the origin
                      "CodCliente", "OrigenCodTienda", "OrigenNombreTienda", "OrigenDireccion",
                      "OrigenDireccionLinea1", "OrigenDireccionLinea2", "OrigenCP",
                      "OrigenLocalidad", "OrigenProvincia", "OrigenPais", "OrigenTelefono",
                      "OrigenMovil", "OrigenFax", "OrigenEmail", "OrigenContactoNombre",
                      "OrigenContactoTelefono", "OrigenContactoMovil", "OrigenContactoEmail",
                      // The destination
                      "TipoDestino", "DestinoCodTienda", "DestinoNombreTienda", "DestinoDireccion",
                      "DestinoDireccionLinea1", "DestinoDireccionLinea2", "DestinoCP",
                      "DestinoLocalidad", "DestinoProvincia", "DestinoPais", "DestinoTelefono",
                      "DestinoMovil", "DestinoFax", "DestinoEmail", "DestinoContactoNombre",
                      "DestinoContactoTelefono", "DestinoContactoMovil", "DestinoContactoEmail",
                      // An alternative receiver
                      "DestinoAltCodTienda", "DestinoAltNombreReceptor", "DestinoAltReceptorEmail",
                      "DestinoAltReceptorTelefono",
                      // Remarks, weight, reference, cash on delivery, date, labels by mail
                      "ObservacionesLinea1", "ObservacionesLinea2", "Peso", "Referencia",
                      "ValorCOD", "FechaExpedicion", "EnviarEtiquetasEmail"})})
    , WSHazardous_Request2(DefTipo{
          .Nombre = QStringLiteral("WSHazardous_Request2"),
          .NombreXml = QStringLiteral("WSHazardous_Request"),
          .Espacio = kEspacioContratos,
          .Miembros = Textos({"UnNumber", "PackingGroupSize", "ReceptacleSize", "HazardousClass",
                              "NumberReceptacles", "HazardousUnitMeasure", "ContainerCode"})})
    , RegistraExpedicionRequest(
          DefTipo{.Nombre = QStringLiteral("RegistraExpedicionRequest"),
                  .Espacio = kEspacioServicio,
                  .Miembros = MiembrosPeticion(WSExpedicion_Request2, WSHazardous_Request2),
                  .ParametroLiteral = true})
    , Response_RegistraExpedicion(
          DefTipo{.Nombre = QStringLiteral("Response_RegistraExpedicion"),
                  .Espacio = kEspacioServicio,
                  .Miembros = Textos({"Codigo", "Descripcion", "ConsignmentID", "Cuerpo"}),
                  .ParametroLiteral = true})
    , WSExpedicion_Request(DefTipo{.Nombre = QStringLiteral("WSExpedicion_Request"),
                                   .Espacio = kEspacioContratos,
                                   .Base = &WSExpedicion_Request2})
    , WSHazardous_Request(DefTipo{.Nombre = QStringLiteral("WSHazardous_Request"),
                                  .Espacio = kEspacioContratos,
                                  .Base = &WSHazardous_Request2})
    , ITTService(DefPuerto{.Nombre = QStringLiteral("ITTService"),
                           .Espacio = kEspacioServicio,
                           .Codificacion = QStringLiteral("utf-8"),
                           .EstiloPuerto = Estilo::Literal,
                           .AccionPorDefecto =
                               kEspacioDestino + QStringLiteral("ITTService/RegistraExpedicion"),
                           .Operaciones = {Operacion{.Nombre = QStringLiteral("RegistraExpedicion"),
                                                     .Peticion = &RegistraExpedicionRequest,
                                                     .Respuesta = &Response_RegistraExpedicion}}})
{}

// Lists each base before the type derived from it, and the shipment and dangerous goods types
// before the wrapper that holds them. The pointers lead into this object and are valid only while
// it exists. A type added to the struct must be added here too, or it is not registered.
std::vector<const Tipo *> Tipos::Registrados() const
{
    return {&WSExpedicion_Request2,       &WSHazardous_Request2, &RegistraExpedicionRequest,
            &Response_RegistraExpedicion, &WSExpedicion_Request, &WSHazardous_Request};
}

const Tipos &TiposXpo()
{
    // Initialised once, even when several threads make the first call, and never moved, so the
    // addresses handed out stay good until static objects are destroyed at exit.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerXPO()
{
    static std::atomic<int> guarda{0};
    // Only the caller that raises the count from 0 goes on; a later one sees 1 or more and leaves
    // the registry untouched.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposXpo();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.ITTService);
    for (const Tipo *tipo : t.Registrados())
        r.RegistrarTipo(*tipo);
}

namespace {

// Both URIs are plain strings, so swapping them compiles and would put the wrapper and the
// shipment in each other's namespace. The settings are a copy, and the caller's object does not
// change.
AjustesSoap ConEspacios(const QString &servicio, const QString &contratos, AjustesSoap ajustes)
{
    ajustes.EspaciosServicio.insert(kEspacioServicio, servicio);
    ajustes.EspaciosServicio.insert(kEspacioContratos, contratos);
    return ajustes;
}

} // namespace

ITTService::ITTService(const QString &espacioServicio, const QString &espacioContratos,
                       AjustesSoap ajustes)
    : m_cliente(TiposXpo().ITTService,
                ConEspacios(espacioServicio, espacioContratos, std::move(ajustes)))
{}

// The request is created from the operation's table entry, so it has the members of
// RegistraExpedicionRequest, none of them set yet.
std::unique_ptr<Objeto> ITTService::NuevaPeticion() const
{
    return m_cliente.NuevaPeticion(QStringLiteral("RegistraExpedicion"));
}

std::unique_ptr<Objeto> ITTService::RegistraExpedicion(const Objeto &parameters) const
{
    // `Cuerpo` is moved out of the temporary reply, so the caller becomes the sole owner of the
    // answer object.
    return m_cliente.Llamar(QStringLiteral("RegistraExpedicion"), parameters).Cuerpo;
}

} // namespace soap::xpo
