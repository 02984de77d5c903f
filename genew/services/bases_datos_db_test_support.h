#pragma once

#include "data/data_db_test_support.h"
#include "datamodule/identificador_puesto.h"

#include "common/rutinas_texto.h"

#include <QStringList>

// The services form as the start-up leaves it, on each engine: the company connection on the
// test's catalog (which is also the model database: company n's database is its name followed
// by n), the general connection on a catalog of its own, the program's structure files, and a
// station, session and user of their own. Catalogs that the program creates are dropped at the
// end.
class BasesDatosDbTest : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        general = newCatalog(QStringLiteral("GEN"));
        NombreBaseDatosGeneral = general;
        NombreBaseDatosModelo = catalogName;
        RutaBaseDatosGeneral.clear();
        configurar(*fGENEINIC().DatabaseGeneral, general);
        FijarIdentificadorPuesto(QStringLiteral("PUESTO1"));
        IdSesionSQL = 51;
        CodigoUsuarioActual = QStringLiteral("ADMIN");
    }

    void TearDown() override
    {
        FijarIdentificadorPuesto(QString());
        servicios.reset();
        if (!creados.isEmpty()) {
            plat::sql::Connection master(settings(QStringLiteral("master")));
            for (const QString &catalogo : std::as_const(creados)) {
                if (master.catalogExists(catalogo))
                    master.dropCatalog(catalogo);
            }
        }
        ComponentesDbTest::TearDown();
    }

    // Company n's database: dropped at the end when the test makes it.
    QString empresa(int codigo)
    {
        const QString nombre = catalogName + QString::number(codigo);
        if (!creados.contains(nombre))
            creados.append(nombre);
        return nombre;
    }

    // The rows of a statement on a connection, one line each, values joined by "|".
    static QStringList filas(plat::sql::Connection &conexion, const QString &sentencia)
    {
        const plat::sql::Result resultado = conexion.execute(sentencia);
        QStringList lineas;
        for (int f = 0; f < resultado.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < resultado.columnCount(); ++c)
                valores.append(resultado.value(f, c).toString());
            lineas.append(valores.join(u'|'));
        }
        return lineas;
    }

    TfGENEINIC &form() { return fGENEINIC(); }
    plat::sql::Connection &empresaActual() { return form().Database->Conexion(); }
    plat::sql::Connection &baseGeneral() { return form().DatabaseGeneral->Conexion(); }

    QString general;
    QStringList creados;
};
