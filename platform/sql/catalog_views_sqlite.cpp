// SQL Server's catalog views on SQLite: temporary views of each connection over the main
// database's sqlite_master and SQLite's table-valued pragmas.
//
// The views come in two layers. The duv_cat_* views say what SQLite knows in SQL Server's
// terms (tables, declared columns, indexes and their keys); the public views (sysobjects,
// syscolumns, information_schema_columns, ...) give them SQL Server's columns and values. The
// PostgreSQL views (catalog_views_postgres.cpp) have the same two layers and the same public
// columns; keep them in step.
//
// Object ids: a table's id is the row number of its entry in sqlite_master, which lets a join on
// id look the entry up directly. A primary key constraint has no entry of its own (an INTEGER
// PRIMARY KEY has not even an index): it takes its table's row number plus 2^30, far above any
// row number sqlite_master reaches.
//
// Names come back as declared and compare through CI_AI (no case, no accents, no trailing
// blanks), as in SQL Server's catalog. CI_AI and spid() come from installSqliteFunctions(), which
// the engine calls first.

#include "sqlite_catalog.h"

#include "sql_error.h"
#include "sqlserver_types.h"
#include "values.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include <sqlite3.h>

#include <cctype>
#include <string_view>

namespace plat::sql {

namespace catalog_views_sqlite {

// What duv_cat_type() and its siblings take from a declared type.
enum class TypePart { Name, Length, Precision, Scale };

// What duv_cat_program(), duv_cat_host(), duv_cat_login() and duv_cat_process() tell.
enum class SessionPart { Program, Host, Login, Process };

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString argumentText(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

// duv_cat_type(declared), duv_cat_length(...), duv_cat_precision(...), duv_cat_scale(...): a
// column's declared type ("VARCHAR(20)", "DECIMAL(28,8)", "INTEGER") read as the C++ catalog
// reads it: SQL Server's type name in lower case, the length (-1 for MAX, 0 when none), and the
// precision and scale of a decimal. A column without a declared type has no type name.
// SQLite cannot keep "VARCHAR(MAX)" as a declared type: (MAX) columns are declared without a
// length, so a varchar, nvarchar or varbinary without one is taken for (MAX).
void typePart(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto part = TypePart(reinterpret_cast<intptr_t>(sqlite3_user_data(context)));
    const QString declared = argumentText(argv[0]).trimmed();
    ColumnDefinition column;
    parseSqlType(declared, column);
    switch (part) {
    case TypePart::Name:
        if (column.type.isEmpty()) {
            sqlite3_result_null(context);
        } else if (declared.startsWith(QLatin1String("numeric"), Qt::CaseInsensitive)) {
            // parseSqlType() folds NUMERIC into decimal; SQL Server keeps them apart.
            resultText(context, QStringLiteral("numeric"));
        } else {
            resultText(context, column.type);
        }
        return;
    case TypePart::Length:
        if (column.length == 0 && !declared.contains(u'(') &&
            (column.type == QLatin1String("varchar") || column.type == QLatin1String("nvarchar") ||
             column.type == QLatin1String("varbinary"))) {
            sqlite3_result_int(context, -1);
        } else {
            sqlite3_result_int(context, column.length);
        }
        return;
    case TypePart::Precision:
        sqlite3_result_int(context, column.precision);
        return;
    case TypePart::Scale:
        sqlite3_result_int(context, column.scale);
        return;
    }
}

bool isNameByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isBlankByte(char c)
{
    return std::isspace(static_cast<unsigned char>(c));
}

// Whether `word` ends just before `end` in `text`, as a whole word, ignoring case.
bool wordBefore(std::string_view text, size_t end, std::string_view word)
{
    if (end < word.size())
        return false;
    const size_t start = end - word.size();
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[start + i])) != word[i])
            return false;
    }
    return start == 0 || !isNameByte(text[start - 1]);
}

// duv_cat_pk_name(sql, table): the name of a table's primary key, from its CREATE TABLE text:
// the name of "CONSTRAINT name PRIMARY KEY", or <table>_Clave1 for a primary key without a name
// (an INTEGER PRIMARY KEY); NULL for a table without a primary key. It reads the text's bytes
// (the name in "CONSTRAINT [name]" or "CONSTRAINT \"name\"" too): it runs for every table a
// query over sysobjects or sysindexes looks at.
void primaryKeyName(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const std::string_view sql(bytes ? bytes : "", size_t(sqlite3_value_bytes(argv[0])));
    for (size_t key = 0; (key = sql.find_first_of("yY", key)) != std::string_view::npos; ++key) {
        // "...PRIMARY KEY": KEY ends here, preceded by blanks and PRIMARY.
        if (key + 1 < sql.size() && isNameByte(sql[key + 1]))
            continue;
        if (!wordBefore(sql, key + 1, "KEY"))
            continue;
        size_t end = key + 1 - 3;
        const size_t blanks = end;
        while (end > 0 && isBlankByte(sql[end - 1]))
            --end;
        if (end == blanks || !wordBefore(sql, end, "PRIMARY"))
            continue;
        // Before PRIMARY: a constraint's name, then CONSTRAINT.
        end -= 7;
        while (end > 0 && isBlankByte(sql[end - 1]))
            --end;
        size_t nameEnd = end;
        if (nameEnd > 0 && (sql[nameEnd - 1] == '"' || sql[nameEnd - 1] == ']'))
            --nameEnd;
        size_t nameStart = nameEnd;
        while (nameStart > 0 && isNameByte(sql[nameStart - 1]))
            --nameStart;
        size_t before = nameStart;
        if (before > 0 && (sql[before - 1] == '"' || sql[before - 1] == '['))
            --before;
        while (before > 0 && isBlankByte(sql[before - 1]))
            --before;
        if (nameStart < nameEnd && before < nameStart && wordBefore(sql, before, "CONSTRAINT")) {
            sqlite3_result_text(context, sql.data() + nameStart, int(nameEnd - nameStart),
                                SQLITE_TRANSIENT);
            return;
        }
        resultText(context, argumentText(argv[1]) + QStringLiteral("_Clave1"));
        return;
    }
    sqlite3_result_null(context);
}

// duv_cat_catalog(file): the catalog a database file holds (<folder>/<CATALOG>.sqlite); NULL
// for an in-memory database (a connection to "master").
void catalogOfFile(sqlite3_context *context, int, sqlite3_value **argv)
{
    const QString file = argumentText(argv[0]);
    if (file.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, QFileInfo(file).completeBaseName());
}

// The process behind this connection, as sysprocesses tells it.
void sessionPart(sqlite3_context *context, int, sqlite3_value **)
{
    switch (SessionPart(reinterpret_cast<intptr_t>(sqlite3_user_data(context)))) {
    case SessionPart::Program:
        resultText(context, QCoreApplication::applicationName());
        return;
    case SessionPart::Host:
        resultText(context, QSysInfo::machineHostName());
        return;
    case SessionPart::Login:
        resultText(context, qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME")));
        return;
    case SessionPart::Process:
        resultText(context, QString::number(QCoreApplication::applicationPid()));
        return;
    }
}

struct FunctionSpec
{
    const char *name;
    int arguments;
    bool deterministic;
    void (*function)(sqlite3_context *, int, sqlite3_value **);
    intptr_t userData;
};

// The facts of SQL Server's types, one row per type (systypesValues(), as on PostgreSQL):
// systypes' own columns, then what syscolumns and INFORMATION_SCHEMA.COLUMNS derive from them.
// charsize is the bytes per declared unit of a sized type (varchar(n), nvarchar(n),
// varbinary(n), ...), NULL for the others; char_max .. dt_prec are the INFORMATION_SCHEMA
// values of the unsized types.
QByteArray views()
{
    return R"SQL(
CREATE TEMP TABLE IF NOT EXISTS duv_cat_types (
    name TEXT NOT NULL UNIQUE, xtype INTEGER PRIMARY KEY, length INT, xprec INT, xscale INT,
    prec INT, scale INT, variable INT, charsize INT, char_max INT, octet_max INT, num_prec INT,
    num_radix INT, num_scale INT, dt_prec INT, collated INT);
INSERT OR REPLACE INTO duv_cat_types VALUES
)SQL" + systypesValues() +
           R"SQL(;

-- The user tables of the connection's own catalog, with the name of their primary key (NULL
-- for a table without one). The tables of the contains indexes (duv_contiene_...) are the
-- layer's.
CREATE TEMP VIEW IF NOT EXISTS duv_cat_tables AS
SELECT m.rowid AS object_id, m.name, duv_cat_pk_name(m.sql, m.name) AS pk_name
FROM main.sqlite_master m
WHERE m.type = 'table' AND substr(m.name, 1, 7) <> 'sqlite_'
  AND lower(substr(m.name, 1, 13)) <> 'duv_contiene_';

-- Columns as declared. A primary key column is NOT NULL, as SQL Server makes it. Identity
-- columns are INTEGER PRIMARY KEY AUTOINCREMENT or have a trigger <table>_identity_<column>
-- (the trigger names are read once per statement: IN over a subquery that names no outer
-- column).
CREATE TEMP VIEW IF NOT EXISTS duv_cat_declared AS
SELECT d.object_id, d.table_name, d.colid, d.column_name, d.type_name, d.declared_length,
       d.declared_precision, d.declared_scale,
       CASE WHEN d.not_null OR d.is_identity THEN 0 ELSE 1 END AS nullable, d.is_identity,
       d.default_text
FROM (SELECT m.rowid AS object_id, m.name AS table_name, c.cid + 1 AS colid,
             c.name AS column_name, duv_cat_type(c.type) AS type_name,
             duv_cat_length(c.type) AS declared_length,
             duv_cat_precision(c.type) AS declared_precision,
             duv_cat_scale(c.type) AS declared_scale,
             c."notnull" OR c.pk > 0 AS not_null,
             CASE WHEN c.pk > 0 AND instr(upper(m.sql), 'AUTOINCREMENT') > 0 THEN 1
                  WHEN lower(m.name || '_identity_' || c.name)
                       IN (SELECT lower(g.name) FROM main.sqlite_master g
                           WHERE g.type = 'trigger') THEN 1
                  ELSE 0 END AS is_identity,
             c.dflt_value AS default_text
      FROM main.sqlite_master m, pragma_table_info(m.name, 'main') c
      WHERE m.type = 'table' AND substr(m.name, 1, 7) <> 'sqlite_'
        AND lower(substr(m.name, 1, 13)) <> 'duv_contiene_') d;

-- Columns with SQL Server's type codes, lengths, precisions and collation. SQL Server shows a
-- default in parentheses, a number in two: ('') and ((0)).
CREATE TEMP VIEW IF NOT EXISTS duv_cat_columns AS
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
       CASE WHEN c.default_text <> '' AND c.default_text NOT GLOB '*[^-+0-9.]*'
                THEN '((' || c.default_text || '))'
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
             d.declared_scale AS scale, d.nullable, d.is_identity, d.default_text
      FROM duv_cat_declared d) c
LEFT JOIN duv_cat_types ty ON ty.name = c.type_name;

-- Indexes: the primary key is 1, the others count from 2 in the order they were made.
-- pragma_index_list numbers a table's indexes from the newest (seq 0), so an index's place is
-- the count of those with its seq or a higher one. CREATE INDEX gives origin 'c', a UNIQUE
-- constraint 'u', the primary key 'pk'.
CREATE TEMP VIEW IF NOT EXISTS duv_cat_indexes AS
SELECT t.object_id, 1 AS indid, t.pk_name AS name, 1 AS is_unique, 1 AS is_primary,
       (SELECT count(*) FROM pragma_table_info(t.name, 'main') c WHERE c.pk > 0) AS keycnt
FROM duv_cat_tables t
WHERE t.pk_name IS NOT NULL
UNION ALL
SELECT t.object_id,
       1 + (SELECT count(*) FROM pragma_index_list(t.name, 'main') o
            WHERE o.origin <> 'pk' AND o.seq >= l.seq),
       l.name, l."unique", 0, (SELECT count(*) FROM pragma_index_info(l.name, 'main'))
FROM duv_cat_tables t, pragma_index_list(t.name, 'main') l
WHERE l.origin <> 'pk';

-- Index keys. A table's keys are gathered in a subquery and spread out again by json_each, so
-- that the view is a plain join: a query that joins it on id reads the keys of that one table,
-- not those of the whole catalog.
CREATE TEMP VIEW IF NOT EXISTS duv_cat_index_keys AS
SELECT t.object_id, k.value ->> 0 AS indid, k.value ->> 1 AS colid, k.value ->> 2 AS keyno,
       k.value ->> 3 AS is_descending
FROM duv_cat_tables t,
     json_each((SELECT json_group_array(json_array(x.indid, x.colid, x.keyno, x.is_descending))
                FROM (SELECT 1 AS indid, c.cid + 1 AS colid, c.pk AS keyno, 0 AS is_descending
                      FROM pragma_table_info(t.name, 'main') c
                      WHERE c.pk > 0
                      UNION ALL
                      SELECT 1 + (SELECT count(*) FROM pragma_index_list(t.name, 'main') o
                                  WHERE o.origin <> 'pk' AND o.seq >= l.seq),
                             i.cid + 1, i.seqno + 1, i."desc"
                      FROM pragma_index_list(t.name, 'main') l,
                           pragma_index_xinfo(l.name, 'main') i
                      WHERE l.origin <> 'pk' AND i.key = 1 AND i.cid >= 0) x)) k;

CREATE TEMP VIEW IF NOT EXISTS duv_cat_objects AS
SELECT t.object_id, t.name, 'U' AS xtype, 'USER_TABLE' AS type_desc, 0 AS parent_id
FROM duv_cat_tables t
UNION ALL
SELECT t.object_id + 1073741824, t.pk_name, 'PK', 'PRIMARY_KEY_CONSTRAINT', t.object_id
FROM duv_cat_tables t
WHERE t.pk_name IS NOT NULL;

-- The catalogs of this connection: its own and those attached to reach other catalogs.
CREATE TEMP VIEW IF NOT EXISTS duv_cat_databases AS
SELECT duv_cat_catalog(d.file) AS name, CASE WHEN d.seq = 0 THEN 5 ELSE d.seq + 4 END AS dbid,
       d.seq = 0 AS is_current, d.file
FROM pragma_database_list d
WHERE d.name <> 'temp' AND d.file <> '';

CREATE TEMP VIEW IF NOT EXISTS sysobjects AS
SELECT o.name COLLATE CI_AI AS name, o.object_id AS id,
       substr(o.xtype || ' ', 1, 2) COLLATE CI_AI AS xtype, 1 AS uid, 0 AS info, 0 AS status,
       o.parent_id AS parent_obj, NULL AS crdate, NULL AS refdate,
       substr(o.xtype || ' ', 1, 2) COLLATE CI_AI AS type,
       CASE WHEN o.xtype = 'U' THEN 1 ELSE 0 END AS userstat, 0 AS sysstat, 0 AS category
FROM duv_cat_objects o;

CREATE TEMP VIEW IF NOT EXISTS sys_objects AS
SELECT o.name COLLATE CI_AI AS name, o.object_id, NULL AS principal_id, 1 AS schema_id,
       o.parent_id AS parent_object_id, substr(o.xtype || ' ', 1, 2) COLLATE CI_AI AS type,
       o.type_desc COLLATE CI_AI AS type_desc, NULL AS create_date, NULL AS modify_date,
       0 AS is_ms_shipped, 0 AS is_published, 0 AS is_schema_published
FROM duv_cat_objects o;

CREATE TEMP VIEW IF NOT EXISTS sys_tables AS
SELECT * FROM sys_objects WHERE type = 'U';

CREATE TEMP VIEW IF NOT EXISTS syscolumns AS
SELECT c.column_name COLLATE CI_AI AS name, c.object_id AS id, c.xtype, 0 AS typestat,
       c.xtype AS xusertype, c.length, c.xprec, c.xscale, c.colid, 0 AS xoffset, 0 AS bitpos,
       0 AS reserved, c.is_identity AS colstat, 0 AS cdefault, 0 AS domain, 0 AS number,
       c.colid AS colorder, c.nullable * 8 + c.is_identity * 128 AS status, 0 AS iscomputed,
       0 AS isoutparam, c.nullable AS isnullable, c.prec, c.scale,
       c.collation COLLATE CI_AI AS collation
FROM duv_cat_columns c;

CREATE TEMP VIEW IF NOT EXISTS systypes AS
SELECT t.name COLLATE CI_AI AS name, t.xtype, 0 AS status, t.xtype AS xusertype, t.length,
       t.xprec, t.xscale, 0 AS tdefault, 0 AS domain, 4 AS uid, 0 AS reserved, t.variable,
       1 AS allownulls, t.prec, t.scale,
       (CASE WHEN t.collated = 1 THEN 'SQL_Latin1_General_CP1_CI_AI' END) COLLATE CI_AI
           AS collation
FROM duv_cat_types t;

-- A table without a primary key is a heap: indid 0, without a name.
CREATE TEMP VIEW IF NOT EXISTS sysindexes AS
SELECT i.object_id AS id, i.indid, i.name COLLATE CI_AI AS name, i.keycnt,
       CASE WHEN i.is_primary THEN 2066 WHEN i.is_unique THEN 2 ELSE 0 END AS status,
       1 AS groupid, 0 AS origfillfactor
FROM duv_cat_indexes i
UNION ALL
SELECT t.object_id, 0, NULL, 0, 0, 1, 0
FROM duv_cat_tables t
WHERE t.pk_name IS NULL;

CREATE TEMP VIEW IF NOT EXISTS sysindexkeys AS
SELECT k.object_id AS id, k.indid, k.colid, k.keyno
FROM duv_cat_index_keys k;

CREATE TEMP VIEW IF NOT EXISTS information_schema_columns AS
SELECT (SELECT d.name FROM duv_cat_databases d WHERE d.is_current) COLLATE CI_AI
           AS table_catalog,
       'dbo' COLLATE CI_AI AS table_schema, c.table_name COLLATE CI_AI AS table_name,
       c.column_name COLLATE CI_AI AS column_name, c.colid AS ordinal_position,
       c.column_default COLLATE CI_AI AS column_default,
       (CASE WHEN c.nullable = 1 THEN 'YES' ELSE 'NO' END) COLLATE CI_AI AS is_nullable,
       c.type_name COLLATE CI_AI AS data_type, c.char_max AS character_maximum_length,
       c.octet_max AS character_octet_length, c.num_prec AS numeric_precision,
       c.num_radix AS numeric_precision_radix, c.num_scale AS numeric_scale,
       c.dt_prec AS datetime_precision, c.charset COLLATE CI_AI AS character_set_name,
       c.collation COLLATE CI_AI AS collation_name
FROM duv_cat_columns c;

CREATE TEMP VIEW IF NOT EXISTS information_schema_tables AS
SELECT (SELECT d.name FROM duv_cat_databases d WHERE d.is_current) COLLATE CI_AI
           AS table_catalog,
       'dbo' COLLATE CI_AI AS table_schema, t.name COLLATE CI_AI AS table_name,
       'BASE TABLE' COLLATE CI_AI AS table_type
FROM duv_cat_tables t;

CREATE TEMP VIEW IF NOT EXISTS sysdatabases AS
SELECT d.name COLLATE CI_AI AS name, d.dbid, NULL AS sid, 0 AS mode, 0 AS status,
       NULL AS crdate, 90 AS cmptlevel, d.file COLLATE CI_AI AS filename
FROM duv_cat_databases d;

-- This connection alone: SQLite has no server to ask about the others.
CREATE TEMP VIEW IF NOT EXISTS sysprocesses AS
SELECT spid() AS spid, 0 AS kpid, 0 AS blocked,
       coalesce((SELECT d.dbid FROM duv_cat_databases d WHERE d.is_current), 1) AS dbid,
       1 AS uid, NULL AS login_time, NULL AS last_batch, 0 AS open_tran,
       'runnable' COLLATE CI_AI AS status, duv_cat_host() COLLATE CI_AI AS hostname,
       duv_cat_program() COLLATE CI_AI AS program_name,
       duv_cat_process() COLLATE CI_AI AS hostprocess,
       duv_cat_login() COLLATE CI_AI AS loginame,
       duv_cat_login() COLLATE CI_AI AS nt_username;
)SQL";
}

SqlError installError(sqlite3 *db)
{
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    return SqlError(SqlError::Kind::Other,
                    QStringLiteral("No se pudieron crear las vistas del catálogo en la base de "
                                   "datos SQLite: %1")
                        .arg(detail),
                    detail);
}

} // namespace catalog_views_sqlite

void installSqliteCatalogViews(sqlite3 *db)
{
    using catalog_views_sqlite::FunctionSpec;
    using catalog_views_sqlite::SessionPart;
    using catalog_views_sqlite::TypePart;
    const FunctionSpec functions[] = {
        {"duv_cat_type", 1, true, catalog_views_sqlite::typePart, intptr_t(TypePart::Name)},
        {"duv_cat_length", 1, true, catalog_views_sqlite::typePart, intptr_t(TypePart::Length)},
        {"duv_cat_precision", 1, true, catalog_views_sqlite::typePart,
         intptr_t(TypePart::Precision)},
        {"duv_cat_scale", 1, true, catalog_views_sqlite::typePart, intptr_t(TypePart::Scale)},
        {"duv_cat_pk_name", 2, true, catalog_views_sqlite::primaryKeyName, 0},
        {"duv_cat_catalog", 1, true, catalog_views_sqlite::catalogOfFile, 0},
        {"duv_cat_program", 0, false, catalog_views_sqlite::sessionPart,
         intptr_t(SessionPart::Program)},
        {"duv_cat_host", 0, false, catalog_views_sqlite::sessionPart, intptr_t(SessionPart::Host)},
        {"duv_cat_login", 0, false, catalog_views_sqlite::sessionPart,
         intptr_t(SessionPart::Login)},
        {"duv_cat_process", 0, false, catalog_views_sqlite::sessionPart,
         intptr_t(SessionPart::Process)},
    };
    for (const FunctionSpec &spec : functions) {
        // No side effects: the views may call them.
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (spec.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, spec.name, spec.arguments, flags,
                                       reinterpret_cast<void *>(spec.userData), spec.function,
                                       nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw catalog_views_sqlite::installError(db);
        }
    }
    // One transaction: the temporary schema is written once.
    if (sqlite3_exec(db, "SAVEPOINT duv_cat_views", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw catalog_views_sqlite::installError(db);
    static const QByteArray views = catalog_views_sqlite::views();
    if (sqlite3_exec(db, views.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const SqlError error = catalog_views_sqlite::installError(db);
        sqlite3_exec(db, "ROLLBACK TO duv_cat_views; RELEASE duv_cat_views", nullptr, nullptr,
                     nullptr);
        throw error;
    }
    if (sqlite3_exec(db, "RELEASE duv_cat_views", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw catalog_views_sqlite::installError(db);
}

} // namespace plat::sql
