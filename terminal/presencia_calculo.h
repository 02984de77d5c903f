#pragma once

#include "marcaje.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The arithmetic of the attendance time accounting, apart from the database: rounding of times
// to a quantum and of totals to a multiple, the entry tolerance, the schedule of a day as its
// marks name it, the activity of a day's pairs, the hours of one incidence, and the presence
// inside a time band. The attendance data module reads the rows and calls these; tests call
// them on rows of their own.
//
// Times of day are decimal hours (0 to 24); dates are whole days counted from 30 December 1899;
// an instant is a date plus its time of day as a fraction (days).
namespace presencia {

// A HORARIO row, its times in decimal hours.
struct Horario
{
    int Numero = 0;
    QString TipoHorario; // "Automatico", "Variable" or another text (fixed)
    QString TipoTurno;   // "Nocturno" for a night shift
    QString GrupoAnalisis;
    double I1 = 0, F1 = 0, I2 = 0, F2 = 0;
    double InicioParada = 0, FinalParada = 0;
    double NumeroHoras = 0, TiempoSuplementario = 0, MinReq = 0;

    bool nocturno() const { return TipoTurno == QLatin1String("Nocturno"); }
    bool variable() const { return TipoHorario == QLatin1String("Variable"); }
};

using Horarios = QHash<int, Horario>;

// The schedule data of an operator's day: the schedule named by the day's first presence mark
// that names one. NumeroHorario 0 is "no schedule", the other values then as cleared.
struct DatosHorario
{
    int NumeroHorario = 0;
    QString CodigoGrupoAnalisis;
    bool EsSimple = true;    // one interval (HoraInicio2 is 0)
    bool EsNocturno = false; // a night shift, or a day whose first such mark is an exit
    bool EsVariable = false;
    double TiempoSuplementario = 0, MinReq = 0;
    double HoraInicio1 = 0, HoraFinal1 = 0, HoraInicio2 = 0, HoraFinal2 = 0;
    double HoraInicioParada = 0, HoraFinalParada = 0;
    QString TipoTurno;
};

// A mark as the time accounting reads it.
struct Marca
{
    int Numero = 0;
    int Fecha = 0;   // days
    double Hora = 0; // decimal hours
    QString Tipo;    // TipoMarcaje
    int Incidencia = 0;
    int NumeroHorario = 0;

    bool es(const QString &tipo) const { return Tipo == tipo; }
    bool presencia() const
    {
        return es(marcajes::kEntrada) || es(marcajes::kSalida) || es(marcajes::kIncidencia);
    }
};

// Rounding of times to the quantum CuantificacionHoras, one method per kind of mark: "Ninguno"
// (or empty) keeps the time, "Arriba" rounds up, anything else rounds down.
struct Redondeos
{
    QString Entradas, Salidas, Incidencias;
    double Cuantificacion = 0;

    double entrada(double Horas) const;
    double salida(double Horas) const;
    double incidencia(double Horas) const;
};

// Valor rounded to the quantum by Metodo. A value already on the quantum is kept. Values are
// compared in whole milliseconds, so 8,1 on a quantum of 0,1 is on it although 8,1 / 0,1 is
// 80,999... in binary.
double aplicarRedondeo(const QString &Metodo, double Cuantificacion, double Valor);

// Horas rounded to the multiple: up while Horas is at most Direccion, down above it (Direccion 0
// always rounds down, 24 rounds any day's hours up); a negative value (a day short of its
// shift) goes down to the multiple, so a shortfall is never made smaller. Multiplo 0 keeps Horas.
// Quotients within a billionth of a whole number are that number (0,3 is three multiples of 0,1).
double aplicarMultiplo(double Horas, double Multiplo, double Direccion);

// The counted time of an entry at Entrada: a fixed schedule forgives a late entry of at most
// Tolerancia hours into one of its intervals, which then counts from the interval's start. A
// variable schedule, one without times or no schedule (null) keeps the entry.
double toleranciaEntrada(const Horario *horario, double Entrada, double Tolerancia);

// The schedule data of a day from its marks in order (date, time, number).
DatosHorario datosHorarioDia(const QList<Marca> &marcasDia, const Horarios &horarios);

// The break of the schedule inside a presence from Entrada to Salida, in hours.
double tiempoParada(const DatosHorario &datos, bool nocturno, double Entrada, double Salida);

// The activity of a day, in hours, from its marks in order: each exit closes the pair that the
// last entry opened; an exit without an open pair (before the first entry, or a second exit
// after one) counts nothing. A pair shorter than the quantum counts nothing; a pair whose entry
// is later than its exit crossed midnight. Each pair deducts the schedule's break unless
// ParadaEsPresencia.
double horasActividad(const QList<Marca> &marcas, const DatosHorario &datos, const Horario *horario,
                      const Redondeos &redondeos, double Tolerancia, bool ParadaEsPresencia);

// The hours an operator spent in incidence Codigo among his marks in order (date, time,
// number), all kinds: the stops of the incidence (start to end, not rounded) and its presence
// incidences, each ended by the next presence mark when it is an entry, or by the end of its
// schedule, each rounded up to Multiplo and less the break unless ParadaEsPresencia.
// horarioDia gives the schedule data of a date.
double horasIncidencia(const QList<Marca> &marcas, int Codigo, double Multiplo,
                       const Redondeos &redondeos, bool ParadaEsPresencia,
                       const std::function<DatosHorario(int)> &horarioDia);

// A mark inside a time band: its instant (days) and its kind.
struct MarcaFranja
{
    double Instante = 0;
    QString Tipo;
};

// The hours of presence inside the band from Desde to Hasta (instants, Hasta later): the marks
// of the band in order decide; without one, the band is present whole when the last mark
// before it (UltimaAnterior, its kind) was an entry.
double horasPresenciaFranja(double Desde, double Hasta, const QList<MarcaFranja> &marcas,
                            const QString &UltimaAnterior);

} // namespace presencia
