#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What the engine's text, Word and PDF-merge outputs decide without a printer or a database:
// how a printer's text device lays out a text, which printer queue takes raw text, and which
// file a document item of a format names.

// One piece of text at its place on a page, in the target's pixels from the page's top-left
// corner (Y is the top of the line).
struct TrozoTextoASCII
{
    double X = 0;
    double Y = 0;
    QString Texto;
};

// Lays texts out as a printer's text device does, line by line from the page's top-left corner:
//   - a line feed starts a new line at the left edge; the line just ended is as high as the font
//     plus 2 pixels, or the font alone when nothing was written on it; a new page starts when
//     the new line would begin below the page's height less twice that line height;
//   - a form feed starts a new page; a carriage return moves nothing;
//   - a tab moves to the next multiple of eight average character widths (a new line when that
//     passes the page's width);
//   - a piece wider than the rest of the line is cut where it still fits and goes on on a new
//     line.
// Texts written one after the other go on where the last one stopped: a text that does not end
// with a form feed leaves the next one on the same page.
class DisposicionTextoASCII
{
public:
    // The page and the font in the target's pixels; Ancho measures a text.
    DisposicionTextoASCII(double AnchoPagina, double AltoPagina, double AltoFuente,
                          double AnchoMedio, std::function<double(const QString &)> Ancho);

    void Escribir(const QString &Texto);
    // The pages begun so far (a page is begun by the first text written on it).
    const std::vector<std::vector<TrozoTextoASCII>> &Paginas() const { return m_paginas; }

private:
    void NuevaLinea();
    void NuevaPagina();
    void Colocar(const QString &Trozo);

    double m_anchoPagina, m_altoPagina, m_altoFuente, m_anchoTab;
    std::function<double(const QString &)> m_ancho;
    double m_x = 0;
    double m_y = 0;
    bool m_lineaEscrita = false;
    bool m_paginaPendiente = true;
    std::vector<std::vector<TrozoTextoASCII>> m_paginas;
};

// Whether a printer queue, by the make and model the CUPS server reports for it
// (printer-make-and-model), is a raw queue: one without a driver, which passes a job's bytes to
// the printer unchanged. The server names every queue without a driver "Local Raw Printer"; a
// queue set up with the make "Raw" and the model "Raw Queue" says so too.
bool EsColaTextoCUPS(const QString &MarcaModelo);

// The file an item of the format's "DocumentosAdjuntos" names for a header row:
//   - "text" + "Camp=" + field + "." + extension: the file named by the text's own file name
//     (a folder written before it is not used), the row's value of the field, "." and the
//     extension, in the documents folder Carpeta. The value must be a plain name: one with "/",
//     "\", ".." or nothing at all names no document, and Motivo says why;
//   - any other item: the path as written ("\" a folder separator), relative to Carpeta.
// Valor answers the row's value of a field, or nothing when the header has no such field (then
// the item names no document and Motivo stays empty).
std::optional<QString>
DocumentoDeElemento(const QString &Elemento, const QString &Carpeta,
                    const std::function<std::optional<QString>(const QString &)> &Valor,
                    QString &Motivo);

namespace salidas_impreso {
// The start of every message about a PDF that could not be made.
extern const QString kErrorPDF;
} // namespace salidas_impreso
