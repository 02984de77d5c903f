/*
 * Runs guarded() over different kinds of throw, first with the presenter as the outlet and then
 * with an installed handler, while a scripted presenter records what would have been shown.
 */
#include "base/exception_guard.h"
#include "base/scripted_presenter.h"

#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

using Kind = plat::Presenter::Kind;

TEST(ExceptionGuard, ShowsOwnAndForeignErrorsSwallowsSilentAbortAndNeverThrows)
{
    plat::ScopedScriptedPresenter script;
    EXPECT_TRUE(plat::guarded([] {}));
    EXPECT_FALSE(
        plat::guarded([] { throw plat::DatabaseError(QStringLiteral("Tabla bloqueada")); }));
    EXPECT_FALSE(plat::guarded([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(plat::guarded([] { throw plat::SilentAbort(); }));
    // An int is not a std::exception, so it takes guarded()'s catch-all and arrives as "Error
    // desconocido."
    EXPECT_FALSE(plat::guarded([] { throw 42; }));
    EXPECT_EQ(script->texts(Kind::Error),
              QStringList({QStringLiteral("Tabla bloqueada"), QStringLiteral("disk full"),
                           QStringLiteral("Error desconocido.")}));
}

TEST(ExceptionGuard, AnInstalledHandlerTakesEverythingAndItsOwnFailureStaysInside)
{
    plat::ScopedScriptedPresenter script;
    QStringList handled;
    QObject source;
    QList<QObject *> senders;
    plat::setUnhandledExceptionHandler([&](QObject *sender, const std::exception &error) {
        handled << plat::unhandledText(error);
        senders << sender;
        // Thrown after both lists are filled. reportUnhandled() must swallow it, or its noexcept
        // would end the program.
        throw std::runtime_error("the handler failed too");
    });
    EXPECT_FALSE(
        plat::guarded([] { throw plat::FatalError(QStringLiteral("Sin conexión")); }, &source));
    EXPECT_FALSE(plat::guarded([] { throw plat::SilentAbort(); }));
    EXPECT_FALSE(plat::guarded([] { throw std::runtime_error("no sender"); }));
    // The handler refers to this test's locals, so it must be removed before they go.
    plat::setUnhandledExceptionHandler({});
    EXPECT_EQ(handled, QStringList({QStringLiteral("Sin conexión"), QStringLiteral("no sender")}));
    EXPECT_EQ(senders, QList<QObject *>({&source, nullptr}));
    EXPECT_TRUE(script->shown().empty());
}
