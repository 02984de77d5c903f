#pragma once

#include <QString>
#include <QtGlobal>

class QColor;
class QPalette;

// Colours and font styles by name, as print formats, grid layouts, themes and line styles store
// them: Spanish names ("Rojo Oscuro"), the framework's identifiers ("clMaroon", "fsBold"),
// numbers and hexadecimal texts.

// A colour as stored: red in the lowest byte, then green, then blue (0x00BBGGRR). A negative
// value stands for a system colour, 0x80000000 plus the number of the element of the look
// (5 window background, 8 window text, 15 button face, ...).
using ValorColor = qint32;

// The system colours the framework names most: window background, window text, button face,
// tooltip background and scroll bar.
inline constexpr ValorColor clWindow = ValorColor(0x80000005);
inline constexpr ValorColor clWindowText = ValorColor(0x80000008);
inline constexpr ValorColor clBtnFace = ValorColor(0x8000000F);
inline constexpr ValorColor clInfoBk = ValorColor(0x80000018);
inline constexpr ValorColor clScrollBar = ValorColor(0x80000000);

// The Spanish name of a colour of the table ("Negro", "Rojo Oscuro", ..., "Gris Medio"); any
// other value as its decimal number (negative for a system colour).
QString NombreColor(ValorColor Color);
// The colour of a Spanish name or an identifier ("Rojo", "clRed"), compared exactly; 0 (black)
// for any other text.
ValorColor ColorDeNombre(const QString &Nombre);
// ColorDeNombre, and when that gives 0, Nombre read as an integer (decimal, or hexadecimal after
// "$"); 0 when it is none.
ValorColor ColorDeNombreONumero(const QString &Nombre);
// "$" and eight hexadecimal digits (two ignored, then blue, green, red), or else a Spanish
// colour name by ColorDeNombre. plat::ConversionError for a "$" text of any other form.
ValorColor ColorDeNombreOHex(const QString &Texto);
// The identifier of a standard colour ("clBlack" ... "clMedGray"); empty for any other value.
QString NombreColorVCL(ValorColor Color);
// Red, green and blue as six upper-case hexadecimal digits, as HTML writes a colour after "#";
// a system colour is first resolved to the colour it shows with the program's look.
QString ColorAHex(ValorColor Color);
// The colour a system colour shows with the program's look (the application's palette; the
// classic defaults while there is no application); any other colour as it is.
ValorColor ColorSistemaResuelto(ValorColor Color);
// The colour a system colour shows with Paleta (the classic default for an element the palette
// has no colour for); any other colour as it is.
ValorColor ColorSistemaEnPaleta(ValorColor Color, const QPalette &Paleta);
// A colour as Qt paints it (a system colour resolved with the program's look), and back (the
// alpha channel is dropped).
QColor AColorQt(ValorColor Color);
ValorColor DeColorQt(const QColor &Color);

// The font styles, numbered as stored sets number them, and "no style".
enum class EstiloFuente : quint8 {
    fsBold = 0,
    fsItalic = 1,
    fsUnderline = 2,
    fsStrikeout = 3,
    Ninguno = 255
};
// A set of font styles: bit n holds the style numbered n.
using EstilosFuente = quint8;
constexpr EstilosFuente ConjuntoEstilos(EstiloFuente Estilo)
{
    return Estilo == EstiloFuente::Ninguno ? 0 : EstilosFuente(1u << quint8(Estilo));
}

// "fsBold", "fsItalic", "fsUnderline" or "fsStrikeout" when the set holds exactly that one
// style; the empty text for any other set.
QString NombreEstiloFuente(EstilosFuente Estilos);
// The style of an identifier or a Spanish name ("fsBold" or "Negrita", "fsItalic" or "Italica",
// "fsUnderline" or "Subrayado", "fsStrikeout" or "Tachado"); Ninguno for any other text.
EstiloFuente EstiloFuenteDeNombre(const QString &Nombre);
