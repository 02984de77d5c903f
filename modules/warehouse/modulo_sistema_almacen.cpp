#include "modulo_sistema_almacen.h"

#include "modulo_almacen.h"

#include "sql/extra_functions.h"

QString ModuloSistemaAlmacen::Nombre() const
{
    return QStringLiteral("Almacen");
}

void ModuloSistemaAlmacen::Crear(plat::Component &Propietario, SesionEmpresa &Sesion)
{
    if (!TMDAlmacen::Instancia())
        new TMDAlmacen(&Propietario, Sesion);
}

void ModuloSistemaAlmacen::Finalizar()
{
    // Nothing when the application's data modules have been freed already.
    delete TMDAlmacen::Instancia();
}

void ModuloSistemaAlmacen::InstalarServicios()
{
    TMDAlmacen::RegistrarFuncionesServidor();
    // A movement recorded, changed or deleted rewrites the running columns of every later row
    // of its article: room left in MOVIMTO's pages keeps those rewrites in place.
    plat::sql::registerUpdateHeadroom(QStringLiteral("MOVIMTO"), 20);
    TMDAlmacen::RegistrarFuncionExplosion();
}
