#pragma once

#include "base/component.h"

#include <QDialog>
#include <QStringList>
#include <QStyle>

class QMenu;
class QAction;
class ColumnaRejilla;
class QPainter;
class TOKTDBGrid;
class TOKTDataSource;
class TOKTTable;
namespace plat {
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// "Mantenimiento de Lista": the one grid dialog that shows, edits or picks rows that are not a
// table of the database, and, as the from/to selection, takes a lower and an upper bound per
// field. The caller's rows (text, one a line, fields separated by "|") are loaded into this
// station's own work table for the form (TEMPnnnnnn_fGENEMLIS in the general database), shown
// in a data grid with the standard keys, filters and totals, and returned as text. A call makes
// the form, and drops the table and frees the form when it ends.
//
// Row text: a line break inside a value is written as "·" (and "·" read back as a line break),
// and a "|" inside a value as "¦", so that a value never splits or shifts a returned row.
//
// Calculation rules (element 4 of a field's definition, "Target->expression" or "Copiar"): when
// the user leaves the field's column in a row being edited, the target takes the expression's
// value. The expression is read as tokens: a name stands for the whole field of that name only
// ("Precio" never touches "PrecioCompra"), as its number (0 for a text that is not one, or no
// such field); "#" rounds to a multiple.
class TfGENEMLIS : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    // TipoInterfaz: empty for list maintenance, "SeleccionDesdeHasta" for the from/to selection.
    explicit TfGENEMLIS(plat::Component *owner, const QString &TipoInterfaz = QString());
    ~TfGENEMLIS() override;

    plat::Panel *P1 = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    plat::Panel *PanelTotales = nullptr;
    plat::Label *LBTextoTotales = nullptr;
    plat::Label *LBTotales = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbRestablecer = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;
    TOKTTable *Temporal = nullptr;
    TOKTDataSource *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *FiltrarRegistrosporValorIgualA = nullptr;
    QAction *FiltrarRegistrosporValorDesde = nullptr;
    QAction *FiltrarRegistrosporValorHasta = nullptr;
    QAction *FiltrarRegistrosporValoresDesdeHasta = nullptr;
    QAction *CancelarFiltros = nullptr;
    QAction *VerDetalle1 = nullptr;
    QAction *ListadoProgramable1 = nullptr;

    QString TipoInterfaz;
    QStringList DatosOriginales;
    QStringList ListaReglasCalculo;  // "Campo:rule"
    QStringList ListaTablasConexion; // "TABLA>Campo" or "TABLA>Campo>?"
    QStringList ListaValoresLimite;  // from/to: "limit from|limit to" per row
    QStringList ListaCampos;         // from/to: the field definition per row
    QString CamposTotalizadores;     // names separated by ";"
    bool OpcionNoRedimensionarDBGrid = false;
    bool PermitirInsercion = true;

    bool EsSeleccionDesdeHasta() const;
    // Prepares the form for showing: fonts, column widths and titles, the original rows, the
    // totals (the form's show; run before the modal loop, so that a scripted run sees it too).
    void FormShow();
    // The checks and rules of leaving the grid's selected field while its row is edited; false
    // keeps the user in the column. True while the table is only browsed.
    bool ValidarColumna();
    bool ValidarColumna(const QString &NombreCampo);
    void CalcularTotales();
    void RefrescarTotales() { CalcularTotales(); }
    // Puts back the rows of DatosOriginales (in the from/to selection, after asking, the rows'
    // limits); insertion is forbidden afterwards.
    void pbRestablecerClick();
    // A double click: accepts a read-only grid; otherwise the selected cell takes a value chosen
    // from the column's connection table.
    void DBGrid1DblClick();
    void FiltrarRegistrosporValorClick(QAction *Item);
    void FiltrarRegistrosporValoresDesdeHastaClick();
    void CancelarFiltrosClick();
    // On a memo column, its text in the detail viewer ("Detalle del campo " and the field's
    // words); nothing on any other column.
    void VerDetalle1Click();
    // The programmable listing of the grid's rows, named by the form and titled by its caption.
    void ListadoProgramable1Click();
    // Leaving the grid while a row is edited checks the selected column and posts the row; a
    // failed check keeps the focus in the grid.
    void DBGrid1Exit();
    // A row's look from its "EstiloLinea" field ("font colour,font style,background colour").
    void DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                               QStyle::State State);

    // The current row's fields 1 to N as row text.
    QString TextoFilaActual() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ajustarColumnas();
    // Widens the window, up to the screen's width, when it is too narrow to show every column's
    // characters.
    void ensancharParaColumnas();
    void colocarBotones();
    void columnaCambiada(const QModelIndex &actual, const QModelIndex &anterior);
    QString campoDeColumna(int columnaVista) const;
    bool validarDesdeHasta(const QString &NombreCampo);

    QString m_campoActual; // the field of the grid's selected column, as last validated
    bool m_volviendo = false;
};

// The list maintenance dialog over Datos (one row a line, fields separated by "|"). Parametros,
// lines of key "=" value: "Modo" ("Consulta", "Eliminar", "Sin Seleccion"), "NumeroCampos",
// "DefinicionCampos" (definitions "name,type,width,flags,rule,,connection table" separated by
// ";"), "Formato" (left, top, width, height), "Titulo", "CamposTotalizadores" (names separated
// by ";"), "Opciones" ("NoRedimensionarGrid", "Multiseleccion", "ActivarKeyPadEnPantalla",
// "NoPermitirInsercion"). The rows on OK (every row when editing; the chosen row, the marked rows,
// or with "Eliminar" every remaining row when consulting), joined by CR LF; on cancel the rows as
// given when editing (empty when the user asks for it) or with "Eliminar", else empty. A
// "NumeroCampos" that is not a whole number returns that default at once.
QString MantenimientoLista(const QString &Parametros, const QString &Datos);
// The from/to selection: one row per definition of "DefinicionCampos" (with "Titulo" and
// "Formato"); Datos has one line per definition, "from|to|limit from|limit to". OK gives one line
// per row "from|to|limit from|limit to"; cancel the line "Cancelar" followed by the given lines.
// Every line ends with CR LF. Bounds are checked by the field's type as the user leaves them,
// and leaving the lower bound copies it into the upper one.
QString SeleccionDesdeHasta(const QString &Parametros, const QString &Datos);

// A value as row text ("·" for a line break, "¦" for "|"), and back.
QString ValorATextoFila(const QString &Valor);
QString TextoFilaAValor(const QString &Texto);
