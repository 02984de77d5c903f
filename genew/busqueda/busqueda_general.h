#pragma once

#include "base/component.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QStyle>

#include <functional>
#include <memory>
#include <optional>

class ColumnaRejilla;
class QAction;
class QLabel;
class QPainter;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
namespace plat {
class Edit;
}
class TOKTDataSource;
class TOKTDBGrid;
class TOKTQuery;
class TOKTTable;
namespace plat {
class DataSet;
}

// "Búsqueda General": the modal window in which a user finds and picks one row (or several) of a
// table, view or table-valued function from one line of text (consulta_busqueda.h gives its
// language and statement).
//
// Where the rows come from. A table with a primary key, searched for one row, is shown through a
// table component (Tabla1) whose SQL filter is the search's condition: the grid reads it a key
// window at a time, so the first page of a search costs the same on a table of a million rows as
// on one of ten thousand, and the row limit setting does not apply. Views, functions, tables
// without a key and multi-selection run the search's statement (with its TOP) in Query1.
//
// The result. On OK the chosen row's key values, one element each, in the primary index's order
// (a table); "name=value" elements for every column (a view or a function); with
// "Multiseleccion" one element per selected row, its key values joined by "|". An empty key value
// is an empty element: nothing is ever written as the text "NULL" for a key.
class TfGENEBUSG : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEBUSG(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEBUSG() override;

    // Opens the form on NombreTabla restricted by Filtro; Opciones: "Simplificada",
    // "Multiseleccion", "Titulo=" and "DatoABuscar=" (each up to the next ","). The result's
    // elements when the user chose, none when he cancelled. CamposVisibles is set before.
    std::optional<QStringList> BusquedaGeneral(const QString &NombreTabla, const QString &Filtro,
                                               const QString &Opciones);

    // The search (the "Buscar" button, Enter in the box, a double click on it).
    void pbBuscarClick();
    // Switches the mode: "D", "R", "C", "L" or "L>>" and a column list.
    void ConmutarATipoBusqueda(const QString &Tipo);
    void pb_ConmutarBusquedaClick();
    void TextoABuscarChange();
    void ElegirCampoBusquedaLimitada();
    void LimpiarBusqueda();
    void pbConfigurarClick();
    void pbFiltrarClick();
    void pbImprimirClick();
    void pbAceptarClick();
    // "Crear índice de búsqueda por contenido" (the toolbar's context menu, for administrators):
    // makes the words of three characters or more that the searches seek in this table's
    // columns (ListaCampos) found through an index of the engine instead of reading the whole
    // table, and tells the user whether it was made and, when not, why.
    void CrearIndiceBusquedaContenido();
    // The help video of the form, through the services form (its address is the video list's
    // entry "Búsqueda_General").
    void pbAyuda_BusquedaGeneralClick();
    // Sorts the rows by the field of a grid column: descending first, then ascending, and so on.
    void DBGrid1TitleClick(int Columna);
    // Draws a cell: the columns a field filter (or the limited mode) restricts in fuchsia, the
    // cells that hold a searched word in red, numbers right-aligned with their template, memos
    // cut to 99 characters, hours as "hh:nn:ss".
    void DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                               QStyle::State State);
    // Stores the user's settings for the table (unless DesactivarIndicesPorUsuarioEnBusquedas or
    // a general-database table).
    void GuardarConfiguracionBusqueda();

    // The data set the grid shows now (Tabla1 or Query1), nullptr before a search.
    plat::DataSet *Resultados() const;

    // The keys of the form, which sees them before its controls: Enter on the grid picks the
    // row; F2 chooses the limited column (it never opens a search from inside the search);
    // Enter in the search box runs the search; the other keys are the framework's standard ones.
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    // The ellipsis of a memo column (and Ctrl+Enter on the grid): the current row's memo shown
    // read-only in the memo viewer.
    Q_INVOKABLE void DBGrid1EditButtonClick();
    // The framework's search key does nothing here: F2 is the limited-column choice.
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // State (see consulta_busqueda.h for the meaning of each list).
    QString NombreTabla; // without owner
    QStringList ListaCampos;
    QString FiltroCamposInicial;
    QStringList FiltroCampos;
    QString FiltroRestrictivo;
    QStringList Configuracion;
    QString CfgBusquedaLimitada;
    QString CfgModalidadBusqueda = QStringLiteral("Comprehensiva");
    QString CamposVisibles;
    QString CamposIndice;
    QString NombreIndice;
    QString ProximaOrdenacion = QStringLiteral("Ascendente");
    QString Opciones;
    QStringList CfgDBGridColumns;
    bool DBGrid1Modificado = false;
    QString Resultado; // the elements joined by CR LF

    plat::Edit *TextoABuscar = nullptr;
    QToolButton *pb_ConmutarBusqueda = nullptr;
    QLabel *lbTipoBusqueda = nullptr;
    QPushButton *pbConfigurar = nullptr;
    QPushButton *pbImprimir = nullptr;
    QPushButton *pbLimpiar = nullptr;
    QPushButton *pbFiltrar = nullptr;
    QPushButton *pbBuscar = nullptr;
    QPushButton *pbAceptar = nullptr;
    QPushButton *pbCancelar = nullptr;
    QToolButton *pbAyuda_BusquedaGeneral = nullptr;
    // In the toolbar's context menu; shown to administrators on tables.
    QAction *accionIndiceContenido = nullptr;
    // First, prior, next and last record of the result (DBNavigator1Primero, ...Anterior,
    // ...Siguiente, ...Ultimo).
    QWidget *DBNavigator1 = nullptr;
    QWidget *PanelToolBar = nullptr;
    QWidget *PanelBuscar = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    TOKTDataSource *DataSource1 = nullptr;
    TOKTTable *Tabla1 = nullptr;
    TOKTQuery *Query1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cargarConfiguracion();
    QString ajuste(const QString &Nombre) const;
    void aplicarModoConfigurado(bool AlMostrar);
    void ajustarRejilla();
    void traducir();
    bool abrirTabla1(int Segundos);
    // The ellipsis button drawn at the right of a memo cell of the current row.
    static QRect botonMemo(const QRect &Celda);
    QStringList elementosResultado();
    bool multiseleccion() const;

    QString m_nombreTablaSQL; // as the caller wrote it
    QString m_baseDatos;      // "" for the company's database, "DatabaseGeneral"
    bool m_esTabla = false;
    bool m_ventanas = false; // the rows come through Tabla1
    bool m_cambiandoTexto = false;
    // The Spanish texts and hints of the form's own controls, translated from them at each
    // showing.
    struct TextoControl
    {
        QPointer<QWidget> Control;
        QString Texto;
        QString Ayuda;
    };
    QList<TextoControl> m_textos;
};

// The single instance, created on first use and kept for the run.
TfGENEBUSG &fGENEBUSG();

// The name and value editor through which the search edits its settings and field filters;
// answers the edited lines, or a text beginning with "Cancelada". Until the editor's unit installs
// it every edit is cancelled; tests install their own.
struct EdicionRegistroINI
{
    QString Defectos; // "Name=Value" lines offered
    QString Actual;   // the current lines
    QString Opciones; // "Accion=CancelacionEfectiva", "Formato=..."
    QString Valores;  // the values offered per setting ("Name=v1;v2" lines), may be empty
    QString Columnas; // the column titles, "Parámetro;Valor"
    QString Titulo;
};
using EditorRegistroINI = std::function<QString(const EdicionRegistroINI &)>;
EditorRegistroINI &EnlaceEditorRegistroINI();
