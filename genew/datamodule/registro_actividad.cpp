// The per-user activity log: the last things the user did in the program (its start, forms
// created and closed, menu commands), one line each, for whoever looks into a problem later.

#include "registro_actividad.h"

#include "common/metodos_publicados.h"
#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"

#include "base/clock.h"
#include "base/component.h"
#include "base/regional.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QWidget>

namespace registro_actividad {

// The lines kept: the new one and the 100 before it.
constexpr int kLineasMaximas = 101;

// The host's name, "/" and its address: the first IPv4 address of an interface that is up and
// not the loopback, else the first address the name resolves to. When neither can be read, the
// lookup's error text.
QString equipoYDireccion()
{
    const QString nombre = QHostInfo::localHostName();
    if (nombre.isEmpty())
        return QStringLiteral("No se puede leer el nombre del equipo");
    for (const QNetworkInterface &interfaz : QNetworkInterface::allInterfaces()) {
        const auto estado = interfaz.flags();
        if (!estado.testFlag(QNetworkInterface::IsUp) ||
            estado.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entrada : interfaz.addressEntries()) {
            if (entrada.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return nombre + u'/' + entrada.ip().toString();
        }
    }
    const QHostInfo busqueda = QHostInfo::fromName(nombre);
    if (busqueda.error() != QHostInfo::NoError)
        return busqueda.errorString();
    if (busqueda.addresses().isEmpty())
        return QStringLiteral("No se puede leer la dirección IP de ") + nombre;
    return nombre + u'/' + busqueda.addresses().first().toString();
}

// The form's component name (its object name when it is not a framework component).
QString nombreFormulario(QObject *Form)
{
    if (auto *componente = dynamic_cast<plat::Component *>(Form))
        return componente->Name();
    return Form->objectName();
}

QString tituloFormulario(QObject *Form)
{
    if (auto *ventana = qobject_cast<QWidget *>(Form))
        return ventana->windowTitle();
    return GetValorPropiedad(Form, QStringLiteral("Caption")).toString();
}

// One part of a line: its line breaks as blanks, so that an entry stays one line.
QString parte(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texto.replace(u'\r', u' ').replace(u'\n', u' ');
    return texto + QStringLiteral(", ");
}

// The lines of the log; false when it exists and cannot be read.
bool leerLineas(const QString &Ruta, QStringList &Lineas)
{
    Lineas.clear();
    QFile archivo(Ruta);
    if (!archivo.exists())
        return true;
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    const QString texto = QString::fromUtf8(archivo.readAll());
    if (archivo.error() != QFileDevice::NoError)
        return false;
    for (QString linea : texto.split(u'\n')) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        Lineas.append(linea);
    }
    if (!Lineas.isEmpty() && Lineas.last().isEmpty())
        Lineas.removeLast(); // after the last line break
    return true;
}

void grabarLineas(const QString &Ruta, const QStringList &Lineas)
{
    QByteArray contenido;
    for (const QString &linea : Lineas)
        contenido += (linea + QStringLiteral("\r\n")).toUtf8();
    // The log tells what the user did and where: only the user may read it. It is replaced as
    // a whole, so a failure leaves the previous log, never half of one.
    QSaveFile archivo(Ruta);
    if (archivo.open(QIODevice::WriteOnly) &&
        archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        archivo.write(contenido) == contenido.size())
        archivo.commit();
}

} // namespace registro_actividad

QString DatosRegistroActividad::ArchivoActividadUsuario(const QString &UsuarioSistema)
{
    const QString carpeta = Servicios().DirectorioTrabajo;
    if (carpeta.isEmpty())
        return QString();
    // The name comes from the system's accounts, but a file name is made of it: a folder
    // separator, a control character or a leading dot ("..", a hidden file) becomes "_".
    QString nombre = UsuarioSistema;
    for (QChar &c : nombre) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control ||
            c.isNull())
            c = u'_';
    }
    for (int i = 0; i < nombre.size() && nombre.at(i) == u'.'; ++i)
        nombre[i] = u'_';
    if (nombre.isEmpty())
        nombre = QStringLiteral("Unknown");
    return QDir(carpeta).filePath(nombre + QStringLiteral(".log"));
}

void DatosRegistroActividad::RegistrarAccesoAPrograma(QObject *Form, const QString &Accion)
{
    using namespace registro_actividad;
    if (!Form || !Servicios().MonitorizarActividadUsuario)
        return;
    // The log never stops the program: whatever fails here ends the entry and nothing more.
    try {
        const QString ruta = ArchivoActividadUsuario(ObtenerUsuarioWindows());
        if (ruta.isEmpty())
            return;
        QStringList lineas;
        if (!leerLineas(ruta, lineas))
            return;
        QString accion = Accion;
        if (Accion.contains(QStringLiteral("Start"))) {
            accion = Accion.section(u',', 1, 1);
            lineas.clear();
        }
        const QString linea = parte(plat::regional::dateTimeToStr(plat::now())) + parte(accion) +
                              parte(nombreFormulario(Form)) + parte(tituloFormulario(Form)) +
                              parte(equipoYDireccion());
        while (lineas.size() >= kLineasMaximas)
            lineas.removeFirst();
        lineas.append(linea);
        grabarLineas(ruta, lineas);
    } catch (...) {
    }
}
