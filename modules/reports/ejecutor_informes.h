#pragma once

#include "definicion_informe.h"

#include "base/component.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QStatusBar;
class TfGENELPRO;
class TOKTQuery;
namespace plat {
class CheckBox;
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The runner of one stored custom report ("fGENEUINF"): it reads the report's definition from
// FILTRO, asks for the values of the variables of the SQL built from it (one label and edit per
// variable, a repeated variable asked once), checks and binds them, reads the rows and hands them
// with the report's layout settings to a listing (TfGENELPRO), previewed or printed. It stays open
// for another run; each run's rows belong to that run's listing, so a preview left open keeps
// its rows whatever the runner does next.
//
// Who may run it is checked when it opens and again before every run: everyone when the
// definition's "UsuariosAutorizados" is empty, else the users whose profile code it lists, and
// always a configurator.
//
// States: Abriendo --FormCreate true--> Preguntando (the values panel, the window open)
//         Abriendo --FormCreate false--> closed (report unavailable or user not authorised)
//         Preguntando --pbListar--> Preguntando (a listing previewed or printed, or a message)
class TfGENEUINF : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEUINF(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEUINF() override;

    // Loads the report NombreInformeSeleccionado() names (translated back to its stored name
    // under a user language) and builds the value controls. False, after its warning, when the
    // report is not available, cannot be read or the user may not run it: the caller closes the
    // window.
    bool FormCreate();
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // Runs the report with the typed values: a preview with "Visualización Previa" checked, else
    // the printer.
    void pbListarClick();
    void pbSalirClick();

    // Checks the typed values (each wrong one with its own warning, all of them checked) and
    // opens Consulta on the report's rows. Empty on success; "Error: Validación Incorrecta" after
    // wrong values; otherwise the message of the failure.
    QString EjecutarConsultaInforme(TOKTQuery &Consulta);
    bool ValidarValoresParametros();
    // Whether the signed-on user may run the report; a warning when not, and another, with its
    // reason, when his rights cannot be read (false: the report is not run).
    bool UsuarioAutorizado();

    // The stored name of a report whose name is shown in the user's language: the TXIDIOMA key
    // of a stored report whose text is Nombre; Nombre itself without a user language or when no
    // translation matches. A failed read of the stored names reaches the caller.
    static QString GetNombreInformeOriginal(const QString &Nombre);

    // The report's stored name (the caption and the listing's title) and its definition.
    QString NombreInforme;
    DefinicionInforme Definicion;
    // The SQL built from the definition for the engine in use: its variables are the prompts.
    // The SQL text stored beside the definition is never run.
    QString SentenciaSQL;
    // One label and edit per variable place, in the order of
    // DatosParametrosSentencias::GetParametrosSentenciaSQL; a repeated one is hidden and takes the
    // value of its first place.
    QList<plat::Label *> lbParametros;
    QList<plat::Edit *> edParametros;
    // The listing of the last run while it lives (a preview owns it).
    QPointer<TfGENELPRO> UltimoListado;

    plat::Panel *PanelParametros = nullptr;
    plat::Label *LBPanelParametros = nullptr;
    plat::Panel *PanelParametrosInterno = nullptr;
    plat::Label *LBSinRestricciones = nullptr;
    plat::Panel *PanelOtrasOpciones = nullptr;
    plat::CheckBox *ListarSoloTotales = nullptr;
    plat::Panel *PanelVisualizacionPrevia = nullptr;
    plat::CheckBox *VisualizacionPrevia = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbListar = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CrearControlesParametros();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void cerrarVentana();

    // For each variable place, the index of its first place (itself when it is asked).
    QList<int> m_primeraAparicion;
    bool m_traducida = false;
};

// The report the next runner window opens (the opener sets it, then creates the window).
QString &NombreInformeSeleccionado();
// Sets NombreInformeSeleccionado to Nombre and creates the runner window as a child of the main
// form's MDI area (a window of its own when there is none), shown; nullptr when the window closed
// itself at creation (report unavailable, user not authorised).
QWidget *CrearVentanaInformeUsuario(const QString &Nombre);
// The runner window created last (by the menu or the designer), while it is still open; else
// nullptr.
QWidget *UltimaVentanaInformeUsuario();
