/*
 * Runs the SQL built from report definitions against a database and compares the rows that come
 * back. The fixture creates and fills a few small tables before each test; the test fills a
 * definition by hand, passes it to ConstruirSentenciaSQL and reads the result through filas as one
 * text per row. Row order is part of the comparison, so the sort is checked along with the joins,
 * the filter and the analysis-group look-up.
 */
#include "reports/definicion_informe.h"

#include "base/datetime.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"

#include <gtest/gtest.h>

namespace {

// The SQL of a custom report runs on each engine as the system's dialect is translated there.
class DefinicionInformeDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        // A skip or a fatal failure in SqlTest::SetUp only returns from that function, so this one
        // has to stop by itself before it uses db.
        if (IsSkipped() || HasFatalFailure())
            return;
        // T2 has no key 2, which makes the outer join visible. Article 7|A has two groups of
        // Familia, F2 inserted before F1, and one of Zona, so both the category filter and the
        // order by code matter; 8|B has no group.
        for (const char *sentencia : {
                 "CREATE TABLE T1 (K INT NOT NULL PRIMARY KEY, A VARCHAR(10), F DATETIME)",
                 "CREATE TABLE T2 (K INT NOT NULL PRIMARY KEY, B VARCHAR(10))",
                 "CREATE TABLE ARTICULO (Codigo INT NOT NULL, Serie VARCHAR(5) NOT NULL, "
                 "PRIMARY KEY (Codigo, Serie))",
                 "CREATE TABLE GRANALIS (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, "
                 "CategoriaGrupo VARCHAR(20), Descripcion VARCHAR(40))",
                 "CREATE TABLE GRANTAB (NombreTabla VARCHAR(30) NOT NULL, ClaveTabla "
                 "VARCHAR(136) NOT NULL, GrupoAnalisis VARCHAR(20) NOT NULL, PRIMARY KEY "
                 "(NombreTabla, ClaveTabla, GrupoAnalisis))",
                 "INSERT INTO T1 (K, A, F) VALUES (1, 'uno', '2026-01-10')",
                 "INSERT INTO T1 (K, A, F) VALUES (2, 'dos', '2026-02-10')",
                 "INSERT INTO T1 (K, A, F) VALUES (3, 'tres', '2026-03-10')",
                 "INSERT INTO T2 (K, B) VALUES (1, 'B1')",
                 "INSERT INTO T2 (K, B) VALUES (3, 'B3')",
                 "INSERT INTO ARTICULO (Codigo, Serie) VALUES (7, 'A')",
                 "INSERT INTO ARTICULO (Codigo, Serie) VALUES (8, 'B')",
                 "INSERT INTO GRANALIS VALUES ('F2', 'Familia', 'Tornillos')",
                 "INSERT INTO GRANALIS VALUES ('F1', 'Familia', 'Arandelas')",
                 "INSERT INTO GRANALIS VALUES ('Z1', 'Zona', 'Norte')",
                 "INSERT INTO GRANTAB VALUES ('ARTICULO', '7|A', 'F2')",
                 "INSERT INTO GRANTAB VALUES ('ARTICULO', '7|A', 'F1')",
                 "INSERT INTO GRANTAB VALUES ('ARTICULO', '7|A', 'Z1')",
             }) {
            db->execute(QString::fromUtf8(sentencia));
        }
    }

    // Joins the values of a row with "|" and keeps the rows in the order received, so an empty
    // value still leaves its bar, as in "dos|".
    QStringList filas(const QString &sql, const QVariantList &parametros = {})
    {
        const plat::sql::Result r = db->execute(sql, parametros);
        QStringList lineas;
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < r.columnCount(); ++c)
                valores.append(r.value(f, c).toString());
            lineas.append(valores.join(u'|'));
        }
        return lineas;
    }
};

TEST_P(DefinicionInformeDb, LaSentenciaCorreEnElMotor)
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("T1"), QStringLiteral("T2")};
    d.Columnas = {QStringLiteral("T1.A"), QStringLiteral("T2.B AS 'Nombre'")};
    d.Vinculos = {QStringLiteral("T1.K = T2.K (No Restrictivo)")};
    d.Restricciones = {QStringLiteral("T1.F >= :&Desde")};
    d.Ordenacion = {QStringLiteral("T1.A DESC")};
    QString sql = ConstruirSentenciaSQL(d);
    // The report variable becomes a bound parameter, whose value is passed in the call below.
    sql.replace(QStringLiteral(":&Desde"), QStringLiteral("?"));
    // From 1 February on, uno (10 January) drops out. A DESC puts tres before dos, and dos stays
    // with an empty B because the link is a LEFT JOIN.
    EXPECT_EQ(filas(sql, {QVariant::fromValue(plat::DateTime::encodeDate(2026, 2, 1))}),
              (QStringList{QStringLiteral("tres|B3"), QStringLiteral("dos|")}));

    // Sorted by an expression column's expression.
    DefinicionInforme e;
    e.Tablas = {QStringLiteral("T1")};
    e.Columnas = {QStringLiteral("T1.A"), QStringLiteral("(T1.K * -1) AS 'Inverso'")};
    // Has to sort by (T1.K * -1), which gives -3, -2, -1 and so reverses the order of the keys.
    e.Ordenacion = {QStringLiteral("_Expresion AS 'Inverso'")};
    EXPECT_EQ(filas(ConstruirSentenciaSQL(e)),
              (QStringList{QStringLiteral("tres|-3"), QStringLiteral("dos|-2"),
                           QStringLiteral("uno|-1")}));
}

// The analysis group of a two-field key with a number in it: the first group of the category by
// its code, none for a row without one.
TEST_P(DefinicionInformeDb, ColumnaDeGrupoDeAnalisis)
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("ARTICULO")};
    d.Columnas = {QStringLiteral("ARTICULO.Codigo"),
                  ColumnaGrupoAnalisis(QStringLiteral("ARTICULO"),
                                       {QStringLiteral("Codigo"), QStringLiteral("Serie")},
                                       QStringLiteral("Familia"))};
    d.Ordenacion = {QStringLiteral("ARTICULO.Codigo")};
    // Of F1 and F2 the lower code wins, giving Arandelas; article 8 keeps its row with an empty
    // group, as the sub-select finds nothing for it.
    EXPECT_EQ(filas(ConstruirSentenciaSQL(d)),
              (QStringList{QStringLiteral("7|Arandelas"), QStringLiteral("8|")}));
}

// GoogleTest runs a TEST_P body only through an instantiation, so without this line neither test
// would run.
INSTANTIATE_FOR_ENGINES(DefinicionInformeDb);

} // namespace
