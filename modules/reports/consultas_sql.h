#pragma once

#include "data/query.h"

#include "dataset/sql_row_writer.h"

#include "base/component.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QStatusBar;
class TOKTDataSource;
class TOKTDBGrid;
namespace plat {
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The rows of a user query held in memory, as the query window shows and edits them. It runs the
// statement as any query does; while Diferido is on, rows posted, inserted and deleted are only
// remembered, in order, and AplicarCambios writes them to the query's table in one transaction
// (each row located by its key and the values as read, so a row changed by another station since
// is refused and nothing of the batch stays). A filter by value (SetFilter) runs the statement
// again with the condition around it.
class TConsultaSQLCliente : public TOKTQuery
{
public:
    explicit TConsultaSQLCliente(plat::Component *AOwner = nullptr);

    bool Diferido() const { return m_diferido; }
    void SetDiferido(bool value) { m_diferido = value; }
    // The changes not yet written.
    int CambiosPendientes() const { return int(m_cambios.size()); }
    // Writes the pending changes; on failure none stays written, they stay pending and the
    // failure reaches the caller.
    void AplicarCambios();
    void DescartarCambios() { m_cambios.clear(); }
    // The primary key of the table the rows come from (empty when it has none or there is no
    // table).
    QStringList ClavePrimaria();

    void SetFilter(const QString &filter) override;
    void SetFiltered(bool filtered) override;

protected:
    QString selectStatement() const override;
    void writeInsert() override;
    void writeUpdate() override;
    void writeDelete() override;

private:
    enum class TipoCambio { Alta, Modificacion, Baja };
    struct Cambio
    {
        TipoCambio tipo;
        std::vector<plat::WriteColumn> columnas;
    };
    std::vector<plat::WriteColumn> columnasEscritura(bool conValoresLeidos, bool conValoresNuevos);
    void reabrirConFiltro();

    bool m_diferido = false;
    std::vector<Cambio> m_cambios;
};

// "Consultas SQL" (fGENEUSQL): runs one of the users' stored statements (FILTRO rows of
// NombreTabla "SQL") in a child window of the main form. A query (SELECT or WITH) fills the grid
// with its rows, which can be filtered, printed as a listing, exported to a text file or a
// spreadsheet and, for a query of one table that shows the table's whole key, edited and saved
// back; any other statement is run and reported as done.
//
// Parameter marks (see DatosParametrosSentencias::GetParametrosSentenciaSQL) give a panel of
// prompts, one label and edit per mark, two to a row, "Aplicar" running the statement with the
// typed values; a mark repeated takes the first one's value and is not asked. The values are bound,
// never written into the statement.
//
// Who may run what, checked every time the statement runs:
//   - only users on the query's "UsuariosAutorizados" list (empty: everyone);
//   - a query must only read (DatosParametrosSentencias::EsConsultaDeLectura), else it is refused;
//   - a statement that is no query runs only for a configurator, and only after a question.
//
// States: Vacia (no statement: a description that finds none, or refused) --EjecutarConsultaSQL-->
// Preguntando (prompt panel shown, nothing run) --Aplicar--> Mostrando (rows in the grid; the
// panel stays, so Aplicar runs again). Without marks a query goes straight to Mostrando, and a
// statement that is no query runs at once and the window closes.
class TfGENEUSQL : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEUSQL(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEUSQL() override;

    static constexpr int kAnchoDiseno = 482;
    static constexpr int kAltoDiseno = 434;
    static constexpr int kAltoBarra = 33;

    // Loads the stored query named Descripcion (its caption as the menu shows it) and starts
    // it: the prompt panel when it has marks, else it runs at once.
    Q_INVOKABLE void EjecutarConsultaSQL(const QString &Descripcion);
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // Builds the prompt panel for the statement's marks.
    void EjecutarConsultaInteractiva(const QString &Sentencia, const QString &Opciones);
    // Checks who runs what and the typed values, then runs the statement; Resultado is empty on
    // success, else "Error: No ha sido posible realizar la consulta SQL".
    void EjecutarConsulta(const QString &Sentencia, const QString &Opciones, QString &Resultado);
    // Checks the typed values, each failure with its message; false when any failed.
    bool ValidarParametros();
    // Sets the grid up for the rows: font of the "Font" option, hidden fields, titles, widths
    // and display of the columns.
    void ConfigurarRejilla(const QString &Opciones);
    // The statement's text, line breaks as blanks, trimmed and upper-cased, begins with SELECT
    // or WITH.
    static bool EsSentenciaConsulta(const QString &Sentencia);
    // The stored description of a query whose caption is shown in the interface language. A
    // failed read of the stored queries or their translations reaches the caller.
    static QString GetDescripcionConsultaOriginal(const QString &Descripcion);
    // Whether a statement reads one table (no join, union, grouping or derived table) through
    // plain columns; Tabla takes the table's name.
    static bool EsConsultaDeUnaTabla(const QString &Sentencia, QString *Tabla = nullptr);

    // Handlers of the buttons and menus.
    void pbEjecutarClick();
    void pbAplicarClick();
    void pbEditarClick();
    void pbGuardar_CambiosClick();
    void pbFontClick();
    void pbImportarClick();
    void pbExportarClick();
    void pbExcel_ExportarClick();
    void pbImprimirClick(bool Apaisado);
    void pbSalirClick();
    void FiltrarRegistrosporValorClick(QAction *Sender);
    void CancelarFiltros1Click();
    // The memo of the current row in the memo viewer (read-only grid) or editor.
    void DBGrid1EditButtonClick();

    QString SentenciaSQL;
    QString Instrucciones;
    bool EsConsultaInteractiva = false;
    bool EsPrimeraConsulta = true;
    QList<plat::Label *> lbParametros;
    QList<plat::Edit *> edParametros;

    plat::Panel *PanelBarra = nullptr;
    plat::SpeedButton *pbEditar = nullptr;
    plat::SpeedButton *pbImprimir = nullptr;
    plat::SpeedButton *pbImprimir2_Apaisado = nullptr;
    plat::SpeedButton *pbEjecutar = nullptr;
    plat::SpeedButton *pbExportar = nullptr;
    plat::SpeedButton *pbImportar = nullptr;
    plat::SpeedButton *pbExcel_Exportar = nullptr;
    plat::SpeedButton *pbFont = nullptr;
    plat::SpeedButton *pbGuardar_Cambios = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    plat::Panel *PanelParametros = nullptr;
    plat::Label *LBPanelParametros = nullptr;
    plat::Panel *PanelInterno = nullptr;
    plat::SpeedButton *pbAplicar = nullptr;
    QSplitter *Splitter1 = nullptr;
    plat::Panel *PanelRejilla = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *FiltrarRegistrosporValorIgualA = nullptr;
    QAction *FiltrarRegistrosporValorDesde = nullptr;
    QAction *FiltrarRegistrosporValorHasta = nullptr;
    QAction *CancelarFiltros1 = nullptr;
    // Runs the statement and keeps its rows in memory.
    TConsultaSQLCliente *ClientDataSet1 = nullptr;
    TOKTDataSource *DataSource1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void vaciarParametros();
    void activarBotonesDatos(bool Activos);
    void comprobarEdicion();
    void cerrarVentana();
    QString tituloMemo(const QString &Campo) const;

    // The stored description (in the language of the database) of the query loaded.
    QString m_descripcion;
    // For each listed mark, the index of its first occurrence (itself when it is asked).
    QList<int> m_primeraAparicion;
    // Why the rows cannot be edited back; empty when they can.
    QString m_motivoSinEdicion;
};

// The stored name (a TXIDIOMA key among Nombres) whose text in the user's language is Texto: how
// a query or report shown translated in a menu is found again. Texto itself without a user
// language, when Nombres is empty, when no translation matches or there is no TXIDIOMA table; a
// failed read of the translations reaches the caller, never "not translated".
QString NombreOriginalTraducido(const QString &Texto, const QStringList &Nombres);

// Creates the query window as a child of the main form's MDI area (a window of its own when there
// is none), minimized and shown, as the user menu's entries open it.
QWidget *CrearVentanaConsultaSQL();
