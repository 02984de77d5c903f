#include "sql_fixture.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace testsupport {

std::string engineName(const ::testing::TestParamInfo<plat::sql::Engine> &info)
{
    return info.param == plat::sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void SqlTest::SetUp()
{
    if (isPostgres())
        REQUIRE_POSTGRES();
    ASSERT_TRUE(m_folder.isValid());
    catalogName = newCatalog(QStringLiteral("EMP"));
    db = connect(catalogName);
    db->open();
}

void SqlTest::TearDown()
{
    db.reset();
    if (m_catalogs.isEmpty())
        return;
    try {
        plat::sql::Connection master(settings(QStringLiteral("master")));
        for (const QString &catalog : std::as_const(m_catalogs)) {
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

QString SqlTest::newCatalog(const QString &suffix)
{
    // Unique across the test processes that share one server.
    const QString name = QStringLiteral("T%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->bounded(1000000))
                             .arg(suffix);
    plat::sql::Connection master(settings(QStringLiteral("master")));
    master.createCatalog(name);
    m_catalogs.append(name);
    return name;
}

std::unique_ptr<plat::sql::Connection> SqlTest::connect(const QString &catalog) const
{
    return std::make_unique<plat::sql::Connection>(settings(catalog));
}

} // namespace testsupport
