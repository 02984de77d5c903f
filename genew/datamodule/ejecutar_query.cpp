// Opening or executing a query that the caller prepared and keeps: the usual way the modules run
// their own queries and walk the rows as a data set.
#include "ejecutar_query.h"

#include "base/wait_cursor.h"
#include "fallos_sentencias.h"
#include "instancia_modulo_datos.h"
#include "nombres_tablas.h"
#include "sentencias_sql.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/connection_binding.h"
#include "data/database.h"
#include "data/query.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ejecutar_query {

const QString kEjecutarQueryError =
    QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ");

// How many times a statement is run again after the provider failed or the user chose to wait
// for a statement that ran out of time; a failure that keeps coming back then ends the call.
constexpr int kEjecutarQueryRepeticiones = 2;

bool empiezaPor(const QString &texto, std::initializer_list<const char *> inicios)
{
    for (const char *inicio : inicios) {
        if (texto.startsWith(QLatin1String(inicio)))
            return true;
    }
    return false;
}

// A statement that failed while a transaction of the services form runs makes its end roll back.
void marcarTransaccion()
{
    if (Servicios().TransaccionEnCurso)
        Servicios().TransaccionConErrores = true;
}

// Reports the failure of the statement sql: a warning unless silent, and the error log's line.
void avisar(const std::exception &error, const QString &sql, bool silencio)
{
    AvisarFalloSentencia(error, kEjecutarQueryError + TextoDeError(error), sql, silencio);
}

// A statement stopped because it ran past its time-out, as the SQL layer tells it.
bool tiempoAgotado(const std::exception &error)
{
    const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&error);
    return sql && sql->kind() == plat::sql::SqlError::Kind::Timeout;
}

// The column of a field in the temporary copy of a query's rows.
QString columna(const plat::Field &campo)
{
    QString tipo;
    switch (campo.DataType()) {
    case plat::FieldType::String:
    case plat::FieldType::WideString:
        tipo = QStringLiteral(" VARCHAR(%1) DEFAULT ''").arg(qMax(campo.Size(), 1));
        break;
    case plat::FieldType::SmallInt:
        tipo = QStringLiteral(" SMALLINT DEFAULT 0");
        break;
    case plat::FieldType::Integer:
        tipo = QStringLiteral(" INTEGER DEFAULT 0");
        break;
    case plat::FieldType::LargeInt:
        tipo = QStringLiteral(" BIGINT DEFAULT 0");
        break;
    case plat::FieldType::Boolean:
        tipo = QStringLiteral(" BIT DEFAULT 0");
        break;
    case plat::FieldType::AutoInc:
        tipo = QStringLiteral(" INTEGER IDENTITY(1,1)");
        break;
    case plat::FieldType::DateTime:
        tipo = QStringLiteral(" DATETIME DEFAULT '") + FechaCeroSQL() + u'\'';
        break;
    case plat::FieldType::Float:
        tipo = campo.FieldName() == QLatin1String("Cambio") ||
                       campo.FieldName().contains(QLatin1String("Factor"))
                   ? QStringLiteral(" DECIMAL(28,12) DEFAULT 0")
                   : QStringLiteral(" DECIMAL(28,8) DEFAULT 0");
        break;
    case plat::FieldType::Memo:
        tipo = QStringLiteral(" TEXT");
        break;
    case plat::FieldType::Blob:
        tipo = QStringLiteral(" IMAGE");
        break;
    case plat::FieldType::Unknown:
        break;
    }
    return campo.FieldName() + tipo + (campo.Required() ? QString() : QStringLiteral(" NULL"));
}

// Copies the rows of the open query into this station's temporary table of the general database
// and opens the query again on that copy. False, after the runner's messages, when the copy
// cannot be made.
bool copiaTemporal(TOKTQuery &consulta, bool silencio)
{
    QString tabla;
    try {
        tabla = DatosNombresTablas::NombreTablaTemporal(PropietarioModuloDatos(), 0);
    } catch (const std::exception &error) {
        if (!silencio)
            MensajeAviso(TextoDeError(error));
        return false;
    }
    QStringList columnas;
    for (const plat::Field *campo : consulta.FieldList())
        columnas.append(columna(*campo));
    consulta.Close();

    // The copy is made through the query's own connection, which reads its rows and will read
    // the copy, naming the general database: so that connection never works on an outdated
    // idea of the table.
    const QString opciones = silencio ? QStringLiteral("Silenciosa") : QString();
    const QString copia = Servicios().AliasBaseDatosGeneral + QStringLiteral(".dbo.") + tabla;
    const QString base = consulta.DatabaseName();
    DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DROP TABLE ") + copia, base,
                                          QStringLiteral("No Crear Tabla,Silenciosa"));
    if (!DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("CREATE TABLE ") + copia +
                                                   QStringLiteral(" (") +
                                                   columnas.join(QStringLiteral(", ")) + u')',
                                               base, opciones)
             .Correcto ||
        !DatosSentencias::EjecutarSentenciaSQL(
             QStringLiteral("INSERT INTO ") + copia + u' ' + consulta.SQL(), base, opciones)
             .Correcto) {
        return false;
    }
    consulta.SetSQL(QStringLiteral("SELECT * FROM ") + copia);
    consulta.Open();
    return true;
}

// The catalog a plain query works on, for the repair of a missing table.
QString catalogo(plat::DataSet &consulta)
{
    plat::sql::Connection *conexion = consulta.Connection();
    return conexion ? conexion->currentCatalog() : QString();
}

bool plana(plat::DataSet &consulta, QString modo, int repeticiones)
{
    consulta.Close();
    if (consulta.ConnectionString().startsWith(u'?')) {
        // "?" and a catalog: that catalog on the company database's server.
        consulta.SetConnectionString(CadenaConexionCatalogo(
            Aplicacion().ConexionEmpresa().GetConnectionString(), consulta.ConnectionString()));
    } else if (consulta.ConnectionString().isEmpty() && !consulta.HasConnectionProvider() &&
               !consulta.Connection()) {
        VincularConexion(consulta, &Aplicacion().ConexionEmpresa());
    }
    if (!modo.contains(QLatin1String("Open")) && !modo.contains(QLatin1String("ExecSQL"))) {
        const QString primera = GetElementoLista(0, consulta.SQL(), QStringLiteral(" ")).toUpper();
        modo += primera == QLatin1String("SELECT") || primera == QLatin1String("(SELECT")
                    ? QStringLiteral(",Open")
                    : QStringLiteral(",ExecSQL");
    }
    const bool abrir = modo.contains(QLatin1String("Open"));
    const bool silencio = modo.contains(QLatin1String("Silencio"));
    const bool conTiempo = modo.contains(QLatin1String("TimeOut="));
    const QString textoTiempo =
        GetTextoEntre(modo, QStringLiteral("TimeOut="), QStringLiteral(","));
    bool numero = false;
    int segundos = textoTiempo.toInt(&numero);
    if (!numero || segundos < 0)
        segundos = 0;
    consulta.SetCommandTimeout(segundos);

    const auto ejecutar = [&]() {
        if (abrir)
            consulta.Open();
        else
            consulta.ExecSQL();
    };
    // Runs the call again without a time-out.
    const auto repetir = [&]() {
        QString sinTiempo = modo;
        sinTiempo.replace(QStringLiteral("TimeOut=") + QString::number(segundos),
                          QStringLiteral("TimeOut=0"));
        return plana(consulta, sinTiempo, repeticiones - 1);
    };
    try {
        ejecutar();
        return true;
    } catch (const std::exception &fallo) {
        const QString error = TextoDeError(fallo);
        if (EsErrorTablaNoExiste(fallo)) {
            if (DatosSentencias::CreacionTablasTrasFallo(fallo, consulta.SQL(),
                                                         catalogo(consulta))) {
                ejecutar();
                return true;
            }
            marcarTransaccion();
            return false;
        }
        if (repeticiones > 0 && conTiempo && tiempoAgotado(fallo)) {
            QString respuesta;
            if (!silencio) {
                MensajePregunta(QStringLiteral("El tiempo de espera para la consulta se ha "
                                               "agotado. ¿Desea continuar en cualquier caso con el "
                                               "proceso?. Puede llevar un tiempo."),
                                QStringLiteral("NO"), respuesta);
            }
            if (respuesta == QLatin1String("SI")) {
                plat::WaitCursor espera;
                return repetir();
            }
            marcarTransaccion();
            return false;
        }
        if (repeticiones > 0 && (error.contains(QLatin1String("E_FAIL"), Qt::CaseInsensitive) ||
                                 error.contains(QLatin1String("Error no especificado")))) {
            return repetir();
        }
        avisar(fallo, consulta.SQL(), silencio);
        marcarTransaccion();
        return false;
    }
}

} // namespace ejecutar_query

bool DatosQuery::EjecutarQuery(TOKTQuery &Query, const QString &Modo)
{
    ServiciosAplicacion &servicios = Aplicacion();
    Query.Close();
    QString base = Query.DatabaseName();
    if (base.startsWith(u'?'))
        base.remove(0, 1);
    if (base.isEmpty())
        base = servicios.ConexionEmpresa().DatabaseName();
    else if (base == QLatin1String("DatabaseGeneral"))
        base = servicios.ConexionGeneral().DatabaseName();
    Query.SetDatabaseName(base);

    QString modo = Modo;
    if (!modo.contains(QLatin1String("Open")) && !modo.contains(QLatin1String("ExecSQL"))) {
        modo += ejecutar_query::empiezaPor(Query.SQL().toUpper(),
                                           {"SELECT", "(SELECT", "WITH", "(WITH"})
                    ? QStringLiteral(",Open")
                    : QStringLiteral(",ExecSQL");
    }
    const bool abrir = modo.contains(QLatin1String("Open"));
    const bool silencio = modo.contains(QLatin1String("Silencio"));
    if (abrir) {
        const QString sql = DatosSentencias::CompararNulosSQL(Query.SQL(), false);
        if (sql != Query.SQL())
            Query.SetSQL(sql);
    }
    Query.SetCommandTimeout(0);

    const auto ejecutar = [&]() {
        if (abrir)
            Query.Open();
        else
            Query.ExecSQL();
    };
    try {
        ejecutar();
    } catch (const std::exception &fallo) {
        const bool creadas =
            DatosSentencias::CreacionTablasTrasFallo(fallo, Query.SQL(), Query.DatabaseName());
        if (!creadas) {
            ejecutar_query::avisar(fallo, Query.SQL(), silencio);
            ejecutar_query::marcarTransaccion();
            return false;
        }
        ejecutar(); // a failure now reaches the caller
    }
    if (abrir && modo.contains(QLatin1String("Temporal")) &&
        !ejecutar_query::copiaTemporal(Query, silencio)) {
        ejecutar_query::marcarTransaccion();
        return false;
    }
    return true;
}

bool DatosQuery::EjecutarQuery(plat::DataSet &Query, const QString &Modo)
{
    return ejecutar_query::plana(Query, Modo, ejecutar_query::kEjecutarQueryRepeticiones);
}
