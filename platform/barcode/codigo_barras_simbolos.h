#pragma once

// The linear symbologies as sequences of bars and spaces, with no pixels: what each character
// becomes, the check digits, and why a text cannot be encoded. The control turns these
// elements into rectangles at the target's resolution (codigo_barras_trazado.cpp).

#include <QString>
#include <QVector>

namespace plat::codigo_barras {

// One bar or space of a symbol.
//  - Wide/narrow symbologies (Code 39, Interleaved 2 of 5): `Ancho` tells a wide element from a
//    narrow one; `Modulos` is 1.
//  - Modular symbologies (Code 128, EAN, FIM): `Modulos` is the width in modules.
//  - POSTNET: every bar and space is one module; `Largo` marks a full-height bar.
//  - EAN: `Largo` marks the guard modules, drawn longer than the data modules.
struct Elemento
{
    bool Barra = false;
    int Modulos = 1;
    bool Ancho = false;
    bool Largo = false;
};

// A text encoded as one symbol: its elements from the first bar to the last (quiet zones are
// the drawing's business), or the reason it cannot be encoded.
struct Codificacion
{
    QVector<Elemento> Elementos;
    // The characters the symbol carries, check digits and added leading zeros included.
    QString Datos;
    // Code 128: the symbol values from the start value to the check value (the stop pattern is
    // not a value).
    QVector<int> Valores;
    // Empty when the text could be encoded; else a Spanish sentence saying why not.
    QString Motivo;

    bool Valida() const { return Motivo.isEmpty(); }
};

// Code 39: "*", the text, "*", each character followed by a narrow gap (the gap after the stop
// is left out). Digits, capitals, space and - . $ / + % only; no check character.
Codificacion Code39(const QString &Texto);
// Interleaved 2 of 5: digits only, a "0" in front of a text of odd length; start, interleaved
// pairs, stop.
Codificacion Entrelazado2de5(const QString &Texto);
// ITF-14: 12 digits get their check digit, 13 a "0" in front; then Interleaved 2 of 5.
Codificacion Itf14(const QString &Texto);
// Code 128 (and GS1-128 with `Gs1`: FNC1 right after the start) with the set switching rules
// below; check value and stop pattern included.
Codificacion Code128(const QString &Texto, bool Gs1);
// POSTNET with `Digitos` data digits (5, 9 or 11): the check digit is appended when the text
// has that many digits or fewer; frame bars at both ends.
Codificacion PostNet(const QString &Texto, int Digitos);
// EAN-13 for 12 or 13 digits, EAN-8 for 7 or 8; 12 and 7 get their check digit. Guards
// included; `Datos` holds the 13 or 8 digits.
Codificacion Ean(const QString &Texto);
// The Facing Identification Marks 'A', 'B' and 'C': nine positions of bar or space, each
// followed by a space.
Codificacion Fim(char Tipo);

// Check digits, from the digits' codes minus "0".
// EAN-13 over 12 digits (weights 1, 3, 1, ...), EAN-8 over 7 (3, 1, 3, ...), ITF-14 over 12
// (1, 3, 1, ...): (10 - sum mod 10) mod 10.
int DigitoControlEan(const QString &Digitos);
int DigitoControlItf14(const QString &Digitos);
// POSTNET: (10 - sum of the digits mod 10) mod 10.
int DigitoControlPostNet(const QString &Digitos);

// How a character is named in a message: «A», or its code when it cannot be shown.
QString NombreCaracter(QChar Caracter);

} // namespace plat::codigo_barras
