#include "modulo_sistema_calidad.h"

#include "modulo_calidad.h"

QString ModuloSistemaCalidad::Nombre() const
{
    return QStringLiteral("Calidad");
}

void ModuloSistemaCalidad::Crear(plat::Component &Propietario, SesionEmpresa &Sesion)
{
    if (!TMDCalidad::Instancia())
        new TMDCalidad(&Propietario, Sesion);
}

void ModuloSistemaCalidad::Finalizar()
{
    // Nothing when the application's data modules have been freed already.
    delete TMDCalidad::Instancia();
}
