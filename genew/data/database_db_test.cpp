/*
 * Runs TOKTDatabase against real catalogs, once for each engine the fixture is instantiated for.
 * SetUp puts the engine's settings into Servicios(), where Open looks for them, and conexion()
 * then builds a closed component from parameter lines. The tests check that the DATABASE NAME line
 * decides the catalog, that the lines are locked while the connection is open, and that a failed
 * Open leaves the component usable.
 */
#include "data/database.h"

#include "common/valores_servicios.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"

#include <memory>

namespace {

// The parameter lines the services form gives a connection, in its order.
QStringList databaseDbParams(const QString &catalogo)
{
    // The semicolon in PASSWORD makes the connection string's quoting work on a value that needs
    // it. Open itself takes just DATABASE NAME from these lines, so the user and password here
    // play no part in the login.
    return {QStringLiteral("SERVER NAME=SERVIDOR"),
            QStringLiteral("DATABASE NAME=") + catalogo,
            QStringLiteral("USER NAME=sa"),
            QStringLiteral("HOST NAME=sa"),
            QStringLiteral("APPLICATION NAME=Terminal|PRUEBA"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER="),
            QStringLiteral("SQLQRYMODE="),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("PASSWORD=no;usada"),
            QStringLiteral("DRIVER NAME=SQLOLEDB.1"),
            QStringLiteral("AUTENTICACION WINDOWS=NO")};
}

void databaseDbInsertar(TOKTDatabase &db, int codigo, const char *nombre)
{
    // The name is placed between the quotes as it stands, so callers must pass words without an
    // apostrophe.
    db.Conexion().execute(QStringLiteral("INSERT INTO PRUEBA (Codigo, Nombre) VALUES (%1, '%2')")
                              .arg(codigo)
                              .arg(QLatin1String(nombre)));
}

QStringList databaseDbNombres(plat::sql::Connection &c)
{
    // Ordered by Codigo, so that the expected lists do not depend on the order in which the engine
    // returns rows.
    const plat::sql::Result r =
        c.execute(QStringLiteral("SELECT Nombre FROM PRUEBA ORDER BY Codigo"));
    QStringList nombres;
    for (int i = 0; i < r.rowCount(); ++i)
        nombres.append(r.value(i, 0).toString());
    return nombres;
}

} // namespace

class DatabaseDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this function by itself, so it
        // returns before using the settings.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The catalog given here is a placeholder: Open overwrites it in its own copy with the
        // DATABASE NAME line.
        Servicios().AjustesConexionSQL = settings(QStringLiteral("master"));
    }

    // A connection of the services form's kind on one catalog, configured by its lines.
    std::unique_ptr<TOKTDatabase> conexion(const QString &nombre, const QString &catalogo)
    {
        auto db = std::make_unique<TOKTDatabase>();
        db->SetName(nombre);
        // Drops the seven empty lines the constructor wrote, so that Params holds just the lines
        // added below.
        db->Params().Clear();
        for (const QString &linea : databaseDbParams(catalogo))
            db->Params().Add(linea);
        return db;
    }

    // As a member it is constructed before SetUp changes the services values and destroyed after
    // TearDown.
    GuardaValoresServicios guarda;
};
INSTANTIATE_FOR_ENGINES(DatabaseDb);

TEST_P(DatabaseDb, DosCatalogosDesdeSusParametros)
{
    const QString segundo = newCatalog(QStringLiteral("DOS"));
    auto empresa = conexion(QStringLiteral("Database"), catalogName);
    auto general = conexion(QStringLiteral("DatabaseGeneral"), segundo);
    EXPECT_EQ(empresa->DatabaseName(), catalogName);
    EXPECT_EQ(general->DatabaseName(), segundo);

    empresa->Open();
    // One connection is opened with Open and the other with SetConnected, so both ways in are
    // covered.
    general->SetConnected(true);
    ASSERT_TRUE(empresa->Connected());
    ASSERT_TRUE(general->Connected());
    EXPECT_EQ(empresa->Conexion().currentCatalog().compare(catalogName, Qt::CaseInsensitive), 0);
    EXPECT_EQ(general->Conexion().currentCatalog().compare(segundo, Qt::CaseInsensitive), 0);

    // Inside the loop db hides the fixture's own db, which is used again further down.
    for (TOKTDatabase *db : {empresa.get(), general.get()}) {
        db->Conexion().execute(QStringLiteral(
            "CREATE TABLE PRUEBA (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(20) DEFAULT '' NULL, "
            "CONSTRAINT PRUEBA_Clave1 PRIMARY KEY (Codigo))"));
    }
    // Both rows have key 1: if the two components shared a catalog, the second insert would break
    // the primary key.
    databaseDbInsertar(*empresa, 1, "empresa");
    databaseDbInsertar(*general, 1, "general");
    EXPECT_EQ(databaseDbNombres(empresa->Conexion()), QStringList{QStringLiteral("empresa")});
    EXPECT_EQ(databaseDbNombres(general->Conexion()), QStringList{QStringLiteral("general")});
    // The fixture's own connection on the first catalog sees the same rows.
    EXPECT_EQ(databaseDbNombres(*db), QStringList{QStringLiteral("empresa")});

    // Transactions on the connection, with its isolation level.
    empresa->SetTransIsolation(TOKTDatabase::tiDirtyRead);
    // The connection is already open, so this checks that a new level reaches it at once and does
    // not wait for the next Open.
    EXPECT_EQ(empresa->Conexion().isolation(), plat::sql::Isolation::ReadUncommitted);
    empresa->SetTransIsolation(TOKTDatabase::tiReadCommitted);
    EXPECT_EQ(empresa->Conexion().isolation(), plat::sql::Isolation::ReadCommitted);
    empresa->StartTransaction();
    EXPECT_TRUE(empresa->InTransaction());
    databaseDbInsertar(*empresa, 2, "deshecha");
    empresa->Rollback();
    EXPECT_FALSE(empresa->InTransaction());
    // Transactions are started with Nesting::Refuse, so this second start also depends on Rollback
    // having ended the first one.
    empresa->StartTransaction();
    databaseDbInsertar(*empresa, 3, "hecha");
    empresa->Commit();
    // Code 2 was rolled back and code 3 committed, which leaves the names of codes 1 and 3.
    EXPECT_EQ(databaseDbNombres(empresa->Conexion()),
              QStringList({QStringLiteral("empresa"), QStringLiteral("hecha")}));

    empresa->Close();
    general->SetConnected(false);
    EXPECT_FALSE(empresa->Connected());
    EXPECT_FALSE(general->Connected());
}

TEST_P(DatabaseDb, LosParametrosNoCambianConLaConexionAbierta)
{
    const QString segundo = newCatalog(QStringLiteral("OTRO"));
    auto db = conexion(QStringLiteral("Database"), catalogName);
    db->Open();
    const QStringList antes = db->Params().Lines();
    // The setter and the direct edit of Params below meet the same check in paramsChanging.
    EXPECT_THROW(db->SetDatabaseName(segundo), plat::DatabaseError);
    EXPECT_THROW(db->Params().Clear(), plat::DatabaseError);
    EXPECT_EQ(db->Params().Lines(), antes);
    EXPECT_EQ(db->DatabaseName(), catalogName);
    db->SetDatabaseName(catalogName); // the value it has: no change, no error

    // Closed, refilled and opened again, it is on the other catalog.
    db->Close();
    // After Close the same call that threw above is accepted.
    db->SetDatabaseName(segundo);
    db->Open();
    EXPECT_EQ(db->Conexion().currentCatalog().compare(segundo, Qt::CaseInsensitive), 0);
}

TEST_P(DatabaseDb, UnCatalogoQueNoExisteNoAbre)
{
    auto db = conexion(QStringLiteral("DatabaseAlt"), catalogName + QStringLiteral("NOEXISTE"));
    EXPECT_THROW(db->Open(), plat::DatabaseError);
    EXPECT_FALSE(db->Connected());
    // Conexion tries to open again and passes the error on, so the caller never gets a reference
    // to a connection that is not there.
    EXPECT_THROW(db->Conexion(), plat::DatabaseError);
    // The lines can still be changed: nothing is open.
    db->SetDatabaseName(catalogName);
    EXPECT_NO_THROW(db->Open());
}

TEST_P(DatabaseDb, UnaConexionSinCatalogoVaAlServidor)
{
    auto db = conexion(QStringLiteral("Database"), QString());
    db->Open();
    EXPECT_TRUE(db->Connected());
    // An empty name also shows that Open replaced the "master" set in SetUp and did not fall back
    // on it.
    EXPECT_TRUE(db->Conexion().currentCatalog().isEmpty());
    EXPECT_TRUE(db->Conexion().catalogExists(catalogName));
}
