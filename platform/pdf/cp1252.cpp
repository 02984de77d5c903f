#include "cp1252.h"

namespace plat {

namespace cp1252_pdf {

// The characters of bytes 0x80 to 0x9F; the five bytes the code page leaves undefined keep
// the control character of their own number.
constexpr char16_t kAltos[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of a character, or '?' when the code page lacks it.
char byteDe(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kAltos[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace cp1252_pdf

QByteArray ACp1252(const QString &Texto)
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
        *p++ = cp1252_pdf::byteDe(c->unicode());
    }
    ansi.truncate(p - ansi.constData());
    return ansi;
}

} // namespace plat
