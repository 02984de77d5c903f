/*
 * Keeps a report's pages as recorded drawings and paints them on request. Anadir hands out a
 * recording for the caller to draw on, and older pages are compressed as new ones arrive; dibujoDe
 * unpacks them again through a cache of one page. Page numbers start at 1, and Vaciar returns the
 * store to its empty state.
 */
#include "almacen_paginas.h"

#include "base/errors.h"

#include <QPaintEngine>
#include <QPainter>

QString TAlmacenPaginas::MensajeLimite()
{
    return QStringLiteral("El impreso tiene más de ") + QString::number(kMaxPaginas) +
           QStringLiteral(" páginas: se ha detenido en esa página.");
}

QPicture &TAlmacenPaginas::Anadir(const QSize &Tamano, const QString &Clave)
{
    if (Lleno())
        throw plat::Error(MensajeLimite());
    // Two pages back nobody records any more: that one is packed.
    if (m_paginas.size() >= 2)
        comprimir(m_paginas[m_paginas.size() - 2]);
    Pagina &nueva = m_paginas.emplace_back();
    nueva.Tamano = Tamano;
    nueva.Clave = Clave;
    // The recording's frame is the whole page, whatever is drawn on it.
    nueva.Dibujo.setBoundingRect(QRect(QPoint(0, 0), Tamano));
    return nueva.Dibujo;
}

const TAlmacenPaginas::Pagina &TAlmacenPaginas::pagina(int Numero) const
{
    if (Numero < 1 || Numero > Cantidad())
        throw plat::Error(QStringLiteral("La página ") + QString::number(Numero) +
                          QStringLiteral(" no existe: el informe tiene ") +
                          QString::number(Cantidad()) + QStringLiteral(" páginas."));
    return m_paginas[size_t(Numero - 1)];
}

void TAlmacenPaginas::comprimir(Pagina &P)
{
    // An empty recording has nothing to pack, and a packed page is left as it is, which also keeps
    // the cached copy valid.
    if (P.Dibujo.isNull() || !P.Comprimido.isEmpty())
        return;
    // Level 1 favours speed over size.
    P.Comprimido = qCompress(QByteArray(P.Dibujo.data(), P.Dibujo.size()), 1);
    P.Comprimido.squeeze(); // qCompress keeps the whole worst-case buffer it wrote into
    P.Dibujo = QPicture();
}

const QPicture &TAlmacenPaginas::dibujoDe(int Numero) const
{
    const Pagina &p = pagina(Numero);
    if (p.Comprimido.isEmpty())
        return p.Dibujo;
    // m_numeroCache is 0 when nothing is cached, which no page number equals. The returned
    // reference shows another page once a different packed page is asked for.
    if (m_numeroCache != Numero) {
        const QByteArray bytes = qUncompress(p.Comprimido);
        m_cache = QPicture();
        // setData copies the bytes, so the local array may go.
        m_cache.setData(bytes.constData(), uint(bytes.size()));
        m_numeroCache = Numero;
    }
    return m_cache;
}

const QPicture &TAlmacenPaginas::Dibujo(int Pagina) const
{
    return dibujoDe(Pagina);
}

QSize TAlmacenPaginas::Tamano(int Pagina) const
{
    return pagina(Pagina).Tamano;
}

const QString &TAlmacenPaginas::Clave(int Pagina) const
{
    return pagina(Pagina).Clave;
}

QStringList TAlmacenPaginas::Claves() const
{
    QStringList claves;
    claves.reserve(Cantidad());
    for (const Pagina &p : m_paginas)
        claves.append(p.Clave);
    return claves;
}

void TAlmacenPaginas::AsignarFondo(const QPicture &Fondo)
{
    m_fondo = Fondo;
}

void TAlmacenPaginas::Pintar(QPainter &Lienzo, int Numero, const QRectF &Destino) const
{
    const Pagina &p = pagina(Numero);
    const QPicture &dibujo = dibujoDe(Numero);
    Lienzo.save();
    Lienzo.fillRect(Destino, Qt::white);
    // Intersecting keeps the caller's own clip in force.
    Lienzo.setClipRect(Destino, Qt::IntersectClip);
    Lienzo.translate(Destino.topLeft());
    // One factor for both directions: text under an even scale is drawn from the glyph cache,
    // under an uneven one as outlines, many times slower.
    if (!p.Tamano.isEmpty()) {
        // Width alone sets the scale: a page 800 wide and 1000 high in a target 400 wide is drawn
        // at 0.5, 500 high, and anything below the target is clipped. The test above avoids
        // dividing by zero.
        const double escala = Destino.width() / p.Tamano.width();
        Lienzo.scale(escala, escala);
    }
    Lienzo.setRenderHint(QPainter::Antialiasing);
    Lienzo.setRenderHint(QPainter::TextAntialiasing);
    Lienzo.setRenderHint(QPainter::SmoothPixmapTransform);
    Lienzo.drawPicture(0, 0, dibujo);
    // The bitwise AND exists only on pixels; elsewhere (a printer) the page goes without ruler.
    const QPaintEngine *motor = Lienzo.paintEngine();
    if (!m_fondo.isNull() && motor && motor->type() == QPaintEngine::Raster) {
        // White is neutral under AND, so the background shows on blank paper while black ink stays
        // black.
        Lienzo.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        Lienzo.setRenderHint(QPainter::Antialiasing, false);
        Lienzo.drawPicture(0, 0, m_fondo);
    }
    Lienzo.restore();
}

qint64 TAlmacenPaginas::Bytes() const
{
    // Counts the form in which each page is held now; the unpacked copy in m_cache is left out.
    qint64 total = m_fondo.size();
    for (const Pagina &p : m_paginas)
        total += p.Comprimido.isEmpty() ? p.Dibujo.size() : p.Comprimido.size();
    return total;
}

void TAlmacenPaginas::Vaciar()
{
    m_paginas.clear();
    m_fondo = QPicture();
    // Without this reset, a new page with the same number could be shown with the old cached
    // drawing.
    m_numeroCache = 0;
    m_cache = QPicture();
}
