/*
 * Lets the user move text entries between two list boxes in a modal dialog and returns the result
 * as text. IntercambiarListas splits the two incoming texts into entries, fills the dialog, has
 * FormShow sort and label it, and runs it through the presenter. Buttons and double clicks go
 * through Pasar, which changes only the widgets, so the caller's texts stay as they were until the
 * user accepts. The size travels in the static Ancho and Alto, which the constructor reads, so
 * they must be set before the dialog is built.
 */
#include "intercambio_listas.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "geometria_dialogos.h"
#include "marco_formularios.h"

#include "common/opciones.h"
#include "common/rutinas_texto.h"

#include "base/presenter.h"
#include "forms/controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

int TfGENEXLIS::Ancho = 0;
int TfGENEXLIS::Alto = 0;

namespace intercambio_listas {

// An empty list gives an empty text; entries "A" and "B" give "A", CR LF, "B", CR LF, with the
// line end after the last one too.
QString contenido(const plat::ListBox &lista)
{
    QString texto;
    for (int i = 0; i < lista.count(); ++i)
        texto += lista.item(i)->text() + QLatin1String("\r\n");
    return texto;
}

// The entries in order without regard to case (then by case, so the order is always the same),
// each keeping its selection.
void ordenar(plat::ListBox &Lista)
{
    // Text and selection are copied out first because clear() below deletes the items, and their
    // selection goes with them.
    QList<std::pair<QString, bool>> entradas;
    for (int i = 0; i < Lista.count(); ++i)
        entradas.append({Lista.item(i)->text(), Lista.item(i)->isSelected()});
    std::stable_sort(entradas.begin(), entradas.end(), [](const auto &a, const auto &b) {
        // "beto", "ana" and "Ana" come out as "Ana", "ana", "beto": the first comparison ties the
        // two Anas and the second puts the capital before the small letter.
        const int sinCaso = a.first.compare(b.first, Qt::CaseInsensitive);
        return sinCaso != 0 ? sinCaso < 0 : a.first < b.first;
    });
    const QSignalBlocker bloqueo(&Lista);
    Lista.clear();
    for (const auto &[texto, elegida] : entradas) {
        Lista.addItem(texto);
        // The selection belongs to the list, not to a loose item, so it can only be set once the
        // entry has been added.
        Lista.item(Lista.count() - 1)->setSelected(elegida);
    }
}

bool contiene(const plat::ListBox &Lista, const QString &Texto)
{
    for (int i = 0; i < Lista.count(); ++i) {
        if (Lista.item(i)->text().compare(Texto, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Selects the entry at Posicion of Lista (the last one when Posicion is past the end), alone.
void elegirEn(plat::ListBox &Lista, int Posicion)
{
    Lista.clearSelection();
    if (Lista.count() == 0)
        return;
    // With 3 entries, Posicion 4 gives row 2. The empty list has returned above, so the row is not
    // negative.
    const int fila = std::min(Posicion, Lista.count() - 1);
    Lista.setCurrentRow(fila);
    Lista.item(fila)->setSelected(true);
}

} // namespace intercambio_listas

TfGENEXLIS::TfGENEXLIS(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEXLIS"));
    setWindowTitle(QStringLiteral("Intercambiador de Listas"));
    auto *capa = new QGridLayout(this);
    TituloListaA = new plat::Label(this, this, QStringLiteral("TituloListaA"));
    TituloListaB = new plat::Label(this, this, QStringLiteral("TituloListaB"));
    ListaA = new plat::ListBox(this, this, QStringLiteral("ListaA"));
    ListaB = new plat::ListBox(this, this, QStringLiteral("ListaB"));
    // Ctrl and Shift can gather several entries, which is why Pasar walks the whole list instead
    // of taking the current row.
    for (plat::ListBox *lista : {ListaA, ListaB})
        lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *flechas = new QVBoxLayout;
    flechas->addStretch(1);
    const auto boton = [this, flechas](const char *nombre, const char *texto, const char *ayuda) {
        auto *b = new plat::SpeedButton(this, this, QString::fromLatin1(nombre));
        b->setText(QString::fromLatin1(texto));
        b->setToolTip(QString::fromLatin1(ayuda));
        QFont negrita = b->font();
        negrita.setBold(true);
        b->setFont(negrita);
        b->setMinimumSize(ScaleValue(37), ScaleValue(53));
        flechas->addWidget(b);
        return b;
    };
    // The hints name the lists "ListaA" and "ListaB" until the titles are put in (FormShow).
    pbPasarAB = boton("pbPasarAB", ">",
                      "Pasar los elementos seleccionados en la lista ListaA a la lista ListaB");
    pbPasarTodosAB = boton("pbPasarTodosAB", ">>",
                           "Pasar todos los elementos de la lista ListaA a la lista ListaB");
    pbPasarBA = boton("pbPasarBA", "<",
                      "Pasar los elementos seleccionados en la lista ListaB a la lista ListaA");
    pbPasarTodosBA = boton("pbPasarTodosBA", "<<",
                           "Pasar todos los elementos de la lista ListaB a la lista ListaA");
    flechas->addStretch(1);
    pbPasarAB->SetOnClick([this](QWidget &) { Pasar(*ListaA, *ListaB, false); });
    pbPasarTodosAB->SetOnClick([this](QWidget &) { Pasar(*ListaA, *ListaB, true); });
    pbPasarBA->SetOnClick([this](QWidget &) { Pasar(*ListaB, *ListaA, false); });
    pbPasarTodosBA->SetOnClick([this](QWidget &) { Pasar(*ListaB, *ListaA, true); });
    // The clicked item is not passed on: Pasar takes whatever is selected, and the click itself
    // has selected that entry.
    connect(ListaA, &QListWidget::itemDoubleClicked, this,
            [this] { Pasar(*ListaA, *ListaB, false); });
    connect(ListaB, &QListWidget::itemDoubleClicked, this,
            [this] { Pasar(*ListaB, *ListaA, false); });

    capa->addWidget(TituloListaA, 0, 0);
    capa->addWidget(TituloListaB, 0, 2);
    capa->addWidget(ListaA, 1, 0);
    capa->addLayout(flechas, 1, 1);
    capa->addWidget(ListaB, 1, 2);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    pbAceptar = new plat::SpeedButton(this, this, QStringLiteral("pbAceptar"));
    pbAceptar->setText(QStringLiteral("&Aceptar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos actuales"));
    pbCancelar = new plat::SpeedButton(this, this, QStringLiteral("pbCancelar"));
    pbCancelar->setText(QStringLiteral("&Cancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin asignar los datos"));
    for (plat::SpeedButton *b : {pbAceptar, pbCancelar}) {
        b->setMinimumSize(ScaleValue(90), ScaleValue(27));
        botones->addWidget(b);
    }
    botones->addStretch(1);
    capa->addLayout(botones, 2, 0, 1, 3);
    pbAceptar->SetOnClick([this](QWidget &) { accept(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    // The order matters: centring needs the final size, and the sideways shift is counted from the
    // centred position.
    resize(TamanoDialogoLimitado(Ancho, Alto, QSize(ScaleValue(525), ScaleValue(600))));
    CentrarEnFormularioPrincipal(*this);
    // Clear of the main form's side menu.
    move(x() + Servicios().DesplazamientoLateral, y());
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
}

void TfGENEXLIS::Pasar(plat::ListBox &Origen, plat::ListBox &Destino, bool Todos)
{
    namespace il = intercambio_listas;
    if (Todos) {
        // Every entry goes, even one the target holds already.
        while (Origen.count() > 0)
            Destino.addItem(Origen.takeItem(0)->text());
        // ordenar carries over the selection Destino had; elegirEn then replaces it with the first
        // entry alone.
        il::ordenar(Destino);
        il::elegirEn(Destino, 0);
        return;
    }
    // A selected entry the target holds already (in any case) is not doubled, but still leaves.
    int primeraPasada = -1;
    // This pass only copies, so the indexes hold still. Entries added here count for the next
    // check: with "Ana" and "ana" both selected, only "Ana" is added, yet both leave Origen below.
    for (int i = 0; i < Origen.count(); ++i) {
        const QString texto = Origen.item(i)->text();
        if (!Origen.item(i)->isSelected() || il::contiene(Destino, texto))
            continue;
        Destino.addItem(texto);
        if (primeraPasada < 0)
            primeraPasada = i;
    }
    // Going backwards keeps the rows still to be visited in place after each removal. takeItem
    // hands the item over to the caller, hence the delete.
    for (int i = Origen.count() - 1; i >= 0; --i) {
        if (Origen.item(i)->isSelected())
            delete Origen.takeItem(i);
    }
    // Cleared before sorting, because ordenar would restore the old selection.
    Destino.clearSelection();
    il::ordenar(Destino);
    // With A, B, C and B moved, row 1 now holds C, which is selected. With C moved, row 2 is past
    // the end and B is selected.
    if (primeraPasada >= 0)
        il::elegirEn(Origen, primeraPasada);
}

void TfGENEXLIS::FormShow()
{
    namespace il = intercambio_listas;
    il::ordenar(*ListaA);
    il::ordenar(*ListaB);
    // The titles must be in place before this call. The placeholders disappear from the hints once
    // replaced, so later title changes do not reach them.
    const QString a = TituloListaA->text();
    const QString b = TituloListaB->text();
    for (plat::SpeedButton *boton : {pbPasarAB, pbPasarTodosAB, pbPasarBA, pbPasarTodosBA}) {
        QString ayuda = boton->toolTip();
        ayuda.replace(QLatin1String("ListaA"), a);
        ayuda.replace(QLatin1String("ListaB"), b);
        boton->setToolTip(ayuda);
    }
    pbAceptar->setFocus();
}

bool IntercambiarListas(const QString &Parametros, QString &ListaA, QString &ListaB)
{
    LeerFormatoAnchoAlto(GetValorOpcion(QStringLiteral("Formato"), Parametros), TfGENEXLIS::Ancho,
                         TfGENEXLIS::Alto);
    TfGENEXLIS dialogo(&plat::Component::Application());
    dialogo.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    dialogo.TituloListaA->setText(GetValorOpcion(QStringLiteral("TituloListaA"), Parametros));
    dialogo.TituloListaB->setText(GetValorOpcion(QStringLiteral("TituloListaB"), Parametros));
    dialogo.ListaA->addItems(LineasDeTexto(ListaA));
    dialogo.ListaB->addItems(LineasDeTexto(ListaB));
    dialogo.FormShow();
    // Cancelling leaves before either text is written, so the caller never sees one list changed
    // without the other.
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return false;
    ListaA = intercambio_listas::contenido(*dialogo.ListaA);
    ListaB = intercambio_listas::contenido(*dialogo.ListaB);
    return true;
}
