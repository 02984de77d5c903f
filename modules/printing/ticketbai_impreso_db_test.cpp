// The TicketBAI block of an invoice on each database engine: where its identifier and QR code
// land in the PDF (read back by zbarimg), the footer moved up, the page of its own when the lines
// leave no room, and the runs that are refused or stopped.
#include "printing/motor_impresion_db_test_support.h"

#include "barcode/lectores_codigos.h"
#include "datamodule/modulo_datos.h"

#include <QPainter>

#include <memory>

namespace {

using plat::lectores::Lector;

// A4 invoice, no margins: 38 line slots (60 to 250 by 5), a frame down to 255 and a footer at
// 265. FORMATO_FRAME is the frame's right edge.
const char *const kFactura = R"([SISTEMA]
Directiva=TicketBAI
AlturaLinea=ALTURA
InicioLineas=60
FinLineas=250
[CABECERA]
Font=Arial;10
Text=10;10;0;Factura;I
Camp=60;10;0;NumeroOrden;I
Rect=5;50;DERECHA;255;1;Negro
[LINEAS]
Camp=10;0;0;Linea;I
Camp=30;0;0;Descripcion;I
[PIE]
Text=10;265;0;Totalfactura;I
[PIEPAGINA]
Text=10;285;0;Piepagina;I
)";

// Every code zbarimg reads in a box (millimetres) of a page rasterised at 300 dpi.
QStringList LeidosEnCaja(const QString &Archivo, int Pagina, const QRectF &Caja)
{
    const QImage pagina = plat::lectores::RasterizarPDF(Archivo, Pagina, 300);
    return plat::lectores::Leer(plat::lectores::Recortar(pagina, Caja, 300, 3), Lector::Zbar);
}

} // namespace

class TicketBAIImpresoDb : public MotorImpresionDb
{
protected:
    void SetUp() override
    {
        MotorImpresionDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAGENE"),
                                              QStringLiteral("Database"), QString()));
        empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"));
        // The company's tax authority is one under TicketBAI.
        opcionesDemo = Servicios().OpcionesModoDemo;
        Servicios().OpcionesModoDemo = QStringLiteral("TicketBAIDemo");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        modulo->OrganismoTributarioDemo = QStringLiteral("Gipuzkoa");
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
        ASSERT_EQ(modulo->ParamGenerales->FieldByName(QStringLiteral("TieneTicketBAI"))->AsString(),
                  QStringLiteral("SI"));
        presentador->clear();
    }

    void TearDown() override
    {
        modulo.reset();
        Servicios().OpcionesModoDemo = opcionesDemo;
        MotorImpresionDb::TearDown();
    }

    void factura(const QString &Formato = QStringLiteral("A4"), int DerechaMarco = 200,
                 int AlturaLinea = 5)
    {
        formato(QStringLiteral("OT"),
                QString::fromUtf8(kFactura)
                    .replace(QStringLiteral("ALTURA"), QString::number(AlturaLinea))
                    .replace(QStringLiteral("DERECHA"), QString::number(DerechaMarco)),
                Formato);
    }

    // One invoice of Lineas lines; without QR the header table lacks QRTicketBAI.
    void llenarFactura(TfGENELIMP &Motor, int Lineas, const QString &QR, bool ConQR = true,
                       int Copias = 1)
    {
        QString cabecera = QStringLiteral("Tabla Temporal\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                                          "/C/2/NumeroCopias/ftSmallint/0/\r\n"
                                          "/C/3/IdTicketBAI/ftString/60/\r\n");
        if (ConQR)
            cabecera += QStringLiteral("/C/4/QRTicketBAI/ftMemo/0/\r\n");
        cabecera += QStringLiteral("/I/1/<Primary>/NumeroOrden");
        ASSERT_TRUE(form().CreacionTablaOK(*Motor.Temporal, cabecera, -1));
        ASSERT_TRUE(form().CreacionTablaOK(
            *Motor.LTemporal,
            QStringLiteral("Tabla Temporal 2\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                           "/C/4/Descripcion/ftString/60/\r\n"
                           "/I/1/<Primary>/NumeroOrden;Linea;LineaMemo"),
            -1));
        plat::sql::Connection &c = *Motor.Temporal->Connection();
        if (ConQR)
            c.execute(QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() +
                          QStringLiteral(" (NumeroOrden, NumeroCopias, IdTicketBAI, QRTicketBAI) "
                                         "VALUES ('F-1', ?, 'TBAI-IDENT-1', ?)"),
                      {Copias, QR});
        else
            c.execute(QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() +
                          QStringLiteral(" (NumeroOrden, NumeroCopias, IdTicketBAI) VALUES "
                                         "('F-1', ?, 'TBAI-IDENT-1')"),
                      {Copias});
        for (int l = 1; l <= Lineas; ++l)
            c.execute(QStringLiteral("INSERT INTO ") + Motor.LTemporal->TableName() +
                          QStringLiteral(" (NumeroOrden, Linea, LineaMemo, Descripcion) VALUES "
                                         "('F-1', ?, 0, ?)"),
                      {l, QStringLiteral("Servicio%1").arg(l)});
        Motor.Temporal->Open();
        Motor.LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;Linea;LineaMemo"));
        Motor.LTemporal->SetMasterFields(QStringLiteral("NumeroOrden"));
        Motor.LTemporal->Open();
    }

    // Prints one invoice to a PDF file and answers its path.
    QString imprimir(const QString &Nombre, int Lineas, bool ConQR = true)
    {
        TfGENELIMP motor;
        llenarFactura(motor, Lineas, QStringLiteral("https://tbai.example/qr?id=TBAI-IDENT-1"),
                      ConQR);
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(Nombre);
        motor.ImprimirDocumento();
        return pdf(Nombre);
    }

    std::unique_ptr<TModuloDatos> modulo;
    QString opcionesDemo;
};

INSTANTIATE_FOR_ENGINES(TicketBAIImpresoDb);

// Lines ending 10 slots before the foot: the block fits on the page; the footer is printed 40 mm
// higher and the QR code, centred on the A4 paper (x 90), ends at the footer's old place.
TEST_P(TicketBAIImpresoDb, BloqueEnLaMismaPaginaCentrado)
{
    if (!plat::lectores::Disponible(Lector::Zbar))
        GTEST_SKIP() << "falta zbarimg";
    factura();
    const QString archivo = imprimir(QStringLiteral("a4.pdf"), 28);
    ASSERT_TRUE(PdfValido(archivo)) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(PaginasPDF(archivo).size(), 1);
    // a = 266 (the footer's 265, plus 1): the footer at 226, the identifier at 231, the QR code
    // from 236 to 266.
    const PalabraPDF total = BuscarPalabra(archivo, QStringLiteral("Totalfactura"));
    EXPECT_NEAR(total.arriba, 226, 1.5);
    const PalabraPDF ident = BuscarPalabra(archivo, QStringLiteral("TBAI-IDENT-1"));
    EXPECT_EQ(ident.pagina, 1);
    EXPECT_NEAR(ident.arriba, 231, 1.5);
    EXPECT_GT(ident.x, 80);
    EXPECT_LT(ident.x, 105);
    EXPECT_EQ(LeidosEnCaja(archivo, 1, QRectF(90, 236, 30, 30)),
              QStringList{QStringLiteral("https://tbai.example/qr?id=TBAI-IDENT-1")});
    // Nothing of it outside its place.
    EXPECT_TRUE(LeidosEnCaja(archivo, 1, QRectF(0, 236, 85, 30)).isEmpty());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Lines reaching the last slot: a new page with the header, the notice where the first line's
// description goes, and the block.
TEST_P(TicketBAIImpresoDb, SinSitioEmpiezaUnaPaginaConElAviso)
{
    if (!plat::lectores::Disponible(Lector::Zbar))
        GTEST_SKIP() << "falta zbarimg";
    factura();
    const QString archivo = imprimir(QStringLiteral("lleno.pdf"), 38);
    ASSERT_TRUE(PdfValido(archivo));
    const QStringList paginas = PaginasPDF(archivo);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Servicio38")));
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("TBAI-IDENT-1")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("Factura")));
    const PalabraPDF aviso = BuscarPalabra(archivo, QStringLiteral("Página"));
    EXPECT_EQ(aviso.pagina, 2);
    EXPECT_NEAR(aviso.x, 30, 1);
    EXPECT_NEAR(aviso.arriba, 60, 1.5);
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("forzada por normativa TicketBAI")));
    EXPECT_EQ(BuscarPalabra(archivo, QStringLiteral("TBAI-IDENT-1")).pagina, 2);
    EXPECT_EQ(LeidosEnCaja(archivo, 2, QRectF(90, 236, 30, 30)),
              QStringList{QStringLiteral("https://tbai.example/qr?id=TBAI-IDENT-1")});
    EXPECT_TRUE(LeidosEnCaja(archivo, 1, QRectF(0, 180, 210, 117)).isEmpty());
}

// A landscape format puts the identifier's end and the QR code at the right edge of the frames.
TEST_P(TicketBAIImpresoDb, ApaisadoALaDerechaDeLosMarcos)
{
    if (!plat::lectores::Disponible(Lector::Zbar))
        GTEST_SKIP() << "falta zbarimg";
    // A landscape page is 210 high: the line area ends at 150, the frame at 160, the footer
    // stands at 170.
    formato(QStringLiteral("OT"),
            QString::fromUtf8(kFactura)
                .replace(QStringLiteral("ALTURA"), QStringLiteral("5"))
                .replace(QStringLiteral("DERECHA"), QStringLiteral("280"))
                .replace(QStringLiteral("FinLineas=250"), QStringLiteral("FinLineas=150"))
                .replace(QStringLiteral(";255;"), QStringLiteral(";160;"))
                .replace(QStringLiteral(";265;"), QStringLiteral(";170;"))
                .replace(QStringLiteral(";285;"), QStringLiteral(";200;")),
            QStringLiteral("A4-Apaisado"));
    const QString archivo = imprimir(QStringLiteral("apaisado.pdf"), 5);
    ASSERT_TRUE(PdfValido(archivo));
    // a = 171, b = 280: the QR code from (245, 141) to (275, 171).
    EXPECT_EQ(LeidosEnCaja(archivo, 1, QRectF(245, 141, 30, 30)),
              QStringList{QStringLiteral("https://tbai.example/qr?id=TBAI-IDENT-1")});
    const PalabraPDF ident = BuscarPalabra(archivo, QStringLiteral("TBAI-IDENT-1"));
    EXPECT_GT(ident.x, 240);
    EXPECT_LT(ident.x, 280);
}

// The paper width and alignment by the format's page size.
TEST(AnchoPapelTicketBAI, PorFormato)
{
    const struct
    {
        const char *formato;
        int ancho;
        bool derecha;
    } casos[] = {
        {"A4", 210, false},         {"A4-Apaisado", 297, true}, {"A5", 148, false},
        {"A5-Apaisado", 210, true}, {"100x50", 100, true},      {"80x200", 80, false},
        {" 90 x abc", 90, false},   {"abcx40", 210, true},      {"Carta", 210, false},
    };
    for (const auto &caso : casos) {
        const AnchoTicketBAI a = AnchoPapelTicketBAI(QString::fromLatin1(caso.formato));
        EXPECT_EQ(a.Ancho, caso.ancho) << caso.formato;
        EXPECT_EQ(a.ADerecha, caso.derecha) << caso.formato;
    }
}

// The footer lines moved up: positions Trunc(value + 1) - 40, other lines unchanged, and the
// largest position read.
TEST(SubirLineasPie, PosicionesYMaximo)
{
    int maximo = 255;
    const QStringList movido = SubirLineasPie(
        {QStringLiteral("Text=10;265;0;Total;I"), QStringLiteral("Rect=5;258,5;200;270;1;Negro"),
         QStringLiteral("Font=Arial;9"), QStringLiteral("QRCd=10;240;40;280;QRSDH")},
        40, maximo);
    EXPECT_EQ(movido.at(0), QStringLiteral("Text=10;226;0;Total;I;;;;;;;;;;;;"));
    EXPECT_EQ(movido.at(1), QStringLiteral("Rect=5;219;200;231;1;Negro;;;;;;;;;;;"));
    EXPECT_EQ(movido.at(2), QStringLiteral("Font=Arial;9"));
    EXPECT_EQ(movido.at(3), QStringLiteral("QRCd=10;201;40;241;QRSDH;;;;;;;;;;;;"));
    EXPECT_EQ(maximo, 281);
}

// A header table without QRTicketBAI prints the document as the format says.
TEST_P(TicketBAIImpresoDb, SinCampoQRElDocumentoNoCambia)
{
    factura();
    const QString archivo = imprimir(QStringLiteral("sinqr.pdf"), 28, false);
    ASSERT_TRUE(PdfValido(archivo));
    EXPECT_NEAR(BuscarPalabra(archivo, QStringLiteral("Totalfactura")).arriba, 265, 1.5);
    EXPECT_EQ(BuscarPalabra(archivo, QStringLiteral("TBAI-IDENT-1")).pagina, 0);
    if (plat::lectores::Disponible(Lector::Zbar)) {
        EXPECT_TRUE(LeidosEnCaja(archivo, 1, QRectF(0, 150, 210, 147)).isEmpty());
    }
}

// Two copies on the printer: each starts again from the format's own footer, so both print it
// 40 mm higher, not 80 mm the second time.
TEST_P(TicketBAIImpresoDb, LaSegundaCopiaPartedelPieDelFormato)
{
    factura();
    TfGENELIMP motor;
    llenarFactura(motor, 3, QStringLiteral("QR-COPIAS"), true, 2);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setResolution(300);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    const QString archivo = pdf(QStringLiteral("copias.pdf"));
    impresora.setOutputFileName(archivo);
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    ASSERT_TRUE(PdfValido(archivo));
    ASSERT_EQ(PaginasPDF(archivo).size(), 2);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), archivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression total(
        QStringLiteral(R"re(<word xMin="[-\d.]+" yMin="([-\d.]+)"[^>]*>Totalfactura</word>)re"));
    QList<double> alturas;
    for (auto it = total.globalMatch(html); it.hasNext();)
        alturas.append(it.next().captured(1).toDouble() * 25.4 / 72);
    ASSERT_EQ(alturas.size(), 2);
    EXPECT_NEAR(alturas.at(0), 226, 1.5);
    EXPECT_NEAR(alturas.at(1), 226, 1.5);
}

// Refused and stopped runs: a format with no line height cannot measure the block's room, and a
// QR code that cannot be drawn stops the run; either way no file is written and the user is told.
TEST_P(TicketBAIImpresoDb, RunsRechazadosYDetenidos)
{
    const struct
    {
        const char *nombre;
        int altura;
        QString qr;
        const char *extra;
        const char *aviso;
    } casos[] = {
        {"sinaltura", 0, QStringLiteral("QR-1"), "", "bloque TicketBAI (AlturaLinea=0)"},
        // Too long for any QR code: refused before the first page.
        {"qrfallido", 5, QString(8000, u'Z'), "", "el código QR TicketBAI de un documento"},
        // A QR code that fits, in a DataMatrix that cannot hold it: the run stops at the end of
        // the document.
        {"dmtxfallido", 5, QString(2000, u'z'), "DMtx=150;10;190;50;QRTicketBAI\n",
         "No se ha impreso el documento: no se han podido dibujar"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        presentador->clear();
        empresaActual().execute(QStringLiteral("DELETE FROM IMPRESO"));
        // Endless lines so that only the block's own check can refuse a missing line height.
        formato(QStringLiteral("OT"),
                QString::fromUtf8(kFactura)
                    .replace(QStringLiteral("ALTURA"), QString::number(caso.altura))
                    .replace(QStringLiteral("DERECHA"), QStringLiteral("200"))
                    .replace(QStringLiteral("[CABECERA]\n"),
                             QStringLiteral("[CABECERA]\n") + QString::fromLatin1(caso.extra))
                    .replace(QStringLiteral("FinLineas=250"),
                             caso.altura == 0 ? QStringLiteral("FinLineas=9999")
                                              : QStringLiteral("FinLineas=250")));
        TfGENELIMP motor;
        llenarFactura(motor, 3, caso.qr);
        const QString archivo = pdf(QString::fromLatin1(caso.nombre) + QStringLiteral(".pdf"));
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
        EXPECT_NO_THROW(motor.ImprimirDocumento());
        EXPECT_FALSE(QFile::exists(archivo));
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1) << presentador->texts().join(u'\n').toStdString();
        EXPECT_TRUE(avisos.at(0).contains(QString::fromUtf8(caso.aviso)))
            << avisos.at(0).toStdString();
    }
    // On a printer too the QR code is made before the job begins: nothing reaches the paper.
    presentador->clear();
    TfGENELIMP motor;
    llenarFactura(motor, 3, QString(8000, u'Z'));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    const QString archivo = pdf(QStringLiteral("impresora.pdf"));
    impresora.setOutputFileName(archivo);
    motor.UsarImpresora(&impresora);
    EXPECT_NO_THROW(motor.ImprimirDocumento());
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
}
