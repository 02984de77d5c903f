/*
 * Runs a modal dialog that narrows a list of lines as the user types and hands back the one
 * picked. BuscarYSeleccionarOpcion sets the static size, builds the form, fills ListaInicial,
 * calls Filtrar once and opens it. From then on each change of the search text rebuilds the
 * visible list from ListaInicial, which stays untouched, while the event filter turns keys and
 * clicks into focus moves or a call to Elegir. Elegir leaves the answer in Resultado, read after
 * the dialog closes.
 */
#include "busqueda_seleccion.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "geometria_dialogos.h"
#include "marco_formularios.h"

#include "common/opciones.h"
#include "common/rutinas_texto.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/window_teardown.h"
#include "forms/controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

// Read by the constructor, so a new size must be set before the form is built.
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

    pbAceptar->SetOnClick([this](QWidget &) { Elegir(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });
    connect(Busqueda, &QLineEdit::textChanged, this, &TfGENEBOPC::Filtrar);
    // Enter in the search box does nothing; the down arrow goes to the list, which selects its
    // first entry; Enter there, or releasing the left button on it, picks.
    Busqueda->installEventFilter(this);
    // Keys and focus arrive at the list itself but mouse events at its viewport, so both need the
    // filter.
    ListaOpciones->installEventFilter(this);
    ListaOpciones->viewport()->installEventFilter(this);

    // Size first, because centring depends on it; the sideways shift then starts from the centred
    // position.
    resize(TamanoDialogoLimitado(Ancho, Alto, QSize(ScaleValue(400), ScaleValue(600))));
    CentrarEnFormularioPrincipal(*this);
    // Clear of the main form's side menu.
    move(x() + Servicios().DesplazamientoLateral, y());
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
}

TfGENEBOPC::~TfGENEBOPC()
{
    // The search box and the list are filtered here: they must not reach this window while
    // ~QWidget destroys them.
    plat::detachFromChildren(*this);
}

void TfGENEBOPC::Filtrar(const QString &Texto)
{
    // Blank text gives no words, and all_of over none is true, so every line is shown. Words may
    // match in any order: "lar tor" finds "Tornillo largo".
    const QStringList palabras = TextoPlegado(Texto).split(u' ', Qt::SkipEmptyParts);
    QStringList mostradas;
    for (const QString &linea : std::as_const(ListaInicial)) {
        const QString plegada = TextoPlegado(linea);
        const bool coincide = std::all_of(palabras.cbegin(), palabras.cend(),
                                          [&](const QString &p) { return plegada.contains(p); });
        if (coincide)
            mostradas.append(linea);
    }
    // Lines that differ only in case are then ordered by exact comparison, "ABC" before "abc", so
    // the order does not depend on that of the input.
    std::stable_sort(mostradas.begin(), mostradas.end(), [](const QString &a, const QString &b) {
        const int sinCaso = a.compare(b, Qt::CaseInsensitive);
        return sinCaso != 0 ? sinCaso < 0 : a < b;
    });
    // Rebuilt without a repaint in between.
    ListaOpciones->setUpdatesEnabled(false);
    ListaOpciones->clear();
    ListaOpciones->addItems(mostradas);
    if (ListaOpciones->count() > 0)
        ListaOpciones->setCurrentRow(0);
    ListaOpciones->setUpdatesEnabled(true);
}

// With nothing selected, as when no line matches, it still accepts, with an empty Resultado;
// BuscarYSeleccionarOpcion's caller cannot tell that from a cancel.
void TfGENEBOPC::Elegir()
{
    const QList<QListWidgetItem *> elegidas = ListaOpciones->selectedItems();
    Resultado = elegidas.isEmpty() ? QString() : elegidas.first()->text();
    accept();
}

bool TfGENEBOPC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Busqueda && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Down) {
            ListaOpciones->setFocus();
            return true;
        }
        // Swallowed, so that the key does not go on to QDialog's own handling of Enter.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            return true;
    } else if (watched == ListaOpciones && event->type() == QEvent::FocusIn) {
        // Runs each time the list gains focus, replacing any earlier selection. The event is not
        // consumed, so the list still handles it.
        if (ListaOpciones->count() > 0)
            ListaOpciones->setCurrentRow(0);
    } else if (watched == ListaOpciones && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Guarded because Qt calls this filter, and an exception must not pass through its
            // event dispatch.
            plat::guarded([this] { Elegir(); });
            return true;
        }
    } else if (watched == ListaOpciones->viewport() &&
               event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // By the release, the press has already moved the selection. What is picked is the
        // selected line, not the one under the pointer.
        plat::guarded([this] { Elegir(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfGENEBOPC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Busqueda->setFocus();
}

QString BuscarYSeleccionarOpcion(const QString &Parametros, const QString &Lista)
{
    LeerFormatoAnchoAlto(GetValorOpcion(QStringLiteral("Formato"), Parametros), TfGENEBOPC::Ancho,
                         TfGENEBOPC::Alto);
    TfGENEBOPC dialogo(&plat::Component::Application());
    dialogo.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    dialogo.ListaInicial = LineasDeTexto(Lista);
    // Nothing has been typed yet, so no textChanged has filled the list; without this call it
    // would open empty.
    dialogo.Filtrar(QString());
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    return dialogo.Resultado;
}
