#pragma once

#include <QString>
#include <QVariant>

class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// The rows that hang from any record in the shared tables (responsibility, electronic documents,
// files, analysis groups, contacts, relations, extra data), the record's key text by which they
// name it, and the snapshot of a record's values that tells later what an edit changed.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosRegistrosAsociados
{
public:
    // Positions and field lists as for the record lookups: values and names separated by ";",
    // in key order. Changes of several rows are one transaction on the table's connection (or
    // part of the caller's, which a failure marks as failed): they are made whole or not at all.
    //
    // The key text of a record for the tables that hang from it (RESPDOC, GRANTAB, ...): the
    // texts of its first NumeroCampos fields joined by "|", none after the last; a time of day
    // (a date-time field whose name holds "HORA", any case) as its time text, any other field
    // as its display text. NumeroCampos -1 takes the table's key field count.
    static QString ClaveTextoRegistro(const plat::DataSet &Tabla, int NumeroCampos = -1);

    // Copies the responsibility row (RESPDOC) of a record to another, inserting or replacing
    // it. Keys ending in "|" are also looked for without it. Nothing when the source has none.
    // A failure is warned about ("¡Error grabando el registro de responsabilidad!"), or, inside
    // a transaction of the caller, thrown to it.
    static void AsignaResponsabilidadDocumental(const QString &NombreTablaOrigen,
                                                const QString &ClaveTablaOrigen,
                                                const QString &NombreTablaDestino,
                                                const QString &ClaveTablaDestino);

    // Deletes the rows that hang from Tabla's current record in RESPDOC (under either key
    // form), DOCUTRON, BLOBTAB, GRANTAB, CONTACTO, RELACION (either side) and EXTRADATA, in one
    // transaction: all or none. A table the company lacks holds nothing. On failure the user is
    // told which kind of row was not deleted and why, and the answer is false.
    static bool EliminarRegistrosAsociados(TOKTTable &Tabla);
    // The values Campos (";" list of RESPDOC's columns and NombreRealizadoPor,
    // NombreAprobadoPor, NombreRegistradoPor; all when empty) of a record's responsibility row,
    // as a QVariantList; Null when there is none or anything fails.
    static QVariant MirarRegistroResponsabilidad(const QString &NombreTabla,
                                                 const QString &ClaveTabla,
                                                 const QString &Campos = QString());
    // A snapshot of the current record: "Name=value text" per field, in field order (Null for
    // no fields). HaCambiadoValorCampo: whether any field of Campos (";") differs from the
    // snapshot (always in insert state or without a snapshot). ValorAnteriorCampo: a field's
    // value in the snapshot. A value is everything after the name's first "=".
    static QVariant GuardaValoresAnterioresRegistro(const plat::DataSet &Tabla);
    static bool HaCambiadoValorCampo(const plat::DataSet &Tabla, const QString &Campos,
                                     const QVariant &DatosAnteriores);
    static QString ValorAnteriorCampo(const QString &NombreCampo, const QVariant &DatosAnteriores);
};
