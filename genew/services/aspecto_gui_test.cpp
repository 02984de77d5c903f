/*
 * Drives the theming and scaling of the services form on real widgets, and checks the result in
 * rendered pixels, fonts, geometry, icons and warnings. The tests work on the shared values behind
 * Servicios(), so each declares its guard first; locals go in reverse order, and the services form
 * is therefore gone before the guard is. Where a theme is loaded, the values and the style folder
 * are set up beforehand, then CargarAspectoAplicacion runs, and only after it is a form built and
 * passed to ConfigurarAspecto. A scripted presenter collects the messages.
 */
#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/temas.h"

#include "base/component.h"
#include "base/scripted_presenter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small form as the programs build them: named controls placed by hand.
class FormularioPrueba : public QWidget, public plat::Component
{
public:
    // The tests depend on this layout. No control reaches the lower right corner (the button ends
    // at x 199, y 169), so bare background can be sampled there, and the positions and sizes
    // checked at scales of 1.25 and 1.5 come out as whole pixels.
    explicit FormularioPrueba(const char *nombre = "fPRUEBATEMA")
        : plat::Component(&plat::Component::Application())
    {
        SetName(QLatin1String(nombre));
        setWindowFlag(Qt::Window);
        resize(320, 200);
        titulo = nuevo<QLabel>("LabelTitulo", QRect(10, 10, 200, 22));
        titulo->setText(QStringLiteral("Operario y orden"));
        etiqueta = nuevo<QLabel>("LabelOperario", QRect(10, 40, 80, 22));
        etiqueta->setText(QStringLiteral("Operario"));
        edit = nuevo<QLineEdit>("EditOperario", QRect(100, 40, 120, 24));
        edit->setText(QStringLiteral("1234"));
        etiquetaOrden = nuevo<QLabel>("LabelOrden", QRect(10, 80, 80, 22));
        etiquetaOrden->setText(QStringLiteral("Orden"));
        lectura = nuevo<QLineEdit>("EditOrden", QRect(100, 80, 120, 24));
        lectura->setReadOnly(true);
        lectura->setText(QStringLiteral("OF-77"));
        // The suffix matters: the icon test lists only the key pbGrabar, so this button gets an
        // icon only if its name is reduced to that stem.
        boton = nuevo<QPushButton>("pbGrabar_2", QRect(100, 140, 100, 30));
        boton->setText(QStringLiteral("Grabar"));
    }

    // The form becomes the parent, so Qt destroys the control along with it and callers must not
    // delete it. T needs a constructor that takes the parent widget. Public, because the icon test
    // adds a button of its own through it.
    template <class T> T *nuevo(const char *nombre, const QRect &r)
    {
        auto *w = new T(this);
        w->setObjectName(QLatin1String(nombre));
        w->setGeometry(r);
        return w;
    }

    QLabel *titulo;
    QLabel *etiqueta;
    QLineEdit *edit;
    QLabel *etiquetaOrden;
    QLineEdit *lectura;
    QPushButton *boton;
};

// The program's folder of a test: structure/Styles with the given files.
QString carpetaEstilos(const QTemporaryDir &programa)
{
    const QString carpeta = programa.filePath(QStringLiteral("structure/Styles/"));
    QDir().mkpath(carpeta);
    // Ends in a slash, so callers append the bare file name.
    return carpeta;
}

void escribir(const QString &ruta, const QByteArray &contenido)
{
    QFile archivo(ruta);
    // A failed assertion leaves only this helper, not the test that called it: the test is marked
    // as failed but runs on without the file.
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(contenido);
}

void copiarInstalado(const QString &carpeta, const char *nombre)
{
    // QFile::copy does not overwrite, so a file of this name already in the folder makes this
    // fail. The tests copy into a fresh temporary folder, once for each name.
    ASSERT_TRUE(
        QFile::copy(CarpetaEstilos() + QLatin1String(nombre), carpeta + QLatin1String(nombre)));
}

void temaActivo(const char *aspecto)
{
    ValoresServicios &v = Servicios();
    // Vavo is the entry that the scaling test later leaves out to get a form that is not scaled.
    v.ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    v.AnularModalidadCoat = QStringLiteral("NO");
    // The name without its extension: Oscuro stands for Oscuro.vsf.
    v.AspectoAplicacion = QLatin1String(aspecto);
    v.MagnificacionAplicacion = QStringLiteral("100% (96dpi)");
}

// Some pixel of the area is within a small distance of the colour (text is antialiased).
bool tieneColor(const QImage &imagen, const QRect &area, const QColor &color)
{
    // QRect's bottom and right are the last row and column inside it, hence the inclusive limits.
    // The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            // The three channel differences are added up. Against (240, 240, 240), a pixel of
            // (232, 232, 232) differs by 24 and matches; (231, 231, 231) differs by 27 and does
            // not.
            if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) +
                    qAbs(c.blue() - color.blue()) <=
                24)
                return true;
        }
    }
    return false;
}

} // namespace

// The test form rendered with each shipped theme: the style's background, text and read-only
// colours and the theme's font reach its controls. The pictures stay beside the test program.
TEST(AspectoGui, ElFormularioSePintaConCadaTema)
{
    struct Caso
    {
        const char *aspecto;
        const char *fuente;
    } casos[] = {{"Varerozo", "DejaVu Sans"}, {"Oscuro", "Liberation Sans"}};
    for (const Caso &c : casos) {
        GuardaValoresServicios guarda;
        plat::ScopedScriptedPresenter presentador;
        temaActivo(c.aspecto);
        AmbitoGENEINIC servicios;
        servicios->CargarAspectoAplicacion();
        // Any message here means that the theme did not load as expected, so the test stops before
        // comparing colours.
        ASSERT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();
        // The expected colours are read from the theme's own file, so changing a colour there
        // needs no change here.
        const EstiloVisual estilo =
            LeerEstiloVisual(CarpetaEstilos() + QLatin1String(c.aspecto) + QStringLiteral(".vsf"));

        // Deleted by hand at the end of the round, while the services form still exists. The
        // checks in between are EXPECT, which carry on after a failure and so reach the delete; an
        // ASSERT would leak the form.
        auto *formulario = new FormularioPrueba;
        servicios->EscalaFormulario(*formulario);
        servicios->ConfigurarAspecto(*formulario);
        const QImage imagen = formulario->grab().toImage();
        const QString ruta = QCoreApplication::applicationDirPath() + QStringLiteral("/tema_") +
                             QLatin1String(c.aspecto) + QStringLiteral(".png");
        // Saved ahead of the colour checks, so the picture is there to look at when one of them
        // fails.
        EXPECT_TRUE(imagen.save(ruta)) << ruta.toStdString();

        const QColor fondo = estilo.Paleta.color(QPalette::Window);
        const QColor texto = estilo.Paleta.color(QPalette::WindowText);
        EXPECT_EQ(imagen.pixelColor(300, 190), fondo) << c.aspecto;
        // Sampled to the right of the text: the box spans x 100 to 219, its centre is (159, 51),
        // and 40 further right, at x 199, the short left-aligned text is well past but the frame
        // not yet reached.
        EXPECT_EQ(imagen.pixelColor(formulario->edit->geometry().center() + QPoint(40, 0)),
                  estilo.Paleta.color(QPalette::Base))
            << c.aspecto;
        EXPECT_EQ(imagen.pixelColor(formulario->lectura->geometry().center() + QPoint(40, 0)),
                  AColorQt(estilo.SoloLectura))
            << c.aspecto;
        EXPECT_TRUE(tieneColor(imagen, formulario->etiqueta->geometry(), texto)) << c.aspecto;
        EXPECT_TRUE(
            tieneColor(imagen, formulario->edit->geometry(), estilo.Paleta.color(QPalette::Text)))
            << c.aspecto;
        for (QWidget *control : std::initializer_list<QWidget *>{
                 formulario->titulo, formulario->edit, formulario->lectura, formulario->boton}) {
            // QFont::family gives the family that was requested, not the one the system matched,
            // so this checks what the theme set and not which fonts are installed.
            EXPECT_EQ(control->font().family(), QLatin1String(c.fuente))
                << c.aspecto << " " << control->objectName().toStdString();
            EXPECT_EQ(control->font().pointSize(), 8) << c.aspecto;
            EXPECT_EQ(control->palette().color(QPalette::WindowText), texto);
        }
        delete formulario;
    }
    // The application's look is put back with the services form.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// Whole-form scaling at two screen scales: positions, sizes and fonts by the same ratio; a
// font the control sets itself once, an inherited one with the form's.
TEST(AspectoGui, EscalaFormulario)
{
    struct Caso
    {
        // The ratio is this over the base of 96. For 120 it is 1.25, which takes the edit box from
        // (100, 40, 120, 24) to (125, 50, 150, 30) and the form from 320 x 200 to 400 x 250.
        int dpiEscala;
        QRect edit;
        QSize formulario;
        // From 8 points on the form and 12 on the button: 10 and 15 at 1.25, 12 and 18 at 1.5.
        int puntosFormulario;
        int puntosBoton;
    } casos[] = {
        {120, QRect(125, 50, 150, 30), QSize(400, 250), 10, 15},
        {144, QRect(150, 60, 180, 36), QSize(480, 300), 12, 18},
    };
    for (const Caso &c : casos) {
        GuardaValoresServicios guarda;
        plat::ScopedScriptedPresenter presentador;
        temaActivo("Windows");
        AmbitoGENEINIC servicios;
        Servicios().DPIEscala = c.dpiEscala;
        Servicios().DPIBaseEscala = 96;
        FormularioPrueba formulario;
        // The edit box has no font of its own and follows this one. Scaling the form and then the
        // box again would give 8 x 1.25 x 1.25, about 12 points, instead of the 10 expected.
        QFont fuente = formulario.font();
        fuente.setPointSize(8);
        formulario.setFont(fuente);
        QFont grande(QStringLiteral("DejaVu Sans"), 12);
        formulario.boton->setFont(grande);
        servicios->EscalaFormulario(formulario);
        EXPECT_EQ(formulario.edit->geometry(), c.edit) << c.dpiEscala;
        EXPECT_EQ(formulario.size(), c.formulario) << c.dpiEscala;
        EXPECT_EQ(formulario.font().pointSize(), c.puntosFormulario) << c.dpiEscala;
        EXPECT_EQ(formulario.edit->font().pointSize(), c.puntosFormulario) << c.dpiEscala;
        EXPECT_EQ(formulario.boton->font().pointSize(), c.puntosBoton) << c.dpiEscala;
    }
    // Outside the themed mode, and for a form holding a report, nothing moves.
    GuardaValoresServicios guarda;
    Servicios().DPIEscala = 144;
    AmbitoGENEINIC servicios;
    FormularioPrueba conInforme("fPRUEBAINFORME");
    // A plain component owned by the form, with this name, is all there is of a report. Declared
    // after the form, it is destroyed before its owner.
    plat::Component informe(&conInforme);
    informe.SetName(QStringLiteral("QuickReport"));
    servicios->EscalaFormulario(conInforme);
    EXPECT_EQ(conInforme.edit->geometry(), QRect(100, 40, 120, 24));
    // The list that temaActivo sets, less Vavo, with the scale still at 144.
    Servicios().ModosAplicacion = QStringLiteral("ADO,evo");
    FormularioPrueba clasico("fPRUEBACLASICO");
    servicios->EscalaFormulario(clasico);
    EXPECT_EQ(clasico.edit->geometry(), QRect(100, 40, 120, 24));
}

// A theme that cannot be used never stops the program: the built-in default serves, and the
// user is warned once, whatever was wrong and however much of it.
TEST(AspectoGui, UnTemaRotoOAusenteDaElTemaPorDefectoYUnSoloAviso)
{
    struct Caso
    {
        const char *nombre;
        bool config;       // the installed ThemesConfig.ini
        QByteArray estilo; // Oscuro.vsf; empty: the installed one; "-": none
        // Used only when config is false; empty means no file at all. The illegible one is built
        // with an explicit length, 17 bytes of text and two zero bytes, because a plain literal
        // would end at the first zero.
        QByteArray configRota;
        bool estiloPorDefecto; // the built-in style replaced the file's
        // Independent of the style flag: it follows ThemesConfig.ini, so a broken Oscuro.vsf
        // beside a good configuration still gives the dark colour set.
        bool coloresTema;      // the dark colour set is in force
    } casos[] = {
        {"sin ThemesConfig.ini", false, "", "", false, false},
        {"ThemesConfig.ini ilegible", false, "", QByteArray("[THEME_Default]\r\n\0\0", 19), false,
         false},
        {"ThemesConfig.ini sin [THEME_Default]", false, "", "solo texto\r\n", false, false},
        {"estilo roto", true, "[Paleta]\r\nVentana=negro\r\n", "", true, true},
        {"estilo ausente", true, "-", "", true, true},
        {"todo roto", false, "[Estilo]\r\n", "basura", true, false},
    };
    for (const Caso &c : casos) {
        GuardaValoresServicios guarda;
        plat::ScopedScriptedPresenter presentador;
        // Declared before the services form, so the folder outlives it.
        QTemporaryDir programa;
        const QString carpeta = carpetaEstilos(programa);
        if (c.config)
            copiarInstalado(carpeta, "ThemesConfig.ini");
        else if (!c.configRota.isEmpty())
            escribir(carpeta + QStringLiteral("ThemesConfig.ini"), c.configRota);
        if (c.estilo.isEmpty())
            copiarInstalado(carpeta, "Oscuro.vsf");
        else if (c.estilo != "-")
            escribir(carpeta + QStringLiteral("Oscuro.vsf"), c.estilo);
        temaActivo("Oscuro");
        Servicios().DirectorioPrograma = programa.path();

        AmbitoGENEINIC servicios;
        servicios->CargarAspectoAplicacion();
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        EXPECT_EQ(avisos.size(), 1) << c.nombre << "\n"
                                    << presentador->texts().join(u'\n').toStdString();
        // Counts messages of every kind, so the one warning is also the only message, even where
        // both files are broken.
        EXPECT_EQ(presentador->texts().size(), 1) << c.nombre;
        const QColor ventana = QApplication::palette().color(QPalette::Window);
        EXPECT_EQ(ventana, c.estiloPorDefecto ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x2D, 0x2D, 0x30))
            << c.nombre;
        EXPECT_EQ(servicios->GetBetterColor(ValorColor(0x0000FF)),
                  c.coloresTema ? 0x6060FF : 0x0000FF)
            << c.nombre;
        // No check follows: configuring a form after a failed load just has to finish without an
        // exception.
        FormularioPrueba formulario;
        servicios->ConfigurarAspecto(formulario);
    }
}

// The icon sheet: the standard bitmaps and the buttons take their 16 x 16 squares; a button
// named with a suffix takes the icon of its stem; "pb_" buttons lose theirs.
TEST(AspectoGui, IconosDelTema)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir programa;
    const QString carpeta = carpetaEstilos(programa);
    copiarInstalado(carpeta, "Varerozo.vsf");
    // Each value is the left and top of a square in Hoja.png. The key ending in G gives the
    // picture of the disabled button.
    escribir(carpeta + QStringLiteral("ThemesConfig.ini"),
             "[THEME_Default]\r\nIconSet=Hoja\r\n"
             "[BUTTON_ICONS]\r\npbGrabar=0,0\r\npbGrabarG=16,0\r\npbLedRojo=32,0\r\n"
             "pbLedVerde=\r\nmbDefault=48,0\r\n"
             "[MENUBUTTONS]\r\npbGrabar=Archivo,\r\n");
    // One colour for each square, so the colour of an icon tells which square it was cut from: red
    // from x 0, green from 16, blue from 32, yellow from 48.
    const QColor colores[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QImage hoja(64, 16, QImage::Format_ARGB32);
    {
        // The block ends the painter before the image is saved. The four fills cover all 64
        // columns, which matters because a new QImage starts uninitialised.
        QPainter pintor(&hoja);
        for (int i = 0; i < 4; ++i)
            pintor.fillRect(i * 16, 0, 16, 16, colores[i]);
    }
    ASSERT_TRUE(hoja.save(carpeta + QStringLiteral("Hoja.png")));
    temaActivo("Varerozo");
    Servicios().DirectorioPrograma = programa.path();

    AmbitoGENEINIC servicios;
    servicios->CargarAspectoAplicacion();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(servicios->BMPLedRojoON.size(), QSize(16, 16));
    EXPECT_EQ(servicios->BMPLedRojoON.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(servicios->BMPLedVerdeON.isNull()); // an empty value leaves the resource's
    // Key and value change places, and the trailing comma adds no empty entry.
    EXPECT_EQ(servicios->ThemeMenuIconsList, QStringList(QStringLiteral("Archivo=pbGrabar")));

    FormularioPrueba formulario;
    auto *sinIcono = formulario.nuevo<QPushButton>("pb_Salir", QRect(210, 140, 100, 30));
    // Given an icon first; otherwise the final check would hold even if nothing were removed.
    sinIcono->setIcon(QIcon(QPixmap::fromImage(hoja)));
    servicios->ConfigurarAspecto(formulario);
    const QImage icono = formulario.boton->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icono.pixelColor(8, 8), QColor(Qt::red));
    // Without a disabled picture of its own, Qt would derive a greyed one from the red square;
    // green shows that the second square was used.
    const QImage gris = formulario.boton->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_EQ(gris.pixelColor(8, 8), QColor(Qt::green));
    EXPECT_TRUE(sinIcono->icon().isNull());
}
