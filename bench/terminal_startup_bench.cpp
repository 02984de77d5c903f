// The terminal program's start, as an operator meets it: from the start of the process to the
// Terminal shown and ready for a key, offscreen, on SQLite. The data folder is made once,
// outside the measure, with the demo data loaded by the demo tool: the demo company and its
// user, whose password is stored at the installation's real cost (the sign-on's check is part
// of every start). The program signs the user on from "U=" and the password in its
// environment, prints "terminal-listo" once the Terminal has the focus, and ends.
//   BM_StartupToTerminal  one start of the program, up to that line
// The time the program takes to end afterwards is not measured.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace terminal_startup_bench {

// The demo user and his password (structure/demo/DEMO.TXT).
const QString kUsuario = QStringLiteral("DEMO");
const QString kClave = QStringLiteral("1234");

// The data folder: DAZEVE.INI for SQLite in "datos", with the demo data loaded by the demo
// tool as scripts/demo-data does. False, with the reason in error, when it cannot be made.
bool prepararDatos(const QString &carpeta, QString &error)
{
    QFile archivo(QDir(carpeta).filePath(QStringLiteral("DAZEVE.INI")));
    if (!archivo.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("no se puede escribir DAZEVE.INI");
        return false;
    }
    archivo.write("[Microsoft SQL Server]\r\nMotorSQL=SQLite\r\nCarpetaDatosSQLite=datos\r\n");
    archivo.close();
    const QString herramienta = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../terminal/duvurov-demo"));
    QProcess carga;
    carga.setWorkingDirectory(carpeta);
    carga.setProcessChannelMode(QProcess::MergedChannels);
    carga.start(herramienta, {QStringLiteral("I=DAZEVE.INI")});
    if (!carga.waitForFinished(120000) || carga.exitStatus() != QProcess::NormalExit ||
        carga.exitCode() != 0) {
        error = QString::fromLocal8Bit(carga.readAll()) + carga.errorString();
        return false;
    }
    return true;
}

void BM_StartupToTerminal(benchmark::State &state)
{
    const QString programa = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("../terminal/duvurov"));
    if (!QFile::exists(programa)) {
        state.SkipWithError("no se encuentra el programa duvurov");
        return;
    }
    QTemporaryDir carpeta;
    QString error;
    if (!prepararDatos(carpeta.path(), error)) {
        const std::string motivo = ("no se han podido preparar los datos: " + error).toStdString();
        state.SkipWithError(motivo.c_str());
        return;
    }
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(QStringLiteral("DUVUROV_SALIR_AL_INICIAR"), QStringLiteral("1"));
    entorno.insert(QStringLiteral("DUVUROV_CLAVE"), kClave);
    // One start, up to the Terminal's line; the process's end is waited for apart.
    const auto arrancar = [&]() -> double {
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        proceso.setWorkingDirectory(carpeta.path());
        QElapsedTimer reloj;
        reloj.start();
        proceso.start(programa, {QStringLiteral("U=") + kUsuario});
        double segundos = -1;
        while (proceso.waitForReadyRead(10000)) {
            if (proceso.readAllStandardOutput().contains("terminal-listo")) {
                segundos = reloj.nsecsElapsed() / 1e9;
                break;
            }
        }
        proceso.waitForFinished(10000);
        return segundos;
    };
    if (arrancar() < 0) { // the first start of a folder creates what is missing
        state.SkipWithError("el programa no ha abierto el terminal");
        return;
    }
    for (auto _ : state) {
        const double segundos = arrancar();
        if (segundos < 0) {
            state.SkipWithError("el programa no ha abierto el terminal");
            return;
        }
        state.SetIterationTime(segundos);
    }
}
BENCHMARK(BM_StartupToTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace terminal_startup_bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
