// Schedules and calendar time: which schedule (HORARIO) applies to an operator or a calendar on
// a date, how long its shift is, how much scheduled time lies between two instants, and how much
// of a schedule's break falls inside a presence.
//
// Times of day are fractions of a day: 0 is the midnight that starts the day, 1 the one that
// ends it. Durations are summed in days and returned in hours.
#include "modulo_presencia.h"
#include "presencia_lecturas.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "data/table.h"
#include "datamodule/sentencias_ado.h"
#include "datamodule/sentencias_sql.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/result.h"

#include <cmath>
#include <optional>

namespace modulo_presencia_calendario {

// A schedule as the rules read it.
struct Horario
{
    int Numero = 0;
    QString TipoHorario;
    QString TipoTurno;
    double I1 = 0, F1 = 0, I2 = 0, F2 = 0;
    plat::DateTime InicioParada, FinalParada;
    QString Agrupacion;
    bool nocturno() const { return TipoTurno == QLatin1String("Nocturno"); }
};

// The columns of a schedule as horarioDe reads them, from the HORARIO row of alias A.
QString columnasHorario(const QString &A)
{
    QString columnas;
    for (const char *columna :
         {"Numero", "TipoHorario", "TipoTurno", "HoraInicio1", "HoraFinal1", "HoraInicio2",
          "HoraFinal2", "HoraInicioParada", "HoraFinalParada", "Agrupacion"}) {
        if (!columnas.isEmpty())
            columnas += QStringLiteral(", ");
        columnas += A + u'.' + QLatin1String(columna);
    }
    return columnas;
}

// The schedule whose columns (columnasHorario) start at column Desde of the first row; nothing
// when there is no row, or the join found no HORARIO row (its key is null).
std::optional<Horario> horarioDe(const plat::sql::Result &r, int Desde)
{
    if (r.rowCount() == 0 || r.value(0, Desde).isNull())
        return std::nullopt;
    const auto hora = [&r, Desde](int Columna) {
        return r.value(0, Desde + Columna).value<plat::DateTime>();
    };
    Horario h;
    h.Numero = r.value(0, Desde).toInt();
    h.TipoHorario = r.value(0, Desde + 1).toString();
    h.TipoTurno = r.value(0, Desde + 2).toString();
    h.I1 = hora(3).value();
    h.F1 = hora(4).value();
    h.I2 = hora(5).value();
    h.F2 = hora(6).value();
    h.InicioParada = hora(7);
    h.FinalParada = hora(8);
    h.Agrupacion = r.value(0, Desde + 9).toString();
    return h;
}

using presencia::consultar;

// A schedule number and, once read, its HORARIO row (none when HORARIO has no such row). The
// day's statement brings the row of the number it finds; another number is read when needed.
struct Eleccion
{
    int Numero = 0;
    bool Leida = false;
    std::optional<Horario> Fila;

    const std::optional<Horario> &fila()
    {
        if (!Leida) {
            Fila = horarioDe(consultar(QStringLiteral("SELECT ") +
                                           columnasHorario(QStringLiteral("H")) +
                                           QStringLiteral(" FROM HORARIO H WHERE H.Numero = ?"),
                                       {Numero}),
                             0);
            Leida = true;
        }
        return Fila;
    }
};

// The first row of a statement on the company's database, its values joined by "|". A failing
// statement has been reported by the runner; the action ends there.
QString primeraFila(const QString &Sentencia)
{
    const ResultadoSentenciaSQL resultado =
        DatosSentenciasADO::EjecutarSentenciaADOSQL(Sentencia, QStringLiteral("Database"));
    if (!resultado.Correcto)
        throw plat::SilentAbort();
    const qsizetype fin = resultado.Texto.indexOf(QLatin1String("\r\n"));
    return fin < 0 ? resultado.Texto : resultado.Texto.left(fin);
}

QString fechaSQL(plat::DateTime Fecha)
{
    return VariantATextoSQL(QVariant::fromValue(Fecha.datePart()));
}

// An element of a schedule's Agrupacion as a schedule number; a text that is not a whole number
// is a conversion error.
int elementoAgrupacion(const QString &Elemento)
{
    bool correcto = false;
    const int numero = Elemento.trimmed().toInt(&correcto);
    if (!correcto) {
        throw plat::ConversionError(
            QStringLiteral("'%1' no es un número de horario válido").arg(Elemento.trimmed()));
    }
    return numero;
}

// How much of marks from P to U (times of day) a candidate schedule of an automatic one covers,
// in days. The rules are applied one after another, each one that holds overwriting the result:
// the last that holds wins.
double solape(const Horario &h, double P, double U)
{
    const double I = h.I1;
    const double F = h.F1;
    double m = 0;
    if (h.nocturno()) {
        if (I >= P && U >= F)
            m = (1 - I) + F;
        if (P >= I && U >= F)
            m = (1 - P) + F;
        if (F >= P && U >= F)
            m = F - P;
        if (I >= P && U >= I)
            m = U - I;
        if (I >= P && F >= U)
            m = (1 - I) + U;
        if (P >= I && U >= I)
            m = U - P;
        if (P >= I && F >= U)
            m = (1 - P) + U;
        if (F >= P && F >= U)
            m = U - P;
        if (P >= F && I >= U && U >= P)
            m = 0;
    } else {
        if (I >= P && U >= F)
            m = F - I;
        if (P >= I && F > P && U >= F)
            m = F - P;
        if (I >= P && U > I && F >= U)
            m = U - I;
        if (P >= I && F > P && U > I && F >= U)
            m = U - P;
    }
    return m;
}

// The scheduled part, in days, of a day's window from hi to hf against a schedule: the first
// rule that holds. Time wholly outside the schedule counts in full.
double tiempoSegunHorario(const Horario &h, double hi, double hf)
{
    if (h.nocturno()) {
        const double I1 = h.I1;
        const double F1 = h.F1;
        const bool tardeInicio = F1 < hi && hi <= I1;
        const bool nocheInicio = I1 < hi && hi <= 1;
        if (tardeInicio && F1 < hf && hf <= I1)
            return hf - hi; // N1
        if (tardeInicio && I1 < hf && hf <= 1)
            return hf - I1; // N2
        if (tardeInicio && hf <= F1)
            return (1 - I1) + hf; // N3
        if (tardeInicio && F1 <= hf && hf < I1)
            return (1 - I1) + F1; // N4
        if (nocheInicio && I1 < hf && hf <= 1)
            return hf - hi; // N5
        if (nocheInicio && hf <= F1)
            return (1 - hi) + hf; // N6
        if (nocheInicio && F1 <= hf && hf < I1)
            return (1 - hi) + F1; // N7
        if (hi <= F1 && hf <= F1)
            return hf - hi; // N8
        if (hi <= F1 && F1 <= hf && hf < I1)
            return F1 - hi; // N9
        if (F1 <= hi && hi < I1 && F1 <= hf && hf < I1)
            return hf - hi; // N10
        return hf - hi;     // N11
    }
    const double I1 = h.I1;
    const double F1 = h.F1;
    const double I2 = h.I2;
    const double F2 = h.F2;
    if (hi <= I1) {
        if (hf <= I1)
            return hf - hi; // D1
        if (hf <= F1)
            return hf - I1; // D2
        if (hf <= I2)
            return F1 - I1; // D3
        if (hf <= F2)
            return (F1 - I1) + (hf - I2); // D4
        return (F1 - I1) + (F2 - I2);     // D5
    }
    if (hi <= F1) {
        if (hf <= F1)
            return hf - hi; // D6
        if (hf <= I2)
            return F1 - hi; // D7
        if (hf <= F2)
            return (F1 - hi) + (hf - I2); // D8
        return (F1 - hi) + (F2 - I2);     // D9
    }
    if (hi <= I2) {
        if (hf <= I2)
            return hf - hi; // D10
        if (hf <= F2)
            return hf - I2; // D11
        return F2 - I2;     // D12
    }
    if (hi <= F2) {
        if (hf <= F2)
            return hf - hi; // D13
        return F2 - hi;     // D14
    }
    return hf - hi; // D15
}

// The schedule of a day once the number assigned to its date is known. No HORARIO row for the
// number leaves it as it is; a day without marks (both times 0) takes the first schedule of the
// assigned one's Agrupacion, when that is a number; an automatic schedule takes the candidate
// of its Agrupacion that overlaps the marks most, under 12 hours (the first listed wins a tie;
// none: 0).
Eleccion horarioDelDia(Eleccion Asignado, plat::DateTime HoraPrimerMarcaje,
                       plat::DateTime HoraUltimoMarcaje)
{
    if (!Asignado.fila())
        return Asignado;
    const Horario asignado = *Asignado.Fila;
    const QStringList agrupacion = asignado.Agrupacion.split(u',');
    if (HoraPrimerMarcaje.value() == 0 && HoraUltimoMarcaje.value() == 0) {
        bool correcto = false;
        const int primero = agrupacion.value(0).trimmed().toInt(&correcto);
        if (!correcto || primero == Asignado.Numero)
            return Asignado;
        return Eleccion{primero, false, std::nullopt};
    }
    if (asignado.TipoHorario != QLatin1String("Automatico"))
        return Asignado;

    // Overlaps are compared in whole milliseconds: two spans of the same length computed from
    // different ends differ in their last bits.
    const double P = HoraPrimerMarcaje.value();
    const double U = HoraUltimoMarcaje.value();
    Eleccion elegida;
    qint64 mejor = 0;
    for (const QString &elemento : agrupacion) {
        if (elemento.isEmpty())
            break;
        Eleccion candidato{elementoAgrupacion(elemento), false, std::nullopt};
        if (!candidato.fila())
            continue;
        const qint64 m = std::llround(solape(*candidato.Fila, P, U) * plat::kMsecPerDay);
        if (m > mejor && m < plat::kMsecPerDay / 2) {
            mejor = m;
            elegida = candidato;
        }
    }
    return elegida;
}

// The number assigned to an operator's date: his own (CALENOPE) when it is not 0, else his
// calendar's (CALENDAR), else 0; with the HORARIO row of that number, in one statement.
const QString &sentenciaDiaOperario()
{
    static const QString numero =
        QStringLiteral("CASE WHEN CO.NumeroHorario <> 0 THEN CO.NumeroHorario "
                       "ELSE ISNULL(C.NumeroHorario, 0) END");
    static const QString sentencia =
        QStringLiteral("SELECT O.Codigo, ") + numero + QStringLiteral(", ") +
        columnasHorario(QStringLiteral("H")) +
        QStringLiteral(" FROM OPERARIO O"
                       " LEFT OUTER JOIN CALENOPE CO ON CO.CodigoOperario = O.Codigo"
                       " AND CO.Fecha = ?"
                       " LEFT OUTER JOIN CALENDAR C ON C.Codigo = O.CodigoCalendario"
                       " AND C.Fecha = ?"
                       " LEFT OUTER JOIN HORARIO H ON H.Numero = ") +
        numero + QStringLiteral(" WHERE O.Codigo = ?");
    return sentencia;
}

// The schedule of an operator's day (see CalculaNumeroHorario). An operator that does not
// exist has none (0).
Eleccion horarioOperario(TMDPresencia &Modulo, int CodigoOperario, plat::DateTime Fecha,
                         plat::DateTime HoraPrimerMarcaje, plat::DateTime HoraUltimoMarcaje)
{
    plat::DateTime dia = Fecha;
    if (HoraPrimerMarcaje > HoraUltimoMarcaje &&
        Modulo.Parametro(QStringLiteral("ImputarNocturnasDiaSalida")).toString() ==
            QLatin1String("SI")) {
        dia = Fecha.addDays(1);
    }
    const QVariant fecha = QVariant::fromValue(dia.datePart());
    const plat::sql::Result r = consultar(sentenciaDiaOperario(), {fecha, fecha, CodigoOperario});
    if (r.rowCount() == 0)
        return Eleccion{};
    return horarioDelDia(Eleccion{r.value(0, 1).toInt(), true, horarioDe(r, 2)}, HoraPrimerMarcaje,
                         HoraUltimoMarcaje);
}

// The schedule of a calendar's day (see CalculaNumeroHorarioCalendario).
Eleccion horarioCalendario(int CodigoCalendario, plat::DateTime Fecha,
                           plat::DateTime HoraPrimerMarcaje, plat::DateTime HoraUltimoMarcaje)
{
    static const QString sentencia = QStringLiteral("SELECT C.NumeroHorario, ") +
                                     columnasHorario(QStringLiteral("H")) +
                                     QStringLiteral(" FROM CALENDAR C LEFT OUTER JOIN HORARIO H"
                                                    " ON H.Numero = ISNULL(C.NumeroHorario, 0)"
                                                    " WHERE C.Codigo = ? AND C.Fecha = ?");
    const plat::sql::Result r =
        consultar(sentencia, {CodigoCalendario, QVariant::fromValue(Fecha.datePart())});
    Eleccion asignado; // no row: number 0
    if (r.rowCount() > 0)
        asignado = Eleccion{r.value(0, 0).toInt(), true, horarioDe(r, 1)};
    return horarioDelDia(asignado, HoraPrimerMarcaje, HoraUltimoMarcaje);
}

} // namespace modulo_presencia_calendario

int TMDPresencia::CalculaNumeroHorario(int CodigoOperario, plat::DateTime Fecha,
                                       plat::DateTime HoraPrimerMarcaje,
                                       plat::DateTime HoraUltimoMarcaje)
{
    if (!Horario->Active())
        presencia::abrirTabla(*Horario);
    return modulo_presencia_calendario::horarioOperario(*this, CodigoOperario, Fecha,
                                                        HoraPrimerMarcaje, HoraUltimoMarcaje)
        .Numero;
}

int TMDPresencia::CalculaNumeroHorarioCalendario(int CodigoCalendario, plat::DateTime Fecha,
                                                 plat::DateTime HoraPrimerMarcaje,
                                                 plat::DateTime HoraUltimoMarcaje)
{
    if (!Horario->Active())
        presencia::abrirTabla(*Horario);
    return modulo_presencia_calendario::horarioCalendario(CodigoCalendario, Fecha,
                                                          HoraPrimerMarcaje, HoraUltimoMarcaje)
        .Numero;
}

double TMDPresencia::HorasPorTurno(int CodigoOperario, plat::DateTime Fecha)
{
    namespace mpc = modulo_presencia_calendario;
    const QString fecha = mpc::fechaSQL(Fecha);
    const QString fila = mpc::primeraFila(
        QStringLiteral("SELECT H1.Numero, H1.NumeroHoras, H2.NumeroHoras FROM OPERARIO O ") +
        QStringLiteral("  LEFT OUTER JOIN CALENOPE CO ON O.Codigo = CO.CodigoOPerario AND ") +
        QStringLiteral("CO.Fecha = ") + fecha +
        QStringLiteral("  LEFT OUTER JOIN HORARIO H1 ON CO.NumeroHorario = H1.Numero ") +
        QStringLiteral("  LEFT OUTER JOIN CALENDAR C ON O.CodigoCalendario = C.Codigo AND ") +
        QStringLiteral("C.Fecha = ") + fecha +
        QStringLiteral("  LEFT OUTER JOIN HORARIO H2 ON C.NumeroHorario = H2.Numero ") +
        QStringLiteral("  WHERE O.Codigo = ") + QString::number(CodigoOperario));
    const bool propio = !GetElementoLista(0, fila).isEmpty();
    return TextoANumero(GetElementoLista(propio ? 1 : 2, fila));
}

double TMDPresencia::HorasPorTurnoCalendario(int CodigoCalendario, plat::DateTime Fecha)
{
    namespace mpc = modulo_presencia_calendario;
    const QString fila = mpc::primeraFila(
        QStringLiteral("SELECT H2.NumeroHoras FROM CALENDAR C ") +
        QStringLiteral("     LEFT OUTER JOIN HORARIO H2 ON C.NumeroHorario = H2.Numero WHERE ") +
        QStringLiteral("C.Fecha = ") + mpc::fechaSQL(Fecha) + QStringLiteral(" AND C.Codigo = ") +
        VariantATextoSQL(CodigoCalendario));
    return TextoANumero(GetElementoLista(0, fila));
}

double TMDPresencia::CalculaTiempoSegunCalendario(int CodigoOperario, plat::DateTime FechaInicio,
                                                  plat::DateTime HoraInicio,
                                                  plat::DateTime FechaFinal,
                                                  plat::DateTime HoraFinal)
{
    return CalculaTiempo(false, CodigoOperario, FechaInicio, HoraInicio, FechaFinal, HoraFinal);
}

double TMDPresencia::CalculaTiempoCalendario(int CodigoCalendario, plat::DateTime FechaInicio,
                                             plat::DateTime HoraInicio, plat::DateTime FechaFinal,
                                             plat::DateTime HoraFinal)
{
    return CalculaTiempo(true, CodigoCalendario, FechaInicio, HoraInicio, FechaFinal, HoraFinal);
}

double TMDPresencia::CalculaTiempo(bool PorCalendario, int Codigo, plat::DateTime FechaInicio,
                                   plat::DateTime HoraInicio, plat::DateTime FechaFinal,
                                   plat::DateTime HoraFinal)
{
    namespace mpc = modulo_presencia_calendario;
    if (!Horario->Active())
        presencia::abrirTabla(*Horario);
    const plat::DateTime primero = FechaInicio.datePart();
    const plat::DateTime ultimo = FechaFinal.datePart();
    const double inicio = HoraInicio.timePart().value();
    const double final_ = HoraFinal.timePart().value();
    if (primero > ultimo || (primero == ultimo && inicio > final_))
        return 0;
    const bool ajustar =
        Parametro(QStringLiteral("AjusteTiempoAHorario")).toString() != QLatin1String("NO");

    long double total = 0; // days
    for (plat::DateTime dia = primero; dia <= ultimo; dia = dia.addDays(1)) {
        double hi = 0;
        double hf = 1;
        if (dia > primero && dia < ultimo) {
            total += (PorCalendario ? HorasPorTurnoCalendario(Codigo, dia)
                                    : HorasPorTurno(Codigo, dia)) /
                     24.0;
            hi = 0;
            hf = 0;
        }
        if (dia == primero)
            hi = inicio;
        if (dia == ultimo)
            hf = final_;

        // The day's schedule comes with its row, read with the number in most cases.
        mpc::Eleccion eleccion =
            PorCalendario
                ? mpc::horarioCalendario(Codigo, dia, plat::DateTime(hi), plat::DateTime(hf))
                : mpc::horarioOperario(*this, Codigo, dia, plat::DateTime(hi), plat::DateTime(hf));
        if (!eleccion.fila()) {
            // No schedule: the elapsed time, with no break to deduct.
            total += hf >= hi ? hf - hi : (1 - hi) + hf;
            continue;
        }
        const mpc::Horario &horario = *eleccion.Fila;
        total += ajustar ? mpc::tiempoSegunHorario(horario, hi, hf) : hf - hi;
        total -= TiempoParada(horario.InicioParada, horario.FinalParada, horario.TipoTurno,
                              plat::DateTime(hi), plat::DateTime(hf)) /
                 24.0;
    }
    return RedondearDecimales(total * 24, 2);
}

double TMDPresencia::TiempoParada(plat::DateTime HoraInicioParada, plat::DateTime HoraFinalParada,
                                  const QString &TipoTurno, plat::DateTime HoraEntrada,
                                  plat::DateTime HoraSalida)
{
    const double ip = HoraInicioParada.value();
    const double fp = HoraFinalParada.value();
    const double entrada = HoraEntrada.value();
    const double salida = HoraSalida.value();
    if (ip == 0 && fp == 0)
        return 0;
    const double duracion =
        HoraAHorasDecimales(HoraFinalParada) - HoraAHorasDecimales(HoraInicioParada);
    if (TipoTurno == QLatin1String("Nocturno") && entrada > salida) {
        if (ip <= fp) {
            if (ip < entrada && fp < entrada) // the part after midnight
                return ip < salida && fp < salida ? duracion : 0;
            return ip > entrada && fp > entrada ? duracion : 0;
        }
        // A break across midnight, inside a presence across midnight: it counts when it starts
        // after the entry and ends before the exit of the next day.
        if (ip >= entrada && fp <= salida) {
            return 24 - HoraAHorasDecimales(HoraInicioParada) +
                   HoraAHorasDecimales(HoraFinalParada);
        }
        return 0;
    }
    return ip >= entrada && fp <= salida ? duracion : 0;
}
