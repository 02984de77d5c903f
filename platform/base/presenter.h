#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace plat {

// The one seam through which the system shows anything modal: messages, yes/no questions, value
// prompts and modal forms. The running program installs the Qt presenter; tests install a
// ScriptedPresenter that answers in order and records what was shown.
class Presenter
{
public:
    enum class Kind { Information, Warning, Error, Question, Prompt, Modal };
    // How a prompt's entry shows what is typed: as it is, or hidden (a password).
    enum class Entry { Plain, Secret };

    virtual ~Presenter() = default;

    // Information, warning or error: shown until the user closes it. Details, when given, stay
    // folded behind a "Detalles" button of the same box, for whoever wants to read them (the
    // statement and the engine's words of a failure, for an administrator).
    virtual void message(Kind kind, const QString &caption, const QString &text,
                         const QString &details = QString()) = 0;
    // A yes/no question; the default answer has the focus.
    virtual bool question(const QString &caption, const QString &text, bool defaultYes) = 0;
    // A prompt for a value that starts from `value`; no value when the user cancels. A secret
    // entry shows no typed character, and nothing records what was typed.
    virtual std::optional<QString> prompt(const QString &caption, const QString &text,
                                          const QString &value, Entry entry) = 0;
    // Runs a modal form and returns its result code (QDialog::Accepted, Rejected, ...).
    virtual int execModal(QDialog &dialog) = 0;
};

Presenter &presenter();
// Installs a presenter for the run; nullptr puts the default presenter back. Returns the previous
// one.
std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> presenter);
// The maker of the default presenter: the Qt presenter until the program's composition installs
// its own (the framework's message box). The default in use, and one that a scoped presenter
// puts back later, forward to what the current maker made; a presenter installed by
// setPresenter (a test's scripted one) stays in use. An empty maker makes the Qt presenter the
// default again.
void setDefaultPresenter(std::function<std::unique_ptr<Presenter>()> maker);

// The presenter of the running program: Qt message boxes and input dialogs.
class QtPresenter : public Presenter
{
public:
    void message(Kind kind, const QString &caption, const QString &text,
                 const QString &details = QString()) override;
    bool question(const QString &caption, const QString &text, bool defaultYes) override;
    std::optional<QString> prompt(const QString &caption, const QString &text, const QString &value,
                                  Entry entry) override;
    int execModal(QDialog &dialog) override;
};

} // namespace plat
