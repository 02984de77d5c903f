// Form configuration: what turns a form as designed into a form of the framework.
#include "geneinic.h"

void TfGENEINIC::ConfigurarForm(plat::Component &Sender, const QString &Opciones)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Opciones);
}

void TfGENEINIC::ConfigurarFormFinal(plat::Component &Sender)
{
    Q_UNUSED(Sender);
}

void TfGENEINIC::ReasignaPlantillaComponentes(plat::Component &Sender)
{
    for (int i = 0; i < Sender.ComponentCount(); ++i)
        ReasignaPlantillaComponente(*Sender.Components(i));
}
