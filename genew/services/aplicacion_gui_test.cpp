#include "common/valores_servicios.h"
#include "services/aplicacion.h"
#include "services/geneinic.h"

#include "data/database.h"
#include "data/grid.h"

#include "base/exception_guard.h"
#include "base/scripted_presenter.h"
#include "sql/sql_error.h"
#include "testing/test_support.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

using Kind = plat::Presenter::Kind;

namespace {

// This test program runs under the program's own application class.
const bool aplicacionRegistrada = testsupport::setApplicationFactory([](int &argc, char **argv) {
    return std::unique_ptr<QApplication>(std::make_unique<AplicacionPrograma>(argc, argv));
});

// An object whose event handler fails.
class AplicacionReceptorQueFalla : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw plat::sql::SqlError::missingTable(QStringLiteral("MARCAJE"));
        return QObject::event(e);
    }
};

// A form that holds a grid, as the grid's failures see it.
class AplicacionFormulario : public QWidget, public plat::Component
{
public:
    AplicacionFormulario() { SetName(QStringLiteral("fPRUEBA")); }
};

} // namespace

// The services form with the global handler installed and a scripted presenter, as the
// program's start-up leaves them.
class AplicacionGestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(aplicacionRegistrada);
        ASSERT_NE(qobject_cast<AplicacionPrograma *>(QCoreApplication::instance()), nullptr);
        InstalarGestionExcepciones();
    }
    void TearDown() override { plat::setUnhandledExceptionHandler({}); }

    // Runs the event loop until `fin` is called or five seconds pass; true when it ended by
    // itself (not by the safety time-out).
    static bool ejecutarBucle(QEventLoop &bucle)
    {
        bool agotado = false;
        QTimer::singleShot(5000, &bucle, [&] {
            agotado = true;
            bucle.quit();
        });
        bucle.exec();
        return !agotado;
    }

    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
};

// A failure in a timer's slot reaches the handler, which warns; the loop goes on and runs the
// next timer.
TEST_F(AplicacionGestion, UnFalloEnUnTemporizadorLlegaAlGestorYElBucleSigue)
{
    QEventLoop bucle;
    QTimer::singleShot(0, [] {
        throw plat::sql::SqlError(plat::sql::SqlError::Kind::DuplicateKey,
                                  QStringLiteral("Violation of PRIMARY KEY constraint"));
    });
    QTimer::singleShot(10, &bucle, &QEventLoop::quit);
    EXPECT_TRUE(ejecutarBucle(bucle));
    EXPECT_EQ(guion->texts(Kind::Warning), QStringList(QStringLiteral("¡Ya existe el registro!")));
    EXPECT_FALSE(servicios->TerminacionSolicitada());
}

// A failure in an event handler, sent or posted: the handler gets the receiver as the sender.
TEST_F(AplicacionGestion, UnFalloEnUnManejadorDeEventosLlegaConSuEmisor)
{
    QList<QObject *> emisores;
    plat::setUnhandledExceptionHandler([&](QObject *sender, const std::exception &error) {
        emisores << sender;
        fGENEINIC().GestionExcepciones(sender, error);
    });
    AplicacionReceptorQueFalla receptor;
    QEvent enviado(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receptor, &enviado));
    QCoreApplication::postEvent(&receptor, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&receptor);
    EXPECT_EQ(emisores, QList<QObject *>({&receptor, &receptor}));
    EXPECT_EQ(guion->texts(Kind::Warning),
              QStringList(
                  2, QStringLiteral("¡La tabla no existe¡ Compruebe la Base de Datos por favor.")));
}

// A fatal failure in a slot shows its message and ends the running loop; a silent abort shows
// nothing.
TEST_F(AplicacionGestion, UnFalloFatalEnUnSlotTerminaElBucle)
{
    QEventLoop bucle;
    QTimer::singleShot(0, [] { throw plat::SilentAbort(); });
    QTimer::singleShot(1, [] { throw plat::Error(QStringLiteral("Access violation")); });
    EXPECT_TRUE(ejecutarBucle(bucle));
    EXPECT_EQ(guion->texts(), QStringList(QStringLiteral(
                                  "¡Se ha producido un error indeterminado en el sistema! En "
                                  "estas condiciones es recomendable reiniciar la computadora.")));
    EXPECT_EQ(guion->shown()[0].kind, Kind::Error);
    EXPECT_TRUE(servicios->TerminacionSolicitada());
    QGuiApplication::restoreOverrideCursor();
    // The end of the program also ends every loop started later, until the application's own
    // loop has run: run it, so that the tests after this one have loops again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Without the services form the failure is still shown.
TEST_F(AplicacionGestion, SinFormularioDeServiciosSeMuestraIgual)
{
    TfGENEINIC::Destruir();
    QEventLoop bucle;
    QTimer::singleShot(0, [] { throw plat::Error(QStringLiteral("Sin servicios")); });
    QTimer::singleShot(10, &bucle, &QEventLoop::quit);
    EXPECT_TRUE(ejecutarBucle(bucle));
    EXPECT_EQ(guion->texts(Kind::Error), QStringList(QStringLiteral("Sin servicios")));
    TfGENEINIC::Crear(servicios.Sesion()); // for the scope that destroys it
}

// A grid that cannot handle so many memo fields closes its form after the message.
TEST_F(AplicacionGestion, DemasiadosCamposMemoEnUnaRejillaCierraSuFormulario)
{
    AplicacionFormulario formulario;
    auto *rejilla = new TOKTDBGrid(&formulario, &formulario);
    formulario.show();
    plat::reportUnhandled(plat::Error(QStringLiteral("Invalid BLOB handle in record buffer")),
                          rejilla);
    EXPECT_FALSE(formulario.isVisible());
    EXPECT_EQ(guion->texts(Kind::Information),
              QStringList(QStringLiteral("¡El número de campos Memo que se intenta manejar es "
                                         "excesivo!. Acote la consulta.")));
    // Any other sender leaves the form alone.
    formulario.show();
    plat::reportUnhandled(plat::Error(QStringLiteral("Invalid BLOB handle in record buffer")),
                          &formulario);
    EXPECT_TRUE(formulario.isVisible());
}
