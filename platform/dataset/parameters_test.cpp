// Named parameters: which ":" of a statement are marks, and a data set that binds them by name on
// both engines.

#include "dataset/dataset.h"
#include "dataset/dataset_error.h"
#include "dataset/dataset_test_support.h"
#include "dataset/parameters.h"

#include "sql/connection.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

using plat::DataSet;
using plat::DataSetError;
using plat::FieldType;
using plat::ParamDirection;
using testsupport::SqlTest;

namespace {

TEST(NamedParameters, MarksOfAStatement)
{
    const struct
    {
        const char *sql;
        const char *text;
        QStringList names;
        std::vector<int> marks; // -1: a positional "?"
    } cases[] = {
        {"SELECT * FROM T WHERE A = :Codigo", "SELECT * FROM T WHERE A = ?", {"Codigo"}, {0}},
        // A name used twice, in any case, is one parameter at both places.
        {"WHERE A = :cod OR B = :COD", "WHERE A = ? OR B = ?", {"cod"}, {0, 0}},
        {"VALUES (:a, :b, :a)", "VALUES (?, ?, ?)", {"a", "b"}, {0, 1, 0}},
        {"A=:x AND B<>:y_2", "A=? AND B<>?", {"x", "y_2"}, {0, 1}},
        {"WHERE N = :Año", "WHERE N = ?", {"Año"}, {0}},
        // Literals, quoted and bracketed names and comments hold no marks.
        {"WHERE H = '10:30' AND N = :n", "WHERE H = '10:30' AND N = ?", {"n"}, {0}},
        {"WHERE A = 'it''s :x' AND B = :y", "WHERE A = 'it''s :x' AND B = ?", {"y"}, {0}},
        {"WHERE A = N':x' AND B = :y", "WHERE A = N':x' AND B = ?", {"y"}, {0}},
        {"SELECT \"a:b\"\":c\" FROM T WHERE c = :c",
         "SELECT \"a:b\"\":c\" FROM T WHERE c = ?",
         {"c"},
         {0}},
        {"SELECT [a:b]]:z] FROM T WHERE c = :c", "SELECT [a:b]]:z] FROM T WHERE c = ?", {"c"}, {0}},
        {"SELECT 1 -- :no\nFROM T WHERE a = :si",
         "SELECT 1 -- :no\nFROM T WHERE a = ?",
         {"si"},
         {0}},
        {"/* :no /* :no */ :no */ :si", "/* :no /* :no */ :no */ ?", {"si"}, {0}},
        {"SELECT 'abc :x", "SELECT 'abc :x", {}, {}}, // never closed: a literal to the end
        // Casts, times, labels and a lone colon are no marks.
        {"SELECT a::int, b::varchar FROM T WHERE c = :c",
         "SELECT a::int, b::varchar FROM T "
         "WHERE c = ?",
         {"c"},
         {0}},
        {"SELECT 10:30, x:y, etiqueta: , : b, :1 FROM T",
         "SELECT 10:30, x:y, etiqueta: , : b, :1 "
         "FROM T",
         {},
         {}},
        // The kind marks of stored statements belong to the name.
        {"A = :$Nombre AND B >= :&Desde AND C = :#N AND D = :$nombre",
         "A = ? AND B >= ? AND C = ? AND D = ?",
         {"$Nombre", "&Desde", "#N"},
         {0, 1, 2, 0}},
        // "?" marks keep their places among the names.
        {"A = ? AND B = :b AND C = ? AND D = '?'",
         "A = ? AND B = ? AND C = ? AND D = '?'",
         {"b"},
         {-1, 0, -1}},
        {"SELECT ? FROM T", "SELECT ? FROM T", {}, {}},
        // A name ends at the first character that cannot be in one.
        {"A = :$x/**/DELETE/**/FROM/**/X", "A = ?/**/DELETE/**/FROM/**/X", {"$x"}, {0}},
        {"A IN (:*Lista)", "A IN (?)", {"*Lista"}, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const plat::NamedStatement parsed = plat::parseNamedParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.names, c.names);
        if (!c.names.isEmpty()) {
            EXPECT_EQ(parsed.marks, c.marks);
        }
    }
}

// Stored statements' defaults belong to their marks when asked for, and what they hold is never
// read as SQL: neither a quote nor a comment in them.
TEST(NamedParameters, DefaultsOfMarks)
{
    const QString sql = QStringLiteral("A = :$x(') AND B = :#n(1)/**/ AND C = :y(2) AND D = ?");
    const std::vector<plat::StatementMark> marks = plat::findStatementMarks(sql, true);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(sql.mid(marks[0].start, marks[0].end - marks[0].start), QStringLiteral(":$x(')"));
    EXPECT_TRUE(marks[0].hasDefault());
    EXPECT_EQ(sql.mid(marks[1].start, marks[1].end - marks[1].start), QStringLiteral(":#n(1)"));
    // A mark without a kind mark takes no default; a "?" is positional.
    EXPECT_FALSE(marks[2].hasDefault());
    EXPECT_TRUE(marks[3].positional);
    // Without defaults the quote opens a literal that hides the rest.
    EXPECT_EQ(plat::findStatementMarks(sql).size(), 1u);
}

TEST(NamedParameters, ListFoundByNameWithoutRegardToCase)
{
    plat::ParameterList lista;
    plat::Parameter &codigo = lista.CreateParameter(QStringLiteral("Codigo"), FieldType::String,
                                                    ParamDirection::Input, 10);
    codigo.SetValue(QStringLiteral("A1"));
    EXPECT_EQ(&lista.ParamByName(QStringLiteral("CODIGO")), &codigo);
    EXPECT_EQ(lista.FindParam(QStringLiteral("otro")), nullptr);
    try {
        lista.ParamByName(QStringLiteral("otro"));
        ADD_FAILURE() << "a missing parameter must raise";
    } catch (const DataSetError &error) {
        EXPECT_EQ(error.kind(), DataSetError::Kind::ParamNotFound);
        EXPECT_TRUE(error.message().contains(QStringLiteral("otro")));
    }
    // Creating a name again keeps its one parameter and its value.
    plat::Parameter &otra = lista.CreateParameter(QStringLiteral("codigo"), FieldType::Integer,
                                                  ParamDirection::InputOutput, 4);
    EXPECT_EQ(&otra, &codigo);
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(otra.DataType(), FieldType::Integer);
    EXPECT_EQ(otra.Direction(), ParamDirection::InputOutput);
    EXPECT_EQ(otra.Size(), 4);
    EXPECT_EQ(otra.Value(), QVariant(QStringLiteral("A1")));
    // A statement's names: those kept keep their parameter, the others come and go.
    lista.CreateParameter(QStringLiteral("Sobra"));
    lista.assignNames({QStringLiteral("Nuevo"), QStringLiteral("CODIGO")});
    EXPECT_EQ(lista.Names(), QStringList({"Nuevo", "Codigo"}));
    EXPECT_EQ(&lista.Items(1), &codigo);
    EXPECT_TRUE(lista.Items(0).IsNull());
}

class DataSetParameters : public datasettest::OperarioDataSetTest
{
protected:
    DataSetParameters()
        : OperarioDataSetTest(false)
    {}
};
INSTANTIATE_FOR_ENGINES(DataSetParameters);

TEST_P(DataSetParameters, NamesAreBoundWhereverTheyStand)
{
    ds.SetSQL(QStringLiteral("SELECT Codigo, '10:30' AS Hora, 'x::y' AS Dos FROM OPERARIO "
                             "/* :no */ WHERE (Turno = :turno OR Piezas = :Piezas) "
                             "AND Codigo <> :EXCLUIDO AND Nombre <> :excluido -- :no\n"
                             "ORDER BY Codigo"));
    EXPECT_EQ(ds.Parameters().Names(), QStringList({"turno", "Piezas", "EXCLUIDO"}));
    ds.ParamByName(QStringLiteral("TURNO")).SetValue(2);
    ds.ParamByName(QStringLiteral("piezas")).SetValue(10);
    ds.ParamByName(QStringLiteral("Excluido")).SetValue(QStringLiteral("A5"));
    ds.Open();
    EXPECT_EQ(codes(), QStringList({"A1", "A2"}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hora"))->AsString(), QStringLiteral("10:30"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Dos"))->AsString(), QStringLiteral("x::y"));

    // New values run on Requery; a date-time keeps its time.
    ds.Close();
    ds.SetSQL(QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Alta = :alta AND Codigo <> ? "
                             "AND Turno = :turno ORDER BY Codigo"));
    EXPECT_EQ(ds.ParamByName(QStringLiteral("turno")).Value(), QVariant(2)); // kept
    ds.ParamByName(QStringLiteral("alta")).SetValue(QVariant::fromValue(datasettest::kAlta1));
    ds.ParamByName(QStringLiteral("turno")).SetValue(1);
    ds.SetParams({QStringLiteral("A3")});
    ds.Open();
    EXPECT_EQ(codes(), QStringList({"A1"}));
    ds.ParamByName(QStringLiteral("turno")).SetValue(2);
    ds.Requery();
    EXPECT_EQ(codes(), QStringList({"A5"}));

    // A Null value matches nothing, as a literal NULL would.
    ds.ParamByName(QStringLiteral("alta")).Clear();
    ds.Requery();
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_P(DataSetParameters, ExecSQLBindsByNameAndMissingParametersAreReported)
{
    ds.SetSQL(QStringLiteral("UPDATE OPERARIO SET Piezas = :piezas + 1, Nombre = :nombre "
                             "WHERE Codigo = :codigo OR Nombre = :NOMBRE"));
    ds.ParamByName(QStringLiteral("piezas")).SetValue(99);
    ds.ParamByName(QStringLiteral("nombre")).SetValue(QStringLiteral("Ana"));
    ds.ParamByName(QStringLiteral("codigo")).SetValue(QStringLiteral("A2"));
    EXPECT_EQ(ds.ExecSQL(), 2); // A1 by its name, A2 by its code
    EXPECT_EQ(datasettest::column(db->execute(QStringLiteral(
                  "SELECT Codigo FROM OPERARIO WHERE Piezas = 100 ORDER BY Codigo"))),
              QStringList({"A1", "A2"}));

    // Parameters made by hand serve the names of the text; one the text names and nobody made
    // stops the statement before it runs, and the data set stays closed.
    ds.SetSQL(QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Codigo = :codigo"));
    ds.Parameters().Clear();
    try {
        ds.Open();
        ADD_FAILURE() << "a statement without its parameter must not open";
    } catch (const DataSetError &error) {
        EXPECT_EQ(error.kind(), DataSetError::Kind::ParamNotFound);
        EXPECT_TRUE(error.message().contains(QStringLiteral("codigo")));
    }
    EXPECT_FALSE(ds.Active());
    ds.Parameters()
        .CreateParameter(QStringLiteral("CODIGO"), FieldType::String, ParamDirection::Input, 10)
        .SetValue(QStringLiteral("A4"));
    ds.Open();
    EXPECT_EQ(codes(), QStringList({"A4"}));
}

} // namespace
