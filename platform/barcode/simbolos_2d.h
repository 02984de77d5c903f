#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace plat {

// Dark and light modules of a 2D symbol, row by row from the top.
struct MatrizModulos
{
    int Columnas = 0;
    int Filas = 0;
    std::vector<bool> Oscuros; // Filas * Columnas, row by row
    // Whether the module is dark; false outside the symbol.
    bool Oscuro(int Columna, int Fila) const;
};

// DataMatrix as the print engine encodes it: the text cut to 4095 characters, in code page 1252,
// a square symbol of automatically chosen size in the ASCII scheme, modules of 5 pixels and a
// light margin of 10 pixels, not rotated, as a 24-bit image (QImage::Format_RGB888) whose side
// is 5 x modules + 20. plat::Error with a Spanish message for an empty text or a text the
// encoder refuses (too long for the largest symbol).
QImage CodificarDataMatrix(const QString &Texto);
// The same symbol's modules, without the margin (for vector drawing).
MatrizModulos ModulosDataMatrix(const QString &Texto);

// QR through libqrencode at its default level and mode, quiet zone 0: one image pixel per module
// (QImage::Format_Mono, black for dark modules). The data are the text's UTF-8 bytes; a text
// beyond ASCII is marked UTF-8 (ECI 26) so that readers do not guess another character set.
// plat::Error with a Spanish message when it cannot be encoded (empty or too long).
QImage CodificarQR(const QString &Texto);
MatrizModulos ModulosQR(const QString &Texto);

} // namespace plat
