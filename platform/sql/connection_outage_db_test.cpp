// A database server that goes away and comes back, on a real PostgreSQL server of the test's
// own (stopped and started, or its sessions ended from another session), and SQLite's
// counterparts: a file locked by another process past the busy time-out and a full database.
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "testing/own_postgres_server.h"
#include "testing/small_filesystem.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/types.h>

using plat::sql::Connection;
using plat::sql::ConnectionEvent;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;
using plat::sql::SqlError;

namespace {

const char kCreateMarcaje[] =
    "CREATE TABLE MARCAJE (Numero INTEGER NOT NULL, Operario VARCHAR(10) DEFAULT '' NULL, "
    "Fecha DATETIME NULL, CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))";

// What the process's listener heard, in order.
class Listener
{
public:
    Listener()
    {
        m_previous = plat::sql::setConnectionListener(
            [this](Connection &, ConnectionEvent event) { events.push_back(event); });
    }
    ~Listener() { plat::sql::setConnectionListener(std::move(m_previous)); }

    std::vector<ConnectionEvent> events;

private:
    plat::sql::ConnectionListener m_previous;
};

int count(Connection &c, const QString &table = QStringLiteral("MARCAJE"))
{
    return c.execute(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0, 0).toInt();
}

// The message a person may read: Spanish, without the engine's words or the statement.
void expectPlainMessage(const SqlError &e)
{
    EXPECT_FALSE(e.message().contains(QLatin1String("server"), Qt::CaseInsensitive))
        << qPrintable(e.message());
    EXPECT_FALSE(e.message().contains(QLatin1String("SELECT"), Qt::CaseInsensitive))
        << qPrintable(e.message());
    EXPECT_FALSE(e.message().contains(QLatin1String("INSERT"), Qt::CaseInsensitive))
        << qPrintable(e.message());
}

} // namespace

class ServidorCaido : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new testsupport::OwnPostgresServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_OWN_POSTGRES(*s_server);
        Connection admin(settings(QStringLiteral("master")));
        if (!admin.catalogExists(QStringLiteral("FABRICA"))) {
            admin.createCatalog(QStringLiteral("FABRICA"));
            Connection fabrica(settings(QStringLiteral("FABRICA")));
            fabrica.execute(QString::fromLatin1(kCreateMarcaje));
        }
        Connection fabrica(settings(QStringLiteral("FABRICA")));
        fabrica.execute(QStringLiteral("DELETE FROM MARCAJE"));
    }

    static ConnectionSettings settings(const QString &catalog)
    {
        ConnectionSettings s;
        s.engine = Engine::PostgreSQL;
        s.server = s_server->connInfo();
        s.catalog = catalog;
        s.connectTimeoutSeconds = 5;
        return s;
    }

    // Ends every other session of the server, as an administrator's pg_terminate_backend does
    // from psql, and waits until their processes have gone: the function only signals them, and
    // an operator's next action comes well after the sessions ended, not in the same instant.
    static void endOtherSessions()
    {
        PGconn *admin = PQconnectdb(s_server->connInfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
        PGresult *res = PQexec(admin, "SELECT pid, pg_terminate_backend(pid) FROM "
                                      "pg_stat_activity WHERE pid <> pg_backend_pid() AND "
                                      "backend_type = 'client backend'");
        EXPECT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(admin);
        std::vector<pid_t> ended;
        for (int row = 0; row < PQntuples(res); ++row)
            ended.push_back(pid_t(std::atoi(PQgetvalue(res, row, 0))));
        PQclear(res);
        PQfinish(admin);
        for (const pid_t pid : ended) {
            for (int wait = 0; wait < 1000 && ::kill(pid, 0) == 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static void insert(Connection &c, int number)
    {
        c.execute(QStringLiteral("INSERT INTO MARCAJE (Numero, Operario, Fecha) VALUES (?, ?, "
                                 "getdate())"),
                  {number, QStringLiteral("OP1")});
    }

    static testsupport::OwnPostgresServer *s_server;
};

testsupport::OwnPostgresServer *ServidorCaido::s_server = nullptr;

// The next statement after the server is back, or after the session was ended from another
// session, opens the connection again in the same catalog and runs: nothing is lost or doubled,
// and the listener hears the loss and the return once each.
TEST_F(ServidorCaido, LaSentenciaSiguienteAbreDeNuevoLaConexion)
{
    struct Caso
    {
        const char *nombre;
        std::function<void()> corte;
    };
    const std::vector<Caso> casos = {
        {"servidor parado y arrancado",
         [] {
             ASSERT_TRUE(s_server->stop());
             ASSERT_TRUE(s_server->start());
         }},
        {"sesión terminada desde otra", [] { endOtherSessions(); }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Listener listener;
        Connection c(settings(QStringLiteral("master")));
        c.open();
        c.useCatalog(QStringLiteral("FABRICA")); // the catalog in use, not the one opened
        c.setCommandTimeout(30);
        insert(c, 1);
        caso.corte();
        insert(c, 2); // the first action after the outage succeeds
        EXPECT_EQ(count(c), 2);
        EXPECT_EQ(c.currentCatalog(), QStringLiteral("FABRICA"));
        EXPECT_FALSE(c.lost());
        EXPECT_EQ(listener.events,
                  (std::vector<ConnectionEvent>{ConnectionEvent::Lost, ConnectionEvent::Restored}));
        c.execute(QStringLiteral("DELETE FROM MARCAJE"));
    }
}

// While the server is down every statement fails as Unreachable with a plain Spanish message,
// the connection stays open to its callers, and the first one after the server is back runs.
TEST_F(ServidorCaido, MientrasFaltaElServidorCadaSentenciaFallaYLuegoFunciona)
{
    Listener listener;
    Connection c(settings(QStringLiteral("FABRICA")));
    insert(c, 1);
    ASSERT_TRUE(s_server->stop());
    for (int intento = 0; intento < 3; ++intento) {
        try {
            insert(c, 2);
            ADD_FAILURE() << "a statement ran with the server stopped";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Unreachable);
            expectPlainMessage(e);
        }
        EXPECT_TRUE(c.isOpen());
        EXPECT_TRUE(c.lost());
        // A question to the catalog fails alike: never an answer, never the driver's words.
        try {
            c.tableDefinition(QStringLiteral("NOEXISTE"));
            ADD_FAILURE() << "the catalog answered with the server stopped";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Unreachable);
            expectPlainMessage(e);
        }
    }
    ASSERT_TRUE(s_server->start());
    insert(c, 2);
    EXPECT_EQ(count(c), 2);
    EXPECT_EQ(listener.events,
              (std::vector<ConnectionEvent>{ConnectionEvent::Lost, ConnectionEvent::Restored}));
}

// A transaction open when the connection is lost is gone: its next statement and its commit
// fail, its rollback does nothing, nothing of it is written or replayed, and the connection
// works again afterwards. Also when the loss is found in the middle of the transaction's
// pipelined statement.
TEST_F(ServidorCaido, UnaTransaccionPerdidaFallaYNoSeRepite)
{
    for (const bool encontradaAlEnviar : {true, false}) {
        SCOPED_TRACE(encontradaAlEnviar ? "found before the statement" : "found by the commit");
        Connection c(settings(QStringLiteral("FABRICA")));
        c.execute(QStringLiteral("DELETE FROM MARCAJE"));
        c.beginTransaction();
        insert(c, 10);
        endOtherSessions();
        if (encontradaAlEnviar) {
            try {
                insert(c, 11);
                ADD_FAILURE() << "a statement of a lost transaction ran";
            } catch (const SqlError &e) {
                EXPECT_EQ(e.kind(), SqlError::Kind::Unreachable);
                expectPlainMessage(e);
            }
            EXPECT_TRUE(c.inTransaction()); // waits for the caller's rollback
            EXPECT_NO_THROW(c.rollback());
        } else {
            EXPECT_THROW(c.commit(), SqlError);
        }
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(count(c), 0);
        // The connection is sound again: a transaction commits, and the pipeline is left.
        c.beginTransaction();
        insert(c, 12);
        insert(c, 13);
        c.commit();
        EXPECT_EQ(count(c), 2);
    }
}

// The session's named locks end with it: the connection takes them again when no other station
// took them meanwhile.
TEST_F(ServidorCaido, LosBloqueosConNombreSeRecuperan)
{
    Connection c(settings(QStringLiteral("FABRICA")));
    ASSERT_TRUE(c.tryLock(QStringLiteral("TERMINAL1")));
    ASSERT_TRUE(c.tryLock(QStringLiteral("TERMINAL2")));
    endOtherSessions();
    Connection otra(settings(QStringLiteral("FABRICA")));
    ASSERT_TRUE(otra.tryLock(QStringLiteral("TERMINAL2"))); // taken while c was away
    EXPECT_EQ(count(c), 0);                                 // c opens again
    EXPECT_TRUE(c.holdsLock(QStringLiteral("TERMINAL1")));
    EXPECT_FALSE(c.holdsLock(QStringLiteral("TERMINAL2")));
    Connection tercera(settings(QStringLiteral("FABRICA")));
    EXPECT_FALSE(tercera.tryLock(QStringLiteral("TERMINAL1")));
}

// A connection closed while lost is heard of no more: the listener hears it end.
TEST_F(ServidorCaido, UnaConexionCerradaMientrasEstaPerdidaTermina)
{
    Listener listener;
    {
        Connection c(settings(QStringLiteral("FABRICA")));
        EXPECT_EQ(count(c), 0);
        ASSERT_TRUE(s_server->stop());
        EXPECT_THROW(count(c), SqlError);
    }
    ASSERT_TRUE(s_server->start());
    EXPECT_EQ(listener.events,
              (std::vector<ConnectionEvent>{ConnectionEvent::Lost, ConnectionEvent::Ended}));
}

// SQLite: a catalog locked by another process past the busy time-out, and a full disk, fail the
// statement with their own kind and a plain message; nothing of the transaction is written; the
// next statement runs once the cause is gone.
TEST(SqliteOcupadaOLlena, FallaSinEscribirNadaYLuegoFunciona)
{
    testsupport::SmallFilesystem disk;
    REQUIRE_SMALL_FILESYSTEM(disk);
    ConnectionSettings s;
    s.engine = Engine::SQLite;
    s.folder = disk.path();
    s.catalog = QStringLiteral("master");
    {
        Connection master(s);
        master.createCatalog(QStringLiteral("FABRICA"));
    }
    s.catalog = QStringLiteral("FABRICA");
    s.busyTimeoutMs = 300;
    Connection c(s);
    c.execute(QString::fromLatin1(kCreateMarcaje));
    const auto insertTwo = [&c](int first) {
        try {
            c.beginTransaction();
            c.execute(QStringLiteral("INSERT INTO MARCAJE (Numero, Operario) VALUES (?, ?)"),
                      {first, QString(10, u'x')});
            for (int n = first + 1; n < first + 2000; ++n) {
                c.execute(QStringLiteral("INSERT INTO MARCAJE (Numero, Operario) VALUES (?, ?)"),
                          {n, QString(10, u'x')});
            }
            c.commit();
            ADD_FAILURE() << "the transaction was written";
        } catch (const SqlError &) {
            if (c.inTransaction())
                c.rollback();
            throw;
        }
    };

    // Busy: another process holds the write lock.
    {
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"), {disk.path() + QStringLiteral("/FABRICA.sqlite")});
        if (!holder.waitForStarted(5000))
            GTEST_SKIP() << "sin el programa sqlite3";
        holder.write("BEGIN IMMEDIATE; SELECT 'held';\n");
        ASSERT_TRUE(holder.waitForReadyRead(5000));
        try {
            insertTwo(1);
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Busy);
            expectPlainMessage(e);
        }
        holder.write("ROLLBACK;\n.quit\n");
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(5000));
    }
    EXPECT_EQ(count(c), 0);
    c.execute(QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1)"));
    EXPECT_EQ(count(c), 1);

    // Full: the disk has no byte left.
    disk.fill();
    try {
        insertTwo(100);
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Full) << qPrintable(e.engineText());
        expectPlainMessage(e);
    }
    EXPECT_EQ(count(c), 1);
    disk.empty();
    c.execute(QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (2)"));
    EXPECT_EQ(count(c), 2);
}
