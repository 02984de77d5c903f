#pragma once

#include "sql/connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace plat::sql {
inline void PrintTo(Engine engine, std::ostream *os)
{
    *os << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}
} // namespace plat::sql

namespace testsupport {

// A test that runs once per engine: SQLite in a temporary folder, and PostgreSQL when the test
// server is named (DUVUROV_TEST_PG). Each test gets catalogs of its own, dropped at the end, so
// tests may run in parallel against one server.
class SqlTest : public ::testing::TestWithParam<plat::sql::Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    plat::sql::Engine engine() const { return GetParam(); }
    bool isPostgres() const { return engine() == plat::sql::Engine::PostgreSQL; }
    // Settings of a connection to one of this test's catalogs (or "master").
    plat::sql::ConnectionSettings settings(const QString &catalog) const;
    // A new catalog for this test, created and remembered for dropping; returns its name.
    QString newCatalog(const QString &suffix);
    std::unique_ptr<plat::sql::Connection> connect(const QString &catalog) const;
    // Runs statements on the test catalog through the engine's own interface, past the SQL layer,
    // for what the layer does not write (triggers, views, dropped columns). In the PostgreSQL
    // text $S stands for the catalog's schema, quoted. A failure fails the test.
    void runNative(const QByteArray &sqliteText, const QByteArray &postgresText);
    // The first column of the first row of a query run in the same way; empty without a row.
    QString queryNative(const QByteArray &sqliteText, const QByteArray &postgresText);

    QString catalogName; // the catalog `db` is open on
    std::unique_ptr<plat::sql::Connection> db;

private:
    QTemporaryDir m_folder;
    QStringList m_catalogs;
};

std::string engineName(const ::testing::TestParamInfo<plat::sql::Engine> &info);

} // namespace testsupport

#define INSTANTIATE_FOR_ENGINES(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite,                                                                            \
        ::testing::Values(plat::sql::Engine::SQLite, plat::sql::Engine::PostgreSQL),               \
        testsupport::engineName)

// A suite about what only PostgreSQL does (its server-side state, its catalog): instantiated for
// that engine alone, so that SQLite runs show no skipped copy of it.
#define INSTANTIATE_FOR_POSTGRES(Suite)                                                            \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(plat::sql::Engine::PostgreSQL),     \
                             testsupport::engineName)
