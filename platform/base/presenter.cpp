/*
 * Shows modal messages, questions, prompts and forms through one replaceable object. presenter()
 * returns the installed one, which starts as a DefaultPresenter that keeps no state and passes its
 * calls to currentDefault(). That inner presenter is built on first use by the current maker, or
 * is a QtPresenter when there is none. setPresenter() swaps the outer object,
 * setDefaultPresenter() only the inner one. Nothing here is locked and Qt widgets belong to the
 * GUI thread, so calls belong there too.
 */
#include "presenter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace plat {

namespace installed_presenter {

std::function<std::unique_ptr<Presenter>()> &defaultMaker()
{
    static std::function<std::unique_ptr<Presenter>()> maker;
    return maker;
}

// What the current maker made, made again on first use after the maker changes.
std::unique_ptr<Presenter> &defaultMade()
{
    static std::unique_ptr<Presenter> made;
    return made;
}

// A maker that returns nullptr also falls back to the Qt presenter, so there is an object to refer
// to. It lasts until setDefaultPresenter() drops it, which is why the callers use the reference
// for one call and do not keep it.
Presenter &currentDefault()
{
    std::unique_ptr<Presenter> &made = defaultMade();
    if (!made && defaultMaker())
        made = defaultMaker()();
    if (!made)
        made = std::make_unique<QtPresenter>();
    return *made;
}

// The default presenter as installed: it forwards to the current default, so that one kept
// aside while a test's presenter is in use follows a change of the default.
class DefaultPresenter final : public Presenter
{
public:
    void message(Kind kind, const QString &caption, const QString &text,
                 const QString &details) override
    {
        currentDefault().message(kind, caption, text, details);
    }
    bool question(const QString &caption, const QString &text, bool defaultYes) override
    {
        return currentDefault().question(caption, text, defaultYes);
    }
    std::optional<QString> prompt(const QString &caption, const QString &text, const QString &value,
                                  Entry entry) override
    {
        return currentDefault().prompt(caption, text, value, entry);
    }
    int execModal(QDialog &dialog) override { return currentDefault().execModal(dialog); }
};

// Not null between calls: setPresenter() replaces a nullptr with a new DefaultPresenter, and
// presenter() relies on that to dereference without a check.
std::unique_ptr<Presenter> &installedPresenter()
{
    static std::unique_ptr<Presenter> presenter = std::make_unique<DefaultPresenter>();
    return presenter;
}

// Gives nullptr when no window of the application is active; the dialog then opens without a
// parent.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace installed_presenter

namespace message_box {

// A message box whose details stay folded until "Detalles" is pressed. QMessageBox has such a
// button, but it speaks English while no Qt translation is installed, so the box is built here.
// Texts are shown as plain text: an engine's words may look like markup.
void showWithDetails(QMessageBox::Icon icon, const QString &caption, const QString &text,
                     const QString &details)
{
    // Lives on the stack and owns the widgets below as its children, so they are destroyed with it
    // on return.
    QDialog dialog(installed_presenter::dialogParent());
    dialog.setWindowTitle(caption);
    QStyle::StandardPixmap standard = QStyle::SP_MessageBoxInformation;
    if (icon == QMessageBox::Warning)
        standard = QStyle::SP_MessageBoxWarning;
    else if (icon == QMessageBox::Critical)
        standard = QStyle::SP_MessageBoxCritical;
    const int side = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    auto *picture = new QLabel(&dialog);
    picture->setPixmap(dialog.style()->standardIcon(standard, nullptr, &dialog).pixmap(side, side));
    auto *label = new QLabel(text, &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *detailsView = new QPlainTextEdit(details, &dialog);
    detailsView->setObjectName(QStringLiteral("detalles"));
    detailsView->setReadOnly(true);
    detailsView->setVisible(false);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    // ActionRole keeps the box open when this is pressed; accepted() comes from the AcceptRole
    // button.
    QPushButton *showDetails =
        buttons->addButton(QStringLiteral("Detalles"), QDialogButtonBox::ActionRole);
    showDetails->setObjectName(QStringLiteral("mostrarDetalles"));
    showDetails->setCheckable(true);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(showDetails, &QPushButton::toggled, &dialog,
                     [&dialog, detailsView](bool visible) {
                         detailsView->setVisible(visible);
                         // Refits the box, which grows when the details unfold and shrinks when
                         // they fold again.
                         dialog.adjustSize();
                     });
    auto *grid = new QGridLayout(&dialog);
    grid->addWidget(picture, 0, 0, Qt::AlignTop);
    grid->addWidget(label, 0, 1);
    grid->addWidget(detailsView, 1, 0, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 2);
    dialog.exec();
}

} // namespace message_box

Presenter &presenter()
{
    return *installed_presenter::installedPresenter();
}

std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> presenter)
{
    // Moved out first, so that the caller owns the previous presenter and can put it back later.
    std::unique_ptr<Presenter> previous = std::move(installed_presenter::installedPresenter());
    installed_presenter::installedPresenter() =
        presenter ? std::move(presenter)
                  : std::make_unique<installed_presenter::DefaultPresenter>();
    return previous;
}

void setDefaultPresenter(std::function<std::unique_ptr<Presenter>()> maker)
{
    installed_presenter::defaultMaker() = std::move(maker);
    // This makes the change take effect, because currentDefault() asks the maker only while
    // nothing is held. A reference from presenter() stays valid, since the DefaultPresenter itself
    // is not replaced.
    installed_presenter::defaultMade().reset();
}

void QtPresenter::message(Kind kind, const QString &caption, const QString &text,
                          const QString &details)
{
    // Kinds other than Warning and Error keep this icon.
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    if (!details.isEmpty()) {
        message_box::showWithDetails(icon, caption, text, details);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, installed_presenter::dialogParent());
    box.exec();
}

bool QtPresenter::question(const QString &caption, const QString &text, bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    installed_presenter::dialogParent());
    // Under its new text the button still returns the Yes code that is compared below.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Closing the box without pressing Yes counts as No, even when defaultYes is set.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPresenter::prompt(const QString &caption, const QString &text,
                                           const QString &value, Entry entry)
{
    QInputDialog dialog(installed_presenter::dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(text);
    dialog.setTextEchoMode(entry == Entry::Secret ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // Cancelling gives no value, while accepting an empty entry gives an empty string, so callers
    // can tell them apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

int QtPresenter::execModal(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace plat
