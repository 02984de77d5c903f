/*
 * Provides the behaviour that the program's forms share: standard sizes, translation of texts,
 * status bar panels, lookups in controls, idle shutdown and the launch of companion tools. Most of
 * it reads its settings from the global Servicios() values. Idle control is a cycle over one of
 * them, InicioAplicacion: mouse and key handlers stamp it and the timer compares it with the
 * clock. An event filter on the application adds shortcuts, tooltip timing and the record of
 * closed forms. Personal configuration and diagnosis are callbacks kept in
 * HerramientasServicios(), which must be installed before the calls that use them can do any work.
 */
#include "servicios_estandar.h"
#include "geneinic.h"
#include "herramientas_servicios.h"

#include "base/clock.h"
#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/grid.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/registro_actividad.h"
#include "datamodule/textos_idioma.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>

namespace servicios_estandar {

using namespace Qt::Literals::StringLiterals;

// The messaging program's name in the program folder, and the variable of its environment that
// carries the user's password.
constexpr auto kProgramaMensajeria = u"yrkowin";
constexpr auto kVariableClaveMensajeria = "YRKOWIN_CLAVE";

// Single door to the translation table for the helpers below. Callers leave idioma empty when they
// want the run's language.
QString traducir(const QString &texto, const QString &valores, const QString &idioma)
{
    return DatosIdioma::GetMsgIdioma(texto, valores, idioma);
}

// A text property named exactly Nombre (any string kind) gets its translation.
void traducirPropiedad(QObject *objeto, const char *nombre, const QString &idioma)
{
    // Objects without the property are skipped: setProperty with an undeclared name would add a
    // dynamic property to them instead of failing.
    if (!objeto || !TienePropiedad(objeto, QString::fromLatin1(nombre)))
        return;
    const QVariant valor = objeto->property(nombre);
    // A property of the same name but another type keeps its value, since writing a text back
    // could change what it means.
    if (valor.typeId() != QMetaType::QString)
        return;
    const QString texto = valor.toString();
    if (!texto.isEmpty())
        objeto->setProperty(nombre, traducir(texto, QString(), idioma));
}

// The header texts of a model, horizontal and vertical, translated in place.
void traducirCabeceras(QAbstractItemModel *modelo, Qt::Orientation orientacion,
                       const QString &idioma)
{
    if (!modelo)
        return;
    // The orientation decides which count applies: columns for a horizontal header, rows for a
    // vertical one.
    const int total = orientacion == Qt::Horizontal ? modelo->columnCount() : modelo->rowCount();
    for (int i = 0; i < total; ++i) {
        const QString texto = modelo->headerData(i, orientacion).toString();
        if (!texto.isEmpty())
            modelo->setHeaderData(i, orientacion, traducir(texto, QString(), idioma));
    }
}

// The "I=" argument of this process's command line, as given (the last one wins).
QString argumentoConfiguracion()
{
    QString valor;
    // QCoreApplication::arguments() needs a living application object; without one the answer is
    // an empty text.
    if (!QCoreApplication::instance())
        return valor;
    // Skips the program's own name. The prefix is matched in either case and cut off, so
    // "i=ventas" gives "ventas".
    const QStringList argumentos = QCoreApplication::arguments().mid(1);
    for (const QString &argumento : argumentos) {
        if (argumento.startsWith(u"I="_s, Qt::CaseInsensitive))
            valor = argumento.mid(2);
    }
    return valor;
}

// The forms that take the whole work area, by the part of their name before the first "_".
constexpr auto kFormulariosCompletos = u"fGENEPREV,fGENELIMP,fGENEVGPH,fGENECIAG";

// The main form's client area: its MDI area's viewport, else the main form itself.
QSize areaCliente(QWidget *principal)
{
    // With no main form the result is the invalid QSize, -1 by -1, not an empty area of 0 by 0.
    if (!principal)
        return QSize();
    if (auto *area = principal->findChild<QMdiArea *>())
        return area->viewport()->size();
    return principal->size();
}

// Looks only at direct children, so a menu bar belonging to a form nested inside this one doesn't
// count as its own.
bool tieneMenu(QWidget *formulario)
{
    return formulario && formulario->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
}

// The themed mode with a style of its own (neither "Windows" nor "Basic").
bool estilizado()
{
    // Any other aspect name counts as styled, an empty one included, as long as the themed mode is
    // active.
    const QString aspecto = Servicios().AspectoAplicacion;
    return ModoTematicoActivo() && aspecto != u"Windows"_s && aspecto != u"Basic"_s;
}

// Width and height of a size text such as "HD 1280x720"; the defaults when unreadable.
QSize dimensionesVentana(const QString &texto)
{
    // Takes the second word: "HD 1280x720" gives "1280x720", the "x" is at 4, and the result is
    // 1280 by 720. A text of one word has no second one and gives both defaults.
    const QString palabra = texto.split(u' ', Qt::SkipEmptyParts).value(1);
    const qsizetype x = palabra.indexOf(u'x');
    bool anchoOk = false;
    bool altoOk = false;
    const int ancho = palabra.left(x).toInt(&anchoOk);
    const int alto = x < 0 ? 0 : palabra.mid(x + 1).toInt(&altoOk);
    // Each measure falls back by itself, so "HD 1280xabc" keeps the width 1280 with the default
    // height. Without an "x" the width is refused too, because left(-1) returns the whole word and
    // "HD 1280" would otherwise pass as a width.
    return QSize(anchoOk && x >= 0 ? ancho : ServiciosEstandar::kAnchoVentanaDefecto,
                 altoOk ? alto : ServiciosEstandar::kAltoVentanaDefecto);
}

} // namespace servicios_estandar

// Sizes and places a form according to words searched for inside Opciones. The first match of
// "Design", "RightSide" and "Fit" wins, in that order, and anything else gets the standard dialog
// size. "AutoScaled" matters only to the standard size, and "FitHeight" enters the "Fit" branch
// because it contains that word.
void ServiciosEstandar::SetFormDimensionStd(QWidget &Form, const QString &Opciones)
{
    using namespace servicios_estandar;
    const ValoresServicios &valores = Servicios();
    QWidget *principal = FormularioPrincipal();
    const QSize cliente = areaCliente(principal);
    const QString modalidad = valores.ModalidadInterfazOperativa;
    const bool tabulada = modalidad == u"Tabulada"_s || modalidad == u"Auto"_s;

    if (Opciones.contains(u"Design"_s)) {
        if (tieneMenu(&Form))
            Form.resize(Form.width(), Form.height() - 20);
    } else if (Opciones.contains(u"RightSide"_s)) {
        // Old size limits are lifted first, since setGeometry would be clamped by them, for
        // instance on a form that was fixed earlier.
        Form.setMinimumSize(0, 0);
        Form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const int w = cliente.width();
        // Takes the right quarter of the client area. Subtracting the truncated quarter keeps the
        // right edge exact: a width of 1002 gives a form 250 wide at x 752.
        Form.setGeometry(w - w / 4, 0, w / 4, cliente.height());
    } else if (Opciones.contains(u"Fit"_s)) {
        // Cuts the name at its first underscore, so "fGENEPREV_2" is looked up as "fGENEPREV".
        const QString prefijo = Form.objectName().section(u'_', 0, 0);
        // The empty check matters because any text contains the empty one, and an unnamed form
        // would count as listed. The lookup is a substring search, so a prefix that is part of a
        // listed name matches too.
        const bool enLista =
            !prefijo.isEmpty() && QStringView(kFormulariosCompletos).contains(prefijo);
        const bool esPrincipal = &Form == principal;
        const bool completo = esPrincipal || enLista;
        const QString dimensiones = valores.DimensionesVentanaPrincipal;
        int ancho = 0;
        int alto = 0;
        int izquierda = 0;
        // A configured window size replaces the work area for the main form and the listed ones.
        // Listed forms are laid over the main form's position; the main form is centred on its
        // screen. This path returns at once, so none of the later adjustments apply to it.
        if (completo && ModoTematicoActivo() && !dimensiones.isEmpty() &&
            dimensiones != u"FullScreen"_s) {
            const QSize tamano = dimensionesVentana(dimensiones);
            Form.resize(tamano);
            if (enLista && principal) {
                Form.move(principal->pos());
            } else if (QScreen *pantalla = Form.screen()) {
                QRect marco(QPoint(), tamano);
                marco.moveCenter(pantalla->geometry().center());
                Form.move(marco.topLeft());
            }
            return;
        }
        if (completo) {
            if (QScreen *pantalla = Form.screen()) {
                const QRect trabajo = pantalla->availableGeometry();
                ancho = trabajo.width();
                alto = trabajo.height();
                // When the work area is as tall as the whole screen, a styled form gives up one
                // pixel of height and so never covers the screen exactly.
                if (estilizado() && trabajo.height() == pantalla->geometry().height())
                    alto -= 1;
            }
        } else {
            // Ordinary forms fill the client area less 4 pixels each way, or nothing when styled:
            // 1000 by 700 gives 996 by 696 before the deductions for tabs and status line.
            const int resta = estilizado() ? 0 : 4;
            ancho = cliente.width() - resta;
            alto = cliente.height() - resta;
            if (tabulada) {
                alto -= ScaleValue(kAlturaBarraPestanas);
                if (!tieneMenu(principal))
                    alto -= ScaleValue(kMargenLineaEstado);
            } else if (modalidad == u"Clasica"_s && !tieneMenu(principal)) {
                alto -= ScaleValue(kMargenLineaEstado);
            }
        }
        Form.move(izquierda, 0);
        // With "FitHeight" the form keeps its width and only the height follows the client area.
        if (!Opciones.contains(u"FitHeight"_s))
            Form.resize(ancho, Form.height());
        // Leaves room at both sides for ordinary forms: with a client width of 1000 and a
        // displacement of 50, the limit is 900 and a wider form is cut to it. It also applies to
        // the width that "FitHeight" preserved.
        const int maximo = cliente.width() - 2 * valores.DesplazamientoLateral;
        if (!esPrincipal && !enLista && Form.width() > maximo)
            Form.resize(maximo, Form.height());
        Form.resize(Form.width(), alto);
    } else {
        const bool escalado = Opciones.contains(u"AutoScaled"_s);
        const int ancho = escalado ? ScaleValue(kAnchoDialogoEstandar) : kAnchoDialogoEstandar;
        int alto = escalado ? ScaleValue(kAltoDialogoEstandar) : kAltoDialogoEstandar;
        if (tabulada)
            alto -= ScaleValue(44);
        Form.resize(ancho, alto);
        // Centres in the client area counting 4 extra pixels on each axis: a form 600 wide in an
        // area of 1000 goes to x 198. Without a main form the position stays as it was.
        if (principal)
            Form.move((cliente.width() - (ancho + 4)) / 2, (cliente.height() - (alto + 4)) / 2);
    }
    // Fixing comes last because it freezes the size reached above; done earlier, it would make
    // those resizes ineffective.
    if (Opciones.contains(u"NoSizeable"_s))
        Form.setFixedSize(Form.size());
}

// Despite its name, InicioAplicacion works as the moment of the last user activity. Stamping it
// here restarts the idle count that TimerAplicacionTimer checks.
void ServiciosEstandar::OnMouseMoveStandard(QObject *)
{
    Servicios().InicioAplicacion = plat::now().value();
}

// Keyboard activity restarts the same idle count as the mouse.
void ServiciosEstandar::OnKeyUpStandard(QObject *)
{
    Servicios().InicioAplicacion = plat::now().value();
}

// Turns the configured text into minutes, with 0 meaning disabled: " 15 " gives 15, while an empty
// text, "abc" and "-5" all give 0.
int ServiciosEstandar::MinutosForzarTerminacion()
{
    bool numero = false;
    const int minutos = Servicios().TiempoForzarTerminacionAplicacion.trimmed().toInt(&numero);
    return numero && minutos > 0 ? minutos : 0;
}

void TfGENEINIC::TimerAplicacionTimer()
{
    // Off means off: an empty, zero or unreadable time never ends the program.
    const int minutos = ServiciosEstandar::MinutosForzarTerminacion();
    if (minutos <= 0)
        return;
    // In whole milliseconds, so that exactly N minutes is not taken for more by rounding.
    const qint64 inactividad =
        qRound64((plat::now().value() - Servicios().InicioAplicacion) * 86400000.0);
    // The limit itself is still allowed: with 10 minutes, 600000 ms of inactivity does nothing and
    // 600001 ends the program.
    if (inactividad > qint64(minutos) * 60000) {
        // The timer stops before the request, so that further ticks can't ask again while the
        // program is closing.
        if (TimerAplicacion)
            TimerAplicacion->stop();
        SolicitarTerminacion();
    }
}

// The display time grows with the text: 40 characters stay twice as long as 20.
int ServiciosEstandar::HintAppEventShowHint(const QString &HintStr)
{
    return int(HintStr.size()) * kMilisegundosHintPorCaracter;
}

// Looks at application events before their receivers do. Returning true consumes the event; false
// lets it go on its normal way, which is also the case for the deletions recorded here.
bool TfGENEINIC::ApplicationOnMessage(QObject *Receptor, QEvent *Evento)
{
    using namespace Qt::Literals::StringLiterals;
    QWidget *principal = FormularioPrincipal();
    if (Evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(Evento);
        // The keypad flag is dropped so that it can't spoil the exact comparison of modifiers
        // below.
        const Qt::KeyboardModifiers modificadores =
            tecla->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        // F1 is taken over only in the "Lateral" mode, and it is consumed there even when no main
        // form exists to show the help. In the other modes it continues to the focused control.
        if (tecla->key() == Qt::Key_F1 && modificadores == Qt::NoModifier &&
            Servicios().ModalidadInterfazOperativa == u"Lateral"_s) {
            if (principal)
                EjecutarMetodoPublicado(principal, u"AyudaDeClick"_s, nullptr);
            return true;
        }
        if (tecla->key() == Qt::Key_F11 && modificadores == Qt::AltModifier) {
            pbBuscarOpcionMenu();
            return true;
        }
    } else if (Evento->type() == QEvent::DeferredDelete && principal) {
        // A deferred delete arrives just before the object is destroyed, so the form can still be
        // identified for the record. Only a form directly inside an MDI window of the main form is
        // recorded; other widgets pass unnoticed.
        auto *formulario = qobject_cast<QWidget *>(Receptor);
        auto *ventana =
            formulario ? qobject_cast<QMdiSubWindow *>(formulario->parentWidget()) : nullptr;
        if (ventana && ventana->mdiArea() && principal->isAncestorOf(ventana))
            DatosRegistroActividad::RegistrarAccesoAPrograma(formulario, u"Free"_s);
    }
    return false;
}

void TfGENEINIC::InstalarApplicationOnMessage()
{
    // The flag enables the hook inside eventFilter, which checks it on every event. A filter on
    // the application object receives the events of all objects in its thread, so the work done
    // there has to stay light.
    m_applicationOnMessage = true;
    if (QCoreApplication *aplicacion = QCoreApplication::instance())
        aplicacion->installEventFilter(this);
}

bool TfGENEINIC::eventFilter(QObject *Receptor, QEvent *Evento)
{
    // No error may cross the event loop: a failure of the hook leaves the event to Qt.
    try {
        if (m_applicationOnMessage && ApplicationOnMessage(Receptor, Evento))
            return true;
        // Shows the tip here to give it a duration based on its length, and consumes the event so
        // that Qt doesn't show its own. A control without a tip of its own falls through to the
        // normal handling.
        if (Evento->type() == QEvent::ToolTip) {
            auto *control = qobject_cast<QWidget *>(Receptor);
            if (control && !control->toolTip().isEmpty()) {
                const auto *ayuda = static_cast<QHelpEvent *>(Evento);
                QToolTip::showText(ayuda->globalPos(), control->toolTip(), control, QRect(),
                                   ServiciosEstandar::HintAppEventShowHint(control->toolTip()));
                return true;
            }
        }
    } catch (...) {
        return false;
    }
    return QWidget::eventFilter(Receptor, Evento);
}

// Translates a form's title and the texts of the components it owns. Only the title follows the
// Idioma argument; with neither an argument nor a run language nothing is touched.
void TfGENEINIC::SetInternacionalizacion(plat::Component &Componente, const QString &Idioma)
{
    using namespace servicios_estandar;
    const QString idioma = Idioma.isEmpty() ? Servicios().IdiomaAplicacion : Idioma;
    if (idioma.isEmpty())
        return;
    QObject *objeto = Componente.AsQObject();
    // Only real forms have their window title translated; for any other component just the owned
    // ones are processed.
    if (auto *formulario = qobject_cast<QWidget *>(objeto); formulario && EsFormulario(&Componente))
        formulario->setWindowTitle(traducir(formulario->windowTitle(), QString(), idioma));

    // What the form owns goes into the run's language (IdiomaAplicacion), as every other text
    // the framework shows later does.
    const QString defecto;
    for (const char *propiedad : {"Caption", "Hint", "ReportTitle"}) {
        for (int i = 0; i < Componente.ComponentCount(); ++i)
            traducirPropiedad(Componente.Components(i)->AsQObject(), propiedad, defecto);
    }

    for (int i = 0; i < Componente.ComponentCount(); ++i) {
        plat::Component *hijo = Componente.Components(i);
        // Grids keep their titles in column objects, so they are handled apart and skip the widget
        // tests below.
        if (auto *rejilla = dynamic_cast<TOKTDBGrid *>(hijo)) {
            for (int c = 0; c < rejilla->Columns().Count(); ++c) {
                ColumnaRejilla *columna = rejilla->Columns().Items(c);
                if (!columna->TitleCaption().isEmpty())
                    columna->SetTitleCaption(traducir(columna->TitleCaption(), QString(), defecto));
            }
            continue;
        }
        QObject *control = hijo->AsQObject();
        // The order of these tests matters: QTreeWidget and QTableWidget are also
        // QAbstractItemView, so the general case must come last or it would take them over.
        if (auto *arbol = qobject_cast<QTreeWidget *>(control)) {
            QTreeWidgetItem *cabecera = arbol->headerItem();
            for (int c = 0; cabecera && c < cabecera->columnCount(); ++c)
                cabecera->setText(c, traducir(cabecera->text(c), QString(), defecto));
        } else if (auto *tabla = qobject_cast<QTableWidget *>(control)) {
            for (int c = 0; c < tabla->columnCount(); ++c) {
                // A table section whose header was never given an item returns null and has no
                // text to translate.
                if (QTableWidgetItem *celda = tabla->horizontalHeaderItem(c))
                    celda->setText(traducir(celda->text(), QString(), defecto));
            }
        } else if (auto *vista = qobject_cast<QAbstractItemView *>(control)) {
            traducirCabeceras(vista->model(), Qt::Horizontal, defecto);
        }
    }
}

// Rebuilds the bar's contents on each call: one plain message when its "SimplePanel" property is
// set, else one label for each part of Mensaje separated by "|". The option "SinTraducir" shows
// the texts as given.
void TfGENEINIC::MensajeStatusBar(QStatusBar &StatusBar, const QString &Mensaje,
                                  const QString &Valores, const QString &Opciones)
{
    using namespace servicios_estandar;
    QFont fuente = FuenteAplicacion;
    // Uses one point less than the application font, scaled to the screen. The check keeps out
    // size 1, which would drop to 0, and the -1 that Qt reports for fonts sized in pixels.
    if (fuente.pointSize() > 1)
        fuente.setPointSize(ScaleValue(fuente.pointSize() - 1));
    StatusBar.setFont(fuente);
    // The panels are the labels the bar holds; all go first.
    for (QLabel *panel : StatusBar.findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // removeWidget only takes the label out of the bar and hides it; the delete frees it, so
        // that labels don't pile up with each message.
        StatusBar.removeWidget(panel);
        delete panel;
    }
    const bool sinTraducir = Opciones.contains(u"SinTraducir"_s);
    const auto texto = [&](const QString &t) {
        return sinTraducir || t.isEmpty() ? t : traducir(t, Valores, QString());
    };
    // A bar that never had the property gives an invalid value, which converts to false and
    // selects the panels.
    if (StatusBar.property("SimplePanel").toBool()) {
        StatusBar.showMessage(texto(Mensaje));
    } else {
        StatusBar.clearMessage();
        // "Uno|Dos||Tres" shows Uno and Dos and stops at the empty third part; "|Dos" shows a
        // single empty panel.
        const QStringList elementos = Mensaje.split(u'|');
        for (int i = 0; i < elementos.size(); ++i) {
            // The first empty element ends the list: a message that begins with "|" is one
            // empty panel.
            if (i > 0 && (elementos.at(i).isEmpty() || elementos.at(i - 1).isEmpty()))
                break;
            auto *panel = new QLabel(texto(elementos.at(i)), &StatusBar);
            panel->setObjectName(u"Panel%1"_s.arg(i));
            panel->setFont(fuente);
            // The width is measured on the translated text, with the same font as the label, so it
            // must come after both are set.
            panel->setFixedWidth(ScaleValue(QFontMetrics(fuente).horizontalAdvance(panel->text())));
            StatusBar.addPermanentWidget(panel);
        }
    }
    StatusBar.repaint();
    // Makes the message visible even when the caller goes on with long work. Pending events run
    // here too, so other handlers may execute before this method returns.
    QCoreApplication::processEvents();
}

// Searches only the windows of the main form's MDI area, oldest first, and returns the first whose
// object name matches exactly. The result is null without a main form, an area or a match.
QWidget *TfGENEINIC::GetFormByName(const QString &NombreForm)
{
    QWidget *principal = FormularioPrincipal();
    auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr;
    if (!area)
        return nullptr;
    for (QMdiSubWindow *ventana : area->subWindowList(QMdiArea::CreationOrder)) {
        if (ventana->widget() && ventana->widget()->objectName() == NombreForm)
            return ventana->widget();
    }
    return nullptr;
}

// Compares the field name exactly, case included, and returns the first matching column; callers
// must be ready for null.
ColumnaRejilla *ServiciosEstandar::GetDBGridColumn(TOKTDBGrid &DBGrid, const QString &NombreCampo)
{
    for (int i = 0; i < DBGrid.Columns().Count(); ++i) {
        if (DBGrid.Columns().Items(i)->FieldName() == NombreCampo)
            return DBGrid.Columns().Items(i);
    }
    return nullptr;
}

// Activates the requested page if it belongs to the control and its tab is visible. A null,
// foreign or hidden page leads to the first visible tab, and with none visible the current one
// stays.
void ServiciosEstandar::SetActiveTab(QTabWidget &PageControl, QWidget *Pagina)
{
    const int indice = Pagina ? PageControl.indexOf(Pagina) : -1;
    if (indice >= 0 && PageControl.isTabVisible(indice)) {
        PageControl.setCurrentIndex(indice);
        return;
    }
    for (int i = 0; i < PageControl.count(); ++i) {
        if (PageControl.isTabVisible(i)) {
            PageControl.setCurrentIndex(i);
            return;
        }
    }
}

// The iterator visits each node before its children, through all levels, so among repeated texts
// the first from top to bottom wins. Only column 0 is compared.
QTreeWidgetItem *ServiciosEstandar::GetNodoTreeView(QTreeWidget &TreeView, const QString &Texto)
{
    for (QTreeWidgetItemIterator it(&TreeView); *it; ++it) {
        if ((*it)->text(0) == Texto)
            return *it;
    }
    return nullptr;
}

// Climbs from the node to its root, putting each text in front: a node "Facturas" under "Ventas"
// gives "Ventas\Facturas". A null node gives an empty text.
QString ServiciosEstandar::DesarrolloCompletoNodo(const QTreeWidgetItem *Nodo)
{
    QStringList camino;
    for (const QTreeWidgetItem *n = Nodo; n; n = n->parent())
        camino.prepend(n->text(0));
    return camino.join(u'\\');
}

void TfGENEINIC::FormActivate()
{
    update();
}

namespace servicios_estandar {
// Returns a reference to the stored callback, so that installing and calling work on the same one.
std::function<void()> &aperturaConfiguracionPersonal()
{
    return HerramientasServicios().AbrirConfiguracionPersonal;
}
} // namespace servicios_estandar

// Replaces whatever was installed before; an empty function turns the command off again.
void InstalarConfiguracionPersonal(std::function<void()> abrir)
{
    servicios_estandar::aperturaConfiguracionPersonal() = std::move(abrir);
}

// Does nothing until both the access control object and the callback exist. The callback then runs
// only if the current user is authorised for the program under this exact name.
void ServiciosEstandar::ConfiguracionPersonalManager()
{
    AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
    const std::function<void()> &abrir = servicios_estandar::aperturaConfiguracionPersonal();
    if (!accesos || !abrir)
        return;
    if (accesos->AccesoProgramaAutorizado(Servicios().UsuarioActual,
                                          QStringLiteral("Configuración Personal")))
        abrir();
}

QString ServiciosEstandar::ProgramaMensajeriaInterna()
{
    // The two parts are joined without a separator, so the folder has to come with its trailing
    // one.
    return CarpetaProgramaEfectiva() + QString::fromUtf16(servicios_estandar::kProgramaMensajeria);
}

// The origin and the user always come first, followed by the words of Parametros. Splitting is by
// spaces with no quoting, so "A  B" adds two arguments and a value containing a space can't be
// passed as one.
QStringList ServiciosEstandar::ArgumentosMensajeriaInterna(const QString &Parametros)
{
    using namespace Qt::Literals::StringLiterals;
    QStringList argumentos{u"Origen=duvurov"_s, Servicios().UsuarioActual};
    argumentos += Parametros.split(u' ', Qt::SkipEmptyParts);
    return argumentos;
}

// Starts from a copy of this process's environment, so the child keeps its usual variables and the
// parent's own environment isn't changed. An empty password is replaced by a fixed word, so the
// variable always has a value.
QProcessEnvironment ServiciosEstandar::EntornoMensajeriaInterna()
{
    using namespace Qt::Literals::StringLiterals;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    const QString clave = Servicios().ClaveUsuarioActual;
    entorno.insert(QString::fromLatin1(servicios_estandar::kVariableClaveMensajeria),
                   clave.isEmpty() ? u"Indefinida"_s : clave);
    return entorno;
}

// Returns true only when the program was really started; a disabled setting, a missing executable
// and a failed start all give false.
bool ServiciosEstandar::AccesoMensajeriaInterna(const QString &Parametros)
{
    if (!Servicios().MensajeriaInternaActivada)
        return false;
    // The messaging program is installed apart; without it there is nothing to start.
    const QString programa = ProgramaMensajeriaInterna();
    if (!QFileInfo(programa).isExecutable())
        return false;
    // Everything is set before the launch because startDetached takes it from this object. The
    // started program is independent, so it outlives both the local QProcess and this application.
    QProcess proceso;
    proceso.setProgram(programa);
    proceso.setArguments(ArgumentosMensajeriaInterna(Parametros));
    proceso.setProcessEnvironment(EntornoMensajeriaInterna());
    proceso.setWorkingDirectory(CarpetaProgramaEfectiva());
    return proceso.startDetached();
}

// The document name depends on which program is running; both variants are expected in the program
// folder.
QString ServiciosEstandar::ArchivoLoNuevo()
{
    using namespace Qt::Literals::StringLiterals;
    return CarpetaProgramaEfectiva() + (EsProgramaActual(u"ZQX"_s)
                                            ? u"Lo Nuevo de Brelto ZQX 26 DuXA.pdf"_s
                                            : u"Lo Nuevo de Brelto ERP 26 DuXA.pdf"_s);
}

void ServiciosEstandar::VerLoNuevoDe(const QString &)
{
    using namespace Qt::Literals::StringLiterals;
    const QString archivo = ArchivoLoNuevo();
    // The existence test comes first, so a missing document never reaches the desktop; both
    // failures end in the same warning.
    if (!QFileInfo::exists(archivo) || !QDesktopServices::openUrl(QUrl::fromLocalFile(archivo)))
        MensajeAviso(u"¡No se puede abrir el archivo de novedades!."_s);
}

namespace servicios_estandar {
// Same arrangement as the personal configuration: one stored callback, reached by reference for
// installing and for calling.
std::function<bool(const QString &)> &diagnosticoInstalacion()
{
    return HerramientasServicios().Diagnostico;
}
} // namespace servicios_estandar

void InstalarDiagnostico(std::function<bool(const QString &Opciones)> diagnostico)
{
    servicios_estandar::diagnosticoInstalacion() = std::move(diagnostico);
}

// With no diagnosis installed the answer is true, so callers can't tell that case from a diagnosis
// that passed.
bool ServiciosEstandar::DiagnosticoInstalacionOK(const QString &Opciones)
{
    const std::function<bool(const QString &)> &diagnostico =
        servicios_estandar::diagnosticoInstalacion();
    return diagnostico ? diagnostico(Opciones) : true;
}

QString ServiciosEstandar::ObtenerRespuestaWebOKT(const QString &)
{
    return QString();
}

// Rebuilds the arguments that hand this session's user, configuration and language to another
// process. For user ANA, started with "i=ventas" and language EN, the list is "U=ANA", "I=ventas",
// "T=EN". Empty values keep their prefix, so there are always three entries in this order.
QStringList ServiciosEstandar::GetParametrosEntrada()
{
    using namespace Qt::Literals::StringLiterals;
    const ValoresServicios &valores = Servicios();
    return {u"U="_s + valores.UsuarioActual, u"I="_s + servicios_estandar::argumentoConfiguracion(),
            u"T="_s + valores.IdiomaAplicacion};
}
