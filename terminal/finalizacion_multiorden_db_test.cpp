#include "finalizacion_multiorden.h"
#include "terminal_db_test_support.h"

#include "data/grid.h"
#include "dialogs/teclado_pantalla.h"

#include "dataset/field.h"
#include "forms/controls.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QTest>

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

// The dialog on the screen as the operator has it, keys sent where the keyboard sends them: to
// the dialog's focused control (the grid, or the cell being written).
class TecladoDialogo
{
public:
    explicit TecladoDialogo(TfZULTMULT &Dialogo)
        : m_dialogo(Dialogo)
    {
        m_dialogo.show();
        QApplication::setActiveWindow(&m_dialogo);
        QCoreApplication::processEvents();
    }

    QWidget *foco() const
    {
        QWidget *w = m_dialogo.focusWidget();
        return w ? w : &m_dialogo;
    }
    TecladoDialogo &tecla(int Key)
    {
        QTest::keyClick(foco(), Qt::Key(Key));
        return *this;
    }
    TecladoDialogo &escribir(const char *Texto)
    {
        for (const char *c = Texto; *c; ++c)
            QTest::keyClick(foco(), *c);
        return *this;
    }

private:
    TfZULTMULT &m_dialogo;
};

QString campo(TfZULTMULT &Dialogo, const char *Nombre)
{
    return Dialogo.Temporal->FieldByName(QString::fromLatin1(Nombre))->AsString();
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
        {{"5002", "", "1", "0", ""}, "¡La Orden de Trabajo 5002 está cerrada!"},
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

// Three orders typed at the grid as an operator types them: the order, Tab or Return to the next
// cell, the pieces, Down or Return to the next line; a scanned "order/unit" code is split on
// leaving the order's cell. F9 writes one finish per line, the start's time shared by pieces.
TEST_P(FinalizacionMultiordenDb, TresOrdenesTecleadasYConformadasConF9)
{
    iniciarMultimarcaje();
    terminal->resize(1280, 720);
    QStringList vistas;
    finalizar([&vistas](TfZULTMULT &dialogo) {
        TecladoDialogo teclado(dialogo);
        // The dialog opens with a line ready for the order.
        EXPECT_EQ(dialogo.Temporal->State(), plat::DataSetState::Insert);
        EXPECT_EQ(dialogo.DBGrid1->currentIndex(), dialogo.DBGrid1->model()->index(0, 0));
        EXPECT_EQ(campo(dialogo, "GradoAvance"), QStringLiteral("2"));
        EXPECT_EQ(campo(dialogo, "Linea"), QStringLiteral("1"));

        teclado.escribir("5001").tecla(Qt::Key_Tab).escribir("10").tecla(Qt::Key_Tab);
        teclado.escribir("30").tecla(Qt::Key_Down);
        // The line was posted and the next one is ready, on the order's column.
        EXPECT_EQ(dialogo.Temporal->RecordCount(), 2);
        EXPECT_EQ(campo(dialogo, "Linea"), QStringLiteral("2"));
        EXPECT_EQ(dialogo.DBGrid1->currentIndex(), dialogo.DBGrid1->model()->index(1, 0));

        teclado.escribir("5001/20").tecla(Qt::Key_Return);
        EXPECT_EQ(campo(dialogo, "NumeroOrden"), QStringLiteral("5001"));
        EXPECT_EQ(campo(dialogo, "UnidadInterna"), QStringLiteral("20"));
        teclado.tecla(Qt::Key_Return).escribir("10").tecla(Qt::Key_Return);
        teclado.tecla(Qt::Key_Return).tecla(Qt::Key_Return); // Defectuosas, GA: a new line
        EXPECT_EQ(dialogo.Temporal->RecordCount(), 3);

        teclado.escribir("5001").tecla(Qt::Key_Return).tecla(Qt::Key_Return);
        teclado.escribir("0").tecla(Qt::Key_Return).escribir("5").tecla(Qt::Key_Return);
        teclado.escribir("3"); // the degree of progress, still open in its cell at F9
        const QAbstractItemModel &modelo = *dialogo.DBGrid1->model();
        for (int fila = 0; fila < modelo.rowCount(); ++fila) {
            QStringList celdas;
            for (int c : {0, 1, 2, 4}) // N.Orden, Unidad, Cantidad, GA
                celdas.append(modelo.data(modelo.index(fila, c)).toString());
            vistas.append(celdas.join(u'|'));
        }
        if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS")) {
            // The dialog over the Terminal as a 1280x720 screen shows them.
            QWidget &fondo = *dialogo.parentWidget();
            QImage pantalla(1280, 720, QImage::Format_RGB32);
            QPainter pintor(&pantalla);
            pintor.drawPixmap(0, 0, fondo.grab());
            const QPoint lugar((1280 - dialogo.width()) / 2, (720 - dialogo.height()) / 2);
            pintor.drawPixmap(lugar, dialogo.grab());
            pintor.end();
            pantalla.save(QStringLiteral("/tmp/multiorden.png"));
        }
        teclado.tecla(Qt::Key_F9);
        EXPECT_FALSE(dialogo.isVisible());
        return dialogo.result();
    });
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("5001|10|30|2"), QStringLiteral("5001|20|10|2"),
                                   QStringLiteral("5001||0|2")}));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    QStringList finales = marcajes().mid(2);
    for (QString &marca : finales)
        marca = marca.section(u'|', 1);
    EXPECT_EQ(finales, (QStringList{QStringLiteral("Final Trabajo|5001|10|CORTE|30|0|2"),
                                    QStringLiteral("Final Trabajo|5001|20|CORTE|10|0|2"),
                                    QStringLiteral("Final Trabajo|5001|-|CORTE|0|5|3")}));
    // The two hours from the common start, shared 30:10:5.
    QStringList tiempos;
    for (const QString &parte : partes())
        tiempos.append(QString::number(parte.section(u'|', -1).toDouble(), 'f', 2));
    EXPECT_EQ(tiempos, (QStringList{QStringLiteral("1.33"), QStringLiteral("0.44"),
                                    QStringLiteral("0.22")}));
}

// Esc on a line just appended removes it, and on a line being written too; the lines kept are
// the ones confirmed.
TEST_P(FinalizacionMultiordenDb, EscQuitaLaLineaAgregada)
{
    iniciarMultimarcaje();
    finalizar([](TfZULTMULT &dialogo) {
        TecladoDialogo teclado(dialogo);
        teclado.escribir("5001").tecla(Qt::Key_Tab).escribir("10").tecla(Qt::Key_Tab);
        teclado.escribir("4").tecla(Qt::Key_Down);
        EXPECT_EQ(dialogo.DBGrid1->model()->rowCount(), 2);
        teclado.tecla(Qt::Key_Escape);
        EXPECT_EQ(dialogo.DBGrid1->model()->rowCount(), 1);
        EXPECT_EQ(dialogo.Temporal->State(), plat::DataSetState::Browse);
        EXPECT_TRUE(dialogo.isVisible()); // Esc is the grid's, not the dialog's
        teclado.tecla(Qt::Key_Down).escribir("5001/20");
        teclado.tecla(Qt::Key_Escape);
        EXPECT_EQ(dialogo.DBGrid1->model()->rowCount(), 1);
        // An empty line left at the end is no line: F9 confirms the one written.
        teclado.tecla(Qt::Key_Down);
        EXPECT_EQ(dialogo.DBGrid1->model()->rowCount(), 2);
        teclado.tecla(Qt::Key_F9);
        return dialogo.result();
    });
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    const QStringList marcas = marcajes();
    ASSERT_EQ(marcas.size(), 3);
    EXPECT_EQ(marcas[2].section(u'|', 1), QStringLiteral("Final Trabajo|5001|10|CORTE|4|0|2"));
}

// A line that cannot be confirmed keeps the dialog open with its warning: an order that does not
// exist, and pieces typed with a decimal point (read as the decimal comma: 2,5 is no whole
// number of pieces). F8 then leaves without writing, and the start stays open.
TEST_P(FinalizacionMultiordenDb, UnaLineaRechazadaDejaElDialogoAbierto)
{
    iniciarMultimarcaje();
    const QStringList antes = marcajes();
    finalizar([](TfZULTMULT &dialogo) {
        TecladoDialogo teclado(dialogo);
        teclado.escribir("9999").tecla(Qt::Key_Tab).tecla(Qt::Key_Tab).escribir("3");
        teclado.tecla(Qt::Key_F9);
        EXPECT_TRUE(dialogo.isVisible());
        dialogo.DBGrid1->setCurrentIndex(dialogo.DBGrid1->model()->index(0, 0));
        teclado.escribir("5001").tecla(Qt::Key_Tab).tecla(Qt::Key_Tab).escribir("2.5");
        teclado.tecla(Qt::Key_F9);
        EXPECT_TRUE(dialogo.isVisible());
        EXPECT_DOUBLE_EQ(
            dialogo.Temporal->FieldByName(QStringLiteral("CantidadTerminada"))->Value().toDouble(),
            2.5);
        teclado.tecla(Qt::Key_F8);
        EXPECT_FALSE(dialogo.isVisible());
        return dialogo.result();
    });
    EXPECT_EQ(avisos(), (QStringList{QStringLiteral("La Orden de Trabajo 9999 no existe"),
                                     QString::fromUtf8(kCantidades)}));
    EXPECT_EQ(marcajes(), antes);
}

// With the on-screen keypad on, the dialog shows it at its right while open and drops it on
// closing.
// Each cell takes what its field holds: no more characters than its length (the degree of
// progress is one), and only a number in a numeric cell; a key beyond that is not taken.
TEST_P(FinalizacionMultiordenDb, CadaCeldaTomaLoQueCabeEnSuCampo)
{
    iniciarMultimarcaje();
    finalizar([](TfZULTMULT &dialogo) {
        TecladoDialogo teclado(dialogo);
        teclado.escribir("5001").tecla(Qt::Key_Tab).escribir("10").tecla(Qt::Key_Tab);
        teclado.escribir("3x5").tecla(Qt::Key_Tab).escribir("a1").tecla(Qt::Key_Tab);
        teclado.escribir("31003/0103"); // a scan in the wrong cell
        EXPECT_TRUE(dialogo.DBGrid1->EscribirCelda());
        EXPECT_EQ(campo(dialogo, "CantidadTerminada"), QStringLiteral("35"));
        EXPECT_EQ(campo(dialogo, "CantidadDefectuosas"), QStringLiteral("1"));
        EXPECT_EQ(campo(dialogo, "GradoAvance"), QStringLiteral("3"));
        teclado.tecla(Qt::Key_F8);
        return dialogo.result();
    });
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_EQ(marcajes().size(), 2);
}

// The keypad types into the grid's cells as into a prompt: the first key replaces the value the
// cell holds (the proposed degree of progress), the next ones add to it, and a key beyond the
// field's length or type is not taken.
TEST_P(FinalizacionMultiordenDb, ElTecladoEnPantallaReemplazaElValorPropuesto)
{
    iniciarMultimarcaje();
    KeyPadEnPantalla() = QStringLiteral("SI");
    QStringList vistos;
    finalizar([&vistos](TfZULTMULT &dialogo) {
        TecladoDialogo teclado(dialogo);
        for (int i = 0; i < 100 && !(fGENEKPAD() && fGENEKPAD()->isVisible()); ++i)
            QTest::qWait(10);
        TfGENEKPAD *kp = fGENEKPAD();
        if (!kp) {
            ADD_FAILURE() << "sin teclado";
            return int(QDialog::Rejected);
        }
        const auto teclas = [kp](const char *Teclas) {
            for (const char *c = Teclas; *c; ++c)
                kp->BotonClick(QString(QChar::fromLatin1(*c)));
        };
        const auto intro = [kp] { kp->BotonClick(QStringLiteral("Intro")); };
        teclas("5001/10");
        intro();
        intro();
        teclas("4-0");
        vistos.append(campo(dialogo, "CantidadTerminada"));
        intro();
        intro();
        teclas("32");
        vistos.append(campo(dialogo, "GradoAvance"));
        kp->BotonClick(QStringLiteral("Supr"));
        vistos.append(campo(dialogo, "GradoAvance"));
        teclas("2");
        vistos.append(campo(dialogo, "GradoAvance"));
        // Back in the pieces cell: the first key replaces its 40.
        dialogo.DBGrid1->setCurrentIndex(dialogo.DBGrid1->model()->index(0, 2));
        teclas("7");
        vistos.append(campo(dialogo, "CantidadTerminada"));
        teclado.tecla(Qt::Key_F8);
        return dialogo.result();
    });
    KeyPadEnPantalla() = QStringLiteral("NO");
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("40"), QStringLiteral("3"), QString(),
                                   QStringLiteral("2"), QStringLiteral("7")}));
}

TEST_P(FinalizacionMultiordenDb, ElTecladoEnPantallaAcompanaAlDialogo)
{
    iniciarMultimarcaje();
    KeyPadEnPantalla() = QStringLiteral("SI");
    bool visto = false;
    finalizar([&visto](TfZULTMULT &dialogo) {
        TecladoDialogo teclado(dialogo);
        for (int i = 0; i < 100 && !(fGENEKPAD() && fGENEKPAD()->isVisible()); ++i)
            QTest::qWait(10);
        visto = fGENEKPAD() && fGENEKPAD()->isVisible();
        if (visto) {
            EXPECT_GT(fGENEKPAD()->geometry().center().x(), dialogo.geometry().right());
        }
        teclado.tecla(Qt::Key_F8);
        return dialogo.result();
    });
    KeyPadEnPantalla() = QStringLiteral("NO");
    EXPECT_TRUE(visto);
    EXPECT_TRUE(!fGENEKPAD() || !fGENEKPAD()->isVisible());
}
