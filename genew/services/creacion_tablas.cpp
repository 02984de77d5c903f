// Database and table creation: databases on the server, tables from the structure files or from
// an inline definition, and opening a table that may not have been created yet.
#include "base/wait_cursor.h"
#include "geneinic.h"

#include "common/valores_servicios.h"
#include "estructuras.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/fallos_sentencias.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/sentencias_sql.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/transaction.h"

#include <QGuiApplication>
#include <QSet>

#include <optional>

namespace creacion_tablas {

// Doubles as a switch: a structure argument that contains this text is taken as the table
// definition itself, and the number after it on the first line tells apart several work tables of
// one owner.
const QString kCreacionTablaTemporal = QStringLiteral("Tabla Temporal");

// The spelling of a table's name in a definition text (names compare without regard to case
// there); the name itself when the text does not define the table.
QString nombreEnDefinicion(const QString &tabla, const QString &definicion)
{
    for (const QString &linea : LineasDeTexto(definicion)) {
        const QString nombre = ElementoDefinicion(linea, 0);
        if (nombre.compare(tabla, Qt::CaseInsensitive) == 0)
            return nombre;
    }
    return tabla;
}

// The instance number of an inline definition's first line ("Tabla Temporal 2"); 0 without one.
int instancia(const QString &primeraLinea)
{
    // "Tabla Temporal 2" leaves " 2" after the marker, trimmed to "2" and read as 2. With nothing
    // after the marker, or with text that is not a number, toInt reports failure and the result is
    // 0.
    const qsizetype inicio = primeraLinea.indexOf(kCreacionTablaTemporal);
    bool numero = false;
    const int instancia =
        primeraLinea.mid(inicio + kCreacionTablaTemporal.size()).trimmed().toInt(&numero);
    return numero ? instancia : 0;
}

// Called from handlers that still have the first error to report, so a failing rollback is
// swallowed here; letting it out would replace the error that explains what went wrong.
void deshacer(plat::sql::Transaction &transaccion)
{
    try {
        transaccion.rollback();
    } catch (const std::exception &) {
        // A connection that failed this far has nothing left to keep.
    }
}

} // namespace creacion_tablas

// Returns the text of the first fault found, or nullopt when the lines pass. Creation calls it
// before building statements, because names and sizes end up as SQL text and cannot be sent as
// parameters. In each line, element 0 is the table, 1 the kind ("C" column, "I" index), 3 the
// name, 4 the column type or the index's columns, and 5 the size.
std::optional<QString> MotivoDefinicionNoValida(const QStringList &Lineas)
{
    const auto nombreNoValido = [](const QString &nombre) {
        return QStringLiteral("el nombre ") +
               (nombre.isEmpty() ? QStringLiteral("vacío") : nombre) +
               QStringLiteral(" no es válido.");
    };
    const auto nombreReservado = [](const QString &nombre) {
        return QStringLiteral("el nombre ") + nombre +
               QStringLiteral(" es una palabra reservada de SQL y no puede nombrar una tabla, "
                              "una columna ni un índice.");
    };
    for (const QString &linea : Lineas) {
        const QString tipo = ElementoDefinicion(linea, 1);
        const QString nombre = ElementoDefinicion(linea, 3);
        const QString tabla = ElementoDefinicion(linea, 0);
        // Here the table's name is checked against the reserved words alone; the shape of the name
        // is checked by both creation methods, which have it before they read any line.
        if (plat::sql::isReservedWord(tabla))
            return nombreReservado(tabla);
        QStringList nombres;
        if (tipo == QLatin1String("C")) {
            nombres.append(NormalizarNombreColumna(nombre));
        } else if (tipo == QLatin1String("I") && nombre != QLatin1String("<Primary>")) {
            // An index contributes its own name and those of its columns. With "Codigo;Nombre" in
            // element 4, the separators become commas and the candidates are the index name,
            // Codigo and Nombre. "<Primary>" is a marker and would not pass as an identifier, so
            // such a line does not enter this branch.
            nombres.append(NormalizarNombreColumna(nombre));
            QString campos = ElementoDefinicion(linea, 4);
            campos.replace(u';', u',');
            // The split keeps empty parts: "A;;B" gives three candidates, the middle one made from
            // an empty text, so a missing column name reaches the check below instead of
            // vanishing.
            for (const QString &campo : campos.split(u','))
                nombres.append(NormalizarNombreColumna(campo.trimmed()));
        }
        // An empty name is as invalid as any other: it never ends the check of the lines after
        // it.
        for (const QString &candidato : std::as_const(nombres)) {
            if (!plat::sql::isPlainIdentifier(candidato))
                return nombreNoValido(candidato);
            if (plat::sql::isReservedWord(candidato))
                return nombreReservado(candidato);
        }
        // Size rules apply to columns, so index lines are finished at this point.
        if (tipo != QLatin1String("C"))
            continue;
        const QString tipoColumna = ElementoDefinicion(linea, 4);
        const QString tamano = ElementoDefinicion(linea, 5);
        // For these four types the size must be accepted by TamanoColumnaDefinicion; for other
        // types element 5 is not looked at. The message can use the first candidate because a "C"
        // line has put exactly one name in the list.
        const bool conTamano = tipoColumna == QLatin1String("ftString") ||
                               tipoColumna == QLatin1String("ftAnsiString") ||
                               tipoColumna == QLatin1String("ftWideString") ||
                               tipoColumna == QLatin1String("ftBlob");
        if (conTamano && !TamanoColumnaDefinicion(tipoColumna, tamano)) {
            return QStringLiteral("el tamaño ") +
                   (tamano.isEmpty() ? QStringLiteral("vacío") : tamano) +
                   QStringLiteral(" de la columna ") + nombres.constFirst() +
                   QStringLiteral(" no es válido.");
        }
    }
    return std::nullopt;
}

// Creates the database or accepts one that is already there, then configures it in both cases.
// Each false result comes after a message to the user, so callers need not add one. A failure
// while configuring leaves the database in place, and a later call then goes through the "already
// exists" path and configures it again.
bool TfGENEINIC::CreacionBaseDatosOK(const QString &NombreBD)
{
    const QString base = QStringLiteral("?master");
    const QString intercalacion = Servicios().NombreIntercalacionMSSQL.isEmpty()
                                      ? QStringLiteral("SQL_Latin1_General_Cp1_CI_AI")
                                      : Servicios().NombreIntercalacionMSSQL;
    // Both names are joined into the CREATE DATABASE text, where the server takes no parameters,
    // so anything but a plain identifier is refused before a statement is sent.
    if (!plat::sql::isPlainIdentifier(NombreBD) || !plat::sql::isPlainIdentifier(intercalacion)) {
        MensajeErrorFatal(QStringLiteral("¡Imposible crear la base de datos ") + NombreBD +
                          QStringLiteral("!. Motivo:") +
                          QStringLiteral(" el nombre de la base de datos o de su intercalación "
                                         "no es válido."));
        return false;
    }
    const ResultadoSentenciaSQL creada = DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("USE master CREATE DATABASE ") + NombreBD + QStringLiteral("  COLLATE ") +
            intercalacion,
        base, QStringLiteral("Silenciosa,No Crear Tabla"));
    if (!creada.Correcto) {
        // Another station, or an earlier run, may have made it: then it is only configured.
        bool existe = false;
        try {
            TOKTQuery servidor(this);
            servidor.SetDatabaseName(base.mid(1));
            plat::sql::Connection *conexion = servidor.Connection();
            // If the catalogue cannot be read, the database counts as absent and the user sees the
            // reason of the failed CREATE, which is the more useful of the two errors.
            existe = conexion && conexion->catalogExists(NombreBD);
        } catch (const std::exception &) {
            existe = false;
        }
        if (!existe) {
            MensajeErrorFatal(QStringLiteral("¡Imposible crear la base de datos ") + NombreBD +
                              QStringLiteral("!. Motivo:") + creada.Motivo);
            return false;
        }
    }
    // Compatibility level 80 is that of SQL Server 2000. Any other version text, an empty one
    // included, gets 90.
    const QString nivel =
        Servicios().VersionSQLServer.contains(QLatin1String("Microsoft SQL Server 2000"))
            ? QStringLiteral("80")
            : QStringLiteral("90");
    // The level goes first and the recovery model second; the first failure stops the loop. Under
    // SIMPLE recovery the server reuses the log space by itself, at the price of having no log
    // backups to restore to a point in time.
    for (const QString &sentencia : {QStringLiteral("USE master EXEC sp_dbcmptlevel ") + NombreBD +
                                         QStringLiteral(", ") + nivel,
                                     QStringLiteral("USE master ALTER DATABASE ") + NombreBD +
                                         QStringLiteral(" SET RECOVERY SIMPLE")}) {
        const ResultadoSentenciaSQL configurada = DatosSentencias::EjecutarSentenciaSQL(
            sentencia, base, QStringLiteral("Silenciosa,No Crear Tabla"));
        if (!configurada.Correcto) {
            MensajeErrorFatal(QStringLiteral("¡Error configurando la base de datos ") + NombreBD +
                              QStringLiteral("!. Motivo:") + configurada.Motivo);
            return false;
        }
    }
    return true;
}

bool TfGENEINIC::CreacionBDEmpresaOK(int CodEmpresa)
{
    // The number is appended without separator or padding: company 12 gives the model alias
    // followed directly by 12.
    return CreacionBaseDatosOK(Servicios().AliasBaseDatosModelo + QString::number(CodEmpresa));
}

// Takes its definition from one of three sources: the argument itself when it holds the marker,
// the standard structure when it is empty, or the structure named by its first two ";" elements.
// On success a structure table is left closed and not exclusive, while an inline table is left
// open and exclusive. A failing statement is shown to the user and then raised as SilentAbort, so
// callers must expect both a false result and an exception.
bool TfGENEINIC::CreacionTablaOK(TOKTTable &Tabla, const QString &ArchivoDATABASETXT,
                                 int CodEmpresa)
{
    // The table's database, name and exclusive mode are all changed below, so it must not stay
    // open on the old ones.
    Tabla.Close();
    const bool enLinea = ArchivoDATABASETXT.contains(creacion_tablas::kCreacionTablaTemporal);

    QString definicion;
    if (enLinea) {
        definicion = ArchivoDATABASETXT;
    } else if (ArchivoDATABASETXT.isEmpty()) {
        definicion = ArchivosEstructura::GetArchivoCfgEstandar();
    } else {
        definicion = ArchivosEstructura::GetArchivoCfg(
            GetElementoLista(0, ArchivoDATABASETXT, QStringLiteral(";")),
            GetElementoLista(1, ArchivoDATABASETXT, QStringLiteral(";")), QString());
    }

    // An inline definition makes this station's own work table for the table's owner, in the
    // general database.
    QStringList lineasEnLinea = LineasDeTexto(definicion);
    if (enLinea) {
        // takeFirst removes the header, leaving just the column and index lines for later. The
        // test for an empty list is needed because takeFirst requires at least one element.
        const int instancia = creacion_tablas::instancia(
            lineasEnLinea.isEmpty() ? QString() : lineasEnLinea.takeFirst());
        Tabla.SetDatabaseName(Servicios().AliasBaseDatosGeneral);
        try {
            Tabla.SetTableName(DatosNombresTablas::NombreTablaReal(
                DatosNombresTablas::NombreTablaTemporal(Tabla.Owner(), instancia)));
        } catch (const std::exception &error) {
            MensajeAviso(TextoDeError(error));
            return false;
        }
    }

    // A leading "?" asks for the alternative database of the given company. It is read after the
    // inline branch, which may have replaced the database name, and is stripped before the name is
    // used for a connection.
    const bool marcada = Tabla.DatabaseName().startsWith(u'?');
    // Catalogue checks and SQL statements work with the original name; the real name is put back
    // by terminar once the table is known to exist.
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    Tabla.SetTableName(tabla);
    if (!plat::sql::isPlainIdentifier(tabla)) {
        MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL ") + tabla +
                     QStringLiteral("!. Motivo: su nombre no es válido."));
        return false;
    }
    if (marcada) {
        const QString baseDatos = Tabla.DatabaseName().mid(1);
        // The alternative database is activated before the table is given the bare name, since
        // that name has to lead to the connection just prepared.
        ActivarBaseDatosAltEmpresa(CodEmpresa, baseDatos);
        Tabla.SetDatabaseName(baseDatos);
    }

    plat::WaitCursor cursor;
    // The table's own connection: existence, the transaction and the statements all go there.
    // A table never bound to one takes the one its database name selects (the company's for
    // the empty name).
    if (!Tabla.Connection())
        Tabla.SetDatabaseName(Tabla.DatabaseName());
    plat::sql::Connection *conexion = Tabla.Connection();
    if (!conexion) {
        MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL ") + tabla +
                     QStringLiteral("!. Motivo: no hay conexión con la base de datos ") +
                     Tabla.DatabaseName());
        return false;
    }
    if (!conexion->isOpen())
        conexion->open();
    // A table of the structure files that exists is never altered (another station may have
    // made it a moment ago); an inline table is always built anew.
    const auto terminar = [&Tabla, &tabla] {
        // Shared by both successful ways out, the table that already existed and the one just
        // made, so that the caller gets the table back in the same state from either.
        Tabla.SetTableName(DatosNombresTablas::NombreTablaReal(tabla));
        Tabla.SetExclusive(false);
    };
    if (!enLinea && conexion->catalog().tableExists(tabla)) {
        terminar();
        return true;
    }
    // From here on, the branches that fail must clear exclusive mode themselves before leaving; a
    // new early exit has to do the same.
    Tabla.SetExclusive(true);

    QStringList lineas;
    if (enLinea) {
        for (const QString &linea : std::as_const(lineasEnLinea)) {
            // Blank lines are dropped before the name is put in front; otherwise each would turn
            // into a line holding nothing but a table name.
            if (!linea.trimmed().isEmpty())
                lineas.append(tabla + linea); // inline lines leave the table's element empty
        }
    } else {
        // The scripts are looked up with the spelling used in the definition, while the messages
        // and the catalogue checks keep the name the caller gave.
        const QString nombre = creacion_tablas::nombreEnDefinicion(tabla, definicion);
        lineas = LineasDeTexto(
            ArchivosEstructura::GetScriptCfgTabla(nombre, definicion, QStringLiteral("Campos")));
        // User columns go in after the standard fields and ahead of the index lines. CAMPOUSR gets
        // none.
        if (tabla.compare(QLatin1String("CAMPOUSR"), Qt::CaseInsensitive) != 0)
            lineas += ArchivosEstructura::CamposUsuarioTabla(nombre);
        lineas += LineasDeTexto(
            ArchivosEstructura::GetScriptCfgTabla(nombre, definicion, QStringLiteral("Indices")));
    }
    if (const std::optional<QString> motivo = MotivoDefinicionNoValida(lineas)) {
        Tabla.SetExclusive(false);
        MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL ") + tabla +
                     QStringLiteral("!. Motivo: ") + *motivo);
        return false;
    }
    // The table first, then one statement per index; nothing without a column. Each statement
    // is built apart and run apart: no text of a line is ever split into statements.
    QStringList sentencias = SentenciasCreacionTabla(lineas);
    // This exit shows no message of its own; AperturaTablaOK covers it with its default reason.
    if (sentencias.isEmpty()) {
        Tabla.SetExclusive(false);
        return false;
    }
    // Without the "dbo." prefix the server creates the table in the login's default schema. Just
    // the first statement, the one that creates the table, is changed.
    if (enLinea && !Servicios().AutenticacionWindows)
        sentencias.first().remove(QStringLiteral("dbo."));

    // SQL Server includes CREATE and DROP in transactions, so the table and its indexes appear
    // together or not at all. For an inline table the DROP is covered too: if the new one cannot
    // be created, the rollback brings the earlier one back.
    plat::sql::Transaction transaccion(*conexion);
    if (enLinea) {
        try {
            // The name appears twice in different roles: as a quoted literal for OBJECT_ID, where
            // 'U' limits the match to user tables, and as a bare identifier for DROP.
            conexion->execute(QStringLiteral("IF OBJECT_ID(") + TextoLiteralSQL(tabla) +
                              QStringLiteral(", 'U') IS NOT NULL DROP TABLE ") + tabla);
        } catch (const std::exception &) {
            // Creating it tells what is wrong.
        }
    }
    // Stays true unless another station won the race. When false, the indexes, the commit and the
    // first company's record are all skipped, as they belong to whoever made the table.
    bool creadaAqui = true;
    try {
        conexion->execute(sentencias.first());
    } catch (const std::exception &error) {
        // The rollback comes before the catalogue query and the message, so that the check runs
        // outside the failed transaction and no locks are kept while the user reads.
        creacion_tablas::deshacer(transaccion);
        // An existing table excuses the failure for structure tables alone. An inline table found
        // here would be an old one that could not be dropped, with columns that may not match.
        if (enLinea || !conexion->catalog().tableExists(tabla)) {
            Tabla.SetExclusive(false);
            AvisarFalloSentencia(error,
                                 QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. "
                                                "Motivo: ") +
                                     TextoDeError(error),
                                 sentencias.first());
            // Tells the callers that the user has already seen the reason; AperturaTablaOK relies
            // on this type to avoid a second message.
            throw plat::SilentAbort();
        }
        creadaAqui = false; // another station created it meanwhile
    }
    if (creadaAqui) {
        // Starts at 1 because statement 0 created the table. One failing index undoes the table as
        // well, so a later attempt starts from nothing instead of finding a table without its
        // indexes.
        for (qsizetype i = 1; i < sentencias.size(); ++i) {
            try {
                conexion->execute(sentencias.at(i));
            } catch (const std::exception &error) {
                creacion_tablas::deshacer(transaccion);
                Tabla.SetExclusive(false);
                AvisarFalloSentencia(error,
                                     QStringLiteral("No es posible crear el índice en SQL. "
                                                    "Mensaje: ") +
                                         TextoDeError(error),
                                     sentencias.at(i));
                throw plat::SilentAbort();
            }
        }
        transaccion.commit();
    }

    terminar();
    if (enLinea) {
        // Set again because terminar has just cleared it, and before Open so that the work table
        // is opened in exclusive mode.
        Tabla.SetExclusive(true);
        try {
            try {
                Tabla.Open();
            } catch (const std::exception &) {
                if (!Servicios().AutenticacionWindows)
                    throw;
                // Under Windows authentication a second attempt qualifies the table with the
                // current user as its schema: user ANA gives "ANA." followed by the table name.
                // With a SQL login the first error goes straight to the outer handler.
                Tabla.SetTableName(Servicios().UsuarioActual + u'.' + tabla);
                Tabla.Open();
            }
        } catch (const std::exception &error) {
            MensajeErrorFatal(QStringLiteral("¡Imposible crear la tabla temporal! Motivo: ") +
                              TextoDeError(error));
            if (Tabla.plat::DataSet::Active())
                Tabla.Cancel();
            // The creation was committed earlier, so a false result here means the table could not
            // be opened, not that it is absent from the server.
            return false;
        }
    }

    // The first company, when the table of companies itself has just been made.
    plat::Component *propietario = Tabla.Owner();
    // When the owner is the form fGENEACTU, a new EMPRESA table is left empty and no database is
    // made for company 1.
    const bool actualizador = propietario && EsFormulario(propietario) &&
                              propietario->Name() == QLatin1String("fGENEACTU");
    if (creadaAqui && !enLinea &&
        tabla.compare(QLatin1String("EMPRESA"), Qt::CaseInsensitive) == 0 && !actualizador) {
        try {
            // The installation's company name fills both Nombre and Abreviatura, sent as
            // parameters so that quotes in it do no harm to the statement. This runs after the
            // commit, so a failure here does not undo the table, which is why the handler still
            // returns true.
            conexion->execute(
                QStringLiteral(
                    "INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, ?, ?)"),
                {Servicios().NombreEmpresaInstalacion, Servicios().NombreEmpresaInstalacion});
        } catch (const std::exception &) {
            MensajeErrorFatal(QStringLiteral("¡ Imposible crear el registro de la empresa 1 !"));
            return true;
        }
        // The result is not consulted: the return value of this method speaks of the table, and
        // CreacionBaseDatosOK has shown its own message if it failed.
        CreacionBDEmpresaOK(1);
    }
    return true;
}

// Works through a local table object that goes away on return, leaving the table on the server.
// The "?" put before the database name sends CreacionTablaOK down its alternative database branch
// with the current company. A SilentAbort raised there passes through to the caller.
bool TfGENEINIC::CreacionTablaSQLOk(const QString &NombreTabla, const QString &NombreDataBase,
                                    const QString &ArchivoCfg)
{
    TOKTTable tabla(this);
    tabla.SetDatabaseName(u'?' + DatosSentencias::NombreBaseDatosSentencia(NombreDataBase));
    tabla.SetTableName(NombreTabla);
    return CreacionTablaOK(tabla, ArchivoCfg, Servicios().EmpresaActual);
}

// Works in two passes: the first reads and checks the definitions of all missing tables without
// touching the server's tables, the second creates them in a single transaction. A faulty
// definition therefore stops the run before anything is created, and a failing statement undoes
// every table made in it.
bool TfGENEINIC::CreacionTablasEmpresaOK()
{
    if (!Database->Connected())
        Database->Open();
    if (!Database->Connected()) {
        MensajeAviso(QStringLiteral("¡No es posible crear las tablas de la empresa!. Motivo: no "
                                    "hay conexión con la base de datos ") +
                     Database->DatabaseName());
        return false;
    }
    plat::sql::Connection &conexion = Database->Conexion();
    const QString definicion = ArchivosEstructura::GetArchivoCfgEstandar();
    // One reading of the catalogue serves the whole list. Names are lowered on both sides, so
    // "Empresa" on the server matches "EMPRESA" in the structure.
    QSet<QString> existentes;
    for (const QString &tabla : conexion.catalog().tables())
        existentes.insert(tabla.toLower());

    // Each missing table with its statements: the table first, then its indexes.
    std::vector<std::pair<QString, QStringList>> pendientes;
    for (const QString &tabla : LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(
             QStringLiteral("ExcluirTablasBDGeneral")))) {
        if (existentes.contains(tabla.toLower()))
            continue;
        const QString nombre = creacion_tablas::nombreEnDefinicion(tabla, definicion);
        QStringList lineas = LineasDeTexto(
            ArchivosEstructura::GetScriptCfgTabla(nombre, definicion, QStringLiteral("Campos")));
        if (tabla.compare(QLatin1String("CAMPOUSR"), Qt::CaseInsensitive) != 0)
            lineas += ArchivosEstructura::CamposUsuarioTabla(nombre);
        lineas += LineasDeTexto(
            ArchivosEstructura::GetScriptCfgTabla(nombre, definicion, QStringLiteral("Indices")));
        // The table's own name is checked first; if it fails, the lines are not examined and the
        // reason is about the name.
        const std::optional<QString> motivo = plat::sql::isPlainIdentifier(tabla)
                                                  ? MotivoDefinicionNoValida(lineas)
                                                  : QStringLiteral("su nombre no es válido.");
        if (motivo) {
            MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL ") + tabla +
                         QStringLiteral("!. Motivo: ") + *motivo);
            return false;
        }
        const QStringList sentencias = SentenciasCreacionTabla(lineas);
        // A table without statements is passed over, which guarantees that the second pass can
        // take first() of each entry.
        if (!sentencias.isEmpty())
            pendientes.emplace_back(tabla, sentencias);
    }
    if (pendientes.empty())
        return true;

    plat::WaitCursor cursor;
    plat::sql::Transaction transaccion(conexion);
    for (const auto &[tabla, sentencias] : pendientes) {
        try {
            conexion.execute(sentencias.first());
        } catch (const std::exception &error) {
            // Another station may have made it meanwhile: then it stays as that one made it.
            bool existe = false;
            try {
                // Unlike CreacionTablaOK, this asks before rolling back, because a rollback would
                // also discard the tables already made in this run. If the query itself fails, the
                // table counts as missing and the run is undone.
                existe = conexion.catalog().tableExists(tabla);
            } catch (const std::exception &) {
                existe = false;
            }
            if (existe)
                continue;
            creacion_tablas::deshacer(transaccion);
            AvisarFalloSentencia(error,
                                 QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. "
                                                "Motivo: ") +
                                     TextoDeError(error),
                                 sentencias.first());
            return false;
        }
        for (qsizetype i = 1; i < sentencias.size(); ++i) {
            try {
                conexion.execute(sentencias.at(i));
            } catch (const std::exception &error) {
                creacion_tablas::deshacer(transaccion);
                AvisarFalloSentencia(error,
                                     QStringLiteral("No es posible crear el índice en SQL. "
                                                    "Mensaje: ") +
                                         TextoDeError(error),
                                     sentencias.at(i));
                return false;
            }
        }
    }
    transaccion.commit();
    return true;
}

// Binds the table to its database, opens it, and creates it if the server says it does not exist.
// Any other error is recorded and shown, and the result is false; creating a table would not cure
// a lost connection or a full disk.
bool TfGENEINIC::AperturaTablaOK(TOKTTable &Tabla)
{
    if (Tabla.Active())
        return true;
    const auto describir = [this, &Tabla](const QString &motivo) {
        return motivo + CRLF + QStringLiteral("Tabla: ") + Tabla.TableName() + u'(' + Tabla.Name() +
               u')' + QStringLiteral(" DataBase: ") + Tabla.DatabaseName();
    };
    // Remembers that the name carried the "?" mark, which is lost below when the real database
    // name is assigned.
    bool alternativa = false;
    try {
        // Work tables keep the database they already have. The others go, in this order of
        // precedence, to the general database, to the alternative one if marked with "?", or to
        // the company's.
        if (!EsTablaTemporal(Tabla.TableName())) {
            if (EsTablaBDGeneral(Tabla.TableName())) {
                Tabla.SetDatabaseName(DatabaseGeneral->DatabaseName());
            } else if (Tabla.DatabaseName().startsWith(u'?')) {
                // Must run before DatabaseAlt's name is read on the next line, as it is the call
                // that selects that database.
                ActivarBaseDatosAltEmpresa(-1, Tabla.DatabaseName().mid(1));
                Tabla.SetDatabaseName(DatabaseAlt->DatabaseName());
                alternativa = true;
            } else {
                Tabla.SetDatabaseName(Database->DatabaseName());
            }
        }
        Tabla.Open();
        return true;
    } catch (const std::exception &error) {
        if (!EsErrorTablaNoExiste(error)) {
            GeneracionIncidenciaAplicacion(describir(TextoDeError(error)),
                                           QStringLiteral("Al entrar en ") + Name() +
                                               QStringLiteral(" (AperturaTablaOK)"),
                                           &Tabla);
            RegistrarTablaPendienteDeReconstruir(&Tabla, error, &Tabla);
            const QString texto = QStringLiteral("TRADUCIR: ") + TextoDeError(error) +
                                  QStringLiteral(" Tabla: ") + Tabla.TableName();
            // A lost, slow, busy or full database is told as such, once per action; the
            // table itself is sound.
            if (!MensajeFalloBaseDatos(error).isEmpty())
                AvisarFalloSentencia(error, texto, QString());
            else
                MensajeErrorFatal(texto);
            return false;
        }
    }

    // The table is missing: create it, then open it.
    Tabla.Close();
    // Puts the mark back so that CreacionTablaOK activates the alternative database again: a name
    // X becomes "?X", which it detects and strips.
    if (alternativa)
        Tabla.SetDatabaseName(u'?' + Tabla.DatabaseName());
    // This default stands when creation returns false without an exception; an exception other
    // than SilentAbort replaces it with its own text, including one from the Open that follows a
    // successful creation.
    QString motivo = QStringLiteral("La tabla no existe y no ha sido posible crearla.");
    bool avisado = false;
    try {
        if (CreacionTablaOK(Tabla)) {
            Tabla.Open();
            return true;
        }
    } catch (const plat::SilentAbort &) {
        avisado = true; // creation has shown why
    } catch (const std::exception &error) {
        motivo = TextoDeError(error);
    }
    // The incident is recorded even when the user has already been told; avisado suppresses just
    // the message.
    GeneracionIncidenciaAplicacion(describir(motivo),
                                   QStringLiteral("Al crear la tabla entrando en ") + Name() +
                                       QStringLiteral(" (AperturaTablaOK)"),
                                   &Tabla);
    if (!avisado)
        MensajeAviso(describir(motivo));
    return false;
}
