// A record given as text copied into another table, columns added to a grid by text, and a
// report's records and printing by the general parameters, on each engine.
#include "apertura_tablas.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/registros_db_test_support.h"
#include "datamodule/servicios_informes.h"
#include "rejilla_registro_avisos.h"

#include "common/texto_delimitado.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"

#include "dataset/dataset_model.h"
#include "dataset/field.h"

#include <QFile>
#include <QTemporaryDir>

namespace rejilla_registro_avisos_db_test {

using Kind = plat::Presenter::Kind;

// Gives each test a CLIENTE table holding one known row, (1, 'Ana', NULL, 10.5). The tests compare
// whole query results and row counts against it, so another row or column here changes what they
// expect.
class RejillaRegistroDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so this
        // override has to look for it itself. Without the check the statements below would run
        // with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The INSERT names no columns, so its values follow the order of the CREATE TABLE, as do
        // the inserts of the CSV test. The primary key on Codigo is what makes a second row with
        // Codigo 1 be refused.
        ejecutar({QStringLiteral("CREATE TABLE CLIENTE (Codigo INT NOT NULL PRIMARY KEY, Nombre "
                                 "VARCHAR(30) NULL, Notas VARCHAR(200) NULL, Saldo FLOAT NULL)"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (1, 'Ana', NULL, 10.5)")});
    }
};
INSTANTIATE_FOR_ENGINES(RejillaRegistroDb);

TEST_P(RejillaRegistroDb, UnRegistroSeDuplicaConSusValoresTalCualSon)
{
    // The origin's first line is not read; the destination's replaces values by name (any
    // case); names the table lacks are left out; "·" is a line break; quotes stay quotes.
    const QString origen = QStringLiteral(
        "[CLIENTE]\r\nCodigo=1\r\nNombre=Ana\r\nNotas=dijo 'sí'·y \"no\"\r\nNoExiste=3\r\n"
        "Saldo=10.5\r\n\r\n");
    // "codigo=2" replaces the origin's Codigo=1 despite its case; otherwise the copy would collide
    // with the row already there. The quotes and SQL in Nombre are part of a bound value, so they
    // must arrive in the column as plain text.
    EXPECT_EQ(DatosRejillaAvisos::DuplicarRegistro(
                  origen, QStringLiteral("CLIENTE\r\ncodigo=2\r\nNombre=O'Neil'); DROP TABLE "
                                         "CLIENTE; --")),
              QString());
    // An empty value leaves the column to its default (0 for the table's numbers here).
    EXPECT_EQ(
        DatosRejillaAvisos::DuplicarRegistro(origen, QStringLiteral("dbo.CLIENTE\r\nCodigo=3\r\n"
                                                                    "Saldo=\r\nNotas=")),
        QString());
    // A NULL reads as nothing between the bars, as in row 1's Notas. In row 3 the destination's
    // empty Saldo and Notas win over the origin's 10.5 and text, and both columns are then left
    // out of the INSERT.
    EXPECT_EQ(filas(QStringLiteral("SELECT Codigo, Nombre, Notas, Saldo FROM CLIENTE ORDER BY "
                                   "Codigo")),
              (QStringList{QStringLiteral("1|Ana||10.5"),
                           QStringLiteral("2|O'Neil'); DROP TABLE CLIENTE; --|dijo 'sí'\r\ny "
                                          "\"no\"|10.5"),
                           QStringLiteral("3|Ana||0")}));
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();

    // Nothing to copy, nothing run.
    EXPECT_EQ(DatosRejillaAvisos::DuplicarRegistro(QString(), QStringLiteral("CLIENTE")),
              QString());
    EXPECT_EQ(DatosRejillaAvisos::DuplicarRegistro(origen, QString()), QString());
    // "x" is the unread first line and Otro is no column of CLIENTE, so no column is left to
    // insert and the method returns before building a statement.
    EXPECT_EQ(DatosRejillaAvisos::DuplicarRegistro(QStringLiteral("x\r\nOtro=1"),
                                                   QStringLiteral("CLIENTE")),
              QString());
    // An empty answer also means a successful insert, so the lack of any message is checked too:
    // these calls are neither errors nor warnings.
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(RejillaRegistroDb, UnDestinoInservibleNoSeEscribe)
{
    // Codigo 1 is already taken in CLIENTE. That plays no part while the destination itself is
    // rejected, but makes the last copy of this test fail in the database.
    const QString origen = QStringLiteral("x\r\nCodigo=1\r\nNombre=Ana");
    // One destination for each check made before the INSERT: the first is not a well-formed name,
    // the second is well formed but has no fields to list.
    const struct
    {
        const char *destino;
        const char *motivo;
    } casos[] = {
        {"CLIENTE (Codigo) VALUES (9); DROP TABLE CLIENTE; --",
         "el nombre de tabla 'CLIENTE (Codigo) VALUES (9); DROP TABLE CLIENTE; --' no es válido."},
        {"NOEXISTE", "la tabla NOEXISTE no existe."},
    };
    for (const auto &caso : casos) {
        // Each pass expects exactly one warning, so those of the pass before must go first.
        presentador->clear();
        const QString esperado =
            QStringLiteral("Error. No es posible duplicar el registro. Motivo: ") +
            QString::fromUtf8(caso.motivo);
        EXPECT_EQ(DatosRejillaAvisos::DuplicarRegistro(origen, QString::fromUtf8(caso.destino)),
                  esperado);
        // The same text is both returned and shown, since the rejection warns the user before
        // handing the text back.
        EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{esperado});
    }
    EXPECT_FALSE(empresaActual().catalog().table(QStringLiteral("NOEXISTE")).has_value());
    // Still the fixture's single row, which also shows that CLIENTE itself survived the first
    // destination.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{"1"});

    // A row the database refuses gives the runner's error, which is warned about.
    presentador->clear();
    // The table name passes both checks here, so the statement does run and the repeated key is
    // what refuses the row.
    const QString respuesta =
        DatosRejillaAvisos::DuplicarRegistro(origen, QStringLiteral("CLIENTE"));
    // Only the start is compared, because the rest depends on how the database words its refusal.
    EXPECT_TRUE(respuesta.startsWith(QStringLiteral("Error."))) << respuesta.toStdString();
    EXPECT_FALSE(presentador->texts(Kind::Warning).isEmpty());
}

TEST_P(RejillaRegistroDb, LasColumnasSeAgreganTraducidasYSinLosCamposOcultos)
{
    // The translations are read from TXIDIOMA, so the table has to exist before the text below is
    // inserted.
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    form().DatabaseGeneral->Open();
    baseGeneral().execute(
        QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES (?, ?, ?)"),
        {QStringLiteral("EN"), QStringLiteral("Cliente"), QStringLiteral("Customer")});
    // Only "Cliente" has an English text; the other two titles have none and are expected to come
    // back as their own keys.
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    Servicios().CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Saldo,");

    TOKTTable &clientes = tabla(QStringLiteral("CLIENTE"));
    TOKTDataSource fuente(&form());
    fuente.SetDataSet(&clientes);
    TOKTDBGrid rejilla(&form());
    rejilla.SetDataSource(&fuente);
    // The second line shows the tolerant reading: " Nombre " is trimmed and "ancho" is no number,
    // so no width is set. The blank line adds no column. Saldo is added with its width and hidden
    // afterwards, so the count is still three.
    DatosRejillaAvisos::AgregarColumnasDBGrid(
        QStringLiteral("Cliente,Codigo,40\r\nRazón social, Nombre ,ancho\r\n\r\nSaldo,Saldo,60"),
        rejilla);
    // The titles were stored already translated when the columns were added, so clearing the
    // language does not alter the checks below.
    Servicios().IdiomaAplicacion.clear();

    ColumnasRejilla &columnas = rejilla.Columns();
    ASSERT_EQ(columnas.Count(), 3);
    const struct
    {
        const char *campo;
        const char *titulo;
        int ancho; // -1: the field's own width
        bool visible;
    } esperadas[] = {
        {"Codigo", "Customer", 40, true},
        {"Nombre", "Razón social", -1, true},
        {"Saldo", "Saldo", 60, false},
    };
    for (int i = 0; i < 3; ++i) {
        const auto &e = esperadas[i];
        EXPECT_EQ(columnas[i]->FieldName(), QString::fromUtf8(e.campo));
        EXPECT_EQ(columnas[i]->TitleCaption(), QString::fromUtf8(e.titulo)) << e.campo;
        if (e.ancho >= 0) {
            EXPECT_EQ(columnas[i]->Width(), e.ancho) << e.campo;
        }
        EXPECT_EQ(columnas[i]->Visible(), e.visible) << e.campo;
    }
    // The expected width is computed from the field and the grid's font, as a fixed number would
    // depend on the fonts of the machine.
    EXPECT_EQ(columnas[1]->Width(),
              plat::DataSetModel::columnWidth(*clientes.FieldByName(QStringLiteral("Nombre")),
                                              rejilla.font()));
}

TEST_P(RejillaRegistroDb, LosRegistrosDelInformeSeEscribenComoCSV)
{
    // The values hold what a CSV must quote or guard: the separator, double quotes, a leading "="
    // and a line break inside a field.
    ejecutar({QStringLiteral("INSERT INTO CLIENTE VALUES (2, 'Punto; y coma', 'dijo \"hola\"', "
                             "-2.25)"),
              QStringLiteral("INSERT INTO CLIENTE VALUES (3, '=SUMA(A1)', 'línea 1' + CHAR(13) + "
                             "CHAR(10) + 'línea 2', 0)")});
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre, Notas, Saldo FROM CLIENTE ORDER BY "
                                   "Codigo"));
    consulta.Open();
    // The label becomes the column's heading, so its ";" makes the heading line need quoting too.
    consulta.FieldByName(QStringLiteral("Notas"))->SetDisplayLabel(QStringLiteral("Notas; varias"));
    // A field that is not visible is left out of the export, hence three columns in the expected
    // rows.
    consulta.FieldByName(QStringLiteral("Saldo"))->SetVisible(false);
    // Moves to Codigo 2, so that the export has to go back for row 1 and then return here, as the
    // last check verifies.
    consulta.Next();

    InformeQR informe;
    informe.DataSet = &consulta;
    QTemporaryDir carpeta;
    const QString archivo = DatosInformes::ExportarInforme(
        informe, carpeta.filePath(QStringLiteral("INFORME")), QStringLiteral("CSV"));
    ASSERT_EQ(archivo, carpeta.filePath(QStringLiteral("INFORME.CSV")));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString texto;
    int lineaError = 0;
    ASSERT_TRUE(DecodificarTextoDelimitado(f.readAll(), texto, lineaError));
    FormatoDelimitado csv;
    csv.Separador = u';';
    // With this set, the reader takes the guard off again: "'=SUMA(A1)" in the file is read as
    // "=SUMA(A1)".
    csv.ProtegerFormulas = true;
    const LecturaDelimitada lectura = LeerDelimitado(texto, csv);
    EXPECT_EQ(lectura.LineaError, 0) << lectura.Error.toStdString();
    const QList<QStringList> esperadas = {
        {"Codigo", "Nombre", "Notas; varias"},
        {"1", "Ana", ""},
        {"2", "Punto; y coma", "dijo \"hola\""},
        {"3", "=SUMA(A1)", QStringLiteral("línea 1\r\nlínea 2")},
    };
    EXPECT_EQ(lectura.Filas.mid(0, 4), esperadas);
    // The formula is written guarded, and the caller's place is kept.
    EXPECT_TRUE(texto.contains(QStringLiteral("'=SUMA(A1)")));
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
}

TEST_P(RejillaRegistroDb, SinDialogoCuandoLosParametrosNoLoPiden)
{
    ASSERT_TRUE(DatosAperturaTablas::AbrirEIniciarTablaOK(*modulo->ParamGenerales));
    // The tools are shared through a reference, so a copy is kept to put back at the end.
    const HerramientasInformesModulo anteriores = HerramientasInformes();
    int impresos = 0;
    // Counts the print runs instead of generating pages.
    HerramientasInformes().GenerarPaginas = [&](InformeQR &, QPrinter &) { ++impresos; };
    // Writes the parameter into the first record; Edit has to precede the assignment and Post
    // stores it before ImprimirQR reads it.
    const auto fijar = [&](const char *valor) {
        modulo->ParamGenerales->First();
        modulo->ParamGenerales->Edit();
        modulo->ParamGenerales->FieldByName(QStringLiteral("SolicitarDialogoImpresora"))
            ->SetAsString(QString::fromUtf8(valor));
        modulo->ParamGenerales->Post();
    };
    InformeQR informe;
    fijar("NO");
    DatosInformes::ImprimirQR(informe, QString());
    EXPECT_EQ(impresos, 1);
    // No dialog was left waiting for an answer, so with "NO" the report went straight to printing.
    EXPECT_EQ(presentador->unanswered(), 0);
    // Otherwise the dialog is asked; unanswered it is cancelled and nothing prints.
    fijar("SI");
    DatosInformes::ImprimirQR(informe, QString());
    EXPECT_EQ(impresos, 1);
    EXPECT_EQ(presentador->unanswered(), 1);
    // The replacement refers to the local counter, so it must not outlive this test.
    HerramientasInformes() = anteriores;
}

} // namespace rejilla_registro_avisos_db_test
