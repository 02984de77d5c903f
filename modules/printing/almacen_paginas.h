#pragma once

#include <QByteArray>
#include <QPicture>
#include <QSize>
#include <QString>
#include <QStringList>

#include <deque>

class QPainter;
class QRectF;

// The pages of a print run kept for the preview window: each page is the recording of what was
// drawn on it (a QPicture, a few kilobytes of drawing commands, never a screen bitmap), with its
// size in page-image pixels and the position key of the document it belongs to. Whoever prints
// into the store (the print engine, the listings) fills it; the preview window only reads it.
//
// Pages are numbered from 1. A page handed out by Anadir stays where it is while later pages are
// added, so a painter may keep recording on it until the next page starts. The store holds at
// most kMaxPaginas pages: the page after the last is refused, never written past the end.
//
// A page two pages behind the last one added is kept compressed (its recording's bytes through
// zlib: text recordings shrink several times), so that a long run fits in memory; it is unpacked
// when it is drawn, one page at a time (Dibujo's reference holds until another compressed page is
// asked for).
//
// The ruler background (Fondo) is an optional recording of the same size as the pages, combined
// into every page shown by a bitwise AND of the pixels: white leaves the page as it is, and the
// ruler's grey lines show on the white paper.
class TAlmacenPaginas
{
public:
    static constexpr int kMaxPaginas = 10000;

    // The message of a run that would go past the last page the store holds.
    static QString MensajeLimite();

    int Cantidad() const { return int(m_paginas.size()); }
    bool Vacio() const { return m_paginas.empty(); }
    bool Lleno() const { return Cantidad() >= kMaxPaginas; }

    // A new blank page of Tamano pixels for the document whose position key is Clave: the
    // recording to draw it on. plat::Error with MensajeLimite() when the store is full (nothing
    // is added).
    QPicture &Anadir(const QSize &Tamano, const QString &Clave);

    // Page n (1 to Cantidad()): its recording, its size, its document's position key.
    // plat::Error for a page the store does not hold.
    const QPicture &Dibujo(int Pagina) const;
    QSize Tamano(int Pagina) const;
    const QString &Clave(int Pagina) const;
    // The position keys of every page, in page order.
    QStringList Claves() const;

    // The ruler drawn over every page; an empty recording takes it away.
    void AsignarFondo(const QPicture &Fondo);
    bool TieneFondo() const { return !m_fondo.isNull(); }

    // Paints page n scaled into Destino of the painter: white paper, the page's recording, then
    // the ruler combined by AND when the painter draws on pixels. Text is drawn at the target's
    // scale, so it stays sharp at every zoom.
    void Pintar(QPainter &Lienzo, int Pagina, const QRectF &Destino) const;

    // Bytes the recordings take.
    qint64 Bytes() const;

    void Vaciar();

private:
    struct Pagina
    {
        QPicture Dibujo;       // while it may still be recorded on, and before it is packed
        QByteArray Comprimido; // the recording's bytes packed, once it is
        QSize Tamano;
        QString Clave;
    };
    const Pagina &pagina(int Numero) const;
    // The recording of a page, unpacked into the one-page cache when it is packed.
    const QPicture &dibujoDe(int Numero) const;
    void comprimir(Pagina &P);

    std::deque<Pagina> m_paginas;
    QPicture m_fondo;
    mutable int m_numeroCache = 0;
    mutable QPicture m_cache;
};
