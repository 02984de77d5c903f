#include "data/sesion_programa.h"

#include "common/valores_servicios.h"
#include "data/conexion_ado.h"
#include "data/database.h"

#include "base/errors.h"
#include "sql/sql_types.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

// The session owns the connection components under the names and in the order that the data
// sets and the services form look them up by, each in its state before the start-up connects
// it, and its company session is the installed one for as long as it exists.
TEST(SesionPrograma, SusConexionesYLaSesionDeEmpresaInstaladaMientrasExiste)
{
    GuardaValoresServicios guarda;
    Servicios().ClaveConexionDisenio = QStringLiteral("clave de diseño");
    ASSERT_EQ(SesionInstalada(), nullptr);
    {
        plat::Component dueno;
        auto *sesion = new SesionPrograma(&dueno);
        EXPECT_EQ(sesion->Owner(), &dueno);

        const struct
        {
            const char *nombre;
            plat::Component *componente;
        } casos[] = {
            {"Database", &sesion->BaseEmpresa()},
            {"DatabaseGeneral", &sesion->BaseGeneral()},
            {"DatabaseAlt", &sesion->BaseAlternativa()},
            {"ADOConnection", &sesion->ConexionADO()},
            {"ADOConnectionAlt", &sesion->ConexionADOAlternativa()},
        };
        ASSERT_EQ(sesion->ComponentCount(), int(std::size(casos)));
        for (int i = 0; i < sesion->ComponentCount(); ++i) {
            SCOPED_TRACE(casos[i].nombre);
            EXPECT_EQ(sesion->Components(i), casos[i].componente);
            EXPECT_EQ(sesion->Components(i)->Name(), QLatin1String(casos[i].nombre));
        }
        const std::vector<TOKTDatabase *> conexiones = sesion->Conexiones();
        ASSERT_EQ(conexiones,
                  (std::vector<TOKTDatabase *>{&sesion->BaseEmpresa(), &sesion->BaseGeneral(),
                                               &sesion->BaseAlternativa()}));
        for (TOKTDatabase *conexion : conexiones) {
            SCOPED_TRACE(conexion->Name().toStdString());
            EXPECT_EQ(conexion->TransIsolation(), TOKTDatabase::tiDirtyRead);
            EXPECT_EQ(conexion->IsolationLevel(), plat::sql::Isolation::ReadUncommitted);
            EXPECT_FALSE(conexion->Connected());
        }
        // Only the company connection carries the design password.
        EXPECT_EQ(sesion->BaseEmpresa().Password(), QStringLiteral("clave de diseño"));
        EXPECT_TRUE(sesion->BaseGeneral().Password().isEmpty());
        EXPECT_FALSE(sesion->ConexionADO().Connected());

        ASSERT_EQ(SesionInstalada(), &sesion->Empresa());
        EXPECT_EQ(&Sesion().BaseEmpresa(), &sesion->BaseEmpresa());
        EXPECT_EQ(&Sesion().BaseGeneral(), &sesion->BaseGeneral());
        EXPECT_EQ(&Sesion().Ajustes(), &Servicios());
        // The run's values are read, not copied.
        Servicios().EmpresaActual = 7;
        Servicios().UsuarioActual = QStringLiteral("operario7");
        EXPECT_EQ(Sesion().CodigoEmpresa(), 7);
        EXPECT_EQ(Sesion().Usuario(), QStringLiteral("operario7"));
    } // the owner frees the session
    EXPECT_EQ(SesionInstalada(), nullptr);
    EXPECT_THROW(Sesion(), plat::FatalError);
}
