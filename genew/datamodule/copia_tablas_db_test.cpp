/*
 * Runs DatosCopiaTablas against real databases: ARTICULO in the company's catalog is the source
 * and ARTICULO in a second catalog is the destination. SetUp creates both tables and the module,
 * and each test seeds rows with SQL, opens tables through origen() and destino(), and calls one
 * routine. Copied rows are then read back with plain queries, so that what counts is the stored
 * data and not what an open table shows. The messages gathered by presentador tell a silent result
 * from a warned one.
 */
#include "copia_tablas.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include "dataset/field.h"
#include "testing/test_support.h"

#include <memory>

namespace {

// Articles keyed by family and code; the other company's copy has the same columns, in another
// order, and one of its own.
const QString kCopiaArticulos =
    QStringLiteral("CREATE TABLE ARTICULO (Familia VARCHAR(10) DEFAULT '' NOT NULL, Codigo "
                   "VARCHAR(40) DEFAULT '' NOT NULL, Nombre VARCHAR(40) DEFAULT '' NULL, Precio "
                   "INT DEFAULT 0 NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Familia, Codigo))");
// Precio and Nombre change places here, so a copy made by column position would put a name into
// the INT column. Notas exists only on this side and defaults to 'n', while the tests seed it with
// 'x'. After a copy, 'x' means that the row was left or updated in place, and 'n' that it was
// inserted anew. INSERT statements without a column list must follow this order: family, code,
// price, name, notes.
const QString kCopiaArticulosOtra =
    QStringLiteral("CREATE TABLE ARTICULO (Familia VARCHAR(10) DEFAULT '' NOT NULL, Codigo "
                   "VARCHAR(40) DEFAULT '' NOT NULL, Precio INT DEFAULT 0 NULL, Nombre "
                   "VARCHAR(40) DEFAULT '' NULL, Notas VARCHAR(20) DEFAULT 'n' NULL, "
                   "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Familia, Codigo))");

} // namespace

class CopiaTablasDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so it has
        // to be tested here before a database that may not be there is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({kCopiaArticulos});
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presentador->clear(); // what the module's creation said is not this test's business
        otra = newCatalog(QStringLiteral("E1"));
        enOtra = connect(otra);
        enOtra->open();
        enOtra->execute(kCopiaArticulosOtra);
    }

    void TearDown() override
    {
        // The tables go before the module and the connection, and all of them before the base's
        // TearDown. Left to the destructor, they would still be alive while the base takes down
        // what it set up.
        tablas.clear();
        modulo.reset();
        enOtra.reset();
        BasesDatosDbTest::TearDown();
    }

    // An open table of the company's database, or of another catalog ("?" and its name).
    TOKTTable &tabla(const QString &base, const QString &nombre = QStringLiteral("ARTICULO"))
    {
        // The vector holds pointers, so the reference returned stays valid when later calls make
        // it grow. A test can keep the source while it opens the destination.
        tablas.push_back(std::make_unique<TOKTTable>(&form()));
        TOKTTable &nueva = *tablas.back();
        // The size is read after the push, so the names run tArticulo1, tArticulo2 and so on, and
        // no two tables of a test share one.
        nueva.SetName(QStringLiteral("tArticulo") + QString::number(tablas.size()));
        nueva.SetDatabaseName(base);
        nueva.SetTableName(nombre);
        nueva.Open();
        return nueva;
    }
    TOKTTable &origen() { return tabla(catalogName); }
    // Each call opens another table, as origen() does. A test that needs the same cursor twice
    // must keep the reference.
    TOKTTable &destino() { return tabla(u'?' + otra); }

    QStringList filasOtra()
    {
        // The order by key makes the lists comparable whatever order the rows were inserted in.
        return filas(*enOtra, QStringLiteral("SELECT Familia, Codigo, Nombre, Precio, Notas FROM "
                                             "ARTICULO ORDER BY Familia, Codigo"));
    }

    QString otra;
    std::unique_ptr<plat::sql::Connection> enOtra;
    std::vector<std::unique_ptr<TOKTTable>> tablas;
    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(CopiaTablasDb);

// --- Field values between records ----------------------------------------------------------------

TEST_P(CopiaTablasDb, CamposCoincidentes)
{
    // The two records differ in all four compared fields, so each result shows which fields were
    // copied. The source's Nombre is empty on purpose, to tell a copied blank from one that was
    // held back.
    ejecutar({QStringLiteral("INSERT INTO ARTICULO VALUES ('F', 'A1', '', 7)")});
    enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('G', 'Z', 3, 'Viejo', 'x')"));
    struct Caso
    {
        QString campos;
        QString opciones;
        QString esperado; // Familia|Codigo|Nombre|Precio after the copy
    };
    // With no list and no option, the blank name replaces "Viejo" and gives F|A1||7; with
    // "NoCopiarBlancos" the name survives. In the list "Codigo;;Precio" the code becomes A1 but
    // the price stays 3, because Precio comes after the empty element.
    const Caso casos[] = {
        {QString(), QString(), QStringLiteral("F|A1||7")},
        {QString(), QStringLiteral("NoCopiarBlancos"), QStringLiteral("F|A1|Viejo|7")},
        {QStringLiteral("Codigo;Nombre"), QStringLiteral("NoCopiarBlancos"),
         QStringLiteral("G|A1|Viejo|3")},
        // The list ends at its first empty element; unknown fields are passed over.
        {QStringLiteral("Codigo;;Precio"), QString(), QStringLiteral("G|A1|Viejo|3")},
        {QStringLiteral("NoExiste;Precio"), QString(), QStringLiteral("G|Z|Viejo|7")},
    };
    TOKTTable &de = origen();
    TOKTTable &a = destino();
    for (const Caso &caso : casos) {
        a.First();
        a.Edit();
        DatosCopiaTablas::CopiaCamposCoincidentes(de, a, caso.campos, caso.opciones);
        QStringList valores;
        for (const char *campo : {"Familia", "Codigo", "Nombre", "Precio"})
            valores.append(a.FieldByName(QString::fromLatin1(campo))->AsString());
        EXPECT_EQ(valores.join(u'|'), caso.esperado) << caso.campos.toStdString();
        // Nothing is posted, so the next case starts again from G|Z|Viejo|3.
        a.Cancel();
    }
}

// --- Rows between companies ----------------------------------------------------------------------

TEST_P(CopiaTablasDb, ModosDeCopia)
{
    // Codes that a key written as one text joined by ";" would confuse, and one longer than
    // thirty characters.
    const QString largo = QStringLiteral("CODIGO-LARGO-DE-MAS-DE-TREINTA-X1");
    // The first two keys both read "A;B;C" once joined, though they are different rows. The long
    // code has 33 characters and differs from the destination's X2 only in the last one, so a key
    // cut at thirty would take them for the same row. The doubled quote stores O'X, which breaks a
    // statement that puts the value in unescaped.
    ejecutar({QStringLiteral("INSERT INTO ARTICULO VALUES ('A;B', 'C', 'Uno', 1)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A', 'B;C', 'Dos', 2)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '") + largo +
                  QStringLiteral("', 'Tres', 3)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('B', 'O''X', 'Cuatro', 4)")});
    enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('A', 'B;C', 20, 'Otro', 'x')"));
    enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('A', 'CODIGO-LARGO-DE-MAS-DE-"
                                   "TREINTA-X2', 9, 'Suyo', 'x')"));
    TOKTTable &de = origen();
    TOKTTable &a = destino();

    // Only the key A, "B;C" is on both sides. Its name and price change to Dos and 2 while Notas
    // keeps 'x', so the row is updated in place. The three other source rows must not appear.
    EXPECT_TRUE(DatosCopiaTablas::CopiarRegistros(de, a, QStringLiteral("Sustituir")));
    QStringList esperado = {QStringLiteral("A|B;C|Dos|2|x"),
                            QStringLiteral("A|CODIGO-LARGO-DE-MAS-DE-TREINTA-X2|Suyo|9|x")};
    EXPECT_EQ(filasOtra(), esperado);

    // Adding twice adds nothing the second time; the new rows take the destination's default
    // for the column the source lacks.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_TRUE(DatosCopiaTablas::CopiarRegistros(de, a, QStringLiteral("Agregar")));
    // The row already there keeps its 'x', since "Agregar" doesn't touch existing keys. The three
    // added rows carry 'n'.
    esperado = QStringList{QStringLiteral("A|B;C|Dos|2|x"),
                           QStringLiteral("A|") + largo + QStringLiteral("|Tres|3|n"),
                           QStringLiteral("A|CODIGO-LARGO-DE-MAS-DE-TREINTA-X2|Suyo|9|x"),
                           QStringLiteral("A;B|C|Uno|1|n"), QStringLiteral("B|O'X|Cuatro|4|n")};
    EXPECT_EQ(filasOtra(), esperado);

    // Replacing: the source's rows come again whole, the destination's own rows stay.
    db->execute(QStringLiteral("UPDATE ARTICULO SET Precio = Precio * 10"));
    // Multiplying the prices first makes a rewritten row visible: 2 becomes 20. Notas of the row
    // "B;C" also goes from 'x' to 'n', because this mode deletes the matching row and inserts it
    // again, which loses the values of columns the source lacks.
    EXPECT_TRUE(DatosCopiaTablas::CopiarRegistros(de, a, QStringLiteral("Agregar/Sustituir")));
    esperado = QStringList{QStringLiteral("A|B;C|Dos|20|n"),
                           QStringLiteral("A|") + largo + QStringLiteral("|Tres|30|n"),
                           QStringLiteral("A|CODIGO-LARGO-DE-MAS-DE-TREINTA-X2|Suyo|9|x"),
                           QStringLiteral("A;B|C|Uno|10|n"), QStringLiteral("B|O'X|Cuatro|40|n")};
    EXPECT_EQ(filasOtra(), esperado);

    // Modes are compared exactly.
    db->execute(QStringLiteral("UPDATE ARTICULO SET Precio = 0"));
    // Wrong case, a trailing space, the empty text and a wrong separator. The source prices were
    // just set to 0, so a copy made by mistake would show in the rows.
    for (const char *modo : {"agregar", "Sustituir ", "", "Agregar;Sustituir"})
        EXPECT_FALSE(DatosCopiaTablas::CopiarRegistros(de, a, QString::fromLatin1(modo)));
    // The expected list is still that of the previous step. The check of the messages after it
    // shows that an unknown mode is refused without a warning.
    EXPECT_EQ(filasOtra(), esperado);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A source restricted by a range and a filter gives only its rows, in every mode.
TEST_P(CopiaTablasDb, SoloLasFilasDelRangoDelOrigen)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '1', 'a1', 1)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '2', 'a2', 2)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '3', 'a3', 3)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('B', '1', 'b1', 4)")});
    for (const char *modo : {"Agregar", "Sustituir", "Agregar/Sustituir"}) {
        // The destination is put back to the same three rows for each mode, so no mode sees the
        // result of the one before.
        enOtra->execute(QStringLiteral("DELETE FROM ARTICULO"));
        enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '1', 0, 'v', 'x')"));
        enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '3', 0, 'v', 'x')"));
        enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('B', '1', 0, 'v', 'x')"));
        TOKTTable &de = origen();
        // The range gives a value for Familia only, the first key field, and so leaves out B|1.
        // The filter then drops A|3, whose price is 3. What remains to copy is A|1 and A|2.
        de.SetRange(QVariantList{QStringLiteral("A")}, QVariantList{QStringLiteral("A")});
        de.SetFilter(QStringLiteral("Precio <> 3"));
        de.SetFiltered(true);
        EXPECT_TRUE(DatosCopiaTablas::CopiarRegistros(de, destino(), QString::fromLatin1(modo)));
        const QString m = QString::fromLatin1(modo);
        // A|3 and B|1 stay "v" with price 0 in all three modes. They exist in the source but
        // outside its range or filter, so neither the update nor the deletion may reach them. A|2
        // is missing from the "Sustituir" result because that mode adds no rows.
        const QStringList esperado =
            m == QLatin1String("Agregar")
                ? QStringList{QStringLiteral("A|1|v|0|x"), QStringLiteral("A|2|a2|2|n"),
                              QStringLiteral("A|3|v|0|x"), QStringLiteral("B|1|v|0|x")}
            : m == QLatin1String("Sustituir")
                ? QStringList{QStringLiteral("A|1|a1|1|x"), QStringLiteral("A|3|v|0|x"),
                              QStringLiteral("B|1|v|0|x")}
                : QStringList{QStringLiteral("A|1|a1|1|n"), QStringLiteral("A|2|a2|2|n"),
                              QStringLiteral("A|3|v|0|x"), QStringLiteral("B|1|v|0|x")};
        EXPECT_EQ(filasOtra(), esperado) << modo;
    }
}

// A copy that fails half way (the rows to replace are deleted, the insert is refused) leaves
// the destination as it was and says why; inside the caller's transaction it marks it failed.
TEST_P(CopiaTablasDb, FalloAMitadDeCopiaNoPierdeFilas)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '1', 'a1', 1)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '2', 'a2', 2)")});
    // The new table has a column, Obligatorio, that allows no null, has no default and is absent
    // from the source. Rows copied from the source can't fill it, so the insert fails after the
    // row A|1 has been deleted.
    enOtra->execute(QStringLiteral("DROP TABLE ARTICULO"));
    enOtra->execute(QStringLiteral(
        "CREATE TABLE ARTICULO (Familia VARCHAR(10) DEFAULT '' NOT NULL, Codigo VARCHAR(40) "
        "DEFAULT '' NOT NULL, Nombre VARCHAR(40) DEFAULT '' NULL, Precio INT DEFAULT 0 NULL, "
        "Obligatorio VARCHAR(5) NOT NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Familia, "
        "Codigo))"));
    enOtra->execute(QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '1', 'mio', 9, 'x')"));
    const QStringList antes =
        filas(*enOtra, QStringLiteral("SELECT Familia, Codigo, Nombre FROM ARTICULO"));

    TOKTTable &de = origen();
    TOKTTable &a = destino();
    EXPECT_FALSE(DatosCopiaTablas::CopiarRegistros(de, a, QStringLiteral("Agregar/Sustituir")));
    // A|1 must still read "mio": the deletion has to be undone together with the failed insert.
    EXPECT_EQ(filas(*enOtra, QStringLiteral("SELECT Familia, Codigo, Nombre FROM ARTICULO")),
              antes);
    const QStringList avisos = presentador->texts();
    ASSERT_FALSE(avisos.isEmpty());
    // Only the fixed beginning is compared, not the reason that follows it.
    EXPECT_TRUE(avisos.front().startsWith(
        QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ")))
        << avisos.join(u'\n').toStdString();

    // The same inside a transaction the caller opened on the destination.
    Servicios().TransaccionConErrores = false;
    // The transaction is opened on the destination table's own connection, so that the copy finds
    // it already in progress. The copy then only sets TransaccionConErrores, and undoing the work
    // is left to the caller, as the rollback below does.
    a.Connection()->beginTransaction();
    EXPECT_FALSE(DatosCopiaTablas::CopiarRegistros(de, a, QStringLiteral("Agregar/Sustituir")));
    EXPECT_TRUE(Servicios().TransaccionConErrores);
    a.Connection()->rollback();
    // The flag is put back so that it doesn't stay set after this test.
    Servicios().TransaccionConErrores = false;
    EXPECT_EQ(filas(*enOtra, QStringLiteral("SELECT Familia, Codigo, Nombre FROM ARTICULO")),
              antes);
}

// --- Emptying ------------------------------------------------------------------------------------

TEST_P(CopiaTablasDb, VaciarTabla)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '1', 'a1', 1)"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A', '2', 'a2', 2)")});
    TOKTTable &articulos = origen();
    // A record being edited is given up first.
    articulos.Edit();
    articulos.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("cambiado"));
    DatosCopiaTablas::VaciarTabla(articulos);
    EXPECT_EQ(articulos.State(), plat::DataSetState::Browse);
    EXPECT_TRUE(articulos.IsEmpty());
    // Counting through db checks the stored table itself, since IsEmpty answers only for the open
    // data set.
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")).value(0, 0).toInt(), 0);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}
