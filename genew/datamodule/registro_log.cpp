// The general data module's error log: one line per failed statement of the runners, written
// while the services unit names a log file.
#include "modulo_datos.h"
#include "textos_idioma.h"

#include "common/rutinas_texto.h"
#include "services/valores_servicios.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"

#include <QFile>
#include <QSaveFile>

void TModuloDatos::RegistrarLog(const QString &Datos)
{
    if (ArchivoLog.isEmpty())
        return;
    // One entry a line: every line break of the data becomes a blank.
    QString datos = Datos;
    datos.replace(CRLF, QStringLiteral(" "));
    datos.replace(u'\r', u' ').replace(u'\n', u' ');
    const plat::DateTime fecha = plat::now();
    const plat::DateTime hora = plat::now();
    QStringList &lineas = LineasLog();
    lineas.append(CodigoUsuarioActual + u'|' +
                  plat::regional::formatDateTime(QStringLiteral("yyyy/mm/dd"), fecha) + u'|' +
                  plat::regional::formatDateTime(QStringLiteral("hh:nn:ss:zzz"), hora) + u'|' +
                  datos);

    // The file holds the lines since the program started, in UTF-8, replaced whole.
    QSaveFile archivo(ArchivoLog);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(TextoDeLineas(lineas).toUtf8()) < 0 ||
        !archivo.commit()) {
        throw plat::Error(QStringLiteral("No se puede escribir el archivo ") + ArchivoLog +
                          QStringLiteral(": ") + archivo.errorString());
    }
}
