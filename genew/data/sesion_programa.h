#pragma once

#include "base/component.h"
#include "sesion_empresa.h"

#include <vector>

class TConexionADO;

// The program's company session and what it is made of: it owns the connection components, in
// this component order and under these names,
//
//   Database          the active company's database (the model database until a company is
//                     activated)
//   DatabaseGeneral   the general database
//   DatabaseAlt       a second company's database
//   ADOConnection     the plain connection that follows Database onto its database
//   ADOConnectionAlt  the same for DatabaseAlt
//
// and the SesionEmpresa over Database, DatabaseGeneral and the run's settings (Servicios()),
// installed for the run while it exists. The program's start-up makes it before the services
// form and hands it to the form, which works on these components (a change of company points
// the same Database at the other company's database) and must go before it.
//
// It is a plain component, not a form or a data module: freeing the company's forms at a change
// of company leaves it alone.
class SesionPrograma : public plat::Component
{
public:
    explicit SesionPrograma(plat::Component *owner = nullptr);
    ~SesionPrograma() override;

    TOKTDatabase &BaseEmpresa() const { return *m_empresa; }
    TOKTDatabase &BaseGeneral() const { return *m_general; }
    TOKTDatabase &BaseAlternativa() const { return *m_alternativa; }
    TConexionADO &ConexionADO() const { return *m_ado; }
    TConexionADO &ConexionADOAlternativa() const { return *m_adoAlternativa; }
    // The connection components among what it owns, in component order.
    std::vector<TOKTDatabase *> Conexiones() const;

    // The company session over these components.
    SesionEmpresa &Empresa() { return m_sesion; }

private:
    TOKTDatabase *const m_empresa;
    TOKTDatabase *const m_general;
    TOKTDatabase *const m_alternativa;
    TConexionADO *const m_ado;
    TConexionADO *const m_adoAlternativa;
    SesionEmpresa m_sesion;
};
