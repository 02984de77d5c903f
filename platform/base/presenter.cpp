#include "presenter.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace plat {

namespace installed_presenter {

std::unique_ptr<Presenter> &installedPresenter()
{
    static std::unique_ptr<Presenter> presenter = std::make_unique<QtPresenter>();
    return presenter;
}

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace installed_presenter

Presenter &presenter()
{
    return *installed_presenter::installedPresenter();
}

std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> presenter)
{
    std::unique_ptr<Presenter> previous = std::move(installed_presenter::installedPresenter());
    installed_presenter::installedPresenter() =
        presenter ? std::move(presenter) : std::make_unique<QtPresenter>();
    return previous;
}

void QtPresenter::message(Kind kind, const QString &caption, const QString &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, installed_presenter::dialogParent());
    box.exec();
}

bool QtPresenter::question(const QString &caption, const QString &text, bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    installed_presenter::dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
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
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

int QtPresenter::execModal(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace plat
