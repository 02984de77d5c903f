// The day's counters: the fixed elements from the day's hours, presence inside the schedule's
// time bands, and the site's calculated and conditional counters (CONTADOR).
//
// Counters are computed on a copy of the array and handed over whole: a formula that cannot be
// read ends the computation with its message and leaves no counter half computed.
#include "modulo_presencia.h"

#include "presencia_lecturas.h"

#include "common/evaluador_formulas.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/result.h"

#include <cmath>

namespace modulo_presencia_contadores {

// A band's limit ("8:00", "08:00:00") as a fraction of a day.
double horaFranja(const QString &Texto)
{
    // Both "8:30" and "8:30:00" are accepted, because a missing seconds part keeps its initial 0.
    // One part alone, or more than three, is refused below before any division takes place.
    const QStringList partes = Texto.trimmed().split(u':');
    bool correcto = partes.size() == 2 || partes.size() == 3;
    int valores[3] = {0, 0, 0};
    // The loop stops at the first part that is not a number or is out of range, so the flag still
    // holds that failure afterwards. Hours stop at 23: "24:00" is refused, and a band that ends at
    // midnight is written "0:00", which HorasPresencia takes as the start of the next day.
    for (qsizetype i = 0; correcto && i < partes.size(); ++i) {
        valores[i] = partes.at(i).toInt(&correcto);
        correcto = correcto && valores[i] >= 0 && valores[i] < (i == 0 ? 24 : 60);
    }
    if (!correcto) {
        throw plat::ConversionError(
            QStringLiteral("La hora «%1» de una franja horaria no es válida.").arg(Texto));
    }
    // For "8:30" this is (28800 + 1800) / 86400 = 0.354166..., the scale on which the limits are
    // added to day numbers.
    return (valores[0] * 3600 + valores[1] * 60 + valores[2]) / 86400.0;
}

// The schedule is among the comma-separated list (an empty list admits every schedule).
bool aplicable(const QString &HorariosAplicables, int Horario)
{
    if (HorariosAplicables.trimmed().isEmpty())
        return true;
    // Numbers are compared as text once trimmed, so "6, 7" admits schedule 7 but "07" does not. A
    // list of bare commas is not empty and admits no schedule.
    for (const QString &numero : HorariosAplicables.split(u','))
        if (numero.trimmed() == QString::number(Horario))
            return true;
    return false;
}

// Reads a whole number through its text. A null or blank value fails like any other text that is
// not a number, and Que says in the message which value it was.
qint64 codigo(const QVariant &Valor, const QString &Que)
{
    bool correcto = false;
    const qint64 n = Valor.toString().trimmed().toLongLong(&correcto);
    if (!correcto) {
        throw plat::ConversionError(
            QStringLiteral("%1 «%2» no es un número entero.").arg(Que, Valor.toString()));
    }
    return n;
}

// A formula's failure named with its counter.
[[noreturn]] void fallo(qint64 Codigo, const plat::Error &Error)
{
    // The error's text goes in with the last arg, so a percent sign quoted from a formula is not
    // taken for another placeholder.
    throw plat::ConversionError(QStringLiteral("Contador %1: %2").arg(Codigo).arg(Error.message()));
}

} // namespace modulo_presencia_contadores

// Evaluates one expression against the counters given, without changing them. No counter code is
// added to a failure here, unlike in CalculaContadores, which wraps it through fallo.
double TMDPresencia::ProcesarExpresion(const QString &Expresion, const ArrayContadores &Contadores)
{
    return ValorFormulaContadores(Expresion, Contadores);
}

bool TMDPresencia::EvaluarExpresion(const QString &Expresion, const ArrayContadores &Contadores)
{
    return ValorCondicionContadores(Expresion, Contadores);
}

double TMDPresencia::HorasAusencia(const QString &DesdeHora, const QString &HastaHora,
                                   int CodigoOperario, plat::DateTime Fecha) const
{
    Q_UNUSED(DesdeHora);
    Q_UNUSED(HastaHora);
    Q_UNUSED(CodigoOperario);
    Q_UNUSED(Fecha);
    return 0;
}

// Hours the operator was present within one band of the day. The marks inside the band are read as
// instants in days, and horasPresenciaFranja turns them into hours between the band's two limits.
// An unreadable limit throws before any query is made.
double TMDPresencia::HorasPresencia(const QString &DesdeHora, const QString &HastaHora,
                                    int CodigoOperario, plat::DateTime Fecha)
{
    namespace mpc = modulo_presencia_contadores;
    const double desde = mpc::horaFranja(DesdeHora);
    const double hasta = mpc::horaFranja(HastaHora);
    const int dia = presencia::dia(QVariant::fromValue(Fecha));
    // Days are matched as half-open ranges, from one day up to but not including the next, so a
    // Fecha that carries a time of day still falls on its day.
    const QVariant hoy = QVariant::fromValue(presencia::fecha(dia));
    const QVariant manana = QVariant::fromValue(presencia::fecha(dia + 1));
    const QVariant pasado = QVariant::fromValue(presencia::fecha(dia + 2));
    const QVariant horaDesde = QVariant::fromValue(plat::DateTime(desde));
    const QVariant horaHasta = QVariant::fromValue(plat::DateTime(hasta));
    // A band from 22:00 to 6:00 crosses midnight, since 0.25 <= 0.9167. Equal limits count as
    // crossing too, which makes a band of 24 hours instead of an empty one.
    const bool cruzaMedianoche = hasta <= desde;
    const QString cabecera = QStringLiteral(
        "SELECT Fecha, Hora, TipoMarcaje FROM MARCAJE WHERE TipoMarcaje IN ('Entrada', "
        "'Salida', 'Incidencia') AND CodigoOperario = ? AND ");
    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    // A band across midnight needs two pieces: today's marks from its start onwards and tomorrow's
    // up to its end. Marks exactly on a limit are included. The order must stay chronological,
    // with Numero settling marks of the same time.
    const plat::sql::Result r =
        cruzaMedianoche
            ? conexion.execute(cabecera +
                                   QStringLiteral("((Fecha >= ? AND Fecha < ? AND Hora >= ?) OR "
                                                  "(Fecha >= ? AND Fecha < ? AND Hora <= ?)) "
                                                  "ORDER BY Fecha, Hora, Numero"),
                               {CodigoOperario, hoy, manana, horaDesde, manana, pasado, horaHasta})
            : conexion.execute(cabecera + QStringLiteral("Fecha >= ? AND Fecha < ? AND Hora >= ? "
                                                         "AND Hora <= ? ORDER BY Fecha, Hora, "
                                                         "Numero"),
                               {CodigoOperario, hoy, manana, horaDesde, horaHasta});
    QList<presencia::MarcaFranja> marcas;
    for (int f = 0; f < r.rowCount(); ++f) {
        // The day number plus the hour over 24 puts marks of both days on one line: 6:00 on the
        // next day is dia + 1.25, comparable with inicio and final_.
        marcas.append({presencia::dia(r.value(f, 0)) + presencia::horas(r.value(f, 1)) / 24.0,
                       r.value(f, 2).toString().trimmed()});
    }
    QString anterior;
    // With no marks inside the band, the list alone cannot tell an operator who was in throughout
    // from one who was away. The type of the last mark before the band, on the same day, goes
    // along to settle it; if there is none, anterior stays empty.
    if (marcas.isEmpty()) {
        const plat::sql::Result ultima = conexion.execute(
            QStringLiteral("SELECT TOP 1 TipoMarcaje FROM MARCAJE WHERE CodigoOperario = ? AND "
                           "Fecha >= ? AND Fecha < ? AND Hora < ? ORDER BY Hora DESC, Numero "
                           "DESC"),
            {CodigoOperario, hoy, manana, horaDesde});
        if (ultima.rowCount() > 0)
            anterior = ultima.value(0, 0).toString().trimmed();
    }
    const double inicio = dia + desde;
    // For 22:00 to 6:00 the band runs from dia + 0.9167 to dia + 1.25, that is 8 hours.
    const double final_ = (cruzaMedianoche ? dia + 1 : dia) + hasta;
    return presencia::horasPresenciaFranja(inicio, final_, marcas, anterior);
}

void TMDPresencia::CalculaContadores(int CodigoOperario, plat::DateTime Fecha, int Horario,
                                     ArrayContadores &Contadores)
{
    namespace mpc = modulo_presencia_contadores;
    // A schedule of 0 means it is not known yet. It is looked up here without mark times, so an
    // automatic schedule gives the first of its group.
    const int horario = Horario != 0 ? Horario
                                     : CalculaNumeroHorario(CodigoOperario, Fecha, plat::DateTime(),
                                                            plat::DateTime());
    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    // The caller's values are the starting point: bands add to them and formulas can read them, so
    // elements such as 100 to 105 must be filled in before the call.
    ArrayContadores trabajo = Contadores;

    // Time bands of the schedule, into the counters of their block.
    const plat::sql::Result franjas = conexion.execute(
        QStringLiteral("SELECT DesdeHora, HastaHora, NumeroBloque FROM FRANJAHO WHERE "
                       "NumeroHorario = ? ORDER BY DesdeHora"),
        {horario});
    for (int f = 0; f < franjas.rowCount(); ++f) {
        const QString desde = franjas.value(f, 0).toString();
        const QString hasta = franjas.value(f, 1).toString();
        // Computed before the block is checked, so a band with an unreadable limit ends the
        // computation even when it feeds no counter.
        const double presente = HorasPresencia(desde, hasta, CodigoOperario, Fecha);
        const double ausente = HorasAusencia(desde, hasta, CodigoOperario, Fecha);
        if (franjas.value(f, 2).isNull())
            continue;
        const plat::sql::Result bloque = conexion.execute(
            QStringLiteral("SELECT ContadorPresencia, ContadorAusencia FROM LBLOQUE WHERE "
                           "CodigoBloque = ?"),
            {mpc::codigo(franjas.value(f, 2), QStringLiteral("El bloque"))});
        // Hours accumulate: two bands of the same block, 8:00 to 13:00 and 15:00 to 18:00, fully
        // attended, leave 5 + 3 = 8 in its presence counter. A null counter code in the block
        // throws.
        for (int b = 0; b < bloque.rowCount(); ++b) {
            trabajo[size_t(IndiceContador(
                mpc::codigo(bloque.value(b, 0), QStringLiteral("El contador de presencia")),
                QStringLiteral("El contador de presencia")))] += presente;
            trabajo[size_t(IndiceContador(
                mpc::codigo(bloque.value(b, 1), QStringLiteral("El contador de ausencia")),
                QStringLiteral("El contador de ausencia")))] += ausente;
        }
    }

    // Calculated counters, then conditional ones, in the order of their codes: a formula may
    // read the counters set before it.
    for (const char *tipo : {"Calculado", "Condicional"}) {
        // The two passes let a condition read any calculated counter, whatever its code. Within a
        // pass, a formula that names a higher code sees the value that element had before.
        const bool calculado = qstrcmp(tipo, "Calculado") == 0;
        const plat::sql::Result contadores = conexion.execute(
            QStringLiteral("SELECT Codigo, Formula, HorariosAplicables, TiempoMinimo FROM "
                           "CONTADOR WHERE Tipo = ? ORDER BY Codigo"),
            {QString::fromLatin1(tipo)});
        for (int f = 0; f < contadores.rowCount(); ++f) {
            const qint64 codigo =
                mpc::codigo(contadores.value(f, 0), QStringLiteral("El contador"));
            const size_t indice = size_t(IndiceContador(codigo, QStringLiteral("El contador")));
            const QString formula = contadores.value(f, 1).toString();
            // Only decides whether the result is stored. The formula is evaluated for every
            // schedule, so one that cannot be read ends the computation even where it does not
            // apply.
            const bool paraHorario = mpc::aplicable(contadores.value(f, 2).toString(), horario);
            try {
                if (calculado) {
                    const double valor = ValorFormulaContadores(formula, trabajo);
                    // The minimum must be exceeded, in either sign: with 0.25, a result of 0.25 is
                    // dropped and -0.5 is stored. A null minimum reads as 0, so a zero result is
                    // not stored and the element keeps its earlier value.
                    if (std::abs(valor) > contadores.value(f, 3).toDouble() && paraHorario)
                        trabajo[indice] = valor;
                } else if (ValorCondicionContadores(formula, trabajo) && paraHorario) {
                    // An unmet condition writes nothing: the element keeps what it held, which
                    // need not be 0.
                    trabajo[indice] = 1;
                }
            } catch (const ErrorFormula &error) {
                mpc::fallo(codigo, error);
            }
        }
    }
    Contadores = trabajo;
}

QString TMDPresencia::VerListaContadores(int CodigoOperario, plat::DateTime Fecha,
                                         const QString &Opcion, ArrayContadores &Contadores)
{
    namespace mpc = modulo_presencia_contadores;
    // Cleared first, so an empty list or a later failure leaves the caller with zeros and not with
    // another day's counters.
    Contadores.fill(0);
    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    QStringList lista;
    if (Opcion.isEmpty()) {
        lista = Parametro(QStringLiteral("ListaContadores")).toString().split(u',');
    } else if (Opcion.toUpper() == QLatin1String("TODOS")) {
        const plat::sql::Result r =
            conexion.execute(QStringLiteral("SELECT Codigo FROM CONTADOR ORDER BY Codigo"));
        for (int f = 0; f < r.rowCount(); ++f)
            lista.append(r.value(f, 0).toString());
    } else {
        lista = Opcion.split(u',');
    }
    // Drops the blanks left by doubled or trailing commas, and the single empty element that
    // splitting an empty parameter gives. Texts that are not numbers stay in and throw when their
    // line is built.
    lista.removeIf([](const QString &codigo) { return codigo.trimmed().isEmpty(); });
    if (lista.isEmpty())
        return QString();

    HorasDia horas;
    QStringList incidencias;
    CalculaHorasOperario(
        CodigoOperario, Fecha, presencia::numeroParametro(*this, "ToleranciaHorarioEntrada"),
        presencia::numeroParametro(*this, "MultiploHorasExtra"),
        presencia::numeroParametro(*this, "MultiploHorasActividad"),
        presencia::numeroParametro(*this, "MultiploHorasIncidencia"), horas, incidencias);
    ArrayContadores trabajo{};
    for (const QString &texto : std::as_const(incidencias)) {
        LineaIncidencia linea;
        DesencadenaListaIncidencias(texto, linea);
        if (linea.TipoIncidencia != QLatin1String("Ausencia"))
            continue;
        // An incidence beyond the array's last element has no element of its own; its hours
        // still count among the imputable or the other absences.
        const int indice = IndiceIncidencia(linea.CodigoIncidencia);
        if (indice >= 0)
            trabajo[size_t(indice)] = linea.Horas;
        // Each absence also adds to a total, 102 if imputable and 103 if not: 2 imputable hours
        // and 1.5 others leave 2 and 1.5.
        trabajo[linea.Imputable ? 102 : 103] += linea.Horas;
    }
    // These elements have to be set before CalculaContadores runs, as its formulas may read them.
    trabajo[100] = horas.HorasTurno;
    trabajo[101] = horas.HorasPresencia;
    trabajo[104] = horas.HorasActividad;
    trabajo[105] = horas.HorasExtra;
    CalculaContadores(CodigoOperario, Fecha, horas.NumeroHorario, trabajo);

    QString resultado;
    for (const QString &texto : std::as_const(lista)) {
        const qint64 codigo = mpc::codigo(texto, QStringLiteral("El contador"));
        const size_t indice = size_t(IndiceContador(codigo, QStringLiteral("El contador")));
        const plat::sql::Result r = conexion.execute(
            QStringLiteral("SELECT DescripcionAbreviada FROM CONTADOR WHERE Codigo = ?"), {codigo});
        // A code without a row in CONTADOR still gets its line, with nothing before the colon.
        resultado += (r.rowCount() ? r.value(0, 0).toString() : QString()) + QStringLiteral(": ") +
                     plat::regional::formatFloat(QStringLiteral("#,##0.00"), trabajo[indice]) +
                     QStringLiteral("\r\n");
    }
    // Handed over once every line is built, so a bad code in the list leaves the zeros set at the
    // start.
    Contadores = trabajo;
    return resultado;
}
