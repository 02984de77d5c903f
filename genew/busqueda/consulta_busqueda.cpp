/*
 * Turns the text of the search box and the "name=value" filter lines into one SELECT statement.
 * ValidarFiltroCampos has to run first and its FiltroCampos must go into the request: in direct
 * mode it is the step that spreads the typed values over the columns, and SentenciaBusqueda does
 * not do it. SentenciaBusqueda then asks CondicionBusqueda for the WHERE part, which joins the
 * caller's condition, the field conditions and the words. Typed values enter as literals or
 * escaped LIKE patterns, while the table name, the visible columns, the index columns and
 * FiltroRestrictivo are written as the caller gives them.
 */
#include "busqueda/consulta_busqueda.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"

#include "base/regional.h"

namespace consulta_busqueda {

// The final blank belongs to the mark: ModoDeTexto compares it exactly, case included, and
// ColumnaLimitada cuts the column list by its length.
const QString kBuscarEn = QStringLiteral("Buscar en ");
const QChar kNegacion = QChar(0x00AC); // "¬"
// The escape character of every pattern the search writes.
const QChar kEscape = u'\\';

// A filter line's column among the table's: its declared name and type; none when the table
// does not have it (the line then filters nothing).
const ColumnaBusqueda *columna(const QList<ColumnaBusqueda> &Columnas, const QString &Nombre)
{
    for (const ColumnaBusqueda &c : Columnas) {
        // Only the searched name is trimmed here, because LeerListaCampos has already trimmed
        // those of the list.
        if (c.Nombre.compare(Nombre.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}
// The answer points into the list: a temporary list would be gone before it is read.
const ColumnaBusqueda *columna(QList<ColumnaBusqueda> &&, const QString &) = delete;

bool esFecha(const ColumnaBusqueda &c)
{
    return c.Tipo == QLatin1String("ftDateTime");
}
bool esHora(const ColumnaBusqueda &c)
{
    // An hour column is told by its name, since the declared type is the same as a date's. The
    // answer decides whether a time may be typed and whether an upper bound covers the whole day.
    return esFecha(c) && c.Nombre.contains(QLatin1String("Hora"), Qt::CaseInsensitive);
}
bool esEntero(const ColumnaBusqueda &c)
{
    return c.Tipo == QLatin1String("ftInteger") || c.Tipo == QLatin1String("ftSmallInt");
}
bool esNumero(const ColumnaBusqueda &c)
{
    return c.Tipo == QLatin1String("ftFloat") || c.Tipo == QLatin1String("ftBCD");
}
bool esTexto(const ColumnaBusqueda &c)
{
    // Text is whatever is left over, so ftMemo, ftUnknown and a line without a type also take
    // patterns and have their values quoted.
    return !esFecha(c) && !esEntero(c) && !esNumero(c);
}

// A date-time as the user types it: a date (dd/mm/yyyy) or, for an hour column, a time or a
// date and time.
bool leerFecha(const ColumnaBusqueda &c, const QString &Texto, plat::DateTime &Valor)
{
    const QString t = Texto.trimmed();
    if (esHora(c))
        return plat::regional::tryStrToDateTime(t, Valor) || plat::regional::tryStrToTime(t, Valor);
    return plat::regional::tryStrToDate(t, Valor);
}

bool leerNumero(const QString &Texto, double &Valor)
{
    QString t = Texto.trimmed();
    // The Spanish settings write the decimal mark as ",". Both "12.99" and "12,99" are read as
    // 12,99, so a point never separates thousands.
    t.replace(u'.', u',');
    return plat::regional::tryStrToFloat(t, Valor);
}

QString literalFecha(plat::DateTime Valor)
{
    return TextoLiteralSQL(TextoFechaHoraSQL(Valor, Servicios().FormatoFechaSQL, false));
}

// A checked bound as a literal of the column's type; none when it does not read as one.
std::optional<QString> literal(const ColumnaBusqueda &c, const QString &Texto)
{
    if (esFecha(c)) {
        plat::DateTime fecha;
        if (!leerFecha(c, Texto, fecha))
            return std::nullopt;
        return literalFecha(fecha);
    }
    if (esEntero(c)) {
        const std::optional<qint64> n = EnteroSQL(Texto.trimmed());
        if (!n)
            return std::nullopt;
        return QString::number(*n);
    }
    if (esNumero(c)) {
        double n = 0.0;
        if (!leerNumero(Texto, n))
            return std::nullopt;
        return NumeroExactoSQL(n);
    }
    // Text is not trimmed, so typed blanks count in the comparison, and unlike the other types it
    // always gives a literal.
    return TextoLiteralSQL(Texto);
}

// The upper bound of a date: the whole day it names (the rows before the next day), so that an
// exact date finds the rows of that day whatever their time.
std::optional<QString> limiteSuperiorFecha(const ColumnaBusqueda &c, const QString &Texto,
                                           QString &Operador)
{
    plat::DateTime fecha;
    // Operador is left as it was when the text is no date, so the caller must look at the result
    // before using it.
    if (!leerFecha(c, Texto, fecha))
        return std::nullopt;
    // An hour column's bound is the very moment typed, included.
    if (esHora(c)) {
        Operador = QStringLiteral(" <= ");
        return literalFecha(fecha);
    }
    Operador = QStringLiteral(" < ");
    // For 05/12/2024 the condition becomes "< 06/12/2024", which takes in a row of the 5th at
    // 23:59:59 that "<=" with midnight would miss.
    return literalFecha(fecha.addDays(1));
}

// The LIKE pattern of a typed word: its "**" stand for any run of characters and everything else
// for itself.
QString patronPalabra(const QString &Palabra)
{
    // The split comes before the escaping so that the "%" put in by the join stays a wildcard:
    // "m**roble" gives "m%roble", while the "%" of "100%" is escaped and matches a percent sign.
    QStringList partes = Palabra.split(QStringLiteral("**"));
    for (QString &parte : partes)
        parte = PatronLikeLiteral(parte, kEscape);
    return partes.join(u'%');
}

QString like(const QString &Expresion, const QString &Patron, bool Negado)
{
    // The ESCAPE clause has to name the character patronPalabra escaped with. The quotes in the
    // pattern are handled afterwards, by TextoLiteralSQL.
    return Expresion + (Negado ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
           TextoLiteralSQL(Patron) + QStringLiteral(" ESCAPE '") + kEscape + u'\'';
}

// Checks one bound of a column, warning with the column's caption when it is not valid.
bool validarLimite(const ColumnaBusqueda &c, const QString &Limite)
{
    // Both bounds of a value are passed here, and the side its kind does not use, or an open end
    // such as the left of "..5", is empty.
    if (Limite.isEmpty())
        return true;
    const QString titulo = SepararPalabras(c.Nombre);
    if (esFecha(c)) {
        plat::DateTime fecha;
        if (leerFecha(c, Limite, fecha))
            return true;
        MensajeAviso(QStringLiteral("¡La fecha de ") + titulo +
                     QStringLiteral(" es incorrecta! Repita por favor."));
        return false;
    }
    // The integer and number checks show their own warning, so they are only handed the caption.
    if (c.Tipo == QLatin1String("ftSmallInt"))
        return EsEnteroCortoValido(Limite, titulo);
    if (c.Tipo == QLatin1String("ftInteger"))
        return EsEnteroValido(Limite.trimmed(), titulo);
    if (esNumero(c)) {
        // The same change of "." to "," as in leerNumero, so that the check and the condition read
        // a number alike.
        QString t = Limite.trimmed();
        t.replace(u'.', u',');
        return EsFloatValido(t, titulo);
    }
    return true;
}

void avisoValorIncorrecto(const ColumnaBusqueda &c)
{
    MensajeAviso(QStringLiteral("¡El valor de ") + SepararPalabras(c.Nombre) +
                 QStringLiteral(" es incorrecto! Repita por favor."));
}

// The condition of one filter line on its column; empty when the value filters nothing.
QString condicionLinea(const ColumnaBusqueda &c, const QString &Valor)
{
    const ValorFiltro v = InterpretarValorFiltro(Valor);
    // SQL Server does not compare its text type with "=", so a memo is cast, and the branches
    // below write n instead of the column's name.
    const QString n = c.Tipo == QLatin1String("ftMemo")
                          ? QStringLiteral("CAST(") + c.Nombre + QStringLiteral(" AS VARCHAR(MAX))")
                          : c.Nombre;
    // A value that the check would refuse matches nothing rather than reaching the statement.
    const QString ninguna = QStringLiteral("1 = 0");
    QString condicion;
    switch (v.Tipo) {
    case ValorFiltro::Clase::Patron:
        condicion = esTexto(c) ? like(n, patronPalabra(v.Superior), false) : ninguna;
        break;
    case ValorFiltro::Clase::Exacto:
        // An exact date becomes a range over its day: 05/12/2024 finds a row of 10:30, which "="
        // against midnight would not. Hour columns do compare with "=".
        if (esFecha(c) && !esHora(c)) {
            const auto desde = literal(c, v.Inferior);
            QString operador;
            const auto hasta = limiteSuperiorFecha(c, v.Inferior, operador);
            condicion = desde && hasta ? n + QStringLiteral(" >= ") + *desde +
                                             QStringLiteral(" AND ") + n + operador + *hasta
                                       : ninguna;
        } else {
            const auto valor = literal(c, v.Inferior);
            condicion = valor ? n + QStringLiteral(" = ") + *valor : ninguna;
        }
        break;
    case ValorFiltro::Clase::Desde:
    case ValorFiltro::Clase::Hasta:
    case ValorFiltro::Clase::Rango: {
        QStringList partes;
        // An empty side adds no condition, so "..5" leaves only the upper bound.
        if (!v.Inferior.isEmpty()) {
            const auto desde = literal(c, v.Inferior);
            partes.append(desde ? n + QStringLiteral(" >= ") + *desde : ninguna);
        }
        if (!v.Superior.isEmpty()) {
            // This operator serves numbers and texts. For a date limiteSuperiorFecha replaces it,
            // which is why it is written into the condition only after that call.
            QString operador = QStringLiteral(" <= ");
            const auto hasta =
                esFecha(c) ? limiteSuperiorFecha(c, v.Superior, operador) : literal(c, v.Superior);
            partes.append(hasta ? n + operador + *hasta : ninguna);
        }
        // A lone ">" or "<" also ends here, as it leaves both bounds empty.
        if (partes.isEmpty()) // ".." alone: the empty value
            partes.append(esTexto(c) ? n + QStringLiteral(" = ''")
                                     : n + QStringLiteral(" IS NULL"));
        condicion = partes.join(QStringLiteral(" AND "));
        break;
    }
    }
    // The parentheses make NOT cover both halves of a range instead of the first comparison alone.
    // A null column makes the comparison unknown, negated or not, so FechaAlta=¬05/12/2024 leaves
    // out rows without a date.
    return v.Negado ? QStringLiteral("NOT (") + condicion + u')' : u'(' + condicion + u')';
}

} // namespace consulta_busqueda

using namespace consulta_busqueda;

QList<ColumnaBusqueda> LeerListaCampos(const QStringList &ListaCampos)
{
    QList<ColumnaBusqueda> columnas;
    for (const QString &linea : ListaCampos) {
        // "Precio,ftFloat,0" gives the name Precio and the type ftFloat, and the length is not
        // kept. A missing type reads as empty, because value() answers an empty text past the end
        // of the list.
        const QStringList partes = linea.split(u',');
        if (partes.value(0).trimmed().isEmpty())
            continue;
        columnas.append({partes.value(0).trimmed(), partes.value(1).trimmed()});
    }
    return columnas;
}

ModoBusqueda ModoDeTexto(const QString &Texto)
{
    if (Texto.startsWith(u'*'))
        return ModoBusqueda::Directa;
    if (Texto.startsWith(u'&'))
        return ModoBusqueda::Restrictiva;
    if (Texto.startsWith(kBuscarEn))
        return ModoBusqueda::Limitada;
    // Anything without a mark ends here, the empty text included. A blank before "*" or "&" hides
    // the mark.
    return ModoBusqueda::Comprehensiva;
}

QString LetraModo(ModoBusqueda Modo)
{
    // This works because the four names begin with different letters; a new mode would need a new
    // initial.
    return NombreModo(Modo).left(1);
}

QString NombreModo(ModoBusqueda Modo)
{
    switch (Modo) {
    case ModoBusqueda::Directa:
        return QStringLiteral("Directa");
    case ModoBusqueda::Restrictiva:
        return QStringLiteral("Restrictiva");
    case ModoBusqueda::Limitada:
        return QStringLiteral("Limitada");
    case ModoBusqueda::Comprehensiva:
        break;
    }
    return QStringLiteral("Comprehensiva");
}

QString EtiquetaModo(ModoBusqueda Modo)
{
    return QStringLiteral("Búsqueda ") + NombreModo(Modo);
}

QString TextoBusquedaLimitada(const QString &Columnas)
{
    return kBuscarEn + Columnas + QStringLiteral(">> ");
}

QString ColumnaLimitada(const QString &Texto)
{
    if (!Texto.startsWith(kBuscarEn))
        return QString();
    // In "Buscar en Familia>> mesa" the mark takes 10 characters and ">>" stands at 17, so the 7
    // characters between them are the column. Without ">>" the answer is empty, as for a text of
    // another mode.
    const qsizetype fin = Texto.indexOf(QStringLiteral(">>"));
    return fin < 0 ? QString() : Texto.mid(kBuscarEn.size(), fin - kBuscarEn.size()).trimmed();
}

ValorFiltro InterpretarValorFiltro(const QString &Valor)
{
    ValorFiltro v;
    v.Negado = Valor.startsWith(kNegacion);
    const QString sin = v.Negado ? Valor.mid(1) : Valor;
    // The order of these tests decides mixed values: ">a..b" is a lower bound "a..b", and "a..b**"
    // is a range whose upper end "b**" is taken literally.
    if (Valor.startsWith(u'>')) {
        v.Tipo = ValorFiltro::Clase::Desde;
        // Every ">" is removed, not just the first, so ">>5" reads as 5.
        v.Inferior = QString(sin).remove(u'>');
    } else if (Valor.startsWith(u'<')) {
        v.Tipo = ValorFiltro::Clase::Hasta;
        v.Superior = QString(sin).remove(u'<');
    } else if (Valor.contains(QStringLiteral(".."))) {
        v.Tipo = ValorFiltro::Clase::Rango;
        // Removing the leading "¬" cannot take away the "..", so a position is always found. The
        // first one splits the value: "10..40" gives 10 and 40.
        const qsizetype p = sin.indexOf(QStringLiteral(".."));
        v.Inferior = sin.left(p);
        v.Superior = sin.mid(p + 2);
    } else if (Valor.contains(QStringLiteral("**"))) {
        v.Tipo = ValorFiltro::Clase::Patron;
        v.Superior = sin;
    } else {
        // The kind stays Exacto, its initial value, and the text goes into Inferior.
        v.Inferior = sin;
    }
    return v;
}

void AsignarValoresDirectos(const QString &Texto, const QString &Inicial, QStringList &Destino)
{
    // Whatever Destino held is discarded, so filters typed earlier do not mix with the direct
    // values.
    Destino = LineasDeTexto(Inicial);
    QString valores = Texto.mid(1);
    // Since "," separates values too, a decimal has to be typed with a point here: "12,5" would
    // fill two columns with 12 and 5.
    valores.replace(u';', u',');
    const QStringList partes = valores.split(u',');
    // Values beyond the last line are dropped, and lines beyond the last value stay as in Inicial.
    for (int i = 0; i < partes.size() && i < Destino.size(); ++i) {
        // Just the name is kept, so "Codigo=" with the value A1 becomes "Codigo=A1". An empty
        // value, as in "*;mesa", leaves its column unfiltered.
        const QString nombre = Destino[i].section(u'=', 0, 0);
        Destino[i] = nombre + u'=' + partes[i];
    }
}

bool EsEnteroCortoValido(const QString &Texto, const QString &Campo)
{
    // The wider type lets a number such as 40000 be read first and then refused by the range test.
    qint64 n = 0;
    if (plat::regional::tryStrToInt(Texto.trimmed(), n) && n >= -32768 && n <= 32767)
        return true;
    if (!Campo.isEmpty()) {
        MensajeAviso(QStringLiteral("¡El valor de ") + Campo +
                     QStringLiteral(" es incorrecto! Repita por favor."));
    }
    return false;
}

QString FechaTextoASQL(const QString &Texto)
{
    plat::DateTime fecha;
    if (!plat::regional::tryStrToDateTime(Texto.trimmed(), fecha))
        fecha = plat::DateTime(0.0);
    // The date part is what comes before the first blank of the date-time text.
    return TextoFechaHoraSQL(fecha, Servicios().FormatoFechaSQL, false).section(u' ', 0, 0);
}

bool ValidarFiltroCampos(const QString &Texto, const QStringList &ListaCampos,
                         const QString &FiltroCamposInicial, QStringList &FiltroCampos)
{
    // This comes before FiltroCampos is touched, so a refused limited text leaves the filters as
    // they were.
    if (ColumnaLimitada(Texto).contains(u';')) {
        MensajeAviso(QStringLiteral("No es posible utilizar la Búsqueda Limitada en esta tabla. "
                                    "Cambie a otra modalidad."));
        return false;
    }
    // The values must be in place before the loop, which then checks them like filters typed in
    // the dialog. For other texts the caller's lines are kept.
    if (Texto.startsWith(u'*'))
        AsignarValoresDirectos(Texto, FiltroCamposInicial, FiltroCampos);
    const QList<ColumnaBusqueda> columnas = LeerListaCampos(ListaCampos);
    bool correcto = true;
    for (const QString &linea : std::as_const(FiltroCampos)) {
        // Only the first "=" separates, so a value may hold more of them.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString valor = linea.mid(igual + 1);
        const ColumnaBusqueda *c = columna(columnas, linea.left(igual));
        if (valor.isEmpty() || !c)
            continue;
        const ValorFiltro v = InterpretarValorFiltro(valor);
        // A pattern is judged by the column alone. On a date such as "2024**" this gives the
        // warning about the value, not the one about the date.
        if (v.Tipo == ValorFiltro::Clase::Patron) {
            if (!esTexto(*c)) {
                avisoValorIncorrecto(*c);
                correcto = false;
            }
            continue;
        }
        // Both bounds are checked before the results are combined, and the loop goes on after a
        // failure, so each wrong bound gets its own warning in a single pass.
        const bool inferior = validarLimite(*c, v.Inferior);
        const bool superior = validarLimite(*c, v.Superior);
        correcto = correcto && inferior && superior;
    }
    return correcto;
}

QString CondicionFiltroCampos(const QStringList &FiltroCampos, const QStringList &ListaCampos)
{
    const QList<ColumnaBusqueda> columnas = LeerListaCampos(ListaCampos);
    QStringList condiciones;
    for (const QString &linea : FiltroCampos) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString valor = linea.mid(igual + 1);
        const ColumnaBusqueda *c = columna(columnas, linea.left(igual));
        if (valor.isEmpty() || !c)
            continue;
        // Lines are passed over by the same tests as in ValidarFiltroCampos. The condition takes
        // the column's name from the list and not from the line: "stock=<100" becomes "(Stock <=
        // 100)".
        condiciones.append(condicionLinea(*c, valor));
    }
    return condiciones.join(QStringLiteral(" AND "));
}

QString TextoFilaBusqueda(const QStringList &Lineas)
{
    QStringList partes;
    for (const ColumnaBusqueda &c : LeerListaCampos(Lineas)) {
        // ISNULL keeps one null column from making the whole joined text null, which would hide
        // the row from every word, negated ones included.
        partes.append(QStringLiteral("ISNULL(CAST(") + c.Nombre +
                      QStringLiteral(" AS VARCHAR(MAX)), '')"));
    }
    // The blank between columns keeps a word from matching across the end of one and the start of
    // the next.
    return partes.join(QStringLiteral(" + ' ' + "));
}

QString CondicionTextoBuscar(const QStringList &Lineas, const QString &Palabras)
{
    QString texto = Palabras;
    QString conjuncion = QStringLiteral(" OR ");
    if (texto.startsWith(u'&')) {
        conjuncion = QStringLiteral(" AND ");
        texto.remove(0, 1);
    }
    const QString fila = TextoFilaBusqueda(Lineas);
    // Without columns or words there is nothing to compare, and the empty answer means no
    // restriction.
    if (fila.isEmpty() || texto.isEmpty())
        return QString();
    QStringList condiciones;
    for (const QString &palabra : texto.split(u',')) {
        const bool negada = palabra.startsWith(kNegacion);
        const QString busca = negada ? palabra.mid(1) : palabra;
        // An empty word, as in "mesa,,silla" or a lone "¬", would give the pattern "%%", which
        // matches every row or, negated, none.
        if (busca.isEmpty())
            continue;
        // Each word is sought in the whole row's text, so with "&mesa,roble" the two words may
        // stand in different columns.
        condiciones.append(u'(' + like(fila, u'%' + patronPalabra(busca) + u'%', negada) + u')');
    }
    return condiciones.join(conjuncion);
}

QString CondicionBusqueda(const PeticionBusqueda &Peticion)
{
    QString palabras;
    QStringList lineas;
    switch (ModoDeTexto(Peticion.Texto)) {
    case ModoBusqueda::Limitada: {
        const QString limitada = ColumnaLimitada(Peticion.Texto);
        for (const QString &linea : Peticion.ListaCampos) {
            // If no column has that name, lineas stays empty and the words restrict nothing, while
            // the other conditions still apply.
            if (linea.section(u',', 0, 0).trimmed().compare(limitada, Qt::CaseInsensitive) == 0) {
                lineas.append(linea);
                break;
            }
        }
        const qsizetype marca = Peticion.Texto.indexOf(QStringLiteral(">>"));
        // TextoBusquedaLimitada leaves a blank after ">>". Trimming it puts a leading "&" first,
        // where CondicionTextoBuscar looks for it.
        palabras = marca < 0 ? QString() : Peticion.Texto.mid(marca + 2).trimmed();
        break;
    }
    // The typed values reach the condition through Peticion.FiltroCampos, so there are no words to
    // seek.
    case ModoBusqueda::Directa:
        break;
    case ModoBusqueda::Comprehensiva:
    case ModoBusqueda::Restrictiva:
        lineas = Peticion.ListaCampos;
        palabras = Peticion.Texto;
        break;
    }
    QStringList partes;
    // AND binds tighter than OR, so each part gets its own parentheses: without them an OR in the
    // caller's condition would let rows escape the other filters.
    if (!Peticion.FiltroRestrictivo.trimmed().isEmpty())
        partes.append(u'(' + Peticion.FiltroRestrictivo + u')');
    const QString campos = CondicionFiltroCampos(Peticion.FiltroCampos, Peticion.ListaCampos);
    if (!campos.isEmpty())
        partes.append(u'(' + campos + u')');
    const QString texto = lineas.isEmpty() ? QString() : CondicionTextoBuscar(lineas, palabras);
    if (!texto.isEmpty())
        partes.append(u'(' + texto + u')');
    return partes.join(QStringLiteral(" AND "));
}

int LimiteFilas(const QString &Limite)
{
    if (Limite.trimmed().compare(QLatin1String("Todos"), Qt::CaseInsensitive) == 0)
        return 0;
    const std::optional<qint64> n = CodigoEnteroSQL(Limite.trimmed(), 1000000000);
    return n && *n > 0 ? int(*n) : 100;
}

QString SentenciaBusqueda(const PeticionBusqueda &Peticion)
{
    const int limite = LimiteFilas(Peticion.Limite);
    QString sentencia = QStringLiteral("SELECT ");
    if (limite > 0)
        sentencia += QStringLiteral("TOP ") + QString::number(limite) + u' ';
    sentencia +=
        Peticion.CamposVisibles.trimmed().isEmpty() ? QStringLiteral("*") : Peticion.CamposVisibles;
    sentencia += QStringLiteral(" FROM ") + Peticion.NombreTabla;
    const QString condicion = CondicionBusqueda(Peticion);
    if (!condicion.isEmpty())
        sentencia += QStringLiteral(" WHERE ") + condicion;
    // The list comes separated by ";" and ORDER BY needs ",": "Familia;Codigo" is written
    // "Familia,Codigo". When the list is empty there is no ORDER BY, and which rows TOP keeps is
    // then up to the engine.
    const QString indice = QString(Peticion.CamposIndice).replace(u';', u',');
    if (!indice.isEmpty())
        sentencia += QStringLiteral(" ORDER BY ") + indice;
    return sentencia;
}
