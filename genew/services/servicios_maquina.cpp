// The services form's machine, file and launch services and the scramble of stored passwords:
// the form's face of the common routines that do the work.
#include "servicios_maquina.h"
#include "geneinic.h"

#include "common/clave_almacenada.h"
#include "common/cp1252.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"

#include "base/presenter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>

// Hands most of its work to common routines, giving them Linux sources where needed: the adapters
// under /sys/class/net and the mount table of the process. What it does itself is read files into
// lines or a picture, run the file dialog and keep ListaDAZEVEMAP. CargarDAZEVEMAP fills that list
// through LoadFromFile and brings its lines to "text=number"; GetEntradaDAZEVEMAP then searches it
// by number, so it finds nothing before a load.
QString ServiciosMaquina::GetMACAddress(const QString &Opciones)
{
    return GetMACAddressDeCarpeta(QStringLiteral("/sys/class/net"), Opciones);
}

QString ServiciosMaquina::GetUNCName(const QString &LocalPath)
{
    QFile montajes(QStringLiteral("/proc/self/mounts"));
    // Without a readable mount table no share can be recognised, so the path comes back unchanged.
    if (!montajes.open(QIODevice::ReadOnly))
        return LocalPath;
    return NombreUNCDeMontajes(LocalPath, QString::fromUtf8(montajes.readAll()));
}

void TfGENEINIC::CargarDAZEVEMAP(const QString &Archivo)
{
    // Cleared here because LoadFromFile returns without touching the list when the file is
    // missing, which would leave the entries of an earlier load.
    ListaDAZEVEMAP.clear();
    if (!ServiciosMaquina::LoadFromFile(ListaDAZEVEMAP, Archivo))
        return;
    // Lines written "text number" stand for "text=number".
    for (QString &linea : ListaDAZEVEMAP) {
        // Only the last space becomes "=", so the text may hold spaces itself: "Año Nuevo 7" turns
        // into "Año Nuevo=7".
        if (!linea.contains(u'=') && linea.trimmed().contains(u' '))
            linea = linea.trimmed().replace(linea.trimmed().lastIndexOf(u' '), 1, u'=');
    }
}

QString TfGENEINIC::GetEntradaDAZEVEMAP(int Id)
{
    for (const QString &linea : ListaDAZEVEMAP) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        bool ok = false;
        const int numero = linea.mid(igual + 1).trimmed().toInt(&ok);
        // A value that is not a whole number counts as 0, so an Id of 0 also finds such lines. The
        // first match wins, and lines without "=" were skipped above.
        if ((ok ? numero : 0) == Id)
            return linea.left(igual);
    }
    return QString();
}

bool ServiciosMaquina::LoadFromFile(QStringList &Objeto, const QString &Archivo)
{
    const QString ruta = RutaSistema(Archivo);
    if (Archivo.isEmpty() || !QFileInfo(ruta).isFile())
        return false;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        Objeto.clear();
        return false;
    }
    const QByteArray datos = archivo.readAll();
    QString texto;
    if (datos.startsWith("\xEF\xBB\xBF"))
        texto = QString::fromUtf8(datos.mid(3));
    else if (datos.startsWith("\xFF\xFE"))
        texto = QString::fromUtf16(reinterpret_cast<const char16_t *>(datos.constData() + 2),
                                   (datos.size() - 2) / 2);
    else
        texto = TextoDeAnsi(datos);
    Objeto = LineasDeTexto(texto);
    return true;
}

bool ServiciosMaquina::LoadFromFile(QImage &Objeto, const QString &Archivo)
{
    const QString ruta = RutaSistema(Archivo);
    if (Archivo.isEmpty() || !QFileInfo(ruta).isFile())
        return false;
    // Loaded into a local picture first, so that a failed load leaves Objeto as it was.
    QImage imagen;
    if (!imagen.load(ruta))
        return false;
    Objeto = imagen;
    return true;
}

bool ServiciosMaquina::DlgAbrirArchivo(const QString &Titulo, QString &CarpetaRaiz,
                                       const QString &Opciones)
{
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setWindowTitle(Titulo);
    dialogo.setLabelText(QFileDialog::Accept, QStringLiteral("Seleccionar"));
    const QFileInfo raiz(RutaSistema(CarpetaRaiz));
    // An existing folder is opened as it is. Any other non-empty path is split:
    // "/datos/informe.txt" opens "/datos" with "informe.txt" selected.
    if (raiz.isDir()) {
        dialogo.setDirectory(raiz.absoluteFilePath());
    } else if (!CarpetaRaiz.isEmpty()) {
        dialogo.setDirectory(raiz.absolutePath());
        dialogo.selectFile(raiz.fileName());
    }
    // "Carpetas" wins when both words are present; with neither, the dialog keeps its default
    // mode, which also accepts a name that does not exist yet.
    if (Opciones.contains(QStringLiteral("Carpetas"))) {
        dialogo.setFileMode(QFileDialog::Directory);
        dialogo.setOption(QFileDialog::ShowDirsOnly);
    } else if (Opciones.contains(QStringLiteral("Archivos"))) {
        dialogo.setFileMode(QFileDialog::ExistingFile);
    }
    if (Opciones.contains(QStringLiteral("Ocultos")))
        dialogo.setFilter(dialogo.filter() | QDir::Hidden);
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return false;
    const QStringList elegidos = dialogo.selectedFiles();
    if (elegidos.isEmpty())
        return false;
    CarpetaRaiz = elegidos.first();
    return true;
}

void ServiciosMaquina::ExecuteWindowsProgram(const QString &Programa, const QString &Modo)
{
    EjecutarPrograma(Programa, Modo);
}

void ServiciosMaquina::RegistrarBrowser() {}

void ServiciosMaquina::RegistrarLibreriaCAPICOM() {}

void ServiciosMaquina::RegistrarLibreriaBreltoERPnet() {}

QString TfGENEINIC::EncriptarTextoOKT(const QString &Texto, const QString &Opciones)
{
    return EncriptarTexto(Texto, Opciones);
}
