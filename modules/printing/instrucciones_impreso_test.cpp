/*
 * Checks how a print format's instruction text becomes sections, page layout and body text, mostly
 * through tables of input rows and expected results. SepararInstrucciones cuts the text into
 * sections, LeerInstruccion splits one line into key and values, AplicarOpcionDiseno writes a
 * layout key into a DisenoPagina, and CalcularDerivados then works out lines and labels per sheet.
 * The last test runs that whole path for three formats on one shared DisenoPagina, because part of
 * the layout carries over from one format to the next. The other tests build their own layout, and
 * the one that changes the process-wide default locale puts it back.
 */
#include "instrucciones_impreso.h"

#include "base/errors.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Decodes as UTF-8, so "ÿ" in a literal becomes the single character 255 that the delimiter tests
// depend on, not two characters of one byte each.
QString texto(const char *Utf8)
{
    return QString::fromUtf8(Utf8);
}

// Keeps empty entries: a "" in the list stands for a blank line of the section and counts when two
// lists are compared.
QStringList lineas(std::initializer_list<const char *> Utf8)
{
    QStringList resultado;
    for (const char *linea : Utf8)
        resultado.append(QString::fromUtf8(linea));
    return resultado;
}

// What the engine does with a loaded format: the layout reset, the system section's layout keys
// and the derived values.
void cargarDiseno(const FormatoSeparado &Formato, DisenoPagina &Diseno)
{
    ReiniciarDiseno(Diseno);
    // The pair is present only when a body text was placed. Without it the layout keeps the line
    // area it already had, which the reset above leaves alone.
    if (Formato.InicioFinLineas) {
        Diseno.InicioLineas = Formato.InicioFinLineas->first;
        Diseno.FinLineas = Formato.InicioFinLineas->second;
    }
    // Runs after the pair, so the section's own keys win: "InicioLineas=100;" reads 0 in the pair
    // but 100 here. Lines that are not layout keys, such as the "[SISTEMA]" header or a Text,
    // change nothing.
    for (const QString &linea : Formato.InstrucSis)
        AplicarOpcionDiseno(LeerInstruccion(linea, Formato.DelimitadorStdAlt), Diseno);
    Diseno.Directiva = Formato.Directiva;
    // Must come last: it divides the line area by the line height and multiplies columns by rows,
    // so it needs the values that the system section has just set.
    CalcularDerivados(Diseno);
}

} // namespace

TEST(InstruccionesImpreso, TamanoPaginaPorFormato)
{
    // Sizes are whole millimetres, width first. "-Apaisado" swaps the two, so 100x50 becomes 50
    // wide and 100 high, and a third number is ignored. The fallback to A4 is turned as well:
    // "Carta-Apaisado" and "100x50 Apaisado" give no usable size, yet come out as 297 by 210.
    const struct
    {
        const char *formato;
        int ancho, alto;
    } casos[] = {
        {"A4", 210, 297},
        {"A4-Apaisado", 297, 210},
        {"A5", 149, 210},
        {"A5-Apaisado", 210, 149},
        {"Carta-Apaisado", 297, 210},
        {"100x50", 100, 50},
        {"100x50x7", 100, 50},
        {"100x50-Apaisado", 50, 100},
        {"100x50 Apaisado", 297, 210},
        // Names compare exactly; anything else that gives no whole positive size is A4.
        {"a4", 210, 297},
        {"A4 ", 210, 297},
        {"Sin Formato", 210, 297},
        {"", 210, 297},
        {"100x", 210, 297},
        {"x50", 210, 297},
        {"100X50", 210, 297},
        {"100,5x50", 210, 297},
        {"0x50", 210, 297},
        {"-100x50", 210, 297},
        {"99999999999x50", 210, 297},
    };
    for (const auto &c : casos) {
        // The row's text is streamed into the failure message, as in the other tables, since the
        // line number alone would not tell which row failed.
        EXPECT_EQ(TamanoPaginaFormato(texto(c.formato)), QSize(c.ancho, c.alto)) << c.formato;
    }
}

TEST(InstruccionesImpreso, NumerosConLaComaDecimalSeaCualSeaElIdiomaDeLaMaquina)
{
    // Kept to be restored at the end, since the default locale belongs to the whole process. An
    // ASSERT in between would return early and leave US English set for the tests that follow.
    const QLocale anterior;
    // In this locale "5.5" is a valid number and "5,5" is not a decimal, so a parser that followed
    // the default locale would fail the first two rows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Text that is not a number as a whole reads 0, as "12mm" and the grouped "1.000,5" do, though
    // a leading blank is accepted. The integer reading does not round: "5,5" and "3e2" give 0
    // while the real reading gives 5.5 and 300. 99999999999 fits a double but not an int, so its
    // integer is 0; 2147483647 is the largest that passes.
    const struct
    {
        const char *texto;
        double real;
        int entero;
    } casos[] = {
        {"5,5", 5.5, 0},
        {"5.5", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"10", 10, 10},
        {"-2,25", -2.25, 0},
        {"-7", -7, -7},
        {"1.000,5", 0, 0},
        {" 12", 12, 12},
        {"12mm", 0, 0},
        {"3e2", 300, 0},
        {"99999999999", 99999999999.0, 0},
        {"2147483647", 2147483647.0, 2147483647},
    };
    for (const auto &c : casos) {
        EXPECT_DOUBLE_EQ(NumeroFormato(texto(c.texto)), c.real) << c.texto;
        EXPECT_EQ(EnteroFormato(texto(c.texto)), c.entero) << c.texto;
    }
    QLocale::setDefault(anterior);
}

TEST(InstruccionesImpreso, CaracterProtegidoEsElMasAltoQueFalta)
{
    EXPECT_EQ(CaracterProtegido(QString()), QChar(255));
    // The text already holds character 255, so the next one down is taken. A delimiter that occurs
    // in the text could not be told apart from the format's own characters.
    EXPECT_EQ(CaracterProtegido(texto("Text=1;2;ÿ")), QChar(254));

    // A text that holds every code up to 255 still gets a character it lacks.
    QString todos;
    for (int codigo = 0; codigo <= 255; ++codigo)
        todos.append(QChar(codigo));
    const QChar protegido = CaracterProtegido(todos);
    // Only the range is fixed here, not which character above 255 is chosen.
    EXPECT_GT(protegido.unicode(), 255);
    EXPECT_FALSE(todos.contains(protegido));
}

TEST(InstruccionesImpreso, LeerInstruccion)
{
    const QChar delimitador(255);
    // Valores is the value list with each ";" turned into "|", and Argumentos is that list split.
    // A "|" typed in the format becomes the delimiter character first, so "a|b" stays one value.
    // An empty list gives no arguments at all ("Font="), while a lone ";" gives two empty ones.
    // Blanks before the key are kept, so " Text" is a different key from "Text".
    const struct
    {
        const char *linea, *clave, *valores;
        QStringList argumentos;
    } casos[] = {
        // The value list ends at the second "=".
        {"Text=10;20;0;A=B;I", "Text", "10|20|0|A", {"10", "20", "0", "A"}},
        {"Margenes=5,5;10", "Margenes", "5,5|10", {"5,5", "10"}},
        // A "|" written in a value is protected: it separates nothing.
        {"Text=10;20;0;a|b;I", "Text", "10|20|0|aÿb|I", lineas({"10", "20", "0", "aÿb", "I"})},
        {"Conc=1;2;;x", "Conc", "1|2||x", {"1", "2", "", "x"}},
        {"[CABECERA]", "[CABECERA]", "", {}},
        {"//Formato del Cuerpo", "//Formato del Cuerpo", "", {}},
        {" Text=1;2", " Text", "1|2", {"1", "2"}},
        {"Font=", "Font", "", {}},
        {"Font=;", "Font", "|", {"", ""}},
        {"=abc", "", "abc", {"abc"}},
        {"", "", "", {}},
    };
    for (const auto &c : casos) {
        const InstruccionLeida leida = LeerInstruccion(texto(c.linea), delimitador);
        EXPECT_EQ(leida.Clave, texto(c.clave)) << c.linea;
        EXPECT_EQ(leida.Valores, texto(c.valores)) << c.linea;
        EXPECT_EQ(leida.Argumentos, c.argumentos) << c.linea;
    }

    const InstruccionLeida texto1020 = LeerInstruccion(u"Text=10;20;0;A=B;I"_s, delimitador);
    EXPECT_EQ(Argumento(texto1020, 0), u"10"_s);
    EXPECT_EQ(Argumento(texto1020, 3), u"A"_s);
    // The written line has a fifth value, "I", but the list stopped at the second "=", so index 4
    // is already past the end. Indexes out of range, negative ones included, give an empty string
    // instead of failing.
    EXPECT_EQ(Argumento(texto1020, 4), QString());
    EXPECT_EQ(Argumento(texto1020, -1), QString());
    EXPECT_EQ(Argumento(texto1020, 1000), QString());
}

TEST(InstruccionesImpreso, SeccionesDelTexto)
{
    // Lines before the first header are lost; "[CABECERA] " with a blank is no header; a second
    // "[LINEAS]" adds to the first; line breaks of any kind; a header may carry "=".
    const QString instrucciones = u"Text=1;1;0;perdida\r\n"
                                  "[SISTEMA]\r\n"
                                  "Margenes=5;5\n"
                                  "[LINEAS]\n"
                                  "Camp=10;0;20;Articulo\r"
                                  "[CABECERA] \n"
                                  "Text=10;10;0;sigue en lineas\n"
                                  "[CABECERA]=\n"
                                  " Font=Arial;10\n"
                                  "\n"
                                  "[LINEAS]\n"
                                  "Camp=40;0;20;Cantidad\n"
                                  "[PIESUMAYSIGUE]\n"
                                  "[PIE]\n"
                                  "Text=10;280;0;fin\n"
                                  "[PIEPAGINA]\n"
                                  "Vari=190;290;0;Pagina\n"_s;
    // The second argument is the body text, empty here so that nothing is added to the header
    // section; the third is the page width in millimetres.
    const FormatoSeparado formato = SepararInstrucciones(instrucciones, QString(), 210);
    EXPECT_EQ(formato.DelimitadorStdAlt, QChar(255));
    // Each section keeps its header line as its first entry. "\r\n" counts as one break, otherwise
    // an empty entry would stand between these two.
    EXPECT_EQ(formato.InstrucSis, lineas({"[SISTEMA]", "Margenes=5;5"}));
    // The text before "=" decides whether a line is a header, and the line is stored as written.
    // The blank line before the next header belongs to this section.
    EXPECT_EQ(formato.InstrucCab, lineas({"[CABECERA]=", " Font=Arial;10", ""}));
    // "[CABECERA] " did not open a section, so it and the Text after it stay among the lines. The
    // repeated "[LINEAS]" header is stored too, in the place where it was met.
    EXPECT_EQ(formato.InstrucLin,
              lineas({"[LINEAS]", "Camp=10;0;20;Articulo", "[CABECERA] ",
                      "Text=10;10;0;sigue en lineas", "[LINEAS]", "Camp=40;0;20;Cantidad"}));
    EXPECT_EQ(formato.InstrucPieSumaYSigue, lineas({"[PIESUMAYSIGUE]"}));
    EXPECT_EQ(formato.InstrucPie, lineas({"[PIE]", "Text=10;280;0;fin"}));
    // The line break that ends the text adds no empty entry here.
    EXPECT_EQ(formato.InstrucPiePag, lineas({"[PIEPAGINA]", "Vari=190;290;0;Pagina"}));
    EXPECT_TRUE(formato.TieneInstrucciones);
    EXPECT_FALSE(formato.InicioFinLineas);
    EXPECT_TRUE(formato.NombresAcumuladores.isEmpty());
}

TEST(InstruccionesImpreso, TieneInstruccionesCuandoAlgoSeDibuja)
{
    // A section other than the system one makes this true by its header alone, even with nothing
    // under it. Drawing lines inside "[SISTEMA]" or before the first header do not count.
    const struct
    {
        const char *instrucciones;
        bool tiene;
    } casos[] = {
        {"", false},
        {"[SISTEMA]\nMargenes=5;5\nText=1;1;0;x\n", false},
        {"Text=1;1;0;sin seccion\n", false},
        {"[SISTEMA]\n[PIEPAGINA]\n", true},
        {"[LINEAS]", true},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(SepararInstrucciones(texto(c.instrucciones), QString(), 210).TieneInstrucciones,
                  c.tiene)
            << c.instrucciones;
    }
}

TEST(InstruccionesImpreso, AcumuladoresPorLasLineasSumaDeLosPies)
{
    const QString instrucciones = u"[LINEAS]\n"
                                  "Suma=150;0;30;NoCuenta;D\n"
                                  "[PIE]\n"
                                  "Suma=150;260;30;Importe;D\n"
                                  "Suma=150;265;30;Cantidad;D\n"
                                  "[PIEPAGINA]\n"
                                  "Suma=150;290;30\n"
                                  "[PIESUMAYSIGUE]\n"
                                  "Suma=150;250;30;Importe;D\n"
                                  " Suma=1;1;1;Sangrada\n"
                                  "[CABECERA]\n"
                                  "Suma=1;1;1;EnCabecera\n"_s;
    const FormatoSeparado formato = SepararInstrucciones(instrucciones, QString(), 210);
    // One entry for each Suma line of the three foot sections, named by its fourth value. Repeated
    // names keep separate entries and a missing name gives an empty one, because the engine
    // assigns these names to its accumulators by position. The indented " Suma" is another key and
    // is left out.
    EXPECT_EQ(formato.NombresAcumuladores, lineas({"Importe", "Cantidad", "", "Importe"}));
}

TEST(InstruccionesImpreso, MasDeCienAcumuladoresSeRechazan)
{
    QString instrucciones = u"[PIE]\n"_s;
    // Both %1 marks take the same number, so the seventh line is "Suma=150;7;30;Campo7;D".
    for (int i = 1; i <= MaximoAcumuladores; ++i)
        instrucciones += u"Suma=150;%1;30;Campo%1;D\n"_s.arg(i);
    const FormatoSeparado cien = SepararInstrucciones(instrucciones, QString(), 210);
    // An ASSERT, since last() below must not be called on an empty list.
    ASSERT_EQ(cien.NombresAcumuladores.size(), MaximoAcumuladores);
    EXPECT_EQ(cien.NombresAcumuladores.last(), u"Campo100"_s);

    // The extra line goes in another section, which shows that the limit applies to all the foot
    // sections together and not to each one.
    instrucciones += u"[PIEPAGINA]\nSuma=150;290;30;Campo101;D\n"_s;
    try {
        SepararInstrucciones(instrucciones, QString(), 210);
        // FAIL returns from the test, so it is reached only when no exception came. The engine
        // relies on this being a plat::Error: it catches that type and tells the user that the
        // format cannot be printed.
        FAIL() << "101 acumuladores aceptados";
    } catch (const plat::Error &e) {
        EXPECT_TRUE(e.message().contains(u"100"_s)) << e.message().toStdString();
    }
}

TEST(InstruccionesImpreso, TextoDelCuerpoEnLaCabecera)
{
    // The text is placed halfway down the line area: 100 to 250 gives 100 + 150 / 2 = 175. A
    // Directiva that contains "TicketBAI" anywhere, on any line of the section, raises it by 20,
    // to 155. The cut comes after that: 0 to 39 gives 19.5 - 20 = -0.5, so 0, where cutting first
    // would give -1. The body text "Ninguna" counts as none, just like an empty one.
    const struct
    {
        const char *sistema;
        const char *cuerpo;
        int inicio, fin;
        const char *lineaTexto; // empty: no body text placed
    } casos[] = {
        {"InicioLineas=100\nFinLineas=250\n", "PROVISIONAL", 100, 250,
         "Text=0;175;210;PROVISIONAL;C"},
        {"InicioLineas=100\nFinLineas=250\nDirectiva=TicketBAI\n", "PROVISIONAL", 100, 250,
         "Text=0;155;210;PROVISIONAL;C"},
        {"Directiva=Factura TicketBAI Gipuzkoa\nInicioLineas=100\nFinLineas=250\n", "COPIA", 100,
         250, "Text=0;155;210;COPIA;C"},
        {"InicioLineas=100\nFinLineas=251\n", "X", 100, 251, "Text=0;175;210;X;C"},
        // The half is cut towards zero, also below zero.
        {"InicioLineas=0\nFinLineas=39\nDirectiva=TicketBAI\n", "X", 0, 39, "Text=0;0;210;X;C"},
        {"InicioLineas=100\nFinLineas=0\n", "X", 100, 0, "Text=0;50;210;X;C"},
        // Keys read as key=value: missing, or not a whole number, read 0.
        {"Margenes=5;5\n", "X", 0, 0, "Text=0;0;210;X;C"},
        {"InicioLineas=100;\nFinLineas=abc\n", "X", 0, 0, "Text=0;0;210;X;C"},
        {"InicioLineas=100\nFinLineas=250\n", "Ninguna", 0, 0, ""},
        {"InicioLineas=100\nFinLineas=250\n", "", 0, 0, ""},
    };
    for (const auto &c : casos) {
        const QString instrucciones = u"[SISTEMA]\n"_s + texto(c.sistema) +
                                      u"[CABECERA]\nFont=Arial;10\nText=10;10;0;Pedido\n"
                                      "Font=Courier New;8;Azul\n"_s;
        const FormatoSeparado formato = SepararInstrucciones(instrucciones, texto(c.cuerpo), 210);
        QStringList esperado = lineas(
            {"[CABECERA]", "Font=Arial;10", "Text=10;10;0;Pedido", "Font=Courier New;8;Azul"});
        // Tests the first character: an empty literal marks the rows in which no body text is
        // placed.
        if (*c.lineaTexto) {
            // Three lines are added at the end of the header section: the large font, the text
            // centred over the page width, and the header's last Font again. Without the third,
            // what is drawn next would keep the 40 point font.
            esperado << u"Font=Arial;40;Plateado;Negrita"_s << texto(c.lineaTexto)
                     << u"Font=Courier New;8;Azul"_s;
            // Stops the test here, because the next line dereferences the optional and must not do
            // so when it is empty.
            ASSERT_TRUE(formato.InicioFinLineas) << c.sistema;
            EXPECT_EQ(*formato.InicioFinLineas, std::make_pair(c.inicio, c.fin)) << c.sistema;
        } else {
            EXPECT_FALSE(formato.InicioFinLineas) << c.cuerpo;
        }
        EXPECT_EQ(formato.InstrucCab, esperado) << c.sistema << c.cuerpo;
    }
}

TEST(InstruccionesImpreso, TextoDelCuerpoAntesDeSuMarcaYSinFuenteDeCabecera)
{
    const QString instrucciones =
        u"[SISTEMA]\nInicioLineas=100\nFinLineas=250\n"
        "[CABECERA]\nRect=0;0;210;20\n//Formato del Cuerpo\nText=10;10;0;Encima\n"_s;
    const FormatoSeparado formato = SepararInstrucciones(instrucciones, u"PROVISIONAL"_s, 148);
    // The three lines go before the "//Formato del Cuerpo" mark when the header has one, so the
    // rest of the header is drawn over the text. With no Font line to repeat, the third is empty.
    // The 148 in the Text line is the page width passed in.
    EXPECT_EQ(formato.InstrucCab,
              lineas({"[CABECERA]", "Rect=0;0;210;20", "Font=Arial;40;Plateado;Negrita",
                      "Text=0;175;148;PROVISIONAL;C", "", "//Formato del Cuerpo",
                      "Text=10;10;0;Encima"}));

    // A format with only its system section draws the body text, so it has something to draw.
    const FormatoSeparado soloSistema =
        SepararInstrucciones(u"[SISTEMA]\nInicioLineas=100\nFinLineas=250"_s, u"COPIA"_s, 210);
    EXPECT_TRUE(soloSistema.TieneInstrucciones);
    // There was no header section, so these lines form it alone, without a "[CABECERA]" entry in
    // front.
    EXPECT_EQ(soloSistema.InstrucCab,
              lineas({"Font=Arial;40;Plateado;Negrita", "Text=0;175;210;COPIA;C", ""}));
}

TEST(InstruccionesImpreso, OpcionesDeDiseno)
{
    const struct
    {
        const char *linea;
        bool esOpcion;
        // Sets, on a default layout, just the fields that the row should change; an empty body
        // means that the layout must stay as it was.
        void (*esperado)(DisenoPagina &);
    } casos[] = {
        {"Margenes=5,5;10", true,
         [](DisenoPagina &d) {
             d.MargenX = 5.5;
             d.MargenY = 10;
         }},
        {"Margenes=5.5;10", true,
         [](DisenoPagina &d) {
             // The point is not a decimal separator, so the value cannot be read and 0 is stored.
             // The key still counts as a layout key.
             d.MargenX = 0;
             d.MargenY = 10;
         }},
        {"Margenes=", true,
         [](DisenoPagina &d) {
             d.MargenX = 0;
             d.MargenY = 0;
         }},
        {"FormatoEtiqueta=3;8;70;37;", true,
         [](DisenoPagina &d) {
             // The ";" at the end adds an empty fifth value, which leaves the first label position
             // empty.
             d.NumColumnasX = 3;
             d.NumColumnasY = 8;
             d.MedidasX = 70;
             d.MedidasY = 37;
         }},
        {"FormatoEtiqueta=2;4;99,1;67,7;5", true,
         [](DisenoPagina &d) {
             d.NumColumnasX = 2;
             d.NumColumnasY = 4;
             d.MedidasX = 99.1;
             d.MedidasY = 67.7;
             d.PrimeraEtiqueta = u"5"_s;
         }},
        {"FormatoEtiqueta=0;abc;x;-5", true,
         [](DisenoPagina &d) {
             // Column and row counts below 1 or unreadable become 1, so a sheet holds at least one
             // label. The measures have no such floor: "x" gives 0 and -5 stays.
             d.NumColumnasX = 1;
             d.NumColumnasY = 1;
             d.MedidasX = 0;
             d.MedidasY = -5;
         }},
        {"Compresion=0,5;0,75", true,
         [](DisenoPagina &d) {
             d.CompresionX = 0.5;
             d.CompresionY = 0.75;
         }},
        {"Compresion=0,9", true,
         [](DisenoPagina &d) {
             // A missing second factor reads as 0, not as the 1 that a reset layout has.
             d.CompresionX = 0.9;
             d.CompresionY = 0;
         }},
        {"AlturaLinea=5", true, [](DisenoPagina &d) { d.AlturaLinea = 5; }},
        {"AlturaLinea=5,5", true, [](DisenoPagina &d) { d.AlturaLinea = 0; }},
        {"InicioLineas=100;", true, [](DisenoPagina &d) { d.InicioLineas = 100; }},
        {"FinLineas=9999", true, [](DisenoPagina &d) { d.FinLineas = 9999; }},
        {"FinLineasContinuo=260", true, [](DisenoPagina &d) { d.FinLineasContinuo = 260; }},
        {"DriverAlternativo=/opt/drv/etiqueta.drv>/tmp/actual.drv", true,
         [](DisenoPagina &d) { d.DriverAlternativo = u"/opt/drv/etiqueta.drv>/tmp/actual.drv"_s; }},
        {"Conexion=ARTICULO>Articulo;Empresa", true,
         [](DisenoPagina &d) {
             // The entry is stored with "|" between its values. A table name without "dbo." gets
             // it in front, and the rows below show that a name that has it is left alone and that
             // a missing ">" is added at the end.
             d.ListaConexion = QStringList{u"dbo.ARTICULO>Articulo|Empresa"_s};
         }},
        {"Conexion=dbo.CLIENTE.Fiscal>Cliente", true,
         [](DisenoPagina &d) { d.ListaConexion = QStringList{u"dbo.CLIENTE.Fiscal>Cliente"_s}; }},
        {"Conexion=PROVEEDOR", true,
         [](DisenoPagina &d) { d.ListaConexion = QStringList{u"dbo.PROVEEDOR>"_s}; }},
        {"Conexion=", true, [](DisenoPagina &) {}},
        {"GrupoAnalisis01=Familia;Subfamilia", true,
         [](DisenoPagina &d) {
             // The key goes in front of the values, separated by ";", so the entry still tells
             // which group it came from.
             d.ListaGruposAnalisis = QStringList{u"GrupoAnalisis01;Familia|Subfamilia"_s};
         }},
        {"Directiva=TicketBAI", true, [](DisenoPagina &) {}},
        // Not layout keys: nothing changes.
        {"GrupoAnalisis00=Familia", false, [](DisenoPagina &) {}},
        {"GrupoAnalisis1=Familia", false, [](DisenoPagina &) {}},
        {"GrupoAnalisisAB=Familia", false, [](DisenoPagina &) {}},
        {"margenes=5;5", false, [](DisenoPagina &) {}},
        {" Margenes=5;5", false, [](DisenoPagina &) {}},
        {"Text=10;10;0;Hola", false, [](DisenoPagina &) {}},
        {"[SISTEMA]", false, [](DisenoPagina &) {}},
        {"//Formato del Cuerpo", false, [](DisenoPagina &) {}},
    };
    // Joins the compared fields into one string, so a single check covers the row and a failure
    // prints both layouts in full. A new layout field has to be added here, or a change to it goes
    // unnoticed.
    const auto comoTexto = [](const DisenoPagina &d) {
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 [%9] %10 %11 %12 %13 [%14] [%15] [%16]")
            .arg(d.MargenX)
            .arg(d.MargenY)
            .arg(d.CompresionX)
            .arg(d.CompresionY)
            .arg(d.NumColumnasX)
            .arg(d.NumColumnasY)
            .arg(d.MedidasX)
            .arg(d.MedidasY)
            .arg(d.PrimeraEtiqueta)
            .arg(d.AlturaLinea)
            .arg(d.InicioLineas)
            .arg(d.FinLineas)
            .arg(d.FinLineasContinuo)
            .arg(d.DriverAlternativo, d.ListaConexion.join(u','), d.ListaGruposAnalisis.join(u','))
            .toStdString();
    };
    for (const auto &c : casos) {
        // Both layouts start from the same defaults, so a field that the row does not mention must
        // keep its default as well.
        DisenoPagina diseno;
        DisenoPagina esperado;
        c.esperado(esperado);
        EXPECT_EQ(AplicarOpcionDiseno(LeerInstruccion(texto(c.linea), QChar(255)), diseno),
                  c.esOpcion)
            << c.linea;
        EXPECT_EQ(comoTexto(diseno), comoTexto(esperado)) << c.linea;
    }
}

TEST(InstruccionesImpreso, EsGrupoAnalisis)
{
    EXPECT_TRUE(EsGrupoAnalisis(u"GrupoAnalisis01"_s));
    EXPECT_TRUE(EsGrupoAnalisis(u"GrupoAnalisis99"_s));
    // The prefix must be followed by exactly two characters that read as a number other than zero,
    // so "-1" passes while "00", "X1" and the three digits of "100" do not.
    EXPECT_TRUE(EsGrupoAnalisis(u"GrupoAnalisis-1"_s));
    EXPECT_FALSE(EsGrupoAnalisis(u"GrupoAnalisis00"_s));
    EXPECT_FALSE(EsGrupoAnalisis(u"GrupoAnalisis"_s));
    EXPECT_FALSE(EsGrupoAnalisis(u"GrupoAnalisis100"_s));
    EXPECT_FALSE(EsGrupoAnalisis(u"grupoanalisis01"_s));
    EXPECT_FALSE(EsGrupoAnalisis(u"GrupoAnalisisX1"_s));
}

TEST(InstruccionesImpreso, ValorOpcionSistema)
{
    const QStringList sistema = lineas({"[SISTEMA]", "Margenes=5;5", "Directiva=TicketBAI;Bizkaia",
                                        "Modelo=A=B", "Directiva=Otra", "Vacia="});
    // The first of two equal keys wins. The value comes back whole, with its ";" unchanged, unlike
    // in LeerInstruccion.
    EXPECT_EQ(ValorOpcionSistema(sistema, u"Directiva"_s), u"TicketBAI;Bizkaia"_s);
    // Only the first "=" separates key from value here; LeerInstruccion would stop at the second
    // and give "A".
    EXPECT_EQ(ValorOpcionSistema(sistema, u"Modelo"_s), u"A=B"_s);
    EXPECT_EQ(ValorOpcionSistema(sistema, u"Vacia"_s), QString());
    EXPECT_EQ(ValorOpcionSistema(sistema, u"directiva"_s), QString());
    // The line exists but has no "=", so it holds no value. An absent key, an empty value and a
    // key in other case give the same empty result.
    EXPECT_EQ(ValorOpcionSistema(sistema, u"[SISTEMA]"_s), QString());
    EXPECT_EQ(ValorOpcionSistema(sistema, u"Falta"_s), QString());
}

TEST(InstruccionesImpreso, ReiniciarDisenoConservaElAreaDeLineas)
{
    DisenoPagina diseno;
    diseno.PaginaWidth = 100;
    diseno.PaginaHeight = 50;
    diseno.MargenX = diseno.MargenY = 3;
    diseno.CompresionX = diseno.CompresionY = 0.5;
    diseno.NumColumnasX = 3;
    diseno.NumColumnasY = 8;
    diseno.MedidasX = diseno.MedidasY = 70;
    diseno.PrimeraEtiqueta = u"5"_s;
    diseno.AlturaLinea = 5;
    diseno.InicioLineas = 100;
    diseno.FinLineas = 250;
    diseno.FinLineasContinuo = 260;
    diseno.DriverAlternativo = u"a>b"_s;
    diseno.ListaConexion = QStringList{u"dbo.A>B"_s};
    diseno.ListaGruposAnalisis = QStringList{u"GrupoAnalisis01;x"_s};
    diseno.Directiva = u"TicketBAI"_s;

    // The engine stores the line area found with the body text before it calls this, so a reset
    // that cleared the area would lose it.
    ReiniciarDiseno(diseno);
    const DisenoPagina nuevo;
    EXPECT_EQ(diseno.MargenX, nuevo.MargenX);
    EXPECT_EQ(diseno.MargenY, nuevo.MargenY);
    EXPECT_EQ(diseno.CompresionX, 1);
    EXPECT_EQ(diseno.CompresionY, 1);
    EXPECT_EQ(diseno.NumColumnasX, 1);
    EXPECT_EQ(diseno.NumColumnasY, 1);
    EXPECT_EQ(diseno.MedidasX, 0);
    EXPECT_EQ(diseno.MedidasY, 0);
    EXPECT_TRUE(diseno.PrimeraEtiqueta.isEmpty());
    EXPECT_EQ(diseno.AlturaLinea, 0);
    EXPECT_TRUE(diseno.DriverAlternativo.isEmpty());
    EXPECT_TRUE(diseno.ListaConexion.isEmpty());
    EXPECT_TRUE(diseno.ListaGruposAnalisis.isEmpty());
    EXPECT_TRUE(diseno.Directiva.isEmpty());
    // Kept: the page size and the line area of the previous format.
    EXPECT_EQ(diseno.PaginaWidth, 100);
    EXPECT_EQ(diseno.PaginaHeight, 50);
    EXPECT_EQ(diseno.InicioLineas, 100);
    EXPECT_EQ(diseno.FinLineas, 250);
    EXPECT_EQ(diseno.FinLineasContinuo, 260);
}

TEST(InstruccionesImpreso, ValoresDerivados)
{
    // Lines per page are (fin - inicio) / altura, cut to a whole number: 152 / 5 gives 30. An end
    // of 9999 means no limit and passes through whatever the height, and a height of 0 gives 0
    // instead of dividing. Results too large for an int are capped: 0 - (-2147483648) gives
    // 2147483647. Labels per sheet stop one lower, at 2147483646, so that the counter, which is
    // one more, still fits.
    const struct
    {
        int altura, inicio, fin, finContinuo, columnas, filas;
        int lineasMax, lineasMaxContinuo, impresosPorHoja;
    } casos[] = {
        {5, 100, 250, 9999, 1, 1, 30, 9999, 1},
        {5, 100, 252, 260, 1, 1, 30, 32, 1},
        {5, 100, 9999, 9999, 1, 1, 9999, 9999, 1},
        {0, 100, 250, 260, 1, 1, 0, 0, 1},
        {0, 100, 9999, 9999, 1, 1, 9999, 9999, 1},
        {5, 250, 100, 9999, 3, 8, -30, 9999, 24},
        {1, -2147483647 - 1, 0, 9999, 1, 1, 2147483647, 9999, 1},
        {1, 0, 0, 9999, 100000, 100000, 0, 9999, 2147483646},
    };
    for (const auto &c : casos) {
        DisenoPagina diseno;
        EstadoPosicion estado;
        diseno.AlturaLinea = c.altura;
        diseno.InicioLineas = c.inicio;
        diseno.FinLineas = c.fin;
        diseno.FinLineasContinuo = c.finContinuo;
        diseno.NumColumnasX = c.columnas;
        diseno.NumColumnasY = c.filas;
        CalcularDerivados(diseno, estado);
        EXPECT_EQ(diseno.NumeroLineasMax, c.lineasMax) << c.altura << " " << c.fin;
        EXPECT_EQ(diseno.NumeroLineasMaxContinuo, c.lineasMaxContinuo) << c.finContinuo;
        EXPECT_EQ(diseno.NumeroImpresosPorHoja, c.impresosPorHoja) << c.columnas;
        // One more than the sheet holds means that the sheet counts as full, so the first document
        // starts a new page.
        EXPECT_EQ(estado.ContadorImpresosPorHoja, c.impresosPorHoja + 1);
    }
}

TEST(InstruccionesImpreso, CargaDeDosFormatosSeguidos)
{
    // A label format, then an invoice format that does not set its line area: it goes on with
    // the previous one's, and with its own reset layout.
    const FormatoSeparado etiquetas = SepararInstrucciones(
        u"[SISTEMA]\r\nMargenes=2,5;4\r\nFormatoEtiqueta=3;8;70;37;\r\nCompresion=0,5;0,5\r\n"
        "AlturaLinea=4\r\nInicioLineas=20\r\nFinLineas=30\r\nText=1;1;0;en sistema\r\n"
        "[CABECERA]\r\nCamp=5;5;60;Descripcion\r\n"_s,
        QString(), 210);
    DisenoPagina diseno;
    cargarDiseno(etiquetas, diseno);
    EXPECT_DOUBLE_EQ(diseno.MargenX, 2.5);
    EXPECT_DOUBLE_EQ(diseno.MargenY, 4);
    EXPECT_DOUBLE_EQ(diseno.CompresionX, 0.5);
    EXPECT_EQ(diseno.NumeroImpresosPorHoja, 24);
    // (30 - 20) / 4 = 2.5, cut to 2.
    EXPECT_EQ(diseno.NumeroLineasMax, 2);
    EXPECT_EQ(diseno.NumeroLineasMaxContinuo, 9999);

    const FormatoSeparado factura = SepararInstrucciones(
        u"[SISTEMA]\nAlturaLinea=5\nDirectiva=TicketBAI\n[LINEAS]\nCamp=10;0;20;Articulo\n"_s,
        QString(), 210);
    // The same layout object is used again on purpose: what the label format left in it is what
    // this step examines.
    cargarDiseno(factura, diseno);
    EXPECT_EQ(diseno.MargenX, 0);
    EXPECT_EQ(diseno.CompresionX, 1);
    EXPECT_EQ(diseno.NumeroImpresosPorHoja, 1);
    EXPECT_EQ(diseno.InicioLineas, 20);
    EXPECT_EQ(diseno.FinLineas, 30);
    // The height is the new format's and the area the old one's: (30 - 20) / 5 = 2.
    EXPECT_EQ(diseno.NumeroLineasMax, 2);
    EXPECT_EQ(diseno.Directiva, u"TicketBAI"_s);

    // With a body text the system section's line area is read at once: 0 for what it lacks.
    const FormatoSeparado provisional = SepararInstrucciones(
        u"[SISTEMA]\nAlturaLinea=5\nInicioLineas=100\n[LINEAS]\n"_s, u"PROVISIONAL"_s, 210);
    cargarDiseno(provisional, diseno);
    EXPECT_EQ(diseno.InicioLineas, 100);
    // The pair read with the body text replaces both ends of the area, so the 30 left by the label
    // format does not survive, and the line count becomes (0 - 100) / 5 = -20.
    EXPECT_EQ(diseno.FinLineas, 0);
    EXPECT_EQ(diseno.NumeroLineasMax, -20);
    EXPECT_TRUE(diseno.Directiva.isEmpty());
}
