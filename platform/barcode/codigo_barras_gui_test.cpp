// The control drawn into images at 300 dpi and on a form, read back by zbarimg; moving and
// resizing it with the mouse.

#include "barcode/codigo_barras.h"
#include "barcode/codigo_barras_prueba.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace codigo_barras_gui_test {

using namespace codigo_barras_prueba;
using plat::TBarCodeType;
using plat::TPrintBarcode;

// What zbarimg reads in an image: one "TYPE:data" per symbol.
QString leer(const QImage &imagen, const QStringList &opciones = {})
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("simbolo.png"));
    if (!imagen.save(ruta)) {
        ADD_FAILURE() << "no se pudo guardar la imagen";
        return {};
    }
    QString salida = QString::fromUtf8(
        ejecutar(QStringLiteral("zbarimg"), opciones + QStringList{QStringLiteral("-q"), ruta}));
    if (salida.endsWith(u'\n'))
        salida.chop(1);
    return salida;
}

QImage blanca(int ancho, int alto)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    // 300 dpi.
    imagen.setDotsPerMeterX(11811);
    imagen.setDotsPerMeterY(11811);
    return imagen;
}

struct CasoLectura
{
    TBarCodeType Tipo;
    QString Texto;
    QSize Tamano; // the control's, in pixels of the image
    double Magnification;
    QString Leido;
    QStringList Opciones;
};

const QString kTab = QStringLiteral("\t");

const CasoLectura kCasosLectura[] = {
    {TBarCodeType::Code39, "CODE39-TEST", {1600, 300}, 1, "CODE-39:CODE39-TEST", {}},
    {TBarCodeType::Code39, "PIEZA 42/7 +5%", {2200, 300}, 1, "CODE-39:PIEZA 42/7 +5%", {}},
    {TBarCodeType::Interleaved2Of5, "12345678", {1200, 300}, 1, "I2/5:12345678", {}},
    {TBarCodeType::Interleaved2Of5, "1234567", {1200, 300}, 1, "I2/5:01234567", {}},
    {TBarCodeType::ITF14, "123456789012", {1800, 360}, 1, "I2/5:01234567890128", {}},
    {TBarCodeType::Code128, "ABC123456", {2800, 300}, 0.25, "CODE-128:ABC123456", {}},
    {TBarCodeType::Code128,
     "Lote a-17, caja 0042",
     {2800, 300},
     0.25,
     "CODE-128:Lote a-17, caja 0042",
     {}},
    {TBarCodeType::Code128,
     QStringLiteral("ab") + kTab + QStringLiteral("cd"),
     {2800, 300},
     0.25,
     QStringLiteral("CODE-128:ab") + kTab + QStringLiteral("cd"),
     {}},
    {TBarCodeType::EAN128, "0109501101530003", {2800, 300}, 0.25, "CODE-128:0109501101530003", {}},
    {TBarCodeType::EAN8, "9638507", {81 * 4 + 10, 300}, 1, "EAN-8:96385074", {}},
    {TBarCodeType::EAN13, "590123412345", {113 * 4 + 10, 300}, 1, "EAN-13:5901234123457", {}},
    // UPC-A: the print engine puts a 0 in front of the twelve digits.
    {TBarCodeType::EAN13,
     "0036000291452",
     {113 * 4 + 10, 300},
     1,
     "UPC-A:036000291452",
     {QStringLiteral("-Supca.enable")}},
};

TEST(CodigoBarrasLectura, CadaSimbologiaDibujadaA300PpSeLeeConSusDatos)
{
    REQUIRE_TOOL("zbarimg");
    for (const CasoLectura &caso : kCasosLectura) {
        SCOPED_TRACE(caso.Texto.toStdString());
        TPrintBarcode control;
        // As the print engine uses it: the control placed on the page in the page's pixels.
        control.SetAutoPosition(false);
        control.SetAutoSizing(false);
        control.SetBarCodeType(caso.Tipo);
        control.SetText(caso.Texto);
        control.SetMagnification(caso.Magnification);
        control.SetBounds(60, 80, caso.Tamano.width(), caso.Tamano.height());
        QImage imagen = blanca(caso.Tamano.width() + 120, caso.Tamano.height() + 160);
        {
            QPainter pintor(&imagen);
            plat::DestinoQPainterCodigoBarras destino(pintor);
            ASSERT_TRUE(control.DrawBarCode(destino, 300, 300))
                << control.MotivoInvalido().toStdString();
        }
        EXPECT_EQ(leer(imagen, caso.Opciones).toStdString(), caso.Leido.toStdString());
    }
}

// What ZXingReader reads in an image: its "Name: value" lines.
QMap<QString, QString> leerZxing(const QImage &imagen)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("simbolo.png"));
    if (!imagen.save(ruta)) {
        ADD_FAILURE() << "no se pudo guardar la imagen";
        return {};
    }
    QMap<QString, QString> campos;
    const QByteArray salida = ejecutar(QStringLiteral("ZXingReader"), {ruta});
    for (const QByteArray &linea : salida.split('\n')) {
        const int dos = linea.indexOf(':');
        if (dos > 0)
            campos.insert(QString::fromUtf8(linea.left(dos)),
                          QString::fromUtf8(linea.mid(dos + 1).trimmed()));
    }
    return campos;
}

QImage dibujada(TPrintBarcode &control, QSize tamano)
{
    QImage imagen = blanca(tamano.width(), tamano.height());
    QPainter pintor(&imagen);
    plat::DestinoQPainterCodigoBarras destino(pintor);
    EXPECT_TRUE(control.DrawBarCode(destino, 300, 300)) << control.MotivoInvalido().toStdString();
    return imagen;
}

TEST(CodigoBarrasLectura, UnCode128De280CaracteresConShiftsSeLeeEntero)
{
    REQUIRE_TOOL("ZXingReader");
    // A lower-case letter and a control character in turn: every control character is shifted
    // and the symbol holds 422 values (zbarimg reads no Code 128 that long).
    QString texto;
    QStringList bytes;
    for (int i = 0; i < 140; ++i) {
        texto += QStringLiteral("a") + QChar(u'\x1d');
        bytes << QStringLiteral("61") << QStringLiteral("1D");
    }
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Code128);
    control.SetMagnification(0.2);
    control.SetText(texto);
    control.SetBounds(40, 40, 100, 100);
    const auto leido = leerZxing(dibujada(control, QSize(9500, 200)));
    EXPECT_EQ(leido.value(QStringLiteral("Format")), QStringLiteral("Code128"));
    EXPECT_EQ(leido.value(QStringLiteral("Bytes")), bytes.join(u' '));
}

TEST(CodigoBarrasLectura, Gs1_128LlevaFnc1TrasElInicio)
{
    REQUIRE_TOOL("ZXingReader");
    // The reader's symbology identifier tells GS1-128 (]C1: FNC1 in the first position) from
    // plain Code 128 (]C0).
    const std::pair<TBarCodeType, const char *> casos[] = {{TBarCodeType::EAN128, "]C1"},
                                                           {TBarCodeType::Code128, "]C0"}};
    for (const auto &[tipo, identificador] : casos) {
        TPrintBarcode control;
        control.SetBarCodeType(tipo);
        control.SetMagnification(0.25);
        control.SetText(QStringLiteral("0109501101530003"));
        control.SetBounds(40, 40, 100, 100);
        const auto leido = leerZxing(dibujada(control, QSize(1000, 400)));
        EXPECT_EQ(leido.value(QStringLiteral("Identifier")), QString::fromLatin1(identificador));
        EXPECT_EQ(leido.value(QStringLiteral("Text")), QStringLiteral("\"0109501101530003\""));
    }
}

TEST(CodigoBarrasLectura, ElDestinoDevuelveElPintorComoEstaba)
{
    QImage imagen = blanca(600, 300);
    QPainter pintor(&imagen);
    const QFont fuente(QStringLiteral("DejaVu Serif"), 7);
    pintor.setPen(QPen(Qt::red, 3));
    pintor.setBrush(Qt::green);
    pintor.setFont(fuente);
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::EAN13);
    control.SetText(QStringLiteral("590123412345"));
    {
        plat::DestinoQPainterCodigoBarras destino(pintor);
        ASSERT_TRUE(control.DrawBarCode(destino, 300, 300));
    }
    EXPECT_EQ(pintor.pen().color(), QColor(Qt::red));
    EXPECT_EQ(pintor.pen().width(), 3);
    EXPECT_EQ(pintor.brush().color(), QColor(Qt::green));
    EXPECT_EQ(pintor.font(), fuente);
}

// --- On a form ---------------------------------------------------------------------------------

class CodigoBarrasEnFormulario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        formulario.resize(640, 400);
        formulario.setAutoFillBackground(true);
        control = new TPrintBarcode(&formulario);
        control->SetBounds(50, 50, 200, 100);
        formulario.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&formulario));
    }

    QWindow *ventana() { return formulario.windowHandle(); }
    // A point of the control in the window's coordinates.
    QPoint enVentana(int x, int y) const { return control->mapTo(&formulario, QPoint(x, y)); }

    void arrastrar(QPoint desde, QPoint hasta)
    {
        QTest::mousePress(ventana(), Qt::LeftButton, {}, enVentana(desde.x(), desde.y()));
        QTest::mouseMove(ventana(), enVentana(hasta.x(), hasta.y()));
        QTest::mouseRelease(ventana(), Qt::LeftButton, {}, enVentana(hasta.x(), hasta.y()));
    }

    QWidget *capa() const
    {
        return formulario.findChild<QWidget *>(QStringLiteral("CapaArrastreCodigoBarras"));
    }

    QWidget formulario;
    TPrintBarcode *control = nullptr;
};

TEST_F(CodigoBarrasEnFormulario, ElControlSeDibujaASiMismoYSeLee)
{
    REQUIRE_TOOL("zbarimg");
    control->SetBarCodeType(TBarCodeType::EAN13);
    control->SetMagnification(2.0);
    control->SetText(QStringLiteral("590123412345"));
    QApplication::processEvents();
    // EAN with AutoSizing takes its own size from the screen's resolution.
    const int pantalla = TPrintBarcode::ResolucionPantallaX();
    const int m = qRound(pantalla * 1.23 * 2.0 / 95);
    EXPECT_EQ(control->size(), QSize(113 * m, 66 * m));
    const QImage imagen = formulario.grab().toImage();
    imagen.save(QDir::temp().filePath(QStringLiteral("codigo_barras_formulario.png")));
    // Read at three times the screen's size, as a scanner sees a printed copy.
    const QImage ampliada =
        imagen.scaled(imagen.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_EQ(leer(ampliada), QStringLiteral("EAN-13:5901234123457"));

    // An invalid text leaves the outline in the bar colour.
    control->SetText(QStringLiteral("59012"));
    const QImage invalida = control->grab().toImage();
    EXPECT_EQ(invalida.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(invalida.pixelColor(control->width() / 2, control->height() / 2), QColor(Qt::white));
    EXPECT_FALSE(control->MotivoInvalido().isEmpty());
}

TEST_F(CodigoBarrasEnFormulario, ArrastrarDentroMueveYDesdeUnBordeRedimensiona)
{
    // From inside: the whole control follows the mouse, only when the button is released.
    QTest::mousePress(ventana(), Qt::LeftButton, {}, enVentana(100, 50));
    ASSERT_NE(capa(), nullptr);
    EXPECT_EQ(capa()->geometry(), QRect(0, 0, 639, 399));
    QTest::mouseMove(ventana(), enVentana(130, 70));
    EXPECT_EQ(control->geometry(), QRect(50, 50, 200, 100));
    QTest::mouseRelease(ventana(), Qt::LeftButton, {}, enVentana(130, 70));
    EXPECT_EQ(control->geometry(), QRect(80, 70, 200, 100));
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(capa(), nullptr);

    // The right edge (the last 7 pixels) widens it.
    arrastrar({197, 50}, {237, 50});
    EXPECT_EQ(control->geometry(), QRect(80, 70, 240, 100));
    // The bottom-left corner moves the left edge and the bottom one.
    arrastrar({1, 97}, {-19, 117});
    EXPECT_EQ(control->geometry(), QRect(60, 70, 260, 120));
    // The top edge.
    arrastrar({100, 1}, {100, -9});
    EXPECT_EQ(control->geometry(), QRect(60, 60, 260, 130));
    // An outline of 8 pixels or less changes nothing.
    arrastrar({257, 60}, {5, 60});
    EXPECT_EQ(control->geometry(), QRect(60, 60, 260, 130));
}

TEST_F(CodigoBarrasEnFormulario, ElCursorDiceQueBordeSeTomaria)
{
    struct Caso
    {
        QPoint Punto;
        Qt::CursorShape Forma;
    };
    const Caso casos[] = {
        {{1, 1}, Qt::SizeFDiagCursor},  {{1, 50}, Qt::SizeHorCursor},
        {{1, 97}, Qt::SizeBDiagCursor}, {{197, 1}, Qt::SizeBDiagCursor},
        {{197, 50}, Qt::SizeHorCursor}, {{197, 97}, Qt::SizeFDiagCursor},
        {{100, 1}, Qt::SizeVerCursor},  {{100, 97}, Qt::SizeVerCursor},
        {{100, 50}, Qt::ArrowCursor},
    };
    for (const Caso &c : casos) {
        QTest::mouseMove(ventana(), enVentana(c.Punto.x(), c.Punto.y()));
        EXPECT_EQ(control->cursor().shape(), c.Forma) << c.Punto.x() << "," << c.Punto.y();
    }
}

TEST_F(CodigoBarrasEnFormulario, SinDisenoElRatonNoLoMueve)
{
    control->SetDesignable(false);
    arrastrar({100, 50}, {150, 90});
    EXPECT_EQ(control->geometry(), QRect(50, 50, 200, 100));
    EXPECT_EQ(capa(), nullptr);
}

TEST_F(CodigoBarrasEnFormulario, CadaSimbologiaSeVeEnElFormulario)
{
    // One control per symbology on a form of the operator's screen size: each draws bars inside
    // its own bounds, and the one with lower case shows only its outline. The picture is left
    // in the temporary folder for a person to look at.
    formulario.resize(1280, 720);
    delete control;
    control = nullptr;
    struct Muestra
    {
        TBarCodeType Tipo;
        const char *Texto;
        bool Valido;
    };
    const Muestra muestras[] = {
        {TBarCodeType::Code39, "CODE 39", true},
        {TBarCodeType::Interleaved2Of5, "123456", true},
        {TBarCodeType::ITF14, "123456789012", true},
        {TBarCodeType::Code128, "Lote 0042", true},
        {TBarCodeType::EAN128, "0109501101530003", true},
        {TBarCodeType::EAN13, "590123412345", true},
        {TBarCodeType::EAN8, "9638507", true},
        {TBarCodeType::PostNet, "12345", true},
        {TBarCodeType::FIMA, "", true},
        {TBarCodeType::Code39, "minúsculas", false},
    };
    QVector<TPrintBarcode *> controles;
    for (const Muestra &m : muestras) {
        const int i = controles.size();
        auto *c = new TPrintBarcode(&formulario);
        c->SetBounds(20 + (i % 4) * 310, 20 + (i / 4) * 230, 290, 120);
        c->SetBarCodeType(m.Tipo);
        c->SetMagnification(0.3);
        c->SetText(QString::fromUtf8(m.Texto));
        c->show();
        controles.append(c);
    }
    QApplication::processEvents();
    const QImage imagen = formulario.grab().toImage();
    imagen.save(QDir::temp().filePath(QStringLiteral("codigo_barras_muestras.png")));
    for (int i = 0; i < controles.size(); ++i) {
        SCOPED_TRACE(muestras[i].Texto);
        const QImage propia = controles.at(i)->grab().toImage();
        int oscuros = 0;
        for (int y = 2; y < propia.height() - 2; ++y) {
            for (int x = 2; x < propia.width() - 2; ++x)
                oscuros += qGray(propia.pixel(x, y)) < 128;
        }
        // The outline lies on the border, which is left out of the count.
        EXPECT_EQ(oscuros > 0, muestras[i].Valido);
        controles.at(i)->Modulos();
        EXPECT_EQ(controles.at(i)->MotivoInvalido().isEmpty(), muestras[i].Valido);
    }
}

} // namespace codigo_barras_gui_test
