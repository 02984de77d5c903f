#pragma once

#include "marcaje.h"

#include "base/datetime.h"
#include "forms/form.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QVariant>

#include <functional>

class ColumnaRejilla;
class QAction;
class QMenu;
class QPainter;
class QTimer;
class TOKTDataSource;
class TOKTDBGrid;
class TOKTQuery;
class TOKTTable;
namespace plat {
class DataSet;
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// What the monitor knows of one process centre after a refresh: the values of its last mark
// (Null without marks), the operators and orders shown, and its situation ("Inicio", "Final" or
// "Inactivo").
struct EstadoCentroProceso
{
    // The centre's last mark (Numero 0: none), as the state statement read it.
    marcajes::Marcaje Ultima;
    QString NombreOperario;
    // The operators' codes as the centre's row keeps them (joined by ","); the grid shows their
    // names (NombresOperarios).
    QString VariosOperarios;
    QString VariasOF;
    QString Situacion = QStringLiteral("Inactivo");
};

// The monitor of the process centres: every centre of PROCESO with what is happening on it,
// derived from MARCAJE (who works there, on which orders, since when) and a light.
//
// The situation and light of a centre, by its last mark (a multi-operator centre: by its open
// starts, see below):
//   a start of work or of a setting-up     Inicio    green
//   (kInicioTrabajo, kInicioPreparacion)
//   a finish of either (kFinalTrabajo,     Final     red    (whatever its GradoAvance: an
//   kFinalPreparacion)                                      advance of pieces ends the mark too)
//   anything else (kInicioParada for a     Inactivo  amber  (the kind, the incident and the
//   breakdown, kParte, ...) and no mark                     degree show in their columns)
// (the kinds of mark are named in marcaje.h)
//
// A refresh sends two statements whatever the number of centres: one reads the state of every
// centre (the last mark of each, and the open starts of the multi-operator centres), one reads
// PROCESO again (the horizon's days are read from the attendance parameters when the form opens).
// The calculated fields of the centres are taken from the states read, so
// scrolling or painting the grid runs no statement. The clock seam decides when a refresh is
// due: the timer ticks every second and refreshes once kIntervaloRefrescoSegundos have passed on
// the clock since the last refresh (or the clock went back).
//
// An open start, at a multi-operator centre (ModoTrabajo holding "VO-VOF"), is a start of work
// or of a setting-up of the horizon (today less DiasHorizonte days) with no later matching
// finish: a finish of its kind (kFinalTrabajo for kInicioTrabajo, kFinalPreparacion for
// kInicioPreparacion) of the same operator at the same centre for the same order and unit (for a
// start without order, any such finish). Later means after it in the order Fecha, Hora, Numero.
// Whether the marks were transferred to work reports does not count.
//
// While the database does not answer the monitor runs nothing and opens no box; a banner over
// the grid (AvisoConexion) says so and how old the data shown are:
//
//   refreshing ──a refresh fails on a lost server, or EstadoConexion tells of a loss──▶ paused
//       ▲          (a refresh that fails otherwise: the banner tells it, and the next refresh
//       │           is tried at the usual interval)                                      │
//       └──EstadoConexion::Comprobar(), every kIntervaloRefrescoSegundos on the clock, or
//          another window's statement, finds it back: refreshed at once, banner hidden ◀─┘
//
// Neither a check nor a refresh runs while the Terminal's action or a transaction of the
// company connection is in hand.
class TfPRESMONC : public plat::Form
{
    Q_OBJECT

public:
    explicit TfPRESMONC(plat::Component *owner, QWidget *parent = nullptr);
    ~TfPRESMONC() override;

    static constexpr int kIntervaloRefrescoSegundos = 10;
    static QString Titulo() { return QStringLiteral("Monitorización de Centros de Proceso"); }

    // --- Components ------------------------------------------------------------------------------
    plat::Panel *P0 = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    // The banner of a refresh that could not be made; hidden while the data are current.
    plat::Label *AvisoConexion = nullptr;
    plat::Panel *Panel2 = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::Label *LabelOperario = nullptr;
    plat::Edit *EditNombreOperario = nullptr;
    TOKTTable *Proceso = nullptr;
    TOKTDataSource *DSProceso = nullptr;
    TOKTQuery *Marcaje = nullptr;
    TOKTTable *Parapres = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *FiltrarRegistros1 = nullptr;
    QAction *FiltrarRegistrosporValorIgualA = nullptr;
    QAction *FiltrarRegistrosporValorDesde = nullptr;
    QAction *FiltrarRegistrosporValorHasta = nullptr;
    QAction *FiltrarRegistrosporValoresDesdeHasta = nullptr;
    QAction *CancelarFiltros = nullptr;
    QAction *VisualizarDocumentacion = nullptr;
    QAction *RestaurarConfiguracionOriginalRejilla = nullptr;

    // --- Handlers --------------------------------------------------------------------------------
    // The monitor's own keys first (see AccionTecla); they never reach the standard handler.
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    // A tick of the timer: refreshes when the clock says a refresh is due.
    void Timer1Timer();
    void ProcesoCalcFields(plat::DataSet &DataSet);
    void DBGrid1DrawColumnCell(TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect, int DataCol,
                               ColumnaRejilla &Column, QStyle::State State);
    Q_INVOKABLE void pbSalirClick();
    Q_INVOKABLE void BuscarDatosDBEdit() {}
    // The filters by the focused cell's value; Sender's object name picks the comparison.
    Q_INVOKABLE void FiltrarRegistrosporValorClick(QObject *Sender);
    // The filter builder on the centres (the standard F12 key finds it by this name too).
    Q_INVOKABLE void FiltrarRegistros1Click();
    void FiltrarRegistrosporValoresDesdeHastaClick();
    void CancelarFiltrosClick();
    void VisualizarDocumentacionClick();
    // Deletes the grid's saved layout: the designed columns come back at the next opening.
    void RestaurarConfiguracionOriginalRejillaClick();

    // --- Refresh ---------------------------------------------------------------------------------
    // Reads the centres' states and the centres again now; while paused, runs nothing. A
    // failure shows the banner (and pauses the monitor when the server is gone), never a box.
    void Refrescar();
    // Paused: the connection is down, nothing is read until it is back.
    bool Pausado() const { return m_pausado; }
    // The banner's text; empty while it is hidden.
    QString TextoAviso() const;
    // The checks of the connection made while paused.
    int ComprobacionesConexion() const { return m_comprobaciones; }
    // The state of a centre by its code as PROCESO holds it (an idle state when unknown).
    EstadoCentroProceso EstadoCentro(const QString &Codigo) const;
    // The statement that reads every centre's state; ":Desde" is the horizon's first day.
    static QString SentenciaEstados();
    // A centre that works with several operators and orders at once.
    static bool EsCentroMultioperario(const QString &ModoTrabajo);

    // --- Drawing ---------------------------------------------------------------------------------
    // The light of a situation: "Verde" for "Inicio", "Rojo" for "Final", "Ambar" otherwise,
    // and its colour and picture (the theme's bitmap, or a drawn light when the theme has none).
    static QString Luz(const QString &Situacion);
    static QColor ColorLuz(const QString &Situacion);
    // The text the code column shows: the code, and " *" after it for a multi-operator centre.
    static QString TextoCodigo(const QString &Codigo, const QString &ModoTrabajo);
    // The picture of a situation's light: the theme's bitmap (BMPLedVerdeON, BMPLedRojoON,
    // BMPLedAmbarON) or, when the theme has none, a round light of its colour, 16 x 16.
    static QImage ImagenLuz(const QString &Situacion);
    // The names of the operators of a list of codes joined by "," (VariosOperarios), as OPERARIO
    // holds them, joined by ", "; a code without a name stays as it is.
    QString NombresOperarios(const QString &Codigos) const;
    // The grid, its titles and the operator's line in a text at least as large as the
    // Terminal's (applied again once the monitor is placed in its window, whose look may have
    // changed the fonts meanwhile).
    void AplicarFuente();
    // Widens every column that is narrower than its title or than any value it shows, so that
    // nothing is cut; a column the user made wider keeps its width.
    void AjustarAnchosColumnas();
    // The width a column needs to show its title and every value without cutting them.
    int AnchoNecesario(int ColumnaVista) const;

    // --- Keys ------------------------------------------------------------------------------------
    // The action of a key on this form: its popup item, or nullptr when the key is left to the
    // standard handler. Ctrl+I, Ctrl+D, Ctrl+H and Ctrl+F are the filter items (and Ctrl+N the
    // framework's "contains" item when the form has it), so they never also clear the grid's
    // columns or initialise a field as they would elsewhere.
    QAction *AccionTecla(int Key, Qt::KeyboardModifiers Shift) const;

    // --- Documents -------------------------------------------------------------------------------
    // Whether Ubicacion may be opened as a document: an existing file, not executable, whose
    // kind (by its name and by its content) is a document's (TiposDocumento), never a program,
    // a script or a desktop launcher. Motivo says why not. The framework's check
    // (EsDocumentoAbrible, services/documentos_oficina.h).
    static bool EsDocumentoVisualizable(const QString &Ubicacion, QString *Motivo = nullptr);
    // The file name endings that name documents, in lower case without the dot.
    static const QStringList &TiposDocumento();
    // How a document is opened: the desktop's default application (replaceable by tests);
    // false when it could not be opened.
    using AbridorDocumento = std::function<bool(const QString &Ubicacion)>;
    static AbridorDocumento &AbrirDocumento();

    // Statements sent on the company connection by the last refresh.
    quint64 SentenciasUltimoRefresco() const { return m_sentenciasUltimoRefresco; }
    // Refreshes made since the form was created.
    int Refrescos() const { return m_refrescos; }

private:
    void construirControles();
    void construirMenu();
    void leerEstados();
    void pausar();
    void mostrarAviso(const QString &Texto);
    void comprobarConexion();
    void disponibilidadCambiada(bool Disponible);
    // Whether the Terminal or the company connection is in the middle of something that a
    // statement of the monitor must not enter.
    bool ocupado() const;
    int diasHorizonte();
    void mostrarOperario();
    QString codigoActual() const;

    QHash<QString, EstadoCentroProceso> m_estados;
    // Operators' names by their code as text, read with the states.
    QHash<QString, QString> m_nombresOperarios;
    // The last refresh tried (or, while paused, the last check), and the last one that read.
    plat::DateTime m_ultimoRefresco = plat::DateTime(-1);
    plat::DateTime m_datosDe = plat::DateTime(-1);
    bool m_pausado = false;
    bool m_refrescando = false;
    int m_comprobaciones = 0;
    quint64 m_sentenciasUltimoRefresco = 0;
    int m_refrescos = 0;
    int m_diasHorizonte = 0;
};

// Opens the monitor for a user with the right to it, maximised in the main frame's MDI area
// when there is one; a monitor already open comes to the front instead. Returns the monitor, or
// nullptr when the user may not open it. The windows it covers (the Terminal's sub-window and
// the main window) get back their geometry and state when the monitor closes, however it
// closes: a maximised sub-window in an MDI area would otherwise leave the one under it restored
// to a small normal size.
TfPRESMONC *AbrirMonitorCentros();
