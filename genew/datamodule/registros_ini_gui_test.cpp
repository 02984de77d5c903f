// INI records: the merge against the default lines, the editor driven through the scripted
// presenter, the record written into an INI file and read back, and the text of an INI file
// made readable.
#include "archivos_ini.h"
#include "busqueda/editor_registro_ini.h"
#include "registros_ini.h"

#include "app/composicion.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace registros_ini_gui_test {

// Restores the record editor a test replaced.
struct GuardaFormulario
{
    ~GuardaFormulario() { DatosRegistrosINI::FormularioRegistroINI() = original; }
    std::function<bool(DatosRegistrosINI::EdicionRegistroINI &)> original =
        DatosRegistrosINI::FormularioRegistroINI();
};

} // namespace registros_ini_gui_test

TEST(RegistrosINI, FusionConLasLineasPorDefecto)
{
    const struct
    {
        const char *defecto;
        const char *actual;
        const char *esperado;
    } casos[] = {
        // Names without regard to case; empty current values stay empty; unknown names go.
        {"A=1\r\nB=2\r\nC=", "b=7\r\nD=9\r\nA=", "A=\r\nB=7\r\nC=\r\n"},
        // Values holding "NULL" come back whole, and so does the word itself.
        {"Filtro=\r\nOtro=x", "Filtro=ISNULL(X)\r\nOtro=NULL", "Filtro=ISNULL(X)\r\nOtro=NULL\r\n"},
        // "=" inside a value; the first line of a name wins; LF alone ends a line.
        {"Sentencia=\nB=2", "Sentencia=a=b\nSENTENCIA=c", "Sentencia=a=b\r\nB=2\r\n"},
        {"A=1", "", "A=1\r\n"},
        {"", "A=1", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(DatosRegistrosINI::FusionarRegistroINI(QString::fromUtf8(c.defecto),
                                                         QString::fromUtf8(c.actual)),
                  QString::fromUtf8(c.esperado))
            << c.defecto << " / " << c.actual;
    }
}

TEST(RegistrosINI, EditorAceptadoYCancelado)
{
    // The dialogs come from the program's start-up installation.
    InstalarServicios();
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios; // the warning of the line the defaults lack
    const QString defecto = QStringLiteral("Modo=Normal\r\nFiltro=\r\nTitulo=Sin título");
    const QString actual = QStringLiteral("modo=Rapido\r\nFiltro=ISNULL(Codigo)\r\nSobra=1");
    const QString opciones = QStringLiteral("Modo=Normal,Rapido,Lento");

    // Accepted: the user picks "Lento" in the drop-down list and types a title. The height
    // follows the rows; "Sobra", which the defaults lack, is kept after them.
    presentador->answerModal([](QDialog &dialogo) {
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Parámetros"));
        EXPECT_EQ(dialogo.width(), 400);
        EXPECT_EQ(dialogo.height(), dynamic_cast<TfGENERINI &>(dialogo).MaxHeight);
        EXPECT_EQ(dialogo.findChild<QLabel *>(QStringLiteral("Descripcion"))->text(),
                  QStringLiteral("Valores de la captura"));
        auto *rejilla = dialogo.findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        EXPECT_EQ(rejilla->horizontalHeaderItem(0)->text(), QStringLiteral("Nombre"));
        EXPECT_EQ(rejilla->horizontalHeaderItem(1)->text(), QStringLiteral("Valor"));
        EXPECT_EQ(rejilla->rowCount(), 4);
        EXPECT_EQ(rejilla->item(1, 1)->text(), QStringLiteral("ISNULL(Codigo)"));
        auto *lista = qobject_cast<QComboBox *>(rejilla->cellWidget(0, 1));
        EXPECT_EQ(lista->currentText(), QStringLiteral("Rapido"));
        lista->setCurrentText(QStringLiteral("Lento"));
        rejilla->item(2, 1)->setText(QStringLiteral("Línea 2"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(
                  defecto, actual, QStringLiteral("Parámetros"), QStringLiteral("Nombre;Valor"),
                  opciones,
                  QStringLiteral("Formato=0,0,400,300\r\nDescripcion=Valores de la captura")),
              QStringLiteral("Modo=Lento\r\nFiltro=ISNULL(Codigo)\r\nTitulo=Línea 2\r\n"
                             "Sobra=1\r\n"));

    // Cancelled after changes: "Cancelada" under CancelacionEfectiva, else the merged record
    // with the lines the defaults lack (not the caller's text). The remembered size stays for the
    // next opening.
    const auto cancelar = [](QDialog &dialogo) {
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Editor de Registro INI"));
        EXPECT_EQ(dialogo.width(), 400);
        dialogo.findChild<QTableWidget *>()->item(1, 1)->setText(QStringLiteral("cambiado"));
        return int(QDialog::Rejected);
    };
    presentador->answerModal(cancelar);
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(defecto, actual, QString(), QString(), opciones,
                                                   QStringLiteral("Accion=CancelacionEfectiva")),
              QStringLiteral("Cancelada\r\n"));
    presentador->answerModal(cancelar);
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(defecto, actual, QString(), QString(), opciones,
                                                   QString()),
              QStringLiteral("Modo=Rapido\r\nFiltro=ISNULL(Codigo)\r\nTitulo=Sin título\r\n"
                             "Sobra=1\r\n"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

TEST(RegistrosINI, ValoresYaElegidosMarcados)
{
    registros_ini_gui_test::GuardaFormulario guarda;
    DatosRegistrosINI::EdicionRegistroINI vista;
    DatosRegistrosINI::FormularioRegistroINI() =
        [&vista](DatosRegistrosINI::EdicionRegistroINI &Edicion) {
            vista = Edicion;
            return false;
        };
    DatosRegistrosINI::EditarRegistroINI(
        QStringLiteral("Dias=\r\nRango=\r\nGrupos="),
        QStringLiteral("Dias=Lunes,Jueves\r\nRango=1..5"), QString(), QString(),
        QStringLiteral("Dias=ELLIPSIS_VALORES:Lunes,Martes,Jueves\r\nRango=ELLIPSIS_RANGO\r\n"
                       "Grupos=ELLIPSIS_GA:Proceso"),
        QString());
    ASSERT_EQ(vista.Lineas.size(), 3);
    EXPECT_EQ(vista.Lineas[0].Opcion, QStringLiteral("ELLIPSIS_VALORES:Lunes*,Martes,Jueves*"));
    EXPECT_EQ(vista.Lineas[1].Opcion, QStringLiteral("ELLIPSIS_RANGO"));
    EXPECT_EQ(vista.Lineas[2].Opcion, QStringLiteral("ELLIPSIS_GA:Proceso"));
}

TEST(RegistrosINI, RegistroEnArchivoINIIdaYVuelta)
{
    // The dialogs come from the program's start-up installation.
    InstalarServicios();
    // The edited record's lines written as the values of a section and read back with the
    // profile-file rules: blanks at the ends, quotes, "=" and accents survive; names are found
    // without regard to case.
    plat::ScopedScriptedPresenter presentador;
    GuardaValoresServicios guarda;
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("captura.ini"));
    {
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("[General]\r\nVersion=1\r\n");
    }
    presentador->answerModal([](QDialog &dialogo) {
        auto *rejilla = dialogo.findChild<QTableWidget *>();
        rejilla->item(0, 1)->setText(QStringLiteral("  con blancos  "));
        rejilla->item(1, 1)->setText(QStringLiteral("\"entre comillas\""));
        rejilla->item(2, 1)->setText(QStringLiteral("Código=Año|ISNULL(X)"));
        return int(QDialog::Accepted);
    });
    const QString registro =
        DatosRegistrosINI::EditarRegistroINI(QStringLiteral("Uno=\r\nDos=\r\nTres="), QString(),
                                             QString(), QString(), QString(), QString());
    QStringList nombres;
    for (const QString &linea : registro.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString nombre = linea.section(u'=', 0, 0);
        nombres.append(nombre);
        DatosArchivosINI::GrabarValorArchivoINI(ruta, QStringLiteral("Captura"), nombre,
                                                GetValorOpcion(nombre, registro));
    }
    ASSERT_EQ(nombres,
              (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}));
    for (const QString &nombre : std::as_const(nombres)) {
        EXPECT_EQ(DatosArchivosINI::LeerValorArchivoINI(ruta, QStringLiteral("CAPTURA"),
                                                        nombre.toLower(), QStringLiteral("?")),
                  GetValorOpcion(nombre, registro))
            << nombre.toStdString();
    }
    EXPECT_EQ(DatosArchivosINI::LeerValorArchivoINI(ruta, QStringLiteral("General"),
                                                    QStringLiteral("Version"), QString()),
              QStringLiteral("1"));
}

TEST(RegistrosINI, NormalizarArchivo)
{
    const struct
    {
        const char *datos;
        const char *esperado;
    } casos[] = {
        {"[A]x=1[B]y=2", "[A]x=1\r\n[B]y=2"},
        {"x=1\r\n\r\n[B]y=2", "x=1\r\n\r\n[B]y=2"},
        // Three line breaks become two, in one pass.
        {"x=1\r\n\r\n\r\n\r\n\r\n\r\ny=2", "x=1\r\n\r\n\r\n\r\ny=2"},
        {"", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(DatosRegistrosINI::NormalizarArchivoINI(QString::fromUtf8(c.datos)),
                  QString::fromUtf8(c.esperado))
            << c.datos;
    }
}
