/*
 * Checks reading and writing of INI values on real files in a temporary folder. Reads go through a
 * table of cases covering both overloads, then through the fallback to DAZEVE.INI in the working
 * folder. Writing is tried first on a missing file, which must fail without creating it, and then
 * on an existing one whose bytes are compared whole.
 */
#include "archivos_ini.h"

#include "common/valores_servicios.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the bytes unchanged, with no line-ending translation, replacing earlier content. The file
// is closed when the function returns, so it can be read straight afterwards.
void escribir(const QString &ruta, const QByteArray &datos)
{
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archivo.write(datos);
}

} // namespace

TEST(ArchivosINI, LecturasConSusValoresPorDefecto)
{
    GuardaValoresServicios guarda;
    QTemporaryDir temporal;
    ASSERT_TRUE(temporal.isValid());
    const QString ruta = temporal.filePath(QStringLiteral("otro.ini"));
    // Suelto stands before any section, Vacia has no value and Solo is only in the second section,
    // one line for each rule checked below.
    escribir(ruta, "Suelto=1\r\n[Seccion]\r\nVacia=\r\nClave=valor\r\n[Otra]\r\nSolo=aqui\r\n");
    // The empty name is the configuration file.
    Servicios().ArchivoINI = ruta;
    const QString sinArchivo = temporal.filePath(QStringLiteral("no existe.ini"));

    // Solo shows the two overloads apart: asked for in Seccion it gives the default, in any
    // section "aqui". The last two files, one missing and one a folder, count as empty.
    const struct
    {
        QString archivo;
        const char *seccion; // nullptr: in any section
        const char *campo;
        const char *esperado;
    } casos[] = {
        {ruta, "SECCION", "clave", "valor"},     {QString(), "Seccion", "Clave", "valor"},
        {ruta, "Seccion", "Vacia", "def"},       {ruta, "Seccion", "Falta", "def"},
        {ruta, "Seccion", "Solo", "def"},        {ruta, nullptr, "Solo", "aqui"},
        {ruta, nullptr, "SUELTO", "1"},          {ruta, nullptr, "Vacia", "def"},
        {sinArchivo, "Seccion", "Clave", "def"}, {temporal.path(), nullptr, "Clave", "def"},
    };
    for (const auto &c : casos) {
        const QString defecto = QStringLiteral("def");
        const QString leido =
            c.seccion
                ? DatosArchivosINI::LeerValorArchivoINI(c.archivo, QString::fromUtf8(c.seccion),
                                                        QString::fromUtf8(c.campo), defecto)
                : DatosArchivosINI::LeerValorArchivoINI(c.archivo, QString::fromUtf8(c.campo),
                                                        defecto);
        EXPECT_EQ(leido, QString::fromUtf8(c.esperado)) << c.campo;
    }

    // Without a configuration file named, DAZEVE.INI in the working folder.
    Servicios().ArchivoINI.clear();
    Servicios().DirectorioTrabajo = temporal.path() + u'/';
    escribir(temporal.filePath(QStringLiteral("DAZEVE.INI")), "[S]\nK=dazeve\n");
    // The default is empty here, so "dazeve" can only have come from the file.
    EXPECT_EQ(DatosArchivosINI::LeerValorArchivoINI(QString(), QStringLiteral("S"),
                                                    QStringLiteral("K"), QString()),
              QStringLiteral("dazeve"));
}

TEST(ArchivosINI, GrabarExigeQueElArchivoExista)
{
    GuardaValoresServicios guarda;
    QTemporaryDir temporal;
    ASSERT_TRUE(temporal.isValid());
    const QString ruta = temporal.filePath(QStringLiteral("DAZEVE.INI"));
    Servicios().ArchivoINI = ruta;
    EXPECT_THROW(DatosArchivosINI::GrabarValorArchivoINI(QString(), QStringLiteral("S"),
                                                         QStringLiteral("K"), QStringLiteral("v")),
                 plat::Error);
    // The failed write must not leave a new file behind.
    EXPECT_FALSE(QFile::exists(ruta));

    escribir(ruta, "; mío\n[S]\nK=1\n");
    // The lower-case names match the existing section and key, whose spelling in the file stays:
    // "K=1" becomes "K=2" and no second entry appears.
    DatosArchivosINI::GrabarValorArchivoINI(QString(), QStringLiteral("s"), QStringLiteral("k"),
                                            QStringLiteral("2"));
    DatosArchivosINI::GrabarValorArchivoINI(ruta, QStringLiteral("Nueva"), QStringLiteral("X"),
                                            QStringLiteral("3"));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // Comparing bytes also shows that the comment line with its accent and the bare line feeds
    // survive both writes, and that the new section follows a blank line.
    EXPECT_EQ(archivo.readAll(), QByteArrayLiteral("; mío\n[S]\nK=2\n\n[Nueva]\nX=3\n"));
}
