#pragma once

#include "presenter.h"

#include <deque>
#include <vector>

namespace plat {

// A presenter for tests and unattended runs: each question, prompt and modal form takes the next
// answer scripted for its kind, in order; every message (with its details), question and prompt
// is recorded. When no answer is scripted, a question gets its default, a prompt is cancelled, a
// modal form is rejected, and the call is counted in unanswered() so that a test can notice it. A
// prompt's record keeps the value it started from and the answer given, except for a secret
// entry, whose record keeps neither.
class ScriptedPresenter : public Presenter
{
public:
    struct Shown
    {
        Kind kind = Kind::Information;
        QString caption;
        QString text;
        QString details;               // a message's folded details
        Entry entry = Entry::Plain;    // prompts
        QString value;                 // a plain prompt's starting value
        std::optional<QString> answer; // a plain prompt's answer
    };

    void answerQuestion(bool yes) { m_questions.push_back(yes); }
    void answerPrompt(std::optional<QString> value) { m_prompts.push_back(std::move(value)); }
    // The script may fill the dialog's controls or click its buttons; it returns the result code.
    void answerModal(std::function<int(QDialog &)> script)
    {
        m_modals.push_back(std::move(script));
    }

    const std::vector<Shown> &shown() const { return m_shown; }
    QStringList texts(Kind kind) const;
    QStringList texts() const;
    int unanswered() const { return m_unanswered; }
    bool allAnswersUsed() const;
    void clear();

    void message(Kind kind, const QString &caption, const QString &text,
                 const QString &details = QString()) override;
    bool question(const QString &caption, const QString &text, bool defaultYes) override;
    std::optional<QString> prompt(const QString &caption, const QString &text, const QString &value,
                                  Entry entry) override;
    int execModal(QDialog &dialog) override;

private:
    std::deque<bool> m_questions;
    std::deque<std::optional<QString>> m_prompts;
    std::deque<std::function<int(QDialog &)>> m_modals;
    std::vector<Shown> m_shown;
    int m_unanswered = 0;
};

// Installs a ScriptedPresenter for the lifetime of the guard and puts the previous one back.
class ScopedScriptedPresenter
{
public:
    ScopedScriptedPresenter();
    ~ScopedScriptedPresenter();
    ScriptedPresenter *operator->() { return m_script; }
    ScriptedPresenter &operator*() { return *m_script; }

private:
    ScriptedPresenter *m_script;
    std::unique_ptr<Presenter> m_previous;
};

} // namespace plat
