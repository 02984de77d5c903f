#pragma once

#include "base/component.h"
#include "base/datetime.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class SesionEmpresa;
class TOKTTable;

// The production data module ("MDProduccion"): the production parameters (PARAPROD) and the
// production work reports (PARTE). A report says that an operator, or an outside supplier
// (operator 0), worked on one operation of a work order (a row of OORDEN), from when to when,
// with which times, good, defective and recoverable pieces and degree of progress. The module
// answers questions about an order operation, posts reports into the operation, the bonus
// record, the materials and the stock, writes default reports and works out unit costs.
// Headless: it shows nothing but the framework's messages and questions. One instance for the
// active company, created by the program's start-up (ModuloSistemaProduccion) after the
// warehouse module, whose movements it records.
//
// Every statement binds its values on the company connection. Yes/no parameters are "SI"/"NO".
class TMDProduccion : public QObject, public plat::Component
{
    Q_OBJECT

public:
    // Works in Sesion (the company's connections, company, user and settings) for its life.
    TMDProduccion(plat::Component *owner, SesionEmpresa &Sesion);
    ~TMDProduccion() override;

    static TMDProduccion *Instancia() { return s_instancia; }

    // === The frame (modulo_produccion.cpp) =======================================================
    // Configures the module through the framework and opens Parametros on its one row (a
    // failure leaves it closed and the module created).
    void ModuloDatosCreate();
    // Whether the extension list names the method (between colons, whole name). The list is
    // empty in this program: every hooked method does its own work.
    bool TieneExtension(const QString &Metodo) const;
    // A field of the one PARAPROD row as text ("" when the table has no row or no such field).
    // Read afresh from the open table, so a change made by another program shows after
    // RefrescarParametros. A table that cannot be opened ends the action (plat::SilentAbort,
    // the opening has said why), as it does for RefrescarParametros.
    QString ParametroProduccion(const QString &Campo) const;
    // A "SI"/"NO" parameter of PARAPROD is "SI".
    bool ParametroActivo(const QString &Campo) const;
    // Reads the parameter row again.
    void RefrescarParametros();

    // === Situation of an order operation (situacion_produccion.cpp) ==============================
    // The situation of an order operation from its reports: one element per name of Campos (a
    // list separated by ";"), an invalid QVariant where the name is unknown. Sequence 0 is the
    // highest sequence that makes the order's own article. Fecha, when valid and above 0, limits
    // the reports to those dated on or before it.
    QVariantList SituacionOperacionVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos,
                                       plat::DateTime Fecha);
    // The highest GradoAvance of the operation's reports; "0" when none or order 0.
    QString GradoAvanceOperacion(int NumeroOrden, int NumeroSecuencia);
    // No later sequence of the order makes the same component (false for order 0).
    bool EsUltimaOperacionComponente(int NumeroOrden, int NumeroSecuencia);
    // The version of a component in an order; empty without version control.
    QString VersionComponenteOrden(int NumeroOrden, const QString &CodigoComponente);
    // The warehouse of an order's stock movements; empty without warehouse control.
    QString CodigoAlmacenOrden(int NumeroOrden);

    // === Posting a work report (actualizacion_partes.cpp, materiales_partes.cpp) =================
    // Posts the report with key (CodigoOperario, Fecha, Hora, NumeroParte): completes it from
    // its operation, writes its bonus record, consumes its materials, books its finished and
    // defective pieces into stock, reprices the order's entries when the parameters ask for it
    // and writes and posts the next operation's report where the operation asks for one. True
    // when posted; a failure throws plat::Error with the reason. Inside a transaction of the
    // caller's (a transfer that stores the report and posts it as one step) it writes in that
    // transaction and leaves its end, commit or rollback, to the caller; its questions are then
    // asked with that transaction open.
    bool ActualizarParte(int CodigoOperario, int NumeroParte, plat::DateTime Fecha,
                         plat::DateTime Hora);

    // === Default reports (partes_defecto.cpp) ====================================================
    // Writes and posts a report of an order operation from its planned data. Modo is "Iniciar
    // Operacion", "Finalizar Operacion" or "Finalizar Operacion con Datos Standard". True when
    // written and posted or when there was nothing to write; false after a failure, which it
    // has shown as a warning.
    bool GenerarPartePorDefecto(int CodigoOperario, int NumeroOrden, int NumeroSecuencia,
                                plat::DateTime Fecha, plat::DateTime Hora,
                                plat::DateTime FechaFinal, plat::DateTime HoraFinal,
                                const QString &Modo);

    // === Unit cost and repricing of fabrication entries (costes_produccion.cpp) ==================
    // The cost of one piece made up to an operation of an order, split into internal work,
    // external work and materials per piece. Fecha invalid or 0: no date limit.
    double CalculaPrecioCosteUnitarioDesglosado(int NumeroOrden, int NumeroSecuencia,
                                                double &CosteInterno, double &CosteExterno,
                                                double &CosteMateriales, plat::DateTime Fecha);
    double CalculaPrecioCosteUnitario(int NumeroOrden, int NumeroSecuencia, plat::DateTime Fecha);
    // Gives every fabrication entry (EOF, EDF) of a component of an order the current unit cost
    // and has the stock rebuilt after each. True when every entry was repriced.
    bool RecalculaEntradas(int NumeroOrden, const QString &CodigoArticulo);
    // RecalculaEntradas for every component of the order with an entry at or after the moment.
    bool RecalculaEntradasPosteriores(int NumeroOrden, plat::DateTime Fecha, plat::DateTime Hora);

    TOKTTable *Parametros;

private:
    static TMDProduccion *s_instancia;
    QString ListaExtensiones;
    SesionEmpresa &m_sesion;
};

// The one instance; throws plat::Error when it does not exist.
TMDProduccion &MDProduccion();
