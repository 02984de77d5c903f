// The general data module's routines over INI files: values read from any file and section, and
// a value written into one.

#include "archivos_ini.h"

#include "common/archivo_perfil.h"
#include "common/valores_servicios.h"

#include <QDir>

namespace archivos_ini {

// The file a routine works on: the one named, or the configuration file for the empty name.
QString archivoINI(const QString &NombreArchivoINI)
{
    if (!NombreArchivoINI.isEmpty())
        return NombreArchivoINI;
    if (!Servicios().ArchivoINI.isEmpty())
        return Servicios().ArchivoINI;
    const QString trabajo = Servicios().DirectorioTrabajo.isEmpty() ? QDir::currentPath()
                                                                    : Servicios().DirectorioTrabajo;
    return QDir(trabajo).filePath(QStringLiteral("DAZEVE.INI"));
}

// The file's profile, or an empty one when it cannot be read.
ArchivoPerfil leerSinFallos(const QString &NombreArchivoINI)
{
    try {
        return ArchivoPerfil::Leer(archivoINI(NombreArchivoINI));
    } catch (const ErrorArchivoPerfil &) {
        return ArchivoPerfil();
    }
}

QString valorODefecto(const std::optional<QString> &Valor, const QString &ValorPorDefecto)
{
    return Valor && !Valor->isEmpty() ? *Valor : ValorPorDefecto;
}

} // namespace archivos_ini

QString DatosArchivosINI::LeerValorArchivoINI(const QString &NombreArchivoINI,
                                              const QString &NombreCampo,
                                              const QString &ValorPorDefecto)
{
    return archivos_ini::valorODefecto(
        archivos_ini::leerSinFallos(NombreArchivoINI).ValorEnCualquierSeccion(NombreCampo),
        ValorPorDefecto);
}

QString DatosArchivosINI::LeerValorArchivoINI(const QString &NombreArchivoINI,
                                              const QString &NombreSeccion,
                                              const QString &NombreCampo,
                                              const QString &ValorPorDefecto)
{
    return archivos_ini::valorODefecto(
        archivos_ini::leerSinFallos(NombreArchivoINI).Valor(NombreSeccion, NombreCampo),
        ValorPorDefecto);
}

void DatosArchivosINI::GrabarValorArchivoINI(const QString &NombreArchivoINI,
                                             const QString &NombreSeccion,
                                             const QString &NombreCampo, const QString &Valor)
{
    const QString archivo = archivos_ini::archivoINI(NombreArchivoINI);
    ArchivoPerfil perfil = ArchivoPerfil::Leer(archivo);
    if (!perfil.Existia()) {
        throw ErrorArchivoPerfil(
            QStringLiteral("No ha sido posible leer el archivo \"%1\": no existe.").arg(archivo));
    }
    perfil.FijarValor(NombreSeccion, NombreCampo, Valor);
    perfil.Grabar(archivo);
}
