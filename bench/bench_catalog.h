#pragma once

// What the database benchmarks share: a fresh catalog of their own on either engine, dropped
// when they are done, and the services form's database pointed at it.

#include "sql/connection.h"

#include <QCoreApplication>
#include <QString>

namespace bench {

// The PostgreSQL server the benchmarks run on (empty: SQLite only).
inline QString servidorPg()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

// A catalog named `prefix` and the process id, created empty in `folder` (SQLite) or on the
// benchmark server (PostgreSQL), replacing one a crashed run left behind. Dropped on
// destruction; a catalog that cannot be dropped stays on the throwaway server.
class CatalogoPrueba
{
public:
    CatalogoPrueba(plat::sql::Engine engine, const QString &folder, const QString &prefix)
        : name_(prefix + QString::number(QCoreApplication::applicationPid()))
    {
        settings_.engine = engine;
        settings_.folder = folder;
        settings_.server = servidorPg();
        settings_.catalog = QStringLiteral("master");
        plat::sql::Connection master(settings_);
        if (master.catalogExists(name_))
            master.dropCatalog(name_);
        master.createCatalog(name_);
        settings_.catalog = name_;
    }
    ~CatalogoPrueba()
    {
        plat::sql::ConnectionSettings s = settings_;
        s.catalog = QStringLiteral("master");
        try {
            plat::sql::Connection master(s);
            master.dropCatalog(name_);
        } catch (const std::exception &) {
        }
    }
    CatalogoPrueba(const CatalogoPrueba &) = delete;
    CatalogoPrueba &operator=(const CatalogoPrueba &) = delete;

    const QString &name() const { return name_; }
    // The settings of a connection to the catalog.
    const plat::sql::ConnectionSettings &settings() const { return settings_; }

private:
    QString name_;
    plat::sql::ConnectionSettings settings_;
};

} // namespace bench
