// The start of the program's services on the embedded default, from a warm data folder (the
// databases exist already): the command line and DAZEVE.INI read, the services form created and
// both databases connected with their isolation level, the name lists and the server's version
// read.
//   BM_StartupToServicesReady  one start and its end, per iteration

#include "common/valores_servicios.h"
#include "inicio/inicio_aplicacion.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_StartupToServicesReady(benchmark::State &state)
{
    QTemporaryDir trabajo;
    const QString ini = trabajo.filePath(QStringLiteral("DAZEVE.INI"));
    {
        QFile archivo(ini);
        if (!archivo.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no se puede escribir DAZEVE.INI");
            return;
        }
        archivo.write("[Microsoft SQL Server]\r\nMotorSQL=SQLite\r\nCarpetaDatosSQLite=" +
                      trabajo.filePath(QStringLiteral("datos")).toUtf8() +
                      "\r\nAliasBaseDatosModelo=MODELO\r\nAliasBaseDatosGeneral=GENERAL\r\n");
    }
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(trabajo.path());
    plat::ScopedScriptedPresenter presentador;
    const QStringList argumentos = {QStringLiteral("I=") + ini};
    const auto iniciar = [&argumentos, &state] {
        GuardaValoresServicios guarda;
        if (!IniciarServiciosAplicacion(argumentos))
            state.SkipWithError("el inicio ha fallado");
        FinalizarServiciosAplicacion();
    };
    iniciar(); // the databases and their tables are made here, outside the measure
    for (auto _ : state)
        iniciar();
    QDir::setCurrent(anterior);
}
BENCHMARK(BM_StartupToServicesReady)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
