// Rows read one at a time (Connection::forEachRow) on each engine: the same values as execute()
// gives, a visitor that runs statements of its own on the same connection, a visitor that stops
// by throwing, and the texts the walk refuses.
#include "base/datetime.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

#include <stdexcept>

using plat::DateTime;
using plat::sql::RowView;
using plat::sql::SqlError;
using testsupport::SqlTest;

namespace {

class RowViewDb : public SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        db->execute(QStringLiteral(
            "CREATE TABLE FILAS (Numero INT NOT NULL, Codigo VARCHAR(20) NULL, Cantidad FLOAT "
            "NULL, Fecha DATETIME NULL, Grande BIGINT NULL, Marca BIT NULL, Importe DECIMAL(12, "
            "2) NULL, CONSTRAINT FILAS_Clave1 PRIMARY KEY (Numero))"));
    }

    void insertar(int Numero, const QVariant &Codigo, const QVariant &Cantidad,
                  const QVariant &Fecha, const QVariant &Grande)
    {
        db->execute(QStringLiteral("INSERT INTO FILAS (Numero, Codigo, Cantidad, Fecha, Grande) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {Numero, Codigo, Cantidad, Fecha, Grande});
    }
};

INSTANTIATE_FOR_ENGINES(RowViewDb);

// Every value, NULLs among them, reads as the QVariant of execute() converts.
TEST_P(RowViewDb, EachValueReadsAsTheResultGivesIt)
{
    const QVariant nulo;
    insertar(1, QStringLiteral("EC"), 2.5,
             QVariant::fromValue(DateTime::encodeDate(2025, 1, 31).addSeconds(3600.25)),
             qlonglong(1) << 40);
    insertar(2, QStringLiteral("ñandú € 🙂  "), -0.1, QVariant::fromValue(DateTime()), -7);
    insertar(3, nulo, nulo, nulo, nulo);
    insertar(4, QString(), 1e300, QVariant::fromValue(DateTime::encodeTime(23, 59, 59, 999)), 0);
    // Repeated date-times and one that differs from them by a millisecond.
    const DateTime repetida = DateTime::encodeDate(2025, 2, 1).addSeconds(61.5);
    insertar(5, QStringLiteral("SV"), 1, QVariant::fromValue(repetida), 1);
    insertar(6, QStringLiteral("SV"), 1, QVariant::fromValue(repetida), 1);
    insertar(7, QStringLiteral("SV"), 1, QVariant::fromValue(repetida.addSeconds(0.001)), 1);
    insertar(8, QStringLiteral("SV"), 1, QVariant::fromValue(repetida), 1);

    db->execute(QStringLiteral("UPDATE FILAS SET Marca = 1, Importe = 12.5 WHERE Numero = 1"));
    db->execute(QStringLiteral("UPDATE FILAS SET Marca = 0, Importe = -0.01 WHERE Numero = 2"));
    db->execute(QStringLiteral("UPDATE FILAS SET Importe = 1 WHERE Numero > 3"));

    const QString sql = QStringLiteral("SELECT Numero, Codigo, Cantidad, Fecha, Grande, Marca, "
                                       "Importe FROM FILAS ORDER BY Numero");
    const plat::sql::Result esperado = db->execute(sql);
    int fila = 0;
    db->forEachRow(sql, {}, [&](const RowView &r) {
        EXPECT_EQ(r.columnCount(), 7);
        if (fila >= esperado.rowCount()) {
            ADD_FAILURE() << "more rows than execute() gives";
            return false;
        }
        // Each column in the types a caller reads it in.
        for (int c = 0; c < 7; ++c) {
            SCOPED_TRACE(testing::Message() << "fila " << fila << ", columna " << c);
            const QVariant &v = esperado.value(fila, c);
            EXPECT_EQ(r.isNull(c), v.isNull());
            if (c == 1) {
                EXPECT_EQ(r.text(c), v.toString());
            } else if (c == 3) {
                EXPECT_EQ(r.dateTime(c).value(), v.value<DateTime>().value());
            } else {
                EXPECT_EQ(r.number(c), v.toDouble());
            }
            if (c == 0 || c == 4 || c == 5) {
                EXPECT_EQ(r.integer(c), v.toLongLong());
            }
        }
        ++fila;
        return true;
    });
    EXPECT_EQ(fila, 8);
}

// The visitor may run statements on the same connection, the walk's own text and enough others
// to fill the connection's store of prepared statements: the walk goes on to its last row, and
// its text runs again from the start afterwards, until the visitor answers false.
TEST_P(RowViewDb, AVisitorRunsStatementsOfItsOwnOnTheSameConnection)
{
    for (int n = 1; n <= 40; ++n)
        insertar(n, QStringLiteral("C%1").arg(n), n, QVariant(), n);
    const QString sql =
        QStringLiteral("SELECT Numero FROM FILAS WHERE Numero >= ? ORDER BY Numero");
    QList<qint64> vistos;
    int otras = 0;
    db->forEachRow(sql, {1}, [&](const RowView &r) {
        vistos.append(r.integer(0));
        EXPECT_EQ(db->execute(sql, {39}).rowCount(), 2);
        for (int k = 0; k < 20; ++k, ++otras) {
            const plat::sql::Result uno = db->execute(
                QStringLiteral("SELECT %1 + Numero FROM FILAS WHERE Numero = ?").arg(otras),
                {r.integer(0)});
            EXPECT_EQ(uno.rowCount(), 1);
        }
        return true;
    });
    ASSERT_EQ(vistos.size(), 40);
    EXPECT_EQ(vistos.front(), 1);
    EXPECT_EQ(vistos.back(), 40);
    int otraVez = 0;
    db->forEachRow(sql, {1}, [&](const RowView &) { return ++otraVez < 30; });
    EXPECT_EQ(otraVez, 30);
}

// What the visitor throws ends the walk and reaches the caller; the connection goes on, and a
// transaction it was in stays open with what it wrote.
TEST_P(RowViewDb, AVisitorThatThrowsEndsTheWalk)
{
    for (int n = 1; n <= 5; ++n)
        insertar(n, QString(), n, QVariant(), n);
    const QString sql = QStringLiteral("SELECT Numero FROM FILAS ORDER BY Numero");
    db->beginTransaction();
    insertar(6, QString(), 6, QVariant(), 6);
    int vistos = 0;
    EXPECT_THROW(db->forEachRow(sql, {},
                                [&](const RowView &r) {
                                    ++vistos;
                                    if (r.integer(0) == 3)
                                        throw std::runtime_error("basta");
                                    return true;
                                }),
                 std::runtime_error);
    EXPECT_EQ(vistos, 3);
    EXPECT_TRUE(db->inTransaction());
    db->commit();
    int todas = 0;
    db->forEachRow(sql, {}, [&](const RowView &) { return ++todas > 0; });
    EXPECT_EQ(todas, 6);
}

// Refused before anything runs: more than one statement, a wrong number of parameters, a text
// holding U+0000, a connection that limits its results; a failing statement fails as execute().
TEST_P(RowViewDb, WhatTheWalkRefuses)
{
    const auto nada = [](const RowView &) {
        ADD_FAILURE() << "no row should be visited";
        return true;
    };
    EXPECT_THROW(db->forEachRow(QStringLiteral("SELECT 1; SELECT 2"), {}, nada), SqlError);
    EXPECT_THROW(
        db->forEachRow(QStringLiteral("SELECT Numero FROM FILAS WHERE Numero = ?"), {}, nada),
        SqlError);
    EXPECT_THROW(db->forEachRow(QStringLiteral("SELECT Numero FROM FILAS WHERE Codigo = ?"),
                                {QString(QStringLiteral("a")) + QChar(0) + u'b'}, nada),
                 SqlError);
    EXPECT_THROW(db->forEachRow(QStringLiteral("SELECT Nada FROM NINGUNA"), {}, nada), SqlError);
    plat::sql::ConnectionSettings limitada = settings(catalogName);
    limitada.rowLimit = 10;
    plat::sql::Connection otra(limitada);
    otra.open();
    EXPECT_THROW(otra.forEachRow(QStringLiteral("SELECT Numero FROM FILAS"), {}, nada), SqlError);
}

} // namespace
