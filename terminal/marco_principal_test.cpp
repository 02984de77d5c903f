/*
 * Checks how the main window behaves when the services it needs are absent, and how company codes
 * are read from text. The window test follows one life: it builds the window, shows it, lets the
 * event loop run until the start-up has failed, reads the single message from a scripted presenter
 * and deletes the window, after which the global accessor must return null. The code test needs no
 * window: it runs a table of texts through the list reader and then a few single codes through the
 * one-code reader.
 */
#include "marco_principal.h"

#include "base/scripted_presenter.h"
#include "common/rutinas_sistema.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

TEST(MainFrame, OpensTitledAndClosesCleanly)
{
    // Declared before the window so that the start-up's error lands in this presenter, where the
    // test can read its kind, caption and text.
    plat::ScopedScriptedPresenter presentador;
    auto *menu = new TfZULTMENU(&plat::Component::Application());
    EXPECT_EQ(FormularioPrincipal(), menu);
    EXPECT_EQ(menu->centralWidget(), menu->AreaMDI());
    EXPECT_EQ(menu->TituloForm, QStringLiteral("Captura de Datos en Planta (Fabricación)"));
    EXPECT_EQ(menu->windowTitle(), menu->TituloForm);
    EXPECT_EQ(TituloAplicacion(), QStringLiteral("Terminal del Diario de Marcajes"));
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("FZULTMENU")), menu);
    // Without the program's services the start-up cannot run: it says so and ends the program.
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTRY_VERIFY(menu->TerminacionSolicitada());
    // One error, the one that stopped the start-up, under the program's name.
    ASSERT_EQ(presentador->shown().size(), 1u) << presentador->texts().join(u'\n').toStdString();
    const plat::ScriptedPresenter::Shown &aviso = presentador->shown().front();
    EXPECT_EQ(aviso.kind, plat::Presenter::Kind::Error);
    EXPECT_EQ(aviso.caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(aviso.text,
              QStringLiteral("El formulario de servicios fGENEINIC no ha sido creado."));
    QTRY_VERIFY(!menu->isVisible());
    delete menu;
    EXPECT_EQ(FormularioPrincipal(), nullptr);
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("fZULTMENU")), nullptr);
}

TEST(MainFrame, CompanyCodesAreWholeNumbersOnly)
{
    struct Caso
    {
        const char *empresas;
        const char *lista;
    };
    // A rejected line is dropped without spoiling its neighbours: 99999999999 exceeds the 32-bit
    // maximum and goes, while 2147483647, the maximum itself, stays.
    const Caso casos[] = {
        {"1\r\n2\r\n", "1, 2"},
        {"7", "7"},
        {" 3 \r\n\r\n4\n", "3, 4"},
        {"", ""},
        {"una\r\n", ""},
        {"1) OR (1=1", ""},
        {"1\r\n0) OR 1=1 --\r\n2", "1, 2"},
        {"+5\r\n-6\r\n7.0\r\n8 9\r\n0x10\r\n10", "10"},
        {"99999999999\r\n2147483647", "2147483647"},
        {"1\t\r\n", "1"},
        {"\xd9\xa3", ""}, // an Arabic-Indic three: a digit, but not one SQL reads
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(ListaCodigosEmpresa(QString::fromUtf8(caso.empresas)),
                  QString::fromUtf8(caso.lista))
            << caso.empresas;
    }
    EXPECT_EQ(CodigoEmpresaDeTexto(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(CodigoEmpresaDeTexto(QStringLiteral("12a")), 0);
    EXPECT_EQ(CodigoEmpresaDeTexto(QStringLiteral("1e3")), 0);
    EXPECT_EQ(CodigoEmpresaDeTexto(QString()), 0);
}
