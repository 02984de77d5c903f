// What the attendance computations read from the company's database.
#include "presencia_lecturas.h"

#include "marcaje.h"
#include "modulo_presencia.h"

#include "common/mensajes.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/sentencias_sql.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/sql_error.h"

#include <cmath>

namespace presencia {

QString columnasMarca()
{
    return QStringLiteral(
        "Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, NumeroHorario");
}

plat::sql::Connection &conexionEmpresa()
{
    return Sesion().Conexion();
}

// Two attempts at most: a failure that CreacionTablasTrasFallo answers with true falls out of the
// first try block into the second, which has no repair step, so a statement that keeps failing
// cannot loop.
plat::sql::Result consultar(const QString &Sentencia, const QVariantList &Valores)
{
    // Returns the exception instead of throwing it, so both handlers read as a throw and every
    // path out of the function either returns rows or leaves by SilentAbort.
    const auto avisar = [](const plat::sql::SqlError &error) {
        MensajeAviso(QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                     error.message());
        return plat::SilentAbort();
    };
    plat::sql::Connection &conexion = conexionEmpresa();
    try {
        return conexion.execute(Sentencia, Valores);
    } catch (const plat::sql::SqlError &error) {
        if (!DatosSentencias::CreacionTablasTrasFallo(error, Sentencia, QStringLiteral("Database")))
            throw avisar(error);
    }
    try {
        return conexion.execute(Sentencia, Valores);
    } catch (const plat::sql::SqlError &error) {
        throw avisar(error);
    }
}

void abrirTabla(TOKTTable &Tabla)
{
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(Tabla))
        throw plat::SilentAbort();
}

// Rounding down drops the time of day: a value of 45000.75 gives day 45000.
int dia(const QVariant &Fecha)
{
    return int(std::floor(Fecha.value<plat::DateTime>().value()));
}

double horas(const QVariant &Hora)
{
    return Hora.value<plat::DateTime>().timePart().value() * 24.0;
}

// Inverse of dia() for whole days: the result has no time of day.
plat::DateTime fecha(int Dia)
{
    return plat::DateTime(double(Dia));
}

// Runs the statement directly on the connection, so unlike consultar() it neither creates a
// missing table nor warns; an SqlError reaches the caller. Open HORARIO with abrirTabla() first if
// it may be missing.
Horarios leerHorarios(plat::sql::Connection &conexion)
{
    // The reads below go by position, 0 for Numero up to 12 for MinReqTiempoSuplementario. A
    // column added in the middle shifts the indexes after it.
    const plat::sql::Result r = conexion.execute(QStringLiteral(
        "SELECT Numero, TipoHorario, TipoTurno, GrupoAnalisis, HoraInicio1, HoraFinal1, "
        "HoraInicio2, HoraFinal2, HoraInicioParada, HoraFinalParada, NumeroHoras, "
        "TiempoSuplementario, MinReqTiempoSuplementario FROM HORARIO"));
    Horarios horarios;
    for (int f = 0; f < r.rowCount(); ++f) {
        Horario h;
        h.Numero = r.value(f, 0).toInt();
        h.TipoHorario = r.value(f, 1).toString();
        h.TipoTurno = r.value(f, 2).toString();
        h.GrupoAnalisis = r.value(f, 3).toString();
        h.I1 = horas(r.value(f, 4));
        h.F1 = horas(r.value(f, 5));
        h.I2 = horas(r.value(f, 6));
        h.F2 = horas(r.value(f, 7));
        h.InicioParada = horas(r.value(f, 8));
        h.FinalParada = horas(r.value(f, 9));
        h.NumeroHoras = r.value(f, 10).toDouble();
        h.TiempoSuplementario = r.value(f, 11).toDouble();
        h.MinReq = r.value(f, 12).toDouble();
        horarios.insert(h.Numero, h);
    }
    return horarios;
}

QList<Marca> marcasDe(const plat::sql::Result &resultado)
{
    QList<Marca> marcas;
    marcas.reserve(resultado.rowCount());
    for (const marcajes::Marcaje &leida : marcajes::marcajesDe(resultado)) {
        Marca m;
        m.Numero = leida.Numero;
        m.Fecha = dia(marcajes::valorNulo(leida.Fecha));
        m.Hora = horas(marcajes::valorNulo(leida.Hora));
        // Trimmed so that a type padded with blanks still equals the plain constants such as
        // kEntrada.
        m.Tipo = leida.TipoMarcaje.trimmed();
        // A mark without incidence or schedule gets 0 here, so from this point on an empty column
        // and a stored 0 look the same.
        m.Incidencia = leida.CodigoIncidencia.value_or(0);
        m.NumeroHorario = leida.NumeroHorario.value_or(0);
        marcas.append(m);
    }
    return marcas;
}

// Gets the data by making up a day with a single entry mark that names this schedule, and a
// schedule list holding only it. Both must carry the same Numero, or the mark would point to a
// schedule that is not in the list.
DatosHorario datosDe(const Horario &horario)
{
    Marca marca;
    marca.Tipo = marcajes::kEntrada;
    marca.NumeroHorario = horario.Numero;
    return datosHorarioDia({marca}, {{horario.Numero, horario}});
}

double numeroParametro(TMDPresencia &modulo, const char *Campo)
{
    bool correcto = false;
    const double valor = modulo.Parametro(QString::fromLatin1(Campo)).toDouble(&correcto);
    // The conversion accepts texts such as "nan" and "inf", so finiteness is tested too; whatever
    // is not a usable number becomes 0.
    return correcto && std::isfinite(valor) ? valor : 0;
}

Redondeos redondeosDe(TMDPresencia &modulo)
{
    Redondeos r;
    r.Entradas = modulo.Parametro(QStringLiteral("RedondeoEntradas")).toString();
    r.Salidas = modulo.Parametro(QStringLiteral("RedondeoSalidas")).toString();
    r.Incidencias = modulo.Parametro(QStringLiteral("RedondeoIncidencias")).toString();
    r.Cuantificacion = numeroParametro(modulo, "CuantificacionHoras");
    return r;
}

// Only the exact text SI counts as yes; an empty parameter means no.
bool paradaEsPresencia(TMDPresencia &modulo)
{
    return modulo.Parametro(QStringLiteral("TiempoParadaEsPresencia")).toString() ==
           QLatin1String("SI");
}

} // namespace presencia
