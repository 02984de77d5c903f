/*
 * Checks the scripted presenter that answers in place of real dialogs, and the change of the
 * default presenter beneath it. Calls go through plat::presenter(), while the scoped object queues
 * the answers and gives access to the record. Each test opens its own scope, and what was
 * installed before comes back when that scope ends.
 */
#include "base/scripted_presenter.h"

#include <QDialog>
#include <QStringList>

#include <gtest/gtest.h>

using plat::Presenter;
using Kind = plat::Presenter::Kind;

TEST(ScriptedPresenter, AnswersInOrderPerKindAndRecordsWhatWasShown)
{
    plat::ScopedScriptedPresenter script;
    script->answerQuestion(false);
    script->answerQuestion(true);
    script->answerPrompt(QStringLiteral("1234"));
    script->answerPrompt(std::nullopt);

    Presenter &p = plat::presenter();
    p.message(Kind::Warning, QStringLiteral("Aviso"), QStringLiteral("Cuidado"),
              QStringLiteral("Sentencia SQL: SELECT 1"));
    // The default passed is true and the scripted answer false, so the result can only come from
    // the script.
    EXPECT_FALSE(p.question(QString(), QStringLiteral("¿Primera?"), true));
    // Prompts have a queue of their own: "1234" was added after both questions and is taken
    // between them.
    EXPECT_EQ(p.prompt(QString(), QStringLiteral("Introduzca su Código de Operario:"), QString(),
                       Presenter::Entry::Plain),
              std::optional<QString>(QStringLiteral("1234")));
    EXPECT_TRUE(p.question(QString(), QStringLiteral("¿Segunda?"), false));
    // A scripted nullopt stands for a cancelled prompt. It is an answer, so it does not count as
    // unanswered.
    EXPECT_EQ(
        p.prompt(QString(), QStringLiteral("Otra"), QStringLiteral("x"), Presenter::Entry::Plain),
        std::nullopt);

    EXPECT_TRUE(script->allAnswersUsed());
    EXPECT_EQ(script->unanswered(), 0);
    EXPECT_EQ(script->texts(Kind::Question),
              QStringList({QStringLiteral("¿Primera?"), QStringLiteral("¿Segunda?")}));
    // One message, two questions and two prompts. It is an assertion because the lines below index
    // the list.
    ASSERT_EQ(script->shown().size(), 5u);
    EXPECT_EQ(script->shown().front().kind, Kind::Warning);
    EXPECT_EQ(script->shown().front().caption, QStringLiteral("Aviso"));
    EXPECT_EQ(script->shown().front().details, QStringLiteral("Sentencia SQL: SELECT 1"));
    EXPECT_TRUE(script->shown().at(1).details.isEmpty());
}

TEST(ScriptedPresenter, UnscriptedCallsTakeTheDefaultAndAreCounted)
{
    plat::ScopedScriptedPresenter script;
    Presenter &p = plat::presenter();
    EXPECT_TRUE(p.question(QString(), QStringLiteral("¿Seguro?"), true));
    // With nothing scripted the prompt counts as cancelled; the starting value "x" is not
    // returned.
    EXPECT_EQ(
        p.prompt(QString(), QStringLiteral("Valor"), QStringLiteral("x"), Presenter::Entry::Plain),
        std::nullopt);
    QDialog dialog;
    EXPECT_EQ(p.execModal(dialog), QDialog::Rejected);
    EXPECT_EQ(script->unanswered(), 3);
}

TEST(ScriptedPresenter, ModalScriptDrivesTheDialogAndTheGuardRestoresThePrevious)
{
    Presenter *before = &plat::presenter();
    {
        plat::ScopedScriptedPresenter script;
        script->answerModal([](QDialog &dialog) {
            // The script works on the caller's own dialog, so the new title is still there after
            // execModal().
            dialog.setWindowTitle(QStringLiteral("visto"));
            return int(QDialog::Accepted);
        });
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Confirmación"));
        EXPECT_EQ(plat::presenter().execModal(dialog), QDialog::Accepted);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("visto"));
        // The record holds the title from before the script changed it to "visto".
        EXPECT_EQ(script->shown().at(0).caption, QStringLiteral("Confirmación"));
    }
    EXPECT_EQ(&plat::presenter(), before);
}

// The program installs its own default presenter: the presenter in use follows it, and so does
// the one a scoped presenter put aside and gives back; a scoped presenter still answers while
// installed.
TEST(DefaultPresenter, FollowsTheInstalledMakerAroundAScopedPresenter)
{
    QStringList seen;
    plat::ScriptedPresenter *made = nullptr;
    // Builds a maker that notes its name whenever it is asked and leaves in `made` a plain pointer
    // to its presenter, which the default owns.
    auto record = [&seen, &made](const char *who) {
        return [&seen, &made, who] {
            auto p = std::make_unique<plat::ScriptedPresenter>();
            made = p.get();
            seen << QString::fromLatin1(who);
            return p;
        };
    };
    plat::ScopedScriptedPresenter outer; // keeps the test's process default untouched after it
    {
        plat::ScopedScriptedPresenter aside;
        plat::setDefaultPresenter(record("primero"));
        aside->answerQuestion(true);
        EXPECT_TRUE(plat::presenter().question(QString(), QStringLiteral("¿Guion?"), false));
        EXPECT_TRUE(seen.isEmpty());
    }
    // The outer scoped presenter is in use again: the maker is not asked.
    EXPECT_TRUE(seen.isEmpty());
    {
        // Puts the default in use and keeps the outer scripted presenter aside; it goes back at
        // the end of this block.
        std::unique_ptr<Presenter> previous = plat::setPresenter(nullptr);
        plat::presenter().message(Kind::Information, QString(), QStringLiteral("uno"));
        EXPECT_EQ(seen, QStringList{QStringLiteral("primero")});
        // Destroys the presenter that "primero" made. "segundo" is asked only at the next call.
        plat::setDefaultPresenter(record("segundo"));
        plat::presenter().message(Kind::Information, QString(), QStringLiteral("dos"),
                                  QStringLiteral("detalles"));
        EXPECT_EQ(seen, QStringList({QStringLiteral("primero"), QStringLiteral("segundo")}));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->shown().at(0).details, QStringLiteral("detalles"));
        plat::setPresenter(std::move(previous));
    }
    // The makers hold references to this test's locals, so none may stay installed after it.
    plat::setDefaultPresenter({});
}
