// The refresh of the process-centre monitor over 200 centres and a MARCAJE of 1,000,000 rows,
// on each engine: the state of every centre read and the centres read again, as the timer does.
//   BM_MonitorSqlite, BM_MonitorPostgres   one refresh per iteration; the counter "statements"
//                                          is the number of statements one refresh sent
// The tables are made from the structure files (with their indexes); one centre in ten works
// with several operators; the marks span 500 days, the last week within the horizon.

#include "monitor_centros.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace monitor_bench {

using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

constexpr int kFilas = 1000000;
constexpr int kCentros = 200;
constexpr int kOperarios = 300;
constexpr int kPrimerDia = 46000;
constexpr int kDias = kFilas / 2000;

QString servidorPg()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

QString centro(int n)
{
    return QStringLiteral("C%1").arg(n % kCentros + 1, 3, 10, QLatin1Char('0'));
}

// An empty catalog of the run, dropped at the end; filled by the first benchmark that uses it.
struct CatalogoMonitor
{
    QTemporaryDir carpeta;
    ConnectionSettings ajustes;
    QString nombre = QStringLiteral("BENCHMONITOR%1").arg(QCoreApplication::applicationPid());
    bool lleno = false;

    explicit CatalogoMonitor(Engine motor)
    {
        ajustes.engine = motor;
        ajustes.folder = carpeta.path();
        ajustes.server = servidorPg();
        ajustes.catalog = QStringLiteral("master");
        Connection master(ajustes);
        if (master.catalogExists(nombre))
            master.dropCatalog(nombre);
        master.createCatalog(nombre);
        ajustes.catalog = nombre;
    }
    ~CatalogoMonitor()
    {
        ConnectionSettings s = ajustes;
        s.catalog = QStringLiteral("master");
        Connection master(s);
        master.dropCatalog(nombre);
    }
};

std::unique_ptr<CatalogoMonitor> g_sqlite;
std::unique_ptr<CatalogoMonitor> g_pg;

// The tables as the program makes them, then the centres, operators, parameters and marks.
void llenar(Connection &c)
{
    for (const char *tabla : {"PROCESO", "OPERARIO", "PARAPRES", "MARCAJE"}) {
        if (!fGENEINIC().CreacionTablaSQLOk(QString::fromLatin1(tabla), QStringLiteral("Database"),
                                            QString()))
            throw std::runtime_error(tabla);
    }
    c.beginTransaction();
    for (int n = 0; n < kCentros; ++n) {
        c.execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) "
                                 "VALUES (?, ?, ?)"),
                  {centro(n), QStringLiteral("Centro %1").arg(n + 1),
                   n % 10 == 0 ? QStringLiteral("VO-VOF") : QString()});
    }
    for (int n = 0; n < kOperarios; ++n) {
        c.execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (?, ?)"),
                  {n, QStringLiteral("Operario %1").arg(n)});
    }
    c.execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte) VALUES (1, 7)"));
    // In batches of rows of one statement text, so the layer translates it once.
    constexpr int kLote = 500;
    QString alta = QStringLiteral(
        "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoProceso, "
        "NumeroOrden, NumeroSecuencia, UnidadInterna, TraspasadoProduccion) VALUES ");
    for (int i = 0; i < kLote; ++i)
        alta += (i ? QStringLiteral(", ") : QString()) +
                QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString tipos[] = {QStringLiteral("Inicio Trabajo"), QStringLiteral("Final Trabajo"),
                             QStringLiteral("Entrada")};
    for (int inicio = 1; inicio <= kFilas; inicio += kLote) {
        QVariantList valores;
        valores.reserve(kLote * 10);
        for (int n = inicio; n < inicio + kLote; ++n) {
            valores << n << n % kOperarios
                    << QVariant::fromValue(plat::DateTime(kPrimerDia + n / 2000))
                    << QVariant::fromValue(plat::DateTime((n % 86400) / 86400.0))
                    << tipos[(n / kCentros) % 3] << centro(n) << n % 5000 + 1 << 10
                    << QStringLiteral("U") << QStringLiteral("NO");
        }
        c.execute(alta, valores);
    }
    c.commit();
}

void monitor(benchmark::State &state, Engine motor)
{
    if (motor == Engine::PostgreSQL && servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    std::unique_ptr<CatalogoMonitor> &cat = motor == Engine::SQLite ? g_sqlite : g_pg;
    if (!cat)
        cat = std::make_unique<CatalogoMonitor>(motor);
    GuardaValoresServicios guarda;
    Servicios().AjustesConexionSQL = cat->ajustes;
    Servicios().AjustesConexionSQL.catalog = QStringLiteral("master");
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    plat::ScopedScriptedPresenter presentador;
    // Today is the marks' last day.
    plat::ScopedClock reloj(plat::DateTime(kPrimerDia + kDias + 0.5));
    AmbitoGENEINIC servicios;
    TOKTDatabase &base = *fGENEINIC().Database;
    base.Close();
    base.Params().Clear();
    base.Params().Add(QStringLiteral("DATABASE NAME=") + cat->nombre);
    base.FormatoFechaSQL = Servicios().FormatoFechaSQL;
    if (!cat->lleno) {
        llenar(base.Conexion());
        cat->lleno = true;
    }
    TfPRESMONC monitor(&plat::Component::Application());
    monitor.resize(1200, 800);
    for (auto _ : state)
        monitor.Refrescar();
    if (!presentador->texts().isEmpty())
        state.SkipWithError(presentador->texts().join(u'\n').toUtf8().constData());
    state.counters["statements"] = double(monitor.SentenciasUltimoRefresco());
}

void BM_MonitorSqlite(benchmark::State &state)
{
    monitor(state, Engine::SQLite);
}
BENCHMARK(BM_MonitorSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MonitorPostgres(benchmark::State &state)
{
    monitor(state, Engine::PostgreSQL);
}
BENCHMARK(BM_MonitorPostgres)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace monitor_bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    monitor_bench::g_sqlite.reset();
    monitor_bench::g_pg.reset();
    return 0;
}
