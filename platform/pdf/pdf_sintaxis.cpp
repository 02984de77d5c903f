#include "pdf_sintaxis.h"

#include "base/cp1252.h"

#include <array>
#include <charconv>
#include <cmath>

namespace plat::pdf {

namespace sintaxis {

// The escaped form of each byte inside a literal string, built once.
struct TablaEscapes
{
    std::array<std::array<char, 4>, 256> texto{};
    std::array<unsigned char, 256> longitud{};

    TablaEscapes()
    {
        for (int b = 0; b < 256; ++b) {
            auto &t = texto[size_t(b)];
            if (b == '(' || b == ')' || b == '\\') {
                t = {'\\', char(b), 0, 0};
                longitud[size_t(b)] = 2;
            } else if (b < 32 || b > 126) {
                t = {'\\', char('0' + (b >> 6)), char('0' + ((b >> 3) & 7)), char('0' + (b & 7))};
                longitud[size_t(b)] = 4;
            } else {
                t = {char(b), 0, 0, 0};
                longitud[size_t(b)] = 1;
            }
        }
    }
};

const TablaEscapes &escapes()
{
    static const TablaEscapes tabla;
    return tabla;
}

// The 256 fractions component / 255 with three decimals, built once.
struct TablaFracciones
{
    std::array<QByteArray, 256> texto;

    TablaFracciones()
    {
        for (int c = 0; c < 256; ++c)
            texto[size_t(c)] = Numero(c / 255.0);
    }
};

const TablaFracciones &fracciones()
{
    static const TablaFracciones tabla;
    return tabla;
}

} // namespace sintaxis

void AnadirNumero(QByteArray &Destino, double Valor)
{
    char buffer[64];
    // A reader's real number reaches the range of single precision (about 3.4e38): a larger
    // value is no position or size a page can have, and the file would not parse.
    constexpr double kRealMaximo = 3.4e38;
    if (!std::isfinite(Valor) || std::fabs(Valor) > kRealMaximo) {
        Destino += "0.000";
        return;
    }
    const auto resultado =
        std::to_chars(buffer, buffer + sizeof buffer, Valor, std::chars_format::fixed, 3);
    if (resultado.ec != std::errc()) { // beyond any page size: no PDF reader takes it anyway
        Destino += "0.000";
        return;
    }
    const char *inicio = buffer;
    if (resultado.ptr - buffer == 6 && qstrncmp(buffer, "-0.000", 6) == 0)
        ++inicio;
    Destino.append(inicio, resultado.ptr - inicio);
}

QByteArray Numero(double Valor)
{
    QByteArray texto;
    AnadirNumero(texto, Valor);
    return texto;
}

void AnadirColor(QByteArray &Destino, const QColor &Color)
{
    const QColor rgb = Color.toRgb();
    const auto &tabla = sintaxis::fracciones().texto;
    Destino += tabla[size_t(rgb.red())];
    Destino += ' ';
    Destino += tabla[size_t(rgb.green())];
    Destino += ' ';
    Destino += tabla[size_t(rgb.blue())];
}

void AnadirCadena(QByteArray &Destino, const QString &Texto)
{
    const QByteArray ansi = TextoAAnsi(Texto);
    const auto &tabla = sintaxis::escapes();
    // At most four bytes a character and the two brackets, written in place.
    const qsizetype inicio = Destino.size();
    Destino.resize(inicio + ansi.size() * 4 + 2);
    char *p = Destino.data() + inicio;
    *p++ = '(';
    for (const char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        const char *escape = tabla.texto[b].data();
        const int longitud = tabla.longitud[b];
        for (int i = 0; i < longitud; ++i)
            *p++ = escape[i];
    }
    *p++ = ')';
    Destino.resize(p - Destino.constData());
}

} // namespace plat::pdf
