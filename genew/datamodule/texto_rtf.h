#pragma once

#include <QByteArray>
#include <QString>

namespace impresion_textos {

// The text of an RTF document: groups of destinations (font and colour tables, pictures,
// "\*" groups) left out, paragraph, line, row and page marks as line breaks ("\n"), tabs and
// table cells as tabs, escaped characters, "\'hh" bytes of code page 1252 and "\uN" characters
// (their fallback characters skipped as "\ucN" says) as their characters, every other control
// word dropped.
QString textoRTF(const QByteArray &Rtf);

} // namespace impresion_textos
