#pragma once

#include "base/component.h"

#include <QDialog>

namespace plat {
class Label;
class ListBox;
class SpeedButton;
} // namespace plat

// "Intercambiador de Listas": two lists whose items the user moves from one to the other (the
// arrow buttons, or a double click on an item). The caller fills ListaA and ListaB, their titles
// and the caption, and on OK reads both lists back.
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

    // Moves the selected items (all with Todos) from Origen to the end of Destino, in order.
    static void Pasar(plat::ListBox &Origen, plat::ListBox &Destino, bool Todos);

    // The form's size for the next call, set by the caller (both 0: 525 x 600), limited to the
    // main form's client height less 20 scaled pixels.
    static int Ancho;
    static int Alto;
};

// Opens the list exchanger with ListaA and ListaB (one item a line). Parametros: "Formato"
// (width and height), "Titulo", "TituloListaA", "TituloListaB". When the user accepts, both
// texts receive the lists' final contents, each item followed by CR LF; otherwise they are left
// as they were. True when the user accepted.
bool IntercambiarListas(const QString &Parametros, QString &ListaA, QString &ListaB);
