// The manufacturing data module's read-only viewers of an order: work reports, purchase-order
// lines, material reports and delivery-note lines, each in a new detail viewer shown modally.
#include "common/servicios_aplicacion.h"
#include "modulo_fabricacion.h"
#include "modulo_fabricacion_consultas.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/nombres_tablas.h"
#include "dialogs/visor_detalle.h"

#include "base/errors.h"

#include <memory>

namespace modulo_fabricacion_visores {

// Holds pointers only and owns no text; the viewers fill it with string literals, which outlive
// any use. The header may carry accents and is read as UTF-8, the field name as Latin-1.
struct Columna
{
    const char *Titulo; // UTF-8
    const char *Campo;
    int Ancho;
};

// A new viewer with its caption and, in place of its design columns, these.
std::unique_ptr<TfGENEVDET> nuevoVisor(plat::Component *Propietario, const QString &Titulo,
                                       std::initializer_list<Columna> Columnas)
{
    // The caller owns the viewer through the returned pointer, so it is destroyed when the method
    // that asked for it ends, whether it was shown or not.
    auto visor = std::make_unique<TfGENEVDET>(Propietario, FormularioPrincipal());
    visor->setWindowTitle(Titulo);
    // The grid stays without a data source while its columns are replaced. It is connected again
    // by abrirTabla, or by VerAlbaranesOrden itself.
    visor->DBGrid1->SetDataSource(nullptr);
    visor->DBGrid1->Columns().Clear();
    // The list may be empty: VerDetallePartes passes none and adds its columns afterwards, because
    // its first one depends on the unit.
    for (const Columna &columna : Columnas) {
        visor->AgregarColumna(QString::fromUtf8(columna.Titulo), QString::fromLatin1(columna.Campo),
                              columna.Ancho);
    }
    return visor;
}

// Points the viewer's table at Tabla ordered by its index Indice and restricted to the key
// range Desde-Hasta; false when the table does not open (the opening has told why).
bool abrirTabla(TfGENEVDET &Visor, const char *Tabla, const char *Indice, const QVariantList &Desde,
                const QVariantList &Hasta)
{
    // The order of the steps matters: the table is closed before its name changes, opened before
    // IndexNameReal looks for the index in it, and given its index before the range, whose values
    // follow the fields of that index.
    TOKTTable &tabla = *Visor.TablaDetalle;
    tabla.Close();
    tabla.SetTableName(DatosNombresTablas::NombreTablaReal(QString::fromLatin1(Tabla)));
    // On failure the grid is still disconnected; the callers then skip MostrarModal and the viewer
    // goes away unseen.
    if (!Aplicacion().AperturaTablaOK(tabla))
        return false;
    Visor.DataSource1->SetDataSet(&tabla);
    Visor.DBGrid1->SetDataSource(Visor.DataSource1);
    tabla.SetIndexName(DatosNombresTablas::IndexNameReal(tabla, QString::fromLatin1(Indice)));
    tabla.SetRange(Desde, Hasta);
    return true;
}

// The range of an order, or of one of its units.
std::pair<QVariantList, QVariantList> rangoOrden(int NumeroOrden, const QString &Unidad)
{
    // One value covers all units of the order and two values a single unit: {5001} against {5001,
    // "A1"}. Both ends are equal, so an index used with this range has to begin with the order,
    // followed by the unit.
    if (Unidad.isEmpty())
        return {{NumeroOrden}, {NumeroOrden}};
    return {{NumeroOrden, Unidad}, {NumeroOrden, Unidad}};
}

} // namespace modulo_fabricacion_visores

void TMDFabricacion::VerDetallePartes(int NumeroOrden, const QString &Unidad)
{
    namespace mv = modulo_fabricacion_visores;
    QString titulo =
        QStringLiteral("Detalle de Partes de Trabajo de la Orden: ") + QString::number(NumeroOrden);
    if (!Unidad.isEmpty())
        titulo += QStringLiteral(" Unidad: ") + Unidad;
    // Created without columns so that the unit, when it is needed, comes before the operator.
    std::unique_ptr<TfGENEVDET> visor = mv::nuevoVisor(this, titulo, {});
    // The unit column appears only for a whole order. With one unit asked for, it would repeat in
    // each row what the title already says.
    if (Unidad.isEmpty())
        visor->AgregarColumna(QStringLiteral("Unidad"), QStringLiteral("Unidad"), 40);
    for (const mv::Columna &columna :
         {mv::Columna{"Operario", "CodigoOperario", 45}, mv::Columna{"Fecha", "Fecha", 62},
          mv::Columna{"Hora", "Hora", 48}, mv::Columna{"C.Proceso", "CodigoProceso", 67},
          mv::Columna{"C.Operación", "CodigoOperacion", 67}, mv::Columna{"Tiempo", "Tiempo", 64}}) {
        visor->AgregarColumna(QString::fromUtf8(columna.Titulo), QString::fromLatin1(columna.Campo),
                              columna.Ancho);
    }
    const auto [desde, hasta] = mv::rangoOrden(NumeroOrden, Unidad);
    if (mv::abrirTabla(*visor, "PARTEF", "Clave2", desde, hasta))
        visor->MostrarModal();
}

void TMDFabricacion::VerDetallePedidos(int NumeroOrden, const QString &Unidad,
                                       const QString &TipoUnidad)
{
    namespace mv = modulo_fabricacion_visores;
    QString titulo =
        QStringLiteral("Detalle de Pedidos de la Orden: ") + QString::number(NumeroOrden);
    if (!Unidad.isEmpty())
        titulo += QStringLiteral(" Unidad: ") + Unidad;
    std::unique_ptr<TfGENEVDET> visor = mv::nuevoVisor(this, titulo,
                                                       {{"N.Pedido", "NumeroPedido", 60},
                                                        {"Línea", "Linea", 32},
                                                        {"Fecha", "Fecha", 62},
                                                        {"C.Artículo", "CodigoArticulo", 76},
                                                        {"Descripción", "Descripcion", 156},
                                                        {"F.Entrega", "FechaEntrega", 62},
                                                        {"Cantidad", "Cantidad", 50},
                                                        {"Estado", "Estado", 56}});
    // Any TipoUnidad other than "COM" is looked up as external. The text follows the same pattern
    // that destino writes in the units file, but without SQL quoting, because it is a value of a
    // key range and not part of a statement.
    const QString prefijo =
        (TipoUnidad == QLatin1String("COM") ? QStringLiteral("UC:") : QStringLiteral("UE:")) +
        QString::number(NumeroOrden) + u'/';
    // Without a unit, every destination of the order's units of that kind: "UE:5001/" up to
    // "UE:5001/z".
    const QString desde = prefijo + Unidad;
    // With a unit both ends are the same text, so only its own destination is shown, for instance
    // UE:5001/A1. The slash in the prefix keeps the lines of order 50010 out of the range of order
    // 5001.
    const QString hasta = Unidad.isEmpty() ? prefijo + u'z' : desde;
    if (mv::abrirTabla(*visor, "LPEDIDOC", "Clave6", {desde}, {hasta}))
        visor->MostrarModal();
}

void TMDFabricacion::VerDetallePartesMateriales(int NumeroOrden, const QString &Unidad,
                                                const QString &TipoUnidad)
{
    namespace mv = modulo_fabricacion_visores;
    Q_UNUSED(TipoUnidad)
    QString titulo = QStringLiteral("Detalle de Partes de Materiales de la Orden: ") +
                     QString::number(NumeroOrden);
    if (!Unidad.isEmpty())
        titulo += QStringLiteral(" Unidad: ") + Unidad;
    // The columns are added in three steps because the optional unit goes second, between the
    // report number and the article.
    std::unique_ptr<TfGENEVDET> visor =
        mv::nuevoVisor(this, titulo, {{"N.Parte", "NumeroParte", 64}});
    if (Unidad.isEmpty())
        visor->AgregarColumna(QStringLiteral("Unidad"), QStringLiteral("Unidad"), 40);
    for (const mv::Columna &columna :
         {mv::Columna{"Artículo", "CodigoArticulo", 100},
          mv::Columna{"Descripción", "Descripcion", 180}, mv::Columna{"Fecha", "Fecha", 62},
          mv::Columna{"Cantidad", "Cantidad", 64}}) {
        visor->AgregarColumna(QString::fromUtf8(columna.Titulo), QString::fromLatin1(columna.Campo),
                              columna.Ancho);
    }
    // The same range as for the work reports, here on the material reports and their own "Clave2"
    // index.
    const auto [desde, hasta] = mv::rangoOrden(NumeroOrden, Unidad);
    if (mv::abrirTabla(*visor, "PARTMATF", "Clave2", desde, hasta))
        visor->MostrarModal();
}

void TMDFabricacion::VerAlbaranesOrden(int NumeroOrden, const QString &ListaAlbaranes)
{
    namespace mv = modulo_fabricacion_visores;
    // The field names must match the columns selected below. Fecha is the only one that comes from
    // the delivery-note header, ALBARAN; the others belong to the line.
    std::unique_ptr<TfGENEVDET> visor = mv::nuevoVisor(
        this, QStringLiteral("Detalle de Albaranes de la Orden: ") + QString::number(NumeroOrden),
        {{"N.Albarán", "NumeroAlbaran", 53},
         {"Línea", "Linea", 33},
         {"Fecha", "Fecha", 57},
         {"AL", "CodigoAlmacenSalida", 17},
         {"Descripción", "Descripcion", 150},
         {"Cantidad", "Cantidad", 47},
         {"Precio", "Precio", 57},
         {"Importe", "Importe", 60},
         {"Lote", "NumeroLote", 77},
         {"N.Factura", "NumeroFactura", 51},
         {"Versión", "Version", 40}});
    // Only lines of two whole numbers become conditions: the list comes from a text people
    // write, and nothing else of it may reach the statement.
    QStringList grupos;
    for (const auto &[albaran, linea] : modulo_fabricacion::lineasAlbaran(ListaAlbaranes)) {
        grupos.append(QStringLiteral("(T1.NumeroAlbaran = ") + QString::number(albaran) +
                      QStringLiteral(" AND T1.Linea = ") + QString::number(linea) + u')');
    }
    // Without groups the WHERE would have nothing after it and the statement would be invalid, so
    // the query is neither filled in nor opened.
    if (!grupos.isEmpty()) {
        TOKTQuery &consulta = *visor->QueryDetalle;
        consulta.Close();
        consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
        // The outer join keeps a line whose header is not in ALBARAN; it is shown with an empty
        // date.
        consulta.SetSQL(
            QStringLiteral("SELECT T1.NumeroAlbaran, T1.Linea, T2.Fecha, T1.CodigoAlmacenSalida, "
                           "T1.Descripcion, T1.Cantidad, T1.Precio, T1.Importe, T1.NumeroLote, "
                           "T1.NumeroFactura, T1.Version FROM LALBARAN T1 LEFT OUTER JOIN "
                           "ALBARAN T2 ON T1.NumeroAlbaran = T2.NumeroAlbaran WHERE ") +
            grupos.join(QStringLiteral(" OR ")));
        try {
            // A database error ends in a warning and the viewer is destroyed without being shown.
            // Exceptions of other types pass on to the caller.
            consulta.Open();
        } catch (const plat::DatabaseError &) {
            MensajeAviso(QStringLiteral("¡Imposible ejecutar la sentencia SQL!"));
            return;
        }
    }
    // With no line to show, the closed query: an empty viewer.
    visor->DataSource1->SetDataSet(visor->QueryDetalle);
    // Connected only now, after the query has opened or has been left closed on purpose, so a
    // failed statement never reaches the grid.
    visor->DBGrid1->SetDataSource(visor->DataSource1);
    // The query belongs to the viewer, which lives until this method ends; the modal call keeps
    // both alive while the user looks at the lines.
    visor->MostrarModal();
}
