/*
 * Reads tables, columns and indexes of a PostgreSQL connection's current schema out of pg_catalog
 * and describes them in SQL Server terms. Each lookup goes through postgresRows, which hands every
 * row back as texts, so the callers convert flags and numbers themselves. Names and types come
 * first from the object comments the layer stores; where a column has no readable comment,
 * typeToSqlServer derives the type from PostgreSQL's own. Nothing is cached: every call queries
 * the server again over the one borrowed connection, so a result shows the schema as it was at
 * that call.
 */
#include "postgres_catalog.h"

#include "sql_error.h"
#include "sqlserver_types.h"
#include "values.h"

#include <libpq-fe.h>

#include <algorithm>
#include <map>

namespace plat::sql {

std::vector<QStringList> postgresRows(PGconn *conn, const char *sql, const QStringList &params)
{
    // Owns the UTF-8 bytes that values points into, so it must live until PQexecParams has
    // returned.
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    for (const QString &p : params)
        storage.push_back(p.toUtf8());
    for (const QByteArray &b : storage)
        values.push_back(b.constData());
    // No types are given, so the server infers them, hence casts such as $1::oid in the queries.
    // Null lengths and formats mean zero-terminated text. A null QString goes as an empty text,
    // not as SQL NULL.
    PGresult *res =
        PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The failure is built before PQclear because it reads its message and SQLSTATE from res.
        SqlError failure = postgresFailure(res, conn);
        PQclear(res);
        throw failure;
    }
    std::vector<QStringList> rows;
    const int n = PQntuples(res), columns = PQnfields(res);
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        QStringList row;
        // libpq gives an empty string for NULL, so the two look alike here; the catalog queries
        // coalesce to '' and treat empty as absent.
        for (int c = 0; c < columns; ++c)
            row.append(QString::fromUtf8(PQgetvalue(res, r, c)));
        rows.push_back(row);
    }
    PQclear(res);
    return rows;
}

QString postgresColumnComment(const ColumnDefinition &c)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(c.name, c.type)
        .arg(c.length)
        .arg(c.precision)
        .arg(c.scale);
}

// Leaves c untouched when it returns false, so callers can then fill it from the server's own
// data. A comment written by someone else, or a name holding '|', does not give exactly five parts
// and is refused. A size that is not a number becomes 0.
bool parsePostgresColumnComment(const QString &comment, ColumnDefinition &c)
{
    const QStringList parts = comment.split(u'|');
    if (parts.size() != 5 || parts.at(0).isEmpty())
        return false;
    c.name = parts.at(0);
    c.type = parts.at(1);
    c.length = parts.at(2).toInt();
    c.precision = parts.at(3).toInt();
    c.scale = parts.at(4).toInt();
    return true;
}

namespace postgres_catalog {

// SQL Server's view of a PostgreSQL type, for columns made without the layer's comment:
// typeName is pg_type's name ("int4"), formatted the type with its size as format_type writes
// it ("numeric(10,2)").
void typeToSqlServer(const QString &typeName, const QString &formatted, ColumnDefinition &c)
{
    const QByteArray name = typeName.toLatin1();
    // The view points into name, which therefore has to stay alive during the lookup.
    const SqlServerType *type = sqlServerTypeOfPostgres(std::string_view(name.data(), name.size()));
    // A type with no SQL Server counterpart keeps its PostgreSQL name.
    c.type = type ? QLatin1String(type->name.data(), qsizetype(type->name.size())) : typeName;
    // Parsed into a temporary so that only the sizes are taken and the name and type already in c
    // survive.
    ColumnDefinition parsed;
    parseSqlType(formatted, parsed);
    c.length = parsed.length;
    c.precision = parsed.precision;
    c.scale = parsed.scale;
    if (type && type->family == TypeFamily::Decimal) {
        // "numeric(10,2)" is cut to "10,2)", then "10,2", giving precision 10 and scale 2. A bare
        // "numeric" has no parenthesis, so both become 0.
        const QStringList args = formatted.section(u'(', 1).remove(u')').split(u',');
        c.precision = args.value(0).trimmed().toInt();
        c.scale = args.value(1).trimmed().toInt();
        c.length = 0;
    }
}

class PostgresCatalog final : public Catalog
{
public:
    explicit PostgresCatalog(PGconn *conn)
        : m_conn(conn)
    {}

    QStringList tables() override
    {
        QStringList names;
        for (const QStringList &row : postgresRows(
                 m_conn, "SELECT c.relname, coalesce(obj_description(c.oid, 'pg_class'), '') "
                         "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')")) {
            names.append(row.at(1).isEmpty() ? row.at(0) : row.at(1));
        }
        // Sorted here rather than in SQL, so the order does not depend on the database's
        // collation.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return names;
    }

    bool tableExists(const QString &table) override { return !tableOid(table).isEmpty(); }

    // The argument is lowered before it is compared with relname, so "CLIENTES" finds clientes.
    // The later queries use the oid found here, not the name.
    std::optional<TableDefinition> table(const QString &table) override
    {
        const auto found = postgresRows(
            m_conn,
            "SELECT c.oid, c.relname, coalesce(obj_description(c.oid, 'pg_class'), '') "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
            "AND c.relname = lower($1)",
            {table});
        if (found.empty())
            return std::nullopt;
        const QString oid = found.front().at(0);
        TableDefinition def;
        def.name = found.front().at(2).isEmpty() ? found.front().at(1) : found.front().at(2);

        // Index keys refer to attribute numbers, which keep their gaps when a column is dropped:
        // after dropping the second of three, the last is still 3 but sits at position 1 in
        // def.columns.
        std::map<int, QString> declaredByAttnum;
        for (const QStringList &row :
             postgresRows(m_conn,
                          "SELECT a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
                          "a.attnotnull, a.attidentity <> '', coalesce(col_description(a.attrelid, "
                          "a.attnum), ''), coalesce(pg_get_expr(d.adbin, d.adrelid), ''), "
                          "t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                          "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid "
                          "AND d.adnum = a.attnum WHERE a.attrelid = $1::oid AND a.attnum > 0 "
                          "AND NOT a.attisdropped ORDER BY a.attnum",
                          {oid})) {
            ColumnDefinition c;
            if (!parsePostgresColumnComment(row.at(5), c)) {
                c.name = row.at(1);
                typeToSqlServer(row.at(7), row.at(2), c);
            }
            // Nullability, identity and default come from the server even when the comment was
            // read, since the comment does not hold them. Booleans arrive as "t" or "f".
            c.nullable = row.at(3) != QLatin1String("t");
            c.identity = row.at(4) == QLatin1String("t");
            c.defaultText = row.at(6);
            declaredByAttnum[row.at(0).toInt()] = c.name;
            def.columns.push_back(c);
        }

        // Indexes: the primary key first, then by creation (oid) order.
        for (const QStringList &row :
             postgresRows(m_conn,
                          "SELECT i.indexrelid, ic.relname, coalesce(obj_description(i.indexrelid, "
                          "'pg_class'), ''), i.indisunique, i.indisprimary, "
                          "array_to_string(i.indkey, ' '), array_to_string(i.indoption, ' ') "
                          "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid "
                          "WHERE i.indrelid = $1::oid ORDER BY i.indisprimary DESC, i.indexrelid",
                          {oid})) {
            IndexDefinition index;
            index.name = row.at(2).isEmpty() ? row.at(1) : row.at(2);
            index.unique = row.at(3) == QLatin1String("t");
            index.primaryKey = row.at(4) == QLatin1String("t");
            const QStringList keys = row.at(5).split(u' ', Qt::SkipEmptyParts);
            const QStringList options = row.at(6).split(u' ', Qt::SkipEmptyParts);
            for (int k = 0; k < keys.size(); ++k) {
                // An expression key has attribute number 0, which is not in the map, so operator[]
                // yields an empty name and columns stays aligned with descending.
                index.columns.append(declaredByAttnum[keys.at(k).toInt()]);
                // Bit 0 marks a descending key and bit 1 NULLS FIRST: 3 is descending, 2 is
                // ascending. value(k) gives an empty text, hence ascending, where there are fewer
                // options than keys.
                index.descending.append((options.value(k).toInt() & 1) != 0);
            }
            def.indexes.push_back(index);
        }
        return def;
    }

    // Covers all tables with one query instead of calling table() for each.
    std::vector<CatalogColumn> columns() override
    {
        std::vector<CatalogColumn> out;
        for (const QStringList &row : postgresRows(
                 m_conn,
                 "SELECT c.relname, coalesce(obj_description(c.oid, 'pg_class'), ''), a.attname, "
                 "format_type(a.atttypid, a.atttypmod), coalesce(col_description(c.oid, "
                 "a.attnum), ''), t.typname FROM pg_class c "
                 "JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid "
                 "WHERE n.nspname = current_schema() "
                 "AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
                 "ORDER BY c.oid, a.attnum")) {
            ColumnDefinition c;
            if (!parsePostgresColumnComment(row.at(4), c)) {
                c.name = row.at(2);
                typeToSqlServer(row.at(5), row.at(3), c);
            }
            out.push_back({row.at(1).isEmpty() ? row.at(0) : row.at(1), c.name, c.type});
        }
        // Tables in the order of tables(): by name without regard to case.
        std::stable_sort(out.begin(), out.end(),
                         [](const CatalogColumn &a, const CatalogColumn &b) {
                             // Columns of one table compare equal, and the stable sort then keeps
                             // them in the query's attnum order.
                             return a.table.compare(b.table, Qt::CaseInsensitive) < 0;
                         });
        return out;
    }

private:
    // Gives the oid as text, or an empty string when the table does not exist, which is what
    // tableExists tests.
    QString tableOid(const QString &table)
    {
        const auto rows = postgresRows(
            m_conn,
            "SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
            "AND c.relname = lower($1)",
            {table});
        return rows.empty() ? QString() : rows.front().at(0);
    }

    // Borrowed, never closed here: the connection must outlive the catalog, so
    // PostgresConnection::close() resets the catalog before PQfinish.
    PGconn *m_conn;
};

} // namespace postgres_catalog

std::unique_ptr<Catalog> makePostgresCatalog(PGconn *conn)
{
    return std::make_unique<postgres_catalog::PostgresCatalog>(conn);
}

} // namespace plat::sql
