// The services form's theme layer: the visual style made the application's look, the theme
// configuration of the active look, and the colour and icon questions of the other units.
#include "tema_servicios.h"
#include "geneinic.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"

#include "common/archivo_perfil.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "herramientas_servicios.h"

#include "base/exception_guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tema_servicios {

// The value of Nombre in a list of "name=value" lines, names compared without regard to case;
// empty when no line has it.
QString valorDeLista(const QStringList &lista, const QString &nombre)
{
    // Only the first "=" splits a line, so "a=b=c" gives "b=c" for "a"; a line without one is
    // passed over. The first matching line decides, even when its value is empty.
    for (const QString &linea : lista) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual >= 0 && linea.left(igual).compare(nombre, Qt::CaseInsensitive) == 0)
            return linea.mid(igual + 1);
    }
    return QString();
}

// An entry with nothing after its "=" counts as absent, because its empty value cannot be told
// from that of a missing name.
bool tieneNombre(const QStringList &lista, const QString &nombre)
{
    return !valorDeLista(lista, nombre).isEmpty();
}

// The classic looks, which no visual style paints.
bool aspectoClasico(const QString &aspecto)
{
    // An empty look counts as classic, so no style file is ever sought under an empty name.
    return aspecto.isEmpty() || aspecto == QLatin1String("Windows") ||
           aspecto == QLatin1String("Basic");
}

// Blanks around the number are allowed. Empty or non-numeric text gives -1, which is how
// AsignarIcono recognises a name without a position.
int coordenada(const QString &texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : -1;
}

// Keeps a widget at a fixed distance from its parent's top right corner, and runs a click on it.
class ImagenInformativa : public QObject
{
public:
    // The image is the QObject parent, so it deletes this object with itself and the creator keeps
    // no pointer. The image must already have its own parent widget here, since that parent is
    // looked up for the filter only once.
    ImagenInformativa(QWidget &Imagen, int Arriba, int Derecha, std::function<void()> Click)
        : QObject(&Imagen)
        , m_imagen(Imagen)
        , m_arriba(Arriba)
        , m_derecha(Derecha)
        , m_click(std::move(Click))
    {
        // Two widgets are watched: the image for its clicks and its parent for its changes of
        // size.
        Imagen.installEventFilter(this);
        if (QWidget *padre = Imagen.parentWidget())
            padre->installEventFilter(this);
        // The first placing cannot wait for a resize event, which may never come for a window of
        // fixed size.
        colocar();
    }

    void colocar()
    {
        // With a parent 640 wide, an image 32 wide and a right distance of 24, the left edge goes
        // to 640 - 32 - 24 = 584. The image's own width takes part, so its size has to be settled
        // before.
        if (QWidget *padre = m_imagen.parentWidget())
            m_imagen.move(padre->width() - m_imagen.width() - m_derecha, m_arriba);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A resize is only observed and goes on to the parent through the base call. A click is a
        // left-button release still inside the image, so dragging off it before letting go cancels
        // the click.
        if (watched == m_imagen.parentWidget() && event->type() == QEvent::Resize) {
            colocar();
        } else if (watched == &m_imagen && event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                   m_imagen.rect().contains(
                       static_cast<QMouseEvent *>(event)->position().toPoint())) {
            // Qt does not support exceptions passing through its event delivery, so the action is
            // run through plat::guarded and not called directly.
            plat::guarded(m_click, &m_imagen);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A reference is enough, since the image owns this object and lives longer.
    QWidget &m_imagen;
    int m_arriba;
    int m_derecha;
    std::function<void()> m_click;
};

} // namespace tema_servicios

// Both conditions count: the name of a visual style has no effect while the themed mode is off.
bool TemaServicios::EstiloVisualActivo() const
{
    return ModoTematicoActivo() && !tema_servicios::aspectoClasico(Servicios().AspectoAplicacion);
}

// The order matters: m_estilo must be final before CargarTema flattens the icon sheet on its
// button colour, and ThemeFeatures must be read before the font is chosen. Failures are gathered
// in defectos and do not stop the loading, so one message at the end reports them when a usable
// look is already in place.
void TfGENEINIC::CargarAspectoAplicacion()
{
    using namespace Qt::Literals::StringLiterals;
    const ValoresServicios &v = Servicios();
    // Null when there is no application object or it has no widgets; the fields are then still
    // filled, but nothing is applied to the application.
    auto *aplicacion = qobject_cast<QApplication *>(QCoreApplication::instance());
    QStringList defectos;

    // The look in force: the application's own palette until a visual style replaces it.
    m_estilo = EstiloVisual();
    m_estilo.Nombre = v.AspectoAplicacion;
    m_estilo.Paleta = aplicacion ? QApplication::palette() : QPalette();
    m_estilo.SoloLectura = ColorSistemaEnPaleta(clInfoBk, m_estilo.Paleta);
    m_estilo.FijoSoloLectura = ColorSistemaEnPaleta(clScrollBar, m_estilo.Paleta);
    if (ModoTematicoActivo())
        CalcularEscalaPantalla(v.MagnificacionAplicacion, v.DimensionesVentanaPrincipal);
    if (EstiloVisualActivo()) {
        // A style file that cannot be read is replaced by the built-in style, so the steps below
        // find a complete palette in either case.
        try {
            m_estilo = LeerEstiloVisual(CarpetaEstilos() + v.AspectoAplicacion + u".vsf"_s);
        } catch (const std::exception &fallo) {
            defectos.append(TextoDeError(fallo));
            m_estilo = EstiloVisualPorDefecto();
        }
    }

    // The bitmaps are emptied first because AsignarIcono leaves its target alone when the theme
    // has no such icon; a picture of the earlier look would otherwise stay.
    CargarBitmapsEstandar();
    defectos += CargarTema();

    const bool tematico = ModoTematicoActivo();
    ColorSoloLectura = tematico ? m_estilo.SoloLectura : clInfoBk;
    ColorFijoSoloLectura = tematico ? m_estilo.FijoSoloLectura : clScrollBar;
    // Under a visual style both ends of the panel gradient are equal, which gives a flat panel.
    // The classic looks keep two different ends, also in the themed mode.
    if (EstiloVisualActivo()) {
        ColorPanelInicio = ColorPanelFin = DeColorQt(m_estilo.Paleta.color(QPalette::Window));
    } else {
        ColorPanelInicio = ValorColor(0x8000001C); // gradient of an inactive caption
        ColorPanelFin = 16771818;
    }
    ColorFondoEstilo = tematico ? DeColorQt(m_estilo.Paleta.color(QPalette::Button)) : clBtnFace;
    QString fuente = u"Segoe UI"_s;
    // The 9 skips "FontName=" itself, and the name ends at the next comma:
    // "FontName=Tahoma,Otro=1" gives "Tahoma". A blank name keeps the default font.
    if (const qsizetype inicio = ThemeFeatures.indexOf("FontName="_L1); inicio >= 0) {
        const QString nombre = ThemeFeatures.mid(inicio + 9).section(u',', 0, 0).trimmed();
        if (!nombre.isEmpty())
            fuente = nombre;
    }
    FuenteAplicacion = QFont(fuente, 8);

    if (EstiloVisualActivo() && aplicacion) {
        // Saved only when nothing is saved yet. A second load without a restore between would
        // otherwise keep the first style's palette, sheet and font as the ones to go back to.
        if (!m_aspectoPrevio) {
            m_aspectoPrevio = AspectoPrevio{QApplication::palette(), aplicacion->styleSheet(),
                                            QApplication::font()};
        }
        QApplication::setPalette(m_estilo.Paleta);
        aplicacion->setStyleSheet(HojaEstiloDe(m_estilo));
        QApplication::setFont(FuenteAplicacion);
    }

    if (!defectos.isEmpty()) {
        MensajeAviso(u"El tema visual no se ha podido cargar entero; el programa sigue con el "
                     "tema por defecto en lo que falta:\n- "_s +
                     defectos.join("\n- "_L1));
    }
}

// Does nothing when no visual style was applied, so it may be called after a classic look or twice
// in a row. Dropping the saved values at the end lets the next load save afresh.
void TfGENEINIC::RestaurarAspectoAplicacion()
{
    auto *aplicacion = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!m_aspectoPrevio || !aplicacion)
        return;
    aplicacion->setStyleSheet(m_aspectoPrevio->hojaEstilo);
    QApplication::setPalette(m_aspectoPrevio->paleta);
    QApplication::setFont(m_aspectoPrevio->fuente);
    m_aspectoPrevio.reset();
}

// Holds the same bitmaps as the table in CargarTema; one added there belongs here too, or it would
// keep its old icon when a theme lacks it.
void TemaServicios::CargarBitmapsEstandar()
{
    for (QImage *bitmap :
         {&BMPSeleccionado, &BMPDocElectronicaON, &BMPDocElectronicaOFF, &BMPSemaforo,
          &BMPSemaforoGNEVERDE, &BMPSemaforoGNEROJO, &BMPSemaforoGNEAMBAR, &BMPLedVerdeON,
          &BMPLedAmbarON, &BMPLedRojoON, &BMPContextMenuPanelControl, &BMPInformacion}) {
        *bitmap = QImage();
    }
}

QStringList TemaServicios::CargarTema()
{
    using namespace Qt::Literals::StringLiterals;
    // Cleared before the mode is asked, so that loading outside the themed mode leaves nothing of
    // an earlier theme.
    ThemeIcons = QImage();
    ThemeIconsList.clear();
    ThemeMenuIconsList.clear();
    ThemeColorSet.clear();
    ThemeFeatures.clear();
    ThemeHintText.clear();
    if (!ModoTematicoActivo())
        return {};

    QStringList defectos;
    // The built-in configuration stands until a reading has fully succeeded: an exception in the
    // reading skips the assignment and leaves it whole.
    ConfiguracionTema tema = ConfiguracionTemaPorDefecto();
    const QString archivo = CarpetaEstilos() + u"ThemesConfig.ini"_s;
    try {
        const ArchivoPerfil perfil = ArchivoPerfil::Leer(archivo);
        // The [THEME_Default] section is required even when the active look has a section of its
        // own; without it nothing of the file is used.
        if (!perfil.Existia()) {
            defectos.append(u"no existe el archivo de temas \"%1\"."_s.arg(archivo));
        } else if (!perfil.ExisteSeccion(u"THEME_Default"_s)) {
            defectos.append(
                u"el archivo de temas \"%1\" no tiene la sección [THEME_Default]."_s.arg(archivo));
        } else {
            tema = LeerConfiguracionTema(perfil, Servicios().AspectoAplicacion);
            defectos += tema.Defectos;
        }
    } catch (const std::exception &fallo) {
        defectos.append(TextoDeError(fallo));
    }
    ThemeFeatures = tema.ThemeFeatures;
    ThemeHintText = tema.ThemeHintText;
    ThemeColorSet = tema.ThemeColorSet;
    ThemeIconsList = tema.ThemeIconsList;
    ThemeMenuIconsList = tema.ThemeMenuIconsList;

    // The sheet is flattened on the style's button face, so that its transparent pixels show
    // the colour the buttons have. Without a sheet there are no theme icons.
    QImage hoja;
    if (hoja.load(CarpetaEstilos() + tema.IconSet + u".png"_s)) {
        ThemeIcons = QImage(hoja.size(), QImage::Format_ARGB32);
        // Takes the colour from m_estilo, so the style must be loaded before this method runs.
        ThemeIcons.fill(m_estilo.Paleta.color(QPalette::Button));
        QPainter pintor(&ThemeIcons);
        pintor.drawImage(0, 0, hoja);
    }

    // Pairs each bitmap with its name in ThemeIconsList. The names do not always mirror the
    // fields: the OFF picture is the one without a suffix, "pbDocumentacionElectronica".
    const std::pair<QImage *, const char *> estandar[] = {
        {&BMPSeleccionado, "pbSeleccionado"},
        {&BMPDocElectronicaON, "pbDocumentacionElectronicaON"},
        {&BMPDocElectronicaOFF, "pbDocumentacionElectronica"},
        {&BMPSemaforo, "pbSemaforo"},
        {&BMPSemaforoGNEVERDE, "pbSemaforoVERDE"},
        {&BMPSemaforoGNEROJO, "pbSemaforoROJO"},
        {&BMPSemaforoGNEAMBAR, "pbSemaforoAMBAR"},
        {&BMPLedVerdeON, "pbLedVerde"},
        {&BMPLedAmbarON, "pbLedAmbar"},
        {&BMPLedRojoON, "pbLedRojo"},
        {&BMPContextMenuPanelControl, "pbContextMenuPanelControl"},
        {&BMPInformacion, "pbInformacion"},
    };
    for (const auto &[bitmap, boton] : estandar)
        AsignarIcono(QLatin1String(boton), *bitmap);
    return defectos;
}

void TemaServicios::AsignarIcono(const QString &NombreBoton, QImage &BitMap,
                                 const QString &Opciones)
{
    Q_UNUSED(Opciones)
    const QString posicion = tema_servicios::valorDeLista(ThemeIconsList, NombreBoton);
    // A position "32,48" cuts the square whose top left corner is at x 32, y 48 of the sheet.
    // QImage::copy fills whatever lies beyond the sheet's edge with transparent pixels.
    const int x = tema_servicios::coordenada(posicion.section(u',', 0, 0));
    const int y = tema_servicios::coordenada(posicion.section(u',', 1, 1));
    if ((x == -1 && y == -1) || ThemeIcons.isNull())
        return;
    BitMap = ThemeIcons.copy(x, y, kTamanoIcono, kTamanoIcono);
}

ValorColor TemaServicios::GetStyleSystemColor(ValorColor Color)
{
    const ValoresServicios &v = Servicios();
    // Asked before the mode, so these looks get black window text outside the themed mode as well.
    if (Color == clWindowText && (v.AnularModalidadCoat == QLatin1String("SI") ||
                                  v.AspectoAplicacion == QLatin1String("Windows") ||
                                  v.AspectoAplicacion == QLatin1String("Basic"))) {
        return 0;
    }
    return ModoTematicoActivo() ? ColorSistemaEnPaleta(Color, m_estilo.Paleta) : Color;
}

// Goes from the special cases to the general one: window text, then plain white and black, then
// the theme's own colour set, searched by the colour's name. A colour without a name, or without
// an entry in the set, comes back unchanged.
ValorColor TfGENEINIC::GetBetterColor(ValorColor Color)
{
    const ValoresServicios &v = Servicios();
    if (Color == clWindowText && (v.AnularModalidadCoat == QLatin1String("SI") ||
                                  v.AspectoAplicacion == QLatin1String("Windows") ||
                                  v.AspectoAplicacion == QLatin1String("Basic"))) {
        return 0;
    }
    if (!ModoTematicoActivo())
        return Color;
    // Plain white and black are read as background and text and follow the style as a pair, so
    // text written black on white stays legible under a dark style.
    if (Color == 0xFFFFFF)
        return GetStyleSystemColor(clWindow);
    // Passes through the window-text rule again, so black stays black when that rule applies.
    if (Color == 0)
        return GetStyleSystemColor(clWindowText);
    const QString nombre = NombreColorVCL(Color);
    if (nombre.isEmpty())
        return Color;
    const QString valor = tema_servicios::valorDeLista(ThemeColorSet, nombre);
    if (valor.isEmpty())
        return Color;
    try {
        return ColorDeNombreOHex(valor);
    } catch (const plat::Error &) {
        return Color; // lines that are no colour were left out at loading
    }
}

// Converts to the numeric form and back, so a Qt white or black also follows the style's window
// colours.
QColor TfGENEINIC::GetBetterColor(const QColor &Color)
{
    return AColorQt(GetBetterColor(DeColorQt(Color)));
}

ValorColor TemaServicios::GetStyleColor(QObject *Control)
{
    if (!ModoTematicoActivo()) {
        const QVariant valor = GetValorPropiedad(Control, QStringLiteral("Color"));
        const QString texto = valor.toString();
        // The property may come as a Qt colour name such as "#ff0000" or as a number; text that is
        // neither gives 0.
        if (texto.startsWith(u'#'))
            return DeColorQt(QColor::fromString(texto));
        return valor.toInt();
    }
    const QPalette &paleta = m_estilo.Paleta;
    if (qobject_cast<QLineEdit *>(Control))
        return DeColorQt(paleta.color(QPalette::Base));
    // A tree is asked for its own palette, so a colour set on that one tree is seen; edits and
    // lists answer with the style's.
    if (auto *arbol = qobject_cast<QTreeView *>(Control))
        return DeColorQt(arbol->palette().color(QPalette::Base));
    if (qobject_cast<QListView *>(Control))
        return DeColorQt(paleta.color(QPalette::Base));
    // Also the answer for a null Control, since the casts above then all fail.
    return DeColorQt(paleta.color(QPalette::Window));
}

ValorColor TemaServicios::GetStyleFontColor(const QString &StyleFont, ValorColor DefaultColor)
{
    if (!ModoTematicoActivo())
        return DefaultColor;
    if (StyleFont == QLatin1String("sfGridItemNormal"))
        return DeColorQt(m_estilo.Paleta.color(QPalette::Text));
    if (StyleFont == QLatin1String("sfTextLabelNormal"))
        return DeColorQt(m_estilo.Paleta.color(QPalette::WindowText));
    return DefaultColor;
}

// The order is the one the folder gives, not alphabetical, and a folder that does not exist gives
// an empty text.
QString TemaServicios::GetListaEstilos()
{
    QString lista;
    const QStringList archivos =
        QDir(CarpetaEstilos()).entryList({QStringLiteral("*.vsf")}, QDir::Files, QDir::NoSort);
    for (const QString &archivo : archivos)
        lista += archivo.section(u'.', 0, 0) + CRLF;
    return lista;
}

// With Grado 25 a channel of 200 becomes 150, and one of 6 becomes 4.5, rounded to the even 4. The
// clamp covers degrees outside 0..100: -50 would turn 200 into 300, kept at 255, and anything
// above 100 gives 0.
ValorColor TemaServicios::OscurecerColor(ValorColor Color, int Grado)
{
    // Color should be a plain colour: of a system value such as 0x8000001C only the low bytes are
    // used, so its index 0x1C would be darkened as if it were a channel.
    const quint32 valor = quint32(Color);
    const auto canal = [&](int desplazamiento) {
        const double oscuro = double((valor >> desplazamiento) & 0xFF) * (1.0 - Grado / 100.0);
        return int(std::clamp(std::nearbyint(oscuro), 0.0, 255.0));
    };
    return canal(0) | (canal(8) << 8) | (canal(16) << 16);
}

void TfGENEINIC::SetDBGridStyleColor(QAbstractItemView &DBGrid, const QString &Opciones)
{
    // A search within the text, so "ReadOnly" may stand among other options.
    const bool soloLectura = Opciones.contains(QLatin1String("ReadOnly"));
    QPalette paleta = DBGrid.palette();
    paleta.setColor(QPalette::Base,
                    AColorQt(soloLectura ? ColorSoloLectura : GetStyleSystemColor(clWindow)));
    DBGrid.setPalette(paleta);
    // The fixed cells are the headers; whether the style paints the client area has no meaning
    // here: Qt paints with the palette the grid has.
    auto *tabla = qobject_cast<QTableView *>(&DBGrid);
    // The cell background above is set in both modes and for any item view; the headers are
    // coloured only in the themed mode, and only a table view has this pair.
    if (!ModoTematicoActivo() || !tabla)
        return;
    const QColor fijo =
        AColorQt(soloLectura ? ColorFijoSoloLectura : GetStyleSystemColor(clBtnFace));
    for (QHeaderView *cabecera : {tabla->horizontalHeader(), tabla->verticalHeader()}) {
        QPalette p = cabecera->palette();
        // It depends on the Qt style which of the two roles paints a header, so both get the
        // colour.
        p.setColor(QPalette::Button, fijo);
        p.setColor(QPalette::Window, fijo);
        cabecera->setPalette(p);
    }
}

void TemaServicios::DrawBitmapInCanvas(QPainter &Canvas, const QImage &Bitmap,
                                       const QRect &DestRect, int OffSet)
{
    if (Bitmap.isNull())
        return;
    QRect caja = DestRect;
    // For a cell at left 50, top 0, height 41 and OffSet 10, the box goes from x 10 with width 20.
    // A 16 x 16 icon then lands at x (20 + 20) / 2 - 8 = 12 and y 41 / 2 - 8 = 12, the halves cut
    // to whole numbers.
    caja.setWidth(kTamanoIcono + 4);
    if (OffSet != -1)
        caja.moveLeft(OffSet);
    // The centre counted as the edges' middle, the right and bottom edges outside the box.
    const QPoint posicion((2 * caja.left() + caja.width()) / 2 - Bitmap.width() / 2,
                          (2 * caja.top() + caja.height()) / 2 - Bitmap.height() / 2);
    // The background under the icon, where the canvas can be read.
    if (auto *lienzo = dynamic_cast<QImage *>(Canvas.device())) {
        // The image is read in device pixels while posicion is in the painter's coordinates, so a
        // moved or scaled painter needs the mapping. A point outside the image has no colour to
        // read, and the fill is then left out.
        const QPoint punto = Canvas.deviceTransform().map(posicion);
        if (lienzo->rect().contains(punto))
            Canvas.fillRect(caja, lienzo->pixelColor(punto));
    }
    // An icon with its own transparency is drawn as it is (no copy on every paint); one without
    // takes its bottom-left colour as the transparent one.
    if (Bitmap.hasAlphaChannel()) {
        Canvas.drawImage(posicion, Bitmap);
        return;
    }
    // The conversion gives 32-bit pixels, which the QRgb access below relies on, and works on a
    // copy, so the caller's bitmap keeps its colours.
    QImage icono = Bitmap.convertToFormat(QImage::Format_ARGB32);
    // Every pixel of exactly this colour turns transparent, also inside the drawing. The row
    // exists because a null bitmap has already returned.
    const QRgb transparente = icono.pixel(0, icono.height() - 1);
    for (int y = 0; y < icono.height(); ++y) {
        auto *linea = reinterpret_cast<QRgb *>(icono.scanLine(y));
        for (int x = 0; x < icono.width(); ++x) {
            if (linea[x] == transparente)
                linea[x] = qRgba(0, 0, 0, 0);
        }
    }
    Canvas.drawImage(posicion, icono);
}

// Sets the background first and then the information image; a form lacking either label just skips
// that part. The click handler captures this object, which must therefore outlive the form's
// image.
void TfGENEINIC::AsignarBackgroundTema(plat::Component &AForm)
{
    using namespace Qt::Literals::StringLiterals;
    const ValoresServicios &v = Servicios();
    if (v.AspectoAplicacion == "Basic"_L1)
        return;
    if (auto *fondo = dynamic_cast<QLabel *>(AForm.FindComponent(u"Image1"_s))) {
        QPixmap imagen;
        if (!ModoTematicoActivo() ||
            !imagen.load(CarpetaEstilos() + v.AspectoAplicacion + u"Background.jpg"_s)) {
            // Reached outside the themed mode or when the look has no picture of its own. If the
            // default is missing too, the empty pixmap clears what the label showed.
            if (!imagen.load(CarpetaEstilos() + u"DefaultBackground.jpg"_s))
                imagen = QPixmap();
        }
        fondo->setScaledContents(true);
        fondo->setPixmap(imagen);
    }
    plat::Component *componente = AForm.FindComponent(u"ImagenOKT"_s);
    auto *informacion = dynamic_cast<QLabel *>(componente);
    if (!informacion)
        return;
    // Both names change: FindComponent goes by the component's name, and Qt's own searches by the
    // object name.
    componente->SetName(u"InfoTheme"_s);
    informacion->setObjectName(u"InfoTheme"_s);
    const int lado = ScaleValue(32);
    informacion->setPixmap(
        informacion->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(lado, lado));
    // Must come before the placing object is created, since that one computes the left edge from
    // the image's width.
    informacion->setFixedSize(informacion->pixmap().size());
    QString ayuda = CRLF;
    // The items are separated by a middle dot: "Tema·URL=x·Nota" gives a first line break and then
    // "Tema" and "Nota", each on a line with two blanks on either side.
    for (const QString &elemento : ThemeHintText.split(QChar(0x00B7), Qt::SkipEmptyParts)) {
        if (!elemento.startsWith("URL="_L1))
            ayuda += u"  "_s + elemento + u"  "_s + CRLF;
    }
    informacion->setToolTip(ayuda);
    informacion->setCursor(Qt::PointingHandCursor);
    const QString modalidad = v.ModalidadInterfazOperativa;
    // The extra 22, scaled to the screen, clears the tabs bar; "Auto" is given the same room as
    // "Tabulada".
    const int arriba =
        24 + (modalidad == "Tabulada"_L1 || modalidad == "Auto"_L1 ? ScaleValue(22) : 0);
    // Once per form: the image is renamed above, so a second call finds no "ImagenOKT".
    new tema_servicios::ImagenInformativa(*informacion, arriba, 24, [this] { OnImagenOKTClick(); });
    // The hint starts as a lone line break, so being still equal to it means that the theme had no
    // item other than an address, and the image is hidden.
    informacion->setVisible(ayuda != CRLF);
    // Keeps the image above the background label, which is its sibling and may cover the whole
    // window.
    informacion->raise();
}

void TfGENEINIC::OnImagenOKTClick()
{
    // Read at the moment of the click, so the address is that of the theme text then in force.
    const QString direccion =
        GetTextoEntre(ThemeHintText, QStringLiteral("URL="), QString(QChar(0x00B7)));
    // The browser is a hook filled at start-up; while it is empty a click does nothing.
    if (const auto &mostrar = HerramientasServicios().MostrarNavegadorWeb)
        mostrar(direccion, QString());
}
