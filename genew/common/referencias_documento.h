#pragma once

#include <QString>

// References to other documents written in a text field in place of a plain value: a prefix of
// two letters and ":" naming the kind of document ("OF:" a work order, "PP:", "OE:" ...), the
// document's number, "/" and its line ("OF:1234/20" is operation 20 of order 1234). Two
// references may be joined by ",": the first is then the "PP:" one, the second the main one.
//
// The tests of a kind look for the prefix anywhere in the text (case counts); the parts drop the
// first three characters, since a reference begins with its prefix.

bool EsReferenciaOF(const QString &Texto);
bool EsReferenciaII(const QString &Texto);
bool EsReferenciaOT(const QString &Texto);
bool EsReferenciaUC(const QString &Texto);
bool EsReferenciaUE(const QString &Texto);
bool EsReferenciaUI(const QString &Texto);
bool EsReferenciaPP(const QString &Texto);
bool EsReferenciaRE(const QString &Texto);
bool EsReferenciaPC(const QString &Texto);
bool EsReferenciaAL(const QString &Texto);
bool EsReferenciaOE(const QString &Texto);
bool EsReferenciaRU(const QString &Texto);

// Texto is not empty and holds no prefix of a document other than "AL:".
bool EsReferenciaSinPrefijo(const QString &Texto);

// The part Parte of Referencia: "Doc" and "Lin" (any case) the document and line of any
// reference; "LPP" the line of the "PP:" one; "OF"/"SEC", "OE"/"LEX", "PP", "RE", "II", "OT",
// "PC", "AL" the number (or line) of a reference of that kind; "UC", "UE", "UI" everything after
// the first "/". The empty text when the reference is not of the kind the part asks for, or
// the part is unknown.
QString GetParteReferencia(const QString &Parte, const QString &Referencia);
