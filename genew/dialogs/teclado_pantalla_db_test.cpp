// The on-screen keypad over an edit and a grid cell on a shown form, on each engine: what each
// key types, that the focus never leaves the form, and that one keypad window serves however
// many times it is asked for.
#include "dialogs/teclado_pantalla.h"

#include "data/grid_model.h"
#include "data/grid_test_support.h"

#include "forms/controls.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

class TecladoPantalla : public RejillaDbTest
{
protected:
    void SetUp() override
    {
        RejillaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        crearPiezas(3);
        montar();
        ventana = std::make_unique<plat::Form>();
        auto *capa = new QVBoxLayout(ventana.get());
        edit = new plat::Edit(ventana.get(), ventana.get(), QStringLiteral("Edit1"));
        siguiente = new plat::Edit(ventana.get(), ventana.get(), QStringLiteral("Edit2"));
        capa->addWidget(edit);
        capa->addWidget(siguiente);
        capa->addWidget(rejilla);
        tabla->Open();
        ventana->resize(500, 300);
        ventana->show();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
        KeyPadEnPantalla() = QStringLiteral("SI");
    }

    void TearDown() override
    {
        DesactivarKeyPad();
        KeyPadEnPantalla() = QStringLiteral("NO");
        if (rejilla)
            rejilla->setParent(nullptr); // the component model frees it
        ventana.reset();
        RejillaDbTest::TearDown();
    }

    TfGENEKPAD &teclado()
    {
        ActivarKeyPad(*ventana, QStringLiteral("Posicion=Derecha"));
        TimerKeyPadTimer();
        EXPECT_NE(fGENEKPAD(), nullptr);
        return *fGENEKPAD();
    }

    // Clicks the keys, one caption each, with the mouse as a user would.
    void pulsar(const QStringList &captions)
    {
        for (const QString &caption : captions) {
            plat::SpeedButton *tecla = fGENEKPAD()->Tecla(caption);
            ASSERT_NE(tecla, nullptr) << caption.toStdString();
            QTest::mouseClick(tecla, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
    }

    int columna(const QString &campo) const
    {
        for (int c = 0; c < rejilla->model()->columnCount(); ++c) {
            if (rejilla->Modelo().Columna(c)->FieldName() == campo)
                return c;
        }
        return -1;
    }

    std::unique_ptr<plat::Form> ventana;
    plat::Edit *edit = nullptr;
    plat::Edit *siguiente = nullptr;
};
INSTANTIATE_FOR_ENGINES(TecladoPantalla);

TEST_P(TecladoPantalla, EscribeEnUnEditSinQuitarleElFoco)
{
    TfGENEKPAD &kp = teclado();
    EXPECT_TRUE(kp.isVisible());
    EXPECT_EQ(kp.frameGeometry().left(), ventana->frameGeometry().right() + 1 + 4);
    edit->setFocus();
    edit->setText(QStringLiteral("12"));
    pulsar({QStringLiteral("3"), QStringLiteral(","), QStringLiteral("5")});
    EXPECT_EQ(edit->text(), QStringLiteral("123,5"));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(QApplication::activeWindow(), ventana.get());
    pulsar({QStringLiteral("Supr")});
    EXPECT_EQ(edit->text(), QStringLiteral("123,"));
    EXPECT_EQ(edit->cursorPosition(), 4);
    edit->selectAll();
    pulsar({QStringLiteral("Supr")});
    EXPECT_EQ(edit->text(), QString());
    pulsar({QStringLiteral("Intro")});
    EXPECT_EQ(QApplication::focusWidget(), siguiente);
    EXPECT_FALSE(kp.hasFocus());
}

TEST_P(TecladoPantalla, EscribeEnUnaCeldaDeLaRejilla)
{
    teclado();
    rejilla->setFocus();
    const int cantidad = columna(QStringLiteral("Cantidad"));
    ASSERT_GE(cantidad, 0);
    rejilla->setCurrentIndex(rejilla->model()->index(0, cantidad));
    tabla->Edit();
    tabla->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(7);
    // The first key replaces the value the cell held; the next ones add to it; a key that
    // would make it no number (a second comma, a sign inside) is not taken.
    pulsar({QStringLiteral("1")});
    EXPECT_DOUBLE_EQ(tabla->FieldByName(QStringLiteral("Cantidad"))->AsFloat(), 1);
    pulsar({QStringLiteral("2"), QStringLiteral(","), QStringLiteral("5"), QStringLiteral(","),
            QStringLiteral("-")});
    EXPECT_DOUBLE_EQ(tabla->FieldByName(QStringLiteral("Cantidad"))->AsFloat(), 12.5);
    EXPECT_EQ(QApplication::focusWidget(), rejilla);

    // A comma then "Supr": the last character goes and the comma no longer waits.
    tabla->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(12);
    pulsar({QStringLiteral(","), QStringLiteral("Supr")});
    EXPECT_DOUBLE_EQ(tabla->FieldByName(QStringLiteral("Cantidad"))->AsFloat(), 1);
    EXPECT_TRUE(fGENEKPAD()->ComaPendiente.isEmpty());
    tabla->Post();

    // "Intro" in the last column of the browsed last row appends a row at the first column.
    tabla->Last();
    const int ultima = rejilla->model()->columnCount() - 1;
    rejilla->setCurrentIndex(rejilla->model()->index(rejilla->currentIndex().row(), ultima));
    pulsar({QStringLiteral("Intro")});
    EXPECT_EQ(tabla->State(), plat::DataSetState::Insert);
    EXPECT_EQ(rejilla->currentIndex().column(), 0);
    tabla->Cancel();
    EXPECT_EQ(QApplication::activeWindow(), ventana.get());
}

// Each tick used to make a new keypad window: asked for many times, one window exists, and the
// switch "NO" shows none.
TEST_P(TecladoPantalla, UnaSolaVentanaPorMuchosTicks)
{
    const auto teclados = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<TfGENEKPAD *>(w) ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 50; ++i) {
        ActivarKeyPad(*ventana, QStringLiteral("Posicion=Abajo"));
        EXPECT_TRUE(TimerKeyPad().isActive());
        TimerKeyPadTimer();
        EXPECT_FALSE(TimerKeyPad().isActive());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(teclados(), 1);
    EXPECT_EQ(fGENEKPAD()->frameGeometry().top(), ventana->frameGeometry().bottom() + 1 + 4);

    DesactivarKeyPad();
    QCoreApplication::processEvents();
    EXPECT_EQ(fGENEKPAD(), nullptr);
    EXPECT_EQ(teclados(), 0);
    DesactivarKeyPad(); // none: nothing happens

    KeyPadEnPantalla() = QStringLiteral("NO");
    ActivarKeyPad(*ventana, QStringLiteral("Posicion=Derecha"));
    TimerKeyPadTimer();
    EXPECT_EQ(fGENEKPAD(), nullptr);
    EXPECT_FALSE(TimerKeyPad().isActive());
}
