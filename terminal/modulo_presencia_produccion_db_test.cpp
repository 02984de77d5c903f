// Marks into production reports and stops into bonus records, on each engine, with the real
// production and warehouse modules posting the reports.
#include "marcaje.h"
#include "produccion_db_test_support.h"

#include "base/errors.h"

using plat::DateTime;

namespace {

const QString kColumnasParte = QStringLiteral(
    "SELECT Hora, CantidadTerminada, CantidadDefectuosas, CodigoTipoDefectuosas, "
    "TiempoPreparacion, TiempoEjecucion, PiezasContables, Observaciones, NumeroSecuencia, "
    "CodigoProceso, Tarifa, TarifaOperario FROM PARTE ORDER BY CodigoOperario, Fecha, Hora");

} // namespace

class ProduccionMarcajesDb : public ProduccionDbTest
{
protected:
    void vaciar()
    {
        for (const char *tabla : {"MARCAJE", "PARTE", "PARTMAT", "BONO", "MOVIMTO"})
            db->execute(QStringLiteral("DELETE FROM ") + QLatin1String(tabla));
    }
};
INSTANTIATE_FOR_ENGINES(ProduccionMarcajesDb);

// A pair from 09:00 to 11:00 (two scheduled hours) in each of its shapes: plain pieces, a defect
// breakdown in the remarks, a set-up, and an operation whose control plan counts the pieces.
TEST_P(ProduccionMarcajesDb, UnaParejaDeMarcajesDaSusPartes)
{
    struct Caso
    {
        const char *nombre;
        const char *tipoFinal;
        int secuencia;
        QVariant buenas;
        QVariant defectuosas;
        QVariant observaciones;
        QStringList partes;
    };
    const Caso casos[] = {
        {"piezas sin desglose",
         "Final Trabajo",
         10,
         10,
         2,
         QStringLiteral("Pieza 'rayada'"),
         {"09:00:00|10|2|-|0|2|SI|Pieza 'rayada'|10|TORNO|25|12"}},
        {"desglose de defectuosas",
         "Final Trabajo",
         10,
         10,
         0,
         QStringLiteral("Def:2/5;1/7"),
         {"09:00:00|10|0|-|0|1.53846|SI||10|TORNO|25|12",
          "09:00:01|0|2|5|0|0.307692|SI||10|TORNO|25|12",
          "09:00:02|0|1|7|0|0.153846|SI||10|TORNO|25|12"}},
        {"preparación",
         "Final Preparacion",
         10,
         0,
         0,
         QVariant(),
         {"09:00:00|0|0|-|2|0|SI|-|10|TORNO|25|12"}},
        {"plan que cuenta las piezas",
         "Final Trabajo",
         20,
         5,
         0,
         QVariant(),
         {"09:00:00|5|0|-|0|2|NO|-|20|FRESA|30|12"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        vaciar();
        marcar({1, 7, dia(), hora(9), marcajes::kInicioTrabajo, 6001, caso.secuencia});
        marcar({2, 7, dia(), hora(11), caso.tipoFinal, 6001, caso.secuencia, caso.buenas,
                caso.defectuosas, QStringLiteral("2"), caso.observaciones});
        presencia->TraspasarMarcajeAProduccion(1, 2, QString());
        EXPECT_EQ(lineas(kColumnasParte), caso.partes);
        EXPECT_EQ(marcajes(), QStringList({"1|SI", "2|SI"}));
        // Every row was posted: it carries its operation's component.
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTE WHERE CodigoComponente = "
                                        "'EJE' AND NumeroOperacion = ") +
                         QString::number(caso.secuencia)),
                  caso.partes.size());
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A direct report takes its times from the options and its mark goes; the same mark twice starts
// its operation with the default report; a missing mark or operator writes nothing; without the
// production module nothing is read or written.
TEST_P(ProduccionMarcajesDb, DirectoArranqueYAusencias)
{
    db->execute(QStringLiteral("UPDATE PARAPROD SET AsignarTiempoOperarioAuto = 'SI'"));
    produccion->RefrescarParametros();
    marcar({5, 8, dia(), hora(10), "Parte", 6001, 20, 4, 0, QStringLiteral("3")});
    presencia->TraspasarMarcajeAProduccion(0, 5,
                                           QStringLiteral("Tiempo=1,5\r\nTiempoPreparacion=0,25"));
    EXPECT_EQ(lineas(QStringLiteral("SELECT CodigoOperario, Fecha, Hora, CantidadTerminada, "
                                    "TiempoPreparacion, TiempoEjecucion, TiempoOperario, "
                                    "TarifaOperario, GradoAvance FROM PARTE"),
                     {1}),
              QStringList({"8|2025-03-10|10:00:00|4|0.25|1.5|1.5|10|3"}));
    EXPECT_TRUE(marcajes().isEmpty());

    marcar({6, 7, dia(), hora(12), marcajes::kInicioTrabajo, 6001, 10});
    presencia->TraspasarMarcajeAProduccion(6, 6, QString());
    EXPECT_EQ(lineas(QStringLiteral("SELECT CodigoOperario, Hora, NumeroSecuencia, GradoAvance, "
                                    "CantidadTerminada FROM PARTE WHERE NumeroParte > 0")),
              QStringList({"7|12:00:00|10|1|0"}));
    EXPECT_EQ(marcajes(), QStringList({"6|NO"}));

    const int partes = contar(QStringLiteral("SELECT COUNT(*) FROM PARTE"));
    marcar({7, 55, dia(), hora(13), "Final Trabajo", 6001, 10, 3});
    presencia->TraspasarMarcajeAProduccion(6, 99, QString());
    presencia->TraspasarMarcajeAProduccion(99, 6, QString());
    presencia->TraspasarMarcajeAProduccion(6, 7, QString());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTE")), partes);
    EXPECT_EQ(marcajes(), QStringList({"6|NO", "7|NO"}));

    produccion.reset();
    marcar({8, 7, dia(), hora(14), "Final Trabajo", 6001, 10, 3});
    EXPECT_THROW(presencia->TraspasarMarcajeAProduccion(6, 8, QString()), plat::Error);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTE")), partes);
    EXPECT_EQ(marcajes(), QStringList({"6|NO", "7|NO", "8|NO"}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A row that cannot be stored leaves nothing of the call: no report, no posting, no flag; the
// same marks transfer whole once it can. A report of another station in the start's second
// moves the rows on by a second each. A posting that fails leaves nothing either: no report, no
// movement, no flag; the same marks transfer and post once the cause is gone.
TEST_P(ProduccionMarcajesDb, UnFalloNoDejaNadaYUnaColisionAdelantaLaHora)
{
    marcar({1, 7, dia(), hora(9), marcajes::kInicioTrabajo, 6001, 10});
    marcar({2, 7, dia(), hora(11), "Final Trabajo", 6001, 10, 10, 0, QStringLiteral("2"),
            QStringLiteral("Def:2/5;1/7")});
    ASSERT_NO_FATAL_FAILURE(runNative(
        "CREATE TRIGGER bloqueo BEFORE INSERT ON PARTE WHEN NEW.CodigoTipoDefectuosas = 7 "
        "BEGIN SELECT RAISE(ABORT, 'parte bloqueado'); END",
        "CREATE FUNCTION $S.bloqueo() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'parte bloqueado'; END$$; "
        "CREATE TRIGGER bloqueo BEFORE INSERT ON $S.parte FOR EACH ROW "
        "WHEN (NEW.codigotipodefectuosas = 7) EXECUTE FUNCTION $S.bloqueo()"));
    try {
        presencia->TraspasarMarcajeAProduccion(1, 2, QString());
        ADD_FAILURE() << "the transfer should have failed";
    } catch (const TMDPresencia::ParteProduccionNoRegistrado &fallo) {
        EXPECT_TRUE(fallo.Texto().startsWith("¡Parte no registrado!. Motivo: "))
            << fallo.Texto().toStdString();
        EXPECT_TRUE(fallo.Texto().contains("parte bloqueado")) << fallo.Texto().toStdString();
    }
    for (const char *tabla : {"PARTE", "PARTMAT", "BONO", "MOVIMTO"})
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla)), 0)
            << tabla;
    EXPECT_EQ(marcajes(), QStringList({"1|NO", "2|NO"}));
    EXPECT_FALSE(empresaActual().inTransaction());

    ASSERT_NO_FATAL_FAILURE(runNative("DROP TRIGGER bloqueo", "DROP TRIGGER bloqueo ON $S.parte"));
    db->execute(QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                               "NumeroOrden, NumeroSecuencia, PiezasContables) VALUES "
                               "(7, ?, ?, 0, 6001, 10, 'NO')"),
                {valor(dia()), valor(hora(9))});
    presencia->TraspasarMarcajeAProduccion(1, 2, QString());
    EXPECT_EQ(lineas(QStringLiteral("SELECT Hora, CantidadTerminada, CantidadDefectuosas FROM "
                                    "PARTE ORDER BY Hora")),
              QStringList({"09:00:00|0|0", "09:00:01|10|0", "09:00:02|0|2", "09:00:03|0|1"}));
    EXPECT_EQ(marcajes(), QStringList({"1|SI", "2|SI"}));

    // A posting that fails (its material issue cannot be written) leaves no report and no flag;
    // transferred again later, the report is stored and issues the material.
    marcar({3, 7, dia(), hora(11, 30), marcajes::kInicioTrabajo, 6001, 10});
    marcar({4, 7, dia(), hora(12), "Final Trabajo", 6001, 10, 5, 0, QStringLiteral("2")});
    ASSERT_NO_FATAL_FAILURE(
        runNative("CREATE TRIGGER bloqueo BEFORE INSERT ON MOVIMTO BEGIN SELECT RAISE(ABORT, "
                  "'parte bloqueado'); END",
                  "CREATE TRIGGER bloqueo BEFORE INSERT ON $S.movimto FOR EACH ROW EXECUTE "
                  "FUNCTION $S.bloqueo()"));
    const QString salidas = QStringLiteral(
        "SELECT COUNT(*) FROM MOVIMTO WHERE TipoMovimiento = 'SOF' AND CodigoArticulo = 'BARRA'");
    const int antes = contar(salidas);
    try {
        presencia->TraspasarMarcajeAProduccion(3, 4, QString());
        ADD_FAILURE() << "the posting should have failed";
    } catch (const TMDPresencia::ParteProduccionNoRegistrado &fallo) {
        EXPECT_TRUE(fallo.Texto().contains("parte bloqueado")) << fallo.Texto().toStdString();
    }
    EXPECT_FALSE(empresaActual().inTransaction());
    const QString parte = QStringLiteral("SELECT CantidadTerminada, COALESCE("
                                         "NumeroMovimientoSalida, '') FROM PARTE WHERE Hora = ?");
    EXPECT_TRUE(lineas(parte, {}, {valor(hora(11, 30))}).isEmpty());
    EXPECT_EQ(marcajes().mid(2), QStringList({"3|NO", "4|NO"}));
    EXPECT_EQ(contar(salidas), antes);
    ASSERT_NO_FATAL_FAILURE(
        runNative("DROP TRIGGER bloqueo", "DROP TRIGGER bloqueo ON $S.movimto"));
    presencia->TraspasarMarcajeAProduccion(3, 4, QString());
    EXPECT_EQ(contar(salidas), antes + 1);
    const QStringList posteado = lineas(parte, {}, {valor(hora(11, 30))});
    ASSERT_EQ(posteado.size(), 1);
    EXPECT_TRUE(posteado.at(0).startsWith("5|") && posteado.at(0).size() > 2)
        << posteado.at(0).toStdString();
    EXPECT_EQ(marcajes().mid(2), QStringList({"3|SI", "4|SI"}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A pair transferred once is refused with its marks named, as a pair again or its end mark as a
// direct report, and nothing of a second booking is written: no report, material issue, bonus
// or movement. The flag the transfer into work reports sets on the marks refuses nothing.
TEST_P(ProduccionMarcajesDb, UnaParejaTraspasadaNoSeReserva)
{
    marcar({1, 7, dia(), hora(9), marcajes::kInicioTrabajo, 6001, 10});
    marcar({2, 7, dia(), hora(11), "Final Trabajo", 6001, 10, 10, 2, QStringLiteral("2")});
    presencia->TraspasarMarcajeAProduccion(1, 2, QString());
    const auto cuentas = [this] {
        QStringList n;
        for (const char *tabla : {"PARTE", "PARTMAT", "BONO", "MOVIMTO"})
            n.append(QString::number(
                contar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla))));
        return n.join(u'|');
    };
    const QString despues = cuentas();
    ASSERT_NE(despues, QStringLiteral("0|0|0|0"));
    const struct
    {
        int inicio;
        int final;
        const char *nombrado;
    } casos[] = {
        {1, 2, "Los marcajes 1 y 2 ya están traspasados"},
        {0, 2, "El marcaje 2 ya está traspasado"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombrado);
        try {
            presencia->TraspasarMarcajeAProduccion(caso.inicio, caso.final, QString());
            ADD_FAILURE() << "the second transfer should have been refused";
        } catch (const TMDPresencia::ParteProduccionNoRegistrado &fallo) {
            EXPECT_TRUE(fallo.Texto().contains(QString::fromUtf8(caso.nombrado)))
                << fallo.Texto().toStdString();
        }
        EXPECT_EQ(cuentas(), despues);
        EXPECT_EQ(marcajes(), QStringList({"1|SI", "2|SI"}));
    }
    EXPECT_FALSE(empresaActual().inTransaction());

    marcar({3, 7, dia(), hora(12), marcajes::kInicioTrabajo, 6001, 10});
    marcar({4, 7, dia(), hora(12, 30), "Final Trabajo", 6001, 10, 1, 0, QStringLiteral("2")});
    db->execute(QStringLiteral("UPDATE MARCAJE SET TraspasadoProduccion = 'SI' WHERE Numero IN "
                               "(3, 4)"));
    presencia->TraspasarMarcajeAProduccion(3, 4, QString());
    EXPECT_EQ(lineas(QStringLiteral("SELECT CantidadTerminada, CodigoComponente FROM PARTE WHERE "
                                    "Hora = ?"),
                     {}, {valor(hora(12))}),
              QStringList{"1|EJE"});
    EXPECT_FALSE(empresaActual().inTransaction());
}

// A clash on a report's key is tried once, a second later; a second clash ends the transfer
// with nothing written.
TEST_P(ProduccionMarcajesDb, UnaColisionSeReintentaUnaVez)
{
    for (int segundo : {0, 1}) {
        db->execute(QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                                   "NumeroOrden, NumeroSecuencia, PiezasContables) VALUES "
                                   "(7, ?, ?, 0, 6001, 10, 'NO')"),
                    {valor(dia()), valor(hora(9, 0, segundo))});
    }
    marcar({1, 7, dia(), hora(9), marcajes::kInicioTrabajo, 6001, 10});
    marcar({2, 7, dia(), hora(11), "Final Trabajo", 6001, 10, 3, 0, QStringLiteral("2")});
    EXPECT_THROW(presencia->TraspasarMarcajeAProduccion(1, 2, QString()),
                 TMDPresencia::ParteProduccionNoRegistrado);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PARTE")), 2);
    EXPECT_EQ(marcajes(), QStringList({"1|NO", "2|NO"}));
}

// Stops become bonus records by the kind of their incidence, numbered after the highest; a
// mark that cannot be flagged leaves neither the record nor a flag, a bonus that cannot be
// stored leaves the marks flagged; each says which.
TEST_P(ProduccionMarcajesDb, ParadasEnBonos)
{
    db->execute(QStringLiteral("INSERT INTO BONO (NumeroBono, CodigoOperario) VALUES (41, 8)"));
    struct Caso
    {
        int inicio;
        DateTime desde;
        DateTime hasta;
        QVariant incidencia;
        const char *bono;
    };
    const Caso casos[] = {
        {10, hora(10), hora(10, 30), 3,
         "42|7|2025-03-10|10:00:00|2025-03-10|10:30:00|Parada "
         "Imputable|60|0.5"},
        {20, hora(12, 30), hora(14, 30), 4,
         "43|7|2025-03-10|12:30:00|2025-03-10|14:30:00|"
         "Parada No Imputable|0|1"},
        {30, hora(15), hora(15, 20, 30), 9,
         "44|7|2025-03-10|15:00:00|2025-03-10|15:20:30|"
         "Parada Imputable|60|0.34"},
    };
    QStringList bonos;
    for (const Caso &caso : casos) {
        marcar({caso.inicio,
                7,
                dia(),
                caso.desde,
                "Inicio Parada",
                {},
                {},
                {},
                {},
                {},
                {},
                caso.incidencia});
        marcar({caso.inicio + 1,
                7,
                dia(),
                caso.hasta,
                "Final Parada",
                {},
                {},
                {},
                {},
                {},
                {},
                caso.incidencia});
        presencia->TraspasarMarcajeAPrimas(caso.inicio, caso.inicio + 1);
        bonos.append(QString::fromUtf8(caso.bono));
    }
    const QString sentenciaBonos = QStringLiteral(
        "SELECT NumeroBono, CodigoOperario, Fecha, Hora, FechaFinal, HoraFinal, TipoTrabajo, "
        "Actividad, Tiempo FROM BONO WHERE NumeroBono > 41 ORDER BY NumeroBono");
    EXPECT_EQ(lineas(sentenciaBonos, {2, 4}), bonos);
    EXPECT_EQ(marcajes(), QStringList({"10|SI", "11|SI", "20|SI", "21|SI", "30|SI", "31|SI"}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // The start mark cannot be flagged: neither the bonus nor a flag stays. Then the bonus
    // cannot be stored: it is said, and the stop's marks are flagged all the same (the stop is
    // dealt with), so a later transfer of it is refused, named.
    marcar({40, 7, dia(), hora(16), "Inicio Parada", {}, {}, {}, {}, {}, {}, 3});
    marcar({41, 7, dia(), hora(16, 30), "Final Parada", {}, {}, {}, {}, {}, {}, 3});
    const struct
    {
        const char *sqlite;
        const char *postgres;
        const char *tabla;
        const char *aviso;
        QStringList marcas;
    } fallos[] = {
        {"CREATE TRIGGER bloqueo BEFORE UPDATE ON MARCAJE WHEN NEW.Numero = 40 BEGIN SELECT "
         "RAISE(ABORT, 'bloqueado'); END",
         "CREATE TRIGGER bloqueo BEFORE UPDATE ON $S.marcaje FOR EACH ROW WHEN (NEW.numero = 40) "
         "EXECUTE FUNCTION $S.bloqueo()",
         "marcaje", "¡Diario de marcajes no actualizado!", QStringList({"40|NO", "41|NO"})},
        {"CREATE TRIGGER bloqueo BEFORE INSERT ON BONO BEGIN SELECT RAISE(ABORT, 'bloqueado'); "
         "END",
         "CREATE TRIGGER bloqueo BEFORE INSERT ON $S.bono FOR EACH ROW EXECUTE FUNCTION "
         "$S.bloqueo()",
         "bono", "¡No ha sido posible grabar el bono!", QStringList({"40|SI", "41|SI"})},
    };
    ASSERT_NO_FATAL_FAILURE(runNative("SELECT 1", "CREATE FUNCTION $S.bloqueo() RETURNS trigger "
                                                  "LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION "
                                                  "'bloqueado'; END$$"));
    for (const auto &fallo : fallos) {
        SCOPED_TRACE(fallo.aviso);
        presentador->clear();
        ASSERT_NO_FATAL_FAILURE(runNative(fallo.sqlite, fallo.postgres));
        presencia->TraspasarMarcajeAPrimas(40, 41);
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
        EXPECT_TRUE(avisos.at(0).startsWith(QString::fromUtf8(fallo.aviso)))
            << avisos.at(0).toStdString();
        EXPECT_TRUE(avisos.at(0).contains("bloqueado")) << avisos.at(0).toStdString();
        EXPECT_EQ(lineas(sentenciaBonos, {2, 4}), bonos);
        EXPECT_EQ(marcajes().mid(6), fallo.marcas);
        ASSERT_NO_FATAL_FAILURE(runNative("DROP TRIGGER bloqueo",
                                          QByteArray("DROP TRIGGER bloqueo ON $S.") + fallo.tabla));
    }
    EXPECT_FALSE(empresaActual().inTransaction());

    // A stop whose bonus is stored is not booked again; one whose bonus could not be stored is,
    // once the cause is gone.
    presentador->clear();
    presencia->TraspasarMarcajeAPrimas(10, 11);
    QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos.at(0).contains(
        QStringLiteral("La parada de los marcajes 10 y 11 ya está traspasada a primas.")))
        << avisos.at(0).toStdString();
    EXPECT_EQ(lineas(sentenciaBonos, {2, 4}), bonos);
    presentador->clear();
    presencia->TraspasarMarcajeAPrimas(40, 41);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO WHERE NumeroBono = 45")), 1);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // The bonus parameters cannot be read: no bonus is written without its activity, and the
    // stop's marks are flagged as for any bonus that cannot be stored.
    presentador->clear();
    marcar({50, 7, dia(), hora(17), "Inicio Parada", {}, {}, {}, {}, {}, {}, 3});
    marcar({51, 7, dia(), hora(17, 30), "Final Parada", {}, {}, {}, {}, {}, {}, 3});
    db->execute(QStringLiteral("DROP TABLE PARAPRIM"));
    presencia->TraspasarMarcajeAPrimas(50, 51);
    avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral("¡No ha sido posible grabar el bono!")))
        << avisos.at(0).toStdString();
    EXPECT_TRUE(avisos.at(0).contains(QLatin1String("PARAPRIM"), Qt::CaseInsensitive))
        << avisos.at(0).toStdString();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM BONO WHERE NumeroBono > 45")), 0);
    EXPECT_EQ(marcajes().mid(8), QStringList({"50|SI", "51|SI"}));
}
