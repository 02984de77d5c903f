#include "barcode/lectores_codigos.h"

#include "base/cp1252.h"
#include "base/errors.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTemporaryDir>

#include <cmath>

namespace plat::lectores {

namespace {

// A whole page of many symbols at 300 dpi takes the slower readers some seconds.
constexpr int kEsperaMs = 180000;

QString programa(Lector Quien)
{
    switch (Quien) {
    case Lector::Zbar:
        return QStringLiteral("zbarimg");
    case Lector::ZXing:
        return QStringLiteral("ZXingReader");
    case Lector::Dmtx:
        return QStringLiteral("dmtxread");
    }
    return {};
}

struct Resultado
{
    int codigo = -1;
    QByteArray salida;
    QByteArray errores;
};

Resultado ejecutar(const QString &Programa, const QStringList &Argumentos)
{
    QProcess proceso;
    proceso.start(Programa, Argumentos);
    if (!proceso.waitForStarted(30000))
        throw Error(
            QStringLiteral("No se puede ejecutar %1: %2").arg(Programa, proceso.errorString()));
    if (!proceso.waitForFinished(kEsperaMs)) {
        proceso.kill();
        proceso.waitForFinished(5000);
        throw Error(QStringLiteral("%1 no terminó a tiempo").arg(Programa));
    }
    Resultado r;
    r.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    r.salida = proceso.readAllStandardOutput();
    r.errores = proceso.readAllStandardError();
    return r;
}

[[noreturn]] void fallo(const QString &Programa, const Resultado &R)
{
    throw Error(QStringLiteral("%1 terminó con el código %2: %3")
                    .arg(Programa)
                    .arg(R.codigo)
                    .arg(QString::fromLocal8Bit(R.errores.left(2000)).trimmed()));
}

QString textoDeBytes(const QByteArray &Bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(Bytes);
    if (!utf8.hasError())
        return texto;
    return TextoDeAnsi(Bytes);
}

// zbarimg --raw: each symbol's bytes and a line break. A symbol's own line breaks would split
// it: the texts read here hold none.
QStringList leerSalidaZbar(QByteArray Salida)
{
    QStringList textos;
    if (Salida.endsWith('\n'))
        Salida.chop(1);
    if (!Salida.isEmpty())
        for (const QByteArray &linea : Salida.split('\n'))
            textos.append(textoDeBytes(linea));
    return textos;
}

struct LecturaZXing
{
    QStringList textos;
    QList<QPolygonF> posiciones;
};

// ZXingReader's report: a block per symbol whose "Bytes:" line gives the content in hex, so a
// text holding line breaks or quotes reads back exactly, and whose "Position:" line gives the
// symbol's four corners.
LecturaZXing leerInformeZXing(const QByteArray &Informe)
{
    LecturaZXing lectura;
    static const QRegularExpression esquina(QStringLiteral(R"((-?\d+)x(-?\d+))"));
    for (const QByteArray &linea : Informe.split('\n')) {
        if (linea.startsWith("Bytes:")) {
            const QByteArray hex = linea.mid(6).simplified().replace(' ', QByteArray());
            lectura.textos.append(textoDeBytes(QByteArray::fromHex(hex)));
        } else if (linea.startsWith("Position:")) {
            QPolygonF esquinas;
            for (auto it = esquina.globalMatch(QString::fromLatin1(linea)); it.hasNext();) {
                const auto m = it.next();
                esquinas << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
            }
            lectura.posiciones.append(esquinas);
        }
    }
    return lectura;
}

// The symbol's corners pushed a fifth of its size away from its centre, over the quiet zone.
QPolygonF agrandado(const QPolygonF &Esquinas)
{
    if (Esquinas.isEmpty())
        return Esquinas;
    QPointF centro;
    for (const QPointF &p : Esquinas)
        centro += p;
    centro /= double(Esquinas.size());
    QPolygonF mayor;
    for (const QPointF &p : Esquinas)
        mayor << centro + (p - centro) * 1.4;
    return mayor;
}

// Runs ZXingReader on Imagen until a pass finds nothing new: each pass paints the symbols found
// over in white, in Imagen and, shifted by Desplazamiento, in Pagina.
QStringList pasadasZXing(const QString &Programa, QImage Imagen, const QString &Ruta,
                         QImage &Pagina, const QPointF &Desplazamiento)
{
    constexpr int kPasadasMaximas = 500;
    QStringList textos;
    for (int pasada = 0; pasada < kPasadasMaximas; ++pasada) {
        if (!Imagen.save(Ruta, "PNG"))
            throw Error(QStringLiteral("No se puede escribir la imagen temporal %1").arg(Ruta));
        const Resultado r = ejecutar(Programa, {Ruta});
        if (r.codigo != 0)
            fallo(Programa, r);
        const LecturaZXing lectura = leerInformeZXing(r.salida);
        textos += lectura.textos;
        if (lectura.textos.isEmpty() || lectura.posiciones.size() != lectura.textos.size())
            break;
        QPainter pintor(&Imagen);
        QPainter pintorPagina(&Pagina);
        for (QPainter *p : {&pintor, &pintorPagina}) {
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::white);
        }
        for (const QPolygonF &posicion : lectura.posiciones) {
            pintor.drawPolygon(agrandado(posicion));
            pintorPagina.drawPolygon(agrandado(posicion).translated(Desplazamiento));
        }
    }
    return textos;
}

// ZXingReader finds at most one DataMatrix per image, and only one that lies across the middle
// of it. So after the passes over the whole image, bands of it are read in turn, each a few
// symbol heights high and the next one a little lower, with what was found painted over.
QStringList leerConZXing(const QString &Programa, const QImage &Imagen, const QString &Ruta)
{
    constexpr int kAltoBanda = 600;
    constexpr int kPasoBanda = 100;
    QImage pagina = Imagen.convertToFormat(QImage::Format_RGB32);
    QImage copia = pagina;
    QStringList textos = pasadasZXing(Programa, copia, Ruta, pagina, QPointF());
    if (pagina.height() <= kAltoBanda)
        return textos;
    for (int arriba = -kAltoBanda / 2; arriba < pagina.height() - kAltoBanda / 2;
         arriba += kPasoBanda) {
        // White where the band reaches beyond the image.
        QImage banda(pagina.width(), kAltoBanda, QImage::Format_RGB32);
        banda.fill(Qt::white);
        const int desde = std::max(arriba, 0);
        const int hasta = std::min(arriba + kAltoBanda, pagina.height());
        QPainter(&banda).drawImage(QPoint(0, desde - arriba), pagina,
                                   QRect(0, desde, pagina.width(), hasta - desde));
        textos += pasadasZXing(Programa, banda, Ruta, pagina, QPointF(0, arriba));
    }
    return textos;
}

} // namespace

bool Disponible(Lector Quien)
{
    return !QStandardPaths::findExecutable(programa(Quien)).isEmpty();
}

QStringList Leer(const QImage &Imagen, Lector Quien)
{
    const QString nombre = programa(Quien);
    if (!Disponible(Quien))
        throw Error(QStringLiteral("El lector %1 no está instalado").arg(nombre));
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw Error(QStringLiteral("No se puede crear una carpeta temporal"));
    const QString ruta = carpeta.filePath(QStringLiteral("imagen.png"));
    // Opaque and in grey levels: every reader takes an 8-bit grey PNG.
    QImage gris = Imagen.convertToFormat(QImage::Format_ARGB32);
    {
        QImage fondo(gris.size(), QImage::Format_RGB32);
        fondo.fill(Qt::white);
        QPainter(&fondo).drawImage(0, 0, gris);
        gris = fondo.convertToFormat(QImage::Format_Grayscale8);
    }
    if (!gris.save(ruta, "PNG"))
        throw Error(QStringLiteral("No se puede escribir la imagen temporal %1").arg(ruta));

    switch (Quien) {
    case Lector::Zbar: {
        const Resultado r = ejecutar(nombre, {QStringLiteral("-q"), QStringLiteral("--raw"),
                                              QStringLiteral("--nodbus"), ruta});
        // 4: no symbol found.
        if (r.codigo == 4)
            return {};
        if (r.codigo != 0)
            fallo(nombre, r);
        return leerSalidaZbar(r.salida);
    }
    case Lector::ZXing:
        return leerConZXing(nombre, gris, ruta);
    case Lector::Dmtx: {
        // -n: one line per symbol. A symbol's own line breaks would split it: the tests'
        // DataMatrix texts hold none.
        const Resultado r = ejecutar(nombre, {QStringLiteral("-n"), ruta});
        // dmtxread ends with 1 when it finds nothing.
        if (r.codigo != 0 && r.salida.isEmpty() && r.codigo != 1)
            fallo(nombre, r);
        QStringList textos;
        QByteArray salida = r.salida;
        if (salida.endsWith('\n'))
            salida.chop(1);
        if (!salida.isEmpty())
            for (const QByteArray &linea : salida.split('\n'))
                textos.append(textoDeBytes(linea));
        return textos;
    }
    }
    return {};
}

QImage RasterizarPDF(const QString &Pdf, int Pagina, int Dpi)
{
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw Error(QStringLiteral("No se puede crear una carpeta temporal"));
    const QString raiz = carpeta.filePath(QStringLiteral("pagina"));
    const QString numero = QString::number(Pagina);
    const Resultado r = ejecutar(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                  QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"),
                                  numero, QStringLiteral("-l"), numero, Pdf, raiz});
    if (r.codigo != 0)
        fallo(QStringLiteral("pdftoppm"), r);
    QImage imagen(raiz + QStringLiteral(".png"));
    if (imagen.isNull())
        throw Error(QStringLiteral("pdftoppm no dio la página %1 de %2").arg(numero, Pdf));
    return imagen;
}

QImage Recortar(const QImage &Pagina, const QRectF &Caja, int Dpi, double Margen)
{
    const double pixelesPorMm = Dpi / 25.4;
    const QRect caja = QRectF(Caja.topLeft() * pixelesPorMm, Caja.size() * pixelesPorMm).toRect();
    const int margen = int(std::lround(Margen * pixelesPorMm));
    QImage recorte(caja.size() + QSize(2 * margen, 2 * margen), QImage::Format_RGB32);
    recorte.fill(Qt::white);
    QPainter pintor(&recorte);
    const QRect dentro = caja.intersected(Pagina.rect());
    pintor.drawImage(QPoint(margen, margen) + (dentro.topLeft() - caja.topLeft()), Pagina, dentro);
    pintor.end();
    return recorte;
}

} // namespace plat::lectores
