// The program's start on each engine from its command line and a DAZEVE.INI of the test's own:
// the user, password and language of the command line, the databases created at the first start
// and found at the next, a company's database activated, and a configuration that stops the start
// before any database is touched.
#include "app/composicion.h"
#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "inicio/inicio_aplicacion.h"
#include "services/documentos_registro.h"
#include "services/geneinic.h"

#include "common/clave_almacenada.h"
#include "data/conexion_ado.h"
#include "data/database.h"
#include "data/sesion_programa.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"
#include "testing/test_support.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>

using Kind = plat::Presenter::Kind;

namespace inicio_aplicacion_test {

// The keys of [Microsoft SQL Server] that put the databases where the test's own are: the data
// folder on SQLite, the test server on PostgreSQL.
QString clavesMotor(const plat::sql::ConnectionSettings &ajustes)
{
    if (ajustes.engine == plat::sql::Engine::SQLite) {
        return QStringLiteral("MotorSQL=SQLite\r\nCarpetaDatosSQLite=") + ajustes.folder +
               QStringLiteral("\r\n");
    }
    QString claves = QStringLiteral("MotorSQL=PostgreSQL\r\n");
    char *error = nullptr;
    PQconninfoOption *opciones = PQconninfoParse(ajustes.server.toUtf8().constData(), &error);
    PQfreemem(error);
    for (PQconninfoOption *o = opciones; o && o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString valor = QString::fromUtf8(o->val);
        const QByteArray clave = o->keyword;
        if (clave == "host")
            claves += QStringLiteral("NombreServidorSQL=") + valor + QStringLiteral("\r\n");
        else if (clave == "port")
            claves += QStringLiteral("PuertoPostgreSQL=") + valor + QStringLiteral("\r\n");
        else if (clave == "dbname")
            claves += QStringLiteral("BaseDatosPostgreSQL=") + valor + QStringLiteral("\r\n");
        else if (clave == "user")
            claves += QStringLiteral("CodigoUsuarioSQL=") + valor + QStringLiteral("\r\n");
    }
    PQconninfoFree(opciones);
    return claves;
}

} // namespace inicio_aplicacion_test

class InicioAplicacionDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modelo = catalogName + QStringLiteral("M");
        general = catalogName + QStringLiteral("G");
        ini = trabajo.filePath(QStringLiteral("planta.ini"));
    }

    void TearDown() override
    {
        FinalizarServiciosAplicacion();
        if (!IsSkipped()) {
            plat::sql::Connection master(settings(QStringLiteral("master")));
            for (const QString &catalogo : {modelo, general, modelo + QStringLiteral("1")}) {
                if (master.catalogExists(catalogo))
                    master.dropCatalog(catalogo);
            }
        }
        SqlTest::TearDown();
    }

    void escribirIni(const QString &otrasClaves = QString())
    {
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write((QStringLiteral("[Microsoft SQL Server]\r\n") +
                       inicio_aplicacion_test::clavesMotor(settings(QStringLiteral("master"))) +
                       QStringLiteral("AliasBaseDatosModelo=") + modelo +
                       QStringLiteral("\r\nAliasBaseDatosGeneral=") + general +
                       QStringLiteral("\r\n") + otrasClaves)
                          .toUtf8());
    }

    bool existe(const QString &catalogo)
    {
        return plat::sql::Connection(settings(QStringLiteral("master"))).catalogExists(catalogo);
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    QString modelo;
    QString general;
    QString ini;
};
INSTANTIATE_FOR_ENGINES(InicioAplicacionDb);

TEST_P(InicioAplicacionDb, ArrancaDesdeLaLineaDeComandosYElArchivoDeConfiguracion)
{
    escribirIni();
    const QStringList argumentos = {QStringLiteral("u=operario7"),
                                    QStringLiteral("P=") +
                                        EncriptarTexto(QStringLiteral("Clave 1"), QString()),
                                    QStringLiteral("T=en"), QStringLiteral("I=") + ini};
    FormulariosDocumentos().ResponsabilidadDocumental = nullptr;
    HerramientasDocumentos().AbrirURLWebCRM = nullptr;
    ASSERT_TRUE(IniciarServiciosAplicacion(argumentos))
        << presentador->texts().join(u'\n').toStdString();
    // The document-responsibility dialog and the CRM's web view are installed by the start.
    EXPECT_TRUE(FormulariosDocumentos().ResponsabilidadDocumental);
    EXPECT_TRUE(HerramientasDocumentos().AbrirURLWebCRM);
    EXPECT_EQ(Servicios().UsuarioLineaComandos, QStringLiteral("operario7"));
    // A password on the command line is not used (every user of the machine can read it): the
    // start goes on after a warning, and the sign-on will ask for it.
    EXPECT_TRUE(Servicios().ClaveLineaComandos.isEmpty());
    EXPECT_EQ(presentador->texts(), QStringList{kAvisoClaveEnLinea});
    EXPECT_EQ(Servicios().IdiomaAplicacion, QStringLiteral("en"));
    EXPECT_EQ(Servicios().ArchivoINI, ini);
    EXPECT_TRUE(existe(modelo));
    EXPECT_TRUE(existe(general));
    TfGENEINIC &form = fGENEINIC();
    EXPECT_EQ(form.Database->DatabaseName(), modelo);
    EXPECT_TRUE(form.DatabaseGeneral->Conexion().catalog().tableExists(QStringLiteral("CAMPOUSR")));

    // A company's database, activated for both the company connection and its plain pair.
    ASSERT_TRUE(form.CreacionBDEmpresaOK(1));
    form.ActivarBaseDatosEmpresa(1);
    EXPECT_EQ(form.Database->DatabaseName(), modelo + QStringLiteral("1"));
    EXPECT_EQ(form.ADOConnection->Catalogo(), modelo + QStringLiteral("1"));

    // The next start finds what the first one made.
    FinalizarServiciosAplicacion();
    presentador->clear();
    ASSERT_TRUE(IniciarServiciosAplicacion(argumentos.mid(0, 1) + argumentos.mid(2)));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(fGENEINIC().DatabaseGeneral->DatabaseName(), general);
}

// The start makes the program's session before the services form, as a component of the
// application, and the form works on the session's connection components: a change of company
// points the same component at the other database, and the installed company session sees it.
// The end frees the form, then the session.
TEST_P(InicioAplicacionDb, LaSesionDelProgramaSeHaceAntesQueElFormularioDeServicios)
{
    escribirIni();
    ASSERT_TRUE(IniciarServiciosAplicacion({QStringLiteral("I=") + ini}))
        << presentador->texts().join(u'\n').toStdString();
    SesionPrograma &sesion = SesionDelPrograma();
    TfGENEINIC &form = fGENEINIC();
    EXPECT_EQ(sesion.Owner(), &plat::Component::Application());
    EXPECT_LT(sesion.ComponentIndex(), form.ComponentIndex());
    EXPECT_EQ(&SesionDelPrograma(), &sesion); // made once
    EXPECT_EQ(form.Database, &sesion.BaseEmpresa());
    EXPECT_EQ(form.DatabaseGeneral, &sesion.BaseGeneral());
    EXPECT_EQ(form.DatabaseAlt, &sesion.BaseAlternativa());
    EXPECT_EQ(form.ADOConnection, &sesion.ConexionADO());
    EXPECT_EQ(form.ADOConnectionAlt, &sesion.ConexionADOAlternativa());
    EXPECT_EQ(form.ConexionesAplicacion(), sesion.Conexiones());
    EXPECT_EQ(SesionInstalada(), &sesion.Empresa());
    EXPECT_EQ(Sesion().BaseGeneral().DatabaseName(), general);

    ASSERT_TRUE(form.CreacionBDEmpresaOK(1));
    form.ActivarBaseDatosEmpresa(1);
    EXPECT_EQ(&Sesion().BaseEmpresa(), form.Database);
    EXPECT_EQ(Sesion().BaseEmpresa().DatabaseName(), modelo + QStringLiteral("1"));
    // The plain connection follows the session's company component onto that database.
    EXPECT_EQ(&form.ADOConnection->Conexion(), &Sesion().Conexion());

    FinalizarServiciosAplicacion();
    EXPECT_EQ(TfGENEINIC::Instancia(), nullptr);
    EXPECT_EQ(SesionInstalada(), nullptr);
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("SesionPrograma")),
              nullptr);
}

// The start installs every service the framework's layers provide to the ones below them; only
// those of parts not built yet stay empty, and each of those really is empty (a pending entry
// that gets installed leaves the list).
TEST_P(InicioAplicacionDb, LaComposicionInstalaCadaServicio)
{
    escribirIni();
    ASSERT_TRUE(IniciarServiciosAplicacion({QStringLiteral("I=") + ini}))
        << presentador->texts().join(u'\n').toStdString();
    const QStringList &pendientes = ServiciosPendientes();
    const QStringList &deModulos = ServiciosDeModulos();
    QStringList sinInstalar;
    QStringList yaInstalados;
    for (const ServicioRegistrado &servicio : ServiciosRegistrados()) {
        const bool pendiente = pendientes.contains(servicio.Nombre);
        const bool deModulo = deModulos.contains(servicio.Nombre);
        // The framework alone installs everything but what waits and what the modules bring.
        if (!servicio.Instalado && !pendiente && !deModulo)
            sinInstalar.append(servicio.Nombre);
        if ((servicio.Instalado && (pendiente || deModulo)) || (pendiente && deModulo))
            yaInstalados.append(servicio.Nombre);
    }
    EXPECT_TRUE(sinInstalar.isEmpty()) << sinInstalar.join(u' ').toStdString();
    EXPECT_TRUE(yaInstalados.isEmpty()) << yaInstalados.join(u' ').toStdString();
}

// The change of company of the started program picks the company in the general search of
// EMPRESA; abandoning it keeps the company and its connection.
TEST_P(InicioAplicacionDb, ElCambioDeEmpresaBuscaEnLaBusquedaGeneral)
{
    escribirIni();
    ASSERT_TRUE(IniciarServiciosAplicacion({QStringLiteral("I=") + ini}))
        << presentador->texts().join(u'\n').toStdString();
    TfGENEINIC &form = fGENEINIC();
    ASSERT_TRUE(form.CreacionBDEmpresaOK(1));
    form.ActivarBaseDatosEmpresa(1);
    Servicios().EmpresaActual = 1;
    QString clase;
    presentador->answerModal([&clase](QDialog &Dialogo) {
        clase = QString::fromLatin1(Dialogo.metaObject()->className());
        return int(QDialog::Rejected);
    });
    form.CambioEmpresa();
    EXPECT_EQ(clase, QStringLiteral("TfGENEBUSG"));
    EXPECT_EQ(Servicios().EmpresaActual, 1);
    EXPECT_EQ(form.Database->DatabaseName(), modelo + QStringLiteral("1"));
    EXPECT_TRUE(presentador->texts(Kind::Prompt).isEmpty());
}

// A configuration the program cannot run with ends the start with its reason; no database is
// made.
TEST_P(InicioAplicacionDb, UnaConfiguracionInvalidaTerminaAntesDeTocarLaBaseDeDatos)
{
    escribirIni(QStringLiteral("NivelAislamientoTransaccionesMSSQL=CUALQUIERA\r\n"));
    EXPECT_FALSE(IniciarServiciosAplicacion({QStringLiteral("I=") + ini}));
    EXPECT_EQ(presentador->texts(Kind::Error).size(), 1);
    EXPECT_FALSE(TfGENEINIC::Instancia());
    EXPECT_FALSE(existe(modelo));
    EXPECT_FALSE(existe(general));
}
