// The materials a posted work report consumes, on each engine: the quantity its pieces use, the
// batches it takes them from (reserved, then oldest, then asked), waste returned to stock,
// manual components and their confirmation list, components bought for the operation and
// free-text materials; a second posting reverses the first issues and proposes the same lines.
#include "produccion_db_test_support.h"

#include "datamodule/herramientas_dialogos.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"

class MaterialesPartesDb : public ProduccionDbTest
{
protected:
    void TearDown() override
    {
        HerramientasDialogos().MantenimientoLista = nullptr;
        ProduccionDbTest::TearDown();
    }

    // The issues of the report's order, "material|quantity|batch|type", in number order.
    QStringList salidas()
    {
        QStringList lineas;
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT CodigoArticulo, Cantidad, NumeroLote, TipoMovimiento FROM "
                           "MOVIMTO WHERE NumeroDocumento = 100 AND TipoMovimiento IN ('SOF', "
                           "'EDE') ORDER BY Numero"));
        for (int f = 0; f < r.rowCount(); ++f) {
            lineas.append(QStringList{r.value(f, 0).toString(), r.value(f, 1).toString(),
                                      r.value(f, 2).toString(), r.value(f, 3).toString()}
                              .join(u'|'));
        }
        return lineas;
    }

    // The order's component list for operation 1 of its article (sequence 10): one component.
    void componente(const QString &Codigo, double Cantidad, const QString &Tipo,
                    const QString &Manual = QStringLiteral("NO"),
                    const QString &Descripcion = QStringLiteral("Material"), double Precio = 0)
    {
        db->execute(QStringLiteral("DELETE FROM CORDEN"));
        db->execute(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, "
                                   "CodigoComponente, NumeroOperacion, Cantidad, Descripcion, "
                                   "Tipo, Precio, DescuentoManual) VALUES (100, 'PROD', ?, 1, ?, "
                                   "?, ?, ?, ?)"),
                    {Codigo, Cantidad, Descripcion, Tipo, Precio, Manual});
    }

    // A report of pieces on sequence 10, which is not the last of the article: the tests see
    // only its materials (an entry of defective pieces goes to an article without movements).
    Parte parte(double Terminadas, double Defectuosas = 0)
    {
        ejecutar({QStringLiteral("UPDATE ARTICULO SET Comportamiento = 'Sin Movimientos' WHERE "
                                 "Codigo = 'PROD'")});
        Parte p;
        p.secuencia = 10;
        p.proceso = QStringLiteral("P1");
        p.terminadas = Terminadas;
        p.defectuosas = Defectuosas;
        return p;
    }
};
INSTANTIATE_FOR_ENGINES(MaterialesPartesDb);

// The pieces that consume are the good and the defective ones: 10 + 2 pieces of 3 units issue
// 36 units, with a PARTMAT row under the article's description and the issue kept in the
// report. Pieces that do not count issue nothing and reverse nothing.
TEST_P(MaterialesPartesDb, CantidadPorPiezaYPiezasNoContables)
{
    componente(QStringLiteral("MAT"), 3, QStringLiteral("Pieza"));
    Parte p = parte(10, 2);
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(salidas(), QStringList{QStringLiteral("MAT|36||SOF")});
    EXPECT_EQ(leer(QStringLiteral("SELECT PM.Linea, PM.CodigoMaterial, PM.Cantidad, "
                                  "PM.Descripcion, PM.NumeroOperacion FROM PARTMAT PM JOIN "
                                  "MOVIMTO M ON M.Numero = PM.NumeroMovimiento")),
              QStringList{QStringLiteral("1|MAT|36|Chapa|1")});

    Parte no = p;
    no.numero = 2;
    no.contables = QStringLiteral("NO");
    escribir(no);
    // An issue listed in a report whose pieces do not count is not reversed.
    const QString previa =
        db->execute(
              QStringLiteral("SELECT NumeroMovimientoSalida FROM PARTE WHERE NumeroParte = 1"))
            .value(0, 0)
            .toString();
    db->execute(QStringLiteral("UPDATE PARTE SET NumeroMovimientoSalida = ? WHERE NumeroParte = 2"),
                {previa});
    ASSERT_TRUE(publicar(no));
    EXPECT_EQ(salidas(), QStringList{QStringLiteral("MAT|36||SOF")});
}

// Under batch control the proposal takes the order's reserved batches first (in their order),
// then the oldest batches with stock by batch number, then asks for a batch for what remains;
// waste goes back to stock as an entry without batch and without a question.
TEST_P(MaterialesPartesDb, LotesReservadosAntiguosYRestoPreguntado)
{
    struct Caso
    {
        const char *nombre;
        QList<std::pair<QString, double>> lotes; // batches with stock
        QString reservados;
        const char *tipo;
        const char *respuesta; // the batch given for the remainder; nullptr: no question
        QStringList esperadas;
    };
    const QList<Caso> casos = {
        {"reservados",
         {{QStringLiteral("L0"), 100}, {QStringLiteral("L1"), 20}, {QStringLiteral("L2"), 50}},
         QStringLiteral("MAT;L1\r\nMAT;L2"),
         "Pieza",
         nullptr,
         {QStringLiteral("MAT|20|L1|SOF"), QStringLiteral("MAT|10|L2|SOF")}},
        {"antiguos",
         {{QStringLiteral("B"), 100}, {QStringLiteral("A"), 5}},
         QString(),
         "Pieza",
         nullptr,
         {QStringLiteral("MAT|5|A|SOF"), QStringLiteral("MAT|25|B|SOF")}},
        {"resto con lote",
         {{QStringLiteral("A"), 5}},
         QString(),
         "Pieza",
         "L9",
         {QStringLiteral("MAT|5|A|SOF"), QStringLiteral("MAT|25|L9|SOF")}},
        {"resto sin lote",
         {{QStringLiteral("A"), 5}},
         QString(),
         "Pieza",
         "",
         {QStringLiteral("MAT|5|A|SOF"), QStringLiteral("MAT|25||SOF")}},
        {"desperdicio",
         {{QStringLiteral("A"), 50}},
         QString(),
         "Desperdicio",
         nullptr,
         {QStringLiteral("MAT|30||EDE")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TearDown();
        SetUp();
        presentador->clear();
        controles("NO", "SI", "NO");
        componente(QStringLiteral("MAT"), 3, QString::fromLatin1(caso.tipo));
        db->execute(QStringLiteral("UPDATE ORDEN SET NumerosLoteReservados = ?"),
                    {caso.reservados});
        for (const auto &[lote, stock] : caso.lotes)
            entrada(QStringLiteral("MAT"), stock, lote);
        if (caso.respuesta)
            presentador->answerPrompt(QString::fromLatin1(caso.respuesta));
        Parte p = parte(10);
        escribir(p);
        ASSERT_TRUE(publicar(p));
        const QStringList preguntas = presentador->texts(plat::Presenter::Kind::Prompt);
        if (caso.respuesta) {
            ASSERT_EQ(preguntas.size(), 1);
            EXPECT_EQ(preguntas.front(),
                      QStringLiteral("¡El movimiento de salida del componente MAT no lleva número "
                                     "de lote!. Introduzca ahora el Número de Lote si lo desea: "));
        } else {
            EXPECT_TRUE(preguntas.isEmpty());
        }
        EXPECT_EQ(salidas(), caso.esperadas);

        // Posting again reverses the issues first: the same batches are proposed and nothing
        // is asked that was not asked before.
        presentador->clear();
        if (caso.respuesta)
            presentador->answerPrompt(QString::fromLatin1(caso.respuesta));
        ASSERT_TRUE(publicar(p));
        EXPECT_EQ(salidas(), caso.esperadas);
        EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM PARTMAT")).value(0, 0).toInt(),
                  caso.esperadas.size());
    }
}

// A manual component with no quantity asks for it per piece (4 pieces at two and a half make
// 10); the operator then confirms the proposal in "Material Utilizado Propuesto", whose eight
// columns hide version and batch while those controls are off, and what he returns is issued.
// With SolicitarDtoMateriales "NO" manual components are not issued.
TEST_P(MaterialesPartesDb, ComponenteManualPreguntadoYConfirmado)
{
    componente(QStringLiteral("MAT"), 0, QStringLiteral("Pieza"), QStringLiteral("SI"),
               QStringLiteral("Chapa"), 1.5);
    QString parametrosLista;
    QString datosLista;
    HerramientasDialogos().MantenimientoLista = [&](const QString &Parametros,
                                                    const QString &Datos) {
        parametrosLista = Parametros;
        datosLista = Datos;
        return QStringLiteral("MAT|Chapa|Pieza|7,5|1,5||||");
    };
    presentador->answerPrompt(QStringLiteral("2.5"));
    Parte p = parte(4);
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt),
              QStringList{QStringLiteral("Introduzca la cantidad para el componente MAT de la "
                                         "OF/Secuencia 100/10:")});
    EXPECT_EQ(datosLista, QStringLiteral("MAT|Chapa|Pieza|10|1,5||||"));
    EXPECT_TRUE(parametrosLista.startsWith(QStringLiteral(
        "Titulo=Material Utilizado Propuesto\r\nFormato=0,0,700,0;\r\nNumeroCampos=8\r\n")))
        << parametrosLista.toStdString();
    EXPECT_TRUE(
        parametrosLista.contains(QStringLiteral("Version,ftString,-1;NumeroLote,ftString,-1;"
                                                "FechaCaducidad,ftDateTime,-1;")));
    EXPECT_EQ(salidas(), QStringList{QStringLiteral("MAT|7.5||SOF")});

    parametros(QStringLiteral("SolicitarDtoMateriales = 'NO'"));
    presentador->answerPrompt(QStringLiteral("2.5"));
    ASSERT_TRUE(publicar(p));
    EXPECT_TRUE(salidas().isEmpty());
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM PARTMAT")).value(0, 0).toInt(), 0);
}

// A component bought on a purchase line for this operation keeps its stock when
// MantenerStockEntradasComp is "SI"; other components are issued.
TEST_P(MaterialesPartesDb, ComponenteCompradoParaLaOperacionNoSeConsume)
{
    componente(QStringLiteral("MAT"), 3, QStringLiteral("Pieza"));
    ejecutar({QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, "
                             "NumeroOperacion, Cantidad, Descripcion, Tipo, DescuentoManual) "
                             "VALUES (100, 'PROD', 'SUB', 1, 1, 'Sub', 'Pieza', 'NO')"),
              QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, "
                             "Cantidad, Estado, Destino) VALUES (9, 1, 'MAT', 30, 'Pendiente', "
                             "'OF:100/10')")});
    parametros(QStringLiteral("MantenerStockEntradasComp = 'SI'"));
    Parte p = parte(5);
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(salidas(), QStringList{QStringLiteral("SUB|5||SOF")});
}

// A material without code issues no movement and keeps its description and its amount in
// PARTMAT; posting again replaces its row.
TEST_P(MaterialesPartesDb, MaterialDeTextoLibre)
{
    componente(QString(), 1, QStringLiteral("Pieza"), QStringLiteral("NO"),
               QStringLiteral("Pintura"), 2);
    Parte p = parte(10);
    escribir(p);
    ASSERT_TRUE(publicar(p));
    ASSERT_TRUE(publicar(p));
    EXPECT_TRUE(salidas().isEmpty());
    EXPECT_EQ(leer(QStringLiteral("SELECT CodigoMaterial, Descripcion, Cantidad, Precio, Importe, "
                                  "NumeroMovimiento FROM PARTMAT")),
              QStringList{QStringLiteral("|Pintura|10|2|20|0")});
}
