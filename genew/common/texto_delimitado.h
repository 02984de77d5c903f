#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Delimited text: the one writer and reader of separated values that the grid's CSV export and
// the records' text export and import share.
//
// Quoting: a value is enclosed in double quotes when it holds a double quote, the separator, a
// CR or a LF, its double quotes doubled; inside quotes every character stands for itself,
// line breaks included. A text that a spreadsheet would take for a formula (it begins with
// "=", "+", "-", "@", a tab, a CR or an apostrophe) is written after an apostrophe when the
// format guards formulas, and the reader removes that apostrophe again.
//
// The records' format adds two things: each record ends with the separator, and an unquoted
// value is trimmed of blanks and control characters on reading and has its line-break
// stand-in turned back into CR LF. So the writer encloses a value that begins or ends with a
// blank or a control character or holds the stand-in, and writes a value whose only line
// breaks are CR LF pairs unquoted, each pair as the stand-in (one record per line).
struct FormatoDelimitado
{
    QChar Separador = u';';
    // Texts that would start a formula get an apostrophe in front (the grid's CSV).
    bool ProtegerFormulas = false;
    // The records' rules: the stand-in for CR LF (null: none), trimmed unquoted values, and a
    // separator after the last value of each record.
    QChar SustitutoSaltoLinea;
    bool RecortarValores = false;
    bool SeparadorFinal = false;
};

// One value as it stands in a record. Texto false for numbers and dates, which are never
// guarded against formulas.
QString CampoDelimitado(const QString &Valor, const FormatoDelimitado &Formato, bool Texto = true);
// A record's line, without its line end: each value, then the separator between them (and after
// the last with SeparadorFinal).
QString LineaDelimitada(const QStringList &Valores, const FormatoDelimitado &Formato);

// What the reader makes of a text.
struct LecturaDelimitada
{
    QList<QStringList> Filas;
    // The line of the text (from 1) on which each row begins.
    QList<int> Lineas;
    // The first fault found: its line (0: none) and the reason, in Spanish. The reader goes on
    // past a fault the way a lenient reader would (a quote opened in the middle of a value
    // opens a quoted part; characters after a closing quote are kept).
    int LineaError = 0;
    QString Error;
};

// Reads the rows of a text written with these rules. A leading byte-order mark is skipped;
// lines end with CR LF, LF or CR; empty lines are skipped when the format has a final
// separator (the records' files), and give an empty row otherwise.
LecturaDelimitada LeerDelimitado(const QString &Contenido, const FormatoDelimitado &Formato);

// Files of delimited text. A text that the code page 1252 holds whole is written in it (the
// files the suite's other programs read); any other is written as UTF-8 after a byte-order
// mark, so that no character is lost.
QByteArray CodificarTextoDelimitado(const QString &Texto);
// The text of a file's bytes: UTF-8 after a byte-order mark, else code page 1252. False, with
// the line (from 1) of the first bad byte, when UTF-8 bytes are not valid or a NUL byte stands
// in the text.
bool DecodificarTextoDelimitado(const QByteArray &Bytes, QString &Texto, int &LineaError);
