#pragma once

#include "dataset/field.h"

#include <QString>

// Field types by name, as structure definitions, temporary-table definitions, print formats and
// grid layouts store them ("ftString", "ftInteger", ...), and the width a field takes on screen.

// The field types that stored names stand for, numbered as the suite's stored definitions
// number them. The data sets of this system hold fewer types (plat::FieldType); the conversions
// below map one onto the other.
enum class TipoCampo {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftWideString = 24,
    ftLargeint = 25,
};

// The stored name of a type: "ftString" to "ftTypedBinary" and "ftWideString"; a BCD type is
// "ftFloat" (both read back as float); any other type "ftUnknown".
QString NombreTipoCampo(TipoCampo Tipo);
QString NombreTipoCampo(plat::FieldType Tipo);
// The size a work table's column of the type named NombreTipo takes for a field of size Tamano:
// a text whose length is not known (0, as a computed column or an engine that does not report
// it gives) or is beyond its type's, the longest the type allows in a table (8000, 4000 for
// wide texts); other types as given.
int TamanoColumnaTrabajo(const QString &NombreTipo, int Tamano);
// The type of a stored name, compared exactly; "ftAnsiString" is a string and "ftSmallInt" a
// small integer; any other name (also "ftLargeint") gives ftUnknown.
TipoCampo TipoCampoDeNombre(const QString &Nombre);

// The stored type of a data-set field type, and the data-set type that holds a stored type
// (currency and BCD are floats, dates and times date-times, the binary types blobs).
TipoCampo TipoCampoDeFieldType(plat::FieldType Tipo);
plat::FieldType FieldTypeDeTipoCampo(TipoCampo Tipo);

// The width in characters that grids and listings give a field: 13 for numbers with decimals
// and integers, 5 for small integers, 10 for date-times and memos, 2 for yes/no fields, the
// declared size for texts; 0 for no field and for blobs.
int AnchoCampo(const plat::Field *Campo);
