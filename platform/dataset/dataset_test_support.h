#pragma once

// What the data set's tests share: a table of operators with a column of each kind the data set
// reads, and a recorder of the events a data set fires.

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "testing/sql_fixture.h"

#include <QStringList>

namespace datasettest {

// OPERARIO with a column of every field type; the rows A1..A5 in key order.
inline const char kCreateOperario[] =
    "CREATE TABLE OPERARIO (Codigo VARCHAR(10) DEFAULT '' NOT NULL, Nombre VARCHAR(40) "
    "DEFAULT '' NULL, Turno SMALLINT DEFAULT 0 NULL, Piezas INT DEFAULT 0 NULL, "
    "Sueldo DECIMAL(28,8) DEFAULT 0 NULL, Alta DATETIME NULL, Activo BIT DEFAULT 0 NULL, "
    "Notas TEXT NULL, Foto IMAGE NULL, Apodo NVARCHAR(20) NULL, "
    "CONSTRAINT OPERARIO_Clave1 PRIMARY KEY (Codigo))";

struct OperarioRow
{
    const char *codigo;
    const char *nombre;
    int turno;
    int piezas;
    double sueldo;
    plat::DateTime alta;
    bool activo;
};

inline const plat::DateTime kAlta1 =
    plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9));
inline const plat::DateTime kAlta2 = plat::DateTime::fromDate(QDate(2023, 12, 31));

inline const OperarioRow kOperarios[] = {
    {"A1", "Ana", 1, 10, 1.5, kAlta1, true},    {"A2", "Benito", 2, 20, 1200.25, kAlta2, false},
    {"A3", "carmen", 1, 30, 0.1, kAlta1, true}, {"A4", "Dámaso", 3, 40, -7, kAlta2, false},
    {"A5", "Elena", 2, 50, 1e6, kAlta1, true},
};

inline void createOperario(plat::sql::Connection &db)
{
    db.execute(QString::fromLatin1(kCreateOperario));
    for (const OperarioRow &r : kOperarios) {
        db.execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, Turno, Piezas, Sueldo, "
                                  "Alta, Activo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromUtf8(r.codigo), QString::fromUtf8(r.nombre), r.turno, r.piezas,
                    r.sueldo, QVariant::fromValue(r.alta), r.activo});
    }
}

// Column 0 of a result as texts.
inline QStringList column(const plat::sql::Result &r, int c = 0)
{
    QStringList out;
    for (int row = 0; row < r.rowCount(); ++row)
        out.append(r.value(row, c).toString());
    return out;
}

// Installs a handler on every event of a data set and records their names in order.
class EventLog
{
public:
    explicit EventLog(plat::DataSet &ds)
    {
        using DS = plat::DataSet;
        const auto record = [this](const char *name) {
            return [this, name](DS &) { events.append(QString::fromLatin1(name)); };
        };
        ds.SetBeforeOpen(record("BeforeOpen"));
        ds.SetAfterOpen(record("AfterOpen"));
        ds.SetBeforeClose(record("BeforeClose"));
        ds.SetAfterClose(record("AfterClose"));
        ds.SetBeforeInsert(record("BeforeInsert"));
        ds.SetAfterInsert(record("AfterInsert"));
        ds.SetOnNewRecord(record("OnNewRecord"));
        ds.SetBeforeEdit(record("BeforeEdit"));
        ds.SetAfterEdit(record("AfterEdit"));
        ds.SetBeforePost(record("BeforePost"));
        ds.SetAfterPost(record("AfterPost"));
        ds.SetBeforeCancel(record("BeforeCancel"));
        ds.SetAfterCancel(record("AfterCancel"));
        ds.SetBeforeDelete(record("BeforeDelete"));
        ds.SetAfterDelete(record("AfterDelete"));
        ds.SetBeforeScroll(record("BeforeScroll"));
        ds.SetAfterScroll(record("AfterScroll"));
    }

    QString take()
    {
        const QString text = events.join(u' ');
        events.clear();
        return text;
    }

    QStringList events;
};

// A data set on OPERARIO, on each engine: `ds` is connected to the filled table; with `ordered`
// it reads the whole table in key order.
class OperarioDataSetTest : public testsupport::SqlTest
{
protected:
    explicit OperarioDataSetTest(bool ordered = true)
        : m_ordered(ordered)
    {}

    void SetUp() override
    {
        SqlTest::SetUp();
        if (!db)
            return;
        createOperario(*db);
        ds.SetConnection(db.get());
        if (m_ordered)
            ds.SetSQL(QStringLiteral("SELECT * FROM OPERARIO ORDER BY Codigo"));
    }

    // The codes of the rows, walked from the first.
    QStringList codes()
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.FieldByName(QStringLiteral("Codigo"))->AsString());
        return out;
    }

    plat::DataSet ds;

private:
    bool m_ordered;
};

} // namespace datasettest
