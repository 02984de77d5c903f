// The form configuration that needs no database: the test form rendered with each shipped theme,
// single-border forms' sizes, the main form's AI entry and tabs bar, the lateral placement, the
// administrator's hints, and a data module left alone.

#include "common/valores_servicios.h"
#include "services/configuracion_formularios_test_support.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"
#include "services/temas.h"
#include "servicios_estandar.h"

#include "common/rutinas_sistema.h"

#include "base/scripted_presenter.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

#include <memory>

namespace configuracion_formularios_gui_test {

void temaActivo(const char *aspecto)
{
    ValoresServicios &v = Servicios();
    v.ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    v.AnularModalidadCoat = QStringLiteral("NO");
    v.AspectoAplicacion = QLatin1String(aspecto);
    v.MagnificacionAplicacion = QStringLiteral("100% (96dpi)");
    v.ModalidadInterfazOperativa = QStringLiteral("Clasica");
}

// Some pixel of the area is within a small distance of the colour (text is antialiased).
bool tieneColor(const QImage &imagen, const QRect &area, const QColor &color)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) +
                    qAbs(c.blue() - color.blue()) <=
                24)
                return true;
        }
    }
    return false;
}

// A form whose class publishes the activation handler that the lateral placement runs.
class FormularioActivable : public plat::Form
{
    Q_OBJECT

public:
    explicit FormularioActivable(const QString &nombre)
        : plat::Form(&plat::Component::Application())
    {
        SetName(nombre);
        setWindowFlag(Qt::Window);
    }
    int activaciones = 0;

public slots:
    void FormActivate() { ++activaciones; }
};

// The application's main form: a main menu with the SQL queries item, an MDI area, a logo and
// the side menu's panel.
class FormularioPrincipalPrueba : public plat::Form
{
public:
    FormularioPrincipalPrueba()
        : plat::Form(&plat::Component::Application())
    {
        SetName(QStringLiteral("fMENUPRINCIPAL"));
        setWindowFlag(Qt::Window);
        resize(1000, 700);
        menu = new QMenuBar(this);
        menu->setObjectName(QStringLiteral("MainMenu1"));
        consultas = menu->addMenu(QStringLiteral("Consultas"));
        consultasSQL = consultas->addAction(QStringLiteral("Consultas SQL"));
        consultasSQL->setObjectName(QStringLiteral("ConsultasSQL1"));
        informes = consultas->addAction(QStringLiteral("Informes"));
        area = new QMdiArea(this);
        area->setGeometry(200, 24, 800, 676);
        logotipo = new QLabel(this);
        logotipo->setObjectName(QStringLiteral("ImagenLogotipo"));
        logotipo->setGeometry(10, 30, 100, 50);
        FijarFormularioPrincipal(this);
    }
    ~FormularioPrincipalPrueba() override { FijarFormularioPrincipal(nullptr); }

    QMenuBar *menu;
    QMenu *consultas;
    QAction *consultasSQL;
    QAction *informes;
    QMdiArea *area;
    QLabel *logotipo;
};

class ConfiguracionGui : public ::testing::Test
{
protected:
    void SetUp() override { temaActivo("Windows"); }
    void TearDown() override { HerramientasTeclas() = herramientasGuardadas; }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    HerramientasTeclasEstandar herramientasGuardadas = HerramientasTeclas();
};

// The test form configured under the default theme and under the dark one: the style's
// background, edit, read-only and text colours and the theme's font reach its controls. The
// pictures are left in /tmp for people to look at.
TEST_F(ConfiguracionGui, ElFormularioConfiguradoSePintaConCadaTema)
{
    const struct
    {
        const char *aspecto;
        const char *fuente;
    } casos[] = {{"Varerozo", "DejaVu Sans"}, {"Oscuro", "Liberation Sans"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.aspecto);
        GuardaValoresServicios guardaTema;
        temaActivo(c.aspecto);
        AmbitoGENEINIC servicios;
        servicios->CargarAspectoAplicacion();
        ASSERT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();
        const EstiloVisual estilo =
            LeerEstiloVisual(CarpetaEstilos() + QLatin1String(c.aspecto) + QStringLiteral(".vsf"));

        FormularioConfigurable f;
        f.show();
        servicios->ConfigurarForm(f);
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();
        const QImage imagen = f.grab().toImage();
        const QString ruta =
            QStringLiteral("/tmp/cfg16-") + QLatin1String(c.aspecto) + QStringLiteral(".png");
        EXPECT_TRUE(imagen.save(ruta)) << ruta.toStdString();

        EXPECT_EQ(imagen.pixelColor(395, 295), estilo.Paleta.color(QPalette::Window));
        EXPECT_EQ(imagen.pixelColor(f.edit->geometry().center() + QPoint(40, 0)),
                  estilo.Paleta.color(QPalette::Base));
        EXPECT_EQ(imagen.pixelColor(f.lectura->geometry().center() + QPoint(40, 0)),
                  AColorQt(estilo.SoloLectura));
        EXPECT_TRUE(
            tieneColor(imagen, f.etiqueta->geometry(), estilo.Paleta.color(QPalette::WindowText)));
        EXPECT_TRUE(tieneColor(imagen, f.lectura->geometry(), estilo.Paleta.color(QPalette::Text)));
        for (QWidget *control : std::initializer_list<QWidget *>{f.edit, f.lectura, f.etiqueta,
                                                                 f.lista, f.previa, f.listBox}) {
            EXPECT_EQ(control->font().family(), QLatin1String(c.fuente))
                << control->objectName().toStdString();
        }
        // The popup button is part of the picture, in the middle of the form's top.
        auto *panel = f.FindComponentOf<plat::Panel>(QStringLiteral("PanelPopupMainMenu1"));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        // Without a language nothing is drawn by the framework's handler.
        EXPECT_EQ(f.lista->Style(), plat::ComboStyle::DropDownList);
        EXPECT_FALSE(f.lista->OnDrawItem());
        EXPECT_FALSE(f.listBox->OnDrawItem());
    }
}

// Single-border forms: 6 more pixels of width, and of height without a main menu, except on
// Windows XP; all become sizeable with their size fixed. The navigator panel moves 2 pixels
// left in the themed looks. A scaled single-border form keeps its fixed size at the new scale.
TEST_F(ConfiguracionGui, FormulariosDeBordeSencillo)
{
    const struct
    {
        const char *nombre;
        bool conMenu;
        const char *plataforma;
        const char *aspecto;
        int dpi;
        QSize tamano;
        int navegadorX;
    } casos[] = {
        {"con menu", true, "Windows 10", "Windows", 96, QSize(406, 300), 300},
        {"sin menu", false, "Windows 10", "Windows", 96, QSize(406, 306), 300},
        {"Windows XP", true, "Windows XP", "Windows", 96, QSize(400, 300), 300},
        {"tema", true, "Windows 10", "Varerozo", 96, QSize(406, 300), 298},
        {"escalado", true, "Windows 10", "Varerozo", 144, QSize(606, 450), 448},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        GuardaValoresServicios guardaCaso;
        Servicios().AspectoAplicacion = QLatin1String(c.aspecto);
        Servicios().PlataformaWindows = QLatin1String(c.plataforma);
        Servicios().DPIEscala = c.dpi;
        AmbitoGENEINIC servicios;
        FormularioConfigurable f;
        if (!c.conMenu)
            delete f.menu;
        f.SetBorderStyle(plat::BorderStyle::Single);
        servicios->ConfigurarForm(f);
        EXPECT_EQ(f.GetBorderStyle(), plat::BorderStyle::Sizeable);
        EXPECT_TRUE(f.AutoSize());
        EXPECT_EQ(f.size(), c.tamano);
        EXPECT_EQ(f.minimumSize(), c.tamano);
        EXPECT_EQ(f.maximumSize(), c.tamano);
        EXPECT_EQ(f.panelNavegador->x(), c.navegadorX);
    }
}

// A data module is left exactly as it was; a form with a Tag keeps its designed size.
TEST_F(ConfiguracionGui, ModuloDeDatosYFormularioSinEscalar)
{
    AmbitoGENEINIC servicios;
    struct Modulo : QObject, plat::Component
    {
        Modulo()
            : plat::Component(&plat::Component::Application())
        {
            SetName(QStringLiteral("MDPrueba"));
        }
    } modulo;
    TOKTTable tabla(&modulo);
    tabla.SetTableName(QStringLiteral("ARTICULO"));
    servicios->ConfigurarForm(modulo);
    EXPECT_EQ(tabla.TableName(), QStringLiteral("ARTICULO"));
    EXPECT_FALSE(tabla.BeforePost());
    EXPECT_EQ(modulo.ComponentCount(), 1);

    Servicios().AspectoAplicacion = QStringLiteral("Varerozo");
    Servicios().DPIEscala = 144;
    FormularioConfigurable f;
    f.SetTag(5);
    servicios->ConfigurarForm(f);
    EXPECT_EQ(f.size(), QSize(400, 300));
    EXPECT_EQ(f.edit->geometry(), QRect(10, 80, 120, 24));
    EXPECT_TRUE(presentador->shown().empty());
}

// The main form gets "Consultar a la IA" after the SQL queries item, which opens the assistant
// through its hook; in the tabbed modes it gets the tabs bar, once.
TEST_F(ConfiguracionGui, FormularioPrincipalConAsistenteYPestanas)
{
    AmbitoGENEINIC servicios;
    QStringList consultas;
    HerramientasTeclas().ConsultarIA = [&](const QString &archivo, const QString &origen) {
        consultas.append(archivo + u'|' + origen);
    };
    {
        Servicios().ModalidadInterfazOperativa = QStringLiteral("Clasica");
        FormularioPrincipalPrueba principal;
        servicios->ConfigurarForm(principal);
        EXPECT_EQ(principal.FindComponent(QStringLiteral("FTabsBarMainForm")), nullptr);
        EXPECT_EQ(principal.area->viewMode(), QMdiArea::SubWindowView);
        const QList<QAction *> items = principal.consultas->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items.at(1)->objectName(), QStringLiteral("ConsultarIA"));
        EXPECT_EQ(items.at(1)->text(), QStringLiteral("Consultar a la IA"));
        EXPECT_EQ(items.at(2), principal.informes);
        items.at(1)->trigger();
        EXPECT_EQ(consultas, QStringList{QStringLiteral("|General")});
        servicios->ConfigurarForm(principal);
        EXPECT_EQ(principal.consultas->actions().size(), 3);
    }
    {
        Servicios().ModalidadInterfazOperativa = QStringLiteral("Tabulada");
        FormularioPrincipalPrueba principal;
        servicios->ConfigurarForm(principal);
        EXPECT_NE(principal.FindComponent(QStringLiteral("FTabsBarMainForm")), nullptr);
        EXPECT_EQ(principal.area->viewMode(), QMdiArea::TabbedView);
        EXPECT_EQ(principal.logotipo->y(), 30 + ServiciosEstandar::kAlturaBarraPestanas);
        servicios->ConfigurarForm(principal);
        EXPECT_EQ(principal.logotipo->y(), 30 + ServiciosEstandar::kAlturaBarraPestanas);
    }
    {
        Servicios().ModalidadInterfazOperativa = QStringLiteral("Auto");
        FormularioPrincipalPrueba principal;
        servicios->ConfigurarForm(principal);
        EXPECT_NE(principal.FindComponent(QStringLiteral("FTabsBarMainForm")), nullptr);
        EXPECT_EQ(principal.area->viewMode(), QMdiArea::TabbedView);
    }
    EXPECT_TRUE(presentador->shown().empty());
}

// "Lateral": a form other than the main one is placed on its first activation beside the side
// menu (moved right by DesplazamientoLateral), once; its own FormActivate runs every time.
// Without the side menu nothing happens at all.
TEST_F(ConfiguracionGui, ColocacionLateral)
{
    AmbitoGENEINIC servicios;
    Servicios().ModalidadInterfazOperativa = QStringLiteral("Lateral");
    Servicios().DesplazamientoLateral = 180;
    FormularioPrincipalPrueba principal;
    servicios->ConfigurarForm(principal);
    EXPECT_FALSE(principal.OnActivate());

    FormularioActivable f(QStringLiteral("fLATERAL"));
    f.setGeometry(50, 40, 300, 200);
    servicios->FormulariosActivados.append(QStringLiteral("fLATERAL"));
    servicios->ConfigurarForm(f);
    EXPECT_FALSE(servicios->FormulariosActivados.contains(QStringLiteral("fLATERAL")));
    ASSERT_TRUE(f.OnActivate());
    f.Activate();
    EXPECT_EQ(f.x(), 50);
    EXPECT_EQ(f.activaciones, 0);

    plat::Panel menuLateral(&principal, &principal, QStringLiteral("PanelGroupBarMenu"));
    f.Activate();
    EXPECT_EQ(f.x(), 230);
    EXPECT_EQ(f.activaciones, 1);
    f.Activate();
    EXPECT_EQ(f.x(), 230);
    EXPECT_EQ(f.activaciones, 2);
    EXPECT_TRUE(servicios->FormulariosActivados.contains(QStringLiteral("fLATERAL")));
}

// In administrator mode every control's hint names it, and the application's hints go to the
// main form's caption (their long part).
TEST_F(ConfiguracionGui, HintsDelModoAdministrador)
{
    AmbitoGENEINIC servicios;
    Servicios().ModoAdministradorActivado = true;
    FormularioPrincipalPrueba principal;
    FormularioConfigurable f;
    servicios->ConfigurarForm(f);
    EXPECT_EQ(f.edit->toolTip(), QStringLiteral("fPRUEBACONF.Edit1"));
    QStatusTipEvent evento(f.edit->statusTip());
    QApplication::sendEvent(f.edit, &evento);
    EXPECT_EQ(principal.windowTitle(), QStringLiteral("fPRUEBACONF.Edit1"));
    QStatusTipEvent otro(QStringLiteral("corto|largo"));
    QApplication::sendEvent(f.edit, &otro);
    EXPECT_EQ(principal.windowTitle(), QStringLiteral("largo"));
}

} // namespace configuracion_formularios_gui_test

#include "configuracion_formularios_gui_test.moc"
