/*
 * Exercises record navigation, searches by value, column lists and the field display handlers
 * against real tables, once for each database engine, and the plain text and grid helpers without
 * a database. The fixture creates the tables and the general data module, and the tests open their
 * queries through it. Messages are collected by presentador instead of being shown, so a test can
 * check both the answer of a call and what the user would have read. Queries are released before
 * the module, and the module before the base fixture closes down.
 */
#include "datamodule/modulo_datos.h"
#include "navegacion_consultas.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"
#include "data/table.h"

#include "dataset/field.h"
#include "testing/test_support.h"

#include <QStandardItemModel>
#include <QTime>

#include <memory>
#include <vector>

namespace {

// Parts shown one at a time by their code; a memo column that "SinMemos" leaves out; and the
// date, time and quantity fields of the display handlers.
const QStringList kNavegacionTablas = {
    QStringLiteral("CREATE TABLE PIEZA (Codigo VARCHAR(10) DEFAULT '' NOT NULL, Nombre "
                   "VARCHAR(40) DEFAULT '' NULL, Notas TEXT NULL, CONSTRAINT PIEZA_Clave1 "
                   "PRIMARY KEY (Codigo))"),
    QStringLiteral("INSERT INTO PIEZA VALUES ('A', 'Arandela', 'x')"),
    QStringLiteral("INSERT INTO PIEZA VALUES ('C', 'Casquillo', NULL)"),
    QStringLiteral("INSERT INTO PIEZA VALUES ('E', 'Eje', NULL)"),
    QStringLiteral("INSERT INTO PIEZA VALUES ('O''X', 'Tuerca', NULL)"),
    QStringLiteral("CREATE TABLE VACIA (Codigo VARCHAR(10) DEFAULT '' NOT NULL, CONSTRAINT "
                   "VACIA_Clave1 PRIMARY KEY (Codigo))"),
    QStringLiteral("CREATE TABLE MARCA (Id INT DEFAULT 0 NOT NULL, Fecha DATETIME NULL, Hora "
                   "DATETIME NULL, Cantidad INT DEFAULT 0 NULL, CONSTRAINT MARCA_Clave1 PRIMARY "
                   "KEY (Id))"),
};

} // namespace

// Adds three tables, the general data module and the queries of the running test to the base
// database fixture. PIEZA has four keys to move among, one of them with a quote; VACIA has no
// rows; MARCA starts empty and is filled by the test that uses it.
class NavegacionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be checked here before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar(kNavegacionTablas);
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presentador->clear(); // what the module's creation said is not these tests' concern
    }

    void TearDown() override
    {
        // The queries were built on the base fixture's form, so they go first, while the form and
        // the module still exist.
        consultas.clear();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // An open query of the company's database, owned by the test.
    TOKTQuery &consulta(const QString &sentencia)
    {
        // Each query is held by pointer, so the references handed out earlier stay valid when the
        // vector grows.
        consultas.push_back(std::make_unique<TOKTQuery>(&form()));
        TOKTQuery &nueva = *consultas.back();
        nueva.SetDatabaseName(catalogName);
        nueva.SetSQL(sentencia);
        nueva.Open();
        return nueva;
    }

    // Reads the first field, which is also the one NavegarDataSet takes as the key; statements
    // passed to consulta() must therefore select Codigo first.
    static QString codigo(const TOKTQuery &q) { return q.Fields(0)->AsString(); }
    // Asks through the fixture's own connection, so the count does not depend on the query being
    // tested.
    int cuenta(const QString &sentencia) { return db->execute(sentencia).value(0, 0).toInt(); }

    // Members are destroyed in reverse order, which would release modulo before these queries; the
    // explicit clear() in TearDown gives the order wanted.
    std::vector<std::unique_ptr<TOKTQuery>> consultas;
    std::unique_ptr<TModuloDatos> modulo;
};
// The TEST_P bodies below run only through this instantiation.
INSTANTIATE_FOR_ENGINES(NavegacionDb);

// The steps form one chain: each starts from the record the previous one left, so adding or moving
// a step changes what the later ones must expect. The walk begins on C, goes up to O'X, comes back
// down to A and ends on C.
TEST_P(NavegacionDb, NavegarDeRegistroEnRegistro)
{
    // Opened with two of the three columns, so that the check on field names after the walk proves
    // the query was rebuilt with the table's full list.
    TOKTQuery &q = consulta(QStringLiteral("SELECT Codigo, Nombre FROM PIEZA WHERE Codigo = 'C'"));
    // Changed from the default on purpose, to see that it survives every reopening.
    q.SetRequestLive(true);
    struct Paso
    {
        const char *accion;
        const char *resultado;
        const char *codigo;
        // An empty text stands for no message at all, not for an empty message.
        const char *mensaje; // shown, or empty
    };
    const Paso pasos[] = {
        {"Siguiente", "", "E", ""},
        {"Siguiente", "", "O'X", ""}, // a key with a quote
        {"Siguiente", "Ultimo_Registro", "O'X", "Está Vd. en el último registro"},
        {"Anterior", "", "E", ""},
        {"Primero", "", "A", ""},
        {"Anterior", "Primer_Registro", "A", "Está Vd. en el primer registro"},
        {"Ultimo", "", "O'X", ""},
        {"Actual=c", "", "C", ""}, // keys compare as the database compares texts
        {"Anterior=D", "", "C", ""},
        {"Actual", "", "C", ""},
        // A key that does not exist leaves the query where it was.
        {"Actual=Z", "Registro_No_Encontrado", "C", "¡El registro no existe!"},
        {"Actual=C' OR '1'='1", "Registro_No_Encontrado", "C", "¡El registro no existe!"},
    };
    for (const Paso &paso : pasos) {
        // Cleared on each step so that the texts compared belong to that step alone.
        presentador->clear();
        const QString accion = QString::fromUtf8(paso.accion);
        EXPECT_EQ(DatosNavegacion::NavegarDataSet(q, accion), QString::fromUtf8(paso.resultado))
            << paso.accion;
        // Holds for the steps that find nothing too: the query must still be open on its old
        // record.
        EXPECT_TRUE(q.Active()) << paso.accion;
        EXPECT_EQ(codigo(q), QString::fromUtf8(paso.codigo)) << paso.accion;
        // Becomes an empty list when no message is expected, since a list holding one empty text
        // would not compare equal to it.
        const QStringList esperado =
            *paso.mensaje ? QStringList{QString::fromUtf8(paso.mensaje)} : QStringList();
        EXPECT_EQ(presentador->texts(), esperado) << paso.accion;
    }
    // Reopened with all the table's columns and as live as it was.
    EXPECT_EQ(q.FieldNames(), (QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                                           QStringLiteral("Notas")}));
    // Checked at the end, after many reopenings, so losing the setting in any of them would show.
    EXPECT_TRUE(q.RequestLive());

    // Silent: the same answers, nothing shown.
    presentador->clear();
    // The walk ended on C. "Primero" goes to A, "Anterior" finds nothing below A and stays there,
    // and "Actual=Q" finds no such key, so the query must still be on A afterwards.
    EXPECT_EQ(
        DatosNavegacion::NavegarDataSet(q, QStringLiteral("Primero"), QStringLiteral("Silenciosa")),
        QString());
    EXPECT_EQ(DatosNavegacion::NavegarDataSet(q, QStringLiteral("Anterior"),
                                              QStringLiteral("Silenciosa")),
              QStringLiteral("Primer_Registro"));
    EXPECT_EQ(DatosNavegacion::NavegarDataSet(q, QStringLiteral("Actual=Q"),
                                              QStringLiteral("Silenciosa")),
              QStringLiteral("Registro_No_Encontrado"));
    EXPECT_EQ(codigo(q), QStringLiteral("A"));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The three actions reach the same answer by different ways: "Siguiente" finds no key and then an
// empty MAX, "Primero" gets an empty MIN both times, and "Actual" has no end to fall back on.
TEST_P(NavegacionDb, NavegarEnUnaTablaVaciaNoVaAningunaParte)
{
    TOKTQuery &q = consulta(QStringLiteral("SELECT Codigo FROM VACIA"));
    for (const QString &accion :
         {QStringLiteral("Siguiente"), QStringLiteral("Primero"), QStringLiteral("Actual")}) {
        EXPECT_EQ(DatosNavegacion::NavegarDataSet(q, accion, QStringLiteral("Silenciosa")),
                  QStringLiteral("Registro_No_Encontrado"))
            << accion.toStdString();
        // The SQL left as written shows that the call stopped before rebuilding the query.
        EXPECT_EQ(q.SQL(), QStringLiteral("SELECT Codigo FROM VACIA"));
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(NavegacionDb, BuscarEnQueryPorValores)
{
    TOKTQuery &q = consulta(QStringLiteral("SELECT Codigo FROM PIEZA"));
    // Searches by a field other than the key; the three fields found below come from SELECT *,
    // used when "SinMemos" is not given.
    EXPECT_TRUE(DatosNavegacion::BuscarEnQuery(q, QStringLiteral("PIEZA|Nombre=Tuerca")));
    EXPECT_EQ(codigo(q), QStringLiteral("O'X"));
    EXPECT_EQ(q.FieldCount(), 3);
    // Two conditions at once: a key with a quote, which must reach the database as part of the
    // value, and a name in small letters that matches "Tuerca" because the database compares
    // without regard to case.
    EXPECT_TRUE(DatosNavegacion::BuscarEnQuery(q, QStringLiteral("PIEZA|Codigo=O'X|Nombre=tuerca"),
                                               QStringLiteral("SinMemos,RequestLive")));
    EXPECT_EQ(q.FieldNames(), (QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")}));
    EXPECT_TRUE(q.RequestLive());
    // A value is a value, whatever it holds.
    EXPECT_FALSE(DatosNavegacion::BuscarEnQuery(q, QStringLiteral("PIEZA|Nombre=x' OR '1'='1")));
    // Open but empty: the statement did run, with the whole text as one value that matches no
    // name. Were the quote to end the value, the OR would bring back all the rows.
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    // Names that are not plain place nothing in a statement.
    for (const QString &parametros :
         {QStringLiteral("PIEZA|Nombre) OR (1=1"),
          QStringLiteral("PIEZA; DROP TABLE PIEZA|Codigo=A"), QStringLiteral("|Codigo=A")}) {
        // Refused in turn for a bad field name, a bad table name and an empty table name, each
        // before any SQL is set.
        EXPECT_FALSE(DatosNavegacion::BuscarEnQuery(q, parametros)) << parametros.toStdString();
    }
    // The table still exists with its four rows, so nothing in the refused texts was executed.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PIEZA")), 4);
    // Without conditions: every record.
    EXPECT_TRUE(DatosNavegacion::BuscarEnQuery(q, QStringLiteral("PIEZA")));
    EXPECT_EQ(q.RecordCount(), 4);
}

TEST_P(NavegacionDb, ClausulaSELECT)
{
    // The list has no comma at its end, as a SELECT needs.
    EXPECT_EQ(DatosNavegacion::GetClausulaSELECTTabla(QStringLiteral("PIEZA")),
              QStringLiteral("Codigo,Nombre,Notas"));
    // Notas is the TEXT column, and the only one left out.
    EXPECT_EQ(DatosNavegacion::GetClausulaSELECTTabla(QStringLiteral("PIEZA"),
                                                      QStringLiteral("SinMemos")),
              QStringLiteral("Codigo,Nombre"));
}

TEST_P(NavegacionDb, TextosDeFechasHorasYEnteros)
{
    // The rows pair up the cases: a zero date with a time on it, a real date with midnight of the
    // zero date, and a null date with a time on a real date. The quantities put a zero beside two
    // other numbers.
    ejecutar({QStringLiteral("INSERT INTO MARCA VALUES (1, '1899-12-30 00:00:00', "
                             "'1899-12-30 09:05:00', 0)"),
              QStringLiteral("INSERT INTO MARCA VALUES (2, '2024-03-05 00:00:00', "
                             "'1899-12-30 00:00:00', 7)"),
              QStringLiteral("INSERT INTO MARCA VALUES (3, NULL, '2024-03-05 17:30:00', 12)")});
    TOKTTable marcas(&form());
    marcas.SetDatabaseName(catalogName);
    marcas.SetTableName(QStringLiteral("MARCA"));
    marcas.Open();
    plat::Field &fecha = *marcas.FieldByName(QStringLiteral("Fecha"));
    plat::Field &hora = *marcas.FieldByName(QStringLiteral("Hora"));
    plat::Field &cantidad = *marcas.FieldByName(QStringLiteral("Cantidad"));
    // The handlers are set on the open table's fields, and the texts read below pass through them.
    fecha.SetOnGetText(&DatosNavegacion::GetTextFecha);
    hora.SetOnGetText(&DatosNavegacion::GetTextHora);
    hora.SetOnSetText(&DatosNavegacion::SetTextHora);
    cantidad.SetOnGetText(&DatosNavegacion::GetTextInteger);

    struct Fila
    {
        const char *fecha, *hora, *cantidad;
    };
    const Fila filasEsperadas[] = {
        {"", "9:05:00", ""},               // the zero date; a time of day alone
        {"05/03/2024", "", "7"},           // midnight of the zero date is no time
        {"", "05/03/2024 17:30:00", "12"}, // no date; a time with its date keeps it
    };
    // The expected rows follow the Id order 1, 2, 3, one Next() for each.
    marcas.First();
    for (const Fila &f : filasEsperadas) {
        EXPECT_EQ(fecha.DisplayText(), QString::fromUtf8(f.fecha));
        EXPECT_EQ(hora.DisplayText(), QString::fromUtf8(f.hora));
        // Text() is the text offered for editing; it equals the display text because the handlers
        // ignore the flag that tells them apart.
        EXPECT_EQ(hora.Text(), QString::fromUtf8(f.hora));
        EXPECT_EQ(cantidad.DisplayText(), QString::fromUtf8(f.cantidad));
        marcas.Next();
    }

    // Hours alone are whole hours; nothing typed is midnight.
    marcas.First();
    // A field takes a new value only while its table is being edited.
    marcas.Edit();
    hora.SetText(QStringLiteral("8"));
    // "8" is completed to "8:00:00" and stored as a time with no real date, which is what fromTime
    // builds.
    EXPECT_EQ(hora.AsDateTime(), plat::DateTime::fromTime(QTime(8, 0)));
    hora.SetText(QStringLiteral("14:25"));
    EXPECT_EQ(hora.AsDateTime(), plat::DateTime::fromTime(QTime(14, 25)));
    hora.SetText(QString());
    EXPECT_EQ(hora.AsDateTime(), plat::DateTime::fromTime(QTime(0, 0)));
    // Drops the edit, so none of the typed hours is written to the row.
    marcas.Cancel();
}

// Uses no fixture, as these routines need neither a database nor the data module.
TEST(NavegacionRutinas, RejillaCIFYDNI)
{
    QStandardItemModel rejilla(2, 3);
    // Every cell gets its own text, "v00" to "v12", so a cell skipped by the emptying would be
    // noticed.
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c)
            rejilla.setData(rejilla.index(f, c), QStringLiteral("v%1%2").arg(f).arg(c));
    }
    DatosNavegacion::VaciarStringGrid(rejilla);
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rejilla.data(rejilla.index(f, c)).toString(), QString());
    }
    // Emptying clears the cells without removing rows.
    EXPECT_EQ(rejilla.rowCount(), 2);

    // Free text counts as correct because only an empty text or a hyphen is refused.
    for (const auto &[cif, correcto] :
         {std::pair{"B12345678", true}, std::pair{"cualquier texto", true},
          std::pair{"B-12345678", false}, std::pair{"", false}}) {
        EXPECT_EQ(DatosNavegacion::EsCIFCorrecto(QString::fromUtf8(cif)), correcto) << cif;
    }
    EXPECT_EQ(DatosNavegacion::NormalizarDNI(QStringLiteral("12.345.678 Z")),
              QStringLiteral("12345678Z"));
    // Outer blanks and the dot go, while the hyphen stays.
    EXPECT_EQ(DatosNavegacion::NormalizarDNI(QStringLiteral(" X-1234567.L ")),
              QStringLiteral("X-1234567L"));
}
