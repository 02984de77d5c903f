#pragma once

#include <QFlags>
#include <QString>
#include <QVariant>

// Conversions that the framework applies to texts and values: a fast replace for large texts,
// HTML to plain text, files to Base64, separated lists, integers from variants, identifiers, and
// sectioned texts (blocks headed by a name in square brackets, each running up to the next "[")
// in which the framework keeps settings.

enum class OpcionReemplazo {
    ReemplazarTodo = 0x1,    // every occurrence, not only the first
    IgnorarMayusculas = 0x2, // ASCII letters match in either case
};
Q_DECLARE_FLAGS(OpcionesReemplazo, OpcionReemplazo)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpcionesReemplazo)

// aSourceString with the first occurrence of aFindString, or every one with ReemplazarTodo,
// replaced by aReplaceString. Occurrences are found from left to right without overlapping, by
// a Boyer-Moore-Horspool search on UTF-16 code units, so texts of whole result sets are
// replaced in one pass. An empty find text leaves the source as it is. Opciones is not read.
QString StringReplaceBoyerMoore(const QString &aSourceString, const QString &aFindString,
                                const QString &aReplaceString, OpcionesReemplazo Flags,
                                const QString &Opciones = QString());

// The plain text of an HTML text: line breaks, horizontal rules and the ends of paragraphs,
// divisions, headings, table rows and list items become CR LF (a line break of the source right
// after them is part of that one break); scripts and styles go with their content; every other
// tag is removed; character references are decoded (the named ones of Latin-1 and of the common
// typographic signs, and the numeric ones); no-break spaces become blanks; runs of blanks and
// tabs become one blank, blank lines no more than one in a row; the ends are trimmed.
QString HtmlToText(const QString &Html);

// The bytes of a file in Base64, in lines of 76 characters separated by CR LF. plat::Error
// "No se encuentra el archivo: " and the name when it does not exist, or with the reason when
// it cannot be read.
QString ImagenAStringBase64(const QString &NombreArchivo);

// The element N places before the last of Lista cut at Separador ("|" when empty): 0 gives the
// last, and N past the first gives the first; a negative N gives the empty text. Empty pieces
// count, as in GetElementoLista.
QString GetElementoListaDesdeFinal(int N, const QString &Lista, const QString &Separador);
// Lista (cut at Separador, "|" when empty) keeping the first of the elements that are equal
// without regard to case. Each kept element is followed by the separator, the last element of
// the list only when the list ended with one; so a list whose last element is a repeat comes
// out ending with a separator.
QString QuitarDuplicadosLista(const QString &Lista, const QString &Separador);

// An integer from a variant, 0 on any failure: an integer as it is (0 when it does not fit in
// 32 bits); a list's first element, and a byte string, read as an integer text; a number
// rounded to the nearest integer, halves to the even one; a text read as an integer or as a
// number ("2,5" gives 2); null and empty give 0.
int VariantAEntero(const QVariant &Valor);

// A valid identifier made from Nombre: a leading digit and every character other than "_",
// ASCII letters and digits become "_", and it is cut to 25 characters. True when Nombre was
// valid already; an empty name gives the empty text and false.
bool NombreIdentificadorValido(const QString &Nombre, QString &NombreValido);

// Texto with the section Seccion (with or without its brackets) removed wherever it stands and
// appended again at the end, headed by its line "[Seccion]", with Cuerpo as its body. Three line
// breaks in a row are then reduced to two and the leading line breaks dropped; with an empty
// Seccion only that tidying is done.
QString SetSeccionTexto(const QString &Seccion, const QString &Texto, const QString &Cuerpo);
// The names of the sections of Texto, one per line ended by CR LF: every text from a "[" to the
// last "]" of the same line, without the brackets.
QString GetSeccionesTexto(const QString &Texto);
// The short name of a configuration setting: blanks removed, every word but the last reduced to
// its initial ("NivelCapturaIncidencias" gives "NCIncidencias").
QString GetAcronimoParametroCfg(const QString &Parametro);
