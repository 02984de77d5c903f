#pragma once

#include <QString>

// The reversible scramble in which passwords and a few other values are kept in the
// configuration file, on command lines and in database texts. It is no protection against
// anyone who has this program; it only keeps the values from being read at a glance. Its format
// is shared with every program of the suite that reads the same files and command lines, so it
// stays as it is: each UTF-16 code unit of the text, exclusive-or a character of the key, as
// three or more decimal digits (or two or more upper-case hexadecimal ones). Character i
// (counting from 1) pairs with key character (i mod 6) + 1. The scramble itself is
// TfGENEINIC::EncriptarTextoOKT.

// The key: six lower-case ASCII letters. A setting of the installation, with the value every
// program of the suite uses by default.
inline const QString kClaveEncriptacionOKTDefecto = QStringLiteral("mirzal");
QString ClaveEncriptacionOKT();
// Sets the key for the run; the empty text goes back to the default. Throws plat::Error for a
// key that is not six lower-case ASCII letters.
void FijarClaveEncriptacionOKT(const QString &Clave);

// The scramble of Texto without the services form (EncriptarTextoOKT forwards here).
QString EncriptarTexto(const QString &Texto, const QString &Opciones);
// Reads the decimal form back: groups of three characters from the start (one or two left over
// are ignored), each a decimal number (0 when it is none), exclusive-or the key.
QString DesencriptarTextoOKT(const QString &Texto);
