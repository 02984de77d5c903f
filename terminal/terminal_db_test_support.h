/*
 * Builds a complete terminal over a real database for each test and tears it down again. SetUp()
 * creates the tables and seed rows first, then fixes the clock, then builds the data modules, and
 * the form last. A test then drives the form through accion(), which sets the time, queues
 * scripted answers and runs one action, and checks the outcome with lineas() on the stored rows or
 * avisos() on the warnings. The base class supplies the connections and the scripted presenter, so
 * its set-up has to run first and its tear-down last.
 */
#pragma once

#include "formulario_terminal.h"
#include "marco_principal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"

#include "common/valores_servicios.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/values.h"
#include "testing/test_support.h"

#include <QDialog>

#include <memory>
#include <optional>

// The Terminal on each engine, on a small factory: operators 7 and 8, centres CORTE and SOLD, an
// open order 5001 with units 10 and 20, a closed order 5002, a stop code 5, and the attendance
// parameters (two days of horizon, progress "2" by default, automatic transfer on). The user
// ADMIN is a configurator unless a test says otherwise; the clock stands on 17 March 2026.
class TerminalDbTest : public BasesDatosDbTest
{
protected:
    using Respuesta = std::optional<QString>;

    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp(), so it has
        // to be tested again here before the database is touched. Google Test still calls
        // TearDown() after this early return, where resetting the empty pointers does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // USUARIO has to exist before usuario() deletes from it and inserts into it.
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        usuario(QStringLiteral("Configurador"));
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla : {"OPERARIO", "PROCESO", "ORDENF", "UDADINT", "INCIDENC",
                                  "PARAPRES", "MARCAJE", "PARTEF", "PARAFABR"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        // These literals hold accented letters, so they are decoded as UTF-8, while the plain
        // table names above go through fromLatin1.
        for (const char *sentencia : {
                 "INSERT INTO OPERARIO (Codigo, Nombre) VALUES (7, 'Ana Pérez')",
                 "INSERT INTO OPERARIO (Codigo, Nombre) VALUES (8, 'Luis Gómez')",
                 "INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('CORTE', 'Corte láser')",
                 "INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('SOLD', 'Soldadura')",
                 "INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5001, "
                 "'Bastidor', 'Abierta')",
                 "INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5002, "
                 "'Soporte', 'Cerrada')",
                 "INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                 "TipoOperacion, CodigoProceso, Cantidad) VALUES (5001, '10', 'OP10', "
                 "'Soldar largueros', 'Normal', 'SOLD', 100)",
                 "INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                 "TipoOperacion, CodigoProceso, Cantidad) VALUES (5001, '20', 'OP20', "
                 "'Cortar refuerzos', 'Normal', 'CORTE', 100)",
                 "INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (5, 'Avería de máquina')",
             })
            db->execute(QString::fromUtf8(sentencia));
        // A terminal whose SolicitarConformidad is true puts a modal dialog on a mark, and
        // accion() queues answers only for prompts and questions.
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte, "
                                   "GradoAvanceDefecto, TraspasoMarcajesAuto, CfgCapturaDatos) "
                                   "VALUES (1, 2, '2', 'SI', ?)"),
                    {QStringLiteral("SolicitarConformidad=NO")});
        // Fixed before the modules and the form are built, so a time read during their
        // construction is already 08:00:00.
        reloj = std::make_unique<plat::ScopedClock>(
            plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(8, 0, 0)));
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        presencia->Parametros->SetDatabaseName(QStringLiteral("OKTPDX"));
        presencia->Parametros->Open();
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
        InstalarSeguimientosMarcaje();
        crearTerminal();
    }

    void TearDown() override
    {
        // The hooks are replaced by an empty set before the form and the modules go, so none stays
        // behind for the next test.
        Seguimientos() = SeguimientosMarcaje();
        terminal.reset();
        fabricacion.reset();
        presencia.reset();
        // The clock outlives the form and both modules, which are therefore destroyed under the
        // test's time and not the real one.
        reloj.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    void crearTerminal()
    {
        // Destroys the old form before the new one is constructed; assignment alone would have
        // both alive for a moment. A test can call this again to get a fresh form.
        terminal.reset();
        terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
        terminal->resize(1024, 700);
        terminal->show();
    }

    // The signed-on user ADMIN with the category Categoria.
    void usuario(const QString &Categoria)
    {
        // Deleting first lets a test call this again with another category without leaving two
        // ADMIN rows.
        baseGeneral().execute(QStringLiteral("DELETE FROM USUARIO WHERE Codigo = 'ADMIN'"));
        baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) "
                                             "VALUES ('ADMIN', 'Administrador', ?)"),
                              {Categoria});
    }

    // Hora needs two digits in each part, as in "08:30:00". The date stays the same, so this can
    // move the clock backwards but not past midnight.
    void hora(const char *Hora)
    {
        reloj->clock().set(plat::DateTime::fromDateTime(
            QDate(2026, 3, 17), QTime::fromString(QString::fromLatin1(Hora), u"HH:mm:ss")));
    }

    // Runs the action of Tecla at Hora with the prompts and questions answered in order.
    void accion(const char *Hora, const char *Tecla, const QList<Respuesta> &Valores,
                const QList<bool> &Preguntas = {})
    {
        hora(Hora);
        // Answers are queued before the action runs, because it asks its questions during the call
        // below.
        for (const Respuesta &valor : Valores)
            presentador->answerPrompt(valor);
        for (bool si : Preguntas)
            presentador->answerQuestion(si);
        terminal->Accion(QString::fromLatin1(Tecla))(*terminal);
        // The two checks catch opposite mistakes: with two answers queued, an action that asks
        // once leaves one unused, and one that asks three times leaves a prompt unanswered. Both
        // let the test go on and print the key and the hour.
        EXPECT_TRUE(presentador->allAnswersUsed()) << Tecla << " " << Hora;
        EXPECT_EQ(presentador->unanswered(), 0) << Tecla << " " << Hora;
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    // The rows of a statement on the company's database, values trimmed and joined by "|"
    // ("-" for null; times of day as HH:mm:ss).
    QStringList lineas(const QString &Sentencia)
    {
        // Rows keep the order the engine returns them in, so a statement with several rows needs
        // an ORDER BY to compare reliably.
        const plat::sql::Result filas = db->execute(Sentencia);
        QStringList resultado;
        for (int f = 0; f < filas.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < filas.columnCount(); ++c) {
                const QVariant valor = filas.value(f, c);
                plat::DateTime momento;
                // A DateTime counts in days, so a value below 1 has no date part: 0.5 prints as
                // 12:00:00. Strings are excluded first, so text that looks like a time is left as
                // it is. A row of 7, null and 0.5 as a time becomes "7|-|12:00:00".
                if (valor.isNull())
                    valores.append(QStringLiteral("-"));
                else if (valor.typeId() != QMetaType::QString &&
                         plat::sql::dateTimeOf(valor, momento) && momento.value() < 1)
                    valores.append(momento.time().toString(QStringLiteral("HH:mm:ss")));
                else
                    valores.append(valor.toString().trimmed());
            }
            resultado.append(valores.join(u'|'));
        }
        return resultado;
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<TMDFabricacion> fabricacion;
    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TfZULTPRIN> terminal;
};
