/*
 * Shows a modal list picker and returns the chosen lines as text. SeleccionOpciones drives it all:
 * it builds a TfGENESELE on the stack, sets it up from the option text, fills the list, places the
 * window, calls FormShow and runs the dialog. FormShow must come after the list is filled, because
 * it records the selection that the menu can later restore. The window's last position and size
 * live in s_geometria, shared by successive calls.
 */
#include "seleccion_opciones.h"

#include "common/escala_pantalla.h"
#include "geometria_dialogos.h"
#include "marco_formularios.h"

#include "common/opciones.h"
#include "common/rutinas_texto.h"

#include "base/presenter.h"
#include "forms/controls.h"

#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

namespace seleccion_opciones {

// Where the user left the picker, kept for the run.
GeometriaDialogo s_geometria;

} // namespace seleccion_opciones

// Builds the whole form in code, with each control named as a component or Qt object. The title,
// list mode and font set here are only starting values that SeleccionOpciones may replace before
// the form is shown.
TfGENESELE::TfGENESELE(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENESELE"));
    setWindowTitle(QStringLiteral("Selección de Opciones"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *opciones = MainMenu1->addMenu(QStringLiteral("Opciones"));
    opciones->setObjectName(QStringLiteral("Opciones1"));
    // Creates a menu entry and ties it to a member function. The slot captures the member pointer
    // by value, since the lambda's own arguments are gone by the time the entry is triggered.
    const auto accion = [&](const char *nombre, const char *texto, void (TfGENESELE::*metodo)()) {
        QAction *item = opciones->addAction(QString::fromUtf8(texto));
        item->setObjectName(QString::fromLatin1(nombre));
        connect(item, &QAction::triggered, this, [this, metodo] { (this->*metodo)(); });
        return item;
    };
    SeleccionarTodo =
        accion("SeleccionarTodo", "Seleccionar todo", &TfGENESELE::SeleccionarTodoClick);
    DeseleccionarTodo =
        accion("DeseleccionarTodo", "Deseleccionar todo", &TfGENESELE::DeseleccionarTodoClick);
    Invertirleleccion =
        accion("Invertirleleccion", "Invertir la selección", &TfGENESELE::InvertirleleccionClick);
    opciones->addSeparator();
    RestaurarSeleccionInicial =
        accion("RestaurarSeleccionInicial", "Restaurar la selección inicial",
               &TfGENESELE::RestaurarSeleccionInicialClick);
    capa->setMenuBar(MainMenu1);

    Descripcion = new plat::Label(this, this, QStringLiteral("Descripcion"));
    Descripcion->setWordWrap(true);
    Descripcion->setStyleSheet(QStringLiteral("color: navy;"));
    capa->addWidget(Descripcion);
    ListBox1 = new plat::ListBox(this, this, QStringLiteral("ListBox1"));
    // Bold is the default look of the list; the "Font" option can put the dialog's own font back
    // later.
    QFont negrita = ListBox1->font();
    negrita.setBold(true);
    ListBox1->setFont(negrita);
    capa->addWidget(ListBox1, 1);
    // A double click selects the line before this signal arrives, so accepting at once returns
    // that line.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    auto *botones = new QHBoxLayout(PanelControl);
    botones->addStretch(1);
    pbAceptar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbAceptar"));
    pbAceptar->setText(QStringLiteral("&Aceptar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos actuales"));
    pbCancelar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbCancelar"));
    pbCancelar->setText(QStringLiteral("&Cancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin modificar la selección"));
    for (plat::SpeedButton *boton : {pbAceptar, pbCancelar}) {
        boton->setMinimumSize(ScaleValue(90), ScaleValue(27));
        botones->addWidget(boton);
    }
    botones->addStretch(1);
    capa->addWidget(PanelControl);
    pbAceptar->SetOnClick([this](QWidget &) { accept(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });
    // ConfigurarForm runs last, when every control already exists; with no installed frame the
    // form keeps this plain layout.
    resize(ScaleValue(249), ScaleValue(262));
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
}

// Must run after the lines are added and marked, and before the user can touch them; otherwise the
// restore entry would return to an empty or altered selection.
void TfGENESELE::FormShow()
{
    SeleccionInicial.clear();
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->isSelected())
            SeleccionInicial += u'\'' + QString::number(i) + u'\'';
    }
    pbAceptar->setFocus();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this);
    Descripcion->setText(Descripcion->text());
}

void TfGENESELE::SeleccionarTodoClick()
{
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setSelected(true);
}

void TfGENESELE::DeseleccionarTodoClick()
{
    ListBox1->clearSelection();
}

void TfGENESELE::InvertirleleccionClick()
{
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setSelected(!ListBox1->item(i)->isSelected());
}

// Clears first, so that lines selected since the opening don't survive, then selects again by
// position. This relies on the list keeping its order and length while the form is open.
void TfGENESELE::RestaurarSeleccionInicialClick()
{
    ListBox1->clearSelection();
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (SeleccionInicial.contains(u'\'' + QString::number(i) + u'\''))
            ListBox1->item(i)->setSelected(true);
    }
}

QString SeleccionOpciones(const QString &Parametros, const QString &Datos)
{
    const auto valor = [&Parametros](const char *clave) {
        return GetValorOpcion(QString::fromLatin1(clave), Parametros);
    };
    const QString opciones = valor("Opciones");
    // Reads the geometry into the shared variable before the window exists; it is applied further
    // down, once the list is filled.
    LeerFormatoDialogo(valor("Formato"), seleccion_opciones::s_geometria);

    // The form lives on the stack and its controls die with it, so the answer has to be copied out
    // as plain strings before returning.
    TfGENESELE selector(&plat::Component::Application());
    selector.setWindowTitle(valor("Titulo"));
    selector.Descripcion->setText(valor("Descripcion"));
    selector.Descripcion->setVisible(!selector.Descripcion->text().isEmpty());
    if (opciones.contains(QLatin1String("MenuOFF")))
        selector.MainMenu1->hide();
    if (valor("Font").contains(QLatin1String("Normal")))
        selector.ListBox1->setFont(selector.font());
    const bool multiple = valor("Modo").contains(QLatin1String("Multiple"));
    selector.ListBox1->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);

    // Sorting works on the raw text, before the asterisks are removed, so each mark travels with
    // its line.
    const QString datos =
        opciones.contains(QLatin1String("Ordenada")) ? OrdenarLineas(Datos) : Datos;
    for (QString linea : LineasDeTexto(datos)) {
        // Only the first asterisk is a mark: "Uno*" becomes "Uno" and starts selected, while
        // "A*B*" becomes "AB*". The answer carries the text without the mark.
        const qsizetype asterisco = linea.indexOf(u'*');
        if (asterisco >= 0)
            linea.remove(asterisco, 1);
        auto *item = new QListWidgetItem(linea, selector.ListBox1);
        if (asterisco >= 0) {
            // In a single choice list the marked line also becomes the current one, so that the
            // keyboard starts from it.
            if (!multiple)
                selector.ListBox1->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    AplicarGeometriaDialogo(selector, seleccion_opciones::s_geometria);
    selector.FormShow();
    const bool aceptado = plat::presenter().execModal(selector) == QDialog::Accepted;
    // The next call without "Formato" opens where the user left it.
    seleccion_opciones::s_geometria = {selector.x(), selector.y(), selector.width(),
                                       selector.height()};
    // The geometry has already been saved, so a cancelled picker also remembers where it was left.
    if (!aceptado) {
        return opciones.contains(QLatin1String("AccionCancelarON")) ? QStringLiteral("Cancelar")
                                                                    : QString();
    }
    // Walks the list by row instead of asking for the selected items, which keeps the answer in
    // list order whatever order the user clicked in.
    QStringList elegidas;
    for (int i = 0; i < selector.ListBox1->count(); ++i) {
        if (selector.ListBox1->item(i)->isSelected())
            elegidas.append(selector.ListBox1->item(i)->text());
    }
    return elegidas.join(QLatin1String("\r\n"));
}
