#pragma once

#include "data/database.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "base/exception_guard.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"

#include <memory>

// The lines the services form gives a connection to catalogo before it connects, as the
// start-up sets them (parameter lines, the SQL date format in effect).
inline void configurarConexionPrueba(TOKTDatabase &conexion, const QString &catalogo)
{
    conexion.Close();
    conexion.Params().Clear();
    for (const QString &linea :
         {QStringLiteral("SERVER NAME=SERVIDOR"), QStringLiteral("DATABASE NAME=") + catalogo,
          QStringLiteral("USER NAME=sa"), QStringLiteral("HOST NAME=PUESTO"),
          QStringLiteral("APPLICATION NAME=Terminal"), QStringLiteral("PASSWORD="),
          QStringLiteral("DRIVER NAME=SQLOLEDB.1"), QStringLiteral("AUTENTICACION WINDOWS=NO")}) {
        conexion.Params().Add(linea);
    }
    conexion.FormatoFechaSQL = Servicios().FormatoFechaSQL;
}

// The hash of the password "clave" (at a low cost, so that checks stay quick) that the tests'
// installations give their first administrator, so that creating the general data module on an
// empty USUARIO asks nothing. Tests of that first start clear HashClaveAdministrador.
inline const QString kHashClaveAdministradorPruebas =
    QStringLiteral("$argon2id$v=19$m=8192,t=1,p=1$olaIPyHAFAKfYOyN4JdtGg$"
                   "RNBMlTUm2+sX/46jNNVxQnSwyZV6avVwm91+Gl6nKGQ");

// A test of the data components on each engine: the services form exists, its Database
// connection is set up on the test's catalog as the start-up sets it up (parameter lines, the
// ISO SQL date format), and messages go to a scripted presenter.
class ComponentesDbTest : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Servicios().AjustesConexionSQL = settings(QStringLiteral("master"));
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        Servicios().HashClaveAdministrador = kHashClaveAdministradorPruebas;
        servicios = std::make_unique<AmbitoGENEINIC>();
        configurarConexionPrueba(*fGENEINIC().Database, catalogName);
    }

    void TearDown() override
    {
        servicios.reset(); // its connections close before the catalogs go
        // A start-up run by the test installs the program's exception handler for the rest of
        // the process: the next test starts with the default one, as a program does.
        plat::setUnhandledExceptionHandler({});
        SqlTest::TearDown();
    }

    // Runs statements on the test's own connection, in one transaction.
    void ejecutar(const QStringList &sentencias)
    {
        db->beginTransaction();
        for (const QString &sentencia : sentencias)
            db->execute(sentencia);
        db->commit();
    }

    GuardaValoresServicios guarda;
    std::unique_ptr<AmbitoGENEINIC> servicios;
    plat::ScopedScriptedPresenter presentador;
};
