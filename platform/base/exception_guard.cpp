/*
 * Routes an exception caught at the edge of the event loop: a SilentAbort ends here, and anything
 * else goes to the installed handler or, while that is empty, to the presenter with the words from
 * unhandledText().
 */
#include "exception_guard.h"

#include "presenter.h"

#include <QGuiApplication>

namespace plat {

namespace exception_guard {

UnhandledExceptionHandler &installedHandler()
{
    static UnhandledExceptionHandler handler;
    return handler;
}

void showThroughPresenter(const std::exception &error)
{
    presenter().message(Presenter::Kind::Error, QGuiApplication::applicationDisplayName(),
                        unhandledText(error));
}

} // namespace exception_guard

void setUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    exception_guard::installedHandler() = std::move(handler);
}

QString unhandledText(const std::exception &error)
{
    // Our own errors give their QString directly; what() of others is read as UTF-8.
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

void reportUnhandled(const std::exception &error, QObject *sender) noexcept
{
    // Tested before the handler is looked up, so an installed handler is not called for a
    // SilentAbort.
    if (dynamic_cast<const SilentAbort *>(&error))
        return;
    try {
        if (const UnhandledExceptionHandler &handler = exception_guard::installedHandler())
            handler(sender, error);
        else
            exception_guard::showThroughPresenter(error);
    } catch (...) {
        // Nothing more can be done from inside the event loop.
    }
}

} // namespace plat
