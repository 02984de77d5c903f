/*
 * Runs a modal dialog that narrows a list of lines while the user types and gives back the chosen
 * one. BuscarYSeleccionarOpcion sets the size, builds the form, loads ListaInicial and calls
 * Filtrar once to fill the list before showing it. From then on each change of the search text
 * rebuilds the visible list from ListaInicial, which stays whole, and accepting copies the current
 * row into Resultado.
 */
#include "busqueda_seleccion.h"

#include "dialogos_generales.h"
#include "services/escala_pantalla.h"
#include "services/geneinic.h"

#include "common/opciones.h"
#include "common/rutinas_texto.h"

#include "base/presenter.h"
#include "forms/controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

int TfGENEBOPC::Ancho = 0;
int TfGENEBOPC::Alto = 0;

TfGENEBOPC::TfGENEBOPC(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEBOPC"));
    setWindowTitle(QStringLiteral("Búsqueda y selección"));
    auto *capa = new QVBoxLayout(this);
    Busqueda = new QLineEdit(this);
    Busqueda->setObjectName(QStringLiteral("Busqueda"));
    Busqueda->setPlaceholderText(QStringLiteral("Buscar..."));
    capa->addWidget(Busqueda);
    ListaOpciones = new plat::ListBox(this, this, QStringLiteral("ListaOpciones"));
    capa->addWidget(ListaOpciones, 1);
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
    capa->addLayout(botones);

    // Shared by OK, Enter in the search box and a double click. With no current row, as when
    // nothing matches, the dialog stays open.
    const auto aceptar = [this] {
        if (QListWidgetItem *item = ListaOpciones->currentItem()) {
            Resultado = item->text();
            accept();
        }
    };
    pbAceptar->SetOnClick([aceptar](QWidget &) { aceptar(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });
    connect(ListaOpciones, &QListWidget::itemDoubleClicked, this, aceptar);
    connect(Busqueda, &QLineEdit::textChanged, this, &TfGENEBOPC::Filtrar);
    connect(Busqueda, &QLineEdit::returnPressed, this, aceptar);

    resize(TamanoDialogoLimitado(Ancho, Alto, QSize(ScaleValue(400), ScaleValue(600))));
    CentrarEnFormularioPrincipal(*this);
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->ConfigurarForm(*this);
}

// Folds the search text and each line the same way, then keeps a line that contains all the words,
// in any order and also inside longer words: "tor ace" finds "Aceite motor". The unfolded line is
// listed, so Resultado is the caller's own text.
void TfGENEBOPC::Filtrar(const QString &Texto)
{
    const QStringList palabras = TextoPlegado(Texto).split(u' ', Qt::SkipEmptyParts);
    ListaOpciones->clear();
    for (const QString &linea : std::as_const(ListaInicial)) {
        const QString plegada = TextoPlegado(linea);
        // An empty search leaves no words, and all_of over none is true, so every line is listed.
        const bool coincide = std::all_of(palabras.cbegin(), palabras.cend(),
                                          [&](const QString &p) { return plegada.contains(p); });
        if (coincide)
            ListaOpciones->addItem(linea);
    }
    // With the first match current, Enter in the search box accepts it without touching the list.
    if (ListaOpciones->count() > 0)
        ListaOpciones->setCurrentRow(0);
}

void TfGENEBOPC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Busqueda->setFocus();
}

QString BuscarYSeleccionarOpcion(const QString &Parametros, const QString &Lista)
{
    // Must come before the form is made, because its constructor reads Ancho and Alto.
    LeerFormatoAnchoAlto(GetValorOpcion(QStringLiteral("Formato"), Parametros), TfGENEBOPC::Ancho,
                         TfGENEBOPC::Alto);
    TfGENEBOPC dialogo(&plat::Component::Application());
    dialogo.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    dialogo.ListaInicial = LineasDeTexto(Lista);
    dialogo.Filtrar(QString());
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    return dialogo.Resultado;
}
