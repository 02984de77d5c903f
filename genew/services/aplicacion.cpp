/*
 * Passes exceptions thrown during Qt event delivery to the services form, or shows them through
 * the presenter.
 */
#include "aplicacion.h"

#include "geneinic.h"

#include "base/exception_guard.h"
#include "base/presenter.h"

AplicacionPrograma::AplicacionPrograma(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool AplicacionPrograma::notify(QObject *receiver, QEvent *event)
{
    // Stays false when the receiver throws, since the assignment is skipped.
    bool resultado = false;
    plat::guarded([&] { resultado = QApplication::notify(receiver, event); }, receiver);
    return resultado;
}

void InstalarGestionExcepciones()
{
    plat::setUnhandledExceptionHandler([](QObject *sender, const std::exception &error) {
        // Looked up at each failure, not captured, so the installed handler holds no stale pointer
        // after the form is destroyed.
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
            servicios->GestionExcepciones(sender, error);
            return;
        }
        plat::presenter().message(plat::Presenter::Kind::Error,
                                  QGuiApplication::applicationDisplayName(),
                                  plat::unhandledText(error));
    });
}
