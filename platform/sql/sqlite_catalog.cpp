#include "sqlite_catalog.h"

#include "sql_error.h"
#include "values.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace plat::sql {

namespace sqlite_catalog {

// Runs a query whose parameters are texts and returns its rows as texts (NULL as empty).
std::vector<QStringList> catalogRows(sqlite3 *db, const char *sql, const QStringList &params = {})
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        // A failed prepare leaves stmt null, so there is nothing to finalize before throwing.
        throw SqlError(SqlError::Kind::Other, text, text);
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray utf8 = params.at(i).toUtf8();
        // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the bytes,
        // which is needed because utf8 is destroyed at the end of each pass, before the first
        // step.
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    std::vector<QStringList> rows;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The text SQLite returns lasts only until the next step or finalize, so each value is
        // copied into a QString at once.
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The user tables: not SQLite's own, nor those of the contains indexes (an FTS5 table and the
// tables it keeps its data in, "duv_contiene_..."), which belong to the layer.
class SqliteCatalog final : public Catalog
{
public:
    explicit SqliteCatalog(sqlite3 *db)
        : m_db(db)
    {}

    QStringList tables() override
    {
        QStringList names;
        // The prefixes are compared with substr rather than LIKE, where "_" would match any
        // character. The lengths 7 and 13 are those of the two prefixes and must change with them.
        for (const QStringList &row :
             catalogRows(m_db, "SELECT name FROM main.sqlite_master WHERE type = 'table' "
                               "AND substr(name, 1, 7) <> 'sqlite_' AND "
                               "lower(substr(name, 1, 13)) <> 'duv_contiene_'")) {
            names.append(row.at(0));
        }
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return names;
    }

    bool tableExists(const QString &table) override { return !declaredName(table).isEmpty(); }

    std::optional<TableDefinition> table(const QString &table) override
    {
        // The name matches without regard to ASCII case. From here on def.name, the declared
        // spelling, is used instead of the caller's.
        const auto master =
            catalogRows(m_db,
                        "SELECT name, sql FROM main.sqlite_master WHERE type = 'table' "
                        "AND lower(name) = lower(?1) AND "
                        "lower(substr(name, 1, 13)) <> 'duv_contiene_'",
                        {table});
        if (master.empty())
            return std::nullopt;
        TableDefinition def;
        def.name = master.front().at(0);
        const QString createSql = master.front().at(1);

        // cid, name, type, notnull, dflt_value, pk
        const auto columns = catalogRows(m_db,
                                         "SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                         "FROM pragma_table_info(?1) ORDER BY cid",
                                         {def.name});
        QStringList identityColumns;
        for (const QStringList &row :
             catalogRows(m_db,
                         "SELECT name FROM main.sqlite_master WHERE type = 'trigger' "
                         "AND lower(tbl_name) = lower(?1)",
                         {def.name})) {
            // An identity column can be marked by a trigger named after it: for table MARCAJE,
            // "MARCAJE_identity_Numero" yields "Numero".
            const QString prefix = def.name + QStringLiteral("_identity_");
            if (row.at(0).startsWith(prefix, Qt::CaseInsensitive))
                identityColumns.append(row.at(0).mid(prefix.size()));
        }
        // SQLite accepts AUTOINCREMENT only on a single INTEGER PRIMARY KEY column, so together
        // with pk > 0 it singles out the identity column.
        const bool autoincrement =
            createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        std::vector<std::pair<int, QString>> pkColumns;
        for (const QStringList &row : columns) {
            ColumnDefinition c;
            c.name = row.at(1);
            parseSqlType(row.at(2), c);
            c.nullable = row.at(3) != QLatin1String("1");
            // A column without a default gives NULL, which arrives here as empty text; DEFAULT ''
            // arrives as two quote characters, so the two stay distinct.
            c.defaultText = row.at(4);
            // pk is 0 outside the primary key, otherwise the column's position in it, counted from
            // 1.
            const int pk = row.at(5).toInt();
            if (pk > 0)
                pkColumns.emplace_back(pk, c.name);
            c.identity =
                identityColumns.contains(c.name, Qt::CaseInsensitive) || (autoincrement && pk > 0);
            def.columns.push_back(c);
        }

        static const QRegularExpression pkName(
            QStringLiteral("CONSTRAINT\\s+[\"\\[]?(\\w+)[\"\\]]?\\s+PRIMARY\\s+KEY"),
            QRegularExpression::CaseInsensitiveOption);
        if (!pkColumns.empty()) {
            // Columns come in table order, which may differ from key order. Sorting the pairs by
            // position turns (2, "A"), (1, "B") into B, A.
            std::sort(pkColumns.begin(), pkColumns.end());
            IndexDefinition pk;
            pk.name = pkName.match(createSql).captured(1);
            if (pk.name.isEmpty())
                pk.name = def.name + QStringLiteral("_Clave1");
            for (const auto &entry : pkColumns) {
                pk.columns.append(entry.second);
                pk.descending.append(false);
            }
            pk.unique = pk.primaryKey = true;
            def.indexes.push_back(pk);
        }
        // Secondary indexes in the order they were created.
        for (const QStringList &row :
             catalogRows(m_db,
                         "SELECT m.name, il.\"unique\", il.origin FROM main.sqlite_master m "
                         "JOIN pragma_index_list(?1) il ON il.name = m.name "
                         "WHERE m.type = 'index' ORDER BY m.rowid",
                         {def.name})) {
            // The primary key was already added from the column list, which also covers an INTEGER
            // PRIMARY KEY, for which SQLite creates no index. Skipping its index here avoids a
            // duplicate.
            if (row.at(2) == QLatin1String("pk"))
                continue;
            IndexDefinition index;
            index.name = row.at(0);
            index.unique = row.at(1) == QLatin1String("1");
            for (const QStringList &key :
                 catalogRows(m_db,
                             "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 "
                             "ORDER BY seqno",
                             {index.name})) {
                index.columns.append(key.at(0));
                index.descending.append(key.at(1) == QLatin1String("1"));
            }
            def.indexes.push_back(index);
        }
        return def;
    }

private:
    // Returns the table's name as declared, or an empty string when there is no match, which is
    // what tableExists tests.
    QString declaredName(const QString &table)
    {
        const auto rows = catalogRows(m_db,
                                      "SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                      "AND lower(name) = lower(?1) AND "
                                      "lower(substr(name, 1, 13)) <> 'duv_contiene_'",
                                      {table});
        return rows.empty() ? QString() : rows.front().at(0);
    }

    sqlite3 *m_db;
};

} // namespace sqlite_catalog

std::unique_ptr<Catalog> makeSqliteCatalog(sqlite3 *db)
{
    return std::make_unique<sqlite_catalog::SqliteCatalog>(db);
}

} // namespace plat::sql
