// Field values: conversions between types, regional texts, formats and text handlers. The rows
// come from a data set that serves a fixed result, so no database is needed.

#include "dataset/dataset.h"
#include "dataset/dataset_error.h"
#include "dataset/field.h"

#include "base/errors.h"
#include "sql/result.h"

#include <gtest/gtest.h>

using plat::DataSet;
using plat::DataSetState;
using plat::DateTime;
using plat::Field;
using plat::FieldType;

namespace {

// Serves one row with a column of each type; writes are kept in the rows only.
class DataSetOfOneRow : public DataSet
{
protected:
    // Columns and values are paired by position, so a column added here needs its value at the
    // same place in r.values.
    plat::sql::Result fetchResult() override
    {
        plat::sql::Result r;
        const auto column = [&r](const char *name, QMetaType type, const char *sqlType) {
            r.columns.push_back({QString::fromLatin1(name), type, QString::fromLatin1(sqlType)});
        };
        column("Texto", QMetaType::fromType<QString>(), "varchar");
        column("Corto", QMetaType::fromType<int>(), "smallint");
        column("Entero", QMetaType::fromType<int>(), "int");
        column("Grande", QMetaType::fromType<qlonglong>(), "bigint");
        column("Numero", QMetaType::fromType<double>(), "decimal");
        column("Fecha", QMetaType::fromType<DateTime>(), "datetime");
        column("Logico", QMetaType::fromType<bool>(), "bit");
        column("Datos", QMetaType::fromType<QByteArray>(), "image");
        // Neither a meta type nor an SQL type is declared here, so the value 3.25 is all that is
        // left to tell the field's type.
        column("Expresion", QMetaType(), "");
        r.values = {QStringLiteral("uno"),
                    7,
                    42,
                    qlonglong(1) << 40,
                    1234.5,
                    QVariant::fromValue(DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9))),
                    true,
                    QByteArray("\x01\x02", 2),
                    3.25};
        return r;
    }
    void writeInsert() override {}
    void writeUpdate() override {}
    void writeDelete() override {}
};

class DataSetFields : public ::testing::Test
{
protected:
    // Tests start in Edit, so they can write to fields at once; a test of another state has to
    // leave this one first. gtest builds a new fixture for each test, so no write carries over.
    void SetUp() override
    {
        ds.Open();
        ds.Edit();
    }
    Field *f(const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }

    DataSetOfOneRow ds;
};

TEST_F(DataSetFields, TypesComeFromTheDeclaredTypeOrTheValues)
{
    // Corto arrives as an int, as Entero does, so SmallInt can only come from the declared
    // "smallint".
    EXPECT_EQ(f("Corto")->DataType(), FieldType::SmallInt);
    EXPECT_EQ(f("Grande")->DataType(), FieldType::LargeInt);
    EXPECT_EQ(f("Expresion")->DataType(), FieldType::Float); // from its value
    EXPECT_EQ(f("Datos")->DataType(), FieldType::Blob);
    EXPECT_TRUE(f("Datos")->IsBlob());
    EXPECT_TRUE(f("Numero")->IsNumeric());
    EXPECT_EQ(f("Numero")->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(f("Texto")->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST_F(DataSetFields, TextsFollowTheRegionalSettings)
{
    // The texts expect a decimal comma, no thousands separator, day before month and an hour
    // without a leading zero (7:05:09). The two bytes of Datos give one character each.
    const struct
    {
        const char *field;
        const char *text;
    } texts[] = {
        {"Texto", "uno"},      {"Corto", "7"},        {"Grande", "1099511627776"},
        {"Numero", "1234,5"},  {"Logico", "True"},    {"Fecha", "05/03/2024 7:05:09"},
        {"Expresion", "3,25"}, {"Datos", "\x01\x02"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(f(t.field)->AsString(), QString::fromLatin1(t.text)) << t.field;
    EXPECT_EQ(f("Datos")->DisplayText(), QStringLiteral("(BLOB)"));
}

TEST_F(DataSetFields, TextsAreReadIntoEachTypeOrRefusedNamingTheField)
{
    // The range cases sit at the limits: 2147483648 is one past the largest int, -32768 is the
    // lowest smallint, and 40000 would fit an int but not a smallint, whose top is 32767. With a
    // decimal comma in force, "1.5" is refused instead of being read as some other number.
    const struct
    {
        const char *field;
        const char *text;
        QVariant stored; // invalid: refused
    } cases[] = {
        {"Entero", " 15 ", 15},
        {"Entero", "", QVariant()},
        {"Entero", "abc", QVariant()},
        {"Entero", "2147483648", QVariant()},
        {"Corto", "-32768", -32768},
        {"Corto", "40000", QVariant()},
        {"Grande", "-5", qlonglong(-5)},
        {"Numero", "-0,25", -0.25},
        {"Numero", "1e3", 1000.0},
        {"Numero", "1.5", QVariant()},
        {"Fecha", "7/1/2025", QVariant::fromValue(DateTime::fromDate(QDate(2025, 1, 7)))},
        {"Fecha", "7/1/2025 18:30",
         QVariant::fromValue(DateTime::fromDateTime(QDate(2025, 1, 7), QTime(18, 30)))},
        {"Fecha", "ayer", QVariant()},
        {"Logico", "False", false},
        {"Logico", "sí", true},
        {"Logico", "0", false},
        {"Logico", "tal vez", QVariant()},
        {"Texto", "", QString()},
    };
    for (const auto &c : cases) {
        Field *field = f(c.field);
        const QString text = QString::fromUtf8(c.text);
        // An invalid `stored` has two meanings, told apart here. Entero with "" is blank and no
        // String, so it is set and must then read Null, which equals an invalid QVariant. Entero
        // with "abc" must be refused. Texto with "" has a valid `stored` and takes the first
        // branch by that alone.
        const bool empty = text.trimmed().isEmpty() && field->DataType() != FieldType::String;
        if (c.stored.isValid() || empty) {
            field->SetAsString(text);
            EXPECT_EQ(field->Value(), c.stored) << c.field << " " << c.text;
        } else {
            try {
                field->SetAsString(text);
                ADD_FAILURE() << c.field << " took " << c.text;
            } catch (const plat::ConversionError &e) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.field))) << e.what();
            }
        }
    }
    // Relies on the last row of the table, which left "" in Texto; a later row that writes Texto
    // would change what is checked here.
    EXPECT_EQ(f("Texto")->Value(), QVariant(QString())); // an empty text is not Null
    EXPECT_FALSE(f("Texto")->IsNull());
}

// A NUL would be cut by one engine and kept by the other; the field refuses it when it is given,
// in Spanish and naming the field, and keeps its value.
TEST_F(DataSetFields, ATextHoldingANulIsRefusedNamingTheField)
{
    // QChar(0) makes a text of one character, the NUL. The bytes below give their length, 3,
    // because a C string would end at the NUL.
    const QString nul(QChar(0));
    const struct
    {
        const char *caso;
        QVariant value;
    } cases[] = {
        {"after the text", QVariant(QStringLiteral("Ventas") + nul)},
        {"in the middle", QVariant(QStringLiteral("Ventas") + nul + QStringLiteral("2"))},
        {"alone", QVariant(nul)},
        {"in bytes given to a text", QVariant(QByteArray("a\0b", 3))},
    };
    for (const auto &c : cases) {
        try {
            f("Texto")->SetValue(c.value);
            ADD_FAILURE() << c.caso << ": taken";
        } catch (const plat::ConversionError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Texto"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("carácter nulo"))) << e.what();
        }
        // Each refusal must leave the starting value, so the check has to come before anything is
        // stored.
        EXPECT_EQ(f("Texto")->Value(), QVariant(QStringLiteral("uno"))) << c.caso;
    }
    EXPECT_THROW(f("Texto")->SetAsString(QStringLiteral("a") + nul), plat::ConversionError);
    f("Texto")->SetAsString(QStringLiteral("Ventas 2"));
    EXPECT_EQ(f("Texto")->AsString(), QStringLiteral("Ventas 2"));
}

TEST_F(DataSetFields, ValuesOfOtherTypesAreConverted)
{
    f("Texto")->SetAsFloat(2.5);
    EXPECT_EQ(f("Texto")->AsString(), QStringLiteral("2,5"));
    f("Texto")->SetAsDateTime(DateTime::fromDate(QDate(2024, 1, 2)));
    EXPECT_EQ(f("Texto")->AsString(), QStringLiteral("02/01/2024"));
    f("Texto")->SetAsBoolean(false);
    EXPECT_EQ(f("Texto")->AsString(), QStringLiteral("False"));
    f("Texto")->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(f("Texto")->AsInteger(), 12);
    f("Texto")->SetAsString(QStringLiteral("doce"));
    EXPECT_THROW(f("Texto")->AsInteger(), plat::ConversionError);

    // The pair tells the rounding rules apart: 2.5 to 2 rules out rounding halves up, and 3.5 to 4
    // rules out dropping the fraction.
    f("Entero")->SetAsFloat(2.5);
    EXPECT_EQ(f("Entero")->AsInteger(), 2); // halves to even
    f("Entero")->SetAsFloat(3.5);
    EXPECT_EQ(f("Entero")->AsInteger(), 4);
    f("Entero")->SetAsBoolean(true);
    EXPECT_EQ(f("Entero")->AsInteger(), 1);
    EXPECT_THROW(f("Entero")->SetAsDateTime(DateTime(1.0)), plat::ConversionError);

    f("Numero")->SetAsInteger(3);
    EXPECT_DOUBLE_EQ(f("Numero")->AsFloat(), 3.0);
    f("Numero")->SetAsDateTime(DateTime(45000.5));
    EXPECT_DOUBLE_EQ(f("Numero")->AsFloat(), 45000.5);

    // A date is a count of days with the time as a fraction: day 2 is 1 January 1900, which puts
    // day 0 on 30 December 1899, and 0.25 of a day is 6 hours.
    f("Fecha")->SetAsFloat(2.25);
    EXPECT_EQ(f("Fecha")->AsString(), QStringLiteral("01/01/1900 6:00:00"));
    f("Fecha")->SetValue(QDate(2024, 2, 29));
    EXPECT_EQ(f("Fecha")->AsDateTime(), DateTime::fromDate(QDate(2024, 2, 29)));
    EXPECT_THROW(f("Fecha")->AsBoolean(), plat::ConversionError);

    f("Logico")->SetAsInteger(0);
    EXPECT_FALSE(f("Logico")->AsBoolean());
    EXPECT_EQ(f("Logico")->AsInteger(), 0);

    f("Datos")->SetAsString(QStringLiteral("ab"));
    EXPECT_EQ(f("Datos")->AsBytes(), QByteArray("ab"));

    // Entero held 1, so the 0 and the empty text below come from Null itself. IsNull is what tells
    // it from a stored 0.
    f("Entero")->Clear();
    EXPECT_TRUE(f("Entero")->IsNull());
    EXPECT_EQ(f("Entero")->AsInteger(), 0);
    EXPECT_EQ(f("Entero")->AsString(), QString());
}

TEST_F(DataSetFields, FormatsAndTextHandlersShapeDisplayAndEditTexts)
{
    Field *numero = f("Numero");
    // Formats are written with "," for thousands and "." for decimals, and the result uses the
    // regional signs, so 1234.5 gives "1.234,50". The display format leaves Text() alone, which
    // follows the edit format once one is set.
    numero->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(numero->DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(numero->Text(), QStringLiteral("1234,5"));
    numero->SetEditFormat(QStringLiteral("0.000"));
    EXPECT_EQ(numero->Text(), QStringLiteral("1234,500"));
    Field *fecha = f("Fecha");
    fecha->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fecha->DisplayText(), QStringLiteral("05/03/2024"));
    f("Corto")->SetDisplayFormat(QStringLiteral("000"));
    EXPECT_EQ(f("Corto")->DisplayText(), QStringLiteral("007"));

    // The handler writes the whole text, for display and for editing.
    Field *texto = f("Texto");
    // DisplayText calls the handler with `display` true and Text with false. AsString bypasses it
    // and still gives "uno", which is why the handler can call AsString without calling itself.
    texto->SetOnGetText([](Field &field, QString &text, bool display) {
        text = display ? field.AsString().toUpper() : QStringLiteral("<") + field.AsString();
    });
    EXPECT_EQ(texto->DisplayText(), QStringLiteral("UNO"));
    EXPECT_EQ(texto->Text(), QStringLiteral("<uno"));
    EXPECT_EQ(texto->AsString(), QStringLiteral("uno"));
    // SetText hands the raw text to the handler, which does the storing: "  DOS " is trimmed and
    // lowered to "dos". It stores through SetAsString, since SetText would lead back to the
    // handler.
    texto->SetOnSetText(
        [](Field &field, const QString &text) { field.SetAsString(text.trimmed().toLower()); });
    texto->SetText(QStringLiteral("  DOS "));
    EXPECT_EQ(texto->AsString(), QStringLiteral("dos"));

    // Null shows as nothing whatever the format.
    numero->Clear();
    // The "#,##0.00" set above still applies, so a Null taken as 0 would show "0,00" here.
    EXPECT_EQ(numero->DisplayText(), QString());
}

TEST_F(DataSetFields, DisplayPropertiesHaveSensibleDefaults)
{
    EXPECT_EQ(f("Texto")->DisplayLabel(), QStringLiteral("Texto"));
    f("Texto")->SetDisplayLabel(QStringLiteral("Descripción"));
    EXPECT_EQ(f("Texto")->DisplayLabel(), QStringLiteral("Descripción"));
    // The width comes from the first of these that is there: one set by hand (3), the field's size
    // (8), or 20 for this text without a size.
    EXPECT_EQ(f("Texto")->DisplayWidth(), 20);
    f("Texto")->SetSize(8);
    EXPECT_EQ(f("Texto")->DisplayWidth(), 8);
    f("Texto")->SetDisplayWidth(3);
    EXPECT_EQ(f("Texto")->DisplayWidth(), 3);
    EXPECT_GT(f("Fecha")->DisplayWidth(), 10);
    EXPECT_TRUE(f("Texto")->Visible());
    EXPECT_TRUE(f("Texto")->CanModify());
    f("Texto")->SetReadOnly(true);
    EXPECT_FALSE(f("Texto")->CanModify());

    f("Logico")->SetIndex(0);
    EXPECT_EQ(ds.Fields(0), f("Logico"));
    EXPECT_EQ(f("Texto")->Index(), 1);
}

TEST_F(DataSetFields, AFieldWithoutDataSetReadsNullAndRefusesWrites)
{
    Field loose(nullptr, FieldType::Integer);
    loose.SetFieldName(QStringLiteral("Suelto"));
    EXPECT_TRUE(loose.IsNull());
    EXPECT_EQ(loose.AsInteger(), 0);
    EXPECT_THROW(loose.SetAsInteger(1), plat::DataSetError);
    // toStorage only converts to the field's type, the text "8" to the int 8, so it works where a
    // write is refused for lack of a row.
    EXPECT_EQ(loose.toStorage(QStringLiteral("8")), QVariant(8));
}

TEST_F(DataSetFields, KeyStateWritesAKeyBufferWithoutTouchingTheRow)
{
    ds.Cancel();
    ds.SetKey();
    EXPECT_EQ(ds.State(), DataSetState::SetKey);
    EXPECT_TRUE(f("Entero")->IsNull());
    f("Entero")->SetAsInteger(99);
    EXPECT_EQ(f("Entero")->AsInteger(), 99);
    ds.Cancel();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    // Fields read the row again, and the 99 written to the key buffer has not reached it.
    EXPECT_EQ(f("Entero")->AsInteger(), 42);
    ds.EditKey();
    EXPECT_EQ(f("Entero")->AsInteger(), 99); // the key as it was left
    ds.Post();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
}

} // namespace
