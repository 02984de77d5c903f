// The user's own entries in the main menu, the measuring and drawing of menu items and popping a
// menu up under a control.
#include "menus_usuario.h"

#include "adaptacion_formularios.h"
#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "geneinic.h"

#include "common/colores_fuentes.h"
#include "common/rutinas_sistema.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/formatos_personalizados.h"
#include "datamodule/registro_actividad.h"

#include "base/exception_guard.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

FormulariosMenuUsuarioHooks &FormulariosMenuUsuario()
{
    static FormulariosMenuUsuarioHooks formularios;
    return formularios;
}

int FilasPorColumnaMenu(int AltoPantalla, int AltoFila)
{
    return AltoFila > 0 ? std::max(1, AltoPantalla / AltoFila) : 1;
}

QList<int> SaltosColumnaMenu(int NumeroItems, int FilasPorColumna)
{
    QList<int> saltos;
    if (FilasPorColumna <= 0 || NumeroItems <= FilasPorColumna)
        return saltos;
    for (int i = FilasPorColumna; i < NumeroItems; i += FilasPorColumna)
        saltos.append(i);
    return saltos;
}

namespace menus_usuario {

// The system colour of button shadows.
inline constexpr ValorColor clBtnShadow = ValorColor(0x80000010);
// Marks a menu that draws through its own style.
inline constexpr char kPropiedadDibujoPropio[] = "DibujoPropioMenu";

// The name of a menu item: its action's, or its menu's when the action has none.
QString nombreItem(const QAction &Item)
{
    if (!Item.objectName().isEmpty() || !Item.menu())
        return Item.objectName();
    return Item.menu()->objectName();
}

// The top-level item of the bar named Nombre (without regard to case) that has a menu.
QMenu *menuSuperior(const QMenuBar &Barra, const QString &Nombre)
{
    for (QAction *item : Barra.actions()) {
        if (item->menu() && nombreItem(*item).compare(Nombre, Qt::CaseInsensitive) == 0)
            return item->menu();
    }
    return nullptr;
}

// The menu that holds Item (the first one it was added to), or nullptr.
QMenu *menuDe(const QAction &Item)
{
    for (QObject *contenedor : Item.associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(contenedor))
            return menu;
    }
    return nullptr;
}

// The names of a list of lines ended by CR LF, empty lines left out.
QStringList nombres(const QString &Lineas)
{
    QStringList lista;
    for (const QString &linea : Lineas.split(QStringLiteral("\r\n"))) {
        if (!linea.isEmpty())
            lista.append(linea);
    }
    return lista;
}

// Measures and draws the items of one menu: the heights of OnMeasureMenuItem, and the line of
// OnDrawMenuItem over the style's own background for "--" items. Every other item is the
// application style's.
class EstiloMenu : public QProxyStyle
{
public:
    EstiloMenu()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {}

    QSize sizeFromContents(ContentsType Tipo, const QStyleOption *Opcion, const QSize &Tamano,
                           const QWidget *Control) const override
    {
        QSize tamano = QProxyStyle::sizeFromContents(Tipo, Opcion, Tamano, Control);
        if (Tipo != CT_MenuItem)
            return tamano;
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(Opcion)) {
            const bool separador = item->menuItemType == QStyleOptionMenuItem::Separator;
            tamano.setHeight(TfGENEINIC::AltoItemMenu(item->text.section(u'\t', 0, 0), separador));
        }
        return tamano;
    }

    void drawControl(ControlElement Elemento, const QStyleOption *Opcion, QPainter *Pintor,
                     const QWidget *Control) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(Opcion);
        if (Elemento != CE_MenuItem || !item || item->text != QLatin1String("--")) {
            QProxyStyle::drawControl(Elemento, Opcion, Pintor, Control);
            return;
        }
        QStyleOptionMenuItem fondo(*item);
        fondo.text.clear();
        QProxyStyle::drawControl(Elemento, &fondo, Pintor, Control);
        const auto *menu = qobject_cast<const QMenu *>(Control);
        QAction *accion = menu ? menu->actionAt(item->rect.center()) : nullptr;
        if (accion && TfGENEINIC::Instancia()) {
            TfGENEINIC::Instancia()->OnDrawMenuItem(*accion, *Pintor, item->rect,
                                                    item->state & State_Selected);
        }
    }
};

} // namespace menus_usuario

void InstalarDibujoMenu(QMenu &Menu)
{
    if (!Menu.property(menus_usuario::kPropiedadDibujoPropio).toBool()) {
        auto *estilo = new menus_usuario::EstiloMenu;
        estilo->setParent(&Menu);
        Menu.setStyle(estilo);
        Menu.setProperty(menus_usuario::kPropiedadDibujoPropio, true);
    }
    for (QAction *item : Menu.actions()) {
        if (item->menu())
            InstalarDibujoMenu(*item->menu());
    }
}

void TfGENEINIC::PersonalizarMenuUsuario(const QString &CodUsuario, const QString &Aplicacion,
                                         QMenuBar &MenuPrincipal)
{
    // The entries are always the signed-on user's.
    Q_UNUSED(CodUsuario);
    const QString usuario = Servicios().UsuarioActual;
    const bool tematico = ModoTematicoActivo();

    // 1. The entries of an earlier call go, from the last to the first. They are freed once
    // control returns to the event loop: one of them may be the item whose click got here.
    for (QAction *superior : MenuPrincipal.actions()) {
        const QString caption = QString(superior->text()).remove(u'&');
        QMenu *menu = superior->menu();
        if (!menu ||
            (caption != QLatin1String("Adicional") && caption != QLatin1String("Informes")))
            continue;
        const QList<QAction *> items = menu->actions();
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (items[i]->data().toInt() == kTagMenuUsuario) {
                menu->removeAction(items[i]);
                items[i]->deleteLater();
            }
        }
    }

    const auto anadir = [&](QMenu &Menu, const QString &Caption, const QString &Icono,
                            void (TfGENEINIC::*Click)(QAction &)) {
        auto *item = new QAction(Caption, &Menu);
        item->setData(kTagMenuUsuario);
        if (Click) {
            QPointer<QAction> vigia(item);
            connect(item, &QAction::triggered, this, [this, vigia, Click] {
                if (vigia)
                    plat::guarded([&] { (this->*Click)(*vigia); }, vigia.data());
            });
        }
        if (tematico && !Icono.isEmpty()) {
            QImage imagen;
            AsignarIcono(Icono, imagen);
            if (!imagen.isNull())
                item->setIcon(QIcon(QPixmap::fromImage(imagen)));
        }
        Menu.addAction(item);
    };
    const auto separador = [&](QMenu &Menu) {
        auto *item = new QAction(QStringLiteral("-"), &Menu);
        item->setSeparator(true);
        item->setData(kTagMenuUsuario);
        Menu.addAction(item);
    };

    // 2. The user's stored queries.
    if (QMenu *adicional =
            menus_usuario::menuSuperior(MenuPrincipal, QStringLiteral("Adicional1"))) {
        const QStringList consultas =
            menus_usuario::nombres(DatosFormatosPersonalizados::GetFormatosPersonalizados(
                usuario, Aplicacion, QStringLiteral("ConsultasSQL")));
        if (!consultas.isEmpty()) {
            separador(*adicional);
            for (const QString &consulta : consultas)
                anadir(*adicional, consulta, QStringLiteral("mbSQL2"),
                       &TfGENEINIC::ItemMenuUsuarioOnClick);
        }
    }

    // 3. The configuration of custom reports and the user's reports.
    if (QMenu *informes = menus_usuario::menuSuperior(MenuPrincipal, QStringLiteral("Informes1"))) {
        separador(*informes);
        anadir(*informes, QStringLiteral("Configuración de Informes Personalizados"),
               QStringLiteral("mbConfigurar"),
               &TfGENEINIC::ItemConfiguracionInformesPersonalizadosOnClick);
        const QStringList listados =
            menus_usuario::nombres(DatosFormatosPersonalizados::GetFormatosPersonalizados(
                usuario, Aplicacion, QStringLiteral("GeneradorInformes")));
        if (!listados.isEmpty()) {
            separador(*informes);
            for (const QString &listado : listados)
                anadir(*informes, listado, QStringLiteral("mbImprimir2"),
                       &TfGENEINIC::ItemMenuUsuarioOnClick);
        }
    }

    // 5. In the themed mode the menus measure and draw their items themselves.
    if (tematico) {
        for (QAction *superior : MenuPrincipal.actions())
            AdaptacionFormularios::AsignarDrawItem(*superior);
    }

    // 6. Long menus break into columns. Qt lays a menu taller than the screen out in columns of
    // its own accord; the items that would start a column here are marked for whoever draws or
    // tests the menu.
    const QScreen *pantalla = MenuPrincipal.screen();
    if (!pantalla)
        return;
    const int filas =
        FilasPorColumnaMenu(pantalla->geometry().height(), ScaleValue(kAltoBarraMenuSistema));
    for (QAction *superior : MenuPrincipal.actions()) {
        if (!superior->menu())
            continue;
        const QList<QAction *> items = superior->menu()->actions();
        for (QAction *item : items)
            item->setProperty(kPropiedadSaltoColumna, false);
        for (int i : SaltosColumnaMenu(int(items.size()), filas))
            items[i]->setProperty(kPropiedadSaltoColumna, true);
    }
}

void TfGENEINIC::ItemMenuUsuarioOnClick(QAction &Sender)
{
    QString nombre = Sender.text();
    if (const qsizetype ampersand = nombre.indexOf(u'&'); ampersand >= 0)
        nombre.remove(ampersand, 1);

    // The same query or report open already is closed, so that it runs afresh.
    QWidget *principal = FormularioPrincipal();
    if (auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr) {
        const QList<QMdiSubWindow *> ventanas = area->subWindowList(QMdiArea::CreationOrder);
        for (qsizetype i = ventanas.size() - 1; i >= 0; --i) {
            QMdiSubWindow *ventana = ventanas[i];
            const QString caption =
                ventana->widget() ? ventana->widget()->windowTitle() : ventana->windowTitle();
            if (caption == nombre) {
                ventana->close();
                break;
            }
        }
    }

    const QMenu *padre = menus_usuario::menuDe(Sender);
    const QString nombrePadre = padre ? menus_usuario::nombreItem(*padre->menuAction()) : QString();
    const FormulariosMenuUsuarioHooks &formularios = FormulariosMenuUsuario();
    if (nombrePadre.compare(QLatin1String("Adicional1"), Qt::CaseInsensitive) == 0) {
        QWidget *formulario =
            formularios.CrearConsultaSQL ? formularios.CrearConsultaSQL() : nullptr;
        if (!formulario)
            return;
        DatosRegistroActividad::RegistrarAccesoAPrograma(formulario, QStringLiteral("Create"));
        if (formulario->metaObject()->indexOfMethod("EjecutarConsultaSQL(QString)") >= 0) {
            QMetaObject::invokeMethod(formulario, "EjecutarConsultaSQL", Qt::DirectConnection,
                                      Q_ARG(QString, nombre));
        }
    } else if (nombrePadre.compare(QLatin1String("Informes1"), Qt::CaseInsensitive) == 0) {
        QWidget *formulario =
            formularios.CrearInformeUsuario ? formularios.CrearInformeUsuario(nombre) : nullptr;
        if (formulario)
            DatosRegistroActividad::RegistrarAccesoAPrograma(formulario, QStringLiteral("Create"));
    }
}

void TfGENEINIC::ItemConfiguracionInformesPersonalizadosOnClick(QAction &Sender)
{
    AccesoUsuarios &accesos = Accesos();
    const QString usuario = Servicios().UsuarioActual;
    if (!accesos.EsUsuarioConfigurador(usuario))
        return;
    if (!accesos.AccesoProgramaAutorizado(
            usuario, DatosFormatosPersonalizados::ExtraerCaptiondeArbol(&Sender)))
        return;
    if (const auto &llamar = FormulariosMenuUsuario().LlamarConfiguracionInformes)
        llamar();
}

int TfGENEINIC::AltoItemMenu(const QString &Caption, bool Separador)
{
    if (Separador || Caption == QLatin1String("-"))
        return ScaleValue(8);
    if (Caption == QLatin1String("--"))
        return ScaleValue(4);
    const ValoresServicios &v = Servicios();
    return v.DPIEscala == v.DPIBaseEscala ? 22 : ScaleValue(18);
}

int TfGENEINIC::OnMeasureMenuItem(const QAction &Item) const
{
    return AltoItemMenu(Item.text(), Item.isSeparator());
}

void TfGENEINIC::OnDrawMenuItem(const QAction &Item, QPainter &Canvas, const QRect &ARect,
                                bool Selected)
{
    Q_UNUSED(Selected);
    if (Item.text() != QLatin1String("--"))
        return;
    const int y = ARect.top() + ScaleValue(2);
    Canvas.save();
    Canvas.setPen(
        QPen(AColorQt(GetStyleSystemColor(menus_usuario::clBtnShadow)), 1, Qt::SolidLine));
    Canvas.drawLine(ARect.left() + ScaleValue(10), y, ARect.left() + ARect.width() - ScaleValue(10),
                    y);
    Canvas.restore();
}

void TfGENEINIC::ShowPopUpMenu(QMenu &PopUpMenu, QWidget &Control, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    PopUpMenu.popup(Control.mapToGlobal(QPoint(0, Control.height())));
}
