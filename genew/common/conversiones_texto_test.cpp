/*
 * Checks the text conversions against literal expected results, mostly through tables of cases
 * walked by one loop, where a failed expectation names its row and the loop goes on. The replace
 * is also compared with a simple reference replace on a long generated text, and the Base64
 * conversion reads real files from a temporary folder. The tables hold UTF-8 literals, which u8
 * turns into QString just before the call. The tests share no state, so they can run alone or in
 * any order.
 */
#include "common/conversiones_texto.h"

#include "base/datetime.h"
#include "base/errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The parenthesis after the name matters at the calls: u8 set directly against a quote would be
// read as the prefix of a UTF-8 literal, not as this function.
QString u8(const char *texto)
{
    return QString::fromUtf8(texto);
}

// The plain replace the fast one must agree with: left to right, without overlapping.
QString reemplazoSencillo(const QString &fuente, const QString &busca, const QString &nuevo,
                          bool todas, bool ignorar)
{
    // Qt folds letters beyond ASCII too, while the replace under test folds ASCII ones alone. The
    // two can be compared ignoring case because the generated text and its find texts are pure
    // ASCII.
    const Qt::CaseSensitivity cs = ignorar ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString resultado;
    qsizetype desde = 0;
    for (;;) {
        // An empty find text would match at the same place again and again without moving forward,
        // so it is treated as not found and the source comes back whole.
        const qsizetype en = busca.isEmpty() ? -1 : fuente.indexOf(busca, desde, cs);
        if (en < 0)
            break;
        resultado += fuente.mid(desde, en - desde) + nuevo;
        // Continuing after the whole match prevents overlaps: in "aaa" with "aa", the match at 0
        // moves the start to 2, and the last "a" is left for the final append.
        desde = en + busca.size();
        if (!todas)
            break;
    }
    // Both ways out of the loop end here: the tail after the last match, or the whole source when
    // there was none.
    return resultado + fuente.mid(desde);
}

} // namespace

TEST(ConversionesTexto, StringReplaceBoyerMoore)
{
    const OpcionesReemplazo todas = OpcionReemplazo::ReemplazarTodo;
    const OpcionesReemplazo ignorar = OpcionReemplazo::IgnorarMayusculas;
    const struct
    {
        // A row with {} for its flags replaces the first occurrence and respects case.
        const char *fuente, *busca, *nuevo;
        OpcionesReemplazo opciones;
        const char *esperado;
    } casos[] = {
        {"a=b=c", "=", "\\=", todas, "a\\=b\\=c"},
        {"a=b=c", "=", "\\=", {}, "a\\=b=c"},  // only the first
        {"xxabcx", "abc", "-", todas, "xx-x"}, // one character after the last
        {"abc", "abcd", "-", todas, "abc"},    // find text longer than the source
        {"abc", "", "-", todas, "abc"},        // empty find text
        {"aaaa", "aa", "b", todas, "bb"},      // no overlapping
        {"aaa", "aa", "b", todas, "ba"},
        {"abcabc", "abc", "", todas, ""},
        {"Hola HOLA hola", "hola", "X", todas | ignorar, "X X X"},
        {"Hola HOLA hola", "hola", "X", todas, "Hola HOLA X"},
        {"Camión CAMIÓN", "camión", "X", todas | ignorar, "X CAMIÓN"}, // ASCII letters only
        {"línea\r\nlínea", "\r\n", "\\n", todas, "línea\\nlínea"},
        {"sin nada", "zz", "-", todas, "sin nada"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(StringReplaceBoyerMoore(u8(c.fuente), u8(c.busca), u8(c.nuevo), c.opciones),
                  u8(c.esperado))
            << c.fuente << " / " << c.busca;
    }

    // Long texts with repeated near-matches agree with the plain replace.
    QString fuente;
    // Each round adds nine characters, "ab0aBAb=|" to "ab6aBAb=|", 27000 in all. The digit repeats
    // every seven rounds, so a long find text often matches almost completely before it fails.
    for (int i = 0; i < 3000; ++i)
        fuente += QStringLiteral("ab%1aBAb=|").arg(i % 7);
    // The find texts cover different situations: "abab" and "BAB" occur only when case is ignored,
    // "ab3" in one block of seven, and "=|ab" and "b=|ab6aBAb" run across the border between two
    // blocks.
    for (const char *busca : {"abab", "ab3", "=|ab", "BAB", "b=|ab6aBAb"}) {
        for (bool ign : {false, true}) {
            OpcionesReemplazo opciones = todas;
            // Sets or clears this one flag, so ReemplazarTodo stays on in both rounds.
            opciones.setFlag(OpcionReemplazo::IgnorarMayusculas, ign);
            EXPECT_EQ(StringReplaceBoyerMoore(fuente, u8(busca), u8("<>"), opciones),
                      reemplazoSencillo(fuente, u8(busca), u8("<>"), true, ign))
                << busca << " " << ign;
        }
    }
}

// Some rows fix choices that are easy to lose: table cells are joined without a blank, so "1" and
// "2" give "12"; reference 150 is read as its code page 1252 character, the en dash; reference 0
// gives the replacement character; an unknown name stays as written. Lines holding only blanks
// count as blank lines, so "a<br> <br>  <br>b" keeps just one.
TEST(ConversionesTexto, HtmlToText)
{
    const struct
    {
        const char *html, *texto;
    } casos[] = {
        {"uno<br/>dos", "uno\r\ndos"},
        {"uno<BR>dos<br />tres<br class=\"x\">cuatro", "uno\r\ndos\r\ntres\r\ncuatro"},
        {"uno<br>\r\ndos", "uno\r\ndos"}, // the source's line break is part of the break
        {"uno<hr>dos<hr/>tres", "uno\r\ndos\r\ntres"},
        // The ends of paragraphs, divisions, headings, rows and items end a line.
        {"<p>uno</p><p>dos</p>", "uno\r\ndos"},
        {"<h1>Título</h1>\n<div class=\"a\">texto</div>", "Título\r\ntexto"},
        {"<ul><li>a</li><li>b</li></ul>", "a\r\nb"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "12\r\n3"},
        {"a<script type=\"x\">var s = '<b>';</script>b", "ab"},
        {"a<STYLE>\np { color: red; }\n</style>b", "ab"},
        {"<b>negrita</b> y <a href=\"x\">enlace</a>", "negrita y enlace"},
        {"&lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;", "<b> & \"c\" 'd'"},
        {"Cami&oacute;n &Ntilde; &euro;&#8364;&#x20AC; &#150; &iquest;", "Camión Ñ €€€ – ¿"},
        {"&desconocido; &#0;", "&desconocido; \uFFFD"},
        {"a&nbsp;&nbsp;b\u00A0c &amp;nbsp; d", "a b c d"},
        {"  a \t\t b  ", "a b"},
        {"a<br><br><br><br>b", "a\r\n\r\nb"}, // at most one blank line
        {"a<br> <br>  <br>b", "a\r\n\r\nb"},
        {"\r\n\t<p>texto</p>\r\n", "texto"},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(HtmlToText(u8(c.html)), u8(c.texto)) << c.html;
}

TEST(ConversionesTexto, ImagenAStringBase64)
{
    QTemporaryDir carpeta;
    // An assertion that stops the test, since the paths below mean nothing without the folder.
    ASSERT_TRUE(carpeta.isValid());
    const QString nombre = carpeta.filePath(QStringLiteral("imagen.png"));
    QByteArray bytes;
    // The cast keeps the low eight bits, so 37 * 7 = 259 becomes byte 3. As 7 and 256 share no
    // factor, the 200 bytes are all different and include zero and values above 127.
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i * 7);
    QFile archivo(nombre);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
    // Closing flushes the buffered bytes; the function opens the file again by name and could
    // otherwise find it incomplete.
    archivo.close();

    const QString texto = ImagenAStringBase64(nombre);
    const QStringList lineas = texto.split(QStringLiteral("\r\n"));
    // 200 bytes are 66 groups of three and one of two, so 67 groups of four characters: 268, or
    // three full lines and one of 40. A separator after the last line would add a fifth, empty
    // piece.
    ASSERT_EQ(lineas.size(), 4); // 268 characters in lines of 76
    EXPECT_EQ(lineas.at(0).size(), 76);
    EXPECT_EQ(lineas.at(2).size(), 76);
    EXPECT_EQ(lineas.at(3).size(), 40);
    // Joining the lines with nothing between them removes the CR LF pairs before decoding.
    EXPECT_EQ(QByteArray::fromBase64(lineas.join(QString()).toLatin1()), bytes);

    const QString vacio = carpeta.filePath(QStringLiteral("vacio.png"));
    // The temporary object creates an empty file by opening it and closes it at the end of the
    // statement.
    QFile(vacio).open(QIODevice::WriteOnly);
    // An existing empty file is no error, unlike the missing one below.
    EXPECT_EQ(ImagenAStringBase64(vacio), QString());

    const QString falta = carpeta.filePath(QStringLiteral("falta.png"));
    // Caught by hand rather than with EXPECT_THROW because the message has to be compared too.
    try {
        ImagenAStringBase64(falta);
        // Reached only if the call returns normally; without it, a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "sin error para un archivo que no existe";
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No se encuentra el archivo: ") + falta);
    }
}

TEST(ConversionesTexto, ListasSeparadas)
{
    // 0 gives the last element and a count past the first gives the first; a final separator
    // closes an empty last element.
    const struct
    {
        int n;
        const char *lista, *separador, *esperado;
    } desdeFinal[] = {
        {0, "a|b|c", "", "c"},     {1, "a|b|c", "|", "b"}, {2, "a|b|c", "", "a"},
        {3, "a|b|c", "", "a"},     {99, "a|b|c", "", "a"}, {0, "a|b|", "", ""},
        {1, "a|b|", "", "b"},      {0, "uno", ";", "uno"}, {-1, "a|b", "", ""},
        {1, "x, y, z", ", ", "y"}, {0, "", "", ""},
    };
    // The row with "x, y, z" shows that a separator may have several characters: cut at ", ", one
    // place before the last is "y".
    for (const auto &c : desdeFinal) {
        EXPECT_EQ(GetElementoListaDesdeFinal(c.n, u8(c.lista), u8(c.separador)), u8(c.esperado))
            << c.n << " " << c.lista;
    }

    const struct
    {
        // In "A|b|a", "A" and "b" are each written with their separator and the repeated "a" adds
        // nothing, which leaves "A|b|". In "a||b||" the first empty element stays and the later
        // ones go as repeats. The row with "Niño" shows that case is ignored beyond ASCII here,
        // unlike in StringReplaceBoyerMoore.
        const char *lista, *separador, *esperado;
    } duplicados[] = {
        {"A|b|a", "|", "A|b|"}, // the first of "A" and "a" stays; a repeat at the end
        {"a|b|c", "|", "a|b|c"},
        {"a|b|c|", "|", "a|b|c|"},
        {"a|B|b|c", "", "a|B|c"},
        {"uno;dos;UNO;tres;", ";", "uno;dos;tres;"},
        {"Niño, niño, NIÑO", ", ", "Niño, "},
        {"a||b||", "|", "a||b|"}, // an empty element is an element
        {"", "|", ""},
    };
    for (const auto &c : duplicados)
        EXPECT_EQ(QuitarDuplicadosLista(u8(c.lista), u8(c.separador)), u8(c.esperado)) << c.lista;
}

TEST(ConversionesTexto, VariantAEntero)
{
    const struct
    {
        // The type held by the variant decides how it is read, so equal-looking values need
        // separate rows: 2.5 is a number, "2,5" a text. The text "$1F" is hexadecimal, 16 + 15 =
        // 31. The date and time built from 45000.5 lies halfway and goes to the even 45000.
        QVariant valor;
        int esperado;
    } casos[] = {
        {QVariant(42), 42},
        {QVariant(qint64(-7)), -7},
        {QVariant(qint64(1) << 40), 0}, // does not fit
        {QVariant(quint64(3)), 3},
        {QVariant(2.5), 2}, // halves to the even integer
        {QVariant(3.5), 4},
        {QVariant(-2.5), -2},
        {QVariant(2.6), 3},
        {QVariant(1e20), 0},
        {QVariant(QStringLiteral("12")), 12},
        {QVariant(QStringLiteral(" 12 ")), 12},
        {QVariant(QStringLiteral("$1F")), 31},
        {QVariant(QStringLiteral("12abc")), 0},
        {QVariant(QStringLiteral("2,5")), 2},
        {QVariant(QStringLiteral("7,6")), 8},
        {QVariant(QString()), 0},
        {QVariant(QByteArray("15")), 15},
        {QVariant(QByteArray("15x")), 0},
        {QVariant(QVariantList{QStringLiteral("7"), 9}), 7},
        {QVariant(QVariantList{3.0}), 3},
        {QVariant(QVariantList{QStringLiteral("x")}), 0},
        {QVariant(QVariantList{}), 0},
        {QVariant(QStringList{QStringLiteral("8")}), 8},
        {QVariant(true), 1},
        {QVariant::fromValue(plat::DateTime(45000.5)), 45000},
        {QVariant(), 0},
        {QVariant(QMetaType::fromType<int>()), 0}, // null
    };
    // The text is only for the failure message; it is empty for a QVariantList, so such a row is
    // recognised by its expected number.
    for (const auto &c : casos)
        EXPECT_EQ(VariantAEntero(c.valor), c.esperado) << c.valor.toString().toStdString();
}

TEST(ConversionesTexto, NombreIdentificadorValido)
{
    const struct
    {
        // An accented letter is one UTF-16 unit here and gives one "_": "Año" becomes "A_o". The
        // rows with 25 and 26 letters stand on both sides of the length limit.
        const char *nombre, *valido;
        bool yaValido;
    } casos[] = {
        {"Campo_1", "Campo_1", true},
        {"1a bé", "_a_b_", false}, // leading digit, blank and accented letter
        {"Año", "A_o", false},
        {"CodigoArticulo-Proveedor", "CodigoArticulo_Proveedor", false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", true}, // 25 characters
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXY", false},
        {"_", "_", true},
        {"", "", false},
    };
    for (const auto &c : casos) {
        // Filled beforehand so that the row with the empty name proves the output is really
        // emptied, not just left alone.
        QString valido = QStringLiteral("previo");
        EXPECT_EQ(NombreIdentificadorValido(u8(c.nombre), valido), c.yaValido) << c.nombre;
        EXPECT_EQ(valido, u8(c.valido)) << c.nombre;
    }
}

TEST(ConversionesTexto, TextosPorSecciones)
{
    const struct
    {
        // The body goes in exactly as given: "b=2" leaves the result without a final line break,
        // "b=2\r\n" with one. A blank line separates the moved section from what precedes it, and
        // the row with an empty text shows that none is left when nothing does.
        const char *seccion, *texto, *cuerpo, *esperado;
    } casos[] = {
        // A section is taken out wherever it stands and appended at the end with its new body.
        {"B", "[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n", "b=2\r\n",
         "[A]\r\na=1\r\n[C]\r\nc=1\r\n\r\n[B]\r\nb=2\r\n"},
        {"[B]", "[A]\r\na=1\r\n[B]\r\nb=1\r\n", "b=2", "[A]\r\na=1\r\n\r\n[B]\r\nb=2"},
        // A new section; a text without sections.
        {"N", "[A]\r\na=1\r\n", "n=1", "[A]\r\na=1\r\n\r\n[N]\r\nn=1"},
        {"N", "", "n=1", "[N]\r\nn=1"},
        // The only section, replaced: no leading line breaks are left.
        {"A", "[A]\r\na=1\r\n", "a=2", "[A]\r\na=2"},
        // Names compare exactly.
        {"a", "[A]\r\nx\r\n", "y", "[A]\r\nx\r\n\r\n[a]\r\ny"},
        // Without a name only the tidying is done.
        {"", "\r\n\r\n[A]\r\nx\r\n\r\n\r\n\r\n[B]\r\n", "", "[A]\r\nx\r\n\r\n[B]\r\n"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(SetSeccionTexto(u8(c.seccion), u8(c.texto), u8(c.cuerpo)), u8(c.esperado))
            << c.seccion << " / " << c.texto;
    }

    // A bracket counts anywhere in a line, so "y=[a]" yields "a". The last line gives a single
    // name, because the match runs to its last "]" and the inner brackets are dropped.
    EXPECT_EQ(
        GetSeccionesTexto(u8("[Uno]\r\nx=1\r\n[Dos Tres]\r\ny=[a]\r\n[Cuatro] y [Cinco]\r\n")),
        u8("Uno\r\nDos Tres\r\na\r\nCuatro y Cinco\r\n"));
    // Here "[" and "]" stand on different lines, so they never form a name.
    EXPECT_EQ(GetSeccionesTexto(u8("sin secciones\r\n[abierta\r\n]")), QString());
}

TEST(ConversionesTexto, GetAcronimoParametroCfg)
{
    // "Nivel" and "Captura" shrink to "N" and "C" while the last word stays whole. The spelling
    // with blanks must give the same, and a single word is itself the last, so it does not change.
    EXPECT_EQ(GetAcronimoParametroCfg(u8("NivelCapturaIncidencias")), u8("NCIncidencias"));
    EXPECT_EQ(GetAcronimoParametroCfg(u8("Nivel Captura Incidencias")), u8("NCIncidencias"));
    EXPECT_EQ(GetAcronimoParametroCfg(u8("DirectorioTemporalWindows")), u8("DTWindows"));
    EXPECT_EQ(GetAcronimoParametroCfg(u8("Aspecto")), u8("Aspecto"));
}
