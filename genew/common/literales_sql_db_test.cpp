// The literals and conditions placed into real statements on both engines: whatever the value,
// the statement runs and finds what it should.
#include "common/literales_sql.h"

#include "common/valores_servicios.h"
#include "data/component_routines.h"

#include "base/datetime.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Texts that would end a literal early, open a comment or upset an encoding if they were placed
// unquoted or with the wrong escaping.
const char *const kLiteralesDbTextos[] = {
    "O'Neil",
    "''",
    "'; DROP TABLE PIEZA; --",
    "a' OR '1'='1",
    "comillas \"dobles\"",
    "barra \\ invertida \\'",
    "ñandú – «acentos» ü",
    "",
    "punto y coma; y -- comentario",
    "/* abierto",
};

// Reads the column as texts so that a test can compare a whole result, order included, with one
// QStringList.
QStringList literalesDbColumna(const plat::sql::Result &r, int columna = 0)
{
    QStringList valores;
    for (int i = 0; i < r.rowCount(); ++i)
        valores.append(r.value(i, columna).toString());
    return valores;
}

} // namespace

// Creates the table PIEZA before each test and offers short ways to fill and query it. The tests
// are parameterised, so each one runs once per engine.
class LiteralesSqlDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so without
        // this check the code below would go on to use the connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE PIEZA (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(60) DEFAULT '' NULL, "
            "Peso DECIMAL(28,8) DEFAULT 0 NULL, Alta DATETIME NULL, Lote VARCHAR(10) NULL, "
            "CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Codigo))"));
    }

    // The statement is built from literals instead of bound parameters, because the literals are
    // what is under test. Passing the five texts in one call to arg replaces the markers in a
    // single pass, so a "%1" inside a value would stay as it is.
    void insertar(int codigo, const QVariant &nombre, const QVariant &peso, const QVariant &alta,
                  const QVariant &lote)
    {
        db->execute(QStringLiteral("INSERT INTO PIEZA (Codigo, Nombre, Peso, Alta, Lote) "
                                   "VALUES (%1, %2, %3, %4, %5)")
                        .arg(VariantATextoSQL(codigo, QStringLiteral("Desentrecomillar")),
                             VariantATextoSQL(nombre), VariantATextoSQL(peso),
                             VariantATextoSQL(alta), VariantATextoSQL(lote)));
    }

    // The fixed order by key lets callers compare against a list written in ascending order.
    QStringList codigos(const QString &condicion)
    {
        return literalesDbColumna(db->execute(
            QStringLiteral("SELECT Codigo FROM PIEZA WHERE %1 ORDER BY Codigo").arg(condicion)));
    }

    // Needs the table ENTERO, which SetUp does not create: the test that calls this must create it
    // first.
    QStringList codigosEntero(const QString &literal)
    {
        return literalesDbColumna(
            db->execute(QStringLiteral("SELECT Id FROM ENTERO WHERE Id = %1").arg(literal)));
    }

    GuardaValoresServicios guarda;
};
INSTANTIATE_FOR_ENGINES(LiteralesSqlDb);

// Each text is written through one literal and searched through another, so an error in either
// shows as a missing row or a changed text.
TEST_P(LiteralesSqlDb, CualquierTextoVuelveTalCual)
{
    int codigo = 0;
    for (const char *texto : kLiteralesDbTextos) {
        SCOPED_TRACE(texto);
        const QString valor = QString::fromUtf8(texto);
        ++codigo;
        insertar(codigo, valor, 1.5, QVariant(), QVariant());
        const plat::sql::Result r =
            db->execute(QStringLiteral("SELECT Nombre FROM PIEZA WHERE Nombre = %1 AND Codigo = %2")
                            .arg(VariantATextoSQL(valor), QString::number(codigo)));
        // Stops the test here if the row is missing, since the next line reads row 0.
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, 0).toString(), valor);
    }
    // If a text had run as a statement, the table would be gone or its row count different.
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM PIEZA")).value(0, 0).toInt(),
              codigo);
}

TEST_P(LiteralesSqlDb, NumerosFechasYNulos)
{
    const plat::DateTime alta = plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9));
    insertar(1, QStringLiteral("uno"), 1234.5678, QVariant::fromValue(alta), QStringLiteral("L1"));
    // The date 0 is a real value that must come back as such, while the typed null for Lote must
    // be stored as NULL.
    insertar(2, QStringLiteral("dos"), -0.25, QVariant::fromValue(plat::DateTime(0)),
             QVariant(QMetaType::fromType<QString>()));
    const plat::sql::Result r =
        db->execute(QStringLiteral("SELECT Peso, Alta, Lote FROM PIEZA ORDER BY Codigo"));
    ASSERT_EQ(r.rowCount(), 2);
    // The literal carries six decimals, '1234.567800', enough for this value to come back
    // unchanged from a column with eight.
    EXPECT_DOUBLE_EQ(r.value(0, 0).toDouble(), 1234.5678);
    EXPECT_EQ(r.value(0, 1).value<plat::DateTime>(), alta);
    EXPECT_DOUBLE_EQ(r.value(1, 0).toDouble(), -0.25);
    EXPECT_EQ(r.value(1, 1).value<plat::DateTime>(), plat::DateTime(0));
    EXPECT_TRUE(r.value(1, 2).isNull()); // Null went in as NULL, not as an empty text
}

TEST_P(LiteralesSqlDb, CondicionesDeRango)
{
    // Rows 1 to 5 weigh 1.5, 3, 4.5, 6 and 7.5 and are dated at noon on 1 to 5 January. Row 6 has
    // only its key, to show which ranges also take in NULL.
    for (int i = 1; i <= 5; ++i) {
        const plat::DateTime alta = plat::DateTime::fromDateTime(QDate(2024, 1, i), QTime(12, 0));
        insertar(i, QStringLiteral("P%1").arg(i), i * 1.5, QVariant::fromValue(alta), QVariant());
    }
    insertar(6, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<double>()),
             QVariant(), QVariant());
    // Date bounds travel as day counts written as text, here both at midnight. Row 4, at noon on
    // the 4th, therefore lies past the upper bound, and the range gives rows 2 and 3.
    const double dia2 = plat::DateTime::fromDate(QDate(2024, 1, 2)).value();
    const double dia4 = plat::DateTime::fromDate(QDate(2024, 1, 4)).value();
    const struct
    {
        const char *campo;
        QString desde, hasta;
        const char *tipo;
        QStringList esperado;
    } casos[] = {
        {"Codigo", "2", "4", "ftInteger", {"2", "3", "4"}},
        {"Codigo", "3", "3", "ftInteger", {"3"}},
        {"Codigo", "x", "2", "ftInteger", {"1", "2"}},    // "x" reads as 0
        {"Peso", "3,0", "6", "ftFloat", {"2", "3", "4"}}, // Spanish decimals
        {"Peso", "", "1,5", "ftFloat", {"1", "6"}},       // from 0, or NULL
        {"Nombre", "P2", "P3", "ftString", {"2", "3"}},
        {"Nombre", "", "P1", "ftString", {"1", "6"}}, // from the empty text, or NULL
        {"Nombre", "P1' OR 'a'='a", "P1' OR 'a'='a", "ftString", {}},
        {"Alta",
         QString::number(dia2, 'g', 17),
         QString::number(dia4, 'g', 17),
         "ftDate",
         {"2", "3"}},
        // A bound that is no integer reads as 0: from 1 to 0, nothing; and nothing is deleted.
        {"Codigo", "1", "1; DELETE FROM PIEZA", "ftInteger", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.desde.toStdString() + ".." +
                     c.hasta.toStdString());
        const QString condicion = CondicionRangoSQL(QString::fromUtf8(c.campo), c.desde, c.hasta,
                                                    QString::fromUtf8(c.tipo));
        // The generated condition is printed on failure, since the bounds alone do not show what
        // the engine was asked.
        EXPECT_EQ(codigos(condicion), c.esperado) << condicion.toStdString();
    }
    EXPECT_EQ(codigos(QStringLiteral("1 = 1")).size(), 6); // nothing was deleted
}

TEST_P(LiteralesSqlDb, ComparacionesConElTextoVacioYListas)
{
    // Rows 1 and 2 differ only in how Lote is empty, the empty text against NULL. The name of row
    // 3 contains = '' so that a rewrite reaching inside a literal would be noticed.
    insertar(1, QStringLiteral("uno"), 1, QVariant(), QStringLiteral(""));
    insertar(2, QStringLiteral("dos"), 2, QVariant(), QVariant(QMetaType::fromType<QString>()));
    insertar(3, QStringLiteral("tres = ''"), 3, QVariant(), QStringLiteral("L3"));
    insertar(4, QStringLiteral("O'Neil"), 4, QVariant(), QStringLiteral("L4"));

    // Sends the sentence through AjustarCondicionesVacias before running it, as the double quotes
    // and the comparisons with '' below need.
    const auto ejecutar = [this](const char *sentencia) {
        return literalesDbColumna(
            db->execute(AjustarCondicionesVacias(QString::fromUtf8(sentencia))));
    };
    // A plain comparison with '' would miss row 2, because NULL equals nothing.
    EXPECT_EQ(ejecutar("SELECT Codigo FROM PIEZA WHERE Lote = '' ORDER BY Codigo"),
              QStringList({"1", "2"}));
    EXPECT_EQ(ejecutar("SELECT Codigo FROM PIEZA WHERE PIEZA.Lote <> '' ORDER BY Codigo"),
              QStringList({"3", "4"}));
    // The outer double quotes become single ones and the quotes inside must be doubled, while the
    // = '' within the text stays as it is.
    EXPECT_EQ(ejecutar("SELECT Codigo FROM PIEZA WHERE Nombre = \"tres = ''\" ORDER BY Codigo"),
              QStringList({"3"}));
    EXPECT_EQ(ejecutar("SELECT Codigo FROM PIEZA WHERE Nombre = \"O'Neil\" ORDER BY Codigo"),
              QStringList({"4"}));

    // The list becomes 'uno','O''Neil','nada'; the last matches no row.
    EXPECT_EQ(codigos(QStringLiteral("Nombre IN (%1)")
                          .arg(EntrecomillarLista(QStringLiteral("uno, O'Neil,,nada,")))),
              QStringList({"1", "4"}));
    // The empty list gives IN (''), and no row has an empty Nombre.
    EXPECT_EQ(codigos(QStringLiteral("Nombre IN (%1)").arg(EntrecomillarLista(QString()))),
              QStringList());
}

// An integer key compared with the literal of a value of any form, as the table's windows and
// searches write it: the engine finds the row of the integer the value stands for, at both ends
// of the 64-bit range too, and the row of 0 for a value that stands for none.
TEST_P(LiteralesSqlDb, EnterosDeCualquierFormaEnUnaClave)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    db->execute(QStringLiteral("CREATE TABLE ENTERO (Id BIGINT NOT NULL, Corto INTEGER NULL, "
                               "CONSTRAINT ENTERO_Clave1 PRIMARY KEY (Id))"));
    // Inserted with bound parameters so that the stored keys do not depend on the literals under
    // test. Corto is left NULL at both ends because a 32-bit INTEGER cannot hold those values.
    for (const qint64 id : {kMin, qint64(-7), qint64(0), qint64(1), qint64(2), qint64(12), kMax}) {
        db->execute(QStringLiteral("INSERT INTO ENTERO (Id, Corto) VALUES (?, ?)"),
                    {QVariant(id), id == kMin || id == kMax ? QVariant() : QVariant(id)});
    }
    const struct
    {
        const char *nombre;
        QVariant valor;
        // The key of the row that must be found. Values that stand for no integer expect 0, which
        // is why a row 0 exists; 2.5 expects 2, and rounding it to 3 would find no row at all.
        qint64 id;
    } casos[] = {
        {"int", 12, 12},
        {"negativo", -7, -7},
        {"máximo", QVariant(kMax), kMax},
        {"mínimo", QVariant(kMin), kMin},
        {"texto máximo", QStringLiteral("9223372036854775807"), kMax},
        {"texto mínimo", QStringLiteral("-9223372036854775808"), kMin},
        {"texto con + y blancos", QStringLiteral(" +12 "), 12},
        {"booleano", true, 1},
        {"real mitad", 2.5, 2},
        {"unsigned enorme", QVariant(std::numeric_limits<qulonglong>::max()), 0},
        {"texto con letras", QStringLiteral("12abc"), 0},
        {"texto inyectado", QStringLiteral("1; DELETE FROM ENTERO"), 0},
        {"NaN", std::nan(""), 0},
        {"nulo", QVariant(), 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The same key is expected for both types, even at the ends of the 64-bit range: "int"
        // does not narrow the value.
        for (const char *tipo : {"bigint", "int"}) {
            const QString literal =
                LiteralSQLDeValor(c.valor, QString::fromUtf8(tipo), QStringLiteral("Id"));
            const plat::sql::Result r =
                db->execute(QStringLiteral("SELECT Id FROM ENTERO WHERE Id = %1").arg(literal));
            ASSERT_EQ(r.rowCount(), 1) << tipo << " " << literal.toStdString();
            EXPECT_EQ(r.value(0, 0).toLongLong(), c.id) << tipo;
        }
        // The typeless literal of an integer, unquoted as numbers are placed in statements.
        if (const std::optional<qint64> entero = EnteroSQL(c.valor)) {
            EXPECT_EQ(codigosEntero(
                          VariantATextoSQL(QVariant(*entero), QStringLiteral("Desentrecomillar"))),
                      QStringList{QString::number(c.id)});
        }
    }
    // The seven rows inserted are still there, so the text holding a DELETE was never run.
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM ENTERO")).value(0, 0).toInt(), 7);
}
