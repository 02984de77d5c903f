/*
 * Translates field types between their stored names, the TipoCampo values and the data sets' own
 * plat::FieldType, and gives the sizes that work tables and listings use. Names go through one
 * table, searched in order in both directions, with a few types settled before the search. A name
 * becomes a data-set type in two steps, TipoCampoDeNombre and then FieldTypeDeTipoCampo. Neither
 * direction keeps everything, since several stored types share one data-set type, and what has no
 * counterpart ends as unknown.
 */
#include "tipos_campo.h"

namespace tipos_campo {

// One row of the name table. Two names may share a type, and the search by type takes the first,
// so the second spellings "ftAnsiString" and "ftSmallInt" have to stay below "ftString" and
// "ftSmallint", or they would be the names written.
struct TiposCampoNombre
{
    const char *nombre;
    TipoCampo tipo;
};

// Names read by TipoCampoDeNombre, in the order they are compared.
constexpr TiposCampoNombre kTiposCampoNombres[] = {
    {"ftString", TipoCampo::ftString},
    {"ftSmallint", TipoCampo::ftSmallint},
    {"ftInteger", TipoCampo::ftInteger},
    {"ftWord", TipoCampo::ftWord},
    {"ftBoolean", TipoCampo::ftBoolean},
    {"ftFloat", TipoCampo::ftFloat},
    {"ftCurrency", TipoCampo::ftCurrency},
    {"ftBCD", TipoCampo::ftBCD},
    {"ftDate", TipoCampo::ftDate},
    {"ftTime", TipoCampo::ftTime},
    {"ftDateTime", TipoCampo::ftDateTime},
    {"ftBytes", TipoCampo::ftBytes},
    {"ftVarBytes", TipoCampo::ftVarBytes},
    {"ftAutoInc", TipoCampo::ftAutoInc},
    {"ftBlob", TipoCampo::ftBlob},
    {"ftMemo", TipoCampo::ftMemo},
    {"ftGraphic", TipoCampo::ftGraphic},
    {"ftFmtMemo", TipoCampo::ftFmtMemo},
    {"ftParadoxOle", TipoCampo::ftParadoxOle},
    {"ftDBaseOle", TipoCampo::ftDBaseOle},
    {"ftTypedBinary", TipoCampo::ftTypedBinary},
    {"ftWideString", TipoCampo::ftWideString},
    {"ftAnsiString", TipoCampo::ftString},
    {"ftSmallInt", TipoCampo::ftSmallint},
};

} // namespace tipos_campo

QString NombreTipoCampo(TipoCampo Tipo)
{
    switch (Tipo) {
    // Settled before the search, because the table has a row "ftBCD" for reading that would
    // otherwise be found and written.
    case TipoCampo::ftBCD:
        return QStringLiteral("ftFloat");
    case TipoCampo::ftUnknown:
    case TipoCampo::ftLargeint:
        return QStringLiteral("ftUnknown");
    default:
        break;
    }
    // Every other type has its own name, the first entry of the table that gives it.
    for (const auto &entrada : tipos_campo::kTiposCampoNombres) {
        if (entrada.tipo == Tipo)
            return QLatin1String(entrada.nombre);
    }
    return QStringLiteral("ftUnknown");
}

// Goes through the stored type, so a LargeInt field gets the name "ftUnknown" and its type cannot
// be recovered from that name.
QString NombreTipoCampo(plat::FieldType Tipo)
{
    return NombreTipoCampo(TipoCampoDeFieldType(Tipo));
}

int TamanoColumnaTrabajo(const QString &NombreTipo, int Tamano)
{
    const int maximo =
        NombreTipo == QLatin1String("ftWideString") ? 4000
        : NombreTipo == QLatin1String("ftString") || NombreTipo == QLatin1String("ftAnsiString")
            ? 8000
            : 0;
    // A maximo of 0 marks a type that is not text and leaves Tamano alone. So "ftWideString" with
    // 0 gives 4000, "ftString" with 9000 gives 8000 and with 50 gives 50, and "ftInteger" with 0
    // stays 0.
    return maximo > 0 && (Tamano <= 0 || Tamano > maximo) ? maximo : Tamano;
}

// The comparison is case-sensitive, which is why "ftSmallInt" needs a row of its own; "ftstring"
// would give ftUnknown.
TipoCampo TipoCampoDeNombre(const QString &Nombre)
{
    for (const auto &entrada : tipos_campo::kTiposCampoNombres) {
        if (Nombre == QLatin1String(entrada.nombre))
            return entrada.tipo;
    }
    return TipoCampo::ftUnknown;
}

TipoCampo TipoCampoDeFieldType(plat::FieldType Tipo)
{
    using plat::FieldType;
    // There is no default, so a compiler that checks switches over enums can point out a FieldType
    // added later; until it has a case it comes out as ftUnknown.
    switch (Tipo) {
    case FieldType::String:
        return TipoCampo::ftString;
    case FieldType::WideString:
        return TipoCampo::ftWideString;
    case FieldType::Memo:
        return TipoCampo::ftMemo;
    case FieldType::SmallInt:
        return TipoCampo::ftSmallint;
    case FieldType::Integer:
        return TipoCampo::ftInteger;
    case FieldType::LargeInt:
        return TipoCampo::ftLargeint;
    case FieldType::Float:
        return TipoCampo::ftFloat;
    case FieldType::DateTime:
        return TipoCampo::ftDateTime;
    case FieldType::Boolean:
        return TipoCampo::ftBoolean;
    case FieldType::Blob:
        return TipoCampo::ftBlob;
    case FieldType::AutoInc:
        return TipoCampo::ftAutoInc;
    case FieldType::Unknown:
        break;
    }
    return TipoCampo::ftUnknown;
}

// Several stored types fall on one data-set type, so going there and back can change the type:
// ftDate returns as ftDateTime, ftWord as ftInteger and ftCurrency as ftFloat.
plat::FieldType FieldTypeDeTipoCampo(TipoCampo Tipo)
{
    using plat::FieldType;
    switch (Tipo) {
    case TipoCampo::ftString:
        return FieldType::String;
    case TipoCampo::ftWideString:
        return FieldType::WideString;
    case TipoCampo::ftMemo:
    case TipoCampo::ftFmtMemo:
        return FieldType::Memo;
    case TipoCampo::ftSmallint:
        return FieldType::SmallInt;
    case TipoCampo::ftInteger:
    case TipoCampo::ftWord:
        return FieldType::Integer;
    case TipoCampo::ftLargeint:
        return FieldType::LargeInt;
    case TipoCampo::ftFloat:
    case TipoCampo::ftCurrency:
    case TipoCampo::ftBCD:
        return FieldType::Float;
    case TipoCampo::ftDate:
    case TipoCampo::ftTime:
    case TipoCampo::ftDateTime:
        return FieldType::DateTime;
    case TipoCampo::ftBoolean:
        return FieldType::Boolean;
    case TipoCampo::ftBytes:
    case TipoCampo::ftVarBytes:
    case TipoCampo::ftBlob:
    case TipoCampo::ftGraphic:
    case TipoCampo::ftParadoxOle:
    case TipoCampo::ftDBaseOle:
    case TipoCampo::ftTypedBinary:
        return FieldType::Blob;
    case TipoCampo::ftAutoInc:
        return FieldType::AutoInc;
    case TipoCampo::ftUnknown:
        break;
    }
    return FieldType::Unknown;
}

// A null Campo is answered before DataType is called, so callers may pass the result of a failed
// lookup. Texts return their declared size with no upper limit, so a field of size 200 takes 200
// characters.
int AnchoCampo(const plat::Field *Campo)
{
    if (!Campo)
        return 0;
    using plat::FieldType;
    switch (Campo->DataType()) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return 13;
    case FieldType::SmallInt:
        return 5;
    case FieldType::DateTime:
    case FieldType::Memo:
        return 10;
    case FieldType::Boolean:
        return 2;
    case FieldType::String:
    case FieldType::WideString:
        return Campo->Size();
    case FieldType::Blob:
    case FieldType::Unknown:
        break;
    }
    return 0;
}
