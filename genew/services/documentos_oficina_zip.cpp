/*
 * Converts between the bytes of a zip package and a list of named entries, with zlib doing the
 * compression. Reading starts from the tail: the end record gives the central directory, each
 * directory record gives a local header, and the data found behind it is expanded and checked.
 * Writing fills two buffers side by side, one with headers and data and one with directory
 * records, and joins them at the end. A failed check throws, so a caller gets the complete list or
 * nothing.
 */
#include "documentos_oficina_zip.h"

#include "base/errors.h"

#include <zlib.h>

namespace paquete_zip {

namespace {

// An entry larger than this is refused: no document part comes near it, and a forged size
// must not make the program ask for gigabytes.
constexpr qint64 kTamanoMaximoEntrada = 256 * 1024 * 1024;

// Motivo is a clause that completes the sentence, passed without its full stop. It never returns,
// so callers carry on as if the check had passed.
[[noreturn]] void invalido(const QString &Motivo)
{
    throw plat::Error(QStringLiteral("El documento no es un paquete de Office válido: ") + Motivo +
                      u'.');
}

// Zip numbers are little-endian: the bytes 50 4B 03 04 read as 0x04034b50. The 64-bit position
// keeps sums of 32-bit offsets from wrapping before the bounds check.
quint32 leer32(const QByteArray &Datos, qint64 En)
{
    if (En < 0 || En + 4 > Datos.size())
        invalido(QStringLiteral("está truncado"));
    const auto *p = reinterpret_cast<const uchar *>(Datos.constData() + En);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 leer16(const QByteArray &Datos, qint64 En)
{
    if (En < 0 || En + 2 > Datos.size())
        invalido(QStringLiteral("está truncado"));
    const auto *p = reinterpret_cast<const uchar *>(Datos.constData() + En);
    return quint16(p[0] | p[1] << 8);
}

void poner16(QByteArray &Salida, quint32 Valor)
{
    Salida.append(char(Valor & 0xff));
    Salida.append(char((Valor >> 8) & 0xff));
}

void poner32(QByteArray &Salida, quint32 Valor)
{
    poner16(Salida, Valor & 0xffff);
    poner16(Salida, Valor >> 16);
}

// Tamano is the size the directory declares and the buffer has exactly that length: a stream that
// expands to more cannot reach its end, and one that expands to less fails the count.
QByteArray inflar(const QByteArray &Comprimido, qint64 Tamano)
{
    QByteArray salida(Tamano, Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate, without zlib's header and trailer, which is how zip
    // stores it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        invalido(QStringLiteral("no se puede descomprimir"));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Comprimido.constData()));
    z.avail_in = uInt(Comprimido.size());
    z.next_out = reinterpret_cast<Bytef *>(salida.data());
    z.avail_out = uInt(salida.size());
    const int r = inflate(&z, Z_FINISH);
    const qint64 escritos = qint64(z.total_out);
    // Released before the check, because invalido throws and the zlib state would leak.
    inflateEnd(&z);
    if (r != Z_STREAM_END || escritos != Tamano)
        invalido(QStringLiteral("una parte está dañada"));
    return salida;
}

QByteArray desinflar(const QByteArray &Datos)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw plat::Error(QStringLiteral("No se puede comprimir el documento."));
    // deflateBound is the worst case for this stream, so a single deflate call can finish; the
    // buffer is then cut to the bytes really written.
    QByteArray salida(qsizetype(deflateBound(&z, uLong(Datos.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Datos.constData()));
    z.avail_in = uInt(Datos.size());
    z.next_out = reinterpret_cast<Bytef *>(salida.data());
    z.avail_out = uInt(salida.size());
    const int r = deflate(&z, Z_FINISH);
    salida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw plat::Error(QStringLiteral("No se puede comprimir el documento."));
    return salida;
}

quint32 crc(const QByteArray &Datos)
{
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(Datos.constData()),
                         uInt(Datos.size())));
}

} // namespace

bool EsPaqueteZip(const QByteArray &Datos)
{
    return Datos.startsWith("PK\x03\x04");
}

QList<Entrada> LeerPaquete(const QByteArray &Datos)
{
    // The end of the central directory: its signature within the last 64 KiB and 22 bytes.
    qint64 fin = -1;
    // The end record is 22 bytes plus a comment of up to 65535, so the search runs backwards from
    // the last place it can start: 78 in a file of 100 bytes. With fewer than 22 bytes the loop
    // does not run and the package is refused.
    for (qint64 i = Datos.size() - 22; i >= 0 && i >= Datos.size() - 22 - 65535; --i) {
        if (leer32(Datos, i) == 0x06054b50) {
            fin = i;
            break;
        }
    }
    if (fin < 0)
        invalido(QStringLiteral("no es un paquete zip"));
    const int total = leer16(Datos, fin + 10);
    qint64 en = leer32(Datos, fin + 16);
    QList<Entrada> entradas;
    for (int n = 0; n < total; ++n) {
        if (leer32(Datos, en) != 0x02014b50)
            invalido(QStringLiteral("su directorio está dañado"));
        // Sizes come from the directory because a local header may hold zeros when they were
        // written after the data.
        const quint16 marcas = leer16(Datos, en + 8);
        const quint16 metodo = leer16(Datos, en + 10);
        const quint32 comprimido = leer32(Datos, en + 20);
        const quint32 tamano = leer32(Datos, en + 24);
        const quint16 largoNombre = leer16(Datos, en + 28);
        const quint16 largoExtra = leer16(Datos, en + 30);
        const quint16 largoComentario = leer16(Datos, en + 32);
        const qint64 local = leer32(Datos, en + 42);
        if (en + 46 + largoNombre > Datos.size())
            invalido(QStringLiteral("está truncado"));
        Entrada entrada;
        entrada.Nombre = QString::fromUtf8(Datos.mid(en + 46, largoNombre));
        if (marcas & 0x1)
            invalido(QStringLiteral("está cifrado"));
        // 0xffffffff marks a zip64 value kept elsewhere. This check must precede inflar, which
        // allocates tamano bytes.
        if (tamano == 0xffffffff || comprimido == 0xffffffff || tamano > kTamanoMaximoEntrada)
            invalido(QStringLiteral("una parte es demasiado grande"));
        if (leer32(Datos, local) != 0x04034b50)
            invalido(QStringLiteral("su directorio está dañado"));
        // The local header's own lengths are used, since its extra field can differ from the
        // directory's. With the header at 0, a name of 19 bytes and no extra field, the data
        // starts at 49.
        const qint64 inicio = local + 30 + leer16(Datos, local + 26) + leer16(Datos, local + 28);
        if (inicio + comprimido > Datos.size())
            invalido(QStringLiteral("está truncado"));
        const QByteArray bytes = Datos.mid(inicio, comprimido);
        if (metodo == 0)
            entrada.Datos = bytes;
        else if (metodo == 8)
            entrada.Datos = inflar(bytes, tamano);
        else
            invalido(QStringLiteral("usa una compresión desconocida"));
        // For a stored entry this is the only comparison with the declared size.
        if (entrada.Datos.size() != qsizetype(tamano) ||
            crc(entrada.Datos) != leer32(Datos, en + 16))
            invalido(QStringLiteral("una parte está dañada"));
        entradas.append(entrada);
        en += 46 + largoNombre + largoExtra + largoComentario;
    }
    return entradas;
}

QByteArray EscribirPaquete(const QList<Entrada> &Entradas)
{
    QByteArray salida;
    QByteArray directorio;
    // 1980-01-01 00:00, the earliest time a zip entry can hold: the package does not depend on
    // the moment it was written.
    constexpr quint32 kHora = 0;
    // Years since 1980, month and day are packed in one number; month and day count from 1, so the
    // value is 33, not 0.
    constexpr quint32 kFecha = (0 << 9) | (1 << 5) | 1;
    for (const Entrada &e : Entradas) {
        const QByteArray nombre = e.Nombre.toUtf8();
        const QByteArray comprimido = desinflar(e.Datos);
        const quint32 suma = crc(e.Datos);
        // Taken before the header is appended, since the directory record must point at its first
        // byte.
        const quint32 local = quint32(salida.size());
        poner32(salida, 0x04034b50);
        poner16(salida, 20);     // version needed
        poner16(salida, 0x0800); // names in UTF-8
        poner16(salida, 8);
        poner16(salida, kHora);
        poner16(salida, kFecha);
        poner32(salida, suma);
        poner32(salida, quint32(comprimido.size()));
        poner32(salida, quint32(e.Datos.size()));
        poner16(salida, quint32(nombre.size()));
        poner16(salida, 0);
        salida.append(nombre);
        salida.append(comprimido);

        // Repeats the local header's values; both copies must agree.
        poner32(directorio, 0x02014b50);
        poner16(directorio, 20); // made by
        poner16(directorio, 20);
        poner16(directorio, 0x0800);
        poner16(directorio, 8);
        poner16(directorio, kHora);
        poner16(directorio, kFecha);
        poner32(directorio, suma);
        poner32(directorio, quint32(comprimido.size()));
        poner32(directorio, quint32(e.Datos.size()));
        poner16(directorio, quint32(nombre.size()));
        poner16(directorio, 0); // extra
        poner16(directorio, 0); // comment
        poner16(directorio, 0); // disk
        poner16(directorio, 0); // internal attributes
        poner32(directorio, 0); // external attributes
        poner32(directorio, local);
        directorio.append(nombre);
    }
    // Must be read before the directory is appended, as the end record stores where it begins.
    const quint32 inicioDirectorio = quint32(salida.size());
    salida.append(directorio);
    poner32(salida, 0x06054b50);
    poner16(salida, 0);
    poner16(salida, 0);
    poner16(salida, quint32(Entradas.size()));
    poner16(salida, quint32(Entradas.size()));
    poner32(salida, quint32(directorio.size()));
    poner32(salida, inicioDirectorio);
    // With an empty comment the end record is the last 22 bytes, the first place LeerPaquete
    // looks.
    poner16(salida, 0);
    return salida;
}

} // namespace paquete_zip
