// The change of the signed-on user's own password on each engine, driven through the scripted
// presenter: every prompt hidden and empty, the new password asked twice and stored as the
// sign-on's hash, and the password in memory changed only after the database took the new one.
#include "dialogs/configuracion_personal.h"

#include "common/claves_usuario.h"
#include "datamodule/registros_db_test_support.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

namespace configuracion_personal_db_test {

// A scripted presenter that also keeps the value every prompt started from, the hidden ones
// too (the scripted presenter keeps nothing of those), and runs Antes when the question
// holding Texto is asked.
class PresentadorClaves : public plat::ScriptedPresenter
{
public:
    bool question(const QString &caption, const QString &text, bool defaultYes) override
    {
        if (antes && text.contains(texto))
            antes();
        return ScriptedPresenter::question(caption, text, defaultYes);
    }
    std::optional<QString> prompt(const QString &caption, const QString &text, const QString &value,
                                  Entry entry) override
    {
        iniciales.push_back(value);
        return ScriptedPresenter::prompt(caption, text, value, entry);
    }
    void limpiar()
    {
        clear();
        iniciales.clear();
    }
    std::vector<QString> iniciales;
    QString texto;
    std::function<void()> antes;
};

} // namespace configuracion_personal_db_test

using namespace configuracion_personal_db_test;

class ClaveAccesoDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // ANA's password is "clave"; BEA has none.
        baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, ClaveAcceso) "
                                             "VALUES ('ANA', 'Ana', ?)"),
                              {kHashClaveAdministradorPruebas});
        baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, ClaveAcceso) "
                                             "VALUES ('BEA', 'Bea', '')"));
        Servicios().UsuarioActual = QStringLiteral("ANA");
        Servicios().ClaveUsuarioActual = QStringLiteral("clave");
        auto propio = std::make_unique<PresentadorClaves>();
        guion = propio.get();
        anterior = plat::setPresenter(std::move(propio));
    }

    void TearDown() override
    {
        if (anterior)
            plat::setPresenter(std::move(anterior));
        RegistrosDbTest::TearDown();
    }

    QString almacenada(const QString &codigo)
    {
        return baseGeneral()
            .execute(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = ?"), {codigo})
            .value(0, 0)
            .toString();
    }

    // Every prompt shown was a hidden entry that started empty.
    void promptsOcultos(int esperados)
    {
        int prompts = 0;
        for (const plat::ScriptedPresenter::Shown &s : guion->shown()) {
            if (s.kind != plat::Presenter::Kind::Prompt)
                continue;
            ++prompts;
            EXPECT_EQ(s.entry, plat::Presenter::Entry::Secret) << s.text.toStdString();
        }
        EXPECT_EQ(prompts, esperados);
        ASSERT_EQ(guion->iniciales.size(), size_t(esperados));
        for (const QString &inicial : guion->iniciales)
            EXPECT_TRUE(inicial.isEmpty()) << inicial.toStdString();
    }

    PresentadorClaves *guion = nullptr;
    std::unique_ptr<plat::Presenter> anterior;
};
INSTANTIATE_FOR_ENGINES(ClaveAccesoDb);

TEST_P(ClaveAccesoDb, CambiaLaClaveAlHashDelAcceso)
{
    guion->answerQuestion(true);
    guion->answerPrompt(QStringLiteral("clave"));
    guion->answerPrompt(QStringLiteral("Nueva'1"));
    guion->answerPrompt(QStringLiteral("Nueva'1"));
    guion->answerQuestion(true);
    TfGENECUSR ventana(&plat::Component::Application());
    ventana.pbCambiarEstado2_ClaveAcceso->click();

    const QString guardada = almacenada(QStringLiteral("ANA"));
    EXPECT_TRUE(EsHashClaveUsuarioValido(guardada)) << guardada.toStdString();
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("Nueva'1"), guardada), ResultadoClave::Correcta);
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("clave"), guardada), ResultadoClave::Incorrecta);
    EXPECT_EQ(Servicios().ClaveUsuarioActual, QStringLiteral("Nueva'1"));
    promptsOcultos(3);
    EXPECT_TRUE(guion->allAnswersUsed());
    EXPECT_EQ(guion->texts(plat::Presenter::Kind::Information),
              QStringList{QStringLiteral("Su Clave de Acceso ha sido cambiada.")});
    // Another user's row is not touched.
    EXPECT_EQ(almacenada(QStringLiteral("BEA")), QString());
}

TEST_P(ClaveAccesoDb, SinCambioNadaSeGrabaNiSeOlvida)
{
    struct Caso
    {
        const char *nombre;
        std::vector<std::optional<QString>> prompts;
        std::vector<bool> preguntas;
        int promptsMostrados;
        const char *aviso; // the start of the warning, or nullptr
    };
    const auto t = [](const char *texto) {
        return std::optional<QString>(QString::fromUtf8(texto));
    };
    const Caso casos[] = {
        {"no continuar", {}, {false}, 0, nullptr},
        {"cancelar la actual", {std::nullopt}, {true}, 1, nullptr},
        {"actual equivocada", {t("Clave")}, {true}, 1, "La clave introducida no coincide"},
        {"repetida distinta",
         {t("clave"), t("n1"), t("n2")},
         {true},
         3,
         "Las dos claves no coinciden"},
        {"cancelar la repetida", {t("clave"), t("n1"), std::nullopt}, {true}, 3, nullptr},
        {"no sustituir", {t("clave"), t("n1"), t("n1")}, {true, false}, 3, nullptr},
        {"no dejarla en blanco", {t("clave"), t("")}, {true, false}, 2, nullptr},
    };
    const QString antes = almacenada(QStringLiteral("ANA"));
    for (const Caso &caso : casos) {
        guion->limpiar();
        for (const std::optional<QString> &p : caso.prompts)
            guion->answerPrompt(p);
        for (bool r : caso.preguntas)
            guion->answerQuestion(r);
        EXPECT_FALSE(CambiarClaveAccesoUsuario()) << caso.nombre;
        EXPECT_EQ(almacenada(QStringLiteral("ANA")), antes) << caso.nombre;
        EXPECT_EQ(Servicios().ClaveUsuarioActual, QStringLiteral("clave")) << caso.nombre;
        promptsOcultos(caso.promptsMostrados);
        const QStringList avisos = guion->texts(plat::Presenter::Kind::Warning);
        if (caso.aviso) {
            ASSERT_EQ(avisos.size(), 1) << caso.nombre;
            EXPECT_TRUE(avisos.constFirst().startsWith(QString::fromUtf8(caso.aviso)))
                << avisos.constFirst().toStdString();
        } else {
            EXPECT_TRUE(avisos.isEmpty()) << caso.nombre;
        }
        EXPECT_TRUE(guion->allAnswersUsed()) << caso.nombre;
    }
}

TEST_P(ClaveAccesoDb, ClaveEnBlancoYUsuarioSinClave)
{
    // ANA leaves her password empty: asked to confirm, then stored empty (no password).
    guion->answerQuestion(true);
    guion->answerPrompt(QStringLiteral("clave"));
    guion->answerPrompt(QString());
    guion->answerQuestion(true);
    guion->answerPrompt(QString());
    guion->answerQuestion(true);
    ASSERT_TRUE(CambiarClaveAccesoUsuario());
    EXPECT_EQ(almacenada(QStringLiteral("ANA")), QString());
    EXPECT_EQ(Servicios().ClaveUsuarioActual, QString());

    // BEA has no password: the empty answer is her current one.
    Servicios().UsuarioActual = QStringLiteral("BEA");
    guion->limpiar();
    guion->answerQuestion(true);
    guion->answerPrompt(QString());
    guion->answerPrompt(QStringLiteral("bea"));
    guion->answerPrompt(QStringLiteral("bea"));
    guion->answerQuestion(true);
    ASSERT_TRUE(CambiarClaveAccesoUsuario());
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("bea"), almacenada(QStringLiteral("BEA"))),
              ResultadoClave::Correcta);
}

// The database does not take the new password (another station changed it meanwhile): the
// program keeps the password the user signed on with.
TEST_P(ClaveAccesoDb, LaMemoriaSigueALaBaseDeDatos)
{
    guion->texto = QStringLiteral("será sustituida");
    guion->antes = [this] {
        baseGeneral().execute(
            QStringLiteral("UPDATE USUARIO SET ClaveAcceso = 'otra' WHERE Codigo = 'ANA'"));
    };
    guion->answerQuestion(true);
    guion->answerPrompt(QStringLiteral("clave"));
    guion->answerPrompt(QStringLiteral("n1"));
    guion->answerPrompt(QStringLiteral("n1"));
    guion->answerQuestion(true);
    EXPECT_FALSE(CambiarClaveAccesoUsuario());
    EXPECT_EQ(guion->texts(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_EQ(almacenada(QStringLiteral("ANA")), QStringLiteral("otra"));
    EXPECT_EQ(Servicios().ClaveUsuarioActual, QStringLiteral("clave"));
}
