/*
 * Drives the Terminal's form against a real database on each engine, with the clock, the prompts
 * and the dialogs scripted. The fixture creates the tables, loads one small set of company rows
 * and stops the clock; a test that needs site parameters stores them with parametros() before
 * abrir() builds the form. Answers are queued in the presenter before the key, click or call that
 * asks for them. Outcomes are then read from the rows of MARCAJE, the Display and information
 * line, and the texts the presenter recorded.
 */
#include "confirmacion_marcaje.h"
#include "formulario_terminal.h"
#include "marcaje.h"
#include "modulo_presencia.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/teclado_pantalla.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/values.h"
#include "testing/test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <libpq-fe.h>
#include <signal.h>

#include <cerrno>

#include <memory>
#include <optional>

namespace formulario_terminal_db_test {

// The company data a terminal needs: operators, a process centre, an order with a unit and a
// control unit, a stop code, and the capture parameters.
const QStringList kDatos = {
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (7, 'Ana Pérez')"),
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (8, 'Luis Gómez')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('CORTE', 'Corte láser')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('SOLD', 'Soldadura')"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion) VALUES (1001, 'Bastidor')"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad) VALUES (1001, 'U1', 'OP10', "
                   "'Soldar largueros', 'Normal', 'SOLD', 100)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad) VALUES (1001, 'C1', 'CT01', "
                   "'Control final', 'Control', 'CORTE', 100)"),
    QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (5, 'Avería de máquina')"),
};

// The expected rows in the tests are written in this column order, so moving or adding a name here
// shifts the fields of every literal compared with marcajes().
const QString kColumnas = QStringLiteral(
    "Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, NumeroOrden, "
    "NumeroSecuencia, UnidadInterna, CodigoProceso, Observaciones, NumeroBono, PiezasBuenas, "
    "PiezasDefectuosas, PiezasRecuperables, FactorComparticion, Procedencia, NumeroHorario, "
    "NumeroLectura, TraspasadoProduccion, GradoAvance");

} // namespace formulario_terminal_db_test

using namespace formulario_terminal_db_test;

// Each test gets its own tables, clock and modules, while the follow-up hooks and the keypad
// switch are shared by the whole process and have to be put back by hand. The form is opened by
// the test itself, so that parameters can be stored first.
class TerminalDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure in the base class only leaves the base's own SetUp. Without
        // this check the lines below would go on with no database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        // A table that cannot be created ends SetUp here, and the test body is then not run.
        // TearDown still runs, and resetting pointers that were never filled does nothing.
        for (const char *tabla :
             {"OPERARIO", "PROCESO", "ORDENF", "UDADINT", "INCIDENC", "PARAPRES", "MARCAJE"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar(kDatos);
        // The time has a one-digit hour on purpose to the eye: the Display must show 8:05:09,
        // while the stored mark is printed as 08:05:09.
        reloj = std::make_unique<plat::ScopedClock>(
            plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(8, 5, 9)));
    }

    void TearDown() override
    {
        // The hooks hold references to local variables of the test body, which no longer exist at
        // this point. They are dropped before the form is destroyed, so nothing can call them, and
        // the next test starts without them.
        Seguimientos() = SeguimientosMarcaje();
        // The form goes first because it works on the modules, then the attendance module, the
        // clock and the data module. The base class closes its database only after all of them are
        // gone.
        terminal.reset();
        presencia.reset();
        reloj.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // The attendance module with PARAPRES open on a row holding Cfg as the capture parameters.
    void parametros(const QString &Cfg, const QString &TraspasoAuto = QStringLiteral("NO"))
    {
        // The table is emptied first so that the row written next is the only one the module can
        // stand on, even when a test calls this more than once.
        db->execute(QStringLiteral("DELETE FROM PARAPRES"));
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, TraspasoMarcajesAuto, "
                                   "CfgCapturaDatos) VALUES (1, ?, ?)"),
                    {TraspasoAuto, Cfg});
        // The new module is built before the assignment destroys the old one. A test that calls
        // this again and must not have two alive at once resets presencia beforehand.
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        presencia->Parametros->SetDatabaseName(QStringLiteral("OKTPDX"));
        presencia->Parametros->Open();
    }

    TfZULTPRIN &abrir()
    {
        // As with the attendance module, a form already open would outlive the construction of the
        // new one, so a test that reopens the Terminal resets it first.
        terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
        terminal->resize(1024, 700);
        // Keys and focus changes are sent to real widgets, so the form has to be shown before a
        // test types on it.
        terminal->show();
        return *terminal;
    }

    // The marks, one line each, the 21 columns joined by "|" (date-times as dd/MM/yyyy HH:mm:ss).
    QStringList marcajes()
    {
        const plat::sql::Result filas =
            db->execute(QStringLiteral("SELECT ") + kColumnas +
                        QStringLiteral(" FROM MARCAJE ORDER BY Numero"));
        QStringList lineas;
        for (int f = 0; f < filas.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < filas.columnCount(); ++c) {
                const QVariant valor = filas.value(f, c);
                plat::DateTime momento;
                // Null is printed as "-" to tell it from an empty text, which leaves nothing
                // between two bars. A time of day carries day zero of the date-time type, so
                // 08:05:09 comes out as "30/12/1899 08:05:09".
                if (valor.isNull())
                    valores.append(QStringLiteral("-"));
                else if (plat::sql::dateTimeOf(valor, momento))
                    valores.append(
                        momento.toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
                else
                    valores.append(valor.toString());
            }
            lineas.append(valores.join(u'|'));
        }
        return lineas;
    }

    void tecla(int Key, Qt::KeyboardModifiers Modificadores = Qt::NoModifier)
    {
        // The form's own focusWidget() remembers the child that last took the focus even when the
        // window is not active, so keys reach the right button without a window manager. With no
        // such child the key goes to the form itself.
        QWidget *destino = terminal->focusWidget() ? terminal->focusWidget() : terminal.get();
        QTest::keyClick(destino, Qt::Key(Key), Modificadores);
    }

    // The declaration order matters if TearDown is ever bypassed: members are destroyed from last
    // to first, so the form still goes before the modules it uses.
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TfZULTPRIN> terminal;
};
INSTANTIATE_FOR_ENGINES(TerminalDb);

TEST_P(TerminalDb, RelojMensajesEInformacion)
{
    TfZULTPRIN &t = abrir();
    // The tick is called by hand instead of waiting for the timer, so the Display changes exactly
    // when the test has moved the clock.
    t.Timer1Timer();
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("17 de Marzo de 2026 - Hora 8:05:09"));
    // Sixty-one seconds carry into the minutes: 8:05:09 becomes 8:06:10, which a display that only
    // refreshed its seconds would miss.
    reloj->clock().advanceSeconds(61);
    t.Timer1Timer();
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("17 de Marzo de 2026 - Hora 8:06:10"));

    // A message stays, with the clock ticking beside it, until the next action starts.
    t.MostrarMensajeDisplay(QStringLiteral("Informacion"), QStringLiteral("Hola"));
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("Hola"));
    reloj->clock().advanceSeconds(5);
    t.Timer1Timer();
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("Hola"));
    EXPECT_EQ(t.TextoRelojDisplay(), QStringLiteral("17 de Marzo de 2026 - Hora 8:06:15"));
    // The prompt is cancelled, so the action starts, takes the message off the Display and ends
    // with no outcome of its own to show. What is left is the clock.
    presentador->answerPrompt(std::nullopt);
    t.BotonAccion(QStringLiteral("F1"))->click();
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("17 de Marzo de 2026 - Hora 8:06:15"));
    EXPECT_EQ(t.TextoRelojDisplay(), QString());
    // The prompt just answered is forgotten here, so that the last check of the test speaks only
    // of the manual clock and the information line.
    presentador->clear();

    // The manual date and time hold the clock still.
    t.FechaManual = plat::DateTime::encodeDate(2026, 1, 2);
    // Date and time are set apart and shown together. The real clock then advances an hour, and
    // the Display must still read 22:00:00.
    t.HoraManual = plat::DateTime::encodeTime(22, 0, 0);
    reloj->clock().advanceSeconds(3600);
    t.Timer1Timer();
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("2 de Enero de 2026 - Hora 22:00:00"));

    // The information line: "+" appends after ", ", anything else replaces.
    t.MostrarInformacion(QStringLiteral("Operario: Ana Pérez"));
    t.MostrarInformacion(QStringLiteral("+CORTE - Corte láser"));
    EXPECT_EQ(t.TextoInformacion(), QStringLiteral("Operario: Ana Pérez, CORTE - Corte láser"));
    t.MostrarInformacion(QString());
    EXPECT_EQ(t.TextoInformacion(), QString());
    EXPECT_TRUE(presentador->texts().isEmpty());
}

TEST_P(TerminalDb, EntradaPorTeclaYSalidaPorClic)
{
    TfZULTPRIN &t = abrir();
    QString informacion;
    // The action ends by clearing the line: it is read when the mark is written.
    Seguimientos().ReasignarHorarios = [&t, &informacion](int) {
        // The line is copied from inside the hook because the click below returns only when the
        // whole action is over. By then the line is empty, as the end of the test checks.
        informacion = t.TextoInformacion();
    };
    presentador->answerPrompt(QStringLiteral("7"));
    tecla(Qt::Key_F1);
    EXPECT_EQ(t.focusWidget(), t.BotonTecla(QStringLiteral("F1")));
    presentador->answerPrompt(QStringLiteral("7"));
    // An hour passes between both marks, so the rows differ in their time as well as in their
    // type: 08:05:09 for the entry and 09:05:09 for the exit.
    reloj->clock().advanceSeconds(3600);
    t.BotonAccion(QStringLiteral("F2"))->click();
    EXPECT_EQ(informacion, QStringLiteral("Operario: Ana Pérez"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt),
              QStringList({QStringLiteral("Introduzca su Código de Operario:"),
                           QStringLiteral("Introduzca su Código de Operario:")}));
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("Marcaje registrado correctamente"));
    EXPECT_EQ(
        marcajes(),
        QStringList({QStringLiteral("1|7|17/03/2026 00:00:00|30/12/1899 08:05:09|Entrada|-|-|0|"
                                    "-|-||0|-|-|0|0||0|0||-"),
                     QStringLiteral("2|7|17/03/2026 00:00:00|30/12/1899 09:05:09|Salida|-|-|0|-"
                                    "|-||0|-|-|0|0||0|0||-")}));
    // The operator's code must not survive the action, or the next person at the station could be
    // marked under it.
    EXPECT_TRUE(t.CodigoOperario.isEmpty());
    EXPECT_EQ(t.TextoInformacion(), QString());
}

TEST_P(TerminalDb, TeclasConModificadores)
{
    TfZULTPRIN &t = abrir();
    // Shift+F2 neither moves the focus nor starts the exit; F8 and F9 only move the focus.
    t.BotonTecla(QStringLiteral("F6"))->setFocus();
    // The focus starts on F6, a key the test does not press, so a Shift+F2 taken for a plain F2
    // would show as a moved focus.
    tecla(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(t.focusWidget(), t.BotonTecla(QStringLiteral("F6")));
    tecla(Qt::Key_F8);
    EXPECT_EQ(t.focusWidget(), t.BotonTecla(QStringLiteral("F8")));
    tecla(Qt::Key_F9);
    EXPECT_EQ(t.focusWidget(), t.BotonTecla(QStringLiteral("F9")));
    // Ctrl+F1 moves the focus and starts nothing.
    tecla(Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(t.focusWidget(), t.BotonTecla(QStringLiteral("F1")));
    // The presenter records prompts too, so an action started by mistake is caught here even if it
    // ended without writing a mark.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(marcajes().isEmpty());
}

// Enter and Space run the focused action button; every action gives the focus back to the
// Terminal, so the key typed after a dialog closes is never lost.
TEST_P(TerminalDb, IntroYEspacioEjecutanElBotonYElFocoVuelve)
{
    TfZULTPRIN &t = abrir();
    // This test looks at QApplication::focusWidget(), which is null unless a window of the
    // application is active, unlike the form's own focusWidget() used by tecla().
    t.activateWindow();
    const QString pregunta = QStringLiteral("Introduzca su Código de Operario:");
    // The count runs over the whole test and is not reset between steps: 0 after F8, 1 after
    // Enter, 2 after Space, still 2 after Shift+Enter and 3 after the last F1.
    const auto preguntas = [this] {
        return presentador->texts(plat::Presenter::Kind::Prompt).size();
    };
    // F8 only moves the focus; Enter on its button starts the stop.
    tecla(Qt::Key_F8);
    ASSERT_EQ(t.focusWidget(), t.BotonTecla(QStringLiteral("F8")));
    EXPECT_EQ(preguntas(), 0);
    tecla(Qt::Key_Return);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt), QStringList({pregunta}));
    // Space on the exit's action button.
    t.BotonAccion(QStringLiteral("F2"))->setFocus();
    tecla(Qt::Key_Space);
    EXPECT_EQ(preguntas(), 2);
    // Shift+Enter runs nothing.
    tecla(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(preguntas(), 2);

    // An action whose window took the focus and closed leaving it nowhere: the focus is back
    // on the Terminal, and the next key reaches it.
    t.Accion(QStringLiteral("F11")) = [](TfZULTPRIN &) {
        // A separate window is needed to take the focus away from the Terminal. Events are
        // processed while it is open so that the change really happens before it closes.
        QDialog ventana;
        auto *campo = new QLineEdit(&ventana);
        ventana.show();
        ventana.activateWindow();
        campo->setFocus();
        QCoreApplication::processEvents();
        ventana.close();
        // Whatever Qt gives the focus back to is cleared as well, so the form has to recover it by
        // its own means and not through the closing window.
        if (QWidget *foco = QApplication::focusWidget())
            foco->clearFocus();
    };
    t.BotonAccion(QStringLiteral("F11"))->click();
    QCoreApplication::processEvents();
    // The pointer is used in the next lines, so a lost focus has to end the test here instead of
    // crashing it.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(t.isAncestorOf(QApplication::focusWidget()));
    presentador->answerPrompt(std::nullopt);
    // The key goes to the application's real focus and not through tecla(), whose fallback to the
    // form would hide a focus that had not come back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(preguntas(), 3);

    // A focus lost outside any action (a menu or a window closed) comes back to the control
    // that had it.
    t.BotonTecla(QStringLiteral("F6"))->setFocus();
    QApplication::focusWidget()->clearFocus();
    // The focus is still nowhere right after it is cleared. The form restores it from the event
    // loop, which is why events are processed before looking again.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), t.BotonTecla(QStringLiteral("F6")));
    EXPECT_TRUE(marcajes().isEmpty());
}

// The on-screen keypad's switch comes from the site's attendance parameters.
TEST_P(TerminalDb, TecladoEnPantallaSegunParametros)
{
    for (const char *valor : {"SI", "NO"}) {
        // The form and the module of the previous pass go first, in that order, so that the second
        // pass starts with neither of them alive.
        terminal.reset();
        presencia.reset();
        parametros(QString());
        db->execute(QStringLiteral("UPDATE PARAPRES SET ActivarKeyPadEnPantalla = ?"),
                    {QString::fromLatin1(valor)});
        // parametros() left the table open on the row as it was before the update, so it is closed
        // and opened again to read the new value.
        presencia->Parametros->Close();
        presencia->Parametros->Open();
        // The switch outlives the form. A mark that is neither value proves that opening the
        // Terminal wrote it, and not that it kept what an earlier pass or test had left.
        KeyPadEnPantalla() = QStringLiteral("?");
        abrir();
        EXPECT_EQ(KeyPadEnPantalla(), QString::fromLatin1(valor));
    }
    // The switch is shared by all tests in the process, so it is left off for those that follow.
    KeyPadEnPantalla() = QStringLiteral("NO");
}

TEST_P(TerminalDb, CodigoDeOperarioQueNoLoEs)
{
    TfZULTPRIN &t = abrir();
    // Unknown codes, and texts that cannot be a code, scanned or typed: the warning, no mark,
    // and no statement error.
    const QStringList malos = {
        QStringLiteral("99"),       QStringLiteral("7a"),
        QStringLiteral(" 7"),       QStringLiteral("7 "),
        QStringLiteral("+7"),       QStringLiteral("-7"),
        QString(30, u'7'),          QStringLiteral("7\x01"),
        QStringLiteral("\t7"),      QStringLiteral("7' OR '1'='1"),
        QStringLiteral("1 OR 1=1"), QStringLiteral("99999"),
    };
    for (const QString &codigo : malos) {
        // Clearing on each turn makes the comparison below exact: one warning for this code, with
        // none carried over from the previous one and no second message.
        presentador->clear();
        presentador->answerPrompt(codigo);
        tecla(Qt::Key_F1);
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                  QStringList({QStringLiteral("¡El operario no está definido!")}))
            << codigo.toStdString();
    }
    // An empty answer ends quietly.
    presentador->clear();
    presentador->answerPrompt(QString());
    tecla(Qt::Key_F1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
    // Marks are not deleted between turns, so one check after the loop covers every code tried and
    // the empty answer too.
    EXPECT_TRUE(marcajes().isEmpty());
    EXPECT_TRUE(t.CodigoOperario.isEmpty());
}

TEST_P(TerminalDb, OrdenYUnidadSoloComoValores)
{
    TfZULTPRIN &t = abrir();
    EXPECT_TRUE(t.ExisteOrden(QStringLiteral("1001")));
    // Placed in the statement as text, this would be a condition true for every row and would find
    // order 1001. As a value it is simply not an order number.
    EXPECT_FALSE(t.ExisteOrden(QStringLiteral("1 OR 1=1")));
    EXPECT_FALSE(t.ExisteOrden(QStringLiteral("1001;DELETE FROM ORDENF")));
    // Eleven digits do not fit a 32-bit integer, whose largest value is 2147483647. The answer
    // must be "no such order", not a statement error or a number wrapped round to another order.
    EXPECT_FALSE(t.ExisteOrden(QStringLiteral("99999999999")));
    EXPECT_FALSE(t.ExisteOrden(QString()));
    EXPECT_TRUE(t.ExisteUnidadINT(QStringLiteral("1001"), QStringLiteral("U1")));
    // A control unit is not looked up; a quote in the unit stays inside its literal.
    EXPECT_FALSE(t.ExisteUnidadINT(QStringLiteral("1001"), QStringLiteral("C1")));
    EXPECT_FALSE(t.ExisteUnidadINT(QStringLiteral("1001"), QStringLiteral("U1' OR '1'='1")));
    EXPECT_FALSE(t.ExisteUnidadINT(QStringLiteral("1001 OR 1=1"), QStringLiteral("U1")));
    // The centre is stored as CORTE, so the lookup has to ignore case on both engines.
    EXPECT_TRUE(t.ExisteProceso(QStringLiteral("corte")));
    EXPECT_FALSE(t.ExisteProceso(QStringLiteral("X' OR '1'='1")));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // The single order is still there, so the DELETE inside one of the texts above was not run.
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM ORDENF")).value(0, 0).toInt(), 1);
}

TEST_P(TerminalDb, ColumnasPorTipoDeMarcaje)
{
    TfZULTPRIN &t = abrir();
    struct Caso
    {
        QString tipo;
        bool solicitarCentro;
        // The columns after Numero, CodigoOperario, Fecha and Hora; those a mark does not
        // write keep the table's defaults (0 and the empty text), "-" is null.
        const char *esperado;
    };
    // The type passed is not always the one stored: "Final Multimarcaje" is written as "Final
    // Trabajo". It also keeps the centre given in CodigoProceso, CORTE, although the centre is not
    // asked for, where "Parte" with the same settings takes SOLD from the unit.
    const Caso casos[] = {
        {"Entrada", false, "Entrada|-|-|0|-|-||0|-|-|0|0||0|0||-"},
        {"Incidencia", false, "Incidencia|5|-|0|-|-||0|-|-|0|0||0|0||-"},
        {"Inicio Parada", false, "Inicio Parada|5|-|0|-|CORTE||0|-|-|0|0||0|0||-"},
        // The unit's centre, unless the site asks for the centre.
        {marcajes::kInicioTrabajo, false, "Inicio Trabajo|-|1001|0|U1|SOLD||0|-|-|0|0||0|0||-"},
        {"Final Trabajo", true, "Final Trabajo|-|1001|0|U1|CORTE||0|12.5|1|0|0||0|0||3"},
        {"Parte", false, "Parte|-|1001|0|U1|SOLD||0|12.5|1|0|0||0|0||3"},
        {"Final Multimarcaje", false, "Final Trabajo|-|1001|0|U1|CORTE||0|12.5|1|0|0||0|0||3"},
    };
    int numero = 0;
    for (const Caso &caso : casos) {
        // Every field is filled for every case, so a null in the expected row means that the type
        // leaves the value out. An entry, for example, stores no order although NumeroOrden holds
        // 1001.
        t.CodigoOperario = QStringLiteral("8");
        t.CodigoIncidencia = QStringLiteral("5");
        t.CodigoProceso = QStringLiteral("CORTE");
        t.NumeroOrden = QStringLiteral("1001");
        t.UnidadInterna = QStringLiteral("U1");
        // The operator types a decimal comma and the column must hold the number 12.5. A
        // conversion that stopped at the comma would store 12.
        t.PiezasBuenas = QStringLiteral("12,5");
        t.PiezasDefectuosas = QStringLiteral("1");
        t.GradoAvance = QStringLiteral("3");
        t.SolicitarCodigoProceso = caso.solicitarCentro;
        QString resultado;
        t.RegistrarMarcaje(caso.tipo, resultado);
        EXPECT_EQ(resultado, QStringLiteral("OK")) << caso.tipo.toStdString();
        // The count belongs to one call and is not a running total: it is 1 again after each of
        // the seven marks.
        EXPECT_EQ(t.IntentosGrabacion(), 1);
        ++numero;
        EXPECT_EQ(t.NumeroUltimoMarcaje(), numero);
        // Marks are numbered from 1 without gaps and listed by number, so mark n is line n - 1.
        // value() gives an empty text for a missing line, which fails the comparison instead of
        // ending the program.
        EXPECT_EQ(marcajes().value(numero - 1),
                  QString::number(numero) +
                      QStringLiteral("|8|17/03/2026 00:00:00|30/12/1899 08:05:09|") +
                      QString::fromUtf8(caso.esperado))
            << caso.tipo.toStdString();
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(TerminalDb, ConfirmacionConF9YF8)
{
    // The capture parameters are one text of name=value lines. The form must have read both by the
    // time it is open, before any mark is attempted.
    parametros(QStringLiteral("SolicitarConformidad=SI\r\nSolicitarGradoAvance=NO"));
    TfZULTPRIN &t = abrir();
    EXPECT_TRUE(t.SolicitarConformidad);
    EXPECT_FALSE(t.SolicitarGradoAvance);

    const auto rellenar = [&t] {
        t.CodigoOperario = QStringLiteral("7");
        t.NumeroOrden = QStringLiteral("1001");
        t.UnidadInterna = QStringLiteral("U1");
        t.PiezasBuenas = QStringLiteral("10");
        t.PiezasDefectuosas = QStringLiteral("2");
        t.GradoAvance = QStringLiteral("9");
    };
    QStringList lineas;
    // How the key closed the dialog: its result starts as "rejected", so a key that does
    // nothing must not pass for F8.
    std::optional<int> cierre;
    bool visibleTrasTecla = true;
    // The dialog's lines as the operator sees them, then the key.
    const auto pulsar = [&t, &lineas, &cierre, &visibleTrasTecla](int Key) {
        // The returned function runs while RegistrarMarcaje waits for the dialog's answer, so it
        // sees the dialog filled in and its result decides whether the mark is written. The
        // variables it captures have to outlive that call.
        return [&t, &lineas, &cierre, &visibleTrasTecla, Key](QDialog &dialogo) {
            lineas.clear();
            // The lines in use end at the first null label, since a summary can fill fewer than
            // the array holds.
            for (size_t i = 0; i < t.LBDatos.size() && t.LBDatos[i]; ++i)
                lineas.append(t.LBDatos[i]->text() + u';' + t.EditDatos[i]->text());
            dialogo.show();
            // The value is emptied just before the key, so it can only come from a finished signal
            // that this key caused.
            cierre.reset();
            const QMetaObject::Connection conexion =
                QObject::connect(&dialogo, &QDialog::finished, [&cierre](int r) { cierre = r; });
            QWidget *foco = dialogo.focusWidget();
            QTest::keyClick(foco ? foco : &dialogo, Qt::Key(Key));
            // The connection is undone at once so that a later closing of the same dialog cannot
            // overwrite what the key did.
            QObject::disconnect(conexion);
            visibleTrasTecla = dialogo.isVisible();
            return dialogo.result();
        };
    };
    const QStringList esperadas = {
        QStringLiteral("Tipo de Marcaje: ;Final Trabajo"),
        QStringLiteral("Número de OT: ;1001 - Bastidor"),
        QStringLiteral("Unidad - Operación: ;U1 - OP10 - Soldar largueros"),
        QStringLiteral("Piezas Buenas - Defectuosas: ;10 - 2"),
        QStringLiteral("Situación de la operación: ;"),
    };

    rellenar();
    presentador->answerModal(pulsar(Qt::Key_F8));
    QString resultado;
    t.RegistrarMarcaje(QStringLiteral("Final Trabajo"), resultado);
    EXPECT_EQ(cierre, std::optional<int>(QDialog::Rejected));
    EXPECT_FALSE(visibleTrasTecla);
    EXPECT_EQ(resultado, QStringLiteral("No Aceptado"));
    // The refusal is said in the Display, where the operator looks for the outcome.
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("No Aceptado"));
    EXPECT_EQ(lineas, esperadas);
    EXPECT_TRUE(marcajes().isEmpty());
    // The labels belonged to the dialog, so the array must not keep pointing at them once it has
    // closed.
    EXPECT_EQ(t.LBDatos[0], nullptr);

    // The fields are not filled in again: the same five lines must appear, which shows that a
    // refusal keeps the captured data and the operator can go on to accept it.
    presentador->answerModal(pulsar(Qt::Key_F9));
    t.RegistrarMarcaje(QStringLiteral("Final Trabajo"), resultado);
    EXPECT_EQ(cierre, std::optional<int>(QDialog::Accepted));
    EXPECT_FALSE(visibleTrasTecla);
    EXPECT_EQ(resultado, QStringLiteral("OK"));
    EXPECT_EQ(lineas, esperadas);
    EXPECT_EQ(marcajes().size(), 1);

    // No dialog for an entry, even with the confirmation on, nor for a multi-order finish.
    t.RegistrarMarcaje(QStringLiteral("Entrada"), resultado);
    t.RegistrarMarcaje(QStringLiteral("Final Multimarcaje"), resultado);
    // One mark from the F9 acceptance plus the two without a dialog. The refused attempt adds
    // nothing.
    EXPECT_EQ(marcajes().size(), 3);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Modal).size(), 2);
    EXPECT_EQ(presentador->unanswered(), 0);
}

TEST_P(TerminalDb, ResumenDeInicioYDeParada)
{
    TfZULTPRIN &t = abrir();
    Seguimientos().SituacionUnidadINT = [](const QString &, const QString &) {
        // The summary takes the pieces already made from the third and fourth values, shown as
        // "130 - 4". The 130 exceed the unit's quantity of 100, so the pending quantity is shown
        // as 0 and not as a negative number.
        return QVariantList{QVariant(), QVariant(), 130.0, 4.0};
    };
    t.NumeroOrden = QStringLiteral("1001");
    t.UnidadInterna = QStringLiteral("U1");
    t.PiezasBuenas = QStringLiteral("3");
    EXPECT_EQ(
        t.ResumenMarcaje(marcajes::kInicioTrabajo),
        QStringLiteral("Tipo de Marcaje: ;Inicio Trabajo\r\nNúmero de OT: ;1001 - Bastidor\r\n"
                       "Unidad - Operación: ;U1 - OP10 - Soldar largueros\r\n"
                       "Piezas Buenas - Defectuosas (realizadas): ;130 - 4\r\n"
                       "Cantidad Pendiente: ;0"));
    // Building a start's summary is not a plain read: it also empties the good pieces typed
    // before, here the 3.
    EXPECT_TRUE(t.PiezasBuenas.isEmpty());
    t.CodigoIncidencia = QStringLiteral("5");
    t.CodigoProceso = QStringLiteral("CORTE");
    EXPECT_EQ(t.ResumenMarcaje(QStringLiteral("Inicio Parada")),
              QStringLiteral("Tipo de Marcaje: ;Inicio Parada\r\nIncidencia: ;5 - Avería de "
                             "máquina\r\nCentro Proceso: ;CORTE - "));
    // A code that is not a number is shown as typed and called undefined. It must not match stop
    // code 5 nor raise a statement error.
    t.CodigoIncidencia = QStringLiteral("5 OR 1=1");
    EXPECT_EQ(t.ResumenMarcaje(QStringLiteral("Final Parada")),
              QStringLiteral("Tipo de Marcaje: ;Final Parada\r\nIncidencia: ;5 OR 1=1 - No "
                             "Definida\r\nCentro Proceso: ;CORTE - "));
    // An exit has no summary at all.
    EXPECT_TRUE(t.ResumenMarcaje(QStringLiteral("Salida")).isEmpty());
}

TEST_P(TerminalDb, SeguimientoQueFallaNoRepiteElMarcaje)
{
    // The second argument turns on the automatic transfer to production, which this test needs for
    // its second hook to be called.
    parametros(QString(), QStringLiteral("SI"));
    TfZULTPRIN &t = abrir();
    int reasignaciones = 0;
    QStringList traspasos;
    // The two hooks fail with different exceptions, a general error and one of the SQL layer.
    // Neither may undo the mark already written or make it be written again.
    Seguimientos().ReasignarHorarios = [&reasignaciones](int) {
        ++reasignaciones;
        throw plat::Error(QStringLiteral("Horario sin definir"));
    };
    Seguimientos().TraspasarMarcajeAFabricacion = [&traspasos](int Inicio, int Final,
                                                               const QString &Parametros) {
        traspasos.append(QStringLiteral("%1>%2 %3").arg(Inicio).arg(Final).arg(Parametros));
        throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other, QStringLiteral("sin parte"));
    };
    t.CodigoOperario = QStringLiteral("7");
    QString resultado;
    t.RegistrarMarcaje(QStringLiteral("Salida"), resultado);
    EXPECT_EQ(resultado, QStringLiteral("OK"));
    EXPECT_EQ(reasignaciones, 1);
    // The start's number opens the range handed to the transfer: the finish is mark 2, so the hook
    // receives 1 and 2. The part that follows is handed over with 0 as its start and its own
    // number, 3.
    t.NumeroMarcajeInicio = 1;
    t.FactorTiempo = QStringLiteral("0,75");
    t.RegistrarMarcaje(QStringLiteral("Final Trabajo"), resultado);
    t.TiempoInvertido = QStringLiteral("1,5");
    t.RegistrarMarcaje(QStringLiteral("Parte"), resultado);
    EXPECT_EQ(resultado, QStringLiteral("OK"));
    // The finish passes its time factor and the part its time spent, each under its own name and
    // with the decimal comma as typed.
    EXPECT_EQ(traspasos, QStringList({QStringLiteral("1>2 FactorTiempo=0,75"),
                                      QStringLiteral("0>3 Tiempo=1,5")}));
    // Three calls, three rows: a failed follow-up taken for a failed write would have repeated the
    // append and left more.
    EXPECT_EQ(marcajes().size(), 3);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 3);
    // The warning names the mark that was kept and gives the cause, so the operator knows not to
    // mark again.
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral("El marcaje 1 ha quedado registrado")));
    EXPECT_TRUE(avisos.at(0).contains(QStringLiteral("Horario sin definir")));
}

// While the operator looks at the summary the database goes away. On SQLite another writer holds
// the file past the wait: the mark is not written, and one message in the Terminal's words says
// so. On PostgreSQL the server ends the Terminal's session: the append opens it
// again and the mark is written once, without a word.
TEST_P(TerminalDb, BaseDeDatosPerdidaDuranteElRegistro)
{
    parametros(QStringLiteral("SolicitarConformidad=SI"));
    TfZULTPRIN &t = abrir();
    t.CodigoOperario = QStringLiteral("7");
    t.NumeroOrden = QStringLiteral("1001");
    // The second connection is declared outside the handler because its transaction must stay open
    // after the dialog is accepted, while the Terminal tries to write.
    std::unique_ptr<plat::sql::Connection> otra;
    // Only the terminal's own session is ended: other tests share the server's database.
    const QString sesion = isPostgres() ? fGENEINIC()
                                              .Database->Conexion()
                                              .execute(QStringLiteral("SELECT @@SPID"))
                                              .value(0, 0)
                                              .toString()
                                        : QString();
    // The handler runs after the summary is built and before the mark is written, so the loss
    // falls exactly between both.
    presentador->answerModal([this, &otra, &sesion](QDialog &) {
        if (isPostgres()) {
            // The session is ended from a connection of its own, apart from the Terminal's, so
            // that the Terminal learns of the loss only when it next uses its connection.
            PGconn *servidor = PQconnectdb(testsupport::postgresConnInfo().toUtf8().constData());
            const QByteArray orden = "SELECT pg_terminate_backend(" + sesion.toLatin1() + ")";
            PQclear(PQexec(servidor, orden.constData()));
            PQfinish(servidor);
            // The session's end has reached the Terminal's side once its process is gone, as
            // it has long before an operator accepts a summary (a server on another machine is
            // given the moment it takes).
            const pid_t proceso = pid_t(sesion.toInt());
            (void)QTest::qWaitFor([proceso] { return ::kill(proceso, 0) == -1 && errno == ESRCH; },
                                  2000);
        } else {
            plat::sql::ConnectionSettings ajustes = settings(catalogName);
            otra = std::make_unique<plat::sql::Connection>(ajustes);
            otra->execute(QStringLiteral("SELECT 1"));
            otra->beginTransaction();
            // SQLite allows one writer at a time, and this uncommitted row keeps that place taken.
            // Beginning the transaction and reading alone would not be enough to rely on.
            otra->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (9, 'x')"));
            // The Terminal's wait is cut to one second so that the write gives up soon while the
            // other connection still holds the file.
            fGENEINIC().Database->Conexion().setCommandTimeout(1);
        }
        return int(QDialog::Accepted);
    });
    QString resultado;
    t.RegistrarMarcaje(QStringLiteral("Final Trabajo"), resultado);
    // One attempt on both engines: a busy file is not tried again, and the session opened again on
    // PostgreSQL does not count as a second attempt.
    EXPECT_EQ(t.IntentosGrabacion(), 1);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    // The other writer lets go before the marks are read and the database is torn down. Its row
    // for operator 9 is discarded.
    if (otra)
        otra->rollback();
    otra.reset();
    if (isPostgres()) {
        EXPECT_EQ(resultado, QStringLiteral("OK"));
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
        // Exactly one row: the append repeated on the new session must not leave a second mark.
        EXPECT_EQ(marcajes().size(), 1);
        return;
    }
    EXPECT_EQ(resultado, QStringLiteral("No Registrado"));
    // The text is the cause for a busy or timed-out database, a colon and the consequence for a
    // mark, as TextoFalloBaseDatos joins them.
    const QString ocupada = QStringLiteral("La base de datos está ocupada por otro puesto: el "
                                           "marcaje no se ha registrado");
    EXPECT_EQ(avisos, QStringList{ocupada});
    EXPECT_EQ(t.TextoDisplay(), ocupada);
    EXPECT_TRUE(marcajes().isEmpty());
}
