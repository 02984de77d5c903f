// The print engine on each engine: a format stored in IMPRESO run over a header and its lines,
// to a PDF file and to a printer (a QPrinter writing a PDF file), read back with poppler's
// pdftotext and checked with qpdf.
#include "printing/motor_impresion_db_test_support.h"

#include "common/valores_servicios.h"
#include "data/table.h"

#include "base/errors.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

INSTANTIATE_FOR_ENGINES(MotorImpresionDb);

// 200 lines on 38 slots a page: six pages, the carried totals on the five that continue, the
// document footer once with the whole total, the page footer on every page.
TEST_P(MotorImpresionDb, OrdenDeDoscientasLineasEnPaginasAlPDF)
{
    formatoOrden(250);
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-0001")}, 200);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("orden.pdf"));
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(motor.ContadorPaginas(), 6);

    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("orden.pdf"))));
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("orden.pdf")));
    ASSERT_EQ(paginas.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QString &p = paginas.at(i);
        EXPECT_TRUE(p.contains(QStringLiteral("Orden de fabricación"))) << i;
        EXPECT_TRUE(p.contains(QStringLiteral("OF-0001"))) << i;
        EXPECT_TRUE(p.contains(QStringLiteral("Pie de página"))) << i;
        EXPECT_EQ(p.contains(QStringLiteral("Suma y sigue")), i < 5) << i;
        EXPECT_EQ(p.contains(QStringLiteral("Fin del documento")), i == 5) << i;
    }
    // Lines 1..38 on the first page, 39 starts the second, the last on the sixth.
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Operación 38 €")));
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("Operación 39 €")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("Operación 39 €")));
    EXPECT_TRUE(paginas.at(5).contains(QStringLiteral("Operación 200 €")));
    // Page numbers within the document; the carried total of page 1 and the document's total.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("fabricación\\s+OF-0001\\s+6\\b"))
                    .match(paginas.at(5))
                    .hasMatch())
        << paginas.at(5).toStdString();
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("76"))) << paginas.at(0).toStdString();
    EXPECT_TRUE(paginas.at(5).contains(QStringLiteral("400"))) << paginas.at(5).toStdString();
}

// FinLineas 9999 is endless paper: every line on one page, and the footers follow the last line
// (their positions count from the line slot reached).
TEST_P(MotorImpresionDb, FinLineas9999EsPapelContinuo)
{
    formato(QStringLiteral("OT"), QString::fromUtf8(kFormatoOrden)
                                      .replace(QStringLiteral("FIN"), QStringLiteral("9999"))
                                      .replace(QStringLiteral(";265;"), QStringLiteral(";2;"))
                                      .replace(QStringLiteral(";280;"), QStringLiteral(";8;")));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-0002")}, 30);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("continuo.pdf"));
    motor.ImprimirDocumento();
    EXPECT_EQ(motor.ContadorPaginas(), 1);
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("continuo.pdf"))));
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("continuo.pdf")));
    ASSERT_EQ(paginas.size(), 1);
    const QString &p = paginas.at(0);
    EXPECT_FALSE(p.contains(QStringLiteral("Suma y sigue")));
    EXPECT_TRUE(p.contains(QStringLiteral("Operación 30 €")));
    // The document footer under the last line, the page footer under it.
    const qsizetype ultima = p.indexOf(QStringLiteral("Operación 30 €"));
    const qsizetype fin = p.indexOf(QStringLiteral("Fin del documento"));
    const qsizetype pie = p.indexOf(QStringLiteral("Pie de página"));
    EXPECT_GT(fin, ultima);
    EXPECT_GT(pie, fin);
}

// Two orders on the printer: each starts a new sheet, the page numbers restart, and the
// printer's own file holds every page.
TEST_P(MotorImpresionDb, DosOrdenesEnLaImpresora)
{
    formatoOrden(250);
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-0003"), QStringLiteral("OF-0004")}, 40);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf(QStringLiteral("impresora.pdf")));
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(motor.ContadorPaginas(), 4);
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("impresora.pdf"))));
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("impresora.pdf")));
    ASSERT_EQ(paginas.size(), 4);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("OF-0003")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("Operación 40")));
    EXPECT_TRUE(paginas.at(2).contains(QStringLiteral("OF-0004")));
    EXPECT_TRUE(paginas.at(3).contains(QStringLiteral("Fin del documento")));
}

// Bad input: a clear message, and no file.
TEST_P(MotorImpresionDb, EntradasMalasNoDejanArchivo)
{
    struct Caso
    {
        const char *nombre;
        std::function<void(TfGENELIMP &)> preparar;
        const char *mensaje;
    };
    const std::vector<Caso> casos = {
        {"sin código", [](TfGENELIMP &) { ProtocoloImpreso().CodigoImpresoActual.clear(); },
         "¡El formato del Impreso no está definido!"},
        {"código que no existe",
         [](TfGENELIMP &) { ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("NOHAY"); },
         "¡No existe el formato del Impreso!"},
        {"tabla de cabecera que no existe",
         [](TfGENELIMP &m) {
             m.Temporal->Close();
             m.Temporal->SetTableName(QStringLiteral("NO_EXISTE_CABECERA"));
         },
         "No se pueden leer los documentos"},
        {"más de cien totales",
         [this](TfGENELIMP &) {
             QString texto = QStringLiteral("[SISTEMA]\n[PIE]\n");
             for (int i = 0; i <= 100; ++i)
                 texto += QStringLiteral("Suma=0;0;0;C%1;D\n").arg(i);
             formato(QStringLiteral("SUMAS"), texto);
             ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("SUMAS");
         },
         "no se puede imprimir"},
        {"altura de línea cero",
         [this](TfGENELIMP &) {
             formato(QStringLiteral("ALT0"),
                     QStringLiteral("[SISTEMA]\nFinLineas=200\n[LINEAS]\nText=0;0;0;x;I\n"));
             ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("ALT0");
         },
         "AlturaLinea"},
    };
    formatoOrden(250);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("OT");
        presentador->clear();
        const QString archivo = pdf(QString::fromUtf8(caso.nombre) + QStringLiteral(".pdf"));
        {
            TfGENELIMP motor;
            llenar(motor, {QStringLiteral("OF-1")}, 3);
            caso.preparar(motor);
            motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
            EXPECT_NO_THROW(motor.ImprimirDocumento());
        }
        EXPECT_FALSE(QFile::exists(archivo));
        EXPECT_TRUE(presentador->texts().join(u'\n').contains(QString::fromUtf8(caso.mensaje)))
            << presentador->texts().join(u'\n').toStdString();
    }
}

// A format with broken lines and no line section still prints what it can read.
TEST_P(MotorImpresionDb, LineasRotasYSeccionAusente)
{
    formato(
        QStringLiteral("OT"),
        QStringLiteral("//sin cabecera de sección\n[CABECERA]\nText=;;;\nText=abc;2x;0;Legible;I\n"
                       " Text=0;0;0;Sangrado;I\nRect=1;1\nLine=\nFont=;;;\nText=10;20;0;A=B;I\n"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-5")}, 2);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("rotas.pdf"));
    motor.ImprimirDocumento();
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("rotas.pdf"))));
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("rotas.pdf")));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Legible")));
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("Sangrado")));
    EXPECT_TRUE(paginas.at(0).contains(QRegularExpression(QStringLiteral("\\bA\\b"))));
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("A=B")));
}

// A target that cannot be written (its folder is a file): the caller hears why, and nothing is
// left behind.
TEST_P(MotorImpresionDb, DestinoQueNoSePuedeEscribir)
{
    formatoOrden(250);
    const QString noCarpeta = carpeta.filePath(QStringLiteral("no-es-carpeta"));
    QFile archivo(noCarpeta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    {
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-6")}, 3);
        motor.ImpresoraIncondicional =
            QStringLiteral("PDF:") + noCarpeta + QStringLiteral("/orden.pdf");
        try {
            motor.ImprimirDocumento();
            ADD_FAILURE() << "sin error";
        } catch (const plat::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("orden.pdf"))) << e.what();
        }
    }
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("no-es-carpeta")}));
}

// Esc during a run: no file, and the user is told.
TEST_P(MotorImpresionDb, RunCanceladaNoEscribeElPDF)
{
    formatoOrden(250);
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-7"), QStringLiteral("OF-8")}, 3);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("cancelado.pdf"));
    QTimer::singleShot(0, [] { Servicios().ListadoCancelado = true; });
    motor.ImprimirDocumento();
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("cancelado.pdf"))));
    EXPECT_TRUE(presentador->texts().join(u'\n').contains(QStringLiteral("cancelada")));
}

// A run that draws no page writes no file and says so, naming the file: an older file at the
// target is left as it was, and the message keeps it from being taken for the result. With no
// documents at all, the one message says that.
TEST_P(MotorImpresionDb, RunSinPaginasLoDiceYNoTocaElArchivo)
{
    const struct
    {
        const char *nombre;
        const char *instrucciones;
        QStringList ordenes;
        plat::Presenter::Kind tipo;
        QString mensaje;
    } casos[] = {
        {"formato sin secciones",
         "[SISTEMA]\nMargenes=10;10\n",
         {QStringLiteral("OF-1")},
         plat::Presenter::Kind::Warning,
         QStringLiteral("No se ha escrito el archivo %1: ningún documento ha dado páginas que "
                        "imprimir.")},
        {"sin documentos",
         "[SISTEMA]\n[CABECERA]\nText=0;10;0;Orden;I\n",
         {},
         plat::Presenter::Kind::Information,
         QStringLiteral("¡No hay datos para procesar!")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        empresaActual().execute(QStringLiteral("DELETE FROM IMPRESO"));
        formato(QStringLiteral("OT"), QString::fromUtf8(caso.instrucciones));
        presentador->clear();
        const QString archivo = pdf(QStringLiteral("vacio.pdf"));
        {
            QFile anterior(archivo);
            ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
            anterior.write("anterior");
        }
        {
            TfGENELIMP motor;
            llenar(motor, caso.ordenes, 0);
            motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
            EXPECT_NO_THROW(motor.ImprimirDocumento());
        }
        EXPECT_EQ(presentador->texts(), QStringList({caso.mensaje.arg(archivo)}));
        ASSERT_FALSE(presentador->shown().empty());
        EXPECT_EQ(presentador->shown().front().kind, caso.tipo);
        QFile anterior(archivo);
        ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
        EXPECT_EQ(anterior.readAll(), QByteArray("anterior"));
        EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("vacio.pdf")}));
    }
}

// A header row may name its own format; "Por Defecto" takes the caller's.
TEST_P(MotorImpresionDb, CadaDocumentoConSuFormato)
{
    formatoOrden(250);
    formato(QStringLiteral("ETQ"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\nText=5;5;0;Etiqueta "
                           "pequeña;I\n"),
            QStringLiteral("100x50"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-9"), QStringLiteral("OF-10")}, 1);
    motor.Temporal->Connection()->execute(
        QStringLiteral("UPDATE ") + motor.Temporal->TableName() +
        QStringLiteral(" SET CodigoImpreso = 'ETQ' WHERE NumeroOrden = "
                       "'OF-9'"));
    motor.Temporal->Refresh();
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("mixto.pdf"));
    motor.ImprimirDocumento();
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("mixto.pdf")));
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Orden de fabricación")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("Etiqueta pequeña")));
}

// Text mode on the printer: lines and columns, accents made plain, a reverse feed for a line
// above the current one, a form feed between documents, the bytes unchanged in the printer's file.
TEST_P(MotorImpresionDb, ModoTextoEnviaLosBytesALaImpresora)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\nMargenes=3;3\n[CABECERA]\nText=5;2;0;Línea Ñ €;I\n"
                           "Text=0;1;4;Arriba del todo;I\nRect=0;0;10;10;1;Negro\n"),
            QStringLiteral("A4"), QStringLiteral("Texto"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-11"), QStringLiteral("OF-12")}, 1);
    QPrinter impresora;
    impresora.setOutputFileName(pdf(QStringLiteral("texto.prn")));
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    QFile archivo(pdf(QStringLiteral("texto.prn")));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // The y margin moves the lines (2 + 3 = 5, 1 + 3 = 4); columns are as written.
    const QByteArray documento =
        QByteArray("\n\n\n\n\n") + "     Linea N  " + "\r" + "\x1bj$" + "Arri" + "\r";
    EXPECT_EQ(archivo.readAll(), documento + "\f" + documento);
}

// Compression 0.5 and margins of 10: an element at 100 lands at 60 mm (100 x 0.5 + 10), in the
// PDF and, through the same mapping, on the printer.
TEST_P(MotorImpresionDb, CompresionYMargenesColocanElTexto)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nCompresion=0,5;0,5\nMargenes=10;10\n"
                                                 "[CABECERA]\nText=100;100;0;Marca;I\n"
                                                 "Text=20;40;0;Línea€ñ;I\n"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-20")}, 1);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("escala.pdf"));
    motor.ImprimirDocumento();
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("escala.pdf"))));
    const PalabraPDF marca =
        BuscarPalabra(pdf(QStringLiteral("escala.pdf")), QStringLiteral("Marca"));
    EXPECT_EQ(marca.pagina, 1);
    EXPECT_NEAR(marca.x, 60, 0.5);
    EXPECT_NEAR(marca.arriba, 60, 0.5);
    const PalabraPDF acentos =
        BuscarPalabra(pdf(QStringLiteral("escala.pdf")), QStringLiteral("Línea€ñ"));
    EXPECT_NEAR(acentos.x, 20, 0.5);
    EXPECT_NEAR(acentos.arriba, 30, 0.5);

    TfGENELIMP enImpresora;
    llenar(enImpresora, {QStringLiteral("OF-20")}, 1);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf(QStringLiteral("escala-impresora.pdf")));
    enImpresora.UsarImpresora(&impresora);
    enImpresora.ImprimirDocumento();
    const PalabraPDF impresa =
        BuscarPalabra(pdf(QStringLiteral("escala-impresora.pdf")), QStringLiteral("Marca"));
    EXPECT_NEAR(impresa.x, 60, 0.5);
    EXPECT_NEAR(impresa.arriba, 60, 1);
}

// Copies: three on the printer with the copy caption, one in a PDF.
TEST_P(MotorImpresionDb, CopiasEnImpresoraYUnaEnPDF)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\nVari=10;10;0;OriginalCopia;I\n"
                           "Vari=10;20;0;NumeroCopia;I\n"));
    for (const bool aPDF : {false, true}) {
        SCOPED_TRACE(aPDF ? "PDF" : "impresora");
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-30")}, 0);
        motor.Temporal->Connection()->execute(QStringLiteral("UPDATE ") +
                                              motor.Temporal->TableName() +
                                              QStringLiteral(" SET NumeroCopias = 3"));
        QPrinter impresora(QPrinter::HighResolution);
        const QString archivo =
            pdf(aPDF ? QStringLiteral("copias.pdf") : QStringLiteral("copias-impresora.pdf"));
        if (aPDF) {
            motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
        } else {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(archivo);
            motor.UsarImpresora(&impresora);
        }
        motor.ImprimirDocumento();
        const QStringList paginas = PaginasPDF(archivo);
        ASSERT_EQ(paginas.size(), aPDF ? 1 : 3);
        EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("ORIGINAL")));
        for (int i = 1; i < paginas.size(); ++i) {
            EXPECT_TRUE(paginas.at(i).contains(QStringLiteral("COPIA")));
            EXPECT_TRUE(paginas.at(i).contains(QString::number(i + 1)));
        }
    }
}

// A sheet of 3 x 8 labels from position 5: the first document in slot 5 (second column, second
// row), the 21st on the next sheet in slot 1; the preview always starts in slot 1.
TEST_P(MotorImpresionDb, EtiquetasDesdeLaQuintaPosicion)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\nFormatoEtiqueta=3;8;70;37;5\n[CABECERA]\n"
                           "Camp=5;5;0;NumeroOrden;I\n"));
    QStringList ordenes;
    for (int i = 1; i <= 21; ++i)
        ordenes.append(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')));
    TfGENELIMP motor;
    llenar(motor, ordenes, 0);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf(QStringLiteral("etiquetas.pdf")));
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    EXPECT_EQ(motor.ContadorPaginas(), 2);
    const QString archivo = pdf(QStringLiteral("etiquetas.pdf"));
    const PalabraPDF primera = BuscarPalabra(archivo, QStringLiteral("E01"));
    EXPECT_EQ(primera.pagina, 1);
    EXPECT_NEAR(primera.x, 75, 0.5);
    EXPECT_NEAR(primera.arriba, 42, 1);
    const PalabraPDF vigesima = BuscarPalabra(archivo, QStringLiteral("E20"));
    EXPECT_EQ(vigesima.pagina, 1);
    EXPECT_NEAR(vigesima.x, 145, 0.5);
    EXPECT_NEAR(vigesima.arriba, 5 + 7 * 37, 1);
    const PalabraPDF ultima = BuscarPalabra(archivo, QStringLiteral("E21"));
    EXPECT_EQ(ultima.pagina, 2);
    EXPECT_NEAR(ultima.x, 5, 0.5);
    EXPECT_NEAR(ultima.arriba, 5, 1);

    TfGENELIMP previa;
    llenar(previa, ordenes, 0);
    previa.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("etq.pdf"));
    previa.ImprimirDocumento();
    EXPECT_EQ(previa.ContadorPaginas(), 1);
    const PalabraPDF enPdf = BuscarPalabra(pdf(QStringLiteral("etq.pdf")), QStringLiteral("E01"));
    EXPECT_NEAR(enPdf.x, 5, 0.5);
    EXPECT_NEAR(enPdf.arriba, 5, 0.5);
}

// A continuous form: lines down to FinLineasContinuo on every page, the carried totals moved down
// with it, and an extra page for the footer of a document whose lines end past the normal area.
TEST_P(MotorImpresionDb, FormularioContinuo)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\nAlturaLinea=5\nInicioLineas=100\nFinLineas=200\n"
                           "FinLineasContinuo=260\n[CABECERA]\nCamp=0;10;0;NumeroOrden;I\n"
                           "Rect=0;90;190;200;1;Negro\n[LINEAS]\nCamp=0;0;0;Descripcion;I\n"
                           "[PIESUMAYSIGUE]\nText=0;202;0;Sigue;I\n[PIE]\nText=0;5;0;Final;I\n"));
    struct Caso
    {
        int lineas;
        int paginas;
    };
    for (const Caso caso : {Caso{40, 2}, Caso{25, 2}, Caso{20, 1}}) {
        SCOPED_TRACE(caso.lineas);
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-40")}, caso.lineas);
        const QString archivo = pdf(QStringLiteral("continuo-%1.pdf").arg(caso.lineas));
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
        motor.ImprimirDocumento();
        ASSERT_TRUE(PdfValido(archivo));
        EXPECT_EQ(motor.ContadorPaginas(), caso.paginas);
        // 32 slots a page: the 32nd line at 100 + 31 x 5.
        if (caso.lineas == 40) {
            const PalabraPDF l32 = BuscarPalabra(archivo, QStringLiteral("32"));
            EXPECT_EQ(BuscarPalabra(archivo, QStringLiteral("33")).pagina, 2);
            EXPECT_EQ(l32.pagina, 1);
            EXPECT_NEAR(l32.arriba, 255, 0.5);
        }
        const PalabraPDF sigue = BuscarPalabra(archivo, QStringLiteral("Sigue"));
        if (caso.paginas == 2) {
            EXPECT_EQ(sigue.pagina, 1);
            EXPECT_NEAR(sigue.arriba, 263, 0.5);
        } else {
            EXPECT_EQ(sigue.pagina, 0);
        }
        EXPECT_EQ(BuscarPalabra(archivo, QStringLiteral("Final")).pagina, caso.paginas);
    }
}

// A long preview asks once, at 25 pages, whether to go on; "NO" keeps the pages drawn. A PDF
// never asks and is never cut.
TEST_P(MotorImpresionDb, VistaPreviaLargaPreguntaYPdfNo)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\nCamp=5;5;0;NumeroOrden;I\n"));
    QStringList ordenes;
    for (int i = 1; i <= 30; ++i)
        ordenes.append(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    {
        ProtocoloImpreso().VisualizacionPreviaImpreso = true;
        TfGENELIMP motor;
        llenar(motor, ordenes, 0);
        presentador->answerQuestion(false);
        int vistas = 0;
        presentador->answerModal([&](QDialog &) {
            vistas = motor.Paginas().Cantidad();
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
        EXPECT_EQ(motor.ContadorPaginas(), 26);
        EXPECT_EQ(vistas, 26);
        EXPECT_TRUE(presentador->allAnswersUsed());
        EXPECT_TRUE(presentador->texts().join(u'\n').contains(QStringLiteral("mayor que 25")));
    }
    presentador->clear();
    {
        TfGENELIMP motor;
        llenar(motor, ordenes, 0);
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("largo.pdf"));
        motor.ImprimirDocumento();
        EXPECT_EQ(motor.ContadorPaginas(), 30);
        EXPECT_TRUE(presentador->texts().isEmpty());
        EXPECT_EQ(PaginasPDF(pdf(QStringLiteral("largo.pdf"))).size(), 30);
    }
}

// Texts in any script, the format's own and the lines' data, print to the PDF and are read back
// exactly.
TEST_P(MotorImpresionDb, CualquierEscrituraSeLeeDelPDF)
{
    formato(QStringLiteral("OT"), QString::fromUtf8(kFormatoOrden)
                                      .replace(QStringLiteral("FIN"), QStringLiteral("250"))
                                      .replace(QStringLiteral("Orden de fabricación"),
                                               QStringLiteral("Παραγγελία 製造指示 Łódź")));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-0001")}, 3);
    const QStringList lineas = {QStringLiteral("Ωμέγα 東京 ł"), QStringLiteral("한국어 Őrség"),
                                QStringLiteral("Ελληνικά 中文 ñ")};
    plat::sql::Connection &c = *motor.LTemporal->Connection();
    for (int l = 0; l < lineas.size(); ++l)
        c.execute(QStringLiteral("UPDATE ") + motor.LTemporal->TableName() +
                      QStringLiteral(" SET Descripcion = ? WHERE Linea = ?"),
                  {lineas[l], l + 1});
    motor.LTemporal->Close();
    motor.LTemporal->Open();
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("orden.pdf"));
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("orden.pdf"))));
    const QStringList paginas = PaginasPDF(pdf(QStringLiteral("orden.pdf")));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Παραγγελία 製造指示 Łódź")))
        << paginas[0].toStdString();
    for (int l = 0; l < lineas.size(); ++l) {
        EXPECT_TRUE(paginas[0].contains(QRegularExpression(QStringLiteral("\\b%1\\s+").arg(l + 1) +
                                                           QRegularExpression::escape(lineas[l]))))
            << lineas[l].toStdString() << '\n'
            << paginas[0].toStdString();
    }
    EXPECT_FALSE(paginas[0].contains(u'?')) << paginas[0].toStdString();
}
