/*
 * Checks the text routines against fixed inputs and the results expected of them, one GoogleTest
 * case per routine or small group. Larger sets are tables of rows walked by a loop, and each such
 * check prints its input so that a failing row can be told from the others. EXPECT checks let the
 * remaining rows run after a failure. QString's equality treats null and empty texts alike, so a
 * row expecting "" accepts either.
 */
#include "common/rutinas_texto.h"

#include <gtest/gtest.h>

namespace {

// Decodes UTF-8 so that "ñ", two bytes in the literal, becomes one QChar; the class and word tests
// depend on one character per letter.
QString textoPrueba(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(RutinasTexto, GetElementoLista)
{
    const struct
    {
        int indice;
        const char *texto;
        // An empty separator is passed on as such, so these rows exercise the fallback to "|"
        // inside the routine and not the default argument.
        const char *separador;
        const char *esperado;
    } casos[] = {
        {0, "a|b|c", "", "a"},
        {1, "a|b|c", "", "b"},
        {2, "a|b|c", "|", "c"},
        {3, "a|b|c", "", ""},               // beyond the pieces
        {-1, "a|b|c", "", ""},              // negative index
        {0, "", "", ""},                    // element 0 of an empty text
        {2, "a|b|", "", ""},                // a trailing separator closes an empty piece
        {1, "a||c", "", ""},                // adjacent separators hold an empty element
        {2, "a||c", "", "c"},               // ... and the count goes on
        {0, "|a", "", ""},                  // a leading separator makes an empty first piece
        {1, "uno, dos, tres", ", ", "dos"}, // separators longer than one character
        {1, "x;y", ";", "y"},
        {0, "sin separador", ";", "sin separador"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(GetElementoLista(c.indice, textoPrueba(c.texto), textoPrueba(c.separador)),
                  textoPrueba(c.esperado))
            << c.indice << " de '" << c.texto << "'";
    }
}

TEST(RutinasTexto, GetTextoEntre)
{
    const struct
    {
        const char *texto, *inicio, *fin, *esperado;
    } casos[] = {
        {"ab[cd]ef[gh]", "[", "]", "cd"}, // the first of two bracketed parts
        {"sin marcas", "[", "]", ""},     // no Inicio
        {"a[bcd", "[", "]", "bcd"},       // no Fin: to the end
        {"a[bc[de]f", "[", "]", "bc"},    // no further than the next Inicio
        {"<x>valor</x>", "<x>", "</x>", "valor"},
        {"[]", "[", "]", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(GetTextoEntre(textoPrueba(c.texto), textoPrueba(c.inicio), textoPrueba(c.fin)),
                  textoPrueba(c.esperado))
            << c.texto;
    }
}

TEST(RutinasTexto, ReemplazarTextoCambiaElArgumentoYLoDevuelve)
{
    // The routine takes a non-const reference, so a named variable is needed. Its single pass does
    // not look again at the hyphens it has just written, or "-" by "--" would not end.
    QString texto = QStringLiteral("a-b-c");
    EXPECT_EQ(ReemplazarTexto(QStringLiteral("-"), QStringLiteral("--"), texto),
              QStringLiteral("a--b--c"));
    EXPECT_EQ(texto, QStringLiteral("a--b--c"));
    QString igual = QStringLiteral("abc");
    EXPECT_EQ(ReemplazarTexto(QString(), QStringLiteral("x"), igual), QStringLiteral("abc"));
}

TEST(RutinasTexto, ReemplazarTextoRepetido)
{
    // Rows cover both the marked and the looping way through the routine. "aa" by "aaa" uses the
    // mark: "aaaa" becomes two marks and then six letters. Five blanks shrink in three passes, to
    // three, two and one.
    const struct
    {
        const char *busca, *reemplazo, *texto, *esperado;
    } casos[] = {
        {"  ", " ", "a    b", "a b"}, // four blanks become one
        {"  ", " ", "a  b   c     d", "a b c d"},
        {"a", "aa", "banana", "baanaanaa"}, // the replacement holds the pattern: once each
        {"aa", "aaa", "aaaa", "aaaaaa"},
        {"x", "", "xaxbx", "ab"},
        {"", "y", "abc", "abc"},          // an empty pattern changes nothing
        {"ba", "ab", "bbbaaa", "aaabbb"}, // repeated until no occurrence is left
    };
    for (const auto &c : casos) {
        EXPECT_EQ(ReemplazarTextoRepetido(textoPrueba(c.busca), textoPrueba(c.reemplazo),
                                          textoPrueba(c.texto)),
                  textoPrueba(c.esperado))
            << c.busca << " -> " << c.reemplazo << " en " << c.texto;
    }
    // A replacement that keeps making new occurrences stops instead of running for ever.
    const QString creciente =
        ReemplazarTextoRepetido(QStringLiteral("ab"), QStringLiteral("bba"), QStringLiteral("aab"));
    // The passes give "abba", "bbaba" and "bbbbaa", and the next one finds no "ab"; only growth
    // beyond the 3 starting characters is checked.
    EXPECT_GT(creciente.size(), 3);
}

TEST(RutinasTexto, ContarOcurrenciasYCaracteres)
{
    // A plain count of "ab" in "aabb" would give 1; removing it joins the outer letters into a
    // second one.
    EXPECT_EQ(ContarOcurrencias(QStringLiteral("ab"), QStringLiteral("aabb")), 2); // joined
    EXPECT_EQ(ContarOcurrencias(QStringLiteral("a"), QStringLiteral("banana")), 3);
    EXPECT_EQ(ContarOcurrencias(QStringLiteral("x"), QStringLiteral("banana")), 0);
    EXPECT_EQ(ContarOcurrencias(QString(), QStringLiteral("banana")), 0);
    EXPECT_EQ(ContarCaracter(u'|', QStringLiteral("a|b||c")), 3);
    EXPECT_EQ(ContarCaracter(u'|', QString()), 0);
}

TEST(RutinasTexto, CaracterNoUsado)
{
    EXPECT_EQ(CaracterNoUsado(QStringLiteral("abc")), QString(QChar(255)));
    EXPECT_EQ(CaracterNoUsado(QString(QChar(255))), QString(QChar(254)));
    // The text is filled with the 256 codes the routine tries, code 0 included, which a QString
    // holds like any other character. Nothing is then free, and taking out code 65 frees just "A".
    QString todos;
    for (int i = 0; i < 256; ++i)
        todos += QChar(char16_t(i));
    EXPECT_EQ(CaracterNoUsado(todos), QString());
    todos.remove(QChar(char16_t(65)));
    EXPECT_EQ(CaracterNoUsado(todos), QStringLiteral("A"));
}

TEST(RutinasTexto, ClasesDeCaracteres)
{
    // "zz" sorts after "z" and fails, and an empty text sorts before "a", "A" and "0". "ø" is
    // lower case in Unicode but is not in the routine's list, so a switch to QChar::isLower would
    // change that row.
    const struct
    {
        const char *c;
        bool minuscula, mayuscula, digito;
    } casos[] = {
        {"a", true, false, false},   {"z", true, false, false},
        {"ñ", true, false, false},   {"ü", true, false, false},
        {"ç", true, false, false},   {"Ñ", false, true, false},
        {"Á", false, true, false},   {"Z", false, true, false},
        {"0", false, false, true},   {"9", false, false, true},
        {" ", false, false, false},  {"_", false, false, false},
        {"ø", false, false, false},  {"", false, false, false},
        {"ab", true, false, false}, // the whole text is compared: "ab" lies between a and z
        {"zz", false, false, false},
    };
    for (const auto &c : casos) {
        const QString t = textoPrueba(c.c);
        EXPECT_EQ(EsMinuscula(t), c.minuscula) << c.c;
        EXPECT_EQ(EsMayuscula(t), c.mayuscula) << c.c;
        EXPECT_EQ(EsDigito(t), c.digito) << c.c;
    }
}

TEST(RutinasTexto, SepararPalabras)
{
    // The last character is judged against the first of the open word. In "Linea2" the word opened
    // by "L" ends in a digit, so the digit is set apart; "Numero10" opens a new word at "1", so
    // "10" stays whole. In "ImporteIVA" the blank is placed at "I", and "V" and "A" follow without
    // one as capitals.
    const struct
    {
        const char *texto, *esperado;
    } casos[] = {
        {"NumeroOrden", "Numero Orden"},
        {"Linea2", "Linea 2"},
        {"Numero10", "Numero 10"},
        {"ImporteIVA", "Importe IVA"},
        {"ABCNombre", "ABCNombre"},   // three capitals run together with the next word
        {"minusculas", "minusculas"}, // no word starts: unchanged
        {"numeroOrden", "Orden"},     // the leading lower-case part is dropped
        {"FechaAltaCliente", "Fecha Alta Cliente"},
        {"CodigoOT2B", "Codigo OT 2 B"},
        {"A", "A"},
        {"", ""},
        {"ÁreaTrabajo", "Área Trabajo"},
        {"Total", "Total"},
        {"CampoX", "CampoX"}, // first and last capitals: one word
    };
    for (const auto &c : casos)
        EXPECT_EQ(SepararPalabras(textoPrueba(c.texto)), textoPrueba(c.esperado)) << c.texto;
}

TEST(RutinasTexto, AbreviarTexto)
{
    // "IVA" would stay whole for a smaller N too, because the last word is not shortened. The text
    // with a leading digit would split into three words, so its row shows that the digit test
    // comes before the shortening.
    const struct
    {
        const char *texto;
        int n;
        const char *esperado;
    } casos[] = {
        {"NumeroOrdenFabricacion", 3, "Num.Ord.Fabricacion"},
        {"NumeroOrden", 0, "N.Orden"}, // N below 1 counts as 1
        {"Numero", 3, "Numero"},       // one word: unchanged
        {"", 3, ""},
        {"2NumeroOrden", 3, "2NumeroOrden"},    // begins with a digit: unchanged
        {"Pedido de Cliente", 2, "Pe.Cliente"}, // words without a capital are left out
        {"ImporteIVA", 4, "Impo.IVA"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AbreviarTexto(textoPrueba(c.texto), c.n), textoPrueba(c.esperado)) << c.texto;
}

TEST(RutinasTexto, TextoMemoAVariant)
{
    const QVariantList dos = {QStringLiteral("uno"), QStringLiteral("dos")};
    // With or without a final CR LF the result is the same two lines, because the end mark gets
    // its own "|" only when no CR LF precedes it.
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("uno\r\ndos")).toList(), dos);
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("uno\r\ndos\r\n")).toList(), dos);
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("(Memo)uno\r\ndos")).toList(), dos);
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("uno\ndos")).toList(), dos);
    // No text gives an invalid QVariant rather than an empty list, and the prefix alone counts as
    // no text.
    EXPECT_FALSE(TextoMemoAVariant(QStringLiteral("(Memo)")).isValid());
    EXPECT_FALSE(TextoMemoAVariant(QString()).isValid());
    // A "|" splits a line too, and a line reading finmemo ends the array.
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("a|b\r\nc")).toList(),
              QVariantList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("a\r\nfinmemo\r\nb")).toList(),
              QVariantList({QStringLiteral("a")}));
    EXPECT_EQ(TextoMemoAVariant(QStringLiteral("a\r\n\r\nb")).toList(),
              QVariantList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(RutinasTexto, FormasPequenas)
{
    EXPECT_EQ(Espacios(3), QStringLiteral("   "));
    EXPECT_EQ(Espacios(0), QString());
    EXPECT_EQ(Espacios(-2), QString());
    EXPECT_EQ(RepetirCaracter(u'*', 4), QStringLiteral("****"));
    EXPECT_EQ(RepetirCaracter(u'*', -1), QString());

    EXPECT_EQ(QuitarCRLFFinal(QStringLiteral("a\r\n\r\n")), QStringLiteral("a\r\n")); // only one
    EXPECT_EQ(QuitarCRLFFinal(QStringLiteral("a\n")), QStringLiteral("a\n"));
    EXPECT_EQ(QuitarCRLFFinal(QString()), QString());

    EXPECT_EQ(QuitarSufijo(QStringLiteral("Campo,"), QStringLiteral(",")), QStringLiteral("Campo"));
    EXPECT_EQ(QuitarSufijo(QStringLiteral("Campo"), QString()), QStringLiteral("Camp"));
    EXPECT_EQ(QuitarSufijo(QStringLiteral("Campo"), QStringLiteral(";")), QStringLiteral("Campo"));
    // An empty suffix drops one character, so the empty text needs its own check: there is none to
    // drop.
    EXPECT_EQ(QuitarSufijo(QString(), QString()), QString());

    EXPECT_EQ(Entrecomillar(QStringLiteral("O'Neil")), QStringLiteral("'O'Neil'"));
    EXPECT_EQ(SiNo(true), QStringLiteral("SI"));
    EXPECT_EQ(SiNo(false), QStringLiteral("NO"));
}

TEST(RutinasTexto, EsTextoVacio)
{
    EXPECT_TRUE(EsTextoVacio(QString()));
    EXPECT_TRUE(EsTextoVacio(QStringLiteral(" \t\r\n  \r\n")));
    EXPECT_FALSE(EsTextoVacio(QStringLiteral("\n"))); // a lone LF is content
    EXPECT_FALSE(EsTextoVacio(QStringLiteral("\r")));
    EXPECT_FALSE(EsTextoVacio(QStringLiteral("\n\r"))); // LF CR is not a pair
    EXPECT_FALSE(EsTextoVacio(QStringLiteral("  x ")));
}

TEST(RutinasTexto, GetTextosEntreParentesis)
{
    // The line break is written only while another "(" remains, so the result has none at its end.
    EXPECT_EQ(GetTextosEntreParentesis(QStringLiteral("Importe (EUR) y Cantidad (Kg)")),
              QStringLiteral("EUR\r\nKg"));
    EXPECT_EQ(GetTextosEntreParentesis(QStringLiteral("sin parentesis")), QString());
    EXPECT_EQ(GetTextosEntreParentesis(QStringLiteral("(abierto")), QString());
    EXPECT_EQ(GetTextosEntreParentesis(QStringLiteral("(a)")), QStringLiteral("a"));
    // A ")" before the "(" gives an empty text, never a crash.
    EXPECT_EQ(GetTextosEntreParentesis(QStringLiteral(")x(y")), QString());
}

TEST(RutinasTexto, OrdenarLineas)
{
    // The input lacks a final break and the output has one. "ñame" right after "naranja" shows the
    // Spanish order, as code order would put it after "pera"; "Manzana" precedes "manzana" only
    // because the two compare equal and the input had them so.
    EXPECT_EQ(OrdenarLineas(QStringLiteral("pera\r\nManzana\r\nñame\r\nnaranja\r\nmanzana")),
              textoPrueba("Manzana\r\nmanzana\r\nnaranja\r\nñame\r\npera\r\n"));
    EXPECT_EQ(OrdenarLineas(QStringLiteral("b\nA\n")), QStringLiteral("A\r\nb\r\n"));
    EXPECT_EQ(OrdenarLineas(QString()), QString());
}

TEST(RutinasTexto, LineasDeTexto)
{
    // CR LF must count as one break, or an empty line would appear between "a" and "b".
    EXPECT_EQ(LineasDeTexto(QStringLiteral("a\r\nb\rc\nd")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")}));
    EXPECT_EQ(LineasDeTexto(QStringLiteral("a\r\n")), QStringList({QStringLiteral("a")}));
    EXPECT_EQ(LineasDeTexto(QStringLiteral("a\r\n\r\n")),
              QStringList({QStringLiteral("a"), QString()}));
    EXPECT_TRUE(LineasDeTexto(QString()).isEmpty());
    // Joining is not the exact reverse of splitting: a text without a final break gains one.
    EXPECT_EQ(TextoDeLineas({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a\r\nb\r\n"));
}
