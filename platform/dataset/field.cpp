/*
 * Converts column values between the types callers use and the one storage type of each field
 * type, and ties fields to their data set. A field holds no value itself: reads start at Value(),
 * which asks the data set, and the typed accessors and texts build on that result. The typed
 * setters end in SetValue(), which hands the value to the data set, while toStorage() holds the
 * rules for turning it into the stored type. Failed conversions leave through two helpers that
 * throw an error naming the field. A field can change data set only while both the old and the new
 * one are closed.
 */
#include "field.h"

#include "dataset.h"
#include "dataset_error.h"

#include "base/regional.h"
#include "sql/values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat {

namespace field {

bool isInteger(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer ||
           type == FieldType::LargeInt || type == FieldType::AutoInc;
}

// Looks at the type of the value, not of the field, because a text can reach a field of another
// type and then has to be parsed.
bool isTextValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar;
}

bool isFloatValue(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// The texts a Boolean field reads: what it writes ("True", "False") and the usual Spanish answers.
bool parseBoolean(const QString &text, bool &result)
{
    // Compared without regard to case and after trimming, so " SÍ " matches "sí". The accented
    // word is why the list is decoded as UTF-8.
    static const char *const yes[] = {"true", "t", "1", "verdadero", "s", "si", "sí", "y", "yes"};
    static const char *const no[] = {"false", "f", "0", "falso", "n", "no"};
    const QString t = text.trimmed();
    for (const char *word : yes) {
        if (t.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0) {
            result = true;
            return true;
        }
    }
    for (const char *word : no) {
        if (t.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0) {
            result = false;
            return true;
        }
    }
    // `result` is left untouched here. An empty text also ends here, so a caller that wants it to
    // mean Null has to test for it first, as toStorage does.
    return false;
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A double rounded to a whole number the way the platform rounds (halves to even).
bool roundToInteger(double value, qint64 &result)
{
    // The limit lies just under 2^63 (about 9.223e18), so the cast below cannot overflow, which
    // would be undefined behaviour. NaN and the infinities are refused for the same reason.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
        return false;
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    result = qint64(std::nearbyint(value));
    return true;
}

} // namespace field

// The declared SQL name decides first, since it tells apart types that arrive as the same QVariant
// type: varchar, nvarchar and text can all be QString. AutoInc is not among the results, so an
// identity column declared "int" comes out as Integer.
FieldType fieldTypeOf(const QString &sqlType, QMetaType metaType)
{
    // Names are matched whole and in lower case: "VARCHAR" is recognised, but "varchar(10)" would
    // fall through to the meta type.
    const QString t = sqlType.toLower();
    if (!t.isEmpty()) {
        if (t == QLatin1String("varchar") || t == QLatin1String("char") ||
            t == QLatin1String("uniqueidentifier"))
            return FieldType::String;
        if (t == QLatin1String("nvarchar") || t == QLatin1String("nchar"))
            return FieldType::WideString;
        if (t == QLatin1String("text") || t == QLatin1String("ntext"))
            return FieldType::Memo;
        if (t == QLatin1String("int") || t == QLatin1String("integer"))
            return FieldType::Integer;
        if (t == QLatin1String("smallint") || t == QLatin1String("tinyint"))
            return FieldType::SmallInt;
        if (t == QLatin1String("bigint"))
            return FieldType::LargeInt;
        if (t == QLatin1String("decimal") || t == QLatin1String("numeric") ||
            t == QLatin1String("float") || t == QLatin1String("real") ||
            t == QLatin1String("money") || t == QLatin1String("smallmoney") ||
            t == QLatin1String("double"))
            return FieldType::Float;
        if (t == QLatin1String("bit"))
            return FieldType::Boolean;
        if (t == QLatin1String("datetime") || t == QLatin1String("smalldatetime") ||
            t == QLatin1String("date") || t == QLatin1String("datetime2") ||
            t == QLatin1String("time"))
            return FieldType::DateTime;
        if (t == QLatin1String("image") || t == QLatin1String("varbinary") ||
            t == QLatin1String("binary") || t == QLatin1String("blob"))
            return FieldType::Blob;
    }
    // DateTime is a custom type without a constant in QMetaType's enumeration, so it cannot be a
    // case label in the switch below.
    if (metaType == QMetaType::fromType<DateTime>())
        return FieldType::DateTime;
    switch (metaType.id()) {
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        break;
    }
    return FieldType::Unknown;
}

// The switch has no default on purpose of use: a new FieldType can then be reported by compiler
// warnings, and until it gets a case it reads as "desconocido".
QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("texto");
    case FieldType::WideString:
        return QStringLiteral("texto Unicode");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::SmallInt:
        return QStringLiteral("entero corto");
    case FieldType::Integer:
        return QStringLiteral("entero");
    case FieldType::LargeInt:
        return QStringLiteral("entero largo");
    case FieldType::Float:
        return QStringLiteral("número");
    case FieldType::DateTime:
        return QStringLiteral("fecha y hora");
    case FieldType::Boolean:
        return QStringLiteral("lógico");
    case FieldType::Blob:
        return QStringLiteral("binario");
    case FieldType::AutoInc:
        return QStringLiteral("autonumérico");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("desconocido");
}

Field::Field(Component *owner, FieldType type, Kind kind)
    : Component(owner)
    , m_type(type)
    , m_kind(kind)
{}

// Takes the field off the data set's list, which would otherwise keep a pointer to a destroyed
// object.
Field::~Field()
{
    if (m_dataSet)
        m_dataSet->removeFieldFromList(this);
}

void Field::SetDataSet(plat::DataSet *dataSet)
{
    // Setting the same data set again does nothing, so it is accepted even while that data set is
    // open.
    if (dataSet == m_dataSet)
        return;
    // Both ends are checked because the move changes two field lists: the one the field leaves and
    // the one it joins.
    if ((dataSet && dataSet->Active()) || (m_dataSet && m_dataSet->Active())) {
        throw DataSetError(DataSetError::Kind::InvalidOperation,
                           QStringLiteral("No se puede cambiar el campo %1 de un conjunto de "
                                          "datos abierto")
                               .arg(m_fieldName));
    }
    if (m_dataSet)
        m_dataSet->removeFieldFromList(this);
    // The link is cleared before joining and set only after addFieldToList returns. If that call
    // throws, the field is left detached instead of pointing at a data set that no longer lists
    // it.
    m_dataSet = nullptr;
    if (dataSet) {
        dataSet->addFieldToList(this);
        m_dataSet = dataSet;
    }
}

// Searches the data set's list on each call, so the position is never stale after a move. Gives -1
// for a field without a data set.
int Field::Index() const
{
    if (!m_dataSet)
        return -1;
    const auto &fields = m_dataSet->m_fields;
    const auto it = std::find(fields.begin(), fields.end(), this);
    return it == fields.end() ? -1 : int(it - fields.begin());
}

void Field::SetIndex(int index)
{
    if (m_dataSet)
        m_dataSet->moveField(this, index);
}

int Field::DisplayWidth() const
{
    // Any width of 0 or more was set explicitly; a negative one means it is derived from the type.
    // A String field of size 40 gives 40, and one of unknown size gives 20. Setting a negative
    // width therefore returns the field to the derived one.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
    case FieldType::WideString:
        return m_size > 0 ? m_size : 20;
    case FieldType::Memo:
        return 30;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 11;
    case FieldType::LargeInt:
        return 15;
    case FieldType::Float:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::Boolean:
        return 5;
    case FieldType::Blob:
    case FieldType::Unknown:
        break;
    }
    return 10;
}

void Field::SetDisplayWidth(int width)
{
    m_displayWidth = width;
    // A closed data set is not notified. Unlike SetVisible, this sends the event even when the
    // width has not changed.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->dataEvent(DataEvent::LayoutChange);
}

void Field::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void Field::SetVisible(bool visible)
{
    // Leaving early on an unchanged value spares an open data set a needless layout event.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->dataEvent(DataEvent::LayoutChange);
}

Qt::Alignment Field::Alignment() const
{
    // An empty set of flags stands for "not set", so the default follows the field type even if
    // that is changed later.
    if (m_alignment)
        return m_alignment;
    return (IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Goes by the field type, not by the value held. Besides the alignment, it decides in
// formattedText whether a format is read as a numeric pattern.
bool Field::IsNumeric() const
{
    return field::isInteger(m_type) || m_type == FieldType::Float;
}

// Calculated and lookup fields always answer false, even though a calculated field can be filled
// while its data set calculates.
bool Field::CanModify() const
{
    return m_dataSet && m_dataSet->CanModify() && !m_readOnly && m_kind == Kind::Data;
}

// --- Values --------------------------------------------------------------------------------------

QVariant Field::Value() const
{
    if (!m_dataSet)
        return QVariant();
    const QVariant &raw = m_dataSet->fieldValue(*this);
    // Every kind of null leaves as an invalid QVariant, so the accessors need only one isNull()
    // test before they give their default.
    if (raw.isNull())
        return QVariant();
    // Values usually arrive in the field's storage type; a few engines give bit columns as
    // small integers and untyped expressions as texts.
    if (m_type == FieldType::Boolean && raw.typeId() != QMetaType::Bool)
        return raw.toLongLong() != 0;
    return raw;
}

// Reading without a data set gives Null, but writing throws, since there is nowhere to keep the
// value. The value is passed on as given; toStorage is not applied at this point.
void Field::SetValue(const QVariant &value)
{
    if (!m_dataSet) {
        throw DataSetError(
            DataSetError::Kind::Closed,
            QStringLiteral("El campo %1 no pertenece a ningún conjunto de datos").arg(m_fieldName));
    }
    m_dataSet->setFieldValue(*this, value);
}

QVariant Field::OldValue() const
{
    return m_dataSet ? m_dataSet->oldFieldValue(*this) : QVariant();
}

void Field::conversionFailed(const QString &text) const
{
    // Both arguments go in one arg() call so they are replaced in a single pass. With chained
    // calls, a "%2" typed by the user would itself be replaced by the field name.
    throw ConversionError(
        QStringLiteral("'%1' no es un valor válido para el campo %2").arg(text, m_fieldName));
}

// For values whose field type rules out the reading altogether, whatever the content. Since it
// never returns, callers need no break or return after it.
void Field::cannotReadAs(const QString &typeName) const
{
    throw ConversionError(QStringLiteral("El campo %1 (%2) no se puede leer como %3")
                              .arg(m_fieldName, fieldTypeName(m_type), typeName));
}

// Picks the target by field type and then looks at the type of the incoming value. Dates, byte
// arrays and Booleans are tested before the generic QVariant conversions, which would accept some
// of them with another meaning.
QVariant Field::toStorage(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool text = field::isTextValue(value);
    DateTime dt;
    switch (m_type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: {
        QString stored;
        // Dates and floats have their own branches to follow the regional settings: with a decimal
        // comma 1.5 is stored as "1,5", where QVariant would write "1.5". Bytes are taken as
        // Latin-1, one character each. A text is kept as it is, with its outer spaces, and an
        // empty one does not become Null.
        if (text)
            stored = value.toString();
        else if (sql::dateTimeOf(value, dt))
            stored = regional::dateTimeToStr(dt);
        else if (field::isFloatValue(value))
            stored = regional::floatToStr(value.toDouble());
        else if (value.typeId() == QMetaType::Bool)
            stored = field::booleanText(value.toBool());
        else if (value.typeId() == QMetaType::QByteArray)
            stored = QString::fromLatin1(value.toByteArray());
        else
            stored = value.toString();
        // The database layer refuses such a text when the row is written, in its own words; a
        // name typed or pasted by the user is refused here, as the field's, when it is given.
        if (stored.contains(QChar(0))) {
            throw ConversionError(
                QStringLiteral("El texto del campo %1 contiene un carácter nulo, que no se puede "
                               "guardar: quítelo y vuelva a escribirlo.")
                    .arg(m_fieldName));
        }
        return stored;
    }

    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc: {
        qint64 n = 0;
        if (text) {
            const QString t = value.toString().trimmed();
            // A blank text means Null in numeric, date and Boolean fields, so clearing an edit box
            // clears the field instead of raising an error.
            if (t.isEmpty())
                return QVariant();
            if (!regional::tryStrToInt(t, n))
                conversionFailed(value.toString());
        } else if (field::isFloatValue(value)) {
            // Uses roundToInteger so that halves go to the even number and huge or non-finite
            // values are refused before they reach an integer.
            if (!field::roundToInteger(value.toDouble(), n))
                conversionFailed(regional::floatToStr(value.toDouble()));
        } else if (value.typeId() == QMetaType::Bool) {
            n = value.toBool() ? 1 : 0;
        } else if (sql::dateTimeOf(value, dt) || value.typeId() == QMetaType::QByteArray) {
            // Refused explicitly because QVariant would parse a byte array holding "12" as the
            // number 12.
            conversionFailed(value.toString());
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                conversionFailed(value.toString());
        }
        // Limits apply after rounding: for a SmallInt, 32767.4 becomes 32767 and fits, while
        // 32767.6 becomes 32768 and is refused. Integer and AutoInc share the 32-bit limits; for
        // LargeInt the limits are those of qint64 itself, so the test below cannot fail.
        const qint64 low = m_type == FieldType::SmallInt   ? -32768
                           : m_type == FieldType::LargeInt ? std::numeric_limits<qint64>::min()
                                                           : std::numeric_limits<qint32>::min();
        const qint64 high = m_type == FieldType::SmallInt   ? 32767
                            : m_type == FieldType::LargeInt ? std::numeric_limits<qint64>::max()
                                                            : std::numeric_limits<qint32>::max();
        if (n < low || n > high) {
            throw ConversionError(QStringLiteral("El valor %1 está fuera del rango del campo %2 "
                                                 "(%3 a %4)")
                                      .arg(n)
                                      .arg(m_fieldName)
                                      .arg(low)
                                      .arg(high));
        }
        // The range check makes the narrowing to int lossless. Small integers are also stored as
        // int, the storage type shared by all the integer types except LargeInt.
        return m_type == FieldType::LargeInt ? QVariant(qlonglong(n)) : QVariant(int(n));
    }

    case FieldType::Float: {
        double d = 0;
        if (text) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            if (!regional::tryStrToFloat(t, d))
                conversionFailed(value.toString());
        } else if (sql::dateTimeOf(value, dt)) {
            // A date becomes the number that DateTime::value() gives; AsDateTime and the DateTime
            // case below make the opposite step from a number.
            d = dt.value();
        } else if (value.typeId() == QMetaType::QByteArray) {
            conversionFailed(value.toString());
        } else {
            // Integers and Booleans arrive here too; true is stored as 1.
            bool ok = false;
            d = value.toDouble(&ok);
            if (!ok)
                conversionFailed(value.toString());
        }
        return d;
    }

    case FieldType::DateTime:
        if (text) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            if (!regional::tryStrToDateTime(t, dt))
                conversionFailed(value.toString());
            return QVariant::fromValue(dt);
        }
        if (sql::dateTimeOf(value, dt))
            return QVariant::fromValue(dt);
        // A Boolean would convert to 1 or 0 and so pass for a date, and bytes holding digits would
        // be parsed as a number.
        if (value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QByteArray)
            conversionFailed(value.toString());
        {
            // Any other number is taken as the numeric form of a date. NaN and infinity convert
            // without an error flag, hence the separate test for a finite value.
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                conversionFailed(value.toString());
            return QVariant::fromValue(DateTime(d));
        }

    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (text) {
            // Tested before parseBoolean, which knows no word for an empty text and would make it
            // an error.
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            bool b = false;
            if (!field::parseBoolean(value.toString(), b))
                conversionFailed(value.toString());
            return b;
        }
        if (sql::dateTimeOf(value, dt) || value.typeId() == QMetaType::QByteArray)
            conversionFailed(value.toString());
        bool ok = false;
        // Read as a double so that a fraction counts as true: 0.5 gives true, where an integer
        // conversion could lose it.
        const double d = value.toDouble(&ok);
        if (!ok)
            conversionFailed(value.toString());
        return d != 0;
    }

    case FieldType::Blob:
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray();
        // Texts go byte for byte, as the platform's one-byte strings do.
        return value.toString().toLatin1();

    case FieldType::Unknown:
        break;
    }
    // A field of Unknown type has no storage type to convert to, so the value is kept as it came.
    return value;
}

QString Field::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    // A value that is already a text is returned unchanged whatever the field type, so the cases
    // below see only other kinds of value.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    DateTime dt;
    // These types have a fixed way of writing. For the rest, the type of the value decides further
    // down, which also covers Unknown fields holding a date, a float or a Boolean.
    switch (m_type) {
    case FieldType::Float:
        return regional::floatToStr(v.toDouble());
    case FieldType::Boolean:
        return field::booleanText(v.toBool());
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray());
    default:
        break;
    }
    if (sql::dateTimeOf(v, dt))
        return regional::dateTimeToStr(dt);
    if (field::isFloatValue(v))
        return regional::floatToStr(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return field::booleanText(v.toBool());
    return v.toString();
}

void Field::SetAsString(const QString &text)
{
    SetValue(QVariant(text));
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // The two cases need no break because cannotReadAs never returns. A date is refused here
    // although AsFloat can give its number.
    switch (m_type) {
    case FieldType::DateTime:
        cannotReadAs(QStringLiteral("entero"));
    case FieldType::Blob:
        cannotReadAs(QStringLiteral("entero"));
    default:
        break;
    }
    qint64 n = 0;
    if (field::isTextValue(v)) {
        if (!regional::tryStrToInt(v.toString(), n))
            conversionFailed(v.toString());
        return n;
    }
    // Same rounding as when a float is stored in an integer field: 2.5 reads as 2.
    if (field::isFloatValue(v)) {
        if (!field::roundToInteger(v.toDouble(), n))
            conversionFailed(regional::floatToStr(v.toDouble()));
        return n;
    }
    return v.toLongLong();
}

qint32 Field::AsInteger() const
{
    const qint64 n = AsLargeInt();
    // Raises an error instead of wrapping: 3000000000 cut to 32 bits would read as -1294967296.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
        throw ConversionError(QStringLiteral("El valor %1 del campo %2 no cabe en un entero")
                                  .arg(n)
                                  .arg(m_fieldName));
    }
    return qint32(n);
}

void Field::SetAsInteger(qint32 value)
{
    SetValue(QVariant(value));
}

void Field::SetAsLargeInt(qint64 value)
{
    SetValue(QVariant(qlonglong(value)));
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    // Checked before any conversion, since QVariant would parse bytes that happen to spell a
    // number.
    if (m_type == FieldType::Blob)
        cannotReadAs(QStringLiteral("número"));
    DateTime dt;
    if (sql::dateTimeOf(v, dt))
        return dt.value();
    if (field::isTextValue(v)) {
        double d = 0;
        if (!regional::tryStrToFloat(v.toString(), d))
            conversionFailed(v.toString());
        return d;
    }
    return v.toDouble();
}

void Field::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

DateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return DateTime();
    // A Boolean is refused because the last line would otherwise turn its 1 or 0 into a date.
    if (m_type == FieldType::Boolean || m_type == FieldType::Blob)
        cannotReadAs(QStringLiteral("fecha"));
    DateTime dt;
    if (sql::dateTimeOf(v, dt))
        return dt;
    if (field::isTextValue(v)) {
        if (!regional::tryStrToDateTime(v.toString(), dt))
            conversionFailed(v.toString());
        return dt;
    }
    // A plain number is read as a date's numeric form, the reverse of what AsFloat does with a
    // date.
    return DateTime(v.toDouble());
}

void Field::SetAsDateTime(DateTime value)
{
    SetValue(QVariant::fromValue(value));
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (m_type == FieldType::DateTime || m_type == FieldType::Blob)
        cannotReadAs(QStringLiteral("lógico"));
    if (field::isTextValue(v)) {
        bool b = false;
        // The same words are accepted as when writing, but there is no exception for a blank text:
        // one held in a text field raises the error, while Null gives false.
        if (!field::parseBoolean(v.toString(), b))
            conversionFailed(v.toString());
        return b;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toDouble() != 0;
}

void Field::SetAsBoolean(bool value)
{
    SetValue(QVariant(value));
}

// Blob fields give their bytes untouched; other types give their AsString() text in UTF-8, so
// numbers and dates appear in regional form.
QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

// Outside Blob fields the bytes are decoded as UTF-8, the counterpart of AsBytes. Passing a byte
// array straight to toStorage on a text field reads Latin-1 instead: the two UTF-8 bytes of "ñ"
// give one character here and two there.
void Field::SetAsBytes(const QByteArray &bytes)
{
    if (m_type == FieldType::Blob)
        SetValue(QVariant(bytes));
    else
        SetValue(QVariant(QString::fromUtf8(bytes)));
}

// --- Texts ---------------------------------------------------------------------------------------

QString Field::formattedText(const QVariant &value, const QString &format) const
{
    // `value` serves only for the null test; the content is read again through the accessors, so
    // callers must pass this field's current value. Null gives an empty text even when a format is
    // set.
    if (value.isNull())
        return QString();
    if (!format.isEmpty()) {
        // A format counts only for numeric and date fields; on the others it is ignored and the
        // plain text is used.
        if (IsNumeric())
            return regional::formatFloat(format, AsFloat());
        if (m_type == FieldType::DateTime)
            return regional::formatDateTime(format, AsDateTime());
    }
    return AsString();
}

QString Field::Text() const
{
    QString text;
    if (m_onGetText) {
        // As on the platform, the handler writes the whole text.
        const GetTextEvent call = m_onGetText;
        // The event takes a non-const Field, hence the cast. A copy of the handler is called, so a
        // handler that replaces OnGetText does not destroy the function still running. The last
        // argument tells it that the text is for editing.
        call(const_cast<Field &>(*this), text, false);
        return text;
    }
    return formattedText(Value(), m_editFormat);
}

void Field::SetText(const QString &text)
{
    // With a handler assigned, nothing is stored here: the handler has to write the value itself,
    // for instance with SetAsString. Calling SetText from inside it would enter the handler again.
    if (m_onSetText) {
        const SetTextEvent call = m_onSetText;
        call(*this, text);
        return;
    }
    SetAsString(text);
}

QString Field::DisplayText() const
{
    if (m_onGetText) {
        QString text;
        const GetTextEvent call = m_onGetText;
        call(const_cast<Field &>(*this), text, true);
        return text;
    }
    const QVariant v = Value();
    // The bytes of a Blob are never shown, only a marker when there are any. A handler above takes
    // precedence, and Memo fields do not take this branch, so they show their text.
    if (m_type == FieldType::Blob)
        return v.isNull() || v.toByteArray().isEmpty() ? QString() : QStringLiteral("(BLOB)");
    return formattedText(v, m_displayFormat);
}

} // namespace plat
