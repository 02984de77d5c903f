#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text channel of a print format in text mode: plain text sent to the printer as raw bytes,
// so that the printer's own control sequences work. The engine sends each block returned here as
// one raw block within the current print job, unchanged and in order.

// The text with accented vowels and ñ turned into their plain letters, every other character
// below code 127 kept, and every remaining character (code 127 and above) turned into a blank.
QString QuitarAcentos(const QString &Texto);

// The bytes the printer receives for a text: QuitarAcentos, then one byte per character.
QByteArray BytesTextoImpresora(const QString &Texto);

// The blocks that place a text line on print line LineaDestino when the printer stands on print
// line PosYModoTexto: first the move (reverse feeds, each ESC 'j' '$', one sixth of an inch, when
// the target is above the current line or on it, an empty block when on it; line feeds when it is
// below; a move is cut to the 65535 bytes one block holds), then the line's bytes, then a
// carriage return. PosYModoTexto becomes LineaDestino.
QList<QByteArray> ColocarLineaModoTexto(int LineaDestino, int &PosYModoTexto,
                                        const QString &TextoLinea);
