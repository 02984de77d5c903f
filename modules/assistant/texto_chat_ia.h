#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <functional>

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

// A marker of the program in a page's text, its fields as the page has them (escaped):
//   [[SQLTOGGLE|id|statement]] and [[SQLTOGGLEBLOCK|id|statement]]   Sql: id, statement
//   [[MAPADDRESS|address]]                                          Direccion: address
//   [[MAP|latitude|longitude|label]]                                Mapa: the three
// The kind's word in any case; the id, the address and the coordinates not empty; the id and the
// coordinates without "|". A marker holds no "]" and no "[[" (of markers written one inside
// another, the innermost is the marker), and lies within one run of text: never across a tag,
// never inside one, so never in an attribute (an image's alt text, a link's title).
struct MarcadorChat
{
    enum class Tipo { Sql, Direccion, Mapa };
    Tipo Clase = Tipo::Sql;
    QStringView Texto; // from "[[" to "]]"
    std::array<QStringView, 3> Campos;
};

// What a marker becomes.
// - Text put where the marker stood (the marker itself, left as the text it is, or another
//   marker's text): EsBloque false, EnLinea the text.
// - Markup of the program: EnLinea may stand inside a paragraph (the SQL button), Bloque may not
//   (the SQL panel, a map), nor inside a link: the paragraph and what is open in it are closed
//   before the block and opened again after it when more of their content follows. An element
//   that would stay empty is left out, and a paragraph that held only the marker with it. A
//   marker that vanishes (a map out of range) has both parts empty: it takes its paragraph with
//   it when it was all the paragraph held.
// A marker nested deeper than a few elements inside a paragraph or a link stays text.
struct SustitucionMarcador
{
    QString EnLinea;
    QString Bloque;
    bool EsBloque = false;
};

using SustitutoMarcador = std::function<SustitucionMarcador(const MarcadorChat &)>;

// The HTML, as md4c and the program write it (every "<" opens a tag, every ">" ends one), with
// each marker of its text replaced by what Sustituto makes of it, in one pass, in time linear in
// the HTML's length and what is put in. Tags are copied as written; markers inside the program's
// question headings stay text.
QString SustituirMarcadores(const QString &Html, const SustitutoMarcador &Sustituto);

} // namespace texto_chat_ia
