/*
 * Converts colours between the integer the program stores, their Spanish names and identifiers,
 * numeric text and Qt's own type, and does the same for font style names. A plain colour is
 * 0x00BBGGRR, with red in the low byte, the reverse of the usual web order. A negative value
 * stands for an element of the system's look, whose number is in the low byte; it is resolved
 * through the palette or, failing that, a table of classic defaults. The name conversions share
 * one table, which is searched from the top.
 */
#include "colores_fuentes.h"

#include "base/errors.h"
#include "base/regional.h"

#include <QGuiApplication>
#include <QPalette>

#include <initializer_list>

namespace colores_fuentes {

// One named colour. The names must stay plain ASCII: they are written out as UTF-8 but compared as
// Latin-1, so an accented name would not be recognised when read back.
struct ColoresEntrada
{
    ValorColor color;
    const char *nombre;                        // the Spanish name NombreColor gives
    const char *identificador;                 // the identifier NombreColorVCL gives
    std::initializer_list<const char *> otros; // further names ColorDeNombre accepts
};

// The first match wins in both directions, so a new row needs a value and names that no earlier
// row has. Further names are for reading: "Gris" gives 0x808080, which is written back as "Gris
// Oscuro".
const ColoresEntrada kColores[] = {
    {0x000000, "Negro", "clBlack", {}},
    {0x000080, "Rojo Oscuro", "clMaroon", {}},
    {0x0000FF, "Rojo", "clRed", {}},
    {0x008000, "Verde", "clGreen", {}},
    {0x008080, "Oliva", "clOlive", {}},
    {0x00FF00, "Verde Claro", "clLime", {}},
    {0x00FFFF, "Amarillo", "clYellow", {}},
    {0x800000, "Azul Marino", "clNavy", {}},
    {0x800080, "Purpura", "clPurple", {}},
    {0x808000, "Esmeralda", "clTeal", {}},
    {0x808080, "Gris Oscuro", "clDkGray", {"Gris", "clGray"}},
    {0xC0C0C0, "Gris Claro", "clLtGray", {"Plateado", "clSilver"}},
    {0xFF0000, "Azul", "clBlue", {}},
    {0xFF00FF, "Fucsia", "clFuchsia", {}},
    {0xFFFF00, "Aguamarina", "clAqua", {}},
    {0xFFFFFF, "Blanco", "clWhite", {}},
    {0xF0CAA6, "Azul Celeste", "clSkyBlue", {}},
    {0xC0DCC0, "Verde Claro 2", "clMoneyGreen", {}},
    {0xF0FBFF, "Crema", "clCream", {}},
    {0xA4A0A0, "Gris Medio", "clMedGray", {}},
};

// The result points into the static table, so it stays valid and must not be freed; it is null for
// a colour without a name.
const ColoresEntrada *deValor(ValorColor color)
{
    for (const auto &entrada : kColores) {
        if (entrada.color == color)
            return &entrada;
    }
    return nullptr;
}

// Packs red lowest and drops the alpha: red 255, green 128, blue 0 gives 0x0080FF.
ValorColor deQColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The palette colour that shows an element of the look, by its number; false for the elements
// the palette has no colour for (their classic default serves).
bool rolSistema(int elemento, QPalette::ColorGroup &grupo, QPalette::ColorRole &rol)
{
    grupo = QPalette::Active;
    switch (elemento) {
    case 4:  // menu
    case 15: // button face
    case 30: // menu bar
        rol = QPalette::Button;
        return true;
    case 5: // window background
        rol = QPalette::Base;
        return true;
    case 7: // menu text
    case 8: // window text
        rol = QPalette::Text;
        return true;
    case 12: // application workspace
        rol = QPalette::Window;
        return true;
    case 13: // highlight
    case 29: // menu highlight
        rol = QPalette::Highlight;
        return true;
    case 14: // highlighted text
        rol = QPalette::HighlightedText;
        return true;
    case 16: // button shadow
        rol = QPalette::Mid;
        return true;
    case 17: // grey text
        // Grey text has no role of its own: it is the ordinary text role taken from the disabled
        // group.
        grupo = QPalette::Disabled;
        rol = QPalette::Text;
        return true;
    case 18: // button text
        rol = QPalette::ButtonText;
        return true;
    case 20: // button highlight
        rol = QPalette::Light;
        return true;
    case 21: // 3-D dark shadow
        rol = QPalette::Shadow;
        return true;
    case 22: // 3-D light
        rol = QPalette::Midlight;
        return true;
    case 23: // tooltip text
        rol = QPalette::ToolTipText;
        return true;
    case 24: // tooltip background
        rol = QPalette::ToolTipBase;
        return true;
    case 26: // hot-tracked item
        rol = QPalette::Link;
        return true;
    // rol is left unset here, so a caller may read it only after a true result.
    default:
        return false;
    }
}

// The classic defaults of the elements of the look, 0x00BBGGRR, by number (0 to 30).
constexpr ValorColor kColoresSistemaClasicos[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

} // namespace colores_fuentes

// A colour outside the table comes out as its decimal number, 0x123456 as "1193046". ColorDeNombre
// gives 0 for such text; ColorDeNombreONumero is the one that also tries numbers.
QString NombreColor(ValorColor Color)
{
    const colores_fuentes::ColoresEntrada *entrada = colores_fuentes::deValor(Color);
    return entrada ? QString::fromUtf8(entrada->nombre) : QString::number(Color);
}

// Names are compared exactly, case included. The result 0 means either black or an unknown name,
// and callers cannot tell the two apart.
ValorColor ColorDeNombre(const QString &Nombre)
{
    for (const auto &entrada : colores_fuentes::kColores) {
        if (Nombre == QLatin1String(entrada.nombre) ||
            Nombre == QLatin1String(entrada.identificador)) {
            return entrada.color;
        }
        for (const char *otro : entrada.otros) {
            if (Nombre == QLatin1String(otro))
                return entrada.color;
        }
    }
    return 0;
}

ValorColor ColorDeNombreONumero(const QString &Nombre)
{
    const ValorColor color = ColorDeNombre(Nombre);
    // Zero does not settle the matter, since it may be an unknown name, so the text is then tried
    // as a number. "Negro" takes this path too and still ends as 0.
    if (color != 0)
        return color;
    qint64 numero = 0;
    if (!plat::regional::tryStrToInt(Nombre, numero))
        return 0;
    // A colour is 32 bits wide: "$FF00000F" is the system colour it writes.
    return static_cast<ValorColor>(static_cast<quint32>(numero));
}

// Text that begins with "$" must be a well-formed hexadecimal colour or it throws; other text is
// looked up as a name, where an unknown one quietly gives 0.
ValorColor ColorDeNombreOHex(const QString &Texto)
{
    const QString texto = Texto.trimmed();
    if (!texto.startsWith(u'$'))
        return ColorDeNombre(Texto);
    const QString digitos = texto.mid(1);
    // Exactly eight digits are required, which keeps the slices taken below within the text.
    bool ok = digitos.size() == 8;
    // Tested one by one because the conversions below do not report failure.
    for (const QChar c : digitos)
        ok = ok && QStringLiteral("0123456789ABCDEFabcdef").contains(c);
    if (!ok) {
        throw plat::ConversionError(
            QStringLiteral("'%1' no es un color hexadecimal válido").arg(Texto));
    }
    // The leading pair of digits is validated but not used. "$00FF8040" gives blue FF, green 80
    // and red 40, that is 0xFF8040.
    const int azul = digitos.mid(2, 2).toInt(nullptr, 16);
    const int verde = digitos.mid(4, 2).toInt(nullptr, 16);
    const int rojo = digitos.mid(6, 2).toInt(nullptr, 16);
    return rojo | (verde << 8) | (azul << 16);
}

// Unlike NombreColor, gives an empty text for a colour outside the table, not its number.
QString NombreColorVCL(ValorColor Color)
{
    const colores_fuentes::ColoresEntrada *entrada = colores_fuentes::deValor(Color);
    return entrada ? QString::fromUtf8(entrada->identificador) : QString();
}

ValorColor ColorSistemaResuelto(ValorColor Color)
{
    if (Color >= 0)
        return Color;
    // The application palette needs a GUI application. A console program, or code that runs before
    // the application object exists, falls through to the classic table.
    if (qobject_cast<QGuiApplication *>(qApp))
        return ColorSistemaEnPaleta(Color, QGuiApplication::palette());
    // The low byte is the element number: 0xFF00000F is element 15, the button face, whose classic
    // value is 0xF0F0F0.
    const int elemento = Color & 0xFF;
    if (elemento < static_cast<int>(std::size(colores_fuentes::kColoresSistemaClasicos)))
        return colores_fuentes::kColoresSistemaClasicos[elemento];
    return 0;
}

// Resolves against the palette the caller passes, so it does not need a running GUI application.
ValorColor ColorSistemaEnPaleta(ValorColor Color, const QPalette &Paleta)
{
    if (Color >= 0)
        return Color;
    const int elemento = Color & 0xFF;
    QPalette::ColorGroup grupo;
    QPalette::ColorRole rol;
    if (colores_fuentes::rolSistema(elemento, grupo, rol))
        return colores_fuentes::deQColor(Paleta.color(grupo, rol));
    // Reached by elements without a palette role: element 10 takes 0xB4B4B4 from the table, and
    // numbers above 30 end as black.
    if (elemento < static_cast<int>(std::size(colores_fuentes::kColoresSistemaClasicos)))
        return colores_fuentes::kColoresSistemaClasicos[elemento];
    return 0;
}

// System colours are resolved first, because the bytes of a negative value hold an element number,
// not a shade.
QColor AColorQt(ValorColor Color)
{
    const ValorColor c = ColorSistemaResuelto(Color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The result is never negative, so a system colour that went through AColorQt comes back as the
// plain colour it resolved to.
ValorColor DeColorQt(const QColor &Color)
{
    return colores_fuentes::deQColor(Color);
}

// Writes red first, the reverse of the stored order and without a prefix: 0x0080FF gives "FF8000".
// ColorDeNombreOHex does not read this form.
QString ColorAHex(ValorColor Color)
{
    const quint32 rgb = static_cast<quint32>(ColorSistemaResuelto(Color));
    const auto byte = [](quint32 b) {
        return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    };
    return byte(rgb) + byte(rgb >> 8) + byte(rgb >> 16);
}

// Names a set that holds exactly one style. An empty set or a combination such as bold italic
// gives an empty text, so combinations must be split by the caller.
QString NombreEstiloFuente(EstilosFuente Estilos)
{
    switch (Estilos) {
    case ConjuntoEstilos(EstiloFuente::fsBold):
        return QStringLiteral("fsBold");
    case ConjuntoEstilos(EstiloFuente::fsItalic):
        return QStringLiteral("fsItalic");
    case ConjuntoEstilos(EstiloFuente::fsUnderline):
        return QStringLiteral("fsUnderline");
    case ConjuntoEstilos(EstiloFuente::fsStrikeout):
        return QStringLiteral("fsStrikeout");
    default:
        return QString();
    }
}

// Accepts the identifier or the Spanish name, with exact case. NombreEstiloFuente writes just the
// identifiers, so "Negrita" comes back as "fsBold"; an unknown name gives Ninguno, not an error.
EstiloFuente EstiloFuenteDeNombre(const QString &Nombre)
{
    if (Nombre == QLatin1String("fsBold") || Nombre == QLatin1String("Negrita"))
        return EstiloFuente::fsBold;
    if (Nombre == QLatin1String("fsItalic") || Nombre == QLatin1String("Italica"))
        return EstiloFuente::fsItalic;
    if (Nombre == QLatin1String("fsUnderline") || Nombre == QLatin1String("Subrayado"))
        return EstiloFuente::fsUnderline;
    if (Nombre == QLatin1String("fsStrikeout") || Nombre == QLatin1String("Tachado"))
        return EstiloFuente::fsStrikeout;
    return EstiloFuente::Ninguno;
}
