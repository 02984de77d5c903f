/*
 * Builds the form controls on top of Qt widgets, adding a component name and single event
 * handlers. Handlers are looked up when the event happens, so one may be set, replaced or emptied
 * at any time after construction. They run inside guarded, with the control passed along. The two
 * list controls share one delegate, which reads the handler and item height straight from the
 * control that owns it.
 */
#include "controls.h"

#include "base/exception_guard.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace plat {
namespace controls {

// Paints the items of an owner-drawn list through its OnDrawItem, and gives them the list's
// item height; without a handler the item is painted as Qt would.
class DrawItemDelegate : public QStyledItemDelegate
{
public:
    DrawItemDelegate(QWidget &control, const DrawItemEvent &handler, const int &itemHeight,
                     std::function<bool()> ownerDrawn)
        : QStyledItemDelegate(&control)
        , m_control(control)
        , m_handler(handler)
        , m_itemHeight(itemHeight)
        , m_ownerDrawn(std::move(ownerDrawn))
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!m_handler || !m_ownerDrawn()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        // The handler may change the pen, font or clipping, so the painter's state is saved around
        // it. What it throws is dealt with inside guarded, so the restore below is still reached
        // and the next item starts from a known state.
        guarded([&] { m_handler(m_control, *painter, index.row(), option.rect, option.state); },
                &m_control);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced, and for a combo box this happens in each style, owner-drawn
        // or not. A height of 24 keeps Qt's width; 0 or less keeps Qt's height too.
        if (m_itemHeight > 0)
            size.setHeight(m_itemHeight);
        return size;
    }

private:
    QWidget &m_control;
    // References to the control's own members, so a later SetOnDrawItem or SetItemHeight reaches
    // the delegate without installing it again.
    const DrawItemEvent &m_handler;
    const int &m_itemHeight;
    std::function<bool()> m_ownerDrawn;
};

void name(Component &component, const QString &name)
{
    if (name.isEmpty())
        return;
    component.SetName(name);
}

} // namespace controls

Edit::Edit(Component *owner, QWidget *parent, const QString &name)
    : QLineEdit(parent)
    , Component(owner)
{
    controls::name(*this, name);
}

void Edit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt's own handling goes first, so the handler sees the selection that the double click made.
    QLineEdit::mouseDoubleClickEvent(event);
    if (m_onDblClick)
        guarded([this] { m_onDblClick(*this); }, this);
}

ComboBox::ComboBox(Component *owner, QWidget *parent, const QString &name)
    : QComboBox(parent)
    , Component(owner)
{
    controls::name(*this, name);
    // Matches the initial DropDown style, since a QComboBox starts out not editable.
    setEditable(true);
    view()->setItemDelegate(
        new controls::DrawItemDelegate(*this, m_onDrawItem, m_itemHeight, [this] {
            return m_style == ComboStyle::OwnerDrawFixed ||
                   m_style == ComboStyle::OwnerDrawVariable;
        }));
}

void ComboBox::SetStyle(ComboStyle style)
{
    m_style = style;
    setEditable(style == ComboStyle::DropDown || style == ComboStyle::Simple);
    // setEditable replaces the list's delegate only for the line edit; ours stays on the view.
}

void ComboBox::SetItemHeight(int height)
{
    m_itemHeight = height;
    // The view keeps the layout it worked out from the old size hints, so it must lay the items
    // out again for the new height to show.
    view()->doItemsLayout();
}

ListBox::ListBox(Component *owner, QWidget *parent, const QString &name)
    : QListWidget(parent)
    , Component(owner)
{
    controls::name(*this, name);
    setItemDelegate(
        new controls::DrawItemDelegate(*this, m_onDrawItem, m_itemHeight, [] { return true; }));
}

void ListBox::SetItemHeight(int height)
{
    m_itemHeight = height;
    doItemsLayout();
}

Panel::Panel(Component *owner, QWidget *parent, const QString &name)
    : QFrame(parent)
    , Component(owner)
{
    controls::name(*this, name);
    // The member already says Raised, but a new QFrame has no frame until the style is applied.
    SetBevelOuter(Bevel::Raised);
}

void Panel::SetBevelOuter(Bevel bevel)
{
    m_bevelOuter = bevel;
    switch (bevel) {
    case Bevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Bevel::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case Bevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
}

SpeedButton::SpeedButton(Component *owner, QWidget *parent, const QString &name)
    : QToolButton(parent)
    , Component(owner)
{
    controls::name(*this, name);
    // The connection is made once and tests the handler at each click, so an empty one does
    // nothing.
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_onClick)
            guarded([this] { m_onClick(*this); }, this);
    });
}

Label::Label(Component *owner, QWidget *parent, const QString &name)
    : QLabel(parent)
    , Component(owner)
{
    controls::name(*this, name);
}

void Label::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    // Turning it off leaves the label at its present size.
    if (autoSize)
        adjustSize();
}

void Label::changeEvent(QEvent *event)
{
    // QLabel must take in the new font first, or adjustSize would measure the text with stale
    // data.
    QLabel::changeEvent(event);
    if (m_autoSize && event->type() == QEvent::FontChange)
        adjustSize();
}

CheckBox::CheckBox(Component *owner, QWidget *parent, const QString &name)
    : QCheckBox(parent)
    , Component(owner)
{
    controls::name(*this, name);
}

} // namespace plat
