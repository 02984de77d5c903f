/*
 * Tests the form that carries a program's shared services: its life as the single instance over a
 * session's connections, the dialogs it raises, its progress window and the process-wide service
 * values. The form tests open an AmbitoGENEINIC, which supplies the session and the form and takes
 * both down at the end of its scope. Dialogs go to a scripted presenter that replays queued
 * answers and records what was shown, so a test calls the service and then reads the record. The
 * instance, the installed session, the progress window factory and the service values outlive a
 * single call, so each test has to leave them as the next one expects.
 */
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/ventana_progreso_servicios.h"

#include "common/mensajes.h"
#include "data/conexion_ado.h"
#include "data/database.h"
#include "data/sesion_programa.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include <vector>

#include <gtest/gtest.h>

using Kind = plat::Presenter::Kind;

namespace {

// A progress window as the listings build one: a widget and a component of the application.
class GeneinicVentanaProgresoDePrueba :
    public QLabel,
    public plat::Component,
    public VentanaProgreso
{
public:
    // The owner is passed to the component base only. The label gets no Qt parent, so it is a
    // top-level window whose lifetime follows the component side.
    explicit GeneinicVentanaProgresoDePrueba(plat::Component &owner)
        : plat::Component(&owner)
    {
        // geneinicProgresoAbierto() finds the window by this name, so the two literals must change
        // together.
        SetName(QStringLiteral("fGENEPROG"));
        ++creadas;
    }
    ~GeneinicVentanaProgresoDePrueba() override { ++liberadas; }
    void SetTextoProgreso(const QString &Texto) override { setText(Texto); }

    // Static, so the counts can still be read after the window they describe has been deleted.
    static inline int creadas = 0;
    static inline int liberadas = 0;
};

// Returns null both when no component has that name and when the one found is of another type, so
// callers can use null as "no window open".
GeneinicVentanaProgresoDePrueba *geneinicProgresoAbierto()
{
    return dynamic_cast<GeneinicVentanaProgresoDePrueba *>(
        plat::Component::Application().FindComponent(QStringLiteral("fGENEPROG")));
}

} // namespace

TEST(TfGENEINIC, UnaInstanciaDeLaAplicacionSobreLasConexionesDeLaSesion)
{
    // Asking for the form before a scope has created it throws rather than creating one on demand.
    // This also requires that no earlier test has left an instance behind.
    EXPECT_THROW(fGENEINIC(), plat::FatalError);
    {
        AmbitoGENEINIC servicios;
        TfGENEINIC &f = fGENEINIC();
        SesionPrograma &sesion = servicios.Sesion();
        EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("FGENEINIC")),
                  static_cast<plat::Component *>(&f));
        EXPECT_EQ(f.Owner(), &plat::Component::Application());
        EXPECT_FALSE(f.isVisible());
        // A second form is refused both through Crear and through the constructor, even with a
        // different owner.
        EXPECT_THROW(TfGENEINIC::Crear(sesion), plat::Error);
        plat::Component otroDueno;
        EXPECT_THROW({ TfGENEINIC segunda(&otroDueno, sesion); }, plat::Error);
        // The constructor that threw must leave no trace: an entry still registered in this owner
        // would point to an object that was never completed.
        EXPECT_EQ(otroDueno.ComponentCount(), 0);
        EXPECT_EQ(&fGENEINIC(), &f);

        // The form works on the session's components and owns none of them: they stay when it
        // goes.
        EXPECT_EQ(f.ComponentCount(), 0);
        // The order matters, because vectors compare element by element: company, general,
        // alternative. ConexionesAplicacion() must return the same sequence.
        const std::vector<TOKTDatabase *> conexiones = {f.Database, f.DatabaseGeneral,
                                                        f.DatabaseAlt};
        // The parentheses around the expected vector keep the preprocessor from splitting its
        // braced list at the commas into extra macro arguments.
        EXPECT_EQ(conexiones,
                  (std::vector<TOKTDatabase *>{&sesion.BaseEmpresa(), &sesion.BaseGeneral(),
                                               &sesion.BaseAlternativa()}));
        EXPECT_EQ(f.ConexionesAplicacion(), conexiones);
        EXPECT_EQ(f.ADOConnection, &sesion.ConexionADO());
        EXPECT_EQ(f.ADOConnectionAlt, &sesion.ConexionADOAlternativa());
        EXPECT_EQ(&f.ConexionEmpresa(), f.Database);
        EXPECT_EQ(&f.ConexionGeneral(), f.DatabaseGeneral);
        EXPECT_EQ(&f.ConexionAlternativa(), f.DatabaseAlt);
        EXPECT_TRUE(f.GradoSilencioProceso.isEmpty());
        EXPECT_TRUE(f.MensajeProceso.isEmpty());
        // The company session installed is the session's, over the form's company and general
        // connections.
        ASSERT_EQ(SesionInstalada(), &sesion.Empresa());
        EXPECT_EQ(&Sesion().BaseEmpresa(), f.Database);
        EXPECT_EQ(&Sesion().BaseGeneral(), f.DatabaseGeneral);

        // Made again over the same session, after the first has gone.
        TfGENEINIC::Destruir();
        // Destroying the form leaves the session installed with its three connections, which is
        // what lets a new form be built over it. From here on the reference f dangles and must not
        // be used.
        EXPECT_EQ(SesionInstalada(), &sesion.Empresa());
        EXPECT_EQ(sesion.Conexiones().size(), 3u);
        EXPECT_EQ(TfGENEINIC::Crear(sesion).Database, &sesion.BaseEmpresa());
    }
    // Instancia() reports absence with null, whereas fGENEINIC() throws. The form gone here is the
    // second one, which the scope removed although the test created it by hand.
    EXPECT_EQ(TfGENEINIC::Instancia(), nullptr);
    // The session goes after the form: nothing refers to its freed connections.
    EXPECT_EQ(SesionInstalada(), nullptr);
    EXPECT_THROW(Sesion(), plat::FatalError);
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("fGENEINIC")), nullptr);
    // It can be created again, as the tests do one after another.
    AmbitoGENEINIC otra;
    EXPECT_NE(TfGENEINIC::Instancia(), nullptr);
}

TEST(TfGENEINIC, MensajePorTipos)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // Answers are used up in the order of the table rows below, questions and prompts alike, so
    // moving a row means moving its answer. The two question answers contradict the row's default:
    // false with default SI must give NO, and true with default NO must give SI, which shows that
    // the reply comes from the user.
    guion->answerQuestion(false);
    guion->answerQuestion(true);
    guion->answerPrompt(QStringLiteral("1234"));
    guion->answerPrompt(std::nullopt);
    guion->answerPrompt(QStringLiteral("secreta"));

    using Entry = plat::Presenter::Entry;
    const struct
    {
        // A null inicialMostrada marks a row that is not a prompt, and the checks on the entry are
        // then skipped. The row for type E stays last because it sets the termination request,
        // which the other rows expect to be false.
        const char *tipo, *respuestaInicial, *defecto;
        Kind mostrado;
        const char *titulo, *respuesta, *inicialMostrada;
        bool terminacion;
        Entry entrada = Entry::Plain;
    } casos[] = {
        {"I", "x", "NO", Kind::Information, "Información", "x", nullptr, false},
        {"A", "x", "NO", Kind::Warning, "Advertencia", "x", nullptr, false},
        {"C", "", "SI", Kind::Question, "Confirmar", "NO", nullptr, false},
        {"C", "", "NO", Kind::Question, "Confirmar", "SI", nullptr, false},
        {"P", "inicial", "NO", Kind::Prompt, "Pregunta", "1234", "inicial", false},
        {"P", "inicial", "NO", Kind::Prompt, "Pregunta", "", "inicial", false}, // cancelled
        // A password prompt: an empty, hidden entry, and the answer recorded nowhere.
        {"P", "Password", "NO", Kind::Prompt, "Pregunta", "secreta", "", false, Entry::Secret},
        {"Z", "x", "NO", Kind::Information, "", "x", nullptr, false}, // unknown: the bare text
        {"E", "x", "NO", Kind::Error, "Error", "x", nullptr, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        const size_t antes = guion->shown().size();
        // Passed in as the initial text and read back as the reply. Messages that ask nothing must
        // leave it alone, so "x" goes in and "x" comes out.
        QString respuesta = QString::fromUtf8(c.respuestaInicial);
        fGENEINIC().Mensaje(QString::fromUtf8(c.tipo), QStringLiteral("texto"), respuesta,
                            QString::fromUtf8(c.defecto));
        // Exactly one dialog per call. It is an ASSERT because the next line takes the last
        // record, which must exist.
        ASSERT_EQ(guion->shown().size(), antes + 1);
        const plat::ScriptedPresenter::Shown &visto = guion->shown().back();
        EXPECT_EQ(visto.kind, c.mostrado);
        EXPECT_EQ(visto.caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(visto.text, QStringLiteral("texto"));
        EXPECT_EQ(respuesta, QString::fromUtf8(c.respuesta));
        if (c.inicialMostrada) {
            EXPECT_EQ(visto.entry, c.entrada);
            EXPECT_EQ(visto.value, QString::fromUtf8(c.inicialMostrada));
            // For a secret entry the caller still receives "secreta", checked above, while the
            // record holds no answer. For the cancelled prompt value_or turns a missing answer
            // into an empty text, matching the empty reply.
            if (c.entrada == Entry::Secret)
                EXPECT_EQ(visto.answer, std::nullopt);
            else
                EXPECT_EQ(visto.answer.value_or(QString()), QString::fromUtf8(c.respuesta));
        }
        EXPECT_EQ(fGENEINIC().TerminacionSolicitada(), c.terminacion);
    }
    // Goes over the whole record, which is why the loop above counts from antes instead of
    // clearing it between rows.
    for (const plat::ScriptedPresenter::Shown &visto : guion->shown()) {
        EXPECT_NE(visto.value, QStringLiteral("secreta"));
        EXPECT_NE(visto.answer, std::optional<QString>(QStringLiteral("secreta")));
    }
    EXPECT_TRUE(guion->allAnswersUsed());
    QCoreApplication::processEvents(); // the queued end finds no event loop: the tests go on
}

TEST(TfGENEINIC, MensajeNoMiraElModoSilencioso)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    QString respuesta;
    fGENEINIC().Mensaje(QStringLiteral("A"), QStringLiteral("visible"), respuesta,
                        QStringLiteral("NO"));
    // With the silent mode set, the warning is still shown and is not diverted into
    // MensajeProceso.
    EXPECT_EQ(guion->texts(Kind::Warning), QStringList{QStringLiteral("visible")});
    EXPECT_TRUE(servicios->MensajeProceso.isEmpty());
}

TEST(TfGENEINIC, MensajeTraduceLosTextosMarcados)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    const struct
    {
        // The comparison is exact, punctuation included. In the index row the translated phrase
        // brings its own full stop and the one before "Tabla" is kept, hence the two in a row.
        const char *texto, *mostrado;
    } casos[] = {
        {"TRADUCIR: Field 'CODIGO' not found", "El campo 'CODIGO' no está definido."},
        {"TRADUCIR: Field 'X' is not of the expected type",
         "El campo 'X' no es del tipo adecuado."},
        {"TRADUCIR: Index is out of date. Tabla: MARCAJE",
         "El índice no está actualizado.. Tabla: MARCAJE"},
        {"TRADUCIR: At beginning of table", "Al principio de la tabla."},
        {"TRADUCIR: Some internal limit was reached",
         "¡Se ha producido un error de límite interno!. Cierre alguna aplicación e inténtelo de "
         "nuevo."},
        {"TRADUCIR: otro texto", "otro texto"},
        {"Field not found", "Field not found"}, // unmarked texts are shown as they are
    };
    for (const auto &c : casos) {
        // Empties the record so that texts() holds only this row's message.
        guion->clear();
        QString respuesta;
        fGENEINIC().Mensaje(QStringLiteral("A"), QString::fromUtf8(c.texto), respuesta,
                            QStringLiteral("NO"));
        EXPECT_EQ(guion->texts(), QStringList{QString::fromUtf8(c.mostrado)}) << c.texto;
    }
}

TEST(TfGENEINIC, MensajeProgresoAbreActualizaYCierraLaVentana)
{
    AmbitoGENEINIC servicios;
    GeneinicVentanaProgresoDePrueba::creadas = 0;
    GeneinicVentanaProgresoDePrueba::liberadas = 0;

    // Without a progress window in the program nothing is shown, and nothing fails.
    InstalarFabricaVentanaProgreso(nullptr);
    MostrarMensajeProgreso(QStringLiteral("ON"), QStringLiteral("Título"), QStringLiteral("m"),
                           QString());
    EXPECT_EQ(geneinicProgresoAbierto(), nullptr);
    MostrarMensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());

    InstalarFabricaVentanaProgreso(
        [](plat::Component &owner) { return new GeneinicVentanaProgresoDePrueba(owner); });
    // The progress window does not depend on the silent mode.
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    MostrarMensajeProgreso(QStringLiteral("ON"), QStringLiteral("Exportando"),
                           QStringLiteral("Leyendo MARCAJE"), QStringLiteral("valor"));
    GeneinicVentanaProgresoDePrueba *ventana = geneinicProgresoAbierto();
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Exportando"));
    EXPECT_EQ(ventana->text(), QStringLiteral("Leyendo MARCAJE")); // the message, not the value
    EXPECT_TRUE(ventana->isVisible());

    // An empty first argument updates the open window's text.
    MostrarMensajeProgreso(QString(), QString(), QStringLiteral("Escribiendo"), QString());
    EXPECT_EQ(ventana->text(), QStringLiteral("Escribiendo"));
    // An unrecognised order is ignored, so the previous text stays.
    MostrarMensajeProgreso(QStringLiteral("Otra"), QString(), QStringLiteral("nada"), QString());
    EXPECT_EQ(ventana->text(), QStringLiteral("Escribiendo"));

    // OFF deletes the window before returning, as the count of freed windows shows, so ventana
    // must not be used after this call.
    MostrarMensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    EXPECT_EQ(geneinicProgresoAbierto(), nullptr);
    EXPECT_EQ(GeneinicVentanaProgresoDePrueba::creadas, 1);
    EXPECT_EQ(GeneinicVentanaProgresoDePrueba::liberadas, 1);
    // Closing or updating with no window open does nothing.
    MostrarMensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    MostrarMensajeProgreso(QString(), QString(), QStringLiteral("x"), QString());
    EXPECT_EQ(GeneinicVentanaProgresoDePrueba::liberadas, 1);
    // The factory is global, so it is removed for the tests that follow.
    InstalarFabricaVentanaProgreso(nullptr);
}

TEST(ValoresServicios, FechaCeroSQLSigueElFormato)
{
    GuardaValoresServicios guarda;
    const struct
    {
        const char *formato, *cero;
    } casos[] = {
        {"yyyy-mm-dd", "1899-12-30 00:00:00"},
        {"mm/dd/yyyy", "12/30/1899 00:00:00"},
        {"dd/mm/yyyy", "30/12/1899 00:00:00"},
    };
    for (const auto &c : casos) {
        // Only the date part follows the format; the time is the same in all three. Day zero is 30
        // December 1899, so "dd/mm/yyyy" gives 30/12/1899.
        Servicios().FormatoFechaSQL = QString::fromUtf8(c.formato);
        EXPECT_EQ(FechaCeroSQL(), QString::fromUtf8(c.cero)) << c.formato;
    }
}

TEST(ValoresServicios, ValoresIniciales)
{
    // Read without a guard, so these checks hold only if tests run earlier in the same process
    // have put their changes back.
    EXPECT_EQ(Servicios().FormatoFechaSQL, kFormatoFechaSQLISO);
    EXPECT_EQ(Servicios().MotorBaseDatos, QStringLiteral("Microsoft SQL Server"));
    EXPECT_EQ(Servicios().PlantillaEstandar, QStringLiteral("#,###.##"));
    EXPECT_GT(Servicios().SegundosEsperaConexionSQL, 0);
    {
        GuardaValoresServicios guarda;
        Servicios().AjustesConexionSQL.folder = QStringLiteral("/otra");
        Servicios().SegundosEsperaConexionSQL = 3;
    }
    // Leaving the inner block must undo both changes: the folder is no longer "/otra" and the wait
    // goes from 3 back to the default.
    EXPECT_NE(Servicios().AjustesConexionSQL.folder, QStringLiteral("/otra"));
    EXPECT_EQ(Servicios().SegundosEsperaConexionSQL, kSegundosEsperaConexionSQLDefecto);

    // Before the configuration file is read: SQLite in "datos" under the working folder.
    const plat::sql::ConnectionSettings local = AjustesConexionSQLIniciales();
    EXPECT_EQ(local.engine, plat::sql::Engine::SQLite);
    EXPECT_EQ(local.folder, QDir::current().filePath(QStringLiteral("datos")));
}
