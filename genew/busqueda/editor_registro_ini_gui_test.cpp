// The name-and-value record editor driven through the scripted presenter by the general data
// module's entry: the cells its options make, the buttons of ranges and of several values, the
// lines its defaults do not name, its size and place between uses, and the hooks that reach it.
#include "busqueda/editor_registro_ini.h"

#include "app/composicion.h"
#include "busqueda/busqueda_general.h"
#include "services/geneinic.h"
#include "services/seleccion_opciones.h"

#include "base/scripted_presenter.h"
#include "datamodule/dialogo_registro.h"
#include "datamodule/registros_ini.h"
#include "forms/controls.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace editor_registro_ini_gui_test {

// Restores the hooks and the remembered geometry a test changed.
struct GuardaEditores
{
    // The default member initialisers copy both hooks before this body runs, so the copies hold
    // the state from before InstalarServicios(), and that is what the destructor puts back.
    GuardaEditores()
    {
        // The record editor comes from the program's start-up installation.
        InstalarServicios();
        // Forget the size a previous test left.
        plat::ScopedScriptedPresenter presentador;
        // The answer is queued before the call because the editor opens and closes inside it. The
        // presenter is local to the constructor, so its queue never mixes with the one a test
        // declares afterwards.
        presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
        // The numbers of "Formato" are left, top, width and height. Zeros stand for none given, so
        // the next editor starts from its designed size and not from one an earlier test left.
        DatosRegistrosINI::EditarRegistroINI(QStringLiteral("A="), QString(), QString(), QString(),
                                             QString(), QStringLiteral("Formato=0,0,0,0"));
    }
    ~GuardaEditores()
    {
        DatosRegistrosINI::FormularioRegistroINI() = formulario;
        EnlaceEditorRegistroINI() = enlace;
        // This hook has no saved copy to restore, so it is cleared. A test that needs it installs
        // it again, as InstaladoDetrasDeLosEnlaces does.
        DatosDialogoRegistro::InstalarEditorRegistroINI(nullptr);
    }
    // Held by value: FormularioRegistroINI() gives access to the live hook, which the destructor
    // assigns to, so keeping a reference would lose the earlier function at the next installation.
    std::function<bool(DatosRegistrosINI::EdicionRegistroINI &)> formulario =
        DatosRegistrosINI::FormularioRegistroINI();
    EditorRegistroINI enlace = EnlaceEditorRegistroINI();
};

// Finds the button by its object name inside the value cell's widget. The result is null for a
// free text row, which has no cell widget, and for a widget without a child named "pbElipsis".
QToolButton *botonFila(TfGENERINI &Editor, int Fila)
{
    QWidget *celda = Editor.StringGrid->cellWidget(Fila, 1);
    return celda ? celda->findChild<QToolButton *>(QStringLiteral("pbElipsis")) : nullptr;
}

} // namespace editor_registro_ini_gui_test

using namespace editor_registro_ini_gui_test;

// A line without options is a free text cell; a "," list a drop-down list; the names' column
// fits the widest name as drawn; accepting gives every row back in order.
TEST(EditorRegistroINI, CeldasSegunOpcionesYResultado)
{
    // Declared before the presenter on purpose: the guard's constructor runs an editor under its
    // own presenter, which must be gone before the test's one starts, and its destructor restores
    // the hooks last.
    GuardaEditores guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    // The lambda runs while EditarRegistroINI below has the dialog open, and its return value is
    // the dialog's modal result.
    presentador->answerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TfGENERINI &>(d);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Editor de Registro INI"));
        EXPECT_EQ(editor.StringGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Campo"));
        EXPECT_EQ(editor.StringGrid->horizontalHeaderItem(1)->text(), QStringLiteral("Valor"));
        EXPECT_TRUE(editor.Descripcion->isHidden());
        EXPECT_EQ(editor.Filas(), 3);
        // Row 0, FiltroCentroProceso, has no option, so the grid's own item holds its text and
        // there is no widget in the cell.
        EXPECT_EQ(editor.StringGrid->cellWidget(0, 1), nullptr);
        auto *lista = qobject_cast<QComboBox *>(editor.StringGrid->cellWidget(1, 1));
        EXPECT_NE(lista, nullptr);
        // The ASSERT macros return void and cannot be used in a lambda returning int, so a missing
        // list is reported by EXPECT_NE and the lambda leaves before using the null pointer.
        if (!lista)
            return int(QDialog::Rejected);
        EXPECT_EQ(lista->count(), 4);
        // The current record's ORDEN wins over the ARTICULO of the defaults.
        EXPECT_EQ(lista->currentText(), QStringLiteral("ORDEN"));
        // Measuring with the grid's own font keeps the width check valid whichever font the
        // platform supplies.
        const QFontMetrics medidas(editor.StringGrid->font());
        EXPECT_GE(editor.StringGrid->columnWidth(0),
                  medidas.horizontalAdvance(QStringLiteral("Tabla Doc AVisualizar  ")));
        // The height follows the rows.
        EXPECT_EQ(editor.height(), editor.MaxHeight);
        // Three rows and the title row make 4 lines of 18 + 1 pixels, 76 in all; the button panel
        // adds 33, so the height is 109 plus the borders.
        EXPECT_EQ(editor.MaxHeight, 4 * (TfGENERINI::kAltoFilaDefecto + 1) + editor.BordersHeight +
                                        TfGENERINI::kAltoPanelControl);
        // The value itself contains "=". The name ends at the first one, so the line must come
        // back as "FiltroCentroProceso=CP=1|2" with the rest of the value whole.
        editor.StringGrid->item(0, 1)->setText(QStringLiteral("CP=1|2"));
        lista->setCurrentText(QStringLiteral("GAMA"));
        // Clicking the button, instead of returning Accepted, makes the form's own accept path set
        // the result that is read on the next line.
        editor.pbAceptar->click();
        return editor.result();
    });
    // "Modo" is missing from the current record, so its row takes the default x. The result ends
    // every line with CR LF, the last one included, although the defaults have none after
    // "Modo=x".
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(
                  QStringLiteral("FiltroCentroProceso=\r\nTablaDocAVisualizar=ARTICULO\r\n"
                                 "Modo=x"),
                  QStringLiteral("TablaDocAVisualizar=ORDEN"), QString(),
                  QStringLiteral("Campo;Valor"),
                  QStringLiteral("TablaDocAVisualizar=ARTICULO,ORDEN,RUTA,GAMA"), QString()),
              QStringLiteral("FiltroCentroProceso=CP=1|2\r\nTablaDocAVisualizar=GAMA\r\n"
                             "Modo=x\r\n"));
    // Without this check an editor that never opened would leave its lambda, and the expectations
    // inside it, unrun without a word.
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// The range button asks for from and to starting from the current parts (a cancelled prompt
// keeps its part); the values button offers the values, the chosen ones marked, and a
// cancelled choice keeps the value.
TEST(EditorRegistroINI, BotonesDeRangoYValores)
{
    GuardaEditores guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    // An empty optional stands for a cancelled prompt, while a string is the text typed into it.
    struct Caso
    {
        const char *valor;
        std::optional<QString> desde;
        std::optional<QString> hasta;
        const char *resultado;
    };
    // "10..20" with 15 and a cancel gives "15..20". "7" has no "..", so it is all from and the to
    // is empty, giving "7..". "1..2..3" splits at the first "..", and both parts are then
    // replaced, giving "0..9".
    const Caso casos[] = {
        {"10..20", QStringLiteral("15"), std::nullopt, "15..20"},
        {"7", std::nullopt, std::nullopt, "7.."},
        {"1..2..3", QStringLiteral("0"), QStringLiteral("9"), "0..9"},
    };
    for (const Caso &caso : casos) {
        // Also empties the list of what was shown, so the prompts gathered below belong to this
        // case alone.
        presentador->clear();
        presentador->answerModal([](QDialog &d) {
            auto &editor = dynamic_cast<TfGENERINI &>(d);
            QToolButton *boton = botonFila(editor, 0);
            EXPECT_NE(boton, nullptr);
            if (boton)
                boton->click();
            // The prompts have been answered by now, since click() returns after the button's
            // handler has finished.
            return int(QDialog::Accepted);
        });
        // Prompts take their answers in the order they are queued: first the from, then the to.
        presentador->answerPrompt(caso.desde);
        presentador->answerPrompt(caso.hasta);
        EXPECT_EQ(
            DatosRegistrosINI::EditarRegistroINI(
                QStringLiteral("Lote="), QStringLiteral("Lote=") + QString::fromLatin1(caso.valor),
                QString(), QString(), QStringLiteral("Lote=ELLIPSIS_RANGO"), QString()),
            QStringLiteral("Lote=") + QString::fromLatin1(caso.resultado) + QStringLiteral("\r\n"))
            << caso.valor;
        QStringList preguntas;
        // The presenter records the editor too, so the prompts are picked out, each with its
        // starting value after a "|".
        for (const auto &mostrado : presentador->shown()) {
            if (mostrado.kind == plat::Presenter::Kind::Prompt)
                preguntas.append(mostrado.text + u'|' + mostrado.value);
        }
        const QString valor = QString::fromLatin1(caso.valor);
        const qsizetype puntos = valor.indexOf(QLatin1String(".."));
        // The starting values come from the same first-".." split: for "1..2..3" the from prompt
        // starts at "1" and the to prompt at "2..3".
        EXPECT_EQ(preguntas, (QStringList{QStringLiteral("Introduzca el valor Desde para Lote|") +
                                              (puntos < 0 ? valor : valor.left(puntos)),
                                          QStringLiteral("Introduzca el valor Hasta para Lote|") +
                                              (puntos < 0 ? QString() : valor.mid(puntos + 2))}));
    }

    // Several values: the picker shows the record's values chosen; its answer joined by ",".
    QStringList ofrecidos;
    QStringList elegidos;
    // Shared by both editor runs below. The click opens the picker while the editor is still open,
    // so the picker's answer must be queued right after this one.
    const auto pulsar = [](QDialog &d) {
        botonFila(dynamic_cast<TfGENERINI &>(d), 0)->click();
        return int(QDialog::Accepted);
    };
    presentador->answerModal(pulsar);
    presentador->answerModal([&](QDialog &d) {
        auto &selector = dynamic_cast<TfGENESELE &>(d);
        EXPECT_EQ(selector.windowTitle(), QStringLiteral("Seleccione los valores"));
        // The marks are read before the selection is changed below, so elegidos holds what the
        // picker opened with.
        for (int i = 0; i < selector.ListBox1->count(); ++i) {
            ofrecidos.append(selector.ListBox1->item(i)->text());
            if (selector.ListBox1->item(i)->isSelected())
                elegidos.append(selector.ListBox1->item(i)->text());
        }
        // Adds Martes to the two values already selected. The answer follows the order of the
        // list, hence "Lunes,Martes,Jueves".
        selector.ListBox1->item(1)->setSelected(true);
        return int(QDialog::Accepted);
    });
    // No value carries a "*" here, so the marks seen in the picker must come from the record's own
    // value.
    const QString opciones = QStringLiteral("Dias=ELLIPSIS_VALORES:Lunes,Martes,Jueves");
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(QStringLiteral("Dias="),
                                                   QStringLiteral("Dias=Lunes,Jueves"), QString(),
                                                   QString(), opciones, QString()),
              QStringLiteral("Dias=Lunes,Martes,Jueves\r\n"));
    EXPECT_EQ(ofrecidos, (QStringList{QStringLiteral("Lunes"), QStringLiteral("Martes"),
                                      QStringLiteral("Jueves")}));
    EXPECT_EQ(elegidos, (QStringList{QStringLiteral("Lunes"), QStringLiteral("Jueves")}));
    // Here the editor is accepted but its picker is rejected, so the row must still give back
    // "Lunes".
    presentador->answerModal(pulsar);
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(QStringLiteral("Dias="),
                                                   QStringLiteral("Dias=Lunes"), QString(),
                                                   QString(), opciones, QString()),
              QStringLiteral("Dias=Lunes\r\n"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Lines the defaults do not name are warned about, shown after the others and kept: edited
// when they have a value, as they were when they have no "="; on a cancel without
// "CancelacionEfectiva" the record keeps them too.
TEST(EditorRegistroINI, LineasDesconocidasSeConservan)
{
    GuardaEditores guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    const QString defecto = QStringLiteral("A=1\r\nB=2");
    // "a=5" fills the default A, as names match in any case. The second "A=6" finds that name
    // taken and counts as unknown, like Zona, the line without "=" and the one with an empty name.
    // One break is a bare LF, to be read like CR LF.
    const QString actual = QStringLiteral("a=5\r\nZona=9\r\nsin igual\r\nA=6\n=huérfano");
    presentador->answerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TfGENERINI &>(d);
        // Two rows from the defaults, A and B, then the four unknown lines in the order of the
        // record.
        EXPECT_EQ(editor.Filas(), 6);
        EXPECT_EQ(editor.NombreFila(2), QStringLiteral("Zona"));
        EXPECT_TRUE(editor.StringGridSelectCell(2));
        EXPECT_FALSE(editor.StringGridSelectCell(3)); // no "=": shown, not edited
        EXPECT_FALSE(editor.StringGrid->item(3, 1)->flags().testFlag(Qt::ItemIsEditable));
        editor.SetValorFila(2, QStringLiteral("10"));
        // Row 0 is the A of the defaults; the repeated A sits in row 4 and must keep its 6.
        editor.SetValorFila(0, QStringLiteral("7"));
        editor.pbAceptar->click();
        return editor.result();
    });
    // The name is written as the defaults spell it, "A" and not "a", and B comes in with its
    // default value.
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(defecto, actual, QString(), QString(), QString(),
                                                   QString()),
              QStringLiteral("A=7\r\nB=2\r\nZona=10\r\nsin igual\r\nA=6\r\n=huérfano\r\n"));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    // One warning covers the four lines. ASSERT stops the test here because first() needs a list
    // that is not empty.
    ASSERT_EQ(avisos.size(), 1);
    for (const char *nombre : {"Zona", "sin igual", "A"})
        EXPECT_TRUE(avisos.first().contains(QString::fromUtf8(nombre))) << nombre;
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("No se pierden")));

    // The cancel drops no line, but the text is still rebuilt: "a=5" comes back as "A=5" and the
    // missing B=2 is added.
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(defecto, actual, QString(), QString(), QString(),
                                                   QString()),
              QStringLiteral("A=5\r\nB=2\r\nZona=9\r\nsin igual\r\nA=6\r\n=huérfano\r\n"));
    // With "CancelacionEfectiva" the answer is the word "Cancelada" in place of the record, which
    // lets a caller tell a cancel from an unchanged record.
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_EQ(DatosRegistrosINI::EditarRegistroINI(defecto, actual, QString(), QString(), QString(),
                                                   QStringLiteral("Accion=CancelacionEfectiva")),
              QStringLiteral("Cancelada\r\n"));
    // A record whose lines are all known says nothing.
    presentador->clear();
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    // The record lacks A, but a default that is absent from the record is no reason to warn; only
    // unknown lines are.
    DatosRegistrosINI::EditarRegistroINI(defecto, QStringLiteral("B=3"), QString(), QString(),
                                         QString(), QString());
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
}

// "Formato" places and sizes the editor; a second use after moving and resizing it opens
// centred on the screen with the last size.
TEST(EditorRegistroINI, TamanoRecordadoYPosicionCentrada)
{
    GuardaEditores guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    const QString defecto = QStringLiteral("Uno=\r\nDos=");
    presentador->answerModal([](QDialog &d) {
        EXPECT_EQ(d.pos(), QPoint(30, 40));
        EXPECT_EQ(d.width(), 400);
        // Position and width are both changed so that the second use can show that the width is
        // kept and the position is not.
        d.move(100, 120);
        d.resize(450, d.height());
        return int(QDialog::Accepted);
    });
    DatosRegistrosINI::EditarRegistroINI(defecto, QString(), QString(), QString(), QString(),
                                         QStringLiteral("Formato=30,40,400,300"));
    QRect geometria;
    // The geometry is copied while the dialog is open, so rejecting it afterwards does not affect
    // the check.
    presentador->answerModal([&](QDialog &d) {
        geometria = d.geometry();
        return int(QDialog::Rejected);
    });
    DatosRegistrosINI::EditarRegistroINI(defecto, QString(), QString(), QString(), QString(),
                                         QString());
    EXPECT_EQ(geometria.width(), 450);
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    // Centred on the whole screen, using the remembered width: on a screen 1920 wide starting at
    // 0, left is (1920 - 450) / 2 = 735.
    EXPECT_EQ(geometria.left(), pantalla.left() + (pantalla.width() - 450) / 2);
}

// The start-up puts the editor behind the record dialog's instructions and the general
// search's settings: the search's "a;b" values become the drop-down list.
TEST(EditorRegistroINI, InstaladoDetrasDeLosEnlaces)
{
    GuardaEditores guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    // Replaces the hooks for the whole process, which is why the guard above is needed.
    InstalarEditoresRegistroINI();
    presentador->answerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TfGENERINI &>(d);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Configuración de la búsqueda"));
        EXPECT_EQ(editor.StringGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Parámetro"));
        auto *lista = qobject_cast<QComboBox *>(editor.StringGrid->cellWidget(0, 1));
        EXPECT_NE(lista, nullptr);
        if (lista) {
            // The search separates its values with ";", while the editor's drop-down option uses
            // ",". Two entries show that "SI;NO" was converted and not taken as one value.
            EXPECT_EQ(lista->count(), 2);
            lista->setCurrentText(QStringLiteral("SI"));
        }
        editor.pbAceptar->click();
        return editor.result();
    });
    // The order differs from EditarRegistroINI: the action comes third and the values fourth,
    // before the column titles and the window title.
    EXPECT_EQ(EnlaceEditorRegistroINI()({QStringLiteral("Mostrar Siempre=NO"), QString(),
                                         QStringLiteral("Accion=CancelacionEfectiva"),
                                         QStringLiteral("Mostrar Siempre=SI;NO"),
                                         QStringLiteral("Parámetro;Valor"),
                                         QStringLiteral("Configuración de la búsqueda")}),
              QStringLiteral("Mostrar Siempre=SI\r\n"));

    presentador->answerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TfGENERINI &>(d);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Mantenimiento de Instrucciones"));
        editor.SetValorFila(0, QStringLiteral("2"));
        editor.pbAceptar->click();
        return editor.result();
    });
    // The caller gives no title; "Mantenimiento de Instrucciones" is set on the way from the
    // record dialog to the editor.
    EXPECT_EQ(DatosDialogoRegistro::MantenerRegistroInstrucciones(QStringLiteral("A=1"), QString()),
              QStringLiteral("A=2\r\n"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// F2 acts as a double click (here the option picker of a fixed list); Esc closes without
// accepting. Rows of lines without "=" cannot become current.
TEST(EditorRegistroINI, TeclasF2YEsc)
{
    // No guard is needed: the form is filled and run directly, without the data module's entry or
    // its hooks.
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    using Linea = DatosRegistrosINI::EdicionRegistroINI::Linea;
    Linea sinIgual{QStringLiteral("texto suelto"), QString(), QString()};
    // AsignarLineas takes lines already split, so the flag is set by hand; the name then holds the
    // whole text of the line.
    sinIgual.SinIgual = true;
    TfGENERINI editor;
    editor.AsignarLineas({sinIgual, Linea{QStringLiteral("Color"), QStringLiteral("Rojo"), {}}},
                         QString(), QString());
    // The leading "?" marks a fixed list, its values separated by "/". The table after the last
    // ">" is left empty.
    editor.ListaTablasConexion = {QStringLiteral("?Color>Color>Rojo/Verde>")};
    presentador->answerModal([](QDialog &d) {
        auto &e = dynamic_cast<TfGENERINI &>(d);
        e.show();
        // A widget receives the focus only in the active window, so the form is shown and
        // activated before setFocus().
        QApplication::setActiveWindow(&e);
        EXPECT_EQ(e.StringGrid->currentRow(), 1); // the line without "=" is stepped over
        e.StringGrid->setFocus();
        // Sent to the grid, where F2 could otherwise start a cell edit. The picker opens and
        // closes inside this call, so the new value can be checked on the next line.
        QTest::keyClick(e.StringGrid, Qt::Key_F2);
        EXPECT_EQ(e.ValorFila(1), QStringLiteral("Verde"));
        QTest::keyClick(e.StringGrid, Qt::Key_Escape);
        return e.result();
    });
    // Second in the queue, so it answers the picker that F2 opens while the editor's own answer is
    // still running. Row 1 of "Rojo/Verde" is Verde.
    presentador->answerModal([](QDialog &d) {
        auto &selector = dynamic_cast<TfGENESELE &>(d);
        selector.ListBox1->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    // Esc gives Rejected, although the value picked before it stays in the grid.
    EXPECT_EQ(editor.MostrarModal(), int(QDialog::Rejected));
    EXPECT_TRUE(presentador->allAnswersUsed());
}
