#pragma once

#include <QByteArray>
#include <QString>

namespace plat {

// The text in the Windows code page 1252, the single-byte "ANSI" code page that the PDF fonts
// declare (/WinAnsiEncoding). Fixed by a table of our own, never taken from the machine's locale.
// Bytes 0x00 to 0x7F are ASCII and 0xA0 to 0xFF Latin-1; 0x80 to 0x9F hold the euro sign (0x80),
// typographic quotes, dashes and a few letters. A character the code page cannot hold becomes
// one "?" (a pair of surrogates is one character).
QByteArray ACp1252(const QString &Texto);

} // namespace plat
