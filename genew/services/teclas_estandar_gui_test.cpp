// The standard keyboard on a form shown on the offscreen screen, keys typed through its key
// preview: Enter as Tab, the function keys to the form's published methods, the Ctrl tools, the
// numeric pad's decimal key, the key buffer, Esc's cancel flag and F8 in administrator mode.

#include "app/composicion.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "common/rutinas_sistema.h"

#include "base/component.h"
#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/scripted_presenter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace teclas_estandar_gui_test {

// A form with the standard actions published, as the suite's forms name them.
class TeclasFormulario : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    TeclasFormulario()
    {
        SetName(QStringLiteral("fPRUEBA"));
        auto *capa = new QVBoxLayout(this);
        auto *barra = new QMenuBar(this);
        capa->setMenuBar(barra);
        QMenu *archivo = barra->addMenu(QStringLiteral("Archivo"));
        agregar = archivo->addAction(QStringLiteral("&Agregar"));
        agregar->setObjectName(QStringLiteral("Agregar"));
        salir = archivo->addAction(QStringLiteral("Salir"));
        salir->setShortcut(QKeySequence(Qt::Key_F10));
        documentacion = new QAction(QStringLiteral("Documentación"), this);
        documentacion->setObjectName(QStringLiteral("DocumentacionElectronica1"));
        for (const char *nombre : {"Edit1", "Edit2", "EditFormatoImpreso"}) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QLatin1String(nombre));
            capa->addWidget(edit);
        }
        clave = new QLineEdit(this);
        clave->setObjectName(QStringLiteral("EditClave"));
        clave->setEchoMode(QLineEdit::Password);
        capa->addWidget(clave);
        memo = new QPlainTextEdit(this);
        capa->addWidget(memo);
        auto *aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
        aceptar->setObjectName(QStringLiteral("pbAceptar"));
        capa->addWidget(aceptar);
        auto *especial = new QPushButton(QStringLiteral("Especial"), this);
        especial->setObjectName(QStringLiteral("pbBuscar_BusquedaEspecial"));
        capa->addWidget(especial);
        connect(especial, &QPushButton::clicked, this,
                [this] { llamadas.append(QStringLiteral("BusquedaEspecial")); });
        connect(salir, &QAction::triggered, this,
                [this] { llamadas.append(QStringLiteral("Salir")); });
    }

    QLineEdit *edit(const char *nombre) const
    {
        return findChild<QLineEdit *>(QLatin1String(nombre));
    }

    Q_INVOKABLE void AgregarClick() { llamadas.append(QStringLiteral("AgregarClick")); }
    Q_INVOKABLE void Eliminar1Click() { llamadas.append(QStringLiteral("Eliminar1Click")); }
    Q_INVOKABLE void Buscar1Click() { llamadas.append(QStringLiteral("Buscar1Click")); }
    Q_INVOKABLE void FiltrarRegistros1Click()
    {
        llamadas.append(QStringLiteral("FiltrarRegistros1Click"));
    }
    Q_INVOKABLE void pbCancelarClick() { llamadas.append(QStringLiteral("pbCancelarClick")); }
    Q_INVOKABLE void BuscarDatosDBEdit(QObject *Sender)
    {
        llamadas.append(QStringLiteral("BuscarDatosDBEdit ") + Sender->objectName());
    }
    Q_INVOKABLE void DocumentacionElectronica1Click(QObject *Sender)
    {
        llamadas.append(QStringLiteral("DocumentacionElectronica1Click ") + Sender->objectName());
    }

    QStringList llamadas;
    QAction *agregar = nullptr;
    QAction *salir = nullptr;
    QAction *documentacion = nullptr;
    QLineEdit *clave = nullptr;
    QPlainTextEdit *memo = nullptr;
};

// A form that publishes nothing.
class TeclasFormularioVacio : public QWidget, public plat::Component
{
public:
    TeclasFormularioVacio()
    {
        SetName(QStringLiteral("fVACIO"));
        auto *capa = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        capa->addWidget(edit);
    }
    QLineEdit *edit = nullptr;
};

void teclasMostrar(QWidget &formulario, QWidget *foco)
{
    VistaPreviaTeclas::De(formulario);
    formulario.show();
    formulario.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&formulario));
    foco->setFocus();
    ASSERT_EQ(formulario.focusWidget(), foco);
}

} // namespace teclas_estandar_gui_test

using namespace teclas_estandar_gui_test;

class TeclasEstandar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keys' tools as the framework starts, whatever an earlier test of the program
        // installed: a test that needs them installs them itself.
        HerramientasTeclas() = {};
        teclasMostrar(formulario, formulario.edit("Edit1"));
    }
    void TearDown() override
    {
        HerramientasTeclas() = herramientasGuardadas;
        FijarFormularioPrincipal(nullptr);
    }

    // Typed into the focused control, as the keyboard sends it.
    void pulsar(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(formulario.focusWidget(), tecla, mods);
    }
    void escribir(const QString &texto) { QTest::keyClicks(formulario.focusWidget(), texto); }
    QString &buffer() { return fGENEINIC().BufferFormKeyDown; }

    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    HerramientasTeclasEstandar herramientasGuardadas = HerramientasTeclas();
    TeclasFormulario formulario;
};

// Enter moves to the next control in an edit, breaks the line in a memo, and does nothing
// special when the setting is off.
TEST_F(TeclasEstandar, IntroPasaAlSiguienteControlSalvoEnMemo)
{
    escribir(QStringLiteral("abc"));
    pulsar(Qt::Key_Return);
    EXPECT_EQ(formulario.focusWidget(), formulario.edit("Edit2"));
    EXPECT_EQ(formulario.edit("Edit1")->text(), QStringLiteral("abc"));
    pulsar(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(formulario.focusWidget(), formulario.edit("EditFormatoImpreso"));

    formulario.memo->setFocus();
    escribir(QStringLiteral("uno"));
    pulsar(Qt::Key_Return);
    escribir(QStringLiteral("dos"));
    EXPECT_EQ(formulario.focusWidget(), formulario.memo);
    EXPECT_EQ(formulario.memo->toPlainText(), QStringLiteral("uno\ndos"));

    Servicios().IntroSiguienteControl = false;
    formulario.edit("Edit1")->setFocus();
    pulsar(Qt::Key_Return);
    EXPECT_EQ(formulario.focusWidget(), formulario.edit("Edit1"));
}

// The function keys call the form's published methods by name; Shift+Esc does not cancel the
// form but still stops a listing; F2 passes the active control to the form's search.
TEST_F(TeclasEstandar, TeclasDeFuncionLlamanAMetodosPublicados)
{
    const struct
    {
        Qt::Key tecla;
        const char *metodo;
    } casos[] = {{Qt::Key_F5, "AgregarClick"},        {Qt::Key_F6, "Eliminar1Click"},
                 {Qt::Key_F11, "Buscar1Click"},       {Qt::Key_F12, "FiltrarRegistros1Click"},
                 {Qt::Key_Escape, "pbCancelarClick"}, {Qt::Key_F2, "BuscarDatosDBEdit Edit1"}};
    for (const auto &caso : casos) {
        formulario.llamadas.clear();
        pulsar(caso.tecla);
        EXPECT_EQ(formulario.llamadas, QStringList{QLatin1String(caso.metodo)}) << caso.metodo;
    }
    // With a modifier the same keys call nothing (Ctrl+F5 is another action).
    formulario.llamadas.clear();
    for (Qt::Key tecla : {Qt::Key_F6, Qt::Key_F11, Qt::Key_F12})
        pulsar(tecla, Qt::ShiftModifier);
    EXPECT_TRUE(formulario.llamadas.isEmpty());

    Servicios().ListadoCancelado = false;
    pulsar(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(formulario.llamadas.isEmpty());
    EXPECT_TRUE(Servicios().ListadoCancelado);
    Servicios().ListadoCancelado = false;
    pulsar(Qt::Key_Escape);
    EXPECT_TRUE(Servicios().ListadoCancelado);

    // F10 runs the main menu's item with that shortcut.
    formulario.llamadas.clear();
    pulsar(Qt::Key_F10);
    EXPECT_EQ(formulario.llamadas, QStringList{QStringLiteral("Salir")});
    EXPECT_TRUE(guion->shown().empty());
}

// A form without the methods gets nothing for the keys, and nothing is raised or shown.
TEST_F(TeclasEstandar, FormularioSinMetodosNoHaceNada)
{
    TeclasFormularioVacio vacio;
    teclasMostrar(vacio, vacio.edit);
    bool fallo = false;
    plat::setUnhandledExceptionHandler([&](QObject *, const std::exception &) { fallo = true; });
    for (Qt::Key tecla : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F10,
                          Qt::Key_F11, Qt::Key_F12, Qt::Key_Escape}) {
        QTest::keyClick(vacio.edit, tecla);
    }
    for (Qt::Key tecla :
         {Qt::Key_A, Qt::Key_B, Qt::Key_D, Qt::Key_F5, Qt::Key_G, Qt::Key_H, Qt::Key_I, Qt::Key_L,
          Qt::Key_M, Qt::Key_P, Qt::Key_Q, Qt::Key_R, Qt::Key_S, Qt::Key_T, Qt::Key_Z}) {
        QTest::keyClick(vacio.edit, tecla, Qt::ControlModifier);
    }
    plat::setUnhandledExceptionHandler({});
    EXPECT_FALSE(fallo);
    for (const plat::ScriptedPresenter::Shown &mostrado : guion->shown())
        ADD_FAILURE() << mostrado.caption.toStdString() << ": " << mostrado.text.toStdString();
    EXPECT_EQ(vacio.focusWidget(), vacio.edit);
}

// Ctrl+M and Ctrl+L with the tools the program installs: the internal messaging program starts
// with the user (its password in its environment, never on its command line), and the font
// dialog opens on a memo's font and gives it the chosen one, or nothing when cancelled.
TEST_F(TeclasEstandar, CombinacionesCtrlConLasHerramientasDelPrograma)
{
    InstalarServicios();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString salida = carpeta.filePath(QStringLiteral("llamada.txt"));
    {
        QFile programa(carpeta.filePath(QStringLiteral("yrkowin")));
        ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
        programa.write("#!/bin/sh\nprintf '%s|' \"$@\" \"$YRKOWIN_CLAVE\" > llamada.tmp\n"
                       "mv llamada.tmp llamada.txt\n");
        programa.close();
        programa.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner);
    }
    Servicios().DirectorioPrograma = carpeta.path() + u'/';
    Servicios().UsuarioActual = QStringLiteral("ANA");
    Servicios().ClaveUsuarioActual = QStringLiteral("s3cr3t0");

    // Without the messaging switch nothing starts.
    Servicios().MensajeriaInternaActivada = false;
    pulsar(Qt::Key_M, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(salida));
    Servicios().MensajeriaInternaActivada = true;
    pulsar(Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(salida), 10000);
    QFile llamada(salida);
    ASSERT_TRUE(llamada.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(llamada.readAll()), QStringLiteral("Origen=duvurov|ANA|s3cr3t0|"));

    // Ctrl+L only on memos (and grids): nothing opens on an edit.
    int abiertos = 0;
    QString familiaOfrecida;
    QStringList botones;
    const auto elegir = [&](int tamano, int resultado) {
        guion->answerModal([&, tamano, resultado](QDialog &dialogo) {
            ++abiertos;
            if (auto *fuente = qobject_cast<QFontDialog *>(&dialogo)) {
                familiaOfrecida = fuente->currentFont().family();
                for (const QAbstractButton *boton : fuente->findChildren<QAbstractButton *>())
                    botones.append(boton->text().remove(u'&'));
                QFont f = fuente->currentFont();
                f.setPointSize(tamano);
                fuente->setCurrentFont(f);
            }
            return resultado;
        });
    };
    elegir(21, QDialog::Accepted);
    pulsar(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(abiertos, 0);
    formulario.memo->setFocus();
    pulsar(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(abiertos, 1);
    EXPECT_EQ(familiaOfrecida, formulario.memo->font().family());
    // Its captions in Spanish (Qt's translation, loaded by the program's composition).
    EXPECT_TRUE(botones.contains(QStringLiteral("Aceptar"))) << botones.join(u' ').toStdString();
    EXPECT_TRUE(botones.contains(QStringLiteral("Subrayado")));
    EXPECT_EQ(formulario.memo->font().pointSize(), 21);
    elegir(30, QDialog::Rejected);
    pulsar(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(abiertos, 2);
    EXPECT_EQ(formulario.memo->font().pointSize(), 21);
    // The font dialog was all that was shown, each time through the presenter.
    ASSERT_EQ(guion->shown().size(), 2u);
    for (const plat::ScriptedPresenter::Shown &mostrado : guion->shown()) {
        EXPECT_EQ(mostrado.kind, plat::Presenter::Kind::Modal);
        EXPECT_EQ(mostrado.caption, QStringLiteral("Fuente"));
    }
}

// The Ctrl combinations whose tools other units build reach them with the active control or
// the form: dictation and the print-format editor, whose units do not exist yet, and the
// control's initialisation and the user fields, tested with their tools replaced.
TEST_F(TeclasEstandar, CombinacionesCtrlLleganASusHerramientas)
{
    QStringList llegadas;
    HerramientasTeclasEstandar &h = HerramientasTeclas();
    h.AlternarDictado = [&](QWidget *c) {
        llegadas << QStringLiteral("Dictado ") + c->objectName();
    };
    h.InicializaCampoControl = [&](QWidget &c) {
        llegadas << QStringLiteral("Inicializa ") + c.objectName();
    };
    h.VisualizarCamposUsuarioRegistro = [&](QWidget &f) {
        llegadas << QStringLiteral("CamposUsuario ") + dynamic_cast<plat::Component &>(f).Name();
    };
    bool autorizado = false;
    h.AccesoProgramaAutorizado = [&](const QString &, const QString &programa) {
        llegadas << QStringLiteral("Derecho ") + programa;
        return autorizado;
    };
    h.EditorFormatosImpresos = [&](const QString &codigo) {
        llegadas << QStringLiteral("Impreso ") + codigo;
    };

    pulsar(Qt::Key_F7);
    pulsar(Qt::Key_I, Qt::ControlModifier);
    pulsar(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    pulsar(Qt::Key_Plus, Qt::ControlModifier); // the main keyboard's "+" is not the tool's
    EXPECT_EQ(llegadas,
              (QStringList{QStringLiteral("Dictado Edit1"), QStringLiteral("Inicializa Edit1"),
                           QStringLiteral("CamposUsuario fPRUEBA")}));

    // Ctrl+P only on the print-format list, and only with the right.
    llegadas.clear();
    pulsar(Qt::Key_P, Qt::ControlModifier);
    QLineEdit *formato = formulario.edit("EditFormatoImpreso");
    formato->setFocus();
    formato->setText(QStringLiteral("ALBARAN"));
    pulsar(Qt::Key_P, Qt::ControlModifier);
    autorizado = true;
    pulsar(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(llegadas, (QStringList{QStringLiteral("Derecho Configuración de Impresos"),
                                     QStringLiteral("Derecho Configuración de Impresos"),
                                     QStringLiteral("Impreso ALBARAN")}));

    // The form's own elements: the special search button, the electronic documents item, F3 to
    // the accept button, Ctrl+F5 switching "Agregar" and back.
    formulario.llamadas.clear();
    pulsar(Qt::Key_B, Qt::ControlModifier);
    pulsar(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(formulario.llamadas, (QStringList{QStringLiteral("BusquedaEspecial"),
                                                QStringLiteral("DocumentacionElectronica1Click "
                                                               "DocumentacionElectronica1")}));
    pulsar(Qt::Key_F3);
    EXPECT_EQ(formulario.focusWidget()->objectName(), QStringLiteral("pbAceptar"));
    pulsar(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(formulario.agregar->isChecked());
    EXPECT_EQ(formulario.agregar->text(), QStringLiteral("&Agregar con Duplicación"));
    pulsar(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_FALSE(formulario.agregar->isChecked());
    EXPECT_EQ(formulario.agregar->text(), QStringLiteral("&Agregar"));
    EXPECT_FALSE(formulario.llamadas.contains(QStringLiteral("AgregarClick")));
}

// The numeric pad's decimal key types the decimal comma unless the user turned it off; the
// main keyboard's "." is never changed.
TEST_F(TeclasEstandar, TeclaDecimalDelTecladoNumerico)
{
    QLineEdit *edit1 = formulario.edit("Edit1");
    const auto escribirNumero = [&] {
        edit1->clear();
        pulsar(Qt::Key_1, Qt::KeypadModifier);
        pulsar(Qt::Key_Period, Qt::KeypadModifier);
        pulsar(Qt::Key_5, Qt::KeypadModifier);
        pulsar(Qt::Key_Period);
        pulsar(Qt::Key_2);
        return edit1->text();
    };
    EXPECT_EQ(escribirNumero(), QStringLiteral("1,5.2"));

    // The user's setting, as the form's configuration read it.
    fGENEINIC().DesactivarPuntoPorComaDecimal = true;
    EXPECT_EQ(escribirNumero(), QStringLiteral("1.5.2"));

    // A keyboard whose pad types "," is the same key.
    fGENEINIC().DesactivarPuntoPorComaDecimal = false;
    edit1->clear();
    QTest::keyClick(edit1, Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(edit1->text(), QStringLiteral(","));
}

// The key buffer: letters in upper case, "|" for modified keys and keys outside 40-122, runs of
// "|" single, emptied past 10000 characters; the last key's code is kept.
TEST_F(TeclasEstandar, BufferDeTeclas)
{
    buffer().clear();
    escribir(QStringLiteral("hola mundo"));
    EXPECT_EQ(buffer(), QStringLiteral("HOLA|MUNDO"));
    pulsar(Qt::Key_Return);
    pulsar(Qt::Key_Space);
    pulsar(Qt::Key_A, Qt::ShiftModifier);
    escribir(QStringLiteral("x7"));
    pulsar(Qt::Key_F1);                    // 112: "p"
    pulsar(Qt::Key_3, Qt::KeypadModifier); // 99: "c"
    EXPECT_EQ(buffer(), QStringLiteral("HOLA|MUNDO|X7pc"));
    EXPECT_EQ(Servicios().UltimaTeclaPulsada, 99);
    // The last word typed is the second element from the end.
    pulsar(Qt::Key_Tab);
    const QStringList partes = buffer().split(QLatin1Char('|'));
    EXPECT_EQ(partes.at(partes.size() - 2), QStringLiteral("X7pc"));

    buffer() = QString(10000, QLatin1Char('X'));
    pulsar(Qt::Key_B);
    EXPECT_EQ(buffer().size(), 10001);
    pulsar(Qt::Key_C);
    EXPECT_EQ(buffer(), QStringLiteral("C"));
}

// What is typed into a masked entry never reaches the key buffer, whatever its masking.
TEST_F(TeclasEstandar, EditEnmascaradoNoPasaAlBuffer)
{
    for (QLineEdit::EchoMode modo :
         {QLineEdit::Password, QLineEdit::PasswordEchoOnEdit, QLineEdit::NoEcho}) {
        formulario.clave->setEchoMode(modo);
        formulario.clave->clear();
        formulario.clave->setFocus();
        buffer() = QStringLiteral("ANTES");
        escribir(QStringLiteral("secreto1"));
        pulsar(Qt::Key_Return);
        EXPECT_EQ(buffer(), QStringLiteral("ANTES")) << int(modo);
        EXPECT_EQ(formulario.clave->text(), QStringLiteral("secreto1"));
        // Enter still moved on, and the next control records again.
        EXPECT_EQ(formulario.focusWidget(), formulario.memo);
        escribir(QStringLiteral("ok"));
        EXPECT_EQ(buffer(), QStringLiteral("ANTESOK"));
    }
}

// F8 in administrator mode adds the control the main form's caption names, once, and only for
// a user who may configure the hidden controls.
TEST_F(TeclasEstandar, F8EnModoAdministradorAgregaUnaVez)
{
    QWidget principal;
    principal.setWindowTitle(QStringLiteral("fPRUEBA.Edit2 Segunda entrada"));
    FijarFormularioPrincipal(&principal);
    QStringList &lista = fGENEINIC().ListaControlesNoVisibles;
    lista = QStringList{QStringLiteral("fOTRO.Edit9")};
    bool puede = false;
    HerramientasTeclas().PuedeConfigurarControlesNoVisibles = [&] { return puede; };

    Servicios().ModoAdministradorActivado = true;
    pulsar(Qt::Key_F8);
    EXPECT_EQ(lista, QStringList{QStringLiteral("fOTRO.Edit9")});

    puede = true;
    Servicios().ModoAdministradorActivado = false;
    pulsar(Qt::Key_F8);
    EXPECT_EQ(lista.size(), 1);

    Servicios().ModoAdministradorActivado = true;
    pulsar(Qt::Key_F8);
    pulsar(Qt::Key_F8);
    EXPECT_EQ(lista, (QStringList{QStringLiteral("fOTRO.Edit9"), QStringLiteral("fPRUEBA.Edit2")}));
}

// A failure of the form's own key handler reaches the global handler with the form as sender,
// and the key goes no further.
TEST_F(TeclasEstandar, FalloDelManejadorLlegaAlGestorGlobal)
{
    QObject *remitente = nullptr;
    QString texto;
    plat::setUnhandledExceptionHandler([&](QObject *sender, const std::exception &error) {
        remitente = sender;
        texto = plat::unhandledText(error);
    });
    VistaPreviaTeclas::De(formulario).OnKeyDown = [](QWidget &, int &, Qt::KeyboardModifiers) {
        throw plat::Error(QStringLiteral("tecla rota"));
    };
    escribir(QStringLiteral("a"));
    plat::setUnhandledExceptionHandler({});
    EXPECT_EQ(remitente, &formulario);
    EXPECT_EQ(texto, QStringLiteral("tecla rota"));
    EXPECT_TRUE(formulario.edit("Edit1")->text().isEmpty());
}

#include "teclas_estandar_gui_test.moc"
