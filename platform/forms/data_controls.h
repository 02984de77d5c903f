#pragma once

#include "base/component.h"
#include "dataset/data_link.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace plat {

class Field;

// The link of a data-aware control to one field of its data source's current row. The control
// hears a changed row or field through OnDataChange, a change between browsing and editing
// through OnEditingChange, and writes what the user typed in OnUpdateData, before a post.
class FieldDataLink : public DataLink
{
public:
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field shown: the data set's field of that name, nullptr while it has none.
    plat::Field *Field() const;

    // Whether the user changed the control since it last showed the field.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // Writes the control's pending value into the field now (through OnUpdateData).
    void UpdateRecord();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;

protected:
    void ActiveChanged() override { RecordChanged(nullptr); }
    void RecordChanged(plat::Field *field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void CheckBrowseMode() override { UpdateData(); }

private:
    QString m_fieldName;
    bool m_modified = false;
};

// What every control over one field publishes: its data source, the name of its field and the
// field itself, through the control's field link.
class DataFieldControl
{
public:
    plat::DataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(plat::DataSource *source) { m_link.SetDataSource(source); }
    const QString &DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    plat::Field *Field() const { return m_link.Field(); }

protected:
    FieldDataLink m_link;
};

// An edit box that shows and writes one field: the field's editing text while the row is
// edited, its display text otherwise. Typing puts the data set in edit (when its data source
// allows it); the text reaches the field when the box loses the focus, on Enter, or before the
// data set posts. A field that cannot be written leaves the box read-only.
class DBEdit : public QLineEdit, public Component, public DataFieldControl
{
    Q_OBJECT

public:
    explicit DBEdit(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

    FieldDataLink &Link() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mostrar();
    void escribir();
};

// A combo box over one text field: its items are the values offered; the chosen or typed text
// is the field's value.
class DBComboBox : public QComboBox, public Component, public DataFieldControl
{
    Q_OBJECT

public:
    explicit DBComboBox(Component *owner, QWidget *parent = nullptr,
                        const QString &name = QString());

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void mostrar();
    void cambiado();

    bool m_mostrando = false;
};

// A picture kept in a binary field (any format Qt reads). It shows the field; the program
// changes it through the field.
class DBImage : public QLabel, public Component, public DataFieldControl
{
    Q_OBJECT

public:
    explicit DBImage(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

private:
    void mostrar();
};

// A combo box that writes a key and shows a description: its items are the rows of the list
// data source (ListField shown, KeyField kept); choosing one writes its key into DataField.
// KeyValue is the key of the item shown, Null when none.
class DBLookupComboBox : public QComboBox, public Component, public DataFieldControl
{
    Q_OBJECT

public:
    explicit DBLookupComboBox(Component *owner, QWidget *parent = nullptr,
                              const QString &name = QString());

    plat::DataSource *ListSource() const { return m_lista.DataSource(); }
    void SetListSource(plat::DataSource *source) { m_lista.SetDataSource(source); }
    const QString &KeyField() const { return m_campoClave; }
    void SetKeyField(const QString &name);
    const QString &ListField() const { return m_campoLista; }
    void SetListField(const QString &name);

    QVariant KeyValue() const { return m_valorClave; }
    // Shows the item of that key (none when no row has it) without writing the field.
    void SetKeyValue(const QVariant &value);
    // Reads the list's rows again (the list data set changed).
    void RecargarLista();

private:
    class ListaLink : public DataLink
    {
    public:
        std::function<void()> OnCambio;

    protected:
        void ActiveChanged() override { DataSetChanged(); }
        void DataSetChanged() override
        {
            if (OnCambio)
                OnCambio();
        }
        void DataSetScrolled(int) override {}
        void RecordChanged(plat::Field *) override {}
    };

    void mostrar();
    void elegido(int indice);

    ListaLink m_lista;
    QString m_campoClave;
    QString m_campoLista;
    QVariant m_valorClave;
    bool m_mostrando = false;
};

} // namespace plat
