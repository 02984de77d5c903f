#include "exception_guard.h"

#include "presenter.h"

#include <QGuiApplication>

namespace plat {

namespace {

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

} // namespace

void setUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

QString unhandledText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

void reportUnhandled(const std::exception &error) noexcept
{
    if (dynamic_cast<const SilentAbort *>(&error))
        return;
    try {
        if (const UnhandledExceptionHandler &handler = installedHandler())
            handler(error);
        else
            showThroughPresenter(error);
    } catch (...) {
        // Nothing more can be done from inside the event loop.
    }
}

} // namespace plat
