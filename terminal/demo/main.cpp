// duvurov-demo: loads the demo data into the databases that DAZEVE.INI of the working folder
// (or "I=" on the command line) names, creating them when missing. Messages are written to the
// standard error; the exit code is 0 when the data was loaded.
#include "cargador_demo.h"

#include "data/component_routines.h"
#include "inicio/inicio_aplicacion.h"
#include "services/aplicacion.h"

#include "base/component.h"
#include "base/scripted_presenter.h"

#include <cstdio>

namespace demo_main {

void escribir(const QString &texto)
{
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

} // namespace demo_main

int main(int argc, char *argv[])
{
    // No window is shown: the services form needs an application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AplicacionPrograma app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("duvurov"));

    int resultado = 1;
    {
        // Questions take their default answers; what was said is written out at the end.
        plat::ScopedScriptedPresenter presentador;
        QStringList argumentos = QCoreApplication::arguments().mid(1);
        const QString archivo = ArchivoDatosDemo();
        if (IniciarServiciosAplicacion(argumentos)) {
            try {
                const int filas = CargarDatosDemo(archivo);
                demo_main::escribir(
                    QStringLiteral("Datos de demostración cargados (%1 filas).").arg(filas));
                resultado = 0;
            } catch (const std::exception &error) {
                demo_main::escribir(
                    QStringLiteral("No se han cargado los datos de demostración: ") +
                    TextoDeError(error));
            }
        }
        for (const QString &texto : presentador->texts())
            demo_main::escribir(texto);
        FinalizarServiciosAplicacion();
        plat::Component::Application().DestroyComponents();
    }
    return resultado;
}
