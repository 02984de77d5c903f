#pragma once

#include "sentencias_sql.h"

#include <QString>

namespace plat {
class DataSet;
enum class FieldType;
enum class ParamDirection;
} // namespace plat
namespace plat::sql {
class Connection;
}

// The statement runner's companions: results answered from a buffer, and statements run on a
// plain connection with a reduced text result.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosSentenciasADO
{
public:
    // EjecutarSentenciaSQL itself.
    static ResultadoSentenciaSQL EjecutarSentenciaADOSQL(const QString &SentenciaSQL,
                                                         const QString &NombreDatabase,
                                                         const QString &Opciones = QString());
    // A statement on a plain connection: ADOConnectionLocal when given, else the connection that
    // NombreDatabase names as for EjecutarSentenciaSQL. "ServerName=x," may name only a server
    // the installation is configured for (any other is refused, and nothing runs). Only a
    // statement whose first word is SELECT gives rows: values joined by "|", rows by CR LF (not
    // after the last, unless "NoEliminarUltimoCRLF"), a memo's line breaks beside other columns
    // as one blank or "DelimitadorCRLFMemo=x"; "= NULL" (and with "ForzarNULL" "= ''") compares
    // as IS NULL. No table is created. On failure the text is "Error. No es posible ejecutar la
    // sentencia SQL. Motivo: " and the reason, written to the error log and, unless
    // "Silenciosa", warned about with the statement.
    static ResultadoSentenciaSQL EjecutarSentenciaADOSQL(plat::sql::Connection *ADOConnectionLocal,
                                                         const QString &SentenciaSQL,
                                                         const QString &NombreDatabase,
                                                         const QString &Opciones);
    // Adds to Query's parameters one named Nombre (without regard to case: a name it already has
    // stays one parameter, which takes the new direction, type and size and keeps its value). A
    // ":Nombre" of the query's SQL text takes its value when the query runs.
    static void CrearParametro(plat::DataSet &Query, const QString &Nombre,
                               plat::ParamDirection Direccion, plat::FieldType Tipo, int Tamano);
};
