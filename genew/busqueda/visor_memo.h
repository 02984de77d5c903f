#pragma once

#include "base/component.h"
#include "forms/controls.h"
#include "forms/data_controls.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class TOKTDataSource;
namespace plat {
class DataSet;
}

// A memo over one text field of its data source's current row. The text is shown as the field
// holds it and written back the same way: a field whose lines end in CR LF (or that has no line
// break) gets CR LF again, one that uses LF alone keeps LF. Showing a text is checked by reading
// it back: a text the editor would change (a lone CR, mixed line endings, the editor's own
// separator characters) is not representable, nor is one with a line longer than kLineaMaxima
// (the editor lays a paragraph out whole: one line of megabytes takes it minutes), which is
// shown with such lines cut. The memo then shows the text read-only and never writes it, so
// nothing of it is lost. Typing puts the data set in edit; the text reaches the field
// through UpdateRecord (the viewer calls it when it closes) or before the data set posts.
class DBMemo : public QPlainTextEdit, public plat::Component, public plat::DataFieldControl
{
    Q_OBJECT

public:
    explicit DBMemo(plat::Component *owner, QWidget *parent = nullptr,
                    const QString &name = QString());

    plat::FieldDataLink &Link() { return m_link; }
    // Read-only as the form asks; the memo is read-only too while its text is not
    // representable or its field cannot be written.
    bool ReadOnly() const { return m_soloLectura; }
    void SetReadOnly(bool value);

    // The text as the field would hold it: what the user sees with the field's line endings,
    // or the field's own text while the memo cannot represent it.
    QString Texto() const;
    // The longest line the memo shows and edits whole, in characters.
    static constexpr qsizetype kLineaMaxima = 50000;

    // Whether the text last shown reads back exactly as the field holds it.
    bool Representable() const { return m_representable; }
    // Whether it is not because some line is longer than kLineaMaxima.
    bool LineasRecortadas() const { return m_lineasRecortadas; }
    // Removes the empty lines at the end of the text (a change the field then receives).
    void QuitarLineasVaciasFinales();

    const plat::ControlEvent &OnDblClick() const { return m_onDblClick; }
    void SetOnDblClick(plat::ControlEvent handler) { m_onDblClick = std::move(handler); }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void mostrar();
    void escribir();
    void aplicarSoloLectura();
    QString textoDelEditor() const;

    QString m_original; // the field's text as last shown
    bool m_crlf = true;
    bool m_representable = true;
    bool m_lineasRecortadas = false;
    bool m_soloLectura = false;
    bool m_mostrando = false;
    plat::ControlEvent m_onDblClick;
};

// "Visor de Campos de Texto": the long text of one memo field of the current record of a data
// set, in a window of its own, read-only or for editing. Created once and reused (fGENEVMEM());
// each showing binds the memo to the caller's data set and field and lets go of them afterwards.
class TfGENEVMEM : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEVMEM(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEVMEM() override;

    // Shows the field for editing and answers the memo's final text in Texto. The caller puts
    // the data set in edit beforehand and stores the result. Opciones: "CursorAlFinal" puts the
    // caret after the last character (otherwise it starts at the beginning).
    void VisualizarAsignarCampoTexto(plat::DataSet &DataSet, const QString &Titulo,
                                     const QString &NombreCampo, QString &Texto,
                                     const QString &Opciones = QString());
    // Shows the field read-only.
    void VisualizarCampoTexto(plat::DataSet &DataSet, const QString &Titulo,
                              const QString &NombreCampo);

    // The search key (F2) and a double click in the memo: when DatosBusquedas names a table
    // ("table;index number;columns") and the memo may be edited, the record search runs on that
    // table and appends the chosen key (or the chosen record's first named column) and a line
    // break to the text.
    Q_INVOKABLE void BuscarDatosDBEdit();

    // What the search key looks up: table, index number and column list separated by ";".
    // Emptied after each showing.
    QString DatosBusquedas;

    DBMemo *Memo = nullptr;
    TOKTDataSource *DataSource1 = nullptr;

protected:
    void done(int r) override;

private:
    void mostrar(plat::DataSet &DataSet, const QString &Titulo, const QString &NombreCampo,
                 bool Edicion, const QString &Opciones);
    void desvincular();
};

// The single viewer, created on first use and kept for the run.
TfGENEVMEM &fGENEVMEM();
