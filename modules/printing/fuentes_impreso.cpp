#include "fuentes_impreso.h"

#include <QFont>

QList<SustitucionFuente> SustitucionesFuentesImpreso()
{
    const QString Sans = QStringLiteral("Liberation Sans");
    return {
        // Liberation Sans, Mono and Serif have the character widths of these three faces.
        {QStringLiteral("Arial"), Sans},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        // Two old bitmap sans faces of small captions, with no outline twin: the sans serif
        // whose widths the formats' other texts already use.
        {QStringLiteral("MS Sans Serif"), Sans},
        {QStringLiteral("Small Fonts"), Sans},
        // Verdana has no face with its widths among Debian's fonts: DejaVu Sans, a wide sans
        // serif of the same build, is the nearest, but its widths differ, so a text in Verdana
        // may not fill exactly the width it was designed for.
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
    };
}

void InstalarFuentesImpreso()
{
    for (const SustitucionFuente &Sustitucion : SustitucionesFuentesImpreso()) {
        // insertSubstitution adds a face only once, so a second call leaves the lists as they
        // are.
        QFont::insertSubstitution(Sustitucion.Nombre, Sustitucion.Sustituta);
    }
}
