/*
 * Reads and writes whole files as ANSI text, leaving the character conversion to TextoDeAnsi and
 * TextoAAnsi and turning a file failure into a plat::Error with the file name and Qt's reason.
 */
#include "cp1252.h"

#include "base/errors.h"

#include <QFile>
#include <QSaveFile>

QString LeerArchivoAnsi(const QString &NombreArchivo)
{
    QFile archivo(NombreArchivo);
    if (!archivo.open(QIODevice::ReadOnly)) {
        throw plat::Error(QStringLiteral("No se puede leer el archivo %1: %2")
                              .arg(NombreArchivo, archivo.errorString()));
    }
    // The file was opened without the Text flag, so CR LF pairs arrive unchanged.
    return TextoDeAnsi(archivo.readAll());
}

void EscribirArchivoAnsi(const QString &NombreArchivo, const QString &Texto)
{
    // Written aside and renamed into place, so a failure never leaves half a file.
    QSaveFile archivo(NombreArchivo);
    const QByteArray ansi = TextoAAnsi(Texto);
    // The steps run in this order and stop at the first failure. A short write counts as one, and
    // until commit succeeds the previous file keeps its content.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(ansi) != ansi.size() ||
        !archivo.commit()) {
        throw plat::Error(QStringLiteral("No se puede escribir el archivo %1: %2")
                              .arg(NombreArchivo, archivo.errorString()));
    }
}
