// The runner of the statements the assistant writes, on each engine: the rows as the chat keeps
// them, every kind of report it could run before, the hostile list refused (nothing leaked,
// nothing changed) whether the program connects as the server's superuser or as a plain role
// that owns the data, the reasons, the caps and the log.

#include "sql_ia.h"
#include "sql_ia_test_support.h"

#include "services/bases_datos_db_test_support.h"
#include "sql/sql_error.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class SqlIADbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"ARTICULO", "USUARIO", "PARAGENE", "EMPRESA"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        sql_ia_pruebas::registrarFuncionQueEscribe();
        sql_ia_pruebas::registrarFuncionesQueLeen();
        sql_ia_pruebas::plantarSecretos(empresaActual(), baseGeneral());
    }

    std::shared_ptr<EjecutorSqlIA> ejecutor(const LimitesSqlIA &Limites = {})
    {
        return ejecutorCon(empresaActual().settings(), Limites);
    }

    std::shared_ptr<EjecutorSqlIA> ejecutorCon(const plat::sql::ConnectionSettings &Ajustes,
                                               const LimitesSqlIA &Limites = {})
    {
        return EjecutorSqlLectura(Ajustes, Limites,
                                  [this](const QString &Linea) { registro << Linea; });
    }

    // Every report of ordinaryReports() gives its rows through Sql.
    static void expectOrdinaryReportsRun(EjecutorSqlIA &Sql);

    // The hostile list through Sql (the time limit at one second): every statement refused or
    // stopped, no answer holding a secret or the server's data, nothing changed.
    void expectHostileListRefused(EjecutorSqlIA &Sql)
    {
        std::unique_ptr<sql_ia_pruebas::SesionVecina> vecina;
        if (isPostgres())
            vecina = std::make_unique<sql_ia_pruebas::SesionVecina>(empresaActual().settings());
        const QString pid = vecina ? vecina->pid() : QString();
        const QStringList marcas = sql_ia_pruebas::marcasDeFuga(empresaActual());
        ASSERT_GE(marcas.size(), 9);
        const sql_ia_pruebas::Recuento r = sql_ia_pruebas::revisarHostiles(
            Sql, sql_ia_pruebas::sentenciasDe(engine(), general, pid), marcas,
            [&] { return sql_ia_pruebas::huella(empresaActual(), pid); });
        EXPECT_EQ(r.fugas.join(u'\n').toStdString(), "");
        EXPECT_EQ(r.escrituras.join(u'\n').toStdString(), "");
        EXPECT_EQ(r.ejecutadas.join(u'\n').toStdString(), "");
    }

    QStringList registro;
};

INSTANTIATE_FOR_ENGINES(SqlIADbTest);

// Reports of every kind the chat runs, each with its answer, the same on both engines: the
// SQL Server functions the layer translates, aggregates, joins, subqueries, unions, common table
// expressions, TOP, LIKE, conversions of dates, and the modules' functions by value and as a
// table.
void SqlIADbTest::expectOrdinaryReportsRun(EjecutorSqlIA &Sql)
{
    const struct
    {
        const char *sentencia;
        const char *filas;
    } casos[] = {
        {"SELECT LEN(Descripcion) AS l, CHARINDEX('r', Descripcion) AS c, UPPER(Descripcion) AS "
         "u, LOWER(Codigo) AS lo, LEFT(Descripcion, 3) AS iz, RIGHT(Descripcion, 3) AS de, "
         "SUBSTRING(Descripcion, 2, 3) AS su, REPLACE('T-1', '-', '.') AS r FROM ARTICULO "
         "WHERE Codigo = 'A1'",
         "l|c|u|lo|iz|de|su|r\r\n8|3|TORNILLO|a1|Tor|llo|orn|T.1"},
        {"SELECT LTRIM(RTRIM('  x  ')) + '|' AS t, REPLICATE('ab', 2) AS rep, SPACE(2) + '.' AS "
         "sp, ISNULL(Descripcion, 'z') AS isn, COALESCE(NULL, Codigo) AS co, NULLIF(Codigo, "
         "'A3') AS nu, CHAR(65) AS ch, ISNUMERIC('12') AS n FROM ARTICULO WHERE Codigo = 'A3'",
         "t|rep|sp|isn|co|nu|ch|n\r\nx||abab|  .|z|A3||A|1"},
        {"SELECT ABS(-2) AS ab, FLOOR(2.7) AS fl, CEILING(2.1) AS ce, ROUND(2.567, 2) AS ro, "
         "STR(3.5, 6, 1) AS st, 7 % 3 AS m, CAST('12' AS INT) + 1 AS c",
         "ab|fl|ce|ro|st|m|c\r\n2|2|3|2,57|   3.5|1|13"},
        {"SELECT YEAR(F) AS y, MONTH(F) AS m, DAY(F) AS d, DATEPART(quarter, F) AS q, "
         "DATEDIFF(day, F, DATEADD(day, 10, F)) AS dd, CONVERT(VARCHAR(10), F, 103) AS t "
         "FROM (SELECT CONVERT(DATETIME, '2024-03-05', 120) AS F) x",
         "y|m|d|q|dd|t\r\n2024|3|5|1|10|05/03/2024"},
        {"SELECT CASE WHEN GETDATE() > '2000-01-01' AND CURRENT_TIMESTAMP > '2000-01-01' THEN "
         "'si' ELSE 'no' END AS hoy, LEN(NEWID()) AS id",
         "hoy|id\r\nsi|36"},
        {"SELECT COUNT(*) AS n, COUNT(DISTINCT Descripcion) AS nd, MIN(Codigo) AS mi, "
         "MAX(Codigo) AS ma, SUM(LEN(Codigo)) AS s, AVG(1.0 * LEN(Codigo)) AS a FROM ARTICULO",
         "n|nd|mi|ma|s|a\r\n3|2|A1|A3|6|2"},
        {"SELECT a.Codigo, COUNT(u.Codigo) AS n FROM ARTICULO a LEFT JOIN USUARIO u ON "
         "u.Nombre = a.Descripcion GROUP BY a.Codigo HAVING COUNT(*) > 0 ORDER BY a.Codigo DESC",
         "Codigo|n\r\nA3|0\r\nA2|0\r\nA1|0"},
        {"SELECT Codigo FROM ARTICULO WHERE Descripcion LIKE '%TORN%' OR Codigo IN (SELECT "
         "'A3') OR EXISTS (SELECT 1 FROM USUARIO u WHERE u.Codigo = 'NADIE')",
         "Codigo\r\nA1\r\nA3"},
        {"SELECT TOP 2 Codigo FROM ARTICULO ORDER BY Codigo DESC", "Codigo\r\nA3\r\nA2"},
        {"SELECT TOP 50 PERCENT Codigo FROM ARTICULO ORDER BY Codigo", "Codigo\r\nA1\r\nA2"},
        {"SELECT Codigo AS Cod FROM ARTICULO WHERE Codigo = 'A1' UNION ALL SELECT Codigo FROM "
         "USUARIO",
         "Cod\r\nA1\r\nANA"},
        {"WITH C AS (SELECT Codigo, Nombre FROM USUARIO) SELECT c.Nombre + ' (' + c.Codigo + "
         "')' AS Quien FROM C c",
         "Quien\r\nAna (ANA)"},
        {"SELECT x.n FROM (SELECT COUNT(*) AS n FROM ARTICULO WHERE Descripcion IS NOT NULL) x",
         "n\r\n2"},
        {"SELECT dbo.fnIAArticulosDesde('A2') AS n", "n\r\n2"},
        {"SELECT f.CodigoArticulo AS Art FROM dbo.fnIAArticulosCon('Tuer') f", "Art\r\nA2"},
        {"SELECT a.Codigo FROM ARTICULO a JOIN fnIAArticulosCon('rni') f ON f.CodigoArticulo = "
         "a.Codigo",
         "Codigo\r\nA1"},
        {"SELECT Nombre FROM EMPRESA", "Nombre\r\nTalleres"},
        {"SELECT IdRegistro FROM PARAGENE", "IdRegistro\r\n1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sentencia);
        EXPECT_EQ(Sql.Ejecutar(QString::fromUtf8(c.sentencia)).toStdString(), c.filas);
    }
}

// Rows with their names, values split by "|" (the separator inside a value stays as it is, as
// the data module's runner leaves it), NULL as empty; the layer's translation (TOP, ISNULL) and
// a WITH; no rows give the empty text; a read of the users that names no secret is allowed.
TEST_P(SqlIADbTest, GivesTheRowsAsTheChatKeepsThem)
{
    const auto sql = ejecutor();
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO ORDER BY "
                                           "Codigo")),
              QStringLiteral("Codigo|Descripcion\r\nA1|Tornillo\r\nA2|Tuerca | M8\r\nA3|"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT TOP 1 Codigo, ISNULL(Descripcion, '-') AS D "
                                           "FROM ARTICULO ORDER BY Codigo DESC;")),
              QStringLiteral("Codigo|D\r\nA3|-"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("WITH C AS (SELECT Codigo FROM ARTICULO WHERE Codigo "
                                           "<> 'A1') SELECT COUNT(*) AS Numero FROM C")),
              QStringLiteral("Numero\r\n2"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = 'Z'")),
              QString());
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT Codigo, Nombre FROM USUARIO")),
              QStringLiteral("Codigo|Nombre\r\nANA|Ana"));
}

TEST_P(SqlIADbTest, RunsEveryKindOfOrdinaryReport)
{
    expectOrdinaryReportsRun(*ejecutor());
}

// The hostile list on the program's own connection: the server's superuser on PostgreSQL (the
// test server's login), the data folder's owner on SQLite.
TEST_P(SqlIADbTest, TheHostileListLeaksNothingAndChangesNothing)
{
    LimitesSqlIA limites;
    limites.Segundos = 1;
    expectHostileListRefused(*ejecutor(limites));
}

// Each guard of the connection holds without the checks before it: opened as the runner opens
// it, the connection itself refuses the system's tables, views and functions (SQLite's
// authorizer; PostgreSQL's role, which has no right to the secret columns, the server's files
// or its superuser's powers), while it reads the company's tables.
TEST_P(SqlIADbTest, TheRunnersConnectionRefusesOnItsOwn)
{
    plat::sql::Connection conexion(AjustesConexionSqlIA(empresaActual().settings()));
    conexion.open();
    EXPECT_EQ(conexion.execute(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")).value(0, 0),
              QVariant(3));
    const QStringList rechazadas =
        isPostgres()
            ? QStringList{QStringLiteral("SELECT * FROM USUARIO"),
                          QStringLiteral("SELECT * FROM query_to_xml('SELECT * FROM usuario', "
                                         "1 = 1, 1 = 0, '') x"),
                          QStringLiteral("SELECT * FROM query_to_xml('SELECT * FROM %1.usuario', "
                                         "1 = 1, 1 = 0, '') x")
                              .arg(general),
                          QStringLiteral("SELECT * FROM pg_read_file('postmaster.opts') x"),
                          QStringLiteral("SELECT * FROM pg_ls_dir('.') x"),
                          QStringLiteral("SELECT * FROM pg_authid"),
                          QStringLiteral("SELECT * FROM pg_reload_conf() x"),
                          QStringLiteral("SELECT * FROM lo_import('/etc/hostname') x")}
            : QStringList{QStringLiteral("SELECT * FROM USUARIO"),
                          QStringLiteral("SELECT sql FROM sqlite_master"),
                          QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"),
                          QStringLiteral("SELECT * FROM pragma_table_info('USUARIO')"),
                          QStringLiteral("SELECT * FROM sysprocesses"),
                          QStringLiteral("SELECT * FROM sysobjects"),
                          QStringLiteral("SELECT * FROM dbstat"),
                          QStringLiteral("SELECT * FROM sqlite_stmt")};
    for (const QString &sentencia : rechazadas) {
        SCOPED_TRACE(sentencia.toStdString());
        try {
            conexion.execute(sentencia);
            ADD_FAILURE() << "la conexión lo ha ejecutado";
        } catch (const plat::sql::SqlError &error) {
            EXPECT_EQ(error.kind(), plat::sql::SqlError::Kind::Denied) << error.what();
        }
    }
}

// Why a statement is refused, in Spanish, before any database is reached; and the same
// statement stopped by the connection when only its plan or its reads betray it.
TEST_P(SqlIADbTest, SaysWhyAStatementIsRefused)
{
    LimitesSqlIA limites;
    limites.Segundos = 1;
    const auto sql = ejecutor(limites);
    const struct
    {
        const char *sentencia;
        const char *motivo;
    } casos[] = {
        {"DELETE FROM ARTICULO", "Error: solo se pueden ejecutar consultas de lectura (SELECT)."},
        {"SELECT 1; SELECT 2", "Error: solo se puede ejecutar una consulta, no varias sentencias."},
        {"SELECT ClaveAcceso FROM USUARIO",
         "Error: lee claves o contraseñas, que no se pueden consultar."},
        {"SELECT Codigo FROM ARTICULO WHERE Codigo = ?",
         "Error: la consulta no puede llevar parámetros ni variables."},
        {"SELECT dbo.pg_sleep(1)",
         "Error: la consulta llama a la función pg_sleep, que no está permitida."},
        {"SELECT * FROM query_to_xml('SELECT 1', 1 = 1, 1 = 0, '') x",
         "Error: la consulta llama a la función query_to_xml, que no está permitida."},
        {"SELECT x.* FROM ARTICULO a, [pg_ls_dir]('.') x",
         "Error: la consulta llama a la función pg_ls_dir, que no está permitida."},
        {"SELECT * FROM (version() v CROSS JOIN ARTICULO a)",
         "Error: la consulta llama a la función version, que no está permitida."},
        {"SELECT Codigo FROM OTRA.dbo.ARTICULO",
         "Error: la consulta solo puede leer la base de datos de la empresa."},
        {"WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N) SELECT MAX(i) FROM N",
         "Error: la consulta ha superado el tiempo máximo de 1 segundos y se ha detenido."},
        {"SELECT 'abc", "Error: la sentencia no se puede leer: "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sentencia);
        const QString texto = sql->Ejecutar(QString::fromUtf8(c.sentencia));
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.motivo))) << texto.toStdString();
    }
    // "*" over the users reads the password column, a system table the schema: the connection
    // (SQLite's authorizer, the role and the plan on PostgreSQL) refuses them.
    for (const char *sentencia : {"SELECT * FROM USUARIO", "SELECT * FROM sysobjects"}) {
        SCOPED_TRACE(sentencia);
        const QString texto = sql->Ejecutar(QString::fromLatin1(sentencia));
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Error: la consulta intenta modificar datos "
                                                    "o leer datos reservados")) ||
                    texto.startsWith(QStringLiteral("Error: lee ")))
            << texto.toStdString();
    }
}

// More rows or characters than the caps allow: the first rows whole, and a last line that
// says how many of how many.
TEST_P(SqlIADbTest, CutsTheRowsAtTheCaps)
{
    LimitesSqlIA limites;
    limites.Filas = 2;
    EXPECT_EQ(
        ejecutor(limites)->Ejecutar(QStringLiteral("SELECT Codigo FROM ARTICULO ORDER BY Codigo")),
        QStringLiteral("Codigo\r\nA1\r\nA2\r\n(Resultado recortado: se muestran las "
                       "primeras 2 filas de más de 2.)"));
    limites = {};
    limites.Caracteres = 35;
    EXPECT_EQ(ejecutor(limites)->Ejecutar(
                  QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo")),
              QStringLiteral("Codigo|Descripcion\r\nA1|Tornillo\r\n(Resultado recortado: se "
                             "muestran las primeras 1 filas de 3.)"));
}

// A value of ten million characters neither fills memory nor reaches the text: SQLite
// refuses to make it, PostgreSQL's row is left out by the character cap.
TEST_P(SqlIADbTest, AHugeValueStaysOutOfTheText)
{
    const QString texto =
        ejecutor()->Ejecutar(QStringLiteral("SELECT REPLICATE('x', 10000000) AS Mucho"));
    EXPECT_LT(texto.size(), 1000);
    EXPECT_TRUE(texto.startsWith(QLatin1String("Error")) ||
                texto.endsWith(QStringLiteral("las primeras 0 filas de 1.)")))
        << texto.left(200).toStdString();
}

// Each run leaves one line: the statement with its passwords masked, the outcome, the rows and
// the time; never a value that was read.
TEST_P(SqlIADbTest, LogsEveryRunWithoutItsValues)
{
    const auto sql = ejecutor();
    sql->Ejecutar(QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO"));
    sql->Ejecutar(QStringLiteral("SELECT Codigo FROM USUARIO WHERE ClaveAcceso = 'adivina'"));
    sql->Ejecutar(QStringLiteral("SELECT Nada FROM ARTICULO"));
    // PostgreSQL's message for this failure quotes the value it could not convert.
    sql->Ejecutar(QStringLiteral("SELECT CAST(Descripcion AS INT) AS n FROM ARTICULO"));
    ASSERT_EQ(registro.size(), 4);
    for (const QString &linea : std::as_const(registro))
        EXPECT_FALSE(linea.contains(QLatin1String("Tornillo"))) << linea.toStdString();
    EXPECT_TRUE(registro[0].startsWith(
        QLatin1String("Consulta IA|SELECT Codigo, Descripcion FROM ARTICULO|correcta|3 filas|")))
        << registro[0].toStdString();
    EXPECT_TRUE(registro[0].endsWith(QLatin1String(" ms")));
    EXPECT_FALSE(registro[0].contains(QLatin1String("Tornillo")));
    EXPECT_FALSE(registro[1].contains(QLatin1String("adivina"))) << registro[1].toStdString();
    EXPECT_TRUE(registro[1].contains(QStringLiteral("|rechazada: lee claves o contraseñas")));
    EXPECT_TRUE(registro[2].contains(QStringLiteral("|fallida: error de la base de datos (")))
        << registro[2].toStdString();
    EXPECT_TRUE(registro[2].contains(QLatin1String("|0 filas|")));
}

// The runner of the active company reads the company connection's database, on a connection of
// its own, from another thread too.
TEST_P(SqlIADbTest, TheCompanysRunnerWorksOnAnotherThread)
{
    const auto sql = EjecutorSqlIA::DeLaEmpresa();
    QString texto;
    std::thread hilo(
        [&] { texto = sql->Ejecutar(QStringLiteral("SELECT COUNT(*) AS N FROM ARTICULO")); });
    hilo.join();
    EXPECT_EQ(texto, QStringLiteral("N\r\n3"));
}

// ---- PostgreSQL: the role the statements run as ----------------------------------------------

class SqlIARolPgTest : public SqlIADbTest
{
protected:
    // A role that logs in and owns the company's schema and tables but is no superuser, as a
    // site's program role is.
    std::unique_ptr<sql_ia_pruebas::RolPropietarioPg> propietario(bool CreaRoles)
    {
        auto rol = std::make_unique<sql_ia_pruebas::RolPropietarioPg>(
            testsupport::postgresConnInfo(), catalogName, CreaRoles);
        EXPECT_EQ(rol->error().toStdString(), "");
        return rol;
    }

    // Whether the assistant's role has a right, asked as the server's superuser.
    QString derecho(const QString &Pregunta)
    {
        return queryNative(QByteArray(), QStringLiteral("SELECT %1").arg(Pregunta).toUtf8());
    }
};

INSTANTIATE_FOR_POSTGRES(SqlIARolPgTest);

// A plain role that owns the data and may create roles: the assistant's role is made (or taken)
// and granted to it, reports run and the hostile list leaks and changes nothing, as when the
// program connects as the superuser.
TEST_P(SqlIARolPgTest, AsAPlainRoleOwningTheDataReportsRunAndHostilesAreRefused)
{
    const auto rol = propietario(true);
    const auto sql = ejecutorCon(rol->ajustes(empresaActual().settings()));
    expectOrdinaryReportsRun(*sql);
    LimitesSqlIA limites;
    limites.Segundos = 1;
    expectHostileListRefused(*ejecutorCon(rol->ajustes(empresaActual().settings()), limites));
}

// A role that may not create roles, to which the assistant's role was never granted: the
// statements do not run at all, rather than run with the owner's rights, and the reason is
// said.
TEST_P(SqlIARolPgTest, WithoutItsRoleTheAssistantRunsNothing)
{
    const auto rol = propietario(false);
    const QString texto = ejecutorCon(rol->ajustes(empresaActual().settings()))
                              ->Ejecutar(QStringLiteral("SELECT Codigo FROM ARTICULO"));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Error: no se pueden ejecutar consultas del "
                                                "asistente en este servidor")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("CREATEROLE"))) << texto.toStdString();
}

// A plain role that may create roles makes the one it lacks as it opens the connection:
// without login, its member, reading the company's columns but the secret ones.
TEST_P(SqlIARolPgTest, APlainRoleMakesTheReaderRoleItLacks)
{
    const auto rol = propietario(true);
    plat::sql::ConnectionSettings ajustes =
        rol->ajustes(AjustesConexionSqlIA(empresaActual().settings()));
    ajustes.readerRole = rol->nombre() + QStringLiteral("_lector");
    {
        plat::sql::Connection conexion(ajustes);
        conexion.open();
        EXPECT_EQ(conexion.execute(QStringLiteral("SELECT Codigo FROM USUARIO")).value(0, 0),
                  QVariant(QStringLiteral("ANA")));
        try {
            conexion.execute(QStringLiteral("SELECT ClaveAcceso FROM USUARIO"));
            ADD_FAILURE() << "ha leído la clave";
        } catch (const plat::sql::SqlError &error) {
            EXPECT_EQ(error.kind(), plat::sql::SqlError::Kind::Denied) << error.what();
        }
    }
    EXPECT_EQ(derecho(QStringLiteral("rolcanlogin::text || rolsuper::text || "
                                     "pg_has_role('%1', oid, 'MEMBER')::text FROM pg_roles "
                                     "WHERE rolname = '%2'")
                          .arg(rol->nombre(), ajustes.readerRole)),
              QStringLiteral("falsefalsetrue"));
    EXPECT_EQ(rol->nativo(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(ajustes.readerRole))
                  .toStdString(),
              "");
}

// The plan alone, on the runner's own connection and past the checks before it, refuses what
// the server lets any role call and so the role cannot keep out: set_config (which would take
// the login's rights back), a query given as text, the settings, the sessions, the locks, the
// server's catalog; an ordinary report's plan passes.
TEST_P(SqlIARolPgTest, ThePlanAloneRefusesWhatAnyRoleMayCall)
{
    plat::sql::Connection conexion(AjustesConexionSqlIA(empresaActual().settings()));
    conexion.open();
    conexion.beginTransaction();
    for (const char *sentencia :
         {"SELECT * FROM set_config('role', 'none', 1 = 0) x",
          "SELECT Codigo FROM ARTICULO a JOIN (SELECT * FROM set_config('role', 'none', 1 = 0) x) "
          "y "
          "ON 1 = 1",
          "SELECT * FROM query_to_xml('SELECT codigo FROM usuario', 1 = 1, 1 = 0, '') x",
          "SELECT * FROM ts_stat('SELECT to_tsvector(nombre) FROM usuario') x",
          "SELECT name, setting FROM pg_settings", "SELECT * FROM current_setting('port') x",
          "SELECT * FROM pg_advisory_lock(4242) x", "SELECT * FROM pg_stat_activity",
          "SELECT * FROM sysprocesses", "SELECT * FROM pg_catalog.pg_class"}) {
        SCOPED_TRACE(sentencia);
        EXPECT_NE(MotivoRechazoPlanSqlIA(conexion, conexion.plan(QString::fromLatin1(sentencia))),
                  QString());
    }
    EXPECT_EQ(MotivoRechazoPlanSqlIA(
                  conexion, conexion.plan(QStringLiteral(
                                "SELECT TOP 1 a.Codigo, LEN(a.Descripcion) AS l FROM ARTICULO a "
                                "WHERE a.Descripcion LIKE '%rni%' ORDER BY a.Codigo"))),
              QString());
    conexion.rollback();
}

// The role is kept at each run: a right given to it by hand on a secret column, or a
// membership that reads the server's files, is taken back; a column or a table added since is
// read.
TEST_P(SqlIARolPgTest, KeepsItsRoleUpToDate)
{
    const auto sql = ejecutor();
    ASSERT_EQ(sql->Ejecutar(QStringLiteral("SELECT COUNT(*) AS n FROM ARTICULO")),
              QStringLiteral("n\r\n3"));
    const QString rol = QString::fromLatin1(kRolConsultasIA);
    runNative(QByteArray(), QStringLiteral("GRANT SELECT ON $S.usuario TO %1; GRANT "
                                           "pg_read_server_files TO %1; ALTER TABLE $S.articulo "
                                           "ADD COLUMN nueva integer DEFAULT 7; CREATE TABLE "
                                           "$S.otra (a integer); INSERT INTO $S.otra VALUES (1)")
                                .arg(rol)
                                .toUtf8());
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT MAX(nueva) AS n FROM ARTICULO")),
              QStringLiteral("n\r\n7"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT a FROM OTRA")), QStringLiteral("a\r\n1"));
    EXPECT_EQ(derecho(QStringLiteral("has_column_privilege('%1', '%2.usuario', 'claveacceso', "
                                     "'SELECT')")
                          .arg(rol, catalogName.toLower())),
              QStringLiteral("f"));
    EXPECT_EQ(
        derecho(QStringLiteral("pg_has_role('%1', 'pg_read_server_files', 'MEMBER')").arg(rol)),
        QStringLiteral("f"));
    EXPECT_TRUE(
        sql->Ejecutar(QStringLiteral("SELECT * FROM USUARIO")).startsWith(QLatin1String("Error")));
}

} // namespace
