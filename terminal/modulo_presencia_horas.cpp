// An operator's day: the schedule data of the day, the entry tolerance and the roundings, the
// day's activity, incidences, imputed hours and overtime, and the presence between two instants.
//
// The day's incidence hours are kept, per operator, incidence and date, in this station's
// statistics tables (modulo_presencia_estadisticas.cpp): computing a day again replaces its own
// hours instead of adding them a second time, and a day's room under an incidence's yearly
// maximum counts only the days before it, so a day's figures never depend on how often it or a
// later day was computed.
#include "modulo_presencia.h"

#include "presencia_lecturas.h"

#include "common/numeros_fechas.h"
#include "data/table.h"

#include "sql/connection.h"
#include "sql/result.h"

#include <cmath>

namespace modulo_presencia_horas {

QString marcasDiaSQL()
{
    return QStringLiteral("SELECT ") + presencia::columnasMarca() +
           QStringLiteral(" FROM MARCAJE WHERE CodigoOperario = ? AND Fecha >= ? "
                          "AND Fecha < ? ORDER BY Fecha, Hora, Numero");
}

QString marcasNocheSQL()
{
    return QStringLiteral("SELECT ") + presencia::columnasMarca() +
           QStringLiteral(
               " FROM MARCAJE WHERE CodigoOperario = ? AND ((Fecha >= ? AND Fecha < ? AND "
               "Hora >= ?) OR (Fecha >= ? AND Fecha < ? AND Hora < ?)) "
               "ORDER BY Fecha, Hora, Numero");
}

QList<presencia::Marca> marcasDia(int Operario, int Dia)
{
    return presencia::marcasDe(presencia::conexionEmpresa().execute(
        marcasDiaSQL(), {Operario, QVariant::fromValue(presencia::fecha(Dia)),
                         QVariant::fromValue(presencia::fecha(Dia + 1))}));
}

// Hours as the incidence list writes them: "," as the decimal point, up to five decimals.
QString textoHoras(double Horas)
{
    QString texto = QString::number(Horas, 'f', 5);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u'.'))
        texto.chop(1);
    return texto.replace(u'.', u',');
}

} // namespace modulo_presencia_horas

double TMDPresencia::AplicarMultiplo(double Horas, double Multiplo, double Direccion)
{
    return presencia::aplicarMultiplo(Horas, Multiplo, Direccion);
}

double TMDPresencia::AplicarRedondeo(const QString &Metodo, double Cuantificacion, double Valor)
{
    return presencia::aplicarRedondeo(Metodo, Cuantificacion, Valor);
}

presencia::DatosHorario TMDPresencia::CalcularDatosHorario(int CodigoOperario, plat::DateTime Fecha)
{
    presencia::abrirTabla(*Horario);
    const presencia::Horarios horarios = presencia::leerHorarios(presencia::conexionEmpresa());
    return presencia::datosHorarioDia(
        modulo_presencia_horas::marcasDia(CodigoOperario,
                                          presencia::dia(QVariant::fromValue(Fecha))),
        horarios);
}

double TMDPresencia::AplicarToleranciaEntrada(int NumeroHorario, plat::DateTime HoraEntrada,
                                              double ToleranciaHorarioEntrada)
{
    const double entrada = HoraEntrada.timePart().value() * 24.0;
    const presencia::Horarios horarios = presencia::leerHorarios(presencia::conexionEmpresa());
    const auto horario = horarios.constFind(NumeroHorario);
    return presencia::toleranciaEntrada(horario == horarios.cend() ? nullptr : &*horario, entrada,
                                        ToleranciaHorarioEntrada);
}

void TMDPresencia::DesencadenaListaIncidencias(const QString &TextoIncidencia,
                                               LineaIncidencia &Linea)
{
    Linea = LineaIncidencia();
    const QStringList campos = TextoIncidencia.split(u';');
    bool correcto = false;
    const int codigo = campos.value(0).trimmed().toInt(&correcto);
    if (!correcto)
        return;
    Linea.CodigoIncidencia = codigo;
    Linea.Horas = TextoANumero(campos.value(1));
    Linea.TipoIncidencia = campos.value(2);
    // An incidence INCIDENC does not hold keeps the defaults; one that cannot be read is no
    // such incidence: the failure reaches the caller, whose figures would be wrong without it.
    const plat::sql::Result r = presencia::conexionEmpresa().execute(
        QStringLiteral("SELECT Imputable, HorasMaximoAno, Descripcion FROM INCIDENC WHERE "
                       "Codigo = ?"),
        {codigo});
    if (r.rowCount() == 0)
        return;
    Linea.Imputable = r.value(0, 0).toString().trimmed() == QLatin1String("SI");
    Linea.HorasMaximo = r.value(0, 1).toDouble();
    Linea.Descripcion = r.value(0, 2).toString();
}

void TMDPresencia::CalculaHorasOperario(int CodigoOperario, plat::DateTime Fecha,
                                        double ToleranciaHorarioEntrada, double MultiploHorasExtra,
                                        double MultiploHorasActividad,
                                        double MultiploHorasIncidencia, HorasDia &Horas,
                                        QStringList &ListaIncidencias)
{
    namespace mph = modulo_presencia_horas;
    Horas = HorasDia();
    ListaIncidencias.clear();
    const int hoy = presencia::dia(QVariant::fromValue(Fecha));
    Horas.HorasTurno = HorasPorTurno(CodigoOperario, presencia::fecha(hoy));
    presencia::abrirTabla(*Horario);
    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    const presencia::Horarios horarios = presencia::leerHorarios(conexion);
    const presencia::DatosHorario datos =
        presencia::datosHorarioDia(mph::marcasDia(CodigoOperario, hoy), horarios);
    Horas.NumeroHorario = datos.NumeroHorario;
    Horas.CodigoGrupoAnalisis = datos.CodigoGrupoAnalisis;
    Horas.EsNocturno = datos.EsNocturno;

    double actividad = 0;
    if (datos.NumeroHorario == 0) {
        Horas.EsAusencia = true;
    } else {
        QList<presencia::Marca> marcas;
        if (datos.EsNocturno) {
            // The night's window: from noon of its first day to noon of the next.
            const int primero = Parametro(QStringLiteral("ImputarNocturnasDiaSalida")).toString() ==
                                        QLatin1String("SI")
                                    ? hoy - 1
                                    : hoy;
            const QVariant mediodia = QVariant::fromValue(plat::DateTime(0.5));
            marcas = presencia::marcasDe(
                conexion.execute(mph::marcasNocheSQL(),
                                 {CodigoOperario, QVariant::fromValue(presencia::fecha(primero)),
                                  QVariant::fromValue(presencia::fecha(primero + 1)), mediodia,
                                  QVariant::fromValue(presencia::fecha(primero + 1)),
                                  QVariant::fromValue(presencia::fecha(primero + 2)), mediodia}));
        } else {
            marcas = mph::marcasDia(CodigoOperario, hoy);
        }
        const auto horario = horarios.constFind(datos.NumeroHorario);
        actividad = presencia::horasActividad(
            marcas, datos, horario == horarios.cend() ? nullptr : &*horario,
            presencia::redondeosDe(*this), ToleranciaHorarioEntrada,
            presencia::paradaEsPresencia(*this));

        // The day's incidences, one line per code.
        QList<int> codigos;
        for (const presencia::Marca &marca : std::as_const(marcas)) {
            const bool ausencia = marca.es(marcajes::kIncidencia);
            if ((!ausencia && !marca.es(marcajes::kFinalParada)) ||
                codigos.contains(marca.Incidencia))
                continue;
            codigos.append(marca.Incidencia);
            const double horasIncidencia = CalculaHorasIncidencia(
                CodigoOperario, presencia::fecha(marca.Fecha), presencia::fecha(marca.Fecha),
                marca.Incidencia, MultiploHorasIncidencia);
            ListaIncidencias.append(
                QString::number(marca.Incidencia) + u';' + mph::textoHoras(horasIncidencia) + u';' +
                (ausencia ? QStringLiteral("Ausencia") : QStringLiteral("Parada")));
        }
        actividad = AplicarMultiplo(actividad, MultiploHorasActividad, 0);
    }
    // Also on a day without a schedule, whose empty list removes the hours an earlier
    // computation of the day stored.
    Horas.HorasImputadas = ImputarIncidenciasDia(CodigoOperario, hoy, ListaIncidencias);
    Horas.HorasPresencia = actividad;
    Horas.HorasActividad = actividad + Horas.HorasImputadas;
    Horas.EsDiaConTiempoSuplementario =
        Horas.HorasActividad >= datos.MinReq && datos.TiempoSuplementario != 0;
    if (Horas.EsDiaConTiempoSuplementario)
        Horas.HorasActividad += datos.TiempoSuplementario;
    Horas.HorasExtra =
        AplicarMultiplo(Horas.HorasActividad - Horas.HorasTurno, MultiploHorasExtra, 0);
    if (datos.EsVariable && Horas.HorasActividad < Horas.HorasTurno &&
        Horas.HorasTurno <= Horas.HorasActividad + ToleranciaHorarioEntrada) {
        Horas.HorasActividad = Horas.HorasTurno;
    }
}

double TMDPresencia::CalculaTiempoSegunMarcajes(int CodigoOperario, plat::DateTime FechaInicio,
                                                plat::DateTime HoraInicio,
                                                plat::DateTime FechaFinal, plat::DateTime HoraFinal)
{
    presencia::abrirTabla(*Marcaje);
    presencia::abrirTabla(*Horario);
    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    const presencia::Horarios horarios = presencia::leerHorarios(conexion);
    const int primero = presencia::dia(QVariant::fromValue(FechaInicio));
    const int ultimo = presencia::dia(QVariant::fromValue(FechaFinal));
    const double inicio = HoraInicio.timePart().value() * 24.0;
    const double final_ = HoraFinal.timePart().value() * 24.0;
    const double tolerancia = presencia::numeroParametro(*this, "ToleranciaHorarioEntrada");

    // The entries and exits of the window, with an entry at its start before a first exit and
    // an exit at its end after a last entry.
    struct Elemento
    {
        int Fecha;
        double Hora;
        bool Entrada;
        int Horario;
    };
    QList<Elemento> elementos;
    for (const presencia::Marca &m : presencia::marcasDe(
             conexion.execute(modulo_presencia_horas::marcasDiaSQL(),
                              {CodigoOperario, QVariant::fromValue(presencia::fecha(primero)),
                               QVariant::fromValue(presencia::fecha(ultimo + 1))}))) {
        if (!m.es(marcajes::kEntrada) && !m.es(marcajes::kSalida))
            continue;
        if ((m.Fecha == primero && m.Hora < inicio) || (m.Fecha == ultimo && m.Hora > final_))
            continue;
        elementos.append({m.Fecha, m.Hora, m.es(marcajes::kEntrada), m.NumeroHorario});
    }
    const auto horarioEn = [&](int dia, double horas) {
        const plat::DateTime hora(horas / 24.0);
        return CalculaNumeroHorario(CodigoOperario, presencia::fecha(dia), hora, hora);
    };
    if (elementos.isEmpty() || !elementos.first().Entrada)
        elementos.prepend({primero, inicio, true, horarioEn(primero, inicio)});
    if (elementos.last().Entrada)
        elementos.append({ultimo, final_, false, horarioEn(ultimo, final_)});

    // A night is pending from an item after noon on a night schedule: its pairs, into the next
    // morning, are held and enter the total once, when the next day's first item after noon
    // comes or when the walk ends.
    double total = 0;
    double pares = 0;
    bool pendiente = false;
    bool abierta = false;
    double entrada = 0;
    qsizetype i = 0;
    for (int dia = primero; dia <= ultimo; ++dia) {
        for (; i < elementos.size() && elementos.at(i).Fecha <= dia; ++i) {
            const Elemento &e = elementos.at(i);
            if (pendiente && e.Hora > 12) {
                total += pares;
                pares = 0;
                abierta = false;
                pendiente = false;
            }
            const auto h = horarios.constFind(e.Horario);
            const presencia::Horario *horario = h == horarios.cend() ? nullptr : &*h;
            if (horario && horario->nocturno() && e.Hora > 12)
                pendiente = true;
            const bool ajustar = horario && !horario->variable() && !horario->nocturno();
            if (e.Entrada) {
                double t = e.Hora;
                if (ajustar && t < horario->I1)
                    t = horario->I1;
                else if (ajustar && horario->F1 < t && t < horario->I2)
                    t = horario->I2;
                entrada = presencia::toleranciaEntrada(horario, t, tolerancia);
                abierta = true;
            } else if (abierta) {
                double salida = e.Hora;
                if (ajustar && salida < horario->I1)
                    salida = horario->I1;
                double horas = salida - entrada;
                if (entrada > salida)
                    horas += 24;
                if (horario) {
                    horas -= presencia::tiempoParada(presencia::datosDe(*horario),
                                                     horario->nocturno(), entrada, salida);
                }
                pares += horas;
                abierta = false;
            }
        }
        if (!pendiente) {
            total += pares;
            pares = 0;
        }
    }
    total += pares;
    return RedondearDecimales(total, 2);
}
