// Entry point of the shop-floor terminal: the application object, the main frame, and the
// services started from the command line and DAZEVE.INI. A start that cannot go on has shown why
// and ends with a non-zero code, before any window is shown.
#include "marco_principal.h"

#include "services/aplicacion.h"
#include "services/inicio_aplicacion.h"

int main(int argc, char *argv[])
{
    AplicacionPrograma app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("duvurov"));
    QApplication::setApplicationDisplayName(TituloAplicacion());

    auto *menu = new TfZULTMENU(&plat::Component::Application());
    int result = 1;
    if (IniciarServiciosAplicacion(QCoreApplication::arguments().mid(1))) {
        menu->show();
        result = app.exec();
    }
    FinalizarServiciosAplicacion();
    plat::Component::Application().DestroyComponents();
    return result;
}
