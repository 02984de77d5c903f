#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// The small pieces of PDF syntax the vector writer writes: numbers, colours and text strings.
// Every routine appends to a byte string and is independent of the machine's locale.
namespace plat::pdf {

// Millimetres to points (1/72 inch).
inline double Puntos(double Milimetros)
{
    return Milimetros * 72 / 25.4;
}

// The number in fixed notation with exactly three decimals and "." as decimal separator
// (28.346, -1.000). A value that rounds to zero is written "0.000", never "-0.000"; a value
// that is not finite, or past a reader's real number (3.4e38 either way), is written "0.000".
void AnadirNumero(QByteArray &Destino, double Valor);
QByteArray Numero(double Valor);

// The colour as three fractions red, green, blue (component / 255, three decimals each)
// separated by single blanks: "1.000 0.502 0.000".
void AnadirColor(QByteArray &Destino, const QColor &Color);

// The text as a PDF literal string between round brackets: converted to code page 1252, then
// "(", ")" and "\" with a "\" in front, bytes below 32 or above 126 as "\" and three octal
// digits, every other byte as it is.
void AnadirCadena(QByteArray &Destino, const QString &Texto);

} // namespace plat::pdf
