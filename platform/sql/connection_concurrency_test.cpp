#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

#include <QThread>

#include <atomic>

using plat::sql::Connection;
using plat::sql::Result;
using plat::sql::SqlError;
using testsupport::SqlTest;

class ConcurrentAppends : public SqlTest
{
};
INSTANTIATE_FOR_ENGINES(ConcurrentAppends);

// Eight connections append rows taking the highest number plus one, retrying on a duplicate key:
// every row lands exactly once.
TEST_P(ConcurrentAppends, WithRetryEveryRowLandsOnce)
{
    db->execute(QStringLiteral("CREATE TABLE MARCAJE (Numero INTEGER DEFAULT 0, Operario "
                               "VARCHAR(10) DEFAULT '' NULL, CONSTRAINT MARCAJE_Clave1 "
                               "PRIMARY KEY (Numero))"));
    constexpr int kThreads = 8;
    constexpr int kRows = 2000;
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([this, t, &failures] {
            try {
                Connection c(settings(catalogName));
                c.open();
                for (int i = 0; i < kRows; ++i) {
                    for (int attempt = 0;; ++attempt) {
                        const int next =
                            c.execute(
                                 QStringLiteral("SELECT ISNULL(MAX(Numero), 0) + 1 FROM MARCAJE"))
                                .value(0, 0)
                                .toInt();
                        try {
                            c.execute(QStringLiteral("INSERT INTO MARCAJE (Numero, Operario) "
                                                     "VALUES (?, ?)"),
                                      {next, QString::number(t)});
                            break;
                        } catch (const SqlError &e) {
                            if (e.kind() != SqlError::Kind::DuplicateKey || attempt > 1000)
                                throw;
                        }
                    }
                }
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    ASSERT_EQ(failures, 0);
    const Result r =
        db->execute(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Numero), MAX(Numero), "
                                   "MIN(Numero) FROM MARCAJE"));
    EXPECT_EQ(r.value(0, 0).toInt(), kThreads * kRows);
    EXPECT_EQ(r.value(0, 1).toInt(), kThreads * kRows);
    EXPECT_EQ(r.value(0, 2).toInt(), kThreads * kRows);
    EXPECT_EQ(r.value(0, 3).toInt(), 1);
    const Result perThread = db->execute(QStringLiteral("SELECT Operario, COUNT(*) FROM MARCAJE "
                                                        "GROUP BY Operario"));
    ASSERT_EQ(perThread.rowCount(), kThreads);
    for (int row = 0; row < kThreads; ++row)
        EXPECT_EQ(perThread.value(row, 1).toInt(), kRows);
}
