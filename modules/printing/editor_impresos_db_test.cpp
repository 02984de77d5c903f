// The print-format editor on each engine, driven offscreen: its states, validation, saving
// (a failed save keeps what was typed), navigation messages, the instruction text as a file,
// the simulation (which never writes the print log) and its history tab.
#include "printing/control_impresion_db_test_support.h"
#include "printing/editor_impresos.h"
#include "printing/modulo_sistema_impresion.h"
#include "printing/vista_previa_impreso.h"

#include "data/grid.h"
#include "data/table.h"
#include "modulos/modulos.h"
#include "services/teclas_estandar.h"

#include "base/cp1252.h"
#include "forms/controls.h"
#include "forms/data_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

// Drives the real form through its child widgets and table fields, with a scripted presenter
// answering in the user's place. Every test starts from an editor open over formats seeded
// beforehand. It clicks buttons by object name, or sets fields directly, then compares the state
// of Table1, the messages the presenter recorded and the rows read back by SQL. Order matters: an
// answer is queued before the click that needs it, and recorded messages are cleared before a step
// whose messages are compared again.
class EditorImpresosDb : public ControlImpresionDb
{
protected:
    void SetUp() override
    {
        ControlImpresionDb::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so without this
        // check the editor would be opened with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // AA and ZZ sort before and after the base fixture's OT, so the first and last records are
        // known. They are written before Abrir opens the table.
        formato(QStringLiteral("AA"), QStringLiteral("[CABECERA]\r\nText=0;10;0;Primero;I\r\n"));
        formato(QStringLiteral("ZZ"), QStringLiteral("[CABECERA]\r\nText=0;10;0;Ultimo;I\r\n"));
        editor = new TfGENEIMPR(&plat::Component::Application());
        ASSERT_TRUE(editor->Abrir());
        editor->show();
        // Drops whatever opening the form reported, so the exact message lists compared later hold
        // only what the test caused.
        presentador->clear();
    }

    void TearDown() override
    {
        // The form goes before the base fixture tears down what its tables use. The pointer is
        // null when the test was skipped or the form is already freed, and deleting null does
        // nothing.
        delete editor.data();
        ControlImpresionDb::TearDown();
    }

    template <typename T> T *control(const char *Nombre)
    {
        // ASSERT macros need a void function, so a missing child is recorded as a failure with its
        // name and the null is returned.
        T *c = editor->findChild<T *>(QString::fromLatin1(Nombre));
        EXPECT_TRUE(c) << Nombre;
        return c;
    }
    // A click on a disabled button does nothing in Qt, so a button left in the wrong state shows
    // up as a missing effect in the checks that follow.
    void pulsar(const char *Boton) { control<QPushButton>(Boton)->click(); }
    QString campo(const char *Nombre)
    {
        // Reads the table's current record, including values not saved yet; what reached the
        // database is checked with filas.
        return editor->Table1->FieldByName(QString::fromLatin1(Nombre))->AsString();
    }
    // Types Texto into an edit of the form as the user would, and leaves it (which writes
    // the field; the offscreen window never loses the focus by itself).
    void teclear(plat::DBEdit *Edit, const QString &Texto)
    {
        Edit->setFocus();
        // With everything selected, the first key typed replaces the old content instead of adding
        // to it.
        Edit->selectAll();
        QTest::keyClicks(Edit, Texto);
        Edit->Link().UpdateRecord();
    }

    QPointer<TfGENEIMPR> editor;
};
INSTANTIATE_FOR_ENGINES(EditorImpresosDb);

// A new format takes the defaults, its code is editable only while inserting, the buttons follow
// the state, and "ASCII" saves "Sin Formato".
TEST_P(EditorImpresosDb, AltaConValoresPorDefectoYEstados)
{
    EXPECT_EQ(editor->Caption(), QStringLiteral("Configuración de Impresos"));
    EXPECT_TRUE(editor->CampoClave()->isReadOnly());
    EXPECT_FALSE(control<QPushButton>("pbConforme")->isEnabled());
    pulsar("pbAgregar");
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Insert);
    EXPECT_FALSE(editor->CampoClave()->isReadOnly());
    EXPECT_TRUE(control<QPushButton>("pbConforme")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("pbAgregar")->isEnabled());
    EXPECT_EQ(campo("TipoDocumento"), QStringLiteral("Otro"));
    EXPECT_EQ(campo("Modo"), QStringLiteral("Grafico"));
    EXPECT_EQ(campo("Formato"), QStringLiteral("A4"));
    EXPECT_EQ(campo("ImpresoraPorDefecto"), QStringLiteral("Predeterminada"));

    teclear(editor->CampoClave(), QStringLiteral("NUEVO"));
    EXPECT_EQ(campo("Codigo"), QStringLiteral("NUEVO"));
    // Formato held A4 a moment ago and the test never writes it, so the "Sin Formato" read back
    // below comes from the form's own handling of ASCII.
    editor->Table1->FieldByName(QStringLiteral("Modo"))->SetAsString(QStringLiteral("ASCII"));
    pulsar("pbConforme");
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
    // A new record follows, and the saved one is there.
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Insert);
    // Read by SQL because Table1 already stands on the next blank record; the columns come back
    // joined with a bar.
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Modo, Formato, TipoDocumento FROM "
                                                    "IMPRESO WHERE Codigo = 'NUEVO'")),
              QStringList({"ASCII|Sin Formato|Otro"}));
    EXPECT_GE(control<QComboBox>("ComboTipoDocumento")->findText(QStringLiteral("Otro")), 0);
    pulsar("pbCancelar");
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Browse);
}

// Validation: an empty code; with a general print control, the mode and then the table.
TEST_P(EditorImpresosDb, ValidacionAntesDeGrabar)
{
    // The editor is already open when the general mode changes, so the validation has to see
    // settings made after Abrir.
    modos(QStringLiteral("Bloqueo"), QString());
    editor->Table1->First();
    editor->Table1->Edit();
    editor->Table1->FieldByName(QStringLiteral("ControlImpresion"))->SetAsString(QString());
    pulsar("pbConforme");
    EXPECT_EQ(
        presentador->texts(plat::Presenter::Kind::Warning),
        QStringList({QStringLiteral("¡Debe indicar una modalidad para el Control de Impresión!")}));
    // The refused save leaves the record in edit, which is why the next attempt sets fields
    // without calling Edit again.
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Edit);
    editor->Table1->FieldByName(QStringLiteral("ControlImpresion"))
        ->SetAsString(QStringLiteral("Bloqueo"));
    editor->Table1->FieldByName(QStringLiteral("TablaControlImpresion"))->SetAsString(QString());
    // Recorded texts accumulate, so without this the mode warning would still be in the list
    // compared next.
    presentador->clear();
    pulsar("pbConforme");
    EXPECT_EQ(
        presentador->texts(plat::Presenter::Kind::Warning),
        QStringList({QStringLiteral("¡Debe indicar una tabla para el Control de Impresión!")}));
    pulsar("pbCancelar");

    // Without a general control the same format saves.
    modos(QStringLiteral("Ninguno"), QString());
    editor->Table1->Edit();
    editor->Table1->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("X"));
    presentador->clear();
    pulsar("pbConforme");
    EXPECT_TRUE(presentador->shown().empty());
    // Saving an existing format returns to browsing, whereas saving a new one goes on to another
    // insert.
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Browse);
}

// A save that fails keeps what the user typed, in insert, and says why.
TEST_P(EditorImpresosDb, GrabacionFallidaConservaLoTecleado)
{
    pulsar("pbAgregar");
    // OT already exists. Setting the field directly, without calling CodigoExit, lets the
    // duplicate get as far as the save, which is the failure wanted here.
    editor->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("OT"));
    editor->Table1->FieldByName(QStringLiteral("Descripcion"))
        ->SetAsString(QStringLiteral("Mi descripción"));
    // Only the memo widget is changed; finding "Hola" in the field below proves that the form
    // carried the text across.
    editor->MemoInstrucciones()->setPlainText(QStringLiteral("[CABECERA]\r\nText=0;0;0;Hola;I"));
    pulsar("pbConforme");
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral("¡ El registro no ha sido grabado !\n"
                                                       "Motivo: ")))
        << avisos.at(0).toStdString();
    // The fixed part is 34 characters, a line break and 8 more, 43 in all, so a size above 45
    // means that at least three characters of reason follow.
    EXPECT_GT(avisos.at(0).size(), 45);
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Insert);
    EXPECT_EQ(campo("Descripcion"), QStringLiteral("Mi descripción"));
    EXPECT_TRUE(campo("Instrucciones").contains(QStringLiteral("Hola")));
    // Corrected, it saves.
    editor->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("OT2"));
    presentador->clear();
    // The same record is saved again without a new insert, so the description that reaches the
    // database is the one entered before the failure.
    pulsar("pbConforme");
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT Descripcion FROM IMPRESO WHERE Codigo = 'OT2'")),
              QStringList({QStringLiteral("Mi descripción")}));
}

// Leaving the code: an empty one cancels the new record; one that exists is refused.
TEST_P(EditorImpresosDb, SalidaDelCodigo)
{
    pulsar("pbAgregar");
    // Called directly because the offscreen window does not lose the focus by itself.
    editor->CodigoExit();
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Browse);
    pulsar("pbAgregar");
    teclear(editor->CampoClave(), QStringLiteral("ZZ"));
    editor->CodigoExit();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList({QStringLiteral("¡ Ya existe el registro !")}));
}

// Navigation past either end says so; deleting asks first.
TEST_P(EditorImpresosDb, NavegacionYBorrado)
{
    pulsar("pbPrimero");
    EXPECT_EQ(campo("Codigo"), QStringLiteral("AA"));
    // Already on the first record, so this move is the one that gives the first message;
    // pbSiguiente after pbUltimo gives the second.
    pulsar("pbAnterior");
    pulsar("pbUltimo");
    EXPECT_EQ(campo("Codigo"), QStringLiteral("ZZ"));
    pulsar("pbSiguiente");
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList({QStringLiteral("Está Vd. en el primer registro"),
                           QStringLiteral("Está Vd. en el último registro")}));
    // The answers are no, then yes, and ZZ is current for both clicks.
    presentador->answerQuestion(false);
    pulsar("pbEliminar");
    presentador->answerQuestion(true);
    pulsar("pbEliminar");
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList(2, QStringLiteral("¿ Está seguro de querer eliminar el registro ?")));
    // Only ZZ is gone. Had the refused question deleted it as well, the second click would have
    // removed another format.
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Codigo FROM IMPRESO ORDER BY Codigo")),
              QStringList({"AA", "OT"}));
}

// The instruction text out to a file and back, byte for byte in code page 1252.
TEST_P(EditorImpresosDb, ExportarEImportarInstrucciones)
{
    // The euro sign is one byte in code page 1252, absent from Latin-1 and three bytes in UTF-8,
    // so a wrong encoding on either side changes the bytes compared.
    const QString texto = QStringLiteral("[SISTEMA]\r\nMargenes=10;10\r\n[CABECERA]\r\n"
                                         "Text=0;10;0;Año € «ñ»;I\r\n");
    editor->Table1->First();
    editor->Table1->Edit();
    editor->Table1->FieldByName(QStringLiteral("Instrucciones"))->SetAsString(texto);
    editor->Table1->Post();
    const QString archivo = pdf(QStringLiteral("instrucciones.txt"));
    // Takes the user's place in the file dialog: it picks the file and returns the accepted
    // result. Export and import share it, so both use the same path.
    const auto elegir = [&archivo](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(archivo);
        return int(QDialog::Accepted);
    };
    presentador->answerModal(elegir);
    pulsar("pbExportar");
    QFile f(archivo);
    // Opened without text translation, so the carriage returns are compared exactly as written.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), plat::TextoAAnsi(texto));
    f.close();

    // Moves to ZZ, whose seeded text differs, so the import has a visible effect.
    editor->Table1->Last();
    presentador->answerModal(elegir);
    pulsar("pbImportar");
    // Importing only fills the record and leaves it in edit; nothing is stored until pbConforme.
    EXPECT_EQ(editor->Table1->State(), plat::DataSetState::Edit);
    pulsar("pbConforme");
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = 'ZZ'")),
              QStringList({texto}));
    // QPlainTextEdit gives its lines separated by a bare line feed, while the field keeps carriage
    // return and line feed.
    EXPECT_EQ(editor->MemoInstrucciones()->toPlainText(),
              QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A line typed in the editor keeps the text's line ends.
    editor->MemoInstrucciones()->appendPlainText(QStringLiteral("Text=0;20;0;Otra;I"));
    // The previous save ended the edit, so the appended line itself has to put the record back in
    // edit for this save to store it.
    pulsar("pbConforme");
    // The text already ended in a line break and appending starts a new paragraph, so two breaks
    // in a row, a blank line, come before the added line.
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = 'ZZ'")),
              QStringList({texto + QStringLiteral("\r\nText=0;20;0;Otra;I")}));
    // An unused answer would mean that one of the two file dialogs never opened.
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// F9 on a new, unsaved format saves it and simulates that format; a blocked format's
// simulation writes no row of the print log.
TEST_P(EditorImpresosDb, F9GrabaYSimulaSinRegistrar)
{
    modos(QStringLiteral("Bloqueo"), QStringLiteral("Bloqueo"));
    pulsar("pbAgregar");
    teclear(editor->CampoClave(), QStringLiteral("SIM"));
    // With the general mode at Bloqueo a format needs both a mode and a table; lacking either, the
    // save that F9 makes first would be refused.
    editor->Table1->FieldByName(QStringLiteral("ControlImpresion"))
        ->SetAsString(QStringLiteral("Bloqueo"));
    editor->Table1->FieldByName(QStringLiteral("TablaControlImpresion"))
        ->SetAsString(QStringLiteral("ORDENES"));
    editor->MemoInstrucciones()->setFocus();
    editor->MemoInstrucciones()->setPlainText(
        QStringLiteral("[CABECERA]\nText=0;10;0;Simulado;I\n"));
    // Each simulation shows its one page in the preview window.
    QStringList vistas;
    // Another kind of dialog is noted as "otra ventana", so it fails the comparison below instead
    // of crashing on a null pointer. Going to the last page first makes the number noted the page
    // count, 1 here.
    const auto verVista = [&vistas](QDialog &Dialogo) {
        auto *vista = qobject_cast<TfVistaPreviaImpreso *>(&Dialogo);
        if (vista)
            vista->pbUltimo_Pagina->click();
        vistas.append(vista ? Dialogo.windowTitle() + QStringLiteral(" ") +
                                  QString::number(vista->PaginaActual())
                            : QStringLiteral("otra ventana"));
        return int(QDialog::Rejected);
    };
    presentador->answerModal(verVista);
    QTest::keyClick(editor->MemoInstrucciones(), Qt::Key_F9);
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Codigo FROM IMPRESO WHERE Codigo = "
                                                    "'SIM'")),
              QStringList({"SIM"}));
    // One queued answer serves one dialog, so the button's simulation needs its own.
    presentador->answerModal(verVista);
    pulsar("pbPrevisualizar_Simular");
    EXPECT_EQ(vistas, QStringList(2, QStringLiteral("Previsualización de Impresos 1")));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_TRUE(log().isEmpty());
    // The print protocol is shared state, so the simulation must not leave its calling form's name
    // behind for a later print.
    EXPECT_TRUE(ProtocoloImpreso().NombreFormLlamadaImpreso.isEmpty());
}

// The history tab lists the format's prints; the form reads at 1280x720.
TEST_P(EditorImpresosDb, HistorialYCaptura)
{
    modos(QStringLiteral("Advertencia"), QString());
    EXPECT_EQ(imprimir({QStringLiteral("OF-1"), QStringLiteral("OF-2")}),
              QStringList({"OF-1", "OF-2"}));
    ASSERT_TRUE(editor->Table1->FindKey({QStringLiteral("OT")}));
    // The two prints were logged outside this dataset, so it has to be read again before counting.
    editor->Historial->Refresh();
    EXPECT_EQ(editor->Historial->RecordCount(), 2);
    editor->resize(1280, 720);
    editor->Pestanas()->setCurrentIndex(2);
    // Lets the pending layout and painting of the new tab happen before the capture. The images
    // are only saved, not compared.
    QApplication::processEvents();
    EXPECT_TRUE(editor->grab().save(QStringLiteral("/tmp/editor_impresos_historial.png")));
    editor->Pestanas()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(editor->grab().save(QStringLiteral("/tmp/editor_impresos_adicional.png")));
    editor->Pestanas()->setCurrentIndex(0);
    // Edit mode is needed to put the sample text in the field; the Cancel at the end discards it.
    editor->Table1->Edit();
    editor->Table1->FieldByName(QStringLiteral("Instrucciones"))
        ->SetAsString(QString::fromUtf8(kFormatoOrden));
    QApplication::processEvents();
    EXPECT_TRUE(editor->grab().save(QStringLiteral("/tmp/editor_impresos.png")));
    editor->Table1->Cancel();
}

// The print module installs the editor behind Ctrl+P: it opens on the field's format, in
// context mode, and is freed when it closes.
TEST_P(EditorImpresosDb, ElModuloInstalaElEditorDeCtrlP)
{
    // These tools are global, so they are copied here and put back at the end for the tests that
    // follow.
    const HerramientasTeclasEstandar guardadas = HerramientasTeclas();
    // Emptied first, so finding an editor function afterwards proves that the module installed it.
    HerramientasTeclas().EditorFormatosImpresos = nullptr;
    RegistroModulos modulos;
    modulos.Registrar(std::make_unique<ModuloSistemaImpresion>());
    modulos.InstalarServicios();
    ASSERT_TRUE(HerramientasTeclas().EditorFormatosImpresos);
    // Removes the fixture's own editor, so the search by component name below can only find the
    // one opened through the tools.
    delete editor.data();
    // The call returns while the form is still open, which lets the test inspect it and close it.
    HerramientasTeclas().EditorFormatosImpresos(QStringLiteral("OT"));
    QPointer<TfGENEIMPR> abierto =
        plat::Component::Application().FindComponentOf<TfGENEIMPR>(QStringLiteral("fGENEIMPR"));
    ASSERT_TRUE(abierto);
    EXPECT_EQ(ModoLlamadaGENEIMPR(), QStringLiteral("Contexto"));
    EXPECT_EQ(abierto->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
              QStringLiteral("OT"));
    EXPECT_TRUE(abierto->isModal());
    abierto->close();
    EXPECT_TRUE(ModoLlamadaGENEIMPR().isEmpty());
    // Closing only schedules the deletion; with no event loop running, the deferred delete has to
    // be delivered by hand before the pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(abierto);
    HerramientasTeclas() = guardadas;
}
