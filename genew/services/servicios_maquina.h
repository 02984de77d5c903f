#pragma once

#include <QString>
#include <QStringList>

class QImage;

// The machine, file and launch services of the framework (servicios_maquina.cpp): the faces of
// the common routines that do the work. They use nothing of the services form.
class ServiciosMaquina
{
public:
    // The hardware address of the first network adapter that has a non-zero one, as six
    // upper-case hexadecimal pairs joined by "-"; empty when none has. "SinSeparadores" in
    // Opciones drops the dashes and gives "000000000000" for none.
    static QString GetMACAddress(const QString &Opciones = QString());
    // The network name of a path on a mounted network share ("//server/share/..." for SMB,
    // "server:/export/..." for NFS); LocalPath itself for any other path.
    static QString GetUNCName(const QString &LocalPath);
    // A file's lines (UTF-8 or UTF-16 with their mark, else ANSI) or picture into Objeto; false,
    // leaving a picture as it was and a list empty, when the file is missing or unreadable.
    static bool LoadFromFile(QStringList &Objeto, const QString &Archivo);
    static bool LoadFromFile(QImage &Objeto, const QString &Archivo);
    // The file dialog titled Titulo that starts at CarpetaRaiz: "Carpetas" in Opciones picks an
    // existing folder, else "Archivos" an existing file; "Ocultos" shows hidden entries. True,
    // with the choice in CarpetaRaiz, when the user accepts.
    static bool DlgAbrirArchivo(const QString &Titulo, QString &CarpetaRaiz,
                                const QString &Opciones);
    // EjecutarPrograma(Programa, Modo).
    static void ExecuteWindowsProgram(const QString &Programa, const QString &Modo);
    // What the platform the suite was first written for needed registered before the embedded
    // browser, the certificate library and the suite's .NET library could be used. Nothing of
    // it exists here: the browser is QtWebEngine, certificates come from OpenSSL and the
    // office documents from our own writers, so these do nothing.
    static void RegistrarBrowser();
    static void RegistrarLibreriaCAPICOM();
    static void RegistrarLibreriaBreltoERPnet();
};
