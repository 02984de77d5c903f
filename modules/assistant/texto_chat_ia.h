#pragma once

#include <QString>

// The text routines of the chat: line breaks, the SQL the assistant writes, and HTML. They keep
// no state and may run on any thread.
namespace texto_chat_ia {

// CR LF, then every lone CR, made LF; then every LF made CR LF.
QString NormalizeLineBreaks(const QString &Texto);
// The statement without <ins> tags, each run of white space one blank, trimmed. Quoted text
// ('...', "..." and [...]) and comments keep their content as written; a "--" comment becomes a
// /* */ comment, since it would otherwise swallow the rest of the one-line statement.
QString CompactSQL(const QString &Sql);
// CompactSQL, then each clause and join on a line of its own and each condition after two
// blanks; the first word never moves, and quoted text and comments are never touched.
QString FormatSQL(const QString &Sql);
// "&", "<", ">", the double and the single quote as HTML entities.
QString HtmlEscape(const QString &Texto);
// The reverse of HtmlEscape, for text taken out of HTML that the Markdown converter escaped.
QString HtmlUnescape(const QString &Texto);
// A coordinate read with "." or "," as decimal separator, within the bounds (inclusive), as
// "0.######" with "."; false and an empty text otherwise.
bool NormalizeCoordinate(const QString &Texto, double Maximo, double Minimo, QString &Resultado);
// A number as "0.######" with ".": at most six decimals, no trailing zeros, never "-0".
QString FormatCoordinate(double Valor);

} // namespace texto_chat_ia
