#pragma once

#include "common/colores_fuentes.h"

#include <QPalette>
#include <QString>
#include <QStringList>

class ArchivoPerfil;

// The themed look. Two layers, both files of the styles folder (CarpetaEstilos):
//
// A visual style, "<look>.vsf": the colours with which Qt paints every window. Its text is a
// profile file (read with ArchivoPerfil):
//   [Estilo]    Descripcion=free text
//   [Paleta]    Ventana, TextoVentana, Base, BaseAlterna, Texto, Boton, TextoBoton, Resaltado,
//               TextoResaltado, FondoAyuda, TextoAyuda, Enlace, TextoDeshabilitado: the palette
//               roles Window, WindowText, Base, AlternateBase, Text, Button, ButtonText,
//               Highlight, HighlightedText, ToolTipBase, ToolTipText, Link, and the text of
//               disabled controls
//   [Colores]   SoloLectura (background of read-only controls), FijoSoloLectura (fixed cells of
//               read-only grids)
// Colours are written "#RRGGBB". A key that is missing keeps the built-in default's colour; a
// file without [Paleta] or with a colour that is not one is broken. The style becomes the
// application's palette and a small style sheet (HojaEstiloDe).
//
// The theme layer, "ThemesConfig.ini": per look "[THEME_<look>]" (and "[THEME_Default]") with
// IconSet (the icon sheet "<IconSet>.png"), SectionColorSet (the section of its colour set),
// ThemeFeatures and ThemeHintText; colour sets of lines "clRed=$00BBGGRR" (or a Spanish colour
// name); "[BUTTON_ICONS]" of lines "pbGrabar=x,y" (the 16 x 16 icon at x, y of the sheet);
// "[MENUBUTTONS]" of lines "button=menu item,menu item,...".

// The side of an icon of the icon sheet, in pixels.
inline constexpr int kTamanoIcono = 16;

struct EstiloVisual
{
    QString Nombre; // the look; empty for the built-in default
    QPalette Paleta;
    ValorColor SoloLectura = 0;
    ValorColor FijoSoloLectura = 0;
};

// The built-in light style: the look when no style file can be used.
EstiloVisual EstiloVisualPorDefecto();
// The style of a ".vsf" file, named by the file's name up to its first ".". Throws plat::Error
// with a Spanish message naming the file when it cannot be read or is broken.
EstiloVisual LeerEstiloVisual(const QString &Archivo);
// The Qt style sheet that goes with the style's palette: tooltips, and read-only edits in the
// read-only colour.
QString HojaEstiloDe(const EstiloVisual &Estilo);

// What ThemesConfig.ini gives one look (the services form keeps it in its Theme... fields).
struct ConfiguracionTema
{
    QString IconSet;
    QString SectionColorSet;
    QString ThemeFeatures;
    QString ThemeHintText;
    QStringList ThemeColorSet;
    QStringList ThemeIconsList;
    QStringList ThemeMenuIconsList;
    // Lines that could not be used (a colour that is not one), as Spanish texts.
    QStringList Defectos;
};

// The built-in theme layer: the default colour set, no icons, no features.
ConfiguracionTema ConfiguracionTemaPorDefecto();
// The theme layer of the look Estilo in ThemesConfig.ini. The look's own section gives IconSet;
// when it has none, "[THEME_Default]" is read instead from then on, and the same for
// SectionColorSet; ThemeFeatures and ThemeHintText come from the section in hand.
ConfiguracionTema LeerConfiguracionTema(const ArchivoPerfil &Archivo, const QString &Estilo);

// The folder of the styles and the theme files, ending with "/": "structure/Styles/" of the
// program's folder.
QString CarpetaEstilos();
