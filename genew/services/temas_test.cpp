/*
 * Checks the style and theme readers against both the installed files and small made-up ones, then
 * the services form that uses them. The installed files are found through CarpetaEstilos, so those
 * tests need the program folder to hold them. The colour tests of the form write to the shared
 * services values and load a look before asking for a colour. Expected ValorColor numbers have red
 * in the low byte, so 0x0000FF is red.
 */
#include "services/temas.h"

#include "common/archivo_perfil.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QColor rgb(const char *texto)
{
    return QColor::fromString(QLatin1String(texto));
}

} // namespace

// The two styles the installation ships are read whole, with their own colours.
TEST(Temas, LosEstilosInstaladosSeLeen)
{
    const EstiloVisual claro = LeerEstiloVisual(CarpetaEstilos() + QStringLiteral("Varerozo.vsf"));
    EXPECT_EQ(claro.Nombre, QStringLiteral("Varerozo"));
    EXPECT_EQ(claro.Paleta.color(QPalette::Window), rgb("#F0F0F0"));
    EXPECT_EQ(claro.Paleta.color(QPalette::Base), rgb("#FFFFFF"));
    // The file writes red first and ValorColor puts it last, so the expected value goes through
    // DeColorQt as well.
    EXPECT_EQ(claro.SoloLectura, DeColorQt(rgb("#FFF8DC")));

    const EstiloVisual oscuro = LeerEstiloVisual(CarpetaEstilos() + QStringLiteral("Oscuro.vsf"));
    EXPECT_EQ(oscuro.Paleta.color(QPalette::Window), rgb("#2D2D30"));
    EXPECT_EQ(oscuro.Paleta.color(QPalette::WindowText), rgb("#E6E6E6"));
    EXPECT_EQ(oscuro.Paleta.color(QPalette::Base), rgb("#1E1E1E"));
    // The Disabled group is asked for by name because the plain color call reads the current
    // group, where Text has its normal colour.
    EXPECT_EQ(oscuro.Paleta.color(QPalette::Disabled, QPalette::Text), rgb("#7A7A7A"));
    EXPECT_EQ(oscuro.SoloLectura, DeColorQt(rgb("#3A3526")));
    // Lower case on purpose: the sheet's colours come from QColor::name, which writes its hex
    // digits that way.
    EXPECT_TRUE(HojaEstiloDe(oscuro).contains(QLatin1String("#3a3526")));

    const ArchivoPerfil config =
        ArchivoPerfil::Leer(CarpetaEstilos() + QStringLiteral("ThemesConfig.ini"));
    // Stops the test here, since the checks below mean nothing without the file.
    ASSERT_TRUE(config.Existia());
    const ConfiguracionTema tema = LeerConfiguracionTema(config, QStringLiteral("Oscuro"));
    EXPECT_EQ(tema.SectionColorSet, QStringLiteral("THEME_DARKCOLORSET"));
    EXPECT_TRUE(tema.ThemeFeatures.contains(QLatin1String("FontName=Liberation Sans")));
    EXPECT_TRUE(tema.Defectos.isEmpty()) << tema.Defectos.join(u'\n').toStdString();
    // Together with the empty Defectos this shows that all 18 lines of the dark set hold readable
    // colours; adding a colour to the set means changing the number.
    EXPECT_EQ(tema.ThemeColorSet.size(), 18);
}

// A broken style is refused with a message that names it.
TEST(Temas, UnEstiloRotoSeRechaza)
{
    QTemporaryDir carpeta;
    // Each case pairs a file's content with a text its error must contain: the section, the key or
    // the file name. The last one passes its length, 9 characters plus 3 NULs, because the array
    // would otherwise end at the first NUL.
    const std::pair<QByteArray, const char *> casos[] = {
        {"[Estilo]\nDescripcion=Sin paleta\n", "[Paleta]"},
        {"[Paleta]\nVentana=verde\n", "Ventana"},
        {"[Paleta]\nBase=#12345\n", "Base"},
        {QByteArray("[Paleta]\n\0\0\0", 12), "Roto.vsf"},
    };
    for (const auto &[contenido, mensaje] : casos) {
        const QString ruta = carpeta.filePath(QStringLiteral("Roto.vsf"));
        QFile archivo(ruta);
        // WriteOnly truncates, so each case replaces the content of the one before under the same
        // name.
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(contenido);
        // Closing flushes the buffered bytes, which the reader needs because it opens the file by
        // its path.
        archivo.close();
        try {
            LeerEstiloVisual(ruta);
            // Reached only when nothing was thrown; it records the failure and lets the other
            // cases run.
            ADD_FAILURE() << contenido.toStdString();
        } catch (const plat::Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(mensaje))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(LeerEstiloVisual(carpeta.filePath(QStringLiteral("NoExiste.vsf"))), plat::Error);
}

// A look whose section lacks IconSet takes everything from [THEME_Default]; button icons keep
// the value of their last line and lose an empty one; menu buttons give one line per item.
TEST(Temas, ConfiguracionDeUnTema)
{
    // THEME_Azul has a colour set and features but no IconSet, so both must be ignored in favour
    // of the default section's. The repeated buttons, the "$zz" colour, the trailing comma and the
    // empty pbBorrar each exercise one rule of the reader.
    const ArchivoPerfil config = ArchivoPerfil::DeContenido(
        "[THEME_Default]\r\nIconSet=Iconos\r\nSectionColorSet=COLORES\r\nThemeFeatures=F\r\n"
        "ThemeHintText=H\r\n"
        "[THEME_Azul]\r\nSectionColorSet=OTROS\r\nThemeFeatures=propias\r\n"
        "[COLORES]\r\nclRed=$000000C0\r\nclGreen=$zz\r\nclNavy=Azul\r\n"
        "[BUTTON_ICONS]\r\npbGrabar=0,0\r\npbLedRojo=16,0\r\npbLedVerde=48,0\r\n"
        "pbLedRojo=32,0\r\npbLedVerde=\r\n"
        "[MENUBUTTONS]\r\npbGrabar=M1,M2,\r\npbBorrar=\r\npbSalir=Salir\r\n");
    const ConfiguracionTema tema = LeerConfiguracionTema(config, QStringLiteral("Azul"));
    EXPECT_EQ(tema.IconSet, QStringLiteral("Iconos"));
    EXPECT_EQ(tema.SectionColorSet, QStringLiteral("COLORES"));
    EXPECT_EQ(tema.ThemeFeatures, QStringLiteral("F"));
    EXPECT_EQ(tema.ThemeHintText, QStringLiteral("H"));
    // The readable lines keep their order and original text; "clNavy=Azul" stays a colour name and
    // is not converted.
    EXPECT_EQ(tema.ThemeColorSet,
              QStringList({QStringLiteral("clRed=$000000C0"), QStringLiteral("clNavy=Azul")}));
    EXPECT_EQ(tema.Defectos.size(), 1);
    // pbLedRojo ends with its second value, 32,0, and pbLedVerde vanishes because its last line is
    // empty.
    EXPECT_EQ(tema.ThemeIconsList,
              QStringList({QStringLiteral("pbGrabar=0,0"), QStringLiteral("pbLedRojo=32,0")}));
    EXPECT_EQ(tema.ThemeMenuIconsList,
              QStringList({QStringLiteral("M1=pbGrabar"), QStringLiteral("M2=pbGrabar"),
                           QStringLiteral("Salir=pbSalir")}));
}

TEST(Temas, OscurecerColor)
{
    // The percentage is taken off each channel: 255 less 50% is 127.5, expected as 128, or 0x80.
    EXPECT_EQ(TfGENEINIC::OscurecerColor(0x0000FF, 50), 0x000080); // 127.5 rounds to even
    EXPECT_EQ(TfGENEINIC::OscurecerColor(0x336699, 0), 0x336699);
    EXPECT_EQ(TfGENEINIC::OscurecerColor(0x336699, 100), 0);
    // A negative percentage lightens: 0x64 is 100, and 100 times 1.5 is 150, or 0x96.
    EXPECT_EQ(TfGENEINIC::OscurecerColor(0x646464, -50), 0x969696);
    // 200 times 1.5 would be 300, so each channel is held at 255 and does not spill into the next.
    EXPECT_EQ(TfGENEINIC::OscurecerColor(0xC8C8C8, -50), 0xFFFFFF);
    EXPECT_EQ(TfGENEINIC::OscurecerColor(clBtnFace, 0), 0x00000F); // the system flag goes
}

// The colours with a meaning follow the active theme's colour set; white and black the style.
TEST(Temas, GetBetterColorPorTema)
{
    // One look, whether the themed mode is cancelled, and a colour with its expected replacement.
    // White under Oscuro expects 0x1E1E1E, the Base colour the first test reads from that style.
    struct Caso
    {
        const char *aspecto;
        const char *anular;
        ValorColor color;
        ValorColor esperado;
    } casos[] = {
        {"Varerozo", "NO", 0x0000FF, 0x0000D0},       // clRed
        {"Varerozo", "NO", 0x800000, 0x800000},       // clNavy
        {"Varerozo", "NO", 0xFFFFFF, 0xFFFFFF},       // white: the style's window colour
        {"Varerozo", "NO", 0x000000, 0x000000},       // black: its text colour
        {"Oscuro", "NO", 0x0000FF, 0x6060FF},         // clRed
        {"Oscuro", "NO", 0x008000, 0x60D060},         // clGreen
        {"Oscuro", "NO", 0x800000, 0xFFA060},         // clNavy
        {"Oscuro", "NO", 0xFFFFFF, 0x1E1E1E},         // white
        {"Oscuro", "NO", 0x000000, 0xF0F0F0},         // black
        {"Oscuro", "NO", 0x123456, 0x123456},         // no name: as it is
        {"Oscuro", "NO", clWindowText, clWindowText}, // a system colour: Qt resolves it
        {"Windows", "NO", clWindowText, 0},           // a classic look: black text
        {"Oscuro", "SI", 0x0000FF, 0x0000FF},         // the themed mode cancelled
        {"Oscuro", "SI", clWindowText, 0},
    };
    for (const Caso &c : casos) {
        // Declared first in the loop body, so it is destroyed last, after the form and the
        // presenter of the same case.
        GuardaValoresServicios guarda;
        plat::ScopedScriptedPresenter presentador;
        ValoresServicios &v = Servicios();
        v.AspectoAplicacion = QLatin1String(c.aspecto);
        v.AnularModalidadCoat = QLatin1String(c.anular);
        // The modes are set by hand to agree with the cancel flag: "Vavo" is listed only when the
        // themed mode is not cancelled.
        v.ModosAplicacion = v.AnularModalidadCoat == QLatin1String("SI")
                                ? QStringLiteral("ADO,evo")
                                : QStringLiteral("ADO,evo,Vavo");
        v.MagnificacionAplicacion = QStringLiteral("100% (96dpi)");
        AmbitoGENEINIC servicios;
        // The look must be loaded after the values above are set and before a colour is asked for.
        servicios->CargarAspectoAplicacion();
        // No message may appear while loading, so a style or theme problem fails the case even if
        // the colour matches.
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();
        EXPECT_EQ(servicios->GetBetterColor(c.color), c.esperado)
            << c.aspecto << " " << c.anular << " " << std::hex << c.color;
    }
}

// The looks offered are the styles of the folder.
TEST(Temas, GetListaEstilos)
{
    AmbitoGENEINIC servicios;
    // The list ends with a line break, so the split leaves an empty last element; contains is not
    // affected by it.
    const QStringList estilos = servicios->GetListaEstilos().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(estilos.contains(QStringLiteral("Varerozo")));
    EXPECT_TRUE(estilos.contains(QStringLiteral("Oscuro")));
    EXPECT_TRUE(servicios->GetListaEstilos().endsWith(QLatin1String("\r\n")));
}
