#include "modulo_sistema_almacen.h"

#include "modulo_almacen.h"

QString ModuloSistemaAlmacen::Nombre() const
{
    return QStringLiteral("Almacen");
}

void ModuloSistemaAlmacen::Crear(plat::Component &Propietario)
{
    if (!TMDAlmacen::Instancia())
        new TMDAlmacen(&Propietario);
}

void ModuloSistemaAlmacen::Finalizar()
{
    // Nothing when the application's data modules have been freed already.
    delete TMDAlmacen::Instancia();
}

void ModuloSistemaAlmacen::InstalarServicios()
{
    TMDAlmacen::RegistrarFuncionesServidor();
    TMDAlmacen::RegistrarFuncionExplosion();
}
