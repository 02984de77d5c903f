/*
 * Exercises queries, tables and EjecutarSQLATexto against live databases. The fixture creates the
 * same NOTA table in two catalogs, with codes 1 to 3 in the company's and code 9 in the general
 * one, so the rows that come back tell which connection was used. The tests give a query or table
 * a database name and then check its binding, its rows or the exception it throws. Several also
 * check that the presenter was shown no message.
 */
#include "data/component_routines.h"
#include "data/connection_binding.h"
#include "data/data_db_test_support.h"
#include "data/query.h"
#include "data/table.h"

#include "common/rutinas_texto.h"

#include "base/errors.h"
#include "dataset/dataset_error.h"
#include "dataset/field.h"

namespace {

// Walks the open data set from First to Eof, so the result does not depend on the current row, and
// the cursor is left at the end. Rows come in the statement's order, which is why callers
// expecting several rows use ORDER BY.
QStringList consultaDbColumna(plat::DataSet &ds, const char *campo)
{
    QStringList valores;
    for (ds.First(); !ds.Eof(); ds.Next())
        valores.append(ds.FieldByName(QLatin1String(campo))->AsString());
    return valores;
}

} // namespace

// Queries and tables find their connection by database name; EjecutarSQLATexto; the query's
// own operations.
class ConsultaDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // tested here before the connections are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        general = newCatalog(QStringLiteral("GEN"));
        configurarConexionPrueba(*fGENEINIC().DatabaseGeneral, general);
        // Both catalogs get the table under the same name, so a statement sent to the wrong one
        // still runs and is found out by its rows.
        for (TOKTDatabase *conexion : {fGENEINIC().Database, fGENEINIC().DatabaseGeneral}) {
            conexion->Conexion().execute(QStringLiteral(
                "CREATE TABLE NOTA (Codigo INT DEFAULT 0, Nombre VARCHAR(20) DEFAULT '', "
                "Texto TEXT DEFAULT '' NULL, CONSTRAINT NOTA_Clave1 PRIMARY KEY (Codigo))"));
        }
        // Row 1 carries a CR LF inside its text and row 3 a quote in its name, for the text
        // conversions tested below; rows 2 and 3 leave Texto to its default.
        ejecutar({QStringLiteral("INSERT INTO NOTA (Codigo, Nombre, Texto) VALUES "
                                 "(1, 'uno', 'linea 1' + CHAR(13) + CHAR(10) + 'linea 2')"),
                  QStringLiteral("INSERT INTO NOTA (Codigo, Nombre) VALUES (2, 'dos')"),
                  QStringLiteral("INSERT INTO NOTA (Codigo, Nombre) VALUES (3, 'O''Neil')")});
        fGENEINIC().DatabaseGeneral->Conexion().execute(
            QStringLiteral("INSERT INTO NOTA (Codigo, Nombre) VALUES (9, 'general')"));
    }

    // Name of the catalog that SetUp connects DatabaseGeneral to.
    QString general;
};
INSTANTIATE_FOR_ENGINES(ConsultaDb);

// A null conexion in a case means that the query must end up with a connection string instead of a
// component.
TEST_P(ConsultaDb, LaConsultaEligeSuConexionPorNombre)
{
    TfGENEINIC &servicios = fGENEINIC();
    struct Caso
    {
        QString nombre;
        TOKTDatabase *conexion;
        QString catalogo; // without a connection component: the catalog of the string
    };
    const Caso casos[] = {
        {QStringLiteral("OKTPDX"), servicios.Database, QString()},
        {QString(), servicios.Database, QString()},
        {catalogName, servicios.Database, QString()},
        {general, servicios.DatabaseGeneral, QString()},
        // A name that no connection bears is a catalog on Database's server.
        {QStringLiteral("?") + general, nullptr, general},
        {general.toLower(), nullptr, general.toLower()},
        {QStringLiteral("?"), nullptr, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        // A fresh query for each case, since a name that selects nothing would leave the binding
        // of the case before and hide the failure.
        TOKTQuery consulta;
        consulta.SetDatabaseName(c.nombre);
        EXPECT_EQ(consulta.DatabaseName(), c.nombre);
        EXPECT_EQ(consulta.ConexionBD(), c.conexion);
        if (!c.conexion) {
            // The expected string is derived from Database's current one, so the check holds
            // whatever server the run uses.
            EXPECT_EQ(
                consulta.ConnectionString(),
                CadenaConexionCatalogo(servicios.Database->GetConnectionString(), c.catalogo));
        }
    }

    // A catalog's string reaches that catalog, with the site's engine.
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("?") + general);
    consulta.SetSQL(QStringLiteral("SELECT Nombre FROM NOTA"));
    consulta.Open();
    EXPECT_EQ(consultaDbColumna(consulta, "Nombre"), QStringList{QStringLiteral("general")});
    // SetDatabaseName catches its exceptions and shows them as a message, so an empty list is what
    // proves that no binding failed.
    EXPECT_TRUE(presentador->shown().empty());
}

// Tables treat an unknown name differently from queries: NINGUNA falls back to Database, where a
// query would take it as a catalog. In these cases it is the "?" prefix that leads a table to a
// connection string.
TEST_P(ConsultaDb, LaTablaEligeSuConexionPorNombre)
{
    TfGENEINIC &servicios = fGENEINIC();
    struct Caso
    {
        QString nombre;
        TOKTDatabase *conexion;
        QString catalogo;
    };
    const Caso casos[] = {
        {QStringLiteral("OKTPDX"), servicios.Database, QString()},
        {QString(), servicios.Database, QString()},
        {general, servicios.DatabaseGeneral, QString()},
        // A name that no connection bears selects Database; the case of a name counts.
        {QStringLiteral("NINGUNA"), servicios.Database, QString()},
        {general.toLower(), servicios.Database, QString()},
        {QStringLiteral("?") + general, nullptr, general},
        {QStringLiteral("?"), nullptr, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        TOKTTable tabla;
        tabla.SetDatabaseName(c.nombre);
        EXPECT_EQ(tabla.ConexionBD(), c.conexion);
        if (!c.conexion) {
            EXPECT_EQ(
                tabla.ConnectionString(),
                CadenaConexionCatalogo(servicios.Database->GetConnectionString(), c.catalogo));
            // The auxiliary query has to follow the table onto the string; otherwise its
            // statements would run against another database.
            EXPECT_EQ(tabla.ADOQueryAux().ConnectionString(), tabla.ConnectionString());
        }
    }

    // A table on another catalog learns its key there and reads its rows.
    TOKTTable tabla;
    // The database name goes first, so that setting the table name looks for the key in the right
    // catalog. The key is known while the table is still closed.
    tabla.SetDatabaseName(QStringLiteral("?") + general);
    tabla.SetTableName(QStringLiteral("NOTA"));
    EXPECT_EQ(tabla.NombresCamposIndice(), QStringList{QStringLiteral("Codigo")});
    tabla.Open();
    EXPECT_EQ(consultaDbColumna(tabla, "Nombre"), QStringList{QStringLiteral("general")});
    EXPECT_TRUE(presentador->shown().empty());
}

// Covers both a query bound before the services form goes and objects that are given a name
// afterwards.
TEST_P(ConsultaDb, SinFormularioDeServiciosNoHayConexion)
{
    TOKTQuery consulta;
    TOKTTable tabla;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    ASSERT_EQ(consulta.ConexionBD(), fGENEINIC().Database);
    // The connection components go with the form, and the query's QPointer then reads null instead
    // of dangling.
    servicios.reset();

    // The query keeps what it had (nothing, once its connection component is gone).
    TOKTQuery otra;
    otra.SetDatabaseName(QStringLiteral("OKTPDX"));
    EXPECT_EQ(otra.ConexionBD(), nullptr);
    EXPECT_TRUE(otra.ConnectionString().isEmpty());
    EXPECT_EQ(consulta.ConexionBD(), nullptr);
    consulta.SetSQL(QStringLiteral("SELECT 1"));
    // With its component gone, Open throws instead of giving an empty set.
    EXPECT_THROW(consulta.Open(), plat::DatabaseError);

    // The table takes the name as a catalog on no server.
    tabla.SetDatabaseName(QStringLiteral("EMPRESA"));
    EXPECT_EQ(tabla.ConexionBD(), nullptr);
    // With no server string to start from, only the catalog and a "Data Source" key without a
    // value remain.
    EXPECT_EQ(tabla.ConnectionString(), QStringLiteral("Initial Catalog=EMPRESA;Data Source"));
    EXPECT_TRUE(presentador->shown().empty());
}

// The query is bound to the component, not to the database it had open at that moment: with name
// and SQL untouched, it reads three rows from the company catalog and then row 9 from the general
// one.
TEST_P(ConsultaDb, LaConsultaSigueASuConexionCuandoSeReabre)
{
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta.SetSQL(QStringLiteral("SELECT Codigo FROM NOTA ORDER BY Codigo"));
    consulta.Open();
    EXPECT_EQ(consulta.RecordCount(), 3);
    consulta.Close();
    // The services form closes the connection and opens it on another catalog.
    configurarConexionPrueba(*fGENEINIC().Database, general);
    consulta.Open();
    EXPECT_EQ(consultaDbColumna(consulta, "Codigo"), QStringList{QStringLiteral("9")});
}

TEST_P(ConsultaDb, FilasDeUnaSentenciaComoTexto)
{
    TOKTDatabase *empresa = fGENEINIC().Database;
    // Opened explicitly, because EjecutarSQLATexto does not open a closed component, as the end of
    // this test shows.
    empresa->Open();
    const QString base = empresa->GetConnectionString();
    struct Caso
    {
        const char *sentencia;
        QString texto;
    };
    const Caso casos[] = {
        {"SELECT Nombre FROM NOTA ORDER BY Codigo", QStringLiteral("uno\r\ndos\r\nO'Neil")},
        // Several columns joined by "|"; the line breaks of a long text become one blank.
        {"SELECT Codigo, Texto, Nombre FROM NOTA WHERE Codigo = 1",
         QStringLiteral("1|linea 1 linea 2|uno")},
        // A one-column long text keeps them.
        {"SELECT Texto FROM NOTA WHERE Codigo = 1", QStringLiteral("linea 1\r\nlinea 2")},
        {"SELECT Codigo FROM NOTA WHERE Codigo > 100", QString()},
    };
    // Each statement runs twice, over the open component and over a string alone, and both routes
    // must give the same text.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sentencia);
        EXPECT_EQ(EjecutarSQLATexto(QString::fromUtf8(c.sentencia), empresa, QString()), c.texto);
        EXPECT_EQ(EjecutarSQLATexto(QString::fromUtf8(c.sentencia), nullptr,
                                    CadenaConexionCatalogo(base, catalogName)),
                  c.texto);
    }
    // A string of another catalog runs there.
    EXPECT_EQ(EjecutarSQLATexto(QStringLiteral("SELECT Nombre FROM NOTA"), nullptr,
                                CadenaConexionCatalogo(base, general)),
              QStringLiteral("general"));
    // Nothing runs without a connection, or on one that is not connected.
    EXPECT_EQ(EjecutarSQLATexto(QStringLiteral("SELECT 1"), nullptr, QString()), QString());
    empresa->Close();
    EXPECT_EQ(EjecutarSQLATexto(QStringLiteral("SELECT Nombre FROM NOTA"), empresa, QString()),
              QString());
    // Reopened so that the missing table, not a closed connection, decides the outcome: a lack of
    // connection gives empty text, while an SQL error reaches the caller as an exception.
    empresa->Open();
    EXPECT_THROW(EjecutarSQLATexto(QStringLiteral("SELECT x FROM NOEXISTE"), empresa, QString()),
                 plat::DatabaseError);
}

TEST_P(ConsultaDb, OperacionesDeLaConsulta)
{
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta.SetSQL(QStringLiteral("UPDATE NOTA SET Nombre = Nombre + '!' WHERE Codigo < 3"));
    // A value other than zero is planted so that the zero read afterwards can only come from
    // ExecSQL.
    consulta.SetCommandTimeout(5);
    // Codes 1 and 2 match the condition, hence two affected rows.
    EXPECT_EQ(consulta.ExecSQL(), 2);
    EXPECT_EQ(consulta.CommandTimeout(), 0); // no statement is cut off

    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM NOTA ORDER BY Codigo"));
    consulta.SetReadOnly(true);
    EXPECT_EQ(consulta.GetLockType(), plat::LockType::ReadOnly);
    consulta.Open();
    EXPECT_EQ(
        consultaDbColumna(consulta, "Nombre"),
        QStringList({QStringLiteral("uno!"), QStringLiteral("dos!"), QStringLiteral("O'Neil")}));
    // The read-only lock type is enforced on the open query: Edit is refused.
    EXPECT_THROW(consulta.Edit(), plat::DataSetError);
    consulta.Close();
    consulta.SetReadOnly(false);
    EXPECT_EQ(consulta.GetLockType(), plat::LockType::Optimistic);

    // These two flags are only stored, so reading them back is all there is to check.
    consulta.SetRequestLive(true);
    consulta.SetUniDirectional(true);
    EXPECT_TRUE(consulta.RequestLive());
    EXPECT_TRUE(consulta.UniDirectional());
    // Published properties are found by name.
    EXPECT_EQ(consulta.property("DatabaseName").toString(), QStringLiteral("OKTPDX"));
}

TEST_P(ConsultaDb, RefrescarVuelveAlMismoSitio)
{
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta.Refresh(); // closed: nothing
    EXPECT_FALSE(consulta.Active());

    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM NOTA ORDER BY Codigo"));
    consulta.Open();
    // Moves to the second row, so that returning to it can be told from landing on the first.
    consulta.Next();
    ASSERT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsInteger(), 2);
    // The changes are made outside the query, whose open rows keep the old values until Refresh.
    ejecutar({QStringLiteral("UPDATE NOTA SET Nombre = 'cambiado' WHERE Codigo = 2"),
              QStringLiteral("INSERT INTO NOTA (Codigo, Nombre) VALUES (4, 'cuatro')")});
    consulta.Refresh();
    EXPECT_EQ(consulta.RecordCount(), 4);
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsInteger(), 2);
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Nombre"))->AsString(),
              QStringLiteral("cambiado"));

    // A place that is gone leaves the query on its first row.
    consulta.Last();
    ejecutar({QStringLiteral("DELETE FROM NOTA WHERE Codigo > 2")});
    consulta.Refresh();
    EXPECT_EQ(consulta.RecordCount(), 2);
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsInteger(), 1);

    // A statement that fails is reported: the rows shown would be stale.
    ejecutar({QStringLiteral("DROP TABLE NOTA")});
    EXPECT_THROW(consulta.Refresh(), plat::DatabaseError);
    // The failed refresh leaves the query open with its two earlier rows, so the exception is the
    // only sign that they are out of date.
    EXPECT_TRUE(consulta.Active());
    EXPECT_EQ(consulta.RecordCount(), 2);
}

TEST_P(ConsultaDb, ParametrosPorNombre)
{
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM NOTA WHERE Codigo >= :desde AND "
                                   "(Nombre <> :excluido OR Codigo = :DESDE) ORDER BY Codigo"));
    // desde and DESDE differ only in case and count as one parameter, listed as first spelled.
    EXPECT_EQ(consulta.Parameters().Names(),
              QStringList({QStringLiteral("desde"), QStringLiteral("excluido")}));
    // With desde at 2, row 1 is out; row 2 fails the name condition but passes through Codigo =
    // :DESDE, and row 3 passes by its name.
    consulta.ParamByName(QStringLiteral("DESDE")).SetValue(2);
    consulta.ParamByName(QStringLiteral("Excluido")).SetValue(QStringLiteral("dos"));
    consulta.SetCommandTimeout(5);
    // Held as a data set, the query still opens its own way (no time-out) and runs by name.
    plat::DataSet &conjunto = consulta;
    conjunto.Open();
    EXPECT_EQ(consulta.CommandTimeout(), 0);
    EXPECT_EQ(consultaDbColumna(consulta, "Codigo"),
              QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    // A new value takes effect when the statement runs again: at 3, only row 3 is left.
    consulta.ParamByName(QStringLiteral("desde")).SetValue(3);
    conjunto.Refresh();
    EXPECT_EQ(consultaDbColumna(consulta, "Codigo"), QStringList({QStringLiteral("3")}));

    conjunto.Close();
    // New SQL brings its own parameters, here nombre and codigo, with nombre used both in SET and
    // in WHERE.
    conjunto.SetSQL(QStringLiteral("UPDATE NOTA SET Nombre = :nombre WHERE Codigo = :codigo OR "
                                   "Nombre = :NOMBRE"));
    conjunto.ParamByName(QStringLiteral("nombre")).SetValue(QStringLiteral("uno"));
    conjunto.ParamByName(QStringLiteral("codigo")).SetValue(3);
    // Planted again because Open already set the time-out to zero; without this the check below
    // would pass whatever ExecSQL did.
    consulta.SetCommandTimeout(5);
    // Row 1 matches by its name and row 3 by its code, so two rows change and both end up named
    // 'uno'.
    EXPECT_EQ(conjunto.ExecSQL(), 2);
    EXPECT_EQ(consulta.CommandTimeout(), 0);
    EXPECT_EQ(EjecutarSQLATexto(QStringLiteral("SELECT Codigo FROM NOTA WHERE Nombre = 'uno' "
                                               "ORDER BY Codigo"),
                                fGENEINIC().Database, QString()),
              QStringLiteral("1") + CRLF + QStringLiteral("3"));
}
