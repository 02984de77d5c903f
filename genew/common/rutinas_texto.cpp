/*
 * Cuts, joins, counts and reshapes QString texts such as delimited rows, captions and memos.
 * GetElementoLista does the cutting for GetTextoEntre and for the memo lines, CaracterNoUsado
 * lends ReemplazarTextoRepetido a temporary mark, and SepararPalabras finds the words that
 * AbreviarTexto shortens. Sorting goes through LineasDeTexto and back through TextoDeLineas, so
 * its output ends each line with CR LF. No state is kept between calls, and ReemplazarTexto is the
 * one routine that changes its argument.
 */
#include "rutinas_texto.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace rutinas_texto {

// Accented letters need lists because their codes lie beyond the a to z range: ñ is U+00F1, z is
// U+007A.
const char16_t *const kTextoMinusculasEspeciales[] = {
    u"á", u"é", u"í", u"ó", u"ú", u"à", u"è", u"ì", u"ò", u"ù", u"â",
    u"ê", u"î", u"ô", u"û", u"ñ", u"ç", u"ä", u"ë", u"ï", u"ö", u"ü"};
const char16_t *const kTextoMayusculasEspeciales[] = {
    u"Á", u"É", u"Í", u"Ó", u"Ú", u"À", u"È", u"Ì", u"Ò", u"Ù", u"Â",
    u"Ê", u"Î", u"Ô", u"Û", u"Ñ", u"Ç", u"Ä", u"Ë", u"Ï", u"Ö", u"Ü"};

// Whole-text comparison in code-unit order, as the character tests compare their argument.
bool entre(const QString &c, QStringView desde, QStringView hasta)
{
    return QStringView(c).compare(desde) >= 0 && QStringView(c).compare(hasta) <= 0;
}

template <size_t N> bool enLista(const QString &c, const char16_t *const (&lista)[N])
{
    for (const char16_t *letra : lista) {
        if (QStringView(c) == QStringView(letra))
            return true;
    }
    return false;
}

bool esMayuscula(QChar c)
{
    return EsMayuscula(QString(c));
}
bool esMinuscula(QChar c)
{
    return EsMinuscula(QString(c));
}
bool esDigito(QChar c)
{
    return EsDigito(QString(c));
}

// One pass of replacing every occurrence; an empty pattern changes nothing.
QString reemplazarTodo(QString texto, const QString &busca, const QString &reemplazo)
{
    // QString::replace with an empty pattern would insert the replacement around each character,
    // turning "abc" into "xaxbxcx" for "x".
    if (!busca.isEmpty())
        texto.replace(busca, reemplazo);
    return texto;
}

} // namespace rutinas_texto

QString GetElementoLista(int Indice, const QString &Texto, const QString &Separador)
{
    const QString separador = Separador.isEmpty() ? QStringLiteral("|") : Separador;
    if (Indice < 0)
        return QString();
    // Walk to the piece without splitting the whole text: rows can be long.
    qsizetype inicio = 0;
    // Each turn skips one separator by its whole length. With "uno, dos, tres", separator ", " and
    // index 1, the separator is found at 3, the piece starts at 5 and the next separator at 8 ends
    // it: "dos".
    for (int i = 0; i < Indice; ++i) {
        const qsizetype siguiente = Texto.indexOf(separador, inicio);
        if (siguiente < 0)
            return QString();
        inicio = siguiente + separador.size();
    }
    const qsizetype fin = Texto.indexOf(separador, inicio);
    return fin < 0 ? Texto.mid(inicio) : Texto.mid(inicio, fin - inicio);
}

QString GetTextoEntre(const QString &Texto, const QString &Inicio, const QString &Fin)
{
    // Piece 1 cut at Inicio, then piece 0 of that cut at Fin: "a[bc[de]f" gives "bc". An empty
    // mark means "|" here.
    return GetElementoLista(0, GetElementoLista(1, Texto, Inicio), Fin);
}

QString ReemplazarTexto(const QString &Busca, const QString &Reemplazo, QString &Texto)
{
    Texto = rutinas_texto::reemplazarTodo(Texto, Busca, Reemplazo);
    return Texto;
}

QString ReemplazarTextoRepetido(const QString &Busca, const QString &Reemplazo,
                                const QString &Texto)
{
    if (Busca.isEmpty())
        return Texto;
    if (Reemplazo.contains(Busca)) {
        // The mark occurs in none of pattern, replacement and text, so both calls below take the
        // looping path and the recursion ends there. For "a" by "aa" in "banana" the mark is code
        // 255: each "a" becomes the mark, then each mark becomes "aa", giving "baanaanaa".
        const QString marca = CaracterNoUsado(Busca + Reemplazo + Texto);
        if (marca.isEmpty()) // every character is in use: one plain pass is all that is safe
            return rutinas_texto::reemplazarTodo(Texto, Busca, Reemplazo);
        return ReemplazarTextoRepetido(marca, Reemplazo,
                                       ReemplazarTextoRepetido(Busca, marca, Texto));
    }
    // A replacement that does not hold the pattern can still make new occurrences without end
    // ("ab" by "bba" grows for ever): such a run stops after far more passes, or far more text,
    // than any ending one needs.
    const qsizetype limiteTamano = 16 * Texto.size() + 65536;
    const qsizetype limitePasadas = 4 * Texto.size() + 1024;
    QString resultado = Texto;
    for (qsizetype pasada = 0;; ++pasada) {
        const QString siguiente = rutinas_texto::reemplazarTodo(resultado, Busca, Reemplazo);
        // A pass that changes nothing ends the work: "a    b" goes from four blanks to two, then
        // to one, and the third pass confirms it. Leaving through either limit can return a text
        // that still holds Busca.
        if (siguiente == resultado || siguiente.size() > limiteTamano || pasada >= limitePasadas)
            return siguiente;
        resultado = siguiente;
    }
}

int ContarOcurrencias(const QString &Busca, const QString &Texto)
{
    // An empty pattern would be found at position 0 without the text getting shorter, and the loop
    // would not end.
    if (Busca.isEmpty())
        return 0;
    QString texto = Texto;
    int cuenta = 0;
    // The search restarts from the beginning because a removal can join a new occurrence ahead of
    // p: "aabb" loses the "ab" at 1 and leaves "ab", so the count is 2.
    for (qsizetype p = texto.indexOf(Busca); p >= 0; p = texto.indexOf(Busca)) {
        texto.remove(p, Busca.size());
        ++cuenta;
    }
    return cuenta;
}

int ContarCaracter(QChar C, const QString &Texto)
{
    return int(Texto.count(C));
}

QString CaracterNoUsado(const QString &Texto)
{
    for (int codigo = 255; codigo >= 0; --codigo) {
        const QChar c{char16_t(codigo)};
        if (!Texto.contains(c))
            return QString(c);
    }
    return QString();
}

bool EsMinuscula(const QString &C)
{
    return rutinas_texto::entre(C, u"a", u"z") ||
           rutinas_texto::enLista(C, rutinas_texto::kTextoMinusculasEspeciales);
}

bool EsMayuscula(const QString &C)
{
    return rutinas_texto::entre(C, u"A", u"Z") ||
           rutinas_texto::enLista(C, rutinas_texto::kTextoMayusculasEspeciales);
}

bool EsDigito(const QString &C)
{
    return rutinas_texto::entre(C, u"0", u"9");
}

QString SepararPalabras(const QString &Texto)
{
    const qsizetype n = Texto.size();
    if (n == 0)
        return Texto;
    QString resultado;
    qsizetype inicio = -1; // where the open word started; -1 while none is open
    // The last character is judged after the loop. A capital or digit closes the open word, and a
    // blank follows only when the character before it is of another class: "CodigoOT2B" collects
    // "Codigo ", "O", "T " and leaves "2B" for the end.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QChar c = Texto.at(i);
        const bool mayuscula = rutinas_texto::esMayuscula(c);
        const bool digito = !mayuscula && rutinas_texto::esDigito(c);
        if (!mayuscula && !digito)
            continue;
        if (inicio >= 0) {
            resultado += Texto.mid(inicio, i - inicio);
            const QChar anterior = Texto.at(i - 1);
            const bool mismaClase = mayuscula ? rutinas_texto::esMayuscula(anterior)
                                              : rutinas_texto::esDigito(anterior);
            if (!mismaClase)
                resultado += u' ';
        }
        inicio = i;
    }
    if (inicio < 0)
        return Texto;
    const QChar ultimo = Texto.at(n - 1);
    const QChar primero = Texto.at(inicio);
    if (rutinas_texto::esMinuscula(ultimo) ||
        (rutinas_texto::esMayuscula(primero) && rutinas_texto::esMayuscula(ultimo)) ||
        (rutinas_texto::esDigito(primero) && rutinas_texto::esDigito(ultimo))) {
        resultado += Texto.mid(inicio);
    } else {
        resultado += Texto.mid(inicio, n - 1 - inicio) + u' ' + ultimo;
    }
    // A blank already standing before a capital gets a second one in the loop, as in "Pedido de
    // Cliente"; this makes them one.
    return resultado.replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString AbreviarTexto(const QString &Texto, int N)
{
    const int letras = std::max(N, 1);
    const QStringList palabras = SepararPalabras(Texto).split(u' ', Qt::SkipEmptyParts);
    if (palabras.size() <= 1 || (!Texto.isEmpty() && rutinas_texto::esDigito(Texto.at(0))))
        return Texto;
    QString resultado;
    for (qsizetype i = 0; i + 1 < palabras.size(); ++i) {
        const QString &palabra = palabras.at(i);
        if (rutinas_texto::esMayuscula(palabra.at(0)))
            resultado += palabra.left(letras) + u'.';
    }
    return resultado + palabras.last();
}

QVariant TextoMemoAVariant(const QString &Texto)
{
    QString texto = Texto;
    if (texto.contains(QLatin1String("(Memo)")))
        texto.remove(0, 6);
    if (texto.isEmpty())
        return QVariant();
    // The end mark needs a "|" before it, which a final CR LF turns into: "uno\r\ndos" and
    // "uno\r\ndos\r\n" both become "uno|dos|finmemo|". The loop below stops only at this mark,
    // since GetElementoLista gives empty text past the end.
    texto += texto.endsWith(CRLF) ? QStringLiteral("finmemo|") : QStringLiteral("|finmemo|");
    texto.remove(u'\r');
    texto.replace(u'\n', u'|');
    QVariantList lineas;
    for (int i = 0;; ++i) {
        const QString linea = GetElementoLista(i, texto, QStringLiteral("|"));
        if (linea == QLatin1String("finmemo"))
            break;
        lineas.append(linea);
    }
    return lineas;
}

QString Espacios(int N)
{
    return N > 0 ? QString(N, u' ') : QString();
}

QString RepetirCaracter(QChar C, int N)
{
    return N > 0 ? QString(N, C) : QString();
}

QString QuitarCRLFFinal(const QString &Texto)
{
    return Texto.endsWith(CRLF) ? Texto.chopped(2) : Texto;
}

QString QuitarSufijo(const QString &Texto, const QString &Sufijo)
{
    if (Sufijo.isEmpty())
        return Texto.isEmpty() ? Texto : Texto.chopped(1);
    return Texto.endsWith(Sufijo) ? Texto.chopped(Sufijo.size()) : Texto;
}

QString Entrecomillar(const QString &Texto)
{
    return u'\'' + Texto + u'\'';
}

bool EsTextoVacio(const QString &Texto)
{
    QString resto = Texto;
    resto.remove(CRLF);
    return std::all_of(resto.cbegin(), resto.cend(),
                       [](QChar c) { return c == u' ' || c == u'\t'; });
}

QString SiNo(bool Valor)
{
    return Valor ? QStringLiteral("SI") : QStringLiteral("NO");
}

QString GetTextosEntreParentesis(const QString &Texto)
{
    QString texto = Texto;
    QString resultado;
    // Each pass removes one "(", so the loop ends even when some are unmatched. In "(a)(b)" the
    // first pass takes "a" and adds CR LF because another "(" remains; the second takes "b" and
    // adds none.
    for (qsizetype p = texto.indexOf(u'('); p >= 0; p = texto.indexOf(u'(')) {
        texto.remove(p, 1);
        const qsizetype q = texto.indexOf(u')');
        if (q < 0)
            continue;
        if (q > p)
            resultado += texto.mid(p, q - p);
        if (texto.contains(u'('))
            resultado += CRLF;
        texto.remove(q, 1);
    }
    return resultado;
}

QString OrdenarLineas(const QString &Texto)
{
    QStringList lineas = LineasDeTexto(Texto);
    // The locale is fixed to Spanish, so the order does not follow the user's settings and ñ sorts
    // between n and o. The stable sort keeps lines that differ only in case in their input order.
    QCollator orden{QLocale(QLocale::Spanish, QLocale::Spain)};
    orden.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lineas.begin(), lineas.end(), [&orden](const QString &a, const QString &b) {
        return orden.compare(a, b) < 0;
    });
    return TextoDeLineas(lineas);
}

QStringList LineasDeTexto(const QString &Texto)
{
    QStringList lineas;
    qsizetype inicio = 0;
    const qsizetype n = Texto.size();
    while (inicio < n) {
        qsizetype fin = inicio;
        while (fin < n && Texto.at(fin) != u'\r' && Texto.at(fin) != u'\n')
            ++fin;
        lineas.append(Texto.mid(inicio, fin - inicio));
        // CR LF counts as one break: for "a\r\n" fin moves from 1 to 2 and inicio becomes 3, the
        // size, so no empty last line is added.
        if (fin < n && Texto.at(fin) == u'\r' && fin + 1 < n && Texto.at(fin + 1) == u'\n')
            ++fin;
        inicio = fin + 1;
    }
    return lineas;
}

QString TextoDeLineas(const QStringList &Lineas)
{
    QString texto;
    for (const QString &linea : Lineas)
        texto += linea + CRLF;
    return texto;
}

QString TextoPlegado(const QString &Texto)
{
    // Form D splits "ó" into "o" and a combining accent, which the loop drops; "ñ" becomes "n" in
    // the same way, so "año" and "ano" fold alike.
    const QString normal = Texto.normalized(QString::NormalizationForm_D);
    QString resultado;
    resultado.reserve(normal.size());
    for (const QChar c : normal) {
        if (c.category() != QChar::Mark_NonSpacing)
            resultado.append(c.toLower());
    }
    return resultado;
}
