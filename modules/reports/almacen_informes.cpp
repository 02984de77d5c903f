/*
 * Keeps custom reports as rows of FILTRO and handles their text: exchange files, order lists, test
 * statements and an HTML view of the SQL. The database functions work on the connection the caller
 * passes and find a report by its type and name. A report travels between them as an
 * InformeAlmacenado, whose definition is a list of "key=value" lines. Export and import form a
 * pair that must agree on key names and on the mark for line breaks. For a test, SentenciaPrueba
 * turns the variables into bound values and ProbarSentenciaInforme runs the result.
 */
#include "almacen_informes.h"

#include "definicion_informe.h"

#include "datamodule/parametros_sentencias.h"

#include "common/rutinas_texto.h"
#include "common/texto_delimitado.h"
#include "data/component_routines.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "sql/connection.h"
#include "sql/transaction.h"

#include <QRegularExpression>

namespace almacen_informes {

// Value of NombreTabla in every FILTRO statement here, so rows of another type are neither read
// nor changed. The exchange text carries it too, and the import checks it.
const QString kTipo = QString::fromUtf16(kTipoInformePersonalizado);
const QString kCRLF = QStringLiteral("\r\n");
// Stands for a line break inside an exchanged value, because each value must fit on one line
// there.
const QChar kSaltoIntercambio = u'·';

// The variables of a test run in order: each mark outside quoted literals, from ":" and its type
// to the next blank (a final "," left to the text).
struct Marca
{
    // Position of the ":" in the text that was searched.
    qsizetype inicio = 0;
    // Counts the ":" and the type sign, but not a final ",".
    qsizetype longitud = 0;
    QChar tipo;
};
// Positions refer to the text as passed, in ascending order and without overlap, which
// SentenciaPrueba needs to copy the stretches between marks. In "A = :#Num, B" the mark runs up to
// the blank, 6 characters, and the final "," is taken off, leaving 5.
QList<Marca> marcas(const QString &SQL)
{
    QList<Marca> lista;
    bool literal = false;
    for (qsizetype i = 0; i < SQL.size(); ++i) {
        const QChar c = SQL.at(i);
        if (c == u'\'') {
            literal = !literal; // a doubled quote leaves and enters again
            continue;
        }
        // The length test comes first, so a ":" at the very end is skipped before the next
        // character is read.
        if (literal || c != u':' || i + 1 >= SQL.size() ||
            !QStringLiteral("#&$*").contains(SQL.at(i + 1)))
            continue;
        qsizetype fin = i + 2;
        while (fin < SQL.size() && !SQL.at(fin).isSpace())
            ++fin;
        qsizetype largo = fin - i;
        if (SQL.at(fin - 1) == u',')
            --largo;
        lista.append({i, largo, SQL.at(i + 1)});
        // The loop's own increment then goes on at the blank that ended the mark.
        i = fin - 1;
    }
    return lista;
}

} // namespace almacen_informes

// Gives nullopt when no report has that name, which callers must tell apart from a report with
// empty texts.
std::optional<InformeAlmacenado> LeerInforme(plat::sql::Connection &Conexion, const QString &Nombre)
{
    const plat::sql::Result filas =
        Conexion.execute(QStringLiteral("SELECT Filtro, Instrucciones FROM FILTRO WHERE "
                                        "NombreTabla = ? AND Descripcion = ?"),
                         {almacen_informes::kTipo, Nombre});
    if (filas.rowCount() == 0)
        return std::nullopt;
    return InformeAlmacenado{Nombre, filas.value(0, 0).toString(), filas.value(0, 1).toString()};
}

// The database does the sorting, and EliminarInforme depends on that order to choose a neighbour.
QStringList NombresInformes(plat::sql::Connection &Conexion)
{
    const plat::sql::Result filas = Conexion.execute(
        QStringLiteral("SELECT Descripcion FROM FILTRO WHERE NombreTabla = ? ORDER BY Descripcion"),
        {almacen_informes::kTipo});
    QStringList nombres;
    for (int f = 0; f < filas.rowCount(); ++f)
        nombres.append(filas.value(f, 0).toString());
    return nombres;
}

// Serves new and existing reports alike: the delete finds nothing for a new name. Both statements
// share one transaction because an insert that failed after a committed delete would lose the
// stored report.
void GuardarInforme(plat::sql::Connection &Conexion, const InformeAlmacenado &Informe)
{
    plat::sql::runInTransaction(Conexion, [&] {
        Conexion.execute(
            QStringLiteral("DELETE FROM FILTRO WHERE NombreTabla = ? AND Descripcion = ?"),
            {almacen_informes::kTipo, Informe.Nombre});
        Conexion.execute(
            QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro, "
                           "Instrucciones) VALUES (?, ?, ?, ?)"),
            {almacen_informes::kTipo, Informe.Nombre, Informe.SentenciaSQL, Informe.Definicion});
    });
}

// Returns the name to go to after the deletion: the last one below the deleted name, else the
// first one left. Deleting B from A, B, C gives A; deleting A gives B.
QString EliminarInforme(plat::sql::Connection &Conexion, const QString &Nombre)
{
    Conexion.execute(QStringLiteral("DELETE FROM FILTRO WHERE NombreTabla = ? AND Descripcion = ?"),
                     {almacen_informes::kTipo, Nombre});
    const QStringList nombres = NombresInformes(Conexion);
    // Gives an empty name when no report is left.
    QString siguiente = nombres.value(0);
    for (const QString &nombre : nombres) {
        if (nombre < Nombre)
            siguiente = nombre; // in the database's order, the last one below
    }
    return siguiente;
}

// Replaces the value on each line with this key, or appends a line when there is none; an empty
// value removes the key. From "A=1" and "B=2", setting B to empty leaves "A=1", and setting C to 3
// adds "C=3" at the end. The key is the text before the first "=" and must match exactly, case
// included.
QString AsignarClaveDefinicion(const QString &Definicion, const QString &Clave,
                               const QString &Valor)
{
    QStringList lineas = Definicion.split(almacen_informes::kCRLF);
    // Splitting an empty text gives one empty line, which would otherwise stay as a blank line
    // before the first key.
    if (lineas.size() == 1 && lineas.first().isEmpty())
        lineas.clear();
    bool hallada = false;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (lineas.at(i).section(u'=', 0, 0) != Clave)
            continue;
        hallada = true;
        // Steps back after the removal, since the next line has moved into this index and would be
        // skipped.
        if (Valor.isEmpty())
            lineas.removeAt(i--);
        else
            lineas[i] = Clave + u'=' + Valor;
    }
    if (!hallada && !Valor.isEmpty())
        lineas.append(Clave + u'=' + Valor);
    return lineas.join(almacen_informes::kCRLF);
}

// Changes only the two access keys in each definition, and an empty argument removes its key. The
// SQL and the other keys stay as they were. Names without a stored report are passed over, and one
// transaction covers the whole list so that the reports change together.
void CopiarConfiguracionAcceso(plat::sql::Connection &Conexion, const QStringList &Informes,
                               const QString &UsuariosAutorizados,
                               const QString &AplicacionesContenedoras)
{
    plat::sql::runInTransaction(Conexion, [&] {
        for (const QString &nombre : Informes) {
            std::optional<InformeAlmacenado> informe = LeerInforme(Conexion, nombre);
            if (!informe)
                continue;
            QString definicion = AsignarClaveDefinicion(
                informe->Definicion, QStringLiteral("UsuariosAutorizados"), UsuariosAutorizados);
            definicion = AsignarClaveDefinicion(
                definicion, QStringLiteral("AplicacionesContenedoras"), AplicacionesContenedoras);
            Conexion.execute(QStringLiteral("UPDATE FILTRO SET Instrucciones = ? WHERE "
                                            "NombreTabla = ? AND Descripcion = ?"),
                             {definicion, almacen_informes::kTipo, nombre});
        }
    });
}

// Writes one "name=value" line for each text that is not empty; the import leaves a text without a
// line empty.
QByteArray TextoIntercambioInforme(const InformeAlmacenado &Informe)
{
    QString texto;
    const auto linea = [&](const QString &Nombre, QString Valor) {
        if (Valor.isEmpty())
            return;
        // The CR LF pair goes first, so it becomes one mark and not two.
        Valor.replace(almacen_informes::kCRLF, QString(almacen_informes::kSaltoIntercambio))
            .replace(u'\r', almacen_informes::kSaltoIntercambio)
            .replace(u'\n', almacen_informes::kSaltoIntercambio);
        texto += Nombre + u'=' + Valor + almacen_informes::kCRLF;
    };
    linea(QStringLiteral("NombreTabla"), almacen_informes::kTipo);
    linea(QStringLiteral("Descripcion"), Informe.Nombre);
    linea(QStringLiteral("Filtro"), Informe.SentenciaSQL);
    linea(QStringLiteral("Instrucciones"), Informe.Definicion);
    return CodificarTextoDelimitado(texto);
}

// Reverses TextoIntercambioInforme, with each mark turned back into CR LF. Unknown names and lines
// without "=" are ignored. Nothing is stored: the caller gets the report, or a plat::Error for
// bytes that are not text or for another type.
InformeAlmacenado LeerIntercambioInforme(const QByteArray &Bytes)
{
    QString texto;
    int lineaError = 0;
    if (!DecodificarTextoDelimitado(Bytes, texto, lineaError)) {
        throw plat::Error(QStringLiteral("El archivo no es de texto (línea %1).").arg(lineaError));
    }
    QString tipo;
    InformeAlmacenado informe;
    for (const QString &linea : LineasDeTexto(texto)) {
        // Only the first "=" separates, so a statement such as "Filtro=SELECT A FROM T WHERE B =
        // 1" keeps its own "=" in the value.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nombre = linea.left(igual);
        QString valor = linea.mid(igual + 1);
        valor.replace(almacen_informes::kSaltoIntercambio, almacen_informes::kCRLF);
        if (nombre == QLatin1String("NombreTabla"))
            tipo = valor;
        else if (nombre == QLatin1String("Descripcion"))
            informe.Nombre = valor;
        else if (nombre == QLatin1String("Filtro"))
            informe.SentenciaSQL = valor;
        else if (nombre == QLatin1String("Instrucciones"))
            informe.Definicion = valor;
    }
    // Checked after the loop, so the type line may stand anywhere in the file.
    if (tipo != almacen_informes::kTipo)
        throw plat::Error(QStringLiteral("El archivo no contiene un informe personalizado."));
    return informe;
}

// Compares only the first word of each element, so "Fecha DESC" meets a group "Fecha". Without
// groups the answer is true.
bool OrdenComienzaPorGrupos(const QStringList &Orden, const QStringList &Grupos)
{
    // Also keeps the index below within Orden.
    if (Orden.size() < Grupos.size())
        return false;
    for (qsizetype i = 0; i < Grupos.size(); ++i) {
        if (Orden.at(i).section(u' ', 0, 0) != Grupos.at(i).section(u' ', 0, 0))
            return false;
    }
    return true;
}

// Puts the groups in front and drops later repeats of a field, so the group's entry is the one
// kept. Groups {A} with order {B, A} make {A, B, A}, and the last A goes, leaving {A, B}. Elements
// are compared by their text before " AS ", without outer blanks.
QStringList OrdenCorregido(const QStringList &Orden, const QStringList &Grupos)
{
    QStringList orden = Grupos + Orden;
    const auto campo = [](const QString &Elemento) {
        const qsizetype como = Elemento.indexOf(QStringLiteral(" AS "));
        return como < 0 ? Elemento.trimmed() : Elemento.left(como).trimmed();
    };
    for (qsizetype i = 0; i < orden.size(); ++i) {
        for (qsizetype j = orden.size() - 1; j > i; --j) {
            if (campo(orden.at(j)) == campo(orden.at(i))) {
                orden.removeAt(j);
                break; // one repeat a place
            }
        }
    }
    return orden;
}

// Builds a statement that can run without asking the user for anything. "SELECT A FROM T WHERE B =
// :#Num" becomes "SELECT TOP 1 A FROM T WHERE B = ?" with the value 0. Values are appended in the
// order of their "?", as positional binding requires.
SentenciaPruebaInforme SentenciaPrueba(const QString &SQL)
{
    QString texto = SQL;
    // Line breaks become blanks so that a SELECT followed directly by one is still found by the
    // search for "SELECT " below.
    texto.replace(almacen_informes::kCRLF, QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    SentenciaPruebaInforme prueba;
    QString sql;
    qsizetype desde = 0;
    // Marks are positions in texto, so the result grows in a separate string and texto must not
    // change during the loop.
    for (const almacen_informes::Marca &marca : almacen_informes::marcas(texto)) {
        sql += texto.mid(desde, marca.inicio - desde);
        desde = marca.inicio + marca.longitud;
        switch (marca.tipo.unicode()) {
        case u'#':
            sql += u'?';
            prueba.Valores.append(0);
            break;
        case u'&':
            sql += u'?';
            prueba.Valores.append(QVariant::fromValue(plat::DateTime::encodeDate(1900, 1, 1)));
            break;
        case u'$':
            sql += u'?';
            prueba.Valores.append(QString());
            break;
        default: // a list: no value
            // Inside IN (...) this stays valid SQL and matches no row.
            sql += QStringLiteral("NULL");
            break;
        }
    }
    sql += texto.mid(desde);
    // One row is enough, as the test reads only the first cell. The 7 is the length of "SELECT ",
    // so the limit lands right after it.
    const qsizetype select = sql.indexOf(QStringLiteral("SELECT "), 0, Qt::CaseInsensitive);
    if (select >= 0)
        sql.insert(select + 7, QStringLiteral("TOP 1 "));
    prueba.SQL = sql;
    return prueba;
}

// Returns the first cell as text, an empty text when there are no rows, or a text starting with
// "Error: ". A failed execution is reported in that way and not thrown.
QString ProbarSentenciaInforme(plat::sql::Connection &Conexion, const QString &SQL)
{
    // Tested before anything runs, so a statement that is not a read never reaches the connection.
    if (!DatosParametrosSentencias::EsConsultaDeLectura(SQL))
        return QStringLiteral("Error: la sentencia no es una consulta de lectura.");
    const SentenciaPruebaInforme prueba = SentenciaPrueba(SQL);
    try {
        const plat::sql::Result filas = Conexion.execute(prueba.SQL, prueba.Valores);
        return filas.rowCount() > 0 && filas.columnCount() > 0 ? filas.value(0, 0).toString()
                                                               : QString();
    } catch (const std::exception &error) {
        return QStringLiteral("Error: ") + TextoDeError(error);
    }
}

// The colours are passed without "#", which is added here. The steps depend on their order:
// escape, line breaks, bold keywords, then colours.
QString SentenciaSQLEnHTML(const QString &SQL, const QString &ColorFondo, const QString &ColorTexto)
{
    // Escaped before any tag is added; done later, it would turn the tags themselves into visible
    // text.
    QString html = SQL.toHtmlEscaped();
    html.replace(almacen_informes::kCRLF, QStringLiteral("<br>"))
        .replace(u'\n', QStringLiteral("<br>"))
        .replace(u'\r', QStringLiteral("<br>"));
    // Only the first SELECT, in capitals, is made bold, while the words in the list below are
    // replaced wherever they occur.
    const qsizetype select = html.indexOf(QStringLiteral("SELECT "));
    if (select >= 0)
        html.replace(select, 7, QStringLiteral("<b>SELECT </b>"));
    for (const auto &[palabra, negrita] :
         std::initializer_list<std::pair<const char *, const char *>>{
             {" AS ", "<b> AS </b>"},
             {"FROM ", "<b> FROM </b>"},
             {"LEFT ", "<b>LEFT </b>"},
             {"JOIN ", "<b>JOIN </b>"},
             {" ON ", "<b> ON </b>"},
             {"WHERE ", "<b>WHERE </b>"},
             {" AND ", "<b> AND </b>"},
             {"ORDER BY ", "<b>ORDER BY </b>"},
             {" DESC", "<b> DESC</b>"},
         }) {
        html.replace(QLatin1String(palabra), QLatin1String(negrita));
    }
    // Titles, then variables, coloured where they stand; a variable is not found inside a longer
    // one (":#Num" in ":#Numero").
    const QString escapada = SQL.toHtmlEscaped();
    // The searched texts must come from the escaped SQL, because html is escaped too: the "&" of
    // ":&Fecha" stands there as an entity.
    const auto colorear = [&html](const QStringList &Textos, const QString &Color) {
        for (const QString &texto : Textos) {
            // Escaping is needed because "$" and "*" in variable names are operators in a regular
            // expression.
            const QRegularExpression patron(u'(' + QRegularExpression::escape(texto) +
                                            QStringLiteral(")(?![\\w])"));
            html.replace(patron, QStringLiteral("<font color=\"") + Color +
                                     QStringLiteral("\">\\1</font>"));
        }
    };
    QStringList titulos = TitulosSentencia(escapada);
    // Each pass colours every occurrence, so a repeated title would be wrapped twice.
    titulos.removeDuplicates();
    colorear(titulos, QStringLiteral("blue"));
    colorear(VariablesSentencia(escapada), QStringLiteral("red"));
    return QStringLiteral("<html><body bgcolor=\"#") + ColorFondo +
           QStringLiteral("\"><font face=\"Verdana\" size=\"1.5\" color=\"#") + ColorTexto +
           QStringLiteral("\">") + html + QStringLiteral("</font></body></html>");
}
