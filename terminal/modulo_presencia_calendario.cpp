// Schedules and calendar time: which schedule (HORARIO) applies to an operator or a calendar on
// a date, how long its shift is, how much scheduled time lies between two instants, and how much
// of a schedule's break falls inside a presence.
//
// Times of day are fractions of a day: 0 is the midnight that starts the day, 1 the one that
// ends it. Durations are summed in days and returned in hours.
#include "modulo_presencia.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"

#include "base/errors.h"
#include "dataset/field.h"

#include <cmath>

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

Horario leer(TOKTTable &tabla)
{
    const auto hora = [&tabla](const char *campo) {
        return tabla.FieldByName(QString::fromLatin1(campo))->AsDateTime();
    };
    Horario h;
    h.Numero = tabla.FieldByName(QStringLiteral("Numero"))->AsInteger();
    h.TipoHorario = tabla.FieldByName(QStringLiteral("TipoHorario"))->AsString();
    h.TipoTurno = tabla.FieldByName(QStringLiteral("TipoTurno"))->AsString();
    h.I1 = hora("HoraInicio1").value();
    h.F1 = hora("HoraFinal1").value();
    h.I2 = hora("HoraInicio2").value();
    h.F2 = hora("HoraFinal2").value();
    h.InicioParada = hora("HoraInicioParada");
    h.FinalParada = hora("HoraFinalParada");
    h.Agrupacion = tabla.FieldByName(QStringLiteral("Agrupacion"))->AsString();
    return h;
}

// Stands the table on schedule Numero; false when there is none.
bool situar(TOKTTable &tabla, int Numero)
{
    return tabla.FindKey({Numero});
}

// The first row of a statement on the company's database, its values joined by "|". A failing
// statement has been reported by the runner; the action ends there.
QString primeraFila(const QString &Sentencia)
{
    const ResultadoSentenciaSQL resultado =
        TModuloDatos::EjecutarSentenciaADOSQL(Sentencia, QStringLiteral("Database"));
    if (!resultado.Correcto)
        throw plat::SilentAbort();
    const qsizetype fin = resultado.Texto.indexOf(QLatin1String("\r\n"));
    return fin < 0 ? resultado.Texto : resultado.Texto.left(fin);
}

// A whole number read from a value of a statement's row; 0 when empty or not a number.
int entero(const QString &Texto)
{
    bool correcto = false;
    const int valor = Texto.trimmed().toInt(&correcto);
    return correcto ? valor : 0;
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

} // namespace modulo_presencia_calendario

int TMDPresencia::HorarioDelDia(int NumeroAsignado, plat::DateTime HoraPrimerMarcaje,
                                plat::DateTime HoraUltimoMarcaje)
{
    namespace mpc = modulo_presencia_calendario;
    if (!mpc::situar(*Horario, NumeroAsignado))
        return NumeroAsignado;
    const mpc::Horario asignado = mpc::leer(*Horario);
    const QStringList agrupacion = asignado.Agrupacion.split(u',');
    if (HoraPrimerMarcaje.value() == 0 && HoraUltimoMarcaje.value() == 0) {
        bool correcto = false;
        const int primero = agrupacion.value(0).trimmed().toInt(&correcto);
        return correcto ? primero : NumeroAsignado;
    }
    if (asignado.TipoHorario != QLatin1String("Automatico"))
        return NumeroAsignado;

    // The automatic schedule: the candidate that overlaps the marks most, under 12 hours; the
    // first listed wins a tie. Overlaps are compared in whole milliseconds: two spans of the
    // same length computed from different ends differ in their last bits.
    const double P = HoraPrimerMarcaje.value();
    const double U = HoraUltimoMarcaje.value();
    int elegido = 0;
    qint64 mejor = 0;
    for (const QString &elemento : agrupacion) {
        if (elemento.isEmpty())
            break;
        if (!mpc::situar(*Horario, mpc::elementoAgrupacion(elemento)))
            continue;
        const mpc::Horario candidato = mpc::leer(*Horario);
        const qint64 m = std::llround(mpc::solape(candidato, P, U) * plat::kMsecPerDay);
        if (m > mejor && m < plat::kMsecPerDay / 2) {
            mejor = m;
            elegido = candidato.Numero;
        }
    }
    return elegido;
}

int TMDPresencia::CalculaNumeroHorario(int CodigoOperario, plat::DateTime Fecha,
                                       plat::DateTime HoraPrimerMarcaje,
                                       plat::DateTime HoraUltimoMarcaje)
{
    namespace mpc = modulo_presencia_calendario;
    if (!Horario->Active() && !TModuloDatos::AbrirEIniciarTablaOK(*Horario))
        return 0;
    plat::DateTime dia = Fecha;
    if (HoraPrimerMarcaje > HoraUltimoMarcaje &&
        Parametro(QStringLiteral("ImputarNocturnasDiaSalida")).toString() == QLatin1String("SI")) {
        dia = Fecha.addDays(1);
    }
    const QString codigo = QString::number(CodigoOperario);
    const QString operario = mpc::primeraFila(
        QStringLiteral("SELECT Codigo, CodigoCalendario FROM OPERARIO WHERE Codigo = ") + codigo);
    if (GetElementoLista(0, operario).isEmpty())
        return 0;
    int numero = mpc::entero(mpc::primeraFila(
        QStringLiteral("SELECT NumeroHorario FROM CALENOPE WHERE CodigoOperario = ") + codigo +
        QStringLiteral(" AND ") + QStringLiteral("       Fecha = ") + mpc::fechaSQL(dia)));
    if (numero == 0) {
        // The calendar's code comes from the database: it reaches the statement only as a
        // whole number.
        bool correcto = false;
        const int calendario = GetElementoLista(1, operario).trimmed().toInt(&correcto);
        if (correcto) {
            numero = mpc::entero(mpc::primeraFila(
                QStringLiteral("SELECT NumeroHorario FROM CALENDAR WHERE Codigo = ") +
                QString::number(calendario) + QStringLiteral(" AND ") +
                QStringLiteral("       Fecha = ") + mpc::fechaSQL(dia)));
        }
    }
    return HorarioDelDia(numero, HoraPrimerMarcaje, HoraUltimoMarcaje);
}

int TMDPresencia::CalculaNumeroHorarioCalendario(int CodigoCalendario, plat::DateTime Fecha,
                                                 plat::DateTime HoraPrimerMarcaje,
                                                 plat::DateTime HoraUltimoMarcaje)
{
    namespace mpc = modulo_presencia_calendario;
    if (!Horario->Active() && !TModuloDatos::AbrirEIniciarTablaOK(*Horario))
        return 0;
    const int numero = mpc::entero(
        mpc::primeraFila(QStringLiteral("SELECT NumeroHorario FROM CALENDAR WHERE Codigo = ") +
                         VariantATextoSQL(CodigoCalendario) + QStringLiteral(" AND ") +
                         QStringLiteral("      Fecha = ") + mpc::fechaSQL(Fecha)));
    return HorarioDelDia(numero, HoraPrimerMarcaje, HoraUltimoMarcaje);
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
    if (!Horario->Active() && !TModuloDatos::AbrirEIniciarTablaOK(*Horario))
        return 0;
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

        const int numero =
            PorCalendario
                ? CalculaNumeroHorarioCalendario(Codigo, dia, plat::DateTime(hi),
                                                 plat::DateTime(hf))
                : CalculaNumeroHorario(Codigo, dia, plat::DateTime(hi), plat::DateTime(hf));
        if (!mpc::situar(*Horario, numero)) {
            // No schedule: the elapsed time, with no break to deduct.
            total += hf >= hi ? hf - hi : (1 - hi) + hf;
            continue;
        }
        const mpc::Horario horario = mpc::leer(*Horario);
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
