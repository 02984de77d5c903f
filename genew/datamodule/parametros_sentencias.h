#pragma once

#include <QString>
#include <QStringList>

class TOKTQuery;
class TOKTTable;

// The parameter marks of the users' stored statements and their values, and the questions about
// SQL text and database objects that the generic forms ask.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosParametrosSentencias
{
public:
    // Statement parameters: a mark is ":" followed by "$" (text), "#" (number), "&" (date) or
    // "*" (a list of values separated by ","), then the name (letters, digits and "_"),
    // optionally followed at once by its default value in brackets (no blanks inside). A ":"
    // inside a string literal, a quoted or bracketed name or a comment marks nothing, nor does
    // "::" (a cast) or a ":" right after a letter or digit (a time such as 10:30): the same
    // rules by which the data set binds named marks.
    //
    // The marks of a statement, one line each ended by CR LF, in order; a repeated name is
    // listed as the name, "_" and the count of lines before it minus one. Without
    // "ConValoresPorDefecto" in Opciones each entry loses its default value.
    static QString GetParametrosSentenciaSQL(const QString &SentenciaSQL, const QString &Opciones);
    // Removes the default values from the query's statement and gives it one input parameter
    // per mark, in order, with the values of Valores (element i for the i-th mark; missing ones
    // are empty). Each occurrence is bound by itself; a "*" list becomes one bound text value
    // per element ("IN :*L" and "IN (:*L)" both read "IN (?, ?, ...)"; an empty list
    // "IN (NULL)"). No value ever becomes part of the statement's text. The statement must be a
    // query that only reads unless Opciones holds "PermitirEscritura" (the caller has checked
    // who runs it): any other throws plat::DatabaseError. A date that cannot be read throws
    // plat::ConversionError.
    static void AsignaParametrosQuery(TOKTQuery &Query, const QStringList &Valores,
                                      const QString &Opciones = QString());
    // The same with the values each followed by "|" (a value cannot hold "|").
    static void AsignaParametrosQuery(TOKTQuery &Query, const QString &Valores);
    // Whether a statement is one query that only reads: SELECT or WITH, one statement, and no
    // word that writes or changes the database (INSERT, UPDATE, DELETE, MERGE, INTO, CREATE,
    // DROP, ALTER, TRUNCATE, EXEC, GRANT, ...) outside literals and comments.
    static bool EsConsultaDeLectura(const QString &SentenciaSQL);
    // The main table of a SELECT in capitals (the first table after FROM that is not a
    // sub-select's); empty when there is none.
    static QString GetMainSQLTable(const QString &SentenciaSQL);
    // "Table", "Trigger", "Function", "Stored Procedure", "View" or "Other" for an object of the
    // company's database (or of the general one, for a name that begins with its name).
    static QString TipoObjetoSQLServer(const QString &NombreObjeto, const QString &NombreDatabase);
    // The columns both tables have, joined by ",", less those of CamposAExcluir (","); empty
    // when they share none or the catalog cannot be asked.
    static QString GetCommonFields(const QString &NombreTabla1, const QString &NombreTabla2,
                                   const QString &CamposAExcluir);
    // The table has a filter (Filter or FiltroUsuario, line breaks aside).
    static bool TieneFiltros(const TOKTTable &Tabla);
};
