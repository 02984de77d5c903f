#pragma once

#include "modulos/modulos.h"

// The module of listings and custom reports as the program creates and frees it.
class ModuloSistemaInformes : public ModuloSistema
{
public:
    QString Nombre() const override;
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override;
    void Finalizar() override;
    void InstalarServicios() override;
};
