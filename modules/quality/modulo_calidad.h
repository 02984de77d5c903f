#pragma once

#include "base/component.h"

#include "base/datetime.h"

#include <QObject>
#include <QString>

class SesionEmpresa;
class TOKTTable;

// The quality data module ("MDCalidad"): the quality parameters of the company (PARACALI) and
// the quality calculations the rest of the suite asks for: the rating of a supplier from the
// inspections of its deliveries, pending inspections of a lot, skip-lot exemption, calibration
// dates of measuring equipment, countable pieces of an operation and the equipment due for
// calibration. Headless: it shows nothing but the framework's messages and prompts. One instance
// for the active company, created by the program's start-up (ModuloSistemaCalidad).
//
// Every statement binds its values on the company connection. A failed statement is never read
// as a figure: it reaches the caller, except where an answer for a failure is stated below (the
// supplier rating, the skip-lot exemption), which warn with the reason. The only row it writes
// is EQUIPO's next calibration date.
//
// Files: modulo_calidad.cpp (the frame and the parameters), proveedores_calidad.cpp (supplier
// rating), inspecciones_calidad.cpp (pending inspections, skip-lot exemption, countable pieces),
// calibraciones_calidad.cpp (calibration dates and equipment due).
class TMDCalidad : public QObject, public plat::Component
{
    Q_OBJECT

public:
    // Works in Sesion (the company's connections, company, user and settings) for its life.
    TMDCalidad(plat::Component *owner, SesionEmpresa &Sesion);
    ~TMDCalidad() override;

    static TMDCalidad *Instancia() { return s_instancia; }

    // === The frame (modulo_calidad.cpp) ==========================================================
    // Configures the module through the framework and opens Parametros on its row (a failure is
    // reported there and leaves the module without parameters). Tag becomes 1 when called
    // without a sender, 0 otherwise.
    void ModuloDatosCreate(QObject *Sender = nullptr);
    // A numeric field of the PARACALI row; 0 when the table has no row. A table that cannot be
    // opened ends the action (plat::SilentAbort, the opening has said why).
    double ParametroNumerico(const QString &Campo) const;

    // === Supplier rating (proveedores_calidad.cpp) ==============================================
    // The supplier's category "A", "B", "C", "D" or "?" from its quality index IQS over the
    // receipts dated from DesdeFecha to HastaFecha (both included). Every receipt line with
    // quantity counts once, at the demerit points (0 best, 100 worst) of its inspection: the
    // line's own inspection when the receipt was inspected line by line (a line without one is
    // perfect), else the receipt's inspections, else every line as perfect. IQS is 101 minus
    // the mean points, a perfect line weighing 1 point: all perfect gives 100. No line at all
    // gives -1. A category is the first level (A, B, C, D of PARACALI) that IQS reaches, a value
    // equal to a level included; "?" below D. A failed statement is warned about and gives IQS
    // -1 and "?".
    QString CategoriaProveedor(int CodigoProveedor, plat::DateTime DesdeFecha,
                               plat::DateTime HastaFecha, double &IQS);

    // === Inspections (inspecciones_calidad.cpp) =================================================
    // Whether a production order that put the lot of the article into stock (an EOF movement)
    // has an inspection of any of its operations ("OF:" order "/" sequence) still "Pendiente".
    // False for an empty code; a failed statement reaches the caller, never "none pending".
    bool TieneInspeccionesPendientes(const QString &CodigoArticulo, const QString &NumeroLote);
    // Whether the next delivery of the article by the supplier under the inspection plan may
    // skip inspection. The run of good inspections ("Terminado" with no defective quantity) since
    // the last bad one counts, plus the plan's initial credit when no bad one exists; inspections
    // not finished neither break nor extend the run. The last level (LNIVINSP by Linea) whose
    // minimum is below the run decides: exempt unless (run + 1) is a multiple of its frequency.
    // False (inspect) without a plan, when no level qualifies, when the deciding level has a
    // frequency below 1 (with a warning naming the level) and when a statement fails (warned).
    bool EsInspeccionExenta(int CodigoProveedor, const QString &CodigoArticulo,
                            const QString &CodigoGama);
    // Whether the operation (order, sequence) has an inspection marked with countable pieces or
    // one of its inspection plans (OORDEN.CodigoGama, one code per line) is marked so in
    // GCNTROL. False for a zero order or sequence; a failed statement reaches the caller.
    bool HayInspeccionConPiezasContables(int NumeroOrden, int NumeroSecuencia);

    // === Calibrations (calibraciones_calidad.cpp) ===============================================
    // The date of the latest calibration of the equipment; 0 when there is none. A failed
    // statement reaches the caller: it is never read as equipment never calibrated.
    plat::DateTime FechaUltimaCalibracion(const QString &CodigoEquipo);
    // Sets EQUIPO.FechaProximaCalibracion: the last calibration plus the equipment's interval in
    // calendar months (31 January + 1 month gives the last day of February), or, without a
    // calibration, the date the user types when asked (asked again while it is not a valid
    // date). Nothing is written for an unknown equipment, a locked date (FechaProxCalBloqueada
    // "SI"), an empty answer (said in a message) or a failed statement (warned).
    void AjustaFechaProximaCalibracion(const QString &CodigoEquipo);
    // The equipment in service (no FechaBaja) whose next calibration, brought forward by its
    // notice days (DiasAntelacion), falls on or before DesdeFecha, earliest first: one line per
    // equipment (lines joined by CR LF), its next date, code and description separated by "|".
    // Empty when none is due; a failed statement reaches the caller.
    QString GetEquiposSinCalibrar(plat::DateTime DesdeFecha);

    // The parameter row (PARACALI), open on its row for the run.
    TOKTTable *Parametros;

private:
    static TMDCalidad *s_instancia;
    SesionEmpresa &m_sesion;
};

// The one instance; throws plat::Error when it does not exist.
TMDCalidad &MDCalidad();
