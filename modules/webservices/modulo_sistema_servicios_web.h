#pragma once

#include "modulos/modulos.h"

// The module of the outside web-service clients as the program creates and frees it.
class ModuloSistemaServiciosWeb : public ModuloSistema
{
public:
    QString Nombre() const override;
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override;
    void Finalizar() override;
    void InstalarServicios() override;
};

// Registers the tables of every SOAP client; a second run changes nothing.
void RegistrarClientesSoap();
