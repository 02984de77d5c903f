// The program installed into an empty prefix: bin/duvurov starts, and a program in bin/ finds
// the structure files in share/duvurov and creates the tables they define. The build's folder
// and CMake come from the build (DUVUROV_BUILD_DIR, DUVUROV_CMAKE_COMMAND).

#include "sql/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests of table creation from the program's own structure files, on SQLite: each fails when
// the structure files are not found.
const char kInstalacionPruebasTablas[] =
    "Engines/CreacionTablasDb.AbrirCadaTablaLaCrea/SQLite:"
    "Engines/ScriptsTablaDb.LasTablasDelProgramaSeCreanComoSeDefinen/SQLite";

// The environment of an installed program: its own working folder (without DAZEVE.INI, so its
// databases go to the embedded default, "datos" there) and configuration folder, and no setting
// that names the program's files.
QProcessEnvironment instalacionEntorno(const QDir &trabajo)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove(QStringLiteral("DUVUROV_PROGRAM_FOLDER"));
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), trabajo.filePath(QStringLiteral("config")));
    return entorno;
}

} // namespace

TEST(Instalacion, ElProgramaInstaladoEncuentraSusArchivosYCreaSusTablas)
{
    QTemporaryDir temporal;
    ASSERT_TRUE(temporal.isValid());
    const QDir prefijo(temporal.filePath(QStringLiteral("prefijo")));
    const QDir trabajo(temporal.filePath(QStringLiteral("trabajo")));
    ASSERT_TRUE(QDir().mkpath(trabajo.path()));

    QProcess instalar;
    instalar.setProcessChannelMode(QProcess::MergedChannels);
    instalar.start(QStringLiteral(DUVUROV_CMAKE_COMMAND),
                   {QStringLiteral("--install"), QStringLiteral(DUVUROV_BUILD_DIR),
                    QStringLiteral("--prefix"), prefijo.path()});
    ASSERT_TRUE(instalar.waitForFinished(120000));
    ASSERT_EQ(instalar.exitCode(), 0) << instalar.readAll().toStdString();

    const QString programa = prefijo.filePath(QStringLiteral("bin/duvurov"));
    ASSERT_TRUE(QFileInfo(programa).isExecutable()) << programa.toStdString();
    for (const char *extension : {"TXT", "ESP", "VRT"}) {
        EXPECT_TRUE(QFileInfo::exists(prefijo.filePath(
            QStringLiteral("share/duvurov/structure/DATABASE.") + QLatin1String(extension))))
            << extension;
    }
    // The SQLite extension for the engine's shell, beside bin/, loads there.
    const QString modulo = prefijo.filePath(QStringLiteral("lib/duvurov/duvurov.so"));
    ASSERT_TRUE(QFileInfo::exists(modulo)) << modulo.toStdString();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                 QStringLiteral(".load '%1'").arg(modulo), QStringLiteral(":memory:"),
                 QStringLiteral("SELECT duv_fold('Ñandú')")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.readAllStandardOutput(), QByteArray("nandu\n"))
        << shell.readAllStandardError().toStdString();

    // The program starts on the embedded default, creates its databases and the tables its
    // start needs, and keeps running (a failure at its start ends it at once); it is then
    // stopped.
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.setProcessEnvironment(instalacionEntorno(trabajo));
    terminal.setWorkingDirectory(trabajo.path());
    terminal.start(programa, {});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    const QDir datos(trabajo.filePath(QStringLiteral("datos")));
    const auto creadas = [&datos] {
        return QFileInfo::exists(datos.filePath(QStringLiteral("MODELO.sqlite"))) &&
               QFileInfo::exists(datos.filePath(QStringLiteral("GENERAL.sqlite")));
    };
    for (int espera = 0; espera < 300 && !creadas(); ++espera)
        ASSERT_FALSE(terminal.waitForFinished(100)) << terminal.readAll().toStdString();
    EXPECT_FALSE(terminal.waitForFinished(1500)) << terminal.readAll().toStdString();
    terminal.kill();
    terminal.waitForFinished(10000);
    ASSERT_TRUE(creadas());
    plat::sql::ConnectionSettings ajustes;
    ajustes.folder = datos.path();
    ajustes.catalog = QStringLiteral("GENERAL");
    plat::sql::Connection general(ajustes);
    general.open();
    EXPECT_TRUE(general.catalog().tableExists(QStringLiteral("CAMPOUSR")));
    general.close();
    // Its first run writes the configuration file, readable by its owner only.
    const QFileInfo ini(trabajo.filePath(QStringLiteral("DAZEVE.INI")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // This test program, copied beside the installed one, finds the structure files as the
    // program does and creates every table they define.
    const QString copia = prefijo.filePath(
        QStringLiteral("bin/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copia));
    ASSERT_TRUE(QFile::setPermissions(copia, QFile::permissions(programa)));
    QProcess pruebas;
    pruebas.setProcessChannelMode(QProcess::MergedChannels);
    pruebas.setProcessEnvironment(instalacionEntorno(trabajo));
    pruebas.setWorkingDirectory(trabajo.path());
    pruebas.start(copia,
                  {QStringLiteral("--gtest_filter=") + QLatin1String(kInstalacionPruebasTablas)});
    ASSERT_TRUE(pruebas.waitForFinished(600000));
    const QString salida = QString::fromUtf8(pruebas.readAll());
    EXPECT_EQ(pruebas.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QLatin1String("[  PASSED  ] 2 tests."))) << salida.toStdString();
}
