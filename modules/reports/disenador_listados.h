#pragma once

#include "base/component.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TfGENELPRO;
class TOKTDataSource;
class TOKTDBGrid;
class TOKTQuery;
class TOKTTable;
namespace plat {
class DataSet;
}

// The listing designer "Listado Programable": the user picks and orders the fields of a table,
// gives a title, limits the records by from/to ranges and filter conditions, chooses the layout
// and runs the listing (preview, printer) or sends the records to a spreadsheet. One instance is
// kept for the run (fGENECPRO()) and shown modally by each entry; it keeps its mode button,
// options and font from one use to the next.
//
// Files: disenador_listados.cpp (the form, its pages, the entry and the run),
// formatos_listado.cpp (the saved formats in FORMLIST: load, save, save as, delete, standard),
// seleccion_listado.cpp (ranges, the filter builder, the listing query, the filters on the
// caller's table and the sorted work table).
//
// Data-source modes (the button pbDatabase_TablaLogica):
//   released: the database table. The fields are the table's in the database (LaTabla) plus the
//     analysis-group columns; the records come from Query1, a query built from the choices in
//     which every range and builder value is a bound "?" parameter.
//   pressed: the caller's own table. The designer sets filters on it and, for a sorted listing,
//     copies it into a work table (Temporal) keyed on its own counter.
class TfGENECPRO : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENECPRO(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENECPRO() override;

    // The entry: prepares the designer on Tabla (NombreTablaAlt names its formats when given,
    // TituloListado is the default title, Opciones may hold "CamposOrdenadosOFF") and shows it
    // modally unless it is visible already. "¡No ha sido posible abrir las tablas!" when the
    // tables cannot be opened.
    void ListadoProgramable(TOKTTable &Tabla, const QString &NombreTablaAlt,
                            const QString &TituloListado, const QString &Opciones);
    // The entry's preparation alone (steps before showing); false after the message.
    bool Preparar(TOKTTable &Tabla, const QString &NombreTablaAlt, const QString &TituloListado,
                  const QString &Opciones);
    // What showing the form does: loads the lists of the current format, "Selección" page.
    void FormShow();
    // What closing the form does: the caller's filters back, the work table dropped.
    void FormClose();

    // The mode button: pressed is the logical-table mode.
    bool TablaLogica() const;
    void SetTablaLogica(bool Pulsado);

    // The listing of the current choices over the listed records, with every setting of the
    // form: what "Conforme" previews or prints. Null when the records cannot be read (the user
    // was told why).
    std::unique_ptr<TfGENELPRO> ConstruirListado();
    // The records the listing reads: the query, the caller's table or the sorted work table.
    plat::DataSet *DataSetListado() const;

    // --- Formats (formatos_listado.cpp)
    // ----------------------------------------------------------- Loads the lists from the current
    // format, or the standard one when asked or when the table has none.
    void CargarFormato(bool Estandar = false);
    void pbGuardarClick();
    void pbGuardar2_ComoClick();
    void pbEliminarClick();
    void pbRestablecer_StandardClick();
    // The name box and the navigator: stand on a format and load it.
    void SeleccionarFormato(const QString &Nombre);
    void Navegar(int Direccion); // -2 first, -1 prior, 1 next, 2 last
    // The formats of this table, by name.
    QStringList NombresFormatos() const;

    // --- Data selection (seleccion_listado.cpp)
    // ---------------------------------------------------
    void pbAgregarClick();
    // The data-field range condition. With Parametros the values are "?" marks and their typed
    // values are appended to it in order; without, safe SQL literals.
    QString CondicionRangos(QVariantList *Parametros) const;
    // The message for the from (Columna 1) or to (2) value of a range row that cannot be read
    // in its field's type ("El valor '2001x' de Desde Valor no es válido para el campo Numero:
    // se espera un número entero."); empty when it can, or is empty.
    QString RangoNoValido(int Fila, int Columna) const;
    // A cell as it is typed: a value that cannot be read is refused with its message and the
    // cell emptied; false then.
    bool ComprobarCeldaRango(int Fila, int Columna);
    // Every range before a run: the first value that cannot be read is told and its cell
    // chosen; false then, and nothing runs.
    bool ComprobarRangos();
    QString CondicionRangosCalculados() const;
    // The filter text for the query: the builder's lines as "?" conditions with their values
    // appended to Parametros, the user's own lines as typed.
    QString FiltroConParametros(QVariantList &Parametros) const;
    // Builds and opens the listing query; false after "Imposible ejecutar la sentencia SQL...".
    bool EjecutarSentenciaListado();
    // Filters the caller's table with the builder's ranges and the user's lines; false after
    // "¡No ha sido posible aplicar los filtros...!" and its reason when the table refuses them.
    bool AplicarFiltrosTabla();
    // The listed rows copied into the sorted work table; a failure of the database ends it.
    void CrearTablaClasificada();
    // The definition text of the sorted work table for the listed table's fields.
    QString DefinicionTablaClasificada() const;
    // The statement last built for the query and its bound values.
    QString SentenciaListado;
    QVariantList ParametrosListado;

    // --- Run ----------------------------------------------------------------------------------
    void pbConformeClick();

    // Controls (names as the designer's).
    QPushButton *pbGuardar = nullptr;
    QPushButton *pbGuardar2_Como = nullptr;
    QPushButton *pbEliminar = nullptr;
    QPushButton *pbRestablecer_Standard = nullptr;
    QPushButton *pbFont = nullptr;
    QPushButton *pbPrimero = nullptr;
    QPushButton *pbAnterior = nullptr;
    QPushButton *pbSiguiente = nullptr;
    QPushButton *pbUltimo = nullptr;
    QPushButton *pbDatabase_TablaLogica = nullptr;
    QPushButton *pbExcel_Exportar = nullptr;
    QComboBox *NombreFormato = nullptr;
    QLineEdit *Titulo = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QListWidget *LBDisponible = nullptr;
    QListWidget *LBSeleccionado = nullptr;
    QPushButton *pbAnadirCampos = nullptr;
    QPushButton *pbQuitarCampos = nullptr;
    QPushButton *pbTodosCampos = nullptr;
    QPushButton *pbNingunCampo = nullptr;
    QPushButton *pbSubirCampo = nullptr;
    QPushButton *pbBajarCampo = nullptr;
    QTableWidget *StringGrid = nullptr;
    QComboBox *ListaCamposFiltros = nullptr;
    QComboBox *Operador = nullptr;
    QLineEdit *Valor = nullptr;
    QPushButton *pbAgregar = nullptr;
    QPlainTextEdit *MemoFiltros = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    QCheckBox *FormatoFicha = nullptr;
    QSpinBox *NumeroColumnasFicha = nullptr;
    QCheckBox *SepararPorPaginas = nullptr;
    QSpinBox *NumeroLineasMemoFicha = nullptr;
    QComboBox *cbTamanio = nullptr;
    QCheckBox *cbApaisado = nullptr;
    QCheckBox *VisualizacionPrevia = nullptr;
    QCheckBox *cbClasificado = nullptr;
    QCheckBox *LimitarPalabras = nullptr;
    QPushButton *pbConforme = nullptr;
    QPushButton *pbSalir = nullptr;

    TOKTTable *const Formato;
    TOKTQuery *const Query1;
    TOKTDataSource *const DSAjustar;
    TOKTDataSource *const DataSource1;
    TOKTTable *const Temporal;
    // The work table read back in the order of the selected fields.
    TOKTQuery *const Clasificada;
    TOKTTable *const LaTabla;

    // The form's own state.
    TOKTTable *TablaOrigen = nullptr;
    QString NombreTablaAlternativo;
    QString TituloListadoPorDefecto;
    QStringList ListaCampos;
    QStringList ListaTiposCampo;
    QStringList ListaClasesCampo;
    QStringList ListaCamposGA;
    QString NombreTablaGA;
    QString FiltrosAnteriores;
    QString FiltrosAnterioresCalculados;
    bool FilteredAnterior = false;
    bool CamposOrdenados = true;

    // A line that the filter builder added: its text as shown in the filter text and the
    // condition with its value, which the query binds instead of the text.
    struct CondicionFiltro
    {
        QString Linea; // "(Importe >= '12.500000')"
        QString Campo;
        QString Operador;
        QVariant Valor;
    };
    std::vector<CondicionFiltro> CondicionesFiltro;

    // The selected fields, in order.
    QStringList CamposSeleccionados() const;
    void SetCamposSeleccionados(const QStringList &Campos);
    QStringList CamposDisponibles() const;
    // The available list's items named in Campos, added to the selection as a drop would.
    void AnadirCampos(const QStringList &Campos);
    void QuitarCampos(const QStringList &Campos);
    // The type name of a field ("ftString", ...), from ListaTiposCampo.
    QString TipoCampo(const QString &Campo) const;

private:
    void Construir();
    void ConstruirSeleccion(QWidget *Pagina);
    void ConstruirDesdeHasta(QWidget *Pagina);
    void ConstruirFiltros(QWidget *Pagina);
    void ConstruirAjustar(QWidget *Pagina);
    void CambioPagina(int Nueva);
    void DeListaARejilla();
    void DeRejillaALista();
    void ReconstruirRejillaRangos();
    void CargarListaNombres();
    void FormatoFichaClick();
    void pbFontClick();
    // Puts back the caller's table filters kept when the logical-table mode began.
    void RestaurarFiltros();
    // The plain name of the listed table (the caller's in the logical-table mode).
    QString NombreTablaListada() const;
    QString PrefijoFormatos() const;
    bool m_listandoTemporal = false;
    int m_paginaActual = 0;
    bool m_cargando = false;
    // The form is being shown by an entry (a second entry only prepares it again).
    bool m_enUso = false;

public:
    // Keeps the form within its screen's work area (frame included): a design size scaled for
    // the station's resolution may not fit a 1280x720 screen. Done whenever it is shown.
    void AjustarAPantalla();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// The designer kept for the run, created on first use.
TfGENECPRO &fGENECPRO();

// The data module's programmable listing: the designer on a table (the logical-table mode first
// when TablaLogica).
void ListadoProgramableDisenador(TOKTTable &Tabla, const QString &NombreTablaAlt,
                                 const QString &TituloListado, const QString &Opciones,
                                 bool TablaLogica);
