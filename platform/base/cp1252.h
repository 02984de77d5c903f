#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace plat {

// "ANSI" texts: the single-byte Windows code page 1252 (Western European) in which the suite's
// text files, batch and exchange files are written and which the PDF fonts declare
// (/WinAnsiEncoding). The code page is fixed here by a table of our own, never taken from the
// machine's locale, so a text reads and writes the same on every station.
//
// Bytes 0x00 to 0x7F are ASCII and 0xA0 to 0xFF are Latin-1; 0x80 to 0x9F hold the euro sign,
// typographic quotes, dashes and a few letters. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control characters of the same number, so that any
// byte sequence survives a round trip.

// The text that Ansi stands for.
QString TextoDeAnsi(QByteArrayView Ansi);
// Texto in the code page. A character the code page lacks is written "?", one for each
// character (a pair of surrogates is one character).
QByteArray TextoAAnsi(const QString &Texto);
// Whether every character of Texto has its own byte in the code page.
bool EsTextoAnsi(const QString &Texto);

} // namespace plat
