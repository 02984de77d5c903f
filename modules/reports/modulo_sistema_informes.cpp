#include "modulo_sistema_informes.h"

#include "consultas_sql.h"

#include "services/menus_usuario.h"

QString ModuloSistemaInformes::Nombre() const
{
    return QStringLiteral("Informes");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaInformes::Crear(plat::Component &Propietario) {}

void ModuloSistemaInformes::Finalizar() {}

void ModuloSistemaInformes::InstalarServicios()
{
    // The user menu's stored queries ("Adicional1") open the query window.
    FormulariosMenuUsuario().CrearConsultaSQL = CrearVentanaConsultaSQL;
}
