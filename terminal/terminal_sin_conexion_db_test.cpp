// The Terminal and the monitor through a database that stops answering, started as the program
// starts them (DAZEVE.INI, the sign-on, the company, the frame): on a PostgreSQL server of the
// test's own, stopped and started again (idle, while a mark's confirmation is on screen, while
// the monitor refreshes) or whose sessions are ended from another session; on SQLite, a catalog
// locked by another process past the busy time-out and a full database. After each, the next
// action works without a restart, the marks counted show nothing lost or doubled, and what was
// shown is one Spanish message per failed action, without a statement or the engine's words.
#include "alta_numerada.h"
#include "finalizacion_multiorden.h"
#include "formulario_terminal.h"
#include "marco_principal.h"
#include "modulos_programa.h"
#include "monitor_centros.h"

#include "common/valores_servicios.h"
#include "data/data_db_test_support.h"
#include "data/database.h"
#include "data/estado_conexion.h"
#include "data/grid.h"
#include "data/table.h"
#include "inicio/inicio_aplicacion.h"
#include "modulos/modulos.h"
#include "services/adaptacion_formularios.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "testing/own_postgres_server.h"
#include "testing/small_filesystem.h"
#include "testing/test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using Kind = plat::Presenter::Kind;

namespace terminal_sin_conexion_db_test {

const QString kSinConexion = QStringLiteral("Sin conexión con la base de datos");

// Words that only a statement would put in a message (as a statement writes them), and the
// engine's words or the framework's runners' (in any case).
const char *const kPalabrasSentencia[] = {"SELECT",   "INSERT", "MARCAJE",
                                          "OPERARIO", "FROM",   "WHERE"};
const char *const kPalabrasMotor[] = {"server",    "connection", "terminat", "socket",
                                      "could not", "error.",     "motivo",   "sentencia"};

// What the presenter showed, each "kind: text".
QStringList mostrados(plat::ScriptedPresenter &presentador)
{
    QStringList textos;
    for (const plat::ScriptedPresenter::Shown &m : presentador.shown()) {
        if (m.kind == Kind::Prompt || m.kind == Kind::Question || m.kind == Kind::Modal)
            continue;
        textos.append(QString::number(int(m.kind)) + QStringLiteral(": ") + m.text);
    }
    return textos;
}

// A message a person reads at the Terminal: Spanish, no statement, no engine's words.
void esperarMensajeLimpio(const QString &texto)
{
    for (const char *palabra : kPalabrasSentencia)
        EXPECT_FALSE(texto.contains(QLatin1String(palabra), Qt::CaseSensitive))
            << palabra << " en: " << texto.toStdString();
    for (const char *palabra : kPalabrasMotor)
        EXPECT_FALSE(texto.contains(QLatin1String(palabra), Qt::CaseInsensitive))
            << palabra << " en: " << texto.toStdString();
}

} // namespace terminal_sin_conexion_db_test

using namespace terminal_sin_conexion_db_test;

// The program started on a database of the test's own for the user ANA, with operators 7 and 8,
// centres CORTE and SOLD and an open order 5001 with unit 10, the clock on 17 March 2026. The
// engine's side (a PostgreSQL server of the suite's own, or a SQLite folder) is the subclass's.
class PlantaSinConexion : public ::testing::Test
{
protected:
    // The keys of "[Microsoft SQL Server]" that put the databases on the engine.
    virtual QString clavesMotor() = 0;
    // A connection of the test's own to the catalog Catalogo.
    virtual plat::sql::ConnectionSettings ajustes(const QString &Catalogo) = 0;
    // Called once the start-up read DAZEVE.INI, before the frame opens the company.
    virtual void antesDelMarco() {}

    void arrancar()
    {
        reloj = std::make_unique<plat::ScopedClock>(
            plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(8, 0, 0)));
        const QString ini = trabajo.filePath(QStringLiteral("planta.ini"));
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write((QStringLiteral("[Microsoft SQL Server]\r\n") + clavesMotor() +
                       QStringLiteral("AliasBaseDatosModelo=MODELO\r\n"
                                      "AliasBaseDatosGeneral=GENERAL\r\n"
                                      "[Configuración]\r\nHashClaveAdministrador=") +
                       kHashClaveAdministradorPruebas + QStringLiteral("\r\n"))
                          .toUtf8());
        archivo.close();
        ASSERT_TRUE(IniciarServiciosAplicacion({QStringLiteral("I=") + ini}))
            << presentador->texts().join(u'\n').toStdString();
        iniciado = true;
        RegistrarModulosPrograma();
        TfGENEINIC &servicios = fGENEINIC();
        ASSERT_TRUE(servicios.CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                                 QStringLiteral("DatabaseGeneral"), QString()));
        ASSERT_TRUE(servicios.CreacionTablaSQLOk(QStringLiteral("EMPRESA"),
                                                 QStringLiteral("DatabaseGeneral"), QString()));
        ASSERT_TRUE(servicios.CreacionBDEmpresaOK(1));
        plat::sql::Connection &general = servicios.DatabaseGeneral->Conexion();
        general.execute(QStringLiteral("DELETE FROM EMPRESA"));
        general.execute(QStringLiteral("DELETE FROM USUARIO"));
        general.execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES "
                                       "(1, 'Fundiciones del Norte', 'FD')"));
        general.execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, "
                                       "ClaveAcceso, Empresas) VALUES ('ANA', 'Ana', "
                                       "'Usuario', ?, ?)"),
                        {kHashClaveAdministradorPruebas, QStringLiteral("1\r\n")});
        antesDelMarco();
        presentador->answerPrompt(QStringLiteral("ANA"));
        presentador->answerPrompt(QStringLiteral("clave"));
        marco = new TfZULTMENU(&plat::Component::Application());
        marco->resize(1280, 720);
        marco->show();
        ASSERT_TRUE(marco->FormShow()) << presentador->texts().join(u'\n').toStdString();
        QCoreApplication::processEvents();
        ASSERT_NE(marco->Terminal(), nullptr);
        for (const char *tabla : {"OPERARIO", "PROCESO", "ORDENF", "UDADINT", "MARCAJE"})
            ASSERT_TRUE(servicios.CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                     QStringLiteral("Database"), QString()));
        plat::sql::Connection &empresa = servicios.Database->Conexion();
        for (const char *sentencia : {
                 "INSERT INTO OPERARIO (Codigo, Nombre) VALUES (7, 'Ana Pérez')",
                 "INSERT INTO OPERARIO (Codigo, Nombre) VALUES (8, 'Luis Gómez')",
                 "INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('CORTE', 'Corte láser')",
                 "INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('SOLD', 'Soldadura')",
                 "INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5001, "
                 "'Bastidor', 'Abierta')",
                 "INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                 "TipoOperacion, CodigoProceso, Cantidad) VALUES (5001, '10', 'OP10', "
                 "'Soldar largueros', 'Normal', 'SOLD', 100)",
             })
            empresa.execute(QString::fromUtf8(sentencia));
        QApplication::setActiveWindow(marco);
        presentador->clear();
    }

    void TearDown() override
    {
        delete marco.data();
        if (iniciado) {
            FinalizarModulos();
            if (TfGENEINIC::Instancia())
                AdaptacionFormularios::CierraFormsAplicacion();
            FinalizarServiciosAplicacion();
        }
        reloj.reset();
    }

    TfZULTPRIN &terminal() { return *marco->Terminal(); }

    // The marks of the company, counted on a connection of the test's own.
    int marcas()
    {
        plat::sql::Connection empresa(ajustes(QStringLiteral("MODELO1")));
        return empresa.execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE")).value(0, 0).toInt();
    }

    // Presses the action button of Tecla with the prompts answered by Respuestas, in order.
    void accion(const char *Tecla, const QList<std::optional<QString>> &Respuestas,
                const QList<bool> &Preguntas = {})
    {
        for (const std::optional<QString> &respuesta : Respuestas)
            presentador->answerPrompt(respuesta);
        for (bool si : Preguntas)
            presentador->answerQuestion(si);
        terminal().BotonAccion(QString::fromLatin1(Tecla))->click();
        QCoreApplication::processEvents();
    }

    // An operator's entry at the Terminal.
    void entrada(const char *Operario, const QList<bool> &Preguntas = {})
    {
        accion("F1", {QString::fromLatin1(Operario)}, Preguntas);
    }

    // The clock moved on by Segundos.
    void avanzar(int Segundos)
    {
        reloj->clock().set(plat::DateTime(plat::now().value() + Segundos / 86400.0));
    }

    // The messages shown, checked to be one per failed action in the Terminal's words.
    QStringList mensajes()
    {
        const QStringList textos = mostrados(*presentador);
        for (const QString &texto : textos)
            esperarMensajeLimpio(texto);
        return textos;
    }

    static QString aviso(const QString &Texto)
    {
        return QString::number(int(Kind::Warning)) + QStringLiteral(": ") + Texto;
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    std::unique_ptr<plat::ScopedClock> reloj;
    QPointer<TfZULTMENU> marco;
    bool iniciado = false;
};

// --- PostgreSQL: the server goes away and comes back
// ----------------------------------------------

class TerminalServidorCaido : public PlantaSinConexion
{
protected:
    static void SetUpTestSuite() { s_servidor = new testsupport::OwnPostgresServer(); }
    static void TearDownTestSuite()
    {
        delete s_servidor;
        s_servidor = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_OWN_POSTGRES(*s_servidor);
        arrancar();
    }

    void TearDown() override
    {
        PlantaSinConexion::TearDown();
        if (s_servidor && s_servidor->ok()) {
            s_servidor->start(); // a test that failed with the server stopped
            plat::sql::Connection master(ajustes(QStringLiteral("master")));
            for (const char *catalogo : {"MODELO1", "MODELO", "GENERAL"}) {
                if (master.catalogExists(QLatin1String(catalogo)))
                    master.dropCatalog(QLatin1String(catalogo));
            }
        }
    }

    QString clavesMotor() override
    {
        QString claves = QStringLiteral("MotorSQL=PostgreSQL\r\nNombreServidorSQL=");
        const QString conexion = s_servidor->connInfo();
        claves += conexion.section(QStringLiteral("host="), 1).section(u' ', 0, 0);
        return claves + QStringLiteral("\r\nPuertoPostgreSQL=5432\r\nBaseDatosPostgreSQL=postgres"
                                       "\r\nCodigoUsuarioSQL=postgres\r\n");
    }

    plat::sql::ConnectionSettings ajustes(const QString &Catalogo) override
    {
        plat::sql::ConnectionSettings s;
        s.engine = plat::sql::Engine::PostgreSQL;
        s.server = s_servidor->connInfo();
        s.catalog = Catalogo;
        s.connectTimeoutSeconds = 5;
        return s;
    }

    static void parar() { ASSERT_TRUE(s_servidor->stop()); }
    static void arrancarServidor() { ASSERT_TRUE(s_servidor->start()); }

    static testsupport::OwnPostgresServer *s_servidor;
};

testsupport::OwnPostgresServer *TerminalServidorCaido::s_servidor = nullptr;

// Stopped and started while nobody uses the Terminal: the next entry is written as if nothing
// had happened.
TEST_F(TerminalServidorCaido, ParadoYArrancadoEnReposo)
{
    entrada("7");
    ASSERT_EQ(marcas(), 1);
    parar();
    arrancarServidor();
    entrada("8");
    EXPECT_EQ(marcas(), 2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
    EXPECT_TRUE(EstadoConexion::Instancia().Disponible());
}

// An action while the server is down ends with one message in the Terminal's words; the top line
// says the connection is missing and the timer checks it now and then, until it is back; then
// the Display returns to the clock and the next entry is written, once.
TEST_F(TerminalServidorCaido, UnaAccionSinServidorYLaVueltaDeLaConexion)
{
    TfZULTPRIN &t = terminal();
    entrada("7");
    ASSERT_EQ(marcas(), 1);
    QWidget *foco = QApplication::focusWidget();
    ASSERT_TRUE(foco && t.isAncestorOf(foco));
    parar();

    entrada("8");
    EXPECT_EQ(mensajes(),
              QStringList{aviso(kSinConexion + QStringLiteral(": no se ha podido comprobar el "
                                                              "operario"))});
    EXPECT_FALSE(EstadoConexion::Instancia().Disponible());
    EXPECT_EQ(t.TextoDisplay(),
              kSinConexion + QStringLiteral(": no se ha podido comprobar el operario"));
    EXPECT_EQ(t.TextoInformacion(), QString());   // the entry state is clean
    EXPECT_EQ(QApplication::focusWidget(), foco); // the next key still reaches the Terminal
    if (const QString carpeta = qEnvironmentVariable("DUVUROV_CAPTURAS"); !carpeta.isEmpty())
        marco->grab().save(QDir(carpeta).filePath(QStringLiteral("terminal_sin_conexion.png")));

    // The checks: one every few seconds on the clock, never sooner.
    const int antes = t.ComprobacionesConexion();
    t.ComprobarConexion();
    EXPECT_EQ(t.ComprobacionesConexion(), antes);
    avanzar(TfZULTPRIN::kSegundosComprobacion);
    t.ComprobarConexion();
    EXPECT_EQ(t.ComprobacionesConexion(), antes + 1);
    EXPECT_FALSE(t.ConexionDisponible());
    // An action's message gives way to the missing connection at the next action's start.
    accion("F1", {std::nullopt});
    EXPECT_EQ(t.TextoDisplay(), kSinConexion);

    // Back: the timer's own tick finds it, says so, and after a while shows the clock again.
    arrancarServidor();
    avanzar(TfZULTPRIN::kSegundosComprobacion);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.ConexionDisponible(); }, 5000));
    EXPECT_EQ(t.TextoDisplay(), TfZULTPRIN::TextoConexionRestablecida());
    avanzar(TfZULTPRIN::kSegundosAvisoRestablecida);
    t.ComprobarConexion();
    EXPECT_EQ(t.TextoRelojDisplay(), QString()); // the clock has the whole Display
    EXPECT_TRUE(t.TextoDisplay().startsWith(QStringLiteral("17 de Marzo de 2026")))
        << t.TextoDisplay().toStdString();

    entrada("8");
    EXPECT_EQ(marcas(), 2);
    EXPECT_EQ(mensajes().size(), 1);
    EXPECT_EQ(t.TextoDisplay(), QStringLiteral("Marcaje registrado correctamente"));
}

// With the server away every action ends at its first look-up with one message naming what it
// could not do, and nothing else: no second box, no statement, no prompt after the failure.
TEST_F(TerminalServidorCaido, CadaAccionSinServidorTerminaConUnMensaje)
{
    TfZULTPRIN &t = terminal();
    entrada("7");
    ASSERT_EQ(marcas(), 1);
    parar();
    const QString operario = QStringLiteral("no se ha podido comprobar el operario");
    struct Caso
    {
        const char *tecla;
        QList<std::optional<QString>> respuestas;
        QList<bool> preguntas;
        QString consecuencia;
    };
    const QList<Caso> casos = {
        {"F1", {QStringLiteral("7")}, {}, operario},
        {"F2", {QStringLiteral("7")}, {}, operario},
        {"F3", {QStringLiteral("7")}, {}, operario},
        {"F6", {QStringLiteral("7")}, {}, operario},
        {"F7", {QStringLiteral("7")}, {}, operario},
        {"F8", {QStringLiteral("7")}, {}, operario},
        {"F9", {QStringLiteral("7")}, {}, operario},
        {"SF6", {QStringLiteral("7")}, {}, operario},
        {"F11",
         {QStringLiteral("5001")},
         {},
         QStringLiteral("no se ha podido comprobar la orden "
                        "de trabajo")},
        {"F12",
         {QStringLiteral("17/03/2026")},
         {false},
         QStringLiteral("no se ha podido leer la lista de centros de proceso")},
        {"SF3", {}, {}, QStringLiteral("no se ha podido abrir el monitor")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.tecla);
        presentador->clear();
        accion(caso.tecla, caso.respuestas, caso.preguntas);
        const QString texto = kSinConexion + QStringLiteral(": ") + caso.consecuencia;
        EXPECT_EQ(mensajes(), QStringList{aviso(texto)});
        EXPECT_EQ(t.TextoDisplay(), texto);
        EXPECT_TRUE(presentador->allAnswersUsed());
        EXPECT_EQ(presentador->unanswered(), 0);
        EXPECT_EQ(t.TextoInformacion(), QString());
    }
    EXPECT_EQ(fGENEINIC().GetFormByName(QStringLiteral("fPRESMONC")), nullptr);
    arrancarServidor();
    EXPECT_EQ(marcas(), 1);
}

// The server goes while the summary of a mark is on screen: when it is back by the time the
// operator accepts, the mark is written once; when it is not, nothing is written, one message
// says so, and the timer checks nothing while the confirmation is open. Either way the next mark
// works.
TEST_F(TerminalServidorCaido, DuranteLaConfirmacionDeUnMarcaje)
{
    TfZULTPRIN &t = terminal();
    t.SolicitarConformidad = true;
    struct Caso
    {
        const char *nombre;
        bool vuelveAntesDeAceptar;
        int marcasEscritas;
        QStringList mensajes;
    };
    const QList<Caso> casos = {
        {"vuelve antes de aceptar", true, 1, {}},
        {"sigue parado al aceptar",
         false,
         0,
         {aviso(kSinConexion + QStringLiteral(": el marcaje no se ha registrado"))}},
    };
    int total = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        presentador->clear();
        int comprobacionesEnPantalla = -1;
        presentador->answerModal([&](QDialog &) {
            parar();
            const int antes = t.ComprobacionesConexion();
            // Time passes while the operator reads, and the timer ticks.
            avanzar(2 * TfZULTPRIN::kSegundosComprobacion);
            QTest::qWait(1200);
            t.ComprobarConexion();
            comprobacionesEnPantalla = t.ComprobacionesConexion() - antes;
            if (caso.vuelveAntesDeAceptar)
                arrancarServidor();
            return int(QDialog::Accepted);
        });
        accion("F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
        EXPECT_EQ(comprobacionesEnPantalla, 0);
        EXPECT_EQ(mensajes(), caso.mensajes);
        if (!caso.vuelveAntesDeAceptar) {
            EXPECT_EQ(t.TextoDisplay(),
                      kSinConexion + QStringLiteral(": el marcaje no se ha registrado"));
            arrancarServidor();
        }
        total += caso.marcasEscritas;
        EXPECT_EQ(marcas(), total);
        // The next mark: the start just written is finished, or a new start is made.
        presentador->clear();
        t.SolicitarConformidad = false;
        if (caso.vuelveAntesDeAceptar)
            accion("F7", {QStringLiteral("7"), QStringLiteral("40")}, {true});
        else
            accion("F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
        ++total;
        EXPECT_EQ(marcas(), total);
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
        t.SolicitarConformidad = true;
    }
}

// The lines of a finish over several orders cannot be checked while the server is away: the
// grid closes, one message says why, the start stays open and no line is written; once the
// server is back the same finish writes its line.
TEST_F(TerminalServidorCaido, FinalDeVariasOrdenesSinServidor)
{
    // A start on CORTE without an order.
    accion("F6", {QStringLiteral("7"), QString(), QStringLiteral("CORTE")}, {true});
    ASSERT_EQ(marcas(), 1);
    const auto finalizar = [this](bool Caido) {
        presentador->answerModal([this, Caido](QDialog &dialogo) {
            auto *rejilla = dynamic_cast<TfZULTMULT *>(&dialogo);
            if (!rejilla)
                return int(QDialog::Rejected);
            rejilla->Temporal->Append();
            const auto valor = [rejilla](const char *campo, const QVariant &v) {
                rejilla->Temporal->FieldByName(QString::fromLatin1(campo))->SetValue(v);
            };
            valor("NumeroOrden", QStringLiteral("5001"));
            valor("UnidadInterna", QStringLiteral("10"));
            valor("CantidadTerminada", 30);
            valor("GradoAvance", QStringLiteral("2"));
            rejilla->Temporal->Post();
            if (Caido)
                parar();
            rejilla->pb_Conforme->click();
            return rejilla->result();
        });
        // The start in hand is the one to finish.
        accion("F7", {QStringLiteral("7")}, {true});
    };
    finalizar(true);
    // The grid's lines live on the same server: reading them back is what fails first.
    const QString texto = kSinConexion + QStringLiteral(": no se han podido comprobar las líneas");
    EXPECT_EQ(mensajes(), QStringList{aviso(texto)});
    EXPECT_EQ(terminal().TextoDisplay(), texto);
    arrancarServidor();
    EXPECT_EQ(marcas(), 1);

    presentador->clear();
    finalizar(false);
    EXPECT_EQ(marcas(), 2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
}

// The monitor open while the server goes: the refresh that finds it gone pauses the monitor
// with a banner and no box; its checks every ten seconds find it still away; once it is back
// the monitor refreshes by itself and the banner goes. The Terminal's next entry is written.
TEST_F(TerminalServidorCaido, ElMonitorSePausaYSeReanuda)
{
    accion("SF3", {});
    auto *monitor =
        qobject_cast<TfPRESMONC *>(fGENEINIC().GetFormByName(QStringLiteral("fPRESMONC")));
    ASSERT_NE(monitor, nullptr);
    const int refrescos = monitor->Refrescos();
    EXPECT_EQ(monitor->TextoAviso(), QString());
    QWidget *foco = QApplication::focusWidget();

    parar();
    avanzar(TfPRESMONC::kIntervaloRefrescoSegundos);
    monitor->Timer1Timer();
    EXPECT_TRUE(monitor->Pausado());
    EXPECT_TRUE(monitor->TextoAviso().startsWith(kSinConexion))
        << monitor->TextoAviso().toStdString();
    EXPECT_TRUE(monitor->AvisoConexion->isVisible());
    EXPECT_EQ(monitor->Refrescos(), refrescos);
    EXPECT_EQ(QApplication::focusWidget(), foco);
    // Whoever looks at it reads the banner across the window, above the grid.
    EXPECT_GE(monitor->AvisoConexion->width(), monitor->width() - 2);
    EXPECT_LT(monitor->AvisoConexion->y(), monitor->DBGrid1->mapTo(monitor, QPoint()).y());
    EXPECT_GE(monitor->AvisoConexion->height(),
              monitor->AvisoConexion->heightForWidth(monitor->AvisoConexion->width()));
    if (const QString carpeta = qEnvironmentVariable("DUVUROV_CAPTURAS"); !carpeta.isEmpty())
        marco->grab().save(QDir(carpeta).filePath(QStringLiteral("monitor_sin_conexion.png")));

    // Paused: the checks come every ten seconds, and nothing else is run.
    avanzar(TfPRESMONC::kIntervaloRefrescoSegundos - 1);
    monitor->Timer1Timer();
    EXPECT_EQ(monitor->ComprobacionesConexion(), 0);
    avanzar(1);
    monitor->Timer1Timer();
    EXPECT_EQ(monitor->ComprobacionesConexion(), 1);
    EXPECT_TRUE(monitor->Pausado());

    arrancarServidor();
    avanzar(TfPRESMONC::kIntervaloRefrescoSegundos);
    monitor->Timer1Timer();
    EXPECT_FALSE(monitor->Pausado());
    EXPECT_EQ(monitor->TextoAviso(), QString());
    EXPECT_FALSE(monitor->AvisoConexion->isVisible());
    EXPECT_EQ(monitor->Refrescos(), refrescos + 1);
    EXPECT_TRUE(mostrados(*presentador).isEmpty())
        << mostrados(*presentador).join(u'\n').toStdString();

    monitor->close();
    QCoreApplication::processEvents();
    const int antes = marcas();
    entrada("7");
    EXPECT_EQ(marcas(), antes + 1);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
}

// A loss found by the Terminal's action pauses the open monitor at once, without a statement of
// its own; the Terminal's check that finds the server back resumes it.
TEST_F(TerminalServidorCaido, ElMonitorSigueAlTerminal)
{
    accion("SF3", {});
    auto *monitor =
        qobject_cast<TfPRESMONC *>(fGENEINIC().GetFormByName(QStringLiteral("fPRESMONC")));
    ASSERT_NE(monitor, nullptr);
    const int refrescos = monitor->Refrescos();
    parar();
    entrada("7");
    EXPECT_TRUE(monitor->Pausado());
    EXPECT_EQ(mensajes().size(), 1);
    arrancarServidor();
    avanzar(TfZULTPRIN::kSegundosComprobacion);
    terminal().ComprobarConexion();
    EXPECT_TRUE(terminal().ConexionDisponible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor->Pausado(); }, 5000));
    EXPECT_EQ(monitor->Refrescos(), refrescos + 1);
    EXPECT_EQ(mensajes().size(), 1);
}

// The Terminal's session ended from another session (an administrator's pg_terminate_backend):
// the next action opens it again and is written without a word.
TEST_F(TerminalServidorCaido, SesionTerminadaDesdeOtra)
{
    entrada("7");
    ASSERT_EQ(marcas(), 1);
    // As an administrator does it, from psql's side of the server. The sessions are over once
    // their processes are gone (the server forgets a session a moment before its process closes
    // the socket): the end has reached the Terminal's side by then, as it has long before an
    // operator's next key.
    PGconn *administrador = PQconnectdb(s_servidor->connInfo().toUtf8().constData());
    PGresult *r = PQexec(administrador, "SELECT pid, pg_terminate_backend(pid) FROM "
                                        "pg_stat_activity WHERE pid <> pg_backend_pid() AND "
                                        "datname IS NOT NULL");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(administrador);
    std::vector<pid_t> procesos;
    for (int f = 0; f < PQntuples(r); ++f)
        procesos.push_back(pid_t(std::atoi(PQgetvalue(r, f, 0))));
    PQclear(r);
    PQfinish(administrador);
    ASSERT_FALSE(procesos.empty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(procesos.begin(), procesos.end(),
                               [](pid_t p) { return ::kill(p, 0) != 0; });
        },
        5000));
    entrada("8");
    EXPECT_EQ(marcas(), 2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
    EXPECT_EQ(terminal().TextoDisplay(), QStringLiteral("Marcaje registrado correctamente"));
}

// --- SQLite: a catalog busy past the wait, and a full disk
// -----------------------------------------

// The program on SQLite in Carpeta (a temporary folder unless a test gives another).
class TerminalSqliteSinEscritura : public PlantaSinConexion
{
protected:
    void SetUp() override
    {
        if (carpeta.isEmpty()) {
            ASSERT_TRUE(temporal.isValid());
            carpeta = temporal.path();
        }
        arrancar();
    }

    QString clavesMotor() override
    {
        return QStringLiteral("MotorSQL=SQLite\r\nCarpetaDatosSQLite=") + carpeta +
               QStringLiteral("\r\n");
    }

    plat::sql::ConnectionSettings ajustes(const QString &Catalogo) override
    {
        plat::sql::ConnectionSettings s;
        s.engine = plat::sql::Engine::SQLite;
        s.folder = carpeta;
        s.catalog = Catalogo;
        return s;
    }

    // The station waits little for a busy database, so that the test need not.
    void antesDelMarco() override { Servicios().AjustesConexionSQL.busyTimeoutMs = 300; }

    plat::sql::Connection &empresa() { return fGENEINIC().Database->Conexion(); }
    QString archivoEmpresa() { return QDir(carpeta).filePath(QStringLiteral("MODELO1.sqlite")); }

    QTemporaryDir temporal;
    QString carpeta;
};

// Another process holds the company's catalog for writing past the busy time-out: the entry is
// refused with one message, nothing is written; once the other lets go, the next entry works.
TEST_F(TerminalSqliteSinEscritura, OcupadaPorOtroProceso)
{
    ASSERT_EQ(empresa().settings().busyTimeoutMs, 300);
    QProcess otro;
    otro.start(QStringLiteral("sqlite3"), {archivoEmpresa()});
    if (!otro.waitForStarted(5000))
        GTEST_SKIP() << "sin el programa sqlite3";
    otro.write("BEGIN IMMEDIATE; SELECT 'tomada';\n");
    ASSERT_TRUE(otro.waitForReadyRead(5000));

    entrada("7");
    const QString ocupada =
        QStringLiteral("La base de datos está ocupada por otro puesto: el marcaje no se ha "
                       "registrado");
    EXPECT_EQ(mensajes(), QStringList{aviso(ocupada)});
    EXPECT_EQ(terminal().TextoDisplay(), ocupada);
    EXPECT_FALSE(empresa().inTransaction());

    otro.write("ROLLBACK;\n.quit\n");
    otro.closeWriteChannel();
    ASSERT_TRUE(otro.waitForFinished(5000));
    EXPECT_EQ(marcas(), 0);
    presentador->clear();
    entrada("7");
    EXPECT_EQ(marcas(), 1);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
}

// The databases on a small disk of their own.
class TerminalSqliteDiscoLleno : public TerminalSqliteSinEscritura
{
protected:
    void SetUp() override
    {
        REQUIRE_SMALL_FILESYSTEM(disco);
        carpeta = disco.path();
        TerminalSqliteSinEscritura::SetUp();
    }

    testsupport::SmallFilesystem disco{64};
};

// The disk that holds the company's catalog has no byte left: the entry is refused with one
// message and nothing half-written; once there is room again, the next entry works.
TEST_F(TerminalSqliteDiscoLleno, LaEntradaNoSeEscribeYLuegoSi)
{
    entrada("7");
    ASSERT_EQ(marcas(), 1);
    // The write-ahead log is emptied into the catalog and cut to nothing, so that a mark needs
    // room on the disk and not only in a log file written before.
    sqlite3 *nativa = nullptr;
    ASSERT_EQ(sqlite3_open(archivoEmpresa().toUtf8().constData(), &nativa), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(nativa, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(nativa);
    disco.fill();

    // Another operator's entry, so that no question about the previous one comes first.
    entrada("8");
    disco.empty();
    EXPECT_EQ(mensajes(), QStringList{aviso(QStringLiteral("El disco o la base de datos está "
                                                           "lleno: el marcaje no se ha "
                                                           "registrado"))});
    EXPECT_EQ(marcas(), 1);
    EXPECT_FALSE(empresa().inTransaction());

    presentador->clear();
    entrada("8");
    EXPECT_EQ(marcas(), 2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(u'\n').toStdString();
}
