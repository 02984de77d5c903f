#pragma once

#include "base/datetime.h"
#include "forms/form.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

class FalloBaseDatosTerminal;
class QLabel;
class QLineEdit;
class QTimer;
class TOKTQuery;
class TOKTTable;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// What the registration of a mark asks of the data modules: the situation of an order's unit
// for the summary, and what a mark sets going once its row is written (the schedule of an exit,
// the transfer of a finish into work reports). The data modules install them; until then each
// does nothing. A follow-up that fails is reported on its own: the mark stays written once.
struct SeguimientosMarcaje
{
    // The unit's situation: element 2 the quantity made, element 3 the defective quantity.
    std::function<QVariantList(const QString &NumeroOrden, const QString &Unidad)>
        SituacionUnidadINT;
    // The schedule of the exit mark Numero.
    std::function<void(int Numero)> ReasignarHorarios;
    // The transfer of the marks from NumeroInicio to NumeroFinal, with "FactorTiempo=..." or
    // "Tiempo=...".
    std::function<void(int NumeroInicio, int NumeroFinal, const QString &Parametros)>
        TraspasarMarcajeAFabricacion;
};
SeguimientosMarcaje &Seguimientos();

// The Terminal form: where operators identify themselves and record their marks. It fills the
// main frame: a Display line (clock and messages) on top, an information line at the bottom,
// and one large button per action, each beside its function-key button.
//
// Entry state: the texts the actions fill step by step (empty means no value), cleared by
// InicializarDatosMarcaje after each action. Files: formulario_terminal.cpp (the form, keys,
// clock, shared routines and look-ups), formulario_terminal_marcaje.cpp (RegistrarMarcaje, the
// append of the row and the confirmation), formulario_terminal_conexion.cpp (the actions'
// database failures and the Display while the database does not answer).
//
// The database's availability, as the Display shows it (EstadoConexion tells the changes):
//
//   available ──a statement finds the server gone──▶ unavailable: the Display says
//       ▲                                             "Sin conexión con la base de datos" (red)
//       │                                             whenever no action's message is kept, and
//       │                                             every kSegundosComprobacion on the clock a
//       │                                             tick of Timer1 asks EstadoConexion::
//       │                                             Comprobar(), never during an action, a
//       │                                             dialog, a menu or a transaction
//       │                                                  │ the check (or an action's own
//       │                                                  ▼ statement) opens it again
//       └──after kSegundosAvisoRestablecida──── restored: "Conexión con la base de datos
//                                               restablecida" (aqua), then the clock
//
// A look-up or write that the database does not serve throws FalloBaseDatosTerminal (never
// "not found"); EjecutarAccion, which runs every action, ends the action with its one message.
class TfZULTPRIN : public plat::Form
{
    Q_OBJECT

public:
    explicit TfZULTPRIN(plat::Component *owner);
    ~TfZULTPRIN() override;

    static TfZULTPRIN *Instancia() { return s_instancia; }

    // --- Entry state -----------------------------------------------------------------------------
    QString CodigoOperario;
    QString CodigoProceso;
    QString CodigoIncidencia;
    QString NumeroOrden;
    QString UnidadInterna;
    QString NumeroOrdenUnidad;
    QString PiezasBuenas;
    QString PiezasDefectuosas;
    QString TiempoInvertido;
    QString FactorTiempo = QStringLiteral("1");
    QString GradoAvance;
    int NumeroMarcajeInicio = 0;
    plat::DateTime FechaManual = plat::DateTime(-1);
    plat::DateTime HoraManual = plat::DateTime(-1);

    // The capture parameters read at creation.
    bool SolicitarConformidad = false;
    bool SolicitarGradoAvance = false;
    bool SolicitarCodigoProceso = false;
    bool SolicitarPDefectuosas = false;
    bool CentroProcesoDesdeLista = false;
    QString FiltroCentroProceso;

    // The confirmation dialog's labels and edits while it is shown.
    static constexpr int kLineasConformidad = 21;
    std::array<QLabel *, kLineasConformidad> LBDatos{};
    std::array<QLineEdit *, kLineasConformidad> EditDatos{};

    // --- Components ------------------------------------------------------------------------------
    plat::Panel *Display = nullptr;
    plat::Panel *PanelInformacion = nullptr;
    plat::Panel *PanelIzquierdo = nullptr;
    plat::Panel *PanelPresencia = nullptr;
    plat::Panel *PanelCalidad = nullptr;
    plat::Panel *PanelDerecho = nullptr;
    QTimer *Timer1 = nullptr;
    TOKTTable *Marcaje = nullptr;
    TOKTQuery *Operario = nullptr;
    TOKTQuery *Proceso = nullptr;
    TOKTQuery *Orden = nullptr;
    TOKTQuery *UdadINT = nullptr;
    TOKTTable *Parapres = nullptr;
    // The function-key button of each action ("F1", ..., "SF6") and the action's own button.
    plat::SpeedButton *BotonTecla(const QString &Tecla) const;
    plat::SpeedButton *BotonAccion(const QString &Tecla) const;

    // --- Handlers --------------------------------------------------------------------------------
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    void Timer1Timer();
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // The actions. In this unit each identifies the operator and registers the mark of its kind;
    // the actions that need more (orders, stops, pieces) replace them through Acciones.
    void pb_EntradaClick();
    void pb_SalidaClick();
    void pb_IncidenciaClick();
    void pb_InicioTrabajoClick();
    void pb_FinalTrabajoClick();
    void pb_InicioParadaClick();
    void pb_FinalParadaClick();
    void pb_EmitirDocumentoOTClick();
    void pb_ConsultaPartesOTClick();
    void pb_MonitorizacionClick();
    void pb_IntroducirParteClick();
    // A replacement for an action, by its key ("F1", ..., "SF6"); empty: the built-in one.
    std::function<void(TfZULTPRIN &)> &Accion(const QString &Tecla);
    // Runs Accion as an action of the Terminal (the keys' handlers and the installed actions
    // run through it; it may nest). A database failure (FalloBaseDatosTerminal, or the SQL
    // layer's own) ends it with its one message and a clean entry state; a silent abort ends it
    // with the entry state cleaned. While it runs the timer checks no connection.
    void EjecutarAccion(const std::function<void()> &Accion);
    bool AccionEnCurso() const { return m_accionesEnCurso > 0; }
    // Shows a database failure the way the Terminal shows an outcome: the Display in red and one
    // message box. Within an action only its first failure opens a box; a later one (after a
    // follow-up's) is left to the Display.
    void MostrarFalloBaseDatos(const FalloBaseDatosTerminal &Fallo);

    // --- The database's availability (formulario_terminal_conexion.cpp) --------------------------
    // Whether the station's connections answer, as EstadoConexion last found.
    bool ConexionDisponible() const;
    // Timer1's tick for the connection: while it is down, asks EstadoConexion::Comprobar() once
    // every kSegundosComprobacion on the clock seam (not during an action, a modal dialog, a
    // popup, a transaction of the company connection or another check); ends the notice of a
    // connection back after kSegundosAvisoRestablecida.
    void ComprobarConexion();
    static constexpr int kSegundosComprobacion = 5;
    static constexpr int kSegundosAvisoRestablecida = 5;
    // The checks made by ComprobarConexion since the form was created.
    int ComprobacionesConexion() const { return m_comprobaciones; }
    static QString TextoSinConexion()
    {
        return QStringLiteral("Sin conexión con la base de datos");
    }
    static QString TextoConexionRestablecida()
    {
        return QStringLiteral("Conexión con la base de datos restablecida");
    }

    // --- Shared routines -------------------------------------------------------------------------
    // When no control has the focus and no dialog or menu is open, the focus back on the
    // Terminal: on Preferido when given, else on the control that had it last, else on F1's
    // button. Every action ends with it, and a focus that falls nowhere after a dialog closes
    // comes back through it; a control that has the focus (also in the monitor) keeps it.
    void RecuperarFoco(QWidget *Preferido);
    bool PedirOperario();
    // Shows Mensaje in the Display in the colour of its kind ("Informacion" aqua, "Error" red)
    // and keeps it there, with the clock beside it, until the next action starts
    // (BorrarMensajeDisplay): a confirmation is still readable when the operator looks up.
    void MostrarMensajeDisplay(const QString &Tipo, const QString &Mensaje);
    // The clock again in the whole Display, in its colour (red while the manual date and time
    // is on); the message kept there, if any, is gone.
    void BorrarMensajeDisplay();
    void MostrarInformacion(const QString &Texto);
    QString TextoDisplay() const;
    // The clock beside a kept message; empty while the Display shows the clock itself.
    QString TextoRelojDisplay() const;
    QString TextoInformacion() const;
    void InicializarDatosMarcaje();
    plat::DateTime FechaMarcaje() const;
    plat::DateTime HoraMarcaje() const;
    // The look-ups: true when the row exists (and is left in the query: Operario, Proceso, Orden,
    // UdadINT); false when it does not, or the code cannot name one. A look-up that fails throws
    // FalloBaseDatosTerminal.
    bool ExisteOperario(const QString &Codigo);
    bool ExisteProceso(const QString &Codigo);
    bool ExisteOrden(const QString &Orden);
    bool ExisteUnidadINT(const QString &Orden, const QString &Unidad);
    // An incidence (INCIDENC) by its code; Descripcion receives its description when it exists.
    bool ExisteIncidencia(const QString &Codigo, QString *Descripcion = nullptr);
    static QString FechaEnTexto(plat::DateTime Fecha);

    // --- Marks (formulario_terminal_marcaje.cpp) -------------------------------------------------
    // Registers a mark of kind TipoMarcaje from the entry state; Resultado becomes "OK",
    // "No Registrado" or "No Aceptado". A database that fails to serve the summary or the append
    // writes nothing and says "el marcaje no se ha registrado": within an action it throws
    // FalloBaseDatosTerminal, which ends the action; called on its own it shows the message
    // (MostrarFalloBaseDatos) and answers "No Registrado".
    void RegistrarMarcaje(const QString &TipoMarcaje, QString &Resultado);
    // Shows Texto's lines in the confirmation dialog; true when the operator accepts them (at
    // once for an empty text).
    bool PedirConformidad(const QString &Texto);
    // The summary RegistrarMarcaje shows for a kind of mark.
    QString ResumenMarcaje(const QString &TipoMarcaje);
    // The attempts of the last append, and the number of the row it wrote (0 when none).
    int IntentosGrabacion() const { return m_intentos; }
    int NumeroUltimoMarcaje() const { return m_ultimoNumero; }
    // The attempts an append makes at most.
    static constexpr int kMaximoIntentos = 1000;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void registrarMarcaje(const QString &TipoMarcaje, QString &Resultado);
    // Writes the mark's row; true when it was written.
    bool GrabarMarcaje(const QString &TipoMarcaje);
    void LanzarSeguimientos(const QString &TipoMarcaje, int Numero);
    void construirControles();
    void leerParametrosCaptura();
    void accionPresencia(const QString &TipoMarcaje);
    bool abrirConsulta(TOKTQuery &Consulta, const QString &Sentencia, const QString &Consecuencia);
    void terminarAccion();
    void vigilarConexion();
    void disponibilidadCambiada(bool Disponible);
    void colorDisplay(const QColor &Color);
    // The kept message's text size: the Display's on one line when it fits, else smaller on
    // two lines, so that it is read whole at any width.
    void ajustarMensajeDisplay();
    void vigilarFoco(QWidget *Anterior, QWidget *Actual);
    QColor colorReloj() const;
    bool mensajeRetenido() const;

    static TfZULTPRIN *s_instancia;
    QLabel *m_textoDisplay = nullptr;
    QLabel *m_relojDisplay = nullptr;
    QPointer<QWidget> m_ultimoFoco;
    QLabel *m_textoInformacion = nullptr;
    QHash<QString, plat::SpeedButton *> m_teclas;
    QHash<QString, plat::SpeedButton *> m_acciones;
    QHash<QString, std::function<void(TfZULTPRIN &)>> m_reemplazos;
    int m_intentos = 0;
    int m_ultimoNumero = 0;
    // The order and unit whose UDADINT row the summary of the mark being registered left in
    // UdadINT ("orden\x1funidad"), so that the append does not read it again; empty when none.
    QString m_unidadResumen;
    // The actions running (nested ones counted), and whether one of them has shown its database
    // failure already.
    int m_accionesEnCurso = 0;
    bool m_falloMostrado = false;
    // The connection's check: when it last ran, whether it is running, how many ran.
    plat::DateTime m_ultimaComprobacion = plat::DateTime(-1);
    bool m_comprobando = false;
    int m_comprobaciones = 0;
    // The notice of a connection back, and since when it shows.
    bool m_avisoRestablecida = false;
    plat::DateTime m_restablecidaEn = plat::DateTime(-1);
};
