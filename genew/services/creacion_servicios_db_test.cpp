// The services form's set-up on each engine: the model and general databases created when
// missing and found when present, and what ends the start instead: a server that does not answer,
// a login the server refuses, an isolation level that is none of the four.
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "data/database.h"
#include "datamodule/archivos_ini.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"
#include "testing/test_support.h"

#include "base/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using Kind = plat::Presenter::Kind;

class CreacionServiciosDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Servicios().AjustesConexionSQL = settings(QStringLiteral("master"));
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        Servicios().AliasBaseDatosModelo = catalogName + QStringLiteral("M");
        Servicios().AliasBaseDatosGeneral = catalogName + QStringLiteral("G");
        Servicios().PathBaseDatosGeneral.clear();
        Servicios().DirectorioTrabajo = trabajo.path() + u'/';
        Servicios().ArchivoINI = trabajo.filePath(QStringLiteral("DAZEVE.INI"));
        Servicios().DirectorioTemporalWindows = trabajo.path() + u'/';
    }

    void TearDown() override
    {
        servicios.reset();
        if (!IsSkipped()) {
            plat::sql::Connection master(settings(QStringLiteral("master")));
            for (const QString &alias :
                 {Servicios().AliasBaseDatosModelo, Servicios().AliasBaseDatosGeneral}) {
                if (master.catalogExists(alias))
                    master.dropCatalog(alias);
            }
        }
        SqlTest::TearDown();
    }

    // Creates the services form and runs its set-up.
    bool crear()
    {
        servicios.reset();
        servicios = std::make_unique<AmbitoGENEINIC>();
        return fGENEINIC().FormCreate();
    }

    bool existe(const QString &catalogo)
    {
        return plat::sql::Connection(settings(QStringLiteral("master"))).catalogExists(catalogo);
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    std::unique_ptr<AmbitoGENEINIC> servicios;
};
INSTANTIATE_FOR_ENGINES(CreacionServiciosDb);

// The first start creates both databases and the user fields' table; the next one finds them
// and creates nothing.
TEST_P(CreacionServiciosDb, LasBasesDeDatosSeCreanLaPrimeraVezYSeEncuentranDespues)
{
    ASSERT_FALSE(existe(Servicios().AliasBaseDatosModelo));
    ASSERT_TRUE(crear()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    TfGENEINIC &form = fGENEINIC();
    EXPECT_TRUE(form.Database->Connected());
    EXPECT_TRUE(form.DatabaseGeneral->Connected());
    EXPECT_EQ(form.Database->DatabaseName(), Servicios().AliasBaseDatosModelo);
    EXPECT_EQ(form.DatabaseGeneral->DatabaseName(), Servicios().AliasBaseDatosGeneral);
    EXPECT_TRUE(form.DatabaseGeneral->Conexion().catalog().tableExists(QStringLiteral("CAMPOUSR")));
    EXPECT_FALSE(Servicios().VersionSQLServer.isEmpty());
    EXPECT_FALSE(Servicios().TransaccionEnCurso);
    EXPECT_FALSE(form.TerminacionSolicitada());

    // A row written now is there at the next start: the databases were found, not made anew.
    form.DatabaseGeneral->Conexion().execute(QStringLiteral(
        "INSERT INTO CAMPOUSR (NombreTabla, NombreCampo) VALUES ('MARCAJE', 'Prueba')"));
    ASSERT_TRUE(crear());
    EXPECT_EQ(fGENEINIC()
                  .DatabaseGeneral->Conexion()
                  .execute(QStringLiteral("SELECT COUNT(*) FROM CAMPOUSR"))
                  .value(0, 0)
                  .toInt(),
              1);
}

// An isolation level that is none of the four never reaches a statement: the start ends with the
// reason.
TEST_P(CreacionServiciosDb, UnNivelDeAislamientoDesconocidoTerminaElInicio)
{
    Servicios().NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ COMMITTED; DROP TABLE X");
    EXPECT_FALSE(crear());
    const QStringList errores = presentador->texts(Kind::Error);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores.front().startsWith(QStringLiteral("¡Imposible iniciar la aplicación!")));
    EXPECT_TRUE(errores.front().contains(QStringLiteral("nivel de aislamiento")));
    EXPECT_FALSE(existe(Servicios().AliasBaseDatosModelo));
    EXPECT_TRUE(fGENEINIC().TerminacionSolicitada());
}

// A PostgreSQL server that does not answer is reported; no database is created and no password
// is asked for.
TEST(CreacionServiciosPostgres, UnServidorQueNoRespondeNoSeTomaPorUnaBaseDeDatosQueFalta)
{
    REQUIRE_POSTGRES();
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    const testsupport::LoopbackPort nadie(false);
    ASSERT_NE(nadie.port(), 0);
    plat::sql::ConnectionSettings ajustes;
    ajustes.engine = plat::sql::Engine::PostgreSQL;
    ajustes.server = QStringLiteral("host=127.0.0.1 port=%1").arg(nadie.port());
    Servicios().AjustesConexionSQL = ajustes;
    Servicios().SegundosEsperaConexionSQL = 3;
    Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
    Servicios().AliasBaseDatosGeneral = QStringLiteral("GENERAL");
    AmbitoGENEINIC servicios;
    EXPECT_FALSE(fGENEINIC().FormCreate());
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());
    const QStringList errores = presentador->texts(Kind::Error);
    ASSERT_EQ(errores.size(), 1) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(errores.front().startsWith(QStringLiteral("¡Imposible iniciar la aplicación!")));
    EXPECT_TRUE(errores.front().contains(QStringLiteral("No se puede conectar con el servidor")));
    for (const auto &mostrado : presentador->shown())
        EXPECT_NE(mostrado.kind, Kind::Prompt);
}

// A login the server refuses asks for the password (hidden) a few times and then ends the start;
// the database is not taken for missing.
TEST(CreacionServiciosPostgres, UnInicioDeSesionRechazadoPideLaClaveYNoCreaNada)
{
    REQUIRE_POSTGRES();
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    plat::sql::ConnectionSettings ajustes;
    ajustes.engine = plat::sql::Engine::PostgreSQL;
    ajustes.server = testsupport::postgresConnInfo() + QStringLiteral(" user=rol_que_no_existe");
    Servicios().AjustesConexionSQL = ajustes;
    Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
    Servicios().AliasBaseDatosGeneral = QStringLiteral("GENERAL");
    Servicios().ArchivoINI = trabajo.filePath(QStringLiteral("DAZEVE.INI"));
    {
        QFile ini(Servicios().ArchivoINI);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Microsoft SQL Server]\r\nClaveUsuarioSQL=\r\n");
    }
    for (int i = 0; i < 10; ++i)
        presentador->answerPrompt(QStringLiteral("otra"));
    AmbitoGENEINIC servicios;
    EXPECT_FALSE(fGENEINIC().FormCreate());
    int preguntas = 0;
    for (const auto &mostrado : presentador->shown()) {
        if (mostrado.kind == Kind::Prompt) {
            ++preguntas;
            EXPECT_EQ(mostrado.entry, plat::Presenter::Entry::Secret);
            EXPECT_TRUE(mostrado.text.startsWith(QStringLiteral("La clave de inicio de sesión")));
        }
    }
    EXPECT_EQ(preguntas, 4);
    const QStringList errores = presentador->texts(Kind::Error);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores.front().contains(QStringLiteral("Login failed")));
    EXPECT_EQ(Servicios().ClaveUsuarioSQL, QStringLiteral("otra"));
    // Kept scrambled for the next start.
    EXPECT_EQ(DatosArchivosINI::LeerValorArchivoINI(Servicios().ArchivoINI,
                                                    QStringLiteral("Microsoft SQL Server"),
                                                    QStringLiteral("ClaveUsuarioSQL"), QString()),
              fGENEINIC().EncriptarTextoOKT(QStringLiteral("otra")));
}

// The foreign keys and the name lists of the working folder, as the Part's examples give them.
TEST(CreacionServicios, ClavesForaneasYListasDeNombres)
{
    GuardaValoresServicios guarda;
    QTemporaryDir trabajo;
    Servicios().DirectorioTrabajo = trabajo.path() + u'/';
    const auto escribir = [&trabajo](const char *nombre, const char *texto) {
        QFile archivo(trabajo.filePath(QLatin1String(nombre)));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(texto);
    };
    escribir("FORGKEYS.TXT", "FACTURA.CLIENTE|CLIENTE|T\r\n");
    escribir("FORGKEYS.ESP", "*.ART|ART1,ART2|A,B\r\nPEDIDO.X|A,,C|D\r\n");
    AmbitoGENEINIC servicios;
    TfGENEINIC &form = fGENEINIC();
    form.CargarClavesForaneas();
    EXPECT_EQ(form.ListaClavesForaneas, QStringList({"FACTURA.CLIENTE=CLIENTE", "*.ART=ART1",
                                                     "*.ART=ART2", "PEDIDO.X=A", "PEDIDO.X=C"}));
    EXPECT_EQ(form.ListaDestinosClavesForaneas,
              QStringList({"FACTURA.CLIENTE=T", "*.ART=A", "ART1=A", "ART2=B", "A=D", "C=D"}));
}

// The forced termination's timer runs only for a time above 0 minutes, and its tick is the
// termination's handler: once the user has been away longer than the time, the program ends.
TEST_P(CreacionServiciosDb, ElTemporizadorDeInactividadSoloCorreConMinutosPositivos)
{
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    for (const char *tiempo : {"", "0", "abc", "-1"}) {
        Servicios().TiempoForzarTerminacionAplicacion = QString::fromUtf8(tiempo);
        ASSERT_TRUE(crear()) << tiempo;
        ASSERT_NE(fGENEINIC().TimerAplicacion, nullptr);
        EXPECT_FALSE(fGENEINIC().TimerAplicacion->isActive()) << tiempo;
    }
    Servicios().TiempoForzarTerminacionAplicacion = QStringLiteral("1");
    ASSERT_TRUE(crear());
    QTimer *temporizador = fGENEINIC().TimerAplicacion;
    ASSERT_TRUE(temporizador->isActive());
    EXPECT_EQ(temporizador->interval(), 15000);
    reloj.clock().advanceSeconds(61);
    temporizador->start(1);
    QDeadlineTimer limite(5000);
    while (!fGENEINIC().TerminacionSolicitada() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fGENEINIC().TerminacionSolicitada());
    EXPECT_FALSE(temporizador->isActive());
}
