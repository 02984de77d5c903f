// The grid's export to .xlsx and .csv, read back; its dialogs and warnings; and the question to
// the AI through the assistant's hook.

#include "data/grid_export.h"
#include "data/grid_test_support.h"
#include "data/query.h"
#include "data/xlsx_test_reader.h"

#include "base/datetime.h"
#include "base/scripted_presenter.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

using plat::Presenter;

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// expects content has to check for it, as the dialog test does before looking at the first bytes.
QByteArray exportacionLeer(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The serial a spreadsheet gives a date (days from 30 December 1899 for dates from March 1900).
QString exportacionSerie(const QDate &dia)
{
    // 1 January 2024 gives 45292, and row 1 of PIEZA, dated one day later, gives 45293.
    return QString::number(QDate(1899, 12, 30).daysTo(dia));
}

} // namespace

// Keeps the process-wide hooks as they were.
struct ExportacionGanchos
{
    // The three initialisers copy the globals when the fixture is built, before a test body can
    // replace them.
    TRutinaPreguntarIA ia = OnPreguntarIA;
    int maximo = MaximoFilasPreguntaIA;
    std::function<bool(const QString &)> abrir = AbrirFicheroAsociado;
    // The tests install lambdas that hold references to their own local variables. Putting the old
    // values back here, before the next test starts, keeps later code from calling into a stack
    // frame that has gone.
    ~ExportacionGanchos()
    {
        OnPreguntarIA = ia;
        MaximoFilasPreguntaIA = maximo;
        AbrirFicheroAsociado = abrir;
    }
};

// Googletest builds a new fixture for each test, so each one starts with an empty folder of its
// own and with its own copy of the hooks. The usual course is preparar, an export,
// comprobarTablaIntacta, and then the file read back from disk.
class RejillaExportacion : public RejillaDbTest
{
protected:
    void SetUp() override
    {
        RejillaDbTest::SetUp();
        // A skip or a fatal failure inside the base only returns from the base's SetUp. Without
        // this test the code below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
    }

    // PIEZA with `filas` rows, shown by a grid read from a form, the table open on row `en`.
    void preparar(int filas, int en)
    {
        // Rows are numbered from 1, so `en` must lie between 1 and `filas`. The rows exist before
        // the table opens, and the grid is already shown by then.
        crearPiezas(filas);
        montar();
        formulario.LoadedAll();
        mostrar();
        tabla->Open();
        // A fatal assertion in a helper returns from the helper alone: the test that called it
        // goes on, with the failure recorded.
        ASSERT_TRUE(tabla->FindKey({en}));
    }

    // The table is as the user left it: on the same row, holding a window again.
    void comprobarTablaIntacta(int en)
    {
        EXPECT_EQ(numero(), en);
        EXPECT_FALSE(tabla->Mostrar100Percent);
        EXPECT_FALSE(tabla->ModoTablaCompleta());
        // With 120 rows this holds even if the whole table is loaded. It tells a window from the
        // full table in the test that uses 1200 rows.
        EXPECT_LE(tabla->RecordCount(), 1000);
        EXPECT_FALSE(tabla->ControlsDisabled());
        // The row marked in the view and the position of the table must agree again, since an
        // export walks the table while the grid is attached to it.
        EXPECT_EQ(filaVista(), tabla->Position());
    }

    // The name is joined to the folder and nothing is created, so "no/existe.xlsx" gives a path
    // whose folder is missing. What the tests write here goes when `carpeta` is destroyed.
    QString ruta(const QString &nombre) const { return carpeta.filePath(nombre); }

    QTemporaryDir carpeta;
    ExportacionGanchos ganchos;
};
INSTANTIATE_FOR_ENGINES(RejillaExportacion);

// The image column stays visible here, so its absence from the sheet comes from the export itself.
// Row 77 is neither the first nor the last, so a table left at either end would be noticed.
TEST_P(RejillaExportacion, ElLibroSeLeeConSusCeldasTiposYTitulos)
{
    preparar(120, 77);
    ColumnasRejilla &columnas = rejilla->Columns();
    columnas.PorCampo(QStringLiteral("Nombre"))->SetTitleCaption(QStringLiteral("Denominación"));
    // The widths are chosen for the three cases checked below: 80 / 7 is 11.4 and is read as 11,
    // 30 / 7 is 4.3 and is raised to 8, and 3000 / 7 is 428.6 and is cut to 255.
    columnas.PorCampo(QStringLiteral("Numero"))->SetWidth(80);
    columnas.PorCampo(QStringLiteral("Cantidad"))->SetWidth(30);
    columnas.PorCampo(QStringLiteral("Notas"))->SetWidth(3000);
    const QString fichero = ruta(QStringLiteral("piezas.xlsx"));

    // The option is written in different cases across these tests (sindialogo, SinDialogo,
    // SINDIALOGO) and must work in each of them.
    ASSERT_TRUE(rejilla->ExportarAExcel(fichero, QStringLiteral("sindialogo")));
    EXPECT_TRUE(presentador->shown().empty());
    comprobarTablaIntacta(77);

    xlsxtest::Hoja hoja;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(fichero, hoja, error)) << error.toStdString();
    // The headings: the title, or the field's label; no column for the image.
    const QStringList titulos = {"Numero", "Denominación", "Cantidad",
                                 "Alta",   "HoraInicio",   "Notas"};
    // The reader counts rows and columns from 1 as a spreadsheet does, while the list counts from
    // 0, hence c - 1.
    for (int c = 1; c <= titulos.size(); ++c) {
        EXPECT_EQ(hoja.celda(1, c).valor, titulos[c - 1]);
        EXPECT_FALSE(hoja.celda(1, c).numero);
    }
    EXPECT_FALSE(hoja.tiene(1, 7));
    // Widths: pixels / 7, from 8 to 255 characters.
    EXPECT_EQ(int(hoja.anchos.value(1)), 11);
    EXPECT_EQ(int(hoja.anchos.value(3)), 8);
    EXPECT_EQ(int(hoja.anchos.value(6)), 255);

    // One heading and 120 rows. The count is asserted before the loop so that a short sheet stops
    // here and does not fail once per cell.
    ASSERT_EQ(hoja.filas, 121);
    for (int n = 1; n <= 120; ++n) {
        SCOPED_TRACE(n);
        const int f = n + 1;
        EXPECT_TRUE(hoja.celda(f, 1).numero);
        EXPECT_EQ(hoja.celda(f, 1).valor, QString::number(n));
        EXPECT_EQ(hoja.celda(f, 2).valor, QStringLiteral("Pieza %1").arg(n));
        EXPECT_FALSE(hoja.celda(f, 2).numero);
        EXPECT_TRUE(hoja.celda(f, 3).numero);
        // Cantidad is a quarter of the row number, so row 9 holds 2.25. Comparing as doubles
        // leaves the way the number is spelled in the sheet out of the test.
        EXPECT_DOUBLE_EQ(hoja.celda(f, 3).valor.toDouble(), n / 4.0);
        if (n % 10 == 0) {
            EXPECT_FALSE(hoja.tiene(f, 4)); // the date 0: no cell
        } else {
            // With 120 rows n % 700 is n itself: row 1 is 2 January 2024 and row 77 is 18 March
            // 2024.
            EXPECT_EQ(hoja.celda(f, 4).valor, exportacionSerie(QDate(2024, 1, 1).addDays(n % 700)));
            EXPECT_EQ(hoja.celda(f, 4).formato, QStringLiteral("dd/mm/yyyy"));
        }
        // Row 77 is 05:17:59, as 77 % 24 is 5, 77 % 60 is 17 and 539 % 60 is 59. That makes 19079
        // seconds, or about 0.220822 of a day.
        const int segundos = (n % 24) * 3600 + (n % 60) * 60 + (n * 7) % 60;
        // The fraction has been divided, written as text and parsed again, so it is compared with
        // a margin. 1e-9 of a day is less than a tenth of a millisecond, far below the one second
        // that separates two times.
        EXPECT_NEAR(hoja.celda(f, 5).valor.toDouble(), segundos / 86400.0, 1e-9);
        EXPECT_EQ(hoja.celda(f, 5).formato, QStringLiteral("hh:mm:ss"));
        EXPECT_EQ(hoja.celda(f, 6).valor, QStringLiteral("Nota %1").arg(n));
    }
}

// The file is checked twice: first as raw text, to fix how fields are enclosed and guarded, and
// then through LeerCSV against the table, to show that the enclosing and guarding can be undone.
TEST_P(RejillaExportacion, ElCSVVaYVuelve)
{
    preparar(60, 12);
    // Texts a CSV must enclose, and texts a spreadsheet would run.
    const QStringList nombres = {QStringLiteral("dice \"hola\""), QStringLiteral("uno;dos"),
                                 QStringLiteral("línea\r\notra"), QStringLiteral("=SUMA(A1:A9)"),
                                 QStringLiteral("+34 600"),       QStringLiteral("-x"),
                                 QStringLiteral("@arroba"),       QStringLiteral("'comilla")};
    // Rows 1 to 8 take one name each and a negative quantity with decimals: -2.5 in row 1, -3.5 in
    // row 2 and -5.5 in row 4. Rows from 9 on keep what crearPiezas gave them.
    for (int i = 0; i < nombres.size(); ++i) {
        db->execute(QStringLiteral("UPDATE PIEZA SET Nombre = ?, Cantidad = ? WHERE Numero = ?"),
                    {nombres[i], -2.5 - i, i + 1});
    }
    // The field is expected back as "primera\nsegunda": the mark at the end is not exported and
    // the line break comes out as a single line feed.
    db->execute(QStringLiteral("UPDATE PIEZA SET Notas = ? WHERE Numero = 1"),
                {QStringLiteral("primera\r\nsegunda<ULTIMALINEA>")});
    // The updates above went straight to the database, past the open table, so its rows are read
    // again before one of them is edited.
    tabla->Refresh();
    rejilla->Columns().PorCampo(QStringLiteral("Foto"))->SetVisible(false);
    const QString fichero = ruta(QStringLiteral("piezas.csv"));
    // A row being edited is posted first, not lost when the table is read again.
    ASSERT_TRUE(tabla->FindKey({12}));
    tabla->Edit();
    // There is no Post after this. The row is still being edited when the export starts, so both
    // the file and the database show "Editada" only if the export posts it.
    tabla->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Editada"));

    ASSERT_TRUE(rejilla->ExportarAExcel(fichero, QStringLiteral("SinDialogo")));
    comprobarTablaIntacta(12);

    const QByteArray bytes = exportacionLeer(fichero);
    // The UTF-8 byte order mark opens the file, and the last row is closed with a line break like
    // the others.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QString texto = QString::fromUtf8(bytes);
    // As written: bare, enclosed, guarded.
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n1;\"dice \"\"hola\"\"\";-2,5;")));
    // The leading line break ties the match to the start of a row. The decimal sign is a comma,
    // which needs no enclosing because fields are separated by semicolons.
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n2;\"uno;dos\";-3,5;")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n4;'=SUMA(A1:A9);-5,5;")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n9;Pieza 9;2,25;")));

    // 12 / 4 is a whole number and is written as 3, without decimals.
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n12;Editada;3;")));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Nombre FROM PIEZA WHERE Numero = 12")).value(0, 0),
              QStringLiteral("Editada"));

    const QList<QStringList> filas = LeerCSV(texto);
    ASSERT_EQ(filas.size(), 61);
    EXPECT_EQ(filas[0],
              (QStringList{"Numero", "Nombre", "Cantidad", "Alta", "HoraInicio", "Notas"}));
    // The table is walked in step with the file: filas[0] holds the headings, so filas[n] belongs
    // to row n. An export that changed the order of the rows would fail here.
    tabla->First();
    for (int n = 1; n <= 60; ++n, tabla->Next()) {
        SCOPED_TRACE(n);
        const QStringList &fila = filas[n];
        ASSERT_EQ(fila.size(), 6);
        EXPECT_EQ(fila[0], QString::number(n));
        // For rows 1 to 8 this compares the awkward names after the reader has taken off the
        // enclosing quotes and the guard. "'comilla" keeps its own apostrophe because the writer
        // puts a second one before it.
        EXPECT_EQ(fila[1], tabla->FieldByName(QStringLiteral("Nombre"))->AsString());
        // The file carries the quantity as the grid displays it, hence DisplayText and not
        // AsString.
        EXPECT_EQ(fila[2], tabla->FieldByName(QStringLiteral("Cantidad"))->DisplayText());
        EXPECT_EQ(fila[3],
                  n % 10 == 0
                      ? QString()
                      : QDate(2024, 1, 1).addDays(n % 700).toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(fila[4],
                  QTime(n % 24, n % 60, (n * 7) % 60).toString(QStringLiteral("hh:mm:ss")));
        EXPECT_EQ(fila[5],
                  n == 1 ? QStringLiteral("primera\nsegunda") : QStringLiteral("Nota %1").arg(n));
    }
}

// The presenter stands in for the user: each answer is queued before the call that will ask for
// it. The handler given to answerModal receives the real dialog, notes what it proposes and then
// makes the choice.
TEST_P(RejillaExportacion, ElDialogoDecideNombreYFormato)
{
    preparar(20, 5);
    bool abierto = false;
    // The assignment is also the result: the hook notes that it was called and answers true.
    AbrirFicheroAsociado = [&abierto](const QString &) { return abierto = true; };
    struct Caso
    {
        const char *opciones;
        const char *inicialEsperado; // the name the dialog proposes
        const char *filtroInicial;
        const char *elegido; // the name the user types
        const char *filtroElegido;
        const char *escrito; // the file written
        bool csv;
    };
    // A typed .csv or .xlsx decides the format whatever filter is chosen, as "a.CSV" and "e.XLSX"
    // show, and keeps its case. A name without extension takes that of the filter, so "b" becomes
    // "b.csv". "d.dat" under the filter for all files keeps its name and gets a workbook, even
    // though the option asked for CSV.
    const Caso casos[] = {
        {"", "/RejillaPiezas.xlsx", "Archivos Excel (*.xlsx *.XLSX)", "a.CSV",
         "Archivos Excel (*.xlsx *.XLSX)", "a.CSV", true},
        {"FormatoCSV", "/RejillaPiezas.csv", "Archivos CSV (*.csv *.CSV)", "b",
         "Archivos CSV (*.csv *.CSV)", "b.csv", true},
        {"", "/RejillaPiezas.xlsx", "Archivos Excel (*.xlsx *.XLSX)", "c",
         "Archivos Excel (*.xlsx *.XLSX)", "c.xlsx", false},
        {"formatocsv", "/RejillaPiezas.csv", "Archivos CSV (*.csv *.CSV)", "d.dat",
         "Todos los Archivos (*)", "d.dat", false},
        {"", "/RejillaPiezas.xlsx", "Archivos Excel (*.xlsx *.XLSX)", "e.XLSX",
         "Archivos CSV (*.csv *.CSV)", "e.XLSX", false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.elegido);
        // Messages from the previous case are dropped, so that the single question counted below
        // belongs to this one.
        presentador->clear();
        QString inicial;
        QString filtro;
        QStringList filtros;
        presentador->answerModal([&](QDialog &dialogo) {
            auto &archivo = static_cast<QFileDialog &>(dialogo);
            // The proposals are read first, because the two selections at the end of the handler
            // overwrite them.
            inicial = archivo.selectedFiles().value(0);
            filtro = archivo.selectedNameFilter();
            filtros = archivo.nameFilters();
            archivo.selectNameFilter(QString::fromUtf8(caso.filtroElegido));
            archivo.selectFile(ruta(QString::fromUtf8(caso.elegido)));
            return int(QDialog::Accepted);
        });
        presentador->answerQuestion(true); // open it
        abierto = false;
        ASSERT_TRUE(rejilla->ExportarAExcel(QString(), QString::fromUtf8(caso.opciones)));
        // Only the end of the path is compared, which leaves the folder the dialog starts in out
        // of the test.
        EXPECT_TRUE(inicial.endsWith(QString::fromUtf8(caso.inicialEsperado)))
            << inicial.toStdString();
        EXPECT_EQ(filtro, QString::fromUtf8(caso.filtroInicial));
        EXPECT_EQ(filtros.value(2), QStringLiteral("Todos los Archivos (*)"));
        const QByteArray bytes = exportacionLeer(ruta(QString::fromUtf8(caso.escrito)));
        ASSERT_FALSE(bytes.isEmpty());
        // The content, not the name, tells the format: a CSV starts with the byte order mark, and
        // a workbook is a zip archive, which starts with "PK".
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), caso.csv);
        EXPECT_EQ(bytes.startsWith("PK"), !caso.csv);
        const QStringList preguntas = presentador->texts(Presenter::Kind::Question);
        // Each name in the table is new in the folder, so the question about opening the file is
        // the only one and none about replacing is asked.
        ASSERT_EQ(preguntas.size(), 1);
        EXPECT_EQ(preguntas[0], QStringLiteral("El resultado ha sido guardado en ") +
                                    ruta(QString::fromUtf8(caso.escrito)) +
                                    QStringLiteral(". Desea abrir el archivo y visualizar su "
                                                   "contenido?"));
        EXPECT_TRUE(abierto);
        comprobarTablaIntacta(5);
    }

    // An existing file: replaced only when the user says so.
    const QString existente = ruta(QStringLiteral("c.xlsx"));
    // The loop above already wrote c.xlsx as a workbook. Opening it for writing empties it, so it
    // now holds a known text that an export would replace.
    QFile marca(existente);
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.write("anterior");
    marca.close();
    // The refusal goes first: it must leave "anterior" in place, which is also the state the
    // second round needs.
    for (const bool reemplazar : {false, true}) {
        presentador->clear();
        presentador->answerModal([&](QDialog &dialogo) {
            static_cast<QFileDialog &>(dialogo).selectFile(existente);
            return int(QDialog::Accepted);
        });
        presentador->answerQuestion(reemplazar);
        presentador->answerQuestion(false); // do not open it
        EXPECT_EQ(rejilla->ExportarAExcel(QString(), QString()), reemplazar);
        EXPECT_EQ(presentador->texts(Presenter::Kind::Question).value(0),
                  QStringLiteral("El archivo ya existe. Desea reemplazarlo?"));
        EXPECT_EQ(exportacionLeer(existente) == "anterior", !reemplazar);
    }

    // Cancelled: nothing.
    presentador->clear();
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    // A file name is passed but SinDialogo is not, so the dialog still appears and cancelling it
    // prevails over the name.
    EXPECT_FALSE(rejilla->ExportarAExcel(ruta(QStringLiteral("f.xlsx")), QString()));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("f.xlsx"))));
}

TEST_P(RejillaExportacion, AvisosYCasosSinFichero)
{
    preparar(10, 3);
    presentador->clear();
    // No name with no dialog: nothing written.
    EXPECT_FALSE(rejilla->ExportarAExcel(QString(), QStringLiteral("SINDIALOGO")));
    // A path ending in a slash names a folder and no file, and is refused like an empty name.
    EXPECT_FALSE(rejilla->ExportarAExcel(carpeta.path() + u'/', QStringLiteral("SINDIALOGO")));
    // The folder was created for this test, so an empty listing shows that neither call left
    // anything, temporary files included.
    EXPECT_TRUE(QDir(carpeta.path()).isEmpty());

    // A folder that does not exist: the file cannot be created.
    const QString imposible = ruta(QStringLiteral("no/existe.xlsx"));
    // Both formats are tried, since each has to report the failure with the same warning and leave
    // the table where it was.
    for (const char *formato : {"", "FORMATOCSV"}) {
        presentador->clear();
        presentador->answerModal([&](QDialog &dialogo) {
            static_cast<QFileDialog &>(dialogo).selectFile(imposible);
            return int(QDialog::Accepted);
        });
        EXPECT_FALSE(rejilla->ExportarAExcel(QString(), QString::fromLatin1(formato)));
        const QStringList avisos = presentador->texts(Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("No ha sido posible crear el archivo. ")));
        comprobarTablaIntacta(3);
    }

    // Only binary columns visible.
    presentador->clear();
    ColumnasRejilla &columnas = rejilla->Columns();
    for (int i = 0; i < columnas.Count(); ++i)
        columnas[i]->SetVisible(columnas[i]->FieldName() == QLatin1String("Foto"));
    EXPECT_FALSE(rejilla->ExportarAExcel(ruta(QStringLiteral("g.xlsx")), QString()));
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning),
              QStringList{QStringLiteral("No hay columnas visibles para exportar.")});

    // A closed table.
    presentador->clear();
    tabla->Close();
    EXPECT_FALSE(rejilla->ExportarAExcel(ruta(QStringLiteral("g.xlsx")), QString()));
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning),
              QStringList{QStringLiteral("La tabla o consulta debe estar activada previamente.")});
    presentador->clear();
    // With SINDIALOGO the same refusal shows no message, so the false result is the only sign the
    // caller gets.
    EXPECT_FALSE(
        rejilla->ExportarAExcel(ruta(QStringLiteral("g.xlsx")), QStringLiteral("SINDIALOGO")));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("g.xlsx"))));
}

// The writer is called directly, without dialogs, to stop it halfway. 1200 rows are more than the
// window of 1000, so the table has to come back from a real change of state.
TEST_P(RejillaExportacion, UnaExportacionDetenidaNoDejaFichero)
{
    preparar(1200, 600);
    for (const FormatoExportacion formato : {FormatoExportacion::Excel, FormatoExportacion::CSV}) {
        const QString fichero = ruta(formato == FormatoExportacion::CSV ? QStringLiteral("p.csv")
                                                                        : QStringLiteral("p.xlsx"));
        QFile previo(fichero);
        ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
        previo.write("anterior");
        previo.close();
        ExportacionRejilla exportacion;
        exportacion.Fichero = fichero;
        exportacion.Formato = formato;
        std::vector<std::pair<qint64, qint64>> avisos;
        // Progress is reported every 500 rows, and a false result stops the export. The call at
        // 500 returns true and the one at 1000 returns false because 1000 < 1000 does not hold, so
        // exactly two calls are recorded.
        exportacion.Progreso = [&avisos](qint64 hechas, qint64 total) {
            avisos.emplace_back(hechas, total);
            return hechas < 1000;
        };
        EXPECT_FALSE(EscribirExportacionRejilla(*rejilla, exportacion));
        EXPECT_EQ(exportacion.Estado, ExportacionRejilla::Resultado::Cancelado);
        EXPECT_EQ(avisos, (std::vector<std::pair<qint64, qint64>>{{500, 1200}, {1000, 1200}}));
        // The file that was there keeps its old content: a stopped export must neither truncate
        // nor remove it.
        EXPECT_EQ(exportacionLeer(fichero), QByteArray("anterior"));
        comprobarTablaIntacta(600);
    }
}

TEST_P(RejillaExportacion, LaPreguntaALaIADiceCuantasFilasSalenYBorraElLibro)
{
    preparar(120, 30);
    rejilla->Columns().PorCampo(QStringLiteral("Foto"))->SetVisible(false);
    // Without the assistant's routine nothing happens.
    OnPreguntarIA = nullptr;
    rejilla->PreguntarIAGrid();
    EXPECT_TRUE(presentador->shown().empty());

    // What the hook saw is noted while it runs. The workbook is deleted when the call ends, so its
    // existence, permissions and rows cannot be checked afterwards.
    struct Llamada
    {
        QString fichero;
        QString origen;
        bool existia = false;
        bool privada = false;
        int filas = 0;
    };
    std::vector<Llamada> llamadas;
    bool fallar = false;
    // The locals are held by reference, so changing `fallar` further down alters what the same
    // routine does on the next call.
    OnPreguntarIA = [&](const QString &fichero, const QString &origen, QString &respuesta) {
        Llamada l{fichero, origen};
        const QFileInfo info(fichero);
        l.existia = info.exists();
        // Qt reports the owner's permissions also as those of the current user when both are the
        // same, so both sets are expected. Comparing for equality rejects a folder that the group
        // or others can reach.
        l.privada = QFileInfo(info.path()).permissions() ==
                    (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser);
        xlsxtest::Hoja hoja;
        QString error;
        // The heading is not counted. If the workbook cannot be read the count stays 0 and the
        // checks on 50 and 120 rows fail.
        if (xlsxtest::LeerHoja(fichero, hoja, error))
            l.filas = hoja.filas - 1;
        // The call is recorded before the exception is thrown, so failing calls are counted too.
        llamadas.push_back(l);
        respuesta = QStringLiteral("ignorada");
        if (fallar)
            throw std::runtime_error("el asistente no responde");
    };

    // More rows than the limit: the user is told, and only the limit leaves.
    MaximoFilasPreguntaIA = 50;
    presentador->clear();
    presentador->answerQuestion(true);
    rejilla->PreguntarIAGrid();
    QStringList preguntas = presentador->texts(Presenter::Kind::Question);
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("más de 50 filas")));
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("Se enviarán 50 filas")));
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("saldrán de este equipo")));
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].origen, QStringLiteral("Origen:TOKTDBGrid"));
    EXPECT_TRUE(llamadas[0].existia);
    EXPECT_TRUE(llamadas[0].privada);
    EXPECT_EQ(llamadas[0].filas, 50);
    EXPECT_TRUE(
        QFileInfo(llamadas[0].fichero).fileName().startsWith(QStringLiteral("RejillaPiezas_IA_")));
    EXPECT_TRUE(llamadas[0].fichero.endsWith(QStringLiteral(".xlsx")));
    EXPECT_FALSE(QFile::exists(llamadas[0].fichero));
    // The folder made for the workbook must go as well, not just the file inside it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(llamadas[0].fichero).path()));
    comprobarTablaIntacta(30);

    // Within the limit: every row, and a name of its own each time.
    MaximoFilasPreguntaIA = kMaximoFilasPreguntaIADefecto;
    presentador->clear();
    presentador->answerQuestion(true);
    rejilla->PreguntarIAGrid();
    preguntas = presentador->texts(Presenter::Kind::Question);
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].startsWith(QStringLiteral("Se enviarán 120 filas")));
    ASSERT_EQ(llamadas.size(), 2u);
    EXPECT_EQ(llamadas[1].filas, 120);
    EXPECT_NE(llamadas[1].fichero, llamadas[0].fichero);
    comprobarTablaIntacta(30);

    // Declined: nothing leaves.
    presentador->clear();
    presentador->answerQuestion(false);
    rejilla->PreguntarIAGrid();
    // The count is still 2: the routine was not called after the refusal.
    EXPECT_EQ(llamadas.size(), 2u);

    // The routine fails: the failure reaches the caller and the workbook still goes.
    fallar = true;
    presentador->clear();
    presentador->answerQuestion(true);
    EXPECT_THROW(rejilla->PreguntarIAGrid(), std::runtime_error);
    ASSERT_EQ(llamadas.size(), 3u);
    EXPECT_TRUE(llamadas[2].existia);
    EXPECT_FALSE(QFile::exists(llamadas[2].fichero));

    // From the popup, the failure is reported instead.
    presentador->clear();
    presentador->answerQuestion(true);
    const QPoint donde = rejilla->viewport()->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, donde, rejilla->mapToGlobal(donde));
    QCoreApplication::sendEvent(rejilla->viewport(), &menu);
    // The entry is found by its position, the second in the popup, so a change in the order of the
    // menu has to be carried here. Sending the event first makes the grid show the popup.
    rejilla->PopupMenu()->actions().at(1)->trigger();
    // Triggering an action from code does not close the menu, so it is hidden by hand.
    rejilla->PopupMenu()->hide();
    ASSERT_EQ(llamadas.size(), 4u);
    EXPECT_FALSE(QFile::exists(llamadas[3].fichero));
    EXPECT_EQ(presentador->texts(Presenter::Kind::Error).size(), 1);
    for (const Llamada &llamada : llamadas)
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(llamada.fichero).path()));
    comprobarTablaIntacta(30);
}

// This test does not use preparar: it points the fixture's data source and grid to a query. The
// row is therefore checked by record number and not with comprobarTablaIntacta.
TEST_P(RejillaExportacion, UnaConsultaSeExportaYVuelveASuFila)
{
    crearPiezas(80);
    auto *consulta = new TOKTQuery(&formulario);
    consulta->SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta->SetSQL(QStringLiteral("SELECT Numero, Nombre, Alta FROM PIEZA ORDER BY Numero DESC"));
    fuente = new TOKTDataSource(&formulario);
    fuente->SetDataSet(consulta);
    rejilla = new TOKTDBGrid(&formulario);
    rejilla->SetDataSource(fuente);
    mostrar();
    consulta->Open();
    // The order is descending, so record 30 is piece 51, away from both ends of the result.
    consulta->SetRecNo(30);
    const QString fichero = ruta(QStringLiteral("consulta"));

    // Two options travel in one string, separated by a space. The name has no extension and
    // FormatoCSV adds ".csv" to it, as the reading below expects.
    ASSERT_TRUE(rejilla->ExportarAExcel(fichero, QStringLiteral("FormatoCSV SinDialogo")));
    EXPECT_EQ(consulta->RecNo(), 30);
    EXPECT_FALSE(consulta->ControlsDisabled());
    const QList<QStringList> filas =
        LeerCSV(QString::fromUtf8(exportacionLeer(fichero + QStringLiteral(".csv"))));
    ASSERT_EQ(filas.size(), 81);
    // Rows come in the order of the query. Piece 80 has no date, as 80 is a multiple of 10, and
    // its field is left empty; the last line is piece 1.
    EXPECT_EQ(filas[1], (QStringList{"80", "Pieza 80", ""}));
    EXPECT_EQ(filas[80], (QStringList{"1", "Pieza 1", "02/01/2024"}));
}
