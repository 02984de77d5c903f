/*
 * Checks the routines that act on widgets: aligning a control inside its parent or the main form,
 * hiding and stretching grid columns, and choosing a file or folder in a dialog. Parents get fixed
 * sizes so that the expected positions can be worked out by hand, while the grid's expected widths
 * come from its live viewport. The dialog is answered by a scripted callback, which also records
 * how the dialog was set up.
 */
#include "common/rutinas_sistema.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/rutinas_rejilla.h"
#include "services/geneinic.h"
#include "services/servicios_maquina.h"

#include "base/scripted_presenter.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

TEST(RutinasSistemaGuiTest, AlinearControlEnSuPadre)
{
    // With a 400x300 parent and a 100x50 control at (20, 10), centring gives (400-100)/2 = 150 and
    // (300-50)/2 = 125, "Derecha" gives 400-100-4 = 296, and "Expandir-Derecha" gives a width of
    // 400-20-4 = 376. Lower-case "derecha" leaves the control alone, because the position text is
    // compared with regard to case.
    struct Caso
    {
        const char *posicion;
        QRect esperado;
    } casos[] = {
        {"Centro", QRect(150, 125, 100, 50)},
        {"Centro-Horizontal", QRect(150, 10, 100, 50)},
        {"Centro-Vertical", QRect(20, 125, 100, 50)},
        {"Derecha", QRect(296, 10, 100, 50)},
        {"Expandir-Derecha", QRect(20, 10, 376, 50)},
        {"Abajo", QRect(20, 250, 100, 50)},
        {"derecha", QRect(20, 10, 100, 50)},
        {"", QRect(20, 10, 100, 50)},
    };
    for (const Caso &c : casos) {
        // New widgets for each case, since an alignment left over from the previous one would
        // change the starting position.
        QWidget padre;
        padre.resize(400, 300);
        QWidget control(&padre);
        control.setGeometry(20, 10, 100, 50);
        AlinearControl(control, QLatin1String(c.posicion));
        EXPECT_EQ(control.geometry(), c.esperado) << c.posicion;
    }
}

TEST(RutinasSistemaGuiTest, AlinearControlEnElFormularioPrincipalConMenuLateral)
{
    GuardaValoresServicios valores;
    QWidget principal;
    principal.resize(401, 301);
    QWidget control(&principal);
    control.resize(100, 50);
    FijarFormularioPrincipal(&principal);
    Servicios().DesplazamientoLateral = 100;
    AlinearControl(control, QStringLiteral("Centro"));
    // Cleared before principal goes out of scope, so that no pointer to a destroyed widget stays
    // registered.
    FijarFormularioPrincipal(nullptr);
    // Halves are truncated; the side menu's width moves the control right.
    EXPECT_EQ(control.pos(), QPoint(150 + 100, 125));
}

TEST(RutinasSistemaGuiTest, ColumnasDeLaRejilla)
{
    TOKTDBGrid rejilla;
    rejilla.resize(400, 200);
    // The repeated "Codigo" shows that hiding stops at the first match. Once column 3 is hidden
    // too, columns 1 and 2 are the visible ones, so column 2 is the last visible column although
    // it is not the last in the list.
    const char *campos[] = {"Codigo", "Oculta", "Nombre", "Codigo"};
    for (const char *campo : campos) {
        ColumnaRejilla *columna = rejilla.Columns().Add();
        columna->SetFieldName(QLatin1String(campo));
        columna->SetWidth(80);
    }
    OcultarColumnaGrid(QStringLiteral("codigo"), rejilla); // exact name only
    EXPECT_TRUE(rejilla.Columns()[0]->Visible());
    OcultarColumnaGrid(QStringLiteral("Codigo"), rejilla);
    EXPECT_FALSE(rejilla.Columns()[0]->Visible());
    EXPECT_TRUE(rejilla.Columns()[3]->Visible());
    rejilla.Columns()[3]->SetVisible(false);
    rejilla.show();

    // The last visible column takes what the others leave of the view's width.
    const int ancho = rejilla.viewport()->width();
    AjustarUltimaColumnaGrid(rejilla, QString());
    EXPECT_EQ(rejilla.Columns()[1]->Width(), 80);
    EXPECT_EQ(rejilla.Columns()[2]->Width(), ancho - 80);
    EXPECT_EQ(rejilla.Columns()[3]->Width(), 80);

    // Columns that fill the grid already are left as they are.
    rejilla.Columns()[2]->SetWidth(ancho);
    // The visible widths now add up to 80 + ancho, more than the view holds, so there is nothing
    // left to hand out.
    AjustarUltimaColumnaGrid(rejilla, QString());
    EXPECT_EQ(rejilla.Columns()[2]->Width(), ancho);

    // Room for a scroll bar to come.
    rejilla.Columns()[2]->SetWidth(10);
    AjustarUltimaColumnaGrid(rejilla, QStringLiteral("AjustarScrollBar"));
    EXPECT_LT(rejilla.Columns()[2]->Width(), ancho - 80);
}

TEST(RutinasSistemaGuiTest, DialogoDeAbrirArchivo)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("elegida"));
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // Starts with a value other than the expected one, so the later check also proves that the
    // callback ran.
    QFileDialog::FileMode modo = QFileDialog::AnyFile;
    QString titulo, boton;
    guion->answerModal([&](QDialog &dialogo) {
        auto &archivos = dynamic_cast<QFileDialog &>(dialogo);
        modo = archivos.fileMode();
        titulo = archivos.windowTitle();
        boton = archivos.labelText(QFileDialog::Accept);
        archivos.selectFile(dir.filePath(QStringLiteral("elegida")));
        return int(QDialog::Accepted);
    });
    QString carpeta = dir.path();
    // "Carpetas" is looked for before "Archivos".
    EXPECT_TRUE(ServiciosMaquina::DlgAbrirArchivo(QStringLiteral("Elija"), carpeta,
                                                  QStringLiteral("Archivos,Carpetas")));
    EXPECT_EQ(modo, QFileDialog::Directory);
    EXPECT_EQ(titulo, QStringLiteral("Elija"));
    EXPECT_EQ(boton, QStringLiteral("Seleccionar"));
    EXPECT_EQ(carpeta, dir.filePath(QStringLiteral("elegida")));

    // A cancelled dialog returns false and must leave the path chosen earlier in carpeta.
    guion->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(ServiciosMaquina::DlgAbrirArchivo(QStringLiteral("Elija"), carpeta,
                                                   QStringLiteral("Archivos")));
    EXPECT_EQ(carpeta, dir.filePath(QStringLiteral("elegida")));
}
