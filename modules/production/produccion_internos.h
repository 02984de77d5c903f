#pragma once

// What the posting of a work report shares between its files (actualizacion_partes.cpp and
// materiales_partes.cpp): the company connection, bound date values, and the plan of a posting
// worked out before anything is written.
#include "modulo_produccion.h"

#include "base/datetime.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace plat::sql {
class Connection;
}

namespace produccion {

// A date-time as a bound value.
inline QVariant valorFecha(plat::DateTime Fecha)
{
    return QVariant::fromValue(Fecha);
}
// A stored date-time; 0 for NULL.
plat::DateTime fechaDe(const QVariant &Valor);
// A stored value as a number: 0 for NULL and for what is not a number.
inline double numeroDe(const QVariant &Valor)
{
    bool ok = false;
    const double n = Valor.isNull() ? 0 : Valor.toDouble(&ok);
    return ok ? n : 0;
}
// A number as the locale writes it ("2,5"), as the list editor shows and reads it back.
QString textoNumero(double Valor);

// The operation row of a report (OORDEN joined with its ORDEN).
struct Operacion
{
    bool Existe = false;
    int NumeroOrden = 0;
    int NumeroSecuencia = 0;
    QString CodigoComponente;
    int NumeroOperacion = 0;
    QString CodigoProceso;
    double TiempoPreparacionPrev = 0;
    double TiempoEjecucionPrev = 0;
    QString UnidadTiempo;
    QString OperacionCronometrada;
    QString OperacionPERT;
    int CodigoCliente = 0;
    QStringList LotesReservados; // lines "article;batch"
};

// One material line to issue: proposed, confirmed by the operator, then written.
struct LineaMaterial
{
    QString CodigoArticulo;
    QString Descripcion;
    QString Tipo;
    double Cantidad = 0;
    double Precio = 0;
    QString Version;
    QString NumeroLote;
    plat::DateTime FechaCaducidad;
};

// A work report's values as the posting reads and writes them.
struct DatosParte
{
    int CodigoOperario = 0;
    plat::DateTime Fecha;
    plat::DateTime Hora;
    int NumeroParte = 0;
    int NumeroOrden = 0;
    int NumeroSecuencia = 0;
    QString CodigoProceso;
    double CantidadTerminada = 0;
    double TiempoPreparacion = 0;
    double TiempoEjecucion = 0;
    QString GradoAvance;
    double CantidadDefectuosas = 0;
    int NumeroMovimientoEntrada = 0;
    QString NumeroMovimientoSalida;
    QString CodigoComponente;
    int NumeroOperacion = 0;
    int NumeroMovimientoDefect = 0;
    double CantidadRecuperable = 0;
    QString PiezasContables;
    int NumeroInformeInspeccion = 0;
    double Importe = 0;
    int CodigoIncidencia = 0;
    double Tarifa = 0;
    plat::DateTime FechaFinal;
    plat::DateTime HoraFinal;
    double TiempoOperario = 0;
    double TarifaOperario = 0;
};

// The stock changes the plan makes before they are written, per article and batch (key
// "article|batch"): what reversing the report's earlier issues gives back and what the lines
// proposed so far take. The batch proposals read the stored stock plus this.
using AjustesLote = QHash<QString, double>;

// The material step of one report, worked out before the write: the earlier issues to reverse
// and the lines to issue, automatic ones and the operator's confirmed manual ones.
struct PlanMateriales
{
    bool Consume = false;                // the report's pieces count: reverse and issue
    std::vector<int> MovimientosPrevios; // the report's earlier issues, reversed first
    std::vector<LineaMaterial> Lineas;
    QString Ubicacion; // the entry location of the operation's process centre
};

// Works out the materials step of a report: its earlier issues, the automatic lines and the
// manual lines (asking what must be asked: a missing batch, a manual quantity, the confirmation
// list). Reads only. Throws plat::Error with the step's message.
PlanMateriales planificarMateriales(TMDProduccion &Modulo, const DatosParte &Parte,
                                    const Operacion &Op, const QString &Almacen,
                                    AjustesLote &Ajustes);
// Writes the plan inside the caller's transaction: deletes the earlier issues and their PARTMAT
// rows, issues each line (a movement and a PARTMAT row) and gives the report's new list of
// issue movements. Throws plat::Error with the step's message.
QString escribirMateriales(TMDProduccion &Modulo, const DatosParte &Parte, const Operacion &Op,
                           const QString &Almacen, const PlanMateriales &Plan);

// Warns that the unit cost worked out for pieces of an order that were made is 0: they enter
// stock at price 0, which is said rather than written silently.
void avisarCosteCero(int NumeroOrden, const QString &CodigoArticulo, double Piezas);

// Bounded retries of a numbered insert that clashes with another station's.
inline constexpr int kIntentosNumeracion = 100;

} // namespace produccion
