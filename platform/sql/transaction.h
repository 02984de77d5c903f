#pragma once

// The one way the system runs work in a transaction: a scoped guard (Transaction) and a helper
// that runs a unit of work in one (runInTransaction). Their rules, for every writer:
//
// Nesting. A connection holds one transaction at a time. Work that starts while its connection
// is in a transaction already joins it (Nesting::Join, the default): its statements are part of
// the caller's transaction, its commit and rollback do nothing, and its failure goes on to the
// caller, whose transaction stays open as it was before the failed statement (the connection's
// rule) for the owner to end. Nesting::Refuse fails instead, before anything runs, as
// beginTransaction() does ("Ya hay una transacción en curso.").
//
// Failure. Work that throws in a transaction of its own is rolled back and the exception goes
// on unchanged; a rollback that fails as well is not told (the first failure is the one that
// counts, and a connection that lost its server has nothing left to undo). A commit that fails
// leaves nothing open and throws.
//
// Retry. Only a transaction of its own is tried again, only when it failed as Busy (SQLite's
// busy file, PostgreSQL's serialisation failure 40001 and lock time-out 55P03) or Deadlock
// (40P01), at any point up to and including its commit: the engine then wrote nothing of it,
// and it has been rolled back before the next attempt, so the work runs again from its start.
// TransactionOptions::attempts says how many runs in all (1: never again). No other kind is
// tried again: a duplicate key or a time-out would fail the same way, and a connection that
// lost its server (Unreachable) may have applied a commit whose answer never came; a
// transaction open at the loss is never replayed. A joined transaction is never tried again
// from inside: its failure goes to the owner, who may try its whole transaction again.
//
// A Transaction may outlive its connection: the transaction then ended with it, and the guard
// does nothing. It ends only the transaction it began: once that one ended by another way (a
// COMMIT in a statement's text, the owner of the connection), it does nothing either.

#include "connection.h"
#include "sql_error.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace plat::sql {

// What work does when its connection is in a transaction already.
enum class Nesting {
    Join,   // it becomes part of that transaction, which stays its owner's to end
    Refuse, // it fails as beginTransaction() does, and runs nothing
};

struct TransactionOptions
{
    Nesting nesting = Nesting::Join;
    // Runs in all of work whose own transaction fails as Busy or Deadlock (see above).
    int attempts = 1;
    // Called before each new attempt with the failure that ended the previous one.
    std::function<void(const SqlError &)> beforeRetry;
    // Called when work fails inside a transaction it joined, before the failure goes on: for an
    // owner that must know its transaction can no longer be committed.
    std::function<void()> whenJoinedFails;
};

// A transaction begun when this object is made (or the open one joined) and rolled back when it
// ends without commit().
class Transaction
{
public:
    explicit Transaction(Connection &connection, Nesting nesting = Nesting::Join);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits the transaction this object began; nothing when it joined one or its transaction
    // has ended already. Throws SqlError when the commit fails (nothing stays open then).
    void commit();
    // Rolls back the transaction this object began; nothing when it joined one or its
    // transaction has ended already. Throws SqlError when the rollback fails.
    void rollback();
    // Whether it joined a transaction that was open when it was made.
    bool joined() const { return m_joined; }
    // Whether the transaction this object began is still open on its connection.
    bool isOpen() const;

private:
    std::weak_ptr<Connection *> m_connection;
    quint64 m_number = 0; // the connection's transaction number at the beginning; 0 when joined
    bool m_joined = false;
};

namespace transaction {
// Runs `attempt` in a transaction as TransactionOptions says (runInTransaction's body).
void run(Connection &connection, const TransactionOptions &options,
         const std::function<void()> &attempt);
} // namespace transaction

// Runs work in a transaction of connection (work(connection), or work() when it takes no
// argument): committed when work returns, rolled back when it throws, joined and tried again as
// the rules above and options say. Gives what work returns; throws what work or the commit
// threw.
template <typename F>
auto runInTransaction(Connection &connection, const TransactionOptions &options, F &&work)
{
    const auto call = [&]() -> decltype(auto) {
        if constexpr (std::is_invocable_v<F &, Connection &>)
            return std::invoke(work, connection);
        else
            return std::invoke(work);
    };
    using R = decltype(call());
    if constexpr (std::is_void_v<R>) {
        transaction::run(connection, options, call);
    } else {
        std::optional<std::decay_t<R>> result;
        transaction::run(connection, options, [&] { result.emplace(call()); });
        return std::move(*result);
    }
}

// The same with the default options: joins an open transaction, never tried again.
template <typename F> auto runInTransaction(Connection &connection, F &&work)
{
    return runInTransaction(connection, TransactionOptions(), std::forward<F>(work));
}

} // namespace plat::sql
