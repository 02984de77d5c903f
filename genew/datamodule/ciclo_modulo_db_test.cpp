#include "common/claves_usuario.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/instancia_modulo_datos.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/parametros_generales.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "testing/test_support.h"

#include <memory>

class CicloModuloDb : public BasesDatosDbTest
{
protected:
    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    void crearModulo() { modulo = std::make_unique<TModuloDatos>(&plat::Component::Application()); }

    // Creates a table of the structure files in the database that the name gives.
    void crearTabla(const QString &tabla, const QString &base)
    {
        ASSERT_TRUE(form().CreacionTablaSQLOk(tabla, base, QString())) << tabla.toStdString();
    }

    // A company (1) with its general parameters, currencies, operators and invoicing settings,
    // and a user table that already has its users.
    void prepararEmpresa(const QString &organismo)
    {
        empresa(1);
        crearTabla(QStringLiteral("USUARIO"), QStringLiteral("DatabaseGeneral"));
        crearTabla(QStringLiteral("EMPRESA"), QStringLiteral("DatabaseGeneral"));
        for (const char *tabla : {"PARAGENE", "MONEDA", "OPERARIO", "PARAFACT"})
            crearTabla(QString::fromLatin1(tabla), QStringLiteral("Database"));
        const QString configuracion =
            form().EncriptarTextoOKT(QStringLiteral("OrganismoTributario")) + u'=' +
            form().EncriptarTextoOKT(organismo);
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre) VALUES ('O''Brien', 'Jefe')"));
        // EMPRESA's creation has entered the first company.
        baseGeneral().execute(QStringLiteral("UPDATE EMPRESA SET Configuracion = '") +
                              configuracion + QStringLiteral("' WHERE Codigo = 1"));
        ejecutar({QStringLiteral(
                      "INSERT INTO PARAGENE (IdRegistro, PlantillaNumericaStd, "
                      "PlantillaNumericaExt, Iva1, Iva2, Iva3, Iva4, Iva5, Recargo1, Recargo2, "
                      "Recargo3, Recargo4, Recargo5, CodigoMonedaBase) VALUES (1, '#,##0.0', "
                      "'PlantillaNumerica2=#,##0.000 PrecioCoste,Precio,Precio' + CHAR(13) + "
                      "CHAR(10) + 'PlantillaNumerica3=#,##0.00 Importe', 21, 10, 4, 0, 5, 5.2, "
                      "1.4, 0.5, 0, 1.75, 2)"),
                  QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, "
                                 "Decimales, Cambio) VALUES (2, 'Euro', 'EUR', 2, 1)"),
                  QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, "
                                 "Decimales, Cambio) VALUES (3, 'Dólar', 'USD', 3, 1.08)"),
                  QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES "
                                 "(12, 'Ana', 'O''Brien')"),
                  QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario, "
                                 "CfgTransporte) VALUES (1, '[SDH]' + CHAR(13) + CHAR(10) + "
                                 "'LOGSDH=SI', '[DuXA]' + CHAR(13) + CHAR(10) + 'LOGDuXA=NO')")});
        Servicios().UsuarioActual = QStringLiteral("O'Brien");
        Servicios().EmpresaActual = 1;
        // The company connection is not the model database: a company is active.
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
    }

    QString calculado(const char *campo)
    {
        return modulo->ParamGenerales->FieldByName(QString::fromLatin1(campo))->AsString();
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(CicloModuloDb);

// On an empty data folder the module creates the general tables and, first of all, gives
// USUARIO its administrator: his password is asked twice, hidden, and stored as its hash; he
// becomes the current user. No company data is read; a second creation adds no user.
// ModuloDatosCreado follows the module's life.
TEST_P(CicloModuloDb, CarpetaVaciaCreaTablasYPrimerUsuario)
{
    empresa(1); // EMPRESA's creation enters the first company and makes its database
    Servicios().UsuarioActual.clear();
    Servicios().CodigoAdministradorInicial = QStringLiteral("JEFE");
    Servicios().HashClaveAdministrador.clear();
    Servicios().PlantillaEstandar = QStringLiteral("#,##0");
    presentador->answerPrompt(QStringLiteral("Clave del jefe"));
    presentador->answerPrompt(QStringLiteral("Clave del jefe"));
    crearModulo();
    EXPECT_TRUE(Servicios().ModuloDatosCreado);
    EXPECT_TRUE(presentador->allAnswersUsed());
    ASSERT_EQ(presentador->shown().size(), 2u) << presentador->texts().join(u'\n').toStdString();
    for (const auto &mostrado : presentador->shown()) {
        EXPECT_EQ(mostrado.kind, plat::Presenter::Kind::Prompt);
        EXPECT_EQ(mostrado.entry, plat::Presenter::Entry::Secret);
    }
    for (const char *tabla : {"USUARIO", "INCAPLIC", "EMPRESA"}) {
        EXPECT_NO_THROW(baseGeneral().execute(QStringLiteral("SELECT COUNT(*) FROM ") +
                                              QString::fromLatin1(tabla)))
            << tabla;
    }
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT Codigo, Nombre, Categoria FROM USUARIO")),
              QStringList({"JEFE|Administrador|Administrador"}));
    const QStringList clave =
        filas(baseGeneral(), QStringLiteral("SELECT ClaveAcceso FROM USUARIO"));
    ASSERT_EQ(clave.size(), 1);
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("Clave del jefe"), clave.at(0)),
              ResultadoClave::Correcta);
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("JEFE"));
    EXPECT_EQ(modulo->CodigoOperario, QStringLiteral("0"));
    EXPECT_EQ(Servicios().PlantillaEstandar, QStringLiteral("#,###.##"));
    EXPECT_FALSE(modulo->ParamGenerales->Active());

    modulo.reset();
    EXPECT_FALSE(Servicios().ModuloDatosCreado);
    Servicios().CodigoAdministradorInicial = QStringLiteral("OTRO");
    crearModulo();
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT COUNT(*) FROM USUARIO")),
              QStringList({"1"}));
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("JEFE"));
}

// With a company active the parameters give the templates, the rates, the base currency and the
// user's operator (a user whose code holds a quote); the calculated fields follow the
// company's tax authority.
TEST_P(CicloModuloDb, EmpresaActivaCargaParametros)
{
    prepararEmpresa(QStringLiteral("Bizkaia (T)"));
    Servicios().PlantillasExtendidas[4] = QStringLiteral("antes");
    crearModulo();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT Codigo FROM USUARIO")),
              QStringList({"O'Brien"}));

    EXPECT_EQ(Servicios().PlantillaEstandar, QStringLiteral("#,##0.0"));
    EXPECT_EQ(Servicios().PlantillasExtendidas[1], QStringLiteral("#,##0.0"));
    EXPECT_EQ(Servicios().PlantillasExtendidas[2], QStringLiteral("#,##0.000"));
    EXPECT_EQ(Servicios().PlantillasExtendidas[3], QStringLiteral("#,##0.00"));
    EXPECT_EQ(Servicios().PlantillasExtendidas[4], QStringLiteral("#,##0.0"));
    EXPECT_EQ(Servicios().CamposPlantillaExtendida[2], QStringList({"Precio", "PrecioCoste"}));
    EXPECT_EQ(Servicios().CamposPlantillaExtendida[3], QStringList({"Importe"}));
    const std::array<double, 6> iva{0, 21, 10, 4, 0, 5};
    const std::array<double, 6> recargo{0, 5.2, 1.4, 0.5, 0, 1.75};
    EXPECT_EQ(modulo->PorcentajeIVA, iva);
    EXPECT_EQ(modulo->PorcentajeRgo, recargo);
    EXPECT_EQ(Servicios().DecimalesMonedaBase, 2);
    EXPECT_DOUBLE_EQ(Servicios().CambioMonedaBase, 1.0);
    EXPECT_EQ(Servicios().AbreviaturaMonedaBase, QStringLiteral("EUR"));
    EXPECT_EQ(Servicios().DescripcionMonedaBase, QStringLiteral("Euro"));
    EXPECT_EQ(modulo->CodigoOperario, QStringLiteral("12"));
    for (TOKTTable *tabla : {modulo->Responsabilidad, modulo->GATablas, modulo->GAnalisis,
                             modulo->RegistroAccesos, modulo->Moneda})
        EXPECT_TRUE(tabla->Active()) << tabla->Name().toStdString();

    EXPECT_EQ(calculado("OrganismoTributario"), QStringLiteral("Bizkaia (T)"));
    for (const char *campo : {"TieneTicketBAI", "TieneTicketBAITransitorio", "TieneBATUZ",
                              "TieneBATUZTransitorio", "TieneBATUZEnFacturacion", "TieneDuXA"})
        EXPECT_EQ(calculado(campo), QStringLiteral("SI")) << campo;
    EXPECT_EQ(calculado("TieneSDH"), QStringLiteral("NO"));
    EXPECT_EQ(calculado("TieneLOGDuXA"), QStringLiteral("NO"));

    // A post of the parameters with another base currency loads that one; one MONEDA lacks
    // gives the neutral values.
    modulo->ParamGenerales->Edit();
    modulo->ParamGenerales->FieldByName(QStringLiteral("CodigoMonedaBase"))->SetAsInteger(3);
    modulo->ParamGenerales->Post();
    EXPECT_EQ(Servicios().DecimalesMonedaBase, 3);
    EXPECT_DOUBLE_EQ(Servicios().CambioMonedaBase, 1.08);
    EXPECT_EQ(Servicios().AbreviaturaMonedaBase, QStringLiteral("USD"));
    modulo->ParamGenerales->Edit();
    modulo->ParamGenerales->FieldByName(QStringLiteral("CodigoMonedaBase"))->SetAsInteger(9);
    modulo->ParamGenerales->Post();
    EXPECT_EQ(Servicios().DecimalesMonedaBase, 0);
    EXPECT_DOUBLE_EQ(Servicios().CambioMonedaBase, 1.0);
    EXPECT_TRUE(Servicios().AbreviaturaMonedaBase.isEmpty());
    EXPECT_TRUE(Servicios().DescripcionMonedaBase.isEmpty());
}

// The flags that each tax authority gives, here through the demonstration one.
TEST_P(CicloModuloDb, IndicadoresDelOrganismoTributario)
{
    prepararEmpresa(QString());
    crearModulo();
    Servicios().OpcionesModoDemo = QStringLiteral("Facturas,TicketBAIDemo");
    struct Caso
    {
        const char *organismo;
        const char *esperado; // TicketBAI, transitorio, BATUZ, BATUZ transitorio, SDH, LOGSDH
    };
    const Caso casos[] = {
        {"Bizkaia (T)", "SI SI SI SI NO NO"}, {"Gipuzkoa", "SI NO NO NO NO NO"},
        {"Araba (T)", "SI SI NO NO NO NO"},   {"bizkaia", "NO NO NO NO NO NO"},
        {"AEAT SDH", "NO NO NO NO SI SI"},    {"Cantabria", "NO NO NO NO NO NO"},
    };
    for (const Caso &caso : casos) {
        modulo->OrganismoTributarioDemo = QString::fromUtf8(caso.organismo);
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
        const QString obtenido =
            QStringList({calculado("TieneTicketBAI"), calculado("TieneTicketBAITransitorio"),
                         calculado("TieneBATUZ"), calculado("TieneBATUZTransitorio"),
                         calculado("TieneSDH"), calculado("TieneLOGSDH")})
                .join(u' ');
        EXPECT_EQ(obtenido, QString::fromLatin1(caso.esperado)) << caso.organismo;
        EXPECT_EQ(calculado("OrganismoTributario"), QString::fromUtf8(caso.organismo));
        EXPECT_EQ(calculado("TieneBATUZEnFacturacion"), QStringLiteral("SI"));
        EXPECT_EQ(calculado("TieneDuXA"), QStringLiteral("SI"));
    }
}

// "Ninguna" leaves the templates without a line of their own empty; a company missing from
// EMPRESA is said, its tax authority is not taken from another company, and the parameters
// are still read.
TEST_P(CicloModuloDb, PlantillaNingunaYEmpresaQueNoExiste)
{
    prepararEmpresa(QStringLiteral("Gipuzkoa"));
    ejecutar({QStringLiteral("UPDATE PARAGENE SET PlantillaNumericaStd = 'Ninguna'")});
    Servicios().EmpresaActual = 7;
    crearModulo();
    EXPECT_EQ(presentador->texts(),
              QStringList({"¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"}));
    EXPECT_TRUE(Servicios().PlantillaEstandar.isEmpty());
    EXPECT_TRUE(Servicios().PlantillasExtendidas[1].isEmpty());
    EXPECT_EQ(Servicios().PlantillasExtendidas[2], QStringLiteral("#,##0.000"));
    EXPECT_TRUE(Servicios().PlantillasExtendidas[5].isEmpty());
    EXPECT_EQ(modulo->PorcentajeIVA[1], 21.0);
    EXPECT_TRUE(calculado("OrganismoTributario").isEmpty());
    EXPECT_EQ(calculado("TieneTicketBAI"), QStringLiteral("NO"));
}

// What reaches the module without its class follows its life: nothing before it is made, this
// instance while it lives (PARAGENE's current record read afresh), nothing again once it is freed,
// as on a change of company.
TEST_P(CicloModuloDb, AccesosSinLaClaseSiguenLaVidaDelModulo)
{
    const auto sinModulo = [] {
        EXPECT_FALSE(ExisteModuloDatos());
        EXPECT_EQ(PropietarioModuloDatos(), nullptr);
        EXPECT_EQ(AccesoUsuarios::Instancia(), nullptr);
        EXPECT_TRUE(ParametroGeneral(QStringLiteral("Iva1")).isEmpty());
        EXPECT_THROW(ComponenteModuloDatos(), plat::FatalError);
        EXPECT_THROW(Accesos(), plat::FatalError);
        EXPECT_THROW(ParamGenerales(), plat::FatalError);
        EXPECT_THROW(PorcentajeIVA(), plat::FatalError);
        EXPECT_THROW(PorcentajeRgo(), plat::FatalError);
    };
    sinModulo();

    prepararEmpresa(QStringLiteral("Gipuzkoa"));
    crearModulo();
    EXPECT_TRUE(ExisteModuloDatos());
    EXPECT_EQ(PropietarioModuloDatos(), modulo.get());
    EXPECT_EQ(&ComponenteModuloDatos(), modulo.get());
    EXPECT_EQ(AccesoUsuarios::Instancia(), modulo.get());
    EXPECT_EQ(&Accesos(), modulo.get());
    EXPECT_EQ(&ParamGenerales(), modulo->ParamGenerales);
    EXPECT_EQ(&PorcentajeIVA(), &modulo->PorcentajeIVA);
    EXPECT_EQ(&PorcentajeRgo(), &modulo->PorcentajeRgo);

    // A field's text, a calculated one included; no such field and a closed PARAGENE give
    // nothing; a posted change is read at once.
    struct Caso
    {
        const char *campo;
        const char *esperado;
    };
    const Caso casos[] = {
        {"Iva1", "21"}, {"CodigoMonedaBase", "2"}, {"TieneTicketBAI", "SI"}, {"NoEsUnCampo", ""}};
    for (const Caso &caso : casos)
        EXPECT_EQ(ParametroGeneral(QString::fromLatin1(caso.campo)),
                  QString::fromLatin1(caso.esperado))
            << caso.campo;
    modulo->ParamGenerales->Edit();
    modulo->ParamGenerales->FieldByName(QStringLiteral("Iva1"))->SetAsFloat(22);
    modulo->ParamGenerales->Post();
    EXPECT_EQ(ParametroGeneral(QStringLiteral("Iva1")), QStringLiteral("22"));
    modulo->ParamGenerales->Close();
    EXPECT_TRUE(ParametroGeneral(QStringLiteral("Iva1")).isEmpty());

    modulo.reset();
    sinModulo();
}
