#pragma once

class QPrinter;

// The current printer's resolution and unprintable margins, for laying out rich-text pages. The
// current printer is the system's default one at high resolution; without any printer installed
// it is the PDF writer Qt falls back to (no unprintable margin). The overloads on a given
// printer serve callers that already hold one.

// Horizontal and vertical resolution in dots per inch.
int PixelsPorPulgadaImpresoraX();
int PixelsPorPulgadaImpresoraY();
int PixelsPorPulgadaImpresoraX(const QPrinter &Impresora);
int PixelsPorPulgadaImpresoraY(const QPrinter &Impresora);

// The physical left and top offsets of the printable area (the margins the device cannot print
// on), in printer dots.
int MargenFisicoImpresoraX();
int MargenFisicoImpresoraY();
int MargenFisicoImpresoraX(const QPrinter &Impresora);
int MargenFisicoImpresoraY(const QPrinter &Impresora);
