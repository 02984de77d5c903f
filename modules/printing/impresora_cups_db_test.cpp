// The engine's printer path through a real print server: a CUPS scheduler of the test's own with
// raw queues whose device keeps each job's bytes. The queues the system lists, the default
// queue, the print dialog's "print to file", the raw text mode and a cancelled job, read back as
// the server received them.
#include "printing/motor_impresion_db_test_support.h"
#include "printing/servidor_cups_prueba.h"

#include "common/valores_servicios.h"
#include "services/documentos_registro.h"

#include "barcode/lectores_codigos.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

using servidor_cups_prueba::ServidorCUPS;

class ImpresoraCupsDb : public MotorImpresionDb
{
protected:
    void SetUp() override
    {
        MotorImpresionDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ServidorCUPS &servidor = ServidorCUPS::Unico();
        if (!servidor.Motivo().isEmpty())
            GTEST_SKIP() << servidor.Motivo().toStdString();
        QString error;
        ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Laser"), true, error))
            << error.toStdString();
        ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Matricial"), false, error))
            << error.toStdString();
        servidor.VaciarTrabajos();
        formularios = FormulariosDocumentos();
        formatoOrden(250);
    }

    void TearDown() override
    {
        FormulariosDocumentos() = formularios;
        MotorImpresionDb::TearDown();
    }

    // A job's PDF, written to a file to be read by the PDF tools.
    QStringList paginasTrabajo(const QByteArray &Trabajo)
    {
        const QString archivo = pdf(QStringLiteral("trabajo%1.pdf").arg(++trabajos));
        QFile f(archivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Trabajo);
        f.close();
        EXPECT_TRUE(PdfValido(archivo));
        return PaginasPDF(archivo);
    }

    // One run over Ordenes (two lines each) to the target Destino.
    void imprimirA(const QString &Destino, const QStringList &Ordenes)
    {
        // No dialog for the default printer (each engine resets the choice when it ends).
        ProtocoloImpreso().OmitirDialogoImpresora = true;
        TfGENELIMP motor;
        llenar(motor, Ordenes, 2);
        motor.ImpresoraIncondicional = Destino;
        motor.ImprimirDocumento();
    }

    FormulariosDocumentosRegistro formularios;
    int trabajos = 0;
};

INSTANTIATE_FOR_ENGINES(ImpresoraCupsDb);

// The system's queues are offered and a job reaches the named one whole, as a PDF with one page
// per order; the default queue takes a job with no printer named.
TEST_P(ImpresoraCupsDb, LasColasDelSistemaRecibenElTrabajo)
{
    const QStringList colas = QPrinterInfo::availablePrinterNames();
    EXPECT_TRUE(colas.contains(QStringLiteral("Laser"))) << colas.join(u',').toStdString();
    EXPECT_TRUE(colas.contains(QStringLiteral("Matricial")));
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("Laser"));

    imprimirA(QStringLiteral("Matricial"), {QStringLiteral("OF-1"), QStringLiteral("OF-2")});
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    QList<QByteArray> recibidos = ServidorCUPS::Unico().TrabajosEscritos(1);
    ASSERT_EQ(recibidos.size(), 1);
    QStringList paginas = paginasTrabajo(recibidos.at(0));
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("OF-1")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("OF-2")));

    // "Predeterminada": the server's default queue, with no dialog.
    ServidorCUPS::Unico().VaciarTrabajos();
    imprimirA(QStringLiteral("Predeterminada"), {QStringLiteral("OF-3")});
    recibidos = ServidorCUPS::Unico().TrabajosEscritos(1);
    ASSERT_EQ(recibidos.size(), 1);
    paginas = paginasTrabajo(recibidos.at(0));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("OF-3")));

    // A queue the system does not list is refused with its name; nothing is sent.
    presentador->clear();
    imprimirA(QStringLiteral("NoExiste"), {QStringLiteral("OF-4")});
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList({QStringLiteral("La impresora NoExiste no está instalada en este "
                                          "equipo: no se ha impreso el documento.")}));
}

// "Print to file" in the print dialog: the job goes to the file chosen, through the program's
// print dialog as the user fills it, and reaches no queue. An older file there is replaced.
TEST_P(ImpresoraCupsDb, ImprimirAArchivoDesdeElDialogo)
{
    const QString archivo = pdf(QStringLiteral("elegido.pdf"));
    {
        QFile anterior(archivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("anterior");
    }
    int dialogos = 0;
    presentador->answerModal([&](QDialog &Dialogo) {
        auto *impresion = qobject_cast<QPrintDialog *>(&Dialogo);
        EXPECT_NE(impresion, nullptr);
        if (!impresion)
            return int(QDialog::Rejected);
        ++dialogos;
        impresion->printer()->setOutputFormat(QPrinter::PdfFormat);
        impresion->printer()->setOutputFileName(archivo);
        return int(QDialog::Accepted);
    });
    imprimirA(QString(), {QStringLiteral("OF-1"), QStringLiteral("OF-2")});
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty())
        << presentador->texts(plat::Presenter::Kind::Warning).join(u'\n').toStdString();
    ASSERT_TRUE(PdfValido(archivo));
    const QStringList paginas = PaginasPDF(archivo);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("OF-2")));
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("elegido.pdf")}));
    EXPECT_TRUE(ServidorCUPS::Unico().TrabajosEscritos(0).isEmpty());
}

// Text mode: the job's bytes go to the queue as a raw job, form feeds between documents.
TEST_P(ImpresoraCupsDb, ModoTextoEnCrudo)
{
    formato(
        QStringLiteral("TX"),
        QStringLiteral("[SISTEMA]\n[CABECERA]\nText=0;1;0;Orden;I\nCamp=10;1;0;NumeroOrden;I\n"),
        QStringLiteral("A4"), QStringLiteral("Texto"));
    ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("TX");
    imprimirA(QStringLiteral("Matricial"), {QStringLiteral("OF-1"), QStringLiteral("OF-2")});
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    const QList<QByteArray> recibidos = ServidorCUPS::Unico().TrabajosEscritos(1);
    ASSERT_EQ(recibidos.size(), 1);
    const QByteArray &bytes = recibidos.at(0);
    EXPECT_FALSE(bytes.startsWith("%PDF"));
    const qsizetype primera = bytes.indexOf("OF-1");
    const qsizetype salto = bytes.indexOf('\f');
    const qsizetype segunda = bytes.indexOf("OF-2");
    EXPECT_TRUE(primera >= 0 && salto > primera && segunda > salto) << bytes.toStdString();
}

// A printer run cancelled half-way hands nothing to the queue.
TEST_P(ImpresoraCupsDb, TrabajoCanceladoNoLlegaALaCola)
{
    QStringList ordenes;
    for (int i = 1; i <= 20; ++i)
        ordenes.append(QStringLiteral("OF-%1").arg(i));
    {
        TfGENELIMP motor;
        llenar(motor, ordenes, 2);
        motor.ImpresoraIncondicional = QStringLiteral("Laser");
        ImprimirCancelandoTrasPaginas(motor, 5);
    }
    // Then a run that ends: only its job is there.
    imprimirA(QStringLiteral("Laser"), {QStringLiteral("OF-99")});
    const QList<QByteArray> recibidos = ServidorCUPS::Unico().TrabajosEscritos(1);
    ASSERT_EQ(recibidos.size(), 1);
    const QStringList paginas = paginasTrabajo(recibidos.at(0));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("OF-99")));
}

// A format that names a printer of this computer: its PDF runs lay the barcodes out on that
// printer's dots (the resolution its model gives), every module a whole number of them and every
// edge between two of them, though the symbol starts at no whole dot of the page: the page
// rasterised at that resolution shows no grey edge across the bars.
TEST_P(ImpresoraCupsDb, CodigosDelPDFEnLosPuntosDeLaImpresoraDelFormato)
{
    const struct
    {
        const char *cola;
        int dpi;
        int modulo; // 0.33 mm in whole dots
    } casos[] = {{"Termica", 203, 3}, {"Etiquetas", 300, 4}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cola);
        const QString cola = QString::fromLatin1(c.cola);
        QString error;
        ASSERT_TRUE(ServidorCUPS::Unico().AnadirCola(cola, false, error, c.dpi))
            << error.toStdString();
        EXPECT_EQ(ResolucionCodigosPDF(cola), c.dpi);
        empresaActual().execute(QStringLiteral("DELETE FROM IMPRESO WHERE Codigo = 'ETQ'"));
        formato(QStringLiteral("ETQ"),
                QStringLiteral("[SISTEMA]\n[CABECERA]\nCBar=7,3;10,1;77,3;30,1;ABC-123;Code128;"
                               "0,33;\n"));
        empresaActual().execute(
            QStringLiteral("UPDATE IMPRESO SET ImpresoraPorDefecto = ? WHERE Codigo = 'ETQ'"),
            {cola});
        ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("ETQ");
        const QString archivo = pdf(QStringLiteral("etiqueta-%1.pdf").arg(c.dpi));
        imprimirA(QStringLiteral("PDF:") + archivo, {QStringLiteral("OF-1")});
        ASSERT_TRUE(PdfValido(archivo));
        const QImage pagina = plat::lectores::RasterizarPDF(archivo, 1, c.dpi);
        const double porMm = c.dpi / 25.4;
        const Tramos t = TramosLinea(pagina, QPoint(int(7.3 * porMm), int(13 * porMm)),
                                     QPoint(1, 0), int(70 * porMm));
        ASSERT_GT(t.anchos.size(), 20u);
        EXPECT_EQ(t.grises, 0);
        EXPECT_EQ(*std::min_element(t.anchos.begin(), t.anchos.end()), c.modulo);
        for (const int ancho : t.anchos)
            EXPECT_EQ(ancho % c.modulo, 0) << ancho;
    }
    // A queue without a model of its own says nothing of its dots: a label printer's are taken.
    EXPECT_EQ(ResolucionCodigosPDF(QStringLiteral("Matricial")),
              kResolucionCodigosPDFPredeterminada);
}
