#include "test_fonts.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace testsupport {

namespace test_fonts {

// The folders of each set's faces.
constexpr const char *kBase[] = {
    "/usr/share/fonts/truetype/dejavu",      // fonts-dejavu-core, fonts-dejavu-extra
    "/usr/share/fonts/truetype/liberation",  // fonts-liberation
    "/usr/share/fonts/truetype/liberation2", // fonts-liberation2
    "/usr/share/fonts/truetype/wqy",         // fonts-wqy-microhei
    "/usr/share/fonts/truetype/libreoffice", // fonts-opensymbol, with LibreOffice
};
constexpr const char *kExtended[] = {
    "/usr/share/fonts/opentype/urw-base35", // fonts-urw-base35
    "/usr/share/fonts/type1/urw-base35",
    "/usr/share/fonts/truetype/noto",  // fonts-noto-core
    "/usr/share/fonts/truetype/droid", // fonts-droid-fallback
};

// The globs that let a folder's faces in: fontconfig asks its filter for every folder on the way
// down as well as for each file, so the folders above it are let in too.
void accept(QStringList &Globs, const QString &Folder)
{
    for (QString above = Folder; above.count(u'/') > 1; above = above.section(u'/', 0, -2)) {
        if (!Globs.contains(above))
            Globs << above;
    }
    Globs << Folder + QStringLiteral("/*");
}

// The configuration's text for a set.
QString configuracion(bool Extendido)
{
    QStringList globs;
    for (const char *folder : kBase)
        accept(globs, QLatin1String(folder));
    if (Extendido) {
        for (const char *folder : kExtended)
            accept(globs, QLatin1String(folder));
    }
    QString accepted;
    for (const QString &glob : std::as_const(globs))
        accepted += QStringLiteral("      <glob>%1</glob>\n").arg(glob);
    // The machine's configuration gives the folders, the caches and the rules (aliases,
    // preferences); every face is then refused but those of the set, which acceptfont lets in
    // whatever refuses them.
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<fontconfig>\n"
                          "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                          "  <selectfont>\n"
                          "    <rejectfont>\n"
                          "      <glob>*</glob>\n"
                          "    </rejectfont>\n"
                          "    <acceptfont>\n"
                          "%1"
                          "    </acceptfont>\n"
                          "  </selectfont>\n"
                          "</fontconfig>\n")
        .arg(accepted);
}

} // namespace test_fonts

void useTestFonts(const QString &Folder)
{
    const QString chosen = qEnvironmentVariable("DUVUROV_TEST_FUENTES");
    if (chosen == QLatin1String("maquina"))
        return;
    QFile file(QDir(Folder).filePath(QStringLiteral("fuentes.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(test_fonts::configuracion(chosen == QLatin1String("amplio")).toUtf8()) < 0 ||
        !file.flush()) {
        qFatal("No se puede escribir la configuración de fuentes de las pruebas en %s",
               qPrintable(file.fileName()));
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file.fileName()));
}

} // namespace testsupport
