#pragma once

#include "common/colores_fuentes.h"
#include "temas.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

class QObject;
class QPainter;
class QRect;

// The theme layer of the active look (tema_servicios.cpp; the files are read by temas.h): the
// icon sheet (flattened on the style's button face), the standard bitmaps, the framework's font
// and the colours of read-only controls and of panels, and the colours a control shows. The
// services form is the one holder (TfGENEINIC derives from it) and loads it at its creation
// (CargarAspectoAplicacion); the theme's colour for a colour (GetBetterColor) and the main
// window's pictures are the form's.
class TemaServicios
{
public:
    // The standard bitmaps: the program carries no bitmap resources, so they start empty and
    // only the theme's icons fill them.
    void CargarBitmapsEstandar();
    // Reads ThemesConfig.ini for the active look into the Theme... fields, loads the icon sheet
    // and gives the standard bitmaps their theme icons; only in the themed mode. A missing or
    // unreadable file leaves the built-in theme layer. The answer lists what could not be used,
    // in Spanish (empty when all was sound); a missing icon sheet only means no icons.
    QStringList CargarTema();
    // BitMap becomes the 16 x 16 icon of the sheet at the position ThemeIconsList gives
    // NombreBoton ("x,y"); it stays as it was when the list has no position for it (or the
    // sheet is empty). Opciones is not read.
    void AsignarIcono(const QString &NombreBoton, QImage &BitMap,
                      const QString &Opciones = QString());
    // Draws a small icon into a grid cell: the cell is DestRect made kTamanoIcono + 4 pixels
    // wide (its left edge at OffSet unless OffSet is -1), the icon centred in it. The icon's
    // bottom-left colour is transparent when the icon has no alpha channel of its own, so the
    // cell's background shows around it (on a canvas that is an image the box is first filled
    // with the pixel under the icon, as the cell's background).
    void DrawBitmapInCanvas(QPainter &Canvas, const QImage &Bitmap, const QRect &DestRect,
                            int OffSet);
    // The window-text colour is black for the classic looks ("Windows", "Basic", or the themed
    // mode cancelled); otherwise, in the themed mode, the active style's value of the system
    // colour Color, and Color itself outside it.
    ValorColor GetStyleSystemColor(ValorColor Color);
    // The colour a control shows: outside the themed mode its "Color" property as a number; in
    // it the style's edit colour for an edit, list colour for a list view, the tree view's own,
    // and the style's panel colour for any other control.
    ValorColor GetStyleColor(QObject *Control);
    // The style's text colour for "sfGridItemNormal" and "sfTextLabelNormal" in the themed
    // mode; DefaultColor otherwise.
    ValorColor GetStyleFontColor(const QString &StyleFont, ValorColor DefaultColor);
    // The looks offered to the user: the names of the ".vsf" files of the styles folder up to
    // their first ".", each followed by CR LF.
    QString GetListaEstilos();
    // Color darkened by Grado per cent: each of red, green and blue times 1 - Grado/100, rounded
    // half to even, within 0..255; the result is a plain colour (a system colour's flag goes).
    static ValorColor OscurecerColor(ValorColor Color, int Grado);
    // The themed mode is on and the look is a visual style (neither "Windows" nor "Basic").
    bool EstiloVisualActivo() const;
    const EstiloVisual &EstiloActivo() const { return m_estilo; }

    // The theme layer of the active look (temas.h), the icon sheet (flattened on the style's
    // button face) and the standard bitmaps.
    QImage ThemeIcons;
    QStringList ThemeIconsList;
    QStringList ThemeMenuIconsList;
    QStringList ThemeColorSet;
    QString ThemeFeatures;
    QString ThemeHintText;
    QImage BMPSeleccionado, BMPDocElectronicaON, BMPDocElectronicaOFF, BMPSemaforo,
        BMPSemaforoGNEVERDE, BMPSemaforoGNEROJO, BMPSemaforoGNEAMBAR, BMPLedVerdeON, BMPLedAmbarON,
        BMPLedRojoON, BMPContextMenuPanelControl, BMPInformacion;
    // The framework's font ("Segoe UI" 8, or the theme's "FontName="), and the colours of
    // read-only controls and of panels. In the themed mode the style paints forms and panels,
    // so the panel colours are its window colour.
    QFont FuenteAplicacion;
    ValorColor ColorSoloLectura = clInfoBk;
    ValorColor ColorFijoSoloLectura = clScrollBar;
    ValorColor ColorPanelInicio = ValorColor(0x8000001C);
    ValorColor ColorPanelFin = 16771818;
    ValorColor ColorFondoEstilo = clBtnFace;

protected:
    TemaServicios() = default;
    ~TemaServicios() = default;
    TemaServicios(const TemaServicios &) = delete;
    TemaServicios &operator=(const TemaServicios &) = delete;

    // The active visual style.
    EstiloVisual m_estilo;
};
