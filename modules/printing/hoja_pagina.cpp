/*
 * Draws one stored page as a widget and works out the zoom it is shown at. Mostrar keeps the page
 * number, sizes the widget and asks for a repaint; paintEvent then has the store paint that page
 * scaled to the whole widget. The zoom functions hold no state: the overloads that take a store
 * look up the page size and the area, then pass them to the plain-size ones. Rueda acts only
 * through the values of the two spin boxes.
 */
#include "hoja_pagina.h"

#include "almacen_paginas.h"

#include "base/exception_guard.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

THojaPagina::THojaPagina(const TAlmacenPaginas &Almacen, const QString &Nombre, QWidget *parent)
    : QWidget(parent)
    , m_almacen(Almacen)
{
    setObjectName(Nombre);
    // Qt does not clear the background under this attribute, so paintEvent has to cover every
    // exposed pixel itself; its white fill does that even when there is no page to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THojaPagina::Mostrar(int Pagina, const QSize &Tamano)
{
    m_pagina = Pagina;
    resize(Tamano);
    // The resize alone brings no paint when the size is unchanged, as when only the page number
    // differs.
    update();
}

void THojaPagina::paintEvent(QPaintEvent *Evento)
{
    const QRect parte = Evento->rect();
    QImage imagen(parte.size(), QImage::Format_RGB32);
    imagen.fill(Qt::white);
    if (m_pagina >= 1 && m_pagina <= m_almacen.Cantidad()) {
        QPainter lienzo(&imagen);
        // With an exposed part starting at (0, 400), sheet row 400 lands on image row 0. Pintar
        // still gets the full sheet rectangle, so the scale does not depend on what is exposed.
        lienzo.translate(-parte.topLeft());
        plat::guarded([&] { m_almacen.Pintar(lienzo, m_pagina, QRectF(rect())); }, this);
    }
    QPainter(this).drawImage(parte.topLeft(), imagen);
}

namespace zoom_paginas {

int DentroDeLimites(int Zoom)
{
    return std::clamp(Zoom, kZoomMinimo, kZoomMaximo);
}

int PaginaCompleta(const QSize &Imagen, const QSize &Cliente)
{
    if (Imagen.isEmpty())
        return 100;
    return DentroDeLimites(
        std::min(Cliente.width() * 100 / Imagen.width(), Cliente.height() * 100 / Imagen.height()));
}

int AnchoPagina(const QSize &Imagen, const QSize &Cliente, int AnchoBarra)
{
    if (Imagen.isEmpty())
        return 100;
    // An 800x1100 page in a 1000x700 area gives 125 - 1 = 124 and a height of 1364, so with a
    // 20-pixel bar the zoom becomes 122 - 1 = 121.
    int zoom = Cliente.width() * 100 / Imagen.width() - 1;
    // A page taller than the area brings the vertical scroll bar, which takes its width.
    if (Imagen.height() * zoom / 100 > Cliente.height())
        zoom = (Cliente.width() - AnchoBarra) * 100 / Imagen.width() - 1;
    return DentroDeLimites(zoom);
}

int Inicial(const QString &Fmt, int ZoomPaginaCompleta, int ZoomAnchoPagina)
{
    if (Fmt == QLatin1String("Normal"))
        return 100;
    if (Fmt == QLatin1String("Pagina Completa"))
        return ZoomPaginaCompleta;
    if (Fmt == QLatin1String("Ancho Ajustado"))
        return ZoomAnchoPagina;
    bool numero = false;
    const int zoom = Fmt.trimmed().toInt(&numero);
    return numero ? DentroDeLimites(zoom) : 100;
}

QSize TamanoConZoom(const QSize &Imagen, int Zoom)
{
    const double escala = Zoom / 100.0;
    return QSize(int(std::nearbyint(escala * Imagen.width())),
                 int(std::nearbyint(escala * Imagen.height())));
}

int PaginaCompleta(const TAlmacenPaginas &Almacen, int Pagina, const QScrollArea &Area)
{
    const int pagina = std::max(1, Pagina);
    if (pagina > Almacen.Cantidad())
        return 100;
    return PaginaCompleta(Almacen.Tamano(pagina), Area.contentsRect().size());
}

int AnchoPagina(const TAlmacenPaginas &Almacen, int Pagina, const QScrollArea &Area)
{
    const int pagina = std::max(1, Pagina);
    if (pagina > Almacen.Cantidad())
        return 100;
    return AnchoPagina(Almacen.Tamano(pagina), Area.contentsRect().size(),
                       Area.verticalScrollBar()->sizeHint().width());
}

void Rueda(int Delta, Qt::KeyboardModifiers Shift, QSpinBox &CajaZoom, int Paso,
           QSpinBox &CajaPagina, int UltimaPagina)
{
    if (Delta == 0)
        return;
    const bool arriba = Delta > 0;
    // The keypad flag is dropped so that it cannot defeat the exact comparisons below; another
    // combination, such as Ctrl with Shift, leaves both boxes alone.
    const Qt::KeyboardModifiers teclas = Shift & ~Qt::KeypadModifier;
    if (teclas == Qt::ControlModifier) {
        const int zoom = CajaZoom.value();
        if (arriba && zoom < kZoomMaximo)
            CajaZoom.setValue(zoom + Paso);
        else if (!arriba && zoom > kZoomMinimo)
            CajaZoom.setValue(zoom - Paso);
    } else if (teclas == Qt::NoModifier) {
        const int pagina = CajaPagina.value();
        if (arriba && pagina < UltimaPagina)
            CajaPagina.setValue(pagina + 1);
        else if (!arriba && pagina > 1)
            CajaPagina.setValue(pagina - 1);
    }
}

} // namespace zoom_paginas
