#include "common/valores_servicios.h"
#include "escala_pantalla.h"

#include <gtest/gtest.h>

// Pixel values at two screen scales, in and out of the themed mode, and values measured at the
// screen's own DPI brought back to 96.
TEST(EscalaPantalla, ScaleValueYUnscaleValue)
{
    struct Caso
    {
        const char *modos;
        int dpiEscala, dpiBase, dpiAplicado;
        int valor;
        const char *modo;
        int escalado;
        int desescalado; // UnscaleValue(escalado)
    } casos[] = {
        // Themed, 120 over 96: 27.5 goes up; the reverse comes back.
        {"ADO,evo,Vavo", 120, 96, 96, 22, "", 28, 22},
        {"ADO,evo,Vavo", 120, 96, 96, 100, "", 125, 100},
        {"ADO,evo,Vavo", 120, 96, 96, -22, "", -28, -22}, // halves away from zero
        // Themed, 144 over 96.
        {"ADO,evo,Vavo", 144, 96, 96, 22, "", 33, 22},
        {"ADO,evo,Vavo", 144, 96, 96, 8, "", 12, 8},
        // Themed at one scale: unchanged.
        {"ADO,evo,Vavo", 96, 96, 96, 22, "", 22, 22},
        // The themed mode cancelled: nothing is scaled, except a value at the screen's DPI.
        {"ADO,evo", 120, 96, 144, 100, "", 100, 100},
        {"ADO,evo", 120, 96, 144, 100, "AppliedDPI", 67, 67},
        {"ADO,evo,Vavo", 144, 144, 144, 150, "AppliedDPI", 100, 100},
    };
    for (const Caso &c : casos) {
        GuardaValoresServicios guarda;
        ValoresServicios &v = Servicios();
        v.ModosAplicacion = QLatin1String(c.modos);
        v.DPIEscala = c.dpiEscala;
        v.DPIBaseEscala = c.dpiBase;
        v.DPIAplicado = c.dpiAplicado;
        const std::string caso = std::string(c.modos) + " " + std::to_string(c.dpiEscala) + "/" +
                                 std::to_string(c.dpiBase) + " " + std::to_string(c.valor) + " " +
                                 c.modo;
        EXPECT_EQ(ScaleValue(c.valor, QLatin1String(c.modo)), c.escalado) << caso;
        EXPECT_EQ(UnscaleValue(c.escalado), c.desescalado) << caso;
    }
}

// The target DPI from the magnification, the window size and the screen's width.
TEST(EscalaPantalla, CalcularEscalaPantalla)
{
    struct Caso
    {
        int dpiAplicado;
        const char *magnificacion;
        const char *dimensiones;
        int anchoPantalla;
        int dpiEscala;
    } casos[] = {
        {96, "Auto", "FullScreen", 1024, 96},
        {96, "Auto", "FullScreen", 1366, 108},
        {96, "Auto", "FullScreen", 1920, 120},
        {96, "Auto", "FullScreen", 3840, 132},
        {192, "Auto", "FullScreen", 1024, 192},
        {192, "Auto", "FullScreen", 1366, 216},
        {192, "Auto", "FullScreen", 1920, 240},
        {192, "Auto", "FullScreen", 3840, 264},
        {144, "Auto", "FullScreen", 1920, 168}, // a step is 12: 144 / 96 is 1
        {96, "Auto", "HD 1280x720", 1920, 96},
        {96, "Auto", "FHD 1920x1080", 1920, 156},
        {96, "Auto", "QHD 2560x1440", 1920, 216},
        {96, "125% (120dpi)", "FullScreen", 3840, 120},
        {144, "125% (120dpi)", "HD 1280x720", 1024, 120},
        {144, "Grande", "FullScreen", 1920, 144},
    };
    for (const Caso &c : casos) {
        GuardaValoresServicios guarda;
        Servicios().DPIAplicado = c.dpiAplicado;
        CalcularEscalaPantalla(QLatin1String(c.magnificacion), QLatin1String(c.dimensiones),
                               c.anchoPantalla);
        EXPECT_EQ(Servicios().DPIEscala, c.dpiEscala)
            << c.dpiAplicado << " " << c.magnificacion << " " << c.dimensiones << " "
            << c.anchoPantalla;
        EXPECT_EQ(Servicios().DPIBaseEscala, c.dpiAplicado);
    }
    // Outside the themed mode nothing changes.
    GuardaValoresServicios guarda;
    Servicios().ModosAplicacion = QStringLiteral("ADO,evo");
    Servicios().DPIAplicado = 144;
    CalcularEscalaPantalla(QStringLiteral("Auto"), QStringLiteral("FullScreen"), 3840);
    EXPECT_EQ(Servicios().DPIEscala, 96);
    EXPECT_EQ(Servicios().DPIBaseEscala, 96);
}
