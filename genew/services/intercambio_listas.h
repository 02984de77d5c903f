#pragma once

#include "base/component.h"

#include <QDialog>

namespace plat {
class Label;
class ListBox;
class SpeedButton;
} // namespace plat

// "Intercambiador de Listas": two sorted lists whose entries the user moves from one to the
// other (the arrow buttons, or a double click on an entry). The caller fills ListaA and ListaB,
// their titles and the caption, and on OK reads both lists back in their sorted order.
class TfGENEXLIS : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEXLIS(plat::Component *owner, QWidget *parent = nullptr);

    plat::Label *TituloListaA = nullptr;
    plat::Label *TituloListaB = nullptr;
    plat::ListBox *ListaA = nullptr;
    plat::ListBox *ListaB = nullptr;
    plat::SpeedButton *pbPasarAB = nullptr;      // the selected items of A to B
    plat::SpeedButton *pbPasarTodosAB = nullptr; // all of A to B
    plat::SpeedButton *pbPasarBA = nullptr;
    plat::SpeedButton *pbPasarTodosBA = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

    // Moves the selected entries of Origen to Destino: one Destino holds already (compared
    // without regard to case) is not added again but still leaves Origen; when any was added,
    // Origen selects the entry now where the first added one was (the last entry when that is
    // past the end). With Todos every entry goes, doubles included, and Destino selects its
    // first entry. Both lists stay sorted without regard to case.
    static void Pasar(plat::ListBox &Origen, plat::ListBox &Destino, bool Todos);
    // Before the form is shown: both lists sorted, the titles put into the buttons' hints in
    // place of "ListaA" and "ListaB", the focus on "&Aceptar".
    void FormShow();

    // The form's size for the next call, set by the caller (both 0: 525 x 600), limited to the
    // main form's client height less 20 scaled pixels.
    static int Ancho;
    static int Alto;
};

// Opens the list exchanger with ListaA and ListaB (one item a line). Parametros: "Formato"
// (width and height), "Titulo", "TituloListaA", "TituloListaB". When the user accepts, both
// texts receive the lists' final contents, each item followed by CR LF; otherwise they are left
// as they were. True when the user accepted. Both lists come back sorted without regard to case.
bool IntercambiarListas(const QString &Parametros, QString &ListaA, QString &ListaB);
