#pragma once

#include "data/data_db_test_support.h"
#include "datamodule/identificador_puesto.h"

#include "common/rutinas_texto.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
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
        Servicios().AliasBaseDatosGeneral = general;
        Servicios().AliasBaseDatosModelo = catalogName;
        Servicios().PathBaseDatosGeneral.clear();
        configurarConexionPrueba(*fGENEINIC().DatabaseGeneral, general);
        FijarIdentificadorPuesto(QStringLiteral("PUESTO1"));
        Servicios().SesionSQL = 51;
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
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

    // Another station for the concurrency tests: a copy of this test program that runs only
    // the test Prueba ("Suite.DISABLED_Name", one that begins with AmbitoPuesto; DISABLED_
    // keeps it out of every other run) on this test's catalog, with Variables (name, value)
    // added to its environment. Its output and exit code merged.
    std::unique_ptr<QProcess> lanzarPuesto(const QString &Prueba,
                                           const QList<std::pair<QString, QString>> &Variables)
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("DUVUROV_PUESTO_CATALOGO"), catalogName);
        entorno.insert(QStringLiteral("DUVUROV_PUESTO_CARPETA"), settings(catalogName).folder);
        entorno.insert(QStringLiteral("DUVUROV_PUESTO_MOTOR"),
                       isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
        for (const auto &[nombre, valor] : Variables)
            entorno.insert(nombre, valor);
        auto proceso = std::make_unique<QProcess>();
        proceso->setProcessEnvironment(entorno);
        proceso->setProcessChannelMode(QProcess::MergedChannels);
        proceso->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=") + Prueba,
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        return proceso;
    }

    QString general;
    QStringList creados;
};

// What a station started by lanzarPuesto stands on: the services values, a scripted presenter
// and the services form with its company connection on the parent's catalog, as the start-up
// leaves them for the user ADMIN. A station waits BusyTimeoutMs for a busy database.
class AmbitoPuesto
{
public:
    // The parent's catalog; empty when this program was not started as a station.
    static QString Catalogo() { return qEnvironmentVariable("DUVUROV_PUESTO_CATALOGO"); }

    explicit AmbitoPuesto(int BusyTimeoutMs)
    {
        plat::sql::ConnectionSettings ajustes;
        ajustes.engine = qEnvironmentVariable("DUVUROV_PUESTO_MOTOR") == QLatin1String("PostgreSQL")
                             ? plat::sql::Engine::PostgreSQL
                             : plat::sql::Engine::SQLite;
        ajustes.folder = qEnvironmentVariable("DUVUROV_PUESTO_CARPETA");
        ajustes.server = testsupport::postgresConnInfo();
        ajustes.catalog = QStringLiteral("master");
        ajustes.busyTimeoutMs = BusyTimeoutMs;
        Servicios().AjustesConexionSQL = ajustes;
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
        Servicios().HashClaveAdministrador = kHashClaveAdministradorPruebas;
        servicios = std::make_unique<AmbitoGENEINIC>();
        configurarConexionPrueba(*fGENEINIC().Database, Catalogo());
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    std::unique_ptr<AmbitoGENEINIC> servicios;
};
