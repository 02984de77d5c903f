#pragma once

#include "base/presenter.h"

// The program's presenter: messages, questions and prompts are shown in the framework's message
// box (TfGENEMENS); modal forms, and a message with details (which the framework's box cannot
// fold), run as the Qt presenter runs them.
class PresentadorMensajes : public plat::QtPresenter
{
public:
    void message(Kind kind, const QString &caption, const QString &text,
                 const QString &details = QString()) override;
    bool question(const QString &caption, const QString &text, bool defaultYes) override;
    std::optional<QString> prompt(const QString &caption, const QString &text, const QString &value,
                                  Entry entry) override;
};

// Makes the message box's presenter the program's default (a test's scripted presenter, while
// installed, still answers instead).
void InstalarPresentadorMensajes();
