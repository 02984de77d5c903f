#pragma once

#include "base/component.h"
#include "datamodule/registros_ini.h"

#include <QDialog>
#include <QStringList>

#include <utility>

class QTableWidget;
namespace plat {
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The name-and-value record editor "fGENERINI" ("Editor de Registro INI"): a record held as lines
// "name=value" edited as a grid of two columns, the names fixed on the left and the values on
// the right. A row's options (Opciones of its line) make its value cell:
//   "A,B,C"                          a drop-down list of those values;
//   "ELLIPSIS_RANGO"                 a button asking for the from and to of "from..to";
//   "ELLIPSIS_GA:profile"            a button choosing analysis groups of the profile (the
//                                    chosen lines joined by "·", as the record keeps them);
//   "ELLIPSIS_VALORES:A*,B,C*"       a button choosing several of the values ("*": chosen now);
//   nothing                          a free text.
// Rows of lines the record's defaults do not name (Desconocida) come after the others, their
// names greyed; a line without "=" is shown and given back as it is, not edited.
//
// Other callers may give look-ups (ListaTablasConexion, the field viewer's entries "TABLE>Name>>
// Options" and "?Name>Name>A/B/C>Table") and memo texts (AgregarCampoMemo): a double click or F2
// on such a row opens the search or the option picker, and shows the memo's text read only; the
// check of "&Aceptar" requires listed values and existing keys. The general data module's entry
// (DatosRegistrosINI::EditarRegistroINI) gives neither.
class TfGENERINI : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENERINI(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENERINI() override;

    // The design client size, the default column width, row height and button panel height.
    static constexpr int kAnchoDiseno = 281;
    static constexpr int kAltoDiseno = 282;
    static constexpr int kAnchoColumnaDefecto = 145;
    static constexpr int kAltoFilaDefecto = 18;
    static constexpr int kAltoPanelControl = 33;

    plat::Panel *PanelGrid = nullptr;
    plat::Label *Descripcion = nullptr;
    QTableWidget *StringGrid = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

    int BordersHeight = 0;
    int MaxHeight = 0;
    QStringList ListaTablasConexion;

    // --- The rows --------------------------------------------------------------------------
    // Replaces the rows by Lineas, with the column titles; each line's value cell as its
    // option says.
    void AsignarLineas(const QList<DatosRegistrosINI::EdicionRegistroINI::Linea> &Lineas,
                       const QString &TituloNombres, const QString &TituloValores);
    int Filas() const;
    QString NombreFila(int Fila) const;
    QString ValorFila(int Fila) const;
    void SetValorFila(int Fila, const QString &Valor);
    QString OpcionFila(int Fila) const;
    // The line a row gives back: "name=value", or the line as it was for a line without "=".
    QString LineaFila(int Fila) const;

    // --- Memo texts -------------------------------------------------------------------------
    void AgregarCampoMemo(const QString &Nombre, const QString &Texto);
    QString TextoCampoMemo(const QString &Nombre) const;

    // --- Running it -------------------------------------------------------------------------
    // Prepares the show (FormShow) and runs the editor modally through the presenter.
    int MostrarModal();

    // The event handlers.
    void FormShow();
    void FormResize();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    // Whether a row may become the current one: not a row whose name holds "(*)", nor a line
    // without "=".
    bool StringGridSelectCell(int Fila) const;
    // Double click and F2 on the current row: its fixed list or look-up, then its memo text.
    void StringGridDblClick();
    // The button of a value cell: the range, the analysis groups or the values to choose.
    void StringGridEditButtonClick(int Fila);
    // The check of "&Aceptar": every row with a look-up entry; true when all passed.
    bool ValidarDatos();
    void pbAceptarClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString entradaConexion(const QString &Nombre) const;
    void ajustarColumnaNombres();

    QList<DatosRegistrosINI::EdicionRegistroINI::Linea> m_lineas;
    QList<std::pair<QString, QString>> m_memos;
};

// Edits Edicion in the form: the record editor behind DatosRegistrosINI::FormularioRegistroINI().
// Opens where Edicion says (left or top given: there, else centred on the screen; a width and
// height given replace the designed ones) and gives back the values and, on closing, the size
// with left and top 0, so the next editor opens centred with the last size.
bool EditarConFormularioRegistroINI(DatosRegistrosINI::EdicionRegistroINI &Edicion);

// Puts the name-and-value editor behind the hooks that wait for it: the record dialog's
// instruction editor (DatosDialogoRegistro::InstalarEditorRegistroINI) and the general search's
// settings and filter editor (EnlaceEditorRegistroINI). The program's start-up calls it.
void InstalarEditoresRegistroINI();
