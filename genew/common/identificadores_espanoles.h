#pragma once

#include <QString>

// Spanish tax identifiers: the DNI of a person (eight digits and a control letter), the NIF in
// its general form (digits and the same letter) and the CIF of a company (a letter, seven digits
// and a control digit or letter), which also covers the NIE of a foreign resident (X, Y or Z,
// seven digits and a control letter). The tests answer yes or no and report nothing: callers
// show their own messages.

// The control letters of the DNI and the NIF, indexed by the number's remainder by 23.
inline constexpr char kLetrasControlDNI[] = "TRWAGMYFPDXBNJZSQVHLCKE";

// The digits of NIF in order followed by their control letter; every character that is not a
// decimal digit is dropped. Empty when NIF holds no digit. Any number of digits is accepted:
// the remainder is taken over the digit string.
QString CalcularNIF(const QString &NIF);
// Nine characters: eight decimal digits and their control letter (a small letter counts as
// its capital).
bool EsDNIValido(const QString &DNI);
// At least seven digits followed by their control letter, in capitals, with nothing else: the
// text equals CalcularNIF of what precedes its last character.
bool EsNIFValido(const QString &NIF);
// A CIF or NIE in capitals or small letters: an accepted first letter, seven digits and the
// control the first letter calls for. Characters after the ninth are not looked at.
bool EsCIFValido(const QString &CIF);
