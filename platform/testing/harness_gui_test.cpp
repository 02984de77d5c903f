// Proves the GUI harness: a real dialog shown on the offscreen platform, typed into and accepted
// with a click.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(GuiHarness, ShowsADialogTypesIntoItAndClicksAButton)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Operario"));
    auto *edit = new QLineEdit(&dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Shown with show(), not exec(), which would block in its own event loop before the keys and
    // the click below were sent.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("0042"));
    // The click makes the button box emit accepted, which is connected to accept(); that sets the
    // result, hides the dialog and emits the signal the spy counts.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);

    EXPECT_EQ(edit->text(), QStringLiteral("0042"));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting only hides the dialog, so it can still be queried here.
    EXPECT_FALSE(dialog.isVisible());
}
