#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the input as bytes or text, and the end of the run when a
// property fails (libFuzzer keeps the input that made it fail).
namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString textoUtf8(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void falla(const char *propiedad, const QString &detalle)
{
    // A NUL of the input would end the text printed.
    QString visible = detalle;
    visible.replace(QChar(0), QStringLiteral("\\0"));
    std::fprintf(stderr, "PROPIEDAD ROTA: %s\n%s\n", propiedad, qPrintable(visible));
    std::abort();
}

} // namespace fuzz
