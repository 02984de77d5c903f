#pragma once

#include "base/component.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenuBar;

namespace plat {

// How a form's window is framed. Single and Dialog windows keep the size they were designed
// with; Sizeable ones can be resized by the user.
enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
// Where a form lives: a window of its own (Normal, StayOnTop), a child in the main frame's MDI
// area (MDIChild), or the MDI frame itself (MDIForm).
enum class FormStyle { Normal, MDIChild, MDIForm, StayOnTop };
// What becomes of a form once it has agreed to close.
enum class CloseAction { None, Hide, Free, Minimize };

// A form of the framework: a window that is also a component, owning the controls, data sets
// and menus built on it, with the single-handler events the framework hooks into (each runs
// only when assigned; what a handler throws goes to the global exception handler, never across
// the event loop).
//
// Closing: Qt's close asks OnCloseQuery (CanClose starts true; false keeps the form open),
// then OnClose decides what closing means (Hide by default; Free deletes the form once control
// returns to the event loop; None cancels).
class Form : public QWidget, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit Form(Component *owner = nullptr, QWidget *parent = nullptr);
    ~Form() override;

    using NotifyEvent = std::function<void(Form &Sender)>;
    using CloseQueryEvent = std::function<void(Form &Sender, bool &CanClose)>;
    using CloseEvent = std::function<void(Form &Sender, CloseAction &Action)>;
    using MouseMoveEvent =
        std::function<void(Form &Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using KeyEvent = std::function<void(Form &Sender, int &Key, Qt::KeyboardModifiers Shift)>;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }

    BorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(BorderStyle style);
    FormStyle GetFormStyle() const { return m_formStyle; }
    void SetFormStyle(FormStyle style) { m_formStyle = style; }
    // The form takes the size its contents ask for (kept within its constraints).
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

    // The control that has the focus inside the form, or nullptr.
    QWidget *ActiveControl() const;
    // The form's main menu (a menu bar it owns as a Qt child), or nullptr.
    QMenuBar *Menu() const;
    // The item of the main menu that lists the MDI children, or nullptr.
    QAction *WindowMenu() const { return m_windowMenu; }
    void SetWindowMenu(QAction *item) { m_windowMenu = item; }

    const CloseQueryEvent &OnCloseQuery() const { return m_onCloseQuery; }
    void SetOnCloseQuery(CloseQueryEvent handler) { m_onCloseQuery = std::move(handler); }
    const CloseEvent &OnClose() const { return m_onClose; }
    void SetOnClose(CloseEvent handler) { m_onClose = std::move(handler); }
    const NotifyEvent &OnActivate() const { return m_onActivate; }
    void SetOnActivate(NotifyEvent handler) { m_onActivate = std::move(handler); }
    const NotifyEvent &OnResize() const { return m_onResize; }
    void SetOnResize(NotifyEvent handler) { m_onResize = std::move(handler); }
    const NotifyEvent &OnShow() const { return m_onShow; }
    void SetOnShow(NotifyEvent handler) { m_onShow = std::move(handler); }
    const MouseMoveEvent &OnMouseMove() const { return m_onMouseMove; }
    void SetOnMouseMove(MouseMoveEvent handler);
    const KeyEvent &OnKeyUp() const { return m_onKeyUp; }
    void SetOnKeyUp(KeyEvent handler) { m_onKeyUp = std::move(handler); }

    // Runs OnActivate now (the MDI area calls it when it activates the form's sub-window).
    void Activate();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    BorderStyle m_borderStyle = BorderStyle::Sizeable;
    FormStyle m_formStyle = FormStyle::Normal;
    bool m_autoSize = false;
    QAction *m_windowMenu = nullptr;
    CloseQueryEvent m_onCloseQuery;
    CloseEvent m_onClose;
    NotifyEvent m_onActivate;
    NotifyEvent m_onResize;
    NotifyEvent m_onShow;
    MouseMoveEvent m_onMouseMove;
    KeyEvent m_onKeyUp;
};

// The form a component belongs to: itself when it is a form, else the nearest owner that is.
Form *FormOf(Component *component);

} // namespace plat
