#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QScrollArea;
class QSpinBox;
class TAlmacenPaginas;

// The sheet of a page-store preview (the print preview and the report preview): one page of the
// store, drawn at the size it is given. Each paint draws the exposed part of the sheet from the
// page's recording into an image of that part, then copies it: only what is seen is drawn, at
// the zoom, and no bitmap of the whole page is kept.
class THojaPagina : public QWidget
{
public:
    // Almacen must outlive the sheet; Nombre is its objectName.
    THojaPagina(const TAlmacenPaginas &Almacen, const QString &Nombre, QWidget *parent);

    // Shows page Pagina (from 1) at Tamano pixels.
    void Mostrar(int Pagina, const QSize &Tamano);
    int Pagina() const { return m_pagina; }

protected:
    void paintEvent(QPaintEvent *Evento) override;

private:
    const TAlmacenPaginas &m_almacen;
    int m_pagina = 0;
};

// The zoom arithmetic both previews share, in percent (100: a page-image pixel on a screen pixel)
// and kept within kZoomMinimo and kZoomMaximo.
namespace zoom_paginas {

inline constexpr int kZoomMinimo = 10;
inline constexpr int kZoomMaximo = 300;

int DentroDeLimites(int Zoom);
// A page of Imagen pixels shown whole in a client area of Cliente pixels; 100 for an empty page.
int PaginaCompleta(const QSize &Imagen, const QSize &Cliente);
// The page's width filling the area, less the vertical scroll bar (AnchoBarra) when the page is
// then taller than the area; 100 for an empty page.
int AnchoPagina(const QSize &Imagen, const QSize &Cliente, int AnchoBarra);
// The first zoom for the general parameter FmtVisualizacionPrevia: "Normal" 100, "Pagina
// Completa" and "Ancho Ajustado" the given zooms, else the text read as a whole number, 100 when
// it is none.
int Inicial(const QString &Fmt, int ZoomPaginaCompleta, int ZoomAnchoPagina);
// The size a page of Imagen pixels is shown at under Zoom, rounded half to even.
QSize TamanoConZoom(const QSize &Imagen, int Zoom);
// The whole-page and page-width zooms of page Pagina of Almacen (the first for 0) in the client
// area of Area (its frame inside its own rectangle: right also while the window is hidden); 100
// for a page the store does not hold.
int PaginaCompleta(const TAlmacenPaginas &Almacen, int Pagina, const QScrollArea &Area);
int AnchoPagina(const TAlmacenPaginas &Almacen, int Pagina, const QScrollArea &Area);
// The mouse wheel over a preview (Delta > 0: up): with Ctrl alone it steps the zoom box by
// Paso within its limits, with no modifier it pages the page box up to UltimaPagina.
void Rueda(int Delta, Qt::KeyboardModifiers Shift, QSpinBox &CajaZoom, int Paso,
           QSpinBox &CajaPagina, int UltimaPagina);

} // namespace zoom_paginas
