// DataMatrix and QR symbols: their geometry, their errors, and every symbol read back to the
// exact text by two outside readers, drawn on an image and into a PDF page, at four angles.
#include "barcode/lectores_codigos.h"
#include "barcode/simbolos_2d.h"
#include "base/errors.h"
#include "pdf/pdf_vectorial_writer.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

using plat::MatrizModulos;
using plat::lectores::Lector;

enum class Tipo { DataMatrix, QR };

// A text of Largo characters that is not a repetition of one short pattern.
QString textoLargo(int Largo)
{
    QString texto;
    for (int i = 0; texto.size() < Largo; ++i)
        texto += QStringLiteral("Lote %1/OF-%2; ").arg(i).arg(i * 37 % 1000);
    return texto.left(Largo);
}

struct Caso
{
    Tipo tipo;
    const char *nombre;
    QString texto;
};

std::vector<Caso> casos()
{
    return {
        {Tipo::DataMatrix, "DmAscii", QStringLiteral("OF-2026/00417 ART:PZ-88")},
        {Tipo::DataMatrix, "DmAcentos", QStringLiteral("Línea ñ €")},
        {Tipo::DataMatrix, "DmUnCaracter", QStringLiteral("7")},
        {Tipo::DataMatrix, "DmLargo", textoLargo(400)},
        {Tipo::QR, "QrAscii", QStringLiteral("https://ejemplo.invalid/of?n=417&art=PZ-88")},
        {Tipo::QR, "QrAcentos", QStringLiteral("Línea ñ €")},
        {Tipo::QR, "QrUnCaracter", QStringLiteral("x")},
        {Tipo::QR, "QrLargo", textoLargo(300)},
        {Tipo::QR, "QrMilCaracteres", textoLargo(1000)},
    };
}

MatrizModulos modulos(const Caso &C)
{
    return C.tipo == Tipo::DataMatrix ? plat::ModulosDataMatrix(C.texto) : plat::ModulosQR(C.texto);
}

QImage imagenSimbolo(const Caso &C)
{
    return C.tipo == Tipo::DataMatrix ? plat::CodificarDataMatrix(C.texto)
                                      : plat::CodificarQR(C.texto);
}

std::vector<Lector> lectores(Tipo T)
{
    if (T == Tipo::DataMatrix)
        return {Lector::ZXing, Lector::Dmtx};
    return {Lector::ZXing, Lector::Zbar};
}

const char *nombreLector(Lector L)
{
    switch (L) {
    case Lector::Zbar:
        return "zbarimg";
    case Lector::ZXing:
        return "ZXingReader";
    case Lector::Dmtx:
        return "dmtxread";
    }
    return "";
}

// The modules painted square by square, PixelesModulo to a module, turned by Grados about the
// symbol's centre, with a light border of four modules on every side.
QImage pintarModulos(const MatrizModulos &M, int PixelesModulo, int Grados)
{
    const int lado = (std::max(M.Columnas, M.Filas) + 8) * PixelesModulo;
    QImage imagen(lado, lado, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter pintor(&imagen);
    pintor.translate(lado / 2.0, lado / 2.0);
    pintor.rotate(Grados);
    pintor.translate(-M.Columnas * PixelesModulo / 2.0, -M.Filas * PixelesModulo / 2.0);
    for (int fila = 0; fila < M.Filas; ++fila)
        for (int columna = 0; columna < M.Columnas; ++columna)
            if (M.Oscuro(columna, fila))
                pintor.fillRect(columna * PixelesModulo, fila * PixelesModulo, PixelesModulo,
                                PixelesModulo, Qt::black);
    return imagen;
}

class SimboloLeido : public ::testing::TestWithParam<Caso>
{
};

TEST_P(SimboloLeido, PintadoEnImagenSeLeeEnCadaAngulo)
{
    const Caso &caso = GetParam();
    const MatrizModulos matriz = modulos(caso);
    for (const int grados : {0, 90, 180, 270}) {
        const QImage imagen = pintarModulos(matriz, 4, grados);
        for (const Lector lector : lectores(caso.tipo))
            EXPECT_EQ(plat::lectores::Leer(imagen, lector), QStringList{caso.texto})
                << nombreLector(lector) << " a " << grados << " grados";
    }
}

TEST_P(SimboloLeido, EnPaginaPdfSeLeeEnCadaAngulo)
{
    const Caso &caso = GetParam();
    const QImage simbolo = imagenSimbolo(caso);
    // Half a millimetre to a module, about six pixels at 300 dpi.
    const int modulosLado =
        caso.tipo == Tipo::DataMatrix ? (simbolo.width() - 20) / 5 + 4 : simbolo.width();
    const double ladoMm = modulosLado * 0.5;
    const double margenMm = 10;
    const QList<int> angulos{0, 90, 180, 270};

    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("simbolos.pdf"));
    plat::TPdfVectorialWriter escritor;
    for (const int grados : angulos) {
        escritor.BeginPage(ladoMm + 2 * margenMm, ladoMm + 2 * margenMm);
        escritor.DrawGraphic(margenMm, margenMm, margenMm + ladoMm, margenMm + ladoMm,
                             simbolo.transformed(QTransform().rotate(grados)));
    }
    escritor.SaveToFile(ruta);

    for (int pagina = 1; pagina <= angulos.size(); ++pagina) {
        const QImage imagen = plat::lectores::RasterizarPDF(ruta, pagina, 300);
        for (const Lector lector : lectores(caso.tipo))
            EXPECT_EQ(plat::lectores::Leer(imagen, lector), QStringList{caso.texto})
                << nombreLector(lector) << " a " << angulos[pagina - 1] << " grados";
    }
}

INSTANTIATE_TEST_SUITE_P(Simbolos2d, SimboloLeido, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso> &Info) {
                             return std::string(Info.param.nombre);
                         });

TEST(Simbolos2d, DataMatrixDeModulosDeCincoPixelesYMargenDeDiez)
{
    for (const Caso &caso : casos()) {
        if (caso.tipo != Tipo::DataMatrix)
            continue;
        SCOPED_TRACE(caso.nombre);
        const QImage imagen = plat::CodificarDataMatrix(caso.texto);
        const MatrizModulos matriz = plat::ModulosDataMatrix(caso.texto);
        EXPECT_EQ(imagen.format(), QImage::Format_RGB888);
        EXPECT_EQ(matriz.Columnas, matriz.Filas);
        EXPECT_EQ(imagen.width(), 5 * matriz.Columnas + 20);
        EXPECT_EQ(imagen.height(), 5 * matriz.Filas + 20);
        // The margin is light all round.
        for (int i = 0; i < imagen.width(); ++i)
            for (const int borde : {0, 9, imagen.width() - 10, imagen.width() - 1}) {
                ASSERT_EQ(imagen.pixel(i, borde), qRgb(255, 255, 255)) << i << "," << borde;
                ASSERT_EQ(imagen.pixel(borde, i), qRgb(255, 255, 255)) << borde << "," << i;
            }
        // Every pixel of a module has the module's colour.
        for (int y = 10; y < imagen.height() - 10; ++y)
            for (int x = 10; x < imagen.width() - 10; ++x)
                ASSERT_EQ(qGray(imagen.pixel(x, y)) < 128,
                          matriz.Oscuro((x - 10) / 5, (y - 10) / 5))
                    << x << "," << y;
        // Upright, not mirrored: a solid left column and bottom row, and alternating
        // modules along the top row and the right column, dark at the top left and the
        // bottom right.
        const int ultimo = matriz.Columnas - 1;
        for (int i = 0; i <= ultimo; ++i) {
            EXPECT_TRUE(matriz.Oscuro(0, i)) << i;
            EXPECT_TRUE(matriz.Oscuro(i, ultimo)) << i;
            EXPECT_EQ(matriz.Oscuro(i, 0), i % 2 == 0) << i;
            EXPECT_EQ(matriz.Oscuro(ultimo, ultimo - i), i % 2 == 0) << i;
        }
    }
}

TEST(Simbolos2d, QrDeUnPixelPorModuloSinZonaDeSilencio)
{
    for (const Caso &caso : casos()) {
        if (caso.tipo != Tipo::QR)
            continue;
        SCOPED_TRACE(caso.nombre);
        const QImage imagen = plat::CodificarQR(caso.texto);
        const MatrizModulos matriz = plat::ModulosQR(caso.texto);
        EXPECT_EQ(imagen.format(), QImage::Format_Mono);
        ASSERT_EQ(imagen.width(), matriz.Columnas);
        ASSERT_EQ(imagen.height(), matriz.Filas);
        EXPECT_EQ((matriz.Columnas - 17) % 4, 0) << matriz.Columnas;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                ASSERT_EQ(imagen.pixel(x, y) == qRgb(0, 0, 0), matriz.Oscuro(x, y))
                    << x << "," << y;
        // The three finder patterns start at the image's edge: a dark ring of 7 x 7 modules
        // with a light ring inside it.
        const int n = matriz.Columnas;
        for (const auto &[x0, y0] : {std::pair{0, 0}, {n - 7, 0}, {0, n - 7}})
            for (int i = 0; i < 7; ++i) {
                EXPECT_TRUE(matriz.Oscuro(x0 + i, y0) && matriz.Oscuro(x0 + i, y0 + 6) &&
                            matriz.Oscuro(x0, y0 + i) && matriz.Oscuro(x0 + 6, y0 + i));
                if (i >= 1 && i <= 5) {
                    EXPECT_FALSE(matriz.Oscuro(x0 + i, y0 + 1) || matriz.Oscuro(x0 + 1, y0 + i));
                }
            }
    }
    // A longer text needs a larger symbol.
    EXPECT_LT(plat::ModulosQR(QStringLiteral("x")).Columnas,
              plat::ModulosQR(textoLargo(1000)).Columnas);
}

TEST(Simbolos2d, TextoVacioOImposibleDaUnErrorConMensaje)
{
    struct Fallo
    {
        const char *nombre;
        std::function<void()> llamada;
        QString mensaje;
    };
    const QString vacio = QStringLiteral("El código debe contener al menos 1 carácter");
    const std::vector<Fallo> fallos{
        {"DataMatrix vacío", [] { plat::CodificarDataMatrix({}); }, vacio},
        {"módulos DataMatrix vacío", [] { plat::ModulosDataMatrix({}); }, vacio},
        {"QR vacío", [] { plat::CodificarQR({}); }, vacio},
        {"módulos QR vacío", [] { plat::ModulosQR({}); }, vacio},
        // Beyond the largest DataMatrix in the ASCII scheme (144 x 144).
        {"DataMatrix demasiado largo", [] { plat::CodificarDataMatrix(textoLargo(2000)); },
         QStringLiteral("Error al procesar el código")},
        // Beyond the largest QR (version 40).
        {"QR demasiado largo", [] { plat::CodificarQR(textoLargo(8000)); },
         QStringLiteral("No se puede generar el código QR")},
    };
    for (const Fallo &f : fallos) {
        try {
            f.llamada();
            ADD_FAILURE() << f.nombre << ": sin error";
        } catch (const plat::Error &e) {
            EXPECT_TRUE(e.message().startsWith(f.mensaje)) << f.nombre << ": " << e.what();
        }
    }
}

TEST(Simbolos2d, DataMatrixLlegaAlMayorSimbolo)
{
    // Digits pack two to a codeword: 3000 of them fill the largest square symbol, 144 x 144.
    const QImage maximo = plat::CodificarDataMatrix(QString(3000, QLatin1Char('7')));
    EXPECT_EQ(maximo.width(), 5 * 144 + 20);
    EXPECT_EQ(plat::ModulosDataMatrix(QString(3000, QLatin1Char('7'))).Columnas, 144);
}

} // namespace
