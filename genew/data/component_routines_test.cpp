/*
 * Checks the literal writer for texts and the one for typed values, the list and name helpers, and
 * the connection string built for a catalog. The literal tests run tables of value, SQL type,
 * field name and expected text, so a new rule is usually one more row. Date literals depend on the
 * global FormatoFechaSQLActual; each test that writes them sets it through a guard object that
 * puts the earlier pattern back. The cases need neither an open connection nor a grid.
 */
#include "data/component_routines.h"
#include "data/connection_binding.h"

#include "common/valores_servicios.h"

#include "base/datetime.h"

#include <gtest/gtest.h>

namespace {

// The components' date format for the life of the guard.
class RutinasFormatoFecha
{
public:
    // The earlier pattern is copied in the initialiser list, before the body overwrites the
    // global.
    explicit RutinasFormatoFecha(const QString &formato)
        : m_antes(FormatoFechaSQLActual)
    {
        FormatoFechaSQLActual = formato;
    }
    // Being a destructor, this also runs when a test returns early or throws, so the pattern does
    // not leak into the next test.
    ~RutinasFormatoFecha() { FormatoFechaSQLActual = m_antes; }

private:
    QString m_antes;
};

// Milliseconds default to 0, which keeps the ".zzz" part out of the expected literal.
plat::DateTime rutinasFecha(int anyo, int mes, int dia, int h, int m, int s, int ms = 0)
{
    return plat::DateTime::fromDateTime(QDate(anyo, mes, dia), QTime(h, m, s, ms));
}

} // namespace

TEST(RutinasComponentes, LiteralPorTipoDeUnTexto)
{
    struct Caso
    {
        const char *valor;
        const char *tipo;
        const char *campo;
        const char *literal;
    };
    // The text "05/03/2024 7:05:09" comes back under HoraInicio, Fecha and HORAINICIO, so the
    // field name alone explains the different results.
    const Caso casos[] = {
        {"1,5", "decimal", "Cantidad", "1.500000"},
        {"-2,25", "decimal", "Cantidad", "-2.250000"},
        {"0", "decimal", "Cantidad", "0"},
        {"", "decimal", "Cantidad", "0"},
        {"palabra", "decimal", "Cantidad", "0"},
        {"12", "int", "Codigo", "'12'"},
        {"7", "smallint", "Turno", "'7'"},
        {"palabra", "int", "Codigo", "'0'"},
        {"", "int", "Codigo", "'0'"},
        {"O'Neil", "varchar", "Nombre", "'O''Neil'"},
        {"a''b", "text", "Notas", "'a''''b'"},
        {"", "varchar", "Nombre", "''"},
        // The type names are compared as written: Decimal is no decimal.
        {"1,5", "Decimal", "Cantidad", "'1,5'"},
        // Any other type is quoted, inner quotes doubled.
        {"O'Neil", "nvarchar", "Nombre", "'O''Neil'"},
        {"x'); DROP TABLE T; --", "", "Nombre", "'x''); DROP TABLE T; --'"},
        // A date-time keeps its time; a "Hora" field is a time of day on 30 December 1899.
        {"08:30:00", "datetime", "HoraInicio", "'12/30/1899 08:30:00'"},
        {"05/03/2024 7:05:09", "datetime", "HoraInicio", "'12/30/1899 07:05:09'"},
        {"05/03/2024 7:05:09", "datetime", "Fecha", "'03/05/2024 07:05:09'"},
        {"05/03/2024", "datetime", "Fecha", "'03/05/2024 00:00:00'"},
        {"no es fecha", "datetime", "Fecha", "'12/30/1899 00:00:00'"},
        // "Hora" is found with its case.
        {"05/03/2024 7:05:09", "datetime", "HORAINICIO", "'03/05/2024 07:05:09'"},
    };
    // Input is read day first and this pattern writes month first, so 5 March goes in as
    // 05/03/2024 and comes out as 03/05/2024. A text merely copied through would fail.
    RutinasFormatoFecha formato(QStringLiteral("mm/dd/yyyy"));
    for (const Caso &c : casos) {
        // EXPECT_EQ lets the remaining rows run after a failure, and the streamed value, type and
        // field tell which row it was.
        EXPECT_EQ(LiteralSQLPorTipo(QString::fromUtf8(c.valor), QString::fromUtf8(c.tipo),
                                    QString::fromUtf8(c.campo)),
                  QString::fromUtf8(c.literal))
            << c.valor << " " << c.tipo << " " << c.campo;
    }
}

TEST(RutinasComponentes, LiteralDeFechaSinFormatoActualUsaElDeLaAplicacion)
{
    GuardaValoresServicios guarda;
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    // The braces matter: with parentheses around QString() this line would declare a function, and
    // no guard would exist.
    RutinasFormatoFecha formato{QString()};
    // With the current pattern empty, the application's year-first one must show in the result.
    EXPECT_EQ(LiteralSQLPorTipo(QStringLiteral("05/03/2024 7:05:09"), QStringLiteral("datetime"),
                                QStringLiteral("Fecha")),
              QStringLiteral("'2024-03-05 07:05:09'"));
    // Assigned directly while the guard is alive, so its destructor still restores the pattern
    // from before the test. From here the current pattern must win over the application's, which
    // stays set.
    FormatoFechaSQLActual = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(LiteralSQLPorTipo(QStringLiteral("05/03/2024"), QStringLiteral("datetime"),
                                QStringLiteral("Fecha")),
              QStringLiteral("'05/03/2024 00:00:00'"));
}

TEST(RutinasComponentes, LiteralDeUnValorTipadoNoPierdeNada)
{
    struct Caso
    {
        QVariant valor;
        const char *tipo;
        const char *campo;
        const char *literal;
    };
    // Only "decimal" is written without quotes: 1.5 gives 1.500000 there, while 2.5 in a "float"
    // column gives '2.500000'. The bigint row lies above 2147483647, so a cut to 32 bits would
    // show.
    const Caso casos[] = {
        {QVariant::fromValue(rutinasFecha(2024, 3, 5, 7, 5, 9, 250)), "datetime", "Fecha",
         "'2024-03-05 07:05:09.250'"},
        {QVariant::fromValue(rutinasFecha(2024, 3, 5, 0, 0, 0)), "datetime", "Fecha",
         "'2024-03-05 00:00:00'"},
        // The value as held, even in a "Hora" field: a window must start exactly there.
        {QVariant::fromValue(rutinasFecha(2024, 3, 5, 8, 30, 0)), "datetime", "HoraInicio",
         "'2024-03-05 08:30:00'"},
        {QVariant(1.5), "decimal", "Cantidad", "1.500000"},
        {QVariant(1.23456789), "decimal", "Cantidad", "1.23456789"},
        {QVariant(-0.1234567), "decimal", "Cantidad", "-0.1234567"},
        {QVariant(0.0), "decimal", "Cantidad", "0"},
        {QVariant(12), "int", "Codigo", "'12'"},
        {QVariant(qlonglong(5000000000)), "bigint", "Codigo", "'5000000000'"},
        {QVariant(QStringLiteral("O'Neil")), "varchar", "Nombre", "'O''Neil'"},
        {QVariant(2.5), "float", "Precio", "'2.500000'"},
        {QVariant(true), "bit", "Activo", "'1'"},
        // Null counts as the empty text of its type.
        {QVariant(), "int", "Codigo", "'0'"},
        {QVariant(), "decimal", "Cantidad", "0"},
        {QVariant(), "varchar", "Nombre", "''"},
        // A key field the catalog does not type: the value says.
        {QVariant::fromValue(rutinasFecha(2024, 3, 5, 7, 5, 9)), "", "Fecha",
         "'2024-03-05 07:05:09'"},
        {QVariant(QStringLiteral("x")), "", "Codigo", "'x'"},
    };
    RutinasFormatoFecha formato(QStringLiteral("yyyy-mm-dd"));
    for (const Caso &c : casos) {
        // Unlike the table of texts, the value goes in as a QVariant, so its own type takes part
        // in choosing the literal.
        EXPECT_EQ(LiteralSQLDeValor(c.valor, QString::fromUtf8(c.tipo), QString::fromUtf8(c.campo)),
                  QString::fromUtf8(c.literal))
            << c.tipo << " " << c.campo << " " << c.valor.toString().toStdString();
    }
}

TEST(RutinasComponentes, ElementosDeUnaListaDeValores)
{
    // The arguments become TVarRec through its implicit constructors, so these lines also check
    // which overload each C++ type selects.
    EXPECT_EQ(VarRecAVariant(12), QVariant(12));
    // 5000000000 does not fit in 32 bits, so it must keep the qint64 type all the way.
    EXPECT_EQ(VarRecAVariant(qint64(5000000000)), QVariant(qint64(5000000000)));
    EXPECT_EQ(VarRecAVariant(true), QVariant(true));
    // Both character types end as a text of one character, not as a character code.
    EXPECT_EQ(VarRecAVariant(QChar(u'x')), QVariant(QStringLiteral("x")));
    EXPECT_EQ(VarRecAVariant('y'), QVariant(QStringLiteral("y")));
    // A number stays a number; a date-time becomes its text, without the time at midnight.
    EXPECT_EQ(VarRecAVariant(1.5), QVariant(1.5));
    EXPECT_EQ(VarRecAVariant(rutinasFecha(2024, 3, 5, 0, 0, 0)),
              QVariant(QStringLiteral("05/03/2024")));
    EXPECT_EQ(VarRecAVariant(rutinasFecha(2024, 3, 5, 7, 5, 9)),
              QVariant(QStringLiteral("05/03/2024 7:05:09")));
    EXPECT_EQ(VarRecAVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")));
    // Without the const char * constructor, a string literal would convert to bool and arrive as a
    // Boolean.
    EXPECT_EQ(VarRecAVariant("abc"), QVariant(QStringLiteral("abc")));
    // The cast gives the null pointer the type const char *; the result has to be Null, not an
    // empty text.
    EXPECT_TRUE(VarRecAVariant(static_cast<const char *>(nullptr)).isNull());
    EXPECT_EQ(VarRecAVariant(QVariant(7)), QVariant(7));
}

TEST(RutinasComponentes, NombresYListas)
{
    EXPECT_EQ(QuitarPropietarioTabla(QStringLiteral("dbo.MARCAJE")), QStringLiteral("MARCAJE"));
    EXPECT_EQ(QuitarPropietarioTabla(QStringLiteral("MARCAJE")), QStringLiteral("MARCAJE"));
    // With two dots the name also carries its catalog, so nothing is removed.
    EXPECT_EQ(QuitarPropietarioTabla(QStringLiteral("GENERAL.dbo.USUARIO")),
              QStringLiteral("GENERAL.dbo.USUARIO"));

    // "b=x=y" is cut at its first "=", and "c", having none, leaves an empty name after the last
    // comma.
    EXPECT_EQ(ListaNombresSeparadosPorComas(
                  {QStringLiteral("a=1"), QStringLiteral("b=x=y"), QStringLiteral("c")}),
              QStringLiteral("a,b,"));
    const QStringList lista{QStringLiteral("a|b|c"), QStringLiteral("x;y")};
    // Elements count from 0, so 1 is "b"; the empty separator stands for "|".
    EXPECT_EQ(TokenDeLineaLista(lista, 0, 1, QString()), QStringLiteral("b"));
    EXPECT_EQ(TokenDeLineaLista(lista, 1, 1, QStringLiteral(";")), QStringLiteral("y"));
    // An element past the end and, below, a line past the end both give empty text. QString()
    // compares equal to any empty string, so only emptiness is checked.
    EXPECT_EQ(TokenDeLineaLista(lista, 0, 5, QString()), QString());
    EXPECT_EQ(TokenDeLineaLista(lista, 2, 0, QString()), QString());
}

TEST(RutinasComponentes, CadenaDeConexionDeUnCatalogo)
{
    // The catalog sits in the middle of the string, so the expected texts also show that the other
    // properties keep their order and values.
    const QString base = QStringLiteral(
        "Provider=SQLOLEDB;Persist Security Info=False;User ID=sa;Password=;Connect Timeout=15;"
        "Initial Catalog=EMP1;Data Source=SRV;Application Name=A");
    // The leading "?" is not part of the catalog's name: "?GENERAL" puts GENERAL in place of EMP1.
    EXPECT_EQ(CadenaConexionCatalogo(base, QStringLiteral("?GENERAL")),
              QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;User ID=sa;Password=;"
                             "Connect Timeout=15;Initial Catalog=GENERAL;Data Source=SRV;"
                             "Application Name=A"));
    // With nothing after the "?", the property stays with an empty value instead of keeping EMP1.
    EXPECT_EQ(CadenaConexionCatalogo(base, QStringLiteral("?")),
              QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;User ID=sa;Password=;"
                             "Connect Timeout=15;Initial Catalog=;Data Source=SRV;"
                             "Application Name=A"));
    // An empty base still yields a string that names the catalog, ending in a bare "Data Source"
    // without "=".
    EXPECT_EQ(CadenaConexionCatalogo(QString(), QStringLiteral("OTRA")),
              QStringLiteral("Initial Catalog=OTRA;Data Source"));
    // A name cannot add properties of its own.
    EXPECT_EQ(CadenaConexionCatalogo(QString(), QStringLiteral("X;Provider=PostgreSQL")),
              QStringLiteral("Initial Catalog=\"X;Provider=PostgreSQL\";Data Source"));
}
