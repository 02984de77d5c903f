/*
 * Writes values as SQL literals or bindable variants according to the column's SQL type, and adds
 * small helpers over result rows, lists, errors and grid columns. A text enters through
 * LiteralSQLPorTipo; a typed value enters through LiteralSQLDeValor, which hands over to the
 * former for Null outside integer columns and for a date column holding something other than a
 * date-time. ValorSQLDeValor sorts values by a similar chain of tests but returns what to bind, so
 * a change to one type's rule usually concerns both. Date literals read the shared
 * FormatoFechaSQLActual at each call, so the same value may be written differently once that
 * pattern changes.
 */
#include "component_routines.h"

#include "connection_binding.h"
#include "database.h"
#include "grid.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/result.h"

#include <QCoreApplication>

#include <cmath>

QString FormatoFechaSQLActual;

namespace component_routines {

// The date pattern of the literals: the current one, or the application's while none is set
// (the engines read no other form than the connections' SQL date format).
QString formatoFecha()
{
    return FormatoFechaSQLActual.isEmpty() ? Servicios().FormatoFechaSQL : FormatoFechaSQLActual;
}

// A date-time with its time of day, milliseconds only when there are some; `soloHora` keeps the
// time of day alone, on 30 December 1899.
QString literalFecha(plat::DateTime valor, bool soloHora)
{
    // The date is dropped from the value, not from the text, so the literal keeps its full date
    // and time shape.
    if (soloHora)
        valor = valor.timePart();
    return TextoLiteralSQL(TextoFechaHoraSQL(valor, formatoFecha(), true));
}

// The comparison is exact: "VARCHAR" is no text type here, and the callers then go by the type of
// the value.
bool esTipoTexto(const QString &tipo)
{
    return tipo == QLatin1String("varchar") || tipo == QLatin1String("text") ||
           tipo == QLatin1String("char") || tipo == QLatin1String("nvarchar") ||
           tipo == QLatin1String("nchar") || tipo == QLatin1String("ntext");
}

// Wider than the pair LiteralSQLPorTipo tests: there a text for "tinyint" or "bigint" is quoted
// unread, while the typed routines pass it through EnteroSQL.
bool esTipoEntero(const QString &tipo)
{
    return tipo == QLatin1String("int") || tipo == QLatin1String("smallint") ||
           tipo == QLatin1String("tinyint") || tipo == QLatin1String("bigint");
}

bool esTipoFecha(const QString &tipo)
{
    return tipo == QLatin1String("datetime") || tipo == QLatin1String("smalldatetime") ||
           tipo == QLatin1String("date");
}

bool esNumeroReal(const QVariant &valor)
{
    return valor.userType() == QMetaType::Double || valor.userType() == QMetaType::Float;
}

// The value of a result's cell as a field's text shows it.
QString textoCelda(const QVariant &valor)
{
    if (valor.userType() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return VariantATexto(valor);
}

} // namespace component_routines

QString EjecutarSQLATexto(const QString &SentenciaSQL, TOKTDatabase *Conexion,
                          const QString &CadenaConexion)
{
    plat::sql::Result filas;
    if (Conexion) {
        // A closed connection ends the call even when CadenaConexion is filled; the string is no
        // fallback for it.
        if (!Conexion->Connected())
            return QString();
        filas = Conexion->Conexion().execute(SentenciaSQL);
    } else {
        // On our engines the place comes from the site's settings, so a string without a
        // server ("Data Source=;") still reaches its catalog.
        if (CadenaConexion.isEmpty())
            return QString();
        filas = ConexionDeCadena(CadenaConexion)->execute(SentenciaSQL);
    }
    const int columnas = filas.columnCount();
    // Worked out once per column before the rows are walked, since the type belongs to the column
    // and not to the cell.
    std::vector<bool> memo(size_t(columnas), false);
    for (int c = 0; c < columnas; ++c) {
        memo[size_t(c)] = plat::fieldTypeOf(filas.columns[size_t(c)].sqlType,
                                            filas.columns[size_t(c)].type) == plat::FieldType::Memo;
    }
    QString texto;
    for (int fila = 0; fila < filas.rowCount(); ++fila) {
        // A one-column value is taken verbatim, the line breaks of a long text included; only the
        // branch for several columns turns them into blanks.
        if (columnas == 1) {
            texto += component_routines::textoCelda(filas.value(fila, 0));
        } else {
            for (int c = 0; c < columnas; ++c) {
                QString valor = component_routines::textoCelda(filas.value(fila, c));
                if (memo[size_t(c)])
                    valor.replace(CRLF, QStringLiteral(" "));
                // The separator depends on the position, not on the content, so an empty value
                // keeps its place: "a", "" and "c" give "a||c".
                if (c > 0)
                    texto += u'|';
                texto += valor;
            }
        }
        texto += CRLF;
    }
    // The loop ends each row with CR LF, the last one too, so the surplus one goes here: rows "1"
    // and "2" return as "1", CR LF, "2".
    return QuitarCRLFFinal(texto);
}

QString LiteralSQLPorTipo(const QString &Valor, const QString &TipoSQL, const QString &NombreCampo)
{
    if (TipoSQL == QLatin1String("decimal")) {
        double numero = 0.0;
        // These tests stand before the formatter because a parsed number may still be infinite or
        // no number at all. Minus zero compares equal to 0.0, so it is written "0" as well.
        if (!plat::regional::tryStrToFloat(Valor, numero) || numero == 0.0 ||
            !std::isfinite(numero)) {
            return QStringLiteral("0");
        }
        return NumeroSeisDecimalesSQL(numero);
    }
    // The text is read into an integer and written again, so only digits and a sign get between
    // the quotes: "palabra" gives '0'.
    if (TipoSQL == QLatin1String("int") || TipoSQL == QLatin1String("smallint"))
        return TextoLiteralSQL(QString::number(EnteroSQL(Valor).value_or(0)));
    if (TipoSQL == QLatin1String("datetime")) {
        plat::DateTime fecha;
        // Whatever a failed parse left in fecha is replaced by day 0.
        if (!plat::regional::tryStrToDateTime(Valor, fecha))
            fecha = plat::DateTime(0.0);
        return component_routines::literalFecha(fecha, NombreCampo.contains(QLatin1String("Hora")));
    }
    // "varchar", "text" and every other type: the text, quoted.
    return TextoLiteralSQL(Valor);
}

QString LiteralSQLDeValor(const QVariant &Valor, const QString &TipoSQL, const QString &NombreCampo)
{
    // Null in an integer column is the integer 0 (below), whatever the type's name.
    if (Valor.isNull() && !component_routines::esTipoEntero(TipoSQL))
        return LiteralSQLPorTipo(QString(), TipoSQL, NombreCampo);
    const bool esFecha = Valor.userType() == qMetaTypeId<plat::DateTime>();
    // A date column takes this path whatever it holds. A date-time takes it also in a column of
    // unknown type, but not in a text column.
    if (component_routines::esTipoFecha(TipoSQL) ||
        (esFecha && !component_routines::esTipoTexto(TipoSQL))) {
        // The value as held, date included, even in a "Hora" field.
        if (esFecha)
            return component_routines::literalFecha(Valor.value<plat::DateTime>(), false);
        // LiteralSQLPorTipo knows only the name "datetime"; under their own names "smalldatetime"
        // and "date" would be quoted there as plain text.
        return LiteralSQLPorTipo(VariantATexto(Valor), QStringLiteral("datetime"), NombreCampo);
    }
    // Digits past the sixth decimal survive here: 1.23456789 stays whole, whereas the text routine
    // writes six decimals. 1.5 is still filled up to 1.500000.
    if (TipoSQL == QLatin1String("decimal"))
        return NumeroExactoSQL(VariantAFloat(Valor));
    if (component_routines::esTipoEntero(TipoSQL))
        return TextoLiteralSQL(QString::number(EnteroSQL(Valor).value_or(0)));
    if (component_routines::esTipoTexto(TipoSQL) || Valor.userType() == QMetaType::QString)
        return TextoLiteralSQL(Valor.toString());
    // Other types (float, real, numeric, bit, ...): the value's own digits, quoted.
    if (component_routines::esNumeroReal(Valor))
        return TextoLiteralSQL(NumeroExactoSQL(Valor.toDouble()));
    // QVariant would write a Boolean as "true" or "false", so it is turned into a digit first.
    if (Valor.userType() == QMetaType::Bool)
        return TextoLiteralSQL(Valor.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return TextoLiteralSQL(Valor.toString());
}

QVariant ValorSQLDeValor(const QVariant &Valor, const QString &TipoSQL, const QString &NombreCampo)
{
    const bool esFecha = Valor.userType() == qMetaTypeId<plat::DateTime>();
    if (component_routines::esTipoFecha(TipoSQL) ||
        (esFecha && !component_routines::esTipoTexto(TipoSQL))) {
        if (esFecha)
            return Valor; // as held, date included, even in a "Hora" field
        plat::DateTime fecha(0.0);
        if (Valor.isNull() || !plat::regional::tryStrToDateTime(VariantATexto(Valor), fecha))
            fecha = plat::DateTime(0.0);
        // Only a value that had to be parsed gets here: "05/03/2024 7:05:09" for HoraInicio binds
        // 7:05:09 on day 0, while a date-time was returned above with its date.
        if (NombreCampo.contains(QLatin1String("Hora")))
            fecha = fecha.timePart();
        return QVariant::fromValue(fecha);
    }
    if (TipoSQL == QLatin1String("decimal")) {
        // The digits of the literal: a double's binary value is not the column's decimal one.
        return Valor.isNull() ? QStringLiteral("0") : NumeroExactoSQL(VariantAFloat(Valor));
    }
    if (component_routines::esTipoEntero(TipoSQL))
        return QVariant::fromValue(EnteroSQL(Valor).value_or(0)); // as the literal writers read it
    // QStringLiteral("") is empty but not null, unlike QString(), so Null is bound as a real empty
    // text.
    if (Valor.isNull() || component_routines::esTipoTexto(TipoSQL) ||
        Valor.userType() == QMetaType::QString)
        return Valor.isNull() ? QStringLiteral("") : Valor.toString();
    if (component_routines::esNumeroReal(Valor))
        return NumeroExactoSQL(Valor.toDouble());
    // What is left, such as a Boolean, is bound as held, where the literal writer would give '1'
    // or '0'.
    return Valor;
}

QVariant VarRecAVariant(const TVarRec &Elemento)
{
    // The kinds are listed without a default, so a compiler that checks switches over enums can
    // point out a new kind that has no case.
    switch (Elemento.tipo()) {
    case TVarRec::Tipo::FechaHora:
        return plat::regional::dateTimeToStr(Elemento.valor().value<plat::DateTime>());
    case TVarRec::Tipo::Entero:
    case TVarRec::Tipo::Booleano:
    case TVarRec::Tipo::Caracter:
    case TVarRec::Tipo::Flotante:
    case TVarRec::Tipo::Texto:
    case TVarRec::Tipo::PunteroTexto:
    case TVarRec::Tipo::Variante:
        break;
    }
    return Elemento.valor();
}

QString QuitarPropietarioTabla(const QString &NombreTabla)
{
    if (NombreTabla.count(u'.') != 1)
        return NombreTabla;
    return NombreTabla.mid(NombreTabla.indexOf(u'.') + 1);
}

QString ListaNombresSeparadosPorComas(const QStringList &Lista)
{
    QStringList nombres;
    for (const QString &linea : Lista) {
        const qsizetype igual = linea.indexOf(u'=');
        // A line without "=" still adds an empty name, which keeps the names aligned with the
        // lines.
        nombres.append(igual < 0 ? QString() : linea.left(igual));
    }
    return nombres.join(u',');
}

QString TokenDeLineaLista(const QStringList &Lista, int Linea, int Elemento,
                          const QString &Separador)
{
    // QStringList::at() requires a valid index, so the range is checked first.
    if (Linea < 0 || Linea >= Lista.size())
        return QString();
    return GetElementoLista(Elemento, Lista.at(Linea),
                            Separador.isEmpty() ? QStringLiteral("|") : Separador);
}

void MostrarMensajeComponente(const QString &Texto)
{
    plat::presenter().message(plat::Presenter::Kind::Information,
                              QCoreApplication::applicationName(), Texto);
}

QString TextoDeError(const std::exception &Error)
{
    // The pointer form of dynamic_cast gives nullptr for other exceptions instead of throwing;
    // their what() is then read as UTF-8.
    if (const auto *error = dynamic_cast<const plat::Error *>(&Error))
        return error->message();
    return QString::fromUtf8(Error.what());
}

plat::Field *CampoDeColumnaDBGrid(const TOKTDBGrid &Grid, const QString &NombreCampo)
{
    for (int i = 0; i < Grid.Columns().Count(); ++i) {
        plat::Field *campo = Grid.Columns()[i]->Field();
        // A column may be bound to no field, so the pointer is tested before its name is read.
        if (campo && campo->FieldName().compare(NombreCampo, Qt::CaseInsensitive) == 0)
            return campo;
    }
    return nullptr;
}

QString ListaCamposColumnasDBGrid(const TOKTDBGrid &Grid)
{
    QString lista;
    const int columnas = Grid.Columns().Count();
    for (int i = 0; i < columnas; ++i) {
        if (const plat::Field *campo = Grid.Columns()[i]->Field()) {
            lista += campo->FieldName();
            // The comma looks at the column's position, not at whether another bound column
            // follows: Fecha, Operario and an unbound third column give "Fecha,Operario,".
            if (i < columnas - 1)
                lista += u',';
        }
    }
    return lista;
}
