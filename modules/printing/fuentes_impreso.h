#pragma once

#include <QList>
#include <QString>

// The fonts the print formats name, and the faces they are drawn with. Formats written for
// another platform name Arial, Courier New, Times New Roman, Verdana, MS Sans Serif and Small
// Fonts; none of them ships with Linux. Each name gets the face with the same character widths
// where one exists, so that a text fills the same width on the printer, the preview and in a PDF
// and the formats' columns stay where they were designed.

struct SustitucionFuente
{
    // The name a format writes.
    QString Nombre;
    // The face drawn in its place.
    QString Sustituta;
};

// The names the formats use and the face each resolves to.
QList<SustitucionFuente> SustitucionesFuentesImpreso();

// Makes every name of SustitucionesFuentesImpreso resolve to its face, for every QFont of the
// process, on machines that lack the named face; calling it again changes nothing.
void InstalarFuentesImpreso();
