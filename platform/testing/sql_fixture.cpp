/*
 * Gives each test catalogs of its own on the engine it runs for and removes them afterwards.
 * SetUp() creates the main catalog and opens db on it, while newCatalog() works through a
 * connection to "master" and records the names that TearDown() later drops. runNative() and
 * queryNative() do not use db: nativo() opens a separate connection with libpq or sqlite3, runs
 * one text and closes it again.
 */
#include "sql_fixture.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

std::string engineName(const ::testing::TestParamInfo<plat::sql::Engine> &info)
{
    return info.param == plat::sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void SqlTest::SetUp()
{
    // Without a named server the macro returns from SetUp(), leaving db null and m_catalogs empty;
    // TearDown() still runs and accepts both.
    if (isPostgres())
        REQUIRE_POSTGRES();
    ASSERT_TRUE(m_folder.isValid());
    catalogName = newCatalog(QStringLiteral("EMP"));
    db = connect(catalogName);
    db->open();
}

void SqlTest::TearDown()
{
    // Closed first, so that the fixture's own connection is not open on a catalog being dropped.
    db.reset();
    if (m_catalogs.isEmpty())
        return;
    try {
        plat::sql::Connection master(settings(QStringLiteral("master")));
        for (const QString &catalog : std::as_const(m_catalogs)) {
            // A test may already have dropped one of its catalogs itself.
            if (master.catalogExists(catalog))
                master.dropCatalog(catalog);
        }
    } catch (const std::exception &e) {
        ADD_FAILURE() << "no se han podido borrar los catálogos de la prueba: " << e.what();
    }
}

plat::sql::ConnectionSettings SqlTest::settings(const QString &catalog) const
{
    plat::sql::ConnectionSettings s;
    s.engine = engine();
    s.folder = m_folder.path();
    s.server = postgresConnInfo();
    s.catalog = catalog;
    s.busyTimeoutMs = 60000;
    return s;
}

// Process 4321, random number 57 and suffix EMP give T4321_57_EMP.
QString SqlTest::newCatalog(const QString &suffix)
{
    // Unique across the test processes that share one server.
    const QString name = QStringLiteral("T%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->bounded(1000000))
                             .arg(suffix);
    plat::sql::Connection master(settings(QStringLiteral("master")));
    master.createCatalog(name);
    // Recorded only once createCatalog() has returned, so a catalog whose creation threw is not in
    // the list to drop.
    m_catalogs.append(name);
    return name;
}

std::unique_ptr<plat::sql::Connection> SqlTest::connect(const QString &catalog) const
{
    return std::make_unique<plat::sql::Connection>(settings(catalog));
}

namespace {

// Runs Text on the test catalog past the SQL layer; Row gets the first column of the first row.
bool nativo(const plat::sql::ConnectionSettings &Ajustes, bool Postgres, const QString &Catalogo,
            QByteArray Text, QString *Row, QString &Error)
{
    if (Postgres) {
        // For catalog T4321_57_EMP, $S becomes "t4321_57_emp", double quotes included.
        Text.replace("$S", "\"" + Catalogo.toLower().toUtf8() + "\"");
        PGconn *pg = PQconnectdb(postgresConnInfo().toUtf8().constData());
        // After a failed connection PQexec() returns null, which PQresultStatus() reports as a
        // fatal error, so that case needs no check of its own.
        PGresult *r = PQexec(pg, Text.constData());
        const ExecStatusType estado = PQresultStatus(r);
        const bool correcto = estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK;
        // Copied now because the text belongs to the connection that PQfinish() frees.
        Error = QString::fromUtf8(PQerrorMessage(pg));
        if (correcto && Row && estado == PGRES_TUPLES_OK && PQntuples(r) > 0)
            *Row = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        PQfinish(pg);
        return correcto;
    }
    const QByteArray archivo =
        (Ajustes.folder + u'/' + Catalogo + QStringLiteral(".sqlite")).toUtf8();
    sqlite3 *lite = nullptr;
    if (sqlite3_open(archivo.constData(), &lite) != SQLITE_OK) {
        Error = QString::fromUtf8(sqlite3_errmsg(lite));
        // sqlite3_open() normally hands back a handle even when it fails, and that handle must be
        // closed too.
        sqlite3_close(lite);
        return false;
    }
    // The indexes name the SQL layer's collation: a byte order serves for a change of the schema.
    sqlite3_create_collation(lite, "CI_AI", SQLITE_UTF8, nullptr,
                             [](void *, int n1, const void *a, int n2, const void *b) {
                                 // The common prefix decides, then the length: "ab" against "abc"
                                 // compares two equal bytes and gives 2 - 3 = -1, so the shorter
                                 // sorts first.
                                 const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                 return c != 0 ? c : n1 - n2;
                             });
    char *error = nullptr;
    const auto fila = [](void *destino, int, char **valores, char **) {
        auto *texto = static_cast<QString *>(destino);
        // Called once per row: a null string means no row has been stored yet, so later rows do
        // not replace the first. runNative() passes no destination at all.
        if (texto && texto->isNull())
            *texto = QString::fromUtf8(valores[0] ? valores[0] : "");
        return 0;
    };
    const int rc = sqlite3_exec(lite, Text.constData(), fila, Row, &error);
    Error = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(lite);
    return rc == SQLITE_OK;
}

} // namespace

void SqlTest::runNative(const QByteArray &sqliteText, const QByteArray &postgresText)
{
    QString error;
    if (!nativo(settings(catalogName), isPostgres(), catalogName,
                isPostgres() ? postgresText : sqliteText, nullptr, error)) {
        ADD_FAILURE() << error.toStdString();
    }
}

QString SqlTest::queryNative(const QByteArray &sqliteText, const QByteArray &postgresText)
{
    QString error;
    QString fila;
    if (!nativo(settings(catalogName), isPostgres(), catalogName,
                isPostgres() ? postgresText : sqliteText, &fila, error)) {
        ADD_FAILURE() << error.toStdString();
    }
    return fila;
}

} // namespace testsupport
