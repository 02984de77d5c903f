// The small dialogs driven through the scripted presenter: the calculator's arithmetic, the
// option picker's asterisks, modes and geometry, the text editor, the list exchanger and the
// search-and-select form; and the calculator behind F2.
#include "dialogs/calculadora.h"
#include "dialogs/dialogos_generales.h"
#include "dialogs/editor_textos.h"
#include "services/busqueda_seleccion.h"
#include "services/intercambio_listas.h"
#include "services/seleccion_opciones.h"
#include "services/teclas_estandar.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dialogos_pequenos_gui_test {

QString mostrado(TfGENECALC &calc)
{
    return calc.Display->text();
}

// Types the keys of Teclas into the calculator, after clearing it.
void teclear(TfGENECALC &calc, const QString &teclas)
{
    for (const QChar c : teclas)
        calc.FormKeyPress(c);
}

} // namespace dialogos_pequenos_gui_test

using namespace dialogos_pequenos_gui_test;

TEST(Calculadora, OperacionesEncadenadas)
{
    struct Caso
    {
        const char *teclas;
        const char *display;
        const char *pendiente;
    };
    const Caso casos[] = {
        {"12+3=", "15", "Igual"},
        {"12+3=4", "4", ""},          // a digit after a result starts a new number
        {"7+2x", "9", "Multiplicar"}, // the pending sum completes, the product waits
        {"7+2x3=", "27", "Igual"},
        {"5/0=", "Error", ""},
        {"5/0=8", "8", ""}, // the next digit starts from "0"
        {"10/4=", "2,5", "Igual"},
        {"1/3=", "0,33", "Igual"},
        {"1,5,5", "1,55", ""}, // a second comma is not added
        {"123\b", "12", ""},
        {"7\b\b", "0", ""},
    };
    for (const Caso &caso : casos) {
        TfGENECALC calc(nullptr);
        teclear(calc, QString::fromLatin1(caso.teclas));
        EXPECT_EQ(mostrado(calc), QString::fromLatin1(caso.display)) << caso.teclas;
        EXPECT_EQ(calc.FuncionActual, QString::fromLatin1(caso.pendiente)) << caso.teclas;
    }
}

// The calculator is kept for the run: its result is the display, and a pending operation
// survives "Off".
TEST(Calculadora, ResultadoYOperacionPendiente)
{
    plat::ScopedScriptedPresenter presentador;
    presentador->answerModal([](QDialog &d) {
        auto &calc = dynamic_cast<TfGENECALC &>(d);
        EXPECT_EQ(mostrado(calc), QStringLiteral("2,5"));
        teclear(calc, QStringLiteral("x4="));
        return int(QDialog::Accepted);
    });
    EXPECT_DOUBLE_EQ(Calculadora(2.5), 10.0);
    presentador->answerModal([](QDialog &d) {
        teclear(dynamic_cast<TfGENECALC &>(d), QStringLiteral("+"));
        return int(QDialog::Rejected);
    });
    EXPECT_DOUBLE_EQ(Calculadora(3), 3.0);
    presentador->answerModal([](QDialog &d) {
        teclear(dynamic_cast<TfGENECALC &>(d), QStringLiteral("2="));
        return int(QDialog::Accepted);
    });
    EXPECT_DOUBLE_EQ(Calculadora(3), 5.0);

    // F2 on a numeric field reaches it once the dialogs are installed.
    const HerramientasTeclasEstandar guardadas = HerramientasTeclas();
    InstalarDialogosGenerales();
    presentador->answerModal([](QDialog &d) {
        teclear(dynamic_cast<TfGENECALC &>(d), QStringLiteral("C7"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(HerramientasTeclas().Calculadora(1), std::optional<double>(7.0));
    HerramientasTeclas() = guardadas;
}

TEST(SeleccionOpciones, AsteriscosModosYCancelacion)
{
    plat::ScopedScriptedPresenter presentador;
    const QString datos = QStringLiteral("Rojo\r\n*Verde\r\nAzul*\r\n**Doble");
    QStringList mostradas;
    presentador->answerModal([&](QDialog &d) {
        auto &selector = dynamic_cast<TfGENESELE &>(d);
        for (int i = 0; i < selector.ListBox1->count(); ++i)
            mostradas.append(selector.ListBox1->item(i)->text());
        EXPECT_EQ(selector.SeleccionInicial, QStringLiteral("'1''2''3'"));
        EXPECT_TRUE(selector.Descripcion->isHidden());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(SeleccionOpciones(QStringLiteral("Titulo=Colores\r\nModo=Multiple"), datos),
              QStringLiteral("Verde\r\nAzul\r\n*Doble"));
    EXPECT_EQ(mostradas, (QStringList{QStringLiteral("Rojo"), QStringLiteral("Verde"),
                                      QStringLiteral("Azul"), QStringLiteral("*Doble")}));

    // The menu's commands, then the initial selection restored.
    presentador->answerModal([](QDialog &d) {
        auto &selector = dynamic_cast<TfGENESELE &>(d);
        selector.InvertirleleccionClick();
        EXPECT_TRUE(selector.ListBox1->item(0)->isSelected());
        EXPECT_FALSE(selector.ListBox1->item(1)->isSelected());
        selector.SeleccionarTodo->trigger();
        selector.RestaurarSeleccionInicial->trigger();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(SeleccionOpciones(QStringLiteral("Modo=Multiple\r\nOpciones=MenuOFF"), datos),
              QStringLiteral("Verde\r\nAzul\r\n*Doble"));

    struct Caso
    {
        const char *parametros;
        const char *esperado;
    };
    for (const Caso &caso : {Caso{"Opciones=AccionCancelarON", "Cancelar"}, Caso{"", ""}}) {
        presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
        EXPECT_EQ(SeleccionOpciones(QString::fromLatin1(caso.parametros), datos),
                  QString::fromLatin1(caso.esperado));
    }

    // Single choice with sorting: the line chosen in the list.
    presentador->answerModal([](QDialog &d) {
        auto &selector = dynamic_cast<TfGENESELE &>(d);
        EXPECT_EQ(selector.ListBox1->item(0)->text(), QStringLiteral("Azul"));
        EXPECT_EQ(selector.width(), 300);
        selector.ListBox1->setCurrentRow(2);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(SeleccionOpciones(QStringLiteral("Opciones=Ordenada\r\nFormato=0,0,300,0"),
                                QStringLiteral("Verde\r\nRojo\r\nAzul")),
              QStringLiteral("Verde"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

TEST(EditorTextos, DevuelveElTextoSoloAlAceptar)
{
    plat::ScopedScriptedPresenter presentador;
    const QString texto = QStringLiteral("Primera\r\nSegunda");
    presentador->answerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TfGENETEXT &>(d);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Notas"));
        EXPECT_EQ(editor.width(), 400);
        editor.Memo1->appendPlainText(QStringLiteral("Tercera"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(EditarTexto(QStringLiteral("Titulo=Notas\r\nFormato=0,0,400,500"), texto), texto);
    presentador->answerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TfGENETEXT &>(d);
        EXPECT_EQ(editor.width(), 400); // the last "Formato" stays for later calls
        editor.Memo1->appendPlainText(QStringLiteral("Tercera"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(EditarTexto(QString(), texto), texto + QStringLiteral("\r\nTercera"));
}

TEST(IntercambioListas, PasaElementosYDevuelveAmbasListas)
{
    plat::ScopedScriptedPresenter presentador;
    QString a = QStringLiteral("Uno\r\nDos\r\nTres");
    QString b = QStringLiteral("Cuatro");
    presentador->answerModal([](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENEXLIS &>(d);
        EXPECT_EQ(dialogo.TituloListaA->text(), QStringLiteral("Disponibles"));
        EXPECT_EQ(dialogo.size(), QSize(500, 300));
        // The titles are in the hints; the lists are sorted.
        EXPECT_EQ(dialogo.pbPasarAB->toolTip(),
                  QStringLiteral("Pasar los elementos seleccionados en la lista Disponibles a la "
                                 "lista Elegidas"));
        EXPECT_EQ(dialogo.pbPasarTodosBA->toolTip(),
                  QStringLiteral("Pasar todos los elementos de la lista Elegidas a la lista "
                                 "Disponibles"));
        EXPECT_EQ(dialogo.ListaA->item(0)->text(), QStringLiteral("Dos"));
        dialogo.ListaA->item(1)->setSelected(true);
        dialogo.pbPasarAB->click();
        return int(QDialog::Rejected);
    });
    const QString parametros = QStringLiteral("Titulo=Columnas\r\nTituloListaA=Disponibles\r\n"
                                              "TituloListaB=Elegidas\r\nFormato=500,300");
    EXPECT_FALSE(IntercambiarListas(parametros, a, b));
    EXPECT_EQ(a, QStringLiteral("Uno\r\nDos\r\nTres"));
    EXPECT_EQ(b, QStringLiteral("Cuatro"));

    presentador->answerModal([](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENEXLIS &>(d);
        EXPECT_EQ(dialogo.size(), QSize(500, 300)); // the last "Formato" stays
        dialogo.ListaA->item(1)->setSelected(true); // Tres
        dialogo.pbPasarAB->click();
        dialogo.ListaB->item(0)->setSelected(true); // Cuatro
        dialogo.pbPasarBA->click();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(IntercambiarListas(QString(), a, b));
    EXPECT_EQ(a, QStringLiteral("Cuatro\r\nDos\r\nUno\r\n"));
    EXPECT_EQ(b, QStringLiteral("Tres\r\n"));
}

// ">" does not double an entry the target holds (in any case) but takes it from the source, and
// the source then selects the entry where the first moved one was; ">>" moves everything,
// doubles included, and the target selects its first entry.
TEST(IntercambioListas, PasarSinDuplicarYSeleccion)
{
    struct Caso
    {
        QStringList origen;
        QStringList destino;
        QList<int> elegidas;
        bool todos;
        QStringList origenFinal;
        QStringList destinoFinal;
        QString elegidaOrigen;  // the entry selected in the source afterwards
        QString elegidaDestino; // and in the target
    };
    const Caso casos[] = {
        {{"Ana", "Berta", "Carla", "Dora"},
         {"berta"},
         {1, 2},
         false,
         {"Ana", "Dora"},
         {"berta", "Carla"},
         "Dora",
         ""},
        // The first moved entry was the last one: the entry before it is selected.
        {{"Ana", "Berta"}, {"Zoe"}, {1}, false, {"Ana"}, {"Berta", "Zoe"}, "Ana", ""},
        // Nothing added (only a double): nothing selected.
        {{"Ana", "Berta"}, {"ANA"}, {0}, false, {"Berta"}, {"ANA"}, "", ""},
        {{"Ana", "Berta"},
         {"Ana", "Carla"},
         {},
         true,
         {},
         {"Ana", "Ana", "Berta", "Carla"},
         "",
         "Ana"},
    };
    for (const Caso &caso : casos) {
        TfGENEXLIS dialogo(nullptr);
        dialogo.ListaA->addItems(caso.origen);
        dialogo.ListaB->addItems(caso.destino);
        for (int i : caso.elegidas)
            dialogo.ListaA->item(i)->setSelected(true);
        TfGENEXLIS::Pasar(*dialogo.ListaA, *dialogo.ListaB, caso.todos);
        const auto textos = [](const QListWidget &lista) {
            QStringList t;
            for (int i = 0; i < lista.count(); ++i)
                t.append(lista.item(i)->text());
            return t;
        };
        const auto elegida = [](const QListWidget &lista) {
            const QList<QListWidgetItem *> sel = lista.selectedItems();
            return sel.isEmpty() ? QString() : sel.first()->text();
        };
        const std::string nombre = caso.origen.join(u',').toStdString();
        EXPECT_EQ(textos(*dialogo.ListaA), caso.origenFinal) << nombre;
        EXPECT_EQ(textos(*dialogo.ListaB), caso.destinoFinal) << nombre;
        EXPECT_EQ(elegida(*dialogo.ListaA), caso.elegidaOrigen) << nombre;
        EXPECT_EQ(elegida(*dialogo.ListaB), caso.elegidaDestino) << nombre;
    }
}

TEST(BusquedaSeleccion, FiltraSinMayusculasNiAcentos)
{
    plat::ScopedScriptedPresenter presentador;
    presentador->answerModal([](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENEBOPC &>(d);
        EXPECT_EQ(dialogo.ListaOpciones->count(), 3);
        // Sorted.
        EXPECT_EQ(dialogo.ListaOpciones->item(0)->text(), QStringLiteral("Camión grande"));
        dialogo.Busqueda->setText(QStringLiteral("CAMION gran"));
        EXPECT_EQ(dialogo.ListaOpciones->count(), 1);
        dialogo.pbAceptar->click();
        return dialogo.result();
    });
    EXPECT_EQ(BuscarYSeleccionarOpcion(QStringLiteral("Titulo=Vehículos"),
                                       QStringLiteral("Camión pequeño\r\nFurgoneta\r\n"
                                                      "Camión grande")),
              QStringLiteral("Camión grande"));
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_EQ(BuscarYSeleccionarOpcion(QString(), QStringLiteral("Furgoneta")), QString());
}

// Enter in the search box does nothing; the down arrow moves to the list, which selects its
// first entry, and Enter there picks it. A left click on a line picks it; accepting with nothing
// selected gives the empty text.
TEST(BusquedaSeleccion, TeclasYClicEligen)
{
    plat::ScopedScriptedPresenter presentador;
    const QString lista = QStringLiteral("Torno\r\nFresa\r\nTaladro de columna\r\nSierra");
    presentador->answerModal([](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENEBOPC &>(d);
        dialogo.show();
        QApplication::setActiveWindow(&dialogo);
        dialogo.Busqueda->setFocus();
        QTest::keyClicks(dialogo.Busqueda, QStringLiteral("T"));
        EXPECT_EQ(dialogo.ListaOpciones->count(), 2); // Taladro..., Torno
        QTest::keyClick(dialogo.Busqueda, Qt::Key_Return);
        EXPECT_TRUE(dialogo.isVisible());
        EXPECT_EQ(dialogo.result(), 0);
        dialogo.ListaOpciones->setCurrentRow(1);
        QTest::keyClick(dialogo.Busqueda, Qt::Key_Down);
        EXPECT_TRUE(dialogo.ListaOpciones->hasFocus());
        EXPECT_EQ(dialogo.ListaOpciones->currentRow(), 0);
        QTest::keyClick(dialogo.ListaOpciones, Qt::Key_Return);
        return dialogo.result();
    });
    EXPECT_EQ(BuscarYSeleccionarOpcion(QString(), lista), QStringLiteral("Taladro de columna"));

    presentador->answerModal([](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENEBOPC &>(d);
        dialogo.show();
        QListWidget &opciones = *dialogo.ListaOpciones;
        const QRect zona = opciones.visualItemRect(opciones.item(2)); // Taladro de columna
        QTest::mouseClick(opciones.viewport(), Qt::LeftButton, {}, zona.center());
        return dialogo.result();
    });
    EXPECT_EQ(BuscarYSeleccionarOpcion(QString(), lista), QStringLiteral("Taladro de columna"));

    presentador->answerModal([](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENEBOPC &>(d);
        dialogo.ListaOpciones->clearSelection();
        dialogo.pbAceptar->click();
        EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
        return dialogo.result();
    });
    EXPECT_EQ(BuscarYSeleccionarOpcion(QString(), lista), QString());
}
