#include "transaction.h"

#include <algorithm>
#include <exception>

namespace plat::sql {

Transaction::Transaction(Connection &connection, Nesting nesting)
    : m_connection(connection.m_self)
{
    if (nesting == Nesting::Join && connection.inTransaction()) {
        m_joined = true;
        return;
    }
    connection.beginTransaction();
    m_number = connection.m_transactionNumber;
}

Transaction::~Transaction()
{
    try {
        rollback();
    } catch (const std::exception &) {
        // Ending without commit() undoes the work; a rollback that fails has nothing to add to
        // the failure that brought the guard here, and a lost server undid it already.
    }
}

bool Transaction::isOpen() const
{
    const std::shared_ptr<Connection *> connection = m_connection.lock();
    return !m_joined && connection && (*connection)->inTransaction() &&
           (*connection)->m_transactionNumber == m_number;
}

void Transaction::commit()
{
    if (isOpen())
        (*m_connection.lock())->commit();
}

void Transaction::rollback()
{
    if (isOpen())
        (*m_connection.lock())->rollback();
}

namespace transaction {

bool triedAgain(SqlError::Kind kind)
{
    return kind == SqlError::Kind::Busy || kind == SqlError::Kind::Deadlock;
}

void run(Connection &connection, const TransactionOptions &options,
         const std::function<void()> &attempt)
{
    if (options.nesting == Nesting::Join && connection.inTransaction()) {
        try {
            attempt();
        } catch (...) {
            if (options.whenJoinedFails)
                options.whenJoinedFails();
            throw;
        }
        return;
    }
    const int attempts = std::max(options.attempts, 1);
    for (int done = 1;; ++done) {
        try {
            Transaction transaction(connection, options.nesting);
            attempt();
            transaction.commit();
            return;
        } catch (const SqlError &failure) {
            // The guard has rolled the attempt back by now.
            if (done >= attempts || !triedAgain(failure.kind()))
                throw;
            if (options.beforeRetry)
                options.beforeRetry(failure);
        }
    }
}

} // namespace transaction

} // namespace plat::sql
