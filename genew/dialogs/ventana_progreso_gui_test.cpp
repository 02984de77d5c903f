// The progress window as the program installs it: opened, updated and closed through the
// services form's MensajeProgreso, with the main form's child windows kept from input meanwhile.

#include "dialogs/ventana_progreso.h"

#include "app/composicion.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/herramientas_servicios.h"

#include "base/component.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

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
    AmbitoGENEINIC servicios;
};

} // namespace ventana_progreso_gui_test

using namespace ventana_progreso_gui_test;

// "ON" shows the window with its caption and text, the empty function changes the text and
// fits the window to it, "OFF" frees it; "OFF" with none open and an update with none open do
// nothing.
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
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Copia de Seguridad"));
    EXPECT_EQ(ventana->EditProgreso->text(), QStringLiteral("Copiando..."));
    EXPECT_EQ(ventana->BarraProgreso->maximum(), 0); // busy, nothing counted
    const int ancho = ventana->width();

    const QString largo = QStringLiteral("Copiando la tabla de movimientos de almacén del "
                                         "ejercicio anterior, registro 12.345 de 67.890...");
    progreso("", QString(), largo);
    EXPECT_EQ(ventana->EditProgreso->text(), largo);
    EXPECT_GT(ventana->width(), ancho);
    EXPECT_GE(ventana->width(), ventana->EditProgreso->sizeHint().width());

    progreso("OFF", QString(), QString());
    EXPECT_TRUE(ventana.isNull());
    EXPECT_TRUE(ventanasAbiertas().isEmpty());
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
    // Centred on the main form.
    const TfGENEPROG *ventana = ventanasAbiertas().value(0);
    ASSERT_NE(ventana, nullptr);
    EXPECT_LE((ventana->geometry().center() - principal.frameGeometry().center()).manhattanLength(),
              2);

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
