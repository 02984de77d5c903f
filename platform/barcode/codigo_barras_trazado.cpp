#include "barcode/codigo_barras_trazado.h"

#include "barcode/codigo_barras_simbolos.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace plat::codigo_barras {

namespace {

// Measures without drawing.
class DestinoNulo : public DestinoCodigoBarras
{
public:
    void Rectangulo(const QRect &, const QColor &) override {}
    void Texto(const QPoint &, const QString &, const QFont &, const QColor &) override {}
    QRect Recorte() const override { return QRect(); }
};

// Wide and narrow element widths of Code 39 and Interleaved 2 of 5, in pixels.
struct Anchos
{
    int Ancho;
    int Estrecho;
};

// The pairs tried from the widest down; the first that fits with its quiet zones is used.
constexpr Anchos kPares[] = {{24, 9}, {20, 8}, {16, 6}, {13, 5}, {10, 4},
                             {8, 3},  {6, 2},  {5, 2},  {3, 1}};
constexpr Anchos kParMinimo = {2, 1};

int escalar(int valor, int resolucion, int pantalla)
{
    return int(qint64(valor) * resolucion / std::max(pantalla, 1));
}

QString textoModulos(const Codificacion &c, int proporcionAncho)
{
    QString s;
    for (const Elemento &e : c.Elementos)
        s += QString(e.Ancho ? proporcionAncho : e.Modulos, e.Barra ? u'1' : u'0');
    return s;
}

class Pasada
{
public:
    Pasada(const Ajustes &a, DestinoCodigoBarras &d, const Resoluciones &r, bool propio);
    Resultado Ejecutar();

private:
    Resultado invalido(const QString &motivo);
    Resultado valido(const QString &modulos);
    Resultado noCabe(int necesario);

    void rectangulo(int x, int y, int ancho, int alto, const QColor &color);
    // A bar or space at the current x, from the top offset down; x grows by its width.
    void elemento(int ancho, bool barra, int alto);
    Anchos anchosCode39(int longitud) const;
    Anchos anchosEntrelazado(int longitud) const;

    Resultado code39();
    Resultado entrelazado(bool itf14);
    Resultado postNet(int digitos);
    Resultado fim(char tipo);
    Resultado ean();
    Resultado code128(bool gs1);

    const Ajustes &m_a;
    DestinoCodigoBarras &m_d;
    const Resoluciones m_r;
    const bool m_propio;
    int m_izquierda = 0;
    int m_arriba = 0;
    int m_x = 0;
    int m_ancho = 0;
    int m_alto = 0;
    QSize m_tamano;
};

Pasada::Pasada(const Ajustes &a, DestinoCodigoBarras &d, const Resoluciones &r, bool propio)
    : m_a(a)
    , m_d(d)
    , m_r(r)
    , m_propio(propio)
{
    if (!propio) {
        m_izquierda = a.Limites.x();
        m_arriba = a.Limites.y();
        if (a.AutoPosition) {
            m_arriba = escalar(m_arriba, r.Y, r.Pantalla);
            m_izquierda = escalar(m_izquierda, r.X, r.Pantalla);
        }
    }
    m_ancho = a.Limites.width();
    m_alto = a.Limites.height();
    const bool anchoLibre = a.Tipo == TBarCodeType::Code39 ||
                            a.Tipo == TBarCodeType::Interleaved2Of5 ||
                            a.Tipo == TBarCodeType::ITF14;
    if (a.AutoSizing && anchoLibre) {
        m_ancho = escalar(m_ancho, r.X, r.Pantalla);
        m_alto = escalar(m_alto, r.Y, r.Pantalla);
    }
}

Resultado Pasada::Ejecutar()
{
    switch (m_a.Tipo) {
    case TBarCodeType::Code39:
        return code39();
    case TBarCodeType::Interleaved2Of5:
        return entrelazado(false);
    case TBarCodeType::ITF14:
        return entrelazado(true);
    case TBarCodeType::Code128:
        return code128(false);
    case TBarCodeType::EAN128:
        return code128(true);
    case TBarCodeType::PostnetZip:
        return postNet(5);
    case TBarCodeType::PostNetZipPlus4:
        return postNet(9);
    case TBarCodeType::Postnet11:
        return postNet(11);
    case TBarCodeType::PostNet:
        return postNet(m_a.Texto.size() < 6 ? 5 : 11);
    case TBarCodeType::EAN:
    case TBarCodeType::EAN8:
    case TBarCodeType::EAN13:
        return ean();
    case TBarCodeType::FIMA:
        return fim('A');
    case TBarCodeType::FIMB:
        return fim('B');
    case TBarCodeType::FIMC:
        return fim('C');
    }
    return invalido(QStringLiteral("Tipo de código de barras desconocido."));
}

Resultado Pasada::invalido(const QString &motivo)
{
    // On its own surface the control shows that it has nothing to draw: its outline in the bar
    // colour. On any other target nothing is drawn.
    if (m_propio) {
        const QRect r(0, 0, m_a.Limites.width(), m_a.Limites.height());
        if (r.width() > 0 && r.height() > 0) {
            m_d.Rectangulo(r, m_a.Color);
            m_d.Rectangulo(QRect(r.left(), r.top(), r.width(), 1), m_a.BarColor);
            m_d.Rectangulo(QRect(r.left(), r.bottom(), r.width(), 1), m_a.BarColor);
            m_d.Rectangulo(QRect(r.left(), r.top(), 1, r.height()), m_a.BarColor);
            m_d.Rectangulo(QRect(r.right(), r.top(), 1, r.height()), m_a.BarColor);
        }
    }
    Resultado r;
    r.Motivo = motivo;
    return r;
}

Resultado Pasada::valido(const QString &modulos)
{
    Resultado r;
    r.Valido = true;
    r.Modulos = modulos;
    if (m_propio)
        r.TamanoPropio = m_tamano;
    return r;
}

Resultado Pasada::noCabe(int necesario)
{
    return invalido(QStringLiteral("El código no cabe en el ancho disponible: hay %1 píxeles y "
                                   "necesita al menos %2.")
                        .arg(m_ancho)
                        .arg(necesario));
}

void Pasada::rectangulo(int x, int y, int ancho, int alto, const QColor &color)
{
    if (ancho > 0 && alto > 0)
        m_d.Rectangulo(QRect(x, y, ancho, alto), color);
}

void Pasada::elemento(int ancho, bool barra, int alto)
{
    rectangulo(m_izquierda + m_x, m_arriba, ancho, alto, barra ? m_a.BarColor : m_a.Color);
    m_x += ancho;
}

Anchos Pasada::anchosCode39(int longitud) const
{
    for (const Anchos &p : kPares) {
        const int zona = !m_a.ClearZone ? 0 : p.Ancho <= 3 ? 16 : 20;
        if (zona * p.Estrecho + (longitud + 2) * (3 * p.Ancho + 7 * p.Estrecho) > m_ancho)
            continue;
        if (p.Ancho != kPares[0].Ancho)
            return p;
        // More room than the widest pair needs: the widths grow in the pair's 8:3 proportion,
        // by the largest unit that still fits with the quiet zones. The unit is never below 3,
        // the widest pair itself, so growing never gives narrower (or zero) widths.
        const int zonaUnidades = m_a.ClearZone ? 20 * 3 : 0;
        const int unidad = std::max(3, m_ancho / (zonaUnidades + (longitud + 2) * 45));
        return {8 * unidad, 3 * unidad};
    }
    return kParMinimo;
}

// The length of an Interleaved 2 of 5 symbol from the start's first bar to the stop's last:
// start (4 narrow), the digits, stop (wide bar, narrow space, narrow bar). Counting start and
// stop as 8 narrow elements, as the fit was first reckoned, let a symbol whose wide element is
// more than twice the narrow one run past the control's width by the difference.
int largoEntrelazado(const Anchos &a, int longitud)
{
    return longitud * (2 * a.Ancho + 3 * a.Estrecho) + a.Ancho + 6 * a.Estrecho;
}

Anchos Pasada::anchosEntrelazado(int longitud) const
{
    for (const Anchos &p : kPares) {
        const int zona = !m_a.ClearZone ? 0 : p.Ancho > 3 ? 21 : p.Ancho == 3 ? 20 : 12;
        if (zona * p.Estrecho + largoEntrelazado(p, longitud) > m_ancho)
            continue;
        if (p.Ancho != kPares[0].Ancho)
            return p;
        // As for Code 39: growth in the 8:3 proportion, never below the widest pair.
        const int zonaUnidades = m_a.ClearZone ? 21 * 3 : 0;
        const int unidad = std::max(3, m_ancho / (zonaUnidades + 25 * longitud + 26));
        return {8 * unidad, 3 * unidad};
    }
    return kParMinimo;
}

Resultado Pasada::code39()
{
    const Codificacion c = Code39(m_a.Texto);
    if (!c.Valida())
        return invalido(c.Motivo);
    const int l = m_a.Texto.size();
    if (const int minimo = (l + 2) * 13 + 18; minimo > m_ancho)
        return noCabe(minimo);
    const Anchos a = anchosCode39(l);
    const int n = a.Estrecho;
    const int q = std::max(0, (m_ancho - (3 * a.Ancho + 7 * n) * (l + 2) + n) / (2 * n));
    for (int i = 0; i < q; ++i)
        elemento(n, false, m_alto);
    for (const Elemento &e : c.Elementos)
        elemento(e.Ancho ? a.Ancho : n, e.Barra, m_alto);
    // The gap after the stop character, then the trailing quiet zone.
    for (int i = 0; i < std::max(1, q); ++i)
        elemento(n, false, m_alto);
    return valido(textoModulos(c, qRound(double(a.Ancho) / n)));
}

Resultado Pasada::entrelazado(bool itf14)
{
    const Codificacion c = itf14 ? Itf14(m_a.Texto) : Entrelazado2de5(m_a.Texto);
    if (!c.Valida())
        return invalido(c.Motivo);
    const int l = c.Datos.size();
    if (const int minimo = 7 * l + 16; minimo > m_ancho)
        return noCabe(minimo);
    const Anchos a = anchosEntrelazado(l);
    const int n = a.Estrecho;
    const int largo = largoEntrelazado(a, l);
    const int q = std::max(0, (m_ancho - largo + n) / (2 * n));
    for (int i = 0; i < q; ++i)
        elemento(n, false, m_alto);
    for (const Elemento &e : c.Elementos)
        elemento(e.Ancho ? a.Ancho : n, e.Barra, m_alto);
    for (int i = 0; i < q - 1; ++i)
        elemento(n, false, m_alto);
    // Bearer bars along the top and the bottom of the bars, from the first to the last.
    const int x = m_izquierda + q * n;
    rectangulo(x, m_arriba, largo, 2 * n, m_a.BarColor);
    rectangulo(x, m_arriba + m_alto - 2 * n, largo, 2 * n, m_a.BarColor);
    return valido(textoModulos(c, qRound(double(a.Ancho) / n)));
}

Resultado Pasada::postNet(int digitos)
{
    const Codificacion c = PostNet(m_a.Texto, digitos);
    if (!c.Valida())
        return invalido(c.Motivo);
    const int paso = (m_r.X + 11) / 22;
    const int barra = paso / 2;
    const int espacio = paso - paso / 2;
    const int alta = (m_r.Y + 4) / 8;
    const int baja = (m_r.Y + 10) / 20;
    m_tamano = QSize((5 * c.Datos.size() + 2) * paso + 4, m_a.Limites.height());
    QString llenas, todas;
    for (const Elemento &e : c.Elementos) {
        if (!e.Barra) {
            elemento(espacio, false, alta);
        } else if (e.Largo) {
            elemento(barra, true, alta);
        } else {
            // A half-height bar stands on the baseline of the full ones.
            rectangulo(m_izquierda + m_x, m_arriba, barra, alta - baja, m_a.Color);
            rectangulo(m_izquierda + m_x, m_arriba + alta - baja, barra, baja, m_a.BarColor);
            m_x += barra;
        }
        llenas += e.Barra && e.Largo ? u'1' : u'0';
        todas += e.Barra ? u'1' : u'0';
    }
    // Two rows, as the symbol is read: the full-height bars, then every bar.
    return valido(llenas + u'\n' + todas);
}

Resultado Pasada::fim(char tipo)
{
    const Codificacion c = Fim(tipo);
    const int w = (m_r.X + 16) / 32;
    const int alto = (5 * m_r.Y + 4) / 8;
    if (!m_propio && m_a.AutoPosition) {
        // The marks have their place on the envelope: near the right edge, at the top.
        const QRect recorte = m_d.Recorte();
        m_izquierda = recorte.x() + recorte.width() - 2 * m_r.X - 18 * w - 2;
        m_arriba = 1;
    }
    m_tamano = QSize(m_r.X / 2 + w + 2, alto);
    for (const Elemento &e : c.Elementos)
        elemento(w, e.Barra, alto);
    return valido(textoModulos(c, 1));
}

Resultado Pasada::ean()
{
    const Codificacion c = Ean(m_a.Texto);
    if (!c.Valida())
        return invalido(c.Motivo);
    const bool ean13 = c.Datos.size() == 13;
    const int anchoModulos = ean13 ? 113 : 81;
    const double r = m_r.X;
    int m;
    int alturaBarras;
    if (m_a.AutoSizing) {
        m = ean13 ? Redondear(r * 1.23 * m_a.Magnification / 95)
                  : Redondear(r * 0.87 * m_a.Magnification / 67);
        const int minimo = ean13 ? int(r * 1.22 * 0.7 / 95) + 1 : int(r * 0.86 * 0.7 / 67) + 1;
        m = std::max({m, minimo, 1});
        m_tamano = QSize(anchoModulos * m, 66 * m);
        alturaBarras = 55 * m;
    } else {
        m = m_ancho / anchoModulos;
        if (m == 0)
            return noCabe(anchoModulos);
        alturaBarras = m_alto - 12 * m;
        if (alturaBarras <= 0)
            return invalido(QStringLiteral("El control es demasiado bajo para el EAN: hay %1 "
                                           "píxeles y necesita más de %2.")
                                .arg(m_alto)
                                .arg(12 * m));
    }
    // The background takes the symbol's width, 113 modules for EAN-13 and 81 for EAN-8 (an
    // EAN-13 drawn on 81 modules of background lost its right part to whatever lay below).
    const int anchoSimbolo = anchoModulos * m;

    // The face is named as the font is installed ("Arial", which fontconfig also maps to its
    // metric twin): a misspelt family fell back to whatever default face the system had.
    QFont fuente(QStringLiteral("Arial"));
    fuente.setBold(true);
    // The text cell is 14 modules high, internal leading included.
    fuente.setPixelSize(14 * m);
    if (const int alto = QFontMetrics(fuente).height(); alto > 14 * m)
        fuente.setPixelSize(std::max(1, 14 * m * 14 * m / alto));
    const QFontMetrics medidas(fuente);
    const auto escribir = [&](int x, int y, QChar digito) {
        // Written with an opaque background in the control's colour.
        m_d.Rectangulo(QRect(x, y, medidas.horizontalAdvance(digito), medidas.height()), m_a.Color);
        m_d.Texto(QPoint(x, y), QString(digito), fuente, m_a.BarColor);
    };

    if (!m_a.AutoSizing && m_propio)
        rectangulo(0, 0, m_a.Limites.width(), m_a.Limites.height(), m_a.Color);
    rectangulo(m_izquierda, m_arriba, anchoSimbolo, alturaBarras + 11 * m, m_a.Color);
    if (m_a.AutoSizing) {
        m_izquierda += 7 * m;
    } else if (ean13) {
        escribir(m_izquierda + 5 * m, m_arriba + alturaBarras, c.Datos.at(0));
        m_izquierda += 11 * m;
    } else {
        m_izquierda += 7 * m;
    }
    m_arriba += m;

    // The UPC-A layout (an EAN-13 whose first digit is 0): the digits sit lower, the first and
    // last outside the guards, the others pushed away from the centre.
    const bool upca = m_a.Texto.size() == 13 && m_a.Texto.startsWith(u'0');
    const int bajada = upca ? Redondear(0.7 * m_a.Magnification * m_a.DensidadY) : 0;
    const int fuera = Redondear(3.3 * m_a.Magnification * m_a.DensidadX);
    const int dentro = Redondear(0.8 * m_a.Magnification * m_a.DensidadX);
    const auto desplazamiento = [&](int caracter) {
        if (!upca)
            return 0;
        if (caracter == 2)
            return -fuera;
        if (caracter == 13)
            return fuera;
        return caracter <= 7 ? -dentro : dentro;
    };

    // Modules in order: 3 guard, 7 per digit, 5 guard in the centre, 7 per digit, 3 guard.
    const int digitosMitad = ean13 ? 6 : 4;
    const int primerCaracter = ean13 ? 2 : 1;
    // The digit (0-based, of the digits drawn in bars) whose seven modules start at module k,
    // or -1.
    const auto digitoQueEmpieza = [&](int k) {
        const int izquierda = k - 3;
        if (izquierda >= 0 && izquierda < 7 * digitosMitad)
            return izquierda % 7 == 0 ? izquierda / 7 : -1;
        const int derecha = k - 8 - 7 * digitosMitad;
        if (derecha >= 0 && derecha < 7 * digitosMitad)
            return derecha % 7 == 0 ? digitosMitad + derecha / 7 : -1;
        return -1;
    };
    int modulo = 0;
    for (const Elemento &e : c.Elementos) {
        if (const int digito = digitoQueEmpieza(modulo); digito >= 0) {
            const int caracter = primerCaracter + digito;
            escribir(m_izquierda + m_x + desplazamiento(caracter),
                     m_arriba + alturaBarras - m + bajada, c.Datos.at(caracter - 1));
        }
        elemento(m, e.Barra, e.Largo ? alturaBarras + 5 * m : alturaBarras);
        ++modulo;
    }
    return valido(textoModulos(c, 1));
}

Resultado Pasada::code128(bool gs1)
{
    const Codificacion c = Code128(m_a.Texto, gs1);
    if (!c.Valida())
        return invalido(c.Motivo);
    // Magnification is the module width in millimetres.
    const int w = std::max(1, Redondear(m_r.X * 0.03937 * m_a.Magnification));
    int alto = 32 * w;
    if (gs1)
        alto = std::max(alto, Redondear(m_r.X * 0.7874));
    const int quietos = m_a.ClearZone ? 10 : 0;
    const int valores = c.Valores.size() - 1; // before the check value
    const int ancho = w * (11 * (valores + 1) + 13 + 2 * quietos);
    m_tamano = QSize(ancho, alto);
    rectangulo(m_izquierda, m_arriba, ancho, alto, m_a.Color);
    elemento(quietos * w, false, alto);
    for (const Elemento &e : c.Elementos)
        elemento(e.Modulos * w, e.Barra, alto);
    elemento(quietos * w, false, alto);
    return valido(textoModulos(c, 1));
}

} // namespace

int Redondear(double Valor)
{
    return int(std::nearbyint(Valor));
}

Resultado Trazar(const Ajustes &Ajustes, DestinoCodigoBarras *Destino,
                 const Resoluciones &Resoluciones, bool PropioLienzo)
{
    DestinoNulo nulo;
    Pasada pasada(Ajustes, Destino ? *Destino : nulo, Resoluciones, PropioLienzo);
    return pasada.Ejecutar();
}

} // namespace plat::codigo_barras
