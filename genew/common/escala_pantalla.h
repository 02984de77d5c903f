#pragma once

#include <QString>

// The screen scale of the themed mode. Forms are laid out at 96 DPI; at start-up the target DPI
// (Servicios().DPIEscala) is worked out from the user's magnification and window-size settings
// and the screen, relative to the forms' DPI (Servicios().DPIBaseEscala). Every pixel value the
// framework places goes through ScaleValue. Outside the themed mode ("Vavo" missing from
// ModosAplicacion) nothing is scaled.

inline constexpr int kDPIReferencia = 96;

// Value * Numerador / Denominador rounded to the nearest integer, halves away from zero; Value
// unchanged for a zero Denominador.
int MulDiv(int Value, int Numerador, int Denominador);

// The themed mode is on: ModosAplicacion holds the word "Vavo".
bool ModoTematicoActivo();

// A pixel value at the screen scale. Mode holding "AppliedDPI" brings a value measured at the
// screen's DPI (DPIAplicado) back to 96 when the two differ; otherwise, in the themed mode,
// Value * DPIEscala / DPIBaseEscala, and Value itself outside it.
int ScaleValue(int Value, const QString &Mode = QString());
// The reverse of ScaleValue without Mode.
int UnscaleValue(int Value);

// Sets DPIEscala from the magnification ("Auto", or an item carrying its DPI between "(" and
// "dpi)") and the window size ("FullScreen", or a label, a blank and WIDTHxHEIGHT), then
// DPIBaseEscala to DPIAplicado; nothing changes outside the themed mode. AnchoPantalla is the
// screen's width in pixels (read for "Auto" with "FullScreen" only).
void CalcularEscalaPantalla(const QString &Magnificacion, const QString &Dimensiones,
                            int AnchoPantalla);
// The same on the primary screen (1280 pixels wide when there is none).
void CalcularEscalaPantalla(const QString &Magnificacion, const QString &Dimensiones);
