#include "common/literales_sql.h"

#include "common/valores_servicios.h"

#include "base/datetime.h"

#include <gtest/gtest.h>

namespace {

QString condicionesDias(int anyo, int mes, int dia)
{
    return QString::number(plat::DateTime::fromDate(QDate(anyo, mes, dia)).value(), 'f', 0);
}

} // namespace

TEST(CondicionesSql, CondicionRangoSQL)
{
    GuardaValoresServicios guarda;
    Servicios().FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
    const QString d5 = condicionesDias(2024, 3, 5);
    const QString d6 = condicionesDias(2024, 3, 6);
    const struct
    {
        const char *campo;
        QString desde, hasta;
        const char *tipo, *esperado;
    } casos[] = {
        {"Numero", "1", "5", "ftInteger", "(Numero >= 1 AND Numero <= 5)"},
        {"Numero", "3", "3", "ftInteger", "(Numero = 3)"},
        {"Numero", "", "", "ftInteger", "((Numero = 0) OR (Numero IS NULL))"},
        {"Numero", "0", "9", "ftSmallint", "((Numero >= 0 AND Numero <= 9) OR (Numero IS NULL))"},
        {"Numero", "abc", "9", "ftInteger", "((Numero >= 0 AND Numero <= 9) OR (Numero IS NULL))"},
        {"Numero", "007", "9", "ftInteger", "(Numero >= 7 AND Numero <= 9)"},
        {"Numero", "1", "9 OR 1=1", "ftInteger", "(Numero >= 1 AND Numero <= 0)"},
        {"Orden", "10", "20", "CAST_AS_INTEGER",
         "(CAST(Orden AS INTEGER) >= 10 AND  CAST(Orden AS INTEGER) <= 20)"},
        {"Orden", "10", "10", "CAST_AS_INTEGER", "(CAST(Orden AS INTEGER) = 10)"},
        {"Orden", "", "5", "CAST_AS_INTEGER",
         "((CAST(Orden AS INTEGER) >= 0 AND  CAST(Orden AS INTEGER) <= 5) OR (Orden IS NULL))"},
        {"Peso", "1,5", "2,75", "ftFloat", "(Peso >= 1.5 AND Peso <= 2.75)"},
        {"Peso", "1.000,5", "2000", "ftBCD", "(Peso >= 1000.5 AND Peso <= 2000)"},
        {"Peso", "0", "2", "ftFloat", "((Peso >= 0 AND Peso <= 2) OR (Peso IS NULL))"},
        {"Peso", "2,5", "2,5", "ftFloat", "(Peso = 2.5)"},
        {"Peso", "1;DROP", "2", "ftFloat", "((Peso >= 0 AND Peso <= 2) OR (Peso IS NULL))"},
        {"Codigo", "A", "M", "ftString", "(Codigo >= 'A' AND Codigo <= 'M')"},
        {"Codigo", "", "M", "ftString", "((Codigo >= '' AND Codigo <= 'M') OR (Codigo IS NULL))"},
        {"Codigo", "", "", "ftString", "((Codigo = '') OR (Codigo IS NULL))"},
        {"Codigo", "O'Neil", "O'Neil", "ftString", "(Codigo = 'O''Neil')"},
        {"Codigo", "a' OR 'x'='x", "z", "ftString",
         "(Codigo >= 'a'' OR ''x''=''x' AND Codigo <= 'z')"},
        {"Codigo", "", "M", "ftMemo", "(Codigo >= '' AND Codigo <= 'M')"}, // no NULL widening
        {"Fecha", d5, d6, "ftDate", "(Fecha >= '03/05/2024' AND Fecha <= '03/06/2024')"},
        {"Fecha", d5, d5, "ftDateTime", "(Fecha = '03/05/2024')"},
        {"Fecha", d5 + QStringLiteral(",75"), d6, "ftDateTime",
         "(Fecha >= '03/05/2024' AND Fecha <= '03/06/2024')"},
        {"Fecha", "", d6, "ftDate",
         "((Fecha >= '12/30/1899' AND Fecha <= '03/06/2024') OR (Fecha IS NULL))"},
        {"Fecha", "ayer", d6, "ftDate", "(Fecha >= '12/30/1899' AND Fecha <= '03/06/2024')"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(CondicionRangoSQL(QString::fromUtf8(c.campo), c.desde, c.hasta,
                                    QString::fromUtf8(c.tipo)),
                  QString::fromUtf8(c.esperado))
            << c.campo << " " << c.desde.toStdString() << ".." << c.hasta.toStdString() << " "
            << c.tipo;
    }
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    EXPECT_EQ(CondicionRangoSQL(QStringLiteral("Fecha"), d5, d5, QStringLiteral("ftDate")),
              QStringLiteral("(Fecha = '2024-03-05')"));
}

TEST(CondicionesSql, AjustarCondicionesVacias)
{
    const struct
    {
        const char *sentencia, *esperada;
    } casos[] = {
        {"SELECT \"a\" FROM T", "SELECT 'a' FROM T"}, // without WHERE only the quotes change
        {"SELECT * FROM T WHERE X = ''", "SELECT * FROM T WHERE (X = '' OR X IS NULL)"},
        {"SELECT * FROM T WHERE T.X <> ''",
         "SELECT * FROM T WHERE (T.X <> '' AND T.X IS NOT NULL)"},
        {"SELECT * FROM T WHERE (X = '' AND Y <> '')",
         "SELECT * FROM T WHERE ((X = '' OR X IS NULL) AND (Y <> '' AND Y IS NOT NULL))"},
        {"SELECT * FROM T WHERE X = \"\"", "SELECT * FROM T WHERE (X = '' OR X IS NULL)"},
        {"SELECT * FROM T WHERE A = '' AND B = '' AND C <> ''",
         "SELECT * FROM T WHERE (A = '' OR A IS NULL) AND (B = '' OR B IS NULL) AND "
         "(C <> '' AND C IS NOT NULL)"},
        {"select * from T where X = ''", "select * from T where (X = '' OR X IS NULL)"},
        {"SELECT * FROM T WHERE X = ''\r\nAND Y = ''",
         "SELECT * FROM T WHERE (X = '' OR X IS NULL)\r\nAND (Y = '' OR Y IS NULL)"},
        {"SELECT * FROM T WHERE\nX = ''", "SELECT * FROM T WHERE\n(X = '' OR X IS NULL)"},
        // Before WHERE nothing is widened, and the conditions after it still are.
        {"SELECT CASE WHEN X = '' THEN 1 END FROM T WHERE Y = ''",
         "SELECT CASE WHEN X = '' THEN 1 END FROM T WHERE (Y = '' OR Y IS NULL)"},
        {"UPDATE T SET A = '' WHERE B = ''", "UPDATE T SET A = '' WHERE (B = '' OR B IS NULL)"},
        // Text inside literals is never touched.
        {"SELECT * FROM T WHERE Nota = 'x = '' y'", "SELECT * FROM T WHERE Nota = 'x = '' y'"},
        {"SELECT * FROM T WHERE Nombre = 'a = '''", "SELECT * FROM T WHERE Nombre = 'a = '''"},
        {"SELECT * FROM T WHERE Nombre = \"O'Neil\"", "SELECT * FROM T WHERE Nombre = 'O''Neil'"},
        {"SELECT * FROM T WHERE Nombre = 'pulgada \" doble'",
         "SELECT * FROM T WHERE Nombre = 'pulgada \" doble'"},
        {"SELECT * FROM T WHERE Nombre = \"dice \"\"hola\"\"\"",
         "SELECT * FROM T WHERE Nombre = 'dice \"hola\"'"},
        {"SELECT 'WHERE X = ''' FROM T", "SELECT 'WHERE X = ''' FROM T"},
        {"SELECT * FROM T WHERE X = ''''", "SELECT * FROM T WHERE X = ''''"}, // one quote
        // No operand, no blanks around the operator, or a literal on the left: as written.
        {"SELECT * FROM T WHERE  = ''", "SELECT * FROM T WHERE  = ''"},
        {"SELECT * FROM T WHERE X='' ", "SELECT * FROM T WHERE X='' "},
        {"SELECT * FROM T WHERE 'a' = ''", "SELECT * FROM T WHERE 'a' = ''"},
        {"SELECT NOWHERE FROM T", "SELECT NOWHERE FROM T"},
        {"SELECT * FROM T WHERE X = 'abierto", "SELECT * FROM T WHERE X = 'abierto"},
        {"", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(AjustarCondicionesVacias(QString::fromUtf8(c.sentencia)),
                  QString::fromUtf8(c.esperada))
            << c.sentencia;
    }
}
