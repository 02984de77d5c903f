// A whole shift at the Terminal by touch alone, through the program's own message box, lists and
// on-screen keypad: the sign-on with its password typed on the keypad, taps on the action
// buttons, values typed by taps on the keypad beside each prompt, centres picked from their list,
// questions answered by tapping their buttons, orders typed into the multi-order grid (where a
// closed order is refused). The marks it leaves are the ones the actions write.
#include "finalizacion_multiorden.h"
#include "terminal_db_test_support.h"

#include "testing/test_support.h"

#include "app/composicion.h"
#include "common/claves_usuario.h"
#include "data/grid.h"
#include "data/table.h"
#include "dialogs/mantenimiento_lista.h"
#include "dialogs/mensaje_general.h"
#include "dialogs/teclado_pantalla.h"

#include "forms/controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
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

// The list open now (a centre to pick), with the caption Titulo.
TfGENEMLIS *listaAbierta(const QString &Titulo)
{
    auto *lista = qobject_cast<TfGENEMLIS *>(QApplication::activeModalWidget());
    return lista && lista->isVisible() && lista->windowTitle() == Titulo ? lista : nullptr;
}

// A tap on the grid's cell of row Fila and column Columna.
void tocarCelda(TOKTDBGrid &Rejilla, int Fila, int Columna)
{
    const QModelIndex celda = Rejilla.model()->index(Fila, Columna);
    QWidget *ventana = Rejilla.window();
    QTest::mouseClick(ventana->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Rejilla.viewport()->mapTo(ventana, Rejilla.visualRect(celda).center()));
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
        // The keypad switched on, the degree of progress asked, and the centres (whose codes
        // are letters, which the keypad does not type) picked from their list.
        db->execute(QStringLiteral("UPDATE PARAPRES SET ActivarKeyPadEnPantalla = 'SI', "
                                   "CfgCapturaDatos = ?"),
                    {QStringLiteral("SolicitarConformidad=NO\r\nSolicitarGradoAvance=SI\r\n"
                                    "CentroProcesoDesdeLista=SI")});
        // The user signs on with a password of digits.
        baseGeneral().execute(QStringLiteral("UPDATE USUARIO SET ClaveAcceso = ? WHERE Codigo = "
                                             "'ADMIN'"),
                              {HashClaveUsuario(QStringLiteral("2468"))});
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

    // The prompt Texto, its proposed value Propuesto kept by a tap on "Intro".
    void aceptar(const QString &Texto, const QString &Propuesto)
    {
        pasos.push_back([this, Texto, Propuesto] {
            TfGENEMENS *caja = cajaAbierta(false);
            if (!caja || !teclado())
                return false;
            vistos.append(caja->TextoMensaje->text());
            EXPECT_EQ(caja->TextoMensaje->text(), Texto);
            EXPECT_EQ(caja->EditRespuesta->text(), Propuesto) << Texto.toStdString();
            testsupport::tap(teclado()->Tecla(QStringLiteral("Intro")));
            return true;
        });
    }

    // The password prompt Texto: the keypad beside it types Clave, which the entry hides.
    void clave(const QString &Texto, const QString &Clave)
    {
        pasos.push_back([this, Texto, Clave] {
            TfGENEMENS *caja = cajaAbierta(false);
            if (!caja || !teclado())
                return false;
            vistos.append(caja->TextoMensaje->text());
            EXPECT_EQ(caja->TextoMensaje->text(), Texto);
            EXPECT_EQ(caja->EditRespuesta->echoMode(), QLineEdit::Password);
            // The keypad stands beside the box, not over it.
            EXPECT_FALSE(teclado()->frameGeometry().intersects(caja->frameGeometry()));
            teclear(Clave);
            EXPECT_EQ(caja->EditRespuesta->text(), Clave);
            EXPECT_NE(caja->EditRespuesta->displayText(), Clave);
            testsupport::tap(teclado()->Tecla(QStringLiteral("Intro")));
            return true;
        });
    }

    // The centre Codigo picked by a tap on its row of the list of centres and one on "Conforme".
    void centro(const QString &Codigo)
    {
        pasos.push_back([this, Codigo] {
            TfGENEMLIS *lista = listaAbierta(QStringLiteral("Consulta de Centros de Proceso: "));
            if (!lista)
                return false;
            vistos.append(lista->windowTitle());
            QAbstractItemModel *modelo = lista->DBGrid1->model();
            int fila = -1;
            for (int f = 0; f < modelo->rowCount() && fila < 0; ++f) {
                for (int c = 0; c < modelo->columnCount(); ++c) {
                    if (modelo->index(f, c).data().toString().trimmed() == Codigo)
                        fila = f;
                }
            }
            EXPECT_GE(fila, 0) << Codigo.toStdString();
            tocarCelda(*lista->DBGrid1, std::max(fila, 0), 1);
            testsupport::tap(lista->pbAceptar);
            return true;
        });
    }

    // A warning Texto, closed by a tap on its button.
    void aviso(const QString &Texto)
    {
        pasos.push_back([this, Texto] {
            auto *caja = qobject_cast<TfGENEMENS *>(QApplication::activeModalWidget());
            if (!caja || !caja->isVisible() || caja->EditRespuesta->isVisible() ||
                caja->pbSI->isVisible())
                return false;
            vistos.append(caja->TextoMensaje->text());
            EXPECT_EQ(caja->TextoMensaje->text(), Texto);
            testsupport::tap(caja->pbAceptar);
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

    // The multi-order grid filled by taps on the keypad, a line per "order/unit|pieces|GA"
    // (the keys of GA tapped one by one: the cell takes one character), then confirmed by a tap
    // on "F9 = Conforme".
    void rejilla(const QStringList &Lineas)
    {
        pasos.push_back([this, Lineas] {
            auto *dialogo = qobject_cast<TfZULTMULT *>(QApplication::activeModalWidget());
            if (!dialogo || !dialogo->isVisible() || !teclado())
                return false;
            vistos.append(dialogo->windowTitle());
            // The titles as large as the cells' text reads at the machine: 16 pixels, bold.
            const QFont titulos = dialogo->DBGrid1->horizontalHeader()->font();
            EXPECT_TRUE(titulos.bold());
            EXPECT_GE(QFontInfo(titulos).pixelSize(), 16);
            const auto intro = [] { testsupport::tap(teclado()->Tecla(QStringLiteral("Intro"))); };
            plat::Field *grado = dialogo->Temporal->FieldByName(QStringLiteral("GradoAvance"));
            for (qsizetype i = 0; i < Lineas.size(); ++i) {
                const QStringList celdas = Lineas[i].split(u'|');
                teclear(celdas[0]); // N.Orden with its unit: split as the cell is left
                intro();
                intro(); // Unidad, filled by the split
                teclear(celdas[1]);
                intro();
                intro(); // Defectuosas: none
                // GA holds its proposed degree: the first tap replaces it.
                EXPECT_EQ(grado->AsString(), QStringLiteral("2"));
                teclear(celdas[2]);
                EXPECT_EQ(grado->AsString(), celdas[2].left(1));
                if (i + 1 < Lineas.size())
                    intro(); // the last cell of the last line: a new line
            }
            // After this step: a refusal opens a warning, which the next step closes.
            QTimer::singleShot(0, dialogo, [dialogo] { testsupport::tap(dialogo->pb_Conforme); });
            return true;
        });
    }

    // The line under the cursor of the multi-order grid taken away by a tap on "F7", then the
    // grid confirmed by a tap on "F9".
    void quitarLineaYConfirmar()
    {
        pasos.push_back([this] {
            auto *dialogo = qobject_cast<TfZULTMULT *>(QApplication::activeModalWidget());
            if (!dialogo || !dialogo->isVisible())
                return false;
            vistos.append(dialogo->windowTitle());
            testsupport::tap(dialogo->pb_EliminarLinea);
            QTimer::singleShot(0, dialogo, [dialogo] { testsupport::tap(dialogo->pb_Conforme); });
            return true;
        });
    }

    // Taps the action button of Tecla at Hora (see atender).
    void tocarAccion(const char *Hora, const char *Tecla)
    {
        hora(Hora);
        atender(Tecla, [this, Tecla] {
            testsupport::tap(terminal->BotonAccion(QString::fromLatin1(Tecla)));
        });
    }

    // Runs Accion; the steps queued run as the windows they wait for open. A window left open
    // with no step for it fails the test after five seconds and is closed, so the test never
    // hangs.
    void atender(const char *Tecla, const std::function<void()> &Accion)
    {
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
        Accion();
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

    // The sign-on, as the frame asks for it with the keypad on: the user proposed, the password
    // typed on the keypad.
    bool dentro = false;
    aceptar(QStringLiteral("Introduzca el Código de Usuario:"), QStringLiteral("ADMIN"));
    clave(QStringLiteral("Introduzca la Clave de Acceso:"), QStringLiteral("2468"));
    atender("acceso", [this, &dentro] {
        QString usuario = QStringLiteral("ADMIN");
        dentro = modulo->AccesoAutorizado(usuario);
    });
    ASSERT_TRUE(dentro) << vistos.join(u'\n').toStdString();
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("ADMIN"));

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

    // A stop for a breakdown on the welding centre, picked from the list, and its end.
    valor(operario, QStringLiteral("7"));
    valor(QStringLiteral("Introduzca el Código de Incidencia/Parada:"), QStringLiteral("5"));
    centro(QStringLiteral("SOLD"));
    tocarAccion("09:00:00", "F8");
    valor(operario, QStringLiteral("7"));
    tocarAccion("09:20:00", "F9");

    // Work on the cutting centre without an order, finished on the orders of the grid: the
    // closed order 5002 is refused as the start and finish refuse it, its line taken away, and
    // the other three registered.
    valor(operario, QStringLiteral("7"));
    valor(orden, QString());
    pregunta(QStringLiteral("¿Desea iniciar un Multimarcaje?"), true);
    centro(QStringLiteral("CORTE"));
    tocarAccion("09:30:00", "F6");
    valor(operario, QStringLiteral("7"));
    pregunta(QStringLiteral("¿Desea finalizar el trabajo del C.Proceso: CORTE en el que estaba "
                            "trabajando?"),
             true);
    rejilla({QStringLiteral("5001/10|30|2"), QStringLiteral("5001/20|10|32"),
             QStringLiteral("5001/10|0|2"), QStringLiteral("5002|5|3")});
    aviso(QStringLiteral("¡La Orden de Trabajo 5002 está cerrada!"));
    quitarLineaYConfirmar();
    tocarAccion("11:30:00", "F7");

    valor(operario, QStringLiteral("7"));
    tocarAccion("14:00:00", "F2");

    EXPECT_EQ(marcas(), (QStringList{
                            QStringLiteral("Entrada|7|06:00:00|-|-|-|-|-|-"),
                            QStringLiteral("Inicio Trabajo|7|06:05:00|5001|10|SOLD|-|-|-"),
                            QStringLiteral("Final Trabajo|7|08:00:00|5001|10|SOLD|-|40|2"),
                            QStringLiteral("Inicio Parada|7|09:00:00|-|-|SOLD|5|-|-"),
                            QStringLiteral("Final Parada|7|09:20:00|-|-|SOLD|5|-|-"),
                            QStringLiteral("Inicio Trabajo|7|09:30:00|-|-|CORTE|-|-|-"),
                            QStringLiteral("Final Trabajo|7|11:30:00|5001|10|CORTE|-|30|2"),
                            QStringLiteral("Final Trabajo|7|11:30:00|5001|20|CORTE|-|10|3"),
                            QStringLiteral("Final Trabajo|7|11:30:00|5001|10|CORTE|-|0|2"),
                            QStringLiteral("Salida|7|14:00:00|-|-|-|-|-|-"),
                        }))
        << marcas().join(u'\n').toStdString() << "\n"
        << vistos.join(u'\n').toStdString();
    // No work report for the closed order.
    EXPECT_EQ(lineas(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE NumeroOrden = 5002")),
              QStringList{QStringLiteral("0")});
    // The confirmation stays in the Display after the last action, and the focus is back on
    // the Terminal for the next operator.
    EXPECT_EQ(terminal->TextoDisplay(), QStringLiteral("Marcaje registrado correctamente"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(terminal->isAncestorOf(QApplication::focusWidget()));
}
