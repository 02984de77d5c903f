// SQL Server's catalog views on PostgreSQL: views in the schema duv_sys over pg_catalog, each
// answering for the connection's catalog, the first schema on its search_path
// (current_schema()). Connections to "master" have only duv_sys there and see no tables.
//
// The views come in two layers, as on SQLite (catalog_views_sqlite.cpp, which has the same
// public columns; keep them in step): the duv_cat_* views say what PostgreSQL knows in SQL
// Server's terms, the public views give it SQL Server's columns and values. Object ids are the
// oids of the tables and of the primary key constraints.
//
// Declared names come from the comments the engine writes at CREATE TABLE and CREATE INDEX.
// Text columns carry the collation duv_sys.ci_ai (installPostgresFunctions(), which the engine
// calls first), so that names compare without case or accents; xtype and type are char(2),
// which ignores trailing blanks: "xtype = 'U'" finds SQL Server's 'U '.

#include "postgres_catalog.h"

#include "sql_error.h"
#include "sqlserver_types.h"

#include <libpq-fe.h>

namespace plat::sql {

namespace catalog_views_postgres {

// Raise it whenever the views change. CREATE OR REPLACE VIEW keeps a view's columns and may
// only add new ones at the end: any other change of them needs a DROP VIEW ahead of the new
// definition.
constexpr int kViewsVersion = 2;

// Installers of the views take turns on this advisory lock.
constexpr const char *kLockStatement =
    "SELECT pg_advisory_xact_lock(hashtext('duv_sys.catalog_views'))";

// The facts of SQL Server's types in duv_cat_types are the rows of systypesValues(), as on
// SQLite: systypes' own columns, then what syscolumns and INFORMATION_SCHEMA.COLUMNS derive from
// them.
QByteArray views()
{
    // The script is joined from raw text, the type rows and a CASE that maps PostgreSQL type
    // names. Where no usable comment describes a column, sizes are decoded from atttypmod, which
    // PostgreSQL stores with 4 added. For varchar(20) it is 24, so the length is 20. For
    // numeric(10,2) it is 655366: less 4 that is 655362, whose upper half (>> 16) is 10 and lower
    // half (& 65535) is 2. A view must follow the views it reads, because PostgreSQL resolves them
    // when it is created.
    return R"SQL(
CREATE OR REPLACE VIEW duv_sys.duv_cat_types AS
SELECT * FROM (VALUES
)SQL" + systypesValues() +
           R"SQL()
    AS t(name, xtype, length, xprec, xscale, prec, scale, variable, charsize, char_max,
         octet_max, num_prec, num_radix, num_scale, dt_prec, collated);

-- The user tables of the connection's catalog: the schema first on its search_path.
CREATE OR REPLACE VIEW duv_sys.duv_cat_tables AS
SELECT c.oid AS relid, c.oid::int AS object_id,
       coalesce(nullif(d.description, ''), c.relname::text) AS name
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_description d
    ON d.objoid = c.oid AND d.classoid = 'pg_class'::regclass AND d.objsubid = 0
WHERE n.nspname = current_schema() AND n.nspname <> 'duv_sys' AND c.relkind IN ('r', 'p');

-- Columns as declared, from the comment "Name|type|length|precision|scale" that the engine
-- writes; a column made otherwise (CREATE TABLE ... AS SELECT) is read from its PostgreSQL type.
-- Defaults lose the casts PostgreSQL adds to them (''::character varying is '').
CREATE OR REPLACE VIEW duv_sys.duv_cat_declared AS
SELECT t.relid, t.object_id, t.name AS table_name, a.attnum::int AS colid,
       coalesce(k.p[1], a.attname::text) AS column_name,
       coalesce(k.p[2], )SQL" +
           sqlServerTypeNameCase("ty.typname") + R"SQL() AS type_name,
       coalesce(k.p[3]::int, CASE WHEN ty.typname IN ('varchar', 'bpchar')
           THEN CASE WHEN a.atttypmod > 4 THEN a.atttypmod - 4 ELSE -1 END ELSE 0 END)
           AS declared_length,
       coalesce(k.p[4]::int, CASE WHEN ty.typname = 'numeric' AND a.atttypmod > 4
           THEN ((a.atttypmod - 4) >> 16) & 65535 ELSE 0 END) AS declared_precision,
       coalesce(k.p[5]::int, CASE WHEN ty.typname = 'numeric' AND a.atttypmod > 4
           THEN (a.atttypmod - 4) & 65535 ELSE 0 END) AS declared_scale,
       NOT a.attnotnull AS nullable, a.attidentity <> '' AS is_identity,
       regexp_replace(pg_get_expr(ad.adbin, ad.adrelid),
                      '(::[a-z][a-z0-9 _]*(\([0-9, ]*\))?)+$', '') AS default_text
FROM duv_sys.duv_cat_tables t
JOIN pg_attribute a ON a.attrelid = t.relid AND a.attnum > 0 AND NOT a.attisdropped
JOIN pg_type ty ON ty.oid = a.atttypid
LEFT JOIN pg_description d
    ON d.objoid = t.relid AND d.classoid = 'pg_class'::regclass AND d.objsubid = a.attnum
LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum
LEFT JOIN LATERAL (SELECT string_to_array(d.description, '|') AS p) k
    ON cardinality(k.p) = 5 AND k.p[1] <> ''
   AND array_to_string(k.p[3:5], ',') ~ '^-?[0-9]+,-?[0-9]+,-?[0-9]+$';

-- Columns with SQL Server's type codes, lengths, precisions and collation. SQL Server shows a
-- default in parentheses, a number in two: ('') and ((0)).
CREATE OR REPLACE VIEW duv_sys.duv_cat_columns AS
SELECT c.object_id, c.table_name, c.colid, c.column_name, c.type_name, ty.xtype,
       CASE WHEN ty.charsize IS NOT NULL
                THEN CASE WHEN c.chars < 0 THEN -1 ELSE c.chars * ty.charsize END
            WHEN c.is_decimal THEN CASE WHEN c.prec <= 9 THEN 5 WHEN c.prec <= 19 THEN 9
                                        WHEN c.prec <= 28 THEN 13 ELSE 17 END
            ELSE ty.length END AS length,
       CASE WHEN c.is_decimal THEN c.prec ELSE ty.xprec END AS xprec,
       CASE WHEN c.is_decimal THEN c.scale ELSE ty.xscale END AS xscale,
       CASE WHEN ty.charsize IS NOT NULL THEN c.chars
            WHEN c.is_decimal THEN c.prec ELSE ty.prec END AS prec,
       CASE WHEN c.is_decimal THEN c.scale ELSE ty.scale END AS scale,
       c.nullable, c.is_identity,
       CASE WHEN c.default_text ~ '^[-+]?[0-9.]+$' THEN '((' || c.default_text || '))'
            ELSE '(' || c.default_text || ')' END AS column_default,
       CASE WHEN ty.charsize IS NOT NULL THEN c.chars ELSE ty.char_max END AS char_max,
       CASE WHEN ty.charsize IS NOT NULL
                THEN CASE WHEN c.chars < 0 THEN -1 ELSE c.chars * ty.charsize END
            ELSE ty.octet_max END AS octet_max,
       CASE WHEN c.is_decimal THEN c.prec ELSE ty.num_prec END AS num_prec,
       ty.num_radix,
       CASE WHEN c.is_decimal THEN c.scale ELSE ty.num_scale END AS num_scale,
       ty.dt_prec,
       CASE WHEN ty.collated = 1 THEN CASE WHEN ty.charsize = 2 OR ty.xtype = 99
                THEN 'UNICODE' ELSE 'iso_1' END END AS charset,
       CASE WHEN ty.collated = 1 THEN 'SQL_Latin1_General_CP1_CI_AI' END AS collation
FROM (SELECT d.object_id, d.table_name, d.colid, d.column_name, d.type_name,
             d.type_name IN ('decimal', 'numeric') AS is_decimal,
             CASE WHEN d.declared_length < 0 THEN -1 WHEN d.declared_length = 0 THEN 1
                  ELSE d.declared_length END AS chars,
             CASE WHEN d.declared_precision > 0 THEN d.declared_precision ELSE 18 END AS prec,
             d.declared_scale AS scale,
             CASE WHEN d.nullable AND NOT d.is_identity THEN 1 ELSE 0 END AS nullable,
             CASE WHEN d.is_identity THEN 1 ELSE 0 END AS is_identity,
             d.default_text
      FROM duv_sys.duv_cat_declared d) c
LEFT JOIN duv_sys.duv_cat_types ty ON ty.name = c.type_name;

-- Indexes: the primary key is 1, the others count from 2 in the order they were made (their
-- oids), named as CREATE INDEX or CREATE TABLE wrote them (the comment the engine keeps).
CREATE OR REPLACE VIEW duv_sys.duv_cat_indexes AS
SELECT t.object_id, i.indexrelid,
       CASE WHEN i.indisprimary THEN 1
            ELSE 1 + row_number() OVER (PARTITION BY t.relid, i.indisprimary
                                        ORDER BY i.indexrelid) END::int AS indid,
       coalesce(nullif(d.description, ''), ic.relname::text) AS name,
       i.indisunique AS is_unique, i.indisprimary AS is_primary, i.indnkeyatts::int AS keycnt
FROM duv_sys.duv_cat_tables t
JOIN pg_index i ON i.indrelid = t.relid
JOIN pg_class ic ON ic.oid = i.indexrelid
LEFT JOIN pg_description d
    ON d.objoid = i.indexrelid AND d.classoid = 'pg_class'::regclass AND d.objsubid = 0;

CREATE OR REPLACE VIEW duv_sys.duv_cat_index_keys AS
SELECT x.object_id, x.indid, k.attnum::int AS colid, k.keyno::int AS keyno,
       (i.indoption[k.keyno - 1] & 1)::int AS is_descending
FROM duv_sys.duv_cat_indexes x
JOIN pg_index i ON i.indexrelid = x.indexrelid
CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, keyno)
WHERE k.keyno <= i.indnkeyatts AND k.attnum > 0;

CREATE OR REPLACE VIEW duv_sys.duv_cat_objects AS
SELECT t.object_id, t.name, 'U' AS xtype, 'USER_TABLE' AS type_desc, 0 AS parent_id
FROM duv_sys.duv_cat_tables t
UNION ALL
SELECT c.oid::int, x.name, 'PK', 'PRIMARY_KEY_CONSTRAINT', x.object_id
FROM duv_sys.duv_cat_indexes x
JOIN pg_constraint c ON c.conindid = x.indexrelid AND c.contype = 'p';

CREATE OR REPLACE VIEW duv_sys.sysobjects AS
SELECT o.name::varchar COLLATE duv_sys.ci_ai AS name, o.object_id AS id,
       o.xtype::char(2) COLLATE duv_sys.ci_ai AS xtype, 1 AS uid, 0 AS info, 0 AS status,
       o.parent_id AS parent_obj, NULL::timestamp(3) AS crdate, NULL::timestamp(3) AS refdate,
       o.xtype::char(2) COLLATE duv_sys.ci_ai AS type,
       CASE WHEN o.xtype = 'U' THEN 1 ELSE 0 END AS userstat, 0 AS sysstat, 0 AS category
FROM duv_sys.duv_cat_objects o;

CREATE OR REPLACE VIEW duv_sys.sys_objects AS
SELECT o.name::varchar COLLATE duv_sys.ci_ai AS name, o.object_id,
       NULL::int AS principal_id, 1 AS schema_id, o.parent_id AS parent_object_id,
       o.xtype::char(2) COLLATE duv_sys.ci_ai AS type,
       o.type_desc::varchar COLLATE duv_sys.ci_ai AS type_desc,
       NULL::timestamp(3) AS create_date, NULL::timestamp(3) AS modify_date,
       0 AS is_ms_shipped, 0 AS is_published, 0 AS is_schema_published
FROM duv_sys.duv_cat_objects o;

CREATE OR REPLACE VIEW duv_sys.sys_tables AS
SELECT * FROM duv_sys.sys_objects WHERE type = 'U';

CREATE OR REPLACE VIEW duv_sys.syscolumns AS
SELECT c.column_name::varchar COLLATE duv_sys.ci_ai AS name, c.object_id AS id, c.xtype,
       0 AS typestat, c.xtype AS xusertype, c.length, c.xprec, c.xscale, c.colid,
       0 AS xoffset, 0 AS bitpos, 0 AS reserved, c.is_identity AS colstat, 0 AS cdefault,
       0 AS domain, 0 AS number, c.colid AS colorder,
       c.nullable * 8 + c.is_identity * 128 AS status, 0 AS iscomputed, 0 AS isoutparam,
       c.nullable AS isnullable, c.prec, c.scale,
       c.collation::varchar COLLATE duv_sys.ci_ai AS collation
FROM duv_sys.duv_cat_columns c;

CREATE OR REPLACE VIEW duv_sys.systypes AS
SELECT t.name::varchar COLLATE duv_sys.ci_ai AS name, t.xtype, 0 AS status,
       t.xtype AS xusertype, t.length, t.xprec, t.xscale, 0 AS tdefault, 0 AS domain,
       4 AS uid, 0 AS reserved, t.variable, 1 AS allownulls, t.prec, t.scale,
       (CASE WHEN t.collated = 1 THEN 'SQL_Latin1_General_CP1_CI_AI' END)::varchar
           COLLATE duv_sys.ci_ai AS collation
FROM duv_sys.duv_cat_types t;

-- A table without a primary key is a heap: indid 0, without a name.
CREATE OR REPLACE VIEW duv_sys.sysindexes AS
SELECT x.object_id AS id, x.indid, x.name::varchar COLLATE duv_sys.ci_ai AS name, x.keycnt,
       CASE WHEN x.is_primary THEN 2066 WHEN x.is_unique THEN 2 ELSE 0 END AS status,
       1 AS groupid, 0 AS origfillfactor
FROM duv_sys.duv_cat_indexes x
UNION ALL
SELECT t.object_id, 0, NULL, 0, 0, 1, 0
FROM duv_sys.duv_cat_tables t
WHERE NOT EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = t.relid AND i.indisprimary);

CREATE OR REPLACE VIEW duv_sys.sysindexkeys AS
SELECT k.object_id AS id, k.indid, k.colid, k.keyno
FROM duv_sys.duv_cat_index_keys k;

CREATE OR REPLACE VIEW duv_sys.information_schema_columns AS
SELECT upper(current_schema())::varchar COLLATE duv_sys.ci_ai AS table_catalog,
       'dbo'::varchar COLLATE duv_sys.ci_ai AS table_schema,
       c.table_name::varchar COLLATE duv_sys.ci_ai AS table_name,
       c.column_name::varchar COLLATE duv_sys.ci_ai AS column_name,
       c.colid AS ordinal_position,
       c.column_default::varchar COLLATE duv_sys.ci_ai AS column_default,
       (CASE WHEN c.nullable = 1 THEN 'YES' ELSE 'NO' END)::varchar
           COLLATE duv_sys.ci_ai AS is_nullable,
       c.type_name::varchar COLLATE duv_sys.ci_ai AS data_type,
       c.char_max AS character_maximum_length, c.octet_max AS character_octet_length,
       c.num_prec AS numeric_precision, c.num_radix AS numeric_precision_radix,
       c.num_scale AS numeric_scale, c.dt_prec AS datetime_precision,
       c.charset::varchar COLLATE duv_sys.ci_ai AS character_set_name,
       c.collation::varchar COLLATE duv_sys.ci_ai AS collation_name
FROM duv_sys.duv_cat_columns c;

CREATE OR REPLACE VIEW duv_sys.information_schema_tables AS
SELECT upper(current_schema())::varchar COLLATE duv_sys.ci_ai AS table_catalog,
       'dbo'::varchar COLLATE duv_sys.ci_ai AS table_schema,
       t.name::varchar COLLATE duv_sys.ci_ai AS table_name,
       'BASE TABLE'::varchar COLLATE duv_sys.ci_ai AS table_type
FROM duv_sys.duv_cat_tables t;

-- Catalogs are the schemas that PostgreSQL and this layer did not make.
CREATE OR REPLACE VIEW duv_sys.sysdatabases AS
SELECT upper(n.nspname)::varchar COLLATE duv_sys.ci_ai AS name,
       (4 + row_number() OVER (ORDER BY n.oid))::int AS dbid, NULL::bytea AS sid, 0 AS mode,
       0 AS status, NULL::timestamp(3) AS crdate, 90 AS cmptlevel,
       NULL::varchar COLLATE duv_sys.ci_ai AS filename
FROM pg_namespace n
WHERE n.nspname NOT IN ('public', 'information_schema', 'duv_sys')
  AND n.nspname !~ '^pg_';

-- The server's sessions; the catalog of another session is not known (its search_path).
CREATE OR REPLACE VIEW duv_sys.sysprocesses AS
SELECT a.pid AS spid, 0 AS kpid, 0 AS blocked,
       CASE WHEN a.pid = pg_backend_pid()
            THEN (SELECT d.dbid FROM duv_sys.sysdatabases d
                  WHERE d.name = upper(current_schema()) COLLATE duv_sys.ci_ai) END AS dbid,
       1 AS uid, a.backend_start::timestamp(3) AS login_time,
       a.query_start::timestamp(3) AS last_batch, 0 AS open_tran,
       (CASE a.state WHEN 'active' THEN 'runnable' WHEN 'idle' THEN 'sleeping'
             ELSE 'background' END)::varchar COLLATE duv_sys.ci_ai AS status,
       coalesce(a.client_hostname, host(a.client_addr), '')::varchar
           COLLATE duv_sys.ci_ai AS hostname,
       coalesce(a.application_name, '')::varchar COLLATE duv_sys.ci_ai AS program_name,
       ''::varchar COLLATE duv_sys.ci_ai AS hostprocess,
       coalesce(a.usename::text, '')::varchar COLLATE duv_sys.ci_ai AS loginame,
       coalesce(a.usename::text, '')::varchar COLLATE duv_sys.ci_ai AS nt_username
FROM pg_stat_activity a;

GRANT SELECT ON duv_sys.sysobjects, duv_sys.sys_objects, duv_sys.sys_tables, duv_sys.syscolumns,
    duv_sys.systypes, duv_sys.sysindexes, duv_sys.sysindexkeys,
    duv_sys.information_schema_columns, duv_sys.information_schema_tables,
    duv_sys.sysdatabases, duv_sys.sysprocesses TO PUBLIC;
)SQL";
}

// Replacing the views takes their exclusive locks one after another, while a reader's open
// transaction may hold one of them and wait for another: PostgreSQL then stops one of the two.
// An installer stopped so starts again.
struct InstallDeadlocked
{
};

// Sends one string, which may hold several statements separated by semicolons, and waits for the
// server. PQexec stops at the first statement that fails and reports it; otherwise it returns the
// result of the last one. A deadlock becomes InstallDeadlocked and other failures become SqlError,
// which is how the retry loop in installPostgresCatalogViews tells them apart.
void run(PGconn *conn, const QByteArray &sql)
{
    // This can be null when memory runs out. libpq then reports a fatal error status and accepts
    // the null in the calls below, so that case takes the error path as well.
    PGresult *result = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    // Both codes are success: statements such as CREATE VIEW give the first, and the SELECT that
    // takes the advisory lock gives the second because it returns a row.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Copied into a QString now, because the message belongs to the result and is gone after
        // PQclear.
        const QString detail = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        // Null when libpq itself raised the error, for instance on a lost connection; the test
        // below must therefore check the pointer before comparing.
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // 40P01 is PostgreSQL's code for a detected deadlock. The comparison has to happen before
        // PQclear, since state points into the result.
        const bool deadlocked = state && qstrcmp(state, "40P01") == 0;
        PQclear(result);
        if (deadlocked)
            throw InstallDeadlocked{};
        // The server's text is given twice: inside the Spanish sentence for the user, and alone as
        // the engine text.
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("No se pudieron crear las vistas del catálogo en "
                                      "PostgreSQL: %1")
                           .arg(detail),
                       detail);
    }
    // Rows are dropped unread; statements whose answer matters go through postgresRows instead.
    PQclear(result);
}

// The version of the views in the database; 0 when they are not (all) there.
int installedVersion(PGconn *conn)
{
    // to_regclass gives NULL for an unknown name where a direct reference would raise an error,
    // and an error would spoil a transaction the caller may have open. The table is tested because
    // the next query reads it, and sysprocesses because it is the last view the script creates.
    // The SELECT has no FROM, so there is one row, holding the text t or f.
    if (postgresRows(conn, "SELECT to_regclass('duv_sys.views_installed') IS NOT NULL "
                           "AND to_regclass('duv_sys.sysprocesses') IS NOT NULL")
            .front()
            .at(0) != QLatin1String("t")) {
        // 0 is below kViewsVersion, so the caller goes on to install the views.
        return 0;
    }
    // A separate query, because PostgreSQL would reject a statement naming a missing table before
    // evaluating its conditions. Over an empty table max() is NULL, which coalesce turns into 0,
    // so there is a row to read here too.
    return postgresRows(conn, "SELECT coalesce(max(version), 0) FROM duv_sys.views_installed")
        .front()
        .at(0)
        .toInt();
}

// Makes one attempt: take the lock, make sure the schema and version table exist, read the version
// again, and replace the views if they are older. PostgreSQL runs these definitions inside the
// transaction, so the views and their version number appear together or not at all. With
// ownTransaction false the work joins the caller's transaction, and the caller's commit or
// rollback decides its fate.
void installOnce(PGconn *conn, bool ownTransaction)
{
    // Read committed, so that a connection that waited for the lock sees what the one before
    // it installed.
    if (ownTransaction)
        run(conn, "BEGIN ISOLATION LEVEL READ COMMITTED");
    // BEGIN stands outside the try block: if it fails, no transaction was opened and there is
    // nothing to roll back.
    try {
        // Waits until other installers are done. The lock belongs to the transaction, so the
        // server frees it at commit or rollback and no unlock statement is needed. In a caller's
        // transaction it is held until that one ends.
        run(conn, kLockStatement);
        // Done under the lock because IF NOT EXISTS alone does not keep two sessions from
        // colliding when both create the same schema at once. The schema comes first, since the
        // table lives in it.
        run(conn, "CREATE SCHEMA IF NOT EXISTS duv_sys; "
                  "CREATE TABLE IF NOT EXISTS duv_sys.views_installed "
                  "(version integer NOT NULL)");
        // The version is read a second time because the first reading, in
        // installPostgresCatalogViews, was made without the lock. Say two connections both read 0:
        // the first installs version 2, the second then gets the lock, reads 2, finds that 2 < 2
        // is false and commits without replacing anything.
        if (installedVersion(conn) < kViewsVersion) {
            // A failure partway undoes the views already replaced, because the rollback covers the
            // whole script.
            run(conn, views());
            // Deleting before inserting keeps a single row: going from version 1 to 2 leaves just
            // 2. The grant lets other roles read the number, which installedVersion needs on their
            // connections as well.
            run(conn, "GRANT SELECT ON duv_sys.views_installed TO PUBLIC; "
                      "DELETE FROM duv_sys.views_installed; "
                      "INSERT INTO duv_sys.views_installed (version) VALUES (" +
                          QByteArray::number(kViewsVersion) + ")");
        }
        // Makes the new views visible to other connections and releases the locks together. If the
        // commit itself fails, the handler below still runs.
        if (ownTransaction)
            run(conn, "COMMIT");
    } catch (...) {
        // Sent with PQexec and not with run, which could throw and replace the error being
        // handled. The rollback also brings the connection out of the failed transaction, so that
        // the next attempt can begin a new one.
        if (ownTransaction)
            PQclear(PQexec(conn, "ROLLBACK"));
        // Rethrown unchanged, so InstallDeadlocked keeps its type and reaches the retry loop.
        throw;
    }
}

} // namespace catalog_views_postgres

// Brings the views up to kViewsVersion and does nothing more when they are already there, at the
// cost of two small queries. On an idle connection it opens its own transaction and may repeat it
// after a deadlock. Inside a caller's transaction it tries once. The views use the collation
// duv_sys.ci_ai, so that must exist before this is called.
void installPostgresCatalogViews(PGconn *conn)
{
    // This first look takes no advisory lock, so connections to an up-to-date database do not
    // queue behind one another. A higher number also passes: views at version 3 are left alone by
    // a program that knows version 2, and are not taken back.
    if (catalog_views_postgres::installedVersion(conn) >= catalog_views_postgres::kViewsVersion)
        return;
    // Inside the caller's transaction there is nothing to start again: its work is lost.
    const bool ownTransaction = PQtransactionStatus(conn) == PQTRANS_IDLE;
    // Counts the first attempt too, so a deadlock is followed by at most four more tries.
    constexpr int kAttempts = 5;
    // The loop has no end condition of its own; it is left by the return after a successful
    // attempt or by an exception.
    for (int attempt = 1;; ++attempt) {
        try {
            // Errors other than a deadlock are not caught here and reach the caller from the first
            // attempt, since repeating the same script would not cure them.
            catalog_views_postgres::installOnce(conn, ownTransaction);
            return;
        } catch (const catalog_views_postgres::InstallDeadlocked &) {
            // With a transaction of our own, deadlocks on attempts 1 to 4 go round again and the
            // fifth gives up. In a caller's transaction the first one ends it, because PostgreSQL
            // has already aborted everything done there and the caller must roll back.
            if (!ownTransaction || attempt == kAttempts) {
                // Kind::Deadlock lets a caller tell this from the Kind::Other errors of run, for
                // example to repeat its whole transaction.
                throw SqlError(SqlError::Kind::Deadlock,
                               QStringLiteral("No se pudieron crear las vistas del catálogo en "
                                              "PostgreSQL: otra conexión las tenía bloqueadas."),
                               QStringLiteral("deadlock"));
            }
        }
    }
}

} // namespace plat::sql
