#pragma once

#include <QString>

class TOKTDatabase;
struct ValoresServicios;
namespace plat::sql {
class Connection;
}

// The company session a module's data routines work in: the active company's connection and the
// general database's, the active company and the signed-on user, and the run's settings those
// routines read. It refers to the objects that hold them and copies nothing, so a change of
// company (which points the same connection components at another database and sets the run's
// values) is seen by every holder at once.
//
// The program's session (SesionPrograma), which owns the connection components, makes it and
// installs it for the run; it removes it when it goes. The start-up makes that before the services
// form. Data modules are given it where they are made; other data routines reach it through
// Sesion() instead of naming the services form.
class SesionEmpresa
{
public:
    SesionEmpresa(TOKTDatabase &Empresa, TOKTDatabase &General, ValoresServicios &Ajustes);

    // The connection components themselves, for the data sets pointed at them.
    TOKTDatabase &BaseEmpresa() const { return m_empresa; }
    TOKTDatabase &BaseGeneral() const { return m_general; }
    // Their open connections (each opened first when closed).
    plat::sql::Connection &Conexion() const;
    plat::sql::Connection &ConexionGeneral() const;

    // The active company's code (0 before one is chosen) and the signed-on user's.
    int CodigoEmpresa() const;
    QString Usuario() const;
    // The run's settings (start-up settings and the session's values).
    const ValoresServicios &Ajustes() const { return m_ajustes; }

private:
    TOKTDatabase &m_empresa;
    TOKTDatabase &m_general;
    ValoresServicios &m_ajustes;
};

// The installed session; nullptr while there is none (before the start-up makes it, and in tools
// that run without it).
SesionEmpresa *SesionInstalada();
// The installed session; throws plat::FatalError with a Spanish message when there is none.
SesionEmpresa &Sesion();
// Installs the session (nullptr removes it).
void InstalarSesion(SesionEmpresa *Sesion);
