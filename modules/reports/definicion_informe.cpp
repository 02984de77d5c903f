/*
 * Turns the stored text of a custom report into a definition and back, and builds the report's
 * SELECT statement from it. Reading splits the text into lines, picks each value by its key and
 * cuts list values into elements; writing does the reverse. The SQL builder joins the elements
 * into clauses, merging links into joins and resolving order elements against the columns. Cutting
 * a column element at its quoted title serves the sort, the result field names and the captions
 * alike. Other functions pick variables and titles out of an SQL text and convert column widths.
 * No state is kept between calls.
 */
#include "definicion_informe.h"

#include "common/rutinas_texto.h"

#include <algorithm>
#include <cmath>

namespace definicion_informe {

// Stands for a "," inside an element, since a bare "," ends one: "F(a,b)" is stored as
// "F(a[coma]b),".
const QString kComa = QStringLiteral("[coma]");
const QString kCRLF = QStringLiteral("\r\n");
const QString kNoRestrictivo = QStringLiteral(" (No Restrictivo)");
const QString kExpresion = QStringLiteral("_Expresion");
const QString kDesc = QStringLiteral(" DESC");
const QString kComoTitulo = QStringLiteral(" AS '");

// Every list is written with its commas escaped. Stored texts escape them only in the columns
// and the restrictions, where an element may hold one; reading unescapes every list, which reads
// those texts the same and keeps a title with a comma in an order, group or sum element whole.
QStringList leerLista(const QString &Valor)
{
    QStringList elementos;
    // Splitting has to come before unescaping, or a restored "," would cut its element in two.
    // Empty parts are dropped, so the closing "," adds nothing and an empty element does not
    // survive a write and a read: "a,,b," gives a and b.
    for (QString elemento : Valor.split(u',', Qt::SkipEmptyParts)) {
        elemento.replace(kComa, QStringLiteral(","));
        elementos.append(elemento);
    }
    return elementos;
}

QString escribirLista(const QStringList &Elementos)
{
    QString valor;
    // Works on copies, because replace edits the string in place. The "," after the last element
    // is part of the format; an empty list gives an empty value.
    for (QString elemento : Elementos)
        valor += elemento.replace(u',', kComa) + u',';
    return valor;
}

// The value of the first line whose name is Clave; empty when there is none.
QString valorClave(const QStringList &Lineas, const QString &Clave)
{
    for (const QString &linea : Lineas) {
        // Cuts at the first "=" so that the value may hold more of them: "ListaVinculos=T1.K =
        // T2.K," gives "T1.K = T2.K,". The name must match exactly, case and blanks included.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual >= 0 && linea.left(igual) == Clave)
            return linea.mid(igual + 1);
    }
    return QString();
}

// The expression and the title of a titled column element ("expr AS 'Title'"): the title is what
// follows the last " AS '", so an expression holding " AS " (a CAST) stays whole.
struct ColumnaTitulada
{
    // Trimmed; the whole element when it has no title.
    QString expresion;
    QString titulo; // quoted, as written
};
ColumnaTitulada partirColumna(const QString &Elemento)
{
    const qsizetype como = Elemento.lastIndexOf(kComoTitulo);
    if (como < 0)
        return {Elemento.trimmed(), QString()};
    // The mark has five characters and the 4 skips all but its apostrophe: in "T2.B AS 'Nombre'"
    // it is found at 4, so the title starts at 8 and keeps both quotes.
    return {Elemento.left(como).trimmed(), Elemento.mid(como + 4).trimmed()};
}

// The piece of ORDER BY of one order element.
QString pedazoOrden(const QString &Elemento, const QStringList &Columnas)
{
    QString texto = Elemento.trimmed();
    // DESC comes off before the title is read, or it would become part of it: "_Expresion AS
    // 'Inverso' DESC" has to look for 'Inverso'. The return puts it back.
    const bool descendente = texto.endsWith(kDesc);
    if (descendente)
        texto.chop(kDesc.size());
    QString pedazo;
    if (texto.contains(kExpresion)) {
        // Sorted by the expression of the column of that title: sorting by the quoted title would
        // sort by a constant text.
        const QString titulo = partirColumna(texto).titulo;
        for (const QString &columna : Columnas) {
            const ColumnaTitulada partes = partirColumna(columna);
            // Untitled columns are passed over, or an order element without a title would match
            // the first of them. Titles compare exactly, quotes included, and the first match
            // wins.
            if (!partes.titulo.isEmpty() && partes.titulo == titulo) {
                pedazo = partes.expresion;
                break;
            }
        }
        if (pedazo.isEmpty())
            return QString(); // no such column: nothing to sort by
    } else {
        // Keeps what precedes the first blank, which drops a title: "T2.B AS 'Nombre'" sorts by
        // T2.B.
        pedazo = texto.section(u' ', 0, 0);
    }
    return descendente ? pedazo + kDesc : pedazo;
}

// One join line before it is written. condicion starts as the text of one link and grows when
// ConstruirSentenciaSQL merges further links into it.
struct Union
{
    QString tipo;
    QString tabla;
    QString condicion;
};

// The join of one link element: JOIN, or LEFT JOIN for a link " (No Restrictivo)"; the table is
// the left field's unless that is the main table, then the right field's.
Union unionDeVinculo(const QString &Vinculo, const QString &TablaPrincipal)
{
    Union u{QStringLiteral("JOIN"), QString(), Vinculo};
    // The mark is not SQL, so it is cut out of the condition together with its leading blank.
    const qsizetype marca = u.condicion.indexOf(kNoRestrictivo);
    if (marca >= 0) {
        u.tipo = QStringLiteral("LEFT JOIN");
        u.condicion.remove(marca, kNoRestrictivo.size());
    }
    const qsizetype igual = u.condicion.indexOf(u'=');
    // With T1 as the main table, "T1.K = T2.K" first gives T1 and then, as FROM already names that
    // one, T2; "T2.K = T1.K" gives T2 at once. A link without "=" has just its left side to take
    // the table from.
    const QString izquierda = igual < 0 ? u.condicion.trimmed() : u.condicion.left(igual).trimmed();
    u.tabla = izquierda.section(u'.', 0, 0);
    if (igual >= 0 && u.tabla.compare(TablaPrincipal, Qt::CaseInsensitive) == 0)
        u.tabla = u.condicion.mid(igual + 1).trimmed().section(u'.', 0, 0);
    return u;
}

} // namespace definicion_informe

DefinicionInforme DefinicionInforme::Leer(const QString &Texto)
{
    const QStringList lineas = LineasDeTexto(Texto);
    DefinicionInforme d;
    // Values are looked up by key, so the order of the lines does not matter when reading.
    d.Tablas = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaTablas")));
    d.Columnas = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaColumnas")));
    d.Restricciones = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaRestricciones")));
    d.Ordenacion = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaOrdenacion")));
    d.Vinculos = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaVinculos")));
    d.Grupos = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaGrupos")));
    d.Sumatorios = definicion_informe::leerLista(
        definicion_informe::valorClave(lineas, QStringLiteral("ListaSumatorios")));
    // The remaining values stay raw text, commas included, because they have formats of their own;
    // OpcionesInforme and LeerFormatoColumnas read two of them.
    d.FormatoColumnas = definicion_informe::valorClave(lineas, QStringLiteral("FormatoColumnas"));
    d.Opciones = definicion_informe::valorClave(lineas, QStringLiteral("Opciones"));
    d.UsuariosAutorizados =
        definicion_informe::valorClave(lineas, QStringLiteral("UsuariosAutorizados"));
    d.AplicacionesContenedoras =
        definicion_informe::valorClave(lineas, QStringLiteral("AplicacionesContenedoras"));
    return d;
}

QString DefinicionInforme::Texto() const
{
    // The keys must stay spelled as Leer looks them up: one changed on this side alone would read
    // back as an empty value.
    const QStringList lineas = {
        QStringLiteral("ListaTablas=") + definicion_informe::escribirLista(Tablas),
        QStringLiteral("ListaColumnas=") + definicion_informe::escribirLista(Columnas),
        QStringLiteral("ListaRestricciones=") + definicion_informe::escribirLista(Restricciones),
        QStringLiteral("ListaOrdenacion=") + definicion_informe::escribirLista(Ordenacion),
        QStringLiteral("ListaVinculos=") + definicion_informe::escribirLista(Vinculos),
        QStringLiteral("ListaGrupos=") + definicion_informe::escribirLista(Grupos),
        QStringLiteral("ListaSumatorios=") + definicion_informe::escribirLista(Sumatorios),
        QStringLiteral("FormatoColumnas=") + FormatoColumnas,
        QStringLiteral("Opciones=") + Opciones,
        QStringLiteral("UsuariosAutorizados=") + UsuariosAutorizados,
        QStringLiteral("AplicacionesContenedoras=") + AplicacionesContenedoras,
    };
    return lineas.join(definicion_informe::kCRLF);
}

OpcionesInforme OpcionesInforme::Leer(const QString &Opciones)
{
    OpcionesInforme o;
    o.FormatoFicha = Opciones.contains(QStringLiteral("FormatoFicha"));
    o.Apaisada = Opciones.contains(QStringLiteral("OrientacionApaisada"));
    o.SepararPorPaginas = Opciones.contains(QStringLiteral("SepararPorPaginas"));
    if (o.FormatoFicha) {
        // value() gives an empty text for a missing number, which toInt refuses, so the default
        // applies: "FormatoFicha(2)," gives 2 columns and 3 memo lines, while
        // "FormatoFicha(12,60)," is clamped to 10 and 50.
        const QStringList numeros =
            LineasDeTexto(GetTextosEntreParentesis(Opciones)).value(0).split(u',');
        bool ok = false;
        const int columnas = numeros.value(0).trimmed().toInt(&ok);
        o.ColumnasFicha = ok ? std::clamp(columnas, 1, 10) : 1;
        const int lineas = numeros.value(1).trimmed().toInt(&ok);
        o.LineasMemoFicha = ok ? std::clamp(lineas, 1, 50) : 3;
    }
    return o;
}

QString OpcionesInforme::Texto() const
{
    // The card numbers are written in card format alone, so a columnar report reads back with the
    // defaults 1 and 3. They go out as they are; Leer brings them into range.
    QString texto =
        FormatoFicha
            ? QStringLiteral("FormatoFicha(%1,%2),").arg(ColumnasFicha).arg(LineasMemoFicha)
            : QStringLiteral("FormatoColumnar,");
    if (Apaisada)
        texto += QStringLiteral("OrientacionApaisada,");
    if (SepararPorPaginas)
        texto += QStringLiteral("SepararPorPaginas,");
    return texto;
}

QStringList PiezasOrdenSQL(const DefinicionInforme &Definicion)
{
    QStringList orden;
    for (const QString &elemento : Definicion.Ordenacion) {
        const QString pedazo = definicion_informe::pedazoOrden(elemento, Definicion.Columnas);
        // An empty piece would leave a stray ", " in ORDER BY. When no piece is left,
        // ConstruirSentenciaSQL omits the clause.
        if (!pedazo.isEmpty())
            orden.append(pedazo);
    }
    return orden;
}

QString ConstruirSentenciaSQL(const DefinicionInforme &Definicion)
{
    QString sql = QStringLiteral("SELECT ") + Definicion.Columnas.join(QStringLiteral(", ")) +
                  definicion_informe::kCRLF;

    // Links need a first table to start from, and first() must not be called on an empty list.
    // FROM names that table alone; the others come in through their links.
    if (!Definicion.Vinculos.isEmpty() && !Definicion.Tablas.isEmpty()) {
        const QString principal = Definicion.Tablas.first();
        sql += QStringLiteral("FROM ") + principal + definicion_informe::kCRLF;
        std::vector<definicion_informe::Union> uniones;
        for (const QString &vinculo : Definicion.Vinculos)
            uniones.push_back(definicion_informe::unionDeVinculo(vinculo, principal));
        // The links on one table and kind make one join: the later ones are added to the first,
        // taken from the last backwards.
        for (size_t i = 0; i < uniones.size(); ++i) {
            // Going backwards keeps the indexes still to be visited valid after an erase. Three
            // links a, b and c on T2 become "a AND c AND b". A JOIN and a LEFT JOIN on the same
            // table stay apart.
            for (size_t j = uniones.size() - 1; j > i; --j) {
                if (uniones[j].tipo == uniones[i].tipo &&
                    uniones[j].tabla.compare(uniones[i].tabla, Qt::CaseInsensitive) == 0) {
                    // The condition has to be taken over before the erase removes its element.
                    uniones[i].condicion += QStringLiteral(" AND ") + uniones[j].condicion;
                    uniones.erase(uniones.begin() + qsizetype(j));
                }
            }
        }
        for (const definicion_informe::Union &u : uniones)
            sql += u.tipo + u' ' + u.tabla + QStringLiteral(" ON  ") + u.condicion +
                   definicion_informe::kCRLF;
    } else if (!Definicion.Tablas.isEmpty()) {
        sql += QStringLiteral("FROM ") + Definicion.Tablas.join(QStringLiteral(", ")) +
               definicion_informe::kCRLF;
    }

    if (!Definicion.Restricciones.isEmpty())
        sql += QStringLiteral("WHERE ") + Definicion.Restricciones.join(QStringLiteral(" AND ")) +
               definicion_informe::kCRLF;

    const QStringList orden = PiezasOrdenSQL(Definicion);
    if (!orden.isEmpty())
        sql += QStringLiteral("ORDER BY ") + orden.join(QStringLiteral(", ")) +
               definicion_informe::kCRLF;

    // If the text is still the bare opening, no column and no later clause was added, and the
    // result is empty.
    return sql == QStringLiteral("SELECT ") + definicion_informe::kCRLF ? QString() : sql;
}

namespace {

// Writes an SQL text constant. Apostrophes are doubled so that one inside the value does not end
// the constant: L'Aire becomes 'L''Aire'.
QString textoSQL(const QString &Texto)
{
    QString t = Texto;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

QString ColumnaGrupoAnalisis(const QString &Tabla, const QStringList &CamposClave,
                             const QString &Categoria)
{
    // For the key fields Codigo and Serie, a row with 7 and A gives the text "7|A". The CAST is
    // needed because "+" must join texts, not add a number. CamposClave needs at least one field,
    // or the comparison below has no right side.
    QStringList clave;
    for (const QString &campo : CamposClave)
        clave.append(QStringLiteral("CAST(%1.%2 AS VARCHAR(255))").arg(Tabla, campo));
    // Categoria is used twice, as the filter on the groups and as the title of the column.
    return QStringLiteral("(SELECT TOP 1 GRANALIS.Descripcion FROM GRANALIS JOIN GRANTAB ON "
                          "GRANTAB.NombreTabla = ") +
           textoSQL(Tabla) + QStringLiteral(" AND GRANTAB.ClaveTabla = ") +
           clave.join(QStringLiteral("+'|'+")) +
           QStringLiteral(" AND GRANALIS.Codigo = GRANTAB.GrupoAnalisis WHERE "
                          "GRANALIS.CategoriaGrupo = ") +
           textoSQL(Categoria) + QStringLiteral(" ORDER BY GRANALIS.Codigo) AS ") +
           textoSQL(Categoria);
}

QStringList VariablesSentencia(const QString &SQL)
{
    QString texto = SQL;
    // A variable ends at the next blank, so line breaks have to become blanks first.
    texto.replace(definicion_informe::kCRLF, QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    QStringList variables;
    for (const QString &marca :
         {QStringLiteral(":#"), QStringLiteral(":&"), QStringLiteral(":$"), QStringLiteral(":*")}) {
        for (qsizetype p = texto.indexOf(marca); p >= 0; p = texto.indexOf(marca, p + 1)) {
            const qsizetype fin = texto.indexOf(u' ', p);
            // "F IN ( :*Lista )" gives ":*Lista"; a variable with no blank after it runs to the
            // end of the text. One closing "," is cut, but other characters touching the name
            // stay, which keeps ":&Desde(DiaActual)" whole.
            QString variable = fin < 0 ? texto.mid(p) : texto.mid(p, fin - p);
            if (variable.endsWith(u','))
                variable.chop(1);
            if (!variables.contains(variable))
                variables.append(variable);
        }
    }
    return variables;
}

QStringList TitulosSentencia(const QString &SQL)
{
    QStringList titulos;
    for (qsizetype p = SQL.indexOf(definicion_informe::kComoTitulo); p >= 0;
         p = SQL.indexOf(definicion_informe::kComoTitulo, p + 1)) {
        const qsizetype inicio = p + definicion_informe::kComoTitulo.size();
        const qsizetype fin = SQL.indexOf(u'\'', inicio);
        // A title that is not closed ends the search; those found before it are still returned.
        if (fin < 0)
            break;
        titulos.append(u'\'' + SQL.mid(inicio, fin - inicio) + u'\'');
    }
    return titulos;
}

QString NombreCampoResultado(const QString &Elemento)
{
    const definicion_informe::ColumnaTitulada partes = definicion_informe::partirColumna(Elemento);
    if (!partes.titulo.isEmpty()) {
        // Drops the outer quotes, then undoes the doubling made by textoSQL: 'L''Aire' gives
        // L'Aire.
        QString titulo = partes.titulo.mid(1, partes.titulo.size() - 2);
        return titulo.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    // "T1.A" gives "A"; an untitled element without a "." gives an empty name.
    return Elemento.trimmed().section(u'.', 1);
}

QString TituloColumnaInforme(const QString &Elemento)
{
    const definicion_informe::ColumnaTitulada partes = definicion_informe::partirColumna(Elemento);
    // Doubled apostrophes go too, so 'L''Aire' shows as LAire, unlike in NombreCampoResultado.
    if (!partes.titulo.isEmpty())
        return QString(partes.titulo).remove(u'\'');
    return AbreviarTexto(Elemento.trimmed().section(u'.', 1), 1);
}

double PorcentajeAnchoColumna(int Pixeles, bool Apaisada, double PixelesPorMilimetro)
{
    // At 3 pixels per millimetre the page is 630 pixels wide in portrait and 891 in landscape, so
    // 63 pixels are 10 percent in portrait. A page width of zero or less gives 0 and avoids the
    // division.
    const double ancho = (Apaisada ? 297.0 : 210.0) * PixelesPorMilimetro;
    return ancho > 0 ? Pixeles / ancho * 100.0 : 0.0;
}

int PixelesAnchoColumna(double Porcentaje, bool Apaisada, double PixelesPorMilimetro)
{
    // Rounds to the nearest pixel: 10 percent in landscape is 89.1 and gives 89. The -1 of an
    // unprinted column gets no special treatment and would give -6 in portrait, so it has to be
    // told apart before the call.
    return int(std::lround(Porcentaje / 100.0 * (Apaisada ? 297.0 : 210.0) * PixelesPorMilimetro));
}

QString TextoFormatoColumnas(const QList<double> &Anchos)
{
    QString texto;
    // QString::number does not follow the locale, which keeps "." as the separator: -1 and 12.5
    // give "-1|12.5|".
    for (double ancho : Anchos)
        texto += QString::number(ancho, 'g', 15) + u'|';
    return texto;
}

QList<double> LeerFormatoColumnas(const QString &Texto)
{
    QList<double> anchos;
    QStringList entradas = Texto.split(u'|');
    // split returns one empty entry for an empty text, so last() is valid and the result is an
    // empty list.
    if (entradas.last().isEmpty())
        entradas.removeLast(); // after the last entry's "|"
    // Empty entries in the middle stay, as 0, so that positions still match the report columns:
    // "-1||12,5|" gives -1, 0 and 12.5.
    for (QString entrada : entradas) {
        bool ok = false;
        const double ancho = entrada.replace(u',', u'.').trimmed().toDouble(&ok);
        anchos.append(ok ? ancho : 0.0);
    }
    return anchos;
}
