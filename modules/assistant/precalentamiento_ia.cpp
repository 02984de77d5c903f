/*
 * Turns the assistant's file names into absolute paths and prepares the job that sends those files
 * to the AI service. The installed routine works in two stages: the call gathers settings and
 * paths, and the function it returns does the service work from its own copies. That function must
 * be run after the call, and may run on another thread.
 */
#include "precalentamiento_ia.h"

#include "ajustes_ia.h"
#include "cliente_ia.h"

#include "common/rutinas_maquina.h"
#include "common/valores_servicios.h"
#include "services/activacion_principal.h"
#include "services/estructuras.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file of that name in the folder, whatever the case of its letters; empty when none.
QString EnCarpeta(const QString &Carpeta, const QString &Nombre)
{
    // A blank folder is skipped because QDir takes an empty path as the current directory, which
    // would then be searched.
    if (Carpeta.trimmed().isEmpty())
        return QString();
    const QDir carpeta(Carpeta);
    if (QFileInfo(carpeta.filePath(Nombre)).isFile())
        return carpeta.absoluteFilePath(Nombre);
    // Reached only when the exact name is not there. Sorting keeps the choice steady when several
    // names differ only in case.
    const QStringList archivos = carpeta.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &archivo : archivos)
        if (archivo.compare(Nombre, Qt::CaseInsensitive) == 0)
            return carpeta.absoluteFilePath(archivo);
    return QString();
}

} // namespace

QString ArchivoProgramaIA(const QString &Nombre)
{
    const QString programa = CarpetaProgramaEfectiva();
    for (const QString &carpeta : {programa, CarpetaEstructuras(), Servicios().DirectorioTrabajo}) {
        const QString ruta = EnCarpeta(carpeta, Nombre);
        if (!ruta.isEmpty())
            return ruta;
    }
    return QDir(programa).absoluteFilePath(Nombre);
}

QStringList ArchivosProgramaIA(const QStringList &Nombres)
{
    QStringList rutas;
    // One path per name, in the same order, even for a name found nowhere.
    for (const QString &nombre : Nombres)
        rutas.append(ArchivoProgramaIA(nombre));
    return rutas;
}

void InstalarPrecalentamientoNucleoIA()
{
    activacion_principal::InstalarPrecalentamientoIA(
        [](const QString &Clave, const QString &Modelo,
           const QStringList &Archivos) -> activacion_principal::TrabajoPrecalentamientoIA {
            // The settings and the files' places are read here, on the main thread.
            AjustesClienteIA ajustes = AjustesIAPrograma().Cliente;
            ajustes.ApiKey = Clave;
            ajustes.LangModel = Modelo;
            const QStringList rutas = ArchivosProgramaIA(Archivos);
            return [ajustes, rutas] { TOpenAIClient::WarmUpCoreVectorStore(ajustes, rutas); };
        });
}
