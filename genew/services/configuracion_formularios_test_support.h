/*
 * Builds, in one constructor, a complete maintenance form with its menus, panels, tables, fields
 * and controls, and keeps a pointer to each piece. Six of the events get a handler that only
 * raises a counter of the form. A test configures the form, fires an event and reads the counter,
 * which tells whether the form's own handler still runs. The controls without a handler are the
 * counterparts on which a hooked event shows.
 */
#pragma once

// A maintenance form as the programs build them, for the tests of the form configuration: a
// record menu (Ficha1) in its main menu, the control and navigator panels, a filter popup, two
// tables, edits, combo boxes, a list, float fields, a label and the preview check box. Some
// events are left empty (the framework hooks them) and some are designed, each designed one
// counting its calls so that a test sees it was left in place.

#include "data/table.h"

#include "base/component.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "forms/form.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

class FormularioConfigurable : public plat::Form
{
public:
    // Without arguments the form is named fPRUEBACONF and belongs to the application component. A
    // test that needs another name or owner passes its own.
    explicit FormularioConfigurable(const QString &nombre = QStringLiteral("fPRUEBACONF"),
                                    plat::Component *owner = &plat::Component::Application())
        : plat::Form(owner)
    {
        SetName(nombre);
        SetCaption(QStringLiteral("Clientes"));
        setWindowFlag(Qt::Window);
        resize(400, 300);

        menu = new QMenuBar(this);
        menu->setObjectName(QStringLiteral("MainMenu1"));
        menu->setGeometry(0, 0, 400, 22);
        ficha = menu->addMenu(QStringLiteral("Ficha"));
        ficha->setObjectName(QStringLiteral("Ficha1"));
        agregar = ficha->addAction(QStringLiteral("Agregar"));
        agregar->setObjectName(QStringLiteral("Agregar1"));
        agregar->setShortcut(QKeySequence(Qt::Key_F5));
        // The form is the context object of the connection, so Qt drops the connection when the
        // form dies and the captured pointer is not used afterwards.
        QObject::connect(agregar, &QAction::triggered, this, [this] { ++agregados; });
        // Eliminar has a shortcut like Agregar but no handler, so triggering it changes no counter
        // here.
        eliminar = ficha->addAction(QStringLiteral("Eliminar"));
        eliminar->setObjectName(QStringLiteral("Eliminar1"));
        eliminar->setShortcut(QKeySequence(Qt::Key_F6));

        panelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
        panelControl->setGeometry(0, 24, 400, 40);
        // PanelNavegador goes inside PanelControl and its position counts from there: 300 + 90 =
        // 390 and 5 + 30 = 35 stay within the 400 by 40 of the outer panel.
        panelNavegador = new plat::Panel(this, panelControl, QStringLiteral("PanelNavegador"));
        panelNavegador->setGeometry(300, 5, 90, 30);

        popupFiltros = new QMenu(this);
        popupFiltros->setObjectName(QStringLiteral("PopupMenu1"));
        buscar = popupFiltros->addAction(QStringLiteral("Buscar..."));
        buscar->setObjectName(QStringLiteral("Buscar1"));
        filtrar = popupFiltros->addAction(QStringLiteral("Filtrar Registros por Valor Igual a..."));
        filtrar->setObjectName(QStringLiteral("FiltrarRegistros1"));

        tabla = new TOKTTable(this);
        tabla->SetName(QStringLiteral("Tabla1"));
        tabla->SetTableName(QStringLiteral("ARTICULO"));
        tabla->SetAfterPost([this](plat::DataSet &) { ++despuesPostDisenado; });
        // The second table has a component name but no table name, the case of a table that is not
        // tied to any data.
        sinNombre = new TOKTTable(this);
        sinNombre->SetName(QStringLiteral("Tabla2"));

        edit = new plat::Edit(this, this, QStringLiteral("Edit1"));
        edit->setGeometry(10, 80, 120, 24);
        editDisenado = new plat::Edit(this, this, QStringLiteral("Edit2"));
        editDisenado->setGeometry(10, 110, 120, 24);
        // Edit2 differs from Edit1 in this handler: a double click is free to be hooked on the
        // first and already taken on the second.
        editDisenado->SetOnDblClick([this](QWidget &) { ++dobleClicDisenado; });
        lectura = new plat::Edit(this, this, QStringLiteral("EditSoloLectura"));
        lectura->setGeometry(10, 140, 120, 24);
        lectura->setReadOnly(true);
        lectura->setText(QStringLiteral("OF-77"));

        lista = new plat::ComboBox(this, this, QStringLiteral("ComboLista"));
        lista->setGeometry(150, 80, 120, 24);
        // This combo only lets the user pick one of its entries; ComboEscribible below keeps its
        // default style and has no entries.
        lista->SetStyle(plat::ComboStyle::DropDownList);
        lista->addItems({QStringLiteral("Uno"), QStringLiteral("Dos")});
        escribible = new plat::ComboBox(this, this, QStringLiteral("ComboEscribible"));
        escribible->setGeometry(150, 110, 120, 24);
        listBox = new plat::ListBox(this, this, QStringLiteral("ListBox1"));
        listBox->setGeometry(280, 80, 110, 90);
        listBox->addItems({QStringLiteral("Alfa"), QStringLiteral("Beta")});

        // The two float fields are opposites: Precio has a display format and no text handler,
        // Cambio has a text handler and no format. Neither is attached to Tabla1 here, whatever
        // their names suggest.
        precio = new plat::Field(this, plat::FieldType::Float);
        precio->SetName(QStringLiteral("Tabla1Precio"));
        precio->SetFieldName(QStringLiteral("Precio"));
        precio->SetDisplayFormat(QStringLiteral("#,###.##"));
        cambio = new plat::Field(this, plat::FieldType::Float);
        cambio->SetName(QStringLiteral("Tabla1Cambio"));
        cambio->SetFieldName(QStringLiteral("Cambio"));
        // The handler leaves the text argument as it receives it; it only counts.
        cambio->SetOnGetText([this](plat::Field &, QString &, bool) { ++textoDisenado; });

        etiqueta = new plat::Label(this, this, QStringLiteral("Etiqueta1"));
        // The label is too narrow for its text: 15 characters in 40 pixels leave under 3 pixels
        // for each.
        etiqueta->setGeometry(150, 140, 40, 20);
        etiqueta->setText(QStringLiteral("Precio de venta"));
        previa = new plat::CheckBox(this, this, QStringLiteral("VisualizacionPrevia"));
        previa->setGeometry(150, 170, 120, 20);
        previa->setText(QStringLiteral("Vista previa"));
        previa->setChecked(true);

        // The key arrives by reference and is left unchanged, so this handler does not swallow it.
        SetOnKeyUp([this](plat::Form &, int &, Qt::KeyboardModifiers) { ++teclasDisenadas; });
        SetOnResize([this](plat::Form &) { ++redimensionesDisenadas; });
    }

    // These pointers have no initial value and are all set in the constructor; a new one must be
    // set there too. The objects are created under the form or one of its menus, and the form
    // deletes none of them itself.
    QMenuBar *menu;
    QMenu *ficha;
    QAction *agregar;
    QAction *eliminar;
    plat::Panel *panelControl;
    plat::Panel *panelNavegador;
    QMenu *popupFiltros;
    QAction *buscar;
    QAction *filtrar;
    TOKTTable *tabla;
    TOKTTable *sinNombre;
    plat::Edit *edit;
    plat::Edit *editDisenado;
    plat::Edit *lectura;
    plat::ComboBox *lista;
    plat::ComboBox *escribible;
    plat::ListBox *listBox;
    plat::Field *precio;
    plat::Field *cambio;
    plat::Label *etiqueta;
    plat::CheckBox *previa;

    // The counters are zero before the constructor's body runs, so an event fired during
    // construction would already count from 0.
    int agregados = 0;
    int despuesPostDisenado = 0;
    int dobleClicDisenado = 0;
    int textoDisenado = 0;
    int teclasDisenadas = 0;
    int redimensionesDisenadas = 0;
};
