// Inserting a record given as text: the table's name, then one line per column of its name, "="
// and the value.
#include "insert_sql.h"

#include "fallos_sentencias.h"
#include "sentencias_sql.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/sql_error.h"

namespace insert_sql {

const QString kInsertErrorEjecucion =
    QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ");
const QString kInsertErrorSegundo =
    QStringLiteral("Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: ");

void ejecutarEn(TOKTQuery &consulta, const QString &sql, const QVariantList &valores)
{
    plat::sql::Connection *conexion = consulta.Connection();
    if (!conexion) {
        throw plat::DatabaseError(QStringLiteral("No hay conexión con la base de datos ") +
                                  consulta.DatabaseName());
    }
    conexion->execute(sql, valores);
}

// The result of a failed run, reported. Called while the failure is being handled, so that the
// result carries the failure itself for a caller that passes it on.
ResultadoSentenciaSQL fallo(const QString &inicio, const std::exception &error, const QString &sql,
                            bool silenciosa)
{
    ResultadoSentenciaSQL resultado;
    resultado.Correcto = false;
    resultado.Motivo = TextoDeError(error);
    resultado.Texto = inicio + resultado.Motivo;
    resultado.Fallo = std::current_exception();
    if (const auto *sqlError = dynamic_cast<const plat::sql::SqlError *>(&error))
        resultado.TipoError = sqlError->kind();
    AvisarFalloSentencia(error, resultado.Texto, sql, silenciosa);
    return resultado;
}

// Runs the statement with its values bound, on the connection that NombreDatabase names, as the
// statement runner does: a missing table is created from the structure files and the statement
// run again; failures are warned about unless "Silenciosa".
ResultadoSentenciaSQL ejecutar(const QString &sql, const QVariantList &valores,
                               const QString &nombreDatabase, const QString &opciones)
{
    ServiciosAplicacion &servicios = Aplicacion();
    const bool silenciosa = opciones.contains(QLatin1String("Silenciosa"));
    TOKTQuery consulta(&servicios.PropietarioComponentes()); // freed with the call
    consulta.SetDatabaseName(DatosSentencias::NombreBaseDatosSentencia(nombreDatabase));
    try {
        ejecutarEn(consulta, sql, valores);
        return ResultadoSentenciaSQL();
    } catch (const std::exception &error) {
        const bool creadas =
            !opciones.contains(QLatin1String("No Crear Tabla")) &&
            DatosSentencias::CreacionTablasTrasFallo(error, sql, consulta.DatabaseName());
        if (!creadas)
            return insert_sql::fallo(kInsertErrorEjecucion, error, sql, silenciosa);
    }
    try {
        ejecutarEn(consulta, sql, valores);
        return ResultadoSentenciaSQL();
    } catch (const std::exception &error) {
        return insert_sql::fallo(kInsertErrorSegundo, error, sql, silenciosa);
    }
}

} // namespace insert_sql

bool DatosInsertSQL::InsertSQL(const QString &ListaParametros, const QString &NombreDatabase,
                               const QString &Opciones)
{
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));
    const auto rechazar = [silenciosa](const QString &motivo) {
        if (!silenciosa)
            MensajeAviso(motivo);
        return false;
    };
    const QStringList lineas = LineasDeTexto(ListaParametros);
    const QString tabla = lineas.value(0).trimmed();
    // Names stand in the statement as they are written, so they must be plain: a column is a
    // plain identifier, a table may carry its database and owner ("GENERAL.dbo.USUARIO").
    if (!plat::sql::isQualifiedName(tabla)) {
        return rechazar(QStringLiteral("No es posible insertar el registro: el nombre de tabla '") +
                        tabla + QStringLiteral("' no es válido."));
    }
    // Values are bound, never written into the statement: quotes, line breaks and ";" reach the
    // column as they are. A "·" stands for a line break under "SustituirCRLF", for records whose
    // values travel on one line.
    const bool sustituirCRLF = Opciones.contains(QLatin1String("SustituirCRLF"));
    QStringList columnas;
    QVariantList valores;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const qsizetype igual = lineas.at(i).indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nombre = lineas.at(i).left(igual).trimmed();
        QString valor = lineas.at(i).mid(igual + 1);
        if (sustituirCRLF)
            valor.replace(QStringLiteral("·"), CRLF);
        if (nombre.isEmpty() || valor.isEmpty())
            continue; // the column takes its default
        if (!plat::sql::isPlainIdentifier(nombre)) {
            return rechazar(QStringLiteral("No es posible insertar el registro en ") + tabla +
                            QStringLiteral(": el nombre de columna '") + nombre +
                            QStringLiteral("' no es válido."));
        }
        columnas.append(nombre);
        valores.append(valor);
    }
    if (columnas.isEmpty()) {
        return rechazar(QStringLiteral("No es posible insertar el registro en ") + tabla +
                        QStringLiteral(": no tiene ningún valor."));
    }
    QStringList marcas;
    marcas.fill(QStringLiteral("?"), columnas.size());
    const QString sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
                        columnas.join(QStringLiteral(", ")) + QStringLiteral(")  VALUES (") +
                        marcas.join(QStringLiteral(", ")) + QStringLiteral(") ");
    return insert_sql::ejecutar(sql, valores, NombreDatabase, Opciones).Correcto;
}

bool DatosInsertSQL::InsertADOSQL(const QString &ListaParametros, const QString &NombreDatabase,
                                  const QString &Opciones)
{
    return InsertSQL(ListaParametros, NombreDatabase,
                     Opciones.isEmpty() ? QStringLiteral("ADOConnection")
                                        : Opciones + QStringLiteral(",ADOConnection"));
}

ResultadoSentenciaSQL DatosInsertSQL::EjecutarSentenciaSQLValores(const QString &SentenciaSQL,
                                                                  const QVariantList &Valores,
                                                                  const QString &NombreDatabase,
                                                                  const QString &Opciones)
{
    return insert_sql::ejecutar(SentenciaSQL, Valores, NombreDatabase, Opciones);
}
