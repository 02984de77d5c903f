/*
 * Checks the functions that turn variants, texts, numbers and dates into SQL literals, together
 * with those that classify table names and work out a company's database. Most tests are a table
 * of inputs and expected texts walked by a loop of non-fatal checks, so one failing row does not
 * hide the rows after it. Date format, database aliases, path and engine are not passed as
 * arguments: the functions read them from Servicios(), so a test must assign them before the call.
 * The expected texts are exact, down to blanks, quotes and number of decimals.
 */
#include "common/literales_sql.h"

#include "common/valores_servicios.h"
#include "data/component_routines.h"

#include "base/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using plat::DateTime;

namespace {

// The 42 milliseconds are there to be lost: VariantATextoSQL is expected to end at the seconds, so
// 07:05:09.042 comes out as 07:05:09.
const DateTime kLiteralesMuestra = DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9, 42));

} // namespace

class LiteralesSql : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so this member is constructed before
    // the body assigns to Servicios() and destroyed after it ends.
    GuardaValoresServicios guarda;
};

TEST_F(LiteralesSql, VariantATextoSQL)
{
    // Month first, with a sample of 5 March, so a swap of day and month would show as 05/03
    // instead of 03/05. The format has no time in it, yet the expected literals carry one: the
    // function adds hh:mm:ss itself.
    Servicios().FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
    const QVariant nulo;
    // A null that still has a type. It must give NULL like the untyped one, whereas an empty but
    // non-null text gives the literal ''.
    const QVariant textoNulo(QMetaType::fromType<QString>());
    // Reals are written with six fixed decimals and never an exponent: 1e15 keeps its sixteen
    // digits and 2.0000005 rounds to 2.000001. NaN and infinity have no SQL form and become NULL.
    // DateTime(0) is 30 December 1899, not an empty date.
    const struct
    {
        const char *nombre;
        QVariant valor;
        // The two forms differ by more than the outer quotes. A value without a literal is NULL in
        // the first and empty in the second, while inner quotes stay doubled in both: O'Neil gives
        // 'O''Neil' and O''Neil.
        const char *conComillas, *sinComillas;
    } casos[] = {
        {"real", 12.5, "'12.500000'", "12.500000"},
        {"real negativo", -3.25, "'-3.250000'", "-3.250000"},
        {"cero", 0.0, "'0.000000'", "0.000000"},
        {"real grande", 1e15, "'1000000000000000.000000'", "1000000000000000.000000"},
        {"real redondeado", 2.0000005, "'2.000001'", "2.000001"},
        {"float", QVariant(0.5f), "'0.500000'", "0.500000"},
        {"no es número", std::nan(""), "NULL", ""},
        {"infinito", HUGE_VAL, "NULL", ""},
        {"entero", 42, "'42'", "42"},
        {"entero negativo", -7, "'-7'", "-7"},
        {"entero 64", QVariant(qlonglong(1234567890123)), "'1234567890123'", "1234567890123"},
        {"corto", QVariant::fromValue(short(12)), "'12'", "12"},
        {"texto", QStringLiteral("abc"), "'abc'", "abc"},
        {"texto con comilla", QStringLiteral("O'Neil"), "'O''Neil'", "O''Neil"},
        {"solo comillas", QStringLiteral("''"), "''''''", "''''"},
        {"texto vacío", QStringLiteral(""), "''", ""},
        {"nulo", nulo, "NULL", ""},
        {"texto nulo", textoNulo, "NULL", ""},
        {"booleano", true, "'True'", "True"},
        {"fecha cero", QVariant::fromValue(DateTime(0)), "'12/30/1899 00:00:00'",
         "12/30/1899 00:00:00"},
        {"fecha y hora", QVariant::fromValue(kLiteralesMuestra), "'03/05/2024 07:05:09'",
         "03/05/2024 07:05:09"},
        {"QDate", QDate(2024, 3, 5), "'03/05/2024 00:00:00'", "03/05/2024 00:00:00"},
        {"QDateTime", QDateTime(QDate(2024, 3, 5), QTime(18, 30)), "'03/05/2024 18:30:00'",
         "03/05/2024 18:30:00"},
        {"bytes", QByteArray("a'b"), "'a''b'", "a''b"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(VariantATextoSQL(c.valor), QString::fromUtf8(c.conComillas)) << c.nombre;
        // Whoever asks for the unquoted form has to put the quotes round it, which is why the
        // inner ones are expected already doubled here.
        EXPECT_EQ(VariantATextoSQL(c.valor, QStringLiteral("Desentrecomillar")),
                  QString::fromUtf8(c.sinComillas))
            << c.nombre;
    }
    // The option is found anywhere in the options, respecting case.
    EXPECT_EQ(VariantATextoSQL(5, QStringLiteral("Modo=x,Desentrecomillar")), QStringLiteral("5"));
    EXPECT_EQ(VariantATextoSQL(5, QStringLiteral("desentrecomillar")), QStringLiteral("'5'"));
}

TEST_F(LiteralesSql, LasFechasSiguenElFormatoSQL)
{
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    EXPECT_EQ(VariantATextoSQL(QVariant::fromValue(kLiteralesMuestra)),
              QStringLiteral("'2024-03-05 07:05:09'"));
    // Day zero has month 12 and day 30, so the position of the 30 tells which order the format
    // produced; the same value is repeated below with the day first.
    EXPECT_EQ(VariantATextoSQL(QVariant::fromValue(DateTime(0))),
              QStringLiteral("'1899-12-30 00:00:00'"));
    Servicios().FormatoFechaSQL = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(VariantATextoSQL(QVariant::fromValue(DateTime(0))),
              QStringLiteral("'30/12/1899 00:00:00'"));
    // Quoted text in the format is written as it stands.
    Servicios().FormatoFechaSQL = QStringLiteral("yyyy'-'mm");
    // The format leaves out the day, and so does the literal: 2024-03, followed by the time as
    // usual. The quotes round the hyphen belong to the format and do not reach the result.
    EXPECT_EQ(VariantATextoSQL(QVariant::fromValue(kLiteralesMuestra)),
              QStringLiteral("'2024-03 07:05:09'"));
}

TEST_F(LiteralesSql, VariantATextoYVariantAFloat)
{
    // These conversions are for people, not for SQL: the decimal mark is a comma and the hour has
    // no leading zero, 7:05:09. A list stands for its first element, so {"3,5", "x"} reads as
    // "3,5" and 3.5, and an empty list behaves like a null.
    const struct
    {
        const char *nombre;
        QVariant valor;
        const char *texto;
        // Text and number are converted independently, so one can be empty while the other is not:
        // a byte of 5 has no text but counts as 5, and infinity reads "INF" but counts as 0. Text
        // that is no number counts as 0 too.
        double numero;
    } casos[] = {
        {"texto", QStringLiteral("12,5"), "12,5", 12.5},
        {"texto no numérico", QStringLiteral("abc"), "abc", 0},
        {"real", 12.5, "12,5", 12.5},
        {"entero", 7, "7", 7},
        {"byte", QVariant::fromValue(uchar(5)), "", 5},
        {"nulo", QVariant(), "", 0},
        {"texto nulo", QVariant(QMetaType::fromType<QString>()), "", 0},
        {"lista", QVariantList{QStringLiteral("3,5"), QStringLiteral("x")}, "3,5", 3.5},
        {"lista vacía", QVariantList{}, "", 0},
        {"lista de textos", QStringList{QStringLiteral("9")}, "9", 9},
        {"fecha", QVariant::fromValue(kLiteralesMuestra.datePart()), "05/03/2024",
         kLiteralesMuestra.datePart().value()},
        {"fecha y hora",
         QVariant::fromValue(DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9))),
         "05/03/2024 7:05:09", DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9)).value()},
        {"booleano", true, "True", 1},
        {"bytes", QByteArray("2,25"), "2,25", 2.25},
        {"infinito", HUGE_VAL, "INF", 0},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(VariantATexto(c.valor), QString::fromUtf8(c.texto)) << c.nombre;
        // Compares within a few units in the last place, which suits the date rows, whose value
        // has the time of day as a fraction.
        EXPECT_DOUBLE_EQ(VariantAFloat(c.valor), c.numero) << c.nombre;
    }
}

TEST_F(LiteralesSql, EntrecomillarLista)
{
    // The comma splits wherever it stands, even between quotes. The last row shows why doubling
    // comes per item: '),('x splits into ') and ('x, which become ''')' and '(''x', so neither
    // item can close its own literal early.
    const struct
    {
        // The result is never empty: with no items left, as for "" or ",", it is the single
        // literal ''. That keeps a list placed between parentheses valid SQL.
        const char *lista, *esperado;
    } casos[] = {
        {"a,b,c", "'a','b','c'"},
        {"a, b ,c,", "'a','b','c'"},
        {"", "''"},
        {",", "''"},
        {"a,,b", "'a','b'"}, // an empty item in the middle is dropped
        {",a", "'a'"},
        {"O'Neil,x", "'O''Neil','x'"}, // quotes inside items are doubled
        {"a,  b", "'a',' b'"},         // ", " becomes "," once
        {"uno", "'uno'"},
        {"'),('x", "''')','(''x'"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(EntrecomillarLista(QString::fromUtf8(c.lista)), QString::fromUtf8(c.esperado))
            << c.lista;
}

TEST_F(LiteralesSql, GetTablaSentenciaSQL)
{
    const struct
    {
        // The table is the first name after FROM, returned in capitals, so dbo.marcaje gives
        // DBO.MARCAJE. Line breaks, repeated blanks and parentheses all end or precede a name.
        // Tables after a JOIN are not reported, and a statement without FROM gives an empty text.
        const char *sentencia, *tabla;
    } casos[] = {
        {"SELECT * FROM MARCAJE WHERE Numero = 1", "MARCAJE"},
        {"SELECT * FROM dbo.marcaje", "DBO.MARCAJE"},
        {"SELECT COUNT(*) FROM(OPERARIO)", "OPERARIO"},
        {"SELECT Codigo\r\nFROM ORDENF\r\nWHERE 1 = 1", "ORDENF"},
        {"SELECT *  FROM  UDADINT  ORDER BY 1", "UDADINT"},
        {"SELECT A FROM T1 JOIN T2 ON 1 = 1", "T1"},
        {"select * from MARCAJE", ""}, // FROM is recognised in capitals only
        {"SELECT 1", ""},
        {"", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(GetTablaSentenciaSQL(QString::fromUtf8(c.sentencia)), QString::fromUtf8(c.tabla))
            << c.sentencia;
    }
}

TEST_F(LiteralesSql, EsTablaBDGeneral)
{
    // Needed by the rows that start with an alias. The other positive rows are recognised by the
    // table name itself, with or without dbo. in front.
    Servicios().AliasBaseDatosGeneral = QStringLiteral("GENERAL");
    const struct
    {
        // Both tests match whole parts, not beginnings: USUARIOS is not USUARIO, and
        // GENERALES.dbo.MARCAJE does not belong to GENERAL because the alias must end at the dot.
        const char *tabla;
        bool general;
    } casos[] = {
        {"USUARIO", true},
        {"usuario", true}, // names compare without regard to case
        {"dbo.USUARIO", true},
        {"dbo.Empresa", true},
        {"MSESSION", true},
        {"VPART", true},
        {"GENERAL.dbo.MARCAJE", true}, // addressed through the general database's alias
        {"general.dbo.MARCAJE", true},
        {"GENERALES.dbo.MARCAJE", false}, // another database whose name begins the same way
        {"GENERALX", false},
        {"MARCAJE", false},
        {"dbo.MARCAJE", false},
        {"USUARIOS", false},
        {"", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(EsTablaBDGeneral(QString::fromUtf8(c.tabla)), c.general) << c.tabla;

    // Without a general database alias no name is taken for one of its tables by its prefix.
    Servicios().AliasBaseDatosGeneral.clear();
    // Each text begins with the empty text, so a plain prefix comparison with the cleared alias
    // would wrongly accept MARCAJE.
    EXPECT_FALSE(EsTablaBDGeneral(QStringLiteral("MARCAJE")));
    // Recognition by table name does not depend on the alias being set.
    EXPECT_TRUE(EsTablaBDGeneral(QStringLiteral("TXIDIOMA")));
}

TEST_F(LiteralesSql, EsTablaTemporal)
{
    const struct
    {
        // Two conditions have to hold: the name begins with TEMP, in either case and after an
        // optional dbo., and the text is longer than eight characters. TEMP1234 has eight and
        // fails, TEMP12345 has nine and passes; TMPORDENES is long enough but begins differently.
        const char *tabla;
        bool temporal;
    } casos[] = {
        {"TEMP1234", false}, // exactly eight characters
        {"TEMP12345", true}, {"temp_orden", true},  {"dbo.TEMPORDENES", true},
        {"dbo.TEMP", false}, {"TMPORDENES", false}, {"", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(EsTablaTemporal(QString::fromUtf8(c.tabla)), c.temporal) << c.tabla;
}

TEST_F(LiteralesSql, GetBaseDatosEmpresa)
{
    // Alias and path are both set for all the rows, so each result also shows which of the two the
    // engine selects.
    Servicios().AliasBaseDatosModelo = QStringLiteral("BD");
    Servicios().PathBaseDatosGeneral = QStringLiteral("/datos/general");
    const struct
    {
        const char *driver;
        // Company 0 adds nothing: the result is the bare alias or path, without a 0 or a trailing
        // slash.
        int empresa;
        // SQL Server and Interbase join alias and number, BD and 7 giving BD7. Paradox and an
        // empty engine name use a subfolder of the general path, /datos/general/3. An engine that
        // is not recognised gives an empty text rather than a guess.
        const char *esperado;
    } casos[] = {
        {"Microsoft SQL Server", 7, "BD7"},
        {"Microsoft SQL Server", 0, "BD"},
        {"Microsoft SQL Server", 123, "BD123"},
        {"Interbase", 2, "BD2"},
        {"Paradox", 3, "/datos/general/3"},
        {"Paradox", 0, "/datos/general"},
        {"", 4, "/datos/general/4"},
        {"Otro motor", 4, ""},
    };
    for (const auto &c : casos) {
        // Assigned inside the loop because the function takes only the company and looks up the
        // engine at each call.
        Servicios().MotorBaseDatos = QString::fromUtf8(c.driver);
        EXPECT_EQ(GetBaseDatosEmpresa(c.empresa), QString::fromUtf8(c.esperado))
            << c.driver << " " << c.empresa;
    }
}

TEST_F(LiteralesSql, NumerosYTextosLiterales)
{
    EXPECT_EQ(TextoLiteralSQL(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    // No padding here, unlike the six decimals of VariantATextoSQL: the number keeps just the
    // digits it needs, with a point as decimal mark.
    EXPECT_EQ(NumeroLiteralSQL(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(NumeroLiteralSQL(-2), QStringLiteral("-2"));
    // Guards against a default conversion with six significant digits, which would write
    // 1.23457e+06 and lose the cents.
    EXPECT_EQ(NumeroLiteralSQL(1234567.25), QStringLiteral("1234567.25"));
    EXPECT_EQ(NumeroLiteralSQL(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(NumeroLiteralSQL(std::nan("")), QStringLiteral("NULL"));
}

// Every writer of literals reads integers by one rule: a value gives the same integer in a
// typeless literal, in a literal of an integer column and in a key condition, or none in each.
TEST_F(LiteralesSql, EnterosDeCualquierForma)
{
    using Entero = std::optional<qint64>;
    // The limits matter for reals because 2^63 - 1 has no exact double: the nearest one is 2^63,
    // already out of range. So -2^63 is accepted as kMin and 2^63 is refused.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const Entero ninguno;
    const struct
    {
        const char *nombre;
        QVariant valor;
        // Reals round to the nearest integer and halves go to the even one: 2.5 gives 2, 3.5 gives
        // 4, 12.7 gives 13. Texts are stricter: a sign, outer blanks and $ for hexadecimal are
        // accepted ($1F is 16 + 15 = 31), but "1e5" and "12,5" give none although the reals 1e5
        // and 12.7 do.
        Entero entero;
    } casos[] = {
        {"int", 42, 42},
        {"int negativo", -7, -7},
        {"int mínimo", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {"short", QVariant::fromValue(short(-12)), -12},
        {"long", QVariant::fromValue(long(5000000000)), 5000000000},
        {"qlonglong máximo", QVariant(kMax), kMax},
        {"qlonglong mínimo", QVariant(kMin), kMin},
        {"unsigned", QVariant(4000000000u), 4000000000},
        {"unsigned corto", QVariant::fromValue(ushort(65535)), 65535},
        {"unsigned 64 en el límite", QVariant(qulonglong(kMax)), kMax},
        // Beyond the signed range it is no integer, never one that wrapped round to -1.
        {"unsigned 64 enorme", QVariant(std::numeric_limits<qulonglong>::max()), ninguno},
        {"booleano verdadero", true, 1},
        {"booleano falso", false, 0},
        {"real entero", 12.0, 12},
        {"real 1e5", 1e5, 100000},
        {"real con fracción", 12.7, 13},
        {"real mitad, al par de abajo", 2.5, 2},
        {"real mitad, al par de arriba", 3.5, 4},
        {"real negativo mitad", -2.5, -2},
        {"float", QVariant(7.0f), 7},
        {"real -2^63", -9223372036854775808.0, kMin},
        {"real 2^63", 9223372036854775808.0, ninguno},
        {"real enorme", 1e300, ninguno},
        {"NaN", std::nan(""), ninguno},
        {"infinito", HUGE_VAL, ninguno},
        {"menos infinito", -HUGE_VAL, ninguno},
        {"texto", QStringLiteral("12"), 12},
        {"texto con +", QStringLiteral("+12"), 12},
        {"texto negativo entre blancos", QStringLiteral(" -7 "), -7},
        {"texto hexadecimal", QStringLiteral("$1F"), 31},
        {"texto máximo", QStringLiteral("9223372036854775807"), kMax},
        {"texto mínimo", QStringLiteral("-9223372036854775808"), kMin},
        {"texto enorme", QStringLiteral("9223372036854775808"), ninguno},
        {"texto con letras", QStringLiteral("12abc"), ninguno},
        {"texto con exponente", QStringLiteral("1e5"), ninguno},
        {"texto con decimales", QStringLiteral("12,5"), ninguno},
        {"texto con punto de miles", QStringLiteral("1.000"), ninguno},
        {"texto de dos números", QStringLiteral("1 2"), ninguno},
        {"texto vacío", QStringLiteral(""), ninguno},
        {"texto de blancos", QStringLiteral("  "), ninguno},
        {"texto inyectado", QStringLiteral("1; DELETE FROM T"), ninguno},
        {"bytes", QByteArray("34"), 34},
        {"lista", QVariantList{7, QStringLiteral("x")}, 7},
        {"nulo", QVariant(), ninguno},
        {"entero nulo", QVariant(QMetaType::fromType<int>()), ninguno},
    };
    // Tells which rows take part in the typeless check. Booleans and reals stay out because their
    // typeless literal is not their integer: true gives 'True' and 12.0 gives '12.000000'. Long
    // and LongLong are separate type ids even where both have 64 bits, so both are listed.
    const auto tipoEntero = [](const QVariant &v) {
        for (const QMetaType::Type t :
             {QMetaType::Int, QMetaType::UInt, QMetaType::LongLong, QMetaType::ULongLong,
              QMetaType::Short, QMetaType::UShort, QMetaType::Long, QMetaType::ULong}) {
            if (v.userType() == t)
                return true;
        }
        return false;
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Compares optionals, so an absent integer matches only another absent one and is not
        // confused with 0.
        EXPECT_EQ(EnteroSQL(c.valor), c.entero);
        const QString digitos = QString::number(c.entero.value_or(0));
        // A column of an integer type: the integer quoted, '0' for none.
        for (const char *tipo : {"int", "smallint", "tinyint", "bigint"}) {
            // The digits are not cut to the range of the column type: 65535 is expected as '65535'
            // even for tinyint.
            EXPECT_EQ(LiteralSQLDeValor(c.valor, QString::fromUtf8(tipo), QStringLiteral("Id")),
                      u'\'' + digitos + u'\'')
                << tipo;
        }
        // Texts as people type them into a field: the same integer.
        if (c.valor.userType() == QMetaType::QString) {
            // The text overload must agree with the one for variants, including its fallback:
            // "12abc" gives '0' in both.
            EXPECT_EQ(
                LiteralSQLPorTipo(c.valor.toString(), QStringLiteral("int"), QStringLiteral("Id")),
                u'\'' + digitos + u'\'');
        }
        // A typeless literal of an integer: its digits, or NULL when it is none.
        if (tipoEntero(c.valor) && !c.valor.isNull()) {
            // Of the rows that get here, only the largest unsigned 64-bit value has no integer. It
            // gives NULL in this literal but '0' in an integer column.
            EXPECT_EQ(VariantATextoSQL(c.valor),
                      c.entero ? u'\'' + digitos + u'\'' : QStringLiteral("NULL"));
        }
    }
}

TEST_F(LiteralesSql, NumerosConTodasSusCifrasYFechas)
{
    EXPECT_EQ(NumeroSeisDecimalesSQL(1.5), QStringLiteral("1.500000"));
    EXPECT_EQ(NumeroExactoSQL(1.5), QStringLiteral("1.500000"));
    // Six decimals are a minimum here, not a limit: 1.5 is padded to 1.500000, while 0.1 + 0.2
    // keeps the seventeen significant digits that tell it apart from 0.3.
    EXPECT_EQ(NumeroExactoSQL(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(NumeroExactoSQL(1e20), QStringLiteral("100000000000000000000.000000"));
    // Differs from NumeroLiteralSQL, which writes NULL for the same NaN.
    EXPECT_EQ(NumeroExactoSQL(std::nan("")), QStringLiteral("0"));
    const DateTime conMilesimas = DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9, 42));
    // The last argument asks for milliseconds, padded to three digits: 42 becomes .042, since .42
    // would mean 420.
    EXPECT_EQ(TextoFechaHoraSQL(conMilesimas, kFormatoFechaSQLISO, true),
              QStringLiteral("2024-03-05 07:05:09.042"));
    EXPECT_EQ(TextoFechaHoraSQL(conMilesimas, QStringLiteral("dd/mm/yyyy"), false),
              QStringLiteral("05/03/2024 07:05:09"));
    // Milliseconds were asked for, but they are zero, so no .000 is added.
    EXPECT_EQ(TextoFechaHoraSQL(conMilesimas.datePart(), kFormatoFechaSQLISO, true),
              QStringLiteral("2024-03-05 00:00:00"));
}

// Codes typed or scanned by people: digits only, within the value and the number of digits.
TEST_F(LiteralesSql, CodigoEnteroSQL)
{
    // The arguments are the text, the largest value accepted, itself included, and the largest
    // number of digits.
    EXPECT_EQ(CodigoEnteroSQL(QStringLiteral("7"), 32767, 5), 7);
    EXPECT_EQ(CodigoEnteroSQL(QStringLiteral("00007"), 32767, 5), 7);
    EXPECT_EQ(CodigoEnteroSQL(QStringLiteral("32767"), 32767, 5), 32767);
    // "000007" has the value 7 but six digits, one too many. The sign and the blank that EnteroSQL
    // tolerates are refused here. The last text is an Arabic-Indic three, which a check by Unicode
    // digit class would let through.
    for (const QString &malo :
         {QString(), QStringLiteral("32768"), QStringLiteral("000007"), QStringLiteral("+7"),
          QStringLiteral(" 7"), QStringLiteral("7a"), QString(30, u'7'), QStringLiteral("٣")})
        EXPECT_FALSE(CodigoEnteroSQL(malo, 32767, 5).has_value()) << malo.toStdString();
    // Without a limit of digits only the value counts.
    EXPECT_EQ(CodigoEnteroSQL(QStringLiteral("0000000000001"), 2147483647LL), 1);
    // Thirty nines overflow 64 bits, so with no limit of digits the conversion itself has to
    // notice and refuse them instead of wrapping round.
    EXPECT_FALSE(CodigoEnteroSQL(QString(30, u'9'), 2147483647LL).has_value());
}
