// Entry point of the shop-floor terminal: the application object, the main frame, and the
// services started from the command line and DAZEVE.INI; the frame's first show signs the user
// on and opens the Terminal. A start that cannot go on has shown why and ends with a non-zero
// code.
//
// Unattended runs (the start-up benchmark, the screenshot script), read from the environment:
//   DUVUROV_CLAVE             the sign-on password for the user of "U=", so that nothing asks
//                             for it; read once and removed from the environment at once (a
//                             process's environment is readable by its own user only, a command
//                             line by everyone)
//   DUVUROV_SALIR_AL_INICIAR  once the Terminal is open and ready for a key, print the line
//                             "terminal-listo" and end
//   DUVUROV_CAPTURA           once the Terminal is open, save a picture of the screen (or of the
//                             frame where the platform has no screen to grab) in this PNG file
//                             and end
//   DUVUROV_CAPTURA_INICIO    with DUVUROV_CAPTURA: the picture is taken once the sign-on's
//                             first prompt (and the keypad beside it, when the station asks for
//                             it) is on the screen, and the program ends there
//   DUVUROV_TECLAS            before the picture, these keys are typed at the Terminal, keys
//                             separated by "," as Qt writes them ("Shift+F3" opens the monitor)
//   DUVUROV_TRAZA_VENTANAS    each window or dialog that opens is written to the standard
//                             error, with the seconds since the program started, its title and
//                             its first text: "ventana 0.41 Pregunta: Introduzca el Código de
//                             Usuario:" (what a start-up takes to reach the sign-on, measured by
//                             bench/run-to-signon; entries are never written)
#include "formulario_terminal.h"
#include "marco_principal.h"
#include "modulos_programa.h"

#include "busqueda/entradas_busqueda.h"
#include "common/claves_usuario.h"
#include "common/valores_servicios.h"
#include "inicio/inicio_aplicacion.h"
#include "modulos/modulos.h"
#include "services/adaptacion_formularios.h"
#include "services/aplicacion.h"
#include "services/marco_formularios.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace entrada_programa {

// The sign-on password handed over in the environment, for the user named by "U=".
void tomarClaveDelEntorno()
{
    QByteArray clave = qgetenv("DUVUROV_CLAVE");
    qunsetenv("DUVUROV_CLAVE");
    ValoresServicios &valores = Servicios();
    if (!clave.isEmpty() && valores.ClaveLineaComandos.isEmpty())
        valores.ClaveLineaComandos = QString::fromUtf8(clave);
    clave.fill('\0');
}

// A password written on the command line ("P=...", or the third of the positional arguments)
// is overwritten in place, so that the process's command line (ps, /proc) no longer shows it
// while the program runs; the reader of the arguments then warns that it is not used.
void ocultarClaveDeLaLineaDeComandos(int argc, char *argv[])
{
    const auto conPrefijo = [](const char *argumento) {
        return argumento[0] != '\0' && argumento[1] == '=';
    };
    bool algunoConPrefijo = false;
    for (int i = 1; i < argc; ++i)
        algunoConPrefijo = algunoConPrefijo || conPrefijo(argv[i]);
    for (int i = 1; i < argc; ++i) {
        char *valor = nullptr;
        if (algunoConPrefijo && conPrefijo(argv[i]) && (argv[i][0] == 'P' || argv[i][0] == 'p'))
            valor = argv[i] + 2;
        else if (!algunoConPrefijo && i == 3)
            valor = argv[i];
        for (; valor && *valor; ++valor)
            *valor = '*';
    }
}

void capturar(TfZULTMENU &menu, const QString &archivo)
{
    QPixmap imagen;
    if (QScreen *pantalla = menu.screen())
        imagen = pantalla->grabWindow(0);
    if (imagen.isNull())
        imagen = menu.grab();
    const bool guardada = imagen.save(archivo, "PNG");
    std::fprintf(guardada ? stdout : stderr, "%s %s\n",
                 guardada ? "captura" : "no se ha podido guardar la captura",
                 archivo.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Types one key at the focused control, as the keyboard would: a printable key carries its
// character, so that an edit takes it.
void teclear(TfZULTMENU &menu, QKeyCombination tecla)
{
    // The focused control, or the Terminal itself when no window has the focus (a screen
    // without a window manager).
    QWidget *destino = QApplication::focusWidget();
    if (!destino)
        destino = menu.Terminal();
    if (!destino)
        return;
    QString texto;
    const int codigo = int(tecla.key());
    if (codigo >= Qt::Key_Space && codigo <= Qt::Key_AsciiTilde) {
        const QChar caracter(codigo);
        texto = tecla.keyboardModifiers() & Qt::ShiftModifier ? QString(caracter.toUpper())
                                                              : QString(caracter.toLower());
    }
    QKeyEvent pulsada(QEvent::KeyPress, tecla.key(), tecla.keyboardModifiers(), texto);
    QApplication::sendEvent(destino, &pulsada);
    QKeyEvent soltada(QEvent::KeyRelease, tecla.key(), tecla.keyboardModifiers(), texto);
    QApplication::sendEvent(destino, &soltada);
}

// What an unattended run does once the Terminal is open: the keys of DUVUROV_TECLAS, one every
// 300 ms from timers (a key that opens a dialog runs the dialog's own loop, where the timers go
// on: the next keys reach the dialog), then the picture and the end of the program.
void prepararEjecucionDesatendida(TfZULTMENU &menu)
{
    const QString captura = qEnvironmentVariable("DUVUROV_CAPTURA");
    const bool salir = qEnvironmentVariableIsSet("DUVUROV_SALIR_AL_INICIAR");
    if (captura.isEmpty() && !salir)
        return;
    QObject::connect(&menu, &TfZULTMENU::TerminalAbierto, &menu, [&menu, captura, salir] {
        // Each key read on its own: a key sequence holds four keys at most.
        QList<QKeyCombination> teclas;
        for (const QString &texto : qEnvironmentVariable("DUVUROV_TECLAS").split(u',')) {
            const QKeySequence tecla(texto.trimmed(), QKeySequence::PortableText);
            if (!tecla.isEmpty())
                teclas.append(tecla[0]);
        }
        // Queued, so that the Terminal's show, layout and paint events are done first.
        const int inicio = captura.isEmpty() ? 0 : 500;
        for (qsizetype i = 0; i < teclas.size(); ++i) {
            const QKeyCombination tecla = teclas[i];
            QTimer::singleShot(inicio + 300 * int(i + 1), &menu,
                               [&menu, tecla] { teclear(menu, tecla); });
        }
        // The windows the keys opened are laid out and painted before the picture.
        const int final = inicio + (teclas.isEmpty() ? 0 : 300 * int(teclas.size()) + 700);
        QTimer::singleShot(final, &menu, [&menu, captura, salir] {
            if (!captura.isEmpty())
                capturar(menu, captura);
            if (salir) {
                std::fputs("terminal-listo\n", stdout);
                std::fflush(stdout);
            }
            // Every loop ends, a dialog's too.
            QCoreApplication::exit(0);
        });
    });
}

// The picture of the sign-on (DUVUROV_CAPTURA_INICIO): the first window that shows a value prompt
// is pictured once it and the keypad are painted; the program ends there, inside the prompt.
class CapturaInicio : public QObject
{
public:
    CapturaInicio(TfZULTMENU &Menu, QString Archivo)
        : QObject(&Menu)
        , m_menu(Menu)
        , m_archivo(std::move(Archivo))
    {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (m_pedida || evento->type() != QEvent::Show || !objeto->isWidgetType() ||
            !static_cast<QWidget *>(objeto)->isWindow() ||
            !static_cast<QWidget *>(objeto)->findChild<QLineEdit *>())
            return false;
        m_pedida = true;
        QTimer::singleShot(1000, this, [this] {
            capturar(m_menu, m_archivo);
            std::fflush(nullptr);
            // The prompt's own loop runs: nothing after the picture is wanted.
            std::_Exit(0);
        });
        return false;
    }

private:
    TfZULTMENU &m_menu;
    QString m_archivo;
    bool m_pedida = false;
};

void prepararCapturaInicio(QApplication &app, TfZULTMENU &menu)
{
    const QString captura = qEnvironmentVariable("DUVUROV_CAPTURA");
    if (!captura.isEmpty() && qEnvironmentVariableIsSet("DUVUROV_CAPTURA_INICIO"))
        app.installEventFilter(new CapturaInicio(menu, captura));
}

// Writes each window and dialog that opens to the standard error (DUVUROV_TRAZA_VENTANAS).
class TrazaVentanas : public QObject
{
public:
    explicit TrazaVentanas(QObject *parent)
        : QObject(parent)
    {
        m_reloj.start();
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Show || !objeto->isWidgetType())
            return false;
        auto *ventana = static_cast<QWidget *>(objeto);
        if (!ventana->isWindow())
            return false;
        // The first text it shows: a dialog's message or question.
        QString texto;
        for (const QLabel *etiqueta : ventana->findChildren<QLabel *>()) {
            if (!etiqueta->text().isEmpty()) {
                texto = etiqueta->text().simplified().left(80);
                break;
            }
        }
        std::fprintf(stderr, "ventana %.2f %s: %s\n", double(m_reloj.elapsed()) / 1000.0,
                     ventana->windowTitle().toLocal8Bit().constData(),
                     texto.toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    }

private:
    QElapsedTimer m_reloj;
};

void prepararTrazaVentanas(QApplication &app)
{
    if (qEnvironmentVariableIsSet("DUVUROV_TRAZA_VENTANAS"))
        app.installEventFilter(new TrazaVentanas(&app));
}

} // namespace entrada_programa

int main(int argc, char *argv[])
{
    entrada_programa::ocultarClaveDeLaLineaDeComandos(argc, argv);
    AplicacionPrograma app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("duvurov"));
    QApplication::setApplicationDisplayName(TituloAplicacion());
    entrada_programa::prepararTrazaVentanas(app);

    auto *menu = new TfZULTMENU(&plat::Component::Application());
    int result = 1;
    if (IniciarServiciosAplicacion(QCoreApplication::arguments().mid(1))) {
        // The frame's change of company picks among the user's companies in the general search.
        TfZULTMENU::InstalarBusquedaEmpresa(BuscarEmpresa);
        // The modules the frame creates once a company is active.
        RegistrarModulosPrograma();
        entrada_programa::tomarClaveDelEntorno();
        entrada_programa::prepararEjecucionDesatendida(*menu);
        entrada_programa::prepararCapturaInicio(app, *menu);
        menu->show();
        result = app.exec();
        if (menu->TerminacionSolicitada())
            result = 1;
    }
    // The frame takes the Terminal with it; the data modules go before the services form and the
    // session, whose connections they use: the modules' own first, the last created first, then
    // the terminal's and the general one.
    delete menu;
    FinalizarModulos();
    if (MarcoInstalado())
        AdaptacionFormularios::CierraFormsAplicacion();
    BorrarClave(Servicios().ClaveLineaComandos);
    BorrarClave(Servicios().ClaveUsuarioActual);
    FinalizarServiciosAplicacion();
    plat::Component::Application().DestroyComponents();
    return result;
}
