/*
 * Checks the stored reports against a live database and the text helpers without one. The
 * AlmacenInformesDb cases run on each engine that the last macro of the group names, with fresh
 * FILTRO and PIEZA tables made in SetUp; they save, read, copy and delete reports through the
 * shared connection db and then look at the rows left. The plain AlmacenInformes cases need no
 * connection: they compare the exchange bytes, the order lists and the HTML page with exact
 * expected texts.
 */
#include "reports/almacen_informes.h"
#include "reports/definicion_informe.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"

#include <gtest/gtest.h>

namespace {

// The stored custom reports on each engine, on a FILTRO of the structure files' shape.
class AlmacenInformesDb : public testsupport::SqlTest
{
protected:
    // Builds the two tables for each case, so that a case may drop or change them without touching
    // the next one.
    void SetUp() override
    {
        SqlTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked here; without it the statements below would run with no usable
        // connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT "
            "NULL, Filtro TEXT, Instrucciones TEXT, PRIMARY KEY (NombreTabla, Descripcion))"));
        db->execute(QStringLiteral("CREATE TABLE PIEZA (Codigo INT NOT NULL PRIMARY KEY, Nombre "
                                   "VARCHAR(20), Alta DATETIME)"));
        // The two rows are chosen so that key order and name order differ: code 1 is "Eje", but
        // "Brida" comes first by name. The test run below relies on that.
        db->execute(QStringLiteral("INSERT INTO PIEZA VALUES (1, 'Eje', '2026-01-01')"));
        db->execute(QStringLiteral("INSERT INTO PIEZA VALUES (2, 'Brida', '2026-02-01')"));
    }

    // Counts through plain SQL and not through the functions under test, so a row they leave
    // behind or lose still shows.
    int filas(const QString &tabla)
    {
        return db->execute(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).value(0, 0).toInt();
    }
};

TEST_P(AlmacenInformesDb, GuardarLeerYEliminar)
{
    // Saved out of alphabetical order on purpose: the list expected further down is sorted, so
    // insertion order would not pass.
    for (const char *nombre : {"Bajas", "Altas", "Compras"})
        GuardarInforme(*db, {QString::fromUtf8(nombre), QStringLiteral("SELECT 1"), QString()});
    // Saving again replaces the row of its name.
    const InformeAlmacenado altas{QStringLiteral("Altas"),
                                  QStringLiteral("SELECT PIEZA.Codigo\r\nFROM PIEZA\r\n"),
                                  QStringLiteral("ListaTablas=PIEZA,")};
    GuardarInforme(*db, altas);
    // Four saves, three rows: the second save of "Altas" took the place of the first.
    EXPECT_EQ(filas(QStringLiteral("FILTRO")), 3);
    EXPECT_EQ(LeerInforme(*db, QStringLiteral("Altas")), altas);
    EXPECT_FALSE(LeerInforme(*db, QStringLiteral("Otro")).has_value());
    EXPECT_EQ(NombresInformes(*db), (QStringList{QStringLiteral("Altas"), QStringLiteral("Bajas"),
                                                 QStringLiteral("Compras")}));

    // The next report shown: the greatest name below, else the smallest one left.
    EXPECT_EQ(EliminarInforme(*db, QStringLiteral("Bajas")), QStringLiteral("Altas"));
    // Nothing is below "Altas" now, so the answer turns to the smallest name left, "Compras".
    EXPECT_EQ(EliminarInforme(*db, QStringLiteral("Altas")), QStringLiteral("Compras"));
    EXPECT_EQ(EliminarInforme(*db, QStringLiteral("Compras")), QString());
}

// A save whose insert fails leaves the stored report as it was.
TEST_P(AlmacenInformesDb, UnaGrabacionFallidaNoCambiaElInforme)
{
    // A column the insert does not fill and that may not be empty: the stored row, written
    // here with it, is deleted by the save and must come back when the insert fails.
    db->execute(QStringLiteral("DROP TABLE FILTRO"));
    db->execute(QStringLiteral(
        "CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT "
        "NULL, Filtro TEXT, Instrucciones TEXT, Obligatoria INT NOT NULL, PRIMARY KEY "
        "(NombreTabla, Descripcion))"));
    db->execute(QStringLiteral("INSERT INTO FILTRO VALUES ('GeneradorInformes', 'Altas', "
                               "'SELECT 1', 'Opciones=FormatoColumnar,', 1)"));
    const InformeAlmacenado original{QStringLiteral("Altas"), QStringLiteral("SELECT 1"),
                                     QStringLiteral("Opciones=FormatoColumnar,")};
    // Same name, other SQL: if the delete or the new text survived the failure, the comparison at
    // the end would show it.
    InformeAlmacenado malo = original;
    malo.SentenciaSQL = QStringLiteral("SELECT 2");
    EXPECT_THROW(GuardarInforme(*db, malo), plat::Error);
    // The failure must also end the transaction, or later work on this connection would join one
    // that nobody closes.
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(LeerInforme(*db, QStringLiteral("Altas")), original);
}

// Copies the access settings onto a report that has both keys, one that has neither and a name
// that is not stored.
TEST_P(AlmacenInformesDb, ConfiguracionDeAccesoCopiada)
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("PIEZA")};
    d.UsuariosAutorizados = QStringLiteral("ANA,");
    d.AplicacionesContenedoras = QStringLiteral("Terminal,");
    GuardarInforme(*db, {QStringLiteral("Uno"), QString(), d.Texto()});
    GuardarInforme(*db, {QStringLiteral("Dos"), QString(), QStringLiteral("ListaTablas=PIEZA,")});
    CopiarConfiguracionAcceso(
        *db, {QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Ninguno")}, QString(),
        QStringLiteral("Terminal,Oficina,"));
    // An empty user list takes its line away (every user may run it); a missing key is added.
    const DefinicionInforme uno =
        DefinicionInforme::Leer(LeerInforme(*db, QStringLiteral("Uno"))->Definicion);
    EXPECT_TRUE(uno.UsuariosAutorizados.isEmpty());
    EXPECT_EQ(uno.AplicacionesContenedoras, QStringLiteral("Terminal,Oficina,"));
    // Lines that the copy does not set must come through untouched.
    EXPECT_EQ(uno.Tablas, QStringList{QStringLiteral("PIEZA")});
    EXPECT_FALSE(LeerInforme(*db, QStringLiteral("Uno"))
                     ->Definicion.contains(QStringLiteral("UsuariosAutorizados")));
    // The added line is preceded by CR LF because the old text did not end in one, and the empty
    // user list adds no line to a text that lacked it.
    EXPECT_EQ(LeerInforme(*db, QStringLiteral("Dos"))->Definicion,
              QStringLiteral("ListaTablas=PIEZA,\r\nAplicacionesContenedoras=Terminal,Oficina,"));
    // "Ninguno" has no row and gets none: the copy only updates.
    EXPECT_EQ(filas(QStringLiteral("FILTRO")), 2);
}

// The test run: variables bound with neutral values, lists as NULL, marks inside literals left;
// a statement that writes is never run.
TEST_P(AlmacenInformesDb, PruebaDeLaSentencia)
{
    // One text with the number, date, text and list marks, plus ':#no' inside quotes. The quoted
    // one has to stay a literal; bound as a variable, the values would no longer match the marks.
    EXPECT_EQ(ProbarSentenciaInforme(
                  *db, QStringLiteral(
                           "SELECT PIEZA.Nombre\r\nFROM PIEZA\r\nWHERE PIEZA.Codigo > "
                           ":#Minimo AND PIEZA.Alta >= :&Desde(DiaActual) AND "
                           "PIEZA.Nombre <> :$Serie AND PIEZA.Nombre <> ':#no' AND "
                           "PIEZA.Codigo NOT IN ( :*Excluidas )\r\nORDER BY PIEZA.Nombre\r\n")),
              QString()); // NOT IN (NULL) keeps no row, and the text runs
    // The number mark is bound to 0, so codes 1 and 2 both pass; ordered by name the first row is
    // "Brida", not "Eje".
    EXPECT_EQ(ProbarSentenciaInforme(*db, QStringLiteral("SELECT PIEZA.Nombre\r\nFROM PIEZA\r\n"
                                                         "WHERE PIEZA.Codigo > :#Minimo\r\n"
                                                         "ORDER BY PIEZA.Nombre\r\n")),
              QStringLiteral("Brida"));
    EXPECT_TRUE(ProbarSentenciaInforme(*db, QStringLiteral("SELECT NoHay FROM PIEZA"))
                    .startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(ProbarSentenciaInforme(*db, QStringLiteral("DELETE FROM PIEZA"))
                    .startsWith(QStringLiteral("Error: ")));
    // It begins like a query, so looking at the first word would let the DELETE through; the whole
    // text has to be judged.
    EXPECT_TRUE(ProbarSentenciaInforme(*db, QStringLiteral("SELECT 1; DELETE FROM PIEZA"))
                    .startsWith(QStringLiteral("Error: ")));
    // Both rows are still there, which shows that the two DELETE texts were turned away before
    // running and not after.
    EXPECT_EQ(filas(QStringLiteral("PIEZA")), 2);
}

INSTANTIATE_FOR_ENGINES(AlmacenInformesDb);

TEST(AlmacenInformes, ArchivoDeIntercambio)
{
    const InformeAlmacenado informe{QStringLiteral("Ventas · Ω"),
                                    QStringLiteral("SELECT A\r\nFROM T\r\n"),
                                    QStringLiteral("ListaTablas=T,\r\nOpciones=FormatoColumnar,")};
    const QByteArray bytes = TextoIntercambioInforme(informe);
    // These three bytes are the UTF-8 byte-order mark, by which a reader tells this form from the
    // code page 1252 one.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // "Ω" is not in code page 1252
    // The "·" of the name reads back as a line break: the file's own rule.
    InformeAlmacenado esperado = informe;
    // The single "·" becomes CR LF and the blanks on both sides of it stay, hence the blank before
    // and after the break.
    esperado.Nombre = QStringLiteral("Ventas \r\n Ω");
    EXPECT_EQ(LeerIntercambioInforme(bytes), esperado);

    const QByteArray ansi =
        TextoIntercambioInforme({QStringLiteral("Ventas"), QStringLiteral("SELECT 1"), QString()});
    // This text fits code page 1252, so no byte-order mark comes first, and the empty definition
    // leaves out the "Instrucciones=" line.
    EXPECT_EQ(
        ansi,
        QByteArray("NombreTabla=GeneradorInformes\r\nDescripcion=Ventas\r\nFiltro=SELECT 1\r\n"));
    EXPECT_THROW(LeerIntercambioInforme("NombreTabla=SQL\r\nDescripcion=X\r\n"), plat::Error);
    // The length is given because the literal holds a zero byte: measured as a C string it would
    // stop after "Generador" (21 bytes), and the zero byte would never reach the reader.
    EXPECT_THROW(LeerIntercambioInforme(QByteArray("NombreTabla=Generador\0Informes", 30)),
                 plat::Error);
}

TEST(AlmacenInformes, OrdenYGrupos)
{
    const QStringList grupos = {QStringLiteral("T.G1"), QStringLiteral("T.G2 AS 'Dos'")};
    // The order starts with the second group while the first is "T.G1", so the first comparison
    // already fails.
    EXPECT_FALSE(OrdenComienzaPorGrupos({QStringLiteral("T.G2 AS 'Dos'")}, grupos));
    // Compared up to the first blank, "T.G1 DESC" counts as "T.G1" and "T.G2 AS 'Dos'" as "T.G2";
    // a direction or a title does not spoil the match.
    EXPECT_TRUE(OrdenComienzaPorGrupos(
        {QStringLiteral("T.G1 DESC"), QStringLiteral("T.G2"), QStringLiteral("T.X")}, grupos));
    EXPECT_TRUE(OrdenComienzaPorGrupos({QStringLiteral("T.X")}, {}));
    // The missing "T.G1" is put in front, "T.G2" appears once although it was in the order
    // already, and "T.X" keeps its place after the groups.
    EXPECT_EQ(OrdenCorregido({QStringLiteral("T.G2 AS 'Dos'"), QStringLiteral("T.X")}, grupos),
              (QStringList{QStringLiteral("T.G1"), QStringLiteral("T.G2 AS 'Dos'"),
                           QStringLiteral("T.X")}));
}

TEST(AlmacenInformes, SentenciaEnHTML)
{
    // The text has markup inside a title and a literal, and a variable whose name begins with
    // another's (":#Num" and ":#Numero").
    const QString html = SentenciaSQLEnHTML(
        QStringLiteral("SELECT T.A AS 'Total <b>', T.B\r\nFROM T\r\nWHERE T.N = :#Num AND T.M = "
                       ":#Numero AND T.S = '<script>'\r\n"),
        QStringLiteral("C0C0C0"), QStringLiteral("000000"));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("<font color=\"blue\">'Total &lt;b&gt;'</font>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<font color=\"red\">:#Num</font><b> AND </b>")));
    // The longer name must be coloured as one piece; colouring ":#Num" inside it would split the
    // tag before "ero".
    EXPECT_TRUE(html.contains(QStringLiteral("<font color=\"red\">:#Numero</font>")));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html><body bgcolor=\"#C0C0C0\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>SELECT </b>")));
}

} // namespace
