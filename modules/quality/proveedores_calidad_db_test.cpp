// The rating of a supplier on each engine: receipts inspected line by line, as a whole or not at
// all, demerit points out of range, a period without receipts, levels met exactly, receipts
// whose numbers share a prefix, and a failed statement.
#include "calidad_db_test_support.h"

#include "data/sesion_empresa.h"

#include <QStringList>

namespace proveedores_calidad_db_test {

class ProveedoresCalidadDb : public CalidadDbTest
{
protected:
    void SetUp() override
    {
        CalidadDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList sql;
        // Receipt number, supplier, date; then its lines (line, quantity).
        const auto entrada = [&sql](int Numero, int Proveedor, const char *Dia,
                                    std::initializer_list<std::pair<int, double>> Lineas) {
            sql << QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, CodigoProveedor, Fecha) "
                                  "VALUES (%1, %2, %3)")
                       .arg(Numero)
                       .arg(Proveedor)
                       .arg(sqlDia(Dia));
            for (const auto &[linea, cantidad] : Lineas)
                sql << QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad) "
                                      "VALUES (%1, %2, %3)")
                           .arg(Numero)
                           .arg(linea)
                           .arg(cantidad);
        };
        int informe = 0;
        const auto inspeccion = [&sql, &informe](const char *Documento, int Puntos) {
            sql << QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, "
                                  "PuntosDemerito, Estado) VALUES (%1, '%2', %3, 'Terminado')")
                       .arg(++informe)
                       .arg(QLatin1String(Documento))
                       .arg(Puntos);
        };
        // Supplier 1: no inspection; four lines with quantity (a line of 0 and a receipt out
        // of the period do not count).
        entrada(1, 1, "2026-03-01", {{1, 5}, {2, 3}, {3, 0}});
        entrada(2, 1, "2026-03-31", {{1, 1}, {2, 2}});
        entrada(3, 1, "2026-04-01", {{1, 1}});
        inspeccion("3", 100);
        // Supplier 2: inspected by line, 0 and 20 points.
        entrada(4, 2, "2026-03-10", {{1, 5}, {2, 5}});
        inspeccion("4/1", 0);
        inspeccion("4/2", 20);
        // Supplier 3: nothing in the period.
        entrada(5, 3, "2026-02-28", {{1, 5}});
        // Supplier 4: receipt 7 inspected by line (line 2 without inspection, line 3 of
        // quantity 0 not counted though inspected), receipt 70 as a whole: neither takes the
        // other's inspections.
        entrada(7, 4, "2026-03-10", {{1, 5}, {2, 5}, {3, 0}});
        inspeccion("7/1", 30);
        inspeccion("7/3", 100);
        entrada(70, 4, "2026-03-11", {{1, 5}, {2, 5}});
        inspeccion("70", 60);
        // Supplier 5: a receipt's own inspections, points out of range.
        entrada(8, 5, "2026-03-10", {{1, 5}, {2, 5}, {3, 5}});
        inspeccion("8", -5);
        inspeccion("8", 150);
        ejecutar(sql);
    }
};

TEST_P(ProveedoresCalidadDb, LaCategoriaSaleDelIndiceDeLasLineasRecibidas)
{
    const struct
    {
        int proveedor;
        double iqs;
        const char *categoria;
    } casos[] = {
        // All perfect: 101 - 4 / 4.
        {1, 100, "A"},
        // 101 - (1 + 20) / 2, below A and exactly level B.
        {2, 90.5, "B"},
        // No receipt in the period.
        {3, -1, "?"},
        // Lines 7/1 (30), 7/2 (perfect) and receipt 70 once at 60: 101 - (30 + 1 + 60) / 3.
        {4, 101 - 91.0 / 3, "C"},
        // -5 counts as 0 (weighing 1) and 150 as 100: 101 - 101 / 2.
        {5, 50.5, "C"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.proveedor);
        double iqs = 12345;
        EXPECT_EQ(
            calidad->CategoriaProveedor(caso.proveedor, dia(2026, 3, 1), dia(2026, 3, 31), iqs),
            QLatin1String(caso.categoria));
        EXPECT_DOUBLE_EQ(iqs, caso.iqs);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(ProveedoresCalidadDb, LasLineasDeUnaEntradaNoDependenDeLaIntercalacion)
{
    // A collation that orders texts ignoring punctuation puts "70" between "7/" and "7/9999":
    // receipt 7's lines are still told apart from receipt 70 by their prefix "7/".
    if (isPostgres()) {
        runNative("SELECT 1;",
                  "CREATE COLLATION $S.sin_puntuacion (provider = icu, locale = "
                  "'es-u-ka-shifted'); ALTER TABLE $S.inspecc ALTER COLUMN numerodocumento TYPE "
                  "varchar(30) COLLATE $S.sin_puntuacion;");
        ASSERT_EQ(empresaActual()
                      .execute(QStringLiteral("SELECT COUNT(*) FROM INSPECC WHERE NumeroDocumento "
                                              ">= '7/' AND NumeroDocumento <= '7/9999'"))
                      .value(0, 0)
                      .toInt(),
                  3);
    }
    double iqs = 0;
    EXPECT_EQ(calidad->CategoriaProveedor(4, dia(2026, 3, 1), dia(2026, 3, 31), iqs),
              QLatin1String("C"));
    EXPECT_DOUBLE_EQ(iqs, 101 - 91.0 / 3);
}

TEST_P(ProveedoresCalidadDb, UnIndiceBajoElUltimoNivelNoTieneCategoria)
{
    ejecutar({QStringLiteral(
        "UPDATE PARACALI SET NivelCategoriaProveedorC = 60, NivelCategoriaProveedorD = 60")});
    calidad.reset();
    calidad = std::make_unique<TMDCalidad>(&plat::Component::Application(), Sesion());
    double iqs = 0;
    EXPECT_EQ(calidad->CategoriaProveedor(5, dia(2026, 3, 1), dia(2026, 3, 31), iqs),
              QLatin1String("?"));
    EXPECT_DOUBLE_EQ(iqs, 50.5);
    // A level of -1 takes in a period without receipts.
    ejecutar({QStringLiteral("UPDATE PARACALI SET NivelCategoriaProveedorD = -1")});
    calidad.reset();
    calidad = std::make_unique<TMDCalidad>(&plat::Component::Application(), Sesion());
    EXPECT_EQ(calidad->CategoriaProveedor(3, dia(2026, 3, 1), dia(2026, 3, 31), iqs),
              QLatin1String("D"));
    EXPECT_DOUBLE_EQ(iqs, -1);
}

TEST_P(ProveedoresCalidadDb, UnaSentenciaFallidaNoDaCategoria)
{
    // Without the inspections the lines cannot be rated: no rating rather than a perfect one.
    ejecutar({QStringLiteral("DROP TABLE INSPECC")});
    double iqs = 0;
    EXPECT_EQ(calidad->CategoriaProveedor(1, dia(2026, 3, 1), dia(2026, 3, 31), iqs),
              QLatin1String("?"));
    EXPECT_DOUBLE_EQ(iqs, -1);
    ASSERT_EQ(presentador->texts().size(), 1) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(presentador->texts().first().startsWith(
        QStringLiteral("No se ha podido calcular la categoría del proveedor 1. Motivo: ")))
        << presentador->texts().first().toStdString();
}

INSTANTIATE_FOR_ENGINES(ProveedoresCalidadDb);

} // namespace proveedores_calidad_db_test
