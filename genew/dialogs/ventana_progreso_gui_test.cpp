// The progress window as the program installs it: opened, updated and closed through the
// services form's MensajeProgreso, with the main form's child windows kept from input meanwhile;
// its size and place over the main form, and the cancel question that Esc asks.

#include "dialogs/ventana_progreso.h"

#include "app/composicion.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/herramientas_servicios.h"

#include "base/component.h"
#include "base/scripted_presenter.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace ventana_progreso_gui_test {

// The open progress windows, in the application's component order.
QList<TfGENEPROG *> ventanasAbiertas()
{
    QList<TfGENEPROG *> ventanas;
    plat::Component &aplicacion = plat::Component::Application();
    for (int i = 0; i < aplicacion.ComponentCount(); ++i) {
        if (auto *ventana = dynamic_cast<TfGENEPROG *>(aplicacion.Components(i)))
            ventanas.append(ventana);
    }
    return ventanas;
}

class VentanaProgresoGui : public ::testing::Test
{
protected:
    void SetUp() override { InstalarServicios(); }
    void TearDown() override
    {
        HerramientasServicios() = herramientasGuardadas;
        FijarFormularioPrincipal(nullptr);
    }

    void progreso(const char *funcion, const QString &titulo, const QString &mensaje)
    {
        servicios->MensajeProgreso(QString::fromLatin1(funcion), titulo, QString(), mensaje);
    }

    GuardaValoresServicios guarda;
    HerramientasServiciosForm herramientasGuardadas = HerramientasServicios();
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
};

} // namespace ventana_progreso_gui_test

using namespace ventana_progreso_gui_test;

// "ON" shows the window with its caption and text, on top, with the hourglass, 330 x 78 for a
// short text; the empty function changes the text and widens the window to the text + 40;
// "OFF" frees it; "OFF" with none open and an update with none open do nothing.
TEST_F(VentanaProgresoGui, SeMuestraSeActualizaYSeCierra)
{
    progreso("OFF", QString(), QString());
    progreso("", QString(), QStringLiteral("nada abierto"));
    EXPECT_TRUE(ventanasAbiertas().isEmpty());

    progreso("ON", QStringLiteral("Copia de Seguridad"), QStringLiteral("Copiando..."));
    ASSERT_EQ(ventanasAbiertas().size(), 1);
    QPointer<TfGENEPROG> ventana = ventanasAbiertas().first();
    EXPECT_EQ(ventana->Name(), QStringLiteral("fGENEPROG"));
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(ventana->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(ventana->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Copia de Seguridad"));
    EXPECT_EQ(ventana->EditProgreso->text(), QStringLiteral("Copiando..."));
    EXPECT_EQ(ventana->BarraProgreso->maximum(), 0); // busy, nothing counted
    EXPECT_EQ(ventana->size(), QSize(330, 78));
    EXPECT_EQ(ventana->PanelProgreso->width(), 330 - 20);

    const QString largo = QStringLiteral("Copiando la tabla de movimientos de almacén del "
                                         "ejercicio anterior, registro 12.345 de 67.890...");
    progreso("", QString(), largo);
    EXPECT_EQ(ventana->EditProgreso->text(), largo);
    ASSERT_GT(ventana->EditProgreso->sizeHint().width(), 290);
    EXPECT_EQ(ventana->width(), ventana->EditProgreso->sizeHint().width() + 40);
    EXPECT_EQ(ventana->height(), 78);
    EXPECT_GE(ventana->EditProgreso->width(), ventana->EditProgreso->sizeHint().width());

    progreso("OFF", QString(), QString());
    EXPECT_TRUE(ventana.isNull());
    EXPECT_TRUE(ventanasAbiertas().isEmpty());
}

// The window sits centred across the main form, its top 150 pixels plus its own height above
// the main form's bottom edge: a main form 1000 high at the top of the screen puts it at 772.
TEST_F(VentanaProgresoGui, SeColocaSobreElPieDelFormularioPrincipal)
{
    QMainWindow principal;
    FijarFormularioPrincipal(&principal);
    principal.setGeometry(40, 0, 1101, 1000);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    const QRect marco = principal.frameGeometry();

    progreso("ON", QStringLiteral("Listado"), QStringLiteral("Generando..."));
    const TfGENEPROG *ventana = ventanasAbiertas().value(0);
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->frameGeometry().top(), marco.top() + marco.height() - 78 - 150);
    if (marco.top() == 0 && marco.height() == 1000) {
        EXPECT_EQ(ventana->frameGeometry().top(), 772);
    }
    EXPECT_EQ(ventana->frameGeometry().left(), marco.left() + (marco.width() - 330) / 2);
    progreso("OFF", QString(), QString());
}

// Esc asks whether to go on: "SI" leaves ListadoCancelado false, "NO" sets it, and so does the
// default answer in the silent mode; other keys ask nothing. The window stays open.
TEST_F(VentanaProgresoGui, EscPreguntaSiSeCancelaElListado)
{
    progreso("ON", QStringLiteral("Listado"), QStringLiteral("Generando..."));
    QPointer<TfGENEPROG> ventana = ventanasAbiertas().value(0);
    ASSERT_TRUE(ventana);

    struct Caso
    {
        std::optional<bool> respuesta; // none: the silent mode answers
        bool cancelado;
    };
    for (const Caso &c : {Caso{true, false}, Caso{false, true}, Caso{std::nullopt, true}}) {
        Servicios().ListadoCancelado = !c.cancelado;
        presentador->clear();
        if (c.respuesta)
            presentador->answerQuestion(*c.respuesta);
        else
            servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
        QTest::keyClick(ventana.data(), Qt::Key_Escape);
        EXPECT_EQ(Servicios().ListadoCancelado, c.cancelado);
        if (c.respuesta) {
            EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
                      QStringList{TfGENEPROG::PreguntaCancelacion()});
        }
        servicios->SetGradoSilencioProceso(QString());
    }
    presentador->clear();
    Servicios().ListadoCancelado = false;
    QTest::keyClick(ventana.data(), Qt::Key_A);
    QTest::keyClick(ventana.data(), Qt::Key_Return);
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_FALSE(Servicios().ListadoCancelado);
    ASSERT_TRUE(ventana);
    EXPECT_TRUE(ventana->isVisible());
    progreso("OFF", QString(), QString());
}

// While the window is open the child windows of the main form take no input; closing it gives
// the input back to all of them and brings the active one forward again. A window opened
// inside another keeps them disabled until the last one closes.
TEST_F(VentanaProgresoGui, VentanasHijasBloqueadasMientrasEstaAbierta)
{
    QMainWindow principal;
    auto *area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    QMdiSubWindow *primera = area->addSubWindow(new QWidget);
    QMdiSubWindow *segunda = area->addSubWindow(new QWidget);
    FijarFormularioPrincipal(&principal);
    principal.resize(1000, 700);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    area->setActiveSubWindow(primera);

    progreso("ON", QStringLiteral("Exportación de Informe"), QStringLiteral("Generando PDF..."));
    EXPECT_FALSE(primera->isEnabled());
    EXPECT_FALSE(segunda->isEnabled());

    progreso("ON", QStringLiteral("Carga de datos"), QStringLiteral("Cargando..."));
    ASSERT_EQ(ventanasAbiertas().size(), 2);
    EXPECT_EQ(ventanasAbiertas().at(1)->Name(), QStringLiteral("fGENEPROG_1"));
    area->setActiveSubWindow(segunda);
    progreso("OFF", QString(), QString());
    EXPECT_FALSE(primera->isEnabled());

    progreso("OFF", QString(), QString());
    EXPECT_TRUE(ventanasAbiertas().isEmpty());
    EXPECT_TRUE(primera->isEnabled());
    EXPECT_TRUE(segunda->isEnabled());
    EXPECT_EQ(area->activeSubWindow(), primera);
}
