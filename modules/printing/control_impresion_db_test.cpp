// The print control log on each engine: the engine prints orders to a PDF file under each
// control mode, and CTRLIMPR, the questions and messages and the PDF's pages are read back.
// Stations of their own (copies of this program) print the same documents at once.
#include "printing/almacen_paginas.h"
#include "printing/control_impresion_db_test_support.h"

#include "services/geneinic.h"

#include "base/clock.h"
#include "base/errors.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

INSTANTIATE_FOR_ENGINES(ControlImpresionDb);

namespace {

const QString kBloqueado =
    QStringLiteral("El documento actual N.OF-1 ya ha sido impreso el 05/03/2026 a las 09:07 por el "
                   "usuario ADMIN y ha sido bloqueado. Para desbloquearlo póngase en contacto con "
                   "el Administrador.");

} // namespace

// "Ninguno": no question, no message and no row, however often a document is printed.
TEST_P(ControlImpresionDb, NingunoNiPreguntaNiRegistra)
{
    for (const char *general : {"", "Ninguno"}) {
        modos(QString::fromLatin1(general), QStringLiteral("Bloqueo"));
        for (int vez = 0; vez < 2; ++vez)
            EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"})) << general;
    }
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(log().isEmpty());
}

// "Advertencia": the first print asks nothing and is logged; the second asks the question that
// names the first print; "NO" skips the document and logs nothing; "SI" prints and logs.
TEST_P(ControlImpresionDb, AdvertenciaPreguntaYSoloRegistraLoImpreso)
{
    modos(QStringLiteral("Advertencia"), QString());
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(log(), QStringList({"1|OT|ORDENES|OF-1|05/03/2026|09:07:05|ADMIN"}));

    reloj.clock().advanceSeconds(3600);
    presentador->answerQuestion(false);
    EXPECT_EQ(imprimir({QStringLiteral("OF-1"), QStringLiteral("OF-2")}), QStringList({"OF-2"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({QStringLiteral(
                  "El documento actual N.OF-1 ya ha sido impreso el 05/03/2026 a las 09:07 por "
                  "el usuario ADMIN. ¿Desea volverlo a imprimir en cualquier caso?")}));
    EXPECT_EQ(log().size(), 2);

    presentador->clear();
    presentador->answerQuestion(true);
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(log().last(), QStringLiteral("3|OT|ORDENES|OF-1|05/03/2026|10:07:05|ADMIN"));
}

// "Bloqueo": the second print of a document shows the blocking message and skips it; the other
// documents of the run print, and the refused attempt is not logged.
TEST_P(ControlImpresionDb, BloqueoSaltaElDocumentoYSigueConLosDemas)
{
    modos(QStringLiteral("Bloqueo"), QString());
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    EXPECT_EQ(imprimir({QStringLiteral("OF-0"), QStringLiteral("OF-1"), QStringLiteral("OF-2")}),
              QStringList({"OF-0", "OF-2"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information), QStringList({kBloqueado}));
    EXPECT_EQ(log().size(), 3);

    // Only the blocked document: no file at all.
    presentador->clear();
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList());
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("control.pdf"))));
    EXPECT_EQ(log().size(), 3);
}

// The same on the printer: the documents that print are on the sheets, and no blank sheet is
// left for a blocked document at the end.
TEST_P(ControlImpresionDb, BloqueoEnLaImpresora)
{
    modos(QStringLiteral("Bloqueo"), QString());
    EXPECT_EQ(imprimir({QStringLiteral("OF-2")}), QStringList({"OF-2"}));
    TfGENELIMP motor;
    llenarOrdenes(motor, {QStringLiteral("OF-1"), QStringLiteral("OF-2")});
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf(QStringLiteral("impresora.pdf")));
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("impresora.pdf")));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("OF-1")));
    EXPECT_EQ(log().size(), 2);
}

// A mode taken from the format ("Por Impreso"): "Por Defecto" reads the general value's mode,
// also for a table that has never been printed.
TEST_P(ControlImpresionDb, PorImpresoTomaElModoDelFormato)
{
    modos(QStringLiteral("Por Impreso (Bloqueo)"), QStringLiteral("Por Defecto"));
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information), QStringList({kBloqueado}));
    EXPECT_EQ(log().size(), 1);
}

// "... solo para Eliminar": printing is never checked, every print is logged, and deleting the
// printed record afterwards goes through the delete handler's rule.
TEST_P(ControlImpresionDb, SoloParaEliminarRegistraSiempreYNoDejaBorrar)
{
    modos(QStringLiteral("Bloqueo solo para Eliminar"), QString());
    for (int vez = 0; vez < 3; ++vez)
        EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(log().size(), 3);

    TOKTTable ordenes(&propietario);
    ordenes.SetDatabaseName(QStringLiteral("Database"));
    ordenes.SetTableName(QStringLiteral("ORDENES"));
    ordenes.SetBeforeDelete([](plat::DataSet &ds) { fGENEINIC().DataSetBeforeDeleteStandard(ds); });
    ordenes.Open();
    ASSERT_TRUE(ordenes.Locate(QStringLiteral("NumeroOrden"), QStringLiteral("OF-1")));
    EXPECT_THROW(ordenes.Delete(), plat::SilentAbort);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList({QStringLiteral("¡El documento actual no puede ser eliminado porque ha "
                                          "sido impreso previamente!")}));
    ASSERT_TRUE(ordenes.Locate(QStringLiteral("NumeroOrden"), QStringLiteral("OF-2")));
    ordenes.Delete(); // never printed
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT NumeroOrden FROM ORDENES")),
              QStringList({"OF-1"}));
}

// A key holding a quote is bound, so it finds its own row.
TEST_P(ControlImpresionDb, ClaveConComillaEncuentraSuFila)
{
    modos(QStringLiteral("Bloqueo"), QString());
    const QString orden = QStringLiteral("OF'1 -- ');DROP TABLE CTRLIMPR;");
    EXPECT_EQ(imprimir({orden}), QStringList({"OF'1"}));
    EXPECT_EQ(imprimir({orden}), QStringList());
    ASSERT_EQ(presentador->texts(plat::Presenter::Kind::Information).size(), 1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Information)
                    .at(0)
                    .startsWith(QStringLiteral("El documento actual N.") + orden));
    EXPECT_EQ(log().size(), 1);
}

// A preview (pages to the page store only) and the format editor's simulation neither check nor
// log, even for a document that is blocked.
TEST_P(ControlImpresionDb, VistaPreviaYSimulacionNiCompruebanNiRegistran)
{
    modos(QStringLiteral("Bloqueo"), QString());
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    ProtocoloImpreso().VisualizacionPreviaImpreso = true;
    {
        TfGENELIMP motor;
        llenarOrdenes(motor, {QStringLiteral("OF-1"), QStringLiteral("OF-3")});
        int paginas = 0;
        presentador->answerModal([&](QDialog &) {
            paginas = motor.Paginas().Cantidad();
            return int(QDialog::Rejected);
        });
        motor.ImprimirDocumento();
        EXPECT_EQ(paginas, 2);
    }
    // The simulation writes no row even when it prints to a PDF file (it shows the fields'
    // names, not their values).
    ProtocoloImpreso().VisualizacionPreviaImpreso = false;
    ProtocoloImpreso().NombreFormLlamadaImpreso = QStringLiteral("fGENEIMPR");
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"N.Orden"}));
    // Only the preview window was shown: no question, no message.
    for (const auto &mostrado : presentador->shown())
        if (mostrado.kind != plat::Presenter::Kind::Modal)
            ADD_FAILURE() << int(mostrado.kind) << " " << mostrado.caption.toStdString() << ": "
                          << mostrado.text.toStdString();
    EXPECT_EQ(log().size(), 1);
}

// A header table without a first key prints with no check and no row.
TEST_P(ControlImpresionDb, CabeceraSinClaveNoRegistra)
{
    modos(QStringLiteral("Bloqueo"), QString());
    for (int vez = 0; vez < 2; ++vez) {
        TfGENELIMP motor;
        llenarOrdenes(motor, {QStringLiteral("OF-1")}, false);
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("sin.pdf"));
        motor.ImprimirDocumento();
        EXPECT_EQ(motor.ContadorPaginas(), 1);
    }
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(log().isEmpty());
}

// A print whose row cannot be written is refused with the reason; no file is written.
TEST_P(ControlImpresionDb, SinFilaDelRegistroNoSeImprime)
{
    modos(QStringLiteral("Advertencia solo para Eliminar"), QString());
    empresaActual().execute(QStringLiteral("DROP TABLE CTRLIMPR"));
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList());
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral(
        "No se puede registrar la impresión del documento N.OF-1 en el control de impresión: ")))
        << avisos.at(0).toStdString();
    EXPECT_TRUE(avisos.at(0).endsWith(QStringLiteral(". El documento no se imprime.")));
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("control.pdf"))));
}

// A number taken by a writer that does not queue (another program) is skipped: the log's
// numbers never repeat.
TEST_P(ControlImpresionDb, NumeroOcupadoTomaElSiguiente)
{
    modos(QStringLiteral("Bloqueo solo para Eliminar"), QString());
    EXPECT_EQ(imprimir({QStringLiteral("OF-1")}), QStringList({"OF-1"}));
    // Another program holds number 2 in a transaction of its own, not yet committed: this
    // station reads 1 as the highest, clashes (on PostgreSQL once the other commits) and takes 3.
    std::unique_ptr<plat::sql::Connection> otro = connect(catalogName);
    otro->beginTransaction();
    otro->execute(QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, "
                                 "ClaveRegistro) VALUES (2, 'X', 'ORDENES', 'OF-9')"));
    if (isPostgres()) {
        QThread *confirmar = QThread::create([&otro] {
            QThread::msleep(300);
            otro->commit();
        });
        confirmar->start();
        EXPECT_EQ(imprimir({QStringLiteral("OF-2")}), QStringList({"OF-2"}));
        confirmar->wait();
        delete confirmar;
    } else {
        // SQLite: the other program is the catalog's writer until it commits.
        otro->commit();
        EXPECT_EQ(imprimir({QStringLiteral("OF-2")}), QStringList({"OF-2"}));
    }
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT Id, ClaveRegistro FROM CTRLIMPR ORDER BY Id")),
              QStringList({"1|OF-1", "2|OF-9", "3|OF-2"}));
}

// ---- Stations printing at once -----------------------------------------------------------------

// A station of its own process: prints the documents its parent names under the mode its parent
// set, and reports each document it printed ("IMPRESO <orden>").
TEST(ControlImpresionPuestos, DISABLED_Puesto)
{
    if (AmbitoPuesto::Catalogo().isEmpty())
        GTEST_SKIP() << "started only by the concurrency tests";
    EstacionImpresion estacion;
    EstacionImpresion::esperarSalida();
    const QStringList ordenes = qEnvironmentVariable(kVarOrdenes).split(u',');
    const int veces = qEnvironmentVariableIntValue(kVarVeces);
    for (int vez = 0; vez < veces; ++vez) {
        for (const QString &orden : estacion.imprimir(ordenes))
            std::printf("IMPRESO %s\n", qPrintable(orden));
        std::fflush(stdout);
    }
    for (const QString &texto : estacion.puesto.presentador->texts())
        std::printf("MENSAJE %s\n", texto.toUtf8().constData());
}

// Four stations print the same thirty documents under "Bloqueo" from the same moment: each
// document is printed once, by one of them, and logged once.
TEST_P(ControlImpresionDb, CuatroPuestosBloqueoImprimenCadaDocumentoUnaVez)
{
    modos(QStringLiteral("Bloqueo"), QString());
    QStringList ordenes;
    for (int i = 1; i <= 30; ++i)
        ordenes.append(QStringLiteral("OF-%1").arg(i, 2, 10, QLatin1Char('0')));
    std::vector<std::unique_ptr<QProcess>> puestos;
    for (int p = 1; p <= 4; ++p)
        puestos.push_back(puesto(p, ordenes.join(u','), 1));
    darSalida(puestos);
    QMap<QString, int> impresos;
    for (auto &proceso : puestos) {
        ASSERT_TRUE(proceso->waitForFinished(600000));
        const QByteArray salida = proceso->readAll();
        ASSERT_EQ(proceso->exitCode(), 0) << salida.right(3000).toStdString();
        for (const QByteArray &linea : salida.split('\n')) {
            if (linea.startsWith("IMPRESO "))
                ++impresos[QString::fromUtf8(linea.mid(8)).trimmed()];
        }
    }
    EXPECT_EQ(impresos.keys(), ordenes);
    for (auto it = impresos.cbegin(); it != impresos.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ClaveRegistro) FROM CTRLIMPR")),
              QStringList({"30|30"}));
}

// Four stations log every print ("solo para Eliminar") of the same documents at once: every
// print has its row, and no number repeats.
TEST_P(ControlImpresionDb, CuatroPuestosNumeranSinRepetir)
{
    modos(QStringLiteral("Advertencia solo para Eliminar"), QString());
    std::vector<std::unique_ptr<QProcess>> puestos;
    for (int p = 1; p <= 4; ++p)
        puestos.push_back(puesto(p, QStringLiteral("OF-1,OF-2,OF-3"), 5));
    darSalida(puestos);
    int impresos = 0;
    for (auto &proceso : puestos) {
        ASSERT_TRUE(proceso->waitForFinished(600000));
        const QByteArray salida = proceso->readAll();
        ASSERT_EQ(proceso->exitCode(), 0) << salida.right(3000).toStdString();
        impresos += int(salida.count("IMPRESO "));
    }
    EXPECT_EQ(impresos, 4 * 3 * 5);
    const plat::sql::Result total = empresaActual().execute(
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Id), MIN(Id), MAX(Id) FROM CTRLIMPR"));
    EXPECT_EQ(total.value(0, 0).toInt(), 60);
    EXPECT_EQ(total.value(0, 1).toInt(), 60);
    EXPECT_EQ(total.value(0, 2).toInt(), 1);
    EXPECT_EQ(total.value(0, 3).toInt(), 60);
}

// ---- Runs that do not end: killed, cancelled -----------------------------------------------

namespace {

// Orders OF-001 to OF-<Hasta>.
QStringList ordenesHasta(int Desde, int Hasta)
{
    QStringList ordenes;
    for (int i = Desde; i <= Hasta; ++i)
        ordenes.append(QStringLiteral("OF-%1").arg(i, 3, 10, QLatin1Char('0')));
    return ordenes;
}

// The files of a folder, hidden ones too.
QStringList archivosDe(const QString &Carpeta)
{
    return QDir(Carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// A station of its own process that stops for good in the middle of its PDF run (after the pages
// its parent names), to be killed there by its parent.
TEST(ControlImpresionPuestos, DISABLED_PuestoQueSePara)
{
    if (AmbitoPuesto::Catalogo().isEmpty())
        GTEST_SKIP() << "started only by the print control tests";
    EstacionImpresion estacion;
    const int parar = qEnvironmentVariableIntValue(kVarPaginasHastaParar);
    TfGENELIMP motor;
    llenarOrdenes(motor, qEnvironmentVariable(kVarOrdenes).split(u','));
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + qEnvironmentVariable(kVarDestino);
    // The driver lets events through between documents: there the run is stopped.
    QTimer vigilante;
    QObject::connect(&vigilante, &QTimer::timeout, [&] {
        if (motor.ContadorPaginas() < parar)
            return;
        std::printf("PARADO %d\n", motor.ContadorPaginas());
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    });
    vigilante.start(0);
    motor.ImprimirDocumento();
    std::printf("TERMINADO\n");
}

// A PDF run under "Bloqueo" killed half-way: the target keeps what it held, nothing is left beside
// it, and none of the documents the run had drawn is logged; the next run prints exactly the
// documents that were not printed before.
TEST_P(ControlImpresionDb, RunMatadoNoRegistraNadaYLaSiguienteImprimeElResto)
{
    modos(QStringLiteral("Bloqueo"), QString());
    EXPECT_EQ(imprimir(ordenesHasta(1, 10)), ordenesHasta(1, 10));
    ASSERT_EQ(log().size(), 10);

    QTemporaryDir destino;
    const QString archivo = destino.filePath(QStringLiteral("ordenes.pdf"));
    {
        QFile anterior(archivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("el archivo de antes");
    }
    std::unique_ptr<QProcess> proceso =
        puestoQueSePara(ordenesHasta(1, 120).join(u','), archivo, 60);
    QByteArray salida;
    while (!salida.contains("PARADO") && !salida.contains("TERMINADO") &&
           proceso->state() != QProcess::NotRunning) {
        proceso->waitForReadyRead(1000);
        salida += proceso->readAll();
    }
    ASSERT_TRUE(salida.contains("PARADO")) << salida.right(3000).toStdString();
    proceso->kill();
    ASSERT_TRUE(proceso->waitForFinished(60000));
    EXPECT_EQ(proceso->exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(log().size(), 10);
    EXPECT_EQ(archivosDe(destino.path()), QStringList({"ordenes.pdf"}));
    QFile anterior(archivo);
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    EXPECT_EQ(anterior.readAll(), QByteArray("el archivo de antes"));
    anterior.close();

    presentador->clear();
    {
        TfGENELIMP motor;
        llenarOrdenes(motor, ordenesHasta(1, 120));
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
        motor.ImprimirDocumento();
    }
    EXPECT_EQ(ordenesImpresas(archivo), ordenesHasta(11, 120));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information).size(), 10);
    EXPECT_EQ(archivosDe(destino.path()), QStringList({"ordenes.pdf"}));
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ClaveRegistro) FROM CTRLIMPR")),
              QStringList({"120|120"}));
}

// Cancelled half-way, on the PDF and on the printer: no file, no sheet and no row; the user is
// told. The next run prints every document.
TEST_P(ControlImpresionDb, RunCanceladoNoRegistraNada)
{
    modos(QStringLiteral("Bloqueo"), QString());
    for (const bool enImpresora : {false, true}) {
        SCOPED_TRACE(enImpresora ? "impresora" : "PDF");
        presentador->clear();
        const QString archivo =
            pdf(enImpresora ? QStringLiteral("impresora.pdf") : QStringLiteral("cancelado.pdf"));
        {
            TfGENELIMP motor;
            llenarOrdenes(motor, ordenesHasta(1, 20));
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(archivo);
            if (enImpresora)
                motor.UsarImpresora(&impresora);
            else
                motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
            EXPECT_TRUE(ImprimirCancelandoTrasPaginas(motor, 5));
        }
        EXPECT_TRUE(log().isEmpty());
        if (!enImpresora) {
            EXPECT_FALSE(QFile::exists(archivo));
            EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
                      QStringList({QStringLiteral("Impresión cancelada: no se ha escrito el "
                                                  "archivo ") +
                                   archivo + u'.'}));
        }
    }
    EXPECT_EQ(imprimir(ordenesHasta(1, 20)), ordenesHasta(1, 20));
    EXPECT_EQ(log().size(), 20);
}

// Under "Bloqueo" another station prints one of the documents while this run is drawing them:
// when this run's file would be saved, the document is found printed, so no file is written and
// nothing of this run is logged; the user is told which document and why. The next run prints
// exactly the others.
TEST_P(ControlImpresionDb, OtroPuestoImprimeUnDocumentoDuranteLaRun)
{
    modos(QStringLiteral("Bloqueo"), QString());
    const QString archivo = pdf(QStringLiteral("carrera.pdf"));
    {
        TfGENELIMP motor;
        llenarOrdenes(motor, ordenesHasta(1, 10));
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
        QTimer otroPuesto;
        bool impreso = false;
        QObject::connect(&otroPuesto, &QTimer::timeout, [&] {
            if (impreso || motor.ContadorPaginas() < 5)
                return;
            impreso = true;
            empresaActual().execute(
                QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, "
                               "ClaveRegistro, Fecha, Hora, CodigoUsuario) VALUES (1, 'OT', "
                               "'ORDENES', 'OF-002', ?, ?, 'OTRO')"),
                {QVariant::fromValue(plat::DateTime::fromDateTime(QDate(2026, 3, 5), QTime())),
                 QVariant::fromValue(plat::DateTime(0.25))});
        });
        otroPuesto.start(0);
        motor.ImprimirDocumento();
        EXPECT_TRUE(impreso);
    }
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT ClaveRegistro FROM CTRLIMPR")),
              QStringList({"OF-002"}));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral(
        "El documento actual N.OF-002 ya ha sido impreso el 05/03/2026 a las 06:00 por el "
        "usuario OTRO mientras se preparaba esta impresión")))
        << avisos.at(0).toStdString();

    presentador->clear();
    QStringList resto = ordenesHasta(1, 10);
    resto.removeOne(QStringLiteral("OF-002"));
    EXPECT_EQ(imprimir(ordenesHasta(1, 10)), resto);
    EXPECT_EQ(log().size(), 10);
}
