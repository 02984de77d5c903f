#pragma once

#include "diseno_impreso.h"

#include <QString>

// Where an element of a print format lands. An element gives its position in page units relative
// to the printable area (and, in the lines section, to the current line); the engine first turns
// it into a page position in millimetres (margins, line slot, label cell: PosicionX/PosicionY)
// and then into pixels of the current output: the printer's page (ImpresoraX/Y) or the page image
// of the preview and of a PDF run (PantallaX/Y).
//
// Units: in graphic mode positions are millimetres. In text mode a horizontal unit is a column of
// 2.54 mm (ten to the inch) and a vertical unit a line of 25.4 / 6 mm (six to the inch); on the
// printer a text-mode y is already a line number and is not scaled.
//
// Margins and label offsets are divided by the compression and element positions are not, so once
// the device routines multiply by the compression the margins and label cells keep their size
// while the elements' layout is scaled.
//
// Arithmetic is in long double; pixel results are rounded to the nearest whole number, halves to
// even. A layout that ComprobarGeometria refuses never divides by zero here: a zero divisor counts
// as no scaling, margin or label offset, and the result is finite but meaningless.

// Message that refuses the layout (empty when it can be printed): page width or height of 0 or
// less, a compression of 0, label columns or rows of 0 or less, and, when the format has lines
// and their area has an end (FinLineas other than 9999), a line height of 0 or less.
QString ComprobarGeometria(const DisenoPagina &Diseno, bool TieneLineas);

// Element position to page position, in millimetres (text mode: columns and lines).
long double PosicionX(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double X);
long double PosicionY(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double Y);

// Page position to printer pixels.
int ImpresoraX(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P);
int ImpresoraY(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P);

// Page position to page-image pixels (preview and PDF runs).
int PantallaX(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P);
int PantallaY(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P);

// Whole millimetres to pixels at DPI dots per inch: the size of a PDF run's page images.
int MilimetrosAPixelesX(int Milimetros, int DPI);
int MilimetrosAPixelesY(int Milimetros, int DPI);

// Rounds to the nearest whole number, halves to even; NaN gives 0 and values beyond the range of
// int give its nearest end.
int RedondearPar(long double Valor);
