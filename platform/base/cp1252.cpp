#include "cp1252.h"

namespace plat {

namespace {

// The characters of bytes 0x80 to 0x9F; the undefined bytes keep their own number.
constexpr char16_t kCp1252Altos[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of a character, or -1 when the code page lacks it.
int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kCp1252Altos[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString TextoDeAnsi(QByteArrayView Ansi)
{
    QString texto(Ansi.size(), Qt::Uninitialized);
    QChar *destino = texto.data();
    for (const char b : Ansi) {
        const auto byte = static_cast<unsigned char>(b);
        *destino++ =
            QChar(byte >= 0x80 && byte < 0xA0 ? kCp1252Altos[byte - 0x80] : char16_t(byte));
    }
    return texto;
}

QByteArray TextoAAnsi(const QString &Texto)
{
    QByteArray ansi(Texto.size(), Qt::Uninitialized);
    char *p = ansi.data();
    const QChar *c = Texto.constData();
    const QChar *fin = c + Texto.size();
    for (; c < fin; ++c) {
        if (c->isHighSurrogate() && c + 1 < fin && (c + 1)->isLowSurrogate()) {
            ++c; // one character outside the code page, one "?"
            *p++ = '?';
            continue;
        }
        const int byte = cp1252Byte(c->unicode());
        *p++ = byte < 0 ? '?' : static_cast<char>(byte);
    }
    ansi.truncate(p - ansi.constData());
    return ansi;
}

bool EsTextoAnsi(const QString &Texto)
{
    for (const QChar c : Texto) {
        if (cp1252Byte(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace plat
