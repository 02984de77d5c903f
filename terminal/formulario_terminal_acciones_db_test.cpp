#include "formulario_terminal.h"
#include "formulario_terminal_acciones.h"
#include "marcaje.h"
#include "marco_principal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"

#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/mantenimiento_lista.h"
#include "services/bases_datos_db_test_support.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "sql/values.h"
#include "testing/test_support.h"

#include <QDialog>
#include <QTest>

#include <memory>
#include <optional>

namespace formulario_terminal_acciones_db_test {

// Two operators, two centres, an open order with two units and a control unit after them, a
// closed order, a stop code, and the attendance parameters: two days of horizon, progress "1"
// by default, the progress and the defective pieces asked.
const QStringList kDatosAcciones = {
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (7, 'Ana Pérez')"),
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (8, 'Luis Gómez')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('CORTE', 'Corte láser')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('SOLD', 'Soldadura')"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5001, "
                   "'Bastidor', 'Abierta')"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5002, "
                   "'Soporte', 'Cerrada')"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad) VALUES (5001, '10', 'OP10', "
                   "'Soldar largueros', 'Normal', 'SOLD', 100)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad) VALUES (5001, '20', 'OP20', "
                   "'Cortar refuerzos', 'Normal', 'CORTE', 100)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad) VALUES (5001, 'C9', 'CT90', "
                   "'Control final', 'Control', 'CORTE', 100)"),
    QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (5, 'Avería de máquina')"),
};

// An answer to a prompt: nullopt cancels it.
using Respuesta = std::optional<QString>;

} // namespace formulario_terminal_acciones_db_test

using namespace formulario_terminal_acciones_db_test;

class AccionesTerminalDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla : {"OPERARIO", "PROCESO", "ORDENF", "UDADINT", "INCIDENC",
                                  "PARAPRES", "MARCAJE", "PARTEF", "PARAFABR"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar(kDatosAcciones);
        // The capture options are lines of one text.
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte, "
                                   "GradoAvanceDefecto, CfgCapturaDatos) VALUES (1, 2, '1', ?)"),
                    {QStringLiteral("SolicitarGradoAvance=SI\r\nSolicitarPiezasDefectuosas=SI")});
        reloj = std::make_unique<plat::ScopedClock>(
            plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(8, 0, 0)));
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        presencia->Parametros->SetDatabaseName(QStringLiteral("OKTPDX"));
        presencia->Parametros->Open();
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
        terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
        terminal->resize(1024, 700);
        terminal->show();
    }

    void TearDown() override
    {
        Seguimientos() = SeguimientosMarcaje();
        terminal.reset();
        fabricacion.reset();
        presencia.reset();
        reloj.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // The marks: Numero|CodigoOperario|Hora|TipoMarcaje|CodigoIncidencia|NumeroOrden|
    // UnidadInterna|CodigoProceso|PiezasBuenas|PiezasDefectuosas|GradoAvance ("-" null).
    QStringList marcajes()
    {
        const plat::sql::Result filas = db->execute(QStringLiteral(
            "SELECT Numero, CodigoOperario, Hora, TipoMarcaje, CodigoIncidencia, NumeroOrden, "
            "UnidadInterna, CodigoProceso, PiezasBuenas, PiezasDefectuosas, GradoAvance FROM "
            "MARCAJE ORDER BY Numero"));
        QStringList lineas;
        for (int f = 0; f < filas.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < filas.columnCount(); ++c) {
                const QVariant valor = filas.value(f, c);
                plat::DateTime momento;
                if (valor.isNull())
                    valores.append(QStringLiteral("-"));
                else if (c == 2 && plat::sql::dateTimeOf(valor, momento))
                    valores.append(momento.time().toString(QStringLiteral("HH:mm:ss")));
                else
                    valores.append(valor.toString());
            }
            lineas.append(valores.join(u'|'));
        }
        return lineas;
    }

    // Runs the action of Tecla at Hora (today) with the prompts and questions answered in order;
    // Conformidad accepts the confirmation dialogs.
    void accion(const char *Hora, const char *Tecla, const QList<Respuesta> &Valores,
                const QList<bool> &Preguntas = {}, int Conformidades = 0)
    {
        reloj->clock().set(plat::DateTime::fromDateTime(
            QDate(2026, 3, 17), QTime::fromString(QString::fromLatin1(Hora), u"HH:mm:ss")));
        for (const Respuesta &valor : Valores)
            presentador->answerPrompt(valor);
        for (bool si : Preguntas)
            presentador->answerQuestion(si);
        for (int i = 0; i < Conformidades; ++i)
            presentador->answerModal([](QDialog &) { return int(QDialog::Accepted); });
        const QString tecla = QString::fromLatin1(Tecla);
        terminal->Accion(tecla)(*terminal);
        EXPECT_TRUE(presentador->allAnswersUsed()) << Tecla << " " << Hora;
        EXPECT_EQ(presentador->unanswered(), 0) << Tecla << " " << Hora;
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<TMDFabricacion> fabricacion;
    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TfZULTPRIN> terminal;
};
INSTANTIATE_FOR_ENGINES(AccionesTerminalDb);

TEST_P(AccionesTerminalDb, JornadaDeTrabajo)
{
    // Entry: no earlier presence mark, no unfinished work to offer.
    accion("08:00:00", "F1", {QStringLiteral("7")});
    // Start on order 5001 unit 10; the centre is the unit's (SOLD).
    accion("08:10:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    // A stop while working: finishing the work first (pending 100 - 0 made proposed, 40 good,
    // no defectives, not finished: progress "2"), then the stop on CORTE.
    accion("09:00:00", "F8",
           {QStringLiteral("7"), QStringLiteral("40"), QString(), QStringLiteral("5"),
            QStringLiteral("corte")},
           {true, false});
    // The end of the stop takes the incidence and centre of its start.
    accion("09:30:00", "F9", {QStringLiteral("7")});
    // Resume with a fixed-width code: "00005001" is order 5001, "10" the unit.
    accion("09:31:00", "F6", {QStringLiteral("7"), QStringLiteral("0000500110")});
    // Finish the work in hand: 60 good, 2 defective, finished: progress "3".
    accion("11:00:00", "F7", {QStringLiteral("7"), QStringLiteral("60"), QStringLiteral("2")},
           {true, true});
    // A direct report on unit 20: its previous unit made nothing yet (no reports transferred),
    // so 10 pieces exceed the pending 0 and are accepted after the warning.
    accion("11:30:00", "SF6",
           {QStringLiteral("7"), QStringLiteral("5001-20"), QStringLiteral("10"), QString(),
            QStringLiteral("1,5")},
           {false});
    // Exit: every start has its finish, nothing asked.
    accion("12:00:00", "F2", {QStringLiteral("7")});
    // An incidence after the exit, with its description confirmed.
    accion("12:05:00", "F3", {QStringLiteral("7"), QStringLiteral("5")}, {}, 1);
    // Entry again: work 5001/10/SOLD was advanced ("2") but finished ("3") since: not offered.
    accion("13:00:00", "F1", {QStringLiteral("7")});

    EXPECT_EQ(marcajes(), QStringList({
                              QStringLiteral("1|7|08:00:00|Entrada|-|-|-|-|-|-|-"),
                              QStringLiteral("2|7|08:10:00|Inicio Trabajo|-|5001|10|SOLD|-|-|-"),
                              QStringLiteral("3|7|09:00:00|Final Trabajo|-|5001|10|SOLD|40|-|2"),
                              QStringLiteral("4|7|09:00:00|Inicio Parada|5|-|-|CORTE|-|-|-"),
                              QStringLiteral("5|7|09:30:00|Final Parada|5|-|-|CORTE|-|-|-"),
                              QStringLiteral("6|7|09:31:00|Inicio Trabajo|-|5001|10|SOLD|-|-|-"),
                              QStringLiteral("7|7|11:00:00|Final Trabajo|-|5001|10|SOLD|60|2|3"),
                              QStringLiteral("8|7|11:30:00|Parte|-|5001|20|CORTE|10|-|2"),
                              QStringLiteral("9|7|12:00:00|Salida|-|-|-|-|-|-|-"),
                              QStringLiteral("10|7|12:05:00|Incidencia|5|-|-|-|-|-|-"),
                              QStringLiteral("11|7|13:00:00|Entrada|-|-|-|-|-|-|-"),
                          }));
    EXPECT_EQ(avisos(), QStringList({QStringLiteral(
                            "¡La cantidad de piezas indicada supera a la Cantidad Pendiente!")}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({
                  QStringLiteral("Tiene pendiente de finalizar el trabajo de la OT/Unidad "
                                 "5001/10. ¿Desea finalizarlo ahora?"),
                  QStringLiteral("¿Queda la operación terminada?"),
                  QStringLiteral("¿Desea finalizar la OT/Unidad: 5001/10 en la que estaba "
                                 "trabajando?"),
                  QStringLiteral("¿Queda la operación terminada?"),
                  QStringLiteral("¿Queda la operación terminada?"),
              }));
    EXPECT_TRUE(terminal->CodigoOperario.isEmpty());
    EXPECT_TRUE(terminal->NumeroOrden.isEmpty());
}

TEST_P(AccionesTerminalDb, SalidaConTrabajoYParadaAbiertosYEntradaQueLosOfrece)
{
    accion("08:00:00", "F1", {QStringLiteral("7")});
    accion("08:05:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    accion("08:06:00", "F7",
           {QStringLiteral("7"), QStringLiteral("5001/10"), QStringLiteral("5"), QString()},
           {false, false});
    accion("08:07:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    // The exit offers to finish the open work; the start of 08:05 was closed at 08:06.
    accion("10:00:00", "F2", {QStringLiteral("7"), QStringLiteral("3"), QString()}, {true, false});
    // An entry after an exit asks nothing; it offers the work advanced and not finished.
    accion("11:00:00", "F1", {QStringLiteral("7")}, {true});
    // An entry right after an entry asks first; "NO" ends it.
    accion("11:01:00", "F1", {QStringLiteral("7")}, {false});
    const QStringList marcas = marcajes();
    ASSERT_EQ(marcas.size(), 8) << marcas.join(u'\n').toStdString();
    EXPECT_EQ(marcas[5], QStringLiteral("6|7|10:00:00|Salida|-|-|-|-|-|-|-"));
    EXPECT_EQ(marcas[4], QStringLiteral("5|7|10:00:00|Final Trabajo|-|5001|10|SOLD|3|-|2"));
    EXPECT_EQ(marcas[7], QStringLiteral("8|7|11:00:00|Inicio Trabajo|-|5001|10|SOLD|-|-|-"));
    EXPECT_EQ(
        presentador->texts(plat::Presenter::Kind::Question).mid(2),
        QStringList({QStringLiteral("Tiene pendiente de finalizar el trabajo de la OT/Unidad "
                                    "5001/10. ¿Desea finalizarlo ahora?"),
                     QStringLiteral("¿Queda la operación terminada?"),
                     QStringLiteral("¿Desea iniciar el trabajo en la anterior "
                                    "Orden/Unidad/C.Proceso: 5001/10/SOLD?"),
                     QStringLiteral("¡No ha realizado un marcaje de Salida previamente!. ¿Desea "
                                    "continuar en cualquier caso?")}));
}

TEST_P(AccionesTerminalDb, OperarioDesconocidoOrdenCerradaYUnidadDeControl)
{
    accion("08:00:00", "F1", {QStringLiteral("99"), std::nullopt});
    accion("08:01:00", "F6", {QStringLiteral("8"), QStringLiteral("5002/10")});
    accion("08:02:00", "F6", {QStringLiteral("8"), QStringLiteral("5001/C9")}, {false});
    // A finish without its start among the recent marks is refused.
    accion("08:03:00", "F7", {QStringLiteral("8"), QStringLiteral("5001/20")});
    // A stop whose last stop mark is a finish cannot be finished again.
    accion("08:04:00", "F9", {QStringLiteral("8")});
    // An incidence needs an exit earlier the same day.
    accion("08:05:00", "F3", {QStringLiteral("8"), QStringLiteral("5")}, {}, 1);
    EXPECT_TRUE(marcajes().isEmpty()) << marcajes().join(u'\n').toStdString();
    EXPECT_EQ(avisos(),
              QStringList({QStringLiteral("¡El operario no está definido!"),
                           QStringLiteral("¡La Orden de Trabajo 5002 está cerrada!"),
                           QStringLiteral("¡No existe el marcaje de Inicio de Trabajo para esta "
                                          "Orden/Unidad!"),
                           QStringLiteral("¡No existe el marcaje de Inicio de Parada!"),
                           QStringLiteral("¡Debe realizar un marcaje de Salida previamente!")}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({QStringLiteral("¡No existe la Orden/Unidad 5001/C9! ¿Desea "
                                          "continuar?")}));
}

TEST(SepararOrdenUnidad, Codigos)
{
    const struct
    {
        const char *codigo;
        const char *orden;
        const char *unidad;
    } casos[] = {
        {"5001/10", "5001", "10"},
        {"5001-10", "5001", "10"},
        {"0000500110", "5001", "10"},
        {"00005001"
         "10                  ",
         "5001", "10"},
        {" 5001 / 10 ", "5001", "10"},
        {"5001/10-2", "5001/10", "2"},
        {"5001-10/2", "5001", "10"},
        {"5001/10/X", "5001", "10"},
        {"AB/10", "AB", "10"},
        {"5001", "5001", ""},
        {"", "", ""},
        {"123456789012345678901234567890", "12345678", "90123456789012345678"},
        {"00000000", "0", ""},
    };
    for (const auto &caso : casos) {
        const OrdenUnidadSeparada separada = SepararOrdenUnidad(QString::fromLatin1(caso.codigo));
        EXPECT_EQ(separada.Orden, QString::fromLatin1(caso.orden)) << caso.codigo;
        EXPECT_EQ(separada.Unidad, QString::fromLatin1(caso.unidad)) << caso.codigo;
    }
}

TEST_P(AccionesTerminalDb, CodigosDeOrdenEnElInicio)
{
    // Each code as typed at the start's prompt: the mark it gives, or the warning and no mark.
    const struct
    {
        const char *codigo;
        const char *marca; // the order|unit|centre written, or nullptr
        const char *aviso;
    } casos[] = {
        {"5001/10", "5001|10|SOLD", nullptr},
        {"5001-20", "5001|20|CORTE", nullptr},
        {"0000500110", "5001|10|SOLD", nullptr},
        {" 5001 / 20 ", "5001|20|CORTE", nullptr},
        {"AB/10", nullptr, "¡No existe la Orden de Trabajo AB!"},
        {"5001 OR 1=1/10", nullptr, "¡No existe la Orden de Trabajo 5001 OR 1=1!"},
        {"99999999999/10", nullptr, "¡No existe la Orden de Trabajo 99999999999!"},
        {"-5", nullptr, "¡No existe la Orden de Trabajo !"},
        {"123456789012345678901234567890", nullptr, "¡No existe la Orden de Trabajo 12345678!"},
    };
    int marcas = 0;
    for (const auto &caso : casos) {
        presentador->clear();
        // Operator 8 starts; operator 7's marks keep the pending state out of the way.
        // A code that names no order is asked again; the operator gives up there, and refuses
        // the multi-order start that an empty code offers.
        QList<Respuesta> valores{QStringLiteral("8"), QString::fromLatin1(caso.codigo)};
        if (!caso.marca)
            valores.append(std::nullopt);
        accion("08:00:00", "F6", valores, caso.marca ? QList<bool>{} : QList<bool>{false});
        if (caso.marca) {
            ++marcas;
            ASSERT_EQ(marcajes().size(), marcas) << caso.codigo;
            EXPECT_TRUE(marcajes().last().contains(QStringLiteral("Inicio Trabajo|-|") +
                                                   QString::fromLatin1(caso.marca)))
                << caso.codigo << " " << marcajes().last().toStdString();
            db->execute(QStringLiteral("DELETE FROM MARCAJE"));
            marcas = 0;
        } else {
            EXPECT_EQ(avisos(), QStringList({QString::fromUtf8(caso.aviso)})) << caso.codigo;
            EXPECT_TRUE(marcajes().isEmpty()) << caso.codigo;
        }
    }
    // An empty code offers a multi-order start; "NO" ends it.
    presentador->clear();
    accion("08:00:00", "F6", {QStringLiteral("8"), QString()}, {false});
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({QStringLiteral("¿Desea iniciar un Multimarcaje?")}));
    EXPECT_TRUE(marcajes().isEmpty());
}

TEST_P(AccionesTerminalDb, RespuestasNoValidasEnCadaPregunta)
{
    accion("08:00:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    ASSERT_EQ(marcajes().size(), 1);
    const QString piezas = QStringLiteral("¡El valor de Piezas Buenas es incorrecto! Repita por "
                                          "favor.");
    const QString defectuosas = QStringLiteral("¡El valor de Piezas Defectuosas es incorrecto! "
                                               "Repita por favor.");
    const QString tiempo = QStringLiteral("¡El valor de Tiempo Invertido es incorrecto! Repita "
                                          "por favor.");
    const QString operario = QStringLiteral("¡El operario no está definido!");
    const QString incidencia = QStringLiteral("¡La incidencia no está definida!");
    const QString centro = QStringLiteral("¡El Centro de Proceso no está definido!");
    const struct
    {
        const char *tecla;
        QList<Respuesta> valores;
        QList<bool> preguntas;
        QString aviso; // empty: the action ends silently
    } casos[] = {
        // The operator.
        {"F1", {QStringLiteral("abc")}, {}, operario},
        {"F1", {QStringLiteral("-7")}, {}, operario},
        {"F1", {QStringLiteral("99999999999")}, {}, operario},
        {"F1", {QString()}, {}, QString()},
        {"F1", {std::nullopt}, {}, QString()},
        // The good pieces of a finish (the start in hand is taken: "SI").
        {"F7", {QStringLiteral("7"), QStringLiteral("abc")}, {true}, piezas},
        {"F7", {QStringLiteral("7"), QStringLiteral("-3")}, {true}, piezas},
        {"F7", {QStringLiteral("7"), QStringLiteral("99999999999")}, {true}, piezas},
        {"F7", {QStringLiteral("7"), QString()}, {true}, QString()},
        {"F7", {QStringLiteral("7"), std::nullopt}, {true}, QString()},
        // The defective pieces (empty is accepted, so a cancel would finish: not in the table).
        {"F7",
         {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("x")},
         {true},
         defectuosas},
        {"F7",
         {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("-1")},
         {true},
         defectuosas},
        // The time of a direct report.
        {"SF6",
         {QStringLiteral("8"), QStringLiteral("5001/20"), QStringLiteral("0"), QString(),
          QStringLiteral("abc")},
         {},
         tiempo},
        {"SF6",
         {QStringLiteral("8"), QStringLiteral("5001/20"), QStringLiteral("0"), QString(),
          QStringLiteral("-1")},
         {},
         tiempo},
        {"SF6",
         {QStringLiteral("8"), QStringLiteral("5001/20"), QStringLiteral("0"), QString(),
          QStringLiteral("1e300")},
         {},
         tiempo},
        {"SF6",
         {QStringLiteral("8"), QStringLiteral("5001/20"), QStringLiteral("0"), QString(),
          std::nullopt},
         {},
         QString()},
        // The stop code and its centre (operator 8 has nothing pending).
        {"F8", {QStringLiteral("8"), QStringLiteral("abc")}, {}, incidencia},
        {"F8", {QStringLiteral("8"), QStringLiteral("-5")}, {}, incidencia},
        {"F8", {QStringLiteral("8"), QStringLiteral("99999")}, {}, incidencia},
        {"F8", {QStringLiteral("8"), QStringLiteral("5 OR 1=1")}, {}, incidencia},
        {"F8", {QStringLiteral("8"), QString()}, {}, QString()},
        {"F8",
         {QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("X' OR '1'='1")},
         {},
         centro},
        // A multi-order start's centre.
        {"F6", {QStringLiteral("8"), QString(), QStringLiteral("NADA")}, {true}, centro},
    };
    for (const auto &caso : casos) {
        presentador->clear();
        // A refused value is asked again, from an empty entry, and the operator gives up there;
        // not where an empty answer is itself an answer (no defective pieces, no centre).
        const bool repetida =
            !caso.aviso.isEmpty() && caso.aviso != defectuosas && caso.aviso != centro;
        QList<Respuesta> valores = caso.valores;
        if (repetida)
            valores.append(std::nullopt);
        accion("09:00:00", caso.tecla, valores, caso.preguntas);
        EXPECT_EQ(avisos(), caso.aviso.isEmpty() ? QStringList() : QStringList({caso.aviso}))
            << caso.tecla << " "
            << caso.valores.value(caso.valores.size() - 1).value_or("<x>").toStdString();
        if (repetida) {
            const std::vector<plat::ScriptedPresenter::Shown> &vistos = presentador->shown();
            std::vector<plat::ScriptedPresenter::Shown> preguntas;
            for (const plat::ScriptedPresenter::Shown &visto : vistos)
                if (visto.kind == plat::Presenter::Kind::Prompt)
                    preguntas.push_back(visto);
            ASSERT_GE(preguntas.size(), 2U) << caso.tecla;
            EXPECT_EQ(preguntas.back().text, preguntas[preguntas.size() - 2].text) << caso.tecla;
            EXPECT_TRUE(preguntas.back().value.isEmpty()) << caso.tecla;
        }
        EXPECT_EQ(marcajes().size(), 1) << caso.tecla;
        EXPECT_TRUE(terminal->CodigoOperario.isEmpty()) << caso.tecla;
        EXPECT_TRUE(terminal->PiezasBuenas.isEmpty()) << caso.tecla;
    }
}

TEST_P(AccionesTerminalDb, UnValorRechazadoSePideOtraVez)
{
    // An unknown operator, then the right one: one warning and the mark of the second code.
    accion("08:00:00", "F1", {QStringLiteral("99"), QStringLiteral("8")});
    EXPECT_EQ(avisos(), QStringList({QStringLiteral("¡El operario no está definido!")}));
    ASSERT_EQ(marcajes().size(), 1);
    EXPECT_TRUE(marcajes().last().startsWith(QStringLiteral("1|8|08:00:00|Entrada|")));

    // A start, then a finish whose good pieces are refused once and typed again.
    accion("08:10:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    presentador->clear();
    accion("09:00:00", "F7",
           {QStringLiteral("7"), QStringLiteral("-4"), QStringLiteral("4"), QStringLiteral("1")},
           {true, false});
    EXPECT_EQ(avisos(), QStringList({QStringLiteral("¡El valor de Piezas Buenas es "
                                                    "incorrecto! Repita por favor.")}));
    ASSERT_EQ(marcajes().size(), 3);
    EXPECT_TRUE(marcajes().last().contains(QStringLiteral("Final Trabajo|-|5001|10|SOLD|4|1|")))
        << marcajes().last().toStdString();

    // An order that does not exist, then one that does, at the same prompt.
    presentador->clear();
    accion("09:10:00", "F6",
           {QStringLiteral("8"), QStringLiteral("7777/10"), QStringLiteral("5001/20")});
    EXPECT_EQ(avisos(), QStringList({QStringLiteral("¡No existe la Orden de Trabajo 7777!")}));
    ASSERT_EQ(marcajes().size(), 4);
    EXPECT_TRUE(marcajes().last().contains(QStringLiteral("Inicio Trabajo|-|5001|20|CORTE")))
        << marcajes().last().toStdString();
}

TEST_P(AccionesTerminalDb, UnidadesDependientesSinControlSiguiente)
{
    // Units after the last control unit are its dependants, whatever their code sorts like.
    db->execute(
        QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, TipoOperacion, "
                       "CodigoProceso, Cantidad) VALUES (5001, 'ÿ1', 'Normal', 'SOLD', 1)"));
    db->execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, TipoOperacion, "
                               "CodigoProceso, Cantidad) VALUES (5001, 'z', 'Normal', 'SOLD', 1)"));
    const QStringList unidades =
        fabricacion->GetUnidadesDependientes(5001, QStringLiteral("C9")).split(u'\n');
    EXPECT_TRUE(unidades.contains(QStringLiteral("z"))) << unidades.join(u',').toStdString();
    EXPECT_TRUE(unidades.contains(QStringLiteral("ÿ1"))) << unidades.join(u',').toStdString();
    EXPECT_TRUE(fabricacion->EsPrimeraUnidadINT(5001, QStringLiteral("10")));
    EXPECT_FALSE(fabricacion->EsPrimeraUnidadINT(5001, QStringLiteral("20")));
    EXPECT_FALSE(fabricacion->EsPrimeraUnidadINT(0, QStringLiteral("10")));
    EXPECT_EQ(fabricacion->SituacionUnidadINTAnterior(5001, QStringLiteral("10")).value(4),
              QVariant(QStringLiteral("0")));
    EXPECT_EQ(fabricacion->GradoAvanceUnidadINT(5001, QStringLiteral("C9")), QStringLiteral("0"));
}

// With TraspasoMarcajesAuto on, a finish at the Terminal becomes its work report at once: the
// follow-ups the start-up installs reach the attendance module, the report is written and both
// marks of the pair are flagged as transferred; a plain entry transfers nothing.
TEST_P(AccionesTerminalDb, UnFinalDeTrabajoSeTraspasaAlParteAlMomento)
{
    db->execute(QStringLiteral("UPDATE PARAPRES SET TraspasoMarcajesAuto = 'SI'"));
    presencia->Parametros->Close();
    presencia->Parametros->Open();
    InstalarSeguimientosMarcaje();
    accion("08:00:00", "F1", {QStringLiteral("7")});
    accion("08:10:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")});
    accion("11:00:00", "F7", {QStringLiteral("7"), QStringLiteral("60"), QStringLiteral("2")},
           {true, true});
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    const plat::sql::Result partes = db->execute(
        QStringLiteral("SELECT CodigoOperario, NumeroOrden, Unidad, CodigoProceso, "
                       "CantidadRealizada, CantidadDefectuosas, GradoAvance, NumeroMarcaje "
                       "FROM PARTEF"));
    ASSERT_EQ(partes.rowCount(), 1);
    QStringList valores;
    for (int c = 0; c < partes.columnCount(); ++c)
        valores.append(partes.value(0, c).toString().trimmed());
    EXPECT_EQ(valores.join(u'|'), QStringLiteral("7|5001|10|SOLD|60|2|3|3"));
    const plat::sql::Result marcas = db->execute(QStringLiteral(
        "SELECT Numero FROM MARCAJE WHERE TraspasadoProduccion = 'SI' ORDER BY Numero"));
    ASSERT_EQ(marcas.rowCount(), 2);
    EXPECT_EQ(marcas.value(0, 0).toInt(), 2);
    EXPECT_EQ(marcas.value(1, 0).toInt(), 3);
}

// A finish with its transfer, on a terminal that has run for a while (its tables open, its
// statements translated), sends few statements on the company connection: the summary's order
// and unit, the number and the mark, both marks with their operator and unit, the schedule, the
// report and both flags. Each statement is a round trip to the server on a factory's network,
// paid by every terminal at a change of shift.
TEST_P(AccionesTerminalDb, UnFinalConSuTraspasoEnviaPocasSentencias)
{
    db->execute(QStringLiteral("UPDATE PARAPRES SET TraspasoMarcajesAuto = 'SI'"));
    presencia->Parametros->Close();
    presencia->Parametros->Open();
    InstalarSeguimientosMarcaje();
    plat::sql::Connection &conexion = form().Database->Conexion();
    terminal->SolicitarConformidad = false;
    const auto marcar = [&](const QString &Tipo, const char *Hora, int Inicio) {
        reloj->clock().set(plat::DateTime::fromDateTime(
            QDate(2026, 3, 17), QTime::fromString(QString::fromLatin1(Hora), u"HH:mm:ss")));
        terminal->CodigoOperario = QStringLiteral("7");
        terminal->NumeroOrden = QStringLiteral("5001");
        terminal->UnidadInterna = QStringLiteral("10");
        terminal->NumeroMarcajeInicio = Inicio;
        terminal->PiezasBuenas = QStringLiteral("12");
        terminal->PiezasDefectuosas = QStringLiteral("1");
        terminal->GradoAvance = QStringLiteral("2");
        QString resultado;
        terminal->RegistrarMarcaje(Tipo, resultado);
        terminal->InicializarDatosMarcaje();
        EXPECT_EQ(resultado, QStringLiteral("OK"));
        return terminal->NumeroUltimoMarcaje();
    };
    quint64 sentencias = 0;
    for (const char *inicio : {"08:00:00", "10:00:00"}) {
        const int numero = marcar(marcajes::kInicioTrabajo, inicio, 0);
        const quint64 antes = conexion.executedCount();
        marcar(QStringLiteral("Final Trabajo"), inicio[1] == '8' ? "09:00:00" : "11:00:00", numero);
        sentencias = conexion.executedCount() - antes;
    }
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM PARTEF")).value(0, 0).toInt(), 2);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE "
                                         "TraspasadoProduccion = 'SI'"))
                  .value(0, 0)
                  .toInt(),
              4);
    EXPECT_LE(sentencias, 7u);
}

// With CentroProcesoDesdeLista on, the centre is picked from the list of PROCESO under the site's
// filter instead of typed: for a stop, a multi-order start and the centre asked first. The filter
// reaches SQL only as the grammar writes it; an abandoned or empty list ends the action.
TEST_P(AccionesTerminalDb, CentroElegidoDeLaLista)
{
    db->execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('PINT', "
                               "'Pintura | lacado')"));
    const auto configurar = [this](const QString &Filtro, const char *CodigoPrimero = "NO") {
        db->execute(QStringLiteral("UPDATE PARAPRES SET CfgCapturaDatos = ?"),
                    {QStringLiteral("CentroProcesoDesdeLista=SI\r\nSolicitarCodigoProceso=") +
                     QString::fromLatin1(CodigoPrimero) +
                     QStringLiteral("\r\nFiltroCentroProceso=") + Filtro});
        presencia->Parametros->Close();
        presencia->Parametros->Open();
        terminal.reset();
        terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
    };
    // The list's rows as shown, and the row Fila picked (-1 abandons the list).
    QStringList mostradas;
    QString titulo;
    const auto elegir = [&](int Fila) {
        presentador->answerModal([&mostradas, &titulo, Fila](QDialog &d) {
            auto &lista = dynamic_cast<TfGENEMLIS &>(d);
            titulo = lista.windowTitle();
            mostradas.clear();
            for (lista.Temporal->First(); !lista.Temporal->Eof(); lista.Temporal->Next())
                mostradas.append(lista.TextoFilaActual());
            if (Fila < 0)
                return int(QDialog::Rejected);
            lista.Temporal->First();
            lista.Temporal->MoveBy(Fila);
            return int(QDialog::Accepted);
        });
    };
    const QString todas =
        QStringLiteral("CORTE|Corte láser\nPINT|Pintura ¦ lacado\nSOLD|Soldadura");

    const struct
    {
        const char *filtro;
        int fila;           // the row picked; -1 abandons; no list when the filter is refused
        const char *filas;  // the rows listed, "\n" between them
        const char *centro; // the stop's centre, or nullptr when no stop is started
        const char *aviso;
    } casos[] = {
        {"", 2, "", "SOLD", nullptr},
        {"Descripcion LIKE 'Pintura%' OR codigo = 'CORTE'", 1,
         "CORTE|Corte láser\nPINT|Pintura "
         "¦ lacado",
         "PINT", nullptr},
        {"", -1, "", nullptr, nullptr},
        {"Codigo IN ('NADA')", 0, "-", nullptr, nullptr},
        {"Codigo = 'A'; DELETE FROM PROCESO", 0, nullptr, nullptr,
         "¡El filtro de centros de proceso no es válido: el carácter \";\" no se admite!"},
        {"Codigo = 'A' OR 1=1", 0, nullptr, nullptr, nullptr},
    };
    accion("08:00:00", "F1", {QStringLiteral("7")});
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.filtro);
        configurar(QString::fromUtf8(caso.filtro));
        presentador->clear();
        mostradas = {QStringLiteral("<sin lista>")};
        if (caso.filas)
            elegir(caso.fila);
        accion("09:00:00", "F8", {QStringLiteral("7"), QStringLiteral("5")});
        if (caso.filas) {
            const QString esperadas = *caso.filas == '\0' ? todas
                                      : QLatin1String(caso.filas) == QLatin1String("-")
                                          ? QString()
                                          : QString::fromUtf8(caso.filas);
            EXPECT_EQ(mostradas.join(u'\n'), esperadas);
            EXPECT_EQ(titulo, QStringLiteral("Consulta de Centros de Proceso: "));
        }
        const QStringList marcas = marcajes();
        if (caso.centro) {
            ASSERT_EQ(marcas.size(), 2);
            EXPECT_EQ(marcas.last().section(u'|', 3), QStringLiteral("Inicio Parada|5|-|-|") +
                                                          QString::fromLatin1(caso.centro) +
                                                          QStringLiteral("|-|-|-"));
        } else {
            EXPECT_EQ(marcas.size(), 1) << marcas.join(u'\n').toStdString();
        }
        if (caso.aviso)
            EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(caso.aviso)});
        else if (!caso.filas)
            EXPECT_EQ(avisos().size(), 1);
        else
            EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
        // The typed prompt is never asked in list mode.
        EXPECT_FALSE(presentador->texts(plat::Presenter::Kind::Prompt)
                         .contains(QStringLiteral("Introduzca el Centro de Proceso:")));
        db->execute(QStringLiteral("DELETE FROM MARCAJE WHERE TipoMarcaje <> 'Entrada'"));
    }
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM PROCESO")).value(0, 0).toInt(), 3);

    // A multi-order start takes the centre from the list; abandoning it starts nothing.
    configurar(QString());
    elegir(0);
    accion("10:00:00", "F6", {QStringLiteral("7"), QString()}, {true});
    elegir(-1);
    accion("10:05:00", "F6", {QStringLiteral("8"), QString()}, {true});
    // The centre asked before the order: the picked one stays on the report.
    configurar(QStringLiteral("Codigo = 'SOLD'"), "SI");
    elegir(0);
    accion(
        "10:10:00", "SF6",
        {QStringLiteral("8"), QStringLiteral("5001/10"), QStringLiteral("5"), QStringLiteral("1")});
    const QStringList marcas = marcajes();
    ASSERT_EQ(marcas.size(), 3) << marcas.join(u'\n').toStdString();
    EXPECT_EQ(marcas[1].section(u'|', 1, 7),
              QStringLiteral("7|10:00:00|Inicio Trabajo|-|-|-|CORTE"));
    EXPECT_EQ(marcas[2].section(u'|', 1, 7), QStringLiteral("8|10:10:00|Parte|-|5001|10|SOLD"));
}
