// The situation of an order operation on each engine: sums over the counting reports, progress,
// the last operation of a component, a component's version and an order's warehouse.
#include "produccion_db_test_support.h"

class SituacionProduccionDb : public ProduccionDbTest
{
};
INSTANTIATE_FOR_ENGINES(SituacionProduccionDb);

// Two reports of one operation, one of them with pieces that do not count: the pieces are the
// counting report's, the progress the higher of the two, the times and costs of both.
TEST_P(SituacionProduccionDb, SumaSoloLasPiezasContablesYTomaElMayorAvance)
{
    Parte a;
    a.terminadas = 10;
    a.defectuosas = 1;
    a.preparacion = 0.5;
    a.ejecucion = 2;
    a.tarifa = 20;
    a.grado = QStringLiteral("2");
    escribir(a);
    Parte b = a;
    b.numero = 2;
    b.terminadas = 5;
    b.defectuosas = 4;
    b.contables = QStringLiteral("NO");
    b.grado = QStringLiteral("3");
    b.fecha = dia(2026, 3, 5);
    escribir(b);

    const QVariantList s = produccion->SituacionOperacionVar(
        100, 20,
        QStringLiteral("CantidadTerminada;GradoAvance;CantidadDefectuosasParte;TiempoEjecucion;"
                       "CosteEjecucion;CostePreparacion;FechaFinalizacion"),
        plat::DateTime());
    ASSERT_EQ(s.size(), 7);
    EXPECT_DOUBLE_EQ(s[0].toDouble(), 10);
    EXPECT_EQ(s[1].toString(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(s[2].toDouble(), 1);
    EXPECT_DOUBLE_EQ(s[3].toDouble(), 4);
    EXPECT_DOUBLE_EQ(s[4].toDouble(), 80);
    EXPECT_DOUBLE_EQ(s[5].toDouble(), 20);
    EXPECT_EQ(s[6].value<plat::DateTime>().datePart(), dia(2026, 3, 5));

    // A date bound leaves the later report out.
    const QVariantList hasta = produccion->SituacionOperacionVar(
        100, 20, QStringLiteral("GradoAvance;TiempoEjecucion"), dia(2026, 3, 3));
    EXPECT_EQ(hasta.value(0).toString(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(hasta.value(1).toDouble(), 2);

    // Sequence 0 is the highest sequence that makes the order's own article (20, not 5).
    EXPECT_DOUBLE_EQ(
        produccion
            ->SituacionOperacionVar(100, 0, QStringLiteral("CantidadTerminada"), plat::DateTime())
            .value(0)
            .toDouble(),
        10);
    EXPECT_EQ(produccion->GradoAvanceOperacion(100, 20), QStringLiteral("3"));
}

// Names the table does not know leave their element unassigned; an operation without reports
// sums to 0 and its progress is "0"; order 0 and empty names give the one empty element.
TEST_P(SituacionProduccionDb, NombresDesconocidosYOperacionSinPartes)
{
    const QVariantList s = produccion->SituacionOperacionVar(
        100, 10, QStringLiteral("Desconocido;CantidadTerminada;GradoAvance;FechaFinalizacion"),
        plat::DateTime());
    ASSERT_EQ(s.size(), 4);
    EXPECT_FALSE(s[0].isValid());
    EXPECT_DOUBLE_EQ(s[1].toDouble(), 0);
    EXPECT_TRUE(s[1].isValid());
    EXPECT_EQ(s[2].toString(), QString());
    EXPECT_EQ(s[3].value<plat::DateTime>().value(), 0);
    EXPECT_EQ(produccion->GradoAvanceOperacion(100, 10), QStringLiteral("0"));
    EXPECT_EQ(produccion->GradoAvanceOperacion(0, 10), QStringLiteral("0"));

    for (const auto &[orden, campos] :
         {std::pair{0, QStringLiteral("CantidadTerminada")}, std::pair{100, QString()}}) {
        const QVariantList vacio =
            produccion->SituacionOperacionVar(orden, 10, campos, plat::DateTime());
        ASSERT_EQ(vacio.size(), 1);
        EXPECT_FALSE(vacio[0].isValid());
    }
}

// The quantity still to receive on purchase lines made for the order operation; no report is
// needed for it.
TEST_P(SituacionProduccionDb, CantidadPendienteDeRecibirDeLaOperacion)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("LENTRADA"), QStringLiteral("Database"),
                                          QString()));
    ejecutar({QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, "
                             "Cantidad, Estado, Destino) VALUES (7, 1, 'OF:100/10', 8, "
                             "'Pendiente', 'OF:100/10')"),
              QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, "
                             "Cantidad, Estado, Destino) VALUES (7, 2, 'OF:100/20', 50, "
                             "'Pendiente', 'OF:100/20')")});
    const QVariantList s = produccion->SituacionOperacionVar(
        100, 10, QStringLiteral("CantidadPendienteRecibir"), plat::DateTime());
    ASSERT_EQ(s.size(), 1);
    EXPECT_DOUBLE_EQ(s[0].toDouble(), 8);
}

// The last operation of a component is the last of its own sequences, whatever later sequences
// of the order make.
TEST_P(SituacionProduccionDb, UltimaOperacionDelComponente)
{
    EXPECT_TRUE(produccion->EsUltimaOperacionComponente(100, 5));
    EXPECT_FALSE(produccion->EsUltimaOperacionComponente(100, 10));
    EXPECT_TRUE(produccion->EsUltimaOperacionComponente(100, 20));
    EXPECT_FALSE(produccion->EsUltimaOperacionComponente(0, 20));
}

// Versions only under version control: the order's own for its article, the component list's
// for a component; warehouses only under warehouse control, the production warehouse when the
// order has none.
TEST_P(SituacionProduccionDb, VersionYAlmacenDeLaOrden)
{
    ejecutar({QStringLiteral("UPDATE CORDEN SET Version = 'VM' WHERE CodigoComponente = 'MAT'"),
              QStringLiteral("UPDATE PARAALMA SET AlmacenProduccion = 'PR'"),
              QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo) VALUES (101, 'PROD')")});
    EXPECT_EQ(produccion->VersionComponenteOrden(100, QStringLiteral("PROD")), QString());
    EXPECT_EQ(produccion->CodigoAlmacenOrden(100), QString());
    controles("SI", "NO", "SI");
    EXPECT_EQ(produccion->VersionComponenteOrden(100, QStringLiteral("PROD")),
              QStringLiteral("V2"));
    EXPECT_EQ(produccion->VersionComponenteOrden(100, QStringLiteral("MAT")), QStringLiteral("VM"));
    EXPECT_EQ(produccion->VersionComponenteOrden(100, QStringLiteral("OTRO")), QString());
    EXPECT_EQ(produccion->VersionComponenteOrden(999, QStringLiteral("PROD")), QString());
    EXPECT_EQ(produccion->VersionComponenteOrden(0, QStringLiteral("PROD")), QString());
    EXPECT_EQ(produccion->CodigoAlmacenOrden(100), QStringLiteral("A1"));
    EXPECT_EQ(produccion->CodigoAlmacenOrden(101), QStringLiteral("PR"));
}
