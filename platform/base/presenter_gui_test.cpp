// The Qt presenter on the offscreen platform: a secret entry hides what is typed, and a
// message's details stay folded behind a Spanish button.
#include "base/presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Entry = plat::Presenter::Entry;

// Each case opens the real input dialog, reads its entry, types into it and accepts. The answer
// must be the typed text both times: Secret changes what is shown, not what prompt() returns.
TEST(QtPresenter, APasswordPromptHidesWhatIsTyped)
{
    const struct
    {
        Entry entrada;
        QLineEdit::EchoMode eco;
        const char *inicial;
    } casos[] = {
        {Entry::Plain, QLineEdit::Normal, "0042"},
        {Entry::Secret, QLineEdit::Password, ""},
    };
    for (const auto &caso : casos) {
        // Start values that no case expects, so the checks fail if the timer's code never reaches
        // the entry.
        QLineEdit::EchoMode eco = QLineEdit::NoEcho;
        QString inicial = QStringLiteral("-");
        // The dialog runs its own loop: look at it and answer from inside that loop.
        QTimer::singleShot(0, [&] {
            // prompt() does not hand out its dialog, so it is looked up as the active modal
            // widget. The timer has to be set before the call, which blocks until the dialog
            // closes.
            auto *dialogo = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            auto *linea = dialogo->findChild<QLineEdit *>();
            ASSERT_NE(linea, nullptr);
            eco = linea->echoMode();
            inicial = linea->text();
            // Clears the initial "0042", so that the answer holds only what is typed here.
            linea->clear();
            QTest::keyClicks(linea, QStringLiteral("secreta"));
            dialogo->accept();
        });
        plat::QtPresenter presentador;
        const std::optional<QString> respuesta =
            presentador.prompt(QStringLiteral("Pregunta"), QStringLiteral("Introduzca la Clave:"),
                               QString::fromUtf8(caso.inicial), caso.entrada);
        EXPECT_EQ(eco, caso.eco);
        EXPECT_EQ(inicial, QString::fromUtf8(caso.inicial));
        EXPECT_EQ(respuesta, std::optional<QString>(QStringLiteral("secreta")));
    }
}

// A message with details shows its text and a "Detalles" button; the details appear only once
// it is pressed, and every word of the box is Spanish. A message without details has no such
// button.
TEST(QtPresenter, MessageDetailsStayFoldedBehindASpanishButton)
{
    // Empty details take the other path of message(), a plain QMessageBox, which must not have the
    // button.
    const struct
    {
        const char *details;
        bool folded;
    } casos[] = {{"Sentencia SQL: SELECT 1 FROM MARCAJE", true}, {"", false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.details);
        QStringList buttons;
        QStringList labels;
        bool hiddenFirst = false;
        bool shownAfter = false;
        QString detailsText;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // The box is gone once message() returns, so the texts are copied out here for the
            // checks that follow.
            for (const QAbstractButton *button : box->findChildren<QAbstractButton *>())
                buttons << button->text();
            for (const QLabel *label : box->findChildren<QLabel *>())
                labels << label->text();
            auto *details = box->findChild<QPlainTextEdit *>(QStringLiteral("detalles"));
            auto *toggle = box->findChild<QAbstractButton *>(QStringLiteral("mostrarDetalles"));
            // Neither is found in the plain QMessageBox; the flags then stay false and are not
            // checked.
            if (details && toggle) {
                hiddenFirst = !details->isVisible();
                // click() emits toggled() at once, so the new visibility can be read on the next
                // line.
                toggle->click();
                shownAfter = details->isVisible();
                detailsText = details->toPlainText();
            }
            // Accepting ends the loop that message() is waiting in; without it the call would not
            // return.
            if (auto *messageBox = qobject_cast<QMessageBox *>(box))
                messageBox->accept();
            else
                qobject_cast<QDialog *>(box)->accept();
        });
        plat::QtPresenter presenter;
        presenter.message(plat::Presenter::Kind::Warning, QStringLiteral("Advertencia"),
                          QStringLiteral("¡Sin conexión con la base de datos!"),
                          QString::fromUtf8(caso.details));
        EXPECT_TRUE(labels.contains(QStringLiteral("¡Sin conexión con la base de datos!")))
            << labels.join(u'|').toStdString();
        EXPECT_EQ(buttons.contains(QStringLiteral("Detalles")), caso.folded)
            << buttons.join(u'|').toStdString();
        if (caso.folded) {
            EXPECT_TRUE(buttons.contains(QStringLiteral("Aceptar")));
            // Exactly two, so an extra button that Qt added with a text of its own would be
            // noticed.
            EXPECT_EQ(buttons.size(), 2) << buttons.join(u'|').toStdString();
            EXPECT_TRUE(hiddenFirst);
            EXPECT_TRUE(shownAfter);
            EXPECT_EQ(detailsText, QString::fromUtf8(caso.details));
        }
    }
}
