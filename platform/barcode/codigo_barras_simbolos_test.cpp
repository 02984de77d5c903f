// The symbols' bars and spaces against zint's, the encoding rules with their check digits, the
// pixel layout of each symbology on a recording destination, and bad input.

#include "barcode/codigo_barras.h"
#include "barcode/codigo_barras_prueba.h"
#include "barcode/codigo_barras_simbolos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace codigo_barras_simbolos_test {

using namespace codigo_barras_prueba;
using plat::TBarCodeType;
using plat::TPrintBarcode;
namespace cb = plat::codigo_barras;

// --- zint ----------------------------------------------------------------------------------

// zint's rows of modules ("1" dark) for a symbol, cut after the symbol's last dark module (a
// row's last hex digit is padding).
QStringList filasZint(int simbologia, const QString &datos)
{
    const QByteArray salida =
        ejecutar(QStringLiteral("zint"), {QStringLiteral("-b"), QString::number(simbologia),
                                          QStringLiteral("--dump"), QStringLiteral("-d"), datos});
    QStringList filas;
    for (const QByteArray &linea : salida.split('\n')) {
        QString bits;
        for (const char h : linea) {
            bool ok = false;
            const int v = QByteArray(1, h).toInt(&ok, 16);
            if (ok)
                bits += QString::number(v, 2).rightJustified(4, u'0');
        }
        if (!bits.isEmpty())
            filas.append(bits);
    }
    int ancho = 0;
    for (const QString &f : filas)
        ancho = std::max(ancho, int(f.lastIndexOf(u'1')) + 1);
    for (QString &f : filas)
        f.truncate(ancho);
    return filas;
}

// A module row as its elements, wide or narrow: "B"/"b" a wide/narrow bar, "S"/"s" a wide or
// narrow space. The narrow width is the shortest run; what zint and the control choose for the
// wide:narrow ratio (2, 2.5 or 3) drops out.
QString anchoEstrecho(const QString &modulos)
{
    QVector<std::pair<QChar, int>> tramos;
    for (const QChar c : modulos) {
        if (!tramos.isEmpty() && tramos.last().first == c)
            ++tramos.last().second;
        else
            tramos.append({c, 1});
    }
    int estrecho = INT_MAX;
    for (const auto &t : tramos)
        estrecho = std::min(estrecho, t.second);
    QString s;
    for (const auto &[c, n] : tramos) {
        const bool barra = c == u'1';
        s += n > estrecho ? (barra ? u'B' : u'S') : (barra ? u'b' : u's');
    }
    return s;
}

struct CasoZint
{
    TBarCodeType Tipo;
    QString Texto;
    int SimbologiaZint;
    QString DatosZint;
    bool AnchoEstrecho;
};

// zint's symbology numbers.
constexpr int kZintCode39 = 8, kZintI2de5 = 3, kZintCode128 = 20, kZintGs1_128 = 16;
constexpr int kZintEan = 13, kZintItf14 = 89, kZintPostNet = 40, kZintFim = 49, kZintUpcA = 34;

QString imprimibles()
{
    QString s;
    for (char16_t c = 32; c < 127; ++c)
        s += QChar(c);
    return s;
}

const QString kTab = QStringLiteral("\t");

// The standards' example values and the control's own cases.
const CasoZint kCasosZint[] = {
    {TBarCodeType::Code39, "CODE 39-$/+%.", kZintCode39, "CODE 39-$/+%.", true},
    {TBarCodeType::Code39, "0123456789", kZintCode39, "0123456789", true},
    {TBarCodeType::Code39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", kZintCode39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
     true},
    {TBarCodeType::Interleaved2Of5, "0123456789", kZintI2de5, "0123456789", true},
    // An odd length gets a "0" in front.
    {TBarCodeType::Interleaved2Of5, "123", kZintI2de5, "0123", true},
    // ITF-14: 12 digits get the check digit and a leading 0; 13 digits only the 0.
    {TBarCodeType::ITF14, "123456789012", kZintItf14, "0123456789012", true},
    {TBarCodeType::ITF14, "1234567890128", kZintItf14, "0123456789012", true},
    {TBarCodeType::ITF14, "15400141288763", kZintItf14, "1540014128876", true},
    // Set B, then set C for the digits.
    {TBarCodeType::Code128, "ABC123456", kZintCode128, "ABC123456", false},
    // Lower case stays in set B without shifts.
    {TBarCodeType::Code128, "hola mundo", kZintCode128, "hola mundo", false},
    // Starting in set C.
    {TBarCodeType::Code128, "12345678", kZintCode128, "12345678", false},
    // Every printable character, in two halves (zint takes 60 symbol characters at most).
    {TBarCodeType::Code128, imprimibles().left(48), kZintCode128, imprimibles().left(48), false},
    {TBarCodeType::Code128, imprimibles().mid(48), kZintCode128, imprimibles().mid(48), false},
    {TBarCodeType::EAN128, "0109501101530003", kZintGs1_128, "[01]09501101530003", false},
    {TBarCodeType::EAN13, "590123412345", kZintEan, "590123412345", false},
    {TBarCodeType::EAN13, "4006381333931", kZintEan, "400638133393", false},
    {TBarCodeType::EAN, "9638507", kZintEan, "9638507", false},
    {TBarCodeType::EAN8, "96385074", kZintEan, "9638507", false},
    // UPC-A is an EAN-13 whose first digit is 0.
    {TBarCodeType::EAN13, "0036000291452", kZintUpcA, "03600029145", false},
    {TBarCodeType::PostNet, "12345", kZintPostNet, "12345", false},
    {TBarCodeType::PostNet, "555551237", kZintPostNet, "555551237", false},
    {TBarCodeType::PostNetZipPlus4, "123456789", kZintPostNet, "123456789", false},
    {TBarCodeType::Postnet11, "12345678901", kZintPostNet, "12345678901", false},
    {TBarCodeType::FIMA, "", kZintFim, "A", false},
    {TBarCodeType::FIMB, "", kZintFim, "B", false},
    {TBarCodeType::FIMC, "", kZintFim, "C", false},
};

TEST(CodigoBarrasZint, LosModulosSonLosDeZint)
{
    REQUIRE_TOOL("zint");
    for (const CasoZint &caso : kCasosZint) {
        SCOPED_TRACE(caso.Texto.toStdString() + " / zint " + std::to_string(caso.SimbologiaZint));
        TPrintBarcode control;
        control.SetBounds(0, 0, 4000, 100);
        control.SetBarCodeType(caso.Tipo);
        control.SetText(caso.Texto);
        const QString nuestros = control.Modulos();
        ASSERT_FALSE(nuestros.isEmpty()) << control.MotivoInvalido().toStdString();
        const QStringList suyos = filasZint(caso.SimbologiaZint, caso.DatosZint);
        ASSERT_FALSE(suyos.isEmpty());
        if (caso.AnchoEstrecho) {
            EXPECT_EQ(anchoEstrecho(nuestros).toStdString(),
                      anchoEstrecho(suyos.join(QString())).toStdString());
        } else {
            EXPECT_EQ(nuestros.toStdString(), suyos.join(u'\n').toStdString());
        }
    }
}

TEST(CodigoBarrasZint, UnCaracterDeControlEntreMinusculasVaConShift)
{
    REQUIRE_TOOL("zint");
    const QString texto = QStringLiteral("ab") + kTab + QStringLiteral("cd");
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Code128);
    control.SetText(texto);
    EXPECT_EQ(control.Modulos(), filasZint(kZintCode128, texto).join(u'\n'));
}

// --- Code 128 values -------------------------------------------------------------------------

int valorControl(const QVector<int> &valores)
{
    int suma = valores.first();
    for (int i = 1; i < valores.size(); ++i)
        suma += i * valores.at(i);
    return suma % 103;
}

TEST(CodigoBarrasCode128, ValoresPorJuego)
{
    struct Caso
    {
        QString Texto;
        bool Gs1;
        QVector<int> Valores; // without the check value
    };
    const Caso casos[] = {
        // START B, A B C, CODE C, 12 34 56.
        {"ABC123456", false, {104, 33, 34, 35, 99, 12, 34, 56}},
        // Lower case in set B, no shift.
        {"hola", false, {104, 72, 79, 76, 65}},
        // One control character among lower case: SHIFT and its set A value.
        {QStringLiteral("ab") + kTab + QStringLiteral("cd"), false, {104, 65, 66, 98, 73, 67, 68}},
        // A control character first: START A.
        {kTab + QStringLiteral("AB"), false, {103, 73, 33, 34}},
        // Upper case among control characters stays in set A; a lone lower-case letter there
        // is shifted.
        {kTab + QStringLiteral("a") + kTab, false, {103, 73, 98, 65, 73}},
        {"1234", false, {105, 12, 34}},
        // An odd digit left over after set C goes to set B.
        {"12345", false, {105, 12, 34, 100, 21}},
        // Three digits are no run: they stay in set B.
        {"A123B", false, {104, 33, 17, 18, 19, 34}},
        // GS1-128: FNC1 right after the start.
        {"0109501101530003", true, {105, 102, 1, 9, 50, 11, 1, 53, 0, 3}},
        {"ABC", true, {104, 102, 33, 34, 35}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        const cb::Codificacion cod = cb::Code128(c.Texto, c.Gs1);
        ASSERT_TRUE(cod.Valida()) << cod.Motivo.toStdString();
        EXPECT_EQ(cod.Valores.mid(0, cod.Valores.size() - 1), c.Valores);
        EXPECT_EQ(cod.Valores.last(), valorControl(c.Valores));
        // Six elements per value, seven for the stop.
        EXPECT_EQ(cod.Elementos.size(), 6 * cod.Valores.size() + 7);
    }
}

TEST(CodigoBarrasCode128, UnTextoMaximoLlenoDeShiftsNoDesborda)
{
    // 140 times a lower-case letter and a control character: 280 characters that need 421
    // values before the check value, past the 400 a fixed array would hold.
    QString texto;
    for (int i = 0; i < 140; ++i)
        texto += QStringLiteral("a") + QChar(1);
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Code128);
    control.SetText(texto);
    ASSERT_EQ(control.Text().size(), 280);
    const cb::Codificacion cod = cb::Code128(control.Text(), false);
    ASSERT_TRUE(cod.Valida());
    ASSERT_EQ(cod.Valores.size(), 1 + 140 * 3 + 1);
    for (int i = 0; i < 140; ++i)
        ASSERT_EQ(cod.Valores.mid(1 + 3 * i, 3), (QVector<int>{65, 98, 65}));
    EXPECT_EQ(control.Modulos().size(), 11 * cod.Valores.size() + 13);
}

TEST(CodigoBarrasCode128, LosCaracteresFueraDeAsciiSonInvalidos)
{
    for (const QString &texto : {QStringLiteral("Año 2024"), QStringLiteral("€"),
                                 QString::fromUtf8("pieza \xF0\x9F\x98\x80")}) {
        for (const TBarCodeType tipo : {TBarCodeType::Code128, TBarCodeType::EAN128}) {
            TPrintBarcode control;
            control.SetBarCodeType(tipo);
            control.SetText(texto);
            EXPECT_TRUE(control.Modulos().isEmpty()) << texto.toStdString();
            EXPECT_TRUE(control.MotivoInvalido().contains(QStringLiteral("Code 128")))
                << control.MotivoInvalido().toStdString();
        }
    }
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Code128);
    control.SetText(QStringLiteral("Año"));
    control.Modulos();
    EXPECT_TRUE(control.MotivoInvalido().contains(QStringLiteral("«ñ»")))
        << control.MotivoInvalido().toStdString();
}

// --- Check digits and lengths ----------------------------------------------------------------

TEST(CodigoBarrasDigitos, DigitosDeControl)
{
    struct Caso
    {
        TBarCodeType Tipo;
        QString Texto;
        QString Datos;
    };
    const Caso casos[] = {
        {TBarCodeType::EAN13, "590123412345", "5901234123457"},
        {TBarCodeType::EAN13, "4006381333931", "4006381333931"}, // kept as given
        {TBarCodeType::EAN, "9638507", "96385074"},
        {TBarCodeType::EAN8, "9638507", "96385074"},
        {TBarCodeType::ITF14, "123456789012", "01234567890128"},
        {TBarCodeType::ITF14, "1234567890128", "01234567890128"},
        {TBarCodeType::Interleaved2Of5, "123", "0123"},
        {TBarCodeType::PostNet, "12345", "123455"},
        {TBarCodeType::PostNet, "555551237", "5555512372"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        cb::Codificacion cod;
        switch (c.Tipo) {
        case TBarCodeType::ITF14:
            cod = cb::Itf14(c.Texto);
            break;
        case TBarCodeType::Interleaved2Of5:
            cod = cb::Entrelazado2de5(c.Texto);
            break;
        case TBarCodeType::PostNet:
            cod = cb::PostNet(c.Texto, c.Texto.size() < 6 ? 5 : 11);
            break;
        default:
            cod = cb::Ean(c.Texto);
        }
        ASSERT_TRUE(cod.Valida()) << cod.Motivo.toStdString();
        EXPECT_EQ(cod.Datos, c.Datos);
    }
}

TEST(CodigoBarrasDigitos, LongitudesDeEanItf14YPostNet)
{
    struct Caso
    {
        TBarCodeType Tipo;
        QString Texto;
        int Modulos; // 0: invalid
    };
    const Caso casos[] = {
        {TBarCodeType::EAN13, "59012341234", 0},     // 11 digits
        {TBarCodeType::EAN13, "590123412345", 95},   // EAN-13
        {TBarCodeType::EAN, "9638507", 67},          // EAN-8
        {TBarCodeType::EAN, "963850", 0},            // 6
        {TBarCodeType::EAN, "59012341234571", 0},    // 14
        {TBarCodeType::ITF14, "12345678901", 0},     // 11 digits
        {TBarCodeType::ITF14, "123456789012345", 0}, // 15
        {TBarCodeType::PostnetZip, "123456", 63},    // with its own check digit
        {TBarCodeType::PostnetZip, "1234567", 0},    // too long
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        TPrintBarcode control;
        control.SetBounds(0, 0, 1000, 100);
        control.SetBarCodeType(c.Tipo);
        control.SetText(c.Texto);
        const QString modulos = control.Modulos().split(u'\n').last();
        EXPECT_EQ(modulos.size(), c.Modulos);
        EXPECT_EQ(control.MotivoInvalido().isEmpty(), c.Modulos > 0)
            << control.MotivoInvalido().toStdString();
    }
}

TEST(CodigoBarrasDigitos, PostNetCuentaSusBarras)
{
    // Frame bars and five per digit, the check digit included.
    const std::pair<const char *, int> casos[] = {{"12345", 32}, {"555551237", 52}};
    for (const auto &[texto, barras] : casos) {
        TPrintBarcode control;
        control.SetBarCodeType(TBarCodeType::PostNet);
        control.SetText(QString::fromLatin1(texto));
        DestinoGrabado d;
        ASSERT_TRUE(control.DrawBarCode(d, 300, 300));
        EXPECT_EQ(d.De(Qt::black).size(), barras) << texto;
        EXPECT_EQ(control.Modulos().split(u'\n').last().count(u'1'), barras);
    }
}

// --- Properties --------------------------------------------------------------------------------

TEST(CodigoBarrasPropiedades, ValoresIniciales)
{
    TPrintBarcode control;
    EXPECT_EQ(control.Text(), QStringLiteral("1234"));
    EXPECT_EQ(control.BarCodeType(), TBarCodeType::Interleaved2Of5);
    EXPECT_TRUE(control.ClearZone());
    EXPECT_FALSE(control.AutoPosition());
    EXPECT_TRUE(control.AutoSizing());
    EXPECT_EQ(control.Magnification(), 1.0);
    EXPECT_EQ(control.BarColor(), QColor(Qt::black));
    EXPECT_EQ(control.Color(), QColor(Qt::white));
    EXPECT_EQ(control.DensidadX(), 0.0);
    EXPECT_GE(control.Width(), 100);
    EXPECT_TRUE(control.Designable());
}

TEST(CodigoBarrasPropiedades, MagnificationSeGuardaYAcotaSegunElTipo)
{
    struct Caso
    {
        TBarCodeType Tipo;
        double Valor;
        double Queda;
    };
    const Caso casos[] = {
        {TBarCodeType::EAN13, 5, 2.0},
        {TBarCodeType::EAN13, 0.1, 0.8},
        {TBarCodeType::EAN8, 1.5, 1.5},
        {TBarCodeType::EAN, 0.9, 0.9},
        {TBarCodeType::Code128, 5, 1.25},
        {TBarCodeType::Code128, 0.1, 0.2},
        {TBarCodeType::EAN128, 0.5, 0.5},
        {TBarCodeType::Code39, 5, 1.0},
        {TBarCodeType::Interleaved2Of5, 0.5, 1.0},
        {TBarCodeType::PostNet, 2, 1.0},
    };
    for (const Caso &c : casos) {
        TPrintBarcode control;
        control.SetBarCodeType(c.Tipo);
        control.SetMagnification(c.Valor);
        EXPECT_DOUBLE_EQ(control.Magnification(), c.Queda) << int(c.Tipo) << " " << c.Valor;
    }
}

TEST(CodigoBarrasPropiedades, ElTextoSeCortaA280YPostNetActivaAutoSizing)
{
    TPrintBarcode control;
    control.SetText(QString(300, u'7'));
    EXPECT_EQ(control.Text(), QString(280, u'7'));
    control.SetAutoSizing(false);
    control.SetBarCodeType(TBarCodeType::Code39);
    EXPECT_FALSE(control.AutoSizing());
    control.SetBarCodeType(TBarCodeType::PostNetZipPlus4);
    EXPECT_TRUE(control.AutoSizing());
}

TEST(CodigoBarrasPropiedades, PulgadasDelDispositivoPropio)
{
    TPrintBarcode control;
    const int dpi = control.logicalDpiX();
    control.SetWidthInInches(2.5);
    EXPECT_EQ(control.Width(), qRound(2.5 * dpi));
    EXPECT_DOUBLE_EQ(control.WidthInInches(), 2.5);
    control.SetLeft(100);
    EXPECT_DOUBLE_EQ(control.LeftInInches(), std::round(100.0 / dpi * 1000) / 1000);
}

// --- Layout in pixels --------------------------------------------------------------------------

// The horizontal extent of the bars drawn.
std::pair<int, int> extensionBarras(const DestinoGrabado &d)
{
    int izquierda = INT_MAX, derecha = INT_MIN;
    for (const QRect &r : d.De(Qt::black)) {
        izquierda = std::min(izquierda, r.left());
        derecha = std::max(derecha, r.right() + 1);
    }
    return {izquierda, derecha};
}

TEST(CodigoBarrasTrazado, Code39DeDosCaracteresCentradoYContornoSiNoCabe)
{
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Code39);
    control.SetText(QStringLiteral("AB"));
    control.SetBounds(0, 0, 400, 60);
    DestinoGrabado d;
    ASSERT_TRUE(control.DrawBarCode(d, 0, 0, true));
    const auto [izquierda, derecha] = extensionBarras(d);
    // Centred: the margins differ by less than the gap after the stop and what the narrow
    // width leaves over.
    const int narrow = std::ranges::min(d.De(Qt::black), {}, &QRect::width).width();
    EXPECT_LT(std::abs(izquierda - (400 - derecha)), 2 * narrow);
    // Start, two characters, stop: 4 × 5 bars.
    EXPECT_EQ(d.De(Qt::black).size(), 20);

    // (2 + 2) × 13 + 18 = 70 pixels is the least width; below it only the outline.
    control.SetBounds(0, 0, 69, 60);
    DestinoGrabado contorno;
    EXPECT_FALSE(control.DrawBarCode(contorno, 0, 0, true));
    EXPECT_TRUE(control.MotivoInvalido().contains(QStringLiteral("70")));
    ASSERT_EQ(contorno.Rects.size(), 5);
    EXPECT_EQ(contorno.Rects.first().Area, QRect(0, 0, 69, 60));
    EXPECT_EQ(contorno.De(Qt::black).size(), 4);
    // On another target an invalid symbol draws nothing.
    DestinoGrabado otro;
    EXPECT_FALSE(control.DrawBarCode(otro, 0, 0));
    EXPECT_TRUE(otro.Rects.isEmpty());

    control.SetBounds(0, 0, 70, 60);
    EXPECT_TRUE(control.DrawBarCode(otro, 0, 0, true));
}

TEST(CodigoBarrasTrazado, AnchosDeCode39YEntrelazadoNuncaMenoresQue24y9AlCrecer)
{
    // Every width from the least to five times the threshold of the widest pair: the elements
    // stay inside the width, the narrow one never shrinks as the width grows, and from the
    // threshold on the widths are at least (24, 9) in that proportion.
    struct Caso
    {
        TBarCodeType Tipo;
        const char *Texto;
        int Umbral; // width from which (24, 9) fits with the quiet zones
    };
    const Caso casos[] = {
        {TBarCodeType::Code39, "AB", 20 * 9 + 4 * (3 * 24 + 7 * 9)},
        {TBarCodeType::Interleaved2Of5, "1234", 21 * 9 + 4 * (2 * 24 + 3 * 9) + 24 + 6 * 9},
    };
    for (const Caso &c : casos) {
        for (const bool zona : {true, false}) {
            TPrintBarcode control;
            control.SetBarCodeType(c.Tipo);
            control.SetText(QString::fromLatin1(c.Texto));
            control.SetClearZone(zona);
            int estrechoAnterior = 0;
            for (int ancho = 70; ancho <= 5 * c.Umbral; ancho += 7) {
                SCOPED_TRACE(std::string(c.Texto) + " ancho " + std::to_string(ancho));
                control.SetBounds(0, 0, ancho, 80);
                DestinoGrabado d;
                ASSERT_TRUE(control.DrawBarCode(d, 0, 0, true));
                int estrecho = INT_MAX, amplio = 0;
                for (const QRect &r : d.De(Qt::black)) {
                    if (r.height() != 80)
                        continue; // bearer bars
                    estrecho = std::min(estrecho, r.width());
                    amplio = std::max(amplio, r.width());
                }
                EXPECT_LE(extensionBarras(d).second, ancho);
                EXPECT_GE(estrecho, estrechoAnterior);
                estrechoAnterior = estrecho;
                if (zona && ancho >= c.Umbral) {
                    EXPECT_GE(estrecho, 9);
                    EXPECT_EQ(amplio * 3, estrecho * 8);
                }
            }
        }
    }
}

TEST(CodigoBarrasTrazado, EntrelazadoConBarrasPortadoras)
{
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Interleaved2Of5);
    control.SetText(QStringLiteral("123"));
    control.SetAutoSizing(false);
    control.SetBounds(10, 20, 300, 90);
    DestinoGrabado d;
    ASSERT_TRUE(control.DrawBarCode(d, 300, 300));
    // Four digits with the (10, 4) pair, the widest that fits 300 pixels with the quiet zones:
    // bearer bars 2 × 4 high over the symbol, (2 × 10 + 3 × 4) × 4 + 10 + 6 × 4.
    const QVector<QRect> barras = d.De(Qt::black);
    ASSERT_GE(barras.size(), 2);
    const QRect arriba = barras.at(barras.size() - 2);
    const QRect abajo = barras.last();
    EXPECT_EQ(arriba.top(), 20);
    EXPECT_EQ(abajo.bottom() + 1, 20 + 90);
    EXPECT_EQ(arriba.height(), 8);
    EXPECT_EQ(arriba.width(), (2 * 10 + 3 * 4) * 4 + 10 + 6 * 4);
    EXPECT_EQ(arriba.right(), barras.at(barras.size() - 3).right());
    EXPECT_EQ(abajo.left(), arriba.left());
    // Start bar first, right after the quiet zone that the bearer bars begin at.
    EXPECT_EQ(barras.first().left(), arriba.left());
}

TEST(CodigoBarrasTrazado, EanFondoDelAnchoDelSimboloYFuenteArial)
{
    const std::pair<const char *, int> casos[] = {{"590123412345", 113}, {"9638507", 81}};
    for (const auto &[texto, modulos] : casos) {
        TPrintBarcode control;
        control.SetBarCodeType(TBarCodeType::EAN);
        control.SetText(QString::fromLatin1(texto));
        DestinoGrabado d;
        ASSERT_TRUE(control.DrawBarCode(d, 300, 300, true));
        // 300 dpi: the module is Round(300 × 1.23 / 95) = 4 for EAN-13 and Round(300 × 0.87 /
        // 67) = 4 for EAN-8.
        EXPECT_EQ(d.Rects.first().Color, QColor(Qt::white));
        EXPECT_EQ(d.Rects.first().Area, QRect(0, 0, modulos * 4, 66 * 4)) << texto;
        EXPECT_EQ(control.size(), QSize(modulos * 4, 66 * 4));
        ASSERT_FALSE(d.Textos.isEmpty());
        EXPECT_EQ(d.Textos.first().Fuente.family(), QStringLiteral("Arial"));
        EXPECT_TRUE(d.Textos.first().Fuente.bold());
        // The guards are five modules longer than the data bars.
        int corta = INT_MAX, larga = 0;
        for (const QRect &r : d.De(Qt::black)) {
            corta = std::min(corta, r.height());
            larga = std::max(larga, r.height());
        }
        EXPECT_EQ(corta, 55 * 4);
        EXPECT_EQ(larga, 60 * 4);
    }
}

TEST(CodigoBarrasTrazado, EanSinAutoSizingEscribeElPrimerDigitoYMideElControl)
{
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::EAN13);
    control.SetAutoSizing(false);
    control.SetText(QStringLiteral("590123412345"));
    control.SetBounds(50, 60, 113 * 3 + 2, 200);
    DestinoGrabado d;
    ASSERT_TRUE(control.DrawBarCode(d, 300, 300));
    // Module 3 from the width; all 13 digits written, the first at left + 5 modules.
    ASSERT_EQ(d.Textos.size(), 13);
    EXPECT_EQ(d.Textos.first().Origen, QPoint(50 + 15, 60 + 200 - 36));
    EXPECT_EQ(d.Textos.first().Texto, QStringLiteral("5"));
    // The first bar 11 modules in.
    EXPECT_EQ(extensionBarras(d).first, 50 + 33);

    control.SetBounds(0, 0, 112, 200);
    EXPECT_FALSE(control.DrawBarCode(d, 300, 300));
    EXPECT_FALSE(control.MotivoInvalido().isEmpty());
}

TEST(CodigoBarrasTrazado, UpcADesplazaLosDigitos)
{
    const auto posiciones = [](double densidad) {
        TPrintBarcode control;
        control.SetBarCodeType(TBarCodeType::EAN13);
        control.SetText(QStringLiteral("0036000291452"));
        control.SetDensidadX(densidad);
        control.SetDensidadY(densidad);
        DestinoGrabado d;
        EXPECT_TRUE(control.DrawBarCode(d, 300, 300, true));
        return d.Textos;
    };
    const auto base = posiciones(0);
    const auto upca = posiciones(300 / 25.4);
    ASSERT_EQ(base.size(), 12); // characters 2 to 13
    ASSERT_EQ(upca.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const int caracter = i + 2;
        const int esperado = caracter == 2 ? -39 : caracter == 13 ? 39 : caracter <= 7 ? -9 : 9;
        EXPECT_EQ(upca.at(i).Origen - base.at(i).Origen, QPoint(esperado, 8)) << caracter;
    }
}

TEST(CodigoBarrasTrazado, AlturasDeCode128YEan128)
{
    for (const TBarCodeType tipo : {TBarCodeType::Code128, TBarCodeType::EAN128}) {
        TPrintBarcode control;
        control.SetBarCodeType(tipo);
        control.SetMagnification(0.2);
        control.SetText(QStringLiteral("0109501101530003"));
        DestinoGrabado d;
        ASSERT_TRUE(control.DrawBarCode(d, 300, 300, true));
        // Module Round(300 × 0.03937 × 0.2) = 2; height 32 modules, at least 0.7874 inch for
        // EAN-128.
        const int alto = tipo == TBarCodeType::EAN128 ? 236 : 64;
        const int valores = tipo == TBarCodeType::EAN128 ? 11 : 10;
        EXPECT_EQ(control.size(), QSize(2 * (11 * valores + 13 + 20), alto));
        for (const QRect &r : d.De(Qt::black))
            EXPECT_EQ(r.height(), alto);
        // The quiet zone of 10 modules before the first bar.
        EXPECT_EQ(extensionBarras(d).first, 20);
    }
}

TEST(CodigoBarrasTrazado, FimSeColocaArribaALaDerechaDelDestino)
{
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::FIMA);
    control.SetAutoPosition(true);
    DestinoGrabado d;
    ASSERT_TRUE(control.DrawBarCode(d, 300, 300));
    // Module (300 + 16) div 32 = 9; 2480 − 2 × 300 − 18 × 9 − 2 = 1716.
    const QVector<QRect> barras = d.De(Qt::black);
    ASSERT_EQ(barras.size(), 5);
    EXPECT_EQ(barras.first(), QRect(1716, 1, 9, (5 * 300 + 4) / 8));
    EXPECT_EQ(barras.last().left(), 1716 + 16 * 9);

    TPrintBarcode propio;
    propio.SetBarCodeType(TBarCodeType::FIMC);
    ASSERT_TRUE(propio.DrawBarCode(d, 300, 300, true));
    EXPECT_EQ(propio.size(), QSize(150 + 9 + 2, 188));
}

TEST(CodigoBarrasTrazado, PostNetBarrasAltasYBajasSobreLaMismaBase)
{
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::PostnetZip);
    control.SetText(QStringLiteral("12345"));
    DestinoGrabado d;
    ASSERT_TRUE(control.DrawBarCode(d, 300, 300, true));
    // Pitch (300 + 11) div 22 = 14: bars 7 wide; full height 38, half 15.
    const QVector<QRect> barras = d.De(Qt::black);
    for (const QRect &r : barras) {
        EXPECT_EQ(r.width(), 7);
        EXPECT_EQ(r.bottom(), 37);
        EXPECT_TRUE(r.height() == 38 || r.height() == 15) << r.height();
    }
    EXPECT_EQ(control.Width(), (5 * 6 + 2) * 14 + 4);
}

TEST(CodigoBarrasTrazado, AutoPositionYAutoSizingEscalanDesdeLaPantalla)
{
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::Code39);
    control.SetText(QStringLiteral("AB"));
    control.SetAutoPosition(true);
    const int pantalla = TPrintBarcode::ResolucionPantallaX();
    control.SetBounds(pantalla, pantalla / 2, pantalla, 40);
    DestinoGrabado d;
    ASSERT_TRUE(control.DrawBarCode(d, 3 * pantalla, 3 * pantalla));
    // One inch from the left at the screen is three hundred per cent further at the target;
    // the width and the height are scaled the same way.
    const QVector<QRect> todos = d.De(Qt::white) + d.De(Qt::black);
    int izquierda = INT_MAX, derecha = 0;
    for (const QRect &r : todos) {
        izquierda = std::min(izquierda, r.left());
        derecha = std::max(derecha, r.right() + 1);
        EXPECT_EQ(r.top(), 3 * (pantalla / 2));
        EXPECT_EQ(r.height(), 120);
    }
    EXPECT_EQ(izquierda, 3 * pantalla);
    EXPECT_LE(derecha, 6 * pantalla);
}

// --- Bad input ---------------------------------------------------------------------------------

TEST(CodigoBarrasEntradaMala, CadaTipoRechazaConMotivoSinRomperse)
{
    const QString malos[] = {
        QString(),
        QStringLiteral("ñandú"),
        QStringLiteral("abc"),
        QStringLiteral("12 34"),
        QString(300, u'9'),
        QStringLiteral("\x01\x02\x7f"),
        QString::fromUtf8("\xF0\x9F\x98\x80"),
        QStringLiteral("*AB*"),
    };
    for (int t = 0; t <= int(TBarCodeType::EAN128); ++t) {
        for (const QString &texto : malos) {
            TPrintBarcode control;
            control.SetBounds(0, 0, 3000, 100);
            control.SetBarCodeType(TBarCodeType(t));
            control.SetText(texto);
            SCOPED_TRACE(std::to_string(t) + " " + texto.toStdString());
            // At the screen's resolution, as Modulos() measures.
            DestinoGrabado d;
            const bool valido = control.DrawBarCode(d, 0, 0);
            EXPECT_EQ(valido, control.MotivoInvalido().isEmpty());
            EXPECT_EQ(valido, !control.Modulos().isEmpty());
            // The marks do not use the text; every other type refuses an empty one.
            const bool marca = t >= int(TBarCodeType::FIMA) && t <= int(TBarCodeType::FIMC);
            if (texto.isEmpty() && !marca) {
                EXPECT_FALSE(valido) << t;
                EXPECT_EQ(control.MotivoInvalido(), QStringLiteral("No hay datos que codificar."));
            }
        }
    }
}

TEST(CodigoBarrasEntradaMala, Code39RechazaMinusculasYLoQueNoEstaEnSuJuego)
{
    const std::pair<const char *, const char *> casos[] = {
        {"abc", "minúsculas"},
        {"AB_C", "«_»"},
        {"A*B", "«*»"},
    };
    for (const auto &[texto, motivo] : casos) {
        TPrintBarcode control;
        control.SetBounds(0, 0, 1000, 50);
        control.SetBarCodeType(TBarCodeType::Code39);
        control.SetText(QString::fromUtf8(texto));
        DestinoGrabado d;
        EXPECT_FALSE(control.DrawBarCode(d, 0, 0, true)) << texto;
        EXPECT_TRUE(control.MotivoInvalido().contains(QString::fromUtf8(motivo)))
            << control.MotivoInvalido().toStdString();
        // Only the outline on its own surface.
        EXPECT_EQ(d.De(Qt::black).size(), 4);
    }
}

TEST(CodigoBarrasEntradaMala, LosDigitosSoloAdmitenDigitos)
{
    const TBarCodeType tipos[] = {TBarCodeType::Interleaved2Of5, TBarCodeType::ITF14,
                                  TBarCodeType::EAN13, TBarCodeType::EAN8, TBarCodeType::PostNet};
    for (const TBarCodeType tipo : tipos) {
        TPrintBarcode control;
        control.SetBounds(0, 0, 1000, 50);
        control.SetBarCodeType(tipo);
        // A letter in the first place of an EAN-13 too.
        control.SetText(QStringLiteral("A23456789012"));
        EXPECT_TRUE(control.Modulos().isEmpty());
        EXPECT_TRUE(control.MotivoInvalido().contains(QStringLiteral("solo admite dígitos")))
            << control.MotivoInvalido().toStdString();
    }
}

} // namespace codigo_barras_simbolos_test
