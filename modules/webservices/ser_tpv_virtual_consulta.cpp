/*
 * Builds the table that describes the query service's single operation and sends calls through it.
 * The registration step and the client share one table, made on first use. A call creates a
 * request from that table, fills in the document and takes the answer's text from the return
 * element.
 */
#include "ser_tpv_virtual_consulta.h"

#include <atomic>
#include <utility>

namespace soap::tpv::consulta {

namespace {

Operacion ConsultaOperaciones()
{
    Operacion op;
    op.Nombre = QStringLiteral("consultaOperaciones");
    // NoCalificado writes the element without a namespace although its parent is in the service's;
    // Secreto makes the client mask the text and refuse plain http.
    op.Parametros = {
        Miembro::Texto(QStringLiteral("cadenaXML")).Con(Anulable | NoCalificado | Secreto)};
    op.Retorno = {Miembro::Texto(QStringLiteral("consultaOperacionesReturn"))
                      .Con(Opcional | Anulable | NoCalificado)};
    return op;
}

} // namespace

Tipos::Tipos()
    : SerClsWSConsulta(DefPuerto{.Nombre = QStringLiteral("SerClsWSConsulta"),
                                 .Espacio = kEspacio,
                                 .Codificacion = QStringLiteral("UTF-8"),
                                 .EstiloPuerto = Estilo::Documento,
                                 .AccionPorDefecto = QStringLiteral("consultaOperaciones"),
                                 .Operaciones = {ConsultaOperaciones()}})
{}

const Tipos &TiposTpvVirtualConsulta()
{
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerTPVVirtualConsulta()
{
    static std::atomic<int> guarda{0};
    // fetch_add returns the old count: the first caller gets 0 and registers, the next gets 1 and
    // leaves.
    if (guarda.fetch_add(1) > 0)
        return;
    RegistroSoap::Global().RegistrarPuerto(TiposTpvVirtualConsulta().SerClsWSConsulta);
}

namespace {

AjustesSoap ConEspacio(const QString &espacio, AjustesSoap ajustes)
{
    // The table knows its namespace only by the role kEspacio; this entry gives the role its URI.
    ajustes.EspaciosServicio.insert(kEspacio, espacio);
    return ajustes;
}

} // namespace

SerClsWSConsulta::SerClsWSConsulta(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposTpvVirtualConsulta().SerClsWSConsulta, ConEspacio(espacio, std::move(ajustes)))
{}

QString SerClsWSConsulta::consultaOperaciones(const QString &cadenaXML) const
{
    const QString operacion = QStringLiteral("consultaOperaciones");
    auto peticion = m_cliente.NuevaPeticion(operacion);
    peticion->Poner(QStringLiteral("cadenaXML"), cadenaXML);
    return m_cliente.Llamar(operacion, *peticion)
        .Cuerpo->Texto(QStringLiteral("consultaOperacionesReturn"));
}

} // namespace soap::tpv::consulta
