// The initialisation of the yearly incidence statistics for 500 operators, each with a year of
// marks (6 a day on 250 days: entry, exit, entry, an incidence, entry, exit) and 10 incidences,
// on each engine; the counter "statements" is the number of statements the initialisation runs
// on both connections (company and general).
//   BM_EstadisticasSqlite, BM_EstadisticasPostgres

#include "modulo_presencia.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "datamodule/identificador_puesto.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace estadisticas_bench {

using plat::DateTime;
using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

// Together with the six marks of a day these give 500 x 250 x 6 = 750,000 rows in MARCAJE. The 250
// days run on without gaps from 2 January 2025 to 8 September, inside the year that the
// calculation closes on 31 December.
constexpr int kOperarios = 500;
constexpr int kDias = 250;
constexpr int kIncidencias = 10;

// Empty when the variable is not set, which is how estadisticas knows to skip the PostgreSQL run.
QString servidorPg()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

// Points one of the services form's connections at a catalog. It is closed before its parameters
// are replaced, and the date format is copied from Servicios(), so that must be set beforehand.
void configurar(TOKTDatabase &conexion, const QString &catalogo)
{
    conexion.Close();
    conexion.Params().Clear();
    for (const QString &linea :
         {QStringLiteral("SERVER NAME=SERVIDOR"), QStringLiteral("DATABASE NAME=") + catalogo,
          QStringLiteral("USER NAME=sa"), QStringLiteral("PASSWORD="),
          QStringLiteral("AUTENTICACION WINDOWS=NO")}) {
        conexion.Params().Add(linea);
    }
    conexion.FormatoFechaSQL = Servicios().FormatoFechaSQL;
}

// Fills the company catalog in one transaction, which spares a commit per statement. Codes and
// numbers start at 1, so it expects the tables to have been emptied.
void llenar(Connection &c)
{
    c.beginTransaction();
    c.execute(QStringLiteral(
                  "INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, HoraInicio1, HoraFinal1, "
                  "HoraInicio2, HoraFinal2, NumeroHoras) VALUES (1, 'Fijo', 'Diurno', ?, ?, ?, ?, "
                  "8)"),
              {QVariant::fromValue(DateTime::encodeTime(8, 0, 0)),
               QVariant::fromValue(DateTime::encodeTime(13, 0, 0)),
               QVariant::fromValue(DateTime::encodeTime(15, 0, 0)),
               QVariant::fromValue(DateTime::encodeTime(18, 0, 0))});
    for (int i = 1; i <= kIncidencias; ++i) {
        c.execute(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion, Imputable, "
                                 "HorasMaximoAno) VALUES (?, 'Incidencia', 'SI', 40)"),
                  {i});
    }
    for (int o = 1; o <= kOperarios; ++o) {
        c.execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (?, 'Operario')"),
                  {o});
    }
    // The marks of one day in order of time; the same six are repeated for every operator and day.
    const struct
    {
        const char *tipo;
        int hora;
        bool incidencia;
    } dia[] = {{"Entrada", 8, false},    {"Salida", 13, false},  {"Entrada", 15, false},
               {"Incidencia", 16, true}, {"Entrada", 17, false}, {"Salida", 18, false}};
    // Marks go in 600 to a statement, with six bound values each (3,600 in all); the schedule
    // number is the literal 1, the only row of HORARIO. The text is built once and serves every
    // batch.
    constexpr int kLote = 600;
    QString alta = QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                                  "TipoMarcaje, CodigoIncidencia, NumeroHorario) VALUES ");
    for (int i = 0; i < kLote; ++i)
        alta += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?, 1)");
    QVariantList valores;
    int numero = 0;
    const DateTime inicio = DateTime::encodeDate(2025, 1, 2);
    for (int o = 1; o <= kOperarios; ++o) {
        for (int d = 0; d < kDias; ++d) {
            for (const auto &m : dia) {
                // Only the incidence mark carries a code, the others 0. The code rotates within 1
                // to kIncidencias: operator 1 on day 0 gets 1 + 1 % 10 = 2, and operator 9 on day
                // 1 gets 1 + 10 % 10 = 1.
                valores << ++numero << o << QVariant::fromValue(inicio.addDays(d))
                        << QVariant::fromValue(DateTime::encodeTime(m.hora, 0, 0))
                        << QString::fromLatin1(m.tipo)
                        << (m.incidencia ? 1 + (o + d) % kIncidencias : 0);
                // Rows are sent only when a batch is full and nothing is flushed after the loops,
                // so the total must be a multiple of kLote: 750,000 / 600 = 1,250 batches exactly.
                // Keep this when changing the constants.
                if (valores.size() == kLote * 6) {
                    c.execute(alta, valores);
                    valores.clear();
                }
            }
        }
    }
    c.commit();
}

// The two catalogs of an engine, with the services form, the general data module and the
// attendance module on them; kept for the benchmark's run.
struct Entorno
{
    QTemporaryDir carpeta;
    ConnectionSettings ajustes;
    // The process number in both names keeps simultaneous runs on one server from sharing
    // catalogs.
    QString empresa = QStringLiteral("BENCHEST%1").arg(QCoreApplication::applicationPid());
    QString general = QStringLiteral("BENCHESTG%1").arg(QCoreApplication::applicationPid());
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    // Held by pointer because they can be built only once the catalogs and settings exist, and
    // must go before the catalogs are dropped.
    std::unique_ptr<AmbitoGENEINIC> servicios;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;

    explicit Entorno(Engine motor)
    {
        ajustes.engine = motor;
        ajustes.folder = carpeta.path();
        ajustes.server = servidorPg();
        ajustes.catalog = QStringLiteral("master");
        {
            Connection master(ajustes);
            for (const QString &catalogo : {empresa, general}) {
                // A catalog of the same name can remain from an interrupted run whose process
                // number has come round again.
                if (master.catalogExists(catalogo))
                    master.dropCatalog(catalogo);
                master.createCatalog(catalogo);
            }
        }
        // The settings and both catalog names are in place before the services form and the
        // modules are built on them.
        Servicios().AjustesConexionSQL = ajustes;
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        Servicios().AliasBaseDatosGeneral = general;
        Servicios().AliasBaseDatosModelo = empresa;
        Servicios().HashClaveAdministrador =
            QStringLiteral("$argon2id$v=19$m=8192,t=1,p=1$olaIPyHAFAKfYOyN4JdtGg$"
                           "RNBMlTUm2+sX/46jNNVxQnSwyZV6avVwm91+Gl6nKGQ");
        servicios = std::make_unique<AmbitoGENEINIC>();
        configurar(*fGENEINIC().Database, empresa);
        configurar(*fGENEINIC().DatabaseGeneral, general);
        FijarIdentificadorPuesto(QStringLiteral("BANCO"));
        Servicios().SesionSQL = 1;
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        // Leaves just the rows that llenar inserts next; CALENDAR is not among the tables it fills
        // and stays empty.
        for (const char *tabla : {"HORARIO", "OPERARIO", "INCIDENC", "MARCAJE", "CALENDAR"}) {
            DatosSentencias::EjecutarSentenciaSQL(
                QStringLiteral("DELETE FROM ") + QLatin1String(tabla), QStringLiteral("Database"));
        }
        llenar(fGENEINIC().Database->Conexion());
    }
    ~Entorno()
    {
        // Taken down in reverse order of creation, and before the drops: PostgreSQL refuses to
        // drop a database that still has connections, which is also why the drops go through
        // master.
        presencia.reset();
        modulo.reset();
        servicios.reset();
        FijarIdentificadorPuesto(QString());
        ConnectionSettings s = ajustes;
        s.catalog = QStringLiteral("master");
        Connection master(s);
        master.dropCatalog(empresa);
        master.dropCatalog(general);
    }
};

void estadisticas(benchmark::State &state, Engine motor)
{
    if (motor == Engine::PostgreSQL && servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    // Creating and filling the catalogs happens before the loop, outside the measured time.
    Entorno entorno(motor);
    Connection &empresa = fGENEINIC().Database->Conexion();
    Connection &general = fGENEINIC().DatabaseGeneral->Conexion();
    quint64 sentencias = 0;
    for (auto _ : state) {
        // The connections keep running totals, so the difference leaves out the statements that
        // prepared the data.
        const quint64 antes = empresa.executedCount() + general.executedCount();
        entorno.presencia->InicializarCalculoEstadistico(1, kOperarios,
                                                         DateTime::encodeDate(2025, 12, 31), 0.5);
        sentencias = empresa.executedCount() + general.executedCount() - antes;
    }
    // A message shown during the preparation or the calculation is captured by the presenter and
    // turns the run into an error.
    if (!entorno.presentador->texts().isEmpty())
        state.SkipWithError(entorno.presentador->texts().join(u'\n').toUtf8().constData());
    state.counters["statements"] = double(sentencias);
}

void BM_EstadisticasSqlite(benchmark::State &state)
{
    estadisticas(state, Engine::SQLite);
}
// A fixed single iteration avoids trial runs, each of which would build and fill the catalogs
// again.
BENCHMARK(BM_EstadisticasSqlite)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EstadisticasPostgres(benchmark::State &state)
{
    estadisticas(state, Engine::PostgreSQL);
}
BENCHMARK(BM_EstadisticasPostgres)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace estadisticas_bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
