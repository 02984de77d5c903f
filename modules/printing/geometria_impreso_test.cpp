// Where an element of a print format lands: page positions with margins, line slots, footers and
// label cells, their pixels on the printer and on the page image, the checks that keep a layout
// from dividing by zero, and the rounding.
#include "geometria_impreso.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace geometria_impreso_test {

// An A4 page with no margins, compression or labels.
DisenoPagina PaginaA4()
{
    DisenoPagina d;
    d.PaginaWidth = 210;
    d.PaginaHeight = 297;
    return d;
}

TEST(GeometriaImpreso, PosicionXSumaElMargenYLaColumnaDeLaEtiqueta)
{
    struct Caso
    {
        const char *nombre;
        double margen, compresion;
        int columnas, filas;
        double medidaX;
        int etiqueta;
        long double x, esperado;
    } casos[] = {
        {"página simple", 5, 1, 1, 1, 0, 1, 10, 15},
        // The margin is divided by the compression, the element position is not.
        {"compresión 0,5", 10, 0.5, 1, 1, 0, 1, 100, 120},
        // Three labels per row: label 4 is in the first column, label 3 in the third.
        {"etiqueta 4 de 3 por fila", 0, 1, 3, 2, 70, 4, 5, 5},
        {"etiqueta 3 de 3 por fila", 0, 1, 3, 2, 70, 3, 5, 145},
        {"etiqueta 2 con compresión", 4, 0.5, 3, 2, 70, 2, 1, 1 + 8 + 140},
        // A single row of labels moves across the row as well.
        {"una fila de etiquetas", 0, 1, 4, 1, 50, 3, 0, 100},
    };
    for (const Caso &c : casos) {
        DisenoPagina d = PaginaA4();
        d.MargenX = c.margen;
        d.CompresionX = c.compresion;
        d.NumColumnasX = c.columnas;
        d.NumColumnasY = c.filas;
        d.MedidasX = c.medidaX;
        EstadoPosicion e;
        e.ContadorImpresosPorHoja = c.etiqueta;
        EXPECT_DOUBLE_EQ(double(PosicionX(d, e, c.x)), double(c.esperado)) << c.nombre;
    }
}

TEST(GeometriaImpreso, PosicionYPorSeccionYFilaDeEtiqueta)
{
    struct Caso
    {
        const char *nombre;
        bool lineas, pie, texto;
        int finLineas, posYTexto;
        int columnas, filas, etiqueta;
        long double y, esperado;
    } casos[] = {
        // Margin 7, lines from 100 every 5, current line 3: the line slot starts at 110.
        {"cabecera", false, false, false, 250, 0, 1, 1, 1, 20, 27},
        {"línea 3", true, false, false, 250, 0, 1, 1, 1, 0, 117},
        {"línea 3 en modo texto", true, false, true, 9999, 40, 1, 1, 1, 2, 119},
        {"pie con fin de líneas", false, true, false, 250, 40, 1, 1, 1, 3, 10},
        {"pie sin fin, gráfico", false, true, false, 9999, 40, 1, 1, 1, 3, 120},
        {"pie sin fin, texto", false, true, true, 9999, 40, 1, 1, 1, 3, 50},
        {"pie con fin, texto", false, true, true, 250, 40, 1, 1, 1, 3, 10},
        // Labels fill a row of three before the next: label 4 is on the second row, label 3 on
        // the first; a single column of labels moves down a row per label.
        {"etiqueta 4 de 3 por fila", false, false, false, 250, 0, 3, 2, 4, 0, 47},
        {"etiqueta 3 de 3 por fila", false, false, false, 250, 0, 3, 2, 3, 0, 7},
        {"etiqueta 3 en columna", false, false, false, 250, 0, 1, 4, 3, 0, 87},
        {"línea 3 de la etiqueta 5", true, false, false, 250, 0, 2, 3, 5, 1, 118 + 80},
    };
    for (const Caso &c : casos) {
        DisenoPagina d = PaginaA4();
        d.MargenY = 7;
        d.InicioLineas = 100;
        d.AlturaLinea = 5;
        d.FinLineas = c.finLineas;
        d.NumColumnasX = c.columnas;
        d.NumColumnasY = c.filas;
        d.MedidasY = 40;
        EstadoPosicion e;
        e.EstaProcesandoLineas = c.lineas;
        e.EstaProcesandoPie = c.pie;
        e.EsModoTexto = c.texto;
        e.NumeroLinea = 3;
        e.PosYModoTexto = c.posYTexto;
        e.ContadorImpresosPorHoja = c.etiqueta;
        EXPECT_DOUBLE_EQ(double(PosicionY(d, e, c.y)), double(c.esperado)) << c.nombre;
    }
}

TEST(GeometriaImpreso, LaCompresionEscalaLosElementosYNoLosMargenesNiLasEtiquetas)
{
    // One pixel per millimetre on both outputs, so a pixel reads as the millimetre on the sheet.
    DisenoPagina d = PaginaA4();
    d.MargenX = 10;
    d.MargenY = 6;
    d.CompresionX = 0.5;
    d.CompresionY = 0.25;
    d.NumColumnasX = 2;
    d.NumColumnasY = 2;
    d.MedidasX = 100;
    d.MedidasY = 140;
    EstadoPosicion e;
    e.AnchuraPaginaImpresora = e.PantallaVisualWidth = 210;
    e.LongitudPaginaImpresora = e.PantallaVisualHeight = 297;
    e.ContadorImpresosPorHoja = 1;

    // An element at x 100 lands at 60 mm: 100 x 0,5 + 10, on the printer, the page image and in
    // the PDF (page position times the compression).
    EXPECT_EQ(ImpresoraX(d, e, PosicionX(d, e, 100)), 60);
    EXPECT_EQ(PantallaX(d, e, PosicionX(d, e, 100)), 60);
    EXPECT_DOUBLE_EQ(double(PosicionX(d, e, 100) * d.CompresionX), 60.0);
    EXPECT_EQ(ImpresoraY(d, e, PosicionY(d, e, 40)), 16);

    // The fourth label (second column, second row) keeps the cells' full size.
    e.ContadorImpresosPorHoja = 4;
    EXPECT_EQ(ImpresoraX(d, e, PosicionX(d, e, 100)), 160);
    EXPECT_EQ(PantallaY(d, e, PosicionY(d, e, 40)), 156);
}

TEST(GeometriaImpreso, PixelesDeImpresoraYDeImagenDePagina)
{
    const DisenoPagina d = PaginaA4();
    EstadoPosicion e;
    // An A4 sheet at 600 dots per inch, its page image at 150.
    e.AnchuraPaginaImpresora = 4960;
    e.LongitudPaginaImpresora = 7016;
    e.PantallaVisualWidth = 1240;
    e.PantallaVisualHeight = 1754;

    EXPECT_EQ(ImpresoraX(d, e, 105), 2480);
    EXPECT_EQ(ImpresoraY(d, e, 148.5L), 3508);
    EXPECT_EQ(PantallaX(d, e, 105), 620);
    EXPECT_EQ(PantallaY(d, e, 148.5L), 877);

    // Text mode: x counts columns of 2,54 mm; y is a line on the printer, and a line of
    // 25,4 / 6 mm on the page image.
    e.EsModoTexto = true;
    EXPECT_EQ(ImpresoraX(d, e, 10), 600); // 599,92
    EXPECT_EQ(PantallaX(d, e, 10), 150);  // 149,98
    EXPECT_EQ(ImpresoraY(d, e, 12), 12);
    EXPECT_EQ(ImpresoraY(d, e, 12.5L), 12);
    EXPECT_EQ(ImpresoraY(d, e, 13.5L), 14);
    EXPECT_EQ(PantallaY(d, e, 6), 150);   // 150,006
    EXPECT_EQ(PantallaY(d, e, 66), 1650); // 11 inches of 6 lines
}

TEST(GeometriaImpreso, RedondeaAlMasCercanoYLasMitadesAlPar)
{
    struct Caso
    {
        long double valor;
        int esperado;
    } casos[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {2.4999L, 2},
        {2.5001L, 3},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {-2.6L, -3},
        {7, 7},
        {-7, -7},
        {1e30L, std::numeric_limits<int>::max()},
        {-1e30L, std::numeric_limits<int>::min()},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(RedondearPar(c.valor), c.esperado) << double(c.valor);
    }

    // The same rounding reaches the pixels: one pixel per millimetre.
    DisenoPagina d = PaginaA4();
    EstadoPosicion e;
    e.PantallaVisualWidth = 210;
    EXPECT_EQ(PantallaX(d, e, 2.5L), 2);
    EXPECT_EQ(PantallaX(d, e, 3.5L), 4);
}

TEST(GeometriaImpreso, PaginasDeUnaTiradaPDF)
{
    struct Caso
    {
        int ancho, alto, dpi, pixelesAncho, pixelesAlto;
    } casos[] = {
        {210, 297, 150, 1240, 1754}, // A4, the resolution when the parameter is 0
        {210, 297, 300, 2480, 3508}, {148, 210, 150, 874, 1240}, // A5
        {100, 50, 203, 799, 400}, // a label at a label printer's resolution
        {0, 0, 150, 0, 0},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(MilimetrosAPixelesX(c.ancho, c.dpi), c.pixelesAncho) << c.ancho << " mm";
        EXPECT_EQ(MilimetrosAPixelesY(c.alto, c.dpi), c.pixelesAlto) << c.alto << " mm";
    }
}

TEST(GeometriaImpreso, ComprobarGeometriaRechazaLosDivisoresNulos)
{
    struct Caso
    {
        const char *nombre;
        void (*cambiar)(DisenoPagina &);
        bool tieneLineas;
        const char *mensaje; // part of the message, or nullptr when the layout is fine
    } casos[] = {
        {"correcta", [](DisenoPagina &) {}, true, nullptr},
        {"anchura 0", [](DisenoPagina &d) { d.PaginaWidth = 0; }, false,
         "tamaño de página (0 x 297"},
        {"altura negativa", [](DisenoPagina &d) { d.PaginaHeight = -1; }, false,
         "tamaño de página (210 x -1"},
        {"compresión x 0", [](DisenoPagina &d) { d.CompresionX = 0; }, false,
         "compresión no puede ser 0 (Compresion=0;1)"},
        {"compresión y 0", [](DisenoPagina &d) { d.CompresionY = 0; }, false,
         "compresión no puede ser 0 (Compresion=1;0)"},
        {"sin columnas", [](DisenoPagina &d) { d.NumColumnasX = 0; }, false,
         "al menos una columna y una fila (FormatoEtiqueta=0;1)"},
        {"filas negativas", [](DisenoPagina &d) { d.NumColumnasY = -2; }, false,
         "(FormatoEtiqueta=1;-2)"},
        {"altura de línea 0", [](DisenoPagina &d) { d.AlturaLinea = 0; }, true,
         "altura de línea debe ser mayor que 0 en un formato con líneas (AlturaLinea=0)"},
        {"altura de línea negativa", [](DisenoPagina &d) { d.AlturaLinea = -5; }, true,
         "(AlturaLinea=-5)"},
        // Endless paper needs no line height to count the slots, and a format without lines
        // never uses it.
        {"altura 0 sin fin de líneas",
         [](DisenoPagina &d) {
             d.AlturaLinea = 0;
             d.FinLineas = 9999;
         },
         true, nullptr},
        {"altura 0 sin líneas", [](DisenoPagina &d) { d.AlturaLinea = 0; }, false, nullptr},
    };
    for (const Caso &c : casos) {
        DisenoPagina d = PaginaA4();
        d.AlturaLinea = 5;
        d.InicioLineas = 100;
        d.FinLineas = 250;
        c.cambiar(d);
        const QString mensaje = ComprobarGeometria(d, c.tieneLineas);
        if (c.mensaje == nullptr) {
            EXPECT_TRUE(mensaje.isEmpty()) << c.nombre << ": " << mensaje.toStdString();
        } else {
            EXPECT_TRUE(mensaje.startsWith(
                QStringLiteral("El formato de impresión no se puede imprimir: ")))
                << c.nombre << ": " << mensaje.toStdString();
            EXPECT_TRUE(mensaje.contains(QString::fromUtf8(c.mensaje)))
                << c.nombre << ": " << mensaje.toStdString();
        }
    }

    // Every fault is named in the one message.
    DisenoPagina d = PaginaA4();
    d.PaginaWidth = 0;
    d.CompresionY = 0;
    EXPECT_EQ(ComprobarGeometria(d, false),
              QStringLiteral("El formato de impresión no se puede imprimir: el tamaño de página "
                             "(0 x 297 mm) debe tener anchura y altura mayores que 0; la "
                             "compresión no puede ser 0 (Compresion=1;0)."));
    d.CompresionX = 0.5;
    d.CompresionY = 1;
    d.PaginaWidth = 210;
    EXPECT_EQ(ComprobarGeometria(d, false), QString());
}

TEST(GeometriaImpreso, UnaGeometriaRechazadaNoDivideEntreCero)
{
    // Every divisor at 0 at once: the results are finite, whatever they mean, and nothing
    // faults (an integer division or modulo by zero would end the process).
    DisenoPagina d;
    d.PaginaWidth = 0;
    d.PaginaHeight = 0;
    d.CompresionX = 0;
    d.CompresionY = 0;
    d.NumColumnasX = 0;
    d.NumColumnasY = 3;
    d.MargenX = 10;
    d.MedidasX = 50;
    d.MedidasY = 50;
    ASSERT_FALSE(ComprobarGeometria(d, true).isEmpty());
    for (const bool texto : {false, true}) {
        EstadoPosicion e;
        e.EsModoTexto = texto;
        e.ContadorImpresosPorHoja = 5;
        e.AnchuraPaginaImpresora = e.LongitudPaginaImpresora = 1000;
        e.PantallaVisualWidth = e.PantallaVisualHeight = 1000;
        EXPECT_TRUE(std::isfinite(PosicionX(d, e, 20)));
        EXPECT_TRUE(std::isfinite(PosicionY(d, e, 20)));
        EXPECT_EQ(ImpresoraX(d, e, PosicionX(d, e, 20)), 0);
        EXPECT_EQ(PantallaX(d, e, PosicionX(d, e, 20)), 0);
        EXPECT_EQ(PantallaY(d, e, PosicionY(d, e, 20)), 0);
        EXPECT_EQ(ImpresoraY(d, e, 20), texto ? 20 : 0);
    }
    // Negative label columns are refused as well and still compute.
    d.NumColumnasX = -2;
    EstadoPosicion e;
    e.ContadorImpresosPorHoja = 5;
    EXPECT_TRUE(std::isfinite(PosicionX(d, e, 0)));
    EXPECT_TRUE(std::isfinite(PosicionY(d, e, 0)));
}

} // namespace geometria_impreso_test
