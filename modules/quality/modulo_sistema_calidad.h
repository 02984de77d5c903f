#pragma once

#include "modulos/modulos.h"

// The quality module as the program creates and frees it: its data module TMDCalidad, one for
// the active company.
class ModuloSistemaCalidad : public ModuloSistema
{
public:
    QString Nombre() const override;
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override;
    void Finalizar() override;
};
