#include "sesion_programa.h"

#include "conexion_ado.h"
#include "database.h"

#include "common/valores_servicios.h"

SesionPrograma::SesionPrograma(plat::Component *owner)
    : plat::Component(owner)
    , m_empresa(new TOKTDatabase(this))
    , m_general(new TOKTDatabase(this))
    , m_alternativa(new TOKTDatabase(this))
    , m_ado(new TConexionADO(this, m_empresa))
    , m_adoAlternativa(new TConexionADO(this, m_alternativa))
    , m_sesion(*m_empresa, *m_general, Servicios())
{
    m_empresa->SetName(QStringLiteral("Database"));
    m_general->SetName(QStringLiteral("DatabaseGeneral"));
    m_alternativa->SetName(QStringLiteral("DatabaseAlt"));
    m_ado->SetName(QStringLiteral("ADOConnection"));
    m_adoAlternativa->SetName(QStringLiteral("ADOConnectionAlt"));
    // As the services form was designed: the connections start at read uncommitted; connecting
    // sets them to read committed.
    for (TOKTDatabase *conexion : {m_empresa, m_general, m_alternativa})
        conexion->SetTransIsolation(TOKTDatabase::tiDirtyRead);
    // The company connection carries the installation's design password until the start-up
    // gives it the configured one.
    m_empresa->SetPassword(Servicios().ClaveConexionDisenio);
    InstalarSesion(&m_sesion);
}

SesionPrograma::~SesionPrograma()
{
    // Nothing may reach the session once its connections are freed.
    if (SesionInstalada() == &m_sesion)
        InstalarSesion(nullptr);
    DestroyComponents();
}

std::vector<TOKTDatabase *> SesionPrograma::Conexiones() const
{
    std::vector<TOKTDatabase *> conexiones;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto *conexion = dynamic_cast<TOKTDatabase *>(Components(i)))
            conexiones.push_back(conexion);
    }
    return conexiones;
}
