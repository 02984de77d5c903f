#include "finalizacion_multiorden.h"
#include "terminal_db_test_support.h"

#include "data/grid.h"

#include "dataset/field.h"
#include "forms/controls.h"

#include <QAbstractItemModel>

namespace finalizacion_multiorden_db_test {

const char *const kCantidades = "¡Las cantidades de la línea 1 no son válidas! Deben ser números "
                                "enteros de 0 a 999.999.999.";

// A line typed into the grid: the order column as typed (an order/unit code is split when the
// line is posted), the unit, the pieces and the degree of progress ("" keeps the default).
struct LineaRejilla
{
    const char *orden;
    const char *unidad;
    const char *buenas;
    const char *defectuosas;
    const char *grado;
};

void escribirLinea(TfZULTMULT &dialogo, const LineaRejilla &linea)
{
    TOKTTable &t = *dialogo.Temporal;
    t.Append();
    t.FieldByName(QStringLiteral("NumeroOrden"))->SetAsString(QString::fromLatin1(linea.orden));
    if (*linea.unidad)
        t.FieldByName(QStringLiteral("UnidadInterna"))
            ->SetAsString(QString::fromLatin1(linea.unidad));
    t.FieldByName(QStringLiteral("CantidadTerminada"))
        ->SetAsString(QString::fromLatin1(linea.buenas));
    t.FieldByName(QStringLiteral("CantidadDefectuosas"))
        ->SetAsString(QString::fromLatin1(linea.defectuosas));
    if (*linea.grado)
        t.FieldByName(QStringLiteral("GradoAvance"))->SetAsString(QString::fromLatin1(linea.grado));
    t.Post();
}

} // namespace finalizacion_multiorden_db_test

using namespace finalizacion_multiorden_db_test;

class FinalizacionMultiordenDb : public TerminalDbTest
{
protected:
    // Entry at 08:00 and a start without order on CORTE at 08:10 for operator 7.
    void iniciarMultimarcaje()
    {
        accion("08:00:00", "F1", {QStringLiteral("7")});
        accion("08:10:00", "F6", {QStringLiteral("7"), QString(), QStringLiteral("CORTE")}, {true});
    }

    // The finish at 10:10 (F7, taking the start in hand), the grid filled by Script.
    void finalizar(std::function<int(TfZULTMULT &)> Script)
    {
        presentador->answerModal([Script](QDialog &dialogo) {
            auto *multiorden = dynamic_cast<TfZULTMULT *>(&dialogo);
            if (!multiorden)
                return int(QDialog::Rejected);
            return Script(*multiorden);
        });
        accion("10:10:00", "F7", {QStringLiteral("7")}, {true});
    }

    QStringList marcajes()
    {
        return lineas(QStringLiteral("SELECT Numero, TipoMarcaje, NumeroOrden, UnidadInterna, "
                                     "CodigoProceso, PiezasBuenas, PiezasDefectuosas, GradoAvance "
                                     "FROM MARCAJE ORDER BY Numero"));
    }

    QStringList partes()
    {
        return lineas(QStringLiteral("SELECT NumeroMarcaje, NumeroOrden, Unidad, CodigoProceso, "
                                     "CantidadRealizada, CantidadDefectuosas, GradoAvance, Tiempo "
                                     "FROM PARTEF ORDER BY NumeroMarcaje"));
    }
};
INSTANTIATE_FOR_ENGINES(FinalizacionMultiordenDb);

TEST(FactoresTiempoMultiorden, RepartoPorPiezas)
{
    const struct
    {
        std::vector<double> piezas;
        std::vector<double> factores;
    } casos[] = {
        {{30, 10}, {0.75, 0.25}},
        {{0, 0}, {0.5, 0.5}},
        {{0, 0, 0, 0}, {0.25, 0.25, 0.25, 0.25}},
        {{25, 0, 75}, {0.25, 0, 0.75}},
        {{7}, {1}},
        {{}, {}},
    };
    for (const auto &caso : casos) {
        const std::vector<double> factores = FactoresTiempoMultiorden(caso.piezas);
        ASSERT_EQ(factores.size(), caso.factores.size());
        double suma = 0;
        for (size_t i = 0; i < factores.size(); ++i) {
            EXPECT_DOUBLE_EQ(factores[i], caso.factores[i]) << i;
            suma += factores[i];
        }
        if (!factores.empty()) {
            EXPECT_DOUBLE_EQ(suma, 1.0); // the start's time is counted once, never n times
        }
    }
}

// Each grid confirmed: the finish marks it leaves (one per line, closing the one start, on the
// start's centre) and the work reports the automatic transfer makes of them, the start's two
// hours shared by pieces; lines without pieces share them equally.
TEST_P(FinalizacionMultiordenDb, RepartoDelTiempoYPartesQueDeja)
{
    const struct
    {
        std::vector<LineaRejilla> lineas;
        QStringList marcas; // the finish marks: kind|order|unit|centre|good|defective|progress
        QStringList partes; // order|unit|centre|good|defective|progress|time
    } casos[] = {
        {{{"5001", "10", "30", "0", ""}, {"5001", "20", "10", "0", "3"}},
         {"Final Trabajo|5001|10|CORTE|30|0|2", "Final Trabajo|5001|20|CORTE|10|0|3"},
         {"5001|10|CORTE|30|0|2|1.5", "5001|20|CORTE|10|0|3|0.5"}},
        {{{"5001", "10", "0", "0", ""}, {"5001", "20", "0", "0", ""}},
         {"Final Trabajo|5001|10|CORTE|0|0|2", "Final Trabajo|5001|20|CORTE|0|0|2"},
         {"5001|10|CORTE|0|0|2|1", "5001|20|CORTE|0|0|2|1"}},
        // A scanned order/unit code fills both columns; defective pieces count in the share.
        {{{"5001/20", "", "20", "5", ""}, {"5001", "", "75", "0", "3"}},
         {"Final Trabajo|5001|20|CORTE|20|5|2", "Final Trabajo|5001|-|CORTE|75|0|3"},
         {"5001|20|CORTE|20|5|2|0.5", "5001|-|CORTE|75|0|3|1.5"}},
    };
    for (const auto &caso : casos) {
        db->execute(QStringLiteral("DELETE FROM MARCAJE"));
        db->execute(QStringLiteral("DELETE FROM PARTEF"));
        presentador->clear();
        iniciarMultimarcaje();
        QString resultado;
        finalizar([&caso](TfZULTMULT &dialogo) {
            for (const LineaRejilla &linea : caso.lineas)
                escribirLinea(dialogo, linea);
            dialogo.pb_Conforme->click();
            return dialogo.result();
        });
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
        const QStringList marcas = marcajes();
        ASSERT_EQ(marcas.size(), 2 + caso.marcas.size()) << marcas.join(u'\n').toStdString();
        EXPECT_EQ(marcas[1], QStringLiteral("2|Inicio Trabajo|-|-|CORTE|-|-|-"));
        QStringList finales;
        for (qsizetype i = 2; i < marcas.size(); ++i)
            finales.append(marcas[i].section(u'|', 1));
        EXPECT_EQ(finales, caso.marcas);
        // Every line's report runs from the common start (08:10) to its finish, by its share.
        QStringList esperados;
        for (qsizetype i = 0; i < caso.partes.size(); ++i)
            esperados.append(QString::number(3 + i) + u'|' + caso.partes[i]);
        QStringList obtenidos;
        for (const QString &parte : partes()) {
            QStringList campos = parte.split(u'|');
            campos.last() = QString::number(campos.last().toDouble());
            obtenidos.append(campos.join(u'|'));
        }
        EXPECT_EQ(obtenidos, esperados);
        EXPECT_EQ(lineas(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE TraspasadoProduccion "
                                        "= 'SI'")),
                  QStringList{QString::number(1 + caso.marcas.size())});
        // The operator is free again: a new start needs no finish first.
        EXPECT_TRUE(terminal->CodigoOperario.isEmpty());
    }
}

// Lines that cannot be confirmed keep the dialog open with a warning for each fault; an empty
// grid is refused the same way. Cancelling then writes nothing, and the start stays open.
TEST_P(FinalizacionMultiordenDb, LineasNoValidasYRejillaVaciaNoEscribenNada)
{
    const struct
    {
        LineaRejilla linea;
        const char *aviso;
    } casos[] = {
        {{"AB", "", "1", "0", ""}, "La Orden de Trabajo AB no existe"},
        {{"99999999999", "", "1", "0", ""}, "La Orden de Trabajo 99999999999 no existe"},
        {{"5001 OR 1=1", "", "1", "0", ""}, "La Orden de Trabajo 5001 OR 1=1 no existe"},
        {{"5001", "99", "1", "0", ""}, "La Unidad Interna 5001/99 no existe"},
        {{"5001", "10", "1", "0", "1"}, "El Grado de Avance debe ser 2 ó 3"},
        {{"5001", "10", "1e12", "0", ""}, kCantidades},
        {{"5001", "10", "1", "99999999999", ""}, kCantidades},
        {{"5001", "10", "2,5", "0", ""}, kCantidades},
        {{"5001", "10", "-3", "0", ""}, kCantidades},
    };
    iniciarMultimarcaje();
    const QStringList antes = marcajes();
    ASSERT_EQ(antes.size(), 2);
    for (const auto &caso : casos) {
        presentador->clear();
        bool abierto = false;
        finalizar([&caso, &abierto](TfZULTMULT &dialogo) {
            escribirLinea(dialogo, caso.linea);
            dialogo.pb_Conforme->click();
            abierto = dialogo.result() != QDialog::Accepted;
            dialogo.pb_Cancelar->click();
            return dialogo.result();
        });
        EXPECT_TRUE(abierto) << caso.linea.orden;
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(caso.aviso)}) << caso.linea.orden;
        EXPECT_EQ(marcajes(), antes) << caso.linea.orden;
    }

    // An empty grid confirmed.
    presentador->clear();
    finalizar([](TfZULTMULT &dialogo) {
        dialogo.pb_Conforme->click();
        EXPECT_NE(dialogo.result(), int(QDialog::Accepted));
        return dialogo.result();
    });
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("¡No se ha indicado ninguna Orden de Trabajo! "
                                                   "El Inicio de Trabajo sigue abierto.")});
    EXPECT_EQ(marcajes(), antes);
    EXPECT_TRUE(partes().isEmpty());

    // Letters typed into a pieces cell of the grid: the cell refuses them with a message, and
    // the line keeps no value.
    presentador->clear();
    finalizar([](TfZULTMULT &dialogo) {
        dialogo.Temporal->Append();
        QAbstractItemModel *modelo = dialogo.DBGrid1->model();
        EXPECT_FALSE(modelo->setData(modelo->index(0, 2), QStringLiteral("abc"), Qt::EditRole));
        EXPECT_TRUE(dialogo.Temporal->FieldByName(QStringLiteral("CantidadTerminada"))->IsNull());
        dialogo.pb_Cancelar->click();
        return dialogo.result();
    });
    EXPECT_FALSE(presentador->texts().filter(QStringLiteral("abc")).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(marcajes(), antes);
}

// The finish of several orders needs a start without order as the operator's last mark.
TEST_P(FinalizacionMultiordenDb, SinInicioSinOrdenNoHayRejilla)
{
    accion("08:00:00", "F1", {QStringLiteral("7")});
    accion("08:10:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    terminal->CodigoOperario = QStringLiteral("7");
    hora("09:00:00");
    EXPECT_TRUE(FinalizarMultimarcaje(*terminal).isEmpty());
    EXPECT_EQ(avisos(),
              QStringList{QStringLiteral("¡El marcaje anterior no es un Inicio de Trabajo!")});
    EXPECT_EQ(marcajes().size(), 2);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Modal).isEmpty());
}
