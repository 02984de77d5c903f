#pragma once

#include "base/component.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TOKTTable;
namespace plat {
class ComboBox;
class DataSet;
class Edit;
namespace sql {
class Connection;
}
} // namespace plat

// The filter builder "fGENEFILT": the user restricts the rows of a table or query that another
// form shows. He builds lines (a column, an operator and a quoted value in parentheses, joined
// by AND) or writes the filter by hand, applies it, and may keep it under a description in
// FILTRO (NombreTabla, Descripcion, Filtro) to apply it again later.
//
// A filter reaches the data set only when FiltroLibreAceptable accepts it: one boolean
// condition that stays inside the parentheses it is placed in (balanced brackets, no ";", no
// comment, no statement word, no variable), which the SQL translator reads as the WHERE of a
// SELECT on the table. Values of the lines are literals with their quotes doubled, dates in the
// SQL format.
class TfGENEFILT : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEFILT(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEFILT() override;

    // --- Components ------------------------------------------------------------------------------
    plat::ComboBox *EditDescripcionFiltro = nullptr; // the saved filters' descriptions
    plat::ComboBox *ListaCampos = nullptr;
    plat::ComboBox *Operador = nullptr;
    plat::Edit *Valor = nullptr;
    QPushButton *pb_Agregar = nullptr;
    QPlainTextEdit *MemoFiltros = nullptr;
    QPushButton *pbAplicar = nullptr;
    QPushButton *pbCancelar = nullptr;
    QPushButton *pbRestablecer = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QAction *Guardar = nullptr;
    QAction *GuardarComo = nullptr;
    QAction *Eliminar = nullptr;
    QAction *Salir = nullptr;
    TOKTTable *Filtro = nullptr; // FILTRO, restricted to NombreTabla's rows

    QString NombreTabla;         // the filtered table's name, without owner
    QStringList ListaTiposCampo; // one type name per entry of ListaCampos

    // Shows the builder modally for Tabla and, on "&Aplicar" or "&Restablecer", applies the
    // filter to it (see AplicarFiltro).
    void FiltrarRegistros(plat::DataSet &Tabla);
    // Applies Texto to Tabla: a TOKTTable as its FiltroUsuario, any other data set as its
    // Filter; an empty text switches filtering off. A text FiltroLibreAceptable refuses, or one
    // the data set refuses, is told ("¡La lista de filtros es incorrecta! ...") and leaves the
    // data set unfiltered. True when the filter was applied.
    static bool AplicarFiltro(plat::DataSet &Tabla, const QString &Texto);
    // Whether Texto may be applied as a free filter of NombreTabla: see the class comment.
    // Conexion, when given, translates it. Motivo says why not.
    static bool FiltroLibreAceptable(const QString &Texto, const QString &NombreTabla,
                                     plat::sql::Connection *Conexion, QString *Motivo = nullptr);

    // --- Handlers --------------------------------------------------------------------------------
    void pb_AgregarClick();
    void pbRestablecerClick();
    void EditDescripcionFiltroClick();
    void GuardarClick();
    void GuardarComoClick();
    void EliminarClick();

private:
    void construir();
    void cargarDescripciones(const QString &Elegida);
    bool situarEn(const QString &Descripcion);
    QString descripcionActual() const;
};

// The builder, created on first use and kept for the run (owned by the services form).
TfGENEFILT &fGENEFILT();
