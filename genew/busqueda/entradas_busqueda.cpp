/*
 * Runs a record search through whichever form is in use and turns the answer into a variant.
 * BuscarDatosPorDefecto stores a default value and calls BuscarDatosConFiltro, which stores the
 * filter and calls BuscarDatos, where the form is chosen. BuscarDatosTabla is a separate path that
 * also moves the table to the chosen record. The steps share the single ParamBuscar object, so its
 * values must be written before the form opens, and a search started inside another would
 * overwrite them.
 */
#include "busqueda/entradas_busqueda.h"

#include "busqueda/busqueda_general.h"
#include "busqueda/enlace_busqueda_clasica.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/utilidades_campos.h"
#include "services/manejadores_estandar.h"
#include "services/teclas_estandar.h"

#include "dataset/field.h"

namespace entradas_busqueda {

// Empties the filter and the columns however the search ends.
struct LimpiezaParametros
{
    ~LimpiezaParametros()
    {
        ParamBuscar().Filtro.clear();
        ParamBuscar().CamposVisibles.clear();
        ParamBuscar().NombreTabla.clear();
    }
};

// A stored preference of -1 means the user has none. With Indice 0 and a preference of 2 the
// result is 2; a preference of 0 counts as a real choice.
int indiceUsuario(const QString &NombreTabla, int Indice)
{
    if (Servicios().DesactivarIndicesPorUsuarioEnBusquedas)
        return Indice;
    const int preferido = DatosConfiguracionUsuario::IndiceBusquedaUsuario(NombreTabla);
    return preferido != -1 ? preferido : Indice;
}

// An empty list still gives a variant that is not null, so callers can tell it from a cancelled
// search.
QVariant lista(const QStringList &Elementos)
{
    QVariantList valores;
    for (const QString &e : Elementos)
        valores.append(e);
    return valores;
}

// The classic form's answer: its lines, each exactly "NULL" an empty text (the classic form
// writes an empty key so).
std::optional<QStringList> busquedaClasica(const QString &NombreTabla, const QString &Dato)
{
    const BusquedaClasica &clasica = EnlaceBusquedaClasica();
    // Calling an empty std::function throws, so without an installed form the search ends as if it
    // had been cancelled.
    if (!clasica)
        return std::nullopt;
    ParametrosBusquedaClasica p;
    p.NombreTabla = NombreTabla;
    p.Filtro = ParamBuscar().Filtro;
    p.CamposVisibles = ParamBuscar().CamposVisibles;
    p.IndiceBusqueda = ParamBuscar().IndiceBusqueda;
    p.DatoABuscar = Dato;
    std::optional<QStringList> lineas = clasica(p);
    if (lineas) {
        for (QString &l : *lineas) {
            if (l == QLatin1String("NULL"))
                l.clear();
        }
    }
    return lineas;
}

} // namespace entradas_busqueda

using namespace entradas_busqueda;

TParamBuscar &ParamBuscar()
{
    static TParamBuscar parametros;
    return parametros;
}

QVariant BuscarDatos(const QString &NombreTabla, int Indice, const QString &Opciones)
{
    if (NombreTabla.trimmed().isEmpty())
        return QVariant();
    LimpiezaParametros limpieza;
    TParamBuscar &p = ParamBuscar();
    p.NombreTabla = DatosNombresTablas::NombreTablaReal(NombreTabla);
    p.IndiceMaestro.clear();
    p.IndiceBusqueda = indiceUsuario(p.NombreTabla, Indice);
    QString dato;
    // "PorDefecto=" marks a value to search for. "PorDefecto=ABC" gives dato "ABC", which the
    // general form receives as ",DatoABuscar=ABC" at the end of its options and the classic one as
    // DatoABuscar.
    if (p.PosicionActual.contains(QLatin1String("PorDefecto=")))
        dato = QString(p.PosicionActual).remove(QStringLiteral("PorDefecto="));
    else
        p.PosicionActual.clear();
    // The default value serves this search only.
    p.PosicionActual.clear();
    p.CamposVisibles = GetValorOpcionDefecto(QStringLiteral("CamposVisibles"), Opciones, QString());
    std::optional<QStringList> elementos;
    if (Servicios().BusquedaClasicaActivada) {
        elementos = busquedaClasica(p.NombreTabla, dato);
    } else {
        QString opciones = Opciones;
        if (!dato.isEmpty())
            opciones += QStringLiteral(",DatoABuscar=") + dato;
        TfGENEBUSG &forma = fGENEBUSG();
        forma.CamposVisibles = p.CamposVisibles;
        elementos = forma.BusquedaGeneral(p.NombreTabla, p.Filtro, opciones);
    }
    return elementos ? lista(*elementos) : QVariant();
}

QVariant BuscarDatosConFiltro(const QString &NombreTabla, int Indice, const QString &Filtro,
                              const QString &Opciones)
{
    // BuscarDatos has no filter argument: it uses what is already in ParamBuscar and does not
    // reset it on entry, so the filter has to be stored first.
    ParamBuscar().Filtro = Filtro;
    ParamBuscar().CamposVisibles =
        GetValorOpcionDefecto(QStringLiteral("CamposVisibles"), Opciones, QString());
    return BuscarDatos(NombreTabla, Indice, Opciones);
}

QVariant BuscarDatosPorDefecto(const QString &NombreTabla, int Indice, const QString &Filtro,
                               const QString &PorDefecto, const QString &Opciones)
{
    ParamBuscar().PosicionActual = QStringLiteral("PorDefecto=") + PorDefecto;
    return BuscarDatosConFiltro(NombreTabla, Indice, Filtro, Opciones);
}

QVariant BuscarDatosTabla(TOKTTable &Tabla, int Indice, const QString &Opciones)
{
    LimpiezaParametros limpieza;
    TParamBuscar &p = ParamBuscar();
    p.NombreTabla = Tabla.TableName();
    p.IndiceBusqueda = indiceUsuario(p.NombreTabla, Indice);
    // A closed or empty table has no current key. The position is stored without the "PorDefecto="
    // mark, by which BuscarDatos tells a default value from a leftover position.
    p.PosicionActual = Tabla.Active() && !Tabla.IsEmpty()
                           ? DatosPosicionesTabla::PosicionActual(Tabla)
                           : QString();
    p.PosicionActual.chop(1);
    std::optional<QStringList> elementos;
    const bool general = !Servicios().BusquedaClasicaActivada;
    if (general) {
        TfGENEBUSG &forma = fGENEBUSG();
        forma.CamposVisibles.clear();
        elementos = forma.BusquedaGeneral(Tabla.TableName(), QString(), Opciones);
    } else {
        elementos = busquedaClasica(Tabla.TableName(), p.PosicionActual);
    }
    if (!elementos)
        return QVariant();
    // With several rows chosen each element is a whole joined key, not one key column, so there is
    // no single record to move to.
    if (general && Opciones.contains(QLatin1String("Multiseleccion"), Qt::CaseInsensitive))
        return lista(*elementos);
    QStringList clave = *elementos;
    if (Tabla.MasterSource() && !clave.isEmpty())
        clave.removeLast();
    if (!clave.isEmpty() && clave.size() <= Tabla.FieldCount()) {
        // The field is looked up by the key's length, so the key columns must be the table's first
        // fields. With three values left, Fields(2) is examined; if it is a time field, FindKey
        // gets only the first two values.
        const plat::Field *campo = Tabla.Fields(int(clave.size()) - 1);
        if (campo && DatosUtilidadesCampos::EsCampoHora(*campo))
            clave.removeLast();
    }
    QVariantList valores;
    for (const QString &v : std::as_const(clave))
        valores.append(v);
    // An empty key and an exception from FindKey both count as not found and lead to the same
    // warning.
    bool encontrado = false;
    try {
        encontrado = !valores.isEmpty() && Tabla.FindKey(valores);
    } catch (const std::exception &) {
        encontrado = false;
    }
    if (!encontrado)
        MensajeAviso(QStringLiteral("¡No ha sido posible encontrar el dato solicitado!"));
    return lista(*elementos);
}

std::optional<int> BuscarEmpresa(const QString &Filtro)
{
    const QVariant resultado =
        BuscarDatosConFiltro(QStringLiteral("EMPRESA"), 0, Filtro, QString());
    if (resultado.isNull())
        return std::nullopt;
    // The int maximum is passed as the limit because the code is narrowed to int below.
    const std::optional<qint64> codigo =
        CodigoEnteroSQL(VariantATexto(resultado).trimmed(), std::numeric_limits<int>::max());
    if (!codigo)
        return std::nullopt;
    return int(*codigo);
}

void InstalarBusquedaGeneral()
{
    HerramientasManejadores().BuscarDatos = [](const QString &NombreTabla,
                                               const QString &Opciones) {
        // The hook carries no index, so 0 is passed and the user's preference can still replace
        // it.
        return BuscarDatos(NombreTabla, 0, Opciones);
    };
    HerramientasTeclas().BusquedaDobleClic = [](QWidget &Control) {
        ManejadoresEstandar::OnDblClick(Control);
    };
}
