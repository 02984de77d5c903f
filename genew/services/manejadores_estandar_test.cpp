// The page header of a listing before each page: the restrictions on the first page only, the
// memo's height by the text's length and the page's orientation, the labels moved below it.
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/manejadores_estandar.h"

#include "base/scripted_presenter.h"

#include <gtest/gtest.h>

namespace manejadores_estandar_test {

CabeceraListado cabeceraListado(const QString &memo, bool apaisado)
{
    CabeceraListado cabecera;
    cabecera.MemoRestricciones = memo;
    cabecera.AlturaDisenoBanda = 100;
    cabecera.TopsDisenoEtiquetas = {QStringLiteral("TituloNombreEmpresa=4"),
                                    QStringLiteral("TituloListado=20"),
                                    QStringLiteral("Columna1=80")};
    cabecera.Apaisado = apaisado;
    cabecera.RestriccionesPendientes = true;
    return cabecera;
}

} // namespace manejadores_estandar_test

using namespace manejadores_estandar_test;

TEST(PageHeaderBeforePrint, RestriccionesSoloEnLaPrimeraPagina)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    const QString encabezado = QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ");
    // Text lengths include the heading (38 characters).
    const struct
    {
        int caracteres; // of the restrictions as the listing gives them
        bool apaisado;
        int altura;
    } casos[] = {
        {10, false, 30},  // one line: the least height, 30
        {111, false, 30}, // 149 characters: still one line
        {112, false, 30}, // 150: two lines of 15
        {300, false, 45}, // 338: three lines
        {300, true, 30},  // 338 on a landscape page: two lines
        {500, true, 45},  // 538: three lines
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caracteres);
        CabeceraListado cabecera = cabeceraListado(QString(caso.caracteres, u'x'), caso.apaisado);
        bool imprimir = true;
        ManejadoresEstandar::PageHeaderBeforePrint(cabecera, imprimir);
        EXPECT_TRUE(imprimir);
        EXPECT_TRUE(cabecera.MemoRestricciones.startsWith(encabezado));
        EXPECT_EQ(cabecera.AlturaMemo, caso.altura);
        EXPECT_TRUE(cabecera.MemoHabilitado);
        EXPECT_EQ(cabecera.AlturaBanda, 100 + caso.altura);
        EXPECT_EQ(cabecera.TopsEtiquetas,
                  QStringList({QStringLiteral("TituloNombreEmpresa=4"),
                               QStringLiteral("TituloListado=%1").arg(20 + caso.altura),
                               QStringLiteral("Columna1=%1").arg(80 + caso.altura)}));
        EXPECT_FALSE(cabecera.RestriccionesPendientes);

        // The next page: the design again, and the heading is not repeated.
        ManejadoresEstandar::PageHeaderBeforePrint(cabecera, imprimir);
        EXPECT_FALSE(cabecera.MemoHabilitado);
        EXPECT_EQ(cabecera.AlturaBanda, 100);
        EXPECT_EQ(cabecera.TopsEtiquetas, cabecera.TopsDisenoEtiquetas);
        EXPECT_EQ(cabecera.MemoRestricciones.count(encabezado), 1);
    }

    // Without restrictions nothing moves, even on the first page.
    CabeceraListado vacia = cabeceraListado(QString(), false);
    bool imprimir = true;
    ManejadoresEstandar::PageHeaderBeforePrint(vacia, imprimir);
    EXPECT_TRUE(vacia.MemoRestricciones.isEmpty());
    EXPECT_FALSE(vacia.MemoHabilitado);
    EXPECT_EQ(vacia.AlturaBanda, 100);
    EXPECT_EQ(vacia.TopsEtiquetas, vacia.TopsDisenoEtiquetas);
    EXPECT_FALSE(vacia.RestriccionesPendientes);
}

// A report measured on a 144 DPI screen brings the memo's line back to 96 DPI (15 is 10).
TEST(PageHeaderBeforePrint, AlturaALosPuntosDeLaPantalla)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    Servicios().DPIAplicado = 144;
    CabeceraListado cabecera = cabeceraListado(QString(300, u'x'), false);
    bool imprimir = true;
    ManejadoresEstandar::PageHeaderBeforePrint(cabecera, imprimir);
    EXPECT_EQ(cabecera.AlturaMemo, 30);
    Servicios().DPIAplicado = 144;
    cabecera = cabeceraListado(QString(10, u'x'), false);
    ManejadoresEstandar::PageHeaderBeforePrint(cabecera, imprimir);
    EXPECT_EQ(cabecera.AlturaMemo, 20);
}
