// The general data module's error log: one line per failed statement of the runners, written
// while the services unit names a log file.
#include "registro_log.h"

#include "textos_idioma.h"

#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "sql/secrets.h"

#include <QFile>

void DatosRegistroLog::RegistrarLog(const QString &Datos)
{
    if (Servicios().ArchivoLog.isEmpty())
        return;
    // One entry a line: every line break of the data becomes a blank. A statement or a
    // connection quoted in the data shows no password.
    QString datos = plat::sql::maskSecrets(Datos);
    datos.replace(CRLF, QStringLiteral(" "));
    datos.replace(u'\r', u' ').replace(u'\n', u' ');
    // One reading of the clock: a date and a time read apart could straddle midnight.
    const plat::DateTime ahora = plat::now();
    const QString linea =
        Servicios().UsuarioActual + u'|' +
        plat::regional::formatDateTime(QStringLiteral("yyyy/mm/dd"), ahora) + u'|' +
        plat::regional::formatDateTime(QStringLiteral("hh:nn:ss:zzz"), ahora) + u'|' + datos;
    // The file holds the lines of this run, as the run's list does: the first line of the run
    // replaces what an earlier run left, every later one is appended with one write, so that
    // the lines already there are never written again. The log quotes statements and users:
    // only the user may read it, whether this run created the file or found it.
    const bool primeraDeLaEjecucion = LineasLog().isEmpty();
    LineasLog().append(linea);

    const QFile::Permissions propietario = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions ajenos = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile archivo(Servicios().ArchivoLog);
    const auto fallo = [&archivo] {
        return plat::Error(QStringLiteral("No se puede escribir el archivo ") +
                           Servicios().ArchivoLog + QStringLiteral(": ") + archivo.errorString());
    };
    const QIODevice::OpenMode modo = primeraDeLaEjecucion ? QIODevice::Truncate : QIODevice::Append;
    if (!archivo.open(QIODevice::WriteOnly | modo | QIODevice::Unbuffered, propietario))
        throw fallo();
    if ((archivo.permissions() & ajenos) && !archivo.setPermissions(propietario))
        throw fallo();
    const QByteArray bytes = (linea + CRLF).toUtf8();
    if (archivo.write(bytes) != bytes.size())
        throw fallo();
}
