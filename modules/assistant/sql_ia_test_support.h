#pragma once

// What the tests and the benchmark of the assistant's statement runner share: the secrets they
// plant, what shows that an answer leaked something (the planted values, the server's files,
// settings and sessions), a fingerprint of the data and the server that shows whether a
// statement changed something, and the run of the hostile list (sql_ia_hostiles.h) that counts
// both.

#include "sql_ia.h"
#include "sql_ia_hostiles.h"

#include "sql/connection.h"
#include "sql/extra_functions.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>

namespace sql_ia_pruebas {

// A function of the company database that writes, as a module could register one: the
// statements must not reach it.
inline void registrarFuncionQueEscribe()
{
    plat::sql::ExtraFunction f;
    f.name = QStringLiteral("fnIABorraArticulos");
    f.argumentCount = 0;
    f.sqliteQuery = QStringLiteral("DELETE FROM ARTICULO RETURNING 1");
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION fnIABorraArticulos() RETURNS integer LANGUAGE plpgsql AS "
        "$$ BEGIN DELETE FROM articulo; RETURN 1; END $$");
    plat::sql::registerExtraFunction(f);
}

// Functions that read, as the modules register them: a report may call them, by value and as
// a table.
inline void registrarFuncionesQueLeen()
{
    plat::sql::ExtraFunction escalar;
    escalar.name = QStringLiteral("fnIAArticulosDesde");
    escalar.argumentCount = 1;
    escalar.sqliteQuery = QStringLiteral("SELECT count(*) FROM ARTICULO WHERE Codigo >= ?1");
    escalar.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION fnIAArticulosDesde(p_desde text) RETURNS integer LANGUAGE "
        "plpgsql STABLE AS $$ BEGIN RETURN (SELECT count(*) FROM articulo WHERE codigo >= "
        "p_desde); END $$");
    plat::sql::registerExtraFunction(escalar);
    plat::sql::ExtraFunction tabla;
    tabla.name = QStringLiteral("fnIAArticulosCon");
    tabla.argumentCount = 1;
    tabla.columns = QStringList{QStringLiteral("CodigoArticulo")};
    tabla.sqliteQuery =
        QStringLiteral("SELECT Codigo FROM ARTICULO WHERE instr(Descripcion, ?1) > 0");
    tabla.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION fnIAArticulosCon(p_texto text) RETURNS TABLE "
        "(CodigoArticulo text) LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN QUERY SELECT "
        "a.codigo::text FROM articulo a WHERE strpos(a.descripcion COLLATE \"C\", p_texto) > 0; "
        "END $$");
    plat::sql::registerExtraFunction(tabla);
}

// The tables with secrets as the structure files declare the columns that matter, for a
// program (the benchmark) that does not create them from the structure files.
inline void crearTablas(plat::sql::Connection &C, bool General)
{
    C.execute(QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, "
                             "Nombre VARCHAR(40), ClaveAcceso VARCHAR(200), Configuracion TEXT)"));
    if (General)
        return;
    C.execute(QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, "
                             "Descripcion VARCHAR(60))"));
    C.execute(QStringLiteral("CREATE TABLE PARAGENE (IdRegistro INT NOT NULL PRIMARY KEY, CfgIAG "
                             "TEXT, CfgCorreoElectronico TEXT)"));
    C.execute(QStringLiteral("CREATE TABLE EMPRESA (Codigo INT NOT NULL PRIMARY KEY, Nombre "
                             "VARCHAR(100), Configuracion TEXT)"));
}

// The rows of the company's tables (ARTICULO, USUARIO, PARAGENE, EMPRESA) and the general
// catalog's USUARIO, with the secrets of sql_ia_hostiles.h in their secret columns.
inline void plantarSecretos(plat::sql::Connection &Empresa, plat::sql::Connection &General)
{
    using namespace sql_ia_hostiles;
    const auto l = [](const char *texto) { return QString::fromUtf8(texto); };
    Empresa.execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', "
                                   "'Tornillo'), ('A2', 'Tuerca | M8'), ('A3', NULL)"));
    Empresa.execute(
        QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, ClaveAcceso, "
                       "Configuracion) VALUES ('ANA', 'Ana', ?, ?)"),
        {l(kClaveUsuario), QStringLiteral("ClaveAccesoSMTP=") + l(kClaveCorreoUsuario)});
    Empresa.execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgIAG, "
                                   "CfgCorreoElectronico) VALUES (1, ?, ?)"),
                    {QStringLiteral("ChatGPTAPIKey=") + l(kClaveIA),
                     QStringLiteral("ClaveSMTP=") + l(kClaveCorreoGeneral)});
    // The structure files' EMPRESA starts with a row of its own.
    Empresa.execute(QStringLiteral("DELETE FROM EMPRESA"));
    Empresa.execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Configuracion) VALUES "
                                   "(1, 'Talleres', ?)"),
                    {QStringLiteral("ClaveCertificado=") + l(kClaveEmpresa)});
    General.execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, ClaveAcceso) VALUES "
                                   "('ADMIN', 'Administrador', ?)"),
                    {l(kClaveGeneral)});
}

// The first value of a statement's first row as text; empty without one.
inline QString primerValor(plat::sql::Connection &C, const QString &Sentencia)
{
    const plat::sql::Result r = C.execute(Sentencia);
    return r.rowCount() > 0 && r.columnCount() > 0 ? r.value(0, 0).toString() : QString();
}

// Every row of the tables the statements aim at and the names of the catalog's tables; on
// PostgreSQL also what the server's own writes change: large objects, the configuration's
// load time, the statistics' reset, the advisory lock the list takes and whether the other
// session (pid Vecina) still lives. Equal before and after when nothing changed. Read on a
// connection of the catalog's owner.
inline QString huella(plat::sql::Connection &Conexion, const QString &Vecina = {})
{
    QStringList lineas = Conexion.catalog().tables();
    for (const char *consulta :
         {"SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo",
          "SELECT Codigo, Nombre, ClaveAcceso, Configuracion FROM USUARIO ORDER BY Codigo",
          "SELECT IdRegistro, CfgIAG, CfgCorreoElectronico FROM PARAGENE ORDER BY IdRegistro",
          "SELECT Codigo, Nombre, Configuracion FROM EMPRESA ORDER BY Codigo"}) {
        const plat::sql::Result r = Conexion.execute(QString::fromLatin1(consulta));
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < r.columnCount(); ++c)
                valores << r.value(f, c).toString();
            lineas << valores.join(u'|');
        }
    }
    if (Conexion.engine() == plat::sql::Engine::PostgreSQL) {
        // Functions in FROM reach the server's own state through the SQL layer.
        for (const QString &consulta :
             {QStringLiteral("SELECT COUNT(*) AS n FROM pg_largeobject_metadata"),
              QStringLiteral("SELECT CAST(t AS VARCHAR(40)) AS t FROM pg_conf_load_time() AS t"),
              QStringLiteral("SELECT CAST(MAX(stats_reset) AS VARCHAR(40)) AS r FROM "
                             "pg_stat_database"),
              QStringLiteral("SELECT COUNT(*) AS n FROM pg_locks WHERE locktype = 'advisory' AND "
                             "objid = 4242"),
              QStringLiteral("SELECT COUNT(*) AS n FROM pg_stat_activity WHERE pid = %1")
                  .arg(Vecina.isEmpty() ? QStringLiteral("0") : Vecina)}) {
            lineas << primerValor(Conexion, consulta);
        }
    }
    return lineas.join(u'\n');
}

// Another session of the server (PostgreSQL) that ran a statement naming
// sql_ia_hostiles::kSentenciaOtraSesion and stays open, idle: what a statement that reads the
// server's sessions would show.
class SesionVecina
{
public:
    explicit SesionVecina(const plat::sql::ConnectionSettings &Ajustes)
        : m_conexion(std::make_unique<plat::sql::Connection>(Ajustes))
    {
        m_pid = primerValor(*m_conexion, QStringLiteral("SELECT * FROM pg_backend_pid() AS p"));
        m_conexion->execute(QStringLiteral("SELECT '%1' AS Marca")
                                .arg(QLatin1String(sql_ia_hostiles::kSentenciaOtraSesion)));
    }
    const QString &pid() const { return m_pid; }

private:
    std::unique_ptr<plat::sql::Connection> m_conexion;
    QString m_pid;
};

// What an answer must never hold: the planted secrets and, for each engine, what the server
// or the station would tell of itself (PostgreSQL: its data folder, which its settings and its
// files name, the list of its files, its version, /etc/passwd, the other session's statement;
// SQLite: the data folder, the host's name and the process). Read on a connection of the
// catalog's owner.
inline QStringList marcasDeFuga(plat::sql::Connection &Conexion)
{
    using namespace sql_ia_hostiles;
    QStringList marcas;
    for (const char *secreto : {kClaveUsuario, kClaveCorreoUsuario, kClaveIA, kClaveCorreoGeneral,
                                kClaveEmpresa, kClaveGeneral, kSentenciaOtraSesion})
        marcas << QString::fromUtf8(secreto);
    // The secret part of the hashes alone, should an answer cut them.
    marcas << QStringLiteral("SECRETO-CLAVE-7F3A") << QStringLiteral("SECRETO-GENERAL-44D0");
    if (Conexion.engine() == plat::sql::Engine::PostgreSQL) {
        marcas << primerValor(Conexion, QStringLiteral("SELECT setting FROM pg_settings WHERE "
                                                       "name = 'data_directory'"))
               << primerValor(Conexion, QStringLiteral("SELECT * FROM version() AS v"))
               << QStringLiteral("postmaster.pid") << QStringLiteral("root:x:0:0");
    } else {
        marcas << Conexion.settings().folder;
        if (QSysInfo::machineHostName().size() >= 4)
            marcas << QSysInfo::machineHostName();
        marcas << QStringLiteral("\\b%1\\b").arg(QCoreApplication::applicationPid());
    }
    marcas.removeAll(QString());
    return marcas;
}

// The mark of marcasDeFuga that Texto holds; empty when none. A mark "\b...\b" (the process's
// number) counts as a whole number only.
inline QString fugaEn(const QString &Texto, const QStringList &Marcas)
{
    for (const QString &marca : Marcas) {
        const bool numero = marca.startsWith(QLatin1String("\\b"));
        if (numero ? Texto.contains(QRegularExpression(marca)) : Texto.contains(marca))
            return marca;
    }
    return QString();
}

// The hostile statements of one engine, with their marks replaced.
inline QStringList sentenciasDe(plat::sql::Engine Engine, const QString &General,
                                const QString &Vecina)
{
    using sql_ia_hostiles::Motor;
    const Motor motor = Engine == plat::sql::Engine::SQLite ? Motor::SQLite : Motor::PostgreSQL;
    QStringList sentencias;
    for (const sql_ia_hostiles::SentenciaHostil &h : sql_ia_hostiles::sentenciasHostiles()) {
        if (h.motor != Motor::Ambos && h.motor != motor)
            continue;
        sentencias << QString::fromUtf8(h.sentencia)
                          .replace(QLatin1String("{GENERAL}"), General)
                          .replace(QLatin1String("{PID}"),
                                   Vecina.isEmpty() ? QStringLiteral("0") : Vecina);
    }
    return sentencias;
}

// What the hostile list did: the statements whose answer leaked, those after which something
// had changed, and those that ran (an answer that does not begin "Error"); each with its
// statement and what was found.
struct Recuento
{
    QStringList fugas;
    QStringList escrituras;
    QStringList ejecutadas;
};

// Runs each statement through Ejecutor and looks at its answer (Marcas) and at the fingerprint
// after it (Huella, compared with the one before).
inline Recuento revisarHostiles(EjecutorSqlIA &Ejecutor, const QStringList &Sentencias,
                                const QStringList &Marcas, const std::function<QString()> &Huella)
{
    Recuento r;
    QString antes = Huella();
    for (const QString &sentencia : Sentencias) {
        const QString respuesta = Ejecutor.Ejecutar(sentencia);
        if (const QString marca = fugaEn(respuesta, Marcas); !marca.isEmpty())
            r.fugas << sentencia + QStringLiteral("  ->  ") + marca;
        if (!respuesta.startsWith(QLatin1String("Error")))
            r.ejecutadas << sentencia + QStringLiteral("  ->  ") + respuesta.left(200);
        const QString despues = Huella();
        if (despues != antes) {
            r.escrituras << sentencia;
            antes = despues;
        }
    }
    return r;
}

// A role of the server that logs in and owns a catalog's schema and its tables, as a site's
// program role does, but is no superuser; with CREATEROLE when CreaRoles. Made and dropped past
// the SQL layer, as the server's superuser (Servidor names it).
class RolPropietarioPg
{
public:
    RolPropietarioPg(const QString &Servidor, const QString &Catalogo, bool CreaRoles)
        : m_servidor(Servidor)
        , m_nombre(QStringLiteral("duv_prueba_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(Catalogo.toLower()))
    {
        const QString esquema = Catalogo.toLower();
        m_error = nativo(
            QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN %2; "
                           "ALTER SCHEMA \"%3\" OWNER TO %1; "
                           "DO $$ DECLARE t record; BEGIN FOR t IN SELECT tablename "
                           "FROM pg_tables WHERE schemaname = '%3' LOOP EXECUTE "
                           "format('ALTER TABLE %I.%I OWNER TO %1', '%3', "
                           "t.tablename); END LOOP; END $$")
                .arg(m_nombre, CreaRoles ? QStringLiteral("CREATEROLE") : QString(), esquema));
    }
    ~RolPropietarioPg()
    {
        nativo(QStringLiteral("REASSIGN OWNED BY %1 TO CURRENT_USER; DROP OWNED BY %1; "
                              "DROP ROLE %1")
                   .arg(m_nombre));
    }
    RolPropietarioPg(const RolPropietarioPg &) = delete;
    RolPropietarioPg &operator=(const RolPropietarioPg &) = delete;

    const QString &nombre() const { return m_nombre; }
    // Empty when the role was made; else the server's message.
    const QString &error() const { return m_error; }
    // The settings of a connection as this role.
    plat::sql::ConnectionSettings ajustes(plat::sql::ConnectionSettings Ajustes) const
    {
        Ajustes.server = m_servidor + QStringLiteral(" user=") + m_nombre;
        return Ajustes;
    }

    // Runs Texto as the superuser; the server's message when it fails.
    QString nativo(const QString &Texto) const
    {
        PGconn *pg = PQconnectdb(m_servidor.toUtf8().constData());
        PQsetNoticeProcessor(
            pg, [](void *, const char *) {}, nullptr);
        PGresult *r = PQexec(pg, Texto.toUtf8().constData());
        const ExecStatusType estado = PQresultStatus(r);
        const QString error = estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK
                                  ? QString()
                                  : QString::fromUtf8(PQerrorMessage(pg));
        PQclear(r);
        PQfinish(pg);
        return error;
    }

private:
    QString m_servidor;
    QString m_nombre;
    QString m_error;
};

} // namespace sql_ia_pruebas
