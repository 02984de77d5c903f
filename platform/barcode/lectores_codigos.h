#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

// Outside barcode readers, for tests and benchmarks that check printed symbols: each reader is
// a program run on a private temporary PNG of the image. Not part of the program.
namespace plat::lectores {

enum class Lector {
    Zbar,  // zbarimg: QR and the linear symbologies
    ZXing, // ZXingReader: QR, DataMatrix and the linear symbologies
    Dmtx   // dmtxread: DataMatrix only
};

// Every symbol the reader finds in the image, as texts, in the reader's order. A symbol's bytes
// are read as UTF-8 when they are valid UTF-8 and as code page 1252 otherwise (DataMatrix
// symbols carry the code page's bytes). An image with no symbol gives an empty list.
// plat::Error when the reader is not installed or fails.
QStringList Leer(const QImage &Imagen, Lector Quien);

// Page Pagina (from 1) of a PDF file rasterised by pdftoppm at Dpi. plat::Error when pdftoppm
// fails (no such file or page).
QImage RasterizarPDF(const QString &Pdf, int Pagina, int Dpi = 300);

// The box Caja (millimetres from the page's top-left corner) of a page rasterised at Dpi, with
// Margen millimetres of white around it (parts outside the page are white too): one symbol to
// read alone, as a scanner sees one label.
QImage Recortar(const QImage &Pagina, const QRectF &Caja, int Dpi, double Margen);
// Whether the reader's program is installed.
bool Disponible(Lector Quien);

} // namespace plat::lectores
