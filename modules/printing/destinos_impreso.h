#pragma once

#include <QString>

// The names a print's target is given by: a printer's name, "Ninguna", "Predeterminada", or
// "PDF:" followed by the file to write.
namespace destinos_impreso {

inline const QString kPrefijoPDF = QStringLiteral("PDF:");
inline const QString kNinguna = QStringLiteral("Ninguna");
inline const QString kPredeterminada = QStringLiteral("Predeterminada");

// A printer named by a format or a caller: not empty, "Ninguna" nor "Predeterminada".
inline bool EsNombreImpresora(const QString &Nombre)
{
    return !Nombre.isEmpty() && Nombre != kNinguna && Nombre != kPredeterminada;
}

} // namespace destinos_impreso
