// The return of a station after a database outage, on a PostgreSQL server of the run's own: the
// server is stopped and started again (not timed); then the Terminal's first mark and a read of
// the general database, each of which finds its connection gone and opens it again.
//   BM_ReconexionTrasCaida   from the server accepting connections again to the first mark
//                            written with both connections open again, in ms

#include "formulario_terminal.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "testing/own_postgres_server.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace reconexion_bench {

using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

// Measures how long two already open database connections take to work again after their server
// has been restarted. The catalogs are built first through short-lived connections, then opened
// through the shared GENEINIC databases, and one terminal object is kept for the whole run. Each
// turn restarts the server, records a mark through the terminal, reads from the general database,
// and counts only if the mark answers OK and neither connection is lost. The server must be
// running before the catalogs are made, and both databases must be open before the loop.
void prepararCatalogo(const ConnectionSettings &ajustes, const QString &nombre,
                      const QString &tabla)
{
    // Working on a copy leaves the caller's settings without a catalog change, so the same ajustes
    // serves both calls and the service settings afterwards.
    ConnectionSettings s = ajustes;
    s.catalog = QStringLiteral("master");
    Connection master(s);
    if (!master.catalogExists(nombre))
        master.createCatalog(nombre);
    // A PostgreSQL connection stays bound to one database, so the table needs a second connection,
    // opened on the catalog just ensured.
    s.catalog = nombre;
    Connection c(s);
    c.execute(tabla);
}

void BM_ReconexionTrasCaida(benchmark::State &state)
{
    // Declared first and so destroyed last: the server outlives the terminal and the databases
    // that use it.
    testsupport::OwnPostgresServer servidor;
    if (!servidor.ok()) {
        state.SkipWithError(servidor.error().toUtf8().constData());
        return;
    }
    ConnectionSettings ajustes;
    ajustes.engine = Engine::PostgreSQL;
    ajustes.server = servidor.connInfo();
    ajustes.connectTimeoutSeconds = 5;
    prepararCatalogo(
        ajustes, QStringLiteral("RECONEXION1"),
        QStringLiteral(
            "CREATE TABLE MARCAJE (Numero INT NOT NULL, CodigoOperario SMALLINT NULL, Fecha "
            "DATETIME NULL, Hora DATETIME NULL, TipoMarcaje VARCHAR(20) NULL, CodigoIncidencia "
            "SMALLINT NULL, NumeroOrden INT NULL, NumeroSecuencia SMALLINT NULL, UnidadInterna "
            "VARCHAR(20) NULL, CodigoProceso VARCHAR(8) NULL, Observaciones VARCHAR(40) NULL, "
            "NumeroBono INT NULL, PiezasBuenas FLOAT NULL, PiezasDefectuosas FLOAT NULL, "
            "PiezasRecuperables FLOAT NULL, FactorComparticion FLOAT NULL, Procedencia "
            "VARCHAR(10) NULL, NumeroHorario SMALLINT NULL, NumeroLectura INT NULL, "
            "TraspasadoProduccion VARCHAR(2) NULL, GradoAvance VARCHAR(1) NULL, CONSTRAINT "
            "MARCAJE_Clave1 PRIMARY KEY (Numero))"));
    prepararCatalogo(ajustes, QStringLiteral("RECONEXIONG"),
                     QStringLiteral("CREATE TABLE EMPRESA (Codigo SMALLINT NOT NULL, Nombre "
                                    "VARCHAR(40) NULL, CONSTRAINT EMPRESA_Clave1 PRIMARY KEY "
                                    "(Codigo))"));

    GuardaValoresServicios guarda;
    Servicios().AjustesConexionSQL = ajustes;
    Servicios().AjustesConexionSQL.catalog = QStringLiteral("master");
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    // Points a database at another catalog: closed first, then its parameters replaced and
    // reopened. For RECONEXION1 the only parameter left is "DATABASE NAME=RECONEXION1".
    const auto abrir = [](TOKTDatabase &base, const QString &catalogo) {
        base.Close();
        base.Params().Clear();
        base.Params().Add(QStringLiteral("DATABASE NAME=") + catalogo);
        base.FormatoFechaSQL = Servicios().FormatoFechaSQL;
        base.Open();
    };
    abrir(*fGENEINIC().Database, QStringLiteral("RECONEXION1"));
    abrir(*fGENEINIC().DatabaseGeneral, QStringLiteral("RECONEXIONG"));
    // Both references are taken once and used after every restart, so the Connection objects must
    // stay the same ones while they reconnect.
    Connection &general = fGENEINIC().DatabaseGeneral->Conexion();
    Connection &empresa = fGENEINIC().Database->Conexion();
    {
        // The inner block destroys the terminal before the service scope and settings declared
        // above it.
        TfZULTPRIN terminal(&plat::Component::Application());
        terminal.SolicitarConformidad = false;
        for (auto _ : state) {
            if (!servidor.stop() || !servidor.start()) {
                state.SkipWithError("el servidor no se ha parado y arrancado");
                // SkipWithError does not leave the loop by itself, so the break is required.
                break;
            }
            // pg_ctl -w returns once the server accepts connections.
            QElapsedTimer reloj;
            reloj.start();
            terminal.CodigoOperario = QStringLiteral("42");
            QString resultado;
            terminal.RegistrarMarcaje(QStringLiteral("Entrada"), resultado);
            // Runs after the mark, not beside it, so the figure is the sum of both recoveries.
            general.execute(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"));
            // Manual time is given in seconds: 2,500,000 ns becomes 0.0025 and is reported as 2.5
            // ms.
            state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
            if (resultado != QLatin1String("OK") || empresa.lost() || general.lost()) {
                state.SkipWithError(presentador->texts().join(u'\n').toUtf8().constData());
                break;
            }
        }
    }
}
// The fixed count means ten server restarts, instead of letting the library choose a number from
// the short manual times.
BENCHMARK(BM_ReconexionTrasCaida)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace reconexion_bench

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget exists, and it takes its own options out
    // of argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
