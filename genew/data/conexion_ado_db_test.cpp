#include "data/conexion_ado.h"
#include "data/data_db_test_support.h"

#include "base/errors.h"

class ConexionAdoDb : public ComponentesDbTest
{
};
INSTANTIATE_FOR_ENGINES(ConexionAdoDb);

// The string chooses only the catalog: server, login and the unlimited time-out it writes are
// not used; the site's engine and place are.
TEST_P(ConexionAdoDb, AbreElCatalogoEnElMotorDelSitio)
{
    Servicios().SegundosEsperaConexionSQL = 7;
    TConexionADO conexion;
    conexion.SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;User ID=intruso;Password=robada;Connect Timeout=0;"
                       "Initial Catalog=") +
        catalogName + QStringLiteral(";Data Source=servidor.ajeno"));
    EXPECT_EQ(conexion.Catalogo(), catalogName);
    plat::sql::Connection &abierta = conexion.Conexion();
    EXPECT_TRUE(conexion.Connected());
    EXPECT_FALSE(conexion.Compartida());
    const plat::sql::ConnectionSettings &sitio = Servicios().AjustesConexionSQL;
    EXPECT_EQ(abierta.settings().engine, sitio.engine);
    EXPECT_EQ(abierta.settings().server, sitio.server);
    EXPECT_EQ(abierta.settings().folder, sitio.folder);
    EXPECT_EQ(abierta.settings().password, sitio.password);
    EXPECT_EQ(abierta.settings().connectTimeoutSeconds, 7);
    EXPECT_EQ(abierta.currentCatalog(), catalogName);
    // Its statements reach the catalog.
    ejecutar({QStringLiteral("CREATE TABLE ADO_T (N INT)"),
              QStringLiteral("INSERT INTO ADO_T (N) VALUES (5)")});
    EXPECT_EQ(abierta.execute(QStringLiteral("SELECT N FROM ADO_T")).value(0, 0).toInt(), 5);

    // The string does not change while it is open.
    EXPECT_THROW(conexion.SetConnectionString(QStringLiteral("Initial Catalog=OTRO")),
                 plat::DatabaseError);
    conexion.Close();
    EXPECT_FALSE(conexion.Connected());

    // Without a string it does not open; with no positive setting the wait is the default.
    TConexionADO vacia;
    EXPECT_THROW(vacia.Open(), plat::DatabaseError);
    EXPECT_FALSE(vacia.Connected());
    Servicios().SegundosEsperaConexionSQL = 0;
    EXPECT_EQ(conexion.Conexion().settings().connectTimeoutSeconds,
              kSegundosEsperaConexionSQLDefecto);
}

// A plain connection that follows a component shares its connection, and its transaction,
// while both are on one catalog; once the component moves elsewhere it has its own.
TEST_P(ConexionAdoDb, SigueAlComponenteEnSuCatalogo)
{
    ejecutar({QStringLiteral("CREATE TABLE ADO_T (N INT)")});
    const QString otro = newCatalog(QStringLiteral("OTRO"));
    TOKTDatabase &componente = *fGENEINIC().Database;
    TConexionADO conexion(nullptr, &componente);
    conexion.SetConnectionString(QStringLiteral("Initial Catalog=") + catalogName);
    EXPECT_EQ(&conexion.Conexion(), &componente.Conexion());
    EXPECT_TRUE(conexion.Compartida());

    componente.StartTransaction();
    EXPECT_TRUE(conexion.InTransaction());
    conexion.Conexion().execute(QStringLiteral("INSERT INTO ADO_T (N) VALUES (1)"));
    conexion.RollbackTrans();
    EXPECT_FALSE(componente.InTransaction());
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM ADO_T")).value(0, 0).toInt(), 0);

    // Closing it leaves the component open.
    conexion.Close();
    EXPECT_TRUE(componente.Connected());

    // The component moves to another catalog: the plain connection keeps to its own.
    conexion.Open();
    configurarConexionPrueba(componente, otro);
    EXPECT_FALSE(conexion.Compartida());
    EXPECT_EQ(conexion.Conexion().currentCatalog(), catalogName);
    EXPECT_NE(&conexion.Conexion(), &componente.Conexion());
}
