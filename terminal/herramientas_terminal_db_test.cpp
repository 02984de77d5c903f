#include "consulta_partes.h"
#include "herramientas_terminal.h"
#include "parametros_captura.h"
#include "terminal_db_test_support.h"

#include "data/table.h"
#include "dialogs/mantenimiento_lista.h"

#include <QAction>

namespace herramientas_terminal_db_test {

const QString kNoConfigurador = QStringLiteral("¡Es necesario ser un usuario con categoría de "
                                               "Configurador para realizar este proceso!");

// The rows a list dialog shows, one line each, fields joined by "|".
QStringList filasDialogo(QDialog &dialogo)
{
    auto *lista = dynamic_cast<TfGENEMLIS *>(&dialogo);
    if (!lista)
        return {QStringLiteral("<sin lista>")};
    QStringList filas;
    for (lista->Temporal->First(); !lista->Temporal->Eof(); lista->Temporal->Next())
        filas.append(lista->TextoFilaActual());
    return filas;
}

} // namespace herramientas_terminal_db_test

using namespace herramientas_terminal_db_test;

class HerramientasTerminalDb : public TerminalDbTest
{
protected:
    void menu(const char *Nombre)
    {
        auto *item = terminal->findChild<QAction *>(QString::fromLatin1(Nombre));
        ASSERT_NE(item, nullptr) << Nombre;
        item->trigger();
    }

    QString configuracion()
    {
        return db->execute(QStringLiteral("SELECT CfgCapturaDatos FROM PARAPRES"))
            .value(0, 0)
            .toString();
    }

    // A work report of operator Operario on 17 March 2026 (another day with Dia).
    void parte(int Operario, const char *Hora, const char *HoraFinal, const QVariant &Orden,
               const char *Centro, double Tiempo, int NumeroMarcaje, int Dia = 17)
    {
        const auto momento = [](const char *texto) {
            return QVariant::fromValue(plat::DateTime::fromDateTime(
                QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(texto), u"HH:mm:ss")));
        };
        const QVariant fecha =
            QVariant::fromValue(plat::DateTime::fromDateTime(QDate(2026, 3, Dia), QTime(0, 0)));
        db->execute(QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, FechaFinal, "
                                   "HoraFinal, NumeroOrden, CodigoProceso, Tiempo, "
                                   "NumeroMarcaje) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {Operario, fecha, momento(Hora), fecha, momento(HoraFinal), Orden,
                     QString::fromLatin1(Centro), Tiempo, NumeroMarcaje});
    }
};
INSTANTIATE_FOR_ENGINES(HerramientasTerminalDb);

// The editor of the capture parameters through the Terminal's menu: what is stored, what the
// next Terminal reads of it, and the texts that are refused without writing anything.
TEST_P(HerramientasTerminalDb, EditorDeParametrosDeCaptura)
{
    const QString iniciales = configuracion();
    // Confirmed with two values changed: the eight keys are stored.
    presentador->answerModal([](QDialog &dialogo) {
        auto &editor = dynamic_cast<EditorRegistroLineas &>(dialogo);
        EXPECT_EQ(editor.Valor(QStringLiteral("SolicitarConformidad")), QStringLiteral("NO"));
        // A key the record lacks shows the editor's default.
        EXPECT_EQ(editor.Valor(QStringLiteral("SolicitarGradoAvance")), QStringLiteral("SI"));
        editor.FijarValor(QStringLiteral("SolicitarConformidad"), QStringLiteral("SI"));
        editor.FijarValor(QStringLiteral("CentroProcesoDesdeLista"), QStringLiteral("SI"));
        editor.FijarValor(QStringLiteral("FiltroCentroProceso"),
                          QStringLiteral("codigo like 'CO%'"));
        return int(QDialog::Accepted);
    });
    menu("ParametrosCaptura");
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    const QString guardada = QStringLiteral(
        "SolicitarConformidad=SI\r\nSolicitarGradoAvance=SI\r\nSolicitarPiezasDefectuosas=SI\r\n"
        "SolicitarCodigoProceso=NO\r\nCentroProcesoDesdeLista=SI\r\n"
        "FiltroCentroProceso=codigo like 'CO%'\r\nTablaDocAVisualizar=\r\nNombreDocAVisualizar=");
    EXPECT_EQ(configuracion(), guardada);
    // The Terminal in use keeps what it read at its creation; the next one reads the new text.
    EXPECT_FALSE(terminal->SolicitarConformidad);
    crearTerminal();
    EXPECT_TRUE(terminal->SolicitarConformidad);
    EXPECT_TRUE(terminal->CentroProcesoDesdeLista);
    EXPECT_EQ(terminal->FiltroCentroProceso, QStringLiteral("codigo like 'CO%'"));
    // The list of centres under that filter, on the engine.
    const std::optional<QString> sentencia =
        SentenciaListaCentrosProceso(terminal->FiltroCentroProceso);
    ASSERT_TRUE(sentencia.has_value());
    EXPECT_EQ(lineas(*sentencia), QStringList{QStringLiteral("CORTE|Corte láser")});

    // Texts refused: nothing is written.
    const struct
    {
        const char *clave;
        const char *valor;
        const char *aviso;
    } rechazos[] = {
        {"FiltroCentroProceso", "Codigo = 'A'; DELETE FROM PROCESO",
         "el carácter \";\" no se admite"},
        {"FiltroCentroProceso", "Codigo = 'A' OR 1=1", "se esperaba una columna"},
        {"FiltroCentroProceso", "Tarifa > 0", "\"Tarifa\" no es una columna de PROCESO"},
        {"TablaDocAVisualizar", "PROGRAMA", "el valor \"PROGRAMA\" de TablaDocAVisualizar"},
    };
    for (const auto &rechazo : rechazos) {
        presentador->clear();
        presentador->answerModal([&rechazo](QDialog &dialogo) {
            dynamic_cast<EditorRegistroLineas &>(dialogo).FijarValor(
                QString::fromLatin1(rechazo.clave), QString::fromLatin1(rechazo.valor));
            return int(QDialog::Accepted);
        });
        menu("ParametrosCaptura");
        ASSERT_EQ(avisos().size(), 1) << rechazo.valor;
        EXPECT_TRUE(avisos().first().startsWith(
            QStringLiteral("¡Los parámetros de captura no se han guardado: ")))
            << avisos().first().toStdString();
        EXPECT_TRUE(avisos().first().contains(QString::fromUtf8(rechazo.aviso)))
            << avisos().first().toStdString();
        EXPECT_EQ(configuracion(), guardada);
    }
    // The statement of the list is never built from a refused filter.
    presentador->clear();
    EXPECT_FALSE(SentenciaListaCentrosProceso(QStringLiteral("1=1) OR (1=1")).has_value());
    EXPECT_EQ(avisos().size(), 1);

    // Cancelled: the defaults with the current values, that is the text as it was.
    presentador->clear();
    presentador->answerModal([](QDialog &dialogo) {
        dynamic_cast<EditorRegistroLineas &>(dialogo).FijarValor(
            QStringLiteral("SolicitarConformidad"), QStringLiteral("NO"));
        return int(QDialog::Rejected);
    });
    menu("ParametrosCaptura");
    EXPECT_EQ(configuracion(), guardada);
    EXPECT_NE(iniciales, guardada);
}

// Only a configurator or an administrator edits the capture parameters or sets the manual
// clock; anybody else is told so, and nothing opens.
TEST_P(HerramientasTerminalDb, DerechosDeConfigurador)
{
    const struct
    {
        const char *categoria;
        bool permitido;
    } casos[] = {{"Normal", false}, {"", false}, {"Configurador", true}, {"Administrador", true}};
    for (const auto &caso : casos) {
        usuario(QString::fromLatin1(caso.categoria));
        presentador->clear();
        presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
        menu("ParametrosCaptura");
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Modal).size(), caso.permitido ? 1 : 0)
            << caso.categoria;
        menu("FechayHoraManual"); // the date prompt is cancelled
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt).size(), caso.permitido ? 1 : 0)
            << caso.categoria;
        EXPECT_EQ(avisos(),
                  caso.permitido ? QStringList() : QStringList({kNoConfigurador, kNoConfigurador}))
            << caso.categoria;
        EXPECT_EQ(terminal->FechaManual.value(), -1) << caso.categoria;
    }
}

// The manual date and time: set through the menu, shown by the clock and taken by the marks
// until it is switched off; an invalid date or time leaves it off.
TEST_P(HerramientasTerminalDb, FechaYHoraManual)
{
    auto *item = terminal->findChild<QAction *>(QStringLiteral("FechayHoraManual"));
    ASSERT_NE(item, nullptr);
    const struct
    {
        const char *fecha;
        const char *hora;
        const char *aviso;
    } rechazos[] = {
        {"31/02/2026", nullptr, "Nueva Fecha"},
        {"mañana", nullptr, "Nueva Fecha"},
        {"16/03/2026", "25:00:00", "Nueva Hora"},
    };
    for (const auto &rechazo : rechazos) {
        presentador->clear();
        presentador->answerPrompt(QString::fromUtf8(rechazo.fecha));
        if (rechazo.hora)
            presentador->answerPrompt(QString::fromLatin1(rechazo.hora));
        menu("FechayHoraManual");
        ASSERT_EQ(avisos().size(), 1) << rechazo.fecha;
        EXPECT_TRUE(avisos().first().contains(QString::fromLatin1(rechazo.aviso)))
            << avisos().first().toStdString();
        EXPECT_EQ(terminal->FechaManual.value(), -1);
        EXPECT_FALSE(item->isChecked());
    }

    presentador->clear();
    presentador->answerPrompt(QStringLiteral("16/03/2026"));
    presentador->answerPrompt(QStringLiteral("7:30:15"));
    menu("FechayHoraManual");
    // The proposals are the clock's date and time.
    const auto &mostrados = presentador->shown();
    ASSERT_EQ(mostrados.size(), 2u);
    EXPECT_EQ(mostrados[0].text, QStringLiteral("Introduzca la Nueva Fecha: "));
    EXPECT_EQ(mostrados[0].value, QStringLiteral("17/03/2026"));
    EXPECT_EQ(mostrados[1].value, QStringLiteral("8:00:00"));
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(terminal->TextoDisplay(), QStringLiteral("16 de Marzo de 2026 - Hora 7:30:15"));
    // A mark an hour later on the real clock still takes the manual date and time.
    accion("09:00:00", "F1", {QStringLiteral("8")});
    terminal->Timer1Timer();
    EXPECT_EQ(terminal->TextoDisplay(), QStringLiteral("Marcaje registrado correctamente"));
    EXPECT_EQ(terminal->TextoRelojDisplay(), QStringLiteral("16 de Marzo de 2026 - Hora 7:30:15"));
    EXPECT_EQ(lineas(QStringLiteral("SELECT CodigoOperario, Hora FROM MARCAJE")),
              QStringList{QStringLiteral("8|07:30:15")});
    plat::DateTime fecha;
    ASSERT_TRUE(plat::sql::dateTimeOf(
        db->execute(QStringLiteral("SELECT Fecha FROM MARCAJE")).value(0, 0), fecha));
    EXPECT_EQ(fecha.date(), QDate(2026, 3, 16));

    // Off again: the clock runs.
    presentador->clear();
    menu("FechayHoraManual");
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(terminal->FechaManual.value(), -1);
    EXPECT_EQ(terminal->HoraManual.value(), -1);
    EXPECT_EQ(terminal->TextoDisplay(), QStringLiteral("17 de Marzo de 2026 - Hora 9:00:00"));
}

// F12: a day's reports of one operator or one centre, with reports and stops that have no
// order, or whose order is gone, listed all the same (the list's whole-number column shows a
// missing order as 0).
TEST_P(HerramientasTerminalDb, ConsultaDePartes)
{
    parte(7, "08:10:00", "09:00:00", 5001, "SOLD", 0.83, 3);
    parte(7, "09:00:00", "09:30:00", QVariant(), "CORTE", 0.5, 5); // a stop
    parte(7, "11:30:00", "11:30:00", 4711, "SOLD", 1.5, 0);        // its order is gone
    parte(7, "07:00:00", "07:30:00", QVariant(), "GONE", 0.25, 1); // a centre that is gone
    parte(8, "08:00:00", "09:00:00", 5001, "SOLD", 1, 2);
    parte(7, "08:00:00", "09:00:00", 5001, "SOLD", 1, 9, 16); // another day
    // A description as wide as ORDENF allows, holding the list's separator: cut to the list's
    // width, the row neither shifted nor refused.
    db->execute(QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES "
                               "(5003, 'Bastidor | soporte largo para la cabina', 'Abierta')"));
    parte(7, "12:00:00", "12:30:00", 5003, "SOLD", 0.5, 11);
    const QStringList delOperario7 = {
        QStringLiteral("7|7:00:00|7:30:00|GONE||||0,25"),
        QStringLiteral("7|8:10:00|9:00:00|SOLD|Soldadura|5001|Bastidor|0,83"),
        QStringLiteral("7|9:00:00|9:30:00|CORTE|Corte láser|||0,5"),
        QStringLiteral("7|11:30:00|11:30:00|SOLD|Soldadura|4711||1,5"),
        QStringLiteral("7|12:00:00|12:30:00|SOLD|Soldadura|5003|Bastidor ¦ soporte l|0,5"),
    };

    // By operator: codes that are no operator are told and asked again.
    QStringList filas;
    QString titulo;
    presentador->answerModal([&](QDialog &dialogo) {
        filas = filasDialogo(dialogo);
        titulo = dialogo.windowTitle();
        return int(QDialog::Accepted);
    });
    accion("12:00:00", "F12",
           {QStringLiteral("17/03/2026"), QStringLiteral("abc"), QStringLiteral("7 OR 1=1"),
            QStringLiteral("99"), QStringLiteral("7")},
           {true});
    EXPECT_EQ(titulo, QStringLiteral("Partes del operario: 7"));
    EXPECT_EQ(filas, delOperario7);
    EXPECT_EQ(avisos(), QStringList(3, QStringLiteral("¡El operario no está definido!")));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList{QStringLiteral("Desea consultar los partes de un operario?")});

    // A cancelled prompt, an empty answer or "000" end the consultation: no list.
    for (const Respuesta &respuesta :
         {Respuesta(), Respuesta(QString()), Respuesta(QStringLiteral("000"))}) {
        presentador->clear();
        accion("12:00:00", "F12", {QStringLiteral("17/03/2026"), respuesta}, {true});
        EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Modal).isEmpty());
    }
    // An invalid date ends it at once.
    presentador->clear();
    accion("12:00:00", "F12", {QStringLiteral("32/03/2026")});
    EXPECT_EQ(avisos().size(), 1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Modal).isEmpty());

    // By centre: the list of centres, SOLD picked, then its reports of the day.
    presentador->clear();
    QStringList centros;
    presentador->answerModal([&](QDialog &dialogo) {
        centros = filasDialogo(dialogo);
        auto &lista = dynamic_cast<TfGENEMLIS &>(dialogo);
        lista.Temporal->First();
        lista.Temporal->Next();
        return int(QDialog::Accepted);
    });
    presentador->answerModal([&](QDialog &dialogo) {
        filas = filasDialogo(dialogo);
        titulo = dialogo.windowTitle();
        return int(QDialog::Accepted);
    });
    accion("12:00:00", "F12", {QStringLiteral("17/03/2026")}, {false});
    EXPECT_EQ(presentador->shown().front().value, QStringLiteral("17/03/2026")); // the clock's day
    EXPECT_EQ(centros,
              QStringList({QStringLiteral("CORTE|Corte láser"), QStringLiteral("SOLD|Soldadura")}));
    EXPECT_EQ(titulo, QStringLiteral("Partes del centro de proceso: SOLD"));
    EXPECT_EQ(filas,
              QStringList({QStringLiteral("8|8:00:00|9:00:00|SOLD|Soldadura|5001|Bastidor|1"),
                           delOperario7[1], delOperario7[3], delOperario7[4]}));
    EXPECT_TRUE(terminal->CodigoProceso.isEmpty() || terminal->CodigoOperario.isEmpty());
}

// F11: the order must exist and be open; its document is printed through the work-order
// listing, which says when no work-order format exists. No mark is written.
TEST_P(HerramientasTerminalDb, DocumentoDeLaOrden)
{
    const struct
    {
        const char *orden;
        const char *aviso;
    } casos[] = {
        {"5001", "¡Debe definir el Formato del Impreso"},
        {"AB", "¡No existe la Orden de Trabajo AB!"},
        {"5001 OR 1=1", "¡No existe la Orden de Trabajo 5001 OR 1=1!"},
        {"99999999999", "¡No existe la Orden de Trabajo 99999999999!"},
        {"5002", "¡La Orden de Trabajo 5002 está cerrada!"},
    };
    for (const auto &caso : casos) {
        presentador->clear();
        accion("09:00:00", "F11", {QString::fromLatin1(caso.orden)});
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(caso.aviso)}) << caso.orden;
    }
    EXPECT_TRUE(lineas(QStringLiteral("SELECT Numero FROM MARCAJE")).isEmpty());
    EXPECT_TRUE(terminal->NumeroOrden.isEmpty());
}
