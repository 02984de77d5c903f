/*
 * Gives data routines one shared session over connections and settings that are held elsewhere.
 * Its accessors read through references at each call, so changed values are seen at once.
 * InstalarSesion must run before Sesion(), which throws while nothing is installed.
 */
#include "sesion_empresa.h"

#include "base/errors.h"
#include "common/valores_servicios.h"
#include "database.h"

namespace {

// Not owned: a session has to be uninstalled before it is destroyed, or this pointer would dangle.
SesionEmpresa *instalada = nullptr;

} // namespace

SesionEmpresa::SesionEmpresa(TOKTDatabase &Empresa, TOKTDatabase &General,
                             ValoresServicios &Ajustes)
    : m_empresa(Empresa)
    , m_general(General)
    , m_ajustes(Ajustes)
{}

plat::sql::Connection &SesionEmpresa::Conexion() const
{
    return m_empresa.Conexion();
}

plat::sql::Connection &SesionEmpresa::ConexionGeneral() const
{
    return m_general.Conexion();
}

int SesionEmpresa::CodigoEmpresa() const
{
    return m_ajustes.EmpresaActual;
}

QString SesionEmpresa::Usuario() const
{
    return m_ajustes.UsuarioActual;
}

SesionEmpresa *SesionInstalada()
{
    return instalada;
}

SesionEmpresa &Sesion()
{
    if (!instalada)
        throw plat::FatalError(
            QStringLiteral("No hay sesión de empresa: el arranque del programa no la ha creado."));
    return *instalada;
}

void InstalarSesion(SesionEmpresa *Sesion)
{
    instalada = Sesion;
}
