// The Qt presenter's prompt on the offscreen platform: a secret entry hides what is typed.
#include "base/presenter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Entry = plat::Presenter::Entry;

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
        QLineEdit::EchoMode eco = QLineEdit::NoEcho;
        QString inicial = QStringLiteral("-");
        // The dialog runs its own loop: look at it and answer from inside that loop.
        QTimer::singleShot(0, [&] {
            auto *dialogo = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            auto *linea = dialogo->findChild<QLineEdit *>();
            ASSERT_NE(linea, nullptr);
            eco = linea->echoMode();
            inicial = linea->text();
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
