#include "formulario_terminal.h"

#include "base/errors.h"

TfZULTPRIN *TfZULTPRIN::s_instancia = nullptr;

TfZULTPRIN::TfZULTPRIN(plat::Component *owner)
    : plat::Form(owner)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El formulario del terminal ya existe."));
    SetName(QStringLiteral("fZULTPRIN"));
    SetCaption(QStringLiteral("Terminal"));
    s_instancia = this;
}

TfZULTPRIN::~TfZULTPRIN()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}
