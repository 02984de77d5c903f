/*
 * Describes one SOAP port type as tables and calls its operations by position. TiposSending builds
 * the tables on first use and keeps that single instance, which both the global registry and each
 * client refer to. A client joins the tables to the caller's settings and namespace URI. Llamar
 * then matches its texts to the operation's parameters purely by their order, so the order in the
 * tables is a contract with callers.
 */
#include "ser_sending.h"

#include "ser_nacex_asm_llamada.h"

#include <atomic>
#include <initializer_list>

namespace soap::sending {

namespace {

// Builds one row of the table: the list's order becomes the order of the child elements and of the
// texts given to Llamar. `Op("estado_expedicion", {"cliente", "expedicion"})` takes two texts, the
// client first.
Operacion Op(const char *nombre, std::initializer_list<const char *> parametros)
{
    Operacion op;
    op.Nombre = QString::fromLatin1(nombre);
    for (const char *p : parametros)
        op.Parametros.push_back(Miembro::Texto(QString::fromLatin1(p)).Con(NoCalificado));
    // Opcional lets an answer without "return" be read as an empty text instead of being an error.
    op.Retorno = {Miembro::Texto(QStringLiteral("return")).Con(Opcional | NoCalificado)};
    return op;
}

// The port type's operations, in the order of its interface. Every one begins with `cliente`
// but `consignatariosPudoCodigoPostal` (none) and `valijasCliente` (third).
std::vector<Operacion> Operaciones()
{
    // Reordering the names inside a row silently puts callers' texts under other elements, as
    // nothing checks names at the call. The test holds its own copy of these rows and the total,
    // so change both together.
    return {
        Op("expediciones_documentadas_fecha", {"cliente", "fecha", "param1"}),
        Op("consignatariosPudoCodigoPostal", {"codp_codigo", "pais_codigo"}),
        Op("estado_expedicion", {"cliente", "expedicion"}),
        Op("incidencias_expediciones", {"cliente", "fecha", "param1"}),
        Op("incidencias_expedicion", {"cliente", "expedicion"}),
        Op("entrada_expediciones", {"cliente", "fichero", "formato", "param1"}),
        Op("etiquetarExpedicionZPL", {"cliente", "expedicion"}),
        Op("etiquetarDevolucionZPL", {"cliente", "expedicion"}),
        Op("etiquetarExpedicionPDF", {"cliente", "expedicion", "usuario", "param1"}),
        Op("etiquetarRecogidaPDF", {"cliente", "recogida", "usuario", "param1"}),
        Op("cancelarExpedicion", {"cliente", "expedicion", "param1"}),
        Op("entradaRecogidas", {"cliente", "fichero", "formato", "param1"}),
        Op("expedicionesEntregadas", {"cliente", "fechaDesde", "fechaHasta", "param1"}),
        Op("expedicionesEntregadasBulto", {"cliente", "fechaDesde", "fechaHasta", "param1"}),
        Op("incidenciasPendientes", {"cliente", "fechaDesde", "fechaHasta", "param1"}),
        Op("modificarCampoExpedicion", {"cliente", "expedicion", "campo", "valor", "param1"}),
        Op("codigoPostal", {"cliente", "cp", "pais", "param1"}),
        Op("entrada_expediciones_agrupadas", {"cliente", "fichero", "formato", "param1"}),
        Op("entradaReferencias",
           {"cliente", "expedicion", "numeroBulto", "tipo", "referencia", "referencia2", "param1"}),
        Op("entradaReferenciasMultiples", {"cliente", "fichero", "param1"}),
        Op("referenciasExpedicion", {"cliente", "expedicion", "param1"}),
        Op("estadoRecogida", {"cliente", "recogida", "param1"}),
        Op("recogidasFecha", {"cliente", "fecha", "param1"}),
        Op("valijasCliente",
           {"param1", "fecha", "cliente", "usuario", "codigoCliente", "grupoCliente"}),
        Op("etiquetarBultoZPL", {"cliente", "bulto"}),
        Op("edicion_expediciones", {"cliente", "fichero", "formato", "param1"}),
        Op("entradaExpedicionesAlereti",
           {"cliente", "fichero", "formato", "param1", "tipoOrdenacion"}),
        Op("entrada_expedicionesB64", {"cliente", "fichero", "formato", "param1"}),
        Op("estadoRecogidas",
           {"cliente", "fechaEventoDesde", "fechaEventoHasta", "tipos", "recogida", "param1"}),
        Op("confirmarExpediciones", {"cliente", "fechaDesde", "fechaHasta", "mail", "param1"}),
        Op("datosBultos", {"cliente", "fecha", "param1"}),
        Op("cancelarRecogida", {"cliente", "recogida", "param1"}),
    };
}

} // namespace

// Espacio holds the role kEspacio, not a URI: each client supplies the real URI, so one table
// serves clients with different ones.
Tipos::Tipos()
    : WS_clientes(DefPuerto{.Nombre = QStringLiteral("WS_clientes"),
                            .Espacio = kEspacio,
                            .Codificacion = QStringLiteral("UTF-8"),
                            .EstiloPuerto = Estilo::Documento,
                            .Operaciones = Operaciones()})
{}

const Tipos &TiposSending()
{
    // A function-local static is built once even when threads race to it, and its address stays
    // the same for the whole run.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerSENDING()
{
    // fetch_add returns the count before adding: the first run gets 0 and registers, later ones
    // get 1, 2 and so on and return.
    static std::atomic<int> guarda{0};
    if (guarda.fetch_add(1) > 0)
        return;
    RegistroSoap::Global().RegistrarPuerto(TiposSending().WS_clientes);
}

// Takes the tables straight from TiposSending, not from the registry, and ties the role kEspacio
// to the caller's URI before the settings reach the client.
WS_clientes::WS_clientes(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposSending().WS_clientes,
                posicional::ConEspacio(std::move(ajustes), kEspacio, espacio))
{}

QString WS_clientes::Llamar(const QString &operacion, const QStringList &argumentos)
{
    // Keeps the order of the texts. Their number is not checked here: a wrong one comes out of
    // posicional::Valor as ErrorSoap.
    QVariantList valores;
    for (const QString &a : argumentos)
        valores.append(a);
    return posicional::Valor(m_cliente, operacion, valores).toString();
}

} // namespace soap::sending
