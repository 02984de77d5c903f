// The manufacturing data module: its components, the statements its files share, and the
// progress and situation of internal units.
#include "modulo_fabricacion.h"
#include "modulo_fabricacion_consultas.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/sentencias_ado.h"
#include "datamodule/sentencias_sql.h"
#include "services/marco_formularios.h"

#include "base/errors.h"
#include "base/regional.h"
#include "dataset/field.h"

#include <QRegularExpression>

#include <limits>

namespace modulo_fabricacion {

// The runner answers with one text, cut here into rows at CR LF. A failed statement leaves by
// exception, so a caller that gets an empty list knows the statement ran and found nothing.
QStringList filas(const QString &Sentencia)
{
    const ResultadoSentenciaSQL resultado =
        DatosSentenciasADO::EjecutarSentenciaADOSQL(Sentencia, QStringLiteral("Database"));
    if (!resultado.Correcto)
        throw plat::SilentAbort();
    // Splitting an empty text would give a list with one empty row. EsPrimeraUnidadINT asks
    // whether the list is empty, so it would then see a previous unit that does not exist.
    if (resultado.Texto.isEmpty())
        return {};
    return resultado.Texto.split(QStringLiteral("\r\n"));
}

QString valor(const QString &Sentencia)
{
    // value(0) gives an empty text when the list has no rows, so no separate check is needed
    // before taking the first element.
    return GetElementoLista(0, filas(Sentencia).value(0));
}

double numero(const QString &Sentencia)
{
    return TextoANumero(valor(Sentencia));
}

plat::DateTime fecha(const QString &Sentencia)
{
    const QString texto = valor(Sentencia);
    return texto.isEmpty() ? plat::DateTime() : plat::regional::strToDateTime(texto);
}

QString fechaRango(plat::DateTime Fecha)
{
    // The time of day is cut off before the conversion: any two moments of the same day give the
    // same bound.
    return QString::number(qint64(Fecha.datePart().value()));
}

// Cuts the list into lines, each line at "/", and keeps a pair only when both sides convert. For
// "7001/1", " 7002 / 1 " and "7001/1/2" on three lines the result is (7001, 1) and (7002, 1): the
// last line has three parts. Duplicates are kept as they come.
std::vector<std::pair<qint64, qint64>> lineasAlbaran(const QString &Lista)
{
    // Largest value of a 32-bit integer, 2147483647. A longer number such as 99999999999 is
    // refused here and never reaches a comparison with an integer column.
    constexpr qint64 kMaximo = std::numeric_limits<qint32>::max();
    std::vector<std::pair<qint64, qint64>> lineas;
    static const QRegularExpression kSaltos(QStringLiteral("\\r\\n|\\n|\\r"));
    for (const QString &linea : Lista.split(kSaltos)) {
        const QStringList partes = linea.split(u'/');
        if (partes.size() != 2)
            continue;
        const std::optional<qint64> albaran = CodigoEnteroSQL(partes.at(0).trimmed(), kMaximo);
        const std::optional<qint64> numeroLinea = CodigoEnteroSQL(partes.at(1).trimmed(), kMaximo);
        if (albaran && numeroLinea)
            lineas.emplace_back(*albaran, *numeroLinea);
    }
    return lineas;
}

} // namespace modulo_fabricacion

TMDFabricacion *TMDFabricacion::s_instancia = nullptr;

TMDFabricacion::TMDFabricacion(plat::Component *owner, SesionEmpresa &Sesion)
    : plat::Component(owner)
    , UnidadINT(new TOKTTable(this))
    , Parametros(new TOKTTable(this))
    , m_sesion(Sesion)
{
    // Thrown before s_instancia is assigned, so a refused second module leaves the first one
    // registered.
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de fabricación ya existe."));
    SetName(QStringLiteral("MDFabricacion"));
    UnidadINT->SetName(QStringLiteral("UnidadINT"));
    UnidadINT->SetTableName(QStringLiteral("UDADINT"));
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAFABR"));
    s_instancia = this;
    ModuloDatosCreate();
}

TMDFabricacion::~TMDFabricacion()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

void TMDFabricacion::ModuloDatosCreate()
{
    Marco().ConfigurarForm(*this);
    DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros);
}

bool TMDFabricacion::IncluirGastosEnCostes() const
{
    return ParametroActivo(QStringLiteral("IncluirGastosEnCostes"));
}

bool TMDFabricacion::ParametroActivo(const QString &Campo) const
{
    // A table the module's creation could not open is tried again here: parameters that cannot
    // be read are never taken for switches left off (the opening has said why).
    if (!Parametros->Active() && !DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros))
        throw plat::SilentAbort();
    // The row is checked before the field is read. The comparison is exact: "si" in lower case, or
    // "SI" with a blank, counts as off.
    return !Parametros->IsEmpty() &&
           Parametros->FieldByName(Campo)->AsString() == QLatin1String("SI");
}

QVariantList TMDFabricacion::SituacionUnidadINT(int NumeroOrden, const QString &Unidad)
{
    // The widest range is still a range: a report dated before 1980 or after 2100 is not added up
    // here either.
    return SituacionUnidadINT(NumeroOrden, Unidad, plat::DateTime::encodeDate(1980, 1, 1),
                              plat::DateTime::encodeDate(2100, 12, 31), QString());
}

// Builds one SELECT over PARTEF, narrows it by date and unit, and adds the rows up here rather
// than in SQL. With expenses on, a report of 200 with 20 of expenses and 10 km at 0.5 a km
// contributes 225; with them off, 200.
QVariantList TMDFabricacion::SituacionUnidadINT(int NumeroOrden, const QString &Unidad,
                                                plat::DateTime DesdeFecha,
                                                plat::DateTime HastaFecha, const QString &Opciones)
{
    namespace mf = modulo_fabricacion;
    const QString orden = QString::number(NumeroOrden);
    // Both forms must return the same five columns in the same order, because the loop below reads
    // them by position, 0 to 4. The first form joins ORDENF for the price per kilometre, so it
    // finds nothing for an order without its ORDENF row.
    QString sentencia =
        IncluirGastosEnCostes()
            ? QStringLiteral("SELECT P.Tiempo, (P.Importe + P.ImporteGastos + (P.Kilometros * "
                             "O.PrecioKilometro)) AS Importe, CantidadRealizada, "
                             "CantidadDefectuosas,        GradoAvance FROM PARTEF P JOIN "
                             "ORDENF O ON P.NumeroOrden = O.NumeroOrden   WHERE "
                             "P.NumeroOrden = ") +
                  orden
            : QStringLiteral("SELECT Tiempo, Importe, CantidadRealizada, "
                             "CantidadDefectuosas,        GradoAvance FROM PARTEF   WHERE "
                             "NumeroOrden = ") +
                  orden;
    sentencia += QStringLiteral("    AND ") +
                 CondicionRangoSQL(QStringLiteral("Fecha"), mf::fechaRango(DesdeFecha),
                                   mf::fechaRango(HastaFecha), QStringLiteral("ftDateTime"));
    // Opciones matters only when a unit is given; with an empty Unidad no unit condition is added.
    if (!Unidad.isEmpty()) {
        if (Opciones.contains(QLatin1String("TipoOperacion=Control"))) {
            QStringList unidades;
            for (const QString &unidad :
                 GetUnidadesDependientes(NumeroOrden, Unidad).split(u'\n')) {
                // An empty answer from GetUnidadesDependientes still splits into one empty piece.
                // Skipping it keeps unidades empty, which the choice below depends on.
                if (!unidad.trimmed().isEmpty())
                    unidades.append(TextoLiteralSQL(unidad.trimmed()));
            }
            // A control unit without dependents must add up nothing. Leaving the condition out
            // would add up the whole order, and an empty IN () is not valid SQL, so a condition
            // that is false for every row stands in.
            sentencia += unidades.isEmpty()
                             ? QStringLiteral(" AND (1=2)")
                             : QStringLiteral("  AND Unidad IN (") + unidades.join(u',') + u')';
        } else {
            sentencia += QStringLiteral("  AND Unidad = ") + TextoLiteralSQL(Unidad);
        }
    }
    double tiempo = 0;
    double importe = 0;
    double buenas = 0;
    double defectuosas = 0;
    QString grado = QStringLiteral("0");
    for (const QString &fila : mf::filas(sentencia)) {
        tiempo += TextoANumero(GetElementoLista(0, fila));
        importe += TextoANumero(GetElementoLista(1, fila));
        buenas += TextoANumero(GetElementoLista(2, fila));
        defectuosas += TextoANumero(GetElementoLista(3, fila));
        const QString gradoFila = GetElementoLista(4, fila);
        // Codes are compared as texts, not as numbers. Starting from "0", rows with "1", "3" and
        // "2" leave "3"; an empty code never replaces the "0".
        if (gradoFila > grado)
            grado = gradoFila;
    }
    return {tiempo, importe, buenas, defectuosas, grado};
}

// Works in two steps: find the next control unit, then list the ordinary units strictly between
// the two. With control units 10 and 40 and ordinary units 20, 30 and 50, unit 10 gives 20 and 30,
// and unit 40 gives 50.
QString TMDFabricacion::GetUnidadesDependientes(int NumeroOrden, const QString &UnidadControl)
{
    namespace mf = modulo_fabricacion;
    const QString orden = QString::number(NumeroOrden);
    const QString control = TextoLiteralSQL(QStringLiteral("Control"));
    QString siguiente = GetElementoLista(
        0, mf::filas(QStringLiteral("SELECT TOP 1 Unidad FROM UDADINT   WHERE NumeroOrden = ") +
                     orden + QStringLiteral("    AND Unidad > ") + TextoLiteralSQL(UnidadControl) +
                     QStringLiteral("    AND TipoOperacion = ") + control +
                     QStringLiteral("  ORDER BY Unidad"))
               .value(0));
    // Without a next control unit the range has no upper end: a stand-in "highest" code would
    // sort before ordinary codes under an accent-blind collation and lose units.
    QString sentencia = QStringLiteral("SELECT Unidad FROM UDADINT   WHERE NumeroOrden = ") +
                        orden + QStringLiteral("    AND TipoOperacion <> ") + control +
                        QStringLiteral("    AND Unidad > ") + TextoLiteralSQL(UnidadControl);
    if (!siguiente.isEmpty())
        sentencia += QStringLiteral("    AND Unidad < ") + TextoLiteralSQL(siguiente);
    return mf::filas(sentencia + QStringLiteral(" ORDER BY Unidad")).join(u'\n');
}

// Reads the unit's TipoOperacion first, then takes either its own highest code or the lowest among
// its dependents' highest codes. Dependents at "3" and "2" give "2": a control unit is only as far
// on as its slowest dependent.
QString TMDFabricacion::GradoAvanceUnidadINT(int NumeroOrden, const QString &Unidad)
{
    namespace mf = modulo_fabricacion;
    const QString orden = QString::number(NumeroOrden);
    // MAX without matching reports yields no code, which arrives here as an empty text. An empty
    // text sorts below every code, so one dependent without reports brings a control unit down to
    // "0".
    const auto maximo = [&orden](const QString &unidad) {
        return GetElementoLista(
            0,
            mf::filas(QStringLiteral("SELECT MAX(GradoAvance) FROM PARTEF   WHERE NumeroOrden = ") +
                      orden + QStringLiteral("    AND Unidad = ") + TextoLiteralSQL(unidad))
                .value(0));
    };
    const QString tipo = GetElementoLista(
        0, mf::filas(QStringLiteral("SELECT TipoOperacion FROM UDADINT   WHERE NumeroOrden = ") +
                     orden + QStringLiteral("    AND Unidad = ") + TextoLiteralSQL(Unidad))
               .value(0));
    QString grado;
    if (tipo != QLatin1String("Control")) {
        grado = maximo(Unidad);
    } else {
        // grado starts empty and nothing sorts below an empty text, so the first dependent's code
        // has to be taken without comparing. Otherwise the minimum would stay empty whatever the
        // codes were.
        bool primera = true;
        for (const QString &unidad : GetUnidadesDependientes(NumeroOrden, Unidad).split(u'\n')) {
            if (unidad.isEmpty())
                continue;
            const QString suyo = maximo(unidad);
            if (primera || suyo < grado)
                grado = suyo;
            primera = false;
        }
    }
    return grado.isEmpty() ? QStringLiteral("0") : grado;
}

QVariantList TMDFabricacion::SituacionUnidadINTAnterior(int NumeroOrden, const QString &Unidad)
{
    namespace mf = modulo_fabricacion;
    // The row before the unit in the table's key order (order, unit), within the same order.
    const QString anterior =
        NumeroOrden == 0
            ? QString()
            : GetElementoLista(
                  0, mf::filas(QStringLiteral("SELECT TOP 1 Unidad FROM UDADINT   WHERE "
                                              "NumeroOrden = ") +
                               QString::number(NumeroOrden) + QStringLiteral("    AND Unidad < ") +
                               TextoLiteralSQL(Unidad) + QStringLiteral("  ORDER BY Unidad DESC"))
                         .value(0));
    // This return also protects the call below, where an empty unit would mean the whole order
    // instead of no unit.
    if (anterior.isEmpty())
        return {0.0, 0.0, 0.0, 0.0, QStringLiteral("0")};
    // No options are passed, so when the previous unit is a control unit only the reports made on
    // that unit itself are added up, not those of its dependents.
    return SituacionUnidadINT(NumeroOrden, anterior);
}

// Looks for one ordinary unit with a lower code and answers true when there is none. Control units
// are passed over: with control unit 10 followed by ordinary unit 20, unit 20 is the first,
// although SituacionUnidadINTAnterior would take 10 as the one before it.
bool TMDFabricacion::EsPrimeraUnidadINT(int NumeroOrden, const QString &Unidad)
{
    namespace mf = modulo_fabricacion;
    if (NumeroOrden == 0)
        return false;
    return mf::filas(QStringLiteral("SELECT TOP 1 Unidad FROM UDADINT   WHERE NumeroOrden = ") +
                     QString::number(NumeroOrden) + QStringLiteral("    AND Unidad < ") +
                     TextoLiteralSQL(Unidad) + QStringLiteral("    AND TipoOperacion <> ") +
                     TextoLiteralSQL(QStringLiteral("Control")) +
                     QStringLiteral("  ORDER BY Unidad DESC"))
        .isEmpty();
}

TMDFabricacion &MDFabricacion()
{
    if (!TMDFabricacion::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de fabricación no existe."));
    return *TMDFabricacion::Instancia();
}
