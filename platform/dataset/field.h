#pragma once

#include "base/component.h"
#include "base/datetime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace plat {

class DataSet;

// What a field holds. Values are kept as QVariants of one storage type per field type: QString
// for the text types, int for small integers, integers and auto-increment, qlonglong for large
// integers, double, plat::DateTime, bool and QByteArray. Null is a null QVariant.
enum class FieldType {
    Unknown,
    String,     // varchar, char
    WideString, // nvarchar, nchar
    Memo,       // text, ntext
    SmallInt,   // smallint, tinyint
    Integer,    // int
    LargeInt,   // bigint
    Float,      // float, real, decimal, numeric, money: exact decimals arrive as doubles
    DateTime,   // datetime, smalldatetime, date
    Boolean,    // bit
    Blob,       // image, varbinary
    AutoInc,    // an int identity column: the server gives its value on insert
};

// The field type that holds values of a SQL Server column type ("varchar", "int", ...), or, for a
// result column without a declared type, of a QMetaType. Unknown when neither says.
FieldType fieldTypeOf(const QString &sqlType, QMetaType metaType);
// The Spanish name of a field type, for messages.
QString fieldTypeName(FieldType type);

// One column of a data set: a data field bound to a column of the fetched rows, a calculated field
// that the data set's OnCalcFields handler fills, or a lookup field whose value another data set
// gives. Fields are components: fields declared in code ("persistent" fields, as a form declares
// the columns it uses) are owned by the form and bound to a data set with SetDataSet; fields that
// the data set creates from a result when it has no persistent fields are its own.
//
// Reading a value never fails on a closed or empty data set: it gives Null, and the typed
// accessors give 0, "" or false. Writing needs the data set in edit, insert or key state (a
// calculated field: while the data set calculates) and converts the value to the field's type,
// raising ConversionError with a Spanish message that names the field when it cannot.
// Texts follow the system's regional settings: "1,5", "05/03/2024 7:05:09".
class Field : public Component
{
public:
    enum class Kind { Data, Calculated, Lookup };

    // Text of a value for display (`displayText` true) or for editing; the handler may replace it.
    using GetTextEvent = std::function<void(Field &, QString &text, bool displayText)>;
    // Takes a text typed by the user in place of the field's own conversion.
    using SetTextEvent = std::function<void(Field &, const QString &text)>;
    // OnValidate sees the new value through the field's accessors and may throw to refuse it;
    // OnChange runs after a value was stored.
    using NotifyEvent = std::function<void(Field &)>;

    explicit Field(Component *owner, FieldType type = FieldType::String, Kind kind = Kind::Data);
    ~Field() override;

    plat::DataSet *DataSet() const { return m_dataSet; }
    // Adds the field to a data set's fields (after the last one), taking it off its previous one.
    // The data set must be closed.
    void SetDataSet(plat::DataSet *dataSet);

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name) { m_fieldName = name; }
    FieldType DataType() const { return m_type; }
    void SetDataType(FieldType type) { m_type = type; }
    Kind FieldKind() const { return m_kind; }
    void SetFieldKind(Kind kind) { m_kind = kind; }
    // Characters of a text field as declared (0 when unknown).
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    // 1-based number of the bound column in the fetched rows; 0 for calculated and lookup fields
    // and while the data set is closed.
    int FieldNo() const { return m_column + 1; }
    // Position among the data set's fields; setting it moves the field.
    int Index() const;
    void SetIndex(int index);

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    // Width in characters that a grid gives the field.
    int DisplayWidth() const;
    void SetDisplayWidth(int width);
    // Numeric pattern ("#,##0.00") or date-time format ("dd/mm/yyyy hh:nn") for DisplayText.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    // Format of the text offered for editing; empty: the plain text.
    const QString &EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // A required field that is Null stops a Post.
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    // Right for numbers, left otherwise, unless set.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // Lookup fields: the value of `LookupResultField` in the row of `LookupDataSet` whose
    // `LookupKeyFields` equal this data set's `KeyFields` (names separated by ";").
    plat::DataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(plat::DataSet *dataSet) { m_lookupDataSet = dataSet; }
    const QString &KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    const QString &LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }

    bool IsBlob() const { return m_type == FieldType::Memo || m_type == FieldType::Blob; }
    bool IsNumeric() const;
    bool IsNull() const { return Value().isNull(); }
    // Whether the field can be written now (data set editable, field not read-only).
    bool CanModify() const;

    QVariant Value() const;
    void SetValue(const QVariant &value);
    // The value the row had when it was read, while it is being edited; Value() otherwise.
    QVariant OldValue() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString &text);
    qint32 AsInteger() const;
    void SetAsInteger(qint32 value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    plat::DateTime AsDateTime() const;
    void SetAsDateTime(plat::DateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &bytes);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant &value) { SetValue(value); }

    // The text for editing (EditFormat, then OnGetText) and for display (DisplayFormat, then
    // OnGetText). Setting Text goes through OnSetText when assigned, else SetAsString.
    QString Text() const;
    void SetText(const QString &text);
    QString DisplayText() const;

    const GetTextEvent &OnGetText() const { return m_onGetText; }
    void SetOnGetText(GetTextEvent handler) { m_onGetText = std::move(handler); }
    const SetTextEvent &OnSetText() const { return m_onSetText; }
    void SetOnSetText(SetTextEvent handler) { m_onSetText = std::move(handler); }
    const NotifyEvent &OnValidate() const { return m_onValidate; }
    void SetOnValidate(NotifyEvent handler) { m_onValidate = std::move(handler); }
    const NotifyEvent &OnChange() const { return m_onChange; }
    void SetOnChange(NotifyEvent handler) { m_onChange = std::move(handler); }

    // A value of any type as this field stores it; ConversionError naming the field when the
    // value cannot be one. Null stays Null; an empty text is Null for every type but the texts.
    QVariant toStorage(const QVariant &value) const;

private:
    friend class plat::DataSet;

    QString formattedText(const QVariant &value, const QString &format) const;
    [[noreturn]] void conversionFailed(const QString &text) const;
    [[noreturn]] void cannotReadAs(const QString &typeName) const;

    plat::DataSet *m_dataSet = nullptr;
    QString m_fieldName;
    FieldType m_type;
    Kind m_kind;
    int m_size = 0;
    int m_column = -1;    // column in the fetched rows, for bound data fields
    int m_calcIndex = -1; // slot among the calculated values, for calculated and lookup fields
    bool m_ownedByDataSet = false; // created from a result, freed by the data set
    QString m_displayLabel;
    int m_displayWidth = -1; // -1: from the type and size
    QString m_displayFormat;
    QString m_editFormat;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_required = false;
    Qt::Alignment m_alignment;
    plat::DataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    GetTextEvent m_onGetText;
    SetTextEvent m_onSetText;
    NotifyEvent m_onValidate;
    NotifyEvent m_onChange;
};

} // namespace plat
