/*
 * Checks the conversions between TipoCampo values, their text names and plat::FieldType, and the
 * width AnchoCampo derives from a field. The cases sit in local arrays run by a loop, with
 * EXPECT_EQ, so one failing row does not stop the rest. The conversions are not one to one, and
 * much of the expected data pins down where they merge values.
 */
#include "common/tipos_campo.h"

#include <gtest/gtest.h>

using plat::FieldType;

// Type to name. Two rows lose information on purpose: ftBCD shares the name of ftFloat, and
// ftLargeint has no name of its own. The cast of 22 shows that a number outside the named cases
// also gives "ftUnknown".
TEST(TiposCampo, NombreTipoCampo)
{
    const struct
    {
        TipoCampo tipo;
        const char *nombre;
    } casos[] = {
        {TipoCampo::ftString, "ftString"},
        {TipoCampo::ftSmallint, "ftSmallint"},
        {TipoCampo::ftInteger, "ftInteger"},
        {TipoCampo::ftWord, "ftWord"},
        {TipoCampo::ftBoolean, "ftBoolean"},
        {TipoCampo::ftFloat, "ftFloat"},
        {TipoCampo::ftCurrency, "ftCurrency"},
        {TipoCampo::ftBCD, "ftFloat"}, // BCD as a float
        {TipoCampo::ftDate, "ftDate"},
        {TipoCampo::ftTime, "ftTime"},
        {TipoCampo::ftDateTime, "ftDateTime"},
        {TipoCampo::ftBytes, "ftBytes"},
        {TipoCampo::ftVarBytes, "ftVarBytes"},
        {TipoCampo::ftAutoInc, "ftAutoInc"},
        {TipoCampo::ftBlob, "ftBlob"},
        {TipoCampo::ftMemo, "ftMemo"},
        {TipoCampo::ftGraphic, "ftGraphic"},
        {TipoCampo::ftFmtMemo, "ftFmtMemo"},
        {TipoCampo::ftParadoxOle, "ftParadoxOle"},
        {TipoCampo::ftDBaseOle, "ftDBaseOle"},
        {TipoCampo::ftTypedBinary, "ftTypedBinary"},
        // Wide strings keep their name, so a definition written from a field reads back.
        {TipoCampo::ftWideString, "ftWideString"},
        {TipoCampo::ftLargeint, "ftUnknown"},
        {TipoCampo::ftUnknown, "ftUnknown"},
        {static_cast<TipoCampo>(22), "ftUnknown"},
    };
    for (const auto &c : casos) {
        // The message shows the number, because the name is the very thing under test.
        EXPECT_EQ(NombreTipoCampo(c.tipo), QLatin1String(c.nombre)) << static_cast<int>(c.tipo);
    }
}

// Name to type, which accepts more than the writer produces: "ftAnsiString" and "ftSmallInt" are
// second spellings, and "ftBCD" is read although ftBCD is written as "ftFloat". Whatever does not
// match exactly, the empty text included, gives ftUnknown.
TEST(TiposCampo, TipoCampoDeNombre)
{
    const struct
    {
        const char *nombre;
        TipoCampo tipo;
    } casos[] = {
        {"ftString", TipoCampo::ftString},
        {"ftAnsiString", TipoCampo::ftString},
        {"ftSmallint", TipoCampo::ftSmallint},
        {"ftSmallInt", TipoCampo::ftSmallint},
        {"ftBCD", TipoCampo::ftBCD},
        {"ftWideString", TipoCampo::ftWideString},
        {"ftTypedBinary", TipoCampo::ftTypedBinary},
        {"ftDateTime", TipoCampo::ftDateTime},
        {"ftLargeint", TipoCampo::ftUnknown},
        {"ftstring", TipoCampo::ftUnknown}, // exact
        {"", TipoCampo::ftUnknown},
        {"ftUnknown", TipoCampo::ftUnknown},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TipoCampoDeNombre(QLatin1String(c.nombre)), c.tipo) << c.nombre;

    // Every name the writer gives reads back as a type of the same name.
    for (int i = 0; i <= 25; ++i) {
        const QString nombre = NombreTipoCampo(static_cast<TipoCampo>(i));
        // Names are compared, not types, since several types can share one: 22 is written
        // "ftUnknown", which reads back as ftUnknown and not as 22.
        EXPECT_EQ(NombreTipoCampo(TipoCampoDeNombre(nombre)), nombre) << i;
    }
}

TEST(TiposCampo, TiposDeLosDataSets)
{
    const FieldType todos[] = {FieldType::Unknown,  FieldType::String,   FieldType::WideString,
                               FieldType::Memo,     FieldType::SmallInt, FieldType::Integer,
                               FieldType::LargeInt, FieldType::Float,    FieldType::DateTime,
                               FieldType::Boolean,  FieldType::Blob,     FieldType::AutoInc};
    // Getting each type back unchanged requires a distinct TipoCampo for every entry of the list.
    // A type added to FieldType is covered only once it is added here too.
    for (FieldType tipo : todos)
        EXPECT_EQ(FieldTypeDeTipoCampo(TipoCampoDeFieldType(tipo)), tipo);
    EXPECT_EQ(NombreTipoCampo(FieldType::Float), QStringLiteral("ftFloat"));
    EXPECT_EQ(NombreTipoCampo(FieldType::AutoInc), QStringLiteral("ftAutoInc"));
    // The opposite direction merges types: ftCurrency becomes Float, whose name is "ftFloat", so
    // the currency mark does not survive a pass through FieldType.
    EXPECT_EQ(FieldTypeDeTipoCampo(TipoCampo::ftCurrency), FieldType::Float);
    EXPECT_EQ(FieldTypeDeTipoCampo(TipoCampo::ftTime), FieldType::DateTime);
    EXPECT_EQ(FieldTypeDeTipoCampo(TipoCampo::ftGraphic), FieldType::Blob);
    EXPECT_EQ(FieldTypeDeTipoCampo(TipoCampo::ftFmtMemo), FieldType::Memo);
}

TEST(TiposCampo, AnchoCampo)
{
    // A null field is valid input and has width 0.
    EXPECT_EQ(AnchoCampo(nullptr), 0);
    const struct
    {
        FieldType tipo;
        int tamano;
        int ancho;
    } casos[] = {
        {FieldType::Float, 0, 13},       {FieldType::Integer, 0, 13}, {FieldType::AutoInc, 0, 13},
        {FieldType::LargeInt, 0, 13},    {FieldType::SmallInt, 0, 5}, {FieldType::DateTime, 0, 10},
        {FieldType::Memo, 0, 10},        {FieldType::Boolean, 0, 2},  {FieldType::String, 25, 25},
        {FieldType::WideString, 40, 40}, {FieldType::Blob, 0, 0},
    };
    for (const auto &c : casos) {
        plat::Field campo(nullptr, c.tipo);
        // Only the text rows carry a size, and their width equals it (25 gives 25). The others set
        // 0, so a width such as 13 can come only from the type.
        campo.SetSize(c.tamano);
        EXPECT_EQ(AnchoCampo(&campo), c.ancho) << NombreTipoCampo(c.tipo).toStdString();
    }
}
