// The profile-file (INI) reader and writer. The input is a file's bytes, then, after a NUL, a
// section, a key and a value separated by NULs. Properties:
//   - a file that reads is written back byte for byte as it was;
//   - a value that FijarValor accepts reads back equal, from the profile and from its bytes
//     read again, and those bytes are written back as they are.
#include "fuzz_support.h"

#include "common/archivo_perfil.h"

#include <optional>

namespace {

ArchivoPerfil leer(const QByteArray &contenido)
{
    return ArchivoPerfil::DeContenido(contenido, QStringLiteral("FUZZ.INI"));
}

QString mostrar(const QByteArray &contenido)
{
    return QString::fromLatin1(contenido.toPercentEncoding(" =[];\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray entrada = fuzz::bytes(data, size);
    const QList<QByteArray> partes = entrada.split('\0');
    const QByteArray &contenido = partes.front();

    ArchivoPerfil perfil;
    try {
        perfil = leer(contenido);
    } catch (const ErrorArchivoPerfil &) {
        return 0;
    }
    if (perfil.Contenido() != contenido)
        fuzz::falla("el archivo no se escribe como se leyó", mostrar(contenido));
    if (partes.size() < 4)
        return 0;

    const QString seccion = QString::fromUtf8(partes.at(1));
    const QString clave = QString::fromUtf8(partes.at(2));
    const QString valor = QString::fromUtf8(partes.at(3));
    try {
        perfil.FijarValor(seccion, clave, valor);
    } catch (const ErrorArchivoPerfil &) {
        return 0;
    }
    const QString detalle = mostrar(contenido) + QStringLiteral("\n[") + seccion +
                            QStringLiteral("] ") + clave + QStringLiteral("=") + valor;
    if (perfil.Valor(seccion, clave) != std::optional<QString>(valor))
        fuzz::falla("el valor escrito no se lee igual", detalle);
    const QByteArray escrito = perfil.Contenido();
    ArchivoPerfil releido;
    try {
        releido = leer(escrito);
    } catch (const ErrorArchivoPerfil &) {
        fuzz::falla("el archivo escrito no se puede leer", detalle + u'\n' + mostrar(escrito));
    }
    if (releido.Valor(seccion, clave) != std::optional<QString>(valor))
        fuzz::falla("el valor escrito no se lee igual del archivo",
                    detalle + u'\n' + mostrar(escrito));
    if (releido.Contenido() != escrito)
        fuzz::falla("el archivo escrito no se escribe como se leyó", mostrar(escrito));
    return 0;
}
