// Inspections on each engine: pending inspections of a lot through its production entries,
// the skip-lot exemption of a delivery, and countable pieces of an operation by its own
// inspections and by its inspection plans.
#include "calidad_db_test_support.h"

#include <QStringList>

#include <vector>

namespace inspecciones_calidad_db_test {

using Inspecciones = CalidadDbTest;

TEST_P(Inspecciones, UnLoteTieneInspeccionesPendientesPorSusEntradasDeFabricacion)
{
    QStringList sql;
    int numero = 0;
    const auto movimiento = [&](const char *Lote, const char *Tipo, int Documento) {
        sql << QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, NumeroLote, "
                              "TipoMovimiento, NumeroDocumento, Fecha, Cantidad) VALUES (%1, "
                              "'A1', '%2', '%3', %4, '2026-03-01 00:00:00.000', 1)")
                   .arg(++numero)
                   .arg(QLatin1String(Lote), QLatin1String(Tipo))
                   .arg(Documento);
    };
    const auto inspeccion = [&](const char *Documento, const char *Estado) {
        sql << QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, Estado) "
                              "VALUES (%1, '%2', '%3')")
                   .arg(++numero)
                   .arg(QLatin1String(Documento), QLatin1String(Estado));
    };
    movimiento("L1", "EOF", 500); // order 500: operation 20 still pending
    inspeccion("OF:500/10", "Terminado");
    inspeccion("OF:500/20", "Pendiente");
    movimiento("L2", "EOF", 501); // order 501: everything finished
    inspeccion("OF:501/10", "Terminado");
    movimiento("L3", "EC", 502); // a purchase, not a production entry
    inspeccion("OF:502/10", "Pendiente");
    movimiento("L4", "EOF", 50);  // order 50 is not order 500
    movimiento("L5", "SOF", 500); // an exit that names order 500
    movimiento("L5", "EOF", 501);
    ejecutar(sql);

    const struct
    {
        const char *articulo;
        const char *lote;
        bool pendientes;
    } casos[] = {
        {"A1", "L1", true},  {"A1", "L2", false}, {"A1", "L3", false}, {"A1", "L4", false},
        {"A1", "L5", false}, {"A2", "L1", false}, {"", "L1", false},   {"A1", "", false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(std::string(caso.articulo) + "/" + caso.lote);
        EXPECT_EQ(calidad->TieneInspeccionesPendientes(QLatin1String(caso.articulo),
                                                       QLatin1String(caso.lote)),
                  caso.pendientes);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The plan of supplier 1, article A1 and plan G1 with an initial credit of 3, its levels
// (minimum, frequency) and its inspections, oldest first: 'G' good, 'B' bad, 'P' pending with
// defects, 'N' finished with defects of another article.
struct CasoExencion
{
    const char *inspecciones;
    std::vector<std::pair<int, int>> niveles;
    bool exenta;
};

TEST_P(Inspecciones, LaExencionSigueLaRachaDeInspeccionesBuenas)
{
    const CasoExencion casos[] = {
        // good, bad, good, good: a run of 2; (2 + 1) mod 4 = 3.
        {"GBGG", {{1, 4}}, true},
        // a run of 3: (3 + 1) mod 4 = 0.
        {"GBGGG", {{1, 4}}, false},
        // not finished: neither breaks nor extends the run.
        {"GBGPG", {{1, 4}}, true},
        {"GBGGPG", {{1, 4}}, false},
        // no bad one: the initial credit stays, 3 + 2.
        {"GG", {{1, 6}}, false},
        {"GG", {{1, 4}}, true},
        // no inspection yet: the credit alone, 3 + 1 = 4.
        {"", {{1, 4}}, false},
        // the last one bad: a run of 0, no level below it.
        {"GGB", {{0, 4}}, false},
        {"GGB", {{-1, 4}}, true},
        // the last level whose minimum is below the run decides.
        {"BGG", {{1, 2}, {5, 10}}, true},         // 2: line 1, 3 mod 2
        {"BGGGGGGGGG", {{1, 2}, {5, 10}}, false}, // 9: line 2, 10 mod 10
        {"BGGGGGG", {{1, 2}, {5, 10}}, true},     // 6: line 2, 7 mod 10
        // 5 is not above line 2's minimum: line 1, 6 mod 2.
        {"BGGGGG", {{1, 2}, {5, 10}}, false},
    };

    for (const CasoExencion &caso : casos) {
        SCOPED_TRACE(caso.inspecciones);
        QStringList sql{QStringLiteral("DELETE FROM NIVINSP"),
                        QStringLiteral("DELETE FROM LNIVINSP"),
                        QStringLiteral("DELETE FROM INSPECC"),
                        QStringLiteral("INSERT INTO NIVINSP (CodigoProveedor, CodigoArticulo, "
                                       "CodigoGama, InspeccionesIniciales) VALUES (1, 'A1', "
                                       "'G1', 3)")};
        int linea = 0;
        for (const auto &[minimo, frecuencia] : caso.niveles)
            sql << QStringLiteral("INSERT INTO LNIVINSP (CodigoProveedor, CodigoArticulo, "
                                  "CodigoGama, Linea, NumInspeccionesMin, FrecuenciaInspeccion) "
                                  "VALUES (1, 'A1', 'G1', %1, %2, %3)")
                       .arg(++linea)
                       .arg(minimo)
                       .arg(frecuencia);
        const QString inspecciones = QLatin1String(caso.inspecciones);
        for (int i = 0; i < inspecciones.size(); ++i) {
            const QChar c = inspecciones.at(i);
            const bool terminada = c != u'P';
            const int defectuosas = c == u'G' ? 0 : 2;
            // Numbers run against the dates, so the walk follows the date.
            sql << QStringLiteral("INSERT INTO INSPECC (NumeroInforme, CodigoCuenta, "
                                  "CodigoArticulo, CodigoGama, Fecha, Estado, "
                                  "CantidadDefectuosas) VALUES (%1, 1, 'A1', 'G1', '2026-03-%2 "
                                  "00:00:00.000', '%3', %4)")
                       .arg(100 - i)
                       .arg(i + 1, 2, 10, QLatin1Char('0'))
                       .arg(terminada ? QStringLiteral("Terminado") : QStringLiteral("Pendiente"))
                       .arg(defectuosas);
        }
        // Another article's and another supplier's bad inspections do not count.
        sql << QStringLiteral("INSERT INTO INSPECC (NumeroInforme, CodigoCuenta, CodigoArticulo, "
                              "CodigoGama, Fecha, Estado, CantidadDefectuosas) VALUES (1, 1, "
                              "'A2', 'G1', '2026-04-01 00:00:00.000', 'Terminado', 5)")
            << QStringLiteral("INSERT INTO INSPECC (NumeroInforme, CodigoCuenta, CodigoArticulo, "
                              "CodigoGama, Fecha, Estado, CantidadDefectuosas) VALUES (2, 2, "
                              "'A1', 'G1', '2026-04-01 00:00:00.000', 'Terminado', 5)");
        ejecutar(sql);
        EXPECT_EQ(calidad->EsInspeccionExenta(1, QStringLiteral("A1"), QStringLiteral("G1")),
                  caso.exenta);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // Without a plan the delivery is inspected.
    EXPECT_FALSE(calidad->EsInspeccionExenta(1, QStringLiteral("A1"), QStringLiteral("G2")));
    EXPECT_FALSE(calidad->EsInspeccionExenta(3, QStringLiteral("A1"), QStringLiteral("G1")));
}

TEST_P(Inspecciones, UnNivelSinFrecuenciaHaceInspeccionarYLoDice)
{
    ejecutar({QStringLiteral("INSERT INTO NIVINSP (CodigoProveedor, CodigoArticulo, CodigoGama, "
                             "InspeccionesIniciales) VALUES (1, 'A1', 'G1', 3)"),
              QStringLiteral("INSERT INTO LNIVINSP (CodigoProveedor, CodigoArticulo, CodigoGama, "
                             "Linea, NumInspeccionesMin, FrecuenciaInspeccion) VALUES (1, 'A1', "
                             "'G1', 1, 0, 2)"),
              QStringLiteral("INSERT INTO LNIVINSP (CodigoProveedor, CodigoArticulo, CodigoGama, "
                             "Linea, NumInspeccionesMin, FrecuenciaInspeccion) VALUES (1, 'A1', "
                             "'G1', 2, 1, 0)")});
    EXPECT_FALSE(calidad->EsInspeccionExenta(1, QStringLiteral("A1"), QStringLiteral("G1")));
    EXPECT_EQ(presentador->texts(),
              QStringList{QStringLiteral(
                  "El nivel 2 del plan de inspección del proveedor 1, artículo A1 y gama G1 tiene "
                  "una frecuencia de inspección 0 no válida (debe ser al menos 1): la entrega se "
                  "inspecciona.")});
}

TEST_P(Inspecciones, LasPiezasContablesSeBuscanEnLaInspeccionYEnSusGamas)
{
    ejecutar({
        // Operation 10/20: its own inspection says so.
        QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, PiezasContables) "
                       "VALUES (1, 'OF:10/20', 'NO')"),
        QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, PiezasContables) "
                       "VALUES (2, 'OF:10/20', 'SI')"),
        // Operation 11/20: not its inspection, its plan G'2 (a quote in the code).
        QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, PiezasContables) "
                       "VALUES (3, 'OF:11/20', 'NO')"),
        QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoGama) VALUES "
                       "(11, 20, 'G''2')"),
        QStringLiteral("INSERT INTO GCNTROL (Codigo, PiezasContables) VALUES ('G''2', 'SI')"),
        // Operation 12/20: a plan without countable pieces.
        QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoGama) VALUES "
                       "(12, 20, 'G3')"),
        QStringLiteral("INSERT INTO GCNTROL (Codigo, PiezasContables) VALUES ('G3', 'NO')"),
        // Operation 14/20: a plan that does not exist; 15/20 none at all.
        QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoGama) VALUES "
                       "(14, 20, 'G9')"),
        QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoGama) VALUES "
                       "(15, 20, '')"),
    });
    // Operation 13/20: two plans, one per line, the second with countable pieces.
    empresaActual().execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                           "CodigoGama) VALUES (13, 20, ?)"),
                            {QStringLiteral("G3\r\nG'2")});
    const struct
    {
        int orden, secuencia;
        bool contables;
    } casos[] = {{10, 20, true},  {11, 20, true},  {12, 20, false}, {13, 20, true}, {14, 20, false},
                 {15, 20, false}, {16, 20, false}, {0, 20, false},  {11, 0, false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(caso.orden).arg(caso.secuencia).toStdString());
        EXPECT_EQ(calidad->HayInspeccionConPiezasContables(caso.orden, caso.secuencia),
                  caso.contables);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

INSTANTIATE_FOR_ENGINES(Inspecciones);

} // namespace inspecciones_calidad_db_test
