/*
 * Runs the message routines against a real services form and a scripted presenter that records
 * what is shown and supplies the answers. The main test describes each routine in and out of the
 * silent mode as a row, and the fixture turns a row into a result: what was shown, collected,
 * answered, and whether the application was asked to end. The other tests cover the exact word
 * that silences, the accumulation of messages, details, the lock question and a call without a
 * form. A form must exist before a message routine is called, so each scope creates it first.
 */
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"

#include "services/geneinic.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using Kind = plat::Presenter::Kind;

namespace {

// What one call of a message routine did: what it showed, what it collected and its answer.
struct MensajesResultado
{
    std::vector<plat::ScriptedPresenter::Shown> mostrado;
    QString recogido;
    QString respuesta;
    // Records the request to end, not an actual exit, which lets a fatal error be tested inside
    // the running process.
    bool terminacion = false;
};

struct MensajesCaso
{
    const char *nombre;
    // Routines without an answer return an empty text, so that one signature serves for them all.
    std::function<QString()> llamada; // runs the routine and returns its answer
    bool silencioso;
    // The expected outcome.
    int mostrados;
    // Kind and title are compared only when a message is shown; in the silent rows they are
    // fillers.
    Kind tipo;
    const char *titulo;
    const char *recogido;
    const char *respuesta;
    bool terminacion;
};

} // namespace

class MensajesTest : public ::testing::Test
{
protected:
    // Builds a new form and presenter for each case, so neither collected messages nor unused
    // answers pass to the next. The result holds its own values because both objects are gone when
    // the caller reads it.
    MensajesResultado ejecutar(const MensajesCaso &caso)
    {
        AmbitoGENEINIC servicios;
        plat::ScopedScriptedPresenter guion;
        // Both answers are prepared for all cases, silent ones too: if a silent question reached
        // the presenter it would come back "SI" instead of its default "NO", and the row would
        // fail.
        guion->answerQuestion(true);
        guion->answerPrompt(QStringLiteral("tecleado"));
        servicios->SetGradoSilencioProceso(caso.silencioso ? QStringLiteral("Silenciosa")
                                                           : QString());
        MensajesResultado r;
        r.respuesta = caso.llamada();
        r.mostrado = guion->shown();
        r.recogido = servicios->MensajeProceso;
        // Read before the events are processed, while the request to end is still pending.
        r.terminacion = servicios->TerminacionSolicitada();
        QCoreApplication::processEvents(); // runs the queued end of the application: no loop
        return r;
    }
};

TEST_F(MensajesTest, CadaRutinaDentroYFueraDelModoSilencioso)
{
    const QString texto = QStringLiteral("Texto del mensaje");
    const auto informacion = [texto] {
        MensajeInformacion(texto);
        return QString();
    };
    const auto aviso = [texto] {
        MensajeAviso(texto);
        return QString();
    };
    const auto fatal = [texto] {
        MensajeErrorFatal(texto);
        return QString();
    };
    const auto preguntaNo = [texto] {
        // A previous content that must not survive: the silent mode has to replace it with the
        // default, not leave it alone.
        QString r = QStringLiteral("previa");
        MensajePregunta(texto, QStringLiteral("NO"), r);
        return r;
    };
    const auto preguntaSi = [texto] {
        QString r;
        MensajePregunta(texto, QStringLiteral("SI"), r);
        return r;
    };
    const auto pedir = [texto] {
        // The opposite of the question: in the silent mode this initial value must come back
        // unchanged.
        QString v = QStringLiteral("inicial");
        MensajePedirValor(texto, v);
        return v;
    };
    const auto pedirVacio = [texto] {
        QString v;
        MensajePedirValor(texto, v);
        return v;
    };
    // Turns the boolean into "SI" or "NO" so that it fits the answer column.
    const auto bloqueo = [] { return SiNo(PreguntarReintentarBloqueo()); };
    const char *const crlfTexto = "\r\nTexto del mensaje";

    const MensajesCaso casos[] = {
        {"informacion", informacion, false, 1, Kind::Information, "Información", "", "", false},
        {"informacion silenciosa", informacion, true, 0, Kind::Information, "", crlfTexto, "",
         false},
        {"aviso", aviso, false, 1, Kind::Warning, "Advertencia", "", "", false},
        {"aviso silencioso", aviso, true, 0, Kind::Warning, "", crlfTexto, "", false},
        {"error fatal", fatal, false, 1, Kind::Error, "Error", "", "", true},
        {"error fatal silencioso", fatal, true, 0, Kind::Error, "", crlfTexto, "", false},
        // The script answers yes to the question and "tecleado" to the prompt.
        {"pregunta", preguntaNo, false, 1, Kind::Question, "Confirmar", "", "SI", false},
        {"pregunta silenciosa", preguntaNo, true, 0, Kind::Question, "", "", "NO", false},
        {"pregunta silenciosa por defecto SI", preguntaSi, true, 0, Kind::Question, "", "", "SI",
         false},
        {"pedir valor", pedir, false, 1, Kind::Prompt, "Pregunta", "", "tecleado", false},
        {"pedir valor silencioso", pedir, true, 0, Kind::Prompt, "", "", "inicial", false},
        {"pedir valor vacio silencioso", pedirVacio, true, 0, Kind::Prompt, "", "", "", false},
        {"bloqueo", bloqueo, false, 1, Kind::Question, "Confirmar", "", "SI", false},
        {"bloqueo silencioso", bloqueo, true, 0, Kind::Question, "", "", "NO", false},
    };
    for (const MensajesCaso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const MensajesResultado r = ejecutar(caso);
        // Fatal on purpose: the checks below take the first message shown, which must exist.
        ASSERT_EQ(int(r.mostrado.size()), caso.mostrados);
        if (caso.mostrados == 1) {
            EXPECT_EQ(r.mostrado.front().kind, caso.tipo);
            EXPECT_EQ(r.mostrado.front().caption, QString::fromUtf8(caso.titulo));
        }
        EXPECT_EQ(r.recogido, QString::fromUtf8(caso.recogido));
        EXPECT_EQ(r.respuesta, QString::fromUtf8(caso.respuesta));
        EXPECT_EQ(r.terminacion, caso.terminacion);
    }
}

TEST_F(MensajesTest, SoloLaPalabraExactaActivaElSilencio)
{
    // Near misses of the word: other capitals, a trailing blank, another ending and nothing at
    // all. With each of them the warning must be shown and nothing collected.
    for (const char *grado : {"silenciosa", "Silenciosa ", "SILENCIOSA", "Silencioso", ""}) {
        SCOPED_TRACE(grado);
        AmbitoGENEINIC servicios;
        plat::ScopedScriptedPresenter guion;
        servicios->SetGradoSilencioProceso(QString::fromUtf8(grado));
        MensajeAviso(QStringLiteral("T1"));
        EXPECT_EQ(guion->texts(Kind::Warning), QStringList{QStringLiteral("T1")});
        EXPECT_TRUE(servicios->MensajeProceso.isEmpty());
    }
}

TEST_F(MensajesTest, LosMensajesSilenciososSeAcumulanHastaVaciarlos)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    MensajeAviso(QStringLiteral("T1"));
    MensajeErrorFatal(QStringLiteral("T2"));
    MensajeInformacion(QStringLiteral("T3"));
    EXPECT_EQ(servicios->MensajeProceso, QStringLiteral("\r\nT1\r\nT2\r\nT3"));
    EXPECT_FALSE(servicios->TerminacionSolicitada()); // the fatal error did not end the run
    EXPECT_TRUE(guion->shown().empty());

    // Setting the mode empties what was collected, even when it is the same mode again. A caller
    // has to read MensajeProceso before that.
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"), QStringLiteral("ignorado"));
    EXPECT_TRUE(servicios->MensajeProceso.isEmpty());
    MensajeAviso(QStringLiteral("T4"));
    EXPECT_EQ(servicios->MensajeProceso, QStringLiteral("\r\nT4"));
}

// A warning with details: shown with them, folded, their passwords masked; collected (silent
// mode, or the collection of messages) as its text alone; without details, a plain warning.
TEST_F(MensajesTest, AvisoConDetalles)
{
    // The value between quotes after Clave is what must turn into asterisks; the rest of the
    // statement has to stay readable.
    const QString detalles = QStringLiteral("Sentencia SQL: UPDATE USUARIO SET Clave = 'secreta'");
    const QString enmascarados =
        QStringLiteral("Sentencia SQL: UPDATE USUARIO SET Clave = '*****'");
    const struct
    {
        const char *nombre;
        const char *grado;
        bool lista;
        QString detalles;
        // The expected outcome: the details shown (none when nothing is shown), what was collected.
        std::optional<QString> mostrados;
        const char *recogido;
        const char *enLista;
    } casos[] = {
        {"mostrado", "", false, detalles, enmascarados, "", ""},
        {"sin detalles", "", false, QString(), QString(), "", ""},
        {"silencioso", "Silenciosa", false, detalles, std::nullopt, "\r\nSin conexión", ""},
        {"lista de mensajes", "", true, detalles, std::nullopt, "", "Sin conexión\r\n"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AmbitoGENEINIC servicios;
        plat::ScopedScriptedPresenter guion;
        servicios->SetGradoSilencioProceso(QString::fromUtf8(caso.grado));
        // "ON" starts the collection in a list, a separate mechanism from the silent mode: the two
        // store in different fields, and each row checks both.
        servicios->InicializarListaMensajes(caso.lista ? QStringLiteral("ON") : QString());
        MensajeAvisoDetalles(QStringLiteral("Sin conexión"), caso.detalles);
        // An absent value means that no box is expected, while an empty text means a box without
        // details, as in the row "sin detalles".
        if (caso.mostrados) {
            ASSERT_EQ(guion->shown().size(), 1u);
            EXPECT_EQ(guion->shown().front().kind, Kind::Warning);
            EXPECT_EQ(guion->shown().front().caption, QStringLiteral("Advertencia"));
            EXPECT_EQ(guion->shown().front().text, QStringLiteral("Sin conexión"));
            EXPECT_EQ(guion->shown().front().details, *caso.mostrados);
        } else {
            EXPECT_TRUE(guion->shown().empty());
        }
        EXPECT_EQ(servicios->MensajeProceso, QString::fromUtf8(caso.recogido));
        EXPECT_EQ(Servicios().ListaMensajes, QString::fromUtf8(caso.enLista));
        // Ends the collection before the next case. The list belongs to Servicios(), not to the
        // form created in this loop, and it must be read before this call.
        servicios->InicializarListaMensajes(QString());
    }
}

TEST_F(MensajesTest, PreguntarReintentarBloqueoPreguntaElTextoFijoConNoPorDefecto)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // Only one answer is prepared, so the first question uses it and the second finds none.
    guion->answerQuestion(false);
    EXPECT_FALSE(PreguntarReintentarBloqueo());
    ASSERT_EQ(guion->texts(Kind::Question).size(), 1);
    EXPECT_EQ(guion->texts(Kind::Question).front(),
              QStringLiteral("  ¡ El registro está bloqueado por otro usuario !.   "
                             "¿ Desea intentarlo de nuevo ?."));
    // Unanswered, the question takes its default: no.
    EXPECT_FALSE(PreguntarReintentarBloqueo());
    // Shows that the second no came from the default and not from a leftover answer.
    EXPECT_EQ(guion->unanswered(), 1);
}

TEST_F(MensajesTest, SinFormularioDeServiciosFallaConClaridad)
{
    // Precondition of the test: no form may be alive here, so earlier ones must have been
    // destroyed with their scopes.
    ASSERT_EQ(TfGENEINIC::Instancia(), nullptr);
    // A missing form has to surface as an exception that can be caught, not as a lost message.
    EXPECT_THROW(MensajeAviso(QStringLiteral("x")), plat::FatalError);
}
