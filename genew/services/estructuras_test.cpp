/*
 * Checks how table definitions are read and turned into SQL. A definition is one text line, its
 * elements parted by "/" with an optional annotation after "|"; the readers take such lines from a
 * main text, a special file and complementary files, and later code makes columns, tables and
 * indexes from them. The fixture builds the main text and a temporary folder anew for each test,
 * and points Servicios() at that folder, so readers without a path argument find the files written
 * there. The test at the end needs no fixture: it sends random definitions through CREATE TABLE
 * and back.
 */
#include "common/valores_servicios.h"
#include "services/estructuras.h"
#include "services/geneinic.h"

#include "common/rutinas_texto.h"

#include "base/scripted_presenter.h"
#include "sql/translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <utility>

using Kind = plat::Presenter::Kind;

namespace {

// Lines joined as the structure files and the readers write them: each ended by CR LF.
QString estructurasTexto(std::initializer_list<const char *> lineas)
{
    // An empty list gives an empty text, not a blank line; the cases that expect no lines at all
    // rely on this.
    QString texto;
    for (const char *linea : lineas)
        texto += QString::fromUtf8(linea) + CRLF;
    return texto;
}

// The main file of the tests: three annotated tables, one table without annotations, a second
// block of MARCAJE that must not count.
const char *const kEstructurasPrincipal[] = {
    "EMPRESA/C/1/Codigo/ftInteger/0/*/|2026-01-10",
    "EMPRESA/C/2/Nombre/ftString/100//|2026-01-10",
    "EMPRESA/I/1/<Primary>/Codigo///|2026-01-10",
    "",
    "MARCAJE/C/1/Numero/ftInteger/0/*/|2026-02-01",
    "MARCAJE/C/2/CodigoOperario/ftString/10//|2026-02-01",
    "MARCAJE/I/1/<Primary>/Numero///|2026-02-01",
    "MARCAJE/C/3/Fecha/ftDateTime/0//",
    "MARCAJE/I/2/Clave2/CodigoOperario;Fecha///|2026-02-01",
    "MARCAJE/SQL/1/Vista/SELECT 1//|2026-02-01",
    "operario/C/1/Codigo/ftString/10/*/|2026-01-15",
    "operario/C/2/Nombre/ftString/50//|2026-01-15",
    "SINFECHA/C/1/Codigo/ftInteger/0/*",
    "MARCAJE/C/4/Repetida/ftString/10//|2026-03-01",
};

} // namespace

// Shared ground for the file-based tests. GoogleTest builds a new object for each test, so a
// folder, a principal or a recorded message does not pass from one test to the next.
class Estructuras : public ::testing::Test
{
protected:
    // Runs before each test body. The appending below starts from an empty principal because the
    // object is new, so the main text is built exactly once.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // folder that could not be created.
        ASSERT_TRUE(carpeta.isValid());
        // GetArchivoDATABASETXT and the readers that take no path start from this value, so
        // DATABASE.TXT, DATABASE.ESP and DATABASE.VRT written by a test are the ones they read.
        Servicios().PathBaseDatosGeneral = carpeta.path();
        for (const char *linea : kEstructurasPrincipal)
            principal += QString::fromUtf8(linea) + CRLF;
    }

    // Only joins the names and does not look at the disk, so it also serves for files that must be
    // missing, such as NOESTA.TXT.
    QString ruta(const QString &nombre) const { return QDir(carpeta.path()).filePath(nombre); }
    // Writes the text as UTF-8 and replaces a file of the same name. The file is closed when the
    // function returns, so a reader called next sees all of it. A failed open marks the test as
    // failed but leaves only this function, not the test.
    void escribir(const QString &nombre, const QString &texto) const
    {
        // Opened without QIODevice::Text, so the CR LF already in the text reaches the disk
        // unchanged on every platform.
        QFile archivo(ruta(nombre));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(texto.toUtf8());
    }

    // Declared first, so it is built before the other members and destroyed after them. The tests
    // change Servicios() and do not put the old values back themselves; keep this order when
    // adding members.
    GuardaValoresServicios valores;
    AmbitoGENEINIC servicios;
    // Collects what the code under test shows to the user. An empty shown() means that no message
    // appeared up to that point in the test.
    plat::ScopedScriptedPresenter guion;
    // QTemporaryDir deletes the folder with its contents when the fixture is destroyed.
    QTemporaryDir carpeta;
    // The lines of kEstructurasPrincipal as one text. Some tests pass it straight to a reader,
    // others write it as DATABASE.TXT, so a change in that array alters the expected results of
    // both.
    QString principal;
};

// SINFECHA is missing from the results because its single line has no "|", and the second block of
// MARCAJE does not name the table again.
TEST_F(Estructuras, ListaDeTablas)
{
    // Only annotated lines name tables; names are sorted and kept once, without regard to case.
    EXPECT_EQ(ArchivosEstructura::GetTablasArchivoCfg(principal, QString()),
              estructurasTexto({"EMPRESA", "MARCAJE", "operario"}));
    // The date is the annotation of the table's first annotated line: MARCAJE gives 2026-02-01
    // although its last line says 2026-03-01. The option is accepted after "Opciones=" here and as
    // a bare word further down.
    EXPECT_EQ(
        ArchivosEstructura::GetTablasArchivoCfg(principal, QStringLiteral("Opciones=IncluirFecha")),
        estructurasTexto({"EMPRESA|2026-01-10", "MARCAJE|2026-02-01", "operario|2026-01-15"}));
    // With no annotated line at all the result is an empty text.
    EXPECT_EQ(ArchivosEstructura::GetTablasArchivoCfg(
                  estructurasTexto({"B/C/1/X/ftInteger/0/*", "A/C/1/X/ftInteger/0/*"}), {}),
              QString());
    // beta and BETA are one table. The first line decides both spelling and annotation, so the
    // result is beta|1 and not BETA|3; Alfa comes first although it is second in the text.
    EXPECT_EQ(ArchivosEstructura::GetTablasArchivoCfg(
                  estructurasTexto({"beta/C/1/X/ftInteger/0//|1", "Alfa/C/1/X/ftInteger/0//|2",
                                    "BETA/C/1/X/ftInteger/0//|3"}),
                  QStringLiteral("IncluirFecha")),
              estructurasTexto({"Alfa|2", "beta|1"}));
}

// GetScriptCfgTabla takes the lines of a table's first block and groups them by kind: columns,
// then indexes, then SQL. MARCAJE/C/3 stands after I/1 in the text, yet it comes out with the
// columns. It also has no annotation, so a line does not need one to be returned here.
TEST_F(Estructuras, LineasDeUnaTabla)
{
    struct Caso
    {
        const char *tabla;
        const char *opciones;
        // Refers to the braced array written in casos and does not own it. The array lives as long
        // as casos because Caso is a plain aggregate; a constructor in Caso would end that and
        // leave the member dangling.
        std::initializer_list<const char *> lineas;
    };
    const Caso casos[] = {
        {"MARCAJE",
         "Campos",
         {"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-02-01",
          "MARCAJE/C/2/CodigoOperario/ftString/10//|2026-02-01",
          "MARCAJE/C/3/Fecha/ftDateTime/0//"}},
        {"MARCAJE",
         "Indices",
         {"MARCAJE/I/1/<Primary>/Numero///|2026-02-01",
          "MARCAJE/I/2/Clave2/CodigoOperario;Fecha///|2026-02-01"}},
        {"MARCAJE", "SQL", {"MARCAJE/SQL/1/Vista/SELECT 1//|2026-02-01"}},
        {"MARCAJE",
         "Indices, Campos", // the parts keep their order whatever the words' order
         {"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-02-01",
          "MARCAJE/C/2/CodigoOperario/ftString/10//|2026-02-01", "MARCAJE/C/3/Fecha/ftDateTime/0//",
          "MARCAJE/I/1/<Primary>/Numero///|2026-02-01",
          "MARCAJE/I/2/Clave2/CodigoOperario;Fecha///|2026-02-01"}},
        {"MARCAJE",
         "", // all parts; no general database means no user fields
         {"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-02-01",
          "MARCAJE/C/2/CodigoOperario/ftString/10//|2026-02-01", "MARCAJE/C/3/Fecha/ftDateTime/0//",
          "MARCAJE/I/1/<Primary>/Numero///|2026-02-01",
          "MARCAJE/I/2/Clave2/CodigoOperario;Fecha///|2026-02-01",
          "MARCAJE/SQL/1/Vista/SELECT 1//|2026-02-01"}},
        {"MARCAJE", "CamposTodos", {}}, // words are whole
        {"Marcaje", "Campos", {}},      // table names are exact
        {"operario",
         "Campos",
         {"operario/C/1/Codigo/ftString/10/*/|2026-01-15",
          "operario/C/2/Nombre/ftString/50//|2026-01-15"}},
        {"NOEXISTE", "", {}},
    };
    for (const Caso &caso : casos) {
        // A non-fatal check, so one wrong case does not hide the following ones; the table and
        // options printed with it tell which case failed.
        EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QString::fromLatin1(caso.tabla), principal,
                                                        QString::fromLatin1(caso.opciones)),
                  estructurasTexto(caso.lineas))
            << caso.tabla << " " << caso.opciones;
    }
}

// The special file wins by position: its text goes before the main one, and GetScriptCfgTabla
// reads just the first block of a table. No line of the main file has to be removed for this.
TEST_F(Estructuras, ElArchivoEspecialVaDelante)
{
    escribir(QStringLiteral("DATABASE.TXT"), principal);
    escribir(QStringLiteral("DATABASE.ESP"),
             estructurasTexto({"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-05-05",
                               "MARCAJE/C/2/Terminal/ftString/20//|2026-05-05",
                               "NUEVA/C/1/Codigo/ftInteger/0/*/|2026-05-05"}));
    const QString texto = ArchivosEstructura::GetArchivoCfg(
        ruta(QStringLiteral("DATABASE.TXT")), ruta(QStringLiteral("DATABASE.ESP")), QString());
    // The special block counts whole. Its two columns are the full answer, and main file columns
    // such as Fecha are not mixed in.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto,
                                                    QStringLiteral("Campos")),
              estructurasTexto({"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-05-05",
                                "MARCAJE/C/2/Terminal/ftString/20//|2026-05-05"}));
    // A table that the special file does not name is still found in the main text behind it.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("EMPRESA"), texto,
                                                    QStringLiteral("Campos")),
              estructurasTexto({"EMPRESA/C/1/Codigo/ftInteger/0/*/|2026-01-10",
                                "EMPRESA/C/2/Nombre/ftString/100//|2026-01-10"}));
    // A table that exists only in the special file joins the list like the others.
    EXPECT_TRUE(
        ArchivosEstructura::GetTablasArchivoCfg(texto, {}).contains(QLatin1String("NUEVA")));
    EXPECT_TRUE(guion->shown().empty());

    // A missing special file is skipped in silence; a missing main file is warned about.
    EXPECT_EQ(ArchivosEstructura::GetArchivoCfg(ruta(QStringLiteral("DATABASE.TXT")),
                                                ruta(QStringLiteral("NOESTA.ESP")), QString()),
              CRLF + principal);
    // Tested before the next call, because that one does warn and shown() would no longer be
    // empty. The text expected above begins with a CR LF: without a special file the result is the
    // main text after one line end, not an exact copy.
    EXPECT_TRUE(guion->shown().empty());
    // A missing main file does not stop the reading: the special file's text is returned alone,
    // with no extra line end.
    EXPECT_EQ(ArchivosEstructura::GetArchivoCfg(ruta(QStringLiteral("NOESTA.TXT")),
                                                ruta(QStringLiteral("DATABASE.ESP")), QString()),
              estructurasTexto({"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-05-05",
                                "MARCAJE/C/2/Terminal/ftString/20//|2026-05-05",
                                "NUEVA/C/1/Codigo/ftInteger/0/*/|2026-05-05"}));
    // The list holds a single entry, so the missing NOESTA.ESP earlier left no warning, and the
    // message names the full path that was tried.
    EXPECT_EQ(guion->texts(Kind::Warning),
              QStringList{QStringLiteral("No está disponible el archivo ") +
                          ruta(QStringLiteral("NOESTA.TXT"))});
}

// A complementary file works by sections. Under the first header a table's block takes the place
// of the main one; under "Complementarias" its lines join the existing table. Turno, C/20, comes
// out after C/3 and before I/1, and Clave5 after I/2 and before SQL/1. Added lines must reach the
// table's first block, since GetScriptCfgTabla reads no other.
TEST_F(Estructuras, ArchivosComplementarios)
{
    escribir(QStringLiteral("DATABASE.TXT"), principal);
    escribir(
        QStringLiteral("DATABASE.VRT"),
        estructurasTexto(
            {"[Definiciones Nuevas o Sustitutivas]", "EMPRESA/C/1/Codigo/ftInteger/0/*/|2027-01-01",
             "EMPRESA/C/2/RazonSocial/ftString/80//|2027-01-01", "",
             "[Definiciones Complementarias]", "MARCAJE/C/20/Turno/ftString/2//|2027-01-01",
             "MARCAJE/I/5/Clave5/Turno///|2027-01-01", "operario/C/9/SinAnotar/ftString/5//"}));
    // A second complementary file adds to what the first one left.
    escribir(QStringLiteral("SITIO.VRT"),
             estructurasTexto({"[Definiciones Complementarias]",
                               "MARCAJE/C/21/Maquina/ftString/10//|2027-02-02"}));
    // The third argument is a list of paths separated by commas and applied in order. NOESTA.VRT
    // does not exist and stands in the middle on purpose: SITIO.VRT after it must still be read.
    const QString texto = ArchivosEstructura::GetArchivoCfg(
        ruta(QStringLiteral("DATABASE.TXT")), QString(),
        ruta(QStringLiteral("DATABASE.VRT")) + u',' + ruta(QStringLiteral("NOESTA.VRT")) + u',' +
            ruta(QStringLiteral("SITIO.VRT")));

    // The new definition replaces the main file's block.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("EMPRESA"), texto, QString()),
              estructurasTexto({"EMPRESA/C/1/Codigo/ftInteger/0/*/|2027-01-01",
                                "EMPRESA/C/2/RazonSocial/ftString/80//|2027-01-01"}));
    // The complementary lines follow the main file's, by columns and by indexes.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto, QString()),
              estructurasTexto({"MARCAJE/C/1/Numero/ftInteger/0/*/|2026-02-01",
                                "MARCAJE/C/2/CodigoOperario/ftString/10//|2026-02-01",
                                "MARCAJE/C/3/Fecha/ftDateTime/0//",
                                "MARCAJE/C/20/Turno/ftString/2//|2027-01-01",
                                "MARCAJE/C/21/Maquina/ftString/10//|2027-02-02",
                                "MARCAJE/I/1/<Primary>/Numero///|2026-02-01",
                                "MARCAJE/I/2/Clave2/CodigoOperario;Fecha///|2026-02-01",
                                "MARCAJE/I/5/Clave5/Turno///|2027-01-01",
                                "MARCAJE/SQL/1/Vista/SELECT 1//|2026-02-01"}));
    // A complementary line without annotation names no table: nothing is added.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("operario"), texto,
                                                    QStringLiteral("Campos")),
              estructurasTexto({"operario/C/1/Codigo/ftString/10/*/|2026-01-15",
                                "operario/C/2/Nombre/ftString/50//|2026-01-15"}));
    // Neither the missing complementary file nor the line without annotation produces a message.
    EXPECT_TRUE(guion->shown().empty());
}

// The header in force decides what a line does, so a later header must switch the mode back and
// not leave the rest of the text as additions. FusionarDefiniciones works on texts, and no file is
// needed here.
TEST_F(Estructuras, UnaCabeceraNuevaTrasLasComplementariasVuelveASustituir)
{
    const QString texto = ArchivosEstructura::FusionarDefiniciones(
        principal, estructurasTexto({"[Definiciones Complementarias]",
                                     "MARCAJE/C/20/Turno/ftString/2//|2027-01-01",
                                     "[Definiciones Nuevas o Sustitutivas]",
                                     "OPERARIO/C/1/Codigo/ftInteger/0/*/|2027-01-01"}));
    // Looked up in the new spelling because GetScriptCfgTabla matches names exactly; principal
    // writes this table as operario.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("OPERARIO"), texto, QString()),
              estructurasTexto({"OPERARIO/C/1/Codigo/ftInteger/0/*/|2027-01-01"}));
    // The change of header must not undo the addition made before it. Turno is the last column
    // line, so the result ends with it and its CR LF.
    EXPECT_TRUE(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto,
                                                      QStringLiteral("Campos"))
                    .endsWith(QStringLiteral("MARCAJE/C/20/Turno/ftString/2//|2027-01-01\r\n")));
}

// The functions used here receive no paths. They find the three DATABASE files through the folder
// set in SetUp, and must apply the same merging as GetArchivoCfg.
TEST_F(Estructuras, ArchivosEstandar)
{
    escribir(QStringLiteral("DATABASE.TXT"), principal);
    // An empty special file exists but defines nothing, so the main file's tables must come
    // through unchanged.
    escribir(QStringLiteral("DATABASE.ESP"), QString());
    escribir(QStringLiteral("DATABASE.VRT"),
             estructurasTexto(
                 {"[Definiciones Complementarias]", "MARCAJE/C/20/Turno/ftString/2//|2027-01-01"}));
    EXPECT_EQ(GetArchivoDATABASETXT(), ruta(QStringLiteral("DATABASE.TXT")));

    EXPECT_EQ(ArchivosEstructura::GetTablasFromArchivoCfg(QString()),
              estructurasTexto({"EMPRESA", "MARCAJE", "operario"}));
    // This option and the next one divide the full list between them: EMPRESA on one side, MARCAJE
    // and operario on the other.
    EXPECT_EQ(ArchivosEstructura::GetTablasFromArchivoCfg(QStringLiteral("ExcluirTablasBDGeneral")),
              estructurasTexto({"MARCAJE", "operario"}));
    EXPECT_EQ(
        ArchivosEstructura::GetTablasFromArchivoCfg(QStringLiteral("IncluirSoloTablasBDGeneral")),
        estructurasTexto({"EMPRESA"}));

    // Names follow the order of the lines. Turno at the end shows that DATABASE.VRT was merged;
    // Repetida is absent because it stands in the second block.
    EXPECT_EQ(
        ArchivosEstructura::GetCamposTablaFromArchivoCfg(QStringLiteral("MARCAJE"), QString()),
        estructurasTexto({"Numero", "CodigoOperario", "Fecha", "Turno"}));
    // The type is the fifth element of the definition line, added after a "/".
    EXPECT_EQ(ArchivosEstructura::GetCamposTablaFromArchivoCfg(QStringLiteral("MARCAJE"),
                                                               QStringLiteral("IncluirTipo")),
              estructurasTexto({"Numero/ftInteger", "CodigoOperario/ftString", "Fecha/ftDateTime",
                                "Turno/ftString"}));
    // Every line of the table counts here, the second block's too.
    EXPECT_EQ(ArchivosEstructura::GetCamposTablaFromScript(QStringLiteral("MARCAJE"), principal,
                                                           QString()),
              estructurasTexto({"Numero", "CodigoOperario", "Fecha", "Repetida"}));

    // Without options the whole definition line comes back, with no line end.
    EXPECT_EQ(
        ArchivosEstructura::GetScriptCampo(QStringLiteral("MARCAJE"), QStringLiteral("Fecha"), {}),
        QStringLiteral("MARCAJE/C/3/Fecha/ftDateTime/0//"));
    EXPECT_EQ(ArchivosEstructura::GetScriptCampo(QStringLiteral("MARCAJE"), QStringLiteral("Turno"),
                                                 QStringLiteral("TipoCampo")),
              QStringLiteral("ftString"));
    // An unknown column gives an empty text and no message, so a caller has to check for it.
    EXPECT_EQ(
        ArchivosEstructura::GetScriptCampo(QStringLiteral("MARCAJE"), QStringLiteral("Nada"), {}),
        QString());
    EXPECT_TRUE(guion->shown().empty());
}

// The folder is chosen in steps: the general database path, then the program folder's setting,
// then a place beside the executable. Each step is reached by clearing the value before it, so the
// order of the assignments in this test matters.
TEST_F(Estructuras, CarpetaDeLasEstructuras)
{
    // A path written with "\" names the same folder; a final separator is not doubled.
    Servicios().PathBaseDatosGeneral = carpeta.path() + QStringLiteral("\\");
    EXPECT_EQ(GetArchivoDATABASETXT(), ruta(QStringLiteral("DATABASE.TXT")));
    // The folder need not exist: the result is compared as text, with each "\" turned into "/".
    Servicios().PathBaseDatosGeneral = QStringLiteral("C:\\ERP\\Datos");
    EXPECT_EQ(GetArchivoDATABASETXT(), QStringLiteral("C:/ERP/Datos/DATABASE.TXT"));
    // Without a path, "structure" in the folder of the program's files: the one named by the
    // program folder's setting when set.
    Servicios().PathBaseDatosGeneral.clear();
    Servicios().DirectorioPrograma = carpeta.path();
    EXPECT_EQ(GetArchivoDATABASETXT(), ruta(QStringLiteral("structure/DATABASE.TXT")));
    // Otherwise share/duvurov beside the executable's folder, as installed. The build tree has
    // the same shape and the build copies the files there, wherever the build tree lies.
    Servicios().DirectorioPrograma.clear();
    // cleanPath resolves the "..", so an executable in /x/bin gives /x/share/duvurov. Without it
    // the comparison would fail on the spelling of the same folder.
    const QString compartida = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../share/duvurov"));
    EXPECT_EQ(GetArchivoDATABASETXT(), compartida + QStringLiteral("/structure/DATABASE.TXT"));
    // The checks above compare paths as text; this one needs the three files on disk, so it fails
    // if the build did not copy them.
    for (const char *extension : {"TXT", "ESP", "VRT"}) {
        EXPECT_TRUE(QFileInfo::exists(compartida + QStringLiteral("/structure/DATABASE.") +
                                      QLatin1String(extension)))
            << extension;
    }
}

// The shipped structure file as the program reads it: each table's lines stand together (a later
// block of a table is never read), and no column or index is named twice in a table.
TEST_F(Estructuras, ElArchivoDelProgramaTieneCadaTablaEnUnBloque)
{
    QFile archivo(QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../share/duvurov/structure/DATABASE.TXT")));
    // Fatal, because the loop has nothing to check without the file.
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // Tables whose block has ended. For a sequence A, B, A the second A is already in this list,
    // and that is the failure reported below.
    QStringList terminadas;
    // Table of the block being read; empty until the first line.
    QString actual;
    QSet<QString> nombres;
    int lineas = 0;
    while (!archivo.atEnd()) {
        // Latin-1 gives one character for each byte, so the reading cannot fail on any encoding;
        // trimmed drops the CR LF.
        const QString linea = QString::fromLatin1(archivo.readLine()).trimmed();
        // A blank line does not end a block here; only a change of table name does.
        if (linea.isEmpty())
            continue;
        ++lineas;
        const QStringList partes = linea.split(u'/');
        // Must be fatal, because partes[3] is read further down and a shorter line would go past
        // the end of the list.
        ASSERT_GE(partes.size(), 5) << linea.toStdString();
        // Upper case makes two spellings of a name count as one table.
        const QString tabla = partes[0].toUpper();
        if (tabla != actual) {
            EXPECT_FALSE(terminadas.contains(tabla)) << "segundo bloque de " << tabla.toStdString();
            // At the first line no block has been open yet, so there is nothing to close.
            if (!actual.isEmpty())
                terminadas << actual;
            actual = tabla;
            nombres.clear();
        }
        // The kind is part of the key: a column and an index of one table may share a name, but
        // two columns may not, even if they differ in case.
        const QString nombre = partes[1] + u'/' + partes[3].toUpper();
        EXPECT_FALSE(nombres.contains(nombre)) << linea.toStdString();
        nombres.insert(nombre);
    }
    // Keeps an empty or cut file from passing, since the loop would find nothing wrong in it.
    EXPECT_GT(lineas, 100);
}

// The bytes are written directly because escribir would encode them as UTF-8. A lone 0xF1 before
// "o" is not valid UTF-8, so the reader has to fall back to the ANSI code page.
TEST_F(Estructuras, ArchivoEnCodigoAnsi)
{
    // Files written by older tools are in the ANSI code page: "Año" as the single byte 0xF1.
    QFile archivo(ruta(QStringLiteral("ANSI.TXT")));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // The hexadecimal escape ends at "o", which is not a hexadecimal digit; a letter from a to f
    // in that place would be taken into the escape.
    archivo.write("T/C/1/A\xf1o/ftInteger/0/*/|2026\r\n");
    // Sends the buffered bytes to disk before GetArchivoCfg opens the file by its path.
    archivo.close();
    EXPECT_EQ(
        ArchivosEstructura::GetArchivoCfg(ruta(QStringLiteral("ANSI.TXT")), QString(), QString()),
        CRLF + QStringLiteral("T/C/1/Año/ftInteger/0/*/|2026") + CRLF);
}

TEST_F(Estructuras, DefinicionDeColumnas)
{
    struct Caso
    {
        const char *linea;
        // An empty text means that the line makes no column.
        const char *sql;
    };
    // The name matters as well as the type: Cambio and FactorConversion get 12 decimals by exact
    // match, while ImporteCambio and cambio get 8. In names "ñ" becomes "_" and "-" is dropped. A
    // blob of size 0 is IMAGE and one of size 200 is VARBINARY(200). These binary types have no
    // default, which leaves the space at the end of their text.
    const Caso casos[] = {
        {"T/C/1/Nombre/ftString/30", "Nombre VARCHAR(30) DEFAULT ''"},
        {"T/C/1/Nombre/ftAnsiString/30", "Nombre VARCHAR(30) DEFAULT ''"},
        {"T/C/1/Nombre/ftWideString/40", "Nombre NVARCHAR(40) DEFAULT ''"},
        {"T/C/1/Linea/ftSmallint/0", "Linea SMALLINT DEFAULT 0"},
        {"T/C/1/Linea/ftSmallInt/0", "Linea SMALLINT DEFAULT 0"},
        {"T/C/1/Numero/ftInteger/0/*", "Numero INTEGER DEFAULT 0"},
        {"T/C/1/Cambio/ftFloat/0", "Cambio DECIMAL(28,12) DEFAULT 0"},
        {"T/C/1/FactorConversion/ftBCD/0", "FactorConversion DECIMAL(28,12) DEFAULT 0"},
        {"T/C/1/ImporteCambio/ftFloat/0", "ImporteCambio DECIMAL(28,8) DEFAULT 0"},
        {"T/C/1/cambio/ftFloat/0", "cambio DECIMAL(28,8) DEFAULT 0"},
        {"T/C/1/Fecha/ftDateTime/0", "Fecha DATETIME DEFAULT '1899-12-30 00:00:00'"},
        {"T/C/1/Id/ftAutoInc/0", "Id INTEGER IDENTITY(1,1)"},
        {"T/C/1/Foto/ftBlob/0", "Foto IMAGE "},
        {"T/C/1/Firma/ftBlob/200", "Firma VARBINARY(200) "},
        {"T/C/1/Notas/ftMemo/0", "Notas TEXT DEFAULT ''"},
        {"T/C/1/Logo/ftGraphic/0", "Logo IMAGE "},
        {"T/C/1/Año/ftInteger/0", "A_o INTEGER DEFAULT 0"},
        {"T/C/1/Cod-Postal/ftString/5", "CodPostal VARCHAR(5) DEFAULT ''"},
        {"T/C/1/Año-Fiscal/ftInteger/0", "A_oFiscal INTEGER DEFAULT 0"}, // both rules apply
        {"T/C/1/Nombre/ftString/30|2026-01-01", "Nombre VARCHAR(30) DEFAULT ''"}, // annotation
        {"T/C/1/Activo/ftBoolean/0", ""},
        {"T/I/1/Clave2/Nombre", ""},
        {"", ""},
        // Sizes are numbers in their type's range; names are plain identifiers. Anything else
        // makes no column, so nothing of the line reaches a statement.
        {"T/C/1/Nombre/ftString/8000", "Nombre VARCHAR(8000) DEFAULT ''"},
        {"T/C/1/Nombre/ftWideString/4000", "Nombre NVARCHAR(4000) DEFAULT ''"},
        {"T/C/1/Nombre/ftString/30) DEFAULT ''; DROP TABLE T; --", ""},
        {"T/C/1/Nombre/ftString/0", ""},
        {"T/C/1/Nombre/ftString/8001", ""},
        {"T/C/1/Nombre/ftWideString/4001", ""},
        {"T/C/1/Nombre/ftString/-5", ""},
        {"T/C/1/Nombre/ftString/ 20", ""},
        {"T/C/1/Nombre/ftString/1e3", ""},
        {"T/C/1/Nombre/ftString/00030", ""},
        {"T/C/1/Nombre/ftString/", ""},
        {"T/C/1/Firma/ftBlob/x", ""},
        {"T/C/1/Mal nombre/ftInteger/0", ""},
        {"T/C/1/Id INT); DROP TABLE T; --/ftInteger/0", ""},
    };
    for (const Caso &caso : casos) {
        // Read as UTF-8 because some names hold "ñ"; Latin-1 would turn it into two characters and
        // change the expected column name.
        EXPECT_EQ(ArchivosEstructura::GetSQLColumnDefinition(QString::fromUtf8(caso.linea)),
                  QString::fromUtf8(caso.sql))
            << caso.linea;
    }
    // The zero date follows the SQL date format.
    Servicios().FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
    // The cases above ran with the format the fixture starts with, giving 1899-12-30. The setting
    // changes the order and separator of the date but leaves the time part alone.
    EXPECT_EQ(ArchivosEstructura::GetSQLColumnDefinition(QStringLiteral("T/C/1/F/ftDateTime/0")),
              QStringLiteral("F DATETIME DEFAULT '12/30/1899 00:00:00'"));
    Servicios().FormatoFechaSQL = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(ArchivosEstructura::GetSQLColumnDefinition(QStringLiteral("T/C/1/F/ftDateTime/0")),
              QStringLiteral("F DATETIME DEFAULT '30/12/1899 00:00:00'"));
}

// GetScriptTabla writes one text for a table and its indexes, and SentenciasCreacionTabla gives
// the same statements as a list. Lines that make no valid column or index are left out, while a
// table without a usable name or without columns gives nothing at all, not even its indexes.
TEST_F(Estructuras, ScriptDeUnaTabla)
{
    struct Caso
    {
        const char *nombre;
        QStringList lineas;
        QString opciones;
        // Null means that the call is made without options.
        const char *script;
    };
    // The key columns, marked "*", are the first and the third, so the key must be gathered from
    // separate places. The index named <Primary> describes that same key and must not produce a
    // CREATE INDEX.
    const QStringList conClave = {
        QStringLiteral("LINEA/C/1/Codigo/ftInteger/0/*/|2026"),
        QStringLiteral("LINEA/C/2/Texto/ftString/30//|2026"),
        QStringLiteral("LINEA/C/3/Linea/ftSmallint/0/*/|2026"),
        QStringLiteral("LINEA/I/1/<Primary>/Codigo;Linea///|2026"),
        QStringLiteral("LINEA/I/2/Clave2/Texto///|2026"),
        QStringLiteral("LINEA/I/3/Por Fecha/Texto,Codigo///|2026"),
    };
    // Texto is outside the key and gets NULL after its default; the two key columns do not. The
    // constraint takes its name from the table plus _Clave1.
    const char *const tablaConClave =
        "CREATE TABLE dbo.LINEA (Codigo INTEGER DEFAULT 0, Texto VARCHAR(30) DEFAULT '' NULL, "
        "Linea SMALLINT DEFAULT 0, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Codigo, Linea))";
    // "Tabla" and "Tablas" differ: with "Tablas,Indices" each index is preceded by "; ", with
    // "Tabla,Indices" the statements simply follow one another. Index names turn a space or "-"
    // into "_", so Clave-2 gives CP_Clave_2, whereas the column Cod-Postal loses its "-". Index
    // columns may be separated by ";" or ",", and come out with ",".
    const Caso casos[] = {
        {"tabla sola", conClave, QStringLiteral("Tabla"), tablaConClave},
        {"tabla e indices", conClave, QStringLiteral("Tabla,Indices"),
         "CREATE TABLE dbo.LINEA (Codigo INTEGER DEFAULT 0, Texto VARCHAR(30) DEFAULT '' NULL, "
         "Linea SMALLINT DEFAULT 0, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Codigo, Linea))"
         "CREATE INDEX LINEA_Clave2  ON LINEA (Texto) "
         "CREATE INDEX LINEA_Por_Fecha  ON LINEA (Texto,Codigo) "},
        {"por defecto", conClave, QStringLiteral("Tabla,Indices"), nullptr},
        {"separadas", conClave, QStringLiteral("Tablas,Indices"),
         "CREATE TABLE dbo.LINEA (Codigo INTEGER DEFAULT 0, Texto VARCHAR(30) DEFAULT '' NULL, "
         "Linea SMALLINT DEFAULT 0, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Codigo, Linea))"
         "; CREATE INDEX LINEA_Clave2  ON LINEA (Texto) "
         "; CREATE INDEX LINEA_Por_Fecha  ON LINEA (Texto,Codigo) "},
        {"solo indices", conClave, QStringLiteral("Indices"),
         "CREATE INDEX LINEA_Clave2  ON LINEA (Texto) "
         "CREATE INDEX LINEA_Por_Fecha  ON LINEA (Texto,Codigo) "},
        {"sin clave",
         {QStringLiteral("NOTA/C/1/Texto/ftMemo/0"), QStringLiteral("NOTA/C/2/Id/ftAutoInc/0")},
         QStringLiteral("Tabla"),
         "CREATE TABLE dbo.NOTA (Texto TEXT DEFAULT '' NULL, Id INTEGER IDENTITY(1,1))"},
        {"nombres normalizados",
         {QStringLiteral("CP/C/1/Cod-Postal/ftString/5/*"),
          QStringLiteral("CP/C/2/Año/ftInteger/0/*"), QStringLiteral("CP/C/3/Activa/ftBoolean/0"),
          QStringLiteral("CP/I/2/Clave-2/Año;Cod-Postal")},
         QStringLiteral("Tabla,Indices"),
         "CREATE TABLE dbo.CP (CodPostal VARCHAR(5) DEFAULT '', A_o INTEGER DEFAULT 0, "
         "CONSTRAINT CP_Clave1 PRIMARY KEY (CodPostal, A_o))"
         "CREATE INDEX CP_Clave_2  ON CP (A_o,CodPostal) "},
        {"sin columnas",
         {QStringLiteral("T/I/2/Clave2/Codigo")},
         QStringLiteral("Tabla,Indices"),
         ""},
        {"sin nombre de tabla",
         {QStringLiteral("/C/1/Codigo/ftInteger/0/*")},
         QStringLiteral("Tabla"),
         ""},
        {"vacia", {}, QStringLiteral("Tabla"), ""},
        {"lineas hostiles",
         {QStringLiteral("H/C/1/Codigo/ftInteger/0/*"),
          QStringLiteral("H/C/2/Texto/ftString/9) NULL; DROP TABLE LINEA; --"),
          QStringLiteral("H/I/2/Clave2/Codigo); DROP TABLE LINEA; --"),
          QStringLiteral("H/I/3/Clave3/Codigo")},
         QStringLiteral("Tablas,Indices"),
         "CREATE TABLE dbo.H (Codigo INTEGER DEFAULT 0, CONSTRAINT H_Clave1 PRIMARY KEY "
         "(Codigo)); CREATE INDEX H_Clave3  ON H (Codigo) "},
        {"tabla hostil",
         {QStringLiteral("H; DROP TABLE LINEA/C/1/Codigo/ftInteger/0/*"),
          QStringLiteral("H; DROP TABLE LINEA/I/2/Clave2/Codigo")},
         QStringLiteral("Tabla,Indices"),
         ""},
    };
    for (const Caso &caso : casos) {
        const QString script = caso.script
                                   ? ArchivosEstructura::GetScriptTabla(caso.lineas, caso.opciones)
                                   : ArchivosEstructura::GetScriptTabla(caso.lineas);
        // The text for the null case equals the one for "Tabla,Indices", which fixes those words
        // as the default options.
        const char *esperado = caso.script ? caso.script
                                           : "CREATE TABLE dbo.LINEA (Codigo INTEGER DEFAULT 0, "
                                             "Texto VARCHAR(30) DEFAULT '' NULL, Linea SMALLINT "
                                             "DEFAULT 0, CONSTRAINT LINEA_Clave1 PRIMARY KEY "
                                             "(Codigo, Linea))CREATE INDEX LINEA_Clave2  ON LINEA "
                                             "(Texto) CREATE INDEX LINEA_Por_Fecha  ON LINEA "
                                             "(Texto,Codigo) ";
        EXPECT_EQ(script, QString::fromUtf8(esperado)) << caso.nombre;
    }

    // The statements of a creation stand apart: the table, then each index.
    EXPECT_EQ(
        SentenciasCreacionTabla(conClave),
        (QStringList{QString::fromUtf8(tablaConClave),
                     QStringLiteral("CREATE INDEX LINEA_Clave2  ON LINEA (Texto) "),
                     QStringLiteral("CREATE INDEX LINEA_Por_Fecha  ON LINEA (Texto,Codigo) ")}));
    // With no table to create the list is empty, so a caller must check it before taking the first
    // statement.
    EXPECT_TRUE(SentenciasCreacionTabla({QStringLiteral("T/I/2/Clave2/Codigo")}).isEmpty());

    // Takes the definitions as one text instead of a list. TEMP_ must go before the table name
    // everywhere, in the constraint and index names too, or they would carry the name of the
    // lasting table.
    EXPECT_EQ(ArchivosEstructura::GetScriptTablaTemporal(
                  QStringLiteral("LISTA/C/1/Linea/ftInteger/0/*\r\nLISTA/C/2/Orden/ftString/29/\r\n"
                                 "LISTA/I/2/Clave2/Orden\r\n"),
                  QStringLiteral("Tabla,Indices")),
              QStringLiteral("CREATE TABLE dbo.TEMP_LISTA (Linea INTEGER DEFAULT 0, Orden "
                             "VARCHAR(29) DEFAULT '' NULL, CONSTRAINT TEMP_LISTA_Clave1 PRIMARY "
                             "KEY (Linea))CREATE INDEX TEMP_LISTA_Clave2  ON TEMP_LISTA (Orden) "));
}

// Round trips over random definitions (a fixed seed, so a failure repeats): each element of a
// line reads back as it was written; the check accepts the definition; and the table that its
// CREATE TABLE declares, written back as definition lines as the catalog's reader writes them,
// makes the same CREATE TABLE.
TEST(EstructurasAlAzar, DefinicionesSeLeenComoSeEscribieron)
{
    // The standard fixes the numbers of mt19937 but not those of uniform_int_distribution, so the
    // same cases come back only with the same standard library.
    std::mt19937 azar(20261216);
    // Both limits are included, so an array index must stop at the size less one.
    const auto entre = [&azar](int desde, int hasta) {
        return std::uniform_int_distribution<int>(desde, hasta)(azar);
    };
    // The draw of a type below uses 0 to 11 for these twelve entries; change both together.
    // ftBoolean is left out because it makes no column, and the comparison of tables would lose
    // it.
    const char *const tipos[] = {"ftString",  "ftAnsiString", "ftWideString", "ftSmallint",
                                 "ftInteger", "ftFloat",      "ftBCD",        "ftDateTime",
                                 "ftBlob",    "ftMemo",       "ftGraphic",    "ftAutoInc"};
    // Names as the structure files write them: a column's or an index's may hold "ñ" and "-",
    // which SQL writes otherwise; a table's is written as it stands.
    const auto nombre = [&](const QString &prefijo, bool comoSql = false) {
        QString texto = prefijo;
        // Adds up to six characters. Positions 0 to 8 are plain SQL characters, 9 is "ñ" and 10 is
        // "-", so the limit of 8 keeps the last two out. The prefix makes each name begin with a
        // letter.
        for (int n = entre(0, 6); n > 0; --n)
            texto += QStringLiteral("abcXYZ_09ñ-").at(entre(0, comoSql ? 8 : 10));
        return texto;
    };
    // The way back from a SQL type to a definition type. Several types share one SQL form, so
    // ftAnsiString returns as ftString, ftBCD as ftFloat and ftGraphic as ftBlob of size 0. This
    // does no harm, because the test compares the SQL and not the lines.
    const auto tipoCatalogo = [](const plat::sql::ColumnDefinition &c) -> QStringList {
        if (c.type == QLatin1String("int"))
            return {c.identity ? "ftAutoInc" : "ftInteger", "0"};
        if (c.type == QLatin1String("smallint"))
            return {"ftSmallint", "0"};
        // The decimals are not carried over, since they depend on the column name; the generated
        // names cannot spell Cambio or FactorConversion, so they all have 8.
        if (c.type == QLatin1String("decimal"))
            return {"ftFloat", "0"};
        if (c.type == QLatin1String("text"))
            return {"ftMemo", "0"};
        if (c.type == QLatin1String("varchar"))
            return {"ftString", QString::number(c.length)};
        if (c.type == QLatin1String("nvarchar"))
            return {"ftWideString", QString::number(c.length)};
        if (c.type == QLatin1String("datetime"))
            return {"ftDateTime", "0"};
        if (c.type == QLatin1String("image"))
            return {"ftBlob", "0"};
        if (c.type == QLatin1String("varbinary"))
            return {"ftBlob", QString::number(c.length)};
        // A type not foreseen keeps its SQL name, so it shows up as a difference instead of being
        // taken for another type.
        return {c.type, QString::number(c.length)};
    };

    for (int caso = 0; caso < 300; ++caso) {
        const QString tabla = nombre(QStringLiteral("T"), true);
        QStringList lineas;
        QStringList usados;
        // True once the table has its identity column; SQL Server allows one for each table.
        bool identidad = false;
        for (int columna = 1, columnas = entre(1, 8); columna <= columnas; ++columna) {
            QString campo;
            // Compares the names as SQL will write them, without regard to case: "Ca-b" and "Cab"
            // both become Cab and would declare the same column twice.
            do {
                campo = nombre(QStringLiteral("C"));
            } while (usados.contains(NormalizarNombreColumna(campo), Qt::CaseInsensitive));
            usados.append(NormalizarNombreColumna(campo));
            QString tipo = tipos[entre(0, 11)];
            // exchange returns the old value and sets the flag, so the first ftAutoInc stays and
            // later ones become ftInteger. The type is tested first, so other types do not touch
            // the flag.
            if (tipo == QLatin1String("ftAutoInc") && std::exchange(identidad, true))
                tipo = QStringLiteral("ftInteger");
            QString tamano = QStringLiteral("0");
            // Sizes start at 1 because a text column of size 0 makes no column; the upper limits
            // are the ones accepted in DefinicionDeColumnas.
            if (tipo == QLatin1String("ftWideString"))
                tamano = QString::number(entre(1, 4000));
            else if (tipo == QLatin1String("ftString") || tipo == QLatin1String("ftAnsiString"))
                tamano = QString::number(entre(1, 8000));
            else if (tipo == QLatin1String("ftBlob"))
                tamano = QString::number(entre(0, 1) ? entre(0, 8000) : 0);
            // Identity, memo, blob and graphic columns stay out of the key; one in four of the
            // rest is marked.
            const bool clave = tipo != QLatin1String("ftAutoInc") &&
                               tipo != QLatin1String("ftMemo") && tipo != QLatin1String("ftBlob") &&
                               tipo != QLatin1String("ftGraphic") && entre(0, 3) == 0;
            // The position is the number that ElementoDefinicion takes: 0 for the table, 3 for the
            // name, 6 for the key mark.
            const QStringList elementos = {tabla, "C",    QString::number(columna), campo,
                                           tipo,  tamano, clave ? "*" : ""};
            // The "/" closes the key element, so the annotation, present in about half of the
            // lines, must not be read as part of it.
            const QString linea = elementos.join(u'/') + u'/' +
                                  (entre(0, 1) ? QStringLiteral("|2026-12-16") : QString());
            for (int i = 0; i < elementos.size(); ++i)
                ASSERT_EQ(ElementoDefinicion(linea, i), elementos.at(i)) << linea.toStdString();
            lineas.append(linea);
        }
        // Half of the tables get an index on their first columns, under their SQL names. It has
        // number 1 but is not called <Primary>, so it gives its own CREATE INDEX.
        if (entre(0, 1)) {
            lineas.append(tabla + QStringLiteral("/I/1/") + nombre(QStringLiteral("Ix")) + u'/' +
                          usados.mid(0, entre(1, int(usados.size()))).join(u';') +
                          QStringLiteral("///"));
        }
        // No value means that the definition was accepted; otherwise the reason is printed with
        // the lines.
        const std::optional<QString> motivo = MotivoDefinicionNoValida(lineas);
        ASSERT_FALSE(motivo) << motivo->toStdString() << '\n' << lineas.join(u'\n').toStdString();
        const QStringList sentencias = SentenciasCreacionTabla(lineas);
        // An index line, when there is one, is the last, so the count must be the table plus that
        // index. The check is fatal because front() below needs a statement.
        ASSERT_EQ(sentencias.size(), lineas.back().contains(QLatin1String("/I/")) ? 2 : 1)
            << lineas.join(u'\n').toStdString();

        // The translator serves here as a parser: the test uses its description of the created
        // table, not the SQLite text.
        const plat::sql::Translation traduccion =
            plat::sql::Translator(plat::sql::Dialect::SQLite).translate(sentencias.front());
        // A reference into traduccion, which therefore has to stay a named variable while creada
        // is in use.
        const plat::sql::TableDefinition &creada = traduccion.statements.front().createdTable;
        QStringList clave;
        // The key columns are taken from the primary key that the statement declared, and become
        // "*" marks again.
        for (const plat::sql::IndexDefinition &indice : creada.indexes) {
            if (indice.primaryKey)
                clave = indice.columns;
        }
        QStringList releidas;
        int ordinal = 0;
        // Columns are numbered again from 1 in the order of the table. Their names are already in
        // SQL form, and normalizing them a second time must leave them as they are.
        for (const plat::sql::ColumnDefinition &columna : creada.columns) {
            releidas.append(QStringList{creada.name, "C", QString::number(++ordinal), columna.name,
                                        tipoCatalogo(columna).join(u'/'),
                                        clave.contains(columna.name) ? "*" : ""}
                                .join(u'/'));
        }
        const QStringList otra = SentenciasCreacionTabla(releidas);
        ASSERT_FALSE(otra.isEmpty()) << releidas.join(u'\n').toStdString();
        // Compares the table statement alone, because releidas has no index lines. A lost key
        // mark, size or identity would show up here.
        EXPECT_EQ(otra.front(), sentencias.front()) << lineas.join(u'\n').toStdString();
    }
}
