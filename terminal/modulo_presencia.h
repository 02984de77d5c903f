#pragma once

#include "base/component.h"
#include "base/datetime.h"
#include "base/errors.h"
#include "expresiones_contadores.h"
#include "presencia_calculo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariant>

class SesionEmpresa;
class TOKTQuery;
class TOKTTable;
class TSerial;
namespace plat {
class DataSet;
}

// The attendance data module: the site's attendance parameters (PARAPRES) and the tables through
// which the terminal and the attendance routines read and write marks, readings, schedules and
// work reports. One instance, MDPresencia, created by the main frame for the active company and
// freed with it.
//
// Life: the constructor runs ModuloDatosCreate, which opens PARAPRES and leaves it open on its
// row for the run; the destructor runs MDPresenciaDestroy. A PARAPRES that cannot be opened does
// not stop the creation (the module exists, the program goes on): the failure is said once, and
// every later action that needs the parameters asks ParametrosOK, which tries again and, when it
// still cannot, says so and answers false so that the action ends there.
//
// Files: modulo_presencia.cpp (components, life cycle, parameters), modulo_presencia_calendario.cpp
// (schedules of a day, shift hours, scheduled time between two instants, break time),
// modulo_presencia_traspaso.cpp (marks into work reports, the schedule of an exit),
// modulo_presencia_produccion.cpp (marks into production reports and bonus records),
// terminales_fichaje_enlace.cpp (the clocking terminals' line and the collection of their
// readings into LECTURA), terminales_fichaje_traspaso.cpp (readings into marks),
// modulo_presencia_horas.cpp (an operator's day), modulo_presencia_contadores.cpp (counters),
// modulo_presencia_estadisticas.cpp (incidence hours and their yearly statistics).
class TMDPresencia : public QObject, public plat::Component
{
    Q_OBJECT

public:
    // Works in Sesion (the company's connections, company, user and settings) for its life.
    TMDPresencia(plat::Component *owner, SesionEmpresa &Sesion);
    ~TMDPresencia() override;

    static TMDPresencia *Instancia() { return s_instancia; }

    // --- Life cycle and parameters (modulo_presencia.cpp) ---------------------------------------
    // Configures the module through the framework and opens Parametros; CalculoInicializado
    // becomes false. Never throws: a PARAPRES that cannot be opened is reported and left closed.
    void ModuloDatosCreate();
    // The end of the module (the terminal link, when there is one, is closed here).
    void MDPresenciaDestroy();
    // Parametros is open on its row as the database holds it now: read again (opened when it
    // was not). When it cannot be, the user is told
    // "¡No es posible leer los parámetros de presencia (tabla PARAPRES)!" and the answer is false;
    // the caller ends its action.
    bool ParametrosOK();
    // The value of a PARAPRES column in the current row (Null when the table is empty or the
    // column does not exist). The row is read again (ParametrosOK) when it was read more than
    // VigenciaParametrosMs ago, or when Parametros is closed: a parameter another station
    // changes is seen within that time, and at once after ParametrosOK or an opening of
    // Parametros. When PARAPRES cannot be read, ParametrosOK's message is shown and
    // plat::SilentAbort ends the action.
    QVariant Parametro(const QString &Campo);
    // How long the row ParametrosOK read serves Parametro (0: every call reads it again).
    qint64 VigenciaParametrosMs = 30000;
    // Every operator counts as present at any date and time.
    bool OperarioPresente(int CodigoOperario, plat::DateTime Fecha, plat::DateTime Hora) const;

    // --- Schedules and calendar time (modulo_presencia_calendario.cpp) --------------------------
    // Times of day are fractions of a day (0 the midnight that starts it, 1 the one that ends it).
    // Numbers of schedules are HORARIO.Numero; 0 is "no schedule".
    //
    // The schedule of an operator on Fecha for a day whose first and last presence marks were
    // at the given times (both 0: the day's default schedule). The operator's own schedule for
    // the date (CALENOPE) before his calendar's (CALENDAR); an automatic schedule picks, among
    // the schedules of its Agrupacion, the one that overlaps the marks most (less than 12 hours).
    // A marks' span that crosses midnight belongs to the next day when ImputarNocturnasDiaSalida
    // is "SI". Throws plat::ConversionError for an Agrupacion element that is not a whole number.
    int CalculaNumeroHorario(int CodigoOperario, plat::DateTime Fecha,
                             plat::DateTime HoraPrimerMarcaje, plat::DateTime HoraUltimoMarcaje);
    // The same for a calendar (CALENDAR only; the date is always Fecha).
    int CalculaNumeroHorarioCalendario(int CodigoCalendario, plat::DateTime Fecha,
                                       plat::DateTime HoraPrimerMarcaje,
                                       plat::DateTime HoraUltimoMarcaje);
    // The length in hours of the operator's shift on Fecha: his own schedule's NumeroHoras when
    // he has one that day, else his calendar's; 0 when none.
    double HorasPorTurno(int CodigoOperario, plat::DateTime Fecha);
    double HorasPorTurnoCalendario(int CodigoCalendario, plat::DateTime Fecha);
    // The scheduled hours between two instants (dates and times of day apart), rounded to 2
    // decimals: each day's part fitted to that day's schedule (unless AjusteTiempoAHorario is
    // "NO") less the schedule's break inside it; a day strictly between the first and the last
    // counts its shift hours whole. 0 when the end is before the start.
    double CalculaTiempoSegunCalendario(int CodigoOperario, plat::DateTime FechaInicio,
                                        plat::DateTime HoraInicio, plat::DateTime FechaFinal,
                                        plat::DateTime HoraFinal);
    double CalculaTiempoCalendario(int CodigoCalendario, plat::DateTime FechaInicio,
                                   plat::DateTime HoraInicio, plat::DateTime FechaFinal,
                                   plat::DateTime HoraFinal);
    // The hours of a schedule's break that fall inside a presence from HoraEntrada to
    // HoraSalida (times of day). A night shift ("Nocturno") whose entry is later than its exit
    // crosses midnight.
    static double TiempoParada(plat::DateTime HoraInicioParada, plat::DateTime HoraFinalParada,
                               const QString &TipoTurno, plat::DateTime HoraEntrada,
                               plat::DateTime HoraSalida);

    // --- Components ------------------------------------------------------------------------------
    // All tables live in the company's database.
    TOKTTable *const Parametros;          // PARAPRES, kept open on its one row
    TOKTTable *const Lectura;             // LECTURA: readings taken from clocking terminals
    TOKTTable *const Marcaje;             // MARCAJE: the marks
    TOKTTable *const Temporal;            // a work table made at run time
    TOKTTable *const Horario;             // HORARIO: the schedules
    TOKTTable *const Parte;               // PARTE
    TOKTTable *const GControl;            // GCNTROL
    TOKTTable *const Proceso;             // PROCESO: process centres
    TOKTTable *const Diario;              // MARCAJE again: a second cursor on the marks
    TOKTTable *const TemporalIncidencias; // a work table made at run time
    TOKTTable *const Bono;                // BONO: bonus records
    TOKTTable *const Partef;              // PARTEF: fabrication work reports
    TOKTTable *const UInterna;            // UDADINT: the internal units of work orders
    TOKTQuery *const Query;               // working queries of the time accounting
    TOKTQuery *const DiarioIncidencias;
    TOKTQuery *const QryMarcaje;

    // --- Transfer of marks into work reports (modulo_presencia_traspaso.cpp) ---------------------
    // Turns a finished work or stop into one PARTEF row: NumeroMarcajeInicio is the start mark
    // (marcajes::kInicioTrabajo or kInicioParada), NumeroMarcajeFinal the end mark; a start of
    // 0 makes the end mark a direct report (kParte). Parametros holds "FactorTiempo=" (the share of
    // the time this report carries, 1 when missing or not a number) and, for a direct report,
    // "Tiempo=" (its hours, 0 when missing), both with the Spanish decimal comma.
    // The report, and the flag TraspasadoProduccion "SI" on both marks of a pair (or the removal
    // of the direct report's mark), are written in one transaction: either all of it or none.
    // The report keeps the start's real time; the end mark's number is part of its key. A table
    // that cannot be opened or a mark that does not exist writes nothing and says nothing; an
    // operator missing from OPERARIO and any failure of the writing are told to the user.
    void TraspasarMarcajeAFabricacion(int NumeroMarcajeInicio, int NumeroMarcajeFinal,
                                      const QString &Parametros);
    // --- Transfer of marks into production (modulo_presencia_produccion.cpp) ---------------------
    // A failure of TraspasarMarcajeAProduccion: a silent abort (the global handler shows
    // nothing) that carries the text "¡Parte no registrado!. Motivo: " + the reason, for a
    // caller that wants to show it.
    class ParteProduccionNoRegistrado : public plat::SilentAbort
    {
    public:
        explicit ParteProduccionNoRegistrado(QString Texto);
        const QString &Texto() const { return m_texto; }
        const char *what() const noexcept override { return m_utf8.constData(); }

    private:
        QString m_texto;
        QByteArray m_utf8;
    };
    // Turns a pair of marks (or a direct report, start 0) into PARTE rows posted at once by the
    // production data module (MDProduccion, which must exist: plat::Error otherwise): one row
    // for the good pieces and, when the end mark's Observaciones holds "Def:" followed by
    // entries "quantity/type" separated by ";", one row per entry, each with its share of the
    // time. The same number twice on a mark whose order operation exists writes the default
    // report that starts the operation instead. Parametros holds "Tiempo=" and
    // "TiempoPreparacion=" (hours, decimal comma) for a direct report. The rows, their
    // postings (ActualizarParte, joining the transfer's transaction) and the flag
    // TraspasadoProduccion "SI" on both marks (or the removal of the direct report's mark) are
    // one transaction: all of it or nothing. A missing mark, operator or table writes nothing
    // and says nothing; a mark already transferred, a row that cannot be stored ("¡Parte no
    // registrado!. Motivo: ..." with the mark named or the reason) and a posting that fails
    // (the posting's message) store nothing, leave the marks as they were and throw
    // ParteProduccionNoRegistrado.
    void TraspasarMarcajeAProduccion(int NumeroMarcajeInicio, int NumeroMarcajeFinal,
                                     const QString &Parametros);
    // Turns a stop (its start and end marks) into one BONO row: "Parada Imputable" unless the
    // end mark's incidence exists and is not imputable, the activity of that kind from PARAPRIM,
    // the calendar time in hours. The row and the flags of both marks are one transaction.
    // Failures are shown as warnings: a bonus that cannot be worked out or stored ("¡No ha
    // sido posible grabar el bono!", a key clash tried once more) leaves the marks flagged all
    // the same; a mark that cannot be flagged ("¡Diario de marcajes no actualizado!") leaves
    // neither the bonus nor a flag; a stop already transferred is refused, named.
    void TraspasarMarcajeAPrimas(int NumeroMarcajeInicio, int NumeroMarcajeFinal);

    // Stamps the schedule of the day on the exit mark NumeroMarcaje and on the nearest entry
    // before it among the operator's marks of the last DiasHorizonte + 1 days (ordered by date,
    // time and number). No entry in that window changes nothing.
    void ReasignarHorarios(int NumeroMarcaje);

    // --- Clocking terminals (terminales_fichaje_enlace.cpp, terminales_fichaje_traspaso.cpp) --
    // The protocol's frames and commands are pure functions in terminales_fichaje.h; these
    // members drive them through Serial1, which is set up from PARAPRES (Puerto, Velocidad,
    // Paridad, BitsStop, BitsDatos, TipoTerminal) on the first call that needs the line.
    TSerial *const Serial1;
    // Sets the line up from PARAPRES and opens it; warns when it cannot be opened.
    void ConfigurarControlComunicaciones();
    // Closes the line; true when it is closed afterwards.
    bool DesconectarPuerto();
    // Everything terminal n sent in answer to a poll: collected in rounds of 100 ms until three
    // rounds in a row bring nothing, at most kMaximoBytesRespuesta bytes or kMaximoRondas
    // rounds. The event loop runs meanwhile; a call made from inside another (by a handler
    // that runs during the wait) is refused with the empty text. Empty when the line cannot be
    // set up or nothing came.
    QString LeerMarcaje(int NumeroTerminal);
    static constexpr int kMaximoBytesRespuesta = 65536;
    static constexpr int kMaximoRondas = 50;
    // The set-time and set-date commands; false when the line could not be set up.
    bool PonerEnHora(plat::DateTime HoraOrigen);
    bool PonerEnFecha(plat::DateTime FechaOrigen);
    // Stores a card (0 to 99999999) in the terminal; another number is refused with a warning.
    void AlmacenarTarjeta(qint64 NumeroTarjeta);
    // The positive or negative acknowledgement of the make.
    void EnviarReconocimiento(bool Bueno);
    static bool EsReconocimiento(const QString &Mensaje);
    // The check characters of a message for the make in PARAPRES.
    QString CalcularLCR(const QString &Mensaje);
    bool EsTerminalInactivo(int NumeroTerminal);
    // Serial1's OnError.
    void Serial1Error(TSerial &Sender);
    // Collects terminal n's readings into LECTURA, one frame at a time: each is checked against
    // its check characters and read, stored (unless LECTURA holds it already: a reading sent
    // again because its acknowledgement was lost) and only then acknowledged, so a reading the
    // terminal drops is always stored. A frame that fails is answered negatively and asked for
    // again, three times at most; a terminal that does not answer, or a reading that cannot be
    // stored, ends the collection with a warning and the terminal keeps what it holds. Returns
    // the readings stored; an inactive terminal is not polled.
    int RecogerLecturas(int NumeroTerminal);
    // Turns the pending readings of an operator (all when 0) into marks: plain clockings of
    // the window DiasHorizonte..DiasHorizonteHasta into entries and exits, then the readings
    // of production, fabrication and incidence into their marks.
    void TraspasarMarcajes(int CodigoOperario);
    // An operator's pending plain clockings of the window become entries and exits, paired per
    // day from the operator's last presence mark of that day; a pair (or an exit that closes
    // an entry already marked) is written with the flags of its readings and its schedule in
    // one transaction. A day's unpaired last reading stays pending.
    void TraspasaLecturasOperario(int CodigoOperario, plat::DateTime DesdeFecha,
                                  plat::DateTime HastaFecha);
    // LECTURA holds a reading of the operator and kind within DepurarMarcajes seconds of the
    // moment Fecha + Hora (the whole date and time compared); false when DepurarMarcajes is 0.
    bool HayCopiaMarcaje(int CodigoOperario, plat::DateTime Fecha, plat::DateTime Hora,
                         const QString &TipoMarcaje);
    // Lectura's OnFilterRecord: only plain clockings ("Indefinido").
    void LecturaFilterRecord(plat::DataSet &DataSet, bool &Accept);
    // Whether the attendance extension takes over the hook Nombre: never, no hook is listed.
    static bool ExisteExtension(const QString &Nombre);
    // --- Daily hours, counters and incidence statistics (modulo_presencia_horas.cpp,
    // modulo_presencia_contadores.cpp, modulo_presencia_estadisticas.cpp) ------------------------
    // Times of day inside these computations are decimal hours; the rows' times are fractions
    // of a day. The arithmetic itself is in presencia_calculo.h and expresiones_contadores.h.
    //
    // The figures of an operator's day.
    struct HorasDia
    {
        double HorasPresencia = 0; // activity of the pairs, rounded to its multiple
        double HorasImputadas = 0; // incidence hours imputed within their yearly maxima
        double HorasActividad = 0; // presence + imputed (+ supplementary time)
        double HorasTurno = 0;     // the day's shift hours
        double HorasExtra = 0;     // activity - shift, to the multiple (negative: short)
        int NumeroHorario = 0;
        QString CodigoGrupoAnalisis;
        bool EsNocturno = false;
        bool EsAusencia = false; // no mark of the day names a schedule
        bool EsDiaConTiempoSuplementario = false;
    };
    // One line of a day's incidence list ("codigo;horas;Ausencia|Parada") with its INCIDENC row.
    struct LineaIncidencia
    {
        int CodigoIncidencia = 0;
        QString Descripcion = QStringLiteral("Incidencia NO Definida");
        bool Imputable = true;
        QString TipoIncidencia = QStringLiteral("Ausencia");
        double Horas = 0;
        double HorasMaximo = 0;
    };

    // The schedule data of the operator's day: the schedule named by its first presence mark
    // that names an existing one (number 0 and cleared data when none).
    presencia::DatosHorario CalcularDatosHorario(int CodigoOperario, plat::DateTime Fecha);
    // The counted time of an entry (decimal hours): a fixed schedule forgives a late entry of
    // at most ToleranciaHorarioEntrada hours.
    double AplicarToleranciaEntrada(int NumeroHorario, plat::DateTime HoraEntrada,
                                    double ToleranciaHorarioEntrada);
    // Rounding to a multiple; see presencia::aplicarMultiplo.
    static double AplicarMultiplo(double Horas, double Multiplo, double Direccion);
    // Rounding of a time to a quantum; see presencia::aplicarRedondeo.
    static double AplicarRedondeo(const QString &Metodo, double Cuantificacion, double Valor);
    // Reads a line of the incidence list and its INCIDENC row: an incidence INCIDENC lacks keeps
    // the defaults, and a failed read of INCIDENC reaches the caller.
    void DesencadenaListaIncidencias(const QString &TextoIncidencia, LineaIncidencia &Linea);
    // The day's figures of an operator and the list of its incidences. With the statistics
    // initialised, the day's incidence hours are imputed within each incidence's yearly
    // maximum, counting the earlier days' hours, and the day's hours replace what an earlier
    // computation of the same day stored (one transaction): computing a day again changes
    // nothing.
    void CalculaHorasOperario(int CodigoOperario, plat::DateTime Fecha,
                              double ToleranciaHorarioEntrada, double MultiploHorasExtra,
                              double MultiploHorasActividad, double MultiploHorasIncidencia,
                              HorasDia &Horas, QStringList &ListaIncidencias);
    // The presence hours between two instants from the operator's entries and exits, rounded
    // to 2 decimals. A night's pairs are counted once, in the total of the day they end.
    double CalculaTiempoSegunMarcajes(int CodigoOperario, plat::DateTime FechaInicio,
                                      plat::DateTime HoraInicio, plat::DateTime FechaFinal,
                                      plat::DateTime HoraFinal);

    // Counters (see expresiones_contadores.h for the language and the array).
    static double ProcesarExpresion(const QString &Expresion, const ArrayContadores &Contadores);
    static bool EvaluarExpresion(const QString &Expresion, const ArrayContadores &Contadores);
    // The day's counters as lines "abbreviation: value": Opcion empty shows PARAPRES's
    // ListaContadores, "TODOS" every counter, any other text is a list of codes. The array is
    // filled whole; on a failure it is left cleared.
    QString VerListaContadores(int CodigoOperario, plat::DateTime Fecha, const QString &Opcion,
                               ArrayContadores &Contadores);
    // Fills the site's counters of the day (bands, calculated, conditional) for schedule
    // Horario (0: the day's). Either every counter is set or, on a failure, none.
    void CalculaContadores(int CodigoOperario, plat::DateTime Fecha, int Horario,
                           ArrayContadores &Contadores);
    // Hours present inside the band DesdeHora-HastaHora ("hh:mm" texts) of the day; a band
    // whose end is earlier than its start ends on the next day.
    double HorasPresencia(const QString &DesdeHora, const QString &HastaHora, int CodigoOperario,
                          plat::DateTime Fecha);
    double HorasAusencia(const QString &DesdeHora, const QString &HastaHora, int CodigoOperario,
                         plat::DateTime Fecha) const;

    // Incidence hours and the yearly statistics.
    // The hours of incidence CodigoIncidencia between two dates (stops and presence incidences).
    double CalculaHorasIncidencia(int CodigoOperario, plat::DateTime DesdeFecha,
                                  plat::DateTime HastaFecha, int CodigoIncidencia,
                                  double MultiploIncidencias);
    // Builds this station's statistics table for the operators from Desde to Hasta: the hours
    // of every incidence from 1 January up to the day before FechaInicial. Each operator's
    // marks are read once for all incidences.
    void InicializarCalculoEstadistico(int DesdeCodigoOperario, int HastaCodigoOperario,
                                       plat::DateTime FechaInicial, double MultiploIncidencias);
    // Drops the statistics tables; silent when there are none.
    void FinalizarCalculoEstadistico();
    bool CalculoEstadisticoInicializado() const { return CalculoInicializado; }
    // Stores the day's incidence hours of ListaIncidencias for the operator in the statistics,
    // in place of what an earlier computation of the day stored (one transaction), and gives
    // the hours imputed within the yearly maxima. 0, storing nothing, when the statistics are
    // not initialised.
    double ImputarIncidenciasDia(int CodigoOperario, int Dia, const QStringList &ListaIncidencias);

private:
    // The common part of the two scheduled-time routines: Calendario is a calendar code when
    // PorCalendario, else an operator code.
    double CalculaTiempo(bool PorCalendario, int Codigo, plat::DateTime FechaInicio,
                         plat::DateTime HoraInicio, plat::DateTime FechaFinal,
                         plat::DateTime HoraFinal);

    // The serial link has been configured and opened.
    bool ControlComunicacionesConfigurado = false;
    // The window of the reading transfer in progress.
    plat::DateTime FechaInicio;
    plat::DateTime FechaFinal;
    // The statistics have been initialised.
    bool CalculoInicializado = false;
    // When ParametrosOK last read Parametros; invalid before the first reading.
    QElapsedTimer LecturaParametros;

    static TMDPresencia *s_instancia;
    SesionEmpresa &m_sesion;
};

// The one instance; throws plat::Error when it does not exist.
TMDPresencia &MDPresencia();
