// Form configuration: what turns a form as designed into a form of the framework. Every form
// passes through ConfigurarForm while it is created: it is scaled, single-border forms get their
// fixed size, the record menu gets its popup button and the filter popup its contains entry, the
// tables are mapped to their names in the database, the user's templates and rights are
// applied, the framework's standard handlers are hooked into every event the designer left
// empty, and the user's hidden controls, the translation and the visual aspect come last.
//
// The steps run in a fixed order. A step that fails does not stop the others: the form opens
// with what could be configured and the user is told once, in one warning that lists what went
// wrong (the messages the steps' routines would have shown one by one included).
#include "adaptacion_formularios.h"
#include "geneinic.h"
#include "gestion_excepciones.h"
#include "manejadores_estandar.h"
#include "servicios_estandar.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "teclas_estandar.h"

#include "common/campos_no_visibles.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_sistema.h"
#include "data/component_routines.h"
#include "data/rutinas_rejilla.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/instancia_modulo_datos.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/textos_idioma.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "forms/form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusTipEvent>

#include <exception>

namespace configuracion_formularios {

const QString kNombrePopup = QStringLiteral("PopupMainMenu1");
const QString kNombrePanelPopup = QStringLiteral("PanelPopupMainMenu1");
const QString kNombreBotonPopup = QStringLiteral("pbContextMenuPanelControl");
const QString kNombreConsultarIA = QStringLiteral("ConsultarIA");
const QString kNombreFiltroContiene = QStringLiteral("FiltrarRegistrosporContieneA");
const QString kNombreBarraPestanas = QStringLiteral("FTabsBarMainForm");

bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the form holds under that name: a component it owns, else any QObject drawn or kept on
// it (menus and their items are Qt objects, not components), found without regard to case.
QObject *buscar(plat::Component &formulario, const QString &nombre)
{
    if (plat::Component *c = formulario.FindComponent(nombre)) {
        if (QObject *objeto = c->AsQObject())
            return objeto;
    }
    QObject *raiz = formulario.AsQObject();
    if (!raiz)
        return nullptr;
    const QList<QObject *> hijos = raiz->findChildren<QObject *>();
    for (QObject *hijo : hijos) {
        if (igual(hijo->objectName(), nombre))
            return hijo;
    }
    return nullptr;
}

// The menu of a menu item: a QMenu itself, or the submenu of a QAction.
QMenu *menuDe(QObject *objeto)
{
    if (auto *menu = qobject_cast<QMenu *>(objeto))
        return menu;
    if (auto *accion = qobject_cast<QAction *>(objeto))
        return accion->menu();
    return nullptr;
}

// The menu or menu bar that shows the item, or nullptr.
QWidget *contenedorDe(QAction *item)
{
    for (QObject *asociado : item->associatedObjects()) {
        if (qobject_cast<QMenu *>(asociado) || qobject_cast<QMenuBar *>(asociado))
            return static_cast<QWidget *>(asociado);
    }
    return nullptr;
}

// A popup menu of its own: a menu that is not the submenu of a menu bar or of another menu.
bool esPopupRaiz(QMenu *menu)
{
    return menu && menu->menuAction()->associatedObjects().isEmpty();
}

QString msgIdioma(const QString &texto)
{
    return DatosIdioma::GetMsgIdioma(texto);
}

// Runs the steps of one form's configuration. What a step raises is noted and the next step
// runs; the messages the steps' routines show are collected meanwhile (unless a caller collects
// them already), so that the user reads all of it in one warning at the end. A failure the
// exception handler calls fatal still reaches it, and a silent abort says nothing.
class Pasos
{
public:
    Pasos(TfGENEINIC &servicios, plat::Component &formulario)
        : m_servicios(servicios)
        , m_formulario(formulario)
        , m_recoger(!Servicios().ListaMensajesActiva)
    {
        if (m_recoger) {
            m_listaPrevia = Servicios().ListaMensajes;
            Servicios().ListaMensajes.clear();
            Servicios().ListaMensajesActiva = true;
        }
    }
    ~Pasos()
    {
        if (m_recoger) {
            Servicios().ListaMensajesActiva = false;
            Servicios().ListaMensajes = m_listaPrevia;
        }
    }
    Pasos(const Pasos &) = delete;
    Pasos &operator=(const Pasos &) = delete;

    template <class F> void operator()(F &&paso)
    {
        try {
            paso();
        } catch (const plat::SilentAbort &) {
        } catch (const std::exception &error) {
            const TratamientoExcepcion t = TratarExcepcion(error);
            if (t.Tipo == QLatin1String("Error"))
                m_fatal = std::current_exception();
            else if (t.Tipo != QLatin1String("IGNORAR"))
                anotar(t.Mensaje.isEmpty() ? TextoDeError(error) : t.Mensaje);
        } catch (...) {
            anotar(QStringLiteral("Error desconocido."));
        }
    }

    // Ends the collection and tells the user what went wrong, once.
    void terminar()
    {
        if (m_recoger) {
            const QStringList recogidos =
                Servicios().ListaMensajes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (const QString &texto : recogidos)
                anotar(texto);
            Servicios().ListaMensajesActiva = false;
            Servicios().ListaMensajes = m_listaPrevia;
            m_recoger = false;
        }
        if (!m_fallos.isEmpty()) {
            QString titulo;
            if (auto *ventana = qobject_cast<QWidget *>(m_formulario.AsQObject()))
                titulo = ventana->windowTitle();
            if (titulo.isEmpty())
                titulo = m_formulario.Name();
            QString nada;
            m_servicios.Mensaje(QStringLiteral("A"),
                                QStringLiteral("El formulario \"") + titulo +
                                    QStringLiteral("\" se ha abierto sin parte de su "
                                                   "configuración:\r\n") +
                                    m_fallos.join(QStringLiteral("\r\n")),
                                nada, QString());
        }
        if (m_fatal) {
            try {
                std::rethrow_exception(m_fatal);
            } catch (const std::exception &error) {
                m_servicios.GestionExcepciones(m_formulario.AsQObject(), error);
            }
        }
    }

private:
    void anotar(const QString &texto)
    {
        if (!m_fallos.contains(texto))
            m_fallos.append(texto);
    }

    TfGENEINIC &m_servicios;
    plat::Component &m_formulario;
    bool m_recoger;
    QString m_listaPrevia;
    QStringList m_fallos;
    std::exception_ptr m_fatal;
};

// The services form at the time a hooked handler runs (tests create it many times in a run).
TfGENEINIC *servicios()
{
    return TfGENEINIC::Instancia();
}

// --- Step 2: single-border forms -----------------------------------------------------------

void fijarBordeSencillo(plat::Form &formulario)
{
    const ValoresServicios &v = Servicios();
    QSize tamano = formulario.size();
    if (v.PlataformaWindows != QLatin1String("Windows XP")) {
        if (v.AnularModalidadCoat != QLatin1String("SI") &&
            v.AspectoAplicacion != QLatin1String("Windows") &&
            v.AspectoAplicacion != QLatin1String("Basic")) {
            if (auto *navegador =
                    qobject_cast<QWidget *>(buscar(formulario, QStringLiteral("PanelNavegador")))) {
                navegador->move(navegador->x() - 2, navegador->y());
            }
        }
        if (!formulario.Menu())
            tamano.rheight() += 6;
        tamano.rwidth() += 6;
    }
    formulario.SetBorderStyle(plat::BorderStyle::Sizeable);
    formulario.SetAutoSize(true);
    // The constraints win over the automatic size, as they do on a designed form.
    formulario.setFixedSize(tamano);
    for (int i = 0; i < formulario.ComponentCount(); ++i) {
        QObject *objeto = formulario.Components(i)->AsQObject();
        if (!objeto || !TienePropiedad(objeto, QStringLiteral("Anchors")))
            continue;
        QStringList anclas = GetValorPropiedad(objeto, QStringLiteral("Anchors"))
                                 .toString()
                                 .split(u'|', Qt::SkipEmptyParts);
        if (anclas.removeAll(QStringLiteral("akRight")) > 0)
            SetValorPropiedad(objeto, QStringLiteral("Anchors"), anclas.join(u'|'));
    }
}

// --- Step 3: the AI entry of the main menu --------------------------------------------------

void crearConsultarIA(plat::Form &formulario)
{
    if (FormularioPrincipal() != &formulario || buscar(formulario, kNombreConsultarIA))
        return;
    auto *consultas = qobject_cast<QAction *>(buscar(formulario, QStringLiteral("ConsultasSQL1")));
    if (auto *menu = qobject_cast<QMenu *>(buscar(formulario, QStringLiteral("ConsultasSQL1"))))
        consultas = menu->menuAction();
    auto *principal = qobject_cast<QMenuBar *>(buscar(formulario, QStringLiteral("MainMenu1")));
    if (!consultas || !principal)
        return;
    QWidget *padre = contenedorDe(consultas);
    if (!padre)
        padre = principal;
    auto *item = new QAction(QStringLiteral("Consultar a la IA"), padre);
    item->setObjectName(kNombreConsultarIA);
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, item, [] {
        plat::guarded([] {
            if (const auto &consultar = HerramientasTeclas().ConsultarIA)
                consultar(QString(), QStringLiteral("General"));
        });
    });
    // Directly after ConsultasSQL1 in its own menu; at the end when it is not shown there.
    const QList<QAction *> items = padre->actions();
    const qsizetype posicion = items.indexOf(consultas);
    QAction *siguiente =
        posicion >= 0 && posicion + 1 < items.size() ? items.at(posicion + 1) : nullptr;
    padre->insertAction(siguiente, item);
}

// --- Step 4: the record menu's popup button -------------------------------------------------

// The user fields of the form's current record (the record menu's first item).
void verCamposUsuarioFormulario(QWidget &formulario)
{
    if (const auto &ver = HerramientasTeclas().VisualizarCamposUsuarioRegistro)
        ver(formulario);
}

void crearPopupFicha(plat::Form &formulario, QMenu &ficha, QWidget &panelControl)
{
    if (formulario.findChild<QMenu *>(kNombrePopup))
        return;
    auto *popup = new QMenu(&formulario);
    popup->setObjectName(kNombrePopup);

    if (!igual(formulario.Name(), QStringLiteral("fGENEUSER"))) {
        QAction *primero = ficha.actions().value(0);
        QAction *separador = new QAction(&ficha);
        separador->setSeparator(true);
        ficha.insertAction(primero, separador);
        auto *camposUsuario = new QAction(msgIdioma(QStringLiteral("Campos de Usuario")), &ficha);
        camposUsuario->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
        QPointer<plat::Form> destino(&formulario);
        QObject::connect(camposUsuario, &QAction::triggered, camposUsuario, [destino] {
            plat::guarded([destino] {
                if (destino)
                    verCamposUsuarioFormulario(*destino);
            });
        });
        ficha.insertAction(separador, camposUsuario);
    }

    // One popup item per record-menu item: the same shortcut, the translated caption, and the
    // same action (the record menu's item is triggered).
    for (QAction *item : ficha.actions()) {
        auto *copia = new QAction(popup);
        copia->setSeparator(item->isSeparator());
        if (!item->isSeparator()) {
            copia->setText(msgIdioma(item->text()));
            copia->setShortcut(item->shortcut());
            QPointer<QAction> original(item);
            QObject::connect(copia, &QAction::triggered, copia, [original] {
                if (original)
                    original->trigger();
            });
        }
        popup->addAction(copia);
    }

    auto *panel = new plat::Panel(&formulario, &formulario, kNombrePanelPopup);
    const QWidget *padreControl = panelControl.parentWidget();
    const int anchoCliente = padreControl ? padreControl->contentsRect().width() : 0;
    panel->setGeometry(anchoCliente / 2 - 8, 1, 17, 9);
    panel->SetBevelOuter(plat::Bevel::None);
    panel->show();

    auto *boton = new plat::SpeedButton(&formulario, panel, kNombreBotonPopup);
    if (TfGENEINIC *s = servicios(); s && !s->BMPContextMenuPanelControl.isNull())
        boton->setIcon(QIcon(QPixmap::fromImage(s->BMPContextMenuPanelControl)));
    boton->setGeometry(0, -1, panel->width(), panel->height());
    boton->setAutoRaise(true);
    boton->setToolTip(QStringLiteral("Pulse para ver las opciones disponibles"));
    boton->setStatusTip(boton->toolTip());
    QPointer<QMenu> fichaViva(&ficha);
    QPointer<QMenu> popupVivo(popup);
    boton->SetOnClick([fichaViva, popupVivo](QWidget &sender) {
        if (!fichaViva || !popupVivo)
            return;
        const QList<QAction *> originales = fichaViva->actions();
        const QList<QAction *> copias = popupVivo->actions();
        for (qsizetype i = 0; i < originales.size() && i < copias.size(); ++i) {
            copias.at(i)->setVisible(originales.at(i)->isVisible());
            copias.at(i)->setEnabled(originales.at(i)->isEnabled());
        }
        popupVivo->popup(sender.mapToGlobal(QPoint(-148, sender.height() + 1)));
    });
    boton->show();
}

// --- Step 5: the contains filter ------------------------------------------------------------

void crearFiltroContiene(plat::Form &formulario)
{
    QObject *objeto = buscar(formulario, QStringLiteral("FiltrarRegistros1"));
    if (!objeto)
        objeto = buscar(formulario, QStringLiteral("FiltrarRegistrosporValorIgualA"));
    auto *filtro = qobject_cast<QAction *>(objeto);
    if (auto *menu = qobject_cast<QMenu *>(objeto))
        filtro = menu->menuAction();
    if (!filtro || buscar(formulario, kNombreFiltroContiene))
        return;
    auto *popup = qobject_cast<QMenu *>(contenedorDe(filtro));
    if (!esPopupRaiz(popup))
        return;
    const QList<QAction *> items = popup->actions();
    QAction *posicion = nullptr;
    for (QAction *item : items) {
        if (igual(item->text(), filtro->text())) {
            posicion = item;
            break;
        }
    }
    if (!posicion)
        return;
    auto *contiene =
        new QAction(msgIdioma(QStringLiteral("Filtrar Registros por Valor Contiene a...")), popup);
    contiene->setObjectName(kNombreFiltroContiene);
    contiene->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QPointer<plat::Form> destino(&formulario);
    QObject::connect(contiene, &QAction::triggered, contiene, [destino, contiene] {
        if (destino) {
            EjecutarMetodoPublicado(destino.data(), QStringLiteral("FiltrarRegistrosporValorClick"),
                                    contiene);
        }
    });
    popup->insertAction(posicion, contiene);
}

// --- Step 9: the application's hints --------------------------------------------------------

// The application's hint event in administrator mode: the status tip of what the mouse points
// at goes to ApplicationOnHint.
class HintAplicacion : public QObject
{
public:
    explicit HintAplicacion(QObject *padre)
        : QObject(padre)
    {
        setObjectName(QStringLiteral("HintAplicacion"));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StatusTip) {
            const QString hint = static_cast<QStatusTipEvent *>(event)->tip();
            if (TfGENEINIC *s = servicios(); s && !hint.isEmpty())
                plat::guarded([&] { AdaptacionFormularios::ApplicationOnHint(hint); }, watched);
        }
        return QObject::eventFilter(watched, event);
    }
};

void instalarHintAplicacion(TfGENEINIC &s)
{
    if (!s.findChild<HintAplicacion *>(QString(), Qt::FindDirectChildrenOnly))
        new HintAplicacion(&s);
}

// --- Steps 11 to 20: the standard handlers --------------------------------------------------

void enganchar(plat::DataSet &tabla, bool antesPost, bool despuesPost, bool antesBorrar)
{
    if (antesPost && !tabla.BeforePost()) {
        tabla.SetBeforePost([](plat::DataSet &ds) {
            if (servicios())
                ManejadoresEstandar::DataSetBeforePostStandard(ds);
        });
    }
    if (despuesPost && !tabla.AfterPost()) {
        tabla.SetAfterPost([](plat::DataSet &ds) {
            if (servicios())
                ManejadoresEstandar::DataSetAfterPostStandard(ds);
        });
    }
    if (antesBorrar && !tabla.BeforeDelete()) {
        tabla.SetBeforeDelete([](plat::DataSet &ds) {
            if (TfGENEINIC *s = servicios())
                s->DataSetBeforeDeleteStandard(ds);
        });
    }
}

plat::DrawItemEvent dibujoEstandar()
{
    return [](QWidget &control, QPainter &canvas, int indice, const QRect &rect,
              QStyle::State estado) {
        if (servicios())
            ManejadoresEstandar::OnDrawItemStandard(control, canvas, indice, rect, estado);
    };
}

// --- Step 24: the interface mode ------------------------------------------------------------

// The main form's tabs bar: its MDI area shows its children as tabs. In the mode "Auto" the
// other children are to be minimised when one is activated; Qt's tabbed view keeps every child
// maximised in its tab and shows only the current one, which is what minimising gave, so the
// bar only differs in having no tabs menu to hide.
class BarraPestanas : public QObject, public plat::Component
{
public:
    BarraPestanas(plat::Component &principal, QMdiArea &area)
        : plat::Component(&principal)
        , m_altura(ScaleValue(ServiciosEstandar::kAlturaBarraPestanas))
    {
        setParent(&area);
        SetName(kNombreBarraPestanas);
        area.setViewMode(QMdiArea::TabbedView);
        area.setTabsClosable(true);
        area.setTabsMovable(true);
    }
    int Altura() const { return m_altura; }

private:
    int m_altura;
};

void crearBarraPestanas(plat::Form &formulario)
{
    if (FormularioPrincipal() != &formulario || !buscar(formulario, QStringLiteral("MainMenu1")) ||
        buscar(formulario, kNombreBarraPestanas)) {
        return;
    }
    auto *area = formulario.findChild<QMdiArea *>();
    if (!area)
        return;
    auto *barra = new BarraPestanas(formulario, *area);
    if (auto *logotipo =
            qobject_cast<QWidget *>(buscar(formulario, QStringLiteral("ImagenLogotipo")))) {
        logotipo->move(logotipo->x(), logotipo->y() + barra->Altura());
    }
}

// The lateral placement of a form as it is activated (the side menu on the main form's left).
void colocarFormularioLateral(plat::Form &f)
{
    TfGENEINIC *s = servicios();
    QWidget *principal = FormularioPrincipal();
    if (!s || !principal)
        return;
    if (!s->FormulariosActivados.contains(f.Name())) {
        auto *componentePrincipal = dynamic_cast<plat::Component *>(principal);
        const bool menuLateral =
            componentePrincipal &&
            buscar(*componentePrincipal, QStringLiteral("PanelGroupBarMenu")) != nullptr;
        if (!menuLateral)
            return;
        s->FormulariosActivados.append(f.Name());
        if (f.Name() == QLatin1String("fGENECIAG"))
            return;
        const int desplazamiento = Servicios().DesplazamientoLateral;
        const bool dimensionable = f.GetBorderStyle() == plat::BorderStyle::Sizeable;
        // An MDI child is placed through its sub-window.
        auto *subventana = qobject_cast<QMdiSubWindow *>(f.parentWidget());
        QWidget &ventana = subventana ? *static_cast<QWidget *>(subventana) : f;
        int izquierda = ventana.x();
        if (f.GetFormStyle() == plat::FormStyle::Normal ||
            f.GetFormStyle() == plat::FormStyle::StayOnTop) {
            if (ventana.width() < principal->width())
                izquierda += desplazamiento;
            else if (dimensionable)
                ventana.resize(principal->width(), ventana.height());
        } else {
            izquierda -= desplazamiento;
            auto *area = principal->findChild<QMdiArea *>();
            const int anchoCliente =
                area ? area->viewport()->width() : principal->contentsRect().width();
            if (anchoCliente < ventana.width() + 2 * desplazamiento) {
                izquierda = 0;
                if (dimensionable)
                    ventana.resize(anchoCliente - 2 * desplazamiento, ventana.height());
            }
        }
        ventana.move(qMax(0, izquierda), ventana.y());
    }
    EjecutarMetodoPublicadoSinParametros(&f, QStringLiteral("FormActivate"));
}

} // namespace configuracion_formularios

void TfGENEINIC::ConfigurarForm(plat::Component &Sender, const QString &Opciones)
{
    using namespace configuracion_formularios;
    // A data module has no window: it is left exactly as it is.
    QObject *objeto = Sender.AsQObject();
    if (!objeto || !objeto->isWidgetType())
        return;
    const ValoresServicios &v = Servicios();
    plat::Form *formulario = EsFormulario(&Sender) ? dynamic_cast<plat::Form *>(&Sender) : nullptr;
    Pasos paso(*this, Sender);

    // 1-2. Scaling, and the fixed size of single-border forms.
    paso([&] {
        if (Sender.Tag() == 0)
            EscalaFormulario(Sender, v.DPIEscala, true);
    });
    paso([&] {
        if (formulario && formulario->GetBorderStyle() == plat::BorderStyle::Single)
            fijarBordeSencillo(*formulario);
    });

    // 3-6. The AI entry, the record menu's popup, the contains filter, the navigator's bevel.
    if (formulario) {
        paso([&] { crearConsultarIA(*formulario); });
        paso([&] {
            QMenu *ficha = menuDe(buscar(*formulario, QStringLiteral("Ficha1")));
            auto *panel =
                qobject_cast<QWidget *>(buscar(*formulario, QStringLiteral("PanelControl")));
            if (ficha && panel)
                crearPopupFicha(*formulario, *ficha, *panel);
        });
        paso([&] { crearFiltroContiene(*formulario); });
    }
    paso([&] {
        if (!buscar(Sender, QStringLiteral("PanelControl")))
            return;
        if (auto *navegador = Sender.FindComponentOf<plat::Panel>(QStringLiteral("PanelNavegador")))
            navegador->SetBevelOuter(plat::Bevel::None);
    });

    // 7-8. The tables' names in the database; the display templates.
    paso([&] {
        plat::WaitCursor espera;
        for (int i = 0; i < Sender.ComponentCount(); ++i) {
            auto *tabla = dynamic_cast<TOKTTable *>(Sender.Components(i));
            if (tabla && !tabla->TableName().isEmpty())
                tabla->SetTableName(DatosNombresTablas::NombreTablaReal(tabla->TableName()));
        }
    });
    {
        // One component at a time, so that one that fails leaves the others their templates.
        plat::WaitCursor espera;
        for (int i = 0; i < Sender.ComponentCount(); ++i)
            paso(
                [&] { AdaptacionFormularios::ReasignaPlantillaComponente(*Sender.Components(i)); });
    }

    // 9-10. The administrator's hints; the user's rights on the form.
    paso([&] {
        if (!v.ModoAdministradorActivado)
            return;
        instalarHintAplicacion(*this);
        ReasignaHint(Sender);
    });
    paso([&] {
        AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
        if (!accesos || !formulario)
            return;
        const QString acceso = accesos->TipoAccesoPrograma(v.UsuarioActual, formulario->Caption(),
                                                           QStringLiteral("Silenciosa"));
        if (acceso == QLatin1String("Solo Lectura")) {
            AdaptacionFormularios::ReasignaSoloLectura(Sender);
        } else if (acceso == QLatin1String("Ninguno")) {
            // The close takes effect once the event loop runs; the rest is configured first.
            QMetaObject::invokeMethod(formulario, &QWidget::close, Qt::QueuedConnection);
        }
    });

    // 11-12. The tables' and the form's standard handlers, where the designer left none.
    paso([&] {
        for (int i = 0; i < Sender.ComponentCount(); ++i) {
            auto *tabla = dynamic_cast<TOKTTable *>(Sender.Components(i));
            if (tabla && !tabla->TableName().isEmpty())
                enganchar(*tabla, true, true, true);
        }
    });
    paso([&] {
        if (!formulario)
            return;
        if (!formulario->OnCloseQuery()) {
            formulario->SetOnCloseQuery([](plat::Form &f, bool &puede) {
                if (servicios())
                    ManejadoresEstandar::FormCloseQueryStandard(f, puede);
            });
        }
        if (!formulario->OnMouseMove()) {
            formulario->SetOnMouseMove([](plat::Form &f, Qt::KeyboardModifiers, int, int) {
                if (servicios())
                    ServiciosEstandar::OnMouseMoveStandard(&f);
            });
        }
        if (!formulario->OnKeyUp()) {
            formulario->SetOnKeyUp([](plat::Form &f, int &, Qt::KeyboardModifiers) {
                if (servicios())
                    ServiciosEstandar::OnKeyUpStandard(&f);
            });
        }
    });

    // 13-17. Exchange rates left-justified, the user's hidden fields, the decimal key, the
    // preview check, electronic documents.
    paso([&] {
        for (int i = 0; i < Sender.ComponentCount(); ++i) {
            auto *campo = dynamic_cast<plat::Field *>(Sender.Components(i));
            if (campo && campo->FieldName() == QLatin1String("Cambio"))
                campo->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    });
    paso([&] { OcultarCamposNoVisiblesUsuario(Sender); });
    paso([&] {
        if (!ExisteModuloDatos())
            return;
        DesactivarPuntoPorComaDecimal =
            DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                v.UsuarioActual, QStringLiteral("DesactivarPuntoPorComaDecimal"),
                QStringLiteral("NO"))
                .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
    paso([&] {
        QObject *previa = buscar(Sender, QStringLiteral("VisualizacionPrevia"));
        if (auto *boton = qobject_cast<QAbstractButton *>(previa))
            boton->setChecked(v.VisualizacionPreviaActivada);
        else if (auto *item = qobject_cast<QAction *>(previa))
            item->setChecked(v.VisualizacionPreviaActivada);
    });
    paso([&] {
        if (!formulario || !buscar(*formulario, QStringLiteral("DocumentacionElectronica1")))
            return;
        auto *tabla = formulario->FindComponentOf<TOKTTable>(QStringLiteral("Table1"));
        if (!tabla)
            return;
        if (!ExisteMetodoPublicado(formulario, QStringLiteral("Table1AfterScroll"))) {
            tabla->SetAfterScroll([](plat::DataSet &ds) {
                if (servicios())
                    ManejadoresEstandar::TablaAfterScroll(ds);
            });
        }
        if (!ExisteMetodoPublicado(formulario, QStringLiteral("Table1BeforeDelete"))) {
            tabla->SetBeforeDelete([](plat::DataSet &ds) {
                if (TfGENEINIC *s = servicios())
                    s->DataSetBeforeDeleteStandard(ds);
            });
        }
    });

    // 18-20. Translated lists, the form's resize, the edits' double click, float fields.
    paso([&] {
        if (v.IdiomaAplicacion.isEmpty())
            return;
        for (int i = 0; i < Sender.ComponentCount(); ++i) {
            plat::Component *c = Sender.Components(i);
            if (auto *combo = dynamic_cast<plat::ComboBox *>(c)) {
                if (combo->Style() != plat::ComboStyle::DropDown && !combo->OnDrawItem()) {
                    combo->SetStyle(plat::ComboStyle::OwnerDrawFixed);
                    combo->SetItemHeight(15);
                    combo->SetOnDrawItem(dibujoEstandar());
                }
            } else if (auto *lista = dynamic_cast<plat::ListBox *>(c)) {
                if (!lista->OnDrawItem())
                    lista->SetOnDrawItem(dibujoEstandar());
            }
        }
    });
    paso([&] {
        if (formulario) {
            formulario->SetOnResize([](plat::Form &f) {
                if (servicios())
                    ManejadoresEstandar::OnFormResize(f);
            });
        }
    });
    paso([&] {
        for (int i = 0; i < Sender.ComponentCount(); ++i) {
            plat::Component *c = Sender.Components(i);
            if (auto *edit = dynamic_cast<plat::Edit *>(c); edit && !edit->OnDblClick()) {
                edit->SetOnDblClick([](QWidget &control) {
                    if (servicios())
                        ManejadoresEstandar::OnDblClick(control);
                });
            } else if (auto *campo = dynamic_cast<plat::Field *>(c);
                       campo && campo->DataType() == plat::FieldType::Float &&
                       !campo->OnGetText()) {
                campo->SetOnGetText([](plat::Field &f, QString &texto, bool mostrar) {
                    if (servicios())
                        ManejadoresEstandar::OnGetTextFloat(f, texto, mostrar);
                });
            }
        }
    });
    // 21. Client data sets do not exist here: nothing to do.

    // 22-23. The themed mode's menus and labels; the combo boxes' item height.
    paso([&] {
        if (!ModoTematicoActivo())
            return;
        if (v.DPIEscala != v.DPIBaseEscala &&
            !Opciones.contains(QLatin1String("ExcluirTLabelAutosize"))) {
            for (int i = 0; i < Sender.ComponentCount(); ++i) {
                if (auto *etiqueta = dynamic_cast<plat::Label *>(Sender.Components(i)))
                    etiqueta->SetAutoSize(true);
            }
        }
        // Menus are measured and drawn by the style; AsignarDrawItem does what is left.
        const QList<QMenuBar *> barras = objeto->findChildren<QMenuBar *>();
        for (QMenuBar *barra : barras) {
            for (QAction *item : barra->actions())
                AdaptacionFormularios::AsignarDrawItem(*item);
        }
        // The window menu lists the open windows in the theme's drawing: rebuilt each time it
        // opens, and no longer filled by the form.
        if (formulario && EstiloVisualActivo() && formulario->WindowMenu()) {
            QAction *ventana = formulario->WindowMenu();
            if (QMenu *menu = ventana->menu()) {
                connect(menu, &QMenu::aboutToShow, this, [this, item = QPointer<QAction>(ventana)] {
                    if (item)
                        plat::guarded([&] { OnClickWindowMenu(*item); }, item.data());
                });
            }
            formulario->SetWindowMenu(nullptr);
        }
    });
    paso([&] {
        for (int i = 0; i < Sender.ComponentCount(); ++i) {
            if (auto *combo = dynamic_cast<plat::ComboBox *>(Sender.Components(i)))
                combo->SetItemHeight(ScaleValue(16));
        }
    });

    // 24. The interface mode: the main form's tabs bar, or the lateral placement.
    paso([&] {
        if (!formulario)
            return;
        const QString &modo = v.ModalidadInterfazOperativa;
        if (modo == QLatin1String("Tabulada") || modo == QLatin1String("Auto")) {
            crearBarraPestanas(*formulario);
        } else if (modo == QLatin1String("Lateral") && FormularioPrincipal() != formulario) {
            FormulariosActivados.removeAll(formulario->Name());
            formulario->SetOnActivate(
                [](plat::Form &f) { configuracion_formularios::colocarFormularioLateral(f); });
        }
    });

    // 25. The user's hidden controls, the translation, the visual aspect.
    paso([&] { ConfigurarFormFinal(Sender); });
    paso([&] { ConfigurarAspecto(Sender); });
    paso.terminar();
}

void TfGENEINIC::ConfigurarFormFinal(plat::Component &Sender)
{
    // The user's hidden controls that cannot be read leave the form translated all the same;
    // the failure then reaches the caller.
    const ValoresServicios &v = Servicios();
    std::exception_ptr fallo;
    try {
        if (!v.ModoAdministradorActivado && v.ModoControlesNoVisiblesActivado)
            ReasignaVisible(Sender);
    } catch (...) {
        fallo = std::current_exception();
    }
    SetInternacionalizacion(Sender, QString());
    if (fallo)
        std::rethrow_exception(fallo);
}
