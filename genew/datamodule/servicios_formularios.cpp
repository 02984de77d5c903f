// What the general data module gives the form framework's standard handlers: the search table
// kept per control (BUSQUEDA.TXT), the deletion of a record's dependants and whether a form is
// open.

#include "servicios_formularios.h"

#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace servicios_formularios {

QString archivoBusquedas()
{
    const QString trabajo = Servicios().DirectorioTrabajo.isEmpty() ? QDir::currentPath()
                                                                    : Servicios().DirectorioTrabajo;
    return QDir(trabajo).filePath(QStringLiteral("BUSQUEDA.TXT"));
}

// The file's lines; none when it is missing or cannot be read. A file written by older
// installations in the Windows code page reads as UTF-8 where its texts are plain ASCII, which
// control and table names are.
QStringList leerBusquedas()
{
    QFile archivo(archivoBusquedas());
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    QStringList lineas = QString::fromUtf8(archivo.readAll()).split(QStringLiteral("\n"));
    for (QString &linea : lineas) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
    }
    while (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

} // namespace servicios_formularios

QString DatosServiciosFormularios::GetTablaBusqueda(const QString &NombreControl)
{
    return GetValorLista(NombreControl, servicios_formularios::leerBusquedas());
}

QString DatosServiciosFormularios::SetTablaBusqueda(const QString &NombreControl,
                                                    const QString &NombreTabla)
{
    QStringList lineas = servicios_formularios::leerBusquedas();
    SetValorLista(NombreControl, NombreTabla, lineas);
    QSaveFile archivo(servicios_formularios::archivoBusquedas());
    QString motivo;
    if (!archivo.open(QIODevice::WriteOnly)) {
        motivo = archivo.errorString();
    } else {
        QByteArray texto;
        for (const QString &linea : std::as_const(lineas))
            texto += linea.toUtf8() + "\r\n";
        if (archivo.write(texto) != texto.size() || !archivo.commit())
            motivo = archivo.errorString();
    }
    if (!motivo.isEmpty()) {
        MensajeAviso(QStringLiteral(
                         "No ha sido posible grabar los datos en la tabla de búsquedas. Motivo: ") +
                     motivo);
    }
    return QString();
}

bool DatosServiciosFormularios::FormActivado(const QString &NombreForm)
{
    ServiciosAplicacion *servicios = ServiciosInstalados();
    return servicios && servicios->GetFormByName(NombreForm) != nullptr;
}
