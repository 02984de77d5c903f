#pragma once

#include "sql/sql_error.h"

#include <QString>

#include <exception>

// What a statement run by EjecutarSentenciaSQL gave. Texto keeps the format that callers parse:
// the rows as text, or on failure the error text that begins "Error."; whether the statement
// failed is told by Correcto alone, never by the words of the text (a value may hold them).
struct ResultadoSentenciaSQL
{
    QString Texto;
    bool Correcto = true;
    QString Motivo; // the database's reason when it failed
    plat::sql::SqlError::Kind TipoError = plat::sql::SqlError::Kind::Other;
    // The failure itself, for a caller to whom a failed run is its own failure (a lookup passes
    // it on rather than taking it for "not found").
    std::exception_ptr Fallo;
};

// The general statement runner: one statement on a connection chosen by name, its rows as one
// text, and the repair of a statement that meets a table not created yet.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosSentencias
{
public:
    // Runs one statement on the connection that NombreDatabase names and gives its rows as text:
    // lines ended by CR LF (not the last one), the values of a line joined by "|". Only
    // statements whose first word is SELECT, WITH or EXEC (any case), or any statement under the
    // option "Query", give rows; others give the empty text. Option words, found anywhere in
    // Opciones (case counts): "Query", "XML" (double quotes reach the server), "ForzarNULL"
    // (comparisons with '' become IS NULL), "No Crear Tabla", "Silenciosa" (no message),
    // "DelimitadorStd=x", "DelimitadorCRLFMemo=x", "FieldNamesON", "rowguidOFF", "FormatoINI",
    // "PuntoDecimal", "NoEliminarUltimoCRLF".
    //
    // A statement on a table that does not exist creates the tables it names from the structure
    // files and runs again (not under "No Crear Tabla", not for EXEC). On failure the result is
    // not Correcto and its text is "Error. No es posible ejecutar la sentencia SQL. Motivo: "
    // and the reason, or, when the rows could not be read or the second run failed,
    // "Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: " and the reason. The
    // failure is reported through AvisarFalloSentencia (fallos_sentencias.h): one warning unless
    // "Silenciosa" is given, the statement only in the error log and an administrator's details.
    static ResultadoSentenciaSQL EjecutarSentenciaSQL(const QString &SentenciaSQL,
                                                      const QString &NombreDatabase,
                                                      const QString &Opciones = QString());
    // Creates, from the structure files, every table named in the statement (after FROM, JOIN,
    // UPDATE, DELETE FROM and INTO) that its database lacks, for the active company. The answer
    // of the last creation tried; true when none was needed.
    static bool CreacionTablasSentenciaSQL(const QString &SentenciaSQL,
                                           const QString &NombreDataBase);
    // After SentenciaSQL failed with Fallo: when the failure is a table the database lacks, the
    // tables the statement names are created as above. True when they were, so that the
    // statement may run once more; false for any other failure or a creation that failed (the
    // creation has said why).
    static bool CreacionTablasTrasFallo(const std::exception &Fallo, const QString &SentenciaSQL,
                                        const QString &NombreDataBase);
    // The database name of the query that runs a statement on NombreDatabase: the company
    // connection's for "Database", the empty name and "master"; the general and alternative
    // connections' for "DatabaseGeneral" and "DatabaseAlt"; the catalog after a leading "?";
    // any other name as it is.
    static QString NombreBaseDatosSentencia(const QString &NombreDatabase);
    // The statement with its comparisons with NULL outside literals ("X = NULL") written as
    // "X  IS NULL ", and under ForzarNULL its comparisons with an empty text too, as a statement
    // that gives rows is sent. A literal 'NULL' is a text like any other.
    static QString CompararNulosSQL(const QString &SentenciaSQL, bool ForzarNULL);
    // The statement as a message may show it: the literals that hold passwords become '*****'
    // (plat::sql::maskSecrets, the one masking of the program).
    static QString OcultarClavesSQL(const QString &SentenciaSQL);
};
