// Record navigation for forms that show one record at a time, queries opened on given values,
// and the display handlers that the suite's grids and edits give their fields.

#include "navegacion_consultas.h"

#include "ejecutar_query.h"
#include "posiciones_tabla.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/query.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/identifiers.h"

#include <QAbstractItemModel>

using plat::sql::isPlainIdentifier;
using plat::sql::isQualifiedName;

namespace navegacion_consultas {

// Names stand in the statements as they are written, so they must be plain: a field is a plain
// identifier, a table may carry its database and owner ("GENERAL.dbo.USUARIO").

enum class NavegacionSentido { Ninguno, HaciaElPrimero, HaciaElUltimo };

// The key that a navigation statement answers; empty when it found none or failed (the runner
// has said why unless silent).
QString clave(const QString &sentencia, const QString &opcionesRunner)
{
    // The statement names one column and asks for at most one row, so the first line of the answer
    // is the key itself.
    const ResultadoSentenciaSQL r = DatosSentencias::EjecutarSentenciaSQL(
        sentencia, QStringLiteral("Database"), opcionesRunner);
    if (!r.Correcto)
        return QString();
    return r.Texto.section(CRLF, 0, 0);
}

} // namespace navegacion_consultas

// Works in two stages: it first asks for the target key with one or two small statements, and only
// then rewrites and reopens Query on that key. Every "Registro_No_Encontrado" return comes before
// Query.Close(), which is what leaves the query untouched when there is nowhere to go. Keep new
// refusals above that point.
QString DatosNavegacion::NavegarDataSet(TOKTQuery &Query, const QString &Accion,
                                        const QString &Opciones)
{
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));
    const QString noEncontrado = QStringLiteral("Registro_No_Encontrado");
    const auto noExiste = [&]() {
        if (!silenciosa)
            MensajeInformacion(QStringLiteral("¡El registro no existe!"));
        return noEncontrado;
    };

    // Read before the query is closed, to be set again when it is reopened.
    const bool requestLive = Query.RequestLive();
    // Without fields there is no key column to read, and Fields(0) below needs one.
    if (Query.FieldCount() == 0)
        return noExiste();
    const QString K = Query.Fields(0)->FieldName();
    // K and T are joined into the statements unquoted, so both are checked here; key values go
    // through TextoLiteralSQL instead.
    const QString T = GetTablaSentenciaSQL(Query.SQL());
    if (!isPlainIdentifier(K) || !isQualifiedName(T))
        return noExiste();
    // The key now shown, as text, taken while the query is still open. "Siguiente", "Anterior" and
    // "Actual" without a value start from it.
    QString V = Query.Fields(0)->AsString();
    const QString opcionesRunner = silenciosa ? QStringLiteral("Silenciosa") : QString();

    // MIN and MAX answer a row even for an empty table, with NULL in it; that gives an empty key,
    // which counts as not found.
    const QString primero = QStringLiteral("SELECT MIN(") + K + QStringLiteral(") FROM ") + T;
    const QString ultimo = QStringLiteral("SELECT MAX(") + K + QStringLiteral(") FROM ") + T;
    // The nearest greater key: with keys A, C and E, starting from C leaves only E. ORDER BY is
    // what makes TOP 1 the neighbour and not just some greater key.
    const auto siguiente = [&](const QString &valor) {
        return QStringLiteral("SELECT TOP 1 ") + K + QStringLiteral(" FROM ") + T +
               QStringLiteral("  WHERE ") + K + QStringLiteral(" > ") + TextoLiteralSQL(valor) +
               QStringLiteral("  ORDER BY 1");
    };
    // The descending order matters here: from E both A and C are smaller, and TOP 1 must take C.
    const auto anterior = [&](const QString &valor) {
        return QStringLiteral("SELECT TOP 1 ") + K + QStringLiteral(" FROM ") + T +
               QStringLiteral("  WHERE ") + K + QStringLiteral(" < ") + TextoLiteralSQL(valor) +
               QStringLiteral("  ORDER BY 1 DESC");
    };
    // Answers the key as the table stores it, so "Actual=c" can find C and the query is reopened
    // with the stored spelling.
    const auto actual = [&](const QString &valor) {
        return QStringLiteral("SELECT TOP 1 ") + K + QStringLiteral(" FROM ") + T +
               QStringLiteral("  WHERE ") + K + QStringLiteral(" = ") + TextoLiteralSQL(valor);
    };
    // Everything after the first "=", later "=" signs included, so a value such as "C' OR '1'='1"
    // stays whole. Empty when Accion has no "=".
    const QString dado = Accion.section(u'=', 1);

    QString sentencia;
    // Tells which end to fall back on when the wanted key is not found; Ninguno means no fallback.
    navegacion_consultas::NavegacionSentido sentido =
        navegacion_consultas::NavegacionSentido::Ninguno;
    // The exact names are tested before the Contains branches: a bare "Anterior" also contains
    // "Anterior" and would otherwise search from the empty text in dado instead of from V.
    if (Accion == QLatin1String("Primero")) {
        sentencia = primero;
        sentido = navegacion_consultas::NavegacionSentido::HaciaElPrimero;
    } else if (Accion == QLatin1String("Ultimo")) {
        sentencia = ultimo;
        sentido = navegacion_consultas::NavegacionSentido::HaciaElUltimo;
    } else if (Accion == QLatin1String("Siguiente")) {
        sentencia = siguiente(V);
        sentido = navegacion_consultas::NavegacionSentido::HaciaElUltimo;
    } else if (Accion == QLatin1String("Anterior")) {
        sentencia = anterior(V);
        sentido = navegacion_consultas::NavegacionSentido::HaciaElPrimero;
    } else if (Accion == QLatin1String("Actual")) {
        // sentido stays Ninguno: a missing exact key is an answer in itself and must not move the
        // form to another record.
        sentencia = actual(V);
    } else if (Accion.contains(QLatin1String("Anterior"))) {
        sentencia = anterior(dado);
        sentido = navegacion_consultas::NavegacionSentido::HaciaElPrimero;
    } else if (Accion.contains(QLatin1String("Actual"))) {
        sentencia = actual(dado);
    }

    // An unknown Accion leaves sentencia empty; no statement runs and the call ends as not found.
    QString objetivo =
        sentencia.isEmpty() ? QString() : navegacion_consultas::clave(sentencia, opcionesRunner);
    QString resultado;
    // Past an end, the end itself becomes the target. From the last key E, "Siguiente" finds
    // nothing, MAX gives E again, and the caller gets "Ultimo_Registro" with the query on E.
    if (objetivo.isEmpty()) {
        if (sentido == navegacion_consultas::NavegacionSentido::HaciaElUltimo) {
            objetivo = navegacion_consultas::clave(ultimo, opcionesRunner);
            resultado = QStringLiteral("Ultimo_Registro");
        } else if (sentido == navegacion_consultas::NavegacionSentido::HaciaElPrimero) {
            objetivo = navegacion_consultas::clave(primero, opcionesRunner);
            resultado = QStringLiteral("Primer_Registro");
        }
        // No such key, or an empty table: there is nowhere to go.
        if (objetivo.isEmpty())
            return noExiste();
    }

    // When the catalog gives no column list, "*" still lets the query open.
    QString columnas = GetClausulaSELECTTabla(T);
    if (columnas.isEmpty())
        columnas = QStringLiteral("*");
    // From here on the query changes; the target key is already known.
    Query.Close();
    Query.SetRequestLive(requestLive);
    Query.SetSQL(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") + T +
                 QStringLiteral("  WHERE ") + K + QStringLiteral(" = ") +
                 TextoLiteralSQL(objetivo));
    DatosQuery::EjecutarQuery(Query, silenciosa ? QStringLiteral("Open,Silencio")
                                                : QStringLiteral("Open"));

    // Told after the reopening, so the query already stands on the end record when the message
    // appears.
    if (!silenciosa) {
        if (resultado == QLatin1String("Primer_Registro"))
            MensajeInformacion(QStringLiteral("Está Vd. en el primer registro"));
        else if (resultado == QLatin1String("Ultimo_Registro"))
            MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
    }
    return resultado;
}

// "PIEZA|Codigo=A|Nombre=Eje" asks for rows of PIEZA where both fields match, the conditions
// joined by AND. The query is closed first, so a refused name leaves it closed with its earlier
// SQL.
bool DatosNavegacion::BuscarEnQuery(TOKTQuery &Query, const QString &Parametros,
                                    const QString &Opciones)
{
    Query.Close();
    // The option only turns editing on; without it this method leaves the query's setting alone.
    if (Opciones.contains(QLatin1String("RequestLive")))
        Query.SetRequestLive(true);

    // "|" always separates parts, so a value cannot hold one.
    const QStringList partes = Parametros.split(u'|');
    const QString tabla = partes.value(0).trimmed();
    if (!isQualifiedName(tabla))
        return false;
    QStringList condiciones;
    for (qsizetype i = 1; i < partes.size(); ++i) {
        // Doubled or trailing separators add no condition.
        if (partes.at(i).isEmpty())
            continue;
        // Blanks around the field name are dropped, but those in the value are kept and compared.
        const QString campo = partes.at(i).section(u'=', 0, 0).trimmed();
        if (!isPlainIdentifier(campo))
            return false;
        // The value is all the text after the first "="; a part without "=" compares the field
        // with an empty text.
        condiciones.append(campo + QStringLiteral(" = ") +
                           TextoLiteralSQL(partes.at(i).section(u'=', 1)));
    }
    const QString donde = condiciones.isEmpty() ? QString()
                                                : QStringLiteral(" WHERE ") +
                                                      condiciones.join(QStringLiteral(" AND "));

    if (Opciones.contains(QLatin1String("SinMemos"))) {
        const QString columnas = GetClausulaSELECTTabla(tabla, QStringLiteral("SinMemos"));
        if (columnas.isEmpty())
            return false; // a table without columns
        Query.SetSQL(QStringLiteral("SELECT ") + columnas + QStringLiteral("  FROM ") + tabla +
                     QStringLiteral(" ") + donde);
    } else {
        Query.SetSQL(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" ") + donde);
    }
    // A search that could not run is no "not found": the runner has said why, and the action
    // ends.
    if (!DatosQuery::EjecutarQuery(Query))
        throw plat::SilentAbort();
    // An empty result answers false but leaves the query open, unlike a refused name.
    return !Query.IsEmpty();
}

QString DatosNavegacion::GetClausulaSELECTTabla(const QString &NombreTabla, const QString &Opciones)
{
    // Every column ends with ";": the last "," would leave the list unusable in a SELECT.
    QString columnas =
        DatosPosicionesTabla::NombreCamposTabla(NombreTabla, Opciones).replace(u';', u',');
    if (columnas.endsWith(u','))
        columnas.chop(1);
    return columnas;
}

// The text is checked as well as the value because a time on the zero date is not 0: 9:05 on
// 30/12/1899 is a fraction of a day, yet has no date worth showing. The last parameter is ignored,
// so display and edit texts are the same.
void DatosNavegacion::GetTextFecha(plat::Field &Sender, QString &Text, bool)
{
    const QString texto = Sender.AsString();
    if (Sender.IsNull() || Sender.AsDateTime().value() == 0 ||
        texto.contains(QLatin1String("1899"))) {
        Text.clear();
    } else {
        Text = texto;
    }
}

// The zero value is tested first, since midnight of the zero date also has 1899 in its text. For
// other times of that day the part after the first blank is kept: "30/12/1899 9:05:00" gives
// "9:05:00". Times on a real date keep it.
void DatosNavegacion::GetTextHora(plat::Field &Sender, QString &Text, bool)
{
    const QString texto = Sender.AsString();
    if (Sender.IsNull() || Sender.AsDateTime().value() == 0)
        Text.clear();
    else if (texto.contains(QLatin1String("1899")))
        Text = texto.section(u' ', 1);
    else
        Text = texto;
}

void DatosNavegacion::GetTextInteger(plat::Field &Sender, QString &Text, bool)
{
    const QString texto = Sender.AsString();
    Text = texto == QLatin1String("0") ? QString() : texto;
}

// Only a text without ":" is completed; "14:25" goes to the field as typed, which does the
// parsing.
void DatosNavegacion::SetTextHora(plat::Field &Sender, const QString &Text)
{
    QString hora = Text;
    if (hora.isEmpty())
        hora = QStringLiteral("00:00:00");
    else if (!hora.contains(u':'))
        hora += QStringLiteral(":00:00");
    Sender.SetAsString(hora);
}

// Only the contents go: rows and columns stay as they were.
void DatosNavegacion::VaciarStringGrid(QAbstractItemModel &StringGrid)
{
    for (int fila = 0; fila < StringGrid.rowCount(); ++fila) {
        for (int columna = 0; columna < StringGrid.columnCount(); ++columna)
            StringGrid.setData(StringGrid.index(fila, columna), QString());
    }
}

// Looks at the form only: no length, letter or check digit is verified, so "cualquier texto"
// passes.
bool DatosNavegacion::EsCIFCorrecto(const QString &CIF)
{
    return !CIF.isEmpty() && !CIF.contains(u'-');
}

// Works on a copy because remove() changes the string in place. Hyphens are kept: " X-1234567.L "
// gives "X-1234567L".
QString DatosNavegacion::NormalizarDNI(const QString &DNI)
{
    return QString(DNI).remove(u'.').remove(u' ');
}
