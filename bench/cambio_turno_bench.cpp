// The change of shift: 50 terminals, each a process of its own with its own connection to one
// PostgreSQL server, register at the same moment the finish of the work their operator started,
// and each finish becomes its work report (PARTEF) at once; 20 rounds after a first one that
// warms the terminals up. And, in one process, a
// finish with its transfer against a plain mark on each engine.
//   BM_CambioTurno50            the 99th percentile of the 1,000 finishes (manual time) and the
//                               counter "lost": finishes without their report and flags
//   BM_MarcaSimple/Sqlite|Pg    one entry mark per iteration
//   BM_FinalConTraspaso/...     one finish with its transfer per iteration (its start untimed)
//                               and the counter "statements": the statements the last finish
//                               with its transfer sent on the company connection
//
// The same program is each terminal: started with DUVUROV_TURNO_OPERARIO it reads commands on
// its standard input ("INICIO r", "FINAL r", "FIN") and answers one line each.

#include "formulario_terminal.h"
#include "marco_principal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cambio_turno_bench {

using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

constexpr int kTerminales = 50;
constexpr int kRondas = 20;
// Marks already in MARCAJE before the first round: the history of a working plant.
constexpr int kMarcasPrevias = 100000;

const char *const kVarOperario = "DUVUROV_TURNO_OPERARIO";
const char *const kVarCatalogo = "DUVUROV_TURNO_CATALOGO";

// The hash of a password at a low cost that the plant's first administrator gets, so that the
// general data module's first creation asks nothing.
const char *const kHashAdministrador = "$argon2id$v=19$m=8192,t=1,p=1$olaIPyHAFAKfYOyN4JdtGg$"
                                       "RNBMlTUm2+sX/46jNNVxQnSwyZV6avVwm91+Gl6nKGQ";

QString servidorPg()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

ConnectionSettings ajustesServidor(Engine motor, const QString &carpeta)
{
    ConnectionSettings ajustes;
    ajustes.engine = motor;
    ajustes.folder = carpeta;
    ajustes.server = servidorPg();
    ajustes.catalog = QStringLiteral("master");
    ajustes.busyTimeoutMs = 60000;
    return ajustes;
}

// The general database of the plant whose company catalog is Catalogo.
QString catalogoGeneral(const QString &Catalogo)
{
    return Catalogo + QStringLiteral("GEN");
}

// The parameter lines of a connection to Catalogo, as the start-up gives them.
void conectar(TOKTDatabase &base, const QString &Catalogo)
{
    base.Close();
    base.Params().Clear();
    base.Params().Add(QStringLiteral("DATABASE NAME=") + Catalogo);
    base.FormatoFechaSQL = Servicios().FormatoFechaSQL;
}

// The services form on the company catalog Catalogo and its general database, as the start-up
// leaves them for the user ADMIN.
struct Servicio
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    std::unique_ptr<AmbitoGENEINIC> servicios;

    Servicio(const ConnectionSettings &ajustes, const QString &Catalogo)
    {
        Servicios().AjustesConexionSQL = ajustes;
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
        Servicios().HashClaveAdministrador = QString::fromLatin1(kHashAdministrador);
        Servicios().AliasBaseDatosGeneral = catalogoGeneral(Catalogo);
        Servicios().AliasBaseDatosModelo = Catalogo;
        Servicios().PathBaseDatosGeneral.clear();
        servicios = std::make_unique<AmbitoGENEINIC>();
        conectar(*fGENEINIC().Database, Catalogo);
        conectar(*fGENEINIC().DatabaseGeneral, catalogoGeneral(Catalogo));
    }
};

// The company's modules and the Terminal, the follow-ups of a mark installed: what a station
// holds once it has started.
struct Puesto
{
    TModuloDatos modulo{&plat::Component::Application()};
    TMDPresencia presencia{&plat::Component::Application(), Sesion()};
    TMDFabricacion fabricacion{&plat::Component::Application(), Sesion()};
    TfZULTPRIN terminal{&plat::Component::Application()};

    Puesto()
    {
        InstalarSeguimientosMarcaje();
        terminal.SolicitarConformidad = false;
    }
    ~Puesto() { Seguimientos() = SeguimientosMarcaje(); }

    // The work of Operario on its own unit of order 7001, at the time of day Hora of Dia.
    QString marcar(const QString &Tipo, int Operario, int Dia, QTime Hora, int Inicio = 0)
    {
        plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2026, 3, 2).addDays(Dia), Hora));
        terminal.CodigoOperario = QString::number(Operario);
        if (Tipo != QLatin1String("Entrada")) {
            terminal.NumeroOrden = QStringLiteral("7001");
            terminal.UnidadInterna = QString::number(Operario * 10);
            terminal.NumeroMarcajeInicio = Inicio;
        }
        if (Tipo == QLatin1String("Final Trabajo")) {
            terminal.PiezasBuenas = QStringLiteral("12");
            terminal.PiezasDefectuosas = QStringLiteral("1");
            terminal.GradoAvance = QStringLiteral("2");
        }
        QString resultado;
        terminal.RegistrarMarcaje(Tipo, resultado);
        terminal.InicializarDatosMarcaje();
        return resultado;
    }
};

// A catalog of the program's structure with what the terminals work on: kTerminales operators
// (1..50), a centre, order 7001 with one unit per operator, the attendance parameters with the
// automatic transfer on, and kMarcasPrevias marks of earlier days.
struct Planta
{
    QTemporaryDir carpeta;
    ConnectionSettings ajustes;
    QString nombre;

    Planta(Engine motor, const QString &Nombre)
        : ajustes(ajustesServidor(motor, carpeta.path()))
        , nombre(Nombre + QString::number(QCoreApplication::applicationPid()))
    {
        Connection master(ajustes);
        for (const QString &catalogo : {nombre, catalogoGeneral(nombre)}) {
            if (master.catalogExists(catalogo))
                master.dropCatalog(catalogo);
            master.createCatalog(catalogo);
        }
        {
            Servicio servicio(ajustes, nombre);
            for (const char *tabla :
                 {"OPERARIO", "PROCESO", "ORDENF", "UDADINT", "INCIDENC", "PARAPRES", "MARCAJE",
                  "PARTEF", "PARAFABR", "HORARIO", "CALENOPE", "CALENDAR"}) {
                if (!fGENEINIC().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                    QStringLiteral("Database"), QString())) {
                    throw std::runtime_error(std::string("no se pudo crear ") + tabla);
                }
            }
            // The general database's tables, made by the general data module's first creation.
            TModuloDatos modulo(&plat::Component::Application());
            if (!servicio.presentador->texts().isEmpty())
                throw std::runtime_error(servicio.presentador->texts().join(u'\n').toStdString());
        }
        ConnectionSettings propio = ajustes;
        propio.catalog = nombre;
        Connection c(propio);
        c.beginTransaction();
        c.execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('MONT', "
                                 "'Montaje')"));
        c.execute(QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES "
                                 "(7001, 'Carros', 'Abierta')"));
        c.execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte, "
                                 "GradoAvanceDefecto, TraspasoMarcajesAuto) VALUES (1, 2, '1', "
                                 "'SI')"));
        for (int o = 1; o <= kTerminales; ++o) {
            c.execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (?, ?)"),
                      {o, QStringLiteral("Operario %1").arg(o)});
            c.execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, "
                                     "Descripcion, TipoOperacion, CodigoProceso, Cantidad) VALUES "
                                     "(7001, ?, 'MON', 'Montar', 'Normal', 'MONT', 1000)"),
                      {QString::number(o * 10)});
        }
        constexpr int kLote = 500;
        QString alta = QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                                      "TipoMarcaje, TraspasadoProduccion) VALUES ");
        for (int i = 0; i < kLote; ++i)
            alta += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?)");
        for (int inicio = 1; inicio <= kMarcasPrevias; inicio += kLote) {
            QVariantList valores;
            valores.reserve(kLote * 6);
            for (int n = inicio; n < inicio + kLote; ++n) {
                valores << n << 1 + n % kTerminales
                        << QVariant::fromValue(plat::DateTime(45000 + n / 400))
                        << QVariant::fromValue(plat::DateTime((n % 86400) / 86400.0))
                        << QStringLiteral("Entrada") << QStringLiteral("SI");
            }
            c.execute(alta, valores);
        }
        c.commit();
    }

    ~Planta()
    {
        Connection master(ajustes);
        master.dropCatalog(nombre);
        master.dropCatalog(catalogoGeneral(nombre));
    }

    Connection conexion() const
    {
        ConnectionSettings propio = ajustes;
        propio.catalog = nombre;
        return Connection(propio);
    }
};

// One terminal: a station on the catalog of its parent, operator from the environment; answers
// "PREPARADO" once it stands, "LISTO r numero" after each start and "HECHO r microseconds
// result" after each finish.
int terminal()
{
    const int operario = qEnvironmentVariableIntValue(kVarOperario);
    Servicio servicio(ajustesServidor(Engine::PostgreSQL, QString()),
                      qEnvironmentVariable(kVarCatalogo));
    Puesto puesto;
    std::cout << "PREPARADO" << std::endl;
    int inicio = 0;
    std::string orden;
    int ronda = 0;
    while (std::cin >> orden) {
        if (orden == "FIN")
            break;
        std::cin >> ronda;
        if (orden == "INICIO") {
            const QString r =
                puesto.marcar(QStringLiteral("Inicio Trabajo"), operario, ronda, QTime(6, 0, 0));
            inicio = r == QLatin1String("OK") ? puesto.terminal.NumeroUltimoMarcaje() : 0;
            std::cout << "LISTO " << ronda << ' ' << inicio << std::endl;
        } else {
            QElapsedTimer cronometro;
            cronometro.start();
            const QString r = puesto.marcar(QStringLiteral("Final Trabajo"), operario, ronda,
                                            QTime(14, 0, 0), inicio);
            const qint64 us = cronometro.nsecsElapsed() / 1000;
            const bool avisos = !servicio.presentador->texts().isEmpty();
            std::cout << "HECHO " << ronda << ' ' << us << ' '
                      << (r == QLatin1String("OK") && !avisos ? "OK" : "MAL") << ' '
                      << puesto.terminal.IntentosGrabacion() << std::endl;
            if (avisos) {
                std::cerr << servicio.presentador->texts().join(u'\n').toStdString() << std::endl;
                servicio.presentador->clear();
            }
        }
    }
    return 0;
}

// Waits for the next line of a terminal that starts with Palabra; empty on its end or silence.
QByteArray respuesta(QProcess &proceso, const char *Palabra)
{
    for (;;) {
        while (!proceso.canReadLine()) {
            if (!proceso.waitForReadyRead(120000))
                return QByteArray();
        }
        const QByteArray linea = proceso.readLine().trimmed();
        if (linea.startsWith(Palabra))
            return linea;
    }
}

void BM_CambioTurno50(benchmark::State &state)
{
    if (servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    Planta planta(Engine::PostgreSQL, QStringLiteral("BENCHTURNO"));
    std::vector<std::unique_ptr<QProcess>> puestos;
    for (int o = 1; o <= kTerminales; ++o) {
        auto proceso = std::make_unique<QProcess>();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QString::fromLatin1(kVarOperario), QString::number(o));
        entorno.insert(QString::fromLatin1(kVarCatalogo), planta.nombre);
        proceso->setProcessEnvironment(entorno);
        proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso->start(QCoreApplication::applicationFilePath(), {});
        puestos.push_back(std::move(proceso));
    }
    for (auto &p : puestos) {
        if (respuesta(*p, "PREPARADO").isEmpty()) {
            state.SkipWithError("un terminal no ha arrancado");
            return;
        }
    }
    std::vector<double> tiempos;
    int fallidos = 0;
    int intentos = 0;
    for (auto _ : state) {
        // Round 0 is the terminals' first finish, which opens their tables and prepares their
        // statements: a change of shift meets terminals that have run for hours, so it is not
        // counted.
        for (int ronda = 0; ronda <= kRondas; ++ronda) {
            const QByteArray inicio = "INICIO " + QByteArray::number(ronda) + '\n';
            for (auto &p : puestos)
                p->write(inicio);
            for (auto &p : puestos)
                respuesta(*p, "LISTO");
            // Every terminal is told before any answer is read: the finishes meet.
            const QByteArray final = "FINAL " + QByteArray::number(ronda) + '\n';
            for (auto &p : puestos)
                p->write(final);
            for (auto &p : puestos)
                p->waitForBytesWritten();
            for (auto &p : puestos) {
                const QList<QByteArray> partes = respuesta(*p, "HECHO").split(' ');
                if (partes.size() < 4 || partes[3] != "OK")
                    ++fallidos;
                if (partes.size() >= 3 && ronda > 0)
                    tiempos.push_back(partes[2].toDouble() / 1e6);
                if (partes.size() >= 5)
                    intentos = std::max(intentos, partes[4].toInt());
            }
        }
        std::sort(tiempos.begin(), tiempos.end());
        const double p99 = tiempos.empty() ? 0.0 : tiempos[(tiempos.size() * 99) / 100];
        state.SetIterationTime(p99);
    }
    for (auto &p : puestos) {
        p->write("FIN 0\n");
        p->closeWriteChannel();
    }
    for (auto &p : puestos)
        p->waitForFinished(60000);
    // What should be there: one report per finish, both marks of each pair flagged.
    Connection c = planta.conexion();
    const int partes = c.execute(QStringLiteral("SELECT COUNT(*) FROM PARTEF")).value(0, 0).toInt();
    const int pares = c.execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE "
                                               "TraspasadoProduccion = 'SI' AND Numero > ?"),
                                {kMarcasPrevias})
                          .value(0, 0)
                          .toInt() /
                      2;
    const int esperados = kTerminales * (kRondas + 1);
    state.counters["lost"] = double(std::max({esperados - partes, esperados - pares, fallidos}));
    state.counters["reports"] = partes;
    state.counters["max_tries"] = intentos;
    state.counters["p50_ms"] = tiempos.empty() ? 0.0 : tiempos[tiempos.size() / 2] * 1000;
}
BENCHMARK(BM_CambioTurno50)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The plants of the in-process benchmarks, one per engine, kept for the run.
std::unique_ptr<Planta> g_plantaSqlite;
std::unique_ptr<Planta> g_plantaPg;

void enProceso(benchmark::State &state, Engine motor, bool Final)
{
    if (motor == Engine::PostgreSQL && servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    std::unique_ptr<Planta> &planta = motor == Engine::SQLite ? g_plantaSqlite : g_plantaPg;
    if (!planta)
        planta = std::make_unique<Planta>(motor, QStringLiteral("BENCHFINAL"));
    Servicio servicio(planta->ajustes, planta->nombre);
    Puesto puesto;
    // Each iteration a day of its own, so a finish pairs with the start just made.
    static int dia = 0;
    Connection &conexion = fGENEINIC().Database->Conexion();
    quint64 sentencias = 0;
    for (auto _ : state) {
        ++dia;
        QString r;
        if (Final) {
            state.PauseTiming();
            r = puesto.marcar(QStringLiteral("Inicio Trabajo"), 1 + dia % kTerminales, dia,
                              QTime(6, 0, 0));
            const int inicio = puesto.terminal.NumeroUltimoMarcaje();
            state.ResumeTiming();
            const quint64 antes = conexion.executedCount();
            if (r == QLatin1String("OK"))
                r = puesto.marcar(QStringLiteral("Final Trabajo"), 1 + dia % kTerminales, dia,
                                  QTime(14, 0, 0), inicio);
            sentencias = conexion.executedCount() - antes;
        } else {
            r = puesto.marcar(QStringLiteral("Entrada"), 1 + dia % kTerminales, dia,
                              QTime(6, 0, 0));
        }
        if (r != QLatin1String("OK") || !servicio.presentador->texts().isEmpty()) {
            state.SkipWithError(servicio.presentador->texts().join(u'\n').toUtf8().constData());
            break;
        }
    }
    if (Final)
        state.counters["statements"] = double(sentencias);
}

void BM_MarcaSimple(benchmark::State &state, Engine motor)
{
    enProceso(state, motor, false);
}
BENCHMARK_CAPTURE(BM_MarcaSimple, Sqlite, Engine::SQLite)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_MarcaSimple, Pg, Engine::PostgreSQL)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

void BM_FinalConTraspaso(benchmark::State &state, Engine motor)
{
    enProceso(state, motor, true);
}
BENCHMARK_CAPTURE(BM_FinalConTraspaso, Sqlite, Engine::SQLite)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FinalConTraspaso, Pg, Engine::PostgreSQL)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

} // namespace cambio_turno_bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(cambio_turno_bench::kVarOperario))
        return cambio_turno_bench::terminal();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cambio_turno_bench::g_plantaSqlite.reset();
    cambio_turno_bench::g_plantaPg.reset();
    return 0;
}
