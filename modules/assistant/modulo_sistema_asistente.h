#pragma once

#include "modulos/modulos.h"

// The AI assistant's module as the program creates and frees it.
class ModuloSistemaAsistente : public ModuloSistema
{
public:
    QString Nombre() const override;
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override;
    void Finalizar() override;
    void InstalarServicios() override;
};
