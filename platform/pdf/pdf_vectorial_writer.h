#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QImage;
class QRawFont;
class QSaveFile;
class QTemporaryFile;

namespace plat {

namespace pdf {
class CaraIncrustada;
}

enum class PenStyle { Solid, Dotted, Clear };
enum class BrushStyle { Solid, Clear };

// Turns drawing operations in millimetres, measured from the top-left corner of the page, into
// a PDF 1.4 file: lines and rectangles stay vectors, pictures become uncompressed RGB images and
// texts stay text. Nothing is compressed.
//
// Fonts: a font name is resolved by Qt to the face the screen uses for it (fontconfig and the
// program's substitutions). A text whose characters all fit code page 1252 is written in one of
// eight standard Type 1 fonts (WinAnsiEncoding) when that face has their metrics (Liberation
// Sans or Arial: Helvetica; Liberation Mono or Courier New: Courier). Any other text, or any text
// in a face without a standard twin, is written in that face embedded as a subset (see
// pdf_fuentes.h), so its widths are the face's own; a character the face lacks is taken from
// DejaVu Sans, then from WenQuanYi Micro Hei (Chinese, Japanese and Korean), glyph by glyph.
// Resolving a name needs a QGuiApplication.
//
// Objects: 1 is the catalog, 2 the page tree, 3 to 10 the fonts F1 to F8 (Helvetica, -Bold,
// -Oblique, -BoldOblique, Courier, -Bold, -Oblique, -BoldOblique), 11 the font dictionary every
// page names (F1 to F8 and the embedded fonts E1, E2...). From 12 on, page by page: the page's
// images in the order drawn, its content stream, then the page object. The embedded fonts'
// objects follow the last page, five each.
//
// Memory: pages are not held. An image's object is final when it is drawn and a page's content
// and page objects when the next page begins, so they go to a private spool file (owner-only,
// in the temporary folder) as they become final; only the current page's content and, per
// object, its offset in the spool stay in memory. SaveToFile writes the header and objects 1 to
// 11 (the page tree needs only the page object numbers), copies the spool, adds the current
// page's content and page objects from memory and the embedded fonts, and ends with the
// cross-reference table, whose offsets into the spool are shifted by the length of what stands
// before it. The current page stays open after a save, so drawing may go on and the document may
// be saved again; the pages last until Clear.
//
// Every drawing call does nothing while no page has been begun.
class TPdfVectorialWriter
{
public:
    TPdfVectorialWriter();
    ~TPdfVectorialWriter();
    TPdfVectorialWriter(const TPdfVectorialWriter &) = delete;
    TPdfVectorialWriter &operator=(const TPdfVectorialWriter &) = delete;

    // Forgets every page, the glyphs used and the spool; the font settings stay.
    void Clear();
    // Ends the current page and begins a new one of this size, which becomes current.
    // plat::Error when the spool cannot be created or written.
    void BeginPage(double PageWidthMM, double PageHeightMM);
    // A non-empty Name replaces the font name and a Size above 0 the size in points; the colour
    // and the style always replace theirs.
    void SetFont(const QString &Name, double Size, const QColor &Color, bool Bold, bool Italic);
    // The text with the current font; YMM is the top of the text. An empty text draws nothing.
    void DrawText(double XMM, double YMM, const QString &Text);
    // A straight line; WidthPx of 0 or less counts as 1 pixel and DPI of 0 or less as 150.
    void DrawLine(double X1MM, double Y1MM, double X2MM, double Y2MM, int WidthPx, int DPI,
                  const QColor &Color, PenStyle Style);
    // A rectangle; the corner sizes are accepted and ignored. Nothing with a clear pen and no
    // fill.
    void DrawRect(double X1MM, double Y1MM, double X2MM, double Y2MM, double RXMM, double RYMM,
                  int WidthPx, int DPI, const QColor &PenColor, PenStyle PenStyle,
                  const QColor &BrushColor, BrushStyle BrushStyle);
    // The picture painted on white and stretched into the rectangle; an empty picture draws
    // nothing. plat::Error when the spool cannot be written.
    void DrawGraphic(double X1MM, double Y1MM, double X2MM, double Y2MM, const QImage &Graphic);
    // Writes the whole document, replacing the file only once it is complete. plat::Error
    // naming the file when it cannot be created or written; an existing file is then left as
    // it was and no partial file remains. The pages stay for another save.
    void SaveToFile(const QString &FileName);
    // The pages begun since the writer was created or cleared.
    int PageCount() const;

private:
    struct PaginaActual;
    struct Seleccion;

    int siguienteObjeto() const { return 12 + int(m_desplazamientos.size()); }
    void terminarPagina();
    void escribirSpool(const QByteArray &Objetos);
    void copiarSpool(QSaveFile &Destino, const QString &FileName);
    void componerPrefijoTexto();
    // The face's index in m_caras, read on its first use; -1 when it cannot be embedded.
    int cara(const QRawFont &Fuente);
    void prepararCaras(Seleccion &S);
    quint32 buscarGlifo(Seleccion &S, char32_t Caracter);
    void textoIncrustado(const QString &Text);

    // Font settings.
    QString m_fuente = QStringLiteral("Helvetica");
    double m_tamano = 10;
    QColor m_color = Qt::black;
    bool m_negrita = false;
    bool m_cursiva = false;
    // "BT /F1 10.000 Tf 0.000 0.000 0.000 rg " for the settings, when they have a standard font
    QByteArray m_prefijoTexto;
    QByteArray m_prefijoIncrustado;   // "BT 0.000 0.000 0.000 rg " for texts in embedded faces
    QByteArray m_tamanoTexto;         // " 10.000 Tf "
    Seleccion *m_seleccion = nullptr; // of the settings

    // Fonts: a setting's resolution by name and style, and the faces embedded.
    std::vector<std::unique_ptr<Seleccion>> m_selecciones;
    QHash<QString, Seleccion *> m_seleccionPorClave;
    std::vector<std::unique_ptr<pdf::CaraIncrustada>> m_caras;
    QHash<QString, int> m_caraPorNombre; // "family|style" -> index in m_caras, or -1

    // Pages: the spool holds every object from 11 up to the current page's last image.
    std::unique_ptr<QTemporaryFile> m_spool;
    qint64 m_tamanoSpool = 0;
    QVector<qint64> m_desplazamientos; // of objects 11 on, in the spool
    QVector<int> m_objetosPagina;      // the page object of each finished page
    std::unique_ptr<PaginaActual> m_actual;
};

} // namespace plat
