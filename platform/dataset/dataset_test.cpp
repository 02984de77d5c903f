// Opening, fields, moving, Locate, filters, bookmarks, clones and the hooks of the data set, on
// both engines.

#include "dataset/data_link.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/dataset_error.h"
#include "dataset/dataset_test_support.h"
#include "dataset/row_set.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "testing/sql_fixture.h"

using plat::DataSet;
using plat::DataSetError;
using plat::DateTime;
using plat::Field;
using plat::FieldType;
using plat::LocateOption;
using testsupport::SqlTest;

namespace {

// Base of the tests below, each run once for every engine it is instantiated for. The tests count
// on ds being still closed at the start and on a table OPERARIO with the five rows A1 to A5.
class DataSetOpening : public datasettest::OperarioDataSetTest
{
};
INSTANTIATE_FOR_ENGINES(DataSetOpening);

TEST_P(DataSetOpening, FieldsComeFromTheResultWithTheirTypes)
{
    ds.Open();
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.State(), plat::DataSetState::Browse);
    EXPECT_EQ(ds.FieldNames(), QStringList({"Codigo", "Nombre", "Turno", "Piezas", "Sueldo", "Alta",
                                            "Activo", "Notas", "Foto", "Apodo"}));
    const struct
    {
        const char *field;
        FieldType type;
    } types[] = {
        {"Codigo", FieldType::String},    {"Turno", FieldType::SmallInt},
        {"Piezas", FieldType::Integer},   {"Sueldo", FieldType::Float},
        {"Alta", FieldType::DateTime},    {"Activo", FieldType::Boolean},
        {"Notas", FieldType::Memo},       {"Foto", FieldType::Blob},
        {"Apodo", FieldType::WideString},
    };
    for (const auto &t : types) {
        EXPECT_EQ(ds.FieldByName(QString::fromLatin1(t.field))->DataType(), t.type) << t.field;
    }
    // FieldNo counts the columns of the result from 1 and Index the fields from 0, so the fourth
    // column has 4 and 3.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Piezas"))->FieldNo(), 4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Piezas"))->Index(), 3);
}

TEST_P(DataSetOpening, ValuesReadAsEveryTypeWithTheRegionalSettings)
{
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 5);
    // The fields are fetched once and used across moves: a Field reads whatever row is current, so
    // the same pointers give the second row after Next.
    Field *sueldo = ds.FieldByName(QStringLiteral("Sueldo"));
    Field *alta = ds.FieldByName(QStringLiteral("Alta"));
    Field *activo = ds.FieldByName(QStringLiteral("Activo"));
    Field *turno = ds.FieldByName(QStringLiteral("Turno"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Ana"));
    // The comma and the day-first dates come from the regional settings in force for the test, not
    // from the engine, so both engines must give the same texts.
    EXPECT_EQ(sueldo->AsString(), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(sueldo->AsFloat(), 1.5);
    EXPECT_EQ(sueldo->AsInteger(), 2); // halves round to even
    EXPECT_EQ(alta->AsString(), QStringLiteral("05/03/2024 7:05:09"));
    EXPECT_EQ(alta->AsDateTime(), datasettest::kAlta1);
    EXPECT_EQ(activo->AsString(), QStringLiteral("True"));
    EXPECT_TRUE(activo->AsBoolean());
    EXPECT_EQ(turno->AsInteger(), 1);
    EXPECT_EQ(turno->Value(), QVariant(1));
    // Null is still told apart by IsNull, although it reads as an empty text.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Notas"))->IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Notas"))->AsString(), QString());

    ds.Next();
    EXPECT_EQ(alta->AsString(), QStringLiteral("31/12/2023")); // no time at midnight
    EXPECT_EQ(sueldo->AsString(), QStringLiteral("1200,25"));
    EXPECT_EQ(activo->AsString(), QStringLiteral("False"));
    ds.Last();
    EXPECT_EQ(sueldo->AsString(), QStringLiteral("1000000"));
}

TEST_P(DataSetOpening, MovesWithBofEofAndRecordNumbers)
{
    ds.Open();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    // codes() walks on until Eof, so it leaves the cursor on the last row with Eof set. The two
    // checks that follow depend on that.
    EXPECT_EQ(codes(), QStringList({"A1", "A2", "A3", "A4", "A5"}));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5); // Eof stays on the last row

    ds.Last();
    EXPECT_TRUE(ds.Eof());
    // Going back from the last row clears Eof at once, since each real move resets both flags
    // first.
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    // Only three rows lie before the fourth, so the move stops at the first and reports -3, not
    // the -10 asked for.
    EXPECT_EQ(ds.MoveBy(-10), -3);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    // SetRecNo clears both flags, even the Bof left by the move before it.
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("codigo"))->AsString(), QStringLiteral("A3"));
    EXPECT_FALSE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
}

TEST_P(DataSetOpening, AnEmptyResultIsBofAndEofAndReadsNeutralValues)
{
    ds.SetSQL(QStringLiteral("SELECT * FROM OPERARIO WHERE Codigo = 'ZZ'"));
    ds.Open();
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    // RecNo is 0 only when there is no row, as record numbers start at 1.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Piezas"))->AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nombre"))->AsString(), QString());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Alta"))->AsDateTime(), DateTime(0.0));
    // Neither call may fail or leave the empty state: with both end flags set there is nowhere to
    // go.
    ds.Next();
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.GetBookmark().isEmpty());
    ds.Edit(); // nothing to edit: a new row instead
    EXPECT_EQ(ds.State(), plat::DataSetState::Insert);
    EXPECT_EQ(ds.RecordCount(), 1);
    // Cancelling drops the row that Edit had added, so the count returns from 1 to 0.
    ds.Cancel();
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_P(DataSetOpening, AMissingFieldIsNamedInTheError)
{
    ds.Open();
    // Names are matched without regard to case, and both spellings must give the very same object,
    // not an equal one.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")), ds.FieldByName(QStringLiteral("nombre")));
    EXPECT_EQ(ds.FindField(QStringLiteral("Apellido")), nullptr);
    // A try block is used in place of EXPECT_THROW because the kind and the text of the error are
    // checked too. FindField returns null for the same name, where FieldByName throws.
    try {
        ds.FieldByName(QStringLiteral("Apellido"));
        FAIL() << "a missing field was found";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::FieldNotFound);
        EXPECT_TRUE(e.message().contains(QLatin1String("Apellido"))) << e.what();
    }
}

TEST_P(DataSetOpening, OpeningAndClosingKeepsFieldsOnlyWhileOpen)
{
    ds.SetName(QStringLiteral("Operarios"));
    ds.Open();
    // This pointer is kept over Close on purpose: the object must outlive the closing even though
    // the data set then lists no fields.
    Field *nombre = ds.FieldByName(QStringLiteral("Nombre"));
    nombre->SetDisplayLabel(QStringLiteral("Nombre del operario"));
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(nombre->AsString(), QString()); // a closed data set reads Null
    // Moving needs an open data set. The error carries the name given with SetName, so that it can
    // be told which data set was closed.
    try {
        ds.Next();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::Closed);
        EXPECT_TRUE(e.message().contains(QLatin1String("Operarios")));
    }
    // The same columns again: the same field objects, with what was set on them.
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nombre")), nombre);
    EXPECT_EQ(nombre->DisplayLabel(), QStringLiteral("Nombre del operario"));
    ds.Close();
    // With other columns the earlier set of fields is not brought back: only the column of the new
    // statement is listed. nombre is not used from here on.
    ds.SetSQL(QStringLiteral("SELECT Codigo FROM OPERARIO"));
    ds.Open();
    EXPECT_EQ(ds.FieldNames(), QStringList({"Codigo"}));
}

TEST_P(DataSetOpening, AStatementThatFailsLeavesTheDataSetClosed)
{
    ds.SetSQL(QStringLiteral("SELECT * FROM NOEXISTE"));
    // The failed open must leave nothing behind, which is proved by opening the same object again
    // with a good statement.
    EXPECT_THROW(ds.Open(), plat::DatabaseError);
    EXPECT_FALSE(ds.Active());
    ds.SetSQL(QStringLiteral("SELECT * FROM OPERARIO"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 5);

    DataSet unconnected;
    unconnected.SetSQL(QStringLiteral("SELECT 1"));
    // Without a connection the error is the data set's own and there is no statement result to
    // speak of.
    EXPECT_THROW(unconnected.Open(), DataSetError);
}

// Runs Locate over a table of cases covering case, partial keys, several fields, conversion, exact
// floats, dates and null.
TEST_P(DataSetOpening, LocateFindsRowsByOneOrSeveralFields)
{
    ds.Open();
    const struct
    {
        const char *fields;
        QVariant values;
        plat::LocateOptions options;
        const char *found; // expected Codigo, or nullptr
    } cases[] = {
        {"Codigo", QStringLiteral("A3"), {}, "A3"},
        {"Nombre", QStringLiteral("CARMEN"), {}, nullptr},
        {"Nombre", QStringLiteral("CARMEN"), LocateOption::CaseInsensitive, "A3"},
        {"Nombre", QStringLiteral("Be"), LocateOption::PartialKey, "A2"},
        {"Nombre", QStringLiteral("be"), LocateOption::PartialKey | LocateOption::CaseInsensitive,
         "A2"},
        {"Turno;Activo", QVariantList{2, false}, {}, "A2"},
        {"turno;activo", QVariantList{2, true}, {}, "A5"},
        {"Piezas", QStringLiteral("40"), {}, "A4"}, // a text for a number is converted
        {"Sueldo", 0.1, {}, "A3"},
        {"Alta", QVariant::fromValue(datasettest::kAlta2), {}, "A2"},
        {"Notas", QVariant(), {}, "A1"}, // Null finds Null
        {"Piezas", 41, {}, nullptr},
    };
    for (const auto &c : cases) {
        // Every case starts on A5, so a failed search can be seen to leave the cursor there. For
        // the case that expects A5 itself, only the returned value tells success from failure.
        ds.SetRecNo(5);
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found != nullptr) << c.fields;
        const QString expected = QString::fromLatin1(c.found ? c.found : "A5");
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Codigo"))->AsString(), expected) << c.fields;
    }
    // The text cannot become a number, so converting the key fails before any row is compared.
    // Compare the case above, where "40" is converted and finds A4.
    EXPECT_THROW(ds.Locate(QStringLiteral("Piezas"), QStringLiteral("cuarenta")),
                 plat::ConversionError);
    // Two fields were named but a single plain value was given. It counts as a list of no values,
    // so the sizes differ and the call is refused.
    EXPECT_THROW(ds.Locate(QStringLiteral("Turno;Activo"), 2), DataSetError);
}

TEST_P(DataSetOpening, LookupReadsAnotherRowWithoutMoving)
{
    ds.Open();
    ds.SetRecNo(2);
    EXPECT_EQ(ds.Lookup(QStringLiteral("Codigo"), QStringLiteral("A4"), QStringLiteral("Nombre")),
              QVariant(QStringLiteral("Dámaso")));
    // Two result fields give a list in the order they were asked for, while the one field above
    // gave a bare value. Both key values must match in the same row, which here is A1.
    const QVariant pair = ds.Lookup(QStringLiteral("Turno;Activo"), QVariantList{1, true},
                                    QStringLiteral("Codigo;Piezas"));
    EXPECT_EQ(pair.toList(), QVariantList({QStringLiteral("A1"), 10}));
    // A key that is not found gives a null value and no error.
    EXPECT_TRUE(ds.Lookup(QStringLiteral("Codigo"), QStringLiteral("ZZ"), QStringLiteral("Nombre"))
                    .isNull());
    // The searches went to rows 4 and 1, yet the cursor is where SetRecNo left it.
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST_P(DataSetOpening, TheRecordFilterHidesRowsWhileFiltered)
{
    ds.Open();
    // The handler reads fields of the data set it is given, and these show the row being tested,
    // not the current one.
    ds.SetOnFilterRecord([](DataSet &d, bool &accept) {
        accept = d.FieldByName(QStringLiteral("Turno"))->AsInteger() != 1;
    });
    EXPECT_EQ(ds.RecordCount(), 5); // not filtered yet
    // A1 and A3 have Turno 1 and drop out, which leaves three rows.
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(codes(), QStringList({"A2", "A4", "A5"}));
    // A3 is still held, but Locate looks only through visible rows.
    EXPECT_FALSE(ds.Locate(QStringLiteral("Codigo"), QStringLiteral("A3")));
    ds.Last();
    // Record numbers count visible rows: A5 is the fifth row held and the third one shown.
    EXPECT_EQ(ds.RecNo(), 3);

    // A new handler filters again and goes to the first row.
    ds.SetOnFilterRecord([](DataSet &d, bool &accept) {
        accept = d.FieldByName(QStringLiteral("Activo"))->AsBoolean();
    });
    EXPECT_EQ(codes(), QStringList({"A1", "A3", "A5"}));
    // Turning the filter off brings all rows back without a new query, since they were only
    // hidden.
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 5);

    // The filter holds across a new open.
    ds.SetFiltered(true);
    // The handler and the flag belong to the data set and not to the rows, so Close does not lose
    // them and Open filters the new rows.
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_P(DataSetOpening, BookmarksFindTheirRowAfterRowsMove)
{
    ds.Open();
    ds.SetRecNo(4);
    // Taken on the fourth row and used again after other moves, and then after a row before it has
    // gone.
    const QByteArray a4 = ds.GetBookmark();
    ASSERT_FALSE(a4.isEmpty());
    ds.First();
    ds.GotoBookmark(a4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A4"));
    // A bookmark is text: it survives as a string.
    const QString text(reinterpret_cast<const QChar *>(a4.constData()), a4.size() / 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), a4);

    ds.SetRecNo(2);
    ds.Delete(); // A2 goes: A4 is now the third row
    ds.First();
    ds.GotoBookmark(a4);
    // The bookmark follows the row's id, so it lands on A4 at its new number 3 and not on whatever
    // is now fourth.
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A4"));
    ds.Delete();
    // Once A4 itself is deleted its id is found nowhere. BookmarkValid answers quietly, while
    // GotoBookmark raises an error.
    EXPECT_FALSE(ds.BookmarkValid(a4));
    try {
        ds.GotoBookmark(a4);
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::BookmarkNotFound);
    }
}

TEST_P(DataSetOpening, ACloneSharesTheRowsAndMovesOnItsOwn)
{
    ds.Open();
    ds.SetRecNo(3);
    DataSet clone;
    clone.CloneCursor(ds);
    EXPECT_EQ(clone.RecordCount(), 5);
    // The clone starts on its own first row, although the source stands on the third, and making
    // it does not move the source.
    EXPECT_EQ(clone.RecNo(), 1);
    EXPECT_EQ(clone.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A1"));
    EXPECT_EQ(ds.RecNo(), 3);
    // Changes on one side are not seen by the other.
    clone.Edit();
    clone.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Ana María"));
    clone.Post();
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Ana"));
    // Post wrote the new name to the table, but ds still holds the rows it fetched earlier. Only
    // reading them again shows the change.
    ds.Requery();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Ana María"));
}

TEST_P(DataSetOpening, RequeryReadsRowsOthersWrote)
{
    ds.Open();
    // Written straight through the connection, so the open data set knows nothing of it.
    db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES ('A0', 'Cero')"));
    ds.Last();
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Requery();
    EXPECT_EQ(ds.RecordCount(), 6);
    // Requery goes back to the first row, and A0 sorts before A1, so the new row is the current
    // one.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A0"));
}

TEST_P(DataSetOpening, ACatalogIsReachedThroughAConnectionString)
{
    const QString other = newCatalog(QStringLiteral("OTRO"));
    {
        auto c = connect(other);
        c->execute(QStringLiteral("CREATE TABLE PUESTO (Codigo VARCHAR(10) DEFAULT '')"));
        c->execute(QStringLiteral("INSERT INTO PUESTO (Codigo) VALUES ('P1')"));
    }
    const plat::sql::ConnectionSettings s = settings(other);
    DataSet puestos;
    puestos.SetConnectionString(
        QStringLiteral("Provider=%1;Data Source=%2;Initial Catalog=%3")
            .arg(isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                 isPostgres() ? s.server : s.folder, other));
    puestos.SetSQL(QStringLiteral("SELECT Codigo FROM PUESTO"));
    puestos.Open();
    EXPECT_EQ(puestos.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("P1"));
}

TEST_P(DataSetOpening, ExecSqlRunsAStatementAndCountsItsRows)
{
    DataSet command;
    command.SetConnection(db.get());
    // The data set needs no Open for this: ExecSQL runs the statement and returns the rows it
    // changed, here A1 and A3, the two with Turno 1.
    command.SetSQL(QStringLiteral("UPDATE OPERARIO SET Piezas = Piezas + 1 WHERE Turno = ?"));
    command.SetParams({1});
    // The limit is lent to the connection for this one call. The connection is shared, so leaving
    // the 7 seconds there would affect everyone else who uses it.
    command.SetCommandTimeout(7);
    EXPECT_EQ(command.ExecSQL(), 2);
    EXPECT_EQ(db->settings().commandTimeoutSeconds, 0); // the connection's own limit is back
    ds.SetSQL(QStringLiteral("SELECT Piezas FROM OPERARIO WHERE Turno = ? ORDER BY Codigo"));
    ds.SetParams({1});
    ds.Open();
    // A1 had 10 pieces before the update.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Piezas"))->AsInteger(), 11);
}

// --- Persistent, calculated and lookup fields ----------------------------------------------------

TEST_P(DataSetOpening, PersistentFieldsBindByNameAndAreTheOnlyFields)
{
    // The name differs in case from the column and must bind all the same.
    Field *codigo = ds.AddField(QStringLiteral("CODIGO"), FieldType::String);
    // The column is an integer, but a persistent field may read it as a float, since both are
    // numbers. A date column read as an integer, further down, is refused.
    Field *piezas = ds.AddField(QStringLiteral("Piezas"), FieldType::Float);
    codigo->SetTag(7);
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("codigo")), codigo);
    EXPECT_EQ(codigo->AsString(), QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(piezas->AsFloat(), 10.0);
    EXPECT_EQ(piezas->AsString(), QStringLiteral("10"));
    EXPECT_EQ(codigo->Tag(), 7);
    // Once a data set has persistent fields the remaining columns get none, even though the
    // statement returns them.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Nombre")), DataSetError);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 2); // persistent fields stay

    // A persistent field the result lacks, and one of the wrong kind of type, stop the open.
    Field *missing = ds.AddField(QStringLiteral("Apellido"), FieldType::String);
    try {
        ds.Open();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::FieldNotFound);
        EXPECT_TRUE(e.message().contains(QLatin1String("Apellido")));
    }
    EXPECT_FALSE(ds.Active());
    // Deleting a field takes it out of its data set. Without this the next open would stop on
    // Apellido again and not reach the type mismatch.
    delete missing;
    Field *wrong = ds.AddField(QStringLiteral("Alta"), FieldType::Integer);
    try {
        ds.Open();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.kind(), DataSetError::Kind::FieldTypeMismatch);
        EXPECT_TRUE(e.message().contains(QLatin1String("Alta")));
    }
    delete wrong;
    // With the two bad fields gone the same data set opens, so neither failed open left it
    // damaged.
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 2);
}

TEST_P(DataSetOpening, CalculatedAndLookupFieldsFollowTheCurrentRow)
{
    // A second data set is opened on TURNO so that the lookup field has rows to search; it must be
    // open while ds reads the field.
    DataSet turnos;
    turnos.SetConnection(db.get());
    db->execute(QStringLiteral("CREATE TABLE TURNO (Numero SMALLINT DEFAULT 0, Nombre "
                               "VARCHAR(20) DEFAULT '')"));
    db->execute(QStringLiteral("INSERT INTO TURNO (Numero, Nombre) VALUES (1, 'Mañana')"));
    db->execute(QStringLiteral("INSERT INTO TURNO (Numero, Nombre) VALUES (2, 'Tarde')"));
    turnos.SetSQL(QStringLiteral("SELECT * FROM TURNO"));
    turnos.Open();

    ds.AddField(QStringLiteral("Codigo"), FieldType::String);
    ds.AddField(QStringLiteral("Turno"), FieldType::SmallInt);
    Field *piezas = ds.AddField(QStringLiteral("Piezas"), FieldType::Integer);
    Field *doble =
        ds.AddField(QStringLiteral("Doble"), FieldType::Integer, Field::Kind::Calculated);
    Field *turno =
        ds.AddField(QStringLiteral("NombreTurno"), FieldType::String, Field::Kind::Lookup);
    // These four calls describe the lookup: the value of Turno in ds is sought in Numero of
    // turnos, and the Nombre of the row found becomes the field's value.
    turno->SetLookupDataSet(&turnos);
    turno->SetKeyFields(QStringLiteral("Turno"));
    turno->SetLookupKeyFields(QStringLiteral("Numero"));
    turno->SetLookupResultField(QStringLiteral("Nombre"));
    int calculations = 0;
    // The handler writes only the calculated field, and the state tells it that it is running for
    // a calculation. It computes from whatever row is being read, so it also serves rows that are
    // not current.
    ds.SetOnCalcFields([&calculations, piezas, doble](DataSet &d) {
        ++calculations;
        EXPECT_EQ(d.State(), plat::DataSetState::CalcFields);
        doble->SetAsInteger(piezas->AsInteger() * 2);
    });
    ds.Open();
    EXPECT_EQ(doble->AsInteger(), 20);
    EXPECT_EQ(turno->AsString(), QStringLiteral("Mañana"));
    // A calculated field has no column in the result, hence number 0.
    EXPECT_EQ(doble->FieldNo(), 0);
    ds.Next();
    EXPECT_EQ(doble->AsInteger(), 40);
    EXPECT_EQ(turno->AsString(), QStringLiteral("Tarde"));
    // Writing a data field while calculating is refused; in browse a calculated one too.
    EXPECT_THROW(doble->SetAsInteger(1), DataSetError);

    // In edit, a change of a data field calculates again.
    ds.Edit();
    // Setting Piezas to 21 makes Doble 42 while still editing. Cancel brings back the stored 20
    // and with it the 40.
    piezas->SetAsInteger(21);
    EXPECT_EQ(doble->AsInteger(), 42);
    ds.Cancel();
    EXPECT_EQ(doble->AsInteger(), 40);
    EXPECT_GT(calculations, 0);

    // Another row read through a RowReader gets its own calculated values.
    {
        // The reader takes a position counted from 0, so 4 is the fifth row, with 50 pieces and a
        // double of 100. When the block ends, the fields read the current row again.
        DataSet::RowReader reader(ds, 4);
        EXPECT_EQ(doble->AsInteger(), 100);
        EXPECT_EQ(piezas->AsInteger(), 50);
    }
    EXPECT_EQ(doble->AsInteger(), 40);
}

// --- Data sources and links ----------------------------------------------------------------------

class DataSetRecordingLink : public plat::DataLink
{
public:
    // Each override below adds one line, so the test can check which notices arrive and also their
    // order.
    QStringList events;

protected:
    void ActiveChanged() override { events.append(QStringLiteral("active")); }
    void DataSetChanged() override { events.append(QStringLiteral("changed")); }
    void DataSetScrolled(int distance) override
    {
        events.append(QStringLiteral("scrolled %1").arg(distance));
    }
    void RecordChanged(Field *field) override
    {
        // A null field means that the record as a whole changed, and is logged as "record " with
        // nothing after the blank.
        events.append(QStringLiteral("record %1").arg(field ? field->FieldName() : QString()));
    }
    void EditingChanged() override { events.append(QStringLiteral("editing")); }
    void UpdateData() override { events.append(QStringLiteral("update")); }
};

TEST_P(DataSetOpening, DataLinksHearScrollingStateAndFieldChanges)
{
    plat::DataSource source;
    DataSetRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&ds);
    QStringList changes;
    // A null field means no single field is to blame for the change and is logged as a dash.
    source.SetOnDataChange([&changes](plat::DataSource &, Field *field) {
        changes.append(field ? field->FieldName() : QStringLiteral("-"));
    });
    int stateChanges = 0;
    source.SetOnStateChange([&stateChanges](plat::DataSource &) { ++stateChanges; });

    ds.Open();
    EXPECT_TRUE(link.Active());
    ds.Next();
    ds.Edit();
    EXPECT_TRUE(link.Editing());
    ds.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Beni"));
    ds.Post();
    // In order: Open gives "active", Next "scrolled 1", Edit "editing" and "record ", the
    // assignment "record Nombre", and Post "update", "editing" and "changed". "update" comes
    // before the state leaves edit, so that a link can still hand over what it holds.
    EXPECT_EQ(link.events, QStringList({"active", "scrolled 1", "editing", "record ",
                                        "record Nombre", "update", "editing", "changed"}));
    EXPECT_EQ(changes, QStringList({"-", "-", "-", "Nombre", "-"})); // open, scroll, edit, ...
    EXPECT_EQ(stateChanges, 3);                                      // browse, edit, browse

    // Disabled controls hear nothing, then one change.
    link.events.clear();
    // Three moves follow while the notices are held back. Enabling sends one "changed" for all of
    // them and not the separate distances.
    ds.DisableControls();
    ds.Next();
    ds.Next();
    ds.Last();
    EXPECT_TRUE(link.events.isEmpty());
    ds.EnableControls();
    EXPECT_EQ(link.events, QStringList({"changed"}));

    // A disabled data source tells its links the data set is gone.
    link.events.clear();
    source.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    // The data set itself still moves, but through a disabled source its links must not hear of
    // it: the only event is the "active" from disabling.
    ds.First();
    EXPECT_EQ(link.events, QStringList({"active"}));
    source.SetEnabled(true);
    ds.Close();
    EXPECT_FALSE(link.Active());
}

// Destroys the data set first, while a field and a source still point to it, and checks that both
// let go of it.
TEST_P(DataSetOpening, ADataSetCanGoBeforeItsSourcesAndFields)
{
    auto owned = std::make_unique<DataSet>();
    owned->SetConnection(db.get());
    owned->SetSQL(QStringLiteral("SELECT * FROM OPERARIO"));
    plat::Component form;
    // The field is created with form and not the data set as its owner, so it is still there to be
    // read after the data set has gone.
    auto *field = new Field(&form, FieldType::String);
    field->SetFieldName(QStringLiteral("Codigo"));
    field->SetDataSet(owned.get());
    plat::DataSource source;
    source.SetDataSet(owned.get());
    owned->Open();
    owned.reset();
    // If either pointer were left as it was, the reading of the field below would reach a
    // destroyed object.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(field->DataSet(), nullptr);
    EXPECT_EQ(field->AsString(), QString());
}

// --- Hooks for subclasses ------------------------------------------------------------------------

// Fetches the table in blocks of two rows as Next and Prior need them, as a windowed table does.
class DataSetBlockReader : public DataSet
{
public:
    explicit DataSetBlockReader(plat::sql::Connection &db)
        : m_db(db)
    {
        SetConnection(&db);
    }
    // Counts every call, also those that find no more rows.
    int fetches = 0;

protected:
    // Starts in the middle of the table, at A3 and A4, so that there are rows to fetch in both
    // directions.
    QString selectStatement() const override
    {
        return QStringLiteral("SELECT TOP 2 Codigo FROM OPERARIO WHERE Codigo >= 'A3' "
                              "ORDER BY Codigo");
    }
    // Continues from the code at the edge of the rows held, not from a row number, so the blocks
    // neither overlap nor leave gaps. It relies on Codigo being unique and on the rows held being
    // in its order.
    bool fetchRows(plat::FetchDirection direction) override
    {
        ++fetches;
        const bool forward = direction == plat::FetchDirection::Forward;
        const QString edge = forward ? edgeCode(rows()->rowCount() - 1) : edgeCode(0);
        plat::sql::Result r = m_db.execute(
            forward ? QStringLiteral("SELECT TOP 2 Codigo FROM OPERARIO WHERE Codigo > ? "
                                     "ORDER BY Codigo")
                    : QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Codigo < ? "
                                     "ORDER BY Codigo"),
            {edge});
        // Returning false tells MoveBy that the end is real, and it then sets Eof or Bof.
        if (r.rowCount() == 0)
            return false;
        // The backward query takes all rows before the edge in ascending order, so they can go in
        // front just as they come.
        forward ? appendRows(std::move(r)) : prependRows(std::move(r));
        return true;
    }

private:
    // Reads column 0 of the rows held, which works because each of the statements here selects
    // Codigo alone.
    QString edgeCode(int row) const { return rows()->value(row, 0).toString(); }
    plat::sql::Connection &m_db;
};

TEST_P(DataSetOpening, ASubclassFetchesMoreRowsWhenMovingPastTheEnds)
{
    DataSetBlockReader blocks(*db);
    blocks.Open();
    EXPECT_EQ(blocks.RecordCount(), 2);
    QStringList seen;
    // Next on A4 fetches A5 in a first call. Next on A5 makes a second call that finds nothing,
    // and only then does Eof end the loop.
    for (; !blocks.Eof(); blocks.Next())
        seen.append(blocks.FieldByName(QStringLiteral("Codigo"))->AsString());
    EXPECT_EQ(seen, QStringList({"A3", "A4", "A5"}));
    EXPECT_EQ(blocks.RecordCount(), 3);
    blocks.First();
    blocks.Next();
    blocks.Prior();
    // Going back to the first row held is an ordinary move: no fetch is needed and Bof is not set.
    EXPECT_EQ(blocks.RecNo(), 1);
    blocks.Prior(); // before A3: A1 and A2 come in front
    EXPECT_FALSE(blocks.Bof());
    EXPECT_EQ(blocks.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A2"));
    // A1 and A2 now come before A3, which became the third row, and the move ends on the second.
    // Bof stays off because the step succeeded.
    EXPECT_EQ(blocks.RecNo(), 2);
    blocks.Prior();
    // The Prior before this one reached A1. This one asks for rows before it, gets none and sets
    // Bof, which makes the fourth fetch.
    blocks.Prior();
    EXPECT_TRUE(blocks.Bof());
    EXPECT_EQ(blocks.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A1"));
    EXPECT_EQ(blocks.RecordCount(), 5);
    EXPECT_EQ(blocks.fetches, 4); // two blocks found, one end each way
}

// A subclass that replaces its rows with those of another data set, as a window would.
class DataSetWindow : public DataSet
{
public:
    using DataSet::replaceRowsFrom;
};

TEST_P(DataSetOpening, RowsOfAnotherDataSetReplaceTheRowsHeld)
{
    // The window has a statement of its own for A1 and A2, so its rows can be told from the A3 to
    // A5 that other supplies.
    DataSetWindow window;
    window.SetConnection(db.get());
    window.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM OPERARIO WHERE Codigo < 'A3' "
                                 "ORDER BY Codigo"));
    int opens = 0;
    int closes = 0;
    int changes = 0;
    window.SetBeforeOpen([&opens](DataSet &) { ++opens; });
    window.SetBeforeClose([&closes](DataSet &) { ++closes; });
    plat::DataSource source;
    source.SetDataSet(&window);
    source.SetOnDataChange([&changes](plat::DataSource &, Field *) { ++changes; });

    DataSet other;
    other.SetConnection(db.get());
    other.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM OPERARIO WHERE Codigo >= 'A3' "
                                "ORDER BY Codigo"));
    other.Open();
    // Closed, it opens on them.
    window.replaceRowsFrom(other);
    EXPECT_TRUE(window.Active());
    // Taking rows while closed counts as an opening and raises its event once.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(window.RecordCount(), 3);

    // Opening again in the ordinary way runs the window's own statement, so it holds A1 and A2
    // before the next replacement.
    window.Close();
    window.Open();
    Field *codigo = window.FieldByName(QStringLiteral("Codigo"));
    // Moves off the first row so that the later check of RecNo 1 and Bof proves that the
    // replacement went back to the start.
    window.Next();
    // The counters start again here, because the steps above raised opening, closing and change
    // events of their own.
    opens = closes = changes = 0;
    window.replaceRowsFrom(other);
    other.Close(); // the rows stay with the window
    // Replacing rows in an open data set is neither a closing nor an opening. Those who watch it
    // hear a single data change.
    EXPECT_EQ(opens + closes, 0);
    EXPECT_EQ(changes, 1);
    // The columns are the same, so the field objects are kept and pointers held elsewhere stay
    // good.
    EXPECT_EQ(window.FieldByName(QStringLiteral("Codigo")), codigo); // the same fields
    EXPECT_EQ(window.RecNo(), 1);
    EXPECT_TRUE(window.Bof());
    QStringList seen;
    for (; !window.Eof(); window.Next())
        seen.append(codigo->AsString());
    EXPECT_EQ(seen, QStringList({"A3", "A4", "A5"}));

    // Rows of another layout bind their own fields.
    other.SetSQL(QStringLiteral("SELECT Codigo FROM OPERARIO"));
    other.Open();
    window.replaceRowsFrom(other);
    // Fields that the new rows do not have must go: Nombre is no longer listed.
    EXPECT_EQ(window.FieldNames(), QStringList({"Codigo"}));
    EXPECT_EQ(window.RecordCount(), 5);
}

TEST_P(DataSetOpening, AProvidedConnectionIsAskedForEachTime)
{
    std::unique_ptr<plat::sql::Connection> current = connect(catalogName);
    int asked = 0;
    // The lambda holds current by reference, so it hands out whatever connection is there at the
    // time of the call.
    ds.SetConnectionProvider([&]() {
        ++asked;
        return current.get();
    });
    EXPECT_TRUE(ds.HasConnectionProvider());
    EXPECT_TRUE(ds.ConnectionString().isEmpty());
    ds.Open();
    EXPECT_GE(asked, 1);
    EXPECT_EQ(codes().size(), 5);
    ds.Close();
    // The connection behind it is made anew: the data set follows.
    current = connect(catalogName);
    // The connection used the first time no longer exists. Had the data set kept that pointer and
    // not asked again, this open would use a destroyed object.
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Close();
    current.reset();
    // The provider now returns null, which is reported as a data set error when opening.
    EXPECT_THROW(ds.Open(), DataSetError);
    // Setting a connection or a string ends it.
    ds.SetConnection(db.get());
    // A connection set directly takes the place of the provider, and the data set opens again
    // although the provider would still return null.
    EXPECT_FALSE(ds.HasConnectionProvider());
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 5);
}

} // namespace
