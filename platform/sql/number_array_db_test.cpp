// Lists of numbers bound as one parameter, on each engine: every value read back by a function of
// the database is the one appended, in its place, nulls included.
#include "number_array.h"

#include "extra_functions.h"
#include "testing/sql_fixture.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

namespace number_array_db_test {

// A table function giving the list's elements with their positions from 1: fnPruebaListaReales
// for a list of doubles, fnPruebaListaEnteros for integers.
void registrarFunciones()
{
    for (const bool enteros : {false, true}) {
        plat::sql::ExtraFunction f;
        f.name = enteros ? QStringLiteral("fnPruebaListaEnteros")
                         : QStringLiteral("fnPruebaListaReales");
        f.argumentCount = 1;
        f.columns = QStringList{QStringLiteral("Posicion"), QStringLiteral("Valor")};
        f.sqliteQuery = QStringLiteral("SELECT key + 1, CAST(value AS %1) FROM json_each(?1)")
                            .arg(enteros ? QLatin1String("INTEGER") : QLatin1String("REAL"));
        f.postgresDefinition =
            QStringLiteral("CREATE OR REPLACE FUNCTION %1(p %2[]) RETURNS TABLE (Posicion "
                           "integer, Valor %2) LANGUAGE sql IMMUTABLE AS $f$ SELECT o::integer, "
                           "v FROM unnest(p) WITH ORDINALITY AS u(v, o) $f$")
                .arg(f.name,
                     enteros ? QLatin1String("integer") : QLatin1String("double precision"));
        plat::sql::registerExtraFunction(f);
    }
}

} // namespace number_array_db_test

using namespace number_array_db_test;
using plat::sql::NumberArray;

class NumberArrayDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        testsupport::SqlTest::SetUp();
        registrarFunciones();
    }

    // The list sent and read back: one text per element, "null" for a null, else the value
    // with every digit it needs to be read back exactly.
    QStringList idaYVuelta(const NumberArray &Lista)
    {
        const QString funcion = Lista.type() == NumberArray::Type::Integer
                                    ? QStringLiteral("fnPruebaListaEnteros")
                                    : QStringLiteral("fnPruebaListaReales");
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT Posicion, Valor FROM dbo.%1(?) ORDER BY Posicion").arg(funcion),
            {QVariant::fromValue(Lista)});
        QStringList leidos;
        for (int i = 0; i < r.rowCount(); ++i) {
            EXPECT_EQ(r.value(i, 0).toInt(), i + 1);
            const QVariant &v = r.value(i, 1);
            leidos << (v.isNull() ? QStringLiteral("null")
                                  : QString::number(v.toDouble(), 'g', 17));
        }
        return leidos;
    }

    static QStringList textos(const NumberArray &Lista)
    {
        QStringList t;
        for (qsizetype i = 0; i < Lista.size(); ++i) {
            t << (Lista.isNull(i) ? QStringLiteral("null")
                                  : QString::number(Lista.value(i), 'g', 17));
        }
        return t;
    }
};

INSTANTIATE_FOR_ENGINES(NumberArrayDb);

// Values whose shortest text is long, or near the ends of the type's range, or that a reading
// of text that is not exact would change in the last bit; nulls first, amid and last.
TEST_P(NumberArrayDb, LosValoresVuelvenExactos)
{
    struct Caso
    {
        const char *nombre;
        NumberArray::Type tipo;
        std::vector<std::optional<double>> valores;
    };
    const Caso casos[] = {
        {"reales",
         NumberArray::Type::Double,
         {0.1, 1.0 / 3, -2.0 / 3, 123456789.123456789, 5e-324, -2.2250738585072014e-308, DBL_MAX,
          -DBL_MAX, 1e23, 9007199254740993.0, 0.30000000000000004, 100.0, -0.5, 0}},
        {"reales con nulos",
         NumberArray::Type::Double,
         {std::nullopt, 2.5, std::nullopt, std::nullopt, 7e-7, std::nullopt}},
        {"enteros", NumberArray::Type::Integer, {INT_MIN, -1, 0, 1, 100000, INT_MAX}},
        {"vacía de reales", NumberArray::Type::Double, {}},
        {"vacía de enteros", NumberArray::Type::Integer, {}},
        {"un nulo", NumberArray::Type::Double, {std::nullopt}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        NumberArray lista(caso.tipo);
        for (const std::optional<double> &v : caso.valores) {
            if (v)
                lista.append(*v);
            else
                lista.appendNull();
        }
        EXPECT_EQ(idaYVuelta(lista), textos(lista));
    }
}

// A long list (a regeneration pass sends one per column) arrives whole, in order.
TEST_P(NumberArrayDb, UnaListaLargaLlegaEntera)
{
    NumberArray reales;
    NumberArray enteros(NumberArray::Type::Integer);
    for (int i = 0; i < 100000; ++i) {
        reales.append(std::sqrt(double(i)) * (i % 2 ? -1 : 1));
        enteros.append(i * 7 - 300000);
    }
    EXPECT_EQ(idaYVuelta(reales), textos(reales));
    EXPECT_EQ(idaYVuelta(enteros), textos(enteros));
}
