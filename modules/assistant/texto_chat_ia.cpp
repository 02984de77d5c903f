#include "texto_chat_ia.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace texto_chat_ia {

namespace {

// A piece of a statement: code, which the routines may reshape, or quoted text and comments,
// which they keep as written.
struct Trozo
{
    QString Texto;
    bool Codigo = true;
};

// Where a quoted text that opens at Inicio ends (after its closing character); a doubled
// closing character is part of the text. An unclosed one runs to the end.
qsizetype FinDeCita(const QString &Sql, qsizetype Inicio, QChar Cierre)
{
    qsizetype j = Inicio + 1;
    for (;;) {
        j = Sql.indexOf(Cierre, j);
        if (j < 0)
            return Sql.size();
        if (j + 1 < Sql.size() && Sql.at(j + 1) == Cierre) {
            j += 2;
            continue;
        }
        return j + 1;
    }
}

// The statement cut into code and the rest. A "--" comment comes back as a /* */ comment, so that
// it still ends where it did once line breaks are gone.
QList<Trozo> Trozos(const QString &Sql)
{
    QList<Trozo> trozos;
    QString codigo;
    const auto apartar = [&](const QString &texto) {
        if (!codigo.isEmpty()) {
            trozos.append({codigo, true});
            codigo.clear();
        }
        trozos.append({texto, false});
    };
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql.at(i);
        const QChar siguiente = i + 1 < n ? Sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const qsizetype fin = FinDeCita(Sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            apartar(Sql.mid(i, fin - i));
            i = fin;
        } else if (c == QLatin1Char('-') && siguiente == QLatin1Char('-')) {
            qsizetype fin = i + 2;
            while (fin < n && Sql.at(fin) != QLatin1Char('\n') && Sql.at(fin) != QLatin1Char('\r'))
                ++fin;
            QString texto = Sql.mid(i + 2, fin - i - 2).trimmed();
            texto.replace(QLatin1String("*/"), QLatin1String("* /"));
            texto.replace(QLatin1String("/*"), QLatin1String("/ *"));
            apartar(QLatin1String("/* ") + texto + QLatin1String(" */"));
            i = fin;
        } else if (c == QLatin1Char('/') && siguiente == QLatin1Char('*')) {
            const qsizetype cierre = Sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype fin = cierre < 0 ? n : cierre + 2;
            apartar(Sql.mid(i, fin - i));
            i = fin;
        } else {
            codigo.append(c);
            ++i;
        }
    }
    if (!codigo.isEmpty())
        trozos.append({codigo, true});
    return trozos;
}

} // namespace

QString NormalizeLineBreaks(const QString &Texto)
{
    QString texto = Texto;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texto.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return texto;
}

QString CompactSQL(const QString &Sql)
{
    static const QRegularExpression ins(QStringLiteral("</?ins\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    QString texto = Sql;
    texto.remove(ins);
    QString compacto;
    compacto.reserve(texto.size());
    for (Trozo &trozo : Trozos(texto))
        compacto += trozo.Codigo ? trozo.Texto.replace(blancos, QStringLiteral(" ")) : trozo.Texto;
    return compacto.trimmed();
}

QString FormatSQL(const QString &Sql)
{
    struct Paso
    {
        QRegularExpression Patron;
        QString Sustituto;
    };
    const auto paso = [](const char *patron, const char *sustituto) {
        return Paso{QRegularExpression(QString::fromLatin1(patron),
                                       QRegularExpression::CaseInsensitiveOption),
                    QString::fromLatin1(sustituto)};
    };
    static const Paso pasos[] = {
        paso("\\s+SELECT\\s+", "\r\nSELECT "),
        paso("\\s+FROM\\s+", "\r\nFROM "),
        paso("\\s+WHERE\\s+", "\r\nWHERE "),
        paso("\\s+GROUP\\s+BY\\s+", "\r\nGROUP BY "),
        paso("\\s+HAVING\\s+", "\r\nHAVING "),
        paso("\\s+ORDER\\s+BY\\s+", "\r\nORDER BY "),
        paso("\\s+INNER\\s+JOIN\\s+", "\r\nINNER JOIN "),
        paso("\\s+LEFT\\s+JOIN\\s+", "\r\nLEFT JOIN "),
        paso("\\s+RIGHT\\s+JOIN\\s+", "\r\nRIGHT JOIN "),
        paso("\\s+FULL\\s+JOIN\\s+", "\r\nFULL JOIN "),
        paso("(?<!INNER|LEFT|RIGHT|FULL)\\s+JOIN\\s+", "\r\nJOIN "),
        paso("\\s+ON\\s+", "\r\n  ON "),
        paso("\\s+AND\\s+", "\r\n  AND "),
        paso("\\s+OR\\s+", "\r\n  OR "),
    };
    // Each step runs on the code pieces alone. A piece of code never starts or ends inside a
    // keyword and its blanks, so this matches what the steps would do on the whole text
    // outside quoted text and comments.
    QString texto;
    for (Trozo &trozo : Trozos(CompactSQL(Sql))) {
        if (trozo.Codigo) {
            for (const Paso &p : pasos)
                trozo.Texto.replace(p.Patron, p.Sustituto);
        }
        texto += trozo.Texto;
    }
    return texto.trimmed();
}

QString HtmlEscape(const QString &Texto)
{
    QString texto;
    texto.reserve(Texto.size() + Texto.size() / 8);
    for (const QChar c : Texto) {
        switch (c.unicode()) {
        case '&':
            texto += QLatin1String("&amp;");
            break;
        case '<':
            texto += QLatin1String("&lt;");
            break;
        case '>':
            texto += QLatin1String("&gt;");
            break;
        case '"':
            texto += QLatin1String("&quot;");
            break;
        case '\'':
            texto += QLatin1String("&#39;");
            break;
        default:
            texto += c;
        }
    }
    return texto;
}

QString HtmlUnescape(const QString &Texto)
{
    if (!Texto.contains(QLatin1Char('&')))
        return Texto;
    static const struct
    {
        QLatin1String Entidad;
        QChar Caracter;
    } entidades[] = {
        {QLatin1String("&lt;"), QLatin1Char('<')},   {QLatin1String("&gt;"), QLatin1Char('>')},
        {QLatin1String("&quot;"), QLatin1Char('"')}, {QLatin1String("&#39;"), QLatin1Char('\'')},
        {QLatin1String("&amp;"), QLatin1Char('&')},
    };
    QString texto;
    texto.reserve(Texto.size());
    qsizetype i = 0;
    while (i < Texto.size()) {
        bool leida = false;
        if (Texto.at(i) == QLatin1Char('&')) {
            for (const auto &e : entidades) {
                if (QStringView(Texto).mid(i).startsWith(e.Entidad)) {
                    texto += e.Caracter;
                    i += e.Entidad.size();
                    leida = true;
                    break;
                }
            }
        }
        if (!leida)
            texto += Texto.at(i++);
    }
    return texto;
}

QString FormatCoordinate(double Valor)
{
    QString escrito = QString::number(Valor, 'f', 6);
    while (escrito.endsWith(QLatin1Char('0')))
        escrito.chop(1);
    if (escrito.endsWith(QLatin1Char('.')))
        escrito.chop(1);
    if (escrito == QLatin1String("-0"))
        escrito = QStringLiteral("0");
    return escrito;
}

bool NormalizeCoordinate(const QString &Texto, double Maximo, double Minimo, QString &Resultado)
{
    Resultado.clear();
    QString texto = Texto.trimmed();
    // No number in range is written longer; a longer text is not read at all.
    if (texto.size() > 32)
        return false;
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!numero.match(texto).hasMatch())
        return false;
    bool correcto = false;
    const double valor = texto.toDouble(&correcto);
    if (!correcto || !std::isfinite(valor) || valor > Maximo || valor < Minimo)
        return false;
    Resultado = FormatCoordinate(valor);
    return true;
}

namespace {

// ---- Markers ----

// Deeper than this inside a paragraph or a link, a marker stays text: each block put there
// closes and opens again every element around it.
constexpr qsizetype kProfundidadMarcador = 16;

bool EsPalabra(QStringView Texto, QLatin1String Palabra)
{
    return Texto.compare(Palabra, Qt::CaseInsensitive) == 0;
}

// The marker Texto ("[[" to "]]", with no "]" and no "[[" between), if it is one of the
// program's. It is read once, in time linear in its length.
std::optional<MarcadorChat> LeerMarcador(QStringView Texto)
{
    const QStringView dentro = Texto.sliced(2, Texto.size() - 4);
    const qsizetype barra = dentro.indexOf(u'|');
    if (barra < 0)
        return std::nullopt;
    const QStringView clase = dentro.first(barra);
    QStringView resto = dentro.sliced(barra + 1);
    // The next field, up to a "|" and not empty; resto moves past it.
    const auto campo = [&resto](QStringView &Campo) {
        const qsizetype fin = resto.indexOf(u'|');
        if (fin <= 0)
            return false;
        Campo = resto.first(fin);
        resto = resto.sliced(fin + 1);
        return true;
    };
    MarcadorChat m;
    m.Texto = Texto;
    if (EsPalabra(clase, QLatin1String("SQLTOGGLE")) ||
        EsPalabra(clase, QLatin1String("SQLTOGGLEBLOCK"))) {
        m.Clase = MarcadorChat::Tipo::Sql;
        if (!campo(m.Campos[0]))
            return std::nullopt;
        m.Campos[1] = resto;
    } else if (EsPalabra(clase, QLatin1String("MAPADDRESS"))) {
        m.Clase = MarcadorChat::Tipo::Direccion;
        if (resto.isEmpty())
            return std::nullopt;
        m.Campos[0] = resto;
    } else if (EsPalabra(clase, QLatin1String("MAP"))) {
        m.Clase = MarcadorChat::Tipo::Mapa;
        if (!campo(m.Campos[0]) || !campo(m.Campos[1]))
            return std::nullopt;
        m.Campos[2] = resto;
    } else {
        return std::nullopt;
    }
    return m;
}

bool EsBlanco(QStringView Texto)
{
    for (const QChar c : Texto) {
        if (c != u' ' && c != u'\n' && c != u'\t' && c != u'\r')
            return false;
    }
    return true;
}

// Whether a tag is an end tag ("</p>").
bool EsCierre(QStringView Etiqueta)
{
    return Etiqueta.size() > 1 && Etiqueta.at(1) == u'/';
}

// The name of the element a tag opens or closes ("<p>", "</a>", "<img src=...>"): the letters and
// digits after "<" or "</", as written (md4c and the program write them in lower case); empty for
// anything else ("<!...").
QStringView NombreEtiqueta(QStringView Etiqueta)
{
    const qsizetype inicio = EsCierre(Etiqueta) ? 2 : 1;
    qsizetype fin = inicio;
    while (fin < Etiqueta.size()) {
        const char16_t c = Etiqueta.at(fin).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            break;
        ++fin;
    }
    return Etiqueta.sliced(inicio, fin - inicio);
}

// Whether a tag's name is the one given (a short name, compared character by character: a page
// has a tag every few characters).
bool Igual(QStringView Nombre, QStringView Otro)
{
    if (Nombre.size() != Otro.size())
        return false;
    for (qsizetype k = 0; k < Nombre.size(); ++k) {
        if (Nombre.at(k) != Otro.at(k))
            return false;
    }
    return true;
}

// Whether the element has no content and no end tag.
bool EsVacio(QStringView Nombre)
{
    for (const QStringView vacio :
         {u"br", u"hr", u"img", u"input", u"col", u"wbr", u"meta", u"link", u"area", u"base",
          u"embed", u"track", u"param", u"source"}) {
        if (Igual(Nombre, vacio))
            return true;
    }
    return false;
}

// The page being written with its markers replaced, and the elements open at the point reached.
//
// The output is the input with changes at a few places: what the input holds up to the point
// reached and has not been copied yet is copied only when a change comes (Volcar), so that a page
// with a few markers is copied in a few pieces. Positions in the output count that part as
// written (Posicion).
//
// Elements the program closed early in the output (before a block of a marker) stay on the stack
// as closed: they are always the top of it, from the outermost paragraph or link up. Any content
// that follows opens them again, with their start tags as written; their own end tags are then
// dropped. Blanks between are held, and go where the content goes.
class PaginaMarcadores
{
public:
    explicit PaginaMarcadores(QStringView Html)
        : html(Html)
    {
        salida.reserve(Html.size() + Html.size() / 8);
    }

    bool SinMarcadores() const { return cabeceras > 0; }
    // The input's text from Desde to Hasta, and its tag from Desde to Hasta.
    void Texto(qsizetype Desde, qsizetype Hasta);
    void Etiqueta(qsizetype Desde, qsizetype Hasta);
    // The marker of the input from Desde to Hasta, replaced.
    void Sustitucion(const SustitucionMarcador &S, qsizetype Desde, qsizetype Hasta);
    QString Terminar()
    {
        Volcar(html.size());
        return std::move(salida);
    }

private:
    struct Elemento
    {
        QStringView Nombre;
        QStringView Etiqueta;    // the start tag as written
        qsizetype Inicio = 0;    // where the start tag begins in the output
        qsizetype Contenido = 0; // where the content begins in the output
        bool Enlace = false;
        bool Cabecera = false; // a question heading of the program
    };

    qsizetype Posicion(qsizetype Entrada) const { return salida.size() + Entrada - copiado; }
    void Volcar(qsizetype Hasta)
    {
        salida += html.sliced(copiado, Hasta - copiado);
        copiado = Hasta;
    }
    bool HayCerrados() const { return cerrados < pila.size(); }
    void Reabrir();
    bool CadenaVacia() const;
    void CerrarCadena();
    void Quitar();

    const QStringView html;
    qsizetype copiado = 0; // the input is in the output up to here
    QString salida;
    QList<Elemento> pila;
    qsizetype cerrados = 0; // the first element closed early; pila.size(): none
    qsizetype cadena = -1;  // the outermost paragraph or link open; -1: none
    int enlaces = 0;        // links open
    int cabeceras = 0;      // question headings open
    QString blancos;
};

void PaginaMarcadores::Texto(qsizetype Desde, qsizetype Hasta)
{
    if (Desde == Hasta || !HayCerrados())
        return;
    Volcar(Desde);
    const QStringView texto = html.sliced(Desde, Hasta - Desde);
    if (EsBlanco(texto)) {
        blancos += texto;
        copiado = Hasta;
        return;
    }
    Reabrir();
}

void PaginaMarcadores::Etiqueta(qsizetype Desde, qsizetype Hasta)
{
    const QStringView etiqueta = html.sliced(Desde, Hasta - Desde);
    const QStringView nombre = NombreEtiqueta(etiqueta);
    if (EsCierre(etiqueta)) {
        if (!pila.isEmpty() && !nombre.isEmpty() && Igual(pila.last().Nombre, nombre)) {
            const bool cerrado = pila.size() - 1 >= cerrados;
            Quitar();
            if (cerrado) {
                // Closed already: its end tag, and the blanks held in it, go.
                Volcar(Desde);
                copiado = Hasta;
                blancos.clear();
            }
        } else if (HayCerrados()) {
            Volcar(Desde); // an end tag of nothing open: copied
            Reabrir();
        }
        return;
    }
    if (HayCerrados()) {
        Volcar(Desde);
        Reabrir();
    }
    if (nombre.isEmpty() || EsVacio(nombre) || etiqueta.at(etiqueta.size() - 2) == u'/')
        return;
    Elemento e;
    e.Nombre = nombre;
    e.Etiqueta = etiqueta;
    e.Inicio = Posicion(Desde);
    e.Contenido = Posicion(Hasta);
    const bool parrafo = Igual(nombre, u"p");
    e.Enlace = Igual(nombre, u"a");
    e.Cabecera = Igual(nombre, u"h3") && etiqueta.startsWith(u"<h3 class=\"ai-question-heading");
    if ((parrafo || e.Enlace) && cadena < 0)
        cadena = pila.size();
    enlaces += e.Enlace ? 1 : 0;
    cabeceras += e.Cabecera ? 1 : 0;
    pila.append(e);
    cerrados = pila.size();
}

void PaginaMarcadores::Quitar()
{
    const Elemento &e = pila.last();
    enlaces -= e.Enlace ? 1 : 0;
    cabeceras -= e.Cabecera ? 1 : 0;
    pila.removeLast();
    if (cadena >= pila.size())
        cadena = -1;
    cerrados = std::min(cerrados, pila.size());
}

// The elements closed early, opened again; the output is whole up to the point reached.
void PaginaMarcadores::Reabrir()
{
    for (qsizetype j = cerrados; j < pila.size(); ++j) {
        pila[j].Inicio = salida.size();
        salida += pila[j].Etiqueta;
        pila[j].Contenido = salida.size();
    }
    cerrados = pila.size();
    salida += blancos;
    blancos.clear();
}

// Whether the elements from the outermost paragraph or link up hold nothing but each other and
// blanks (or are closed already). The output is whole up to the point reached.
//
// Blanks count as nothing: blanks that follow a block are held and dropped before the next one,
// so a paragraph the program opens again after a block with only blanks before the next block
// is never written; a paragraph of the input that holds only blanks before a block goes the same
// way, and the page is the same whether the marker steps run in one pass or one after the other
// (the later step reads the earlier one's reopened paragraph as the input's).
bool PaginaMarcadores::CadenaVacia() const
{
    for (qsizetype j = cadena; j < cerrados; ++j) {
        const qsizetype fin = j + 1 < cerrados ? pila[j + 1].Inicio : salida.size();
        if (!EsBlanco(QStringView(salida).sliced(pila[j].Contenido, fin - pila[j].Contenido)))
            return false;
    }
    return true;
}

// Closes in the output the elements from the outermost paragraph or link up; an empty one (or
// one of blanks only) is taken out instead. The output is whole up to the point reached.
void PaginaMarcadores::CerrarCadena()
{
    for (qsizetype j = cerrados - 1; j >= cadena; --j) {
        if (EsBlanco(QStringView(salida).sliced(pila[j].Contenido))) {
            salida.truncate(pila[j].Inicio);
        } else {
            salida += u"</";
            salida += pila[j].Nombre;
            salida += u'>';
        }
    }
    cerrados = cadena;
}

void PaginaMarcadores::Sustitucion(const SustitucionMarcador &S, qsizetype Desde, qsizetype Hasta)
{
    Volcar(Desde);
    copiado = Hasta;
    if (!S.EsBloque || (cadena >= 0 && pila.size() - cadena > kProfundidadMarcador)) {
        // Text where the marker stood: the marker's own when it stands too deep for a block.
        if (HayCerrados())
            Reabrir();
        salida += S.EsBloque ? html.sliced(Desde, Hasta - Desde) : QStringView(S.EnLinea);
        return;
    }
    if (cadena < 0) {
        salida += S.EnLinea;
        salida += S.Bloque;
        return;
    }
    blancos.clear();
    const bool vacia = CadenaVacia();
    if (S.EnLinea.isEmpty() && S.Bloque.isEmpty()) {
        if (vacia)
            CerrarCadena();
        return;
    }
    if (!vacia && enlaces == 0 && !S.EnLinea.isEmpty()) {
        salida += S.EnLinea; // beside the paragraph's text
        CerrarCadena();
        salida += S.Bloque;
        return;
    }
    CerrarCadena();
    salida += S.EnLinea;
    salida += S.Bloque;
}

// A run of text between two tags, from Desde to Hasta: its markers are the last "[[" before a
// "]]" with no "]" between; anything else is copied.
void SustituirEnTexto(QStringView Html, qsizetype Desde, qsizetype Hasta, PaginaMarcadores &Pagina,
                      const SustitutoMarcador &Sustituto)
{
    const QChar *c = Html.data();
    qsizetype escrito = Desde;
    qsizetype apertura = -1;
    for (qsizetype k = Desde; k + 1 < Hasta; ++k) {
        if (c[k] == u'[') {
            if (c[k + 1] == u'[')
                apertura = k;
            continue;
        }
        if (c[k] != u']')
            continue;
        if (apertura >= 0 && c[k + 1] == u']') {
            const QStringView candidato = Html.sliced(apertura, k + 2 - apertura);
            if (const std::optional<MarcadorChat> m = LeerMarcador(candidato)) {
                Pagina.Texto(escrito, apertura);
                Pagina.Sustitucion(Sustituto(*m), apertura, k + 2);
                escrito = k + 2;
                ++k;
            }
        }
        apertura = -1;
    }
    Pagina.Texto(escrito, Hasta);
}

} // namespace

QString SustituirMarcadores(const QString &Html, const SustitutoMarcador &Sustituto)
{
    if (!Html.contains(QLatin1String("[[")))
        return Html;
    const QStringView html(Html);
    const QChar *c = html.data();
    const qsizetype n = html.size();
    PaginaMarcadores pagina(html);
    qsizetype i = 0;
    while (i < n) {
        qsizetype fin = i + 1;
        if (c[i] == u'<') {
            while (fin < n && c[fin] != u'>')
                ++fin;
            fin = std::min(fin + 1, n);
            pagina.Etiqueta(i, fin);
        } else {
            bool corchetes = false;
            fin = i;
            while (fin < n && c[fin] != u'<') {
                corchetes = corchetes || (c[fin] == u'[' && fin + 1 < n && c[fin + 1] == u'[');
                ++fin;
            }
            if (corchetes && !pagina.SinMarcadores())
                SustituirEnTexto(html, i, fin, pagina, Sustituto);
            else
                pagina.Texto(i, fin);
        }
        i = fin;
    }
    return pagina.Terminar();
}

} // namespace texto_chat_ia
