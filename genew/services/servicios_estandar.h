#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ColumnaRejilla;
class QObject;
class QProcessEnvironment;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TOKTDBGrid;

// The framework's standard services that use nothing of the services form (servicios_estandar.cpp):
// the standard form dimensions, the user's activity and the forced termination's time, the
// messaging program, the release notes, the installation diagnostics and small lookups in grids,
// page controls and trees. Those that work on the form's own state (its timer, its message hook,
// the translation, the status bar) are TfGENEINIC's.
class ServiciosEstandar
{
public:
    // The standard form dimensions: the window size taken when a size text cannot be read, the
    // standard dialog, the allowance for a status line and the height of the main form's tabs bar.
    static constexpr int kAnchoVentanaDefecto = 1280;
    static constexpr int kAltoVentanaDefecto = 720;
    static constexpr int kAnchoDialogoEstandar = 969;
    static constexpr int kAltoDialogoEstandar = 609;
    static constexpr int kMargenLineaEstado = 12;
    static constexpr int kAlturaBarraPestanas = 22;
    // Milliseconds a hint stays on screen for each character of its text.
    static constexpr int kMilisegundosHintPorCaracter = 60;

    // The user's activity: a mouse move or a key release on a configured form moves
    // InicioAplicacion to now, and nothing else.
    static void OnMouseMoveStandard(QObject *Sender);
    static void OnKeyUpStandard(QObject *Sender);
    // The minutes of inactivity after which the program ends: the whole number in
    // TiempoForzarTerminacionAplicacion; 0 (the forced termination off) when it is empty, not a
    // whole number, or not above 0.
    static int MinutosForzarTerminacion();
    // How long a hint shows: 60 ms for each character of its text.
    static int HintAppEventShowHint(const QString &HintStr);
    // Gives a form its standard size and place. The main form's client area is its MDI area's
    // viewport, else the whole main form. The first option word found decides, in this order:
    // "Design" (a form with a menu bar becomes 20 pixels shorter); "RightSide" (the right quarter
    // of the client area, full height, no size constraints); "Fit" or "FitHeight" (the work area
    // for the main form and the full-screen forms "fGENEPREV", "fGENELIMP", "fGENEVGPH",
    // "fGENECIAG" (name up to its first "_"), in the themed mode the size of
    // DimensionesVentanaPrincipal when that names one; any other form fills the client area less
    // the tabs bar and status line of the interface mode, no wider than the client area less
    // twice DesplazamientoLateral, at 0,0; "FitHeight" keeps the width); otherwise the standard
    // dialog (969 x 609, scaled with "AutoScaled", 44 lower in the modes "Tabulada" and "Auto")
    // centred on the client area. "NoSizeable" then fixes the size. Window frames are the window
    // manager's: no allowance is made for them.
    static void SetFormDimensionStd(QWidget &Form, const QString &Opciones);
    // The first column of the grid whose field name is NombreCampo (case counts), or nullptr.
    static ColumnaRejilla *GetDBGridColumn(TOKTDBGrid &DBGrid, const QString &NombreCampo);
    // Pagina becomes the current page when its tab is visible; otherwise the first page with a
    // visible tab; with no visible tab nothing changes.
    static void SetActiveTab(QTabWidget &PageControl, QWidget *Pagina);
    // The first node, in absolute (depth-first) order, whose text in column 0 is Texto (case
    // counts), or nullptr.
    static QTreeWidgetItem *GetNodoTreeView(QTreeWidget &TreeView, const QString &Texto);
    // The texts of the node's ancestors from the root down to the node, joined by "\".
    static QString DesarrolloCompletoNodo(const QTreeWidgetItem *Nodo);
    // Opens the user's personal configuration (the form "fGENECUSR", through the opener that
    // InstalarConfiguracionPersonal installs) when he may run "Configuración Personal"; nothing
    // otherwise, and nothing while no opener is installed.
    static void ConfiguracionPersonalManager();
    // The messaging program, in the program folder (Linux has no ".EXE").
    static QString ProgramaMensajeriaInterna();
    // The arguments of the messaging program: "Origen=duvurov", the user and then Parametros
    // split at blanks. The user's password is never among them: the child gets it in its
    // environment (EntornoMensajeriaInterna), where other users cannot read it.
    static QStringList ArgumentosMensajeriaInterna(const QString &Parametros);
    // This process's environment with YRKOWIN_CLAVE set to the user's password ("Indefinida"
    // when empty).
    static QProcessEnvironment EntornoMensajeriaInterna();
    // When MensajeriaInternaActivada is on and the messaging program exists, starts it detached
    // with those arguments and environment; else nothing happens. True when it was started.
    static bool AccesoMensajeriaInterna(const QString &Parametros);
    // The release notes file: "Lo Nuevo de Brelto ZQX 26 DuXA.pdf" when the running program is
    // ZQX, else "Lo Nuevo de Brelto ERP 26 DuXA.pdf", in the program folder.
    static QString ArchivoLoNuevo();
    // Opens the release notes with the desktop's default action; warns when it cannot.
    // Parametros is not read.
    static void VerLoNuevoDe(const QString &Parametros);
    // The installation diagnostics installed by InstalarDiagnostico run the groups that
    // Opciones names; true when nothing was found, and true while none is installed.
    static bool DiagnosticoInstalacionOK(const QString &Opciones);
    // The empty text: the request is not sent anywhere.
    static QString ObtenerRespuestaWebOKT(const QString &Peticion);
    // The start-up arguments for a restarted copy of the program: "U=" the user, "I=" the
    // command line's configuration file as given, "T=" the interface language. No password: the
    // restarted copy asks the user to sign on again.
    static QStringList GetParametrosEntrada();
};

// How the personal configuration form is opened (the one open already, else a new one), installed
// by the unit that builds that form; nullptr for none.
void InstalarConfiguracionPersonal(std::function<void()> abrir);

// What DiagnosticoInstalacionOK runs (the installation diagnostics, installed by their unit at
// start-up); nullptr for none, and then nothing is checked.
void InstalarDiagnostico(std::function<bool(const QString &Opciones)> diagnostico);
