// A whole shift at the Terminal by touch alone, through the program's own message box and
// on-screen keypad: taps on the action buttons, values typed by taps on the keypad beside each
// prompt, questions answered by tapping their buttons, three orders typed into the multi-order
// grid. The marks it leaves are the ones the actions write.
#include "finalizacion_multiorden.h"
#include "terminal_db_test_support.h"

#include "testing/test_support.h"

#include "app/composicion.h"
#include "dialogs/mensaje_general.h"
#include "dialogs/teclado_pantalla.h"

#include "forms/controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

namespace turno_tactil_db_test {

// The keypad shown now, ready for taps.
TfGENEKPAD *teclado()
{
    TfGENEKPAD *k = fGENEKPAD();
    return k && k->isVisible() ? k : nullptr;
}

// Taps Texto's characters on the keypad, one key each.
void teclear(const QString &Texto)
{
    for (const QChar c : Texto)
        testsupport::tap(teclado()->Tecla(QString(c)));
}

// One step of the operator: it acts when the window it waits for is open and answers true
// then; false while it waits.
using PasoTactil = std::function<bool()>;

// The message box open now with the answer panel (a value prompt) or the yes/no buttons.
TfGENEMENS *cajaAbierta(bool Pregunta)
{
    auto *caja = qobject_cast<TfGENEMENS *>(QApplication::activeModalWidget());
    if (!caja || !caja->isVisible())
        return nullptr;
    const bool valor = caja->EditRespuesta->isVisible();
    const bool siNo = caja->pbSI->isVisible();
    return (Pregunta ? siNo : valor) ? caja : nullptr;
}

} // namespace turno_tactil_db_test

using namespace turno_tactil_db_test;

class TurnoTactilDb : public TerminalDbTest
{
protected:
    void SetUp() override
    {
        TerminalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A centre with a numeric code (the keypad types no letters), the keypad switched on
        // and the degree of progress asked.
        db->execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('30', "
                                   "'Pintura')"));
        db->execute(QStringLiteral("UPDATE PARAPRES SET ActivarKeyPadEnPantalla = 'SI', "
                                   "CfgCapturaDatos = ?"),
                    {QStringLiteral("SolicitarConformidad=NO\r\nSolicitarGradoAvance=SI")});
        presencia->Parametros->Close();
        presencia->Parametros->Open();
        // The program's own composition: its message box and keypad, not a scripted presenter.
        InstalarServicios();
        guion = plat::setPresenter(nullptr);
        crearTerminal();
        terminal->resize(1280, 720);
        QApplication::setActiveWindow(terminal.get());
    }

    void TearDown() override
    {
        DesactivarKeyPad();
        KeyPadEnPantalla() = QStringLiteral("NO");
        if (guion)
            plat::setPresenter(std::move(guion));
        TerminalDbTest::TearDown();
    }

    // The value typed on the keypad into the prompt Texto, then "Intro".
    void valor(const QString &Texto, const QString &Valor)
    {
        pasos.push_back([this, Texto, Valor] {
            TfGENEMENS *caja = cajaAbierta(false);
            if (!caja || !teclado())
                return false;
            vistos.append(caja->TextoMensaje->text());
            EXPECT_EQ(caja->TextoMensaje->text(), Texto);
            // A proposed value is selected: the first key replaces it.
            teclear(Valor);
            EXPECT_EQ(caja->EditRespuesta->text(), Valor) << Texto.toStdString();
            testsupport::tap(teclado()->Tecla(QStringLiteral("Intro")));
            return true;
        });
    }

    // The question Texto answered by a tap on "SI" or "No".
    void pregunta(const QString &Texto, bool Si)
    {
        pasos.push_back([this, Texto, Si] {
            TfGENEMENS *caja = cajaAbierta(true);
            if (!caja)
                return false;
            vistos.append(caja->TextoMensaje->text());
            EXPECT_EQ(caja->TextoMensaje->text(), Texto);
            testsupport::tap(Si ? caja->pbSI : caja->pbNO);
            return true;
        });
    }

    // The multi-order grid filled by taps on the keypad, a line per "order/unit|pieces|GA",
    // then confirmed by a tap on "F9 = Conforme".
    void rejilla(const QStringList &Lineas)
    {
        pasos.push_back([this, Lineas] {
            auto *dialogo = qobject_cast<TfZULTMULT *>(QApplication::activeModalWidget());
            if (!dialogo || !dialogo->isVisible() || !teclado())
                return false;
            vistos.append(dialogo->windowTitle());
            const auto intro = [] { testsupport::tap(teclado()->Tecla(QStringLiteral("Intro"))); };
            for (qsizetype i = 0; i < Lineas.size(); ++i) {
                const QStringList celdas = Lineas[i].split(u'|');
                teclear(celdas[0]); // N.Orden with its unit: split as the cell is left
                intro();
                intro(); // Unidad, filled by the split
                teclear(celdas[1]);
                intro();
                intro(); // Defectuosas: none
                // GA holds its default: "Supr" takes it away before the new degree.
                testsupport::tap(teclado()->Tecla(QStringLiteral("Supr")));
                teclear(celdas[2]);
                if (i + 1 < Lineas.size())
                    intro(); // the last cell of the last line: a new line
            }
            testsupport::tap(dialogo->pb_Conforme);
            return true;
        });
    }

    // Taps the action button of Tecla at Hora; the steps queued run as the windows they wait
    // for open. A window left open with no step for it fails the test after five seconds and is
    // closed, so the test never hangs.
    void tocarAccion(const char *Hora, const char *Tecla)
    {
        hora(Hora);
        QTimer operario;
        QElapsedTimer espera;
        espera.start();
        QObject::connect(&operario, &QTimer::timeout, [this, &espera, Tecla] {
            if (!pasos.empty() && pasos.front()()) {
                pasos.pop_front();
                espera.restart();
                return;
            }
            if (espera.elapsed() < 5000)
                return;
            espera.restart();
            if (QWidget *abierta = QApplication::activeModalWidget()) {
                QString texto = abierta->windowTitle();
                if (auto *caja = qobject_cast<TfGENEMENS *>(abierta))
                    texto += QStringLiteral(": ") + caja->TextoMensaje->text();
                ADD_FAILURE() << Tecla << ": nadie atiende " << texto.toStdString();
                if (auto *dialogo = qobject_cast<QDialog *>(abierta))
                    dialogo->reject();
            }
        });
        operario.start(20);
        testsupport::tap(terminal->BotonAccion(QString::fromLatin1(Tecla)));
        operario.stop();
        EXPECT_TRUE(pasos.empty()) << Tecla << ": " << pasos.size() << " pasos sin hacer";
        pasos.clear();
    }

    // The marks: TipoMarcaje|CodigoOperario|Hora|NumeroOrden|UnidadInterna|CodigoProceso|
    // CodigoIncidencia|PiezasBuenas|GradoAvance|FactorComparticion.
    QStringList marcas()
    {
        return lineas(QStringLiteral(
            "SELECT TipoMarcaje, CodigoOperario, Hora, NumeroOrden, UnidadInterna, CodigoProceso, "
            "CodigoIncidencia, PiezasBuenas, GradoAvance FROM MARCAJE ORDER BY Numero"));
    }

    std::unique_ptr<plat::Presenter> guion;
    std::deque<PasoTactil> pasos;
    QStringList vistos;
};
INSTANTIATE_FOR_ENGINES(TurnoTactilDb);

TEST_P(TurnoTactilDb, UnTurnoEnteroSoloConToques)
{
    const QString operario = QStringLiteral("Introduzca su Código de Operario:");
    const QString orden = QStringLiteral("Introduzca el Número de OT/Unidad:");

    valor(operario, QStringLiteral("7"));
    tocarAccion("06:00:00", "F1");

    valor(operario, QStringLiteral("7"));
    valor(orden, QStringLiteral("5001/10"));
    tocarAccion("06:05:00", "F6");

    // An advance of 40 pieces: the work in hand is taken, the operation is not finished.
    valor(operario, QStringLiteral("7"));
    pregunta(QStringLiteral("¿Desea finalizar la OT/Unidad: 5001/10 en la que estaba trabajando?"),
             true);
    valor(QStringLiteral("Introduzca la cantidad de Piezas Buenas:"), QStringLiteral("40"));
    pregunta(QStringLiteral("¿Queda la operación terminada?"), false);
    tocarAccion("08:00:00", "F7");

    // A stop for a breakdown, with no centre, and its end.
    valor(operario, QStringLiteral("7"));
    valor(QStringLiteral("Introduzca el Código de Incidencia/Parada:"), QStringLiteral("5"));
    valor(QStringLiteral("Introduzca el Centro de Proceso:"), QString());
    tocarAccion("09:00:00", "F8");
    valor(operario, QStringLiteral("7"));
    tocarAccion("09:20:00", "F9");

    // Work on centre 30 without an order, finished on three orders in the grid.
    valor(operario, QStringLiteral("7"));
    valor(orden, QString());
    pregunta(QStringLiteral("¿Desea iniciar un Multimarcaje?"), true);
    valor(QStringLiteral("Introduzca el Centro de Proceso:"), QStringLiteral("30"));
    tocarAccion("09:30:00", "F6");
    valor(operario, QStringLiteral("7"));
    pregunta(QStringLiteral("¿Desea finalizar el trabajo del C.Proceso: 30 en el que estaba "
                            "trabajando?"),
             true);
    rejilla({QStringLiteral("5001/10|30|2"), QStringLiteral("5001/20|10|3"),
             QStringLiteral("5001/10|0|2")});
    tocarAccion("11:30:00", "F7");

    valor(operario, QStringLiteral("7"));
    tocarAccion("14:00:00", "F2");

    EXPECT_EQ(marcas(), (QStringList{
                            QStringLiteral("Entrada|7|06:00:00|-|-|-|-|-|-"),
                            QStringLiteral("Inicio Trabajo|7|06:05:00|5001|10|SOLD|-|-|-"),
                            QStringLiteral("Final Trabajo|7|08:00:00|5001|10|SOLD|-|40|2"),
                            QStringLiteral("Inicio Parada|7|09:00:00|-|-|-|5|-|-"),
                            QStringLiteral("Final Parada|7|09:20:00|-|-|-|5|-|-"),
                            QStringLiteral("Inicio Trabajo|7|09:30:00|-|-|30|-|-|-"),
                            QStringLiteral("Final Trabajo|7|11:30:00|5001|10|30|-|30|2"),
                            QStringLiteral("Final Trabajo|7|11:30:00|5001|20|30|-|10|3"),
                            QStringLiteral("Final Trabajo|7|11:30:00|5001|10|30|-|0|2"),
                            QStringLiteral("Salida|7|14:00:00|-|-|-|-|-|-"),
                        }))
        << marcas().join(u'\n').toStdString() << "\n"
        << vistos.join(u'\n').toStdString();
    // The confirmation stays in the Display after the last action, and the focus is back on
    // the Terminal for the next operator.
    EXPECT_EQ(terminal->TextoDisplay(), QStringLiteral("Marcaje registrado correctamente"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(terminal->isAncestorOf(QApplication::focusWidget()));
}
