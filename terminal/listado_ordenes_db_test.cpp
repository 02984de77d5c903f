// The work-order listing on each engine: the documents it prints (read back from the PDF with
// pdftotext and zbarimg), its checks, its guard while listing, the orders' attached documents,
// and the Terminal's F11 printing the demo order through it, to a PDF or, on a station without a
// printer, to the file chosen in the print dialog.
#include "herramientas_terminal.h"
#include "listado_ordenes.h"
#include "terminal_db_test_support.h"

#include "demo/cargador_demo.h"
#include "printing/motor_impresion.h"
#include "services/geneinic.h"

#include "barcode/lectores_codigos.h"
#include "forms/controls.h"
#include "forms/data_controls.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace listado_ordenes_db_test {

// The text of a PDF, page by page, blanks folded, one string per printed line.
QList<QStringList> PaginasPDF(const QString &Archivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Archivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    QList<QStringList> paginas;
    for (const QString &pagina : QString::fromUtf8(p.readAllStandardOutput()).split(u'\f')) {
        QStringList lineas;
        for (const QString &linea : pagina.split(u'\n')) {
            const QString l = linea.simplified();
            if (!l.isEmpty())
                lineas.append(l);
        }
        if (!lineas.isEmpty())
            paginas.append(lineas);
    }
    return paginas;
}

// A one-page PDF that says Texto.
void EscribirPDF(const QString &Archivo, const QString &Texto)
{
    QPdfWriter pdf(Archivo);
    QPainter p(&pdf);
    QFont f = p.font();
    f.setPointSize(20);
    p.setFont(f);
    p.drawText(QPointF(500, 1000), Texto);
}

// A format that prints each line's number, description and barcode text in columns.
const char *const kFormatoPrueba = R"([SISTEMA]
AlturaLinea=6
InicioLineas=40
FinLineas=270
[CABECERA]
Text=10;10;0;CABECERA;I
Camp=40;10;0;NumeroOrden;I
Camp=10;20;0;SuPedido;I
Camp=100;20;0;NumeroPrimerRegistro;I
[LINEAS]
Camp=10;0;0;Linea;I
Camp=20;0;0;Descripcion;I
Camp=120;0;0;NumeroOrdenUnidadBar;I
)";

} // namespace listado_ordenes_db_test

using namespace listado_ordenes_db_test;

class ListadoOrdenesDb : public TerminalDbTest
{
protected:
    void SetUp() override
    {
        TerminalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"IMPRESO", "UDADCOM", "UDADEXT", "PEDIDO", "DOCUTRON"})
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        protocolo = ProtocoloImpreso();
        ASSERT_TRUE(carpeta.isValid());
    }

    void TearDown() override
    {
        listado.reset();
        ProtocoloImpreso() = protocolo;
        ImpresoraListadoInicial().clear();
        Servicios().ListadoCancelado = false;
        TerminalDbTest::TearDown();
    }

    void formato(const QString &Codigo, const QString &Tipo, const QString &Instrucciones)
    {
        db->execute(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, "
                                   "Formato, Instrucciones) VALUES (?, ?, ?, 'Grafico', 'A4', ?)"),
                    {Codigo, QStringLiteral("Formato ") + Codigo, Tipo, Instrucciones});
    }

    void abrir()
    {
        listado = std::make_unique<TfFABRLORD>(&plat::Component::Application());
        listado->resize(1280, listado->height());
    }

    QString pdf(const QString &Nombre) const { return carpeta.filePath(Nombre); }

    GlobalesImpreso protocolo;
    QTemporaryDir carpeta;
    std::unique_ptr<TfFABRLORD> listado;
};
INSTANTIATE_FOR_ENGINES(ListadoOrdenesDb);

// Order 5 with one unit of each kind: the lines numbered title, blank, unit... 1 to 11, the
// internal unit with its barcode text; the customer's references of both sales orders.
TEST_P(ListadoOrdenesDb, NumeracionYReferenciasDelCliente)
{
    formato(QStringLiteral("A"), QStringLiteral("Otro"), QStringLiteral("[SISTEMA]"));
    formato(QStringLiteral("OT2"), QStringLiteral("Orden Trabajo"),
            QString::fromUtf8(kFormatoPrueba));
    formato(QStringLiteral("OT1"), QStringLiteral("Orden Trabajo"),
            QString::fromUtf8(kFormatoPrueba));
    for (const char *sentencia :
         {"INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion, NumeroPedido) VALUES (5, "
          "'Cinco', 'Abierta', '120/1,121/3')",
          "INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (6, 'Seis', 'Abierta')",
          "INSERT INTO PEDIDO (NumeroRegistro, SuPedido) VALUES (120, 'REF-A')",
          "INSERT INTO PEDIDO (NumeroRegistro, SuPedido) VALUES (121, 'REF-B')",
          "INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Descripcion, Cantidad) "
          "VALUES (5, 'C1', 'MAT', 'Comercial uno', 3)",
          "INSERT INTO UDADEXT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, Cantidad) "
          "VALUES (5, 'E1', 'EXT', 'Externa uno', 3)",
          "INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, Cantidad) "
          "VALUES (5, 'I1', 'INT', 'Interna uno', 3)"})
        db->execute(QString::fromLatin1(sentencia));
    abrir();
    // The first work-order format by code is offered.
    EXPECT_EQ(listado->EditFormatoImpreso->KeyValue().toString(), QStringLiteral("OT1"));
    EXPECT_EQ(listado->DesdeOrden->text(), QStringLiteral("0"));
    EXPECT_EQ(listado->HastaOrden->text(), QStringLiteral("999999999"));
    listado->ImprimirDocElectronica->setChecked(false);
    listado->VisualizacionPrevia->setChecked(false);
    listado->DesdeOrden->setText(QStringLiteral("5"));
    listado->HastaOrden->setText(QStringLiteral("5"));
    listado->ImpresoraListado = QStringLiteral("PDF:") + pdf(QStringLiteral("cinco.pdf"));
    listado->pbListarClick();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    const QList<QStringList> paginas = PaginasPDF(pdf(QStringLiteral("cinco.pdf")));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_EQ(paginas.at(0),
              QStringList({QStringLiteral("CABECERA 5"), QStringLiteral("REF-A,REF-B, 120"),
                           QStringLiteral("1 UNIDADES COMERCIALES:"), QStringLiteral("2"),
                           QStringLiteral("3 Comercial uno"), QStringLiteral("4"),
                           QStringLiteral("5 UNIDADES EXTERNAS:"), QStringLiteral("6"),
                           QStringLiteral("7 Externa uno"), QStringLiteral("8"),
                           QStringLiteral("9 UNIDADES INTERNAS:"), QStringLiteral("10"),
                           QStringLiteral("11 Interna uno *5/I1*")}));

    // Without commercial units the numbering starts at 0; order 6 has no sales order.
    listado->UnidadesCOM->setChecked(false);
    listado->HastaOrden->setText(QStringLiteral("6"));
    listado->pbListarClick();
    const QList<QStringList> dos = PaginasPDF(pdf(QStringLiteral("cinco.pdf")));
    ASSERT_EQ(dos.size(), 2);
    EXPECT_EQ(dos.at(0).mid(2, 2),
              QStringList({QStringLiteral("0"), QStringLiteral("1 UNIDADES EXTERNAS:")}));
    EXPECT_EQ(dos.at(1).mid(0, 2),
              QStringList({QStringLiteral("CABECERA 6"), QStringLiteral("0")}));
}

// The checks before listing, a second Listar or a close while listing, and the orders'
// documents read only when asked for.
TEST_P(ListadoOrdenesDb, ComprobacionesYGuarda)
{
    abrir();
    listado->ImpresoraListado = QStringLiteral("PDF:") + pdf(QStringLiteral("nada.pdf"));
    // No work-order format: the user must choose one.
    listado->pbListarClick();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});

    formato(QStringLiteral("OT1"), QStringLiteral("Orden Trabajo"),
            QString::fromUtf8(kFormatoPrueba));
    listado.reset();
    abrir();
    listado->ImpresoraListado = QStringLiteral("PDF:") + pdf(QStringLiteral("nada.pdf"));
    const struct
    {
        const char *desde;
        const char *hasta;
        const char *aviso;
    } casos[] = {
        {"5001 OR 1=1", "5001", "¡El valor de Desde Orden es incorrecto! Repita por favor."},
        {"abc", "xyz", "¡El valor de Desde Orden es incorrecto! Repita por favor."},
        {"1", "9;DROP", "¡El valor de Hasta Orden es incorrecto! Repita por favor."},
    };
    for (const auto &caso : casos) {
        presentador->clear();
        listado->DesdeOrden->setText(QString::fromLatin1(caso.desde));
        listado->HastaOrden->setText(QString::fromLatin1(caso.hasta));
        listado->pbListarClick();
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(caso.aviso)}) << caso.desde;
    }
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("nada.pdf"))));

    // While a listing runs, Listar and closing do nothing.
    presentador->clear();
    listado->DesdeOrden->setText(QStringLiteral("5001"));
    listado->HastaOrden->setText(QStringLiteral("5001"));
    listado->Listando = true;
    listado->pbListarClick();
    EXPECT_FALSE(listado->close());
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("nada.pdf"))));
    listado->Listando = false;

    // The documents are read only when asked for: without DOCUTRON, unchecked lists quietly,
    // checked tells that they could not be read.
    db->execute(QStringLiteral("DROP TABLE DOCUTRON"));
    listado->ImprimirDocElectronica->setChecked(false);
    listado->pbListarClick();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(pdf(QStringLiteral("nada.pdf"))));
    listado->ImprimirDocElectronica->setChecked(true);
    listado->pbListarClick();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().at(0).startsWith(
        QStringLiteral("No se han podido leer los documentos de las órdenes")));
}

// The form as an operator sees it at 1280x720.
TEST_P(ListadoOrdenesDb, Pantalla)
{
    formato(QStringLiteral("OT1"), QStringLiteral("Orden Trabajo"),
            QString::fromUtf8(kFormatoPrueba));
    formato(QStringLiteral("OT2"), QStringLiteral("Orden Trabajo"),
            QString::fromUtf8(kFormatoPrueba));
    abrir();
    listado->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(listado->EditFormatoImpreso->currentText(), QStringLiteral("Formato OT1"));
    EXPECT_TRUE(listado->EditFormatoImpreso->isEnabled());
    // The operator picks another format from the list.
    const int otro = listado->EditFormatoImpreso->findText(QStringLiteral("Formato OT2"));
    ASSERT_GE(otro, 0);
    emit listado->EditFormatoImpreso->activated(otro);
    EXPECT_EQ(listado->EditFormatoImpreso->KeyValue().toString(), QStringLiteral("OT2"));
    EXPECT_EQ(listado->EditFormatoImpreso->currentText(), QStringLiteral("Formato OT2"));
    EXPECT_TRUE(listado->EditFormatoImpreso->isEnabled());
    const QString archivo = QDir::temp().filePath(QStringLiteral("listado_ordenes.png"));
    EXPECT_TRUE(listado->grab().save(archivo));
}

// F11 on the demo order 1001: the listing prints it to the PDF the caller gave, its lines
// numbered, the order number and each internal unit as Code 39, then the order's attached
// documents in order; a missing one is told and skipped, another order's is not printed.
TEST_P(ListadoOrdenesDb, DocumentoDeLaOrdenDemoPorF11)
{
    if (!plat::lectores::Disponible(plat::lectores::Lector::Zbar))
        GTEST_SKIP() << "falta zbarimg";
    ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
    // The demo company is the active one now: its documents go into its database.
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("DOCUTRON"), QStringLiteral("Database"),
                                          QString()));
    const QString anexo1 = pdf(QStringLiteral("anexo1.pdf"));
    const QString anexo2 = pdf(QStringLiteral("anexo2.pdf"));
    EscribirPDF(anexo1, QStringLiteral("ANEXO UNO DEL EJE"));
    EscribirPDF(anexo2, QStringLiteral("ANEXO DOS DEL EJE"));
    EscribirPDF(pdf(QStringLiteral("otra.pdf")), QStringLiteral("OTRA ORDEN"));
    const QString falta = pdf(QStringLiteral("no-existe.pdf"));
    const struct
    {
        const char *clave;
        const char *nombre;
        QString ubicacion;
    } documentos[] = {
        {"1001", "B plano", anexo2},
        {"1001", "A hoja de ruta", anexo1},
        {"1001", "C falta", falta},
        {"1002", "A otra", pdf(QStringLiteral("otra.pdf"))},
        {"10010", "A lejos", pdf(QStringLiteral("otra.pdf"))},
    };
    for (const auto &d : documentos)
        empresaActual().execute(
            QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) "
                           "VALUES ('ORDENF', ?, ?, ?)"),
            {QString::fromLatin1(d.clave), QString::fromLatin1(d.nombre), d.ubicacion});

    const QString archivo = pdf(QStringLiteral("orden1001.pdf"));
    ImpresoraListadoInicial() = QStringLiteral("PDF:") + archivo;
    accion("09:00:00", "F11", {QStringLiteral("1001")});
    ASSERT_EQ(avisos().size(), 1) << avisos().join(u'\n').toStdString();
    EXPECT_TRUE(avisos().at(0).contains(falta)) << avisos().at(0).toStdString();

    const QList<QStringList> paginas = PaginasPDF(archivo);
    ASSERT_EQ(paginas.size(), 3);
    const QStringList &orden = paginas.at(0);
    EXPECT_TRUE(orden.contains(QStringLiteral("ORDEN DE TRABAJO 1001")));
    EXPECT_TRUE(orden.contains(QStringLiteral("Su pedido: PC-2026-0457,PC-2026-0512,")));
    QStringList numeradas;
    for (const QString &linea : orden) {
        static const QRegularExpression fila(QStringLiteral("^(\\d+)( .*)?$"));
        const QRegularExpressionMatch m = fila.match(linea);
        if (m.hasMatch() && m.captured(1).toInt() <= 15 && linea.size() < 80)
            numeradas.append(linea);
    }
    ASSERT_GE(numeradas.size(), 15) << orden.join(u'\n').toStdString();
    EXPECT_EQ(numeradas.at(0), QStringLiteral("1 UNIDADES COMERCIALES:"));
    EXPECT_EQ(numeradas.at(1), QStringLiteral("2"));
    EXPECT_TRUE(numeradas.at(2).startsWith(QStringLiteral("3 010 F114-D25")));
    EXPECT_EQ(numeradas.at(5), QStringLiteral("6 UNIDADES EXTERNAS:"));
    EXPECT_TRUE(numeradas.at(7).startsWith(QStringLiteral("8 010 TEMPL01")));
    EXPECT_EQ(numeradas.at(9), QStringLiteral("10 UNIDADES INTERNAS:"));
    EXPECT_TRUE(numeradas.at(11).startsWith(QStringLiteral("12 010 TOR01 Torneado")));
    EXPECT_TRUE(numeradas.at(14).startsWith(QStringLiteral("15 040 PIN01 Pintura")));
    EXPECT_EQ(paginas.at(1), QStringList{QStringLiteral("ANEXO UNO DEL EJE")});
    EXPECT_EQ(paginas.at(2), QStringList{QStringLiteral("ANEXO DOS DEL EJE")});

    // The order number, and internal unit 010 on line 12 (y 70 + 11 x 10), read as Code 39.
    const QImage pagina = plat::lectores::RasterizarPDF(archivo, 1, 300);
    const auto leer = [&](const QRectF &Caja) {
        return plat::lectores::Leer(plat::lectores::Recortar(pagina, Caja, 300, 3),
                                    plat::lectores::Lector::Zbar);
    };
    EXPECT_EQ(leer(QRectF(125, 8, 75, 20)), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(leer(QRectF(145, 180, 55, 8)), QStringList{QStringLiteral("1001/010")});
    EXPECT_EQ(leer(QRectF(145, 210, 55, 8)), QStringList{QStringLiteral("1001/040")});
    EXPECT_TRUE(
        lineas(QStringLiteral("SELECT Numero FROM MARCAJE WHERE CodigoOperario = 7")).isEmpty());
    EXPECT_TRUE(terminal->NumeroOrden.isEmpty());
}

// F11 on a station with no printer: the print dialog offers printing to a file; the work order of
// demo order 1001 is written to the file chosen, and its Code 39 symbols read back with both
// readers.
TEST_P(ListadoOrdenesDb, DocumentoDeLaOrdenPorF11EnUnPuestoSinImpresora)
{
    if (!plat::lectores::Disponible(plat::lectores::Lector::Zbar) ||
        !plat::lectores::Disponible(plat::lectores::Lector::ZXing))
        GTEST_SKIP() << "falta zbarimg o el lector ZXing";
    // No print server answers this station.
    qputenv("CUPS_SERVER",
            QDir(carpeta.path()).filePath(QStringLiteral("sin-servidor")).toLocal8Bit());
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
    ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("DOCUTRON"), QStringLiteral("Database"),
                                          QString()));
    // The order's attached document joins the file chosen.
    EscribirPDF(pdf(QStringLiteral("anexo.pdf")), QStringLiteral("ANEXO DEL EJE"));
    empresaActual().execute(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, "
                                           "Nombre, Ubicacion) VALUES ('ORDENF', '1001', 'A', ?)"),
                            {pdf(QStringLiteral("anexo.pdf"))});
    const QString archivo = pdf(QStringLiteral("elegido por el usuario.pdf"));
    int dialogos = 0;
    presentador->answerModal([&](QDialog &Dialogo) {
        auto *impresion = qobject_cast<QPrintDialog *>(&Dialogo);
        if (!impresion)
            return int(QDialog::Rejected);
        ++dialogos;
        impresion->printer()->setOutputFormat(QPrinter::PdfFormat);
        impresion->printer()->setOutputFileName(archivo);
        return int(QDialog::Accepted);
    });
    ImpresoraListadoInicial().clear();
    accion("09:00:00", "F11", {QStringLiteral("1001")});
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();

    const QList<QStringList> paginas = PaginasPDF(archivo);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("ORDEN DE TRABAJO 1001")));
    EXPECT_EQ(paginas.at(1), QStringList{QStringLiteral("ANEXO DEL EJE")});
    const QImage pagina = plat::lectores::RasterizarPDF(archivo, 1, 300);
    for (const auto lector : {plat::lectores::Lector::Zbar, plat::lectores::Lector::ZXing}) {
        const auto leer = [&](const QRectF &Caja) {
            return plat::lectores::Leer(plat::lectores::Recortar(pagina, Caja, 300, 3), lector);
        };
        EXPECT_EQ(leer(QRectF(125, 8, 75, 20)), QStringList{QStringLiteral("1001")});
        EXPECT_EQ(leer(QRectF(145, 180, 55, 8)), QStringList{QStringLiteral("1001/010")});
        EXPECT_EQ(leer(QRectF(145, 210, 55, 8)), QStringList{QStringLiteral("1001/040")});
    }
}
