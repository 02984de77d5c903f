/*
 * Turns a text into a DataMatrix or QR symbol, either as an image or as a matrix of dark and light
 * modules. The two kinds run in opposite directions: for DataMatrix the library draws an image and
 * the matrix is sampled back from it, while for QR the matrix comes straight from the encoder and
 * the image is painted from it. Library objects are held by unique_ptr with their own deleters, so
 * they are released when an Error is thrown too.
 */
#include "barcode/simbolos_2d.h"

#include "base/cp1252.h"
#include "base/errors.h"

#include <dmtx.h>
#include <qrencode.h>

#include <memory>

namespace plat {

// The range check comes first because the vector's operator[] does none, so a caller may ask about
// neighbours beyond an edge. With 10 columns, column 3 of row 2 is element 23.
bool MatrizModulos::Oscuro(int Columna, int Fila) const
{
    if (Columna < 0 || Fila < 0 || Columna >= Columnas || Fila >= Filas)
        return false;
    return Oscuros[size_t(Fila) * size_t(Columnas) + size_t(Columna)];
}

namespace {

// Counted in QString characters, before the conversion to the code page.
constexpr int kLargoMaximoDataMatrix = 4095;
// These two sizes are given to the encoder and also used to find the modules again in its image,
// so both uses must keep the same values.
constexpr int kPixelesModulo = 5;
constexpr int kMargen = 10;

QString mensajeTextoVacio()
{
    return QStringLiteral("El código debe contener al menos 1 carácter");
}

// dmtxEncodeDestroy takes the address of the pointer and clears it. Here that is the parameter, a
// local copy, which is enough because unique_ptr drops its own.
struct BorrarEncoder
{
    void operator()(DmtxEncode *Encoder) const { dmtxEncodeDestroy(&Encoder); }
};

// One deleter with an overload per type serves both the finished symbol and the input it is built
// from.
struct BorrarQR
{
    void operator()(QRcode *Codigo) const { QRcode_free(Codigo); }
    void operator()(QRinput *Entrada) const { QRinput_free(Entrada); }
};

// Gives a symbol that is never null: an empty text or any failed step ends in an Error.
std::unique_ptr<QRcode, BorrarQR> codificarQR(const QString &Texto)
{
    if (Texto.isEmpty())
        throw Error(mensajeTextoVacio());
    QByteArray datos = Texto.toUtf8();
    std::unique_ptr<QRcode, BorrarQR> codigo;
    // In UTF-8 every byte of a character beyond ASCII is 0x80 or more: ñ is C3 B1. A single such
    // byte therefore decides for the whole text.
    bool soloAscii = true;
    for (const char c : datos)
        soloAscii = soloAscii && (static_cast<unsigned char>(c) < 0x80);
    if (soloAscii) {
        // The encoder's own split into numeric, alphanumeric and 8-bit segments.
        codigo.reset(QRcode_encodeString(datos.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    } else {
        // Version 0 lets the library choose the symbol size. The ECI header has to be appended
        // before the data, since it applies to what follows it. If a step fails, codigo stays null
        // and the check below throws.
        std::unique_ptr<QRinput, BorrarQR> entrada(QRinput_new2(0, QR_ECLEVEL_L));
        if (entrada && QRinput_appendECIheader(entrada.get(), 26) == 0 &&
            QRinput_append(entrada.get(), QR_MODE_8, int(datos.size()),
                           reinterpret_cast<const unsigned char *>(datos.constData())) == 0)
            codigo.reset(QRcode_encodeInput(entrada.get()));
    }
    if (!codigo)
        throw Error(QStringLiteral("No se puede generar el código QR: el texto es demasiado "
                                   "largo (%1 bytes)")
                        .arg(datos.size()));
    return codigo;
}

} // namespace

QImage CodificarDataMatrix(const QString &Texto)
{
    const QByteArray datos = TextoAAnsi(Texto.left(kLargoMaximoDataMatrix));
    // Tests the converted bytes, which are what gets encoded.
    if (datos.isEmpty())
        throw Error(mensajeTextoVacio());

    std::unique_ptr<DmtxEncode, BorrarEncoder> encoder(dmtxEncodeCreate());
    if (!encoder)
        throw Error(QStringLiteral("Error al procesar el código"));
    dmtxEncodeSetProp(encoder.get(), DmtxPropPixelPacking, DmtxPack24bppRGB);
    dmtxEncodeSetProp(encoder.get(), DmtxPropSizeRequest, DmtxSymbolSquareAuto);
    dmtxEncodeSetProp(encoder.get(), DmtxPropScheme, DmtxSchemeAscii);
    dmtxEncodeSetProp(encoder.get(), DmtxPropModuleSize, kPixelesModulo);
    dmtxEncodeSetProp(encoder.get(), DmtxPropMarginSize, kMargen);
    QByteArray copia = datos; // the encoder takes a non-const buffer
    if (dmtxEncodeDataMatrix(encoder.get(), int(copia.size()),
                             reinterpret_cast<unsigned char *>(copia.data())) != DmtxPass ||
        encoder->image == nullptr)
        throw Error(QStringLiteral("Error al procesar el código"));

    // The image belongs to the encoder, so its pixels are copied out before the encoder is
    // destroyed on return.
    DmtxImage *origen = encoder->image;
    const int ancho = dmtxImageGetProp(origen, DmtxPropWidth);
    const int alto = dmtxImageGetProp(origen, DmtxPropHeight);
    // Row lengths can differ between the two buffers, hence the copy row by row. A symbol of 10
    // modules is 70 pixels wide, 210 bytes of colour, but QImage pads each scan line to a multiple
    // of 4, here 212.
    const int bytesFila = dmtxImageGetProp(origen, DmtxPropRowSizeBytes);
    QImage imagen(ancho, alto, QImage::Format_RGB888);
    // The library counts its rows from the bottom (row 0 is the symbol's solid bottom edge) but
    // keeps them in its buffer from the top down, as the image's scan lines run.
    for (int fila = 0; fila < alto; ++fila)
        memcpy(imagen.scanLine(fila), origen->pxl + size_t(fila) * size_t(bytesFila),
               size_t(ancho) * 3);
    return imagen;
}

MatrizModulos ModulosDataMatrix(const QString &Texto)
{
    const QImage imagen = CodificarDataMatrix(Texto);
    MatrizModulos matriz;
    // Undoes the drawing: an image 70 pixels wide, less two margins of 10, leaves 50 pixels, or 10
    // modules of 5.
    matriz.Columnas = (imagen.width() - 2 * kMargen) / kPixelesModulo;
    matriz.Filas = (imagen.height() - 2 * kMargen) / kPixelesModulo;
    matriz.Oscuros.resize(size_t(matriz.Columnas) * size_t(matriz.Filas));
    // Each module's centre pixel decides it: the image has only black and white.
    for (int fila = 0; fila < matriz.Filas; ++fila)
        for (int columna = 0; columna < matriz.Columnas; ++columna) {
            // The half module, 5 / 2 = 2, moves from the module's first pixel to its centre:
            // column 0 is read at x = 12 and column 9 at x = 57.
            const QRgb pixel = imagen.pixel(kMargen + columna * kPixelesModulo + kPixelesModulo / 2,
                                            kMargen + fila * kPixelesModulo + kPixelesModulo / 2);
            matriz.Oscuros[size_t(fila) * size_t(matriz.Columnas) + size_t(columna)] =
                qGray(pixel) < 128;
        }
    return matriz;
}

MatrizModulos ModulosQR(const QString &Texto)
{
    const auto codigo = codificarQR(Texto);
    MatrizModulos matriz;
    // QR symbols are square, so the library's single width, in modules, serves for both sides.
    matriz.Columnas = codigo->width;
    matriz.Filas = codigo->width;
    matriz.Oscuros.resize(size_t(codigo->width) * size_t(codigo->width));
    // Bit 0 of each of the encoder's bytes is the module's colour (1 dark).
    for (size_t i = 0; i < matriz.Oscuros.size(); ++i)
        matriz.Oscuros[i] = (codigo->data[i] & 1) != 0;
    return matriz;
}

QImage CodificarQR(const QString &Texto)
{
    const MatrizModulos matriz = ModulosQR(Texto);
    // In this format setPixel takes an index into the colour table, so the 1 and 0 written below
    // mean black and white only through the table set here.
    QImage imagen(matriz.Columnas, matriz.Filas, QImage::Format_Mono);
    // Index 0 white, 1 black, whatever the format's default table.
    imagen.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int fila = 0; fila < matriz.Filas; ++fila)
        for (int columna = 0; columna < matriz.Columnas; ++columna)
            imagen.setPixel(columna, fila, matriz.Oscuro(columna, fila) ? 1 : 0);
    return imagen;
}

} // namespace plat
