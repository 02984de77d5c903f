// The terminal program's start, as an operator meets it: from the start of the process to the
// Terminal shown and ready for a key, offscreen, on SQLite. The data folder is made once,
// outside the measure, through the program's own tables: a company with its database, and a
// user of that company whose password is stored at the installation's real cost (the sign-on's
// check is part of every start). The program signs the user on from "U=" and the password in its
// environment, prints "terminal-listo" once the Terminal has the focus, and ends.
//   BM_StartupToTerminal  one start of the program, up to that line
// The time the program takes to end afterwards is not measured.

#include "common/claves_usuario.h"
#include "data/database.h"
#include "services/geneinic.h"
#include "services/inicio_aplicacion.h"
#include "services/valores_servicios.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace terminal_startup_bench {

const QString kClave = QStringLiteral("clave del banco");

// The data folder: DAZEVE.INI for SQLite in "datos" and the databases with company 1 and the
// user BANCO. False, with the reason in error, when it cannot be made.
bool prepararDatos(const QString &carpeta, QString &error)
{
    const QString ini = QDir(carpeta).filePath(QStringLiteral("DAZEVE.INI"));
    QFile archivo(ini);
    if (!archivo.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("no se puede escribir DAZEVE.INI");
        return false;
    }
    archivo.write("[Microsoft SQL Server]\r\nMotorSQL=SQLite\r\nCarpetaDatosSQLite=datos\r\n");
    archivo.close();
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(carpeta);
    bool correcto = false;
    {
        GuardaValoresServicios guarda;
        plat::ScopedScriptedPresenter presentador;
        Servicios().HashClaveAdministrador = HashClaveUsuario(kClave);
        if (IniciarServiciosAplicacion({QStringLiteral("I=") + ini})) {
            TfGENEINIC &servicios = fGENEINIC();
            correcto = servicios.CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                                    QStringLiteral("DatabaseGeneral"), QString()) &&
                       servicios.CreacionTablaSQLOk(QStringLiteral("EMPRESA"),
                                                    QStringLiteral("DatabaseGeneral"), QString()) &&
                       servicios.CreacionBDEmpresaOK(1);
            if (correcto) {
                plat::sql::Connection &general = servicios.DatabaseGeneral->Conexion();
                general.execute(QStringLiteral("DELETE FROM EMPRESA"));
                general.execute(
                    QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES "
                                   "(1, 'Banco de pruebas', 'BP')"));
                general.execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, "
                                               "Categoria, ClaveAcceso, Empresas) VALUES "
                                               "('BANCO', 'Banco', 'Usuario', ?, '1')"),
                                {HashClaveUsuario(kClave)});
            }
        }
        if (!correcto)
            error = presentador->texts().join(u'\n');
        FinalizarServiciosAplicacion();
    }
    QDir::setCurrent(anterior);
    return correcto;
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
        proceso.start(programa, {QStringLiteral("U=BANCO")});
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
