// The WHERE clause of the from/to ranges a user enters for the columns of a table.
#include "mantenimiento_lista.h"

#include "datamodule/clausula_where_tabla.h"
#include "datamodule/posiciones_tabla.h"

#include "common/literales_sql.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"

#include "base/regional.h"
#include "sql/identifiers.h"

namespace clausula_where_tabla {

// A bound as an SQL literal for a column of the type: a number checked and written with "." for
// the numeric types, a date in the connection's date format for a date-time column, a quoted
// text (quotes doubled) for anything else and for a value that does not read as its type.
QString literal(const QString &valor, const QString &tipo)
{
    // A value that does not parse leaves the chain and reaches the text literal at the end, so the
    // user's text is never placed in the clause as it was typed.
    if (tipo == QLatin1String("ftInteger") || tipo == QLatin1String("ftSmallInt") ||
        tipo == QLatin1String("ftFloat")) {
        double numero = 0;
        if (plat::regional::tryStrToFloat(valor.trimmed(), numero))
            return NumeroLiteralSQL(numero);
    } else if (tipo == QLatin1String("ftDateTime")) {
        plat::DateTime fecha;
        if (plat::regional::tryStrToDateTime(valor.trimmed(), fecha))
            return VariantATextoSQL(QVariant::fromValue(fecha));
    }
    return TextoLiteralSQL(valor);
}

} // namespace clausula_where_tabla

// ValoresDesdeHasta is read and then rewritten with the ranges really used. The result is empty
// when no bound was given or the name is refused, "Cancelar" when the user gave up, and otherwise
// starts with "WHERE ". Callers must test for "Cancelar" before adding the result to a statement.
// On a refused name or a cancel, ValoresDesdeHasta stays as it came.
QString DatosClausulaWhere::GetClausulaWHERETabla(const QString &NombreTabla,
                                                  QString &ValoresDesdeHasta,
                                                  const QString &InstruccionesCampos,
                                                  const QString &Opciones)
{
    // "CLIENTE AS C" gives the table "CLIENTE" and the alias "C"; the 4 is the length of " AS ".
    const qsizetype as = NombreTabla.indexOf(QLatin1String(" AS "), 0, Qt::CaseInsensitive);
    const QString tabla = (as >= 0 ? NombreTabla.left(as) : NombreTabla).trimmed();
    const QString alias = as >= 0 ? NombreTabla.mid(as + 4).trimmed() : QString();
    // Both names are joined into the statement as they are, so only plain identifiers go on.
    if (!plat::sql::isPlainIdentifier(tabla) ||
        (!alias.isEmpty() && !plat::sql::isPlainIdentifier(alias)))
        return QString();
    const bool formatoIni = Opciones.contains(QLatin1String("FormatoINI"));

    // A definition is a list parted by commas with the name first and the type second. The
    // instruction goes at the end, which leaves both in the places read further down.
    QStringList definiciones =
        DatosPosicionesTabla::NombreCamposTabla(tabla, QStringLiteral("CfgExtendida"))
            .split(u';', Qt::SkipEmptyParts);
    QStringList columnas;
    for (QString &definicion : definiciones) {
        const QString nombre = definicion.section(u',', 0, 0);
        columnas.append(nombre);
        const QString instruccion = GetValorOpcion(nombre, InstruccionesCampos);
        if (!instruccion.isEmpty())
            definicion += u',' + instruccion;
    }

    QStringList rangos;
    // In the INI format a range is found by its column's name; otherwise line i belongs to column
    // i.
    if (formatoIni) {
        for (const QString &columna : std::as_const(columnas))
            rangos.append(GetValorOpcion(columna, ValoresDesdeHasta));
    } else {
        rangos = LineasDeTexto(ValoresDesdeHasta);
    }
    // Missing lines become empty ranges, so that the dialog gets a line for each column.
    while (rangos.size() < columnas.size())
        rangos.append(QString());

    if (!Opciones.contains(QLatin1String("SinInterfaz"))) {
        QStringList datos;
        // A range without a bar is a lower bound alone: "5" goes to the dialog as "5|".
        for (const QString &rango : std::as_const(rangos))
            datos.append(rango.contains(u'|') ? rango : rango + u'|');
        const QString respuesta =
            SeleccionDesdeHasta(QStringLiteral("Titulo=Preselección de Datos (") + tabla +
                                    QStringLiteral(")\r\nDefinicionCampos=") +
                                    definiciones.join(u';') + QStringLiteral("\r\n"),
                                datos.join(QLatin1String("\r\n")));
        if (respuesta.startsWith(QLatin1String("Cancelar")))
            return QStringLiteral("Cancelar");
        rangos = LineasDeTexto(respuesta);
    }

    // The alias wins over the table name, as a table given an alias is known by it in the rest of
    // the statement.
    const QString prefijo = !alias.isEmpty()                                         ? alias + u'.'
                            : Opciones.contains(QLatin1String("CamposCualificados")) ? tabla + u'.'
                                                                                     : QString();
    QString condiciones;
    QStringList devueltos;
    for (int i = 0; i < columnas.size(); ++i) {
        const QString rango = rangos.value(i);
        // "10|20" gives 10 and 20; "10" alone leaves the upper bound empty, and so without a
        // condition.
        const QString desde = TextoFilaAValor(rango.section(u'|', 0, 0));
        const QString hasta = TextoFilaAValor(rango.section(u'|', 1, 1));
        const QString tipo = definiciones.at(i).section(u',', 1, 1);
        QString nombre = prefijo + columnas.at(i);
        // A memo is compared as text of up to 8000 characters.
        if (tipo == QLatin1String("ftMemo"))
            nombre = QStringLiteral("CAST(") + nombre + QStringLiteral(" AS VARCHAR(8000))");
        if (!desde.isEmpty())
            condiciones += QStringLiteral(" AND ") + nombre + QStringLiteral(" >= ") +
                           clausula_where_tabla::literal(desde, tipo);
        if (!hasta.isEmpty())
            condiciones += QStringLiteral(" AND ") + nombre + QStringLiteral(" <= ") +
                           clausula_where_tabla::literal(hasta, tipo);
        const QString linea = rango.section(u'|', 0, 1);
        // An empty range is the lone "|", one character long, and gets no line here. The other
        // format keeps its empty lines, because there the position tells the column.
        if (formatoIni) {
            if (linea.size() > 1)
                devueltos.append(columnas.at(i) + u'=' + linea);
        } else {
            devueltos.append(rango);
        }
    }
    ValoresDesdeHasta = devueltos.join(QLatin1String("\r\n"));
    if (condiciones.trimmed().isEmpty())
        return QString();
    // Each condition starts with " AND ", so the first five characters are dropped.
    return QStringLiteral("WHERE ") + condiciones.mid(5);
}
