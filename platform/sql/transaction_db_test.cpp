#include "sql/transaction.h"

#include "sql/extra_functions.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

using plat::sql::Connection;
using plat::sql::Nesting;
using plat::sql::SqlError;
using plat::sql::Transaction;
using plat::sql::TransactionOptions;

namespace {

const QString kApunte = QStringLiteral("INSERT INTO APUNTE (Numero, Texto) VALUES (?, ?)");
const QString kCargo = QStringLiteral("UPDATE CUENTA SET Saldo = Saldo + 1 WHERE Codigo = 1");

// What the work does in each case.
enum class Trabajo {
    Escribe,            // writes row 2
    EscribeYChoca,      // writes row 2, then row 1 again: a duplicate key
    EscribeYFallaAjeno, // writes row 2, then throws an exception of its own
};

} // namespace

class Transactions : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        // Waits for a row lock end after a moment instead of for ever (PostgreSQL's lock
        // time-out, 55P03), for the rest of the calling session.
        plat::sql::ExtraFunction espera;
        espera.name = QStringLiteral("fnPruebaEsperaBloqueoCorta");
        espera.sqliteQuery = QStringLiteral("SELECT 1");
        espera.postgresDefinition = QStringLiteral(
            "CREATE OR REPLACE FUNCTION fnPruebaEsperaBloqueoCorta() RETURNS integer LANGUAGE "
            "plpgsql AS $$ BEGIN PERFORM set_config('lock_timeout', '300', false); RETURN 1; "
            "END $$");
        plat::sql::registerExtraFunction(espera);
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral("CREATE TABLE APUNTE (Numero INT NOT NULL PRIMARY KEY, "
                                   "Texto VARCHAR(20) NULL)"));
        db->execute(QStringLiteral("CREATE TABLE CUENTA (Codigo INT NOT NULL PRIMARY KEY, "
                                   "Saldo INT NOT NULL)"));
        db->execute(QStringLiteral("INSERT INTO CUENTA (Codigo, Saldo) VALUES (1, 0)"));
    }

    // A connection to the test's catalog whose waits for SQLite's write lock end soon, and
    // whose waits for a row lock end soon on PostgreSQL.
    std::unique_ptr<Connection> impaciente()
    {
        plat::sql::ConnectionSettings ajustes = settings(catalogName);
        ajustes.busyTimeoutMs = 200;
        auto c = std::make_unique<Connection>(ajustes);
        c->execute(QStringLiteral("SELECT dbo.fnPruebaEsperaBloqueoCorta()"));
        return c;
    }

    int apuntes(Connection &c)
    {
        return c.execute(QStringLiteral("SELECT COUNT(*) FROM APUNTE")).value(0, 0).toInt();
    }
    int saldo(Connection &c)
    {
        return c.execute(QStringLiteral("SELECT Saldo FROM CUENTA WHERE Codigo = 1"))
            .value(0, 0)
            .toInt();
    }
};
INSTANTIATE_FOR_ENGINES(Transactions);

// Commit, rollback and nesting, on each engine: the rows a second connection sees after the
// outer transaction (when there is one) is committed, and what reaches the caller.
TEST_P(Transactions, CommitsRollsBackAndJoins)
{
    struct Caso
    {
        const char *nombre;
        bool exterior; // a transaction of the caller's is open, holding row 1
        Nesting anidamiento;
        Trabajo trabajo;
        int ejecuciones;   // runs of the work
        bool fallaSql;     // an SqlError reaches the caller (else another exception or none)
        bool fallaAjena;   // the work's own exception reaches the caller
        int avisosUnion;   // calls of whenJoinedFails
        bool sigueAbierta; // the caller's transaction is still open after the call
        int filas;         // rows after the caller's transaction, if any, is committed
    };
    const Caso casos[] = {
        {"propia, termina", false, Nesting::Join, Trabajo::Escribe, 1, false, false, 0, false, 1},
        {"propia, choca tras escribir", false, Nesting::Join, Trabajo::EscribeYChoca, 1, true,
         false, 0, false, 0},
        {"propia, falla fuera de SQL", false, Nesting::Join, Trabajo::EscribeYFallaAjeno, 1, false,
         true, 0, false, 0},
        {"unida, termina", true, Nesting::Join, Trabajo::Escribe, 1, false, false, 0, true, 2},
        {"unida, choca tras escribir", true, Nesting::Join, Trabajo::EscribeYChoca, 1, true, false,
         1, true, 2},
        {"unida, falla fuera de SQL", true, Nesting::Join, Trabajo::EscribeYFallaAjeno, 1, false,
         true, 1, true, 2},
        {"rechazada con una abierta", true, Nesting::Refuse, Trabajo::Escribe, 0, true, false, 0,
         true, 1},
        {"rechazo sin ninguna abierta", false, Nesting::Refuse, Trabajo::Escribe, 1, false, false,
         0, false, 1},
    };
    auto a = connect(catalogName);
    auto b = connect(catalogName);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        db->execute(QStringLiteral("DELETE FROM APUNTE"));
        std::optional<Transaction> exterior;
        if (caso.exterior) {
            exterior.emplace(*a);
            a->execute(kApunte, {1, QStringLiteral("exterior")});
        }
        TransactionOptions opciones;
        opciones.nesting = caso.anidamiento;
        opciones.attempts = 3; // none of these failures is tried again
        int avisos = 0;
        opciones.whenJoinedFails = [&] { ++avisos; };
        int ejecuciones = 0;
        bool fallaSql = false;
        bool fallaAjena = false;
        try {
            const int devuelto = plat::sql::runInTransaction(*a, opciones, [&](Connection &c) {
                ++ejecuciones;
                c.execute(kApunte, {2, QStringLiteral("trabajo")});
                if (caso.trabajo == Trabajo::EscribeYChoca)
                    c.execute(kApunte, {2, QStringLiteral("otra vez")});
                if (caso.trabajo == Trabajo::EscribeYFallaAjeno)
                    throw std::runtime_error("ajeno");
                return 7;
            });
            EXPECT_EQ(devuelto, 7);
        } catch (const SqlError &) {
            fallaSql = true;
        } catch (const std::runtime_error &) {
            fallaAjena = true;
        }
        EXPECT_EQ(ejecuciones, caso.ejecuciones);
        EXPECT_EQ(fallaSql, caso.fallaSql);
        EXPECT_EQ(fallaAjena, caso.fallaAjena);
        EXPECT_EQ(avisos, caso.avisosUnion);
        EXPECT_EQ(a->inTransaction(), caso.sigueAbierta);
        if (exterior) {
            EXPECT_EQ(exterior->isOpen(), caso.sigueAbierta);
            exterior->commit();
        }
        EXPECT_FALSE(a->inTransaction());
        EXPECT_EQ(apuntes(*b), caso.filas);
    }
}

// The guard ends only the transaction it began: not one begun after its own ended another way,
// nor one it joined; and it may outlive its connection.
TEST_P(Transactions, TheGuardEndsOnlyItsOwnTransaction)
{
    auto a = connect(catalogName);
    {
        Transaction propia(*a);
        a->execute(kApunte, {1, QStringLiteral("uno")});
        a->commit(); // ended by the connection's owner
        EXPECT_FALSE(propia.isOpen());
        a->beginTransaction();
        a->execute(kApunte, {2, QStringLiteral("dos")});
    } // must leave the new transaction alone
    ASSERT_TRUE(a->inTransaction());
    {
        Transaction unida(*a);
        EXPECT_TRUE(unida.joined());
        unida.rollback();
        unida.commit();
    }
    ASSERT_TRUE(a->inTransaction());
    a->commit();
    EXPECT_EQ(apuntes(*a), 2);

    {
        Transaction sinCommit(*a);
        a->execute(kApunte, {3, QStringLiteral("tres")});
    }
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(apuntes(*a), 2);

    auto corta = connect(catalogName);
    auto sobrevive = std::make_unique<Transaction>(*corta);
    corta->execute(kApunte, {4, QStringLiteral("cuatro")});
    corta.reset();
    EXPECT_FALSE(sobrevive->isOpen());
    sobrevive.reset();
    EXPECT_EQ(apuntes(*a), 2);
}

// A transaction that meets a lock another connection holds is tried again once the lock is
// gone, from its start (what it wrote before is rolled back, so rows land once); only as many
// times as asked, and never from inside a transaction it joined.
TEST_P(Transactions, BusyAndSerialisationFailuresAreTriedAgain)
{
    enum class Causa {
        Bloqueo,      // another connection holds the write lock (SQLite) or the row (55P03)
        Serializable, // another connection changed the row read (40001, PostgreSQL)
    };
    struct Caso
    {
        const char *nombre;
        Causa causa;
        int intentos;
        bool unida;
        bool termina;   // the work ends written
        int reintentos; // calls of beforeRetry
        int saldo;      // CUENTA's balance at the end
    };
    const Caso casos[] = {
        {"bloqueo, dos intentos", Causa::Bloqueo, 2, false, true, 1, 1},
        {"bloqueo, un intento", Causa::Bloqueo, 1, false, false, 0, 0},
        {"serialización, dos intentos", Causa::Serializable, 2, false, true, 1, 11},
        {"serialización, unida", Causa::Serializable, 3, true, false, 0, 10},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        if (caso.causa == Causa::Serializable && !isPostgres())
            continue; // SQLite's writers take turns on the file: there is no such failure
        db->execute(QStringLiteral("DELETE FROM APUNTE"));
        db->execute(QStringLiteral("UPDATE CUENTA SET Saldo = 0"));
        auto a = impaciente();
        auto b = connect(catalogName);
        if (caso.causa == Causa::Serializable)
            a->setIsolation(plat::sql::Isolation::RepeatableRead);
        if (caso.causa == Causa::Bloqueo) {
            b->beginTransaction();
            b->execute(QStringLiteral("UPDATE CUENTA SET Saldo = Saldo WHERE Codigo = 1"));
        }
        std::optional<Transaction> exterior;
        if (caso.unida)
            exterior.emplace(*a);

        TransactionOptions opciones;
        opciones.attempts = caso.intentos;
        int reintentos = 0;
        opciones.beforeRetry = [&](const SqlError &fallo) {
            ++reintentos;
            EXPECT_EQ(fallo.kind(), SqlError::Kind::Busy) << fallo.what();
            if (b->inTransaction())
                b->rollback();
        };
        int ejecuciones = 0;
        bool termina = true;
        try {
            plat::sql::runInTransaction(*a, opciones, [&](Connection &c) {
                ++ejecuciones;
                const int leido = saldo(c);
                c.execute(kApunte, {1, QStringLiteral("apunte")});
                if (caso.causa == Causa::Serializable && ejecuciones == 1)
                    b->execute(QStringLiteral("UPDATE CUENTA SET Saldo = 10"));
                c.execute(QStringLiteral("UPDATE CUENTA SET Saldo = ? WHERE Codigo = 1"),
                          {leido + 1});
            });
        } catch (const SqlError &fallo) {
            termina = false;
            EXPECT_EQ(fallo.kind(), SqlError::Kind::Busy) << fallo.what();
        }
        EXPECT_EQ(termina, caso.termina);
        EXPECT_EQ(reintentos, caso.reintentos);
        if (exterior) {
            EXPECT_TRUE(exterior->isOpen());
            exterior->rollback();
        }
        if (b->inTransaction())
            b->rollback();
        EXPECT_FALSE(a->inTransaction());
        EXPECT_EQ(apuntes(*b), caso.termina ? 1 : 0);
        EXPECT_EQ(saldo(*b), caso.saldo);
    }
}

// A connection that loses its server in the middle of the work fails as Unreachable, and the
// transaction is not run again whatever the attempts allow: none of it stays, and the next
// statement finds the connection open again. (A SQLite file has no server to lose.)
class PostgresTransactions : public Transactions
{
};
INSTANTIATE_FOR_POSTGRES(PostgresTransactions);

TEST_P(PostgresTransactions, ALostConnectionIsNotReplayed)
{
    auto a = connect(catalogName);
    const QByteArray sesion =
        a->execute(QStringLiteral("SELECT @@SPID")).value(0, 0).toString().toLatin1();
    TransactionOptions opciones;
    opciones.attempts = 3;
    int ejecuciones = 0;
    try {
        plat::sql::runInTransaction(*a, opciones, [&] {
            ++ejecuciones;
            a->execute(kApunte, {1, QStringLiteral("perdido")});
            if (ejecuciones == 1)
                runNative("", "SELECT pg_terminate_backend(" + sesion + ")");
            a->execute(kCargo);
        });
        ADD_FAILURE() << "the work was committed";
    } catch (const SqlError &fallo) {
        EXPECT_EQ(fallo.kind(), SqlError::Kind::Unreachable) << fallo.what();
    }
    EXPECT_EQ(ejecuciones, 1);
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(apuntes(*a), 0);
    EXPECT_EQ(saldo(*a), 0);
}
