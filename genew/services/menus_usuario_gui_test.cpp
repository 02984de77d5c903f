// The clicks of the user's menu entries on a main form with its MDI area, the heights and
// drawing of menu items (by the handlers and, in the themed mode, by the menus themselves), the
// columns of long menus and a menu popped up under a control.

#include "adaptacion_formularios.h"
#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/menus_usuario.h"

#include "common/colores_fuentes.h"
#include "common/rutinas_sistema.h"

#include "base/scripted_presenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace menus_usuario_gui_test {

inline constexpr ValorColor kSombraBoton = ValorColor(0x80000010);

// The stored-query form as the runner builds it: it takes the query's name as its caption.
class FormularioConsulta : public QWidget
{
    Q_OBJECT

public:
    explicit FormularioConsulta(QStringList &ejecutadas)
        : m_ejecutadas(ejecutadas)
    {}
    Q_INVOKABLE void EjecutarConsultaSQL(const QString &Nombre)
    {
        setWindowTitle(Nombre);
        m_ejecutadas.append(Nombre);
    }

private:
    QStringList &m_ejecutadas;
};

// A main form with its menu bar and MDI area; the forms the entries open are its MDI children.
class MenusUsuario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *capa = new QVBoxLayout(&principal);
        auto *barra = new QMenuBar(&principal);
        capa->setMenuBar(barra);
        area = new QMdiArea(&principal);
        capa->addWidget(area);
        adicional = barra->addMenu(QStringLiteral("&Adicional"));
        adicional->menuAction()->setObjectName(QStringLiteral("Adicional1"));
        informes = barra->addMenu(QStringLiteral("&Informes"));
        informes->setObjectName(QStringLiteral("Informes1"));
        otro = barra->addMenu(QStringLiteral("&Ventana"));
        otro->setObjectName(QStringLiteral("Ventana1"));
        principal.resize(800, 600);
        FijarFormularioPrincipal(&principal);

        FormulariosMenuUsuario().CrearConsultaSQL = [this]() -> QWidget * {
            auto *formulario = new FormularioConsulta(ejecutadas);
            area->addSubWindow(formulario)->show();
            return formulario;
        };
        FormulariosMenuUsuario().CrearInformeUsuario = [this](const QString &Informe) {
            informesPedidos.append(Informe);
            auto *formulario = new QWidget;
            formulario->setWindowTitle(Informe);
            area->addSubWindow(formulario)->show();
            return formulario;
        };
    }
    void TearDown() override
    {
        FormulariosMenuUsuario() = FormulariosMenuUsuarioHooks{};
        FijarFormularioPrincipal(nullptr);
    }

    // The texts of the MDI children, in creation order, once closed ones have gone.
    QStringList hijos()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList titulos;
        for (const QMdiSubWindow *ventana : area->subWindowList(QMdiArea::CreationOrder))
            titulos.append(ventana->widget()->windowTitle());
        return titulos;
    }

    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    QWidget principal;
    QMdiArea *area = nullptr;
    QMenu *adicional = nullptr;
    QMenu *informes = nullptr;
    QMenu *otro = nullptr;
    QStringList ejecutadas;
    QStringList informesPedidos;
};

// A query whose form is open already closes that form and runs again in a new one; other
// children stay. The name loses its first "&".
TEST_F(MenusUsuario, UnaConsultaAbiertaSeCierraYSeEjecutaDeNuevo)
{
    QAction *ventas = adicional->addAction(QStringLiteral("&Ventas del mes"));
    QAction *stock = adicional->addAction(QStringLiteral("Stock"));

    servicios->ItemMenuUsuarioOnClick(*ventas);
    servicios->ItemMenuUsuarioOnClick(*stock);
    ASSERT_EQ(hijos(), (QStringList{QStringLiteral("Ventas del mes"), QStringLiteral("Stock")}));
    const QPointer<QWidget> primero = area->subWindowList(QMdiArea::CreationOrder)[0]->widget();

    servicios->ItemMenuUsuarioOnClick(*ventas);
    EXPECT_EQ(hijos(), (QStringList{QStringLiteral("Stock"), QStringLiteral("Ventas del mes")}));
    EXPECT_TRUE(primero.isNull());
    EXPECT_EQ(ejecutadas, (QStringList{QStringLiteral("Ventas del mes"), QStringLiteral("Stock"),
                                       QStringLiteral("Ventas del mes")}));
}

// A report entry names the report to run and opens the report form; an entry of any other menu
// opens nothing, and without the forms installed nothing happens.
TEST_F(MenusUsuario, InformesYOtrosMenus)
{
    QAction *albaranes = informes->addAction(QStringLiteral("Albaranes"));
    QAction *ajena = otro->addAction(QStringLiteral("Stock"));
    servicios->ItemMenuUsuarioOnClick(*albaranes);
    servicios->ItemMenuUsuarioOnClick(*ajena);
    EXPECT_EQ(informesPedidos, QStringList{QStringLiteral("Albaranes")});
    EXPECT_TRUE(ejecutadas.isEmpty());
    EXPECT_EQ(hijos(), QStringList{QStringLiteral("Albaranes")});

    FormulariosMenuUsuario() = FormulariosMenuUsuarioHooks{};
    QAction *stock = adicional->addAction(QStringLiteral("Stock"));
    servicios->ItemMenuUsuarioOnClick(*stock);
    servicios->ItemMenuUsuarioOnClick(*albaranes);
    // The open report of that name is closed all the same.
    EXPECT_TRUE(hijos().isEmpty());
    EXPECT_TRUE(guion->shown().empty());
}

TEST(ColumnasDeMenu, FilasYSaltos)
{
    EXPECT_EQ(FilasPorColumnaMenu(600, 20), 30);
    EXPECT_EQ(FilasPorColumnaMenu(610, 20), 30);
    EXPECT_EQ(FilasPorColumnaMenu(10, 20), 1);
    EXPECT_EQ(FilasPorColumnaMenu(600, 0), 1);
    struct Caso
    {
        int items, filas;
        QList<int> saltos;
    };
    for (const Caso &caso :
         {Caso{70, 30, {30, 60}}, Caso{30, 30, {}}, Caso{31, 30, {30}}, Caso{60, 30, {30}},
          Caso{61, 30, {30, 60}}, Caso{0, 30, {}}, Caso{3, 1, {1, 2}}}) {
        EXPECT_EQ(SaltosColumnaMenu(caso.items, caso.filas), caso.saltos)
            << caso.items << " / " << caso.filas;
    }
}

class DibujoMenus : public ::testing::Test
{
protected:
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
};

// Separators, "--" lines and other items measure by the screen scale.
TEST_F(DibujoMenus, AltosDeLosItems)
{
    struct Caso
    {
        const char *modos;
        int dpi;
        int separador, linea, item;
    };
    for (const Caso &caso : {Caso{"", 96, 8, 4, 22}, Caso{"ADO,evo,Vavo", 96, 8, 4, 22},
                             Caso{"ADO,evo,Vavo", 120, 10, 5, 23}, Caso{"", 120, 8, 4, 18}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(QLatin1String(caso.modos)).arg(caso.dpi).toStdString());
        Servicios().ModosAplicacion = QLatin1String(caso.modos);
        Servicios().DPIEscala = caso.dpi;
        Servicios().DPIBaseEscala = 96;
        QAction separador;
        separador.setSeparator(true);
        EXPECT_EQ(servicios->OnMeasureMenuItem(separador), caso.separador);
        EXPECT_EQ(servicios->OnMeasureMenuItem(QAction(QStringLiteral("-"))), caso.separador);
        EXPECT_EQ(servicios->OnMeasureMenuItem(QAction(QStringLiteral("--"))), caso.linea);
        EXPECT_EQ(servicios->OnMeasureMenuItem(QAction(QStringLiteral("Abrir"))), caso.item);
    }
}

// A "--" item is a line in the colour of button shadows, 10 pixels in from each side and 2 down;
// other items are not drawn by the handler.
TEST_F(DibujoMenus, LineaDeLosSeparadores)
{
    const QColor sombra = AColorQt(servicios->GetStyleSystemColor(kSombraBoton));
    QImage imagen(100, 10, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    {
        QPainter pintor(&imagen);
        servicios->OnDrawMenuItem(QAction(QStringLiteral("Abrir")), pintor, QRect(0, 0, 100, 10),
                                  false);
    }
    EXPECT_EQ(imagen, [] {
        QImage blanca(100, 10, QImage::Format_RGB32);
        blanca.fill(Qt::white);
        return blanca;
    }());
    {
        QPainter pintor(&imagen);
        servicios->OnDrawMenuItem(QAction(QStringLiteral("--")), pintor, QRect(0, 0, 100, 10),
                                  true);
    }
    for (int x : {10, 50, 90})
        EXPECT_EQ(imagen.pixelColor(x, 2), sombra) << x;
    for (const QPoint &p : {QPoint(9, 2), QPoint(91, 2), QPoint(50, 1), QPoint(50, 3)})
        EXPECT_EQ(imagen.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

// In the themed mode a menu measures its items with the handler and draws the "--" line over
// its own background, at every level; outside it the style alone measures, and "--" items are
// disabled either way.
TEST_F(DibujoMenus, LosMenusTematicosDibujanSusItems)
{
    QMenu raiz;
    raiz.addAction(QStringLiteral("Abrir"));
    QAction *separador = raiz.addSeparator();
    QAction *linea = raiz.addAction(QStringLiteral("--"));
    QMenu *sub = raiz.addMenu(QStringLiteral("Más"));
    QAction *lineaSub = sub->addAction(QStringLiteral("--"));
    QAction *cerrar = sub->addAction(QStringLiteral("Cerrar"));

    Servicios().ModosAplicacion = QStringLiteral("ADO,evo");
    AdaptacionFormularios::AsignarDrawItem(*raiz.menuAction());
    EXPECT_FALSE(linea->isEnabled() || lineaSub->isEnabled());
    EXPECT_NE(raiz.actionGeometry(linea).height(), 4);

    Servicios().ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    AdaptacionFormularios::AsignarDrawItem(*raiz.menuAction());
    AdaptacionFormularios::AsignarDrawItem(*raiz.menuAction()); // a second time changes nothing
    EXPECT_EQ(raiz.actionGeometry(separador).height(), 8);
    EXPECT_EQ(raiz.actionGeometry(linea).height(), 4);
    EXPECT_EQ(sub->actionGeometry(lineaSub).height(), 4);
    EXPECT_EQ(sub->actionGeometry(cerrar).height(), 22);

    const QRect area = sub->actionGeometry(lineaSub);
    const QImage imagen = sub->grab().toImage();
    const QColor sombra = AColorQt(servicios->GetStyleSystemColor(kSombraBoton));
    EXPECT_EQ(imagen.pixelColor(area.left() + area.width() / 2, area.top() + 2), sombra);
}

// The menu pops up under the control, at its left edge.
TEST_F(DibujoMenus, MenuEmergenteBajoElControl)
{
    QWidget ventana;
    ventana.setGeometry(100, 100, 300, 200);
    auto *boton = new QPushButton(QStringLiteral("Opciones"), &ventana);
    boton->setGeometry(20, 30, 80, 25);
    ventana.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Uno"));
    servicios->ShowPopUpMenu(menu, *boton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), boton->mapToGlobal(QPoint(0, 25)));
    menu.close();
}

} // namespace menus_usuario_gui_test

#include "menus_usuario_gui_test.moc"
