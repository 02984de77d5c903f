#pragma once

#include <QByteArray>
#include <QFile>

namespace bench {

// A memory figure of this process in MB, from /proc/self/status: Clave is "VmRSS:" (resident
// now) or "VmHWM:" (the resident peak, which writing "5" to /proc/self/clear_refs starts again).
// 0 when it cannot be read.
inline double MegabytesProceso(const char *Clave)
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith(Clave))
            return linea.mid(qstrlen(Clave)).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace bench
