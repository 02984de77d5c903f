/*
 * Turns Qt's window events into the form's assignable handlers. Each override calls the assigned
 * handler through guarded(), so an exception is reported and does not cross the event loop.
 * Closing takes two steps, the query and then the action, and handlers answer through reference
 * parameters that the override reads afterwards.
 */
#include "form.h"

#include "base/exception_guard.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

namespace plat {

Form::Form(Component *owner, QWidget *parent)
    : QWidget(parent)
    , Component(owner)
{}

Form::~Form() = default;

void Form::SetBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    const bool fija = style == BorderStyle::Single || style == BorderStyle::Dialog ||
                      style == BorderStyle::ToolWindow;
    if (fija) {
        // Freezes the size the form has at this moment, so a designed size must be set before the
        // style.
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (style == BorderStyle::None)
        setWindowFlag(Qt::FramelessWindowHint, true);
}

void Form::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize)
        adjustSize();
}

QWidget *Form::ActiveControl() const
{
    // QWidget::focusWidget() remembers the last child given the focus, so the result can be
    // non-null while the form is not the active window.
    QWidget *foco = focusWidget();
    return foco && isAncestorOf(foco) ? foco : nullptr;
}

QMenuBar *Form::Menu() const
{
    // Direct children only, so the menu bar of a form nested inside this one is not taken for its
    // own.
    return findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
}

void Form::SetOnMouseMove(MouseMoveEvent handler)
{
    m_onMouseMove = std::move(handler);
    // Without tracking, Qt reports moves only while a button is held down.
    if (m_onMouseMove)
        setMouseTracking(true);
}

void Form::Activate()
{
    if (m_onActivate)
        guarded([this] { m_onActivate(*this); }, this);
}

void Form::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    // A query that throws counts as a refusal, even if it had left canClose true.
    if (m_onCloseQuery && !guarded([&] { m_onCloseQuery(*this, canClose); }, this))
        canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    // If OnClose throws, the action is whatever it had set by then, or Hide.
    CloseAction action = CloseAction::Hide;
    if (m_onClose)
        guarded([&] { m_onClose(*this, action); }, this);
    switch (action) {
    case CloseAction::None:
        event->ignore();
        return;
    case CloseAction::Minimize:
        event->ignore();
        showMinimized();
        return;
    case CloseAction::Free:
        event->accept();
        // Deletion is deferred because this method, and Qt's close() above it, are still running
        // on the form.
        deleteLater();
        return;
    case CloseAction::Hide:
        event->accept();
        return;
    }
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_onResize)
        guarded([this] { m_onResize(*this); }, this);
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_onShow)
        guarded([this] { m_onShow(*this); }, this);
}

void Form::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (m_onMouseMove) {
        const QPoint punto = event->position().toPoint();
        guarded([&] { m_onMouseMove(*this, event->modifiers(), punto.x(), punto.y()); }, this);
    }
}

void Form::keyReleaseEvent(QKeyEvent *event)
{
    // Holding a key down yields repeated releases; skipping those runs the handler once, at the
    // real release. A handler that sets key to 0 consumes it, and the base class does not see it.
    if (m_onKeyUp && !event->isAutoRepeat()) {
        int key = event->key();
        guarded([&] { m_onKeyUp(*this, key, event->modifiers()); }, this);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QWidget::keyReleaseEvent(event);
}

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends ActivationChange on losing activation too; the second test keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

Form *FormOf(Component *component)
{
    // The search starts at the component itself, so a form returns itself, and a null component
    // gives nullptr.
    for (Component *c = component; c; c = c->Owner()) {
        if (auto *form = dynamic_cast<Form *>(c))
            return form;
    }
    return nullptr;
}

} // namespace plat
