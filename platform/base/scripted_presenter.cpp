/*
 * Records what would have been shown to the user and replies from three first-in, first-out
 * queues, one each for questions, prompts and modal forms. A test scripts the answers, runs the
 * code that asks, then examines the record. The guard at the end installs such a presenter and
 * later reinstates the one it displaced.
 */
#include "scripted_presenter.h"

#include <QDialog>
#include <QStringList>

namespace plat {

namespace scripted_presenter {

ScriptedPresenter::Shown shownOf(Presenter::Kind kind, const QString &caption, const QString &text)
{
    ScriptedPresenter::Shown shown;
    shown.kind = kind;
    shown.caption = caption;
    shown.text = text;
    return shown;
}

} // namespace scripted_presenter

QStringList ScriptedPresenter::texts(Kind kind) const
{
    QStringList out;
    for (const Shown &s : m_shown) {
        if (s.kind == kind)
            out.append(s.text);
    }
    return out;
}

QStringList ScriptedPresenter::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out.append(s.text);
    return out;
}

// Detects only answers left over; calls that found no answer show up in m_unanswered, so a strict
// test checks both.
bool ScriptedPresenter::allAnswersUsed() const
{
    return m_questions.empty() && m_prompts.empty() && m_modals.empty();
}

// Drops pending answers along with the record, so script new ones after this call.
void ScriptedPresenter::clear()
{
    m_questions.clear();
    m_prompts.clear();
    m_modals.clear();
    m_shown.clear();
    m_unanswered = 0;
}

void ScriptedPresenter::message(Kind kind, const QString &caption, const QString &text,
                                const QString &details)
{
    ScriptedPresenter::Shown shown = scripted_presenter::shownOf(kind, caption, text);
    shown.details = details;
    m_shown.push_back(std::move(shown));
}

bool ScriptedPresenter::question(const QString &caption, const QString &text, bool defaultYes)
{
    m_shown.push_back(scripted_presenter::shownOf(Kind::Question, caption, text));
    if (m_questions.empty()) {
        ++m_unanswered;
        return defaultYes;
    }
    const bool answer = m_questions.front();
    m_questions.pop_front();
    return answer;
}

std::optional<QString> ScriptedPresenter::prompt(const QString &caption, const QString &text,
                                                 const QString &value, Entry entry)
{
    Shown shown = scripted_presenter::shownOf(Kind::Prompt, caption, text);
    shown.entry = entry;
    std::optional<QString> answer;
    if (m_prompts.empty()) {
        ++m_unanswered;
    } else {
        // A scripted nullopt is a deliberate cancel: the caller gets the same result as from an
        // empty queue, but it is not counted as unanswered.
        answer = m_prompts.front();
        m_prompts.pop_front();
    }
    if (entry == Entry::Plain) {
        shown.value = value;
        shown.answer = answer;
    }
    m_shown.push_back(std::move(shown));
    return answer;
}

int ScriptedPresenter::execModal(QDialog &dialog)
{
    // Recorded before the script runs, so anything the script itself causes to be shown comes
    // later in the record.
    m_shown.push_back(scripted_presenter::shownOf(Kind::Modal, dialog.windowTitle(), QString()));
    if (m_modals.empty()) {
        ++m_unanswered;
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs: a script that opens another modal form must reach the
    // next script, not itself again.
    auto script = std::move(m_modals.front());
    m_modals.pop_front();
    return script(dialog);
}

ScopedScriptedPresenter::ScopedScriptedPresenter()
{
    auto script = std::make_unique<ScriptedPresenter>();
    // Keep the raw pointer before the move empties the owner; m_script does not own the presenter.
    m_script = script.get();
    m_previous = setPresenter(std::move(script));
}

// Nested guards must end in reverse order, or an earlier presenter is put back too soon.
ScopedScriptedPresenter::~ScopedScriptedPresenter()
{
    setPresenter(std::move(m_previous));
}

} // namespace plat
