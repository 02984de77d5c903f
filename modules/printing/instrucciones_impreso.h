#pragma once

#include "diseno_impreso.h"

#include <QChar>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The instruction text of a print format, read without drawing anything.
//
// A format's text is a list of lines grouped in six sections, each opened by a header line
// ("[SISTEMA]", "[CABECERA]", "[LINEAS]", "[PIESUMAYSIGUE]", "[PIE]", "[PIEPAGINA]"). A line is a
// key, "=", and values separated by ";". The system section sets the page layout; the engine runs
// the other five at fixed moments of a page. This unit splits the text into its sections, reads
// one line into its key and arguments, and applies the layout keys to a DisenoPagina; the engine
// form dispatches the drawing keys to its element handlers.
//
// Numbers follow the system's Spanish settings whatever the machine's locale: reals with the
// decimal comma and no thousands separators, and 0 for any text that is not a number, so that a
// malformed value never stops a format.

// Page size in millimetres (width, height) of a format's Formato: "A4", "A4-Apaisado", "A5"
// (149 mm wide), "A5-Apaisado", any other text with "Apaisado" (A4 landscape), or a custom
// "<width>x<height>" such as "100x50". Names compare exactly: "a4" is no known size. A text
// that gives no size of whole positive numbers is A4.
QSize TamanoPaginaFormato(const QString &Formato);

// A real of a format's argument with the decimal comma ("5,5"); 0 when it is not one ("5.5",
// "abc", empty).
double NumeroFormato(const QString &Texto);
// A format line rebuilt from its first sixteen ";"-separated parts, each followed by ";" (the
// engine's way of writing back a line whose values it moved).
QString ReconstruirLineaFormato(QStringList Partes);
// A whole number of a format's argument (32 bits); 0 when it is not one.
int EnteroFormato(const QString &Texto);

// The character that stands for a "|" written in the format's lines, since ";" becomes "|" when a
// line is read: the one with the highest code from 255 down that the text lacks.
QChar CaracterProtegido(const QString &Instrucciones);

// One instruction line as its handler receives it.
struct InstruccionLeida
{
    // The text before the first "=" (the whole line when it has none).
    QString Clave;
    // The text between the first and the second "=", with "|" as the separator of its values.
    QString Valores;
    // Valores split at "|"; empty when there are no values.
    QStringList Argumentos;
};

// Reads Linea: each "|" becomes DelimitadorStdAlt, each ";" becomes "|", then the key and the
// value list are cut at the first two "=". A value therefore holds no "=": what follows a second
// "=" is dropped ("Text=10;20;0;A=B;I" gives the values "10|20|0|A").
InstruccionLeida LeerInstruccion(const QString &Linea, QChar DelimitadorStdAlt);
// The argument at Indice, counted from 0; empty when the line has fewer.
QString Argumento(const InstruccionLeida &Instruccion, int Indice);

// The accumulators a format can total in its footers.
inline constexpr int MaximoAcumuladores = 100;

// The sections of a format's text, as the driver runs them.
struct FormatoSeparado
{
    QChar DelimitadorStdAlt;
    // Each section's lines in text order, its header lines included (they do nothing when run).
    QStringList InstrucSis;
    QStringList InstrucCab;
    QStringList InstrucLin;
    QStringList InstrucPieSumaYSigue;
    QStringList InstrucPie;
    QStringList InstrucPiePag;
    // The field each accumulator totals, in order: accumulator 1 first.
    QStringList NombresAcumuladores;
    // Some section other than the system one has lines: the format draws something.
    bool TieneInstrucciones = false;
    // InicioLineas and FinLineas as the system section writes them, read when a body text was
    // placed; the engine stores both in its layout at once (0 for a key the section lacks).
    std::optional<std::pair<int, int>> InicioFinLineas;
    // The system section's Directiva ("TicketBAI" turns on the fiscal page rules).
    QString Directiva;
};

// Splits Instrucciones (lines at CR LF, CR or LF) into its sections. Lines before the first header
// are dropped; a section that appears again adds its lines to the earlier ones; a header is the
// exact text before a line's first "=", so "[CABECERA] " is no header. Lines of the three footers
// that begin with "Suma" name the accumulators by their fourth ";"-part. When TextoCuerpoImpreso
// is neither empty nor "Ninguna", the header section gains the lines that print it in large
// silver letters across the page (PaginaWidth mm), halfway down the line area, before a line
// "//Formato del Cuerpo" when there is one. More than MaximoAcumuladores "Suma" lines throw
// plat::Error.
FormatoSeparado SepararInstrucciones(const QString &Instrucciones,
                                     const QString &TextoCuerpoImpreso, int PaginaWidth);

// Before a format's system section runs: margins 0, compressions 1, label grid 1 x 1 without
// pitch or first position, AlturaLinea 0, no alternative driver, linked tables, analysis groups
// or Directiva. The page size and InicioLineas, FinLineas and FinLineasContinuo are kept: a
// format that does not set them goes on with the previous format's line area.
void ReiniciarDiseno(DisenoPagina &Diseno);

// "GrupoAnalisis" and two characters that read as a whole number other than 0.
bool EsGrupoAnalisis(const QString &Clave);

// Applies a layout key (Margenes, FormatoEtiqueta, Compresion, AlturaLinea, InicioLineas,
// FinLineas, FinLineasContinuo, DriverAlternativo, Conexion, an analysis group; Directiva is read
// from the system section, not here) to Diseno. Answers whether the key was one of them; any
// other key leaves Diseno as it was. FormatoEtiqueta only stores its first-position text in
// PrimeraEtiqueta: asking the user for it is the engine's; a grid of no columns or rows reads as
// one, since it would leave no slot to print in.
bool AplicarOpcionDiseno(const InstruccionLeida &Instruccion, DisenoPagina &Diseno);

// The value of Clave in the system section read as "key=value": the text after the first "=" of
// the first line whose text before it is Clave; empty when there is none.
QString ValorOpcionSistema(const QStringList &InstrucSis, const QString &Clave);

// The values derived from the layout once the system section has run: the line slots of a normal
// and of a continued page (9999 for endless paper, 0 without AlturaLinea) and the labels a sheet
// holds.
void CalcularDerivados(DisenoPagina &Diseno);
// The same, and the run's label slot past the sheet's last one, so that the first document
// starts a new sheet.
void CalcularDerivados(DisenoPagina &Diseno, EstadoPosicion &Estado);
