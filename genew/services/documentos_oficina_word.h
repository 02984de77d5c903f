#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The fields of Word documents (.docx) filled from a values text, and their text.
//
// A values text holds lines "name=value" for the document's fields, and lines
// "Linea=name=value|name=value|..." for the rows of a lines table, one per row ("·" inside a
// line's value is a line break). A name stands in the document as any of:
//   - a merge field (MERGEFIELD name), simple or complex: the field becomes its value;
//   - a bookmark of that name: its content becomes the value;
//   - a written placeholder «name» or {{name}}, even when Word split it over several runs.
// A table row naming a field of the lines ("Linea.name", or a name that only the lines have) is
// repeated once per line, each copy filled with that line's values (and the document's for the
// other names); with no lines the row goes. Names are compared without regard to case; a name
// without a value is left as it stands. The body, the headers and the footers are filled.
namespace documentos_word {

using ValoresCampos = QList<QPair<QString, QString>>;
struct ValoresDocumento
{
    ValoresCampos Campos;
    QList<ValoresCampos> Lineas;
};
ValoresDocumento LeerValores(const QString &Valores);

// The package Docx with its fields filled; plat::Error with the reason when it is not a Word
// package.
QByteArray RellenarDocx(const QByteArray &Docx, const ValoresDocumento &Valores);
// The text of the package: a line per paragraph (CR LF), tabs and line breaks kept.
QString TextoDocx(const QByteArray &Docx);

// --- Placeholders written "$name$" (the print engine's Word documents) -------------------------
// The package Docx with every "$name$" written in its body, headers and footers (even when Word
// split it over runs) replaced by the value of that name (compared without regard to case);
// a name without a value is left as it stands. One pass: a value that holds "$other$" stays as
// written. A line feed in a value ends the paragraph and starts another with the same
// paragraph and run properties, as a paragraph break typed there would (a placeholder inside a
// hyperlink or a content control gets a line break instead). The other kinds of fields are not
// touched. plat::Error with the reason when it is not a Word package.
QByteArray RellenarDocxDolares(const QByteArray &Docx, const ValoresCampos &Valores);

} // namespace documentos_word
