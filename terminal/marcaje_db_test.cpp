// A mark written through the bound values of its columns and read back by column name, on each
// engine: every column lands in its own member, with NULL as an empty value.
#include "marcaje.h"

#include "base/datetime.h"
#include "sql/result.h"
#include "testing/sql_fixture.h"

#include <QStringList>

namespace marcaje_db_test {

// Stores marks through marcajes::valores, reads them back through marcajesDe and marcajeDe, and
// compares them as single texts joined with "|". This list fixes the order of the INSERT's
// columns, of its bound values and of the fields in those texts, so the expected strings depend on
// it. The fixture creates the table before a test runs, and each test writes its own rows. The
// first test also reads a row without going through Marcaje, because two members swapped both in
// writing and in reading would cancel out in a round trip.
const QStringList kTodasLasColumnas = {QStringLiteral("Numero"),
                                       QStringLiteral("CodigoOperario"),
                                       QStringLiteral("Fecha"),
                                       QStringLiteral("Hora"),
                                       QStringLiteral("TipoMarcaje"),
                                       QStringLiteral("CodigoIncidencia"),
                                       QStringLiteral("NumeroOrden"),
                                       QStringLiteral("NumeroSecuencia"),
                                       QStringLiteral("UnidadInterna"),
                                       QStringLiteral("CodigoProceso"),
                                       QStringLiteral("Observaciones"),
                                       QStringLiteral("NumeroBono"),
                                       QStringLiteral("PiezasBuenas"),
                                       QStringLiteral("PiezasDefectuosas"),
                                       QStringLiteral("PiezasRecuperables"),
                                       QStringLiteral("FactorComparticion"),
                                       QStringLiteral("Procedencia"),
                                       QStringLiteral("NumeroHorario"),
                                       QStringLiteral("NumeroLectura"),
                                       QStringLiteral("TraspasadoProduccion"),
                                       QStringLiteral("GradoAvance")};

// A value as the expectations write it: "-" for NULL, a date-time as its day count.
QString texto(const QVariant &v)
{
    // An empty optional arrives here as an invalid QVariant, so this check comes before the type
    // is looked at.
    if (v.isNull())
        return QStringLiteral("-");
    // Six decimals still tell seconds apart, as one second is about 0.0000116 of a day, and they
    // hide smaller rounding differences between engines.
    if (v.metaType() == QMetaType::fromType<plat::DateTime>())
        return QString::number(v.value<plat::DateTime>().value(), 'f', 6);
    return v.toString().trimmed();
}

QString texto(const marcajes::Marcaje &m)
{
    QStringList valores;
    // The inner call picks the QVariant overload above, so a mark and a raw result row are written
    // in the same form and can be compared.
    for (const QVariant &v : marcajes::valores(m, kTodasLasColumnas))
        valores.append(texto(v));
    return valores.join(u'|');
}

// A mark with every column written, each value different from the others.
marcajes::Marcaje completa()
{
    marcajes::Marcaje m;
    m.Numero = 1;
    m.CodigoOperario = 7;
    // Fecha holds whole days and Hora only a fraction of a day, so a swap of the two shows in the
    // text.
    m.Fecha = plat::DateTime::encodeDate(2026, 3, 16);
    m.Hora = plat::DateTime::encodeTime(8, 5, 30);
    m.TipoMarcaje = marcajes::kFinalTrabajo;
    m.CodigoIncidencia = 3;
    m.NumeroOrden = 5001;
    m.NumeroSecuencia = 20;
    m.UnidadInterna = QStringLiteral("U20");
    m.CodigoProceso = QStringLiteral("CORTE");
    m.Observaciones = QStringLiteral("Def:1/4");
    m.NumeroBono = 11;
    // This and the next three numbers are exact in binary, so they can be compared and printed
    // without rounding.
    m.PiezasBuenas = 12.5;
    m.PiezasDefectuosas = 1.25;
    m.PiezasRecuperables = 0.5;
    m.FactorComparticion = 0.75;
    m.Procedencia = QStringLiteral("T2");
    m.NumeroHorario = 4;
    m.NumeroLectura = 99;
    m.TraspasadoProduccion = QStringLiteral("SI");
    m.GradoAvance = QStringLiteral("3");
    return m;
}

} // namespace marcaje_db_test

class MarcajeDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before db is used.
        if (IsSkipped())
            return;
        // Only Numero is NOT NULL, which lets a nearly empty mark be stored. The names must cover
        // kTodasLasColumnas, since escribir inserts into all of them.
        db->execute(QStringLiteral(
            "CREATE TABLE MARCAJE (Numero int NOT NULL PRIMARY KEY, CodigoOperario smallint, "
            "Fecha datetime, Hora datetime, TipoMarcaje varchar(20), CodigoIncidencia smallint, "
            "NumeroOrden int, NumeroSecuencia smallint, UnidadInterna varchar(20), "
            "CodigoProceso varchar(8), Observaciones varchar(40), NumeroBono int, "
            "PiezasBuenas float, PiezasDefectuosas float, PiezasRecuperables float, "
            "FactorComparticion float, Procedencia varchar(10), NumeroHorario smallint, "
            "NumeroLectura int, TraspasadoProduccion varchar(2), GradoAvance varchar(1))"));
    }

    void escribir(const marcajes::Marcaje &m)
    {
        // One "?" per column name, 21 in all. Names and values come from the same list, so
        // placeholder i receives the value of column i.
        const QStringList marcas(marcaje_db_test::kTodasLasColumnas.size(), QStringLiteral("?"));
        db->execute(QStringLiteral("INSERT INTO MARCAJE (") +
                        marcaje_db_test::kTodasLasColumnas.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')',
                    marcajes::valores(m, marcaje_db_test::kTodasLasColumnas));
    }
};
INSTANTIATE_FOR_ENGINES(MarcajeDb);

TEST_P(MarcajeDb, LoEscritoSeLeeIgualEnCualquierOrdenDeColumnas)
{
    using namespace marcaje_db_test;
    marcajes::Marcaje vacia;
    // Numero and TipoMarcaje are the two members that are not optional; the other 19 stay empty
    // and are bound as NULL.
    vacia.Numero = 2;
    vacia.TipoMarcaje = marcajes::kEntrada;
    escribir(completa());
    escribir(vacia);
    // Each value is in its own column of the table.
    QStringList fila;
    const plat::sql::Result r = db->execute(
        QStringLiteral("SELECT ") + marcaje_db_test::kTodasLasColumnas.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM MARCAJE WHERE Numero = 1"));
    // Reads by position, which follows the SELECT list and so the order of the expected text.
    for (int c = 0; c < r.columnCount(); ++c)
        fila.append(texto(r.value(0, c)));
    // 08:05:30 is 29130 seconds of 86400, hence 0.337153; 46097 is the day count of 16 March 2026.
    EXPECT_EQ(fila.join(u'|'),
              QStringLiteral("1|7|46097.000000|0.337153|Final Trabajo|3|5001|20|U20|"
                             "CORTE|Def:1/4|11|12.5|1.25|0.5|0.75|T2|4|99|SI|3"));

    // The columns read backwards, under the table's alias, between columns of no mark.
    QStringList columnas;
    // With 'x' at position 0, GradoAvance lands at 1 and Numero at 21, before Extra at 22, so a
    // reader that relied on position would fill the wrong members.
    for (auto it = kTodasLasColumnas.crbegin(); it != kTodasLasColumnas.crend(); ++it)
        columnas.append(QStringLiteral("M.") + *it);
    // ORDER BY puts mark 1 in leidas[0] and mark 2 in leidas[1], as the comparisons below expect.
    const QList<marcajes::Marcaje> leidas = marcajes::marcajesDe(
        db->execute(QStringLiteral("SELECT 'x' AS Otra, ") + columnas.join(QStringLiteral(", ")) +
                    QStringLiteral(", 5 AS Extra FROM MARCAJE M ORDER BY M.Numero")));
    // ASSERT ends the test here on a wrong count, before the list is indexed.
    ASSERT_EQ(leidas.size(), 2);
    EXPECT_EQ(texto(leidas[0]), texto(completa()));
    EXPECT_EQ(texto(leidas[1]), texto(vacia));
    // Spelled out because the line above passes both sides through the same conversion and would
    // not notice a NULL that both show as something else.
    EXPECT_EQ(texto(leidas[1]), QStringLiteral("2|-|-|-|Entrada|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-"));
}

TEST_P(MarcajeDb, LasColumnasQueNoSeLeenQuedanVacias)
{
    using namespace marcaje_db_test;
    escribir(completa());
    const plat::sql::Result r =
        db->execute(QStringLiteral("SELECT TipoMarcaje, PiezasBuenas, Numero FROM MARCAJE"));
    // Row 0 is the full mark, the only one this test writes, so the statement needs no WHERE.
    const marcajes::Marcaje m = marcajes::marcajeDe(r, 0);
    EXPECT_EQ(m.Numero, 1);
    EXPECT_EQ(m.TipoMarcaje, marcajes::kFinalTrabajo);
    // An empty optional never equals a number, so this also checks that the value is present.
    EXPECT_EQ(m.PiezasBuenas, 12.5);
    // The stored row has 7, a date and "3" in these columns, so the members are empty because the
    // SELECT leaves the columns out, not because they are NULL.
    EXPECT_FALSE(m.CodigoOperario.has_value());
    EXPECT_FALSE(m.Fecha.has_value());
    EXPECT_FALSE(m.GradoAvance.has_value());
}
