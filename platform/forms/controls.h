#pragma once

#include "base/component.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>

#include <functional>

class QPainter;

namespace plat {

// The controls a form builds in code. Each is the Qt widget and a component of its form (its
// owner), named as the form names it; its Qt parent is where it is drawn. The events are single
// handlers that the framework hooks only while they are empty; what a handler throws goes to the
// global exception handler.

// Owner-drawn lists: the handler paints item Index of Control in Rect on Canvas.
using DrawItemEvent = std::function<void(QWidget &Control, QPainter &Canvas, int Index,
                                         const QRect &Rect, QStyle::State State)>;
using ControlEvent = std::function<void(QWidget &Sender)>;

class Edit : public QLineEdit, public Component
{
    Q_OBJECT

public:
    explicit Edit(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

    const ControlEvent &OnDblClick() const { return m_onDblClick; }
    void SetOnDblClick(ControlEvent handler) { m_onDblClick = std::move(handler); }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ControlEvent m_onDblClick;
};

// How a combo box looks: DropDown lets the user type; the others pick from the list, the
// owner-drawn ones painting their items through OnDrawItem.
enum class ComboStyle { DropDown, Simple, DropDownList, OwnerDrawFixed, OwnerDrawVariable };

class ComboBox : public QComboBox, public Component
{
    Q_OBJECT

public:
    explicit ComboBox(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

    ComboStyle Style() const { return m_style; }
    void SetStyle(ComboStyle style);
    // The height of an item of the list, in pixels (0: the style's).
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);

    const DrawItemEvent &OnDrawItem() const { return m_onDrawItem; }
    void SetOnDrawItem(DrawItemEvent handler) { m_onDrawItem = std::move(handler); }

private:
    ComboStyle m_style = ComboStyle::DropDown;
    int m_itemHeight = 0;
    DrawItemEvent m_onDrawItem;
};

class ListBox : public QListWidget, public Component
{
    Q_OBJECT

public:
    explicit ListBox(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    const DrawItemEvent &OnDrawItem() const { return m_onDrawItem; }
    void SetOnDrawItem(DrawItemEvent handler) { m_onDrawItem = std::move(handler); }

private:
    int m_itemHeight = 0;
    DrawItemEvent m_onDrawItem;
};

enum class Bevel { None, Lowered, Raised };

class Panel : public QFrame, public Component
{
    Q_OBJECT

public:
    explicit Panel(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

    Bevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(Bevel bevel);

private:
    Bevel m_bevelOuter = Bevel::Raised;
};

class SpeedButton : public QToolButton, public Component
{
    Q_OBJECT

public:
    explicit SpeedButton(Component *owner, QWidget *parent = nullptr,
                         const QString &name = QString());

    const ControlEvent &OnClick() const { return m_onClick; }
    void SetOnClick(ControlEvent handler) { m_onClick = std::move(handler); }

private:
    ControlEvent m_onClick;
};

class Label : public QLabel, public Component
{
    Q_OBJECT

public:
    explicit Label(Component *owner, QWidget *parent = nullptr, const QString &name = QString());

    // The label takes the size of its text when this is set and whenever its font changes (a
    // caller that changes the text of an auto-sized label calls adjustSize).
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

protected:
    void changeEvent(QEvent *event) override;

private:
    bool m_autoSize = false;
};

class CheckBox : public QCheckBox, public Component
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)

public:
    explicit CheckBox(Component *owner, QWidget *parent = nullptr, const QString &name = QString());
};

} // namespace plat
