// The manufacturing data module's order trees, planned and actual costs, templates copied from
// an order and new order numbers, on each engine.
#include "modulo_fabricacion.h"

#include "data/database.h"
#include "data/sesion_empresa.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/geneinic.h"
#include "warehouse/arbol_almacen.h"

#include "base/scripted_presenter.h"
#include "sql/sql_error.h"
#include "testing/test_support.h"

#include <QProcess>

#include <cstdio>
#include <memory>
#include <optional>

namespace modulo_fabricacion_ordenes_db_test {

// Order 100 with sub-orders 101 and 102, and 103 under 101; order 100 has internal units 10
// (normal), 20 (control) and 30 (no kind), a component unit C1 and external units E1, E2; order
// 101 an internal unit 10.
const QStringList kOrdenes = {
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Cantidad) VALUES (100, "
                   "'Bastidor', 5)"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, OrdenPrincipal) VALUES (101, "
                   "'Larguero', 100)"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, OrdenPrincipal) VALUES (102, "
                   "'Travesaño', 100)"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, OrdenPrincipal) VALUES (103, "
                   "'Refuerzo', 101)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, Tiempo, Tarifa) VALUES (100, '10', 'OP10', 'Soldar', "
                   "'Normal', 2, 30)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, Tiempo, Tarifa) VALUES (100, '20', 'CT', 'Revisar', "
                   "'Control', 1, 100)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Tiempo, Tarifa) "
                   "VALUES (100, '30', 'OP30', 1, 5)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion) VALUES (101, '10', 'OP11', 'Cortar', 'Normal')"),
    QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Descripcion, "
                   "Importe) VALUES (100, 'C1', 'TORN', 'Tornillo | M8', 40)"),
    QStringLiteral("INSERT INTO UDADEXT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "PrecioTrabajos, Cantidad) VALUES (100, 'E1', 'GALV', 'Galvanizado', 3, 4)"),
    QStringLiteral("INSERT INTO UDADEXT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "PrecioTrabajos, PrecioMateriales, Cantidad) VALUES (100, 'E2', 'PINT', "
                   "'Pintado', 1, 1, 2)"),
};

// The texts of a tree's nodes, each indented two blanks a level.
QStringList nodos(const ArbolAlmacen &Arbol)
{
    QStringList textos;
    for (const NodoArbol &n : Arbol.Nodos)
        textos << QString(2 * (n.Nivel - 1), u' ') + n.Texto;
    return textos;
}

// What a station is told: the order number it must insert once it has asked for one.
const char *const kVarNumeroPuesto = "DUVUROV_ORDENES_NUMERO";

} // namespace modulo_fabricacion_ordenes_db_test

using namespace modulo_fabricacion_ordenes_db_test;

class FabricacionOrdenesDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"ORDENF", "UDADINT", "UDADEXT", "UDADCOM", "ORDENFP", "UDADINTP", "UDADEXTP",
              "UDADCOMP", "SERIE", "PARAFABR", "PARTEF", "PARTMATF", "ENTRADA", "LENTRADA"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar(kOrdenes);
        ejecutar({QStringLiteral("INSERT INTO PARAFABR (IdRegistro, IncluirGastosEnCostes, "
                                 "Series) VALUES (1, 'NO', 'NO')")});
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        fabricacion.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    QStringList filasDe(const QString &Sentencia) { return filas(*db, Sentencia); }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDFabricacion> fabricacion;
};
INSTANTIATE_FOR_ENGINES(FabricacionOrdenesDb);

TEST_P(FabricacionOrdenesDb, ArbolDeUnaOrdenEnOrdenDePosicion)
{
    EXPECT_EQ(fabricacion->GetOTHijas(100, QString()), QStringLiteral("100|101|103|102|"));
    EXPECT_EQ(fabricacion->GetOTHijas(101, QStringLiteral("ConUdInternas")),
              QStringLiteral("101|103|"));
    EXPECT_EQ(fabricacion->GetOTHijas(103, QString()), QStringLiteral("103|"));
    EXPECT_EQ(fabricacion->GetOTHijas(0, QString()), QString());
    // An order that does not exist is its own tree, without children.
    EXPECT_EQ(fabricacion->GetOTHijas(555, QString()), QStringLiteral("555|"));

    // Several roots, one that names no order (no statement is given its text), and a blank
    // line; the tree is emptied first.
    ArbolAlmacen arbol;
    arbol.AgregarRaiz(QStringLiteral("antiguo"));
    fabricacion->GetTreeViewOT(QStringLiteral("101\r\n\r\n1 OR 1=1\n102"), arbol, QString());
    EXPECT_EQ(nodos(arbol), (QStringList{QStringLiteral("101"), QStringLiteral("  103"),
                                         QStringLiteral("1 OR 1=1"), QStringLiteral("102")}));
    EXPECT_EQ(arbol.Padre(1), 0);
    // An empty list leaves the tree as it was.
    fabricacion->GetTreeViewOT(QString(), arbol, QString());
    EXPECT_EQ(arbol.Cantidad(), 4);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
}

TEST_P(FabricacionOrdenesDb, UnCicloDeOrdenesPrincipalesNoCreceSinFin)
{
    // 200 and 201 are each other's principal; 300 is its own.
    ejecutar(
        {QStringLiteral("INSERT INTO ORDENF (NumeroOrden, OrdenPrincipal) VALUES (200, 201)"),
         QStringLiteral("INSERT INTO ORDENF (NumeroOrden, OrdenPrincipal) VALUES (201, 200)"),
         QStringLiteral("INSERT INTO ORDENF (NumeroOrden, OrdenPrincipal) VALUES (300, 300)")});
    EXPECT_EQ(fabricacion->GetOTHijas(200, QString()), QStringLiteral("200|201|200|"));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("La Orden o Plantilla 200 está dentro de sí "
                                                   "misma: no se desarrolla de nuevo.")});
    EXPECT_EQ(fabricacion->GetOTHijas(300, QString()), QStringLiteral("300|300|"));
    EXPECT_EQ(presentador->unanswered(), 0);
}

TEST_P(FabricacionOrdenesDb, UnArbolMuyProfundoPreguntaYSeDetiene)
{
    // A chain of 120 orders, each the principal of the next.
    QStringList cadena;
    for (int i = 0; i < 120; ++i) {
        cadena << QStringLiteral("INSERT INTO ORDENF (NumeroOrden, OrdenPrincipal) VALUES (%1, %2)")
                      .arg(1000 + i)
                      .arg(i == 0 ? 0 : 999 + i);
    }
    ejecutar(cadena);
    const QString pregunta = QStringLiteral("El árbol de ésta Orden o Plantilla podría tener un "
                                            "desarrollo infinito. ¿Desea abortar la construcción "
                                            "del mismo?");
    const QString excesivo =
        QStringLiteral("¡ El árbol de ésta Orden o Plantilla tiene un desarrollo excesivo !");
    struct Caso
    {
        bool Abortar;
        int Nodos;
        QStringList Avisos;
    };
    // Asked once the levels below 21 have been read (23 nodes); stopped once those below 101
    // have been (103 nodes).
    for (const Caso &caso : {Caso{true, 23, {}}, Caso{false, 103, {excesivo}}}) {
        presentador->clear();
        presentador->answerQuestion(caso.Abortar);
        ArbolAlmacen arbol;
        fabricacion->GetTreeViewOT(QStringLiteral("1000"), arbol, QString());
        EXPECT_EQ(arbol.Cantidad(), caso.Nodos) << caso.Abortar;
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question), QStringList{pregunta});
        EXPECT_EQ(avisos(), caso.Avisos);
        EXPECT_TRUE(presentador->allAnswersUsed());
        // A chain: every node the only child of the one before.
        for (int i = 1; i < arbol.Cantidad(); ++i)
            ASSERT_EQ(arbol.Padre(i), i - 1);
    }
}

TEST_P(FabricacionOrdenesDb, UnidadesBajoCadaOrdenYRellenoSinDuplicar)
{
    ArbolAlmacen arbol;
    const QString opciones = QStringLiteral("ConUdInternas;ConUdComerciales");
    fabricacion->GetTreeViewOT(QStringLiteral("100"), arbol, QStringLiteral("ConUd;") + opciones);
    const QStringList esperado = {
        QStringLiteral("100"),
        QStringLiteral("  Ud.Com: C1 · TORN · Tornillo | M8"),
        QStringLiteral("  Ud.Int: 10 · OP10 · Soldar"),
        QStringLiteral("  Ud.Int: 20 · CT · Revisar"),
        // "|" becomes " · " before the text is trimmed: an empty last value leaves its " ·".
        QStringLiteral("  Ud.Int: 30 · OP30 ·"),
        QStringLiteral("  101"),
        QStringLiteral("    Ud.Int: 10 · OP11 · Cortar"),
        QStringLiteral("    103"),
        QStringLiteral("  102"),
    };
    EXPECT_EQ(nodos(arbol), esperado);
    EXPECT_TRUE(TMDFabricacion::EsNodoOTConUnidades(arbol, 0));
    EXPECT_TRUE(TMDFabricacion::EsNodoDeUnidadesOT(arbol, 1));
    EXPECT_FALSE(TMDFabricacion::EsNodoDeUnidadesOT(arbol, 5));
    EXPECT_FALSE(TMDFabricacion::EsNodoOTConUnidades(arbol, 7)); // 103: no children
    EXPECT_FALSE(TMDFabricacion::EsNodoOTConUnidades(arbol, 8)); // 102

    // Filling again replaces the unit nodes; another kind replaces them with its own.
    EXPECT_TRUE(fabricacion->FillTreeViewUd(QStringLiteral("100\r\n101"), arbol, opciones));
    EXPECT_EQ(nodos(arbol), esperado);
    EXPECT_TRUE(
        fabricacion->FillTreeViewUd(QStringLiteral("100"), arbol, QStringLiteral("ConUdExternas")));
    EXPECT_EQ(
        nodos(arbol).mid(0, 4),
        (QStringList{QStringLiteral("100"), QStringLiteral("  Ud.Ext: E1 · GALV · Galvanizado"),
                     QStringLiteral("  Ud.Ext: E2 · PINT · Pintado"), QStringLiteral("  101")}));
    // Orders without units of the kind asked for lose their old ones and get none.
    EXPECT_FALSE(fabricacion->FillTreeViewUd(QStringLiteral("101\n102\n999"), arbol,
                                             QStringLiteral("ConUdComerciales")));
    EXPECT_TRUE(fabricacion->FillTreeViewUd(QStringLiteral("100"), arbol,
                                            QStringLiteral("ConUdComerciales")));
    EXPECT_EQ(
        nodos(arbol),
        (QStringList{QStringLiteral("100"), QStringLiteral("  Ud.Com: C1 · TORN · Tornillo | M8"),
                     QStringLiteral("  101"), QStringLiteral("    103"), QStringLiteral("  102")}));
    EXPECT_FALSE(fabricacion->FillTreeViewUd(QString(), arbol, opciones));
}

TEST_P(FabricacionOrdenesDb, CostesPrevistosYRealesDeUnaOrden)
{
    ejecutar({
        // Work reports: one in March, one in May (outside the range asked for).
        QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, NumeroOrden, Unidad, "
                       "Tiempo, Importe, GradoAvance, NumeroMarcaje) VALUES (7, '2026-03-02 "
                       "00:00:00.000', '1899-12-30 08:00:00.000', 100, '10', 1, 25, '2', 1)"),
        QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, NumeroOrden, Unidad, "
                       "Tiempo, Importe, GradoAvance, NumeroMarcaje) VALUES (7, '2026-05-02 "
                       "00:00:00.000', '1899-12-30 08:00:00.000', 100, '10', 1, 1000, '2', 2)"),
        QStringLiteral("INSERT INTO PARTMATF (NumeroParte, NumeroOrden, Unidad, Fecha, Cantidad, "
                       "Importe) VALUES (1, 100, 'C1', '2026-03-03 00:00:00.000', 2, 18)"),
        QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, Fecha, Cambio) VALUES (1, "
                       "'2026-03-04 00:00:00.000', 0)"),
        QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad, Importe, Destino) "
                       "VALUES (1, 1, 4, 11, 'UE:100/E1')"),
    });
    double previstoCOM = -1, realCOM = -1, previstoINT = -1, realINT = -1, previstoEXT = -1,
           realEXT = -1;
    fabricacion->CalculaCostesOT(100, plat::DateTime::encodeDate(2026, 3, 1),
                                 plat::DateTime::encodeDate(2026, 3, 31), previstoCOM, realCOM,
                                 previstoINT, realINT, previstoEXT, realEXT);
    EXPECT_DOUBLE_EQ(previstoCOM, 40);
    EXPECT_DOUBLE_EQ(realCOM, 18);
    // 2 x 30 of unit 10 and 1 x 5 of unit 30 (no kind); the control unit 20 is left out.
    EXPECT_DOUBLE_EQ(previstoINT, 65);
    EXPECT_DOUBLE_EQ(realINT, 25);
    // (3 + no materials) x 4 and (1 + 1) x 2.
    EXPECT_DOUBLE_EQ(previstoEXT, 16);
    EXPECT_DOUBLE_EQ(realEXT, 11);

    // An order without units costs nothing; order 0 reads nothing.
    for (int orden : {102, 0}) {
        fabricacion->CalculaCostesOT(orden, plat::DateTime::encodeDate(2026, 1, 1),
                                     plat::DateTime::encodeDate(2026, 12, 31), previstoCOM, realCOM,
                                     previstoINT, realINT, previstoEXT, realEXT);
        EXPECT_EQ((QList<double>{previstoCOM, realCOM, previstoINT, realINT, previstoEXT, realEXT}),
                  (QList<double>{0, 0, 0, 0, 0, 0}))
            << orden;
    }
}

TEST_P(FabricacionOrdenesDb, PlantillaCopiadaDeUnArbolDeOrdenes)
{
    presentador->answerPrompt(QStringLiteral("T"));
    EXPECT_EQ(fabricacion->CrearPlantillaDesdeOT(100), QString());
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt),
              QStringList{QStringLiteral("Introduzca el Código de la nueva Plantilla:")});
    // The order's description is the code proposed.
    EXPECT_EQ(presentador->shown().back().value, QStringLiteral("Bastidor"));
    // Positions 100:0, 101:1, 103:2, 102:3; a node's principal is its parent's template.
    EXPECT_EQ(
        filasDe(QStringLiteral("SELECT CodigoPlantilla, PlantillaPrincipal, NumeroOrden, "
                               "Descripcion, OrdenPrincipal FROM ORDENFP ORDER BY "
                               "CodigoPlantilla")),
        (QStringList{QStringLiteral("T||100|Bastidor|0"), QStringLiteral("T-1|T|101|Larguero|100"),
                     QStringLiteral("T-2|T-1|103|Refuerzo|101"),
                     QStringLiteral("T-3|T|102|Travesaño|100")}));
    EXPECT_EQ(filasDe(QStringLiteral("SELECT CodigoPlantilla, Unidad, NumeroOrden, "
                                     "CodigoOperacion, TipoOperacion, Tiempo FROM UDADINTP "
                                     "ORDER BY CodigoPlantilla, Unidad")),
              (QStringList{
                  QStringLiteral("T|10|100|OP10|Normal|2"), QStringLiteral("T|20|100|CT|Control|1"),
                  QStringLiteral("T|30|100|OP30||1"), QStringLiteral("T-1|10|101|OP11|Normal|0")}));
    EXPECT_EQ(filasDe(QStringLiteral("SELECT CodigoPlantilla, Unidad, Importe FROM UDADCOMP")),
              QStringList{QStringLiteral("T|C1|40")});
    EXPECT_EQ(filasDe(QStringLiteral("SELECT CodigoPlantilla, Unidad FROM UDADEXTP ORDER BY "
                                     "Unidad")),
              (QStringList{QStringLiteral("T|E1"), QStringLiteral("T|E2")}));

    // The template's own tree, with its units.
    ArbolAlmacen arbol;
    fabricacion->GetTreeViewOT(QStringLiteral("T"), arbol,
                               QStringLiteral("EsPlantilla ConUd ConUdComerciales"));
    EXPECT_EQ(
        nodos(arbol),
        (QStringList{QStringLiteral("T"), QStringLiteral("  Ud.Com: C1 · TORN · Tornillo | M8"),
                     QStringLiteral("  T-1"), QStringLiteral("    T-2"), QStringLiteral("  T-3")}));
}

TEST_P(FabricacionOrdenesDb, UnaPlantillaQueNoSePuedeHacerNoDejaNadaAMedias)
{
    // T-2 exists: the copy fails at the third node and the two before it are undone.
    ejecutar({QStringLiteral("INSERT INTO ORDENFP (CodigoPlantilla, Descripcion) VALUES ('T-2', "
                             "'Otra')")});
    const auto plantillas = [this] {
        return filasDe(QStringLiteral("SELECT CodigoPlantilla FROM ORDENFP ORDER BY "
                                      "CodigoPlantilla")) +
               filasDe(QStringLiteral("SELECT CodigoPlantilla FROM UDADINTP"));
    };
    struct Caso
    {
        const char *Nombre;
        int Orden;
        std::optional<QString> Codigo;
        QString Respuesta;
    };
    const Caso casos[] = {
        {"plantilla que ya existe", 100, QStringLiteral("T"),
         QStringLiteral("Ya existe la Plantilla T-2.")},
        {"código demasiado largo para sus plantillas", 100, QString(29, u'X'),
         QStringLiteral("El Código de la Plantilla %1 es demasiado largo: sus plantillas no "
                        "pueden pasar de 30 caracteres.")
             .arg(QString(29, u'X'))},
        {"respuesta vacía", 100, QStringLiteral("   "), QString()},
        {"pregunta cancelada", 100, std::nullopt, QString()},
        {"orden que no existe", 555, std::nullopt,
         QStringLiteral("No existe la Orden de Fabricación 555.")},
    };
    for (const Caso &caso : casos) {
        presentador->clear();
        if (caso.Orden != 555)
            presentador->answerPrompt(caso.Codigo);
        EXPECT_EQ(fabricacion->CrearPlantillaDesdeOT(caso.Orden), caso.Respuesta) << caso.Nombre;
        EXPECT_TRUE(presentador->allAnswersUsed()) << caso.Nombre;
        EXPECT_EQ(plantillas(), QStringList{QStringLiteral("T-2")}) << caso.Nombre;
    }
    // A code that fits (a quote in it is a character like any other): the whole tree is
    // written.
    const QString codigo = QStringLiteral("P'") + QString(26, u'X');
    presentador->answerPrompt(codigo);
    EXPECT_EQ(fabricacion->CrearPlantillaDesdeOT(101), QString());
    EXPECT_EQ(filasDe(QStringLiteral("SELECT CodigoPlantilla, PlantillaPrincipal FROM ORDENFP "
                                     "WHERE CodigoPlantilla <> 'T-2' ORDER BY CodigoPlantilla")),
              (QStringList{codigo + u'|', codigo + QStringLiteral("-1|") + codigo}));
}

TEST_P(FabricacionOrdenesDb, NuevoNumeroDeOrdenPorSeries)
{
    ejecutar({QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (7, 5)"),
              QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6)"),
              QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (3, 2)"),
              QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (4, 12)"),
              QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (8, 4)"),
              QStringLiteral("INSERT INTO SERIE (Codigo) VALUES (5)"),
              // Series 7: 70000-79999 (80000 and 7000000 are of other ranges).
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (70003)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (70010)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (80000)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (7000000)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (300000005)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (8999)")});
    // Without series: the highest number plus one, whatever series is named.
    EXPECT_EQ(fabricacion->NuevoNumeroOrden(7), 300000006);
    ejecutar({QStringLiteral("UPDATE PARAFABR SET Series = 'SI'")});
    struct Caso
    {
        int Serie;
        int Numero;
    };
    const Caso casos[] = {
        {7, 70011},     // the highest of the series plus one
        {12, 120001},   // none yet: the lowest of the range plus one
        {3, 300000006}, // 2 digits are too few: 9
        {4, 400000001}, // 12 are too many: 9
        {5, 500000001}, // no digits: 9
        {99, -1},       // no such series
        {-3, -1},       // a negative code names no series
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(fabricacion->NuevoNumeroOrden(caso.Serie), caso.Numero) << caso.Serie;
    EXPECT_TRUE(avisos().isEmpty());
    // Series 8 (8000-8999) is full: no number, and the user is told.
    EXPECT_EQ(fabricacion->NuevoNumeroOrden(8), -1);
    EXPECT_EQ(avisos(),
              QStringList{QStringLiteral("La serie 8 no tiene más números de orden libres.")});

    // Without series on an empty table the first order is 1.
    ejecutar({QStringLiteral("UPDATE PARAFABR SET Series = 'NO'"),
              QStringLiteral("DELETE FROM ORDENF")});
    EXPECT_EQ(fabricacion->NuevoNumeroOrden(0), 1);
}

// Another station: asks for a new order number (series 7) on its own connection, prints it
// ("NUMERO n"), and inserts the order its parent names, as the parent's rival.
TEST(FabricacionOrdenesPuesto, DISABLED_NuevoNumero)
{
    if (AmbitoPuesto::Catalogo().isEmpty())
        GTEST_SKIP() << "started only by the order-number test";
    AmbitoPuesto puesto(30000);
    TModuloDatos modulo(&plat::Component::Application());
    TMDFabricacion fabricacion(&plat::Component::Application(), Sesion());
    std::printf("NUMERO %d\n", fabricacion.NuevoNumeroOrden(7));
    std::fflush(stdout);
    fGENEINIC().Database->Conexion().execute(
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion) VALUES (?, 'Del puesto')"),
        {qEnvironmentVariableIntValue(kVarNumeroPuesto)});
}

TEST_P(FabricacionOrdenesDb, DosPuestosPidenNumeroALaVez)
{
    ejecutar({QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (7, 5)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (70010)"),
              QStringLiteral("UPDATE PARAFABR SET Series = 'SI'")});
    // This station asks, then the other asks on its own connection and inserts first.
    const int numero = fabricacion->NuevoNumeroOrden(7);
    ASSERT_EQ(numero, 70011);
    std::unique_ptr<QProcess> puesto =
        lanzarPuesto(QStringLiteral("FabricacionOrdenesPuesto.DISABLED_NuevoNumero"),
                     {{QString::fromLatin1(kVarNumeroPuesto), QString::number(numero)}});
    ASSERT_TRUE(puesto->waitForFinished(120000));
    const QString salida = QString::fromUtf8(puesto->readAll());
    ASSERT_EQ(puesto->exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("NUMERO 70011"))) << salida.toStdString();
    // The same number: the order's key refuses this station's insert.
    try {
        fGENEINIC().Database->Conexion().execute(
            QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion) VALUES (?, 'Mía')"),
            {numero});
        ADD_FAILURE() << "the second insert of the same number was accepted";
    } catch (const plat::sql::SqlError &e) {
        EXPECT_EQ(e.kind(), plat::sql::SqlError::Kind::DuplicateKey);
    }
    EXPECT_EQ(filasDe(QStringLiteral("SELECT NumeroOrden, Descripcion FROM ORDENF WHERE "
                                     "NumeroOrden = 70011")),
              QStringList{QStringLiteral("70011|Del puesto")});
    EXPECT_EQ(fabricacion->NuevoNumeroOrden(7), 70012);
}
