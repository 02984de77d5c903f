#pragma once

#include "modulos/modulos.h"

// The warehouse module as the program creates and frees it: its data module TMDAlmacen, one for
// the active company.
class ModuloSistemaAlmacen : public ModuloSistema
{
public:
    QString Nombre() const override;
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override;
    void Finalizar() override;
    // Gives the SQL layer the company database's stock functions (TMDAlmacen::
    // RegistrarFuncionesServidor) and the room MOVIMTO's pages keep for rewrites.
    void InstalarServicios() override;
};
