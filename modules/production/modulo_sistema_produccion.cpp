#include "modulo_sistema_produccion.h"

#include "modulo_produccion.h"

#include "warehouse/modulo_almacen.h"

QString ModuloSistemaProduccion::Nombre() const
{
    return QStringLiteral("Produccion");
}

void ModuloSistemaProduccion::Crear(plat::Component &Propietario, SesionEmpresa &Sesion)
{
    if (!TMDProduccion::Instancia())
        new TMDProduccion(&Propietario, Sesion);
}

void ModuloSistemaProduccion::Finalizar()
{
    // Nothing when the application's data modules have been freed already.
    delete TMDProduccion::Instancia();
}

void ModuloSistemaProduccion::InstalarServicios()
{
    // The warehouse prices a fabrication entry that is not valued at standard price at the unit
    // cost of its order operation. The production data module exists whenever the warehouse
    // asks: both are created together for the active company, production after warehouse.
    TMDAlmacen::InstalarCosteUnitarioOrden([](int NumeroOrden, int NumeroSecuencia) {
        return MDProduccion().CalculaPrecioCosteUnitario(NumeroOrden, NumeroSecuencia,
                                                         plat::DateTime());
    });
}
