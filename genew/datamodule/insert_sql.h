#pragma once

#include "sentencias_sql.h"

#include <QString>
#include <QVariant>

// Inserting a record given as text: the table's name, then one line per column of its name, "="
// and the value.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosInsertSQL
{
public:
    // Inserts the record of ListaParametros: its first line the table (plain names, optionally
    // with database and owner), then lines of a column, "=" and the value. A line with an empty
    // name or value leaves its column to its default. Values are bound as they are, quotes,
    // line breaks and ";" included; under "SustituirCRLF" a "·" stands for a line break. Runs
    // as EjecutarSentenciaSQL does ("Silenciosa", "No Crear Tabla" and the creation of a missing
    // table). True when the row went in; false, with a warning unless "Silenciosa", for a record
    // without values or with a name that is not plain.
    static bool InsertSQL(const QString &ListaParametros, const QString &NombreDatabase,
                          const QString &Opciones = QString());
    // The same with the option "ADOConnection".
    static bool InsertADOSQL(const QString &ListaParametros, const QString &NombreDatabase,
                             const QString &Opciones = QString());

    // A statement that writes (no rows) with its "?" bound to Valores, run as
    // EjecutarSentenciaSQL runs it (a missing table created, failures warned about unless
    // "Silenciosa"). Defined in insert_sql.cpp.
    static ResultadoSentenciaSQL EjecutarSentenciaSQLValores(const QString &SentenciaSQL,
                                                             const QVariantList &Valores,
                                                             const QString &NombreDatabase,
                                                             const QString &Opciones = QString());
};
