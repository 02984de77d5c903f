// The sequence that the Terminal's marks carry: the operation's, read from the unit that names
// it, on each engine through the Terminal's own actions.
#include "terminal_db_test_support.h"

class SecuenciaMarcajeDb : public TerminalDbTest
{
protected:
    QStringList marcajes()
    {
        return lineas(
            QStringLiteral("SELECT CodigoOperario, TipoMarcaje, NumeroOrden, "
                           "NumeroSecuencia, UnidadInterna FROM MARCAJE ORDER BY Numero"));
    }
};
INSTANTIATE_FOR_ENGINES(SecuenciaMarcajeDb);

TEST_P(SecuenciaMarcajeDb, ElMarcajeDeUnaUnidadLlevaLaSecuenciaDeSuOperacion)
{
    // A unit that is not numbered names no sequence (0, as a mark without a unit).
    db->execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, "
                               "Descripcion, TipoOperacion, CodigoProceso, Cantidad) VALUES "
                               "(5001, 'A1', 'OPA1', 'Repasar', 'Normal', 'SOLD', 10)"));
    // Ana starts and finishes unit 10 of order 5001, scanned as order/unit; Luis starts the
    // unit A1 and then a work on a centre alone.
    accion("08:00:00", "F1", {QStringLiteral("7")});
    accion("08:05:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    accion("09:05:00", "F7", {QStringLiteral("7"), QStringLiteral("5")}, {true});
    accion("08:00:00", "F1", {QStringLiteral("8")});
    accion("08:10:00", "F6", {QStringLiteral("8"), QStringLiteral("5001-A1")});
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_EQ(marcajes(), (QStringList{"7|Entrada|-|0|-", "7|Inicio Trabajo|5001|10|10",
                                       "7|Final Trabajo|5001|10|10", "8|Entrada|-|0|-",
                                       "8|Inicio Trabajo|5001|0|A1"}));
    // The work report made of the pair is the unit's, as before.
    EXPECT_EQ(lineas(QStringLiteral("SELECT NumeroOrden, Unidad FROM PARTEF")),
              QStringList{"5001|10"});
}
