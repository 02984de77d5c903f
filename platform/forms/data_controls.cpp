/*
 * Keeps Qt widgets and one field of a data source's current row in step. Changes in the data set
 * reach a control's field link, whose OnDataChange and OnEditingChange run mostrar() to repaint
 * from the field. In the edit and combo boxes over a field, user input sets the link's modified
 * flag, asks the data set to go into edit and waits until UpdateRecord() passes it to the field
 * through OnUpdateData. While that flag is set, repainting leaves the user's text alone. The
 * lookup box writes its key at once, and the image only shows.
 */
#include "data_controls.h"

#include "base/exception_guard.h"
#include "dataset/data_source.h"
#include "dataset/field.h"

#include <QKeyEvent>
#include <QPixmap>

namespace plat {
namespace data_controls {

void nombrar(Component &componente, const QString &nombre)
{
    if (!nombre.isEmpty())
        componente.SetName(nombre);
}

// Read-only unless the field can be written, or could be once the data set is put in edit.
bool soloLectura(const FieldDataLink &link)
{
    const plat::Field *campo = link.Field();
    if (!campo || campo->ReadOnly() || campo->FieldKind() == Field::Kind::Calculated)
        return true;
    // A row already in edit is writable even when its source has AutoEdit off. With AutoEdit off,
    // the control is read-only while browsing and opens up once the program calls Edit().
    const plat::DataSource *fuente = link.DataSource();
    return !link.Editing() && !(fuente && fuente->AutoEdit());
}

} // namespace data_controls

// --- FieldDataLink ------------------------------------------------------------------------------

void FieldDataLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    RecordChanged(nullptr);
}

plat::Field *FieldDataLink::Field() const
{
    // The field is looked up by name on each call and not kept, so no stale pointer survives a
    // change of data set or of field name.
    plat::DataSet *datos = DataSet();
    return datos && Active() && !m_fieldName.isEmpty() ? datos->FindField(m_fieldName) : nullptr;
}

void FieldDataLink::UpdateRecord()
{
    // If OnUpdateData throws, the flag is not reached and stays true. The refused text therefore
    // still counts as pending: "abc" typed over an integer field remains in the box to be
    // corrected or dropped with Escape.
    if (m_modified && OnUpdateData)
        OnUpdateData();
    m_modified = false;
}

void FieldDataLink::RecordChanged(plat::Field *field)
{
    if (field && field != Field())
        return;
    // The row as a whole is announced again when the data set goes into edit: what the user
    // is typing stays.
    if (!field && m_modified && Editing())
        return;
    // Cleared before the callback, because a mostrar() that sees the flag set does not replace the
    // text. A change to this very field gets here even with typing pending, and the field's value
    // wins.
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void FieldDataLink::UpdateData()
{
    // Called from inside the data set's post: a failure here is the control's to report.
    guarded([this] { UpdateRecord(); });
}

// --- DBEdit -------------------------------------------------------------------------------------

DBEdit::DBEdit(Component *owner, QWidget *parent, const QString &name)
    : QLineEdit(parent)
    , Component(owner)
{
    data_controls::nombrar(*this, name);
    m_link.OnDataChange = [this] { mostrar(); };
    m_link.OnEditingChange = [this] { mostrar(); };
    m_link.OnUpdateData = [this] { escribir(); };
    // Qt emits textEdited for the user's edits and not for setText(), so mostrar() does not come
    // back through here.
    connect(this, &QLineEdit::textEdited, this, [this] {
        guarded(
            [this] {
                // Set before Edit(), because going into edit announces the row again. Without the
                // flag, that repaint would put the old value over the first key typed.
                m_link.SetModified(true);
                if (!m_link.Field() || !m_link.Edit()) {
                    m_link.SetModified(false);
                    mostrar(); // the row cannot be edited now: the field's value stays shown
                }
            },
            this);
    });
    mostrar();
}

void DBEdit::mostrar()
{
    const plat::Field *campo = m_link.Field();
    // A focused box shows the editing text even before the row is in edit, so the user starts
    // typing from the plain value and not from its formatted form.
    const bool editando = m_link.Editing() || hasFocus();
    const QString texto = !campo ? QString() : editando ? campo->Text() : campo->DisplayText();
    setReadOnly(data_controls::soloLectura(m_link));
    if (campo && campo->Size() > 0 && !campo->IsNumeric())
        setMaxLength(campo->Size());
    // The comparison spares an unchanged box a setText(), which would move the cursor to the end
    // and drop the selection.
    if (!m_link.Modified() && text() != texto)
        setText(texto);
}

void DBEdit::escribir()
{
    if (plat::Field *campo = m_link.Field())
        campo->SetText(text());
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    // A value the field refuses is reported and the field's own value shown again.
    if (!guarded([this] { m_link.UpdateRecord(); }, this))
        mostrar();
    // hasFocus() is already false here, so the mostrar() below changes a written value from its
    // editing text to its display text.
    QLineEdit::focusOutEvent(event);
    mostrar();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // Drops only the typed text; the data set stays in the state it was in. With nothing pending,
    // Escape goes on to the base class.
    if (event->key() == Qt::Key_Escape && m_link.Modified()) {
        m_link.SetModified(false);
        mostrar();
        return;
    }
    // The field is written before the base class handles the key, so whoever listens to
    // returnPressed finds the new value in it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!guarded([this] { m_link.UpdateRecord(); }, this))
            mostrar();
    }
    QLineEdit::keyPressEvent(event);
}

// --- DBComboBox ---------------------------------------------------------------------------------

DBComboBox::DBComboBox(Component *owner, QWidget *parent, const QString &name)
    : QComboBox(parent)
    , Component(owner)
{
    data_controls::nombrar(*this, name);
    m_link.OnDataChange = [this] { mostrar(); };
    m_link.OnEditingChange = [this] { mostrar(); };
    m_link.OnUpdateData = [this] {
        if (plat::Field *campo = m_link.Field())
            campo->SetText(currentText());
    };
    // currentTextChanged also fires when the program changes the text or the items. m_mostrando
    // lets cambiado() tell mostrar()'s own changes from the rest.
    connect(this, &QComboBox::currentTextChanged, this, [this] { cambiado(); });
    mostrar();
}

void DBComboBox::mostrar()
{
    // Done before the early return, so the enabled state follows the row even while a choice is
    // pending.
    setEnabled(!data_controls::soloLectura(m_link));
    if (m_link.Modified())
        return; // the user's choice waits to be written
    m_mostrando = true;
    const plat::Field *campo = m_link.Field();
    const QString texto = campo ? campo->Text() : QString();
    // A value that is not among the items gives -1: a non-editable box then shows no selection,
    // and the field keeps its value.
    const int indice = findText(texto);
    if (isEditable())
        setEditText(texto);
    else
        setCurrentIndex(indice);
    m_mostrando = false;
}

void DBComboBox::cambiado()
{
    if (m_mostrando)
        return;
    guarded(
        [this] {
            m_link.SetModified(true);
            if (!m_link.Field() || !m_link.Edit()) {
                m_link.SetModified(false);
                mostrar();
                return;
            }
            // A choice from the list is written at once; typed text when the box is left.
            if (!hasFocus() || !isEditable())
                m_link.UpdateRecord();
        },
        this);
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    // With nothing pending, UpdateRecord() does not call OnUpdateData, so merely passing through
    // the box leaves the field as it was.
    if (!guarded([this] { m_link.UpdateRecord(); }, this))
        mostrar();
    QComboBox::focusOutEvent(event);
}

// --- DBImage ------------------------------------------------------------------------------------

DBImage::DBImage(Component *owner, QWidget *parent, const QString &name)
    : QLabel(parent)
    , Component(owner)
{
    data_controls::nombrar(*this, name);
    setAlignment(Qt::AlignCenter);
    m_link.OnDataChange = [this] { mostrar(); };
    mostrar();
}

void DBImage::mostrar()
{
    const plat::Field *campo = m_link.Field();
    // Stays null with no field, a null value or bytes that Qt cannot decode; all three end in an
    // empty label, so the previous row's picture does not linger.
    QPixmap imagen;
    if (campo && !campo->IsNull())
        imagen.loadFromData(campo->AsBytes());
    if (imagen.isNull())
        clear();
    else
        setPixmap(imagen);
}

// --- DBLookupComboBox ---------------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(Component *owner, QWidget *parent, const QString &name)
    : QComboBox(parent)
    , Component(owner)
{
    data_controls::nombrar(*this, name);
    m_link.OnDataChange = [this] { mostrar(); };
    m_link.OnEditingChange = [this] { mostrar(); };
    m_lista.OnCambio = [this] { RecargarLista(); };
    // activated is emitted when the user picks an item, not by setCurrentIndex(), so SetKeyValue()
    // can move the selection without writing the field.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) { elegido(i); });
}

void DBLookupComboBox::SetKeyField(const QString &name)
{
    m_campoClave = name;
    RecargarLista();
}

void DBLookupComboBox::SetListField(const QString &name)
{
    m_campoLista = name;
    RecargarLista();
}

void DBLookupComboBox::RecargarLista()
{
    // Emptying the box loses its selection; the closing mostrar() finds it again from the field's
    // key. A closed list, or a key or list field that is not found, leaves the box empty.
    m_mostrando = true;
    clear();
    plat::DataSet *lista = m_lista.DataSet();
    plat::Field *clave = lista && m_lista.Active() ? lista->FindField(m_campoClave) : nullptr;
    plat::Field *texto =
        lista && m_lista.Active()
            ? lista->FindField(m_campoLista.isEmpty() ? m_campoClave : m_campoLista)
            : nullptr;
    if (clave && texto) {
        // The rows are read where they stand: the list data set does not move.
        const int filas = lista->RecordCount();
        for (int fila = 0; fila < filas; ++fila) {
            // lector has to live until addItem() has run: it is what ties clave and texto to row
            // fila while the list's current row stays put.
            DataSet::RowReader lector(*lista, fila);
            addItem(texto->DisplayText(), clave->Value());
        }
    }
    m_mostrando = false;
    mostrar();
}

void DBLookupComboBox::SetKeyValue(const QVariant &value)
{
    // The key is kept even when no item carries it, so KeyValue() can hold a value while the index
    // is -1.
    m_valorClave = value;
    m_mostrando = true;
    int indice = -1;
    // Without this test a null key, whose text is empty, would match an item with an empty key.
    // Keys are compared as text, so the number 4 matches "4", and the first match wins.
    if (!value.isNull()) {
        for (int i = 0; i < count() && indice < 0; ++i) {
            if (itemData(i).toString() == value.toString())
                indice = i;
        }
    }
    setCurrentIndex(indice);
    m_mostrando = false;
}

void DBLookupComboBox::mostrar()
{
    const plat::Field *campo = m_link.Field();
    SetKeyValue(campo ? campo->Value() : QVariant());
    setEnabled(!data_controls::soloLectura(m_link));
}

void DBLookupComboBox::elegido(int indice)
{
    if (m_mostrando || indice < 0)
        return;
    // Taken before Edit(), which can run mostrar() through the link and select the old key's item
    // again. Picking index 3 in a list keyed A1, A2, A3, A4 writes "A4" whatever the box shows
    // meanwhile.
    const QVariant valor = itemData(indice);
    guarded(
        [&] {
            plat::Field *campo = m_link.Field();
            if (!campo || !m_link.Edit()) {
                mostrar();
                return;
            }
            campo->SetValue(valor);
            m_valorClave = valor;
        },
        this);
}

} // namespace plat
