/*
 * Puts the lookups of DatosBusquedas to a database with a few known rows and compares what they
 * answer. The fixture creates and fills the tables before each test, so the expected values can be
 * worked out from the INSERT statements in SetUp, and a changed row there changes the answers
 * several tests expect. Lookups that need a component get one from the fixture's table helper,
 * which keeps it open until TearDown; the others get a table's name. Several tests also look at
 * the messages gathered by the presenter, which tell a quiet "not found" from a question that
 * failed.
 */
#include "busquedas_registros.h"
#include "posiciones_tabla.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "dataset/field.h"

#include <memory>

using Kind = plat::Presenter::Kind;

namespace {

// One call of ExisteRegistroSinTabla and its answer. The texts are plain char pointers so that the
// case table stays short; the loop turns them into QString.
struct BusquedasCasoExiste
{
    const char *tabla;
    const char *posicion;
    const char *opciones;
    bool existe;
};

// One read of a record. An expected list holding one empty text differs from an empty list: the
// first is a record with an unreadable or empty field, the second no record.
struct BusquedasCasoMirar
{
    const char *posicion;
    const char *campos;
    QStringList esperado; // empty: Null
};

// A Null answer gives an empty list here, as toList does on a variant that holds none, so it fails
// against a non-empty expectation instead of crashing.
QStringList busquedasTextos(const QVariant &valor)
{
    QStringList textos;
    for (const QVariant &elemento : valor.toList())
        textos.append(elemento.toString());
    return textos;
}

} // namespace

// Tables of the company's database shaped as the lookups meet them: articles keyed by code (with
// a memo), document lines keyed by series, number and line, stops keyed by
// machine and a time of day, events keyed by a date, and a table whose key has two texts. The
// users live in the general database.
class BusquedasRegistrosDb : public BasesDatosDbTest
{
protected:
    // A skip or a fatal failure in the base SetUp only returns from that function, so it must be
    // looked for here; without the check the statements below would run with no database ready.
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The names of the constraints and of the second index matter: tests ask for "Clave2" and
        // "LINEAS_Clave2". The quantities 1, 2, 4, 8, 16, 32.5 and 64.25 are chosen so that each
        // set of lines has a sum of its own, and a wrong sum shows which lines were taken. M1's
        // stop comes just before M2's first one in key order, which the "Ant:" case on times
        // needs.
        ejecutar({
            QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) DEFAULT '' NOT NULL, "
                           "Familia VARCHAR(10) DEFAULT '' NULL, Descripcion VARCHAR(40) "
                           "DEFAULT '' NULL, Notas TEXT NULL, CONSTRAINT ARTICULO_Clave1 "
                           "PRIMARY KEY (Codigo))"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A1', 'F1', 'Tornillo', 'linea1' + "
                           "CHAR(13) + CHAR(10) + 'linea2')"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A;B', 'F1', 'Tuerca|M8', '')"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('B7', 'F2', 'Arandela', NULL)"),

            QStringLiteral("CREATE TABLE LINEAS (Serie VARCHAR(10) DEFAULT '' NOT NULL, Numero "
                           "INT DEFAULT 0 NOT NULL, Linea INT DEFAULT 0 NOT NULL, Articulo "
                           "VARCHAR(20) DEFAULT '' NULL, Cantidad DECIMAL(28,8) DEFAULT 0 NULL, "
                           "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Serie, Numero, Linea))"),
            QStringLiteral("CREATE INDEX LINEAS_Clave2 ON LINEAS (Articulo, Serie, Numero, "
                           "Linea)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 1, 'A1', 1)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 2, 'B7', 2)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 3, 'A1', 4)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 2, 1, 'A1', 8)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('A', 1, 1, 'B7', 16)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('A', 1, 2, 'A1', 32.5)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('A', 5, 1, 'A1', 64.25)"),

            QStringLiteral("CREATE TABLE PARADAS (Maquina VARCHAR(10) DEFAULT '' NOT NULL, "
                           "HORAINICIO DATETIME NOT NULL, Motivo VARCHAR(20) DEFAULT '' NULL, "
                           "CONSTRAINT PARADAS_Clave1 PRIMARY KEY (Maquina, HORAINICIO))"),
            QStringLiteral("INSERT INTO PARADAS VALUES ('M1', '1899-12-30 10:30:00', 'Ajuste')"),
            QStringLiteral("INSERT INTO PARADAS VALUES ('M2', '1899-12-30 12:00:00', "
                           "'Limpieza')"),
            QStringLiteral("INSERT INTO PARADAS VALUES ('M2', '1899-12-30 18:00:00', 'Averia')"),

            QStringLiteral("CREATE TABLE EVENTOS (Fecha DATETIME NOT NULL, Texto VARCHAR(20) "
                           "DEFAULT '' NULL, CONSTRAINT EVENTOS_Clave1 PRIMARY KEY (Fecha))"),
            QStringLiteral("INSERT INTO EVENTOS VALUES ('2024-03-25 00:00:00', 'Inicio')"),

            QStringLiteral("CREATE TABLE DOSCLAVES (A VARCHAR(10) DEFAULT '' NOT NULL, B "
                           "VARCHAR(10) DEFAULT '' NOT NULL, CONSTRAINT DOSCLAVES_Clave1 "
                           "PRIMARY KEY (A, B))"),
            QStringLiteral("INSERT INTO DOSCLAVES VALUES ('A', '')"),
            QStringLiteral("INSERT INTO DOSCLAVES VALUES ('C', 'D')"),
        });
        // USUARIO is created in the general database and not in the company's, so a lookup by name
        // finds it only if it picks the database from the table's name.
        baseGeneral().execute(QStringLiteral(
            "CREATE TABLE USUARIO (Codigo VARCHAR(20) DEFAULT '' NOT NULL, Nombre VARCHAR(40) "
            "DEFAULT '' NULL, CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))"));
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO VALUES ('ADMIN', 'Administrador')"));
    }

    // The tables are closed and destroyed while the base fixture is still up. Left to the member's
    // destructor they would go after the base TearDown, although they were built on its form.
    void TearDown() override
    {
        tablas.clear();
        BasesDatosDbTest::TearDown();
    }

    // An open table of the company's database, owned by the test.
    TOKTTable &tabla(const QString &nombre)
    {
        // The vector holds pointers, so the reference given back stays valid when a later call
        // makes the vector grow. MirarCamposPorClave counts on it, as it opens a second table
        // while using the first.
        tablas.push_back(std::make_unique<TOKTTable>(&form()));
        TOKTTable &nueva = *tablas.back();
        nueva.SetDatabaseName(catalogName);
        nueva.SetTableName(nombre);
        nueva.Open();
        return nueva;
    }

    std::vector<std::unique_ptr<TOKTTable>> tablas;
};
INSTANTIATE_FOR_ENGINES(BusquedasRegistrosDb);

// ExisteTabla looks the name up in the catalog as a literal, so it takes any text and does not ask
// for a plain identifier.
TEST_P(BusquedasRegistrosDb, ExistenciaDeTablas)
{
    EXPECT_TRUE(DatosBusquedas::ExisteTabla(QStringLiteral("ARTICULO")));
    EXPECT_TRUE(DatosBusquedas::ExisteTabla(QStringLiteral("LINEAS")));
    EXPECT_FALSE(DatosBusquedas::ExisteTabla(QStringLiteral("NOEXISTE")));
    // The quotes must stay inside the literal. Had the first one closed it, the OR would hold for
    // every object and the answer would be true.
    EXPECT_FALSE(DatosBusquedas::ExisteTabla(QStringLiteral("X' OR '1'='1")));
    // A missing table is an ordinary answer and shows nothing; a statement that failed would have
    // ended in plat::SilentAbort.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Covers the primary-key lookup by name first, then the two ways ExisteRegistro gets a table's
// name out of a data set.
TEST_P(BusquedasRegistrosDb, ExistenciaDeRegistrosPorClave)
{
    // Values pair with key fields by place: "A;1;2" asks for Serie = 'A', Numero = '1' and Linea =
    // '2'. Both "C;" and "C" give an empty second value, so B = '' is asked and the row ('C', 'D')
    // does not match; with "ClaveParcial" the condition on B is dropped and it does. A name that
    // is not plain is answered false before a statement is built.
    const BusquedasCasoExiste casos[] = {
        {"ARTICULO", "A1", "", true},
        {"dbo.ARTICULO", "b7", "", true}, // texts compare without regard to case
        {"ARTICULO", "ZZ", "", false},
        {"LINEAS", "A;1;2", "", true},
        {"LINEAS", "A;1;9", "", false},
        {"LINEAS", ";2;1", "", true}, // an empty first key value is a value like any other
        // A second value left empty is compared with the empty text...
        {"DOSCLAVES", "A;", "", true},
        {"DOSCLAVES", "C;", "", false},
        {"DOSCLAVES", "C", "", false},
        // ... unless only a leading part of the key is asked about.
        {"DOSCLAVES", "C;", "ClaveParcial", true},
        {"DOSCLAVES", "Z;", "ClaveParcial", false},
        {"DOSCLAVES", ";D", "ClaveParcial", true}, // any empty value is left out
        {"USUARIO", "ADMIN", "", true},            // a table of the general database
        {"USUARIO", "OTRO", "", false},
        // Values are literals, names must be plain.
        {"ARTICULO", "x' OR '1'='1", "", false},
        {"ARTICULO WHERE 1=1 --", "A1", "", false},
        {"", "A1", "", false},
    };
    for (const BusquedasCasoExiste &caso : casos) {
        // The three inputs are printed with a failure because the line number is the same for
        // every case.
        EXPECT_EQ(DatosBusquedas::ExisteRegistroSinTabla(QString::fromUtf8(caso.tabla),
                                                         QString::fromUtf8(caso.posicion),
                                                         QString::fromUtf8(caso.opciones)),
                  caso.existe)
            << caso.tabla << " " << caso.posicion << " " << caso.opciones;
    }

    // From a component: a table's name, or the first table of a query's statement.
    TOKTTable &articulos = tabla(QStringLiteral("ARTICULO"));
    EXPECT_TRUE(DatosBusquedas::ExisteRegistro(articulos, QStringLiteral("B7")));
    // The whole value is compared, not its beginning: "A" finds nothing although "A1" and "A;B"
    // are there.
    EXPECT_FALSE(DatosBusquedas::ExisteRegistro(articulos, QStringLiteral("A")));
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT * FROM LINEAS WHERE Serie = 'A'"));
    // The query is not opened; only the table's name is taken from its text. Its WHERE plays no
    // part, so the record with the empty series is found although the statement asks for series A.
    EXPECT_TRUE(DatosBusquedas::ExisteRegistro(consulta, QStringLiteral(";2;1")));
    consulta.SetSQL(QStringLiteral("SELECT 1"));
    // Without a FROM there is no table to ask about, and the answer is false.
    EXPECT_FALSE(DatosBusquedas::ExisteRegistro(consulta, QStringLiteral("A1")));
}

// The values follow the order of the chosen index, not that of the primary key: Clave2 starts with
// Articulo, then Serie, Numero and Linea.
TEST_P(BusquedasRegistrosDb, ExistenciaPorOtroIndice)
{
    EXPECT_TRUE(DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(
        QStringLiteral("LINEAS"), QStringLiteral("A1;A;1;2"), QStringLiteral("Clave2")));
    EXPECT_TRUE(DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(
        QStringLiteral("LINEAS"), QStringLiteral("B7;;1;2"), QStringLiteral("LINEAS_Clave2")));
    // An empty index name stands for the primary key, here A and B, and the missing text of B is
    // compared as ''.
    EXPECT_TRUE(DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(QStringLiteral("DOSCLAVES"),
                                                                QStringLiteral("A;"), QString()));
    EXPECT_FALSE(DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(
        QStringLiteral("LINEAS"), QStringLiteral("B7;A;1;2"), QStringLiteral("Clave2")));
    // An index without fields runs nothing.
    EXPECT_FALSE(DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(
        QStringLiteral("LINEAS"), QStringLiteral("A1"), QStringLiteral("Clave9")));
    // A table that does not exist yields no key fields, and the lookup ends there: false, with no
    // failing statement and no plat::SilentAbort.
    EXPECT_FALSE(DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(QStringLiteral("NOEXISTE"),
                                                                 QStringLiteral("A1"), QString()));
}

// The position after each successful search is read back as key values, each followed by ";", to
// show which of several matching records was chosen.
TEST_P(BusquedasRegistrosDb, LocalizarPorCamposCualesquiera)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    // With a single field the position is passed whole, without splitting. B7 is on two lines; the
    // first in key order is the one with the empty series.
    ASSERT_TRUE(DatosBusquedas::LocalizarRegistro(lineas, QStringLiteral("B7"),
                                                  QStringLiteral("Articulo")));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral(";1;2;"));
    ASSERT_TRUE(DatosBusquedas::LocalizarRegistro(lineas, QStringLiteral("A;1;2"),
                                                  QStringLiteral("Serie;Numero;Linea")));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;1;2;"));
    // The fields need not be a key nor follow the table's order. Series A has article A1 in
    // documents 1 and 5, and the search stops at document 1.
    ASSERT_TRUE(DatosBusquedas::LocalizarRegistro(lineas, QStringLiteral("A1;A"),
                                                  QStringLiteral("Articulo;Serie")));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;1;2;"));
    EXPECT_FALSE(DatosBusquedas::LocalizarRegistro(lineas, QStringLiteral("ZZ"),
                                                   QStringLiteral("Articulo")));
    // Locate throws for a field the table lacks, and LocalizarRegistro turns that into false; an
    // SqlError would go on to the caller.
    EXPECT_FALSE(
        DatosBusquedas::LocalizarRegistro(lineas, QStringLiteral("A1"), QStringLiteral("NoHay")));

    // These calls open a table component of their own, so they tell whether the record exists and
    // leave no table standing on it.
    EXPECT_TRUE(DatosBusquedas::LocalizarRegistroSinTabla(
        QStringLiteral("LINEAS"), QStringLiteral("A;5;1"), QStringLiteral("Serie;Numero;Linea")));
    EXPECT_FALSE(DatosBusquedas::LocalizarRegistroSinTabla(
        QStringLiteral("LINEAS"), QStringLiteral("A;6;1"), QStringLiteral("Serie;Numero;Linea")));
    // The user's name is not a key field, and the table is opened in the general database.
    EXPECT_TRUE(DatosBusquedas::LocalizarRegistroSinTabla(
        QStringLiteral("USUARIO"), QStringLiteral("Administrador"), QStringLiteral("Nombre")));
}

// MirarRegistro reads through a second table on the same name. The test gives the caller's table a
// range and a place first, and checks both after all the reads.
TEST_P(BusquedasRegistrosDb, MirarCamposPorClave)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    // The range leaves only series A, while several cases ask for the empty series. They can be
    // answered only if the range is not carried over to the table that reads.
    lineas.SetRange({QStringLiteral("A")}, {QStringLiteral("A")});
    lineas.Last();
    const BusquedasCasoMirar casos[] = {
        {";1;3", "Articulo;Linea", {"A1", "3"}},
        {"A;5;1", "", {"A", "5", "1", "A1", "64,25"}}, // every field, in table order
        {"A;5;1", "Articulo;NoHay", {"A1", ""}},       // a field that cannot be read
        {";9;9", "Articulo", {}},
        // The record before a key, within the same leading key values.
        {";1;Ant:3", "Linea;Articulo", {"2", "B7"}},
        {";1;Ant:1", "Linea", {}},  // the first of its group
        {";2;Ant:1", "Linea", {}},  // the one before is of another number
        {"A;5;Ant:1", "Linea", {}}, // and of another document
        {";1;Ant:9", "Linea", {}},  // no key 9 to go back from
    };
    for (const BusquedasCasoMirar &caso : casos) {
        const QVariant leido = DatosBusquedas::MirarRegistro(
            lineas, QString::fromUtf8(caso.posicion), QString::fromUtf8(caso.campos));
        // Null is checked on the variant itself, as busquedasTextos gives the same empty list for
        // Null and for an answer without elements.
        if (caso.esperado.isEmpty())
            EXPECT_TRUE(leido.isNull()) << caso.posicion << " " << caso.campos;
        else
            EXPECT_EQ(busquedasTextos(leido), caso.esperado) << caso.posicion << " " << caso.campos;
    }
    // The caller's table keeps its range and its record.
    EXPECT_FALSE(lineas.Range().isEmpty());
    // Last had left the table on document 5 of series A, the last record of its range.
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;5;1;"));

    // A time of day is given and read as its time text.
    TOKTTable &paradas = tabla(QStringLiteral("PARADAS"));
    // HORAINICIO is a date-time field with "HORA" in its name, so "10:30" is read as a time and
    // written as "10:30:00" before the key search.
    EXPECT_EQ(busquedasTextos(DatosBusquedas::MirarRegistro(paradas, QStringLiteral("M1;10:30"),
                                                            QStringLiteral("HORAINICIO;Motivo"))),
              QStringList({QStringLiteral("10:30:00"), QStringLiteral("Ajuste")}));
    // The prefix has to be cut before the value is read as a time; "Ant:18:00:00" is none. Only
    // the leading "Ant:" goes, so the colons of the time remain.
    EXPECT_EQ(busquedasTextos(DatosBusquedas::MirarRegistro(
                  paradas, QStringLiteral("M2;Ant:18:00:00"), QStringLiteral("HORAINICIO"))),
              QStringList({QStringLiteral("12:00:00")}));
    // The record before M2's first stop belongs to M1. The machine differs, so there is no earlier
    // stop to give.
    EXPECT_TRUE(DatosBusquedas::MirarRegistro(paradas, QStringLiteral("M2;Ant:12:00:00"),
                                              QStringLiteral("Motivo"))
                    .isNull());
}

// This form builds a SELECT from the primary key instead of moving a table, so it knows nothing of
// "Ant:" and its rules for empty values and dates are its own.
TEST_P(BusquedasRegistrosDb, MirarCamposPorClaveSinTabla)
{
    // In ";1;2" the empty series becomes a condition that accepts both '' and NULL. An empty field
    // list selects "*", which gives the columns in table order. One name that is not plain refuses
    // the whole request, Articulo included, whereas MirarRegistro would leave just that element
    // empty.
    const BusquedasCasoMirar casos[] = {
        {"A;5;1", "Articulo;Linea", {"A1", "1"}},
        {";1;2", "Articulo", {"B7"}},
        {"A;5;1", "", {"A", "5", "1", "A1", "64,25"}},
        {"A;5;2", "Articulo", {}},
        {"A;5;1", "Articulo;1=1 --", {}},
    };
    for (const BusquedasCasoMirar &caso : casos) {
        const QVariant leido = DatosBusquedas::MirarRegistroSinTabla(
            QStringLiteral("LINEAS"), QString::fromUtf8(caso.posicion),
            QString::fromUtf8(caso.campos));
        if (caso.esperado.isEmpty())
            EXPECT_TRUE(leido.isNull()) << caso.posicion << " " << caso.campos;
        else
            EXPECT_EQ(busquedasTextos(leido), caso.esperado) << caso.posicion << " " << caso.campos;
    }
    // A value "d/m/y" is a date, a two-digit year expanded.
    for (const char *fecha : {"25/03/2024", "25/3/24"}) {
        // "25/3/24" splits into 25, 3 and 24, and the year becomes 2024. The value built has no
        // time of day and is compared for equality, so it matches because the event is stored at
        // midnight.
        EXPECT_EQ(busquedasTextos(DatosBusquedas::MirarRegistroSinTabla(QStringLiteral("EVENTOS"),
                                                                        QString::fromUtf8(fecha),
                                                                        QStringLiteral("Texto"))),
                  QStringList({QStringLiteral("Inicio")}))
            << fecha;
    }
    // The value has no "/" and goes unchanged into a literal, quotes included; as a condition it
    // would have matched every article.
    EXPECT_TRUE(DatosBusquedas::MirarRegistroSinTabla(QStringLiteral("ARTICULO"),
                                                      QStringLiteral("x' OR '1'='1"),
                                                      QStringLiteral("Codigo"))
                    .isNull());
    EXPECT_EQ(busquedasTextos(DatosBusquedas::MirarRegistroSinTabla(
                  QStringLiteral("USUARIO"), QStringLiteral("ADMIN"), QStringLiteral("Nombre"))),
              QStringList({QStringLiteral("Administrador")}));
    // Records not found and refused names are both answered without a message.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Here the caller names the fields to search by, and TOP 1 with an ORDER BY on those same fields
// keeps one record.
TEST_P(BusquedasRegistrosDb, ConsultarCamposPorValores)
{
    TOKTTable &articulos = tabla(QStringLiteral("ARTICULO"));
    // A memo's line break comes back as "·".
    EXPECT_EQ(busquedasTextos(DatosBusquedas::ConsultarRegistro(articulos, QStringLiteral("Codigo"),
                                                                QStringLiteral("A1"),
                                                                QStringLiteral("Codigo;Notas;"))),
              QStringList({QStringLiteral("A1"), QStringLiteral("linea1·linea2")}));
    // A value holding "|" or ";" is one value.
    EXPECT_EQ(busquedasTextos(DatosBusquedas::ConsultarRegistro(
                  articulos, QStringLiteral("Descripcion"), QStringLiteral("Tuerca|M8"),
                  QStringLiteral("Descripcion;Codigo"))),
              QStringList({QStringLiteral("Tuerca|M8"), QStringLiteral("A;B")}));
    // The first in the order of the fields asked by.
    EXPECT_EQ(busquedasTextos(DatosBusquedas::ConsultarRegistro(
                  articulos, QStringLiteral("Familia;Descripcion"), QStringLiteral("F1;Tornillo"),
                  QStringLiteral("Codigo"))),
              QStringList({QStringLiteral("A1")}));
    EXPECT_TRUE(DatosBusquedas::ConsultarRegistro(articulos, QStringLiteral("Familia"),
                                                  QStringLiteral("F9"), QStringLiteral("Codigo"))
                    .isNull());
    // F1 has two articles, so a quote that closed the literal would show as a record instead of
    // Null.
    EXPECT_TRUE(DatosBusquedas::ConsultarRegistro(articulos, QStringLiteral("Familia"),
                                                  QStringLiteral("F1' OR '1'='1"),
                                                  QStringLiteral("Codigo"))
                    .isNull());
    // The presenter must still be empty at this point, or the count of messages below would not
    // belong to the failing question.
    EXPECT_TRUE(presentador->shown().empty());
    // A question that cannot be asked is no answer: said once, and the action ends.
    EXPECT_THROW(DatosBusquedas::ConsultarRegistro(articulos, QStringLiteral("Familia"),
                                                   QStringLiteral("F1"), QStringLiteral("NoHay")),
                 plat::SilentAbort);
    // NoHay is a plain identifier, so it passes the check on names and fails only in the database.
    // One warning and nothing else was shown: plat::SilentAbort adds no message of its own.
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_EQ(presentador->shown().size(), 1u);
    presentador->clear();

    // Numbers come back as texts with a decimal comma and without the zeros of the column's eight
    // decimals: 32.5 is "32,5".
    EXPECT_EQ(busquedasTextos(DatosBusquedas::ConsultarRegistroSinTabla(
                  QStringLiteral("LINEAS"), QStringLiteral("Articulo;Serie"),
                  QStringLiteral("A1;A"), QStringLiteral("Numero;Linea;Cantidad"))),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("32,5")}));
    EXPECT_EQ(busquedasTextos(DatosBusquedas::ConsultarRegistroSinTabla(
                  QStringLiteral("USUARIO"), QStringLiteral("Codigo"), QStringLiteral("ADMIN"),
                  QStringLiteral("Nombre"))),
              QStringList({QStringLiteral("Administrador")}));
}

// Each expected sum can be added up from the quantities in SetUp.
TEST_P(BusquedasRegistrosDb, SumasDeUnaColumna)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    // Document 1 of series A has two lines: 16 + 32.5 = 48.5.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTabla(lineas, QStringLiteral("Serie;Numero"),
                                                      QStringLiteral("A;1"),
                                                      QStringLiteral("Cantidad")),
                     48.5);
    // The fields of the current index; an empty value does not restrict.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTabla(lineas, QString(), QStringLiteral("A"),
                                                      QStringLiteral("Cantidad")),
                     112.75);
    // The empty series sets no condition here, unlike in the lookups above, where it is compared.
    // Document 1 of both series is added: 1 + 2 + 4 + 16 + 32.5 = 55.5.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTabla(lineas, QString(), QStringLiteral(";1"),
                                                      QStringLiteral("Cantidad")),
                     55.5);
    // From here an empty field list means the fields of Clave2, so the first value is an article:
    // B7 gives 2 + 16 = 18.
    lineas.SetIndexName(QStringLiteral("Clave2"));
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTabla(lineas, QString(), QStringLiteral("B7"),
                                                      QStringLiteral("Cantidad")),
                     18);
    // SUM over no records still returns one row, holding NULL, and that value is what becomes 0.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTabla(lineas, QString(), QStringLiteral("ZZ"),
                                                      QStringLiteral("Cantidad")),
                     0);

    // The sum is taken over both series: 1 + 4 + 8 + 32.5 + 64.25 = 109.75. The next check passes
    // a value but no field to pair it with, so the value is ignored.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTablaSinTabla(
                         QStringLiteral("LINEAS"), QStringLiteral("Articulo"), QStringLiteral("A1"),
                         QStringLiteral("Cantidad")),
                     109.75);
    // Without fields, the whole table.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTablaSinTabla(QStringLiteral("LINEAS"), QString(),
                                                              QStringLiteral("A1"),
                                                              QStringLiteral("Cantidad")),
                     127.75);
    // The column is not a plain identifier, so no statement is run. This 0 looks the same to a
    // caller as the sum of no records.
    EXPECT_DOUBLE_EQ(DatosBusquedas::SumaColumnaTablaSinTabla(
                         QStringLiteral("LINEAS"), QStringLiteral("Articulo"), QStringLiteral("A1"),
                         QStringLiteral("Cantidad) FROM ARTICULO --")),
                     0);
}
