#pragma once

#include "base/component.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class TOKTTable;
class TfZULTPRIN;

// The program's main frame: a window whose client area is an MDI area (no menu), and in it the
// Terminal form, which fills it. It is the application's main form, named "fZULTMENU".
//
// Start-up, run once on the first show (FormShow), in this order; each step that fails shows
// its warning and asks the program to end (TerminacionSolicitada), and nothing after it runs:
//   configure the frame -> general data module -> sign-on -> right to this program ->
//   EMPRESA open -> the user's company activated (the terminal's data modules created, then the
//   program's registered modules through CrearModulos) -> diagnostics, messaging, access log ->
//   the Terminal form opened, filling the frame.
// A wrong password at the sign-on is asked again, up to the number that revokes the access.
//
// Leaving: Alt+F4 and the button "Salir" of the bar under the Terminal ask, and close the frame,
// which ends the program; they work where no window manager draws a close button.
//
// The data modules are the application's components; a change of company finishes the program's
// modules (FinalizarModulos), frees every program form and data module and creates them again
// for the new company, so nobody keeps pointers to them: reach them through their accessors
// (ModuloDatos(), MDPresencia(), ...).
class TfZULTMENU : public QMainWindow, public plat::Component
{
    Q_OBJECT

public:
    explicit TfZULTMENU(plat::Component *owner);
    ~TfZULTMENU() override;

    // The frame's design caption, recorded at creation: the program's title for access rights
    // and the base of the caption.
    QString TituloForm;
    // The next activation runs the user's initial programs.
    bool ActivarProgramasIniciales = false;
    // The Terminal form has been opened.
    bool ZULTPRINCreado = false;

    // The company register of the general database.
    TOKTTable *const Empresa;
    // Leaving the program: the action (Alt+F4) and its button in the bar under the Terminal,
    // beside the label of the signed-on user and his company.
    QAction *const Salir1;
    QPushButton *const pbSalir;
    QLabel *const LabelSesion;
    QMdiArea *AreaMDI() const { return m_areaMDI; }
    // The Terminal form while it is open, else nullptr.
    TfZULTPRIN *Terminal() const;

    // The start-up (see above). True when the Terminal is open; false when the program must end
    // (the reason has been shown). Runs once: later calls answer what the first one did.
    bool FormShow();
    void FormActivate();
    void FormResize();
    // A start-up step asked the program to end.
    bool TerminacionSolicitada() const { return m_terminacion; }

    // Lets the user choose another of his companies and activates it; the Terminal is opened
    // again on the new company's data. A company he may not use gives "¡Ud. no tiene acceso a
    // esta empresa!" and the previous one stays.
    Q_INVOKABLE void CambioEmpresa1Click();
    // Lines the minimised MDI children up along the bottom of the client area.
    Q_INVOKABLE void OrganizarIconos1Click();
    // Asks "¿Desea salir de la aplicación?" (default "NO") and on "SI" closes the frame, which
    // ends the program as closing its window does.
    Q_INVOKABLE void Salir1Click();

    // How the user picks one of the companies that Filtro ("Codigo IN (...)") allows on EMPRESA:
    // the chosen code, or none when cancelled. Until one is installed, a prompt lists those
    // companies and takes a code among them.
    using BusquedaEmpresa = std::function<std::optional<int>(const QString &Filtro)>;
    static void InstalarBusquedaEmpresa(BusquedaEmpresa busqueda);

signals:
    // The Terminal form has been opened in the frame and has the focus.
    void TerminalAbierto();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void CrearModulosDatos();
    // Activates Servicios().EmpresaActual; leaves it 0 when the user may not use the company or
    // EMPRESA does not hold it (then nothing has been closed).
    enum class ResultadoActivacion { Activada, Rechazada, Inexistente };
    ResultadoActivacion ActivarEmpresa();
    void EmpresaUsuario();
    void RefrescarFormularioActivo();
    bool EjecutarInicio();
    // The sign-on, asked again after a wrong password (see the definition).
    bool IdentificarUsuario(QString &Usuario);
    void CrearSalida();
    // Shrinks and moves the frame, its window frame included, into the screen's free area.
    void LimitarAPantalla();
    void MostrarSesion();
    void AbrirTerminal();
    void Terminar(const QString &Aviso);

    QMdiArea *m_areaMDI;
    QPointer<TfZULTPRIN> m_terminal;
    bool m_inicioEjecutado = false;
    bool m_inicioCorrecto = false;
    bool m_terminacion = false;
};

// The application's title, shown by the task bar and by the main frame.
QString TituloAplicacion();

// Whether the station's configuration file asks for the on-screen keypad at the sign-on, before a
// company is active: ActivarKeyPadEnPantalla=SI in [Configuración] of DAZEVE.INI.
bool TecladoEnPantallaAlIniciar();

// The company codes of a user's "Empresas" value (one a line) as the list of an SQL "IN (...)":
// the lines that are whole numbers, trimmed and joined by ", ". Any other line (letters, signs,
// blanks inside, numbers beyond 32 bits) is left out, so the text can only ever hold digits and
// separators. Empty when no line is a company code.
QString ListaCodigosEmpresa(const QString &Empresas);
// A company code written as a whole number (blanks around it allowed), else 0.
int CodigoEmpresaDeTexto(const QString &Texto);

// Points the Terminal's follow-ups of a mark (the unit's situation, the schedule of an exit, the
// transfer of a finish) at the data modules alive when each runs. The main frame does it when it
// creates the company's modules.
void InstalarSeguimientosMarcaje();
