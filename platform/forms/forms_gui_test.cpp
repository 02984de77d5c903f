// Forms and controls built in code: closing through the close query and the close action,
// the events a form runs, owner-drawn lists and the double click of an edit.

#include "forms/controls.h"
#include "forms/form.h"

#include "base/errors.h"
#include "base/exception_guard.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace forms_gui_test {

// Runs each combination of query answer and close action through a real close() and checks whether
// the form is still visible and still alive.
TEST(Formulario, LaConsultaDeCierreYLaAccionDecidenQueEsCerrar)
{
    struct Caso
    {
        bool puedeCerrar;
        plat::CloseAction accion;
        bool visibleDespues;
        bool liberado;
    };
    // In the first row the query refuses, so its Free is never asked for and the form stays
    // visible and alive. Hide and Free both take the window away, but only Free destroys it.
    const Caso casos[] = {
        {false, plat::CloseAction::Free, true, false},
        {true, plat::CloseAction::None, true, false},
        {true, plat::CloseAction::Hide, false, false},
        {true, plat::CloseAction::Free, false, true},
    };
    for (const Caso &caso : casos) {
        // On the heap because the Free row makes the form delete itself; vigilado turns null when
        // that happens.
        auto *form = new plat::Form;
        QPointer<plat::Form> vigilado(form);
        form->SetOnCloseQuery([&](plat::Form &, bool &CanClose) { CanClose = caso.puedeCerrar; });
        form->SetOnClose([&](plat::Form &, plat::CloseAction &Action) { Action = caso.accion; });
        form->show();
        form->close();
        // deleteLater() waits for an event loop, and the test runs none, so the pending deletion
        // is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(vigilado.isNull(), caso.liberado);
        if (vigilado) {
            EXPECT_EQ(form->isVisible(), caso.visibleDespues);
            delete form;
        }
    }
}

// The exception must reach the global handler exactly once, and close() must return normally with
// the form still open.
TEST(Formulario, UnaConsultaDeCierreQueFallaNoCierraNiEscapa)
{
    std::vector<QString> informados;
    plat::setUnhandledExceptionHandler(
        [&](QObject *, const std::exception &e) { informados.push_back(plat::unhandledText(e)); });
    plat::Form form;
    // Throws without touching CanClose, which started as true, so it is the failure itself that
    // keeps the form open.
    form.SetOnCloseQuery([](plat::Form &, bool &) { throw plat::Error(QStringLiteral("fallo")); });
    form.show();
    form.close();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(informados.size(), 1u);
    EXPECT_EQ(informados[0], QStringLiteral("fallo"));
    // The handler holds a reference to informados, so it is removed before that vector goes out of
    // scope.
    plat::setUnhandledExceptionHandler({});
}

TEST(Formulario, EventosDeTamanoTeclaYNombres)
{
    plat::Form form;
    form.SetName(QStringLiteral("fPrueba"));
    EXPECT_EQ(form.objectName(), QStringLiteral("fPrueba"));
    int redimensiones = 0;
    form.SetOnResize([&](plat::Form &) { ++redimensiones; });
    form.resize(300, 200);
    form.show();
    // At least one and not an exact count, because showing the window may bring resize events of
    // its own.
    EXPECT_GE(redimensiones, 1);

    auto *edit = new plat::Edit(&form, &form, QStringLiteral("EditCodigo"));
    EXPECT_EQ(plat::FormOf(edit), &form);
    // Found under a different case than the "EditCodigo" it was created with: component names are
    // matched without regard to case.
    EXPECT_EQ(form.FindComponent(QStringLiteral("editcodigo")), edit);
    int teclaSoltada = 0;
    form.SetOnKeyUp([&](plat::Form &, int &Key, Qt::KeyboardModifiers) { teclaSoltada = Key; });
    QTest::keyRelease(&form, Qt::Key_F9);
    EXPECT_EQ(teclaSoltada, Qt::Key_F9);

    int dobles = 0;
    edit->SetOnDblClick([&](QWidget &Sender) {
        EXPECT_EQ(&Sender, edit);
        ++dobles;
    });
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(dobles, 1);

    // A single border keeps the designed size; sizeable lets it go.
    form.SetBorderStyle(plat::BorderStyle::Single);
    // A fixed size means equal minimum and maximum; going back to Sizeable resets them to 0 by 0
    // and Qt's largest size.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    form.SetBorderStyle(plat::BorderStyle::Sizeable);
    EXPECT_NE(form.minimumSize(), form.maximumSize());
}

TEST(Formulario, LasListasPropiasPintanSusElementosConSuAlto)
{
    plat::Form form;
    auto *lista = new plat::ListBox(&form, &form, QStringLiteral("ListaOpciones"));
    lista->addItems({QStringLiteral("Uno"), QStringLiteral("Dos")});
    lista->SetItemHeight(15);
    std::vector<int> pintados;
    lista->SetOnDrawItem(
        [&](QWidget &, QPainter &Canvas, int Index, const QRect &Rect, QStyle::State) {
            Canvas.fillRect(Rect, Qt::red);
            pintados.push_back(Index);
        });
    lista->resize(200, 100);
    form.show();
    // grab() paints the list right here, so OnDrawItem has run by the next line without waiting
    // for the screen.
    const QImage imagen = lista->grab().toImage();
    EXPECT_EQ(lista->visualItemRect(lista->item(1)).height(), 15);
    // Looks for index 1 instead of comparing the whole list, since an item may be painted more
    // than once.
    EXPECT_NE(std::find(pintados.begin(), pintados.end(), 1), pintados.end());
    // visualItemRect() is in viewport coordinates while the grabbed image covers the whole widget,
    // frame included, hence the mapping.
    const QPoint centro =
        lista->viewport()->mapTo(lista, lista->visualItemRect(lista->item(0)).center());
    // The image is in device pixels: at a ratio of 2, the point (90, 8) is read at (180, 16).
    EXPECT_EQ(imagen.pixelColor(centro * imagen.devicePixelRatio()), QColor(Qt::red));

    auto *combo = new plat::ComboBox(&form, &form, QStringLiteral("ComboTipo"));
    EXPECT_TRUE(combo->isEditable());
    // An owner-drawn combo only lets the user pick an item, so changing the style has to turn off
    // the text editing it starts with.
    combo->SetStyle(plat::ComboStyle::OwnerDrawFixed);
    EXPECT_FALSE(combo->isEditable());
}

} // namespace forms_gui_test
