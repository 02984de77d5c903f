// Default locations of warehouses, process centres and orders; stock by location, and the one
// ordered pass over many combinations against one stock query per combination, on each engine.
#include "almacen_db_test_support.h"

#include "testing/test_support.h"

#include <random>

class UbicacionesDb : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        AlmacenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PROCESO"), QStringLiteral("Database"),
                                              QString()));
    }
};

TEST_P(UbicacionesDb, LasUbicacionesPorDefecto)
{
    ejecutar({
        QStringLiteral("UPDATE PARAALMA SET UbicacionEntrada = 'PE', UbicacionSalida = 'PS', "
                       "AlmacenProduccion = 'PRO', AlmacenFabricacion = 'FAB'"),
        QStringLiteral("INSERT INTO NALMACEN (Codigo, UbicacionEntrada, UbicacionSalida) VALUES "
                       "('GEN', 'GE-E', 'GE-S')"),
        QStringLiteral("INSERT INTO NALMACEN (Codigo, UbicacionEntrada, UbicacionSalida) VALUES "
                       "('PRO', 'PR-E', 'PR-S')"),
        QStringLiteral("INSERT INTO NALMACEN (Codigo, UbicacionEntrada, UbicacionSalida) VALUES "
                       "('FAB', 'FA-E', 'FA-S')"),
        QStringLiteral("INSERT INTO PROCESO (Codigo, UbicacionEntrada, UbicacionSalida) VALUES "
                       "('C1', 'C1-E', 'C1-S')"),
        QStringLiteral("INSERT INTO PROCESO (Codigo) VALUES ('C2')"),
        QStringLiteral("INSERT INTO ORDEN (Numero, CodigoAlmacen) VALUES (7, 'GEN')"),
        QStringLiteral("INSERT INTO ORDEN (Numero) VALUES (8)"),
    });
    struct Caso
    {
        const char *ubicaciones;
        const char *almacenes;
        const char *operacion;
        const char *argumento;
        const char *ubicacion;
    };
    const Caso casos[] = {
        {"SI", "SI", "EntradaAlmacen", "GEN", "GE-E"},
        {"SI", "SI", "SalidaAlmacen", "GEN", "GE-S"},
        {"SI", "SI", "EntradaAlmacen", "NADA", ""},
        {"SI", "SI", "EntradaProceso", "C1", "C1-E"},
        {"SI", "SI", "SalidaProceso", "C1", "C1-S"},
        {"SI", "SI", "EntradaProceso", "C2", "PR-E"},
        {"SI", "SI", "SalidaProceso", "C2", "PR-S"},
        {"SI", "SI", "SalidaOF", "7", "GE-S"},
        {"SI", "SI", "SalidaOF", "8", "PR-S"}, // an order without warehouse: production's
        {"SI", "SI", "SalidaOT", "7", "FA-S"},
        {"SI", "SI", "Entrada", "GEN", "GE-E"},
        {"SI", "SI", "Salida", "7", ""},
        {"SI", "NO", "EntradaAlmacen", "GEN", "PE"},
        {"SI", "NO", "SalidaAlmacen", "GEN", "PS"},
        {"SI", "NO", "EntradaProceso", "C1", "C1-E"},
        {"SI", "NO", "EntradaProceso", "C2", "PE"},
        {"SI", "NO", "SalidaOF", "7", "PS"},
        {"SI", "NO", "SalidaOT", "7", "PS"},
        // Locations not followed: none for warehouses and orders, the default for a centre.
        {"NO", "SI", "EntradaAlmacen", "GEN", ""},
        {"NO", "SI", "SalidaOF", "7", ""},
        {"NO", "SI", "SalidaOT", "7", ""},
        {"NO", "SI", "EntradaProceso", "C1", "PR-E"},
        {"NO", "NO", "EntradaProceso", "C1", "PE"},
        {"NO", "NO", "SalidaProceso", "C1", "PS"},
        {"NO", "SI", "Entrada", "GEN", "GE-E"},
    };
    for (const Caso &c : casos) {
        controles(c.almacenes, "SI", "SI", c.ubicaciones);
        const QString op = QString::fromLatin1(c.operacion);
        const QString arg = QString::fromLatin1(c.argumento);
        const int orden = arg.toInt();
        QString ubicacion;
        if (op == QLatin1String("EntradaAlmacen"))
            ubicacion = almacen->UbicacionEntradaAlmacen(arg);
        else if (op == QLatin1String("SalidaAlmacen"))
            ubicacion = almacen->UbicacionSalidaAlmacen(arg);
        else if (op == QLatin1String("EntradaProceso"))
            ubicacion = almacen->UbicacionEntradaProceso(arg);
        else if (op == QLatin1String("SalidaProceso"))
            ubicacion = almacen->UbicacionSalidaProceso(arg);
        else if (op == QLatin1String("SalidaOF"))
            ubicacion = almacen->UbicacionSalidaOF(orden);
        else if (op == QLatin1String("SalidaOT"))
            ubicacion = almacen->UbicacionSalidaOT(orden);
        else if (op == QLatin1String("Entrada"))
            ubicacion = almacen->UbicacionEntrada(arg);
        else
            ubicacion = almacen->UbicacionSalida(orden);
        EXPECT_EQ(ubicacion, QString::fromLatin1(c.ubicacion))
            << c.ubicaciones << c.almacenes << " " << c.operacion << " " << c.argumento;
    }
}

TEST_P(UbicacionesDb, ElStockPorUbicacionSoloDaLasCombinacionesConStock)
{
    EXPECT_EQ(almacen->CalculaUbicacionesArticulo(QStringLiteral("A1"), QString()), QString());
    const QString cols = QStringLiteral("CodigoAlmacen, Version, NumeroLote, Ubicacion, "
                                        "StockUbicacion");
    mov(1, "EC", "2026-01-01", "08:00", 5, cols, QStringLiteral("'GEN', 'V1', 'L1', 'U1', 5"));
    mov(2, "EC", "2026-01-02", "08:00", 3, cols, QStringLiteral("'GEN', 'V1', 'L2', 'U1', 8"));
    mov(3, "SV", "2026-02-01", "08:00", 3, cols, QStringLiteral("'GEN', 'V1', 'L2', 'U2', -3"));
    mov(4, "EC", "2026-03-01", "08:00", 2, cols, QStringLiteral("'OTR', 'V2', 'L1', 'U3', 2"));
    mov(5, "SV", "2026-03-02", "08:00", 2, cols, QStringLiteral("'OTR', 'V2', 'L1', 'U3', 0"));

    struct Caso
    {
        const char *almacenes, *lotes, *versiones;
        const char *parametros;
        const char *lineas;
    };
    const Caso casos[] = {
        // No dates: every movement counts.
        {"SI", "SI", "SI", "", "U1|GEN|L1|V1|5|\r\nU1|GEN|L2|V1|3|\r\nU2|GEN|L2|V1|-3|\r\n"},
        // Only the locations followed: the location's running stock, "|" for the rest.
        {"NO", "NO", "NO", "", "U1||||8|\r\nU2||||-3|\r\n"},
        {"SI", "NO", "NO", "", "U1|GEN|||8|\r\nU2|GEN|||-3|\r\n"},
        {"SI", "SI", "SI", "DesdeFecha=01/02/2026", "U2|GEN|L2|V1|-3|\r\n"},
        {"SI", "SI", "SI", "HastaFecha=31/01/2026", "U1|GEN|L1|V1|5|\r\nU1|GEN|L2|V1|3|\r\n"},
        {"SI", "SI", "SI", "DesdeFecha=01/03/2026\r\nHastaFecha=01/03/2026", ""},
        {"SI", "SI", "SI", "DesdeFecha=01/01/1850\r\nHastaFecha=31/12/1899", ""},
    };
    for (const Caso &c : casos) {
        controles(c.almacenes, c.lotes, c.versiones, "SI");
        EXPECT_EQ(almacen->CalculaUbicacionesArticulo(QStringLiteral("A1"),
                                                      QString::fromLatin1(c.parametros)),
                  QString::fromLatin1(c.lineas))
            << c.almacenes << c.lotes << c.versiones << " " << c.parametros;
    }
}

// The pass over every combination answers what one StockArticulo per combination answers, on a
// random history with inventories, codes that differ only in case or accents,
// empty and NULL codes, under each set of switches.
TEST_P(UbicacionesDb, UnaPasadaIgualaAUnaConsultaPorCombinacion)
{
    std::mt19937 azar(20261216);
    const QStringList almacenes{QStringLiteral("GEN"), QStringLiteral("gen"), QStringLiteral("OTR"),
                                QString()};
    const QStringList versiones{QStringLiteral("V1"), QStringLiteral("V2"), QString()};
    const QStringList lotes{QStringLiteral("L1"), QStringLiteral("l1"), QStringLiteral("Lá"),
                            QStringLiteral("LA"), QString()};
    const QStringList ubicaciones{QStringLiteral("U1"), QStringLiteral("U2"), QString()};
    const QStringList tipos{QStringLiteral("EC"), QStringLiteral("SV"), QStringLiteral("EDF"),
                            QStringLiteral("ST"), QStringLiteral("I"),  QStringLiteral("EOF")};
    auto elegir = [&](const QStringList &Lista) {
        return Lista.at(int(azar() % unsigned(Lista.size())));
    };
    auto literal = [&](const QString &Valor) {
        // An empty code is stored either way: as the empty text or as NULL.
        if (Valor.isEmpty())
            return azar() % 2 ? QStringLiteral("NULL") : QStringLiteral("''");
        return QStringLiteral("'%1'").arg(Valor);
    };
    for (int n = 1; n <= 300; ++n) {
        const QString dia = QStringLiteral("2026-%1-%2")
                                .arg(1 + n / 60, 2, 10, QLatin1Char('0'))
                                .arg(1 + int(azar() % 28), 2, 10, QLatin1Char('0'));
        const QString hora =
            QStringLiteral("%1:00").arg(8 + int(azar() % 3), 2, 10, QLatin1Char('0'));
        const QString valores = QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8")
                                    .arg(literal(elegir(almacenes)), literal(elegir(versiones)),
                                         literal(elegir(lotes)), literal(elegir(ubicaciones)))
                                    .arg(int(azar() % 50))
                                    .arg(int(azar() % 50))
                                    .arg(int(azar() % 50))
                                    .arg(int(azar() % 50));
        const QString tipo = elegir(tipos);
        mov(n, tipo.toLatin1().constData(), dia.toLatin1().constData(), hora.toLatin1().constData(),
            1 + int(azar() % 9),
            QStringLiteral("CodigoAlmacen, Version, NumeroLote, Ubicacion, StockAlmacen, "
                           "StockVersion, StockLote, StockUbicacion"),
            valores);
    }

    std::vector<TMDAlmacen::CombinacionStock> combinaciones;
    for (const QString &u : ubicaciones + QStringList{QStringLiteral("Todas")})
        for (const QString &a : almacenes)
            for (const QString &v : versiones)
                for (const QString &l :
                     lotes + QStringList{QStringLiteral("Todos"), QStringLiteral("En Blanco")})
                    combinaciones.push_back({a, v, l, u});

    const char *interruptores[][4] = {
        {"SI", "SI", "SI", "SI"}, {"NO", "SI", "NO", "SI"}, {"SI", "NO", "NO", "SI"},
        {"NO", "NO", "NO", "SI"}, {"SI", "SI", "SI", "NO"}, {"NO", "NO", "SI", "NO"},
        {"NO", "NO", "NO", "NO"},
    };
    for (const auto &s : interruptores) {
        controles(s[0], s[1], s[2], s[3]);
        const std::vector<double> pasada =
            almacen->StockCombinaciones(QStringLiteral("A1"), combinaciones);
        ASSERT_EQ(pasada.size(), combinaciones.size());
        int distintas = 0;
        for (size_t i = 0; i < combinaciones.size(); ++i) {
            const TMDAlmacen::CombinacionStock &c = combinaciones[i];
            const double una = almacen->StockArticulo(QStringLiteral("A1"), c.CodigoAlmacen,
                                                      c.Version, c.NumeroLote, c.Ubicacion);
            if (std::abs(una - pasada[i]) > 1e-9 && ++distintas <= 5)
                ADD_FAILURE() << s[0] << s[1] << s[2] << s[3] << " ["
                              << c.CodigoAlmacen.toStdString() << "|" << c.Version.toStdString()
                              << "|" << c.NumeroLote.toStdString() << "|"
                              << c.Ubicacion.toStdString() << "] " << una << " != " << pasada[i];
        }
        EXPECT_EQ(distintas, 0);
    }
}

INSTANTIATE_FOR_ENGINES(UbicacionesDb);
