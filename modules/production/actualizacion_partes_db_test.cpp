// Posting a work report on each engine: the report completed from its operation, the bonus
// record, the fabrication entries, the next operation's report, the whole posting as one
// transaction and a second posting that replaces the first.
#include "produccion_db_test_support.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "datamodule/posiciones_tabla.h"

class ActualizacionPartesDb : public ProduccionDbTest
{
protected:
    // The stock movements of a type, "article|quantity|price|batch|account|document|line".
    QStringList movimientos(const QString &Tipo)
    {
        QStringList lineas;
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT CodigoArticulo, Cantidad, Precio, NumeroLote, CodigoCuenta, "
                           "NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE TipoMovimiento = ? "
                           "ORDER BY Numero"),
            {Tipo});
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList v;
            for (int c = 0; c < r.columnCount(); ++c)
                v.append(r.value(f, c).toString());
            lineas.append(v.join(u'|'));
        }
        return lineas;
    }

    // What a report keeps after its posting: component, operation, entry numbers, issues.
    plat::sql::Result guardado(const Parte &p)
    {
        return db->execute(
            QStringLiteral("SELECT CodigoComponente, NumeroOperacion, NumeroMovimientoEntrada, "
                           "NumeroMovimientoDefect, NumeroMovimientoSalida, TiempoEjecucion FROM "
                           "PARTE WHERE CodigoOperario = ? AND Fecha = ? AND Hora = ? AND "
                           "NumeroParte = ?"),
            {p.operario, QVariant::fromValue(p.fecha), QVariant::fromValue(p.hora), p.numero});
    }

    int contar(const QString &Sentencia) { return db->execute(Sentencia).value(0, 0).toInt(); }
};
INSTANTIATE_FOR_ENGINES(ActualizacionPartesDb);

// The bonus row of each kind of report: none for a bare start or an outside operation; set-up
// time, timed and untimed run, stops with an incidence that is not chargeable, chargeable or
// unknown.
TEST_P(ActualizacionPartesDb, BonoSegunElTipoDeParte)
{
    struct Caso
    {
        const char *nombre;
        int operario;
        int secuencia;
        const char *grado;
        double preparacion;
        double ejecucion;
        double terminadas;
        int incidencia;
        const char *esperado; // "TipoTrabajo|TiempoPrevisto|UnidadTiempo|Tiempo|Actividad|Cantidad"
    };
    const Caso casos[] = {
        {"inicio", 5, 10, "1", 0, 0, 0, 0, nullptr},
        {"externa", 0, 10, "2", 0, 3, 4, 0, nullptr},
        {"preparacion", 5, 10, "1", 0.75, 0, 0, 0, "A No Control|1|Horas|0.75|80|0"},
        {"cronometrada", 5, 10, "2", 0, 2, 6, 0, "A Prima|0.1|Horas|2|0|6"},
        {"sin control", 5, 5, "2", 0, 2, 6, 0, "A No Control|0.05|Horas|2|80|6"},
        {"parada no imputable", 5, 10, "2", 0, 1.5, 0, 3, "Parada No Imputable|0.1|Horas|1.5|70|0"},
        {"parada imputable", 5, 10, "2", 0, 1.5, 0, 4, "Parada Imputable|0.1|Horas|1.5|90|0"},
        {"incidencia inexistente", 5, 10, "2", 0, 1, 0, 9, "Parada Imputable|0.1|Horas|1|90|0"},
    };
    int numero = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Parte p;
        p.numero = ++numero;
        p.operario = caso.operario;
        p.secuencia = caso.secuencia;
        p.grado = QString::fromLatin1(caso.grado);
        p.preparacion = caso.preparacion;
        p.ejecucion = caso.ejecucion;
        p.terminadas = caso.terminadas;
        p.incidencia = caso.incidencia;
        p.contables = QStringLiteral("NO");
        escribir(p);
        ASSERT_TRUE(publicar(p));
        const QStringList bono = leer(
            QStringLiteral(
                "SELECT TipoTrabajo, TiempoPrevisto, UnidadTiempo, Tiempo, COALESCE(Actividad, 0), "
                "Cantidad FROM BONO WHERE NumeroParte = %1")
                .arg(p.numero));
        if (!caso.esperado) {
            EXPECT_TRUE(bono.isEmpty()) << bono.join(u'\n').toStdString();
            continue;
        }
        EXPECT_EQ(bono, QStringList{QString::fromUtf8(caso.esperado)});
    }
}

// The last operation with 10 good and 2 defective pieces: an EOF of 10 and an EDF of 2 at the
// standard price, for the order's customer, document and line; the report keeps their numbers
// and its operation's component. Posting it again updates the same movements and replaces its
// bonus row and issues instead of adding to them; with no good pieces left its EOF goes to 0.
TEST_P(ActualizacionPartesDb, EntradasDeFabricacionYSegundaPublicacion)
{
    Parte p;
    p.terminadas = 10;
    p.defectuosas = 2;
    p.ejecucion = 3;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|10|12||40|100|20")});
    EXPECT_EQ(movimientos(QStringLiteral("EDF")),
              QStringList{QStringLiteral("PROD|2|12||40|100|20")});
    EXPECT_EQ(movimientos(QStringLiteral("SOF")),
              QStringList{QStringLiteral("MAT|36|0||0|100|20")});
    const plat::sql::Result primera = guardado(p);
    ASSERT_EQ(primera.rowCount(), 1);
    EXPECT_EQ(primera.value(0, 0).toString(), QStringLiteral("PROD"));
    EXPECT_EQ(primera.value(0, 1).toInt(), 2);
    const int eof = primera.value(0, 2).toInt();
    const int edf = primera.value(0, 3).toInt();
    EXPECT_EQ(leer(QStringLiteral("SELECT Importe FROM MOVIMTO WHERE Numero = %1").arg(eof)),
              QStringList{QStringLiteral("120")});
    const QString salida = primera.value(0, 4).toString();
    EXPECT_EQ(LineasDeTexto(salida).size(), 1);
    const QStringList bono = leer(QStringLiteral("SELECT NumeroBono, Cantidad FROM BONO"));
    EXPECT_EQ(bono, QStringList{QStringLiteral("1|12")});

    ASSERT_TRUE(publicar(p));
    const plat::sql::Result segunda = guardado(p);
    EXPECT_EQ(segunda.value(0, 2).toInt(), eof);
    EXPECT_EQ(segunda.value(0, 3).toInt(), edf);
    EXPECT_EQ(movimientos(QStringLiteral("EOF")).size(), 1);
    EXPECT_EQ(movimientos(QStringLiteral("EDF")).size(), 1);
    EXPECT_EQ(movimientos(QStringLiteral("SOF")),
              QStringList{QStringLiteral("MAT|36|0||0|100|20")});
    EXPECT_EQ(LineasDeTexto(segunda.value(0, 4).toString()).size(), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTMAT")), 1);
    EXPECT_EQ(leer(QStringLiteral("SELECT NumeroBono, Cantidad FROM BONO")), bono);

    cambiar(p, QStringLiteral("CantidadTerminada = ?"), {0});
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(guardado(p).value(0, 2).toInt(), eof);
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|0|12||40|100|20")});
    EXPECT_EQ(movimientos(QStringLiteral("SOF")), QStringList{QStringLiteral("MAT|6|0||0|100|20")});
}

// A report on an operation that is not the last of its component, with good pieces and no
// defective ones, books nothing into stock; with defective pieces it books them.
TEST_P(ActualizacionPartesDb, OperacionIntermediaSoloEntraDefectuosas)
{
    Parte p;
    p.secuencia = 10;
    p.terminadas = 8;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO")), 0);
    cambiar(p, QStringLiteral("CantidadDefectuosas = ?"), {1});
    ASSERT_TRUE(publicar(p));
    EXPECT_TRUE(movimientos(QStringLiteral("EOF")).isEmpty());
    EXPECT_EQ(movimientos(QStringLiteral("EDF")),
              QStringList{QStringLiteral("PROD|1|12||40|100|10")});
}

// Under batch control the first entries take the order's automatic batch, offered to the
// operator once before anything is written; the EDF shares the EOF's batch and a second
// posting asks nothing.
TEST_P(ActualizacionPartesDb, LoteManualDeLasEntradasSePreguntaUnaVez)
{
    ejecutar({QStringLiteral("DELETE FROM CORDEN")});
    controles("NO", "SI", "NO");
    Parte p;
    p.terminadas = 10;
    p.defectuosas = 2;
    escribir(p);
    presentador->answerPrompt(QStringLiteral("L-OF"));
    ASSERT_TRUE(publicar(p));
    const QStringList preguntas = presentador->texts(plat::Presenter::Kind::Prompt);
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas.front().contains(QStringLiteral("OF: 100")))
        << preguntas.front().toStdString();
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|10|12|L-OF|40|100|20")});
    EXPECT_EQ(movimientos(QStringLiteral("EDF")),
              QStringList{QStringLiteral("PROD|2|12|L-OF|40|100|20")});
    presentador->clear();
    ASSERT_TRUE(publicar(p));
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Prompt).isEmpty());
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|10|12|L-OF|40|100|20")});
}

// A failure half-way (the entry's batch is refused after the issues and the bonus were worked
// out) posts nothing: no bonus, movement or material row, and the report as it was. A report
// that does not exist is an error with its message.
TEST_P(ActualizacionPartesDb, UnFalloNoPublicaNada)
{
    controles("NO", "SI", "NO");
    Parte p;
    p.terminadas = 10;
    p.ejecucion = 2;
    escribir(p);
    presentador->answerPrompt(QStringLiteral("LM")); // the sheet's batch
    presentador->answerPrompt(QStringLiteral("LOTE-DEMASIADO-LARGO-PARA-UN-LOTE")); // the entry's
    try {
        publicar(p);
        FAIL() << "la publicación debía fallar";
    } catch (const plat::Error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("¡Movimiento EOF no actualizado!. Motivo: ")))
            << error.what();
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTMAT")), 0);
    const plat::sql::Result r = guardado(p);
    EXPECT_TRUE(r.value(0, 0).isNull() || r.value(0, 0).toString().isEmpty());
    EXPECT_EQ(r.value(0, 2).toInt(), 0);
    EXPECT_TRUE(r.value(0, 4).toString().isEmpty());

    // The same report posts once the operator gives a valid batch.
    presentador->answerPrompt(QStringLiteral("LM"));
    presentador->answerPrompt(QStringLiteral("L-OF"));
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|10|12|L-OF|40|100|20")});
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO")), 1);

    Parte falta;
    falta.numero = 77;
    try {
        publicar(falta);
        FAIL() << "el parte no existe";
    } catch (const plat::Error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Registro no encontrado en la tabla PARTE"));
    }
}

// "Sig:3" on a finished report writes and posts the report of the component's next sequence:
// the default operator, the next report number, the same good pieces and progress, the planned
// set-up time and the run time from the planned rate; that report books the finished pieces.
TEST_P(ActualizacionPartesDb, ParteDeLaOperacionSiguiente)
{
    ejecutar(
        {QStringLiteral("UPDATE OORDEN SET OperacionPERT = 'Sig:3' WHERE NumeroSecuencia = 10"),
         QStringLiteral(
             "UPDATE OORDEN SET TiempoEjecucionPrev = 0.25 WHERE NumeroSecuencia = 20")});
    Parte p;
    p.secuencia = 10;
    p.proceso = QStringLiteral("P1");
    p.numero = 4;
    p.grado = QStringLiteral("3");
    p.terminadas = 12;
    p.ejecucion = 1;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(leer(QStringLiteral("SELECT CodigoOperario, NumeroParte, NumeroSecuencia, "
                                  "CodigoProceso, CodigoComponente, NumeroOperacion, GradoAvance, "
                                  "CantidadTerminada, TiempoPreparacion, TiempoEjecucion, Tarifa, "
                                  "PiezasContables FROM PARTE WHERE NumeroSecuencia = 20")),
              QStringList{QStringLiteral("7|5|20|P2|PROD|2|3|12|0.5|3|25|SI")});
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|12|12||40|100|20")});
    EXPECT_EQ(movimientos(QStringLiteral("SOF")),
              QStringList{QStringLiteral("MAT|36|0||0|100|20")});
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO WHERE CodigoOperario = 7")), 1);

    // Posting the first report again, with fewer pieces, writes over the report it generated
    // and its entry instead of adding another.
    cambiar(p, QStringLiteral("CantidadTerminada = ?"), {8});
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(leer(QStringLiteral("SELECT NumeroParte, CantidadTerminada FROM PARTE WHERE "
                                  "NumeroSecuencia = 20")),
              QStringList{QStringLiteral("5|8")});
    EXPECT_EQ(movimientos(QStringLiteral("EOF")),
              QStringList{QStringLiteral("PROD|8|12||40|100|20")});
    EXPECT_EQ(movimientos(QStringLiteral("SOF")),
              QStringList{QStringLiteral("MAT|24|0||0|100|20")});
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO")), 2);
}

// Reports without number are generated one second apart, along the chain of operations marked
// "Sig:3"; a progress below "2" generates nothing.
TEST_P(ActualizacionPartesDb, CadenaDePartesSinNumeroUnSegundoAparte)
{
    ejecutar(
        {QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, "
                        "NumeroOperacion, CodigoProceso, TiempoPreparacionPrev, "
                        "TiempoEjecucionPrev, UnidadTiempo, OperacionPERT, TipoOperacion, "
                        "Tarifa) VALUES (100, 15, 'PROD', 3, 'P1', 0, 10, 'P/Hora', 'Sig:3', "
                        "'Interna', 5)"),
         QStringLiteral("UPDATE OORDEN SET OperacionPERT = 'Sig:3' WHERE NumeroSecuencia = 10")});
    Parte inicio;
    inicio.secuencia = 10;
    inicio.numero = 0;
    inicio.grado = QStringLiteral("1");
    inicio.terminadas = 5;
    escribir(inicio);
    ASSERT_TRUE(publicar(inicio));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTE")), 1);

    Parte p;
    p.secuencia = 10;
    p.numero = 0;
    p.hora = plat::DateTime::encodeTime(11, 0, 0);
    p.grado = QStringLiteral("2");
    p.terminadas = 20;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(leer(QStringLiteral("SELECT NumeroSecuencia, NumeroParte, TiempoEjecucion FROM "
                                  "PARTE WHERE NumeroSecuencia > 10 ORDER BY Hora")),
              (QStringList{QStringLiteral("15|0|2"), QStringLiteral("20|0|4")}));
    const plat::sql::Result horas = db->execute(
        QStringLiteral("SELECT Hora FROM PARTE WHERE NumeroSecuencia > 10 ORDER BY Hora"));
    ASSERT_EQ(horas.rowCount(), 2);
    EXPECT_EQ(horas.value(0, 0).value<plat::DateTime>().timePart(),
              plat::DateTime::encodeTime(11, 0, 1));
    EXPECT_EQ(horas.value(1, 0).value<plat::DateTime>().timePart(),
              plat::DateTime::encodeTime(11, 0, 2));
}

// An outside next operation: its report has no operator and costs the lots it takes (120
// pieces in lots of 50 are 3 lots).
TEST_P(ActualizacionPartesDb, OperacionSiguienteExternaCobraPorLotes)
{
    ejecutar(
        {QStringLiteral("UPDATE OORDEN SET OperacionPERT = 'Sig:3' WHERE NumeroSecuencia = 10"),
         QStringLiteral("UPDATE OORDEN SET TipoOperacion = 'Externa', CantidadLote = 50, "
                        "Tarifa = 40 WHERE NumeroSecuencia = 20")});
    Parte p;
    p.secuencia = 10;
    p.grado = QStringLiteral("3");
    p.terminadas = 120;
    p.contables = QStringLiteral("NO");
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(leer(QStringLiteral("SELECT CodigoOperario, Importe FROM PARTE WHERE "
                                  "NumeroSecuencia = 20")),
              QStringList{QStringLiteral("0|120")});
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO WHERE CodigoOperario = 0")), 0);
}

// A process centre that works to the planned times replaces the reported run time by the
// planned one for every reported piece.
TEST_P(ActualizacionPartesDb, TiempoDeEjecucionPrevistoDelCentro)
{
    ejecutar({QStringLiteral("UPDATE PROCESO SET ModoTrabajo = 'VO-VOF-Prv' WHERE Codigo = 'P2'")});
    Parte p;
    p.terminadas = 7;
    p.defectuosas = 1;
    p.recuperables = 2;
    p.ejecucion = 9;
    p.contables = QStringLiteral("NO");
    escribir(p);
    ASSERT_TRUE(publicar(p));
    EXPECT_DOUBLE_EQ(guardado(p).value(0, 5).toDouble(), 2);
}

// A report whose entry movement was deleted meanwhile gets a new entry on its next posting
// instead of keeping a number that names nothing.
TEST_P(ActualizacionPartesDb, EntradaBorradaSeVuelveACrear)
{
    ejecutar({QStringLiteral("DELETE FROM CORDEN")});
    Parte p;
    p.terminadas = 4;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    const int primera = guardado(p).value(0, 2).toInt();
    ASSERT_GT(primera, 0);
    ASSERT_TRUE(almacen->EliminarMovimiento(primera));
    ASSERT_TRUE(publicar(p));
    const int segunda = guardado(p).value(0, 2).toInt();
    EXPECT_GT(segunda, 0);
    EXPECT_EQ(leer(QStringLiteral("SELECT Numero, Cantidad FROM MOVIMTO WHERE TipoMovimiento = "
                                  "'EOF'")),
              QStringList{QString::number(segunda) + QStringLiteral("|4")});
}

// Under warehouse control an order without warehouse, and no production warehouse in the
// parameters, is refused before anything is written (the warehouse would otherwise ask for one
// while the posting's transaction is open).
TEST_P(ActualizacionPartesDb, OrdenSinAlmacenSeRechazaAntesDeEscribir)
{
    ejecutar({QStringLiteral("UPDATE ORDEN SET CodigoAlmacen = NULL")});
    controles("SI", "NO", "NO");
    Parte p;
    p.terminadas = 3;
    p.ejecucion = 1;
    escribir(p);
    try {
        publicar(p);
        FAIL() << "la publicación debía fallar";
    } catch (const plat::Error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("La OF 100 no tiene almacén y no hay almacén de producción en los "
                                 "parámetros: no se ha actualizado el parte."));
    }
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Prompt).isEmpty());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO")), 0);

    // With the production warehouse the same report posts there.
    ejecutar({QStringLiteral("UPDATE PARAALMA SET AlmacenProduccion = 'PR'")});
    DatosPosicionesTabla::RefrescarTabla(almacen->Parametros);
    ASSERT_TRUE(publicar(p));
    EXPECT_EQ(leer(QStringLiteral("SELECT DISTINCT CodigoAlmacen FROM MOVIMTO")),
              QStringList{QStringLiteral("PR")});
}

// A report whose order operation no longer exists is posted without completion, materials,
// entries or next report; its earlier issues are still reversed, and its bonus row carries
// only the quantity.
TEST_P(ActualizacionPartesDb, OperacionInexistenteSoloDeshaceLoAnterior)
{
    Parte p;
    p.terminadas = 2;
    p.ejecucion = 1;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    ASSERT_EQ(movimientos(QStringLiteral("SOF")).size(), 1);
    const int eof = guardado(p).value(0, 2).toInt();
    ejecutar({QStringLiteral("DELETE FROM OORDEN WHERE NumeroSecuencia = 20")});
    ASSERT_TRUE(publicar(p));
    EXPECT_TRUE(movimientos(QStringLiteral("SOF")).isEmpty());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTMAT")), 0);
    EXPECT_TRUE(guardado(p).value(0, 4).toString().isEmpty());
    // The entry already made stays as it was.
    EXPECT_EQ(guardado(p).value(0, 2).toInt(), eof);
    EXPECT_EQ(movimientos(QStringLiteral("EOF")).size(), 1);
    EXPECT_EQ(leer(QStringLiteral("SELECT COALESCE(TipoTrabajo, ''), Cantidad FROM BONO")),
              QStringList{QStringLiteral("|2")});
}

// Costs worked out rather than standard: the entries are valued at the unit cost of the
// operation as the posting leaves it, and with RecalculoCosteAutomatico "SI" the order's
// entries of the component are repriced inside the same posting.
TEST_P(ActualizacionPartesDb, EntradasAlCosteCalculadoYRecalculo)
{
    parametros(QStringLiteral("TipoCalculoCostes = 'Calculado', RecalculoCosteAutomatico = 'SI'"));
    ejecutar({QStringLiteral("UPDATE ARTICULO SET PrecioStandard = 2 WHERE Codigo = 'MAT'")});
    Parte p;
    p.terminadas = 10;
    p.defectuosas = 2;
    p.ejecucion = 2;
    p.tarifa = 25;
    escribir(p);
    ASSERT_TRUE(publicar(p));
    const double coste = produccion->CalculaPrecioCosteUnitario(100, 20, plat::DateTime());
    EXPECT_GT(coste, 0);
    const plat::sql::Result r = db->execute(
        QStringLiteral("SELECT TipoMovimiento, Precio, Importe, Cantidad FROM MOVIMTO WHERE "
                       "TipoMovimiento IN ('EOF', 'EDF') ORDER BY TipoMovimiento"));
    ASSERT_EQ(r.rowCount(), 2);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(r.value(f, 0).toString().toStdString());
        // The repricing keeps prices to 6 decimals and amounts to 2.
        EXPECT_NEAR(r.value(f, 1).toDouble(), coste, 1e-6);
        EXPECT_NEAR(r.value(f, 2).toDouble(), coste * r.value(f, 3).toDouble(), 0.005);
    }
}
