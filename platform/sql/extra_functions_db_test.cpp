// Functions added to the databases by the layer's users, on each engine: reached with and
// without "dbo.", by connections open before and after they are registered, replaced by a new
// definition, and failing as the statement that calls them.
#include "extra_functions.h"

#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

#include <algorithm>

namespace extra_functions_db_test {

// The value of T's row with key k, or the second argument's length when a redefinition says so.
plat::sql::ExtraFunction valorDe(bool Longitud)
{
    plat::sql::ExtraFunction f;
    f.name = QStringLiteral("fnPruebaValorExtra");
    f.argumentCount = 2;
    f.sqliteQuery = Longitud ? QStringLiteral("SELECT length(?2)")
                             : QStringLiteral("SELECT v FROM T_EXTRA WHERE k = ?1");
    f.postgresDefinition =
        Longitud ? QStringLiteral("CREATE OR REPLACE FUNCTION fnPruebaValorExtra(a text, b text) "
                                  "RETURNS double precision LANGUAGE plpgsql STABLE AS $f$ BEGIN "
                                  "RETURN length(b); END $f$")
                 : QStringLiteral("CREATE OR REPLACE FUNCTION fnPruebaValorExtra(a text, b text) "
                                  "RETURNS double precision LANGUAGE plpgsql STABLE AS $f$ BEGIN "
                                  "RETURN (SELECT v FROM T_EXTRA WHERE k = a); END $f$");
    return f;
}

} // namespace extra_functions_db_test

using namespace extra_functions_db_test;

class ExtraFunctionsDb : public testsupport::SqlTest
{
protected:
    QVariant valor(plat::sql::Connection &Conexion, const QString &Sentencia,
                   const QVariantList &Valores = {})
    {
        return Conexion.execute(Sentencia, Valores).value(0, 0);
    }
};

TEST_P(ExtraFunctionsDb, LasConexionesAbiertasYLasNuevasLlegan)
{
    db->execute(QStringLiteral("CREATE TABLE T_EXTRA (k VARCHAR(10) NOT NULL, v FLOAT)"));
    db->execute(QStringLiteral("INSERT INTO T_EXTRA (k, v) VALUES ('a', 2.5), ('b', 4)"));
    plat::sql::registerExtraFunction(valorDe(false));

    EXPECT_DOUBLE_EQ(
        valor(*db, QStringLiteral("SELECT dbo.fnPruebaValorExtra('a', '')")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(valor(*db, QStringLiteral("SELECT dbo.fnPruebaValorExtra(?, ?) + 1"),
                           {QStringLiteral("b"), QString()})
                         .toDouble(),
                     5);
    EXPECT_TRUE(valor(*db, QStringLiteral("SELECT dbo.fnPruebaValorExtra('z', '')")).isNull());
    const auto otra = connect(catalogName);
    EXPECT_DOUBLE_EQ(
        valor(*otra, QStringLiteral("SELECT dbo.fnPruebaValorExtra('b', '')")).toDouble(), 4);

    // A new definition of the same name replaces the old one on every connection.
    plat::sql::registerExtraFunction(valorDe(true));
    EXPECT_DOUBLE_EQ(
        valor(*db, QStringLiteral("SELECT dbo.fnPruebaValorExtra('a', 'abc')")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(
        valor(*otra, QStringLiteral("SELECT dbo.fnPruebaValorExtra('a', 'abcd')")).toDouble(), 4);
    const std::vector<plat::sql::ExtraFunction> registradas = plat::sql::extraFunctions();
    EXPECT_EQ(std::count_if(registradas.begin(), registradas.end(),
                            [](const plat::sql::ExtraFunction &f) {
                                return f.name == QLatin1String("fnPruebaValorExtra");
                            }),
              1);
    plat::sql::registerExtraFunction(valorDe(false));

    // A body that fails makes the calling statement fail.
    db->execute(QStringLiteral("DROP TABLE T_EXTRA"));
    EXPECT_THROW(db->execute(QStringLiteral("SELECT dbo.fnPruebaValorExtra('a', '')")),
                 plat::sql::SqlError);
}

INSTANTIATE_FOR_ENGINES(ExtraFunctionsDb);

// A table function gives its rows by argument, with an alias, a condition and a bound argument;
// called without its arguments it fails as the statement.
TEST_P(ExtraFunctionsDb, LasFuncionesDeTablaDanSusFilas)
{
    db->execute(QStringLiteral("CREATE TABLE T_FILAS (k VARCHAR(10) NOT NULL, n INT, v FLOAT)"));
    db->execute(QStringLiteral(
        "INSERT INTO T_FILAS (k, n, v) VALUES ('a', 1, 2.5), ('a', 2, 3), ('b', 3, 4)"));
    plat::sql::ExtraFunction f;
    f.name = QStringLiteral("fnPruebaFilas");
    f.argumentCount = 1;
    f.columns = QStringList{QStringLiteral("n"), QStringLiteral("v")};
    f.sqliteQuery = QStringLiteral("SELECT n, v FROM T_FILAS WHERE k = ?1 ORDER BY n");
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION fnPruebaFilas(p_k text) RETURNS TABLE (n integer, v double "
        "precision) LANGUAGE plpgsql STABLE AS $f$ BEGIN RETURN QUERY SELECT T.n, "
        "T.v::double precision FROM T_FILAS T WHERE T.k = p_k ORDER BY T.n; END $f$");
    plat::sql::registerExtraFunction(f);
    const auto filas = [&](const QString &Sentencia, const QVariantList &Valores = {}) {
        const plat::sql::Result r = db->execute(Sentencia, Valores);
        QStringList l;
        for (int i = 0; i < r.rowCount(); ++i)
            l << r.value(i, 0).toString() + u'|' + r.value(i, 1).toString();
        return l;
    };
    EXPECT_EQ(filas(QStringLiteral("SELECT n, v FROM fnPruebaFilas('a') ORDER BY n")),
              (QStringList{QStringLiteral("1|2.5"), QStringLiteral("2|3")}));
    EXPECT_EQ(filas(QStringLiteral("SELECT F.n, F.v FROM dbo.fnPruebaFilas('a') F WHERE F.v > "
                                   "2.6")),
              QStringList{QStringLiteral("2|3")});
    EXPECT_EQ(
        filas(QStringLiteral("SELECT F.n, F.v FROM fnPruebaFilas(?) AS F"), {QStringLiteral("b")}),
        QStringList{QStringLiteral("3|4")});
    EXPECT_TRUE(filas(QStringLiteral("SELECT n, v FROM fnPruebaFilas('z')")).isEmpty());
    EXPECT_THROW(db->execute(QStringLiteral("SELECT n FROM fnPruebaFilas()")), plat::sql::SqlError);
}
