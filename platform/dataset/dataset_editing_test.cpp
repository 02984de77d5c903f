// Editing through the data set on both engines: posting, identity columns, conflicts with other
// stations, failures that keep the buffer, wrong values, and the order of the events.

#include "dataset/dataset.h"
#include "dataset/dataset_error.h"
#include "dataset/dataset_test_support.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

#include <functional>

using plat::DataSet;
using plat::DataSetError;
using plat::DataSetState;
using plat::DateTime;
using plat::Field;
using plat::FieldType;
using plat::sql::SqlError;
using testsupport::SqlTest;

namespace {

// The tests share the base fixture's open connection and its OPERARIO table, whose rows run from
// A1 to A5 with Piezas from 10 to 50. Expected record numbers and lists below depend on those
// rows.
class DataSetEditing : public datasettest::OperarioDataSetTest
{
protected:
    Field *f(const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }

    // One column of the table's rows, as texts, in key order.
    QStringList stored(const QString &column, const QString &table = QStringLiteral("OPERARIO"),
                       const QString &order = QStringLiteral("Codigo"))
    {
        // Asks the server through the connection and not through the data set, so a value that
        // only reached the local rows does not pass for a written one.
        return datasettest::column(
            db->execute(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(column, table, order)));
    }
};
INSTANTIATE_FOR_ENGINES(DataSetEditing);

// Follows one row through the whole cycle, checking after each operation both what the data set
// shows and what the server holds.
TEST_P(DataSetEditing, EditPostCancelAndDeleteWriteThroughTheConnection)
{
    ds.Open();
    // Record numbers start at 1, so this is A2, the row that the direct query below looks up.
    ds.SetRecNo(2);
    ds.Edit();
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    f("Nombre")->SetAsString(QStringLiteral("Benito Pérez"));
    // Texts are read in the local form: a comma separates the decimals, and the day comes before
    // the month, so 01/02/2024 is the first of February.
    f("Sueldo")->SetAsString(QStringLiteral("12,75"));
    f("Alta")->SetAsString(QStringLiteral("01/02/2024 8:30:00"));
    f("Activo")->SetAsBoolean(true);
    EXPECT_TRUE(ds.Modified());
    // The old value comes from the stored row, which an edit leaves untouched until Post.
    EXPECT_EQ(f("Nombre")->OldValue(), QVariant(QStringLiteral("Benito")));
    ds.Post();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(f("Nombre")->AsString(), QStringLiteral("Benito Pérez"));
    const auto row = db->execute(
        QStringLiteral("SELECT Nombre, Sueldo, Alta, Activo FROM OPERARIO WHERE Codigo = 'A2'"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, 0).toString(), QStringLiteral("Benito Pérez"));
    EXPECT_DOUBLE_EQ(row.value(0, 1).toDouble(), 12.75);
    EXPECT_EQ(row.value(0, 2).value<DateTime>(),
              DateTime::fromDateTime(QDate(2024, 2, 1), QTime(8, 30)));
    EXPECT_TRUE(row.value(0, 3).toBool());

    // Cancel drops the buffer, so both the field and the server still show the name posted before.
    ds.Edit();
    f("Nombre")->SetAsString(QStringLiteral("Otro"));
    ds.Cancel();
    EXPECT_EQ(f("Nombre")->AsString(), QStringLiteral("Benito Pérez"));
    EXPECT_EQ(stored(QStringLiteral("Nombre")).at(1), QStringLiteral("Benito Pérez"));

    // Deleting leaves the data set on the following row, or on the last one.
    ds.Delete();
    // A2 was record 2; once it is gone, A3 has moved into that place and the record number is
    // unchanged.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(f("Codigo")->AsString(), QStringLiteral("A3"));
    // With A5 removed from the end there is no following row, so the position steps back to A4.
    ds.Last();
    ds.Delete();
    EXPECT_EQ(f("Codigo")->AsString(), QStringLiteral("A4"));
    EXPECT_EQ(stored(QStringLiteral("Codigo")), QStringList({"A1", "A3", "A4"}));
    // Deleting the final row leaves no position at all, which is why both ends are reported
    // together.
    while (!ds.IsEmpty())
        ds.Delete();
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    try {
        // The check for an empty data set comes before the events and the write, so this fails
        // with its own kind of error and not with one from the server.
        ds.Delete();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::Empty);
    }
    EXPECT_TRUE(stored(QStringLiteral("Codigo")).isEmpty());
}

TEST_P(DataSetEditing, EveryRowCanBeWrittenBackAsItWasRead)
{
    // Each row is located by all its columns as read: decimals, dates, Booleans and Nulls must
    // find themselves again on the server.
    ds.Open();
    // Only Piezas changes in each row, so the remaining columns have to match the server exactly
    // as they were read; a decimal or date that lost precision on the way would make the update
    // miss its row.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        f("Piezas")->SetAsInteger(f("Piezas")->AsInteger() + 1);
        ASSERT_NO_THROW(ds.Post()) << f("Codigo")->AsString().toStdString();
    }
    // The original 10 to 50, each raised by one, which shows that every update reached its own
    // row.
    EXPECT_EQ(stored(QStringLiteral("Piezas")), QStringList({"11", "21", "31", "41", "51"}));
}

TEST_P(DataSetEditing, InsertAndAppendPlaceRowsAndServerDefaultsFillTheRest)
{
    ds.Open();
    ds.SetRecNo(2);
    ds.Insert();
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    // The blank row takes record 2 and is counted straight away, before Post, so five rows become
    // six.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_TRUE(f("Codigo")->IsNull());
    f("Codigo")->SetAsString(QStringLiteral("A15"));
    f("Nombre")->SetAsString(QStringLiteral("Quince"));
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(f("Codigo")->AsString(), QStringLiteral("A15"));
    // A2 was pushed one place down by the insert and not replaced.
    ds.Next();
    EXPECT_EQ(f("Codigo")->AsString(), QStringLiteral("A2"));

    ds.Append();
    // Append goes behind the six rows present, as record 7, whatever the current position was.
    EXPECT_EQ(ds.RecNo(), 7);
    f("Codigo")->SetAsString(QStringLiteral("A9"));
    ds.Post();
    // The server sorts the codes as texts, which puts A15 between A1 and A2.
    EXPECT_EQ(stored(QStringLiteral("Codigo")),
              QStringList({"A1", "A15", "A2", "A3", "A4", "A5", "A9"}));
    // Columns never assigned take the server's DEFAULT.
    EXPECT_EQ(datasettest::column(
                  db->execute(QStringLiteral("SELECT Piezas FROM OPERARIO WHERE Codigo = 'A9'"))),
              QStringList({"0"}));

    // Cancel takes the new row away and returns to where the data set stood.
    ds.SetRecNo(3);
    // Locally the third row is A2, after A1 and A15. The insert takes its place for a moment, and
    // Cancel has to bring back both the row count and the position.
    ds.Insert();
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(f("Codigo")->AsString(), QStringLiteral("A2"));

    // Moving away drops a row nobody typed into and posts one that was typed into.
    ds.Append();
    // Nothing was written to the new row, so leaving it cancels the insert and the count returns
    // to 7.
    ds.Prior();
    EXPECT_EQ(ds.RecordCount(), 7);
    ds.Append();
    f("Codigo")->SetAsString(QStringLiteral("B1"));
    // Here a field was written, so the same kind of move posts the row, and it becomes the eighth.
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(stored(QStringLiteral("Codigo")).last(), QStringLiteral("B1"));
}

TEST_P(DataSetEditing, AnIdentityColumnReadsBackItsValue)
{
    // The identity beside a primary key: read back by the key, whatever others insert.
    db->execute(QStringLiteral(
        "CREATE TABLE MARCA (Serie VARCHAR(5) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
        "Id INT IDENTITY(1,1), Operario VARCHAR(10) DEFAULT '' NULL, "
        "CONSTRAINT MARCA_Clave1 PRIMARY KEY (Serie, Numero))"));
    DataSet marcas;
    marcas.SetConnection(db.get());
    marcas.SetSQL(QStringLiteral("SELECT * FROM MARCA"));
    marcas.Open();
    // A second connection inserts a row before each of ours, so the identities of the two series
    // alternate. Taking the row count, or the last identity of the table before our insert, would
    // give a wrong number.
    auto other = connect(catalogName);
    for (int numero = 1; numero <= 3; ++numero) {
        other->execute(QStringLiteral("INSERT INTO MARCA (Serie, Numero) VALUES ('X', ?)"),
                       {numero});
        marcas.Append();
        marcas.FieldByName(QStringLiteral("Serie"))->SetAsString(QStringLiteral("S"));
        marcas.FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
        marcas.FieldByName(QStringLiteral("Operario"))->SetAsString(QStringLiteral("A1"));
        marcas.Post();
        // The expected value is looked up by the primary key, independently of how the data set
        // obtained its own.
        const auto id = db->execute(
            QStringLiteral("SELECT Id FROM MARCA WHERE Serie = 'S' AND Numero = ?"), {numero});
        ASSERT_EQ(id.rowCount(), 1);
        EXPECT_EQ(marcas.FieldByName(QStringLiteral("Id"))->AsInteger(), id.value(0, 0).toInt());
        EXPECT_FALSE(marcas.FieldByName(QStringLiteral("Id"))->IsNull());
    }
    // The IDENTITY column is reported as AutoInc, the type that the required-field check leaves
    // out.
    EXPECT_EQ(marcas.FieldByName(QStringLiteral("Id"))->DataType(), FieldType::AutoInc);

    // The identity as the whole key: read back by the written values, then used to locate.
    db->execute(QStringLiteral(
        "CREATE TABLE LOTE (Id INT IDENTITY(1,1) NOT NULL, Descripcion VARCHAR(40) DEFAULT '' "
        "NULL, Cantidad DECIMAL(28,8) DEFAULT 0 NULL, CONSTRAINT LOTE_Clave1 PRIMARY KEY (Id))"));
    DataSet lotes;
    lotes.SetConnection(db.get());
    lotes.SetSQL(QStringLiteral("SELECT * FROM LOTE"));
    lotes.Open();
    // Neither row is given a key value. The identity returned by the insert is the only means of
    // finding the new row again, so it has to be filled in before the read back.
    for (const char *name : {"L1", "L2"}) {
        lotes.Append();
        lotes.FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromLatin1(name));
        lotes.FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(2.5);
        lotes.Post();
    }
    EXPECT_EQ(stored(QStringLiteral("Id"), QStringLiteral("LOTE"), QStringLiteral("Id")),
              QStringList({"1", "2"}));
    // The second row's number is already in the data set without a Requery.
    EXPECT_EQ(lotes.FieldByName(QStringLiteral("Id"))->AsInteger(), 2);
    // This update locates L2 by the Id that was read back; with a Null left in that field it would
    // find no row.
    lotes.Edit();
    lotes.FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(3.25);
    lotes.Post();
    // The first row is L1, inserted through this data set as well, so the delete also depends on
    // its Id. Only L2 remains, with the changed amount.
    lotes.First();
    lotes.Delete();
    EXPECT_EQ(stored(QStringLiteral("Descripcion"), QStringLiteral("LOTE"), QStringLiteral("Id")),
              QStringList({"L2"}));
    EXPECT_EQ(stored(QStringLiteral("Cantidad"), QStringLiteral("LOTE"), QStringLiteral("Id"))
                  .front()
                  .toDouble(),
              3.25);
}

// Two connections stand for two stations. An update or delete must find the row as this data set
// read it, and otherwise fail with RowChanged.
TEST_P(DataSetEditing, AChangeFromAnotherStationIsNeverOverwritten)
{
    ds.Open();
    ds.Edit();
    f("Nombre")->SetAsString(QStringLiteral("Ana María"));
    auto other = connect(catalogName);
    // The other station changes Piezas while this one edits Nombre. There is no overlap between
    // the two columns, yet the post must still be refused, because the whole row is compared.
    other->execute(QStringLiteral("UPDATE OPERARIO SET Piezas = 99 WHERE Codigo = 'A1'"));
    try {
        ds.Post();
        FAIL() << "a row changed by another station was overwritten";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::RowChanged);
        EXPECT_TRUE(e.message().contains(QLatin1String("OPERARIO"))) << e.what();
    }
    // The buffer stays for the user to see, the server keeps the other station's row.
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(f("Nombre")->AsString(), QStringLiteral("Ana María"));
    EXPECT_EQ(stored(QStringLiteral("Nombre")).front(), QStringLiteral("Ana"));
    EXPECT_EQ(stored(QStringLiteral("Piezas")).front(), QStringLiteral("99"));

    // Read again, the change goes through.
    ds.Cancel();
    // Cancel alone would return to the row as first read, with the old Piezas, and the next post
    // would fail again. Requery fetches the 99, which then matches the server.
    ds.Requery();
    ds.Edit();
    f("Nombre")->SetAsString(QStringLiteral("Ana María"));
    ds.Post();
    EXPECT_EQ(stored(QStringLiteral("Nombre")).front(), QStringLiteral("Ana María"));
    EXPECT_EQ(stored(QStringLiteral("Piezas")).front(), QStringLiteral("99"));

    // A row another station deleted cannot be deleted or changed either.
    other->execute(QStringLiteral("DELETE FROM OPERARIO WHERE Codigo = 'A2'"));
    // The local rows still include A2, since nothing has been read again after the other station's
    // delete.
    ds.SetRecNo(2);
    try {
        ds.Delete();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::RowChanged);
    }
    // The local row is removed only after the server has accepted the delete, so the refused one
    // leaves all five in place.
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Edit();
    f("Piezas")->SetAsInteger(1);
    // An update of the vanished row fails too, and does not insert it again, as the list of codes
    // shows.
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(stored(QStringLiteral("Codigo")), QStringList({"A1", "A3", "A4", "A5"}));
}

// With no OnPostError handler the server's own error reaches the caller unchanged, and the insert
// stays pending.
TEST_P(DataSetEditing, AFailedPostKeepsTheBufferAndWritesNothing)
{
    ds.Open();
    ds.Append();
    f("Codigo")->SetAsString(QStringLiteral("A1")); // exists
    f("Nombre")->SetAsString(QStringLiteral("Repetido"));
    try {
        ds.Post();
        FAIL();
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::DuplicateKey);
    }
    // Both the state and the typed values have survived, while the server still has its original
    // A1 and five rows.
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(f("Codigo")->AsString(), QStringLiteral("A1"));
    EXPECT_EQ(f("Nombre")->AsString(), QStringLiteral("Repetido"));
    EXPECT_EQ(stored(QStringLiteral("Nombre")).front(), QStringLiteral("Ana"));
    EXPECT_EQ(stored(QStringLiteral("Codigo")).size(), 5);

    // Correcting the code in the same buffer is enough; no second Append is needed, and the name
    // typed before the failure is written with it.
    f("Codigo")->SetAsString(QStringLiteral("A6"));
    ds.Post();
    EXPECT_EQ(stored(QStringLiteral("Codigo")).size(), 6);
    EXPECT_EQ(stored(QStringLiteral("Nombre")).last(), QStringLiteral("Repetido"));
}

TEST_P(DataSetEditing, OnPostErrorRetriesAbortsOrFails)
{
    ds.Open();
    // Each case pairs the handler's answer with whether the row should end up posted. Abort and
    // Fail both leave it unposted and differ only in the exception that comes out.
    const struct
    {
        plat::DataAction action;
        bool posted;
    } cases[] = {
        {plat::DataAction::Retry, true},
        {plat::DataAction::Abort, false},
        {plat::DataAction::Fail, false},
    };
    for (const auto &c : cases) {
        int calls = 0;
        // The handler is installed again for each case, and its counter starts at zero, so the
        // first call writes R1 into the buffer in each of them.
        ds.SetOnPostError([&](DataSet &d, const plat::Error &e, plat::DataAction &action) {
            ++calls;
            EXPECT_NE(dynamic_cast<const SqlError *>(&e), nullptr);
            // The handler may correct the row before it is tried again.
            d.FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("R%1").arg(calls));
            action = c.action;
        });
        ds.Append();
        // A1 exists, so the first try fails. On Retry the columns are collected again and R1 is
        // sent, which succeeds without a second call.
        f("Codigo")->SetAsString(QStringLiteral("A1"));
        bool silent = false;
        bool failed = false;
        try {
            ds.Post();
        } catch (const plat::SilentAbort &) {
            silent = true;
        } catch (const SqlError &) {
            failed = true;
        }
        EXPECT_EQ(ds.State() == DataSetState::Browse, c.posted);
        EXPECT_EQ(silent, c.action == plat::DataAction::Abort);
        EXPECT_EQ(failed, c.action == plat::DataAction::Fail);
        EXPECT_EQ(calls, 1);
        // The refused row is still pending in Insert and would otherwise be posted, as a modified
        // row, by the next Append.
        if (!c.posted)
            ds.Cancel();
    }
    // R1 appears once, from the Retry case; the other two changed only their buffers.
    EXPECT_EQ(stored(QStringLiteral("Codigo")), QStringList({"A1", "A2", "A3", "A4", "A5", "R1"}));
}

TEST_P(DataSetEditing, WrongValuesGiveClearErrorsAndChangeNothing)
{
    ds.Open();
    try {
        // The data set is in Browse, where a field write is refused before its value is even
        // converted.
        f("Nombre")->SetAsString(QStringLiteral("X"));
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::NotEditing);
    }
    ds.Edit();
    try {
        f("Piezas")->SetAsString(QStringLiteral("abc"));
        FAIL();
    } catch (const plat::ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' no es un valor válido para el campo Piezas"));
    }
    // The conversion fails before the buffer is touched, so the old 10 is still there and the row
    // does not count as modified.
    EXPECT_EQ(f("Piezas")->AsInteger(), 10);
    EXPECT_FALSE(ds.Modified());
    const struct
    {
        const char *field;
        const char *text;
    } refused[] = {
        {"Turno", "70000"},     // beyond a small integer
        {"Piezas", "1,5"},      // not a whole number
        {"Sueldo", "1.5"},      // the decimal separator is ","
        {"Alta", "31/02/2024"}, // no such day
        {"Activo", "quizá"},
    };
    // All of these run in Edit, so each refusal comes from the conversion and not from the state.
    for (const auto &r : refused) {
        EXPECT_THROW(f(r.field)->SetAsString(QString::fromUtf8(r.text)), plat::ConversionError)
            << r.field;
    }
    f("Nombre")->SetReadOnly(true);
    // The value itself is valid here; the refusal comes from the field being read-only, hence
    // another type of error.
    EXPECT_THROW(f("Nombre")->SetAsString(QStringLiteral("X")), DataSetError);
    f("Nombre")->SetReadOnly(false);
    ds.Cancel();

    // A required field stops the post before anything is written.
    f("Nombre")->SetRequired(true);
    ds.Append();
    f("Codigo")->SetAsString(QStringLiteral("R1"));
    try {
        // Nombre is still Null, and the required-field check runs ahead of the insert, so the
        // server sees no row and its count stays at 5.
        ds.Post();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::RequiredField);
        EXPECT_TRUE(e.message().contains(QLatin1String("Nombre")));
    }
    ds.Cancel();
    EXPECT_EQ(stored(QStringLiteral("Codigo")).size(), 5);

    // A read-only data set refuses every change.
    ds.Close();
    ds.SetLockType(plat::LockType::ReadOnly);
    ds.Open();
    EXPECT_FALSE(ds.CanModify());
    // Each operation checks whether it may modify before it changes the state or the rows, so the
    // data set is still in Browse after every refusal.
    for (const auto &change : std::vector<std::function<void()>>{
             [this] { ds.Edit(); }, [this] { ds.Append(); }, [this] { ds.Delete(); }}) {
        try {
            change();
            FAIL();
        } catch (const DataSetError &e) {
            EXPECT_EQ(e.kind(), DataSetError::Kind::ReadOnly);
        }
        EXPECT_EQ(ds.State(), DataSetState::Browse);
    }
}

TEST_P(DataSetEditing, ValidationSeesTheNewValueAndCanRefuseIt)
{
    ds.Open();
    QString seen;
    f("Nombre")->SetOnValidate([&seen](Field &field) {
        // The handler reads the field and not a parameter, so the new value must already be in the
        // buffer when it runs.
        seen = field.AsString();
        if (field.AsString().isEmpty())
            throw plat::Error(QStringLiteral("El nombre no puede quedar vacío"));
    });
    int changes = 0;
    f("Nombre")->SetOnChange([&changes](Field &) { ++changes; });
    ds.Edit();
    f("Nombre")->SetAsString(QStringLiteral("Anita"));
    EXPECT_EQ(seen, QStringLiteral("Anita"));
    // The exception reaches the code that wrote the field, and the earlier Anita is put back.
    EXPECT_THROW(f("Nombre")->SetAsString(QString()), plat::Error);
    EXPECT_EQ(f("Nombre")->AsString(), QStringLiteral("Anita"));
    // OnChange runs after validation, so only the accepted write is counted.
    EXPECT_EQ(changes, 1);
}

TEST_P(DataSetEditing, RowsOfAJoinOrOfATableWithoutKeyCannotBeLocated)
{
    // This table has no primary key, so its rows can be read and added but not located for an
    // update.
    db->execute(QStringLiteral("CREATE TABLE PUESTO (Codigo VARCHAR(10) DEFAULT '', Sitio "
                               "VARCHAR(20) DEFAULT '')"));
    db->execute(QStringLiteral("INSERT INTO PUESTO (Codigo, Sitio) VALUES ('P1', 'Nave')"));
    DataSet puestos;
    puestos.SetConnection(db.get());
    puestos.SetSQL(QStringLiteral("SELECT * FROM PUESTO"));
    puestos.Open();
    // Edit itself is accepted; the missing key is noticed when Post collects the columns to write.
    puestos.Edit();
    puestos.FieldByName(QStringLiteral("Sitio"))->SetAsString(QStringLiteral("Nave 2"));
    try {
        puestos.Post();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::NoUpdateTable);
        EXPECT_TRUE(e.message().contains(QLatin1String("PUESTO"))) << e.what();
    }
    puestos.Cancel();
    puestos.Append(); // inserting needs no key
    puestos.FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("P2"));
    puestos.Post();
    EXPECT_EQ(stored(QStringLiteral("Codigo"), QStringLiteral("PUESTO")),
              QStringList({"P1", "P2"}));

    DataSet joined;
    joined.SetConnection(db.get());
    // The statement takes its columns from two tables, so no single one is found to receive the
    // row, and Post reports the same kind of error as for a missing key.
    joined.SetSQL(QStringLiteral("SELECT O.Codigo, P.Sitio FROM OPERARIO O JOIN PUESTO P ON "
                                 "P.Codigo = 'P1'"));
    joined.Open();
    joined.Edit();
    joined.FieldByName(QStringLiteral("Sitio"))->SetAsString(QStringLiteral("X"));
    try {
        joined.Post();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::NoUpdateTable);
    }
    // The table to write may be named when the statement does not tell.
    DataSet named;
    named.SetConnection(db.get());
    named.SetSQL(QStringLiteral("SELECT C.Codigo, C.Nombre FROM (SELECT Codigo, Nombre FROM "
                                "OPERARIO) AS C ORDER BY C.Codigo"));
    // The statement selects from a subquery, so the table is named by hand, here with its schema.
    // Its columns are then matched by name, and the selected Codigo supplies the key.
    named.SetUpdateTableName(QStringLiteral("dbo.OPERARIO"));
    named.Open();
    named.Edit();
    named.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Anabel"));
    named.Post();
    // The statement is ordered by code, so the row edited first was A1, formerly Ana.
    EXPECT_EQ(stored(QStringLiteral("Nombre")).front(), QStringLiteral("Anabel"));
}

// --- Events --------------------------------------------------------------------------------------

TEST_P(DataSetEditing, EventsFireInThePlatformsOrder)
{
    // Attached before the first Open, so that the opening events are recorded as well.
    datasettest::EventLog log(ds);
    // The steps run in order on one data set, and each starts where the one before ended: the
    // second "Next at Eof" case, for instance, needs the moves before it. Adding or moving a step
    // can change the events expected further down.
    const struct
    {
        const char *what;
        std::function<void(DataSet &)> action;
        const char *events;
    } steps[] = {
        {"Open", [](DataSet &d) { d.Open(); }, "BeforeOpen AfterOpen AfterScroll"},
        {"Next", [](DataSet &d) { d.Next(); }, "BeforeScroll AfterScroll"},
        {"Last", [](DataSet &d) { d.Last(); }, "BeforeScroll AfterScroll"},
        {"Next at Eof", [](DataSet &d) { d.Next(); }, "BeforeScroll"},
        {"Prior", [](DataSet &d) { d.Prior(); }, "BeforeScroll AfterScroll"},
        {"Next to the last row", [](DataSet &d) { d.Next(); }, "BeforeScroll AfterScroll"},
        {"Next finding the end", [](DataSet &d) { d.Next(); }, "BeforeScroll AfterScroll"},
        {"Next past the end", [](DataSet &d) { d.Next(); }, "BeforeScroll"},
        {"First", [](DataSet &d) { d.First(); }, "BeforeScroll AfterScroll"},
        {"Edit", [](DataSet &d) { d.Edit(); }, "BeforeEdit AfterEdit"},
        {"Edit again", [](DataSet &d) { d.Edit(); }, ""},
        {"Post", [](DataSet &d) { d.Post(); }, "BeforePost AfterPost"},
        {"Post in browse", [](DataSet &d) { d.Post(); }, ""},
        {"Edit and Cancel",
         [](DataSet &d) {
             d.Edit();
             // No field was written, but an explicit Cancel fires its events all the same.
             d.Cancel();
         },
         "BeforeEdit AfterEdit BeforeCancel AfterCancel"},
        {"Append", [](DataSet &d) { d.Append(); },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
        {"Cancel", [](DataSet &d) { d.Cancel(); }, "BeforeCancel AfterCancel"},
        {"Insert and Post",
         [](DataSet &d) {
             d.Insert();
             d.FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("A0"));
             d.Post();
         },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost AfterPost"},
        {"Edit, change and move",
         [](DataSet &d) {
             d.Edit();
             d.FieldByName(QStringLiteral("Piezas"))->SetAsInteger(5);
             // The changed row is posted first, and the scroll events come only afterwards; an
             // error in the post would therefore stop the move.
             d.Next();
         },
         "BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll"},
        {"Append and move untouched",
         [](DataSet &d) {
             d.Append();
             // The untouched row is cancelled by the move, so the cancel events appear in place of
             // those of Post.
             d.First();
         },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel "
         "AfterCancel BeforeScroll AfterScroll"},
        {"Delete", [](DataSet &d) { d.Delete(); },
         "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
        {"Delete while inserting",
         [](DataSet &d) {
             d.Append();
             // Deleting a row that was not yet posted is a Cancel, so no delete event fires.
             d.Delete();
         },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel "
         "AfterCancel"},
        {"Locate found",
         [](DataSet &d) { d.Locate(QStringLiteral("Codigo"), QStringLiteral("A4")); },
         "BeforeScroll AfterScroll"},
        {"Locate not found",
         [](DataSet &d) { d.Locate(QStringLiteral("Codigo"), QStringLiteral("ZZ")); },
         "BeforeScroll"},
        {"Requery", [](DataSet &d) { d.Requery(); }, "BeforeScroll AfterScroll"},
        {"Edit and Close",
         [](DataSet &d) {
             d.Edit();
             // Close ends the open edit without the events of Post or Cancel.
             d.Close();
         },
         "BeforeEdit AfterEdit BeforeClose AfterClose"},
        {"Close closed", [](DataSet &d) { d.Close(); }, ""},
    };
    for (const auto &step : steps) {
        step.action(ds);
        // An empty text is a real expectation, that the step fires nothing, and a mismatch names
        // the step that caused it.
        EXPECT_EQ(log.take(), QString::fromLatin1(step.events)) << step.what;
    }

    // An empty result fires no AfterScroll when it opens.
    ds.SetSQL(QStringLiteral("SELECT * FROM OPERARIO WHERE Codigo = 'ZZ'"));
    ds.Open();
    EXPECT_EQ(log.take(), QStringLiteral("BeforeOpen AfterOpen"));
}

TEST_P(DataSetEditing, AFrameworkChainsItsHandlerInFrontOfTheFormsOne)
{
    QStringList calls;
    ds.SetBeforePost([&calls](DataSet &) { calls.append(QStringLiteral("form")); });
    // Writes a default through the field, as a form would, to show that it reaches the server
    // without counting as typing.
    ds.SetOnNewRecord([](DataSet &d) {
        d.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("(nuevo)"));
    });
    // The handler already installed is read out and captured by value in the new one, so it lives
    // on after being replaced and can be called from there.
    const DataSet::NotifyEvent kept = ds.BeforePost();
    ASSERT_TRUE(kept);
    ds.SetBeforePost([&calls, kept](DataSet &d) {
        calls.append(QStringLiteral("framework"));
        kept(d);
    });
    ds.Open();
    ds.Append();
    // Defaults leave the modified flag off but keep their columns marked as assigned. That is why
    // the name is still sent with the insert once the code makes the row worth posting.
    EXPECT_FALSE(ds.Modified()); // defaults alone do not make a row worth keeping
    f("Codigo")->SetAsString(QStringLiteral("N1"));
    ds.Post();
    EXPECT_EQ(calls, QStringList({"framework", "form"}));
    // N1 sorts behind the A codes, so the last name is that of the new row.
    EXPECT_EQ(stored(QStringLiteral("Nombre")).last(), QStringLiteral("(nuevo)"));

    // A BeforePost that refuses stops the post and keeps the row in edit.
    ds.SetBeforePost([](DataSet &) { throw plat::SilentAbort(); });
    ds.Edit();
    f("Nombre")->SetAsString(QStringLiteral("Cambiado"));
    // The exception comes from the handler, before anything is written, so the edit stays open and
    // the server keeps the old name.
    EXPECT_THROW(ds.Post(), plat::SilentAbort);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(stored(QStringLiteral("Nombre")).last(), QStringLiteral("(nuevo)"));
}

TEST_P(DataSetEditing, AFailingNewRecordHandlerUndoesTheInsert)
{
    ds.Open();
    // Starts away from both ends, so returning to record 3 proves that the position was restored
    // and not just reset.
    ds.SetRecNo(3);
    ds.SetOnNewRecord([](DataSet &) { throw plat::Error(QStringLiteral("sin número")); });
    // The handler runs when the new row is already in the row set. Its failure has to remove that
    // row and leave Insert before the error reaches the caller.
    EXPECT_THROW(ds.Append(), plat::Error);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 3);
}

// Gives empty texts and numbers neutral values before a row is written, as the table component
// does.
class DataSetWithoutNulls : public DataSet
{
protected:
    // Post calls this ahead of BeforePost and of the required-field check. The values go in
    // through the fields, so they count as assigned and are written in place of the server's
    // defaults.
    void beforeWrite() override
    {
        for (Field *field : FieldList()) {
            // Values already present are kept. Read-only fields are skipped, since writing one
            // would throw and stop the post.
            if (!field->IsNull() || field->ReadOnly())
                continue;
            // An empty text and a zero are the only fillings; fields of other types, such as a
            // decimal, stay Null.
            if (field->DataType() == FieldType::String)
                field->SetAsString(QString());
            else if (field->DataType() == FieldType::Integer)
                field->SetAsInteger(0);
        }
    }
};

TEST_P(DataSetEditing, TheWriteHookRunsBeforeBeforePost)
{
    DataSetWithoutNulls filled;
    filled.SetConnection(db.get());
    // Nombre and Piezas are left unassigned below, so the hook has one text and one whole number
    // to fill; Sueldo is of a type that it leaves alone.
    filled.SetSQL(QStringLiteral("SELECT Codigo, Nombre, Piezas, Sueldo FROM OPERARIO"));
    bool nameWasEmptyText = false;
    // Looks at the value when BeforePost fires: Null would mean that the hook had not run yet,
    // while an empty text that is not Null shows that it had.
    filled.SetBeforePost([&nameWasEmptyText](DataSet &d) {
        const QVariant v = d.FieldByName(QStringLiteral("Nombre"))->Value();
        nameWasEmptyText = !v.isNull() && v.toString().isEmpty();
    });
    filled.Open();
    filled.Append();
    filled.FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("V1"));
    filled.Post();
    EXPECT_TRUE(nameWasEmptyText);
    const auto row =
        db->execute(QStringLiteral("SELECT Nombre, Piezas FROM OPERARIO WHERE Codigo = 'V1'"));
    ASSERT_EQ(row.rowCount(), 1);
    // The filled values reached the server too, so the hook changed the row being written and not
    // just what the handler saw.
    EXPECT_FALSE(row.value(0, 0).isNull());
    EXPECT_EQ(row.value(0, 1).toInt(), 0);
}

} // namespace
