/*
 * Describes a parcel service's five operations as data tables and calls them through a generic
 * SOAP client. Tipos builds three ports over one set of parameter lists: a SOAP port and two HTTP
 * twins that differ from it in qualification and result types. One shared Tipos object, built on
 * first use, serves both the registration and the clients. A call turns its arguments into a list
 * of variants, which posicional::Valor matches to parameters by position, so the order of the name
 * lists is the contract between tables and callers. The namespace URI is supplied only when a
 * client is constructed; the tables carry the role kEspacio.
 */
#include "ser_langarri.h"

#include "ser_nacex_asm_llamada.h"

#include <atomic>

namespace soap::langarri {

namespace {

// The order matters: GrabarEnvio receives bare values, so moving a name here makes callers' texts
// land in other parameters. Counting from 0, wUsuario is position 56 and wClave position 57. The
// SOAP port and both twins take their parameters from this one list.
const char *const kGrabarEnvio[] = {
    "wCODCliente",    "wCodDepartamento",
    "wArticulo",      "wREFALB",
    "wFECALB",        "wTIPALB",
    "wOBSALB",        "wNOMREM",
    "wCPREM",         "wPOBREM",
    "wPROREM",        "wPaisesREM",
    "wVIAREM",        "wDIRREM",
    "wNUMREM",        "wPISOREM",
    "wTLFREM",        "wMOVILREM",
    "wEMAILREM",      "wOBSREM",
    "wNOMDES",        "wCPDES",
    "wPOBDES",        "wPRODES",
    "wPaisesDES",     "wVIADES",
    "wDIRDES",        "wNUMDES",
    "wPISODES",       "wTLFDES",
    "wMOVILDES",      "wEMAILD",
    "wDNIDES",        "wBUL",
    "wKIL",           "wPESOVOL",
    "wALTO",          "wANCHO",
    "wLARGO",         "wSABADO",
    "wCONRETORNO",    "wPDBIDO",
    "wANTICIPO",      "wREEMB",
    "wVALMER",        "wGESTDES",
    "wGESTREM",       "wCOCLI",
    "wHORAINI",       "wHORAFIN",
    "wHORAINITARDES", "wHORAFINTARDES",
    "wNoApilable",    "wDAC",
    "wTipoMercancia", "wIgnorarErrores",
    "wUsuario",       "wClave",
};

// Among the five types only string_ passes a separate xml name, "string"; the others leave it
// empty.
TipoSimple Simple(const char *nombre, Clase base, const char *xml = "")
{
    return TipoSimple{.Nombre = QString::fromLatin1(nombre),
                      .NombreXml = QString::fromLatin1(xml),
                      .Espacio = kEspacio,
                      .Base = base};
}

std::vector<Miembro> Textos(const QStringList &nombres, unsigned marcas)
{
    std::vector<Miembro> miembros;
    for (const QString &n : nombres) {
        Miembro m = Miembro::Texto(n).Con(marcas);
        // The match is exact and case-sensitive, and it adds Secreto to whatever marks the caller
        // asked for. All three parameter lists contain wClave, so a key under another name would
        // go without the mark.
        if (n == u"wClave")
            m.Con(Secreto);
        miembros.push_back(std::move(m));
    }
    return miembros;
}

// Shared by BorrarEnvio and EtiquetaEnvio in all three ports; a change here alters both
// operations, and the argument order in their methods must follow it.
const QStringList kEtiqueta = {QStringLiteral("wAlbaran"), QStringLiteral("wReferenciaAlbaran"),
                               QStringLiteral("wUsuario"), QStringLiteral("wClave")};
const QStringList kMasivas = {QStringLiteral("wAlbaranDesde"), QStringLiteral("wAlbaranHasta"),
                              QStringLiteral("wUsuario"), QStringLiteral("wClave")};

Operacion Op(const char *nombre, std::vector<Miembro> parametros, Miembro retorno)
{
    Operacion op;
    op.Nombre = QString::fromLatin1(nombre);
    op.Parametros = std::move(parametros);
    op.Retorno = {std::move(retorno)};
    return op;
}

std::vector<Operacion> OperacionesSoap(const Tipos &t)
{
    const auto resultado = [](const char *op) {
        return QString::fromLatin1(op) + QStringLiteral("Result");
    };
    // Builds the result member from the operation's name: "GrabarEnvio" gives "GrabarEnvioResult".
    // The type comes from t, which must already hold its simple types.
    const auto fragmento = [&](const char *op, const TipoSimple &tipo) {
        return Miembro::DeSimple(resultado(op), tipo).Opcional();
    };
    return {
        // The one result without the optional mark.
        Op("ObtenerFechaHora", {}, Miembro::De(resultado("ObtenerFechaHora"), Clase::FechaHora)),
        Op("GrabarEnvio", Textos(ParametrosGrabarEnvio(), 0),
           fragmento("GrabarEnvio", t.GrabarEnvioResult)),
        Op("BorrarEnvio", Textos(kEtiqueta, 0),
           Miembro::Texto(resultado("BorrarEnvio")).Opcional()),
        Op("EtiquetaEnvio", Textos(kEtiqueta, 0),
           fragmento("EtiquetaEnvio", t.EtiquetaEnvioResult)),
        Op("EtiquetasEnviosMasivas", Textos(kMasivas, 0),
           fragmento("EtiquetasEnviosMasivas", t.EtiquetasEnviosMasivasResult)),
    };
}

// The twins: every parameter a text, as an unqualified accessor of the operation's element;
// the result under "return".
std::vector<Operacion> OperacionesHttp(const Tipos &t)
{
    const auto retorno = [](Miembro m) { return std::move(m.Con(NoCalificado)); };
    // Makes a new member at each call, because Op takes over the one it is given. It serves the
    // three operations whose SOAP result is a fragment type.
    const auto cualquiera = [&] {
        return retorno(Miembro::De(QStringLiteral("return"), Clase::Cualquiera));
    };
    return {
        Op("ObtenerFechaHora", {},
           retorno(Miembro::DeSimple(QStringLiteral("return"), t.dateTime))),
        Op("GrabarEnvio", Textos(ParametrosGrabarEnvio(), NoCalificado), cualquiera()),
        Op("BorrarEnvio", Textos(kEtiqueta, NoCalificado),
           retorno(Miembro::DeSimple(QStringLiteral("return"), t.string_))),
        Op("EtiquetaEnvio", Textos(kEtiqueta, NoCalificado), cualquiera()),
        Op("EtiquetasEnviosMasivas", Textos(kMasivas, NoCalificado), cualquiera()),
    };
}

// Both twins get identical operations and differ in name only. AccionPorDefecto stays at its
// default here, unlike in the SOAP port.
DefPuerto Twin(const char *nombre, const Tipos &t)
{
    return DefPuerto{.Nombre = QString::fromLatin1(nombre),
                     .Espacio = kEspacio,
                     .Codificacion = QStringLiteral("utf-8"),
                     .EstiloPuerto = Estilo::Documento,
                     .Operaciones = OperacionesHttp(t)};
}

} // namespace

const QStringList &ParametrosGrabarEnvio()
{
    // Built once, on the first call; later calls return a reference to the same list.
    static const QStringList nombres = [] {
        QStringList l;
        for (const char *n : kGrabarEnvio)
            l.append(QString::fromLatin1(n));
        return l;
    }();
    return nombres;
}

// Members are initialised in the order the struct declares them, not the order written here. The
// simple types must stay declared before the ports, since OperacionesSoap(*this) and Twin read
// them from the half-built object.
Tipos::Tipos()
    : EtiquetasEnviosMasivasResult(Simple("EtiquetasEnviosMasivasResult", Clase::Fragmento))
    , GrabarEnvioResult(Simple("GrabarEnvioResult", Clase::Fragmento))
    , string_(Simple("string_", Clase::Texto, "string"))
    , EtiquetaEnvioResult(Simple("EtiquetaEnvioResult", Clase::Fragmento))
    , dateTime(Simple("dateTime", Clase::FechaHora))
    , WSIntegracionesLangarriSoap(DefPuerto{.Nombre = QStringLiteral("WSIntegracionesLangarriSoap"),
                                            .Espacio = kEspacio,
                                            .Codificacion = QStringLiteral("utf-8"),
                                            .EstiloPuerto = Estilo::Documento,
                                            .AccionPorDefecto = kEspacioDestino + kNombreOperacion,
                                            .Operaciones = OperacionesSoap(*this)})
    , WSIntegracionesLangarriHttpGet(Twin("WSIntegracionesLangarriHttpGet", *this))
    , WSIntegracionesLangarriHttpPost(Twin("WSIntegracionesLangarriHttpPost", *this))
{}

// The pointers lead into this object, so they are valid only as long as it lives.
std::vector<const TipoSimple *> Tipos::Registrados() const
{
    return {&EtiquetasEnviosMasivasResult, &GrabarEnvioResult, &string_, &EtiquetaEnvioResult,
            &dateTime};
}

const Tipos &TiposLangarri()
{
    // The first call must come after this unit's own static initialisation, because building the
    // tables reads kEtiqueta and kMasivas.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerLANGARRI()
{
    static std::atomic<int> guarda{0};
    // fetch_add returns the count before adding: the first run sees 0 and registers, the second
    // sees 1 and leaves.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposLangarri();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.WSIntegracionesLangarriSoap);
    r.RegistrarPuerto(t.WSIntegracionesLangarriHttpGet);
    r.RegistrarPuerto(t.WSIntegracionesLangarriHttpPost);
}

// Takes the port from TiposLangarri() directly, not from the registry, so the tables exist even if
// RegistrarSerLANGARRI has not run.
WSIntegracionesLangarriSoap::WSIntegracionesLangarriSoap(const QString &espacio,
                                                         AjustesSoap ajustes)
    : m_cliente(TiposLangarri().WSIntegracionesLangarriSoap,
                posicional::ConEspacio(std::move(ajustes), kEspacio, espacio))
{}

QString WSIntegracionesLangarriSoap::Llamar(const QString &operacion, const QStringList &argumentos)
{
    // Position is all that ties a value to its parameter: for BorrarEnvio, item 0 goes to wAlbaran
    // and item 3 to wClave. The number of values is not checked here but passed on as it is.
    QVariantList valores;
    for (const QString &a : argumentos)
        valores.append(a);
    return posicional::Valor(m_cliente, operacion, valores).toString();
}

QDateTime WSIntegracionesLangarriSoap::ObtenerFechaHora()
{
    // Bypasses Llamar, which would turn the result into text. A value that cannot be converted
    // gives an invalid QDateTime.
    return posicional::Valor(m_cliente, QStringLiteral("ObtenerFechaHora"), {}).toDateTime();
}

QString WSIntegracionesLangarriSoap::GrabarEnvio(const QStringList &valores)
{
    return Llamar(QStringLiteral("GrabarEnvio"), valores);
}

QString WSIntegracionesLangarriSoap::BorrarEnvio(const QString &wAlbaran,
                                                 const QString &wReferenciaAlbaran,
                                                 const QString &wUsuario, const QString &wClave)
{
    return Llamar(QStringLiteral("BorrarEnvio"), {wAlbaran, wReferenciaAlbaran, wUsuario, wClave});
}

QString WSIntegracionesLangarriSoap::EtiquetaEnvio(const QString &wAlbaran,
                                                   const QString &wReferenciaAlbaran,
                                                   const QString &wUsuario, const QString &wClave)
{
    return Llamar(QStringLiteral("EtiquetaEnvio"),
                  {wAlbaran, wReferenciaAlbaran, wUsuario, wClave});
}

QString WSIntegracionesLangarriSoap::EtiquetasEnviosMasivas(const QString &wAlbaranDesde,
                                                            const QString &wAlbaranHasta,
                                                            const QString &wUsuario,
                                                            const QString &wClave)
{
    return Llamar(QStringLiteral("EtiquetasEnviosMasivas"),
                  {wAlbaranDesde, wAlbaranHasta, wUsuario, wClave});
}

// Calls on the returned client follow the same parameter order as the SOAP methods, since both
// kinds of port are built from the same lists.
ClienteSoap ClienteHttp(const Puerto &twin, const QString &espacio, AjustesSoap ajustes)
{
    return ClienteSoap(twin, posicional::ConEspacio(std::move(ajustes), kEspacio, espacio));
}

} // namespace soap::langarri
