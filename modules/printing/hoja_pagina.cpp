#include "hoja_pagina.h"

#include "almacen_paginas.h"

#include "base/exception_guard.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

THojaPagina::THojaPagina(const TAlmacenPaginas &Almacen, const QString &Nombre, QWidget *parent)
    : QWidget(parent)
    , m_almacen(Almacen)
{
    setObjectName(Nombre);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THojaPagina::Mostrar(int Pagina, const QSize &Tamano)
{
    m_pagina = Pagina;
    resize(Tamano);
    update();
}

void THojaPagina::paintEvent(QPaintEvent *Evento)
{
    const QRect parte = Evento->rect();
    QImage imagen(parte.size(), QImage::Format_RGB32);
    imagen.fill(Qt::white);
    if (m_pagina >= 1 && m_pagina <= m_almacen.Cantidad()) {
        QPainter lienzo(&imagen);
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

} // namespace zoom_paginas
