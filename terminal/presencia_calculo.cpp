// The arithmetic of the attendance time accounting, apart from the database.
#include "presencia_calculo.h"

#include "modulo_presencia.h"

#include "common/numeros_fechas.h"

#include <cmath>

namespace presencia_calculo {

constexpr double kMsPorHora = 3600000.0;

// Whole milliseconds make comparisons exact: 8.1 h is 29160000. The nearest whole number is taken
// because the binary product may fall just beside it. Horas must be finite.
qint64 milisegundos(double Horas)
{
    return std::llround(Horas * kMsPorHora);
}

// A time of day in decimal hours as the fraction of a day that the break routine reads; 24 and
// later hours are the next day's.
plat::DateTime hora(double Horas)
{
    // fmod keeps the sign of its argument, so a negative hour is moved up a day: -1 gives 23,
    // while 25.5 gives 1.5.
    double h = std::fmod(Horas, 24.0);
    if (h < 0)
        h += 24.0;
    return plat::DateTime(h / 24.0);
}

} // namespace presencia_calculo

namespace presencia {

double Redondeos::entrada(double Horas) const
{
    return aplicarRedondeo(Entradas, Cuantificacion, Horas);
}

double Redondeos::salida(double Horas) const
{
    return aplicarRedondeo(Salidas, Cuantificacion, Horas);
}

double Redondeos::incidencia(double Horas) const
{
    return aplicarRedondeo(Incidencias, Cuantificacion, Horas);
}

// Counts whole quanta in milliseconds: 7.10 on a quantum of 0.25 is 25560000 over 900000, so e is
// 28. "Arriba" takes 29 quanta, 7.25; another rounding method takes 28, 7.0.
double aplicarRedondeo(const QString &Metodo, double Cuantificacion, double Valor)
{
    using presencia_calculo::milisegundos;
    if (Metodo.isEmpty() || Metodo == QLatin1String("Ninguno") || !std::isfinite(Valor))
        return Valor;
    const qint64 q = milisegundos(Cuantificacion);
    if (q == 0)
        return Valor;
    const qint64 v = milisegundos(Valor);
    const qint64 e = v / q; // towards zero
    // Without this return "Arriba" would push a value already on the quantum one further, 7.25 to
    // 7.5.
    if (v == e * q)
        return Valor;
    const qint64 resultado = Metodo == QLatin1String("Arriba") ? (e + 1) * q : e * q;
    return double(resultado) / presencia_calculo::kMsPorHora;
}

double aplicarMultiplo(double Horas, double Multiplo, double Direccion)
{
    if (Multiplo == 0 || !std::isfinite(Horas))
        return Horas;
    // In binary 0.3 / 0.1 is a little under 3, and the truncation below would lose a whole
    // multiple; a quotient this close to a whole number is snapped to it.
    const auto cociente = [](double a, double b) {
        const double x = ValorFloatValido(a / b, 0);
        const double entero = std::round(x);
        return std::abs(x - entero) < 1e-9 ? entero : x;
    };
    const double x = cociente(Horas, Multiplo);
    // Direccion plays no part here. Taking off 0.499 before rounding reaches the next lower whole
    // number but leaves a whole quotient in place: -7.2 on 0.5 gives -14.4, then -14.899 and -15,
    // so -7.5; -7.0 gives -14.499 and stays at -14.
    if (Horas < 0)
        return Multiplo * Redondear(x - 0.499);
    const double b = std::trunc(Redondear(cociente(Direccion, Multiplo)));
    // Truncating the distance from b rounds towards Direccion from both sides. With a multiple of
    // 0.25 and Direccion 4, b is 16: 3.1 gives 12.4 - 16 = -3.6, then -3, so 13 multiples or 3.25;
    // 8.1 gives 16.4, then 16, so 32 multiples or 8.0.
    return Multiplo * (b + std::trunc(x - b));
}

double toleranciaEntrada(const Horario *horario, double Entrada, double Tolerancia)
{
    using presencia_calculo::milisegundos;
    if (!horario || horario->variable() ||
        (horario->I1 == 0 && horario->F1 == 0 && horario->I2 == 0 && horario->F2 == 0)) {
        return Entrada;
    }
    const qint64 e = milisegundos(Entrada);
    const qint64 t = milisegundos(Tolerancia);
    // An entry exactly at the start needs no change and is left out; the interval's end and the
    // last moment of the tolerance are included. An interval from 0 to 0 matches no entry, so an
    // absent second interval forgives nothing.
    const auto perdona = [e, t](double inicio, double final_) {
        const qint64 i = milisegundos(inicio);
        return i < e && e <= milisegundos(final_) && e <= i + t;
    };
    if (perdona(horario->I1, horario->F1))
        return horario->I1;
    if (perdona(horario->I2, horario->F2))
        return horario->I2;
    return Entrada;
}

DatosHorario datosHorarioDia(const QList<Marca> &marcasDia, const Horarios &horarios)
{
    DatosHorario datos;
    for (const Marca &marca : marcasDia) {
        if (!marca.presencia())
            continue;
        const auto horario = horarios.constFind(marca.NumeroHorario);
        if (horario == horarios.cend())
            continue;
        datos.NumeroHorario = horario->Numero;
        datos.CodigoGrupoAnalisis = horario->GrupoAnalisis;
        // An exit as the deciding mark makes the day nocturnal whatever the schedule's shift.
        // TipoTurno keeps the schedule's own text, so the two can differ.
        datos.EsNocturno = horario->nocturno() || marca.es(marcajes::kSalida);
        datos.EsSimple = horario->I2 == 0;
        datos.EsVariable = horario->variable();
        datos.TiempoSuplementario = horario->TiempoSuplementario;
        datos.MinReq = horario->MinReq;
        datos.HoraInicio1 = horario->I1;
        datos.HoraFinal1 = horario->F1;
        datos.HoraInicio2 = horario->I2;
        datos.HoraFinal2 = horario->F2;
        datos.HoraInicioParada = horario->InicioParada;
        datos.HoraFinalParada = horario->FinalParada;
        datos.TipoTurno = horario->TipoTurno;
        break;
    }
    return datos;
}

double tiempoParada(const DatosHorario &datos, bool nocturno, double Entrada, double Salida)
{
    using presencia_calculo::hora;
    if (datos.HoraInicioParada == 0 && datos.HoraFinalParada == 0)
        return 0;
    // hora wraps its argument into one day; horasIncidencia relies on this when it passes F1 + 24,
    // such as 30 for six in the morning.
    return TMDPresencia::TiempoParada(hora(datos.HoraInicioParada), hora(datos.HoraFinalParada),
                                      nocturno ? QStringLiteral("Nocturno") : QString(),
                                      hora(Entrada), hora(Salida));
}

double horasActividad(const QList<Marca> &marcas, const DatosHorario &datos, const Horario *horario,
                      const Redondeos &redondeos, double Tolerancia, bool ParadaEsPresencia)
{
    using presencia_calculo::milisegundos;
    double total = 0;
    bool abierta = false;
    // The real entry decides whether the pair is long enough; the counted one, after tolerance and
    // rounding, goes into the hours.
    double entradaReal = 0;
    double entradaContada = 0;
    for (const Marca &marca : marcas) {
        if (marca.es(marcajes::kEntrada)) {
            abierta = true;
            entradaReal = marca.Hora;
            entradaContada = redondeos.entrada(toleranciaEntrada(horario, marca.Hora, Tolerancia));
            continue;
        }
        if (!marca.es(marcajes::kSalida) || !abierta)
            continue;
        // The exit closes the pair: a second exit finds none open.
        abierta = false;
        double transcurrido = marca.Hora - entradaReal;
        if (transcurrido < 0)
            transcurrido += 24;
        if (milisegundos(transcurrido) < milisegundos(redondeos.Cuantificacion))
            continue;
        const double salidaContada = redondeos.salida(marca.Hora);
        double horas = salidaContada - entradaContada;
        // The length test above keeps rounding from reversing a pair within one day: with a
        // quantum of 0.25, an entry at 8.1 rounded up and an exit at 8.35 rounded down meet at
        // 8.25. A counted entry later than its exit thus means that midnight was crossed.
        if (entradaContada > salidaContada)
            horas += 24;
        if (!ParadaEsPresencia)
            horas -= tiempoParada(datos, datos.EsNocturno, entradaContada, salidaContada);
        total += horas;
    }
    return total;
}

double horasIncidencia(const QList<Marca> &marcas, int Codigo, double Multiplo,
                       const Redondeos &redondeos, bool ParadaEsPresencia,
                       const std::function<DatosHorario(int)> &horarioDia)
{
    const auto AM = [Multiplo](double horas) { return aplicarMultiplo(horas, Multiplo, 24); };
    double total = 0;

    // Stops: from each start of the incidence to the end that follows it.
    double inicio = -1;
    // An inicio of -1 means no open start, because 0 is a real hour, midnight. A later start
    // replaces the open one, and 23 to 1 counts as 1 + 24 - 23 = 2.
    for (const Marca &marca : marcas) {
        if (marca.Incidencia != Codigo)
            continue;
        if (marca.es(marcajes::kInicioParada)) {
            inicio = marca.Hora;
        } else if (marca.es(marcajes::kFinalParada) && inicio != -1) {
            total += marca.Hora >= inicio ? marca.Hora - inicio : marca.Hora + 24 - inicio;
            inicio = -1;
        }
    }

    // Presence incidences, each ended by the presence mark after it.
    QList<const Marca *> presencia;
    // Stops are left out, so that one between an incidence and the entry that ends it is not taken
    // for its next mark. The pointers refer to marcas, which must stay unchanged meanwhile.
    for (const Marca &marca : marcas) {
        if (marca.presencia())
            presencia.append(&marca);
    }
    for (qsizetype i = 0; i < presencia.size(); ++i) {
        const Marca &marca = *presencia.at(i);
        if (!marca.es(marcajes::kIncidencia) || marca.Incidencia != Codigo)
            continue;
        const double p = redondeos.incidencia(marca.Hora);
        const int d = marca.Fecha;
        const DatosHorario h = horarioDia(d);
        const double F1 = h.HoraFinal1, I2 = h.HoraInicio2, F2 = h.HoraFinal2;
        const Marca *siguiente = i + 1 < presencia.size() ? presencia.at(i + 1) : nullptr;
        // A next mark that is not an entry ends nothing: the incidence adds nothing.
        if (siguiente && !siguiente->es(marcajes::kEntrada))
            continue;
        const bool fin = siguiente == nullptr;
        const bool mismoDia = !fin && siguiente->Fecha == d;
        const double entrada = fin ? 0 : redondeos.entrada(siguiente->Hora);

        double horas = 0;
        double desde = p; // the span whose break is deducted
        double hasta = p;
        if (h.EsNocturno) {
            // Noon separates the evening part of the shift from the part after midnight. An
            // evening incidence has its end written past 24: from 23 with F1 = 6 it runs to 30, 7
            // hours, and with an entry at 3 the next day to 27, 4 hours.
            if (p >= 12) {
                if (fin)
                    hasta = F1 + 24;
                else if (mismoDia)
                    hasta = entrada;
                else if (siguiente->Fecha == d + 1 && siguiente->Hora < 12)
                    hasta = entrada + 24;
                else
                    hasta = F1 + 24;
                horas = AM(hasta - p);
            } else {
                if (!fin && mismoDia && siguiente->Hora < 12) {
                    hasta = entrada;
                    horas = AM(hasta - p);
                } else {
                    hasta = F1;
                    horas = F1 > p ? AM(F1 - p) : 0;
                }
            }
        } else if (h.EsSimple) {
            hasta = mismoDia ? entrada : F1;
            if (mismoDia || hasta >= p)
                horas = AM(hasta - p);
        } else if (p < I2) {
            if (fin) {
                // The two stretches are rounded to the multiple separately, and the gap between F1
                // and I2 is not counted: from 10 on a day of 8 to 13 and 15 to 18 that is 3 + 3 =
                // 6.
                horas = AM(F1 - p) + AM(F2 - I2);
                desde = I2;
                hasta = F2;
            } else if (!mismoDia) {
                horas = AM(F2 - I2) + AM(F1 - p);
                hasta = F2;
            } else {
                hasta = entrada;
                // On that same day a return at 14, in the gap, leaves the 3 morning hours; one at
                // 16 gives 1 + 3 = 4.
                if (entrada <= F1)
                    horas = AM(entrada - p);
                else if (entrada < I2)
                    horas = AM(F1 - p);
                else
                    horas = AM(entrada - I2) + AM(F1 - p);
            }
        } else {
            hasta = mismoDia ? entrada : F2;
            horas = AM(hasta - p);
        }
        // The break comes off after the rounding, so the result need not be a whole number of
        // multiples.
        if (!ParadaEsPresencia)
            horas -= tiempoParada(h, h.EsNocturno, desde, hasta);
        total += horas;
    }
    return total;
}

double horasPresenciaFranja(double Desde, double Hasta, const QList<MarcaFranja> &marcas,
                            const QString &UltimaAnterior)
{
    if (marcas.isEmpty())
        return UltimaAnterior == marcajes::kEntrada ? (Hasta - Desde) * 24 : 0;
    // Presence is taken as open at the band's start: the first exit counts from there.
    double inicio = Desde;
    bool abierta = true;
    double total = 0;
    for (const MarcaFranja &marca : marcas) {
        if (marca.Tipo == marcajes::kSalida) {
            if (abierta)
                total += (marca.Instante - inicio) * 24;
            abierta = false;
        } else if (marca.Tipo == marcajes::kEntrada) {
            // An entry restarts the count even when presence was taken as open: in a band from 8
            // to 12 with one entry at 9, the first hour is dropped and 3 remain.
            inicio = marca.Instante;
            abierta = true;
        }
    }
    if (marcas.last().Tipo == marcajes::kEntrada)
        total += (Hasta - inicio) * 24;
    return total;
}

} // namespace presencia
