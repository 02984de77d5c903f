#pragma once

#include "component_routines.h"
#include "database.h" // ConexionBD reads the QPointer, which needs the whole class

#include "base/component.h"
#include "dataset/dataset.h"
#include "sql/sql_types.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class TOKTDataSource;
class TOKTTable;
namespace plat {
class DataSource;
}

// What the table asks of the grid that shows it (the grid of the data source that shows it).
class RejillaTabla
{
public:
    virtual ~RejillaTabla() = default;
    virtual bool Mostrandose() const = 0;  // the grid is on screen
    virtual int FilasVisibles() const = 0; // rows it shows at once
    virtual bool MultiSeleccion() const = 0;
    // The table moved under the grid: the grid puts its scroll bar where the table stands.
    virtual void AjustarBarraDesplazamiento() {}
};
// Finds the grid that shows a table, or nullptr. The grids install theirs; until then no table
// has a grid.
using BuscadorRejillaTabla = std::function<RejillaTabla *(const TOKTTable &)>;
void InstalarBuscadorRejillaTabla(BuscadorRejillaTabla buscador);

// The table component: the rows of one table of the company or general database, ordered by the
// key of an index, read a window at a time. It binds to its connection by a database name, learns
// the key of its index from the server's catalog and holds one window of rows: the rows that one
// SELECT TOP query ordered by the key returned. Moving past a window's edge fetches the rows
// that follow (or precede) the current key. When a window cannot serve (a row filter evaluated
// here, a key that does not identify a row, a lookup or a grid that needs every row) the table
// loads all its rows at once: the window size "100 PERCENT" (whole-table mode).
//
// The table replaces the data set's virtual operations (Open, Close, First, Last, Next, Prior,
// Bof, Eof, Refresh, Locate, bookmarks, Append, Post, Delete, the filter), so a caller that holds
// it as a plat::DataSet gets the windows too. Its own code reaches the data set's versions as
// plat::DataSet::Next() and so on: they move among the rows held. Active alone is not replaced:
// the table's Active is its own open flag (see below), and the data set's tells whether rows are
// open. Bof and Eof tell the true beginning and end of the data, not of the window.
//
// Window flags. fBOF says the window held is the first one (no row precedes it), fEOF that it is
// the last one. They are set when the table opens (fBOF true, fEOF when the window is empty), by
// First and Last, by the window loads and by the key search. Reading Bof or Eof changes nothing:
// in window mode they are the base's edge and the flag together, in whole-table mode the base's.
//
// Window statements bind the key values they start from as "?" parameters, so the statement of
// a purpose (next, prior, findkey, ...) reads the same on every page and the SQL layer translates
// it once.
//
// Files: table_model.cpp (binding, catalog and keys, opening), table_windows.cpp (window
// statements, loading a window, probes), table_navigation.cpp (First, Last, Next, Prior, Bof,
// Eof, Refresh), table_search.cpp (FindKey, FindNearest, ranges, Locate, the master's data
// source), table_filters.cpp (SQL filters and the row filters), table_editing.cpp (Append,
// Post, Delete, bookmarks, the hooks of a table read from a form). Main thread only.
class TOKTTable : public QObject, public plat::DataSet
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(bool Exclusive READ Exclusive WRITE SetExclusive)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString BookMark READ BookMark WRITE SetBookMark)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(QString FiltroWHERE READ FiltroWHERE WRITE SetFiltroWHERE)
    Q_PROPERTY(QString FiltroCalculado READ FiltroCalculado WRITE SetFiltroCalculado)
    Q_PROPERTY(QString FiltroUsuario READ FiltroUsuario WRITE SetFiltroUsuario)
    Q_PROPERTY(QString DescendingFields READ DescendingFields WRITE SetDescendingFields)

public:
    explicit TOKTTable(plat::Component *AOwner = nullptr);
    ~TOKTTable() override;

    // --- Model (table_model.cpp) ----------------------------------------------------------------
    // The table's own open flag: set through SetActive(true) even while a closed master keeps
    // the rows closed; setting it opens or closes the table.
    bool Active() const { return fActive; }
    void SetActive(bool value);

    // Binds the table and its auxiliary query to the connection the name selects (see
    // connection_binding.h). A failure shows "Error en la asignación de la propiedad
    // DatabaseName en el TOKTTable ..." and goes no further; the name stays.
    const QString &DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &value);
    // The connection component the table is bound to, or nullptr (a catalog's string, or none).
    TOKTDatabase *ConexionBD() const { return m_conexion.data(); }

    bool Exclusive() const { return fExclusive; } // stored only
    void SetExclusive(bool value) { fExclusive = value; }
    // "dbo.MARCAJE" or "MARCAJE". A new name reloads the index catalog, empties the SQL text
    // and takes the primary index.
    const QString &TableName() const { return fTableName; }
    void SetTableName(const QString &value);
    // The index whose key orders the rows: a suffix ("Clave2", completed to MARCAJE_Clave2), a
    // whole name (any text holding "_"), or empty for the primary key (MARCAJE_Clave1).
    const QString &IndexName() const { return fIndexName; }
    void SetIndexName(const QString &value);
    // Key fields given directly, separated by ";".
    const QString &IndexFieldNames() const { return fIndexFieldNames; }
    void SetIndexFieldNames(const QString &value);
    // Key fields ordered descending, separated by ";" (case counts).
    const QString &DescendingFields() const { return fDescendingFields; }
    void SetDescendingFields(const QString &value);
    // Lock type of the table and of its auxiliary query.
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool value);

    // The master's data source and the master's fields (names separated by ";"). The master's
    // data source decides whether a closed master keeps the table closed. Setting a
    // TOKTDataSource whose data set is open restricts the table to the master's current row at
    // once (TOKTDataSource::actualizarTableDetail); setting none cancels the range
    // (table_search.cpp).
    plat::DataSource *MasterSource() const { return fMasterSource; }
    void SetMasterSource(plat::DataSource *value);
    const QString &MasterFields() const { return fMasterFields; }
    void SetMasterFields(const QString &value) { fMasterFields = value; }

    // SQL conditions that every window statement carries, joined with the key range by
    // CalculaRangoFiltro; FiltroCalculado is a condition evaluated row by row, which makes the
    // table load every row. Their setters are in table_filters.cpp.
    const QString &FiltroWHERE() const { return fFiltroWHERE; }
    void SetFiltroWHERE(const QString &value);
    const QString &FiltroCalculado() const { return fFiltroCalculado; }
    void SetFiltroCalculado(const QString &value);
    const QString &FiltroUsuario() const { return fFiltroUsuario; }
    void SetFiltroUsuario(const QString &value);
    // The table's condition: "(range)", then, while Filtered, " AND (Filter)", " AND
    // (FiltroWHERE)" and "AND(FiltroUsuario)"; empty when there is none.
    QString CalculaRangoFiltro() const;
    // The SQL condition of the current key range; empty without range.
    const QString &Range() const { return m_range; }
    // Removes the key range; an open table is closed and opened again (first window).
    void CancelRange();

    // Opens the first window: the connection's date format becomes FormatoFechaSQLActual, the
    // key is loaded when unknown, an empty SQL text becomes the first window's statement. A
    // table whose master's data set is closed stays closed. Nothing happens while a row is
    // being deleted.
    void Open() override;
    // Keeps the fields' display properties, empties the SQL text and closes.
    void Close() override;
    // Drops the table / deletes its rows (and opens it again when it was open).
    void DeleteTable();
    void EmptyTable();

    int IndexFieldCount() const { return int(m_nombresCamposIndice.size()); }
    const QStringList &NombresCamposIndice() const { return m_nombresCamposIndice; }
    const QStringList &TiposCamposIndice() const { return m_tiposCamposIndice; }
    bool EsIndiceUnico() const { return m_esIndiceUnico; }
    // The index catalog: "<index>=<column>|<column>..." per index of the table whose name begins
    // with the table's name and "_", by name.
    const QStringList &ListaCamposIndices() const { return m_listaCamposIndices; }

    // Reloads the index catalog from the server.
    void CargarIndices();
    // The key fields, their SQL types and whether the key is unique, for index `Indice` of
    // table `Tabla` (the index name completed as IndexName says).
    void CargarCamposIndice(const QString &Tabla, const QString &Indice);
    // The SQL type of each named column of the table, in order; a column the table lacks
    // gives no line. Names compare without regard to case.
    QStringList TiposCampos(const QString &Tabla, const QStringList &Campos);
    // A key identifies a row when it is the primary key or holds all its columns (columns
    // joined by "|").
    bool ComprobarIndiceUnico(const QString &Tabla, const QString &Indice, const QString &Columnas);
    // The fields' Tag, DisplayWidth and read-only flag, kept across window loads.
    void GuardarPropiedadesCampos();
    void RestaurarPropiedadesCampos();
    const QStringList &PropiedadesTFields() const { return m_propiedadesTFields; }
    // The grid that shows the table, or nullptr.
    RejillaTabla *GridAsociado() const;

    // The auxiliary query on the same connection: window fetches, probes and DDL run on it.
    plat::DataSet &ADOQueryAux() { return *m_consultaAux; }

    // Public state that other components read and write.
    plat::DataSource *MyDataSource = nullptr; // the data source that shows the table
    bool AplicandoMasterDetail = false;       // a master applies its range now
    bool Mostrar100Percent = false;           // forces whole-table mode
    bool Mostrar0Percent = false;             // forces empty windows ("0 PERCENT")
    QString NumRegistrosBloqueInicial = QStringLiteral("50");
    bool Eliminando = false; // a row is being deleted
    // Seconds the statement of Open may run before it is stopped with a time-out error (0: no
    // limit). The windows read after the opening run without limit: a time-out while the user
    // scrolls has nowhere to ask whether to go on waiting.
    int TiempoEsperaApertura = 0;

    // --- Windows (table_windows.cpp) ------------------------------------------------------------
    // The statement of a window: purposes "first", "last", "next", "prior", "range", "findkey",
    // "findnearest" (any other gives the empty text). Valores are the sought key values
    // ("findkey", "findnearest"), as the fields hold them or as texts; Tamano the size, empty to
    // let the rules choose. Sets NumRegistrosBloque. With Parametros the key values are written
    // as "?" and their typed values appended to it, in order (as the windows run them); without,
    // as SQL literals.
    QString SentenciaBloque(const QString &Proposito, const QVariantList &Valores,
                            const QString &Tamano, QVariantList *Parametros = nullptr);
    // The size of the window last built, as written after TOP ("50", "1000", "100 PERCENT").
    const QString &NumRegistrosBloque() const { return m_numRegistrosBloque; }
    bool ModoTablaCompleta() const;
    // The statement whose rows the table holds now, and the values of its "?" marks.
    const QString &SentenciaVentana() const { return m_sentenciaVentana; }
    const QVariantList &ParametrosVentana() const { return m_parametrosVentana; }

    // The fields of a window statement ("*" with no fields), the key order in direction
    // "ASC" or "DESC", and a key field's direction.
    QString ColumnasBloque() const;
    QString OrdenClave(const QString &Sentido) const;
    QString SentidoCampo(const QString &Campo, const QString &Sentido) const;
    // The rows after (">") or before ("<") the given key values, in the key's order. The values
    // are typed (as the fields hold them), one per key field from the first.
    // These three write the values as literals, or, given Parametros, as "?" with the typed
    // values appended to it in the order of the marks.
    QString CondicionClave(const QVariantList &Valores, const QString &Operador,
                           QVariantList *Parametros = nullptr) const;
    // Rows at or after ("Desde") or at or before the first `n` of the key values (typed, or
    // texts as the user writes them).
    QString CondicionClaveDesde(const QVariantList &Valores, int n, const QString &Sentido,
                                QVariantList *Parametros = nullptr) const;
    // "WHERE (A = 'x' AND B = '5')": the rows equal to the key values; empty for none.
    QString CondicionClaveIgual(const QVariantList &Valores,
                                QVariantList *Parametros = nullptr) const;

    // The table takes over the rows of the open query (it is closed by the caller) and stands
    // on the first; the fields keep their display properties.
    void CargarBloqueDesde(plat::DataSet &Consulta);
    // The next and previous windows, when Next and Prior pass the window's edges.
    void CargarBloqueSiguiente();
    void CargarBloqueAnterior();
    // Probes: one small fetch each, NumRegistrosBloque left as it was.
    bool SinRegistrosAnteriores();
    bool SinRegistrosPosteriores();
    bool EnPrimerBloque();
    bool EnUltimoBloque();

    // The key values of the current row: texts, each followed by CR LF (empty when the table
    // is closed or holds no rows); the same texts as variants, one per key field (Null when
    // closed or empty); and the values as the fields hold them.
    QString ValoresClaveTexto() const;
    QVariantList ValoresClave() const;
    QVariantList ValoresClaveTipados() const;

    // --- Navigation (table_navigation.cpp) ------------------------------------------------------
    // Each first posts a row being edited.
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    // The true beginning and end of the data (the C macro EOF rules out the capitals). They
    // only read: no statement, no move, no flag changes.
    bool Bof() const override;
    bool Eof() const override;
    // Runs the statement of the rows held again and returns to the current key. Errors of the
    // statement reach the caller (the rows shown would be stale); returning to the key and
    // restoring the detail tables cannot fail.
    void Refresh() override;

    // --- Key search, ranges and Locate (table_search.cpp) ---------------------------------------
    // Values are given one per key field from the first, as the fields hold them or as texts.
    // A key found among the rows held costs no statement; otherwise the server is asked for the
    // rows that start at the key. True when the table now stands on a row with those values (a
    // text key matches without regard to case and surrounding blanks). A key that is not found
    // leaves the table as it was. More values than key fields raise an error; a value that
    // cannot be one of its key field's type is found nowhere.
    bool FindKey(const QVariantList &Valores);
    // Stands on the first row whose key is at or after the values, or on the last row.
    void FindNearest(const QVariantList &Valores);
    // Restricts the rows to a key range: equal start and end values on the leading key fields
    // give equalities, the rest bounds (a Null value leaves its side open). An open table loads
    // the first window of the range; a closed one keeps the range for its next Open. A range
    // that comes out empty cancels the range. The elements are given as callers write them:
    // SetRange({12, Desde}, {12, Hasta}).
    void SetRange(std::initializer_list<TVarRec> Inicio, std::initializer_list<TVarRec> Fin);
    void SetRange(const QVariantList &Inicio, const QVariantList &Fin);
    // Finds a row by any fields (names separated by ";"; one value, or a QVariantList for
    // several): by FindKey when they are the key's fields, else among the rows held (Options
    // apply there), else the server gives the first matching key, which FindKey then positions.
    bool Locate(const QString &KeyFields, const QVariant &KeyValues,
                plat::LocateOptions Options = {}) override;
    // The lower ("Desde") or upper bound of a range over the first `n` of the values; a Null
    // value leaves that key field unbounded. Empty when nothing bounds the rows.
    QString CondicionRango(const QVariantList &Valores, int n, const QString &Sentido) const;
    // "(Codigo='A7')", "(Cantidad=5)", "([Fecha Alta]='2024-03-05 00:00:00')": a field of the
    // table equal to a value, written as a safe SQL literal of the field's type; "(Campo IS
    // NULL)" for Null. A value that is not of the field's type raises a ConversionError.
    QString CondicionCampo(const QString &Campo, const QVariant &Valor) const;

    // --- Filters (table_filters.cpp) ------------------------------------------------------------
    // SQL condition of the rows; an empty one also empties FiltroUsuario. Changing a filter of an
    // open, filtered table reopens it (first window).
    void SetFilter(const QString &value) override;
    // Whether Filter, FiltroWHERE, FiltroUsuario and the row filters restrict the rows; changing
    // it on an open table reopens it.
    void SetFiltered(bool value) override;
    // The row filter the data set calls for each row while filtered: the user's OnFilterRecord,
    // then FiltroCalculado.
    void FiltrarRegistro(plat::DataSet &DataSet, bool &Accept);
    // FiltroCalculado for the row the fields read now: "Cantidad >= 5 AND Fecha < '01/02/2024'"
    // (every condition holds) or "Familia = 'A' OR Familia = 'B'" (one does).
    bool EvaluarFiltroCalculado();

    // --- Editing and bookmarks (table_editing.cpp) ----------------------------------------------
    // Last (the last window), then a new row after it.
    void Append() override;
    // Gives empty fields their neutral values and posts. An update that fails is tried once more
    // after the table is read again at the row's key, with the values the row held; inserts and
    // cancelled posts are never tried again.
    void Post() override;
    // Deletes the current row; in window mode the table then stands on the row that followed it
    // (or the last row).
    void Delete() override;
    // Null texts become '', Null integers and floats (and a float that is not finite) 0, a Null
    // date-time 30 December 1899. Other types stay as they are; a field that refuses the value
    // is left alone.
    void AsignarValoresNulos();
    // Bookmarks are the row's key values (ValoresClaveTexto) as UTF-16 bytes, so they survive
    // window changes; going to one is FindKey with them.
    QByteArray GetBookmark() const override;
    void GotoBookmark(const QByteArray &Bookmark) override;
    void FreeBookmark(const QByteArray &) {}
    // "TOKTTable" followed by the bookmark's text; setting it positions an open table (a text
    // without the prefix is a bookmark of the data set's own).
    QString BookMark() const;
    void SetBookMark(const QString &value);
    // Read from a form: the form's OnNewRecord and AfterDelete handlers are kept and the table's
    // own installed in front of them (new rows of a detail table take the master's values).
    void Loaded() override;

protected:
    bool acceptRecord() override;
    bool hasRecordFilter() const override;
    void beforeWrite() override;

private:
    struct FiltroCalculadoCompilado;

    // The table's definition from the catalog of its connection (kept there for a moment, so
    // the many look-ups of opening a table read it once); none when the table does not exist
    // or there is no connection.
    std::optional<plat::sql::TableDefinition> definicionTabla(const QString &Tabla);

    // Search.
    void terminarEdicion();
    QVariantList clavesLeidas() const;
    bool tomaVentanaVerdadera() const;
    bool situarEntreFilas(const QVariantList &clave);
    bool situarEnTablaCompleta(const QVariantList &clave);
    QString literalClave(const QVariant &valor, int indice) const;

    // Filters.
    void reabrirSiFiltrada();
    std::shared_ptr<const FiltroCalculadoCompilado> compilarFiltroCalculado(const QString &texto);

    // Editing.
    void CopiarValoresMaestro(plat::DataSet &DataSet);
    void FinEliminacion(plat::DataSet &DataSet);

    // Model.
    void vincular(const QString &nombre);
    void cargarPrimeraVentana();
    QString tipoCampoClave(int indice) const;
    bool usadaEnLookup() const;
    bool filtroRegistroUsuario() const;
    void postearEdicion();
    void notificarDesplazamiento();

    // Windows.
    QString tamanoVentana(const QString &proposito, const QString &tamano) const;
    bool sondaSinFilas(const QString &proposito);
    bool sondaContieneClave(const QString &proposito);
    void abrirAuxiliar(const QString &sentencia, const QVariantList &parametros = {});
    // Opens the auxiliary query on a window statement built as SentenciaBloque builds it, its
    // key values bound.
    void abrirVentana(const QString &proposito, const QVariantList &valores, const QString &tamano);
    QString valoresEnCondicion(const QString &plantilla, const QVariantList &Valores,
                               QVariantList *Parametros) const;
    QString plantillaClaveDesde(int m, int n, const QString &Sentido) const;
    int filasRejilla() const;
    bool volverAClave(const QVariantList &valores);

    // Property values.
    bool fActive = false;
    bool fBOF = true;
    bool fEOF = true;
    QString fFiltroWHERE;
    QString fFiltroCalculado;
    bool fReadOnly = false;
    QString fFiltroUsuario;
    QString fDatabaseName;
    bool fExclusive = false;
    QString fIndexFieldNames;
    QString fIndexName;
    plat::DataSource *fMasterSource = nullptr;
    QString fMasterFields;
    QString fTableName;
    QString fDescendingFields;

    QPointer<TOKTDatabase> m_conexion;
    QString m_range;
    QStringList m_nombresCamposIndice;
    QStringList m_tiposCamposIndice;
    QString m_numRegistrosBloque;
    QStringList m_propiedadesTFields;
    bool m_esIndiceUnico = false;
    QStringList m_listaCamposIndices;
    std::unique_ptr<plat::DataSet> m_consultaAux;
    QString m_sentenciaVentana;
    QVariantList m_parametrosVentana;

    std::shared_ptr<const FiltroCalculadoCompilado> m_filtroCalculado;
    NotifyEvent FOldOnNewRecord;
    NotifyEvent FOldAfterDelete;
    bool m_ganchosInstalados = false;
};
