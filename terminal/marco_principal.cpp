#include "marco_principal.h"

QString TituloAplicacion()
{
    return QStringLiteral("Terminal del Diario de Marcajes");
}

TfZULTMENU::TfZULTMENU(plat::Component *owner)
    : plat::Component(owner)
{
    SetName(QStringLiteral("fZULTMENU"));
    setWindowTitle(TituloAplicacion());
    resize(1024, 700);
}
