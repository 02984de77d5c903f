// Readings into marks: plain clockings become entries and exits, readings of production,
// fabrication and incidence their work and incidence marks.
//
// Every mark is written as the Terminal writes its own (AltaNumerada: the highest number plus
// one, clashes tried again), with the reading's number in NumeroLectura. The marks of one step
// (a pair of entry and exit, a start and its end, one incidence) and the flag "SI" of the
// readings they come from are one transaction, so a reading is flagged exactly when its mark
// exists. A step that fails is told to the user and leaves its readings pending for a later
// run; the walk goes on with the next step. The readings consumed by the run are kept in memory
// (they are flagged as they are consumed), so the walk passes over them.
#include "alta_numerada.h"
#include "marcaje.h"
#include "modulo_presencia.h"
#include "presencia_lecturas.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"

#include "base/clock.h"
#include "base/errors.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/transaction.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <exception>

namespace terminales_fichaje_traspaso {

using marcajes::Marcaje;

const QString kSentenciaOperarios = QStringLiteral("SELECT Codigo FROM OPERARIO");
const QString kSentenciaOperario = QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Codigo = ?");
const QString kSentenciaPlanas =
    QStringLiteral("SELECT Numero, Fecha, Hora FROM LECTURA WHERE CodigoOperario = ? AND "
                   "MarcajeTraspasado = 'NO' AND TipoMarcaje = ") +
    marcajes::literal(marcajes::kLecturaIndefinida) +
    QStringLiteral(" AND Fecha >= ? AND Fecha <= ? ORDER BY Fecha, Hora, Numero");
const QString kSentenciaUltimaPresencia =
    QStringLiteral("SELECT TOP 1 Numero, TipoMarcaje, Hora FROM MARCAJE WHERE CodigoOperario = ? "
                   "AND Fecha = ? AND (TipoMarcaje = ") +
    marcajes::literal(marcajes::kEntrada) + QStringLiteral(" OR TipoMarcaje = ") +
    marcajes::literal(marcajes::kSalida) +
    QStringLiteral(") AND Hora <= ? ORDER BY Hora DESC, Numero DESC");
const QString kColumnasLectura = QStringLiteral(
    "Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, NumeroOrden, "
    "NumeroSecuencia, CodigoProceso, UnidadInterna, PiezasBuenas, PiezasDefectuosas, "
    "PiezasRecuperables, GradoAvance");
const QString kSentenciaPendientes = QStringLiteral("SELECT ") + kColumnasLectura +
                                     QStringLiteral(" FROM LECTURA WHERE MarcajeTraspasado = 'NO' "
                                                    "ORDER BY CodigoOperario, Fecha, Hora, Numero");
const QString kSentenciaPendientesOperario =
    QStringLiteral("SELECT ") + kColumnasLectura +
    QStringLiteral(" FROM LECTURA WHERE MarcajeTraspasado = 'NO' AND CodigoOperario = ? "
                   "ORDER BY CodigoOperario, Fecha, Hora, Numero");
const QString kSentenciaNumero = QStringLiteral("SELECT MAX(Numero) FROM MARCAJE");
// The columns of a mark made from a reading, after its number: an entry or exit, or a work or
// incidence mark (never transferred yet).
const QStringList kColumnasPresencia = {QStringLiteral("CodigoOperario"), QStringLiteral("Fecha"),
                                        QStringLiteral("Hora"), QStringLiteral("TipoMarcaje"),
                                        QStringLiteral("NumeroLectura")};
const QStringList kColumnasTrabajo = {QStringLiteral("CodigoOperario"),
                                      QStringLiteral("Fecha"),
                                      QStringLiteral("Hora"),
                                      QStringLiteral("TipoMarcaje"),
                                      QStringLiteral("CodigoIncidencia"),
                                      QStringLiteral("NumeroOrden"),
                                      QStringLiteral("NumeroSecuencia"),
                                      QStringLiteral("UnidadInterna"),
                                      QStringLiteral("CodigoProceso"),
                                      QStringLiteral("PiezasBuenas"),
                                      QStringLiteral("PiezasDefectuosas"),
                                      QStringLiteral("PiezasRecuperables"),
                                      QStringLiteral("GradoAvance"),
                                      QStringLiteral("NumeroLectura")};

// The INSERT of a mark: its number first, then Columnas, then at most one column with a fixed
// literal.
QString sentenciaAlta(const QStringList &Columnas, const QString &FijaColumna = QString(),
                      const QString &FijaValor = QString())
{
    QStringList nombres = QStringList{QStringLiteral("Numero")} + Columnas;
    QStringList marcas(nombres.size(), QStringLiteral("?"));
    if (!FijaColumna.isEmpty()) {
        nombres.append(FijaColumna);
        marcas.append(FijaValor);
    }
    return QStringLiteral("INSERT INTO MARCAJE (") + nombres.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')';
}

const QString kSentenciaPresencia = sentenciaAlta(kColumnasPresencia);
const QString kSentenciaTrabajo =
    sentenciaAlta(kColumnasTrabajo, QStringLiteral("TraspasadoProduccion"), QStringLiteral("'NO'"));
const QString kSentenciaHorario =
    QStringLiteral("UPDATE MARCAJE SET NumeroHorario = ? WHERE Numero = ?");
const QString kSentenciaTraspasada =
    QStringLiteral("UPDATE LECTURA SET MarcajeTraspasado = 'SI' WHERE Numero = ?");
const QString kSentenciaObservaciones =
    QStringLiteral("UPDATE LECTURA SET Observaciones = ? WHERE Numero = ?");
const QString kSentenciaCopias = QStringLiteral(
    "SELECT COUNT(*) FROM LECTURA WHERE CodigoOperario = ? AND TipoMarcaje = ? AND "
    "((Fecha = ? AND Hora >= ?) OR Fecha > ?) AND ((Fecha = ? AND Hora <= ?) OR Fecha < ?)");

QVariant valor(plat::DateTime d)
{
    return QVariant::fromValue(d);
}

plat::DateTime fecha(const QVariant &v)
{
    return v.value<plat::DateTime>().datePart();
}

// A time of day in whole seconds, on the day the system counts times from.
plat::DateTime hora(plat::DateTime v)
{
    const QTime t = v.time();
    return plat::DateTime::encodeTime(t.hour(), t.minute(), t.second());
}

plat::DateTime hora(const QVariant &v)
{
    return hora(v.value<plat::DateTime>());
}

// Pending readings are read as marks: LECTURA's columns carry MARCAJE's names, and Numero is
// the reading's number. A reading's order as text (empty without one), as starts and ends are
// paired on it.
QString textoOrden(const Marcaje &l)
{
    return l.NumeroOrden ? QString::number(*l.NumeroOrden) : QString();
}

// Whether a reading's order, operation, unit or incidence exists. Only a row that is not there
// is written into the reading as missing: a question that fails ends the run (the database is
// failing, and the reading stays pending as it was).
const QString kSentenciaExisteOrden = QStringLiteral("SELECT TOP 1 1 FROM ORDEN WHERE Numero = ?");
const QString kSentenciaExisteOperacion =
    QStringLiteral("SELECT TOP 1 1 FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?");
const QString kSentenciaExisteOrdenF =
    QStringLiteral("SELECT TOP 1 1 FROM ORDENF WHERE NumeroOrden = ?");
const QString kSentenciaExisteUnidad =
    QStringLiteral("SELECT TOP 1 1 FROM UDADINT WHERE NumeroOrden = ? AND Unidad = ?");
const QString kSentenciaExisteIncidencia =
    QStringLiteral("SELECT TOP 1 1 FROM INCIDENC WHERE Codigo = ?");

bool existe(const QString &Sentencia, const QVariantList &Valores)
{
    return presencia::consultar(Sentencia, Valores).rowCount() > 0;
}

// A step's failure: the reading whose mark could not be written, and why.
struct FalloMarcaje
{
    int lectura;
    QString motivo;
};

// Writes one mark (its columns Columnas); FalloMarcaje names the reading when it cannot be.
int escribirMarca(plat::sql::Connection &c, const QString &Sentencia, const QStringList &Columnas,
                  const Marcaje &Marca)
{
    QVariantList valores = marcajes::valores(Marca, Columnas);
    valores.prepend(QVariant());
    const ResultadoAltaNumerada alta = AltaNumerada(c, kSentenciaNumero, Sentencia, valores);
    if (alta.Numero == 0)
        throw FalloMarcaje{Marca.NumeroLectura.value_or(0), alta.Motivo};
    return alta.Numero;
}

void marcarTraspasada(plat::sql::Connection &c, int NumeroLectura)
{
    c.execute(kSentenciaTraspasada, {NumeroLectura});
}

// Runs a step in one transaction; false (and the user told) when it failed.
template <typename F> bool paso(int LecturaPrincipal, F &&Trabajo)
{
    int lectura = LecturaPrincipal;
    QString motivo;
    try {
        plat::sql::runInTransaction(Sesion().Conexion(), std::forward<F>(Trabajo));
        return true;
    } catch (const FalloMarcaje &fallo) {
        lectura = fallo.lectura;
        motivo = fallo.motivo;
    } catch (const std::exception &error) {
        motivo = QString::fromUtf8(error.what());
    }
    MensajeAviso(
        QStringLiteral("¡Imposible grabar el marcaje de la lectura número %1!").arg(lectura) +
        (motivo.isEmpty() ? QString() : QStringLiteral("\r\nMotivo: ") + motivo));
    return false;
}

// A work or incidence mark made from a reading: an incidence takes the reading's incidence,
// work its order, unit, centre and pieces.
Marcaje marcaDeLectura(const Marcaje &l, const QString &Tipo, bool Incidencia)
{
    Marcaje m;
    m.CodigoOperario = l.CodigoOperario;
    m.Fecha = l.Fecha.value_or(plat::DateTime()).datePart();
    m.Hora = hora(l.Hora.value_or(plat::DateTime()));
    m.TipoMarcaje = Tipo;
    if (Incidencia) {
        m.CodigoIncidencia = l.CodigoIncidencia;
    } else {
        m.NumeroOrden = l.NumeroOrden;
        m.NumeroSecuencia = l.NumeroSecuencia;
        m.UnidadInterna = l.UnidadInterna;
        m.CodigoProceso = l.CodigoProceso;
        m.PiezasBuenas = l.PiezasBuenas;
        m.PiezasDefectuosas = l.PiezasDefectuosas;
        m.PiezasRecuperables = l.PiezasRecuperables;
        m.GradoAvance = l.GradoAvance;
    }
    m.NumeroLectura = l.Numero;
    return m;
}

// The dispatch of one run: the pending readings in the order of their index (operator, date,
// time, number) and those consumed so far.
class Reparto
{
public:
    explicit Reparto(QList<Marcaje> Lecturas)
        : m_lecturas(std::move(Lecturas))
    {}

    // Dispatches every reading; false when the run had to stop (a remark that could not be
    // written: the database is failing, and going on would treat the reading as sound).
    bool repartir()
    {
        for (qsizetype i = 0; i < m_lecturas.size(); ++i) {
            if (m_consumidas.contains(m_lecturas.at(i).Numero))
                continue;
            const QString tipo = m_lecturas.at(i).TipoMarcaje.trimmed();
            bool seguir = true;
            if (tipo == marcajes::kLecturaProduccion)
                seguir = trabajo(i, false);
            else if (tipo == marcajes::kLecturaFabricacion)
                seguir = trabajo(i, true);
            else if (tipo == marcajes::kIncidencia)
                seguir = incidencia(i);
            if (!seguir)
                return false;
        }
        return true;
    }

private:
    // Writes Texto into the reading's remarks; false (told) when it cannot be written.
    bool observacion(const Marcaje &l, const QString &Texto)
    {
        try {
            Sesion().Conexion().execute(kSentenciaObservaciones, {Texto, l.Numero});
            return true;
        } catch (const std::exception &error) {
            MensajeAviso(QStringLiteral("¡No se ha podido anotar \"%1\" en la lectura número %2! "
                                        "Se detiene el traspaso de lecturas.\r\nMotivo: ")
                             .arg(Texto)
                             .arg(l.Numero) +
                         QString::fromUtf8(error.what()));
            return false;
        }
    }

    // A production (by order and sequence) or fabrication (by order and unit, or order and
    // centre without a unit) start, paired with the operator's next matching reading.
    bool trabajo(qsizetype i, bool Fabricacion)
    {
        const Marcaje &inicio = m_lecturas.at(i);
        const QString orden = textoOrden(inicio);
        const int secuencia = inicio.NumeroSecuencia.value_or(0);
        const QString unidad = marcajes::texto(inicio.UnidadInterna).trimmed();
        const QString centro = marcajes::texto(inicio.CodigoProceso).trimmed();
        const QVariant numeroOrden = marcajes::valorNulo(inicio.NumeroOrden);
        QString falta;
        if (!Fabricacion) {
            if (secuencia == 0) {
                if (!existe(kSentenciaExisteOrden, {numeroOrden}))
                    falta = QStringLiteral("No Existe La Orden");
            } else if (!existe(kSentenciaExisteOperacion,
                               {numeroOrden, marcajes::valorNulo(inicio.NumeroSecuencia)})) {
                falta = QStringLiteral("No Existe la Orden/Secuencia");
            }
        } else if (unidad.isEmpty()) {
            if (!existe(kSentenciaExisteOrdenF, {numeroOrden}))
                falta = QStringLiteral("No Existe La Orden");
        } else if (!existe(kSentenciaExisteUnidad, {numeroOrden, unidad})) {
            falta = QStringLiteral("No Existe la Unidad Interna");
        }
        if (!falta.isEmpty())
            return observacion(inicio, falta);

        const QString tipo = inicio.TipoMarcaje.trimmed();
        const int operario = inicio.CodigoOperario.value_or(0);
        for (qsizetype j = i + 1; j < m_lecturas.size(); ++j) {
            const Marcaje &l = m_lecturas.at(j);
            if (l.CodigoOperario.value_or(0) != operario)
                break;
            if (m_consumidas.contains(l.Numero) || l.TipoMarcaje.trimmed() != tipo ||
                textoOrden(l) != orden)
                continue;
            const bool iguales = !Fabricacion ? l.NumeroSecuencia.value_or(0) == secuencia
                                 : unidad.isEmpty()
                                     ? marcajes::texto(l.CodigoProceso)
                                               .trimmed()
                                               .compare(centro, Qt::CaseInsensitive) == 0
                                     : marcajes::texto(l.UnidadInterna)
                                               .trimmed()
                                               .compare(unidad, Qt::CaseInsensitive) == 0;
            if (!iguales)
                continue;
            const bool escrito = paso(inicio.Numero, [&](plat::sql::Connection &c) {
                escribirMarca(c, kSentenciaTrabajo, kColumnasTrabajo,
                              marcaDeLectura(inicio, marcajes::kInicioTrabajo, false));
                escribirMarca(c, kSentenciaTrabajo, kColumnasTrabajo,
                              marcaDeLectura(l, marcajes::kFinalTrabajo, false));
                marcarTraspasada(c, inicio.Numero);
                marcarTraspasada(c, l.Numero);
            });
            if (escrito) {
                m_consumidas.insert(inicio.Numero);
                m_consumidas.insert(l.Numero);
            }
            return true;
        }
        // No end yet: the start stays pending for a later run.
        return true;
    }

    bool incidencia(qsizetype i)
    {
        const Marcaje &l = m_lecturas.at(i);
        if (!l.CodigoIncidencia ||
            !existe(kSentenciaExisteIncidencia, {marcajes::valorNulo(l.CodigoIncidencia)}))
            return observacion(l, QStringLiteral("Incidencia Inexistente"));
        if (paso(l.Numero, [&](plat::sql::Connection &c) {
                escribirMarca(c, kSentenciaTrabajo, kColumnasTrabajo,
                              marcaDeLectura(l, marcajes::kIncidencia, true));
                marcarTraspasada(c, l.Numero);
            }))
            m_consumidas.insert(l.Numero);
        return true;
    }

    QList<Marcaje> m_lecturas;
    QSet<int> m_consumidas;
};

// Seconds since the system's day 0 of a date and a time of day, whole seconds.
qint64 segundos(plat::DateTime Fecha, plat::DateTime Hora)
{
    const qint64 dias = qint64(std::floor(Fecha.value()));
    return dias * 86400 + QTime(0, 0).secsTo(Hora.time());
}

plat::DateTime fechaDeSegundos(qint64 s)
{
    return plat::DateTime(double(s >= 0 ? s / 86400 : -((-s + 86399) / 86400)));
}

plat::DateTime horaDeSegundos(qint64 s)
{
    const int r = int(((s % 86400) + 86400) % 86400);
    return plat::DateTime::encodeTime(r / 3600, r / 60 % 60, r % 60);
}

} // namespace terminales_fichaje_traspaso

void TMDPresencia::TraspasarMarcajes(int CodigoOperario)
{
    using namespace terminales_fichaje_traspaso;
    for (TOKTTable *tabla : {Lectura, Marcaje})
        presencia::abrirTabla(*tabla);
    const plat::sql::Result operarios =
        CodigoOperario != 0 ? Sesion().Conexion().execute(kSentenciaOperario, {CodigoOperario})
                            : Sesion().Conexion().execute(kSentenciaOperarios);
    const int horizonte = Parametro(QStringLiteral("DiasHorizonte")).toInt();
    const int horizonteHasta = Parametro(QStringLiteral("DiasHorizonteHasta")).toInt();

    DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"),
                                         QStringLiteral("Traspasando Operarios "),
                                         QStringLiteral("Iniciando..."));
    try {
        for (int f = 0; f < operarios.rowCount(); ++f) {
            const int codigo = operarios.value(f, 0).toInt();
            FechaInicio = plat::today().addDays(-horizonte);
            FechaFinal = plat::today().addDays(-horizonteHasta);
            DatosAperturaTablas::MensajeProgreso(
                QString(), QStringLiteral("Traspasando Operarios "),
                QStringLiteral("Traspasando Operario %1 Desde:%2 Hasta:%3")
                    .arg(codigo)
                    .arg(FechaInicio.date().toString(QStringLiteral("dd/MM/yyyy")),
                         FechaFinal.date().toString(QStringLiteral("dd/MM/yyyy"))));
            TraspasaLecturasOperario(codigo, FechaInicio, FechaFinal);
        }
    } catch (...) {
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
        throw;
    }
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());

    const plat::sql::Result pendientes =
        CodigoOperario != 0
            ? Sesion().Conexion().execute(kSentenciaPendientesOperario, {CodigoOperario})
            : Sesion().Conexion().execute(kSentenciaPendientes);
    Reparto(marcajes::marcajesDe(pendientes)).repartir();
}

void TMDPresencia::TraspasaLecturasOperario(int CodigoOperario, plat::DateTime DesdeFecha,
                                            plat::DateTime HastaFecha)
{
    using namespace terminales_fichaje_traspaso;
    presencia::abrirTabla(*Marcaje);
    const plat::sql::Result r =
        Sesion().Conexion().execute(kSentenciaPlanas, {CodigoOperario, valor(DesdeFecha.datePart()),
                                                       valor(HastaFecha.datePart())});
    struct Plana
    {
        int numero;
        plat::DateTime fecha;
        plat::DateTime hora;
    };
    QList<Plana> lecturas;
    for (int f = 0; f < r.rowCount(); ++f)
        lecturas.append({r.value(f, 0).toInt(), fecha(r.value(f, 1)), hora(r.value(f, 2))});

    // The schedule of a presence from an entry to an exit (0 for a day without one). One that
    // cannot be read ends the run: the pair is not written without it, and stays pending.
    const auto horario = [&](plat::DateTime dia, plat::DateTime entrada, plat::DateTime salida) {
        return CalculaNumeroHorario(CodigoOperario, dia, entrada, salida);
    };
    const auto presencia = [&](plat::sql::Connection &c, const Plana &p, const QString &tipo) {
        marcajes::Marcaje m;
        m.CodigoOperario = CodigoOperario;
        m.Fecha = p.fecha;
        m.Hora = p.hora;
        m.TipoMarcaje = tipo;
        m.NumeroLectura = p.numero;
        return escribirMarca(c, kSentenciaPresencia, kColumnasPresencia, m);
    };
    const auto anotarHorario = [](plat::sql::Connection &c, int numero, int horario) {
        if (horario != 0)
            c.execute(kSentenciaHorario, {horario, numero});
    };

    for (qsizetype i = 0; i < lecturas.size();) {
        // One day of the operator's readings: lecturas[i, fin).
        qsizetype fin = i;
        while (fin < lecturas.size() && lecturas.at(fin).fecha == lecturas.at(i).fecha)
            ++fin;
        const plat::DateTime dia = lecturas.at(i).fecha;

        // An entry already marked that day and still open is closed by the first reading.
        const plat::sql::Result ultima = Sesion().Conexion().execute(
            kSentenciaUltimaPresencia, {CodigoOperario, valor(dia), valor(lecturas.at(i).hora)});
        const QList<marcajes::Marcaje> anterior = marcajes::marcajesDe(ultima);
        if (!anterior.isEmpty() && anterior.front().es(marcajes::kEntrada)) {
            const Plana &salida = lecturas.at(i);
            const int numeroEntrada = anterior.front().Numero;
            const int numeroHorario =
                horario(dia, hora(anterior.front().Hora.value_or(plat::DateTime())), salida.hora);
            paso(salida.numero, [&](plat::sql::Connection &c) {
                const int numeroSalida = presencia(c, salida, marcajes::kSalida);
                anotarHorario(c, numeroEntrada, numeroHorario);
                anotarHorario(c, numeroSalida, numeroHorario);
                marcarTraspasada(c, salida.numero);
            });
            ++i;
        }
        // The rest pair up in order; a last one alone waits for its partner.
        for (; i + 1 < fin; i += 2) {
            const Plana &entrada = lecturas.at(i);
            const Plana &salida = lecturas.at(i + 1);
            const int numeroHorario = horario(dia, entrada.hora, salida.hora);
            paso(entrada.numero, [&](plat::sql::Connection &c) {
                const int numeroEntrada = presencia(c, entrada, marcajes::kEntrada);
                const int numeroSalida = presencia(c, salida, marcajes::kSalida);
                anotarHorario(c, numeroEntrada, numeroHorario);
                anotarHorario(c, numeroSalida, numeroHorario);
                marcarTraspasada(c, entrada.numero);
                marcarTraspasada(c, salida.numero);
            });
        }
        i = fin;
    }
}

bool TMDPresencia::HayCopiaMarcaje(int CodigoOperario, plat::DateTime Fecha, plat::DateTime Hora,
                                   const QString &TipoMarcaje)
{
    using namespace terminales_fichaje_traspaso;
    const qint64 margen = Parametro(QStringLiteral("DepurarMarcajes")).toLongLong();
    if (margen <= 0)
        return false;
    const qint64 momento = segundos(Fecha.datePart(), Hora);
    const qint64 desde = momento - margen;
    const qint64 hasta = momento + margen;
    const plat::sql::Result r = Sesion().Conexion().execute(
        kSentenciaCopias,
        {CodigoOperario, TipoMarcaje, valor(fechaDeSegundos(desde)), valor(horaDeSegundos(desde)),
         valor(fechaDeSegundos(desde)), valor(fechaDeSegundos(hasta)), valor(horaDeSegundos(hasta)),
         valor(fechaDeSegundos(hasta))});
    return r.value(0, 0).toInt() > 0;
}

void TMDPresencia::LecturaFilterRecord(plat::DataSet &DataSet, bool &Accept)
{
    const plat::Field *tipo = DataSet.FindField(QStringLiteral("TipoMarcaje"));
    Accept = tipo && tipo->AsString() == marcajes::kLecturaIndefinida;
}

bool TMDPresencia::ExisteExtension(const QString &Nombre)
{
    // The extension's list of hooks; nothing in this program fills it.
    const QString ganchos;
    return ganchos.contains(u':' + Nombre + u':');
}
