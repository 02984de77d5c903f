#pragma once

#include "busqueda/enlace_busqueda_clasica.h"

#include "base/component.h"
#include "data/query.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <optional>
#include <vector>

class ColumnaRejilla;
class QAction;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TOKTDataSource;
class TOKTDBGrid;
namespace plat {
class CheckBox;
class ComboBox;
class Edit;
class Panel;
class SpeedButton;
} // namespace plat

// The classic search's query. Its rows come from the statement the form writes; its Filter (the
// grid's filters by value) is applied by the server: while filtered, the statement runs as a
// derived table with the filter as its WHERE, so the rows kept are those of the search (its TOP n
// included) that meet the filter, in the search's order. Changing the filter of an open query
// runs it again.
class ConsultaBusquedaClasica : public TOKTQuery
{
    Q_OBJECT

public:
    explicit ConsultaBusquedaClasica(plat::Component *AOwner = nullptr);

    // The statement without its ORDER BY, the columns it is ordered by ("Serie, Numero"; empty
    // for none) and whether it takes its first rows only (TOP): SQL() becomes the whole text.
    void SetSentencia(const QString &SinOrden, const QString &Orden, bool ConTop);
    const QString &Orden() const { return m_orden; }

    void SetFilter(const QString &filter) override;
    void SetFiltered(bool filtered) override;

protected:
    QString selectStatement() const override;

private:
    void reabrir();

    QString m_orden;
    bool m_conTop = false;
};

// How the typed values match the rows.
enum class ModoBusquedaClasica {
    Aproximada, // equal on every column but the last, from the value on (>=) on the last
    Fonetica,   // every value contained in its column
    Parcial,    // every column beginning with its value
};

// The classic record search "fGENEBUSQ": the user chooses the key or columns to search by
// ("Búsqueda por", a ";"-list), types one value per column (separated by ";" or ","), picks how
// they match and takes one row; the answer is the row's primary key, one value a line. The form
// remembers per user and table the columns chosen and the options (USUARIO.DatosBusqueda).
//
// What reaches the statement: the columns chosen must be columns of the table (else the search
// is refused with a message); each value is written for its column's type after the comparison
// is chosen: a text column compares with a quoted literal (quotes doubled), and in the LIKE
// modes its value is a pattern whose "%", "_" and "[" match themselves; a number column takes a
// checked number (or, in the LIKE modes, its text compared as text); a date column a date (a
// time for a column named "Hora") in the SQL format, in every mode by "=" and ">=". A value that
// reads as a date is a date only for a date column. The approximate mode is always ordered by
// its columns, so its TOP n are the first n from the value on.
class TfGENEBUSQ : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEBUSQ(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEBUSQ() override;

    static QString Titulo() { return QStringLiteral("Buscar"); }

    // --- Components ------------------------------------------------------------------------------
    QStatusBar *StatusBar1 = nullptr;
    plat::Edit *DatoABuscar = nullptr;
    plat::SpeedButton *pbConfigurar_PersonalizarBusqueda = nullptr;
    plat::Panel *PanelPersonalizarBusqueda = nullptr;
    plat::ComboBox *ListaCamposBusqueda = nullptr;
    plat::ComboBox *NumeroMaximoRegistros = nullptr;
    plat::CheckBox *ResultadosOrdenados = nullptr;
    plat::CheckBox *MostrarCamposMemo = nullptr;
    QRadioButton *BusquedaAproximada = nullptr;
    QRadioButton *BusquedaFonetica = nullptr;
    QRadioButton *BusquedaParcial = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    QPushButton *pbConforme = nullptr;
    QPushButton *pbCancelar = nullptr;
    ConsultaBusquedaClasica *Query1 = nullptr;
    TOKTDataSource *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *LetraPequena = nullptr;
    QAction *FiltrarRegistrosporValorIguala = nullptr;
    QAction *FiltrarRegistrosporValorDesde = nullptr;
    QAction *FiltrarRegistrosporValorHasta = nullptr;
    QAction *FiltrarRegistrosporValoresDesdeHasta1 = nullptr;
    QAction *CancelarFiltros1 = nullptr;
    QAction *ListadoProgramable1 = nullptr;

    // --- Fields the entry procedures set ---------------------------------------------------------
    QString NombreTabla;
    QString Filtro;         // the caller's restrictive condition
    QString CamposVisibles; // the SELECT's columns, empty for the default
    int IndiceBusqueda = 0; // kept, not used by the form
    // The chosen row's primary key, one value a line (an empty value stays empty).
    QStringList Resultado;
    QString FiltroManual;     // the grid's filters by value
    QString FiltroAutomatico; // emptied at each showing
    bool EsInicializacionControles = false;

    // Sets the fields from Parametros, shows the form modally and answers the chosen key, or
    // nothing when the user cancelled.
    std::optional<QStringList> Buscar(const ParametrosBusquedaClasica &Parametros);

    // --- Handlers --------------------------------------------------------------------------------
    void FormShow();
    void FormClose();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void pbConfigurar_PersonalizarBusquedaClick();
    void ModoBusquedaClick();
    // The search (Enter or a double click in the box). PorUsuario: the user started it, so an
    // empty result is told. False when no statement ran.
    bool pbBuscarClick(bool PorUsuario = true);
    void pbConformeClick();
    void DBGrid1KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                               QStyle::State State);
    void LetraPequenaClick();
    // The grid's filters by value; Sender's object name picks the comparison. True when the
    // filter was applied.
    // Campo: the field to filter by; empty: the grid's current column's.
    bool FiltrarRegistrosporValorClick(QAction *Sender, const QString &Campo = QString());
    void FiltrarRegistrosporValoresDesdeHasta1Click();
    void CancelarFiltros1Click();
    void ListadoProgramable1Click();
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // --- State -----------------------------------------------------------------------------------
    ModoBusquedaClasica Modo() const;
    void SetModo(ModoBusquedaClasica Modo);
    // The status text: "Búsqueda Aproximada por $Campos" and so on.
    void MostrarModoBusqueda();
    // FiltroManual and FiltroAutomatico joined by " AND " (or whichever is not empty).
    QString FiltroCombinado() const;
    // The statement the search would run now (Algorithm of the search, with the checks above).
    // Throws plat::ConversionError with a message for the user when a column is unknown or a
    // value does not suit its column.
    QString SentenciaBusqueda();
    // The user's stored choice for the table: the text of "Búsqueda por" and its marks.
    QString LeerDatosBusqueda() const;
    void GuardarDatosBusqueda();
    // The value stored for the current choice: "Codigo(A)(O)".
    QString ValorDatosBusqueda() const;

    // The entries of "Búsqueda por": the primary key, then the keys "Clave2", "Clave3" ... while
    // they exist, then every column not yet an entry.
    QStringList EntradasBusqueda() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Columna
    {
        QString nombre; // as the catalog spells it
        QString tipo;   // ftString, ftMemo, ftDateTime, ftInteger, ftSmallInt, ftFloat, ...
    };
    struct PartesSentencia
    {
        QString sinOrden; // the statement without ORDER BY
        QString orden;    // its order columns, empty for none
        bool conTop = false;
    };
    PartesSentencia partesBusqueda();
    void construirControles();
    void construirMenu();
    void cargarColumnas();
    const Columna *columna(const QString &Nombre) const;
    QString condicion(const Columna &Columna, const QString &Valor, bool Ultima,
                      ModoBusquedaClasica Modo) const;
    void ejecutarBusqueda(const QString &SinOrden, const QString &Orden, bool ConTop);
    void aplicarFiltroRejilla();
    QString campoSeleccionado() const;

    std::vector<Columna> m_columnas; // the table's columns, read at each showing
    QString m_columnasSelect;        // decided at the first search of a showing
    bool m_abierto = false;
    bool m_teclaDecimalPad = false; // the key going down is the numeric pad's decimal key
};

// The form, created on first use and kept for the run (owned by the services form).
TfGENEBUSQ &fGENEBUSQ();
// Installs the classic search behind EnlaceBusquedaClasica(). The start-up calls it.
void InstalarBusquedaClasica();
