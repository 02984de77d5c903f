// A report printed on a printer chosen by name or in the print dialog, written to PDF and to
// the engine's formats, and a notice shown in the detail viewer; the report engine is a small
// one of the test that draws two pages.

#include "app/composicion.h"
#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/servicios_informes.h"
#include "rejilla_registro_avisos.h"
#include "services/geneinic.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace servicios_informes_gui_test {

// What the engine was given to draw on.
struct Trabajo
{
    // Informe.Titulo as it stood when the engine was called.
    QString titulo;
    // A copy of the report's settings, taken beside the printer's own values below so that a test
    // can check that both agree.
    AjustesImpresionInforme ajustes;
    int copias = 0;
    int desde = 0;
    int hasta = 0;
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
    // True for a printer set to PDF even when it has no file name; the engine then records the job
    // but draws nothing.
    bool pdf = false;
    // Servicios().ExportandoInforme during the engine's run. It has to be caught here because the
    // flag is off again by the time the export returns.
    bool exportando = false;
};

// Runs each test against hooks of its own: SetUp saves the shared set and gives a fixed printer
// list, a test adds the engine it needs with instalarMotor, and TearDown puts the saved set back.
// What reached the engine is read from trabajos, and what the user would have seen from
// presentador.
class Informes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HerramientasInformes() gives access to one shared set of hooks, so it is copied before
        // the first change.
        anteriores = HerramientasInformes();
        // A fixed list frees the tests from the printers of the machine. Two names hold "Zebra"
        // and their order counts, as the first match is the one expected.
        HerramientasInformes().ImpresorasInstaladas = [] {
            return QStringList{QStringLiteral("Oficina Laser"), QStringLiteral("Almacen Zebra ZT"),
                               QStringLiteral("Zebra Taller")};
        };
        informe.Titulo = QStringLiteral("Ventas");
    }
    void TearDown() override
    {
        // This also drops the engine's lambda, which points at this fixture and must not be called
        // once the fixture is gone.
        HerramientasInformes() = anteriores;
        // The module's printer outlives the test; a file name left on it would point into a
        // temporary folder that is about to be removed.
        ImpresoraModulo().setOutputFileName(QString());
    }

    // The engine: records the job and, on a PDF file, draws two pages.
    void instalarMotor()
    {
        // The lambda keeps the fixture's address to reach trabajos, so it is valid only until
        // TearDown restores the hooks.
        HerramientasInformes().GenerarPaginas = [this](InformeQR &Informe, QPrinter &Impresora) {
            // The values are matched to Trabajo's fields by position: a field added or moved there
            // needs the same change here.
            Trabajo t{Informe.Titulo,
                      Informe.Ajustes,
                      Impresora.copyCount(),
                      Impresora.fromPage(),
                      Impresora.toPage(),
                      Impresora.pageLayout().orientation(),
                      Impresora.outputFormat() == QPrinter::PdfFormat,
                      Servicios().ExportandoInforme};
            // Recorded before any return or throw, so a job counts even when nothing is drawn for
            // it.
            trabajos.append(t);
            if (!t.pdf || Impresora.outputFileName().isEmpty())
                return; // a printer of the list: there is none behind it on this machine
            QPainter pintor;
            // begin fails when the output file cannot be opened; the exception passes that on to
            // the code that called the engine.
            if (!pintor.begin(&Impresora))
                throw plat::Error(QStringLiteral("no se puede abrir ") +
                                  Impresora.outputFileName());
            pintor.drawText(100, 100, QStringLiteral("Informe de ") + Informe.Titulo);
            // The painter stays active across the page break, so the next text lands on page two.
            Impresora.newPage();
            pintor.drawText(100, 100, QStringLiteral("Segunda página"));
            pintor.end();
        };
    }

    // Reads the text back with the pdftotext program, whose "-" sends it to standard output. The
    // program must be on the path. A failure is noted by the EXPECTs without ending the test, and
    // the caller then goes on with whatever text was read.
    static QString textoPDF(const QString &pdf)
    {
        QProcess proceso;
        proceso.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(proceso.waitForFinished(30000));
        EXPECT_EQ(proceso.exitCode(), 0);
        return QString::fromUtf8(proceso.readAllStandardOutput());
    }

    // Returns the exit code of qpdf's structure check, 0 when it finds neither errors nor
    // warnings. The caller compares it; only a run that does not finish within 30 seconds fails
    // here.
    static int qpdfCheck(const QString &pdf)
    {
        QProcess proceso;
        proceso.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_TRUE(proceso.waitForFinished(30000));
        return proceso.exitCode();
    }

    // Built first and so destroyed last: it spans the life of the members below it.
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    // Answers modal dialogs from a script and records what is shown, so no test waits for a user.
    plat::ScopedScriptedPresenter presentador;
    // The hooks as they were before SetUp changed them.
    HerramientasInformesModulo anteriores;
    // New for each test, but within one its settings carry over from call to call unless the test
    // resets them.
    InformeQR informe;
    QList<Trabajo> trabajos;
    // Removed with its contents when the fixture is destroyed, so files written under it need no
    // clean-up.
    QTemporaryDir carpeta;
};

// The text given is looked for inside the installed names, in list order: "Zebra" is in the second
// and the third, and the second is taken.
TEST_F(Informes, LaImpresoraSeEligePorUnaParteDeSuNombre)
{
    instalarMotor();
    const struct
    {
        const char *pedida;
        const char *elegida; // empty: nothing printed
    } casos[] = {
        {"Zebra", "Almacen Zebra ZT"}, // the first installed printer holding the text
        {"Laser", "Oficina Laser"},
        {"zebra", ""}, // case counts
        {"Plotter", ""},
    };
    for (const auto &caso : casos) {
        trabajos.clear();
        // Printing leaves the printer it found in the report's settings, which is where the check
        // below reads it; a fresh set keeps one case's choice out of the next.
        informe.Ajustes = AjustesImpresionInforme();
        DatosInformes::ImprimirQR(informe, QString::fromUtf8(caso.pedida));
        // The first character is the terminating zero only for an empty string, the mark of a case
        // that prints nothing.
        if (*caso.elegida == 0) {
            EXPECT_TRUE(trabajos.isEmpty()) << caso.pedida;
            continue;
        }
        // A fatal check, as the lines below index the first job.
        ASSERT_EQ(trabajos.size(), 1) << caso.pedida;
        EXPECT_EQ(trabajos[0].ajustes.Impresora, QString::fromUtf8(caso.elegida));
        EXPECT_EQ(trabajos[0].titulo, QStringLiteral("Ventas"));
    }
    // A printer named by the caller needs no dialog.
    EXPECT_EQ(presentador->unanswered(), 0);
    // This covers the names that match nothing too: they are passed over without a notice.
    EXPECT_TRUE(presentador->shown().empty());
}

// With no printer name the choice comes from the dialog. What it leaves on its printer must reach
// both the report's settings and the printer handed to the engine, so each value is checked in
// both places.
TEST_F(Informes, ElDialogoDaLaImpresoraLasCopiasYLasPaginas)
{
    instalarMotor();
    const QString pdf = carpeta.filePath(QStringLiteral("impreso.pdf"));
    // Runs inside ImprimirQR in place of the user: it changes the dialog's printer and then
    // accepts.
    presentador->answerModal([&](QDialog &dialogo) {
        auto *impresion = qobject_cast<QPrintDialog *>(&dialogo);
        // An EXPECT with a return of its own, because ASSERT needs a function returning void and
        // this one returns the dialog's result.
        EXPECT_NE(impresion, nullptr);
        if (!impresion)
            return int(QDialog::Rejected);
        QPrinter *p = impresion->printer();
        // A PDF file as output lets the engine really draw, so the text can be read back
        // afterwards.
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        p->setCopyCount(2);
        p->setPageOrientation(QPageLayout::Landscape);
        p->setPrintRange(QPrinter::PageRange);
        p->setFromTo(2, 3);
        p->setColorMode(QPrinter::GrayScale);
        return int(QDialog::Accepted);
    });
    DatosInformes::ImprimirQR(informe, QString());
    ASSERT_EQ(trabajos.size(), 1);
    const Trabajo &t = trabajos[0];
    EXPECT_EQ(t.ajustes.ArchivoSalida, pdf);
    EXPECT_EQ(t.ajustes.Copias, 2);
    EXPECT_EQ(t.ajustes.PrimeraPagina, 2);
    EXPECT_EQ(t.ajustes.UltimaPagina, 3);
    EXPECT_EQ(t.ajustes.Orientacion, QPageLayout::Landscape);
    // The colour is the printer's as the dialog left it (a PDF file keeps no duplex).
    EXPECT_EQ(t.ajustes.Color, QPrinter::GrayScale);
    // The printer the engine draws on holds the same.
    EXPECT_TRUE(t.pdf);
    EXPECT_EQ(t.copias, 2);
    EXPECT_EQ(t.desde, 2);
    EXPECT_EQ(t.hasta, 3);
    EXPECT_EQ(t.orientacion, QPageLayout::Landscape);
    // Printing into a PDF file through the dialog is still printing: the export flag stays off.
    EXPECT_FALSE(t.exportando);
    // The text of page one is there although the range asked for is 2 to 3, as the test's engine
    // draws both its pages whatever the range.
    EXPECT_TRUE(textoPDF(pdf).contains(QStringLiteral("Informe de Ventas")));

    // A cancelled dialog prints nothing and leaves the settings.
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(DatosInformes::DialogoImpresoraQR(informe));
    DatosInformes::ImprimirQR(informe, QString()); // no answer scripted: rejected too
    // The one job is that of the accepted dialog; neither rejected one added to it.
    EXPECT_EQ(trabajos.size(), 1);
    EXPECT_EQ(informe.Ajustes.Copias, 2);
}

// The export borrows the report's settings: it must write one copy to the file whatever they say,
// and hand them back unchanged.
TEST_F(Informes, ElInformeSeEscribeEnPDF)
{
    instalarMotor();
    // Three copies and a printer of the list are values the export has to set aside while it runs,
    // so a leak either way shows in the checks.
    informe.Ajustes.Copias = 3;
    informe.Ajustes.Impresora = QStringLiteral("Oficina Laser");
    // The folder is made when its parent exists; "\" separates folders as "/" does.
    const QString casos[] = {
        carpeta.filePath(QStringLiteral("Informes/ventas.pdf")),
        carpeta.path() + QStringLiteral("\\Otros\\ventas.pdf"),
        carpeta.filePath(QStringLiteral("ventas.pdf")),
    };
    for (const QString &nombre : casos) {
        trabajos.clear();
        DatosInformes::ExportarQR(informe, nombre);
        // The name the file is expected under: "\Otros\ventas.pdf" after the folder's path becomes
        // "/Otros/ventas.pdf".
        const QString archivo = QString(nombre).replace(u'\\', u'/');
        // Fatal, since both tools below need a file to read.
        ASSERT_TRUE(QFile::exists(archivo)) << archivo.toStdString();
        EXPECT_EQ(qpdfCheck(archivo), 0);
        const QString texto = textoPDF(archivo);
        EXPECT_TRUE(texto.contains(QStringLiteral("Informe de Ventas"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Segunda página")));
        ASSERT_EQ(trabajos.size(), 1);
        EXPECT_TRUE(trabajos[0].exportando);
        // One copy, although the settings ask for three.
        EXPECT_EQ(trabajos[0].copias, 1);
    }
    EXPECT_FALSE(Servicios().ExportandoInforme);
    // The report keeps its printer settings.
    EXPECT_EQ(informe.Ajustes.Copias, 3);
    EXPECT_EQ(informe.Ajustes.Impresora, QStringLiteral("Oficina Laser"));
    // The name of the exported file must not stay behind, or a later print could go to it.
    EXPECT_TRUE(informe.Ajustes.ArchivoSalida.isEmpty());
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
}

// Each way of failing must give exactly one warning with its reason, switch the export flag off
// and leave the disk as it was.
TEST_F(Informes, UnPDFQueNoSePuedeEscribirLoDice)
{
    // Neither "a" nor "a/b" exists. One missing level would be created, as the test above shows;
    // two are refused.
    const QString dosNiveles = carpeta.filePath(QStringLiteral("a/b"));
    // A file already in place, whose content shows whether a failed export touched it.
    const QString anterior = carpeta.filePath(QStringLiteral("anterior.pdf"));
    {
        // The inner block closes the file, so its text is on disk before any export starts.
        QFile f(anterior);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("el de ayer");
    }
    const struct
    {
        QString archivo;
        bool motor; // an engine that fails is installed
        QString aviso;
    } casos[] = {
        {dosNiveles + QStringLiteral("/x.pdf"), true,
         QStringLiteral("¡No ha sido posible crear la carpeta ") + dosNiveles +
             QStringLiteral("!")},
        {QStringLiteral("x.pdf"), true, QStringLiteral("¡No ha sido posible crear la carpeta !")},
        {anterior, true,
         QStringLiteral("¡No ha sido posible grabar el informe! Motivo: sin papel")},
        {anterior, false,
         QStringLiteral("¡No ha sido posible grabar el informe! Motivo: el generador de informes "
                        "no está disponible.")},
    };
    for (const auto &caso : casos) {
        presentador->clear();
        // Cleared on each round, or the last case would still find the failing engine of the one
        // before.
        HerramientasInformes().GenerarPaginas = nullptr;
        if (caso.motor) {
            HerramientasInformes().GenerarPaginas = [](InformeQR &, QPrinter &Impresora) {
                // Drawing starts before the throw so that there is half-written output to get rid
                // of; the painter is closed as the exception leaves the lambda.
                QPainter pintor(&Impresora);
                pintor.drawText(10, 10, QStringLiteral("a medias"));
                // The text of this exception is what the warning repeats after "Motivo: ".
                throw plat::Error(QStringLiteral("sin papel"));
            };
        }
        DatosInformes::ExportarQR(informe, caso.archivo);
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning), QStringList{caso.aviso})
            << caso.archivo.toStdString();
        EXPECT_FALSE(Servicios().ExportandoInforme);
    }
    // The upper level is not created either when the folder as a whole is refused.
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("a"))));
    // A name without a folder would land in the working directory, not in the test's folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x.pdf")));
    // The file that was there is kept whole, and nothing half written is left beside it.
    QFile f(anterior);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("el de ayer"));
    // Lists files only; a folder left behind is caught by the check on "a" above.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{"anterior.pdf"});
}

// ExportarInforme gets a base name without extension and returns the full name of the file, or an
// empty text after a warning when it fails.
TEST_F(Informes, LosFormatosDelMotorYLosNombres)
{
    const QString base = carpeta.filePath(QStringLiteral("INFORME"));
    // Without the engine's filters their formats are not available.
    EXPECT_TRUE(DatosInformes::ExportarInforme(informe, base, QStringLiteral("HTM")).isEmpty());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡No ha sido posible grabar el informe! Motivo: la "
                                         "exportación a HTM no está disponible.")});
    // A report without records has no CSV.
    presentador->clear();
    EXPECT_TRUE(DatosInformes::ExportarInforme(informe, base, QStringLiteral("CSV")).isEmpty());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡No ha sido posible grabar el informe! Motivo: el "
                                         "informe no tiene registros.")});

    QStringList pedidos;
    HerramientasInformes().ExportarFiltro = [&](InformeQR &, const QString &Archivo,
                                                const QString &Formato) {
        // Only the name and the format are noted, as the folder changes with each run. The filter
        // writes nothing, so for these formats just the returned name is checked.
        pedidos.append(QFileInfo(Archivo).fileName() + u'|' + Formato);
    };
    // The PDF case goes through the page engine and not through the filter, hence four requests
    // for five cases.
    instalarMotor();
    const struct
    {
        const char *formato;
        const char *archivo;
    } casos[] = {
        {"HTM", "INFORME.HTM"}, {"xls", "INFORME.XLS"},
        {"TXT", "INFORME.TXT"}, {"RTF", "INFORME.TXT"}, // any other format is the plain text
        {"PDF", "INFORME.pdf"},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(DatosInformes::ExportarInforme(informe, base, QString::fromUtf8(caso.formato)),
                  carpeta.filePath(QString::fromUtf8(caso.archivo)));
    }
    // "xls" reaches the filter in capitals, and RTF arrives as TXT in both the extension and the
    // format.
    EXPECT_EQ(pedidos,
              (QStringList{QStringLiteral("INFORME.HTM|HTM"), QStringLiteral("INFORME.XLS|XLS"),
                           QStringLiteral("INFORME.TXT|TXT"), QStringLiteral("INFORME.TXT|TXT")}));
    EXPECT_EQ(qpdfCheck(carpeta.filePath(QStringLiteral("INFORME.pdf"))), 0);

    // "/" becomes "-", while ":" and "." become blanks; the ":" was followed by a blank, hence the
    // two in a row.
    EXPECT_EQ(NombreArchivoInforme(QStringLiteral("Ventas 1/2: ene.2024")),
              QStringLiteral("Ventas 1-2  ene 2024"));
    // An empty title gives way to the second name.
    EXPECT_EQ(NombreArchivoInforme(QString(), QStringLiteral("fLISTADO")),
              QStringLiteral("fLISTADO"));
}

// The detail viewer is modal and comes through the presenter: each showing's window title and
// text are read and it is accepted.
class Avisos : public ::testing::Test
{
protected:
    // The detail viewer comes from the program's start-up installation.
    void SetUp() override { InstalarServicios(); }

    // One answer for each showing the test expects.
    void responder(int veces)
    {
        // Answers are used up one per dialog, so a test has to state how many it expects.
        for (int i = 0; i < veces; ++i) {
            presentador->answerModal([this](QDialog &d) {
                // Read while the dialog is open, before accepting it ends the showing.
                leer(d);
                return int(QDialog::Accepted);
            });
        }
    }

    // Looks for a plain text box first and then a rich one, as neither Qt class derives from the
    // other; with neither, the text stays empty. toPlainText separates lines with a bare LF, so
    // the expected texts hold no CR.
    void leer(QWidget &ventana)
    {
        QString texto;
        if (auto *memo = ventana.findChild<QPlainTextEdit *>())
            texto = memo->toPlainText();
        else if (auto *rico = ventana.findChild<QTextEdit *>())
            texto = rico->toPlainText();
        vistos.append(ventana.windowTitle() + u'|' + texto);
    }

    plat::ScopedScriptedPresenter presentador;
    // One "title|text" entry for each dialog read, in order of showing.
    QStringList vistos;
};

TEST_F(Avisos, ElAvisoDelTipoSeMuestraConSuTitulo)
{
    const QString texto = QStringLiteral("Aviso de Pedido:\r\nUrgente\r\nllamar antes\r\n"
                                         "Observaciones de Pedido:\r\nx");
    // Two answers for the four calls below: only the first two have something to show.
    responder(2);
    DatosRejillaAvisos::MostrarAviso(QStringLiteral("Aviso de Pedido:"), texto);
    // A heading without its colon and lines ended by LF alone work as well.
    DatosRejillaAvisos::MostrarAviso(QStringLiteral("Observaciones de Pedido"),
                                     QStringLiteral("Observaciones de Pedido\nsin dos puntos"));
    // No notice of the kind: nothing is shown.
    DatosRejillaAvisos::MostrarAviso(QStringLiteral("Aviso de Albarán:"), texto);
    DatosRejillaAvisos::MostrarAviso(QStringLiteral("Aviso de Pedido:"), QStringLiteral("  "));
    // The colon that ends the kind is left out of the window's title.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Aviso de Pedido|Urgente\nllamar antes"),
                                   QStringLiteral("Observaciones de Pedido|sin dos puntos")}));
    EXPECT_EQ(presentador->shown().size(), 2u);
}

} // namespace servicios_informes_gui_test
