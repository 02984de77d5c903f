#pragma once

#include "errors.h"

#include <exception>
#include <functional>

namespace plat {

// The edge between the event loop and the framework's code. Slots, timers and the handlers of
// models and grids run their work through guarded() (or hand what they catch to
// reportUnhandled()), so that no exception crosses the event loop. What arrives there goes to
// the one installed handler: the application's global exception handler once it exists, and
// until then a message through the presenter. A SilentAbort ends the work without a word.
using UnhandledExceptionHandler = std::function<void(const std::exception &)>;

// Installs the handler; an empty one restores the default (the presenter's error message).
void setUnhandledExceptionHandler(UnhandledExceptionHandler handler);

// Hands an exception to the handler. Never throws: a handler that fails is ignored, since
// nothing more can be done from inside the event loop.
void reportUnhandled(const std::exception &error) noexcept;

// The text a person reads for an exception: the message of our own errors, what() of others.
QString unhandledText(const std::exception &error);

// Runs work; true when it ended normally, false when it threw (the exception was reported).
template <typename Work> bool guarded(Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception &error) {
        reportUnhandled(error);
    } catch (...) {
        reportUnhandled(Error(QStringLiteral("Error desconocido.")));
    }
    return false;
}

} // namespace plat
