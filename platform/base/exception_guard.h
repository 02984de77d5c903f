#pragma once

#include "errors.h"

#include <exception>
#include <functional>

class QObject;

namespace plat {

// The edge between the event loop and the framework's code. Slots, timers and the handlers of
// models and grids run their work through guarded() (or hand what they catch to
// reportUnhandled()), so that no exception crosses the event loop. What arrives there goes to
// the one installed handler: the application's global exception handler once it exists, and
// until then a message through the presenter. A SilentAbort ends the work without a word.
// `sender` is the object whose event, slot or handler failed, when the caller knows it (the
// handler may act on it: a grid's failure closes the grid's form); it may be nullptr.
using UnhandledExceptionHandler = std::function<void(QObject *sender, const std::exception &)>;

// Installs the handler; an empty one restores the default (the presenter's error message).
void setUnhandledExceptionHandler(UnhandledExceptionHandler handler);

// Hands an exception to the handler. Never throws: a handler that fails is ignored, since
// nothing more can be done from inside the event loop.
void reportUnhandled(const std::exception &error, QObject *sender = nullptr) noexcept;

// The text a person reads for an exception: the message of our own errors, what() of others.
QString unhandledText(const std::exception &error);

// Runs work; true when it ended normally, false when it threw (the exception was reported,
// with sender).
template <typename Work> bool guarded(Work &&work, QObject *sender = nullptr) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception &error) {
        reportUnhandled(error, sender);
    } catch (...) {
        reportUnhandled(Error(QStringLiteral("Error desconocido.")), sender);
    }
    return false;
}

} // namespace plat
