#pragma once

#include "base/component.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <utility>

class QTableWidget;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// The field viewer "fGENEVLIS" ("Visor de Campos"): one record as a grid of two columns, the
// field's name on the left and its value on the right, one row per field. Its use is chosen by
// ModoVisorCampos() before the viewer is made:
//   "VisorCampos"         every field of a record, read only, no buttons; Ctrl+Z closes it;
//   "VisorCamposUsuario"  the site's user fields of a record, editable, saved by the caller;
//   "VisorAgregarDatos"   a record described field by field, with look-ups into tables, fixed
//                         lists of values, memo texts and the check of "&Grabar";
//   "VisorInstrucciones"  instruction lines: names split into words, the first column wider.
//
// A caller, in this order: sets the mode; makes the viewer; sets its caption and Opciones;
// PrepararRejilla(number of fields); AsignarFila for each row from 1; fills ListaTablasConexion
// and the memo texts (AgregarCampoMemo); MostrarModal; on QDialog::Accepted reads ValorFila for
// rows 1 onwards; frees the viewer.
//
// Values are kept whole: a row's value is the caller's text, line breaks and every character
// included, and the grid only shows it with its line breaks as blanks. Memo texts live in a list
// of their own, never in a text with separator characters, so no value can shift or cut another.
// Row 0 holds the titles "Campo" and "Valor"; the first FixedRows() rows and every row whose name
// holds "(*)" cannot be selected or edited.
//
// Look-up entries (ListaTablasConexion), elements separated by ">", the entry of a row found by
// its element 1 equal to the row's name:
//   search     "TABLE>Field>>Options"            (Options: "Multiseleccion", "NoValidar")
//   fixed list "?Field>Field>A/B/C>DefinitionTable"
class TfGENEVLIS : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEVLIS(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEVLIS() override;

    // The design client size, the default column width and row height, in pixels.
    static constexpr int kAnchoDiseno = 393;
    static constexpr int kAltoDiseno = 282;
    static constexpr int kAnchoColumnaDefecto = 150;
    static constexpr int kAnchoValorDiseno = 218;
    static constexpr int kAltoFilaDefecto = 16;
    static constexpr int kAltoPanelControl = 33;

    plat::Panel *PanelGrid = nullptr;
    QTableWidget *StringGrid = nullptr;
    plat::SpeedButton *pbAjustar_Auto = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbGrabar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

    int BordersHeight = 0;
    int OldWidth = 0;
    int MaxHeight = 0;
    int PosXInicio = 0;
    // The look-up entries of the rows (see above).
    QStringList ListaTablasConexion;
    // The caller's option words: "RespetarNombresCampos" shows the names as given.
    QString Opciones;

    // --- The grid --------------------------------------------------------------------------
    // Two columns, the title row and Filas rows of fields, every cell empty but the titles; one
    // fixed row.
    void PrepararRejilla(int Filas);
    int RowCount() const;
    int FixedRows() const { return m_filasFijas; }
    // The rows from 0 to Filas - 1 become fixed (at least the title row).
    void SetFixedRows(int Filas);
    void AsignarFila(int Fila, const QString &Nombre, const QString &Valor);
    QString NombreFila(int Fila) const;
    // The row's whole value, as given or as the user left it.
    QString ValorFila(int Fila) const;
    void SetValorFila(int Fila, const QString &Valor);
    // The name as column 0 shows it: as given with "RespetarNombresCampos", split into words in
    // "VisorInstrucciones", else its leading words abbreviated to one letter (C.Articulo).
    QString NombreMostrado(const QString &Nombre) const;

    // --- Memo fields ------------------------------------------------------------------------
    // Texto with its line breaks as they are; a name given again replaces its text.
    void AgregarCampoMemo(const QString &Nombre, const QString &Texto);
    bool EsCampoMemo(const QString &Nombre) const;
    QString TextoCampoMemo(const QString &Nombre) const;
    const QList<std::pair<QString, QString>> &ListaCamposMemo() const { return m_memos; }
    void VaciarCamposMemo() { m_memos.clear(); }

    // --- Running it -------------------------------------------------------------------------
    // Prepares the show (FormShow), runs the viewer modally through the presenter and, when it
    // returns, remembers where it stood (FormClose). QDialog's result.
    int MostrarModal();

    // The event handlers.
    void FormShow();
    void FormResize();
    void FormClose();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    // Whether the cell may become the current one: not a fixed row, not a "(*)" row.
    bool StringGridSelectCell(int Columna, int Fila) const;
    // Double click, and F2: the current row's look-up, fixed list, search or memo text.
    void StringGridDblClick();
    // A drag that starts on the first column's right edge widens or narrows it by the distance.
    void StringGridMouseDown(int X);
    void StringGridMouseUp(int X);
    void pbAjustar_AutoClick();
    // The check of "&Grabar" (VisorAgregarDatos only); true when every row passed.
    bool ValidarDatos();
    void pbGrabarClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aplicarEdicion();
    QString entradaConexion(const QString &Nombre) const;

    QList<std::pair<QString, QString>> m_memos;
    int m_filasFijas = 1;
    bool m_pulsadoEnBorde = false;
};

// The viewer's mode: "VisorCampos", "VisorCamposUsuario", "VisorAgregarDatos" or
// "VisorInstrucciones"; set by the caller before it makes the viewer.
QString &ModoVisorCampos();
// Where the last viewer was when it closed (left, top, height, width); all 0 at first. A viewer
// made afterwards takes that place.
struct PosicionVisor
{
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
};
PosicionVisor &PosicionVisorCampos();

// The latest viewer made, while it exists.
extern QPointer<TfGENEVLIS> fGENEVLIS;

// A memo value on one line of a record text ("name=value" lines, one value a line): "\" is
// written "\\" and a line break "\n" (CR LF, CR or LF alike), and read back the same way, so a
// value keeps every character and never cuts its line.
QString ValorMemoEnLinea(const QString &Valor);
QString ValorMemoDeLinea(const QString &Linea);

struct EdicionFilasRegistro;
// The viewer in the mode "VisorAgregarDatos" on a record described row by row (owned by the
// general data module for the call); true when the user accepted, and then the rows hold the
// edited values.
bool EditarFilasRegistroEnVisor(EdicionFilasRegistro &Edicion);
