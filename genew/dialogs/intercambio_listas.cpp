/*
 * Shows two lists side by side and lets the user move items between them before both are handed
 * back as text. IntercambiarListas drives it: it parses the size, builds the dialog, fills the
 * lists from the lines of both texts, runs it modally and, on acceptance, turns each list back
 * into text. The buttons and double clicks all end in Pasar, which works on whichever pair of
 * lists it is given. The size travels through the static Ancho and Alto, so they must be set
 * before the dialog is constructed.
 */
#include "intercambio_listas.h"

#include "dialogos_generales.h"
#include "services/escala_pantalla.h"
#include "services/geneinic.h"

#include "common/opciones.h"
#include "common/rutinas_texto.h"

#include "base/presenter.h"
#include "forms/controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

int TfGENEXLIS::Ancho = 0;
int TfGENEXLIS::Alto = 0;

namespace intercambio_listas {

// The last item gets its CR LF too: items "a" and "b" give "a", CR LF, "b", CR LF, and an empty
// list gives an empty text.
QString contenido(const plat::ListBox &lista)
{
    QString texto;
    for (int i = 0; i < lista.count(); ++i)
        texto += lista.item(i)->text() + QLatin1String("\r\n");
    return texto;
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
    // Several items can be selected at once; Pasar then moves them in one go.
    for (plat::ListBox *lista : {ListaA, ListaB})
        lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *flechas = new QVBoxLayout;
    flechas->addStretch(1);
    // Each call adds its button to the column at once, so the order of the four calls is the order
    // on screen from top to bottom.
    const auto boton = [this, flechas](const char *nombre, const char *texto) {
        auto *b = new plat::SpeedButton(this, this, QString::fromLatin1(nombre));
        b->setText(QString::fromLatin1(texto));
        b->setMinimumSize(ScaleValue(30), ScaleValue(27));
        flechas->addWidget(b);
        return b;
    };
    pbPasarAB = boton("pbPasarAB", ">");
    pbPasarTodosAB = boton("pbPasarTodosAB", ">>");
    pbPasarBA = boton("pbPasarBA", "<");
    pbPasarTodosBA = boton("pbPasarTodosBA", "<<");
    flechas->addStretch(1);
    pbPasarAB->SetOnClick([this](QWidget &) { Pasar(*ListaA, *ListaB, false); });
    pbPasarTodosAB->SetOnClick([this](QWidget &) { Pasar(*ListaA, *ListaB, true); });
    pbPasarBA->SetOnClick([this](QWidget &) { Pasar(*ListaB, *ListaA, false); });
    pbPasarTodosBA->SetOnClick([this](QWidget &) { Pasar(*ListaB, *ListaA, true); });
    // A double click goes through the selection as the ">" button does, so it moves whatever is
    // selected in the list at that moment.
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
    pbCancelar = new plat::SpeedButton(this, this, QStringLiteral("pbCancelar"));
    pbCancelar->setText(QStringLiteral("&Cancelar"));
    for (plat::SpeedButton *b : {pbAceptar, pbCancelar}) {
        b->setMinimumSize(ScaleValue(90), ScaleValue(27));
        botones->addWidget(b);
    }
    botones->addStretch(1);
    capa->addLayout(botones, 2, 0, 1, 3);
    pbAceptar->SetOnClick([this](QWidget &) { accept(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    resize(TamanoDialogoLimitado(Ancho, Alto, QSize(ScaleValue(525), ScaleValue(600))));
    CentrarEnFormularioPrincipal(*this);
    // Without a services instance the dialog opens with the plain look and size set above.
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->ConfigurarForm(*this);
}

void TfGENEXLIS::Pasar(plat::ListBox &Origen, plat::ListBox &Destino, bool Todos)
{
    // The index advances just when an item stays, because taking one shifts the rest down. With a,
    // b, c and a, c selected: a leaves from 0, b is now at 0 and stays, c leaves from 1. Destino
    // receives a, c.
    for (int i = 0; i < Origen.count();) {
        if (Todos || Origen.item(i)->isSelected())
            Destino.addItem(Origen.takeItem(i)->text());
        else
            ++i;
    }
}

bool IntercambiarListas(const QString &Parametros, QString &ListaA, QString &ListaB)
{
    // Must come before the dialog is built, as its constructor reads both statics to size itself.
    LeerFormatoAnchoAlto(GetValorOpcion(QStringLiteral("Formato"), Parametros), TfGENEXLIS::Ancho,
                         TfGENEXLIS::Alto);
    TfGENEXLIS dialogo(&plat::Component::Application());
    dialogo.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    dialogo.TituloListaA->setText(GetValorOpcion(QStringLiteral("TituloListaA"), Parametros));
    dialogo.TituloListaB->setText(GetValorOpcion(QStringLiteral("TituloListaB"), Parametros));
    dialogo.ListaA->addItems(LineasDeTexto(ListaA));
    dialogo.ListaB->addItems(LineasDeTexto(ListaB));
    // Leaving here keeps the caller's texts untouched, since they are written after this point.
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return false;
    ListaA = intercambio_listas::contenido(*dialogo.ListaA);
    ListaB = intercambio_listas::contenido(*dialogo.ListaB);
    return true;
}
