// The message box as the program shows it: messages raised through the services form's message
// routine, with the presenter the program's composition installs, answered by real keys and
// clicks on the open box; the on-screen keypad typing into a prompt while the box is modal; Qt's
// own buttons in Spanish.

#include "dialogs/mensaje_general.h"

#include "app/composicion.h"
#include "app/traducciones_qt.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "dialogs/teclado_pantalla.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "testing/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace mensaje_general_gui_test {

// Waits (running the event loop) until Condicion holds or two seconds pass.
bool esperar(const std::function<bool()> &Condicion)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!Condicion() && reloj.elapsed() < 2000)
        QTest::qWait(10);
    return Condicion();
}

// What a script saw of the box while it was open.
struct Visto
{
    bool abierta = false;
    QString titulo;
    QString texto;
    QString respuesta;
    QString seleccion;
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    QStringList botones; // the visible buttons, by name
    QString imagen;      // the visible image, by name
    QString foco;        // the focused control, by name
};

class MensajeGeneralGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's composition installs the message box's presenter.
        InstalarServicios();
        KeyPadEnPantalla() = QStringLiteral("NO");
    }
    void TearDown() override
    {
        DesactivarKeyPad();
        KeyPadEnPantalla() = QStringLiteral("NO");
        FijarFormularioPrincipal(nullptr);
    }

    // Once the box is open and modal, records what it shows and runs Accion on it. Should the
    // action leave it open, the box is closed after two seconds and the test fails.
    void alAbrirse(std::function<void(TfGENEMENS &)> Accion)
    {
        QTimer::singleShot(0, [this, Accion] {
            auto *caja = qobject_cast<TfGENEMENS *>(QApplication::activeModalWidget());
            if (!caja) {
                ASSERT_TRUE(esperar(
                    [] { return qobject_cast<TfGENEMENS *>(QApplication::activeModalWidget()); }));
                caja = qobject_cast<TfGENEMENS *>(QApplication::activeModalWidget());
            }
            visto.abierta = caja->isVisible();
            visto.titulo = caja->windowTitle();
            visto.texto = caja->TextoMensaje->text();
            visto.respuesta = caja->EditRespuesta->text();
            visto.seleccion = caja->EditRespuesta->selectedText();
            visto.eco = caja->EditRespuesta->echoMode();
            for (QPushButton *b : {caja->pbSI, caja->pbAceptar, caja->pbNO}) {
                if (b->isVisible())
                    visto.botones << b->objectName();
            }
            for (QLabel *i : {caja->ImagenInformacion, caja->ImagenExclamacion,
                              caja->ImagenInterrogacion, caja->ImagenError}) {
                if (i->isVisible())
                    visto.imagen = i->objectName();
            }
            if (QWidget *foco = caja->focusWidget())
                visto.foco = foco->objectName();
            QPointer<TfGENEMENS> abierta(caja);
            Accion(*caja);
            QTimer::singleShot(2000, [abierta] {
                if (abierta && abierta->isVisible()) {
                    ADD_FAILURE() << "la caja sigue abierta";
                    abierta->done(TfGENEMENS::Cancelado);
                }
            });
        });
    }

    // A key typed at the box's focused control, as the keyboard types it.
    static void teclear(TfGENEMENS &Caja, Qt::Key Tecla)
    {
        QWidget *destino = Caja.focusWidget() ? Caja.focusWidget() : &Caja;
        QTest::keyClick(destino, Tecla);
    }

    QString mensaje(const QString &Tipo, const QString &Texto, QString Respuesta,
                    const QString &ValorDefecto)
    {
        fGENEINIC().Mensaje(Tipo, Texto, Respuesta, ValorDefecto);
        return Respuesta;
    }

    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    Visto visto;
};

} // namespace mensaje_general_gui_test

using namespace mensaje_general_gui_test;

TEST_F(MensajeGeneralGui, CadaTipoMuestraSuTituloImagenYBotones)
{
    struct Caso
    {
        const char *tipo;
        const char *titulo;
        const char *imagen;
        QStringList botones;
    };
    const Caso casos[] = {
        {"I", "Información", "ImagenInformacion", {QStringLiteral("pbAceptar")}},
        {"A", "Advertencia", "ImagenExclamacion", {QStringLiteral("pbAceptar")}},
        {"C", "Confirmar", "ImagenInterrogacion", {QStringLiteral("pbSI"), QStringLiteral("pbNO")}},
        {"P", "Pregunta", "ImagenInterrogacion", {QStringLiteral("pbAceptar")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.tipo);
        visto = {};
        alAbrirse([](TfGENEMENS &caja) { teclear(caja, Qt::Key_Escape); });
        mensaje(QString::fromLatin1(caso.tipo), QStringLiteral("Texto de prueba"), QString(),
                QStringLiteral("NO"));
        EXPECT_TRUE(visto.abierta);
        EXPECT_EQ(visto.titulo, QString::fromUtf8(caso.titulo));
        EXPECT_EQ(visto.texto, QStringLiteral("Texto de prueba"));
        EXPECT_EQ(visto.imagen, QString::fromLatin1(caso.imagen));
        EXPECT_EQ(visto.botones, caso.botones);
    }
    // The error's box, then the program is asked to end.
    alAbrirse([](TfGENEMENS &caja) { teclear(caja, Qt::Key_Return); });
    visto = {};
    mensaje(QStringLiteral("E"), QStringLiteral("Fallo"), QString(), QStringLiteral("NO"));
    // The queued request to end finds no event loop running here and ends nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(visto.abierta);
    EXPECT_EQ(visto.imagen, QStringLiteral("ImagenError"));
    EXPECT_TRUE(fGENEINIC().TerminacionSolicitada());
}

// Each answer of a question by the key or the click a user gives it.
TEST_F(MensajeGeneralGui, LaPreguntaSeContestaConTeclasYClics)
{
    struct Caso
    {
        const char *defecto;
        std::function<void(TfGENEMENS &)> accion;
        const char *respuesta;
        const char *foco;
    };
    const Caso casos[] = {
        {"SI", [](TfGENEMENS &c) { teclear(c, Qt::Key_Return); }, "SI", "pbSI"},
        {"NO", [](TfGENEMENS &c) { teclear(c, Qt::Key_Return); }, "NO", "pbNO"},
        {"NO", [](TfGENEMENS &c) { teclear(c, Qt::Key_S); }, "SI", "pbNO"},
        {"SI", [](TfGENEMENS &c) { teclear(c, Qt::Key_N); }, "NO", "pbSI"},
        {"SI", [](TfGENEMENS &c) { teclear(c, Qt::Key_Escape); }, "NO", "pbSI"},
        {"SI", [](TfGENEMENS &c) { teclear(c, Qt::Key_Space); }, "SI", "pbSI"},
        {"NO", [](TfGENEMENS &c) { QTest::mouseClick(c.pbSI, Qt::LeftButton); }, "SI", "pbNO"},
        {"SI", [](TfGENEMENS &c) { QTest::mouseClick(c.pbNO, Qt::LeftButton); }, "NO", "pbSI"},
        // Tab moves to the other button; Enter runs the focused one.
        {"NO",
         [](TfGENEMENS &c) {
             QTest::keyClick(c.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
             teclear(c, Qt::Key_Return);
         },
         "SI", "pbNO"},
    };
    int i = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(i++);
        visto = {};
        alAbrirse(caso.accion);
        // The starting answer is the opposite of the expected one: only the key can change it.
        const QString respuesta = mensaje(QStringLiteral("C"), QStringLiteral("¿Continuar?"),
                                          QString::fromLatin1(caso.respuesta) == QLatin1String("SI")
                                              ? QStringLiteral("NO")
                                              : QStringLiteral("SI"),
                                          QString::fromLatin1(caso.defecto));
        EXPECT_TRUE(visto.abierta);
        EXPECT_EQ(visto.foco, QString::fromLatin1(caso.foco));
        EXPECT_EQ(respuesta, QString::fromLatin1(caso.respuesta));
    }
}

TEST_F(MensajeGeneralGui, ElValorSeEscribeYSeAceptaOCancela)
{
    // The starting answer is selected: what is typed replaces it; after End it is kept.
    alAbrirse([](TfGENEMENS &c) {
        QTest::keyClicks(c.EditRespuesta, QStringLiteral("45"));
        teclear(c, Qt::Key_Return);
    });
    EXPECT_EQ(
        mensaje(QStringLiteral("P"), QStringLiteral("Cantidad:"), QStringLiteral("12"), QString()),
        QStringLiteral("45"));
    EXPECT_EQ(visto.respuesta, QStringLiteral("12"));
    EXPECT_EQ(visto.seleccion, QStringLiteral("12"));
    visto = {};
    alAbrirse([](TfGENEMENS &c) {
        teclear(c, Qt::Key_End);
        QTest::keyClicks(c.EditRespuesta, QStringLiteral("45"));
        teclear(c, Qt::Key_Return);
    });
    EXPECT_EQ(
        mensaje(QStringLiteral("P"), QStringLiteral("Cantidad:"), QStringLiteral("12"), QString()),
        QStringLiteral("1245"));
    EXPECT_EQ(visto.foco, QStringLiteral("EditRespuesta"));

    visto = {};
    alAbrirse([](TfGENEMENS &c) {
        QTest::keyClicks(c.EditRespuesta, QStringLiteral("9"));
        QTest::mouseClick(c.pbAceptar, Qt::LeftButton);
    });
    EXPECT_EQ(mensaje(QStringLiteral("P"), QStringLiteral("Cantidad:"), QString(), QString()),
              QStringLiteral("9"));

    // Esc cancels: the answer is empty, whatever was typed.
    visto = {};
    alAbrirse([](TfGENEMENS &c) {
        QTest::keyClicks(c.EditRespuesta, QStringLiteral("7"));
        teclear(c, Qt::Key_Escape);
    });
    EXPECT_EQ(
        mensaje(QStringLiteral("P"), QStringLiteral("Cantidad:"), QStringLiteral("12"), QString()),
        QString());
    EXPECT_TRUE(visto.abierta);
}

TEST_F(MensajeGeneralGui, LaClaveSePideVaciaYOculta)
{
    alAbrirse([](TfGENEMENS &c) {
        QTest::keyClicks(c.EditRespuesta, QStringLiteral("s3creta"));
        teclear(c, Qt::Key_Return);
    });
    EXPECT_EQ(mensaje(QStringLiteral("P"), QStringLiteral("Clave:"), QStringLiteral("Password"),
                      QString()),
              QStringLiteral("s3creta"));
    EXPECT_TRUE(visto.abierta);
    EXPECT_TRUE(visto.respuesta.isEmpty());
    EXPECT_EQ(visto.eco, QLineEdit::Password);

    // The next prompt shows what is typed again.
    visto = {};
    alAbrirse([](TfGENEMENS &c) { teclear(c, Qt::Key_Return); });
    EXPECT_EQ(
        mensaje(QStringLiteral("P"), QStringLiteral("Nombre:"), QStringLiteral("Ana"), QString()),
        QStringLiteral("Ana"));
    EXPECT_EQ(visto.eco, QLineEdit::Normal);
}

TEST_F(MensajeGeneralGui, LasMarcasDeSeleccionSeleccionanLaPalabra)
{
    alAbrirse([](TfGENEMENS &c) {
        // What is typed replaces the selected word.
        QTest::keyClicks(c.EditRespuesta, QStringLiteral("X"));
        teclear(c, Qt::Key_Return);
    });
    EXPECT_EQ(mensaje(QStringLiteral("P"), QStringLiteral("Nombre:"),
                      QStringLiteral("uno :SelStart:dos:SelEnd: tres"), QString()),
              QStringLiteral("uno X tres"));
    EXPECT_EQ(visto.respuesta, QStringLiteral("uno dos tres"));
    EXPECT_EQ(visto.seleccion, QStringLiteral("dos"));
}

// A message raised while the box is open (a timer's) is not shown over it.
TEST_F(MensajeGeneralGui, UnMensajeConLaCajaAbiertaNoSeMuestra)
{
    QString respuestaAnidada = QStringLiteral("SI");
    QString textoDurante;
    alAbrirse([&](TfGENEMENS &c) {
        fGENEINIC().Mensaje(QStringLiteral("C"), QStringLiteral("Otra pregunta"), respuestaAnidada,
                            QStringLiteral("SI"));
        textoDurante = c.TextoMensaje->text();
        teclear(c, Qt::Key_Return);
    });
    mensaje(QStringLiteral("I"), QStringLiteral("Primero"), QString(), QStringLiteral("NO"));
    EXPECT_TRUE(visto.abierta);
    EXPECT_EQ(textoDurante, QStringLiteral("Primero"));
    EXPECT_EQ(respuestaAnidada, QStringLiteral("NO"));
}

// A test's scripted presenter answers instead of the box while it is installed.
TEST_F(MensajeGeneralGui, ElPresentadorDeUnaPruebaSustituyeALaCaja)
{
    {
        plat::ScopedScriptedPresenter guion;
        guion->answerQuestion(true);
        EXPECT_EQ(mensaje(QStringLiteral("C"), QStringLiteral("¿Seguir?"), QString(),
                          QStringLiteral("NO")),
                  QStringLiteral("SI"));
        EXPECT_EQ(guion->texts(), QStringList{QStringLiteral("¿Seguir?")});
        EXPECT_EQ(fGENEMENSCreado() && fGENEMENSCreado()->isVisible(), false);
    }
    alAbrirse([](TfGENEMENS &c) { teclear(c, Qt::Key_S); });
    EXPECT_EQ(
        mensaje(QStringLiteral("C"), QStringLiteral("¿Seguir?"), QString(), QStringLiteral("NO")),
        QStringLiteral("SI"));
    EXPECT_TRUE(visto.abierta);
}

// The keypad opens beside a prompt, clear of it, and its keys type into the answer while the
// box is modal; its "Intro" accepts the answer and the keypad goes with the box.
TEST_F(MensajeGeneralGui, ElTecladoEscribeEnLaPreguntaModal)
{
    KeyPadEnPantalla() = QStringLiteral("SI");
    QRect caja;
    QRect teclado;
    QString escrito;
    alAbrirse([&](TfGENEMENS &c) {
        ASSERT_TRUE(esperar([] { return fGENEKPAD() && fGENEKPAD()->isVisible(); }));
        caja = c.frameGeometry();
        teclado = fGENEKPAD()->frameGeometry();
        for (const char *tecla : {"1", "2", ",", "5", "Supr", "7"})
            testsupport::tap(fGENEKPAD()->Tecla(QString::fromLatin1(tecla)));
        escrito = c.EditRespuesta->text();
        testsupport::tap(fGENEKPAD()->Tecla(QStringLiteral("Intro")));
    });
    const QString respuesta =
        mensaje(QStringLiteral("P"), QStringLiteral("Cantidad:"), QString(), QString());
    EXPECT_TRUE(visto.abierta);
    EXPECT_EQ(escrito, QStringLiteral("12,7"));
    EXPECT_EQ(respuesta, QStringLiteral("12,7"));
    // Beside the box, 4 pixels away (a platform may settle a moved frame a little later).
    EXPECT_FALSE(caja.intersects(teclado));
    EXPECT_GT(teclado.left(), caja.right());
    EXPECT_LE(teclado.left(), caja.right() + 1 + 8);
    EXPECT_LT(qAbs(teclado.center().y() - caja.center().y()), 8);
    EXPECT_TRUE(!fGENEKPAD() || !fGENEKPAD()->isVisible());
}

// A keypad shown over a form serves the prompt, then goes back to that form.
TEST_F(MensajeGeneralGui, ElTecladoVuelveAlFormularioTrasLaPregunta)
{
    KeyPadEnPantalla() = QStringLiteral("SI");
    plat::Form formulario;
    auto *edit = new plat::Edit(&formulario, &formulario, QStringLiteral("Edit1"));
    formulario.resize(400, 200);
    formulario.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&formulario));
    ActivarKeyPad(formulario, QString());
    TimerKeyPadTimer();
    ASSERT_EQ(FormularioKeyPadActual(), &formulario);

    QWidget *durante = nullptr;
    alAbrirse([&](TfGENEMENS &c) {
        ASSERT_TRUE(esperar([&c] { return FormularioKeyPadActual() == &c; }));
        durante = FormularioKeyPadActual();
        testsupport::tap(fGENEKPAD()->Tecla(QStringLiteral("3")));
        testsupport::tap(fGENEKPAD()->Tecla(QStringLiteral("Intro")));
    });
    EXPECT_EQ(mensaje(QStringLiteral("P"), QStringLiteral("Cantidad:"), QString(), QString()),
              QStringLiteral("3"));
    EXPECT_TRUE(visto.abierta);
    EXPECT_NE(durante, nullptr);
    EXPECT_TRUE(esperar([&formulario] { return FormularioKeyPadActual() == &formulario; }));
    // It types into the form's edit again.
    edit->setFocus();
    formulario.activateWindow();
    testsupport::tap(fGENEKPAD()->Tecla(QStringLiteral("7")));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

// Qt's standard buttons and dialogs read in Spanish once the composition loaded Qt's
// translation.
TEST_F(MensajeGeneralGui, LosBotonesEstandarDeQtEstanEnCastellano)
{
    if (!QFile::exists(QDir(CarpetaTraduccionesQt()).filePath(QStringLiteral("qtbase_es.qm"))))
        GTEST_SKIP() << "falta qtbase_es.qm (paquete qt6-translations-l10n)";
    ASSERT_TRUE(InstalarTraduccionesQt());
    QDialogButtonBox caja(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                          QDialogButtonBox::No);
    const auto texto = [&caja](QDialogButtonBox::StandardButton b) {
        return caja.button(b)->text().remove(u'&');
    };
    EXPECT_EQ(texto(QDialogButtonBox::Ok), QStringLiteral("Aceptar"));
    EXPECT_EQ(texto(QDialogButtonBox::Cancel), QStringLiteral("Cancelar"));
    EXPECT_EQ(texto(QDialogButtonBox::Yes), QStringLiteral("Sí"));
    EXPECT_EQ(texto(QDialogButtonBox::No), QStringLiteral("No"));

    // The font dialog speaks Spanish too: none of its captions is left in English.
    QFontDialog fuente;
    fuente.setOption(QFontDialog::DontUseNativeDialog);
    QStringList textos;
    for (const QLabel *l : fuente.findChildren<QLabel *>())
        textos << l->text().remove(u'&');
    for (const QAbstractButton *b : fuente.findChildren<QAbstractButton *>())
        textos << b->text().remove(u'&');
    for (const QGroupBox *g : fuente.findChildren<QGroupBox *>())
        textos << g->title().remove(u'&');
    for (const char *ingles : {"Font", "Font style", "Size", "Effects", "Strikeout", "Underline",
                               "Sample", "Writing System", "OK", "Cancel"}) {
        EXPECT_FALSE(textos.contains(QString::fromLatin1(ingles))) << ingles;
    }
    EXPECT_TRUE(textos.contains(QStringLiteral("Aceptar")));
}

// Pictures of the box as an operator sees it on a 1280x720 screen (an information, a question
// and a prompt with the keypad beside it), written to DUVUROV_CAPTURAS (the temporary folder
// when unset). Run by hand, with a screen of that size:
//   QT_QPA_PLATFORM=offscreen:configfile=pantalla.json genew_mensaje_general_gui_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Capturas'
// where pantalla.json is {"screens": [{"name": "1280x720", "x": 0, "y": 0, "width": 1280,
// "height": 720, "logicalDpi": 96}]}.
TEST_F(MensajeGeneralGui, DISABLED_Capturas)
{
    QString carpeta = qEnvironmentVariable("DUVUROV_CAPTURAS");
    if (carpeta.isEmpty())
        carpeta = QDir::tempPath();
    QMainWindow principal;
    principal.setWindowTitle(QStringLiteral("Terminal de planta"));
    auto *fondo = new QLabel(QStringLiteral("Terminal"), &principal);
    fondo->setAlignment(Qt::AlignCenter);
    fondo->setStyleSheet(QStringLiteral("background: #d8dee9; color: #4c566a; font-size: 48pt;"));
    principal.setCentralWidget(fondo);
    principal.setGeometry(0, 0, 1280, 720);
    principal.show();
    FijarFormularioPrincipal(&principal);

    // The windows drawn where they stand on the screen, each under a plain title bar.
    const auto capturar = [&principal, &carpeta](const QString &archivo) {
        QImage imagen(1280, 720, QImage::Format_RGB32);
        QPainter pintor(&imagen);
        pintor.drawPixmap(0, 0, principal.grab());
        QList<QWidget *> ventanas;
        if (QWidget *caja = QApplication::activeModalWidget())
            ventanas << caja;
        if (fGENEKPAD() && fGENEKPAD()->isVisible())
            ventanas << fGENEKPAD();
        for (QWidget *w : ventanas) {
            const QRect titulo(w->x(), w->y() - 28, w->width(), 28);
            pintor.fillRect(titulo, QColor(0x3b, 0x42, 0x52));
            pintor.setPen(Qt::white);
            QFont letra = pintor.font();
            letra.setPointSize(11);
            letra.setBold(true);
            pintor.setFont(letra);
            pintor.drawText(titulo.adjusted(10, 0, 0, 0), Qt::AlignVCenter, w->windowTitle());
            pintor.drawPixmap(w->pos(), w->grab());
            pintor.setPen(QColor(0x3b, 0x42, 0x52));
            pintor.drawRect(QRect(titulo.topLeft(), w->geometry().bottomRight()));
        }
        pintor.end();
        EXPECT_TRUE(imagen.save(QDir(carpeta).filePath(archivo), "PNG")) << archivo.toStdString();
    };

    alAbrirse([&](TfGENEMENS &c) {
        capturar(QStringLiteral("mensaje-informacion.png"));
        teclear(c, Qt::Key_Return);
    });
    mensaje(QStringLiteral("I"), QStringLiteral("Marcaje registrado correctamente"), QString(),
            QStringLiteral("NO"));
    alAbrirse([&](TfGENEMENS &c) {
        capturar(QStringLiteral("mensaje-pregunta.png"));
        teclear(c, Qt::Key_Escape);
    });
    mensaje(QStringLiteral("C"), QStringLiteral("¿Desea finalizar la orden de fabricación 4711?"),
            QString(), QStringLiteral("SI"));
    KeyPadEnPantalla() = QStringLiteral("SI");
    alAbrirse([&](TfGENEMENS &c) {
        ASSERT_TRUE(esperar([] { return fGENEKPAD() && fGENEKPAD()->isVisible(); }));
        for (const char *tecla : {"1", "2", ",", "5"})
            testsupport::tap(fGENEKPAD()->Tecla(QString::fromLatin1(tecla)));
        capturar(QStringLiteral("mensaje-valor-teclado.png"));
        teclear(c, Qt::Key_Escape);
    });
    mensaje(QStringLiteral("P"), QStringLiteral("Introduzca la cantidad fabricada:"), QString(),
            QString());
}
