// The Qt model over a data set, shown in a QTableView on the offscreen platform.

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "dataset/dataset_test_support.h"

#include "base/scripted_presenter.h"
#include "testing/sql_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using plat::DataSet;
using plat::DataSetModel;
using plat::DataSetState;
using plat::Field;
using plat::FieldType;
using testsupport::SqlTest;

namespace {

// Links a model to the fixture's data set through a data source, leaving the data set closed so
// that each test can add fields or watch the opening. The model is declared after the source and
// is destroyed first, while the source it is linked to still exists; both go before the data set
// of the base class.
class DataSetModelView : public datasettest::OperarioDataSetTest
{
protected:
    void SetUp() override
    {
        OperarioDataSetTest::SetUp();
        // A skip or fatal failure in the base SetUp would return only from that function, so the
        // connection is tested here before anything is linked.
        if (!db)
            return;
        source.SetDataSet(&ds);
        model.setDataSource(&source);
    }

    QString cell(int row, int column, int role = Qt::DisplayRole)
    {
        return model.data(model.index(row, column), role).toString();
    }

    // Reads the table directly, so a test can tell a posted value from one still in the edit
    // buffer. A missing row gives an empty string. The column name goes into the statement text
    // because an identifier cannot be a bound parameter; the code is bound.
    QString stored(const char *column, const char *codigo)
    {
        const auto r = db->execute(QStringLiteral("SELECT %1 FROM OPERARIO WHERE Codigo = ?")
                                       .arg(QString::fromLatin1(column)),
                                   {QString::fromLatin1(codigo)});
        return r.rowCount() ? r.value(0, 0).toString() : QString();
    }

    plat::DataSource source;
    DataSetModel model;
};
INSTANTIATE_FOR_ENGINES(DataSetModelView);

TEST_P(DataSetModelView, ShowsTheVisibleFieldsWithTheirLabelsTextsAndWidths)
{
    EXPECT_EQ(model.columnCount(), 0);
    ds.Open();
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 10);
    // Hiding a field of an open data set must rebuild the columns at once: ten fields less Foto
    // and Notas leave eight, with Apodo in the last one, 7.
    ds.FieldByName(QStringLiteral("Foto"))->SetVisible(false);
    ds.FieldByName(QStringLiteral("Notas"))->SetVisible(false);
    Field *nombre = ds.FieldByName(QStringLiteral("Nombre"));
    nombre->SetDisplayLabel(QStringLiteral("Nombre del operario"));
    nombre->SetDisplayWidth(30);
    ASSERT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.fieldAt(1), nombre);
    EXPECT_EQ(model.columnOf(ds.FieldByName(QStringLiteral("Apodo"))), 7);
    EXPECT_EQ(model.columnOf(ds.FieldByName(QStringLiteral("Foto"))), -1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Nombre del operario"));

    EXPECT_EQ(cell(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Dámaso"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("1200,25"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("05/03/2024 7:05:09"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("False"));
    // Row 9 lies outside the five rows, so index() returns an invalid index and data() an empty
    // value.
    EXPECT_TRUE(cell(9, 0).isEmpty());
    const auto alignment =
        model.data(model.index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(alignment & Qt::AlignRight);
    // The same field shows 1200,25 without a format; the new one adds the thousands separators and
    // two fixed decimals.
    ds.FieldByName(QStringLiteral("Sueldo"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(cell(4, 4), QStringLiteral("1.000.000,00"));
    EXPECT_EQ(ds.RecNo(), 1); // painting other rows does not move the data set

    QTableView view;
    model.attachView(view);
    view.resize(900, 300);
    view.show();
    EXPECT_EQ(view.columnWidth(1), DataSetModel::columnWidth(*nombre, view.font()));
    EXPECT_GT(view.columnWidth(1), view.columnWidth(2));
}

TEST_P(DataSetModelView, CalculatedFieldsAreComputedForEveryRowShown)
{
    // Fields added before Open() replace the full set of table columns, hence three columns
    // instead of ten.
    ds.AddField(QStringLiteral("Codigo"), FieldType::String);
    Field *piezas = ds.AddField(QStringLiteral("Piezas"), FieldType::Integer);
    Field *docenas =
        ds.AddField(QStringLiteral("Docenas"), FieldType::Float, Field::Kind::Calculated);
    // Dividing by 12.0 keeps the fraction: 10 pieces give 0.833, shown as 0,8, and 30 give 2,5.
    ds.SetOnCalcFields(
        [piezas, docenas](DataSet &) { docenas->SetAsFloat(piezas->AsInteger() / 12.0); });
    ds.Open();
    ASSERT_EQ(model.columnCount(), 3);
    docenas->SetDisplayFormat(QStringLiteral("0.0"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("0,8"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("2,5"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("4,2"));
    // A calculated field cannot be modified, so its cell is not editable even though AutoEdit
    // makes the Piezas cell beside it editable while browsing.
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // While a row is edited, its cells show the buffer.
    ds.SetRecNo(3);
    ds.Edit();
    piezas->SetAsInteger(60);
    // Record 3 is row 2. Its calculated cell follows the unsaved 60 pieces, 60 / 12 = 5,0, while
    // row 1 still shows its own 20.
    EXPECT_EQ(cell(2, 1), QStringLiteral("60"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("5,0"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("20"));
    ds.Cancel();
    EXPECT_EQ(cell(2, 2), QStringLiteral("2,5"));
}

TEST_P(DataSetModelView, EditingACellEditsTheDataSetAndMovingOnPostsIt)
{
    ds.Open();
    const int nombre = model.columnOf(ds.FieldByName(QStringLiteral("Nombre")));
    EXPECT_TRUE(model.setData(model.index(2, nombre), QStringLiteral("Carmela")));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(cell(2, nombre), QStringLiteral("Carmela"));
    // The new name is only in the buffer so far; the table keeps the old one until a post.
    EXPECT_EQ(stored("Nombre", "A3"), QStringLiteral("carmen"));
    // A cell of another row: the edited row is posted first.
    EXPECT_TRUE(model.setData(model.index(0, nombre), QStringLiteral("Anabel")));
    EXPECT_EQ(stored("Nombre", "A3"), QStringLiteral("Carmela"));
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(stored("Nombre", "A1"), QStringLiteral("Anabel"));
    // submit() has left the data set browsing, so this starts a fresh edit on row 1, which
    // revert() drops without a post.
    model.setData(model.index(1, nombre), QStringLiteral("Ben"));
    model.revert();
    EXPECT_EQ(cell(1, nombre), QStringLiteral("Benito"));

    // Without AutoEdit a browsing data set is not put in edit.
    source.SetAutoEdit(false);
    EXPECT_FALSE(model.flags(model.index(1, nombre)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(1, nombre), QStringLiteral("Ben")));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
}

TEST_P(DataSetModelView, AWrongValueIsShownToTheUserAndNeverThrown)
{
    // Collects the messages that guarded() shows, so it must exist before the first failing edit.
    plat::ScopedScriptedPresenter presenter;
    ds.Open();
    const int piezas = model.columnOf(ds.FieldByName(QStringLiteral("Piezas")));
    // Edit() succeeds and SetText() then throws, so the row stays in edit with its old value of
    // 10.
    EXPECT_FALSE(model.setData(model.index(0, piezas), QStringLiteral("abc")));
    EXPECT_EQ(presenter->texts(plat::Presenter::Kind::Error),
              QStringList({"'abc' no es un valor válido para el campo Piezas"}));
    EXPECT_EQ(cell(0, piezas), QStringLiteral("10"));

    // A post that the server refuses is reported by submit and the row stays in edit.
    const int codigo = model.columnOf(ds.FieldByName(QStringLiteral("Codigo")));
    // Row 0 is still in edit and is posted by this move. The duplicate code is accepted into the
    // buffer; the key is checked by the server only when submit() posts.
    EXPECT_TRUE(model.setData(model.index(1, codigo), QStringLiteral("A1")));
    EXPECT_FALSE(model.submit());
    // The first message is the one about 'abc', so the server's refusal is at position 1.
    ASSERT_EQ(presenter->texts(plat::Presenter::Kind::Error).size(), 2);
    EXPECT_TRUE(presenter->texts(plat::Presenter::Kind::Error)
                    .at(1)
                    .contains(QLatin1String("PRIMARY KEY")));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    model.revert();
    EXPECT_EQ(stored("Codigo", "A2"), QStringLiteral("A2"));
}

TEST_P(DataSetModelView, RowsAndColumnsFollowTheDataSet)
{
    // Created before Open() to record every announcement. Opening may emit as well, so only the
    // last value is checked: two steps from row 0 give 2.
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    ds.Open();
    ds.Next();
    ds.Next();
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 2);

    // The new row is shown before it is posted, so the count is 6 here and posting must not add
    // another.
    ds.Append();
    EXPECT_EQ(model.rowCount(), 6);
    ds.FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("A6"));
    ds.Post();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(cell(5, 0), QStringLiteral("A6"));
    // Deleting the first record moves the others up, so A2 becomes row 0.
    ds.First();
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(cell(0, 0), QStringLiteral("A2"));
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    // A different statement brings other fields, and the model must drop the ten old columns for
    // these two.
    ds.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM OPERARIO"));
    ds.Open();
    EXPECT_EQ(model.columnCount(), 2);
}

TEST_P(DataSetModelView, TypingInTheViewPostsWhenTheEditorCloses)
{
    ds.Open();
    QTableView view;
    model.attachView(view);
    view.resize(900, 300);
    view.show();
    const int nombre = model.columnOf(ds.FieldByName(QStringLiteral("Nombre")));
    const QModelIndex target = model.index(3, nombre);
    view.setCurrentIndex(target);
    view.edit(target);
    // The delegate creates the editor as a child of the viewport and fills it from EditRole.
    auto *editor = view.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Dámaso"));
    editor->setText(QStringLiteral("Damaso Ruiz"));
    // Return makes the delegate commit the text through setData() and close with a submit hint, on
    // which the view calls submit(). That is why the row is posted without the test calling it.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes in a queued call
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(stored("Nombre", "A4"), QStringLiteral("Damaso Ruiz"));
    EXPECT_EQ(cell(3, nombre), QStringLiteral("Damaso Ruiz"));
}

} // namespace
