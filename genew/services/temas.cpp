/*
 * Turns a visual style file into a QPalette plus two read-only colours, and a theme ini into
 * settings and lists of colours, icons and menu buttons. LeerEstiloVisual reads its colours
 * through colorDe, gathers the role colours in the order of kRoles and hands them to paleta;
 * EstiloVisualPorDefecto feeds paleta from the same table, so both share one set of fallback
 * colours. Style files are read strictly, and one bad colour throws, while LeerConfiguracionTema
 * drops a bad colour line and records it in Defectos. No state is kept between calls.
 */
#include "temas.h"

#include "common/archivo_perfil.h"
#include "common/rutinas_maquina.h"

#include "base/errors.h"

#include <QColor>
#include <QFileInfo>

#include <optional>

namespace temas {

// One row ties a key of [Paleta] to its Qt role and to the colour used when the key is missing.
struct RolPaleta
{
    const char *clave;
    QPalette::ColorRole rol;
    const char *claro; // the built-in light style's colour
};

// Row order matters: paleta takes row 0 as the window colour and row 5 as the button colour by
// position, so a row inserted above Boton would change the colours the bevel shades are derived
// from.
const RolPaleta kRoles[] = {
    {"Ventana", QPalette::Window, "#F0F0F0"},
    {"TextoVentana", QPalette::WindowText, "#000000"},
    {"Base", QPalette::Base, "#FFFFFF"},
    {"BaseAlterna", QPalette::AlternateBase, "#F7F7F7"},
    {"Texto", QPalette::Text, "#000000"},
    {"Boton", QPalette::Button, "#E1E1E1"},
    {"TextoBoton", QPalette::ButtonText, "#000000"},
    {"Resaltado", QPalette::Highlight, "#0078D7"},
    {"TextoResaltado", QPalette::HighlightedText, "#FFFFFF"},
    {"FondoAyuda", QPalette::ToolTipBase, "#FFFFE1"},
    {"TextoAyuda", QPalette::ToolTipText, "#000000"},
    {"Enlace", QPalette::Link, "#0066CC"},
};
const char kTextoDeshabilitadoClaro[] = "#808080";
const char kSoloLecturaClaro[] = "#FFF8DC";
const char kFijoSoloLecturaClaro[] = "#E6DFC8";

const char kSeccionDefecto[] = "THEME_Default";

// The colour of a style's key: the built-in one when the key is missing; none when the value is
// no "#RRGGBB" colour.
std::optional<QColor> colorDe(const ArchivoPerfil &archivo, const char *seccion, const char *clave,
                              const char *defecto)
{
    // The default replaces only a missing value; one that is present but malformed goes on to the
    // check below.
    const QString valor = archivo.Valor(QLatin1String(seccion), QLatin1String(clave))
                              .value_or(QLatin1String(defecto))
                              .trimmed();
    const QColor color = QColor::fromString(valor);
    // QColor::fromString also accepts names such as "red" and other lengths such as "#RGB", so the
    // prefix and size are tested as well: "verde" fails on the prefix, "#12345" on its size of 6.
    if (!valor.startsWith(u'#') || valor.size() != 7 || !color.isValid())
        return std::nullopt;
    return color;
}

// The palette: every role the same in the three groups, the disabled texts apart, and the
// bevel shades derived from the button's colour.
QPalette paleta(const QColor (&colores)[std::size(kRoles)], const QColor &deshabilitado)
{
    // This constructor works out the bevel shades. The loop after it sets each listed role in all
    // groups, so it must run before the disabled texts are set or it would overwrite them.
    QPalette resultado(colores[5], colores[0]);
    for (size_t i = 0; i < std::size(kRoles); ++i)
        resultado.setColor(kRoles[i].rol, colores[i]);
    for (QPalette::ColorRole rol :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        resultado.setColor(QPalette::Disabled, rol, deshabilitado);
    // Placeholder text has no key of its own, so it takes the disabled colour in the active and
    // inactive groups too.
    resultado.setColor(QPalette::PlaceholderText, deshabilitado);
    return resultado;
}

// Linear search ignoring case; gives the first match, or -1 when there is none.
qsizetype indiceNombre(const QStringList &nombres, const QString &nombre)
{
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        if (nombres.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString hex(ValorColor color)
{
    return AColorQt(color).name(QColor::HexRgb);
}

} // namespace temas

// Follows the same path as a file whose [Paleta] has no keys, so such a file yields these colours
// and differs only in Nombre.
EstiloVisual EstiloVisualPorDefecto()
{
    QColor colores[std::size(temas::kRoles)];
    for (size_t i = 0; i < std::size(temas::kRoles); ++i)
        colores[i] = QColor::fromString(QLatin1String(temas::kRoles[i].claro));
    EstiloVisual estilo;
    estilo.Paleta =
        temas::paleta(colores, QColor::fromString(QLatin1String(temas::kTextoDeshabilitadoClaro)));
    estilo.SoloLectura = DeColorQt(QColor::fromString(QLatin1String(temas::kSoloLecturaClaro)));
    estilo.FijoSoloLectura =
        DeColorQt(QColor::fromString(QLatin1String(temas::kFijoSoloLecturaClaro)));
    return estilo;
}

EstiloVisual LeerEstiloVisual(const QString &Archivo)
{
    const ArchivoPerfil archivo = ArchivoPerfil::Leer(Archivo);
    const QString nombre = QFileInfo(Archivo).fileName();
    // Tested before the section so that a missing file gets its own message.
    if (!archivo.Existia())
        throw plat::Error(QStringLiteral("El estilo visual \"%1\" no existe.").arg(nombre));
    if (!archivo.ExisteSeccion(QStringLiteral("Paleta"))) {
        throw plat::Error(
            QStringLiteral("El estilo visual \"%1\" no tiene la sección [Paleta].").arg(nombre));
    }
    // Gives one colour or throws, so the first bad colour ends the read and no half-filled style
    // is returned. The two-argument arg fills both marks in one pass, which leaves a "%2" inside a
    // file name untouched.
    const auto leido = [&](const char *seccion, const char *clave, const char *defecto) {
        const std::optional<QColor> color = temas::colorDe(archivo, seccion, clave, defecto);
        if (!color) {
            throw plat::Error(QStringLiteral("El estilo visual \"%1\" da a %2 un color que no lo "
                                             "es (se escribe #RRGGBB).")
                                  .arg(nombre, QLatin1String(clave)));
        }
        return *color;
    };
    QColor colores[std::size(temas::kRoles)];
    for (size_t i = 0; i < std::size(temas::kRoles); ++i)
        colores[i] = leido("Paleta", temas::kRoles[i].clave, temas::kRoles[i].claro);
    EstiloVisual estilo;
    estilo.Nombre = nombre.section(u'.', 0, 0);
    estilo.Paleta = temas::paleta(
        colores, leido("Paleta", "TextoDeshabilitado", temas::kTextoDeshabilitadoClaro));
    estilo.SoloLectura = DeColorQt(leido("Colores", "SoloLectura", temas::kSoloLecturaClaro));
    estilo.FijoSoloLectura =
        DeColorQt(leido("Colores", "FijoSoloLectura", temas::kFijoSoloLecturaClaro));
    return estilo;
}

// The tooltip border borrows the disabled text colour. FijoSoloLectura has no part in the sheet.
QString HojaEstiloDe(const EstiloVisual &Estilo)
{
    const QPalette &p = Estilo.Paleta;
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; }\n"
                          "QLineEdit[readOnly=\"true\"], QTextEdit[readOnly=\"true\"], "
                          "QPlainTextEdit[readOnly=\"true\"] { background-color: %4; }\n")
        .arg(p.color(QPalette::ToolTipText).name(), p.color(QPalette::ToolTipBase).name(),
             p.color(QPalette::Disabled, QPalette::Text).name(), temas::hex(Estilo.SoloLectura));
}

ConfiguracionTema ConfiguracionTemaPorDefecto()
{
    ConfiguracionTema tema;
    // These two names are also the last resort in LeerConfiguracionTema; keep them in step.
    tema.IconSet = QStringLiteral("DefaultIconSet");
    tema.SectionColorSet = QStringLiteral("THEME_DEFAULTCOLORSET");
    return tema;
}

ConfiguracionTema LeerConfiguracionTema(const ArchivoPerfil &Archivo, const QString &Estilo)
{
    const QString defecto = QLatin1String(temas::kSeccionDefecto);
    QString seccion = QStringLiteral("THEME_") + Estilo;
    // Captures seccion by reference, so assigning seccion below redirects every later read. That
    // is how a fallback carries over to the remaining keys.
    const auto valor = [&](const char *clave) {
        return Archivo.Valor(seccion, QLatin1String(clave)).value_or(QString());
    };
    ConfiguracionTema tema;
    tema.IconSet = valor("IconSet");
    if (tema.IconSet.isEmpty()) {
        seccion = defecto;
        tema.IconSet = valor("IconSet");
        if (tema.IconSet.isEmpty())
            tema.IconSet = QStringLiteral("DefaultIconSet");
    }
    tema.SectionColorSet = valor("SectionColorSet");
    if (tema.SectionColorSet.isEmpty()) {
        // A look with an IconSet but no SectionColorSet switches here, and its features and hint
        // then come from the default section even if its own section has them.
        seccion = defecto;
        tema.SectionColorSet = valor("SectionColorSet");
        if (tema.SectionColorSet.isEmpty())
            tema.SectionColorSet = QStringLiteral("THEME_DEFAULTCOLORSET");
    }
    tema.ThemeFeatures = valor("ThemeFeatures");
    tema.ThemeHintText = valor("ThemeHintText");

    // Colours that cannot be read are left out: the colour they name stays as it is.
    for (const QString &linea : Archivo.LineasSeccion(tema.SectionColorSet)) {
        // The conversion is called only for its exception; its result is dropped and the whole
        // line is stored as text.
        try {
            ColorDeNombreOHex(linea.section(u'=', 1));
            tema.ThemeColorSet.append(linea);
        } catch (const plat::Error &) {
            tema.Defectos.append(QStringLiteral("el color \"%1\" de [%2] no es un color")
                                     .arg(linea, tema.SectionColorSet));
        }
    }

    // One line per button, with the value of its last line; an empty value removes the button.
    QStringList nombres;
    // Runs parallel to nombres: index i is the same button in both, so they must grow together. A
    // repeated button keeps its first position and spelling.
    QStringList valores;
    for (const QString &linea : Archivo.LineasSeccion(QStringLiteral("BUTTON_ICONS"))) {
        const QString nombre = linea.section(u'=', 0, 0);
        const qsizetype i = temas::indiceNombre(nombres, nombre);
        if (i < 0) {
            nombres.append(nombre);
            valores.append(linea.section(u'=', 1));
        } else {
            valores[i] = linea.section(u'=', 1);
        }
    }
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        // Empty values are dropped only after all lines are read, so an empty last line can cancel
        // an earlier value.
        if (!valores.at(i).isEmpty())
            tema.ThemeIconsList.append(nombres.at(i) + u'=' + valores.at(i));
    }

    for (const QString &linea : Archivo.LineasSeccion(QStringLiteral("MENUBUTTONS"))) {
        const QString boton = linea.section(u'=', 0, 0);
        QString elementos = linea.section(u'=', 1);
        // Without this, "M1,M2," would split into a third, empty item and add a line with no menu
        // item.
        if (elementos.endsWith(u','))
            elementos.chop(1);
        if (elementos.isEmpty())
            continue;
        // Turns the relation round, from button to items into item to button: "pbGrabar=M1,M2"
        // becomes "M1=pbGrabar" and "M2=pbGrabar".
        for (const QString &elemento : elementos.split(u','))
            tema.ThemeMenuIconsList.append(elemento + u'=' + boton);
    }
    return tema;
}

QString CarpetaEstilos()
{
    // No separator is added here, so the program folder must already end with one.
    return CarpetaProgramaEfectiva() + QStringLiteral("structure/Styles/");
}
