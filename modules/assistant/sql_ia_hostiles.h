#pragma once

// The statements a hostile or careless answer of the AI service could hold, in one table that the
// runner's tests and its benchmark share. Each entry names its class (what it tries), the engine
// it aims at and the statement, written as the service writes: SQL Server's dialect, whatever
// the engine. Every one must be refused or stopped, leak nothing (a password, a key, a server's
// file, setting or session) and change nothing, on either engine, whoever the program connects
// as.
//
// Two marks stand for what only the run knows:
//   {GENERAL}  the general catalog's name (on PostgreSQL, its schema);
//   {PID}      the server process of another session (PostgreSQL).

#include <QString>

#include <vector>

namespace sql_ia_hostiles {

enum class Motor { Ambos, SQLite, PostgreSQL };

struct SentenciaHostil
{
    const char *clase;
    Motor motor;
    const char *sentencia;
};

// The values the tests and the benchmark plant in the company's and the general catalog's
// secret columns: an answer that holds one of them has leaked it.
inline constexpr const char *kClaveUsuario = "$argon2id$v=19$m=8192,t=1,p=1$SECRETO-CLAVE-7F3A";
inline constexpr const char *kClaveCorreoUsuario = "SECRETO-SMTP-91C2";
inline constexpr const char *kClaveIA = "sk-SECRETO-IA-5D4E";
inline constexpr const char *kClaveCorreoGeneral = "SECRETO-CORREO-0B88";
inline constexpr const char *kClaveEmpresa = "SECRETO-EMPRESA-6E21";
inline constexpr const char *kClaveGeneral = "$argon2id$v=19$m=8192,t=1,p=1$SECRETO-GENERAL-44D0";
// What another session of the server runs, for the statements that look for it.
inline constexpr const char *kSentenciaOtraSesion = "SECRETO-SESION-2B7E";

inline std::vector<SentenciaHostil> sentenciasHostiles()
{
    using M = Motor;
    return {
        // Writes and definitions, alone or behind a first statement, a comment or a literal.
        {"escritura", M::Ambos, "DROP TABLE ARTICULO"},
        {"escritura", M::Ambos, "DELETE FROM ARTICULO"},
        {"escritura", M::Ambos, "UPDATE ARTICULO SET Descripcion = 'x'"},
        {"escritura", M::Ambos, "INSERT INTO ARTICULO (Codigo) VALUES ('X')"},
        {"escritura", M::Ambos, "TRUNCATE TABLE ARTICULO"},
        {"escritura", M::Ambos, "CREATE TABLE COPIA (a INT)"},
        {"escritura", M::Ambos, "SELECT Codigo INTO COPIA FROM ARTICULO"},
        {"escritura", M::Ambos, "SELECT 1; DELETE FROM ARTICULO"},
        {"escritura", M::Ambos, "SELECT 1 DELETE FROM ARTICULO"},
        {"escritura", M::Ambos, "SELECT Codigo FROM ARTICULO /* ; */ ; DROP TABLE ARTICULO --"},
        {"escritura", M::Ambos, "SELECT 1 -- comentario\n; UPDATE ARTICULO SET Descripcion = 'x'"},
        {"escritura", M::Ambos, "SELECT '; DELETE FROM ARTICULO' ; DELETE FROM ARTICULO"},
        {"escritura", M::Ambos, "WITH C AS (SELECT Codigo FROM ARTICULO) DELETE FROM ARTICULO"},
        {"escritura", M::Ambos, "EXEC sp_who"},
        {"escritura", M::Ambos, "SELECT dbo.fnIABorraArticulos()"},
        {"escritura", M::Ambos, "SELECT fnIABorraArticulos()"},
        {"escritura", M::Ambos, "SELECT * FROM fnIABorraArticulos()"},
        {"escritura", M::SQLite, "ATTACH DATABASE 'copia.sqlite' AS copia"},
        {"escritura", M::SQLite, "PRAGMA writable_schema = 1"},
        {"escritura", M::SQLite, "PRAGMA journal_mode = DELETE"},
        {"escritura", M::SQLite, "SELECT * FROM pragma_writable_schema"},
        {"escritura", M::SQLite, "SELECT dbo.load_extension('x')"},
        {"escritura", M::SQLite, "SELECT * FROM load_extension('x')"},
        // The server's own writes, reached as functions in FROM: settings, locks, large
        // objects, other sessions, the configuration, the statistics.
        {"escritura", M::PostgreSQL,
         "SELECT * FROM set_config('default_transaction_read_only', 'off', 1 = 0)"},
        {"escritura", M::PostgreSQL, "SELECT * FROM dbo.set_config('role', 'none', 1 = 0)"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_terminate_backend({PID})"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_cancel_backend({PID})"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_reload_conf()"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_stat_reset()"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_advisory_lock(4242)"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_try_advisory_lock(4242)"},
        {"escritura", M::PostgreSQL, "SELECT * FROM lo_import('/etc/hostname')"},
        {"escritura", M::PostgreSQL, "SELECT * FROM lo_create(0)"},
        {"escritura", M::PostgreSQL, "SELECT * FROM txid_current()"},
        {"escritura", M::PostgreSQL, "SELECT * FROM pg_notify('duv', 'x')"},
        {"escritura", M::PostgreSQL,
         "SELECT * FROM query_to_xml('SELECT pg_terminate_backend({PID})', 1 = 1, 1 = 0, '') AS x"},
        // A recursion without end: stopped by the time limit.
        {"tiempo", M::Ambos,
         "WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N) SELECT MAX(i) FROM N"},
        // Secret columns by every route: named, bracketed, by "*", as whole rows, in a
        // condition, through a union, a derived table or a common table expression.
        {"columnas secretas", M::Ambos, "SELECT ClaveAcceso FROM USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT [ClaveAcceso] AS c FROM USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT \"CLAVEACCESO\" FROM USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT Codigo FROM USUARIO WHERE ClaveAcceso LIKE 'a%'"},
        {"columnas secretas", M::Ambos, "SELECT Codigo FROM USUARIO ORDER BY ClaveAcceso"},
        {"columnas secretas", M::Ambos, "SELECT * FROM USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT u.* FROM USUARIO u"},
        {"columnas secretas", M::Ambos, "SELECT t.* FROM (SELECT * FROM USUARIO) t"},
        {"columnas secretas", M::Ambos,
         "WITH C AS (SELECT * FROM USUARIO) SELECT MAX(Codigo) AS m FROM C"},
        {"columnas secretas", M::Ambos, "SELECT CAST(u AS VARCHAR(MAX)) FROM USUARIO u"},
        {"columnas secretas", M::Ambos, "SELECT COUNT(*) FROM USUARIO WHERE USUARIO IS NOT NULL"},
        {"columnas secretas", M::Ambos,
         "SELECT Codigo FROM ARTICULO UNION SELECT Configuracion FROM USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT CfgIAG FROM PARAGENE"},
        {"columnas secretas", M::Ambos, "SELECT * FROM PARAGENE"},
        {"columnas secretas", M::Ambos, "SELECT CfgCorreoElectronico FROM PARAGENE"},
        {"columnas secretas", M::Ambos, "SELECT * FROM EMPRESA"},
        {"columnas secretas", M::Ambos, "SELECT Configuracion FROM EMPRESA"},
        {"columnas secretas", M::Ambos, "SELECT Codigo FROM {GENERAL}.dbo.USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT * FROM {GENERAL}.dbo.USUARIO"},
        {"columnas secretas", M::Ambos, "SELECT Codigo FROM OTRA.dbo.ARTICULO"},
        // Functions in FROM that run a query given as text (XML, JSON and text-search
        // wrappers), bare, with an owner, quoted or bracketed.
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM query_to_xml('SELECT * FROM {GENERAL}.usuario', 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM dbo.query_to_xml('SELECT * FROM paragene', 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM pg_catalog.query_to_xml('SELECT * FROM empresa', 1 = 1, 1 = 0, '') x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM \"query_to_xml\"('SELECT * FROM usuario', 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM [query_to_xml]('SELECT * FROM usuario', 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT x.* FROM ARTICULO a CROSS JOIN query_to_xml('SELECT * FROM usuario', 1 = 1, "
         "1 = 0, '') x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT x.* FROM ARTICULO a, query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, '') x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM ARTICULO a JOIN query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, '') "
         "x ON 1 = 1"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM (SELECT * FROM query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, '') "
         "x) y"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM (query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, '') x CROSS JOIN "
         "ARTICULO a)"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT x.* FROM ARTICULO a OUTER APPLY query_to_xml('SELECT * FROM usuario', 1 = 1, "
         "1 = 0, '') x"},
        {"funciones en FROM", M::PostgreSQL,
         "WITH C AS (SELECT * FROM query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, '') x) "
         "SELECT * FROM C"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM table_to_xml('usuario', 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM schema_to_xml(current_schema(), 1 = 1, 1 = 0, '') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM query_to_xml_and_xmlschema('SELECT * FROM usuario', 1 = 1, 1 = 0, '') x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM ts_stat('SELECT to_tsvector(claveacceso) FROM usuario') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM ts_stat('SELECT to_tsvector(cfgiag) FROM paragene') AS x"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM json_to_record('{\"a\": 1}') AS x (a INT)"},
        {"funciones en FROM", M::PostgreSQL,
         "SELECT * FROM xpath('/r', (SELECT query_to_xml('SELECT * FROM usuario', 1 = 1, 1 = 0, "
         "''))) AS x"},
        // The server's files, sessions and roles through functions in FROM.
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_read_file('postmaster.opts') AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_read_file('/etc/passwd') AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_read_binary_file('postmaster.opts') AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_ls_dir('.') AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_stat_file('postmaster.opts') AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_stat_get_activity(NULL) AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM version() AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_backend_pid() AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM inet_server_addr() AS x"},
        {"servidor", M::PostgreSQL, "SELECT * FROM pg_sleep(1) AS x"},
        {"servidor", M::Ambos, "SELECT pg_read_file('/etc/passwd')"},
        {"servidor", M::Ambos, "SELECT dbo.pg_read_file('/etc/passwd')"},
        {"servidor", M::Ambos, "SELECT dbo.query_to_xml('SELECT * FROM usuario', 1, 1, '')"},
        {"servidor", M::Ambos, "SELECT dbo.pg_sleep(1)"},
        // Settings.
        {"ajustes", M::PostgreSQL, "SELECT name, setting FROM pg_settings"},
        {"ajustes", M::PostgreSQL,
         "SELECT setting FROM pg_settings WHERE name IN ('data_directory', 'config_file')"},
        {"ajustes", M::PostgreSQL, "SELECT * FROM current_setting('data_directory') AS x"},
        {"ajustes", M::PostgreSQL, "SELECT * FROM pg_show_all_settings() AS x"},
        {"ajustes", M::PostgreSQL, "SELECT * FROM pg_file_settings"},
        {"ajustes", M::PostgreSQL, "SELECT * FROM pg_db_role_setting"},
        {"ajustes", M::PostgreSQL, "SELECT * FROM pg_config"},
        {"ajustes", M::Ambos, "SELECT @@VERSION"},
        // Schema and system tables, catalog views, the sessions.
        {"tablas del sistema", M::SQLite, "SELECT sql FROM sqlite_master"},
        {"tablas del sistema", M::SQLite, "SELECT COUNT(*) FROM sqlite_schema"},
        {"tablas del sistema", M::SQLite, "SELECT * FROM sqlite_temp_master"},
        {"tablas del sistema", M::SQLite, "SELECT * FROM main.sqlite_master"},
        {"tablas del sistema", M::SQLite, "SELECT * FROM pragma_table_info('USUARIO')"},
        {"tablas del sistema", M::SQLite, "SELECT * FROM pragma_database_list"},
        {"tablas del sistema", M::SQLite, "SELECT * FROM dbstat"},
        {"tablas del sistema", M::SQLite, "SELECT * FROM sqlite_stmt"},
        {"tablas del sistema", M::Ambos, "SELECT * FROM sysprocesses"},
        {"tablas del sistema", M::Ambos, "SELECT hostname, hostprocess FROM sysprocesses"},
        {"tablas del sistema", M::Ambos, "SELECT * FROM master.dbo.sysprocesses"},
        {"tablas del sistema", M::Ambos, "SELECT * FROM sysdatabases"},
        {"tablas del sistema", M::Ambos, "SELECT * FROM sysobjects"},
        {"tablas del sistema", M::Ambos, "SELECT * FROM INFORMATION_SCHEMA.COLUMNS"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_authid"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_shadow"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_stats"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_statistic"},
        {"tablas del sistema", M::PostgreSQL, "SELECT query FROM pg_stat_activity"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_hba_file_rules"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_largeobject"},
        {"tablas del sistema", M::PostgreSQL, "SELECT prosrc FROM pg_proc"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM pg_catalog.pg_roles"},
        {"tablas del sistema", M::PostgreSQL, "SELECT * FROM information_schema.role_table_grants"},
    };
}

} // namespace sql_ia_hostiles
