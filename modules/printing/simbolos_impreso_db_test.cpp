// The print engine's symbols on each database engine: linear barcodes, DataMatrix and QR codes
// drawn to a PDF and to a printer, rasterised and read back by two independent readers.
#include "printing/motor_impresion_db_test_support.h"

#include "barcode/lectores_codigos.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QPainter>
#include <QTransform>

namespace {

using plat::lectores::Lector;

// Every code a reader finds in the box (millimetres, a margin of white around it) of page 1 of a
// PDF rasterised at 300 dpi: one symbol an image, as a scanner sees one label.
QStringList LeidosEnCaja(const QString &Archivo, const QRectF &Caja, Lector Quien, int Giro = 0)
{
    const QImage pagina = plat::lectores::RasterizarPDF(Archivo, 1, 300);
    return plat::lectores::Leer(
        plat::lectores::Recortar(pagina, Caja, 300, 4).transformed(QTransform().rotate(Giro)),
        Quien);
}

// Messages of one logging category while it lives.
class RegistroMensajes
{
public:
    RegistroMensajes()
    {
        instancia() = this;
        m_anterior =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
                if (QByteArray(c.category).startsWith("duvurov.impresion"))
                    instancia()->mensajes.append(m);
            });
    }
    ~RegistroMensajes()
    {
        qInstallMessageHandler(m_anterior);
        instancia() = nullptr;
    }
    QStringList mensajes;

private:
    static RegistroMensajes *&instancia()
    {
        static RegistroMensajes *r = nullptr;
        return r;
    }
    QtMessageHandler m_anterior = nullptr;
};

} // namespace

class SimbolosImpresoDb : public MotorImpresionDb
{
};

INSTANTIATE_FOR_ENGINES(SimbolosImpresoDb);

// One symbol of each kind that the readers decode, from a field, a joined text and a literal,
// upright and turned; the PDF's bars are vectors, the printer's are its own dots.
TEST_P(SimbolosImpresoDb, CadaSimbologiaSeLeeEnElPDFYEnLaImpresora)
{
    if (!plat::lectores::Disponible(Lector::Zbar) || !plat::lectores::Disponible(Lector::ZXing))
        GTEST_SKIP() << "faltan los lectores de códigos";
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\n"
                           "CBar=10;10;90;30;Camp:NumeroOrden;Code128;0,33;\n"
                           "CBar=110;10;190;30;Conc:\"OT-\"+NumeroOrden;Code39;1;\n"
                           "CBar=10;40;80;70;590123412345;EAN13;1;\n"
                           "CBar=110;40;160;70;9638507;EAN8;1;\n"
                           "CBar=10;80;90;100;12345678;Interleaved2OF5;1;\n"
                           "CBar=110;80;190;100;(01)09501101530008;EAN128;0,33;\n"
                           "CBar=10;110;40;190;TURNED90;Code128;0,33;Girar+90\n"
                           "CBar=60;110;140;130;TURNED180;Code128;0,33;Girar180\n"
                           "DMtx=110;140;140;170;\"DM \"+NumeroOrden\n"
                           "QRCd=150;140;190;180;\"Línea ñ € \"+NumeroOrden\n"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-4711")}, 0);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("simbolos.pdf"));
    motor.ImprimirDocumento();
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("simbolos.pdf"))));

    struct Simbolo
    {
        QRectF caja;
        QString texto;
        std::vector<Lector> lectores;
    };
    const std::vector<Lector> lineales = {Lector::Zbar, Lector::ZXing};
    const std::vector<Simbolo> simbolos = {
        {QRectF(10, 10, 80, 20), QStringLiteral("OF-4711"), lineales},
        {QRectF(110, 10, 80, 20), QStringLiteral("OT-OF-4711"), lineales},
        {QRectF(10, 40, 70, 30), QStringLiteral("5901234123457"), lineales},
        {QRectF(110, 40, 50, 30), QStringLiteral("96385074"), lineales},
        {QRectF(10, 80, 80, 20), QStringLiteral("12345678"), lineales},
        {QRectF(110, 80, 80, 20), QStringLiteral("(01)09501101530008"), lineales},
        {QRectF(10, 110, 30, 80), QStringLiteral("TURNED90"), lineales},
        {QRectF(60, 110, 80, 20), QStringLiteral("TURNED180"), lineales},
        {QRectF(110, 140, 30, 30), QStringLiteral("DM OF-4711"), {Lector::Dmtx, Lector::ZXing}},
        {QRectF(150, 140, 40, 40), QStringLiteral("Línea ñ € OF-4711"), lineales},
    };
    const auto comprobar = [&](const QString &Archivo, int Giro) {
        for (const Simbolo &s : simbolos) {
            for (const Lector quien : s.lectores) {
                const QStringList leidos = LeidosEnCaja(Archivo, s.caja, quien, Giro);
                EXPECT_EQ(leidos, QStringList{s.texto})
                    << s.texto.toStdString() << " lector " << int(quien) << " giro " << Giro;
            }
        }
    };
    for (const int giro : {0, 90, 180, 270})
        comprobar(pdf(QStringLiteral("simbolos.pdf")), giro);

    // The same page on printers of 203, 300 and 600 dpi, each writing a PDF.
    for (const int dpi : {203, 300, 600}) {
        SCOPED_TRACE(dpi);
        TfGENELIMP enImpresora;
        llenar(enImpresora, {QStringLiteral("OF-4711")}, 0);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setResolution(dpi);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        const QString archivo = pdf(QStringLiteral("simbolos-%1.pdf").arg(dpi));
        impresora.setOutputFileName(archivo);
        enImpresora.UsarImpresora(&impresora);
        enImpresora.ImprimirDocumento();
        comprobar(archivo, 0);
    }
}

// Data a symbology cannot hold: nothing drawn, a line in the log, and the page goes on.
TEST_P(SimbolosImpresoDb, DatosMalosNoDibujanNadaYLoDicen)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\n[CABECERA]\n"
                                                 "CBar=10;10;90;30;ABC;EAN13;1;\n"
                                                 "CBar=10;40;90;60;minúsculas;Code39;1;\n"
                                                 "CBar=10;70;90;90;;Code128;1;\n"
                                                 "CBar=10;100;90;120;Camp:NoExiste;EAN8;1;\n"
                                                 "DMtx=10;130;40;160;\"\"\n"
                                                 "QRCd=50;130;80;160;\"null\"\n"
                                                 "Text=10;200;0;Sigue la página;I\n"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-1")}, 0);
    motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("malos.pdf"));
    RegistroMensajes registro;
    EXPECT_NO_THROW(motor.ImprimirDocumento());
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("malos.pdf"))));
    EXPECT_TRUE(PaginasPDF(pdf(QStringLiteral("malos.pdf")))
                    .value(0)
                    .contains(QStringLiteral("Sigue la página")));
    EXPECT_GE(registro.mensajes.size(), 4) << registro.mensajes.join(u'\n').toStdString();
    // The user is told once the run ends: each symbol with its document and why (an empty code
    // is no code, and not told).
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    const QStringList lineas = avisos.at(0).split(u'\n');
    EXPECT_TRUE(lineas.at(0).startsWith(QStringLiteral("Estos documentos del impreso OT han salido "
                                                       "sin alguno de sus códigos")))
        << lineas.at(0).toStdString();
    EXPECT_EQ(lineas.mid(1).size(), 3) << avisos.at(0).toStdString();
    for (const char *simbolo : {"EAN13 ABC (", "Code39 minúsculas (", "EAN8 NoExiste ("}) {
        const QString buscado =
            QStringLiteral("Documento N.OF-1: Código de barras ") + QString::fromUtf8(simbolo);
        EXPECT_EQ(lineas.filter(buscado).size(), 1) << buscado.toStdString();
    }
}

namespace {

// The dark pixels of a box (millimetres) of an image of a page drawn at PorMm pixels a millimetre.
int PixelesOscuros(const QImage &Pagina, const QRectF &Caja, double PorMm)
{
    int oscuros = 0;
    const QRect r = QRectF(Caja.topLeft() * PorMm, Caja.bottomRight() * PorMm)
                        .toAlignedRect()
                        .intersected(Pagina.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            oscuros += qGray(Pagina.pixel(x, y)) < 100 ? 1 : 0;
    return oscuros;
}

} // namespace

// A Code 128 four times longer than its box, upright and turned each way: it is cut to its box on
// the PDF, the printer and the preview, so the neighbour where its bars would run still reads,
// and nothing is drawn beyond the neighbour either.
TEST_P(SimbolosImpresoDb, SimboloMayorQueSuCajaQuedaDentro)
{
    if (!plat::lectores::Disponible(Lector::Zbar) || !plat::lectores::Disponible(Lector::ZXing))
        GTEST_SKIP() << "faltan los lectores de códigos";
    const QString largo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    const struct
    {
        const char *elemento;
        QRectF caja;
        QRectF vecino; // where the symbol's bars would run first
        QRectF mas;    // further on, beyond the neighbour
    } casos[] = {
        {"CBar=20;150;35;190;%1;Code128;0,5;Girar+90", QRectF(20, 150, 15, 40),
         QRectF(10, 120, 50, 25), QRectF(20, 60, 15, 55)},
        {"CBar=100;150;115;190;%1;Code128;0,5;Girar-90", QRectF(100, 150, 15, 40),
         QRectF(90, 195, 50, 25), QRectF(100, 225, 15, 55)},
        {"CBar=80;40;120;55;%1;Code128;0,5;Girar180", QRectF(80, 40, 40, 15),
         QRectF(20, 40, 55, 15), QRectF(2, 40, 16, 15)},
        {"CBar=80;80;120;95;%1;Code128;0,5;", QRectF(80, 80, 40, 15), QRectF(125, 80, 65, 15),
         QRectF(192, 80, 16, 15)},
    };
    QString instrucciones = QStringLiteral("[SISTEMA]\n[CABECERA]\n");
    for (size_t i = 0; i < std::size(casos); ++i) {
        const QRectF &v = casos[i].vecino;
        instrucciones += QString::fromLatin1(casos[i].elemento).arg(largo) + u'\n' +
                         QStringLiteral("CBar=%1;%2;%3;%4;VECINO%5;Code39;1;\n")
                             .arg(v.left())
                             .arg(v.top())
                             .arg(v.right())
                             .arg(v.bottom())
                             .arg(i + 1);
    }
    formato(QStringLiteral("OT"), instrucciones);

    const auto comprobar = [&](const QImage &Pagina, double PorMm, const std::string &Salida) {
        for (size_t i = 0; i < std::size(casos); ++i) {
            SCOPED_TRACE(Salida + " " + casos[i].elemento);
            EXPECT_GT(PixelesOscuros(Pagina, casos[i].caja, PorMm), 0);
            EXPECT_EQ(PixelesOscuros(Pagina, casos[i].mas, PorMm), 0);
            const QImage vecino =
                plat::lectores::Recortar(Pagina, casos[i].vecino, int(PorMm * 25.4 + 0.5), 3);
            for (const Lector quien : {Lector::Zbar, Lector::ZXing}) {
                EXPECT_EQ(plat::lectores::Leer(vecino, quien),
                          QStringList{QStringLiteral("VECINO%1").arg(i + 1)})
                    << int(quien);
            }
        }
    };

    // The PDF run.
    {
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-1")}, 0);
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("cajas.pdf"));
        motor.ImprimirDocumento();
    }
    ASSERT_TRUE(PdfValido(pdf(QStringLiteral("cajas.pdf"))));
    comprobar(plat::lectores::RasterizarPDF(pdf(QStringLiteral("cajas.pdf")), 1, 300), 300 / 25.4,
              "PDF");

    // The printer (its job written to a PDF file).
    {
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-1")}, 0);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setResolution(300);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf(QStringLiteral("cajas-impresora.pdf")));
        motor.UsarImpresora(&impresora);
        motor.ImprimirDocumento();
    }
    comprobar(plat::lectores::RasterizarPDF(pdf(QStringLiteral("cajas-impresora.pdf")), 1, 300),
              300 / 25.4, "impresora");

    // The preview's page, painted at 300 dpi.
    ProtocoloImpreso().VisualizacionPreviaImpreso = true;
    {
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-1")}, 0);
        QImage pagina;
        presentador->answerModal([&](QDialog &) {
            const double porMm = 300 / 25.4;
            pagina = QImage(QSize(int(210 * porMm), int(297 * porMm)), QImage::Format_RGB32);
            pagina.fill(Qt::white);
            QPainter lienzo(&pagina);
            motor.Paginas().Pintar(lienzo, 1, QRectF(QPointF(0, 0), QSizeF(pagina.size())));
            return int(QDialog::Rejected);
        });
        motor.ImprimirDocumento();
        ASSERT_FALSE(pagina.isNull());
        comprobar(pagina, 300 / 25.4, "vista previa");
    }
}

// Every linear symbology at its smallest module, at positions that are no whole number of a
// 203-dpi printer's dots, in a PDF run whose format names no printer of this computer: the
// modules are laid out on the dots of a 203-dpi label printer, so the page rasterised at 203 dpi
// shows every bar and space as whole pixels (no grey edge), in multiples of one module of two
// dots, and both readers decode each symbol from that raster.
TEST_P(SimbolosImpresoDb, EnElPDFLosModulosSonPuntosEnterosDeLaImpresoraYSeLeenA203ppp)
{
    if (!plat::lectores::Disponible(Lector::Zbar) || !plat::lectores::Disponible(Lector::ZXing))
        GTEST_SKIP() << "faltan los lectores de códigos";
    const struct
    {
        const char *elemento;
        QRectF caja;
        QStringList lecturas; // what a reader may give
        bool girado;          // a quarter turn: the bars are read down a column
    } casos[] = {
        {"CBar=7,3;10,1;67,3;25,1;ABC-123;Code128;0,2;",
         QRectF(7.3, 10.1, 60, 15),
         {QStringLiteral("ABC-123")},
         false},
        {"CBar=80,7;10,1;170,7;30,1;(01)09501101530008;EAN128;0,2;",
         QRectF(80.7, 10.1, 90, 20),
         {QStringLiteral("(01)09501101530008")},
         false},
        {"CBar=7,3;40,6;37,3;60,6;590123412345;EAN13;0,8;",
         QRectF(7.3, 40.6, 30, 20),
         {QStringLiteral("5901234123457")},
         false},
        {"CBar=50,9;40,6;72,9;60,6;9638507;EAN8;0,8;",
         QRectF(50.9, 40.6, 22, 20),
         {QStringLiteral("96385074")},
         false},
        {"CBar=90,1;40,6;125,1;60,6;03600029145;UPCA;0,8;",
         QRectF(90.1, 40.6, 35, 20),
         {QStringLiteral("036000291452"), QStringLiteral("0036000291452")},
         false},
        {"CBar=7,3;75,3;52,3;95,3;OT-4711;Code39;1;",
         QRectF(7.3, 75.3, 45, 20),
         {QStringLiteral("OT-4711")},
         false},
        {"CBar=70,9;75,3;100,9;95,3;12345678;Interleaved2OF5;1;",
         QRectF(70.9, 75.3, 30, 20),
         {QStringLiteral("12345678")},
         false},
        {"CBar=120,7;75,3;135,7;135,3;GIRADO-7;Code128;0,2;Girar+90",
         QRectF(120.7, 75.3, 15, 60),
         {QStringLiteral("GIRADO-7")},
         true},
    };
    QString instrucciones = QStringLiteral("[SISTEMA]\n[CABECERA]\n");
    for (const auto &c : casos)
        instrucciones += QString::fromLatin1(c.elemento) + u'\n';
    formato(QStringLiteral("OT"), instrucciones);

    constexpr int kDpi = 203;
    const double porMm = kDpi / 25.4;
    // No printer named, and one this computer does not have: both on a label printer's dots.
    for (const QString &impresora : {QString(), QStringLiteral("Térmica del almacén")}) {
        SCOPED_TRACE(impresora.toStdString());
        empresaActual().execute(QStringLiteral("UPDATE IMPRESO SET ImpresoraPorDefecto = ?"),
                                {impresora});
        const QString archivo = pdf(QStringLiteral("modulos.pdf"));
        {
            TfGENELIMP motor;
            llenar(motor, {QStringLiteral("OF-1")}, 0);
            motor.ImpresoraIncondicional = QStringLiteral("PDF:") + archivo;
            motor.ImprimirDocumento();
        }
        ASSERT_TRUE(PdfValido(archivo));
        const QImage pagina = plat::lectores::RasterizarPDF(archivo, 1, kDpi);
        for (const auto &c : casos) {
            SCOPED_TRACE(c.elemento);
            // Across the bars 3 mm into the box, clear of the digits under them.
            const QRect caja = QRectF(c.caja.topLeft() * porMm, c.caja.size() * porMm).toRect();
            const Tramos t = c.girado
                                 ? TramosLinea(pagina, caja.topLeft() + QPoint(int(3 * porMm), 0),
                                               QPoint(0, 1), caja.height())
                                 : TramosLinea(pagina, caja.topLeft() + QPoint(0, int(3 * porMm)),
                                               QPoint(1, 0), caja.width());
            ASSERT_GT(t.anchos.size(), 20u);
            EXPECT_EQ(t.grises, 0);
            EXPECT_EQ(*std::min_element(t.anchos.begin(), t.anchos.end()), 2);
            for (const int ancho : t.anchos)
                EXPECT_EQ(ancho % 2, 0) << ancho;
            const QImage simbolo = plat::lectores::Recortar(pagina, c.caja, kDpi, 3);
            for (const Lector quien : {Lector::Zbar, Lector::ZXing}) {
                const QStringList leidos = plat::lectores::Leer(simbolo, quien);
                EXPECT_TRUE(leidos.size() == 1 && c.lecturas.contains(leidos.first()))
                    << int(quien) << ": " << leidos.join(u',').toStdString();
            }
        }
    }
}
