#pragma once

#include "modulos/modulos.h"

// The production module as the program creates and frees it: its data module TMDProduccion, one
// for the active company. It is registered after the warehouse module, whose movements it
// records and which asks it for the unit cost of a fabrication entry.
class ModuloSistemaProduccion : public ModuloSistema
{
public:
    QString Nombre() const override;
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override;
    void Finalizar() override;
    // Gives the warehouse module the unit cost of an order operation.
    void InstalarServicios() override;
};
