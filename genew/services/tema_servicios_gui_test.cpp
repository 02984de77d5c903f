// The theme's pictures drawn offscreen: the main window's background by look and mode, the
// information image with its hint, place and click (through the program's own page opener, to
// the desktop's handler of the address), and the small icons of grid cells.
#include "app/composicion.h"
#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "datamodule/herramientas_dialogos.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/herramientas_manejadores.h"
#include "datamodule/servicios_informes.h"
#include "services/documentos_registro.h"
#include "services/geneinic.h"
#include "services/herramientas_servicios.h"
#include "services/menus_usuario.h"
#include "services/teclas_estandar.h"
#include "services/temas.h"
#include "web/instalacion_navegador.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace tema_servicios_gui_test {

// A main window as the menu form builds it: a background picture filling it and the theme's
// information image over it.
struct VentanaPrincipal
{
    VentanaPrincipal()
    {
        ventana.SetName(QStringLiteral("fPrincipal"));
        ventana.resize(640, 400);
        fondo = new plat::Label(&ventana, &ventana, QStringLiteral("Image1"));
        fondo->setGeometry(0, 0, 640, 400);
        informacion = new plat::Label(&ventana, &ventana, QStringLiteral("ImagenOKT"));
        informacion->hide();
    }

    QColor pixel(int x, int y)
    {
        const QImage imagen = ventana.grab().toImage();
        return imagen.pixelColor(x, y);
    }

    struct Formulario : QWidget, plat::Component
    {
    } ventana;
    plat::Label *fondo = nullptr;
    plat::Label *informacion = nullptr;
};

void imagenDeColor(const QString &Ruta, const QColor &Color)
{
    QImage imagen(64, 48, QImage::Format_RGB32);
    imagen.fill(Color);
    ASSERT_TRUE(imagen.save(Ruta, "JPG"));
}

// Close enough for a picture stored as JPEG.
bool parecido(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// The tables the start-up fills, as they were: a test that installs the program's services
// gives them back, so that the next test in the same process starts from the same tables.
class ServiciosGuardados
{
public:
    ServiciosGuardados() = default;
    ServiciosGuardados(const ServiciosGuardados &) = delete;
    ServiciosGuardados &operator=(const ServiciosGuardados &) = delete;
    ~ServiciosGuardados()
    {
        HerramientasManejadores() = m_manejadores;
        HerramientasDialogos() = m_dialogos;
        HerramientasDocumentos() = m_documentos;
        HerramientasInformes() = m_informes;
        HerramientasTeclas() = m_teclas;
        FormulariosMenuUsuario() = m_menus;
        FormulariosDocumentos() = m_formulariosDocumentos;
        HerramientasServicios() = m_servicios;
    }

private:
    HerramientasManejadoresEstandar m_manejadores = HerramientasManejadores();
    HerramientasDialogosModulo m_dialogos = HerramientasDialogos();
    HerramientasDocumentosModulo m_documentos = HerramientasDocumentos();
    HerramientasInformesModulo m_informes = HerramientasInformes();
    HerramientasTeclasEstandar m_teclas = HerramientasTeclas();
    FormulariosMenuUsuarioHooks m_menus = FormulariosMenuUsuario();
    FormulariosDocumentosRegistro m_formulariosDocumentos = FormulariosDocumentos();
    HerramientasServiciosForm m_servicios = HerramientasServicios();
};

} // namespace tema_servicios_gui_test

using namespace tema_servicios_gui_test;

// The look's background in the themed mode, the default one otherwise or when the look has
// none, nothing when neither exists; the "Basic" look is left alone.
TEST(TemaServiciosGui, FondoDeLaVentanaPrincipal)
{
    QTemporaryDir programa;
    ASSERT_TRUE(programa.isValid());
    ASSERT_TRUE(QDir(programa.path()).mkpath(QStringLiteral("structure/Styles")));
    const QString estilos = programa.filePath(QStringLiteral("structure/Styles/"));
    imagenDeColor(estilos + QStringLiteral("OscuroBackground.jpg"), Qt::red);
    imagenDeColor(estilos + QStringLiteral("DefaultBackground.jpg"), Qt::blue);

    struct Caso
    {
        const char *aspecto;
        bool tematico;
        bool conDefecto; // DefaultBackground.jpg exists
        QColor esperado; // invalid: no picture
        bool intacto;    // the image is not touched
    } casos[] = {
        {"Oscuro", true, true, Qt::red, false},
        {"Varerozo", true, true, Qt::blue, false}, // the look has no background of its own
        {"Oscuro", false, true, Qt::blue, false},  // outside the themed mode: the default
        {"Varerozo", true, false, QColor(), false},
        {"Basic", true, true, QColor(), true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.aspecto + std::string(c.tematico ? " temático" : " clásico"));
        if (!c.conDefecto)
            QFile::remove(estilos + QStringLiteral("DefaultBackground.jpg"));
        GuardaValoresServicios guarda;
        plat::ScopedScriptedPresenter presentador;
        ValoresServicios &v = Servicios();
        v.DirectorioPrograma = programa.path();
        v.AspectoAplicacion = QLatin1String(c.aspecto);
        v.ModosAplicacion = c.tematico ? QStringLiteral("ADO,evo,Vavo") : QStringLiteral("ADO,evo");
        AmbitoGENEINIC servicios;
        VentanaPrincipal principal;
        principal.fondo->setText(QStringLiteral("sin tocar"));
        servicios->AsignarBackgroundTema(principal.ventana);
        principal.ventana.show();
        if (c.intacto) {
            EXPECT_EQ(principal.fondo->text(), QStringLiteral("sin tocar"));
        } else if (c.esperado.isValid()) {
            // The picture is stretched over the whole label.
            for (const QPoint p : {QPoint(5, 5), QPoint(320, 200), QPoint(630, 390)}) {
                const QColor visto = principal.pixel(p.x(), p.y());
                EXPECT_TRUE(parecido(visto, c.esperado)) << visto.name().toStdString();
            }
            if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS") && c.tematico)
                principal.ventana.grab().save(QStringLiteral("/tmp/tema_fondo.png"));
        } else {
            EXPECT_TRUE(principal.fondo->pixmap().isNull());
            EXPECT_TRUE(principal.fondo->text().isEmpty());
        }
    }
}

// The information image: renamed, at the top right (below the tabs bar in the tabbed
// arrangement) and kept there when the window grows, its hint the theme's items but the
// address, and a click opens that address; without items it is hidden.
TEST(TemaServiciosGui, ImagenDeInformacionDelTema)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    ValoresServicios &v = Servicios();
    v.AspectoAplicacion = QStringLiteral("Oscuro");
    v.ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    v.ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    AmbitoGENEINIC servicios;
    servicios->ThemeHintText =
        QStringLiteral("Tema oscuro·URL=https://temas.example.org/oscuro·Versión 2");
    VentanaPrincipal principal;
    principal.ventana.show();
    servicios->AsignarBackgroundTema(principal.ventana);

    plat::Label *imagen = principal.informacion;
    EXPECT_EQ(principal.ventana.FindComponent(QStringLiteral("InfoTheme")), imagen);
    EXPECT_EQ(principal.ventana.FindComponent(QStringLiteral("ImagenOKT")), nullptr);
    EXPECT_TRUE(imagen->isVisible());
    EXPECT_FALSE(imagen->pixmap().isNull());
    EXPECT_EQ(imagen->size(), imagen->pixmap().size());
    EXPECT_EQ(imagen->toolTip(), QStringLiteral("\r\n  Tema oscuro  \r\n  Versión 2  \r\n"));
    EXPECT_EQ(imagen->cursor().shape(), Qt::PointingHandCursor);
    const int arriba = 24 + ScaleValue(22);
    EXPECT_EQ(imagen->geometry().top(), arriba);
    EXPECT_EQ(imagen->geometry().right() + 1, 640 - 24);
    principal.ventana.resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(imagen->geometry().right() + 1, 900 - 24);
    EXPECT_EQ(imagen->geometry().top(), arriba);
    // The picture is drawn there, over the background.
    const QImage vista = principal.ventana.grab().toImage();
    const QImage propia = imagen->pixmap().toImage();
    QPoint opaco(-1, -1);
    for (int y = 0; y < propia.height() && opaco.x() < 0; ++y) {
        for (int x = 0; x < propia.width(); ++x) {
            if (propia.pixelColor(x, y).alpha() == 255 &&
                propia.pixelColor(x, y) != vista.pixelColor(2, 2)) {
                opaco = QPoint(x, y);
                break;
            }
        }
    }
    ASSERT_GE(opaco.x(), 0);
    EXPECT_EQ(vista.pixelColor(imagen->geometry().topLeft() + opaco), propia.pixelColor(opaco));
    if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS"))
        vista.save(QStringLiteral("/tmp/tema_informacion.png"));

    // The click opens the program's browser window, as the start-up installs it, on the address.
    const ServiciosGuardados guardados;
    InstalarServicios();
    InstalarNavegadorWeb();
    QString titulo;
    QString direccion;
    presentador->answerModal([&](QDialog &ventana) {
        titulo = ventana.windowTitle();
        if (const auto *barra = ventana.findChild<QLineEdit *>(QStringLiteral("URL")))
            direccion = barra->text();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(imagen, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(titulo, QStringLiteral("Explorador Web"));
    EXPECT_EQ(direccion, QStringLiteral("https://temas.example.org/oscuro"));
    EXPECT_TRUE(presentador->allAnswersUsed());
    for (const auto tipo : {plat::Presenter::Kind::Information, plat::Presenter::Kind::Warning,
                            plat::Presenter::Kind::Error})
        EXPECT_TRUE(presentador->texts(tipo).isEmpty())
            << presentador->texts(tipo).join(u'|').toStdString();

    // No items: hidden.
    servicios->ThemeHintText = QStringLiteral("URL=https://temas.example.org/oscuro");
    VentanaPrincipal otra;
    otra.ventana.show();
    servicios->AsignarBackgroundTema(otra.ventana);
    EXPECT_FALSE(otra.informacion->isVisible());
}

// An icon in a cell: centred in a box 20 pixels wide at OffSet (or at the cell's left), its
// bottom-left colour transparent when it has no alpha of its own; the cell around it keeps its
// background.
TEST(TemaServiciosGui, DrawBitmapInCanvas)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QImage icono(16, 16, QImage::Format_RGB32);
    icono.fill(Qt::magenta);
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x)
            icono.setPixelColor(x, y, Qt::green);
    }
    struct Caso
    {
        int offset;
        int izquierda; // where the icon's first column lands
    } casos[] = {{10, 12}, {-1, 52}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.offset);
        QImage lienzo(120, 41, QImage::Format_RGB32);
        lienzo.fill(Qt::yellow);
        {
            QPainter pintor(&lienzo);
            servicios->DrawBitmapInCanvas(pintor, icono, QRect(50, 0, 60, 41), c.offset);
        }
        // (2 * top + height) / 2 - 8 = 20 - 8.
        const int arriba = 12;
        EXPECT_EQ(lienzo.pixelColor(c.izquierda + 4, arriba + 4), QColor(Qt::green));
        EXPECT_EQ(lienzo.pixelColor(c.izquierda + 11, arriba + 11), QColor(Qt::green));
        EXPECT_EQ(lienzo.pixelColor(c.izquierda + 12, arriba + 12), QColor(Qt::yellow));
        EXPECT_EQ(lienzo.pixelColor(c.izquierda, arriba), QColor(Qt::yellow));
        EXPECT_EQ(lienzo.pixelColor(c.izquierda + 3, arriba + 4), QColor(Qt::yellow));
        EXPECT_EQ(lienzo.pixelColor(c.izquierda + 4, arriba + 3), QColor(Qt::yellow));
    }

    // An icon with its own alpha keeps its colours: only its transparent pixels let the cell
    // through.
    QImage conAlfa(16, 16, QImage::Format_ARGB32);
    conAlfa.fill(Qt::transparent);
    conAlfa.setPixelColor(0, 15, Qt::blue);
    conAlfa.setPixelColor(8, 8, Qt::blue);
    QImage lienzo(40, 20, QImage::Format_RGB32);
    lienzo.fill(Qt::white);
    {
        QPainter pintor(&lienzo);
        servicios->DrawBitmapInCanvas(pintor, conAlfa, QRect(0, 0, 40, 20), -1);
    }
    // Box 0..19 x 0..19: the icon at (2, 2).
    EXPECT_EQ(lienzo.pixelColor(2, 17), QColor(Qt::blue));
    EXPECT_EQ(lienzo.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(lienzo.pixelColor(5, 5), QColor(Qt::white));
}

#include "tema_servicios_gui_test.moc"
