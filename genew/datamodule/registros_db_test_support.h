#pragma once

#include "datamodule/modulo_datos.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include <memory>
#include <vector>

// The general data module on each engine, with tables made by the test: what the record
// services are tested on.
class RegistrosDbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presentador->clear(); // what the module's creation said is not these tests' business
    }

    void TearDown() override
    {
        tablas.clear();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // A table component of the company's database, open on its primary index.
    TOKTTable &tabla(const QString &nombre)
    {
        tablas.push_back(std::make_unique<TOKTTable>(&form()));
        TOKTTable &nueva = *tablas.back();
        nueva.SetName(QStringLiteral("t") + nombre + QString::number(tablas.size()));
        nueva.SetDatabaseName(catalogName);
        nueva.SetTableName(nombre);
        nueva.Open();
        return nueva;
    }

    // Makes the named tables of the company's database from the structure files.
    void crearTablas(const QStringList &nombres)
    {
        for (const QString &nombre : nombres) {
            ASSERT_TRUE(
                DatosSentencias::EjecutarSentenciaSQL(
                    QStringLiteral("SELECT COUNT(*) FROM ") + nombre, QStringLiteral("Database"))
                    .Correcto)
                << nombre.toStdString();
        }
    }

    // The rows of a statement on the test's own connection.
    QStringList filas(const QString &sentencia) { return BasesDatosDbTest::filas(*db, sentencia); }

    std::vector<std::unique_ptr<TOKTTable>> tablas;
    std::unique_ptr<TModuloDatos> modulo;
};
