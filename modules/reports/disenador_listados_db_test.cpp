// The listing designer on each engine, driven offscreen over a real table: the standard format,
// the selection, ranges and filters that reach the query as bound values, saved formats, the
// listing's PDF, the sorted work table of the logical-table mode and the spreadsheet export.
#include "reports/disenador_listados.h"
#include "reports/disenador_listados_db_test_support.h"
#include "reports/listado_informe.h"
#include "reports/modulo_sistema_informes.h"

#include "../printing/control_impresion_db_test_support.h"
#include "printing/editor_impresos.h"

#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "data/xlsx_test_reader.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/registros_db_test_support.h"
#include "datamodule/sentencias_sql.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/mantenimiento_lista.h"
#include "modulos/modulos.h"

#include "dataset/field.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace disenador_listados_prueba;

namespace disenador_listados_db_test {

using Kind = plat::Presenter::Kind;

// Runs the listing designer against a real SOCIOS table of seven rows that is created anew for
// each test. A test hands usar() a script, which the presenter runs in place of the user while the
// designer is shown, so checks on the open form go inside the script and checks on what was stored
// go after it. The designer instance and the document tools are shared by the whole process, so
// SetUp keeps a copy of the tools and TearDown puts it back and deletes the designer.
class DisenadorListadosDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this test the statements below would run with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Copied by value before the entry is cleared and installed again below; TearDown assigns
        // this copy back.
        anteriores = HerramientasDocumentos();
        // The rows cover the cases the tests need: 6 has no name and no amount, 3 has an empty
        // note where others have NULL, and the doubled quote in 7 stores the name M'Neil -- x.
        ejecutar({QStringLiteral("CREATE TABLE SOCIOS (Codigo INT NOT NULL, Nombre VARCHAR(30) "
                                 "NULL, Importe FLOAT NULL, Alta DATETIME NULL, Notas TEXT NULL, "
                                 "CONSTRAINT SOCIOS_Clave1 PRIMARY KEY (Codigo))"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (1, 'Ana', 10.5, '2024-03-05 "
                                 "00:00:00', 'primera')"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (2, 'Bea', 12.5, NULL, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (3, 'Luis', 20, '2024-01-01 "
                                 "00:00:00', '')"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (4, 'Marta', 5, NULL, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (5, 'Zoe', 30, NULL, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (6, NULL, NULL, NULL, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (7, 'M''Neil -- x', 15, NULL, "
                                 "NULL)")});
        // The designer is installed by the listings' module, as the program's start-up does.
        HerramientasDocumentos().ListadoProgramable = nullptr;
        RegistroModulos modulos;
        modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
        modulos.InstalarServicios();
        // The entry was set to null just above, so finding it filled proves that InstalarServicios
        // put it there.
        ASSERT_TRUE(HerramientasDocumentos().ListadoProgramable);
        ASSERT_TRUE(carpeta.isValid());
        // Drops what the preparation left in the presenter, so that a test expecting exactly one
        // warning counts only its own.
        presentador->clear();
    }

    void TearDown() override
    {
        // Looked up by name because fGENECPRO() would create a designer when the test never opened
        // one. It is deleted so that the mode, options and font it keeps between uses do not reach
        // the next test, and before the base TearDown because it holds a pointer to the caller's
        // table.
        if (TfGENECPRO *d = plat::Component::Application().FindComponentOf<TfGENECPRO>(
                QStringLiteral("fGENECPRO"))) {
            d->SetTablaLogica(false);
            d->pbExcel_Exportar->setChecked(false);
            delete d;
        }
        HerramientasDocumentos() = anteriores;
        RegistrosDbTest::TearDown();
    }

    // Opens the designer on SOCIOS (through the data module, as a form does) and runs Guion
    // while it is shown.
    void usar(const std::function<void(TfGENECPRO &)> &Guion, bool Logica = false)
    {
        // Scripts reach this same table as tablas.back().
        TOKTTable &socios = tabla(QStringLiteral("SOCIOS"));
        // The answer has to be queued before the designer is opened, because the opening call does
        // not return until the script has run. A failed ASSERT inside Guion leaves only Guion; the
        // dialog still gets its result and the test goes on after usar().
        presentador->answerModal([&](QDialog &d) {
            // Gives null when some other dialog came up; the script is then skipped and the test
            // fails on the expectation.
            auto *disenador = qobject_cast<TfGENECPRO *>(&d);
            EXPECT_TRUE(disenador);
            if (disenador)
                Guion(*disenador);
            // Leaves the form without running a listing; a test that wants the run clicks
            // pbConforme in its script.
            return int(QDialog::Rejected);
        });
        // Both entries lead to the same form; this one opens it with the logical-table mode
        // already on.
        if (Logica)
            DatosVentanasPrograma::ListadoProgramableTablaLogica(socios, QString());
        else
            DatosVentanasPrograma::ListadoProgramableTabla(socios);
    }

    // Returns the texts in the order shown, so comparing the result with a list checks the order
    // as well as the content.
    static QStringList elementos(const QListWidget &Lista)
    {
        QStringList nombres;
        for (int i = 0; i < Lista.count(); ++i)
            nombres.append(Lista.item(i)->text());
        return nombres;
    }

    // Goes through the button as the user does, so the builder converts the value, writes the line
    // and keeps the condition to be bound. The field, operator and value must be set before the
    // click.
    static void filtro(TfGENECPRO &D, const QString &Campo, const QString &Operador,
                       const QString &Valor)
    {
        D.ListaCamposFiltros->setCurrentText(Campo);
        D.Operador->setCurrentText(Operador);
        D.Valor->setText(Valor);
        D.pbAgregar->click();
    }

    // The rows of a data set, the named fields joined by "|".
    static QStringList leer(plat::DataSet &Datos, const QStringList &Campos)
    {
        // Walks from the first record to the end and leaves the cursor there. AsString gives the
        // display form: 12.5 is read as "12,5" and a NULL as an empty text, so row 6 read as name
        // and code is "|6".
        QStringList filas;
        for (Datos.First(); !Datos.Eof(); Datos.Next()) {
            QStringList valores;
            for (const QString &campo : Campos)
                valores.append(Datos.FieldByName(campo)->AsString());
            filas.append(valores.join(u'|'));
        }
        return filas;
    }

    // Reads FORMLIST from the database and not from the form's name box, so it proves what was
    // really stored.
    QStringList formatos()
    {
        return filas(
            QStringLiteral("SELECT Nombre FROM FORMLIST WHERE Prefijo = 'SOCIOS' ORDER BY Nombre"));
    }

    // Generates the listing into the test's folder and returns the text of its pages joined by
    // form feeds, so one search covers them all. Each call overwrites the same file.
    QString pdf(TfGENELPRO &Listado)
    {
        const QString archivo = carpeta.filePath(QStringLiteral("listado.pdf"));
        {
            // The inner block destroys the writer, which closes the file, before PaginasPDF opens
            // it.
            QPdfWriter escritor(archivo);
            Listado.Generar(escritor);
        }
        return PaginasPDF(archivo).join(u'\f');
    }

    HerramientasDocumentosModulo anteriores;
    // Removed with its contents when the fixture is destroyed, so PDFs and spreadsheets written
    // here need no clean-up.
    QTemporaryDir carpeta;
};
// The tests run once for each engine, so an expected order or text below has to hold on all of
// them.
INSTANTIATE_FOR_ENGINES(DisenadorListadosDb);

// A first use shows the standard format: every field (sorted), the default title, no filter.
TEST_P(DisenadorListadosDb, UnPrimerUsoMuestraElFormatoEstandar)
{
    // Set by the script and checked after it; if the designer never opened, none of the checks
    // inside would run and the test would pass without it.
    bool visto = false;
    usar([&](TfGENECPRO &d) {
        visto = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Listado Programable"));
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(d.Titulo->text(), QStringLiteral("Listado programable de la tabla SOCIOS"));
        // Alphabetical, unlike the table, which begins with Codigo and Nombre.
        const QStringList todos = {QStringLiteral("Alta"), QStringLiteral("Codigo"),
                                   QStringLiteral("Importe"), QStringLiteral("Nombre"),
                                   QStringLiteral("Notas")};
        // The available list keeps the fields that are already selected, so both lists hold all
        // five here.
        EXPECT_EQ(elementos(*d.LBDisponible), todos);
        EXPECT_EQ(elementos(*d.LBSeleccionado), todos);
        EXPECT_TRUE(d.MemoFiltros->toPlainText().isEmpty());
        EXPECT_TRUE(d.NombreFormato->currentText().isEmpty());
        // The range grid has one row for each field.
        EXPECT_EQ(d.StringGrid->rowCount(), todos.size());
        // Adding a field already selected adds it once.
        d.LBDisponible->item(0)->setSelected(true);
        d.pbAnadirCampos->click();
        EXPECT_EQ(elementos(*d.LBSeleccionado), todos);
    });
    EXPECT_TRUE(visto);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Columns, order, ranges and builder lines: the values reach the query bound, a value holding
// a quote and "--" leaves the statement as it is, the format is saved and read back in a new
// use, and the listing's PDF holds the query's rows.
TEST_P(DisenadorListadosDb, DisenaGuardaYListaConValoresLigados)
{
    // Keeps the text of the first statement to compare it with the one built from a harder value.
    QString sentenciaSimple;
    usar([&](TfGENECPRO &d) {
        elegir(d, {QStringLiteral("Nombre"), QStringLiteral("Importe")});
        EXPECT_EQ(elementos(*d.LBSeleccionado),
                  (QStringList{QStringLiteral("Nombre"), QStringLiteral("Importe")}));
        d.Titulo->setText(QStringLiteral("Socios de la A a la M"));

        rango(d, QStringLiteral("Nombre"), QStringLiteral("A"), QStringLiteral("M"));
        ASSERT_TRUE(d.EjecutarSentenciaListado());
        sentenciaSimple = d.SentenciaListado;
        // Both bounds are inclusive and appear only as marks; the values travel in
        // ParametrosListado, the lower one first.
        EXPECT_TRUE(
            d.SentenciaListado.contains(QStringLiteral("((Nombre >= ?) AND (Nombre <= ?))")))
            << d.SentenciaListado.toStdString();
        // With A to M as plain text bounds, Marta and M'Neil are out because a longer name sorts
        // after the bare M, and row 6 is out because a NULL meets no comparison.
        EXPECT_EQ(
            leer(*d.Query1, {QStringLiteral("Nombre")}),
            (QStringList{QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Luis")}));

        // A value with a quote and a comment: the same statement, the value compared as a
        // whole.
        rango(d, QStringLiteral("Nombre"), QStringLiteral("A"), QStringLiteral("M'Neil -- x"));
        ASSERT_TRUE(d.EjecutarSentenciaListado());
        // Only the bound value changed, so the statement must be identical character for
        // character.
        EXPECT_EQ(d.SentenciaListado, sentenciaSimple);
        // Index 1 is the upper bound. If the second build added to the first one's values instead
        // of starting a new list, this would still be "M".
        EXPECT_EQ(d.ParametrosListado.value(1).toString(), QStringLiteral("M'Neil -- x"));
        // The new bound is row 7's own name, so that row comes in; Marta stays out because the
        // apostrophe is expected to sort before the letter a.
        EXPECT_EQ(leer(*d.Query1, {QStringLiteral("Nombre")}),
                  (QStringList{QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Luis"),
                               QStringLiteral("M'Neil -- x")}));

        // Builder lines: a float typed with "." is read the Spanish way and bound as 12.5; a
        // second line joins the first with " AND".
        d.PageControl1->setCurrentIndex(2);
        filtro(d, QStringLiteral("Importe"), QStringLiteral(">="), QStringLiteral("12.5"));
        EXPECT_EQ(d.Valor->text(), QStringLiteral("12,5"));
        // The same amount takes four forms: typed as 12.5, shown in the box as 12,5, written in
        // the filter text as '12.500000' and bound below as the double 12.5.
        EXPECT_EQ(d.MemoFiltros->toPlainText(), QStringLiteral("(Importe >= '12.500000')"));
        filtro(d, QStringLiteral("Nombre"), QStringLiteral("<>"), QStringLiteral("x' OR 1=1 --"));
        // The filter text shows the value as an SQL literal with its quote doubled, while the
        // bound value checked below keeps the single quote as typed.
        EXPECT_EQ(d.MemoFiltros->toPlainText(),
                  QStringLiteral("(Importe >= '12.500000') AND\n(Nombre <> 'x'' OR 1=1 --')"));
        ASSERT_TRUE(d.EjecutarSentenciaListado());
        // Neither value may appear in the statement: the builder's lines are replaced by
        // conditions with marks, even though the filter box shows them in full.
        EXPECT_FALSE(d.SentenciaListado.contains(QStringLiteral("OR 1=1")));
        EXPECT_FALSE(d.SentenciaListado.contains(QStringLiteral("12.5")));
        // The range on Nombre is still set, so the list holds its two values besides these. The
        // builder's values come first, which is why indexes 0 and 1 belong to the filter lines.
        ASSERT_GE(d.ParametrosListado.size(), 2);
        // The type matters as well as the value: a bound double is compared as a number, not as
        // text.
        EXPECT_EQ(d.ParametrosListado.at(0).typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(d.ParametrosListado.at(0).toDouble(), 12.5);
        EXPECT_EQ(d.ParametrosListado.at(1).toString(), QStringLiteral("x' OR 1=1 --"));
        // The range leaves Ana, Bea, Luis and M'Neil; Importe >= 12.5 then drops Ana with 10.5 and
        // keeps Bea, who is exactly on the limit. No name equals the text of the second line, so
        // it removes nobody.
        EXPECT_EQ(leer(*d.Query1, {QStringLiteral("Nombre"), QStringLiteral("Importe")}),
                  (QStringList{QStringLiteral("Bea|12,5"), QStringLiteral("Luis|20"),
                               QStringLiteral("M'Neil -- x|15")}));

        // Queued before the click because the name is asked for while the click is being handled.
        presentador->answerPrompt(QStringLiteral("Basico"));
        d.pbGuardar2_Como->click();
        EXPECT_EQ(d.NombreFormato->currentText(), QStringLiteral("Basico"));

        // Null when the records cannot be read, so it is asserted before use.
        std::unique_ptr<TfGENELPRO> listado = d.ConstruirListado();
        ASSERT_TRUE(listado);
        EXPECT_EQ(listado->Titulo, QStringLiteral("Socios de la A a la M"));
        EXPECT_EQ(listado->ColumnasConTotales, QStringLiteral("Todas"));
        EXPECT_TRUE(listado->TieneWordWrap);
        const QString texto = pdf(*listado);
        EXPECT_TRUE(texto.contains(QStringLiteral("Socios de la A a la M"))) << texto.toStdString();
        for (const char *fila : {"Bea", "Luis", "M'Neil -- x"})
            EXPECT_TRUE(texto.contains(QString::fromLatin1(fila))) << fila;
        // The title contains none of these names, so finding one would mean that a row outside the
        // range or filter was printed.
        for (const char *fuera : {"Ana", "Marta", "Zoe"})
            EXPECT_FALSE(texto.contains(QString::fromLatin1(fuera))) << fuera;
        // Nombre is the first selected field, so the printed rows must follow its order.
        EXPECT_LT(texto.indexOf(QStringLiteral("Bea")), texto.indexOf(QStringLiteral("Luis")));
    });
    EXPECT_EQ(formatos(), QStringList{QStringLiteral("Basico")});

    // A new use stands on the saved format; ranges are not kept, the filter text is, and runs
    // as the user's own SQL.
    usar([&](TfGENECPRO &d) {
        EXPECT_EQ(d.NombreFormato->currentText(), QStringLiteral("Basico"));
        EXPECT_EQ(d.Titulo->text(), QStringLiteral("Socios de la A a la M"));
        EXPECT_EQ(elementos(*d.LBSeleccionado),
                  (QStringList{QStringLiteral("Nombre"), QStringLiteral("Importe")}));
        EXPECT_EQ(d.MemoFiltros->toPlainText(),
                  QStringLiteral("(Importe >= '12.500000') AND\n(Nombre <> 'x'' OR 1=1 --')"));
        ASSERT_TRUE(d.EjecutarSentenciaListado());
        // Without the range Zoe comes back with 30. Ana with 10.5 and Marta with 5 fail the
        // amount, and so does row 6, whose amount is NULL.
        EXPECT_EQ(leer(*d.Query1, {QStringLiteral("Nombre")}),
                  (QStringList{QStringLiteral("Bea"), QStringLiteral("Luis"),
                               QStringLiteral("M'Neil -- x"), QStringLiteral("Zoe")}));
    });
}

// "Ajustar" shows the query's columns; a column moved there gives the selection's order; a
// query that fails sends the user back to "Selección".
TEST_P(DisenadorListadosDb, LaPaginaAjustarOrdenaLaSeleccion)
{
    usar([&](TfGENECPRO &d) {
        elegir(d, {QStringLiteral("Nombre"), QStringLiteral("Importe"), QStringLiteral("Codigo")});
        // Changing to this page is what builds and opens the query; the script does not call
        // EjecutarSentenciaListado itself.
        d.PageControl1->setCurrentIndex(3);
        EXPECT_EQ(d.PageControl1->currentIndex(), 3);
        ASSERT_TRUE(d.Query1->Active());
        // With no range or filter all seven rows are listed, the one with a NULL name included.
        EXPECT_EQ(d.Query1->RecordCount(), 7);
        ColumnasRejilla &columnas = d.DBGrid1->Columns();
        ASSERT_EQ(columnas.Count(), 3);
        // Moves the first column to the last place: Nombre, Importe, Codigo becomes Importe,
        // Codigo, Nombre. The selected list is checked only after leaving the page.
        columnas.Move(0, 2);
        d.PageControl1->setCurrentIndex(0);
        EXPECT_EQ(elementos(*d.LBSeleccionado),
                  (QStringList{QStringLiteral("Importe"), QStringLiteral("Codigo"),
                               QStringLiteral("Nombre")}));

        // A column that SOCIOS does not have makes the statement fail when the page is entered.
        d.MemoFiltros->setPlainText(QStringLiteral("NoExiste > 3"));
        d.PageControl1->setCurrentIndex(3);
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        // Asserted and not just expected, because first() below needs a list that is not empty.
        ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
        EXPECT_TRUE(
            presentador->texts(Kind::Warning)
                .first()
                .startsWith(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ")));
        // With the same filter still in the box no listing can be built, and callers get null
        // instead of an empty listing.
        EXPECT_EQ(d.ConstruirListado(), nullptr);
    });
}

// The mode button switches to the caller's table without a second window; ranges filter that
// table, and switching back gives it its own filter again.
TEST_P(DisenadorListadosDb, ElBotonDeModoFiltraLaTablaDelLlamador)
{
    usar([&](TfGENECPRO &d) {
        // The same object the designer was opened on, so its filter can be watched from outside
        // the form.
        TOKTTable &socios = *tablas.back();
        d.pbDatabase_TablaLogica->click();
        EXPECT_TRUE(d.TablaLogica());
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(d.StringGrid->rowCount(), 5);
        // An empty upper value leaves the range open, so 5 alone lists 5, 6 and 7.
        rango(d, QStringLiteral("Codigo"), QStringLiteral("5"), QString());
        d.AplicarFiltrosTabla();
        EXPECT_TRUE(socios.Filtered());
        EXPECT_EQ(leer(socios, {QStringLiteral("Codigo")}),
                  (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
        // The second click leaves the mode. The table had no filter when the mode began, so it
        // must end unfiltered with its seven rows.
        d.pbDatabase_TablaLogica->click();
        EXPECT_FALSE(d.TablaLogica());
        EXPECT_FALSE(socios.Filtered());
        EXPECT_EQ(socios.RecordCount(), 7);

        // The card layout's options follow its box.
        d.FormatoFicha->click();
        // Turning the card layout on checks the page separation by itself and enables the number
        // of columns.
        EXPECT_TRUE(d.SepararPorPaginas->isChecked());
        EXPECT_TRUE(d.NumeroColumnasFicha->isEnabled());
        // A value other than the default, so that the 1 expected after the box is cleared proves a
        // reset.
        d.NumeroColumnasFicha->setValue(3);
        d.FormatoFicha->click();
        EXPECT_FALSE(d.SepararPorPaginas->isChecked());
        EXPECT_FALSE(d.SepararPorPaginas->isEnabled());
        EXPECT_EQ(d.NumeroColumnasFicha->value(), 1);
        EXPECT_EQ(d.NumeroLineasMemoFicha->value(), 3);
    });
    // No dialog asked for an answer that had not been queued, which shows that changing mode
    // opened no second window.
    EXPECT_EQ(presentador->unanswered(), 0);
}

// Filters that the caller's table cannot take (the database refuses them) are told, and no
// listing goes out of its rows unfiltered.
TEST_P(DisenadorListadosDb, UnFiltroQueLaTablaNoAdmiteNoListaNada)
{
    usar(
        [&](TfGENECPRO &d) {
            EXPECT_TRUE(d.TablaLogica());
            d.MemoFiltros->setPlainText(QStringLiteral("NoExiste > 3"));
            // The false result is the caller's sign to stop; the reason has already been shown as
            // a warning.
            EXPECT_FALSE(d.AplicarFiltrosTabla());
            const QStringList avisos = presentador->texts(Kind::Warning);
            ASSERT_EQ(avisos.size(), 1);
            EXPECT_TRUE(avisos.first().startsWith(
                QStringLiteral("¡No ha sido posible aplicar los filtros a la tabla! Motivo: ")))
                << avisos.first().toStdString();
            // Forgets the first warning so that the count after ConstruirListado is that call's
            // own.
            presentador->clear();
            // In this mode ConstruirListado applies the filters itself, so the same text is
            // refused again with one more warning and no listing comes back.
            EXPECT_EQ(d.ConstruirListado(), nullptr);
            EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1);
            d.MemoFiltros->setPlainText(QStringLiteral("Codigo < 3"));
            // A refused filter must not spoil the next attempt: with a valid text the table gives
            // rows 1 and 2.
            ASSERT_TRUE(d.AplicarFiltrosTabla());
            EXPECT_EQ(leer(*tablas.back(), {QStringLiteral("Codigo")}),
                      (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        },
        true);
}

// Free filter text that would write is refused with the query's message; "Clasificado"
// cleared writes no ORDER BY.
TEST_P(DisenadorListadosDb, ElFiltroLibreSoloLee)
{
    usar([&](TfGENECPRO &d) {
        // The text closes a bracket, adds a second statement and comments out what follows. It was
        // typed by hand, so it goes into the query as typed and not as a bound value.
        d.MemoFiltros->setPlainText(QStringLiteral("1=1); DELETE FROM SOCIOS; --"));
        EXPECT_FALSE(d.EjecutarSentenciaListado());
        ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
        EXPECT_TRUE(
            presentador->texts(Kind::Warning)
                .first()
                .startsWith(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ")));
        // Plain conditions typed by hand are still accepted: codes 1 and 2 give the two records
        // expected below.
        d.MemoFiltros->setPlainText(QStringLiteral("Codigo < 3"));
        d.cbClasificado->setChecked(false);
        ASSERT_TRUE(d.EjecutarSentenciaListado());
        EXPECT_FALSE(d.SentenciaListado.contains(QStringLiteral("ORDER BY")));
        EXPECT_EQ(d.Query1->RecordCount(), 2);
    });
    // Counted through a separate statement after the designer has closed: the seven rows must all
    // still be there.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM SOCIOS")),
              QStringList{QStringLiteral("7")});
}

// A format naming a field the table lost or one hidden from the user loads without them;
// deleting the last format leaves the standard one.
TEST_P(DisenadorListadosDb, FormatosConCamposPerdidosYBorrado)
{
    // The INSERT below goes straight to the database and needs FORMLIST, so this first proves that
    // the table can be read through the program's own statement call.
    ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(
                    QStringLiteral("SELECT COUNT(*) FROM FORMLIST"), QStringLiteral("Database"))
                    .Correcto);
    // The stored selection has one field per line. Baja is no column of SOCIOS and Notas is hidden
    // below, so of the four names only Nombre and Importe are left, in their stored order.
    empresaActual().execute(
        QStringLiteral("INSERT INTO FORMLIST (Prefijo, Nombre, Titulo, ListaSeleccionado, "
                       "ListaFiltrosSQL) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("SOCIOS"), QStringLiteral("Viejo"), QStringLiteral("Antiguo"),
         QStringLiteral("Notas\r\nNombre\r\nBaja\r\nImporte"), QStringLiteral("(Codigo > 1)")});
    // Set before the designer opens, since the field lists are filled when it is prepared.
    Servicios().CamposNoVisiblesUsuario = QStringLiteral("Notas");
    usar([&](TfGENECPRO &d) {
        EXPECT_EQ(d.Titulo->text(), QStringLiteral("Antiguo"));
        EXPECT_EQ(elementos(*d.LBSeleccionado),
                  (QStringList{QStringLiteral("Nombre"), QStringLiteral("Importe")}));
        EXPECT_FALSE(elementos(*d.LBDisponible).contains(QStringLiteral("Notas")));
        EXPECT_EQ(d.MemoFiltros->toPlainText(), QStringLiteral("(Codigo > 1)"));

        // The deletion asks first; this queues the YES that the click below will use.
        presentador->answerQuestion(true);
        d.pbEliminar->click();
        EXPECT_EQ(
            presentador->texts(Kind::Question),
            QStringList{QStringLiteral("¿ Esta seguro de querer eliminar el formato actual ?")});
        EXPECT_EQ(d.Titulo->text(), QStringLiteral("Listado programable de la tabla SOCIOS"));
        // Compared with the available list and not with fixed names, because the standard format
        // selects every field the user may see and Notas is still hidden.
        EXPECT_EQ(elementos(*d.LBSeleccionado), elementos(*d.LBDisponible));
        EXPECT_TRUE(d.MemoFiltros->toPlainText().isEmpty());
        EXPECT_EQ(d.NombreFormato->count(), 0);
    });
    EXPECT_TRUE(formatos().isEmpty());
}

// Saving as a name that exists is refused and stores nothing.
TEST_P(DisenadorListadosDb, GuardarComoUnNombreQueExiste)
{
    usar([&](TfGENECPRO &d) {
        presentador->answerPrompt(QStringLiteral("Uno"));
        d.pbGuardar2_Como->click();
        // Changed between the two attempts, so the title stored at the end tells which save
        // reached the database.
        d.Titulo->setText(QStringLiteral("Otro título"));
        presentador->answerPrompt(QStringLiteral("Uno"));
        d.pbGuardar2_Como->click();
        EXPECT_EQ(presentador->texts(Kind::Warning),
                  QStringList{QStringLiteral("¡Ya existe el formato!")});
        // The refused name leaves the designer on the format "Uno", so a plain save updates that
        // one.
        d.pbGuardar->click();
    });
    // One row with the new title proves both things: the refused save added no second format, and
    // the plain save wrote over the first.
    EXPECT_EQ(filas(QStringLiteral("SELECT Titulo FROM FORMLIST WHERE Prefijo = 'SOCIOS'")),
              QStringList{QStringLiteral("Otro título")});
}

// The logical-table mode lists a sorted copy of the caller's table: keyed on its own counter,
// rows with empty fields are all there, in the order of the selected fields; the caller's
// filters are put back when the designer closes.
TEST_P(DisenadorListadosDb, LaTablaClasificadaConservaLasFilasConNulos)
{
    usar(
        [&](TfGENECPRO &d) {
            EXPECT_TRUE(d.TablaLogica());
            elegir(d, {QStringLiteral("Nombre"), QStringLiteral("Importe")});
            const QString definicion = d.DefinicionTablaClasificada();
            // The key is the counter and not the selected fields, so rows with equal or NULL
            // values in those fields cannot collide and be lost while they are copied.
            EXPECT_TRUE(definicion.contains(QStringLiteral("/I/1/<Primary>/ContadorAutoLP/")));
            EXPECT_EQ(definicion.count(QStringLiteral("/*/")), 1) << definicion.toStdString();
            // Codigo is not among the selected fields; a range may still limit the rows by it.
            rango(d, QStringLiteral("Codigo"), QStringLiteral("2"), QString());
            std::unique_ptr<TfGENELPRO> listado = d.ConstruirListado();
            ASSERT_TRUE(listado);
            // The listing has to read the same data set the form reports as listed, here the
            // sorted copy.
            ASSERT_EQ(listado->DataSet, d.DataSetListado());
            const QStringList filasListado =
                leer(*listado->DataSet, {QStringLiteral("Nombre"), QStringLiteral("Codigo")});
            // Rows 2 to 7 in the order of Nombre. Row 6 comes first because its name is NULL, and
            // its presence shows that the copy kept it.
            EXPECT_EQ(filasListado,
                      (QStringList{QStringLiteral("|6"), QStringLiteral("Bea|2"),
                                   QStringLiteral("Luis|3"), QStringLiteral("M'Neil -- x|7"),
                                   QStringLiteral("Marta|4"), QStringLiteral("Zoe|5")}));
            // A field that was not selected is still in the work table, so it can be read here,
            // but its tag keeps it out of the printed columns.
            EXPECT_EQ(listado->DataSet->FieldByName(QStringLiteral("Codigo"))->Tag(),
                      TfGENELPRO::kTagOculto);
            // Importe is the second of the two selected fields.
            EXPECT_EQ(listado->DataSet->FieldByName(QStringLiteral("Importe"))->Tag(), 2);
        },
        true);
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    // Checked after usar() returns, because closing the designer is what gives the table its own
    // filter back.
    EXPECT_FALSE(tablas.back()->Filtered());
}

// A client's analysis groups are columns: the first group of each category in the groups'
// order, a category with blanks named without them, usable in ranges and the sort.
TEST_P(DisenadorListadosDb, ColumnasDeGruposDeAnalisis)
{
    crearTablas({QStringLiteral("GRANALIS"), QStringLiteral("GRANTAB")});
    // The profile gives the table CLIENTE two categories. C1 is put in F2 before F1, so expecting
    // F1 shows that insertion order does not decide; C3 has a group only under another table's
    // name, so its columns must be empty.
    ejecutar({QStringLiteral("CREATE TABLE PARAGENE (PerfilesCategoriasGA TEXT NULL)"),
              QStringLiteral("INSERT INTO PARAGENE VALUES ('Cliente=FAMILIA,Zona Venta')"),
              QStringLiteral("CREATE TABLE CLIENTE (Codigo VARCHAR(20) NOT NULL, Nombre "
                             "VARCHAR(30) NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"),
              QStringLiteral("INSERT INTO CLIENTE VALUES ('C1', 'Uno')"),
              QStringLiteral("INSERT INTO CLIENTE VALUES ('C2', 'Dos')"),
              QStringLiteral("INSERT INTO CLIENTE VALUES ('C3', 'Tres')"),
              QStringLiteral("INSERT INTO GRANALIS VALUES ('F1', 'FAMILIA', 'Uno')"),
              QStringLiteral("INSERT INTO GRANALIS VALUES ('F2', 'FAMILIA', 'Dos')"),
              QStringLiteral("INSERT INTO GRANALIS VALUES ('Z1', 'Zona Venta', 'Norte')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('CLIENTE', 'C1', 'F2')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('CLIENTE', 'C1', 'F1')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('CLIENTE', 'C1', 'Z1')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('CLIENTE', 'C2', 'F2')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('OTRA', 'C3', 'F1')")});
    TOKTTable &clientes = tabla(QStringLiteral("CLIENTE"));
    // usar() works on SOCIOS, so this test queues its own script. The script returns an int and
    // ASSERT needs a void function, so only EXPECT is used inside.
    presentador->answerModal([&](QDialog &dialogo) {
        auto &d = static_cast<TfGENECPRO &>(dialogo);
        EXPECT_EQ(d.ListaCamposGA,
                  (QStringList{QStringLiteral("FAMILIA"), QStringLiteral("Zona Venta")}));
        EXPECT_TRUE(elementos(*d.LBDisponible).contains(QStringLiteral("GA_ZonaVenta")));
        // A category becomes a column by taking the prefix GA_ and losing its blanks: "Zona Venta"
        // is GA_ZonaVenta.
        elegir(d, {QStringLiteral("Nombre"), QStringLiteral("GA_FAMILIA"),
                   QStringLiteral("GA_ZonaVenta")});
        EXPECT_TRUE(d.EjecutarSentenciaListado());
        EXPECT_EQ(leer(*d.Query1, {QStringLiteral("Nombre"), QStringLiteral("GA_FAMILIA"),
                                   QStringLiteral("GA_ZonaVenta")}),
                  (QStringList{QStringLiteral("Dos|F2|"), QStringLiteral("Tres||"),
                               QStringLiteral("Uno|F1|Z1")}));
        // The range looks at the value shown in the column. C1 also belongs to F2 but its column
        // holds F1, so it is left out; C3 has no group, so only Dos remains.
        rango(d, QStringLiteral("GA_FAMILIA"), QStringLiteral("F2"), QString());
        EXPECT_TRUE(d.EjecutarSentenciaListado());
        EXPECT_EQ(leer(*d.Query1, {QStringLiteral("Nombre")}), QStringList{QStringLiteral("Dos")});
        return int(QDialog::Rejected);
    });
    DatosVentanasPrograma::ListadoProgramableTabla(clientes);
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
}

// A data set is listed through a work table with its fields in their own order.
TEST_P(DisenadorListadosDb, UnDataSetConservaElOrdenDeSusCampos)
{
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    // Nombre before Codigo is neither alphabetical nor the table's order, so the list checked at
    // the end can only have come from the query.
    consulta.SetSQL(QStringLiteral("SELECT Nombre, Codigo, Importe FROM SOCIOS WHERE Codigo < 4"));
    consulta.Open();
    QStringList vistos;
    presentador->answerModal([&](QDialog &dialogo) {
        auto &d = static_cast<TfGENECPRO &>(dialogo);
        vistos = elementos(*d.LBDisponible);
        EXPECT_TRUE(d.TablaLogica());
        // A data set is listed only in the logical-table mode here, so the button that would leave
        // it is disabled.
        EXPECT_FALSE(d.pbDatabase_TablaLogica->isEnabled());
        EXPECT_EQ(d.Titulo->text(), QStringLiteral("Listado programable de la tabla SOCIOS"));
        return int(QDialog::Rejected);
    });
    DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QString(), QString());
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Nombre"), QStringLiteral("Codigo"),
                                   QStringLiteral("Importe")}));
    // The designer outlives this use, so the mode and the disabled button must be undone or the
    // next entry would inherit them.
    EXPECT_FALSE(fGENECPRO().TablaLogica());
    EXPECT_TRUE(fGENECPRO().pbDatabase_TablaLogica->isEnabled());
}

// The list maintenance's "Listado Programable..." lists the grid's rows: the form's caption as
// title, the fields in their own order, without the form's own line counter.
TEST_P(DisenadorListadosDb, LaListaDeMantenimientoAbreElDisenador)
{
    QStringList campos;
    QString titulo;
    QStringList filasListadas;
    // Two dialogs open one inside the other. The outer script answers the maintenance list and
    // queues the inner one just before triggering the menu item that opens the designer.
    presentador->answerModal([&](QDialog &dialogo) {
        auto &lista = dynamic_cast<TfGENEMLIS &>(dialogo);
        presentador->answerModal([&](QDialog &otro) {
            auto &d = static_cast<TfGENECPRO &>(otro);
            campos = elementos(*d.LBDisponible);
            titulo = d.Titulo->text();
            std::unique_ptr<TfGENELPRO> listado = d.ConstruirListado();
            // The rows are copied out while the designer is still open, because the listing and
            // its data set do not outlast this script.
            if (listado)
                filasListadas = leer(*listado->DataSet, {QStringLiteral("Codigo")});
            return int(QDialog::Rejected);
        });
        lista.ListadoProgramable1->trigger();
        return int(QDialog::Rejected);
    });
    // Each field is given as name, type and a number, and each row as values separated by "|". The
    // rows are passed with B first on purpose.
    MantenimientoLista(QStringLiteral("Titulo=Partes\r\nNumeroCampos=2\r\n"
                                      "DefinicionCampos=Codigo,ftString,0;Importe,ftFloat,0"),
                       QStringLiteral("B|7,5\r\nA|12,5"));
    EXPECT_EQ(titulo, QStringLiteral("Partes"));
    EXPECT_EQ(campos, (QStringList{QStringLiteral("Codigo"), QStringLiteral("Importe")}));
    // A before B, the reverse of the order passed in: the listing is sorted by the first selected
    // field, Codigo.
    EXPECT_EQ(filasListadas, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// With the export button down "Conforme" writes the spreadsheet of the selected fields and
// makes no listing.
TEST_P(DisenadorListadosDb, ExportarEscribeLaHojaYNingunListado)
{
    const QString fichero = carpeta.filePath(QStringLiteral("socios.xlsx"));
    usar([&](TfGENECPRO &d) {
        elegir(d, {QStringLiteral("Nombre"), QStringLiteral("Codigo")});
        rango(d, QStringLiteral("Codigo"), QStringLiteral("1"), QStringLiteral("3"));
        // The button only changes what "Conforme" does; nothing is written until pbConforme is
        // clicked.
        d.pbExcel_Exportar->setChecked(true);
        // Both answers are queued before the click: the file dialog takes this one, and the NO
        // below answers the question about the fields' format definition.
        presentador->answerModal([&](QDialog &dialogo) {
            auto &archivo = dynamic_cast<QFileDialog &>(dialogo);
            archivo.selectFile(fichero);
            return int(QDialog::Accepted);
        });
        presentador->answerQuestion(false);
        d.pbConforme->click();
    });
    xlsxtest::Hoja hoja;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(fichero, hoja, error)) << error.toStdString();
    QStringList leidas;
    for (int f = 1; f <= hoja.filas; ++f) {
        QStringList valores;
        // Reads four columns although two are expected, so a field exported by mistake would show
        // up in the joined text. Rows and columns count from 1.
        for (int c = 1; c <= 4; ++c) {
            if (hoja.tiene(f, c))
                valores.append(hoja.celda(f, c).valor);
        }
        leidas.append(valores.join(u'|'));
    }
    // Without the fields' format definition (the answer NO) the sheet holds the rows alone.
    EXPECT_EQ(leidas, (QStringList{QStringLiteral("Ana|1"), QStringLiteral("Bea|2"),
                                   QStringLiteral("Luis|3")}));
    // No preview window came up.
    for (const QWidget *ventana : QApplication::topLevelWidgets())
        EXPECT_FALSE(ventana->isVisible()) << ventana->metaObject()->className();
}

// What an operator sees on the first page, at 1280x720.
TEST_P(DisenadorListadosDb, CapturaDeLaSeleccion)
{
    usar([&](TfGENECPRO &d) {
        elegir(d, {QStringLiteral("Nombre"), QStringLiteral("Importe"), QStringLiteral("Alta")});
        d.resize(1280, 720);
        // The form is shown and its pending events handled before grab(), so the image has the
        // final layout.
        d.show();
        QApplication::processEvents();
        // Only the writing of the image is checked, not its look. The path is fixed, so each run
        // replaces the image of the one before.
        EXPECT_TRUE(d.grab().save(QStringLiteral("/tmp/disenador-listados.png")));
        d.hide();
    });
}

// The print-format editor's "Listado Programable" item opens the designer on IMPRESO once the
// listings' module is installed.
class DisenadorDesdeEditorDb : public ControlImpresionDb
{
};
INSTANTIATE_FOR_ENGINES(DisenadorDesdeEditorDb);

// Uses the printing tests' fixture, which does not install or remove the designer, so the body
// does by itself what SetUp and TearDown do for the tests above.
TEST_P(DisenadorDesdeEditorDb, ElEditorDeImpresosAbreElDisenador)
{
    const HerramientasDocumentosModulo anteriores = HerramientasDocumentos();
    RegistroModulos modulos;
    modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
    modulos.InstalarServicios();
    // The pointer turns null if the editor is destroyed on its own, and the delete at the end then
    // does nothing.
    QPointer<TfGENEIMPR> editor = new TfGENEIMPR(&plat::Component::Application());
    ASSERT_TRUE(editor->Abrir());
    auto *item = editor->findChild<QAction *>(QStringLiteral("ListadoProgramable1"));
    // findChild gives null when no action has that name, so this comes before the first use of
    // item.
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    QStringList campos;
    QString titulo;
    // Queued before the trigger, which does not return until the designer has closed.
    presentador->answerModal([&](QDialog &dialogo) {
        auto &d = static_cast<TfGENECPRO &>(dialogo);
        titulo = d.Titulo->text();
        for (int i = 0; i < d.LBSeleccionado->count(); ++i)
            campos.append(d.LBSeleccionado->item(i)->text());
        EXPECT_TRUE(d.EjecutarSentenciaListado());
        EXPECT_EQ(d.Query1->RecordCount(), 1);
        return int(QDialog::Rejected);
    });
    item->trigger();
    EXPECT_EQ(titulo, QStringLiteral("Listado programable de la tabla IMPRESO"));
    EXPECT_TRUE(campos.contains(QStringLiteral("Codigo")));
    EXPECT_TRUE(campos.contains(QStringLiteral("Instrucciones")));
    EXPECT_TRUE(presentador->allAnswersUsed());
    delete editor.data();
    // The kept designer goes too, so that no later test finds it with this test's state.
    delete &fGENECPRO();
    HerramientasDocumentos() = anteriores;
}

} // namespace disenador_listados_db_test
