/*
 * Fills Word packages with given values and reads their plain text. A package is unzipped into
 * entries, the text-bearing parts are parsed to a DOM, changed in place and written back, while
 * the other entries pass through as they were. Values reach the filling passes as a lookup
 * function, so the same passes serve document fields and table lines. Blanks that the parser would
 * drop stay masked from parsing to writing, so code that reads text in between may have to unmask
 * it. A name with no value leaves its field or placeholder untouched.
 */
#include "documentos_oficina_word.h"

#include "common/rutinas_texto.h"

#include "documentos_oficina_zip.h"

#include "base/errors.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace documentos_word {

namespace {

using Busqueda = std::function<std::optional<QString>(const QString &Nombre)>;

// Text made only of blanks inside w:t and w:instrText is dropped by the DOM parser of this Qt;
// it is kept by turning each blank into a private-use character before parsing and back after.
constexpr char16_t kBaseMascara = 0xE000;

// Works on the raw XML, before any DOM exists. In <w:t xml:space="preserve"> </w:t> the lone space
// U+0020 becomes U+E020, which the parser treats as ordinary text. Text that has other characters
// besides blanks does not match and is copied as it is.
QString enmascararBlancos(const QString &Xml)
{
    // Group 1 is the opening tag with its attributes, group 3 the blanks, and \2 makes the closing
    // tag match the opening one.
    static const QRegularExpression blancos(
        QStringLiteral(R"((<w:(t|instrText)(?:\s[^>]*)?>)([ \t\r\n]+)(</w:\2>))"));
    QString salida;
    qsizetype desde = 0;
    auto it = blancos.globalMatch(Xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies everything since the last match, the opening tag included; only group 3 is
        // rewritten, and the closing tag is copied with the next stretch.
        salida += QStringView(Xml).mid(desde, m.capturedStart(3) - desde);
        for (const QChar c : m.capturedView(3))
            salida += QChar(char16_t(kBaseMascara + c.unicode()));
        desde = m.capturedEnd(3);
    }
    salida += QStringView(Xml).mid(desde);
    return salida;
}

// Undoes enmascararBlancos for the four blanks its pattern accepts. Both lists must stay the same,
// or a masked blank would reach the written document as a private-use character.
QString desenmascarar(QString Texto)
{
    for (const char16_t c : {u' ', u'\t', u'\r', u'\n'})
        Texto.replace(QChar(char16_t(kBaseMascara + c)), QChar(c));
    return Texto;
}

// Namespace processing is off, so tag names keep their prefix and the rest of the code can look
// for "w:p" or "w:t" literally. The tree returned still holds masked blanks.
QDomDocument leerXml(const QByteArray &Datos, const QString &Parte)
{
    QDomDocument xml;
    if (!xml.setContent(enmascararBlancos(QString::fromUtf8(Datos)), false))
        throw plat::Error(QStringLiteral("El documento de Word está dañado: no se puede leer ") +
                          Parte + u'.');
    return xml;
}

// The indent of -1 makes Qt add no white space between elements. Unmasking the whole serialised
// text at once covers w:t and w:instrText alike.
QByteArray escribirXml(const QDomDocument &Xml)
{
    return desenmascarar(Xml.toString(-1)).toUtf8();
}

// Copies the result of elementsByTagName, which is a live list, so that callers can replace, move
// or remove nodes while they walk it. The order is that of the document, at any depth below Raiz,
// and Raiz itself is not included.
QList<QDomElement> elementos(const QDomElement &Raiz, const QString &Etiqueta)
{
    QList<QDomElement> lista;
    const QDomNodeList nodos = Raiz.elementsByTagName(Etiqueta);
    for (int i = 0; i < nodos.size(); ++i)
        lista.append(nodos.at(i).toElement());
    return lista;
}

// The field name of a merge-field instruction (" MERGEFIELD Nombre \* MERGEFORMAT ").
QString nombreCampoInstruccion(const QString &Instruccion)
{
    // A quoted name may contain blanks; an unquoted one ends at the first blank or backslash, so
    // the example above gives "Nombre". Other instructions, such as PAGE, do not match and give an
    // empty name.
    static const QRegularExpression campo(
        QStringLiteral(R"re(^\s*MERGEFIELD\s+(?:"([^"]+)"|([^\s\\]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    // The blanks around the name may be masked when Word keeps them in a w:instrText of their own,
    // and \s would not match them in that state.
    const QRegularExpressionMatch m = campo.match(desenmascarar(Instruccion));
    if (!m.hasMatch())
        return {};
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

// The default placeholders, «Nombre» and {{Nombre}}. The name is in group 1 for the first form and
// in group 2 for the second.
const QRegularExpression &marcador()
{
    static const QRegularExpression m(QStringLiteral("«([^«»]+)»|\\{\\{([^{}]+)\\}\\}"));
    return m;
}

// Also serves patterns with a single group, such as marcadorDolar, because that group is never
// empty in a match. Blanks around the name are dropped: "{{ Total }}" gives "Total".
QString nombreMarcador(const QRegularExpressionMatch &m)
{
    return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).trimmed();
}

// Appends Valor to the run Run as texts separated by line breaks.
void ponerTexto(QDomDocument &Xml, QDomElement &Run, const QString &Valor)
{
    // "A\nB" becomes w:t "A", w:br, w:t "B". An empty value still splits into one empty line, so
    // the run gets an empty w:t.
    const QStringList lineas = Valor.split(u'\n');
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (i > 0)
            Run.appendChild(Xml.createElement(QStringLiteral("w:br")));
        QDomElement t = Xml.createElement(QStringLiteral("w:t"));
        // Without this attribute Word discards the blanks at the start and end of the text.
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t.appendChild(Xml.createTextNode(lineas[i]));
        Run.appendChild(t);
    }
}

// A run holding Valor, with the run properties of Modelo (a run) when it has them.
QDomElement nuevaRun(QDomDocument &Xml, const QDomElement &Modelo, const QString &Valor)
{
    QDomElement run = Xml.createElement(QStringLiteral("w:r"));
    const QDomElement propiedades = Modelo.firstChildElement(QStringLiteral("w:rPr"));
    // The properties are cloned because appendChild would move them out of Modelo, and they go in
    // first because Word expects w:rPr at the head of a run.
    if (!propiedades.isNull())
        run.appendChild(propiedades.cloneNode(true));
    ponerTexto(Xml, run, Valor);
    return run;
}

// Replaces the whole w:fldSimple with one plain run, so a filled field is no longer a field that
// Word could update. The run takes its format from the first run of the field's old result, or
// none if there is no such run.
void rellenarCamposSimples(QDomDocument &Xml, const QDomElement &Raiz, const Busqueda &Valor)
{
    for (QDomElement campo : elementos(Raiz, QStringLiteral("w:fldSimple"))) {
        const std::optional<QString> valor =
            Valor(nombreCampoInstruccion(campo.attribute(QStringLiteral("w:instr"))));
        if (!valor)
            continue;
        const QDomElement run =
            nuevaRun(Xml, campo.firstChildElement(QStringLiteral("w:r")), *valor);
        campo.parentNode().replaceChild(run, campo);
    }
}

// A complex field: runs from the one holding fldChar "begin" to the one holding "end", the
// instruction in the runs before "separate" and the shown result after it.
void rellenarCamposComplejos(QDomDocument &Xml, const QDomElement &Raiz, const Busqueda &Valor)
{
    // Gives an empty string for a node without a w:fldChar, text nodes included, so the walk below
    // can ask it about any sibling.
    const auto tipo = [](const QDomElement &Run) {
        return Run.firstChildElement(QStringLiteral("w:fldChar"))
            .attribute(QStringLiteral("w:fldCharType"));
    };
    for (const QDomElement &inicio : elementos(Raiz, QStringLiteral("w:fldChar"))) {
        if (inicio.attribute(QStringLiteral("w:fldCharType")) != QLatin1String("begin"))
            continue;
        QDomElement primera = inicio.parentNode().toElement();
        if (primera.isNull() || primera.parentNode().isNull())
            continue; // already replaced with an outer field
        // For a field of five runs (begin, instruction, separate, result, end) the depth goes to 1
        // at the first, the second gives the instruction, the third sets resultado, the fourth
        // becomes modelo and the fifth brings the depth back to 0. A nested field raises the depth
        // to 2, which keeps its instruction and its separator out of the outer one. An instruction
        // cut over several runs is joined.
        QString instruccion;
        QDomElement modelo;
        bool resultado = false;
        int profundidad = 0;
        QList<QDomNode> runs;
        QDomNode n = primera;
        for (; !n.isNull(); n = n.nextSibling()) {
            // Siblings of every kind are collected, not just runs, so whatever lies between begin
            // and end goes away with the field.
            runs.append(n);
            const QDomElement e = n.toElement();
            const QString t = tipo(e);
            if (t == QLatin1String("begin"))
                ++profundidad;
            else if (t == QLatin1String("end") && --profundidad == 0)
                break;
            else if (t == QLatin1String("separate") && profundidad == 1)
                resultado = true;
            else if (profundidad == 1 && !resultado)
                instruccion += e.firstChildElement(QStringLiteral("w:instrText")).text();
            else if (resultado && modelo.isNull() && e.tagName() == QLatin1String("w:r"))
                modelo = e;
        }
        // The siblings ran out before the matching "end", as when the field goes on in another
        // paragraph; it is left as it is.
        if (n.isNull())
            continue;
        const std::optional<QString> valor = Valor(nombreCampoInstruccion(instruccion));
        if (!valor)
            continue;
        QDomNode padre = primera.parentNode();
        // The new run goes in while primera is still in the tree, since it marks the place. With
        // no result run to copy the format from, the run holding "begin" is the model.
        padre.insertBefore(nuevaRun(Xml, modelo.isNull() ? primera : modelo, *valor), primera);
        for (QDomNode &run : runs)
            padre.removeChild(run);
    }
}

// Replaces the runs between a bookmark's start and its end with one run holding the value. The two
// bookmark elements stay, so the bookmark still exists in the filled document and encloses the new
// text.
void rellenarMarcadores(QDomDocument &Xml, const QDomElement &Raiz, const Busqueda &Valor)
{
    for (QDomElement inicio : elementos(Raiz, QStringLiteral("w:bookmarkStart"))) {
        const std::optional<QString> valor = Valor(inicio.attribute(QStringLiteral("w:name")));
        if (!valor)
            continue;
        const QString id = inicio.attribute(QStringLiteral("w:id"));
        QList<QDomNode> runs;
        QDomNode n = inicio.nextSibling();
        for (; !n.isNull(); n = n.nextSibling()) {
            const QDomElement e = n.toElement();
            // The end is paired by w:id, as bookmarks may overlap and a w:bookmarkEnd carries no
            // name.
            if (e.tagName() == QLatin1String("w:bookmarkEnd") &&
                e.attribute(QStringLiteral("w:id")) == id)
                break;
            // Nodes that are not runs, such as the marks of another bookmark, are stepped over and
            // kept.
            if (e.tagName() == QLatin1String("w:r"))
                runs.append(n);
        }
        if (n.isNull())
            continue; // a bookmark over several paragraphs is left as it is
        // The first replaced run gives the format; an empty bookmark has none to give, and its
        // value is written without run properties.
        const QDomElement modelo = runs.isEmpty() ? QDomElement() : runs.first().toElement();
        inicio.parentNode().insertAfter(nuevaRun(Xml, modelo, *valor), inicio);
        for (QDomNode &run : runs)
            run.parentNode().removeChild(run);
    }
}

// The element that stands for a paragraph break inside a run until the paragraphs are split
// (partirParrafos); never left in a written part.
const QString kSaltoParrafo = QStringLiteral("duvurov-salto-parrafo");

// Placeholders written in a paragraph's text, possibly over several runs: those Patron finds
// (the name in its first or second group). Line feeds of a value become line breaks, or with
// SaltoParrafo marks that partirParrafos turns into paragraph breaks.
void rellenarMarcadoresEscritos(QDomDocument &Xml, const QDomElement &Raiz, const Busqueda &Valor,
                                const QRegularExpression &Patron = marcador(),
                                bool SaltoParrafo = false)
{
    for (const QDomElement &parrafo : elementos(Raiz, QStringLiteral("w:p"))) {
        QList<QDomElement> textos = elementos(parrafo, QStringLiteral("w:t"));
        // The texts of the paragraph are joined so that a placeholder cut by a format change can
        // be found. With "Hola «Nom" and "bre» fin" the starts are 0 and 9, and the match covers
        // positions 5 to 12.
        QString todo;
        QList<qsizetype> inicios;
        for (const QDomElement &t : textos) {
            inicios.append(todo.size());
            todo += t.text();
        }
        // Prepending puts the last match first. Replacing from the end backwards keeps the offsets
        // of the earlier matches valid, as the text before a match does not move.
        QList<QRegularExpressionMatch> coincidencias;
        auto it = Patron.globalMatch(todo);
        while (it.hasNext())
            coincidencias.prepend(it.next());
        // Index of the last text that starts at or before Posicion. An empty text shares its start
        // with the next one, and the search from the end picks the later, which holds the
        // character.
        const auto nodoDe = [&](qsizetype Posicion) {
            qsizetype i = inicios.size() - 1;
            while (i > 0 && inicios[i] > Posicion)
                --i;
            return i;
        };
        const auto ponerTextoNodo = [&](QDomElement &t, const QString &Texto) {
            while (!t.firstChild().isNull())
                t.removeChild(t.firstChild());
            t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            t.appendChild(Xml.createTextNode(Texto));
        };
        for (const QRegularExpressionMatch &m : std::as_const(coincidencias)) {
            const std::optional<QString> valor = Valor(nombreMarcador(m));
            if (!valor)
                continue;
            const qsizetype desde = m.capturedStart(), hasta = m.capturedEnd();
            // The end of a match is one past its last character, hence the -1: otherwise a
            // placeholder that closes its text would seem to reach into the next one.
            const qsizetype i = nodoDe(desde), j = nodoDe(hasta - 1);
            const QString textoI = textos[i].text();
            const QString textoJ = textos[j].text();
            const QString antes = textoI.left(desde - inicios[i]);
            const QString despues = textoJ.mid(hasta - inicios[j]);
            // Texts wholly inside the placeholder are emptied rather than removed, so the indexes
            // in textos and inicios keep matching.
            for (qsizetype k = i + 1; k < j; ++k)
                ponerTextoNodo(textos[k], QString());
            // What follows a placeholder that ends in another text stays there, with the format of
            // its own run.
            if (j != i)
                ponerTextoNodo(textos[j], despues);
            const QStringList lineas = valor->split(u'\n');
            // With a single text and a single line the rest goes back here; with more lines it
            // must follow the last one, so the loop below appends it there.
            ponerTextoNodo(textos[i], antes + lineas.first() +
                                          (j == i && lineas.size() == 1 ? despues : QString()));
            // Further lines follow in the same run, each after a line break.
            QDomNode despuesDe = textos[i];
            for (qsizetype l = 1; l < lineas.size(); ++l) {
                QDomElement salto =
                    Xml.createElement(SaltoParrafo ? kSaltoParrafo : QStringLiteral("w:br"));
                QDomElement t = Xml.createElement(QStringLiteral("w:t"));
                ponerTextoNodo(t, lineas[l] +
                                      (l == lineas.size() - 1 && j == i ? despues : QString()));
                despuesDe = textos[i].parentNode().insertAfter(salto, despuesDe);
                despuesDe = textos[i].parentNode().insertAfter(t, despuesDe);
            }
        }
    }
}

// The passes run one after another on the same tree, each taking its own list of nodes. A merge
// field with a known value whose shown result reads «Nombre» is thus already plain text when the
// last pass reads the paragraph.
void rellenar(QDomDocument &Xml, const QDomElement &Raiz, const Busqueda &Valor)
{
    rellenarCamposSimples(Xml, Raiz, Valor);
    rellenarCamposComplejos(Xml, Raiz, Valor);
    rellenarMarcadores(Xml, Raiz, Valor);
    rellenarMarcadoresEscritos(Xml, Raiz, Valor);
}

// The names a part of the document refers to.
QStringList nombresEn(const QDomElement &Raiz)
{
    QStringList nombres;
    for (const QDomElement &c : elementos(Raiz, QStringLiteral("w:fldSimple")))
        nombres.append(nombreCampoInstruccion(c.attribute(QStringLiteral("w:instr"))));
    for (const QDomElement &c : elementos(Raiz, QStringLiteral("w:instrText")))
        nombres.append(nombreCampoInstruccion(c.text()));
    for (const QDomElement &c : elementos(Raiz, QStringLiteral("w:bookmarkStart")))
        nombres.append(c.attribute(QStringLiteral("w:name")));
    for (const QDomElement &p : elementos(Raiz, QStringLiteral("w:p"))) {
        QString texto;
        for (const QDomElement &t : elementos(p, QStringLiteral("w:t")))
            texto += t.text();
        auto it = marcador().globalMatch(texto);
        while (it.hasNext())
            nombres.append(nombreMarcador(it.next()));
    }
    // Instructions that are not merge fields gave empty names.
    nombres.removeAll(QString());
    return nombres;
}

// Ignores case, and the first of several equal names wins. An empty value is not the same as no
// value: the first erases the placeholder, while nullopt leaves it in the document.
std::optional<QString> buscar(const ValoresCampos &Valores, const QString &Nombre)
{
    for (const auto &[nombre, valor] : Valores) {
        if (nombre.compare(Nombre, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return std::nullopt;
}

// "Linea.Importe" gives "Importe", the name as the lines hold it. Names without the prefix come
// back unchanged, so a model row may use either form.
QString sinPrefijoLinea(const QString &Nombre)
{
    return Nombre.startsWith(QLatin1String("Linea."), Qt::CaseInsensitive) ? Nombre.mid(6) : Nombre;
}

// Whether a table row is the model of the lines' rows.
bool esFilaDeLineas(const QDomElement &Fila, const ValoresDocumento &Valores)
{
    // The prefix alone is enough, even when there are no lines. A name without it counts only if
    // some line has it and the document's own fields do not, so a row that merely shows document
    // fields is not repeated.
    for (const QString &nombre : nombresEn(Fila)) {
        if (nombre.startsWith(QLatin1String("Linea."), Qt::CaseInsensitive))
            return true;
        if (buscar(Valores.Campos, nombre))
            continue;
        for (const ValoresCampos &linea : Valores.Lineas) {
            if (buscar(linea, nombre))
                return true;
        }
    }
    return false;
}

// Turns each model row into one row per line, then fills the rest of the part with the document's
// fields. The rows must come first: the last call knows nothing of the lines' values.
void rellenarParte(QDomDocument &Xml, const ValoresDocumento &Valores)
{
    const QDomElement raiz = Xml.documentElement();
    // The list is taken before any row is copied, so the copies are not treated as models in their
    // turn.
    for (QDomElement fila : elementos(raiz, QStringLiteral("w:tr"))) {
        if (fila.parentNode().isNull() || !esFilaDeLineas(fila, Valores))
            continue;
        QDomNode tabla = fila.parentNode();
        for (const ValoresCampos &linea : Valores.Lineas) {
            QDomElement copia = fila.cloneNode(true).toElement();
            // Inserting before the model keeps the rows in the order of Lineas. The model is
            // removed afterwards, so with no lines the row disappears.
            tabla.insertBefore(copia, fila);
            rellenar(Xml, copia, [&](const QString &Nombre) {
                // Inside a model row the line's value comes before a document field of the same
                // name.
                if (auto valor = buscar(linea, sinPrefijoLinea(Nombre)))
                    return valor;
                return buscar(Valores.Campos, Nombre);
            });
        }
        tabla.removeChild(fila);
    }
    rellenar(Xml, raiz, [&](const QString &Nombre) { return buscar(Valores.Campos, Nombre); });
}

// Accepts word/document.xml and names such as word/header1.xml or word/footer2.xml. The anchors
// keep out word/_rels/document.xml.rels, which also contains such a name.
bool esParteConTexto(const QString &Nombre)
{
    static const QRegularExpression partes(
        QStringLiteral(R"(^word/(document|header\d*|footer\d*)\.xml$)"));
    return partes.match(Nombre).hasMatch();
}

// Walks the tree in document order, adding text to Linea and finished paragraphs to Lineas. A
// paragraph nested in another, as in a text box, is appended before the one that contains it,
// because the outer one is added when its recursion ends.
void textoNodo(const QDomNode &Nodo, QString &Linea, QStringList &Lineas)
{
    for (QDomNode n = Nodo.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull())
            continue;
        const QString etiqueta = e.tagName();
        if (etiqueta == QLatin1String("w:p")) {
            QString propia;
            textoNodo(e, propia, Lineas);
            Lineas.append(propia);
        } else if (etiqueta == QLatin1String("w:t")) {
            Linea += desenmascarar(e.text());
        } else if (etiqueta == QLatin1String("w:tab")) {
            Linea += u'\t';
        } else if (etiqueta == QLatin1String("w:br") || etiqueta == QLatin1String("w:cr")) {
            // The break stays within the paragraph's entry in Lineas instead of starting a new
            // one.
            Linea += QStringLiteral("\r\n");
        } else if (etiqueta != QLatin1String("w:instrText") &&
                   etiqueta != QLatin1String("w:delText")) {
            // Any other element, such as a run, a table or a hyperlink, is only a container here;
            // field instructions and deleted text are left out.
            textoNodo(e, Linea, Lineas);
        }
    }
}

// --- Placeholders written "$name$" -------------------------------------------------------------

const QRegularExpression &marcadorDolar()
{
    // A name between two "$": no blank, no "$" and no markup, so that "$5 y $6" is no field.
    static const QRegularExpression m(QStringLiteral("\\$([^$\\s<>]{1,128})\\$"));
    return m;
}

// Splits the paragraph at each paragraph-break mark of its own runs: what follows a mark goes to
// a new paragraph after it, with a copy of the paragraph's properties, in a run with a copy of
// the run's properties. Marks elsewhere (a run inside a hyperlink) become line breaks.
void partirParrafos(QDomDocument &Xml, const QDomElement &Raiz)
{
    for (QDomElement marca : elementos(Raiz, kSaltoParrafo)) {
        // The parents are looked up anew for each mark, because an earlier split may have moved
        // it. For "A\nB\nC" the first split carries the second mark into the new paragraph, and
        // that one is then split in turn.
        QDomElement run = marca.parentNode().toElement();
        QDomElement parrafo = run.parentNode().toElement();
        if (run.tagName() != QLatin1String("w:r") || parrafo.tagName() != QLatin1String("w:p")) {
            // Renaming keeps the element in its place, between the texts it separates.
            marca.setTagName(QStringLiteral("w:br"));
            continue;
        }
        QDomElement nuevo = Xml.createElement(QStringLiteral("w:p"));
        const QDomElement propiedadesParrafo = parrafo.firstChildElement(QStringLiteral("w:pPr"));
        if (!propiedadesParrafo.isNull())
            nuevo.appendChild(propiedadesParrafo.cloneNode(true));
        QDomElement resto = Xml.createElement(QStringLiteral("w:r"));
        const QDomElement propiedadesRun = run.firstChildElement(QStringLiteral("w:rPr"));
        if (!propiedadesRun.isNull())
            resto.appendChild(propiedadesRun.cloneNode(true));
        // The run's content after the mark, then the paragraph's content after the run.
        for (QDomNode n = marca.nextSibling(); !n.isNull();) {
            // The next sibling is taken before the move, since removing a node cuts its sibling
            // links.
            const QDomNode siguiente = n.nextSibling();
            resto.appendChild(run.removeChild(n));
            n = siguiente;
        }
        run.removeChild(marca);
        nuevo.appendChild(resto);
        for (QDomNode n = run.nextSibling(); !n.isNull();) {
            const QDomNode siguiente = n.nextSibling();
            nuevo.appendChild(parrafo.removeChild(n));
            n = siguiente;
        }
        // Placed right after the paragraph it was cut from, so the text keeps its order and a
        // later mark splits the new paragraph further.
        parrafo.parentNode().insertAfter(nuevo, parrafo);
    }
}

} // namespace

// Reads one "Nombre=valor" per line of text. "Linea=Cant=2|Desc=Uno·Dos" adds a table line with
// Cant "2" and Desc "Uno" and "Dos" separated by a line feed; any other name adds a document
// field.
ValoresDocumento LeerValores(const QString &Valores)
{
    ValoresDocumento valores;
    QString texto = Valores;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &linea : texto.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype igual = linea.indexOf(u'=');
        // Skips text with no "=" or with nothing before it. Only the first "=" separates, so a
        // value may contain more of them, and its blanks are kept.
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual).trimmed();
        if (nombre.compare(QLatin1String("Linea"), Qt::CaseInsensitive) == 0) {
            ValoresCampos campos;
            for (const QString &par : linea.mid(igual + 1).split(u'|', Qt::SkipEmptyParts)) {
                const qsizetype i = par.indexOf(u'=');
                // Pairs without a name are dropped. The middle dot U+00B7 stands for a line feed,
                // which could not appear here because the text was already split at them.
                if (i > 0)
                    campos.append({par.left(i).trimmed(),
                                   par.mid(i + 1).replace(QChar(0x00B7), QChar(u'\n'))});
            }
            // Added even when it has no pairs, so "Linea=" still yields a row in the table.
            valores.Lineas.append(campos);
        } else {
            valores.Campos.append({nombre, linea.mid(igual + 1)});
        }
    }
    return valores;
}

// Changes the entries in place, so their order in the package is kept. Headers and footers are
// filled with the same values as the body.
QByteArray RellenarDocx(const QByteArray &Docx, const ValoresDocumento &Valores)
{
    QList<paquete_zip::Entrada> entradas = paquete_zip::LeerPaquete(Docx);
    bool esWord = false;
    for (paquete_zip::Entrada &e : entradas) {
        if (!esParteConTexto(e.Nombre))
            continue;
        esWord = esWord || e.Nombre == QLatin1String("word/document.xml");
        QDomDocument xml = leerXml(e.Datos, e.Nombre);
        rellenarParte(xml, Valores);
        e.Datos = escribirXml(xml);
    }
    // Headers or footers alone do not make a Word document; the check comes before any package is
    // written.
    if (!esWord)
        throw plat::Error(QStringLiteral("El archivo no es un documento de Word: no tiene "
                                         "word/document.xml."));
    return paquete_zip::EscribirPaquete(entradas);
}

// Reads the body only, not the headers or footers.
QString TextoDocx(const QByteArray &Docx)
{
    for (const paquete_zip::Entrada &e : paquete_zip::LeerPaquete(Docx)) {
        if (e.Nombre != QLatin1String("word/document.xml"))
            continue;
        const QDomDocument xml = leerXml(e.Datos, e.Nombre);
        QStringList lineas;
        QString suelta;
        textoNodo(xml.documentElement(), suelta, lineas);
        // Text found outside any paragraph goes last, as a line of its own.
        if (!suelta.isEmpty())
            lineas.append(suelta);
        return TextoDeLineas(lineas);
    }
    throw plat::Error(
        QStringLiteral("El archivo no es un documento de Word: no tiene word/document.xml."));
}

// Fills only "$name$" placeholders: merge fields, bookmarks and table rows are not touched. A line
// feed in a value starts a new paragraph here, not a line break as in RellenarDocx.
QByteArray RellenarDocxDolares(const QByteArray &Docx, const ValoresCampos &Valores)
{
    QList<paquete_zip::Entrada> entradas = paquete_zip::LeerPaquete(Docx);
    bool esWord = false;
    const Busqueda valor = [&](const QString &Nombre) { return buscar(Valores, Nombre); };
    for (paquete_zip::Entrada &e : entradas) {
        if (!esParteConTexto(e.Nombre))
            continue;
        esWord = esWord || e.Nombre == QLatin1String("word/document.xml");
        QDomDocument xml = leerXml(e.Datos, e.Nombre);
        const QDomElement raiz = xml.documentElement();
        rellenarMarcadoresEscritos(xml, raiz, valor, marcadorDolar(), true);
        // Has to run before the part is written, as the marks left by the previous call are not
        // elements Word knows.
        partirParrafos(xml, raiz);
        e.Datos = escribirXml(xml);
    }
    if (!esWord)
        throw plat::Error(QStringLiteral("El archivo no es un documento de Word: no tiene "
                                         "word/document.xml."));
    return paquete_zip::EscribirPaquete(entradas);
}

} // namespace documentos_word
