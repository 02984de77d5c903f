// View utilities of the services form: window menu, error list, tree printing, control locking,
// the dictation mark and the restart after a settings change.

#include "utilidades_vista.h"

#include "adaptacion_formularios.h"
#include "common/valores_servicios.h"
#include "geneinic.h"
#include "servicios_estandar.h"

#include "common/conversiones_texto.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/opciones.h"
#include "common/rutinas_sistema.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/impresion_textos.h"
#include "services/visor_texto.h"

#include "base/exception_guard.h"
#include "base/presenter.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QPainter>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTreeWidget>

namespace utilidades_vista {

// Held in a replaceable variable so that a caller can swap the launch. The default uses a detached
// process, which goes on running after this program ends, and reports whether it could be started.
ReinicioPrograma ReiniciarPrograma = [](const QString &Programa, const QStringList &Argumentos,
                                        const QString &Carpeta) {
    return QProcess::startDetached(Programa, Argumentos, Carpeta);
};

// Besides ending printed lines, this pair marks the breaks of the error list's HTML while it is
// put together; they become "<br>" in one replacement near the end.
const QString kSaltoLinea = QStringLiteral("\r\n");

// Normalises the line breaks, drops repeated lines, sorts the rest into errors and warnings by
// their prefix, and wraps both groups under one heading. Errors come before warnings whatever
// their order in the list, and lines within a group keep the order they have once the repeats are
// gone.
QString TextoDetalleListaErrores(const QString &ListaErrores, const QString &Titulo,
                                 const QString &Fuente)
{
    QString lista = ListaErrores;
    // CR LF goes first: replacing lone CRs before it would turn each pair into two breaks.
    // "a\r\nb\rc" becomes "a\nb\nc".
    lista.replace(kSaltoLinea, QStringLiteral("\n")).replace(u'\r', u'\n');
    lista = QuitarDuplicadosLista(lista, QStringLiteral("\n"));
    const QString sangria = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    QString errores;
    QString avisos;
    for (const QString &linea : lista.split(u'\n')) {
        // The prefix must open the line, in this exact case; a line with neither prefix is added
        // to no group and so disappears.
        if (linea.startsWith(QLatin1String("$Error$")))
            errores += sangria + TfGENEINIC::FmtTextoHTML(QStringLiteral("Color=Rojo"), linea) +
                       kSaltoLinea;
        else if (linea.startsWith(QLatin1String("$Warning$")))
            avisos += sangria + QStringLiteral("<font color=\"orange\">") + linea +
                      QStringLiteral("</font>") + kSaltoLinea;
    }
    QString cuerpo;
    if (!errores.isEmpty()) {
        cuerpo += kSaltoLinea +
                  QStringLiteral("Los siguientes errores deben subsanarse antes de continuar con "
                                 "el proceso:") +
                  kSaltoLinea + kSaltoLinea +
                  TfGENEINIC::FmtTextoHTML(QStringLiteral("Color=Rojo"), errores);
    }
    if (!avisos.isEmpty()) {
        cuerpo += kSaltoLinea +
                  QStringLiteral("Los siguientes avisos puede que deban tenerse en cuenta antes "
                                 "de continuar con el proceso:") +
                  kSaltoLinea + kSaltoLinea + avisos;
    }
    // Both headings are added only with their group, so an empty body means that there was nothing
    // to report, and no title is produced on its own.
    if (cuerpo.trimmed().isEmpty())
        return QString();
    const QString familia = Fuente.toHtmlEscaped();
    // The three values go in with a single arg call, which replaces all the places in one pass.
    // With chained calls, a "%1" or "%2" inside the title or a message could be taken for a place
    // to fill.
    QString texto = QStringLiteral("<div style=\"font-family:'%1'; font-size:140%\">"
                                   "<p align=\"center\"><b><font color=\"blue\">%2</font></b></p>"
                                   "<hr></div><div style=\"font-family:'%1'\">%3</div>")
                        .arg(familia, Titulo.toHtmlEscaped(), cuerpo);
    // The list was split at its own breaks, so the pairs found here are those added while building
    // the body. Line breaks mean nothing in HTML, hence the tags.
    texto.replace(kSaltoLinea, QStringLiteral("<br>"));
    // The markers have done their work of sorting the lines, and are removed together with the
    // blank that follows them.
    texto.remove(QStringLiteral("$Error$ "));
    texto.remove(QStringLiteral("$Warning$ "));
    return texto;
}

// Appends a node and then its descendants, depth first, to the text shared by the whole recursion,
// so a parent comes just before its first child.
void lineasNodo(const QTreeWidgetItem &Nodo, int Nivel, QString &Texto)
{
    if (Nivel == 0)
        Texto += kSaltoLinea;
    // Only the first column is printed. At level 2, "A|B" gives ten blanks and then " - A, B". The
    // replacement works on the copy that text() returns, so the tree keeps its "|".
    Texto += QString(5 * Nivel, u' ') + QStringLiteral(" - ") +
             Nodo.text(0).replace(u'|', QStringLiteral(", ")) + kSaltoLinea;
    for (int i = 0; i < Nodo.childCount(); ++i)
        lineasNodo(*Nodo.child(i), Nivel + 1, Texto);
}

// Follows the nodes and not the view, so collapsed branches are printed too; a tree without nodes
// gives an empty text.
QString TextoArbol(const QTreeWidget &Arbol)
{
    QString texto;
    for (int i = 0; i < Arbol.topLevelItemCount(); ++i)
        lineasNodo(*Arbol.topLevelItem(i), 0, texto);
    return texto;
}

// The visible area of the tree on one page, stretched from its client area to the page's.
void imprimirAreaVisible(QTreeWidget &Arbol)
{
    // The contents rectangle leaves out the widget's frame. The picture is taken before the
    // printer is opened.
    const QPixmap area = Arbol.grab(Arbol.contentsRect());
    // The same printer that ImprimirTreeView hands to the print dialog, so the user's choices
    // there apply here.
    QPrinter &impresora = ImpresoraModulo();
    QPainter pintor;
    if (!pintor.begin(&impresora)) {
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: la impresora no está "
                                    "disponible."));
        return;
    }
    // Drawing into the whole viewport scales width and height separately, so the picture does not
    // keep its proportions.
    pintor.drawPixmap(pintor.viewport(), area);
    // Ended explicitly because the painter's destructor would also finish the job but could not
    // report a failure.
    if (!pintor.end())
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: no se pudo terminar la "
                                    "impresión."));
}

// Null when there is no main form or it holds no MDI area at any depth; callers must check.
QMdiArea *areaPrincipal()
{
    QWidget *principal = FormularioPrincipal();
    return principal ? principal->findChild<QMdiArea *>() : nullptr;
}

// Prefers the caption of the form inside the MDI window. The menu's entries and the later search
// by caption both use this function, so they compare the same text.
QString tituloHija(const QMdiSubWindow &Hija)
{
    return Hija.widget() ? Hija.widget()->windowTitle() : Hija.windowTitle();
}

// The colour kept by a control: a published "Color" property (the name exact), else the
// palette's Base and Window roles.
bool tieneColorPublicado(const QWidget &Control)
{
    return Control.metaObject()->indexOfProperty("Color") >= 0;
}

QVariant colorControl(const QWidget &Control)
{
    if (tieneColorPublicado(Control))
        return Control.property("Color");
    // A control without a palette of its own gives the empty palette, which puts the inherited
    // one back.
    return QVariant::fromValue(Control.testAttribute(Qt::WA_SetPalette) ? Control.palette()
                                                                        : QPalette());
}

// Takes a value saved by colorControl from the same control: the property's own value or a
// palette. Without a published colour, anything that is not a palette changes nothing.
void fijarColorControl(QWidget &Control, const QVariant &Color)
{
    if (tieneColorPublicado(Control)) {
        Control.setProperty("Color", Color);
    } else if (Color.canConvert<QPalette>()) {
        Control.setPalette(qvariant_cast<QPalette>(Color));
    }
}

// The colour the control shows as its own: its published colour, else its palette's Base.
QColor colorPropio(const QWidget &Control)
{
    if (!tieneColorPublicado(Control))
        return Control.palette().color(QPalette::Base);
    const QVariant valor = Control.property("Color");
    // A number is converted with its lowest byte as red: 15461375 is 0xEBEBFF and gives #FFEBEB.
    return valor.metaType().id() == QMetaType::QColor ? valor.value<QColor>()
                                                      : AColorQt(valor.toInt());
}

void marcarColor(QWidget &Control)
{
    if (tieneColorPublicado(Control)) {
        const QMetaObject *clase = Control.metaObject();
        // The declared type of the property decides the form of the value written, a QColor or the
        // plain number, as colorPropio does when it reads it.
        const bool esQColor =
            clase->property(clase->indexOfProperty("Color")).metaType().id() == QMetaType::QColor;
        Control.setProperty("Color",
                            esQColor ? QVariant(AColorQt(kColorDictado)) : QVariant(kColorDictado));
        return;
    }
    // Starts from the current palette, so text and the other roles keep their colours.
    QPalette paleta = Control.palette();
    paleta.setColor(QPalette::Base, AColorQt(kColorDictado));
    paleta.setColor(QPalette::Window, AColorQt(kColorDictado));
    Control.setPalette(paleta);
}

} // namespace utilidades_vista

// Rebuilds the list of open windows on each call, keeping just the menu's first entry from before.
void TfGENEINIC::OnClickWindowMenu(QAction &Sender)
{
    using namespace utilidades_vista;
    QMenu *menu = Sender.menu();
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    // Runs backwards and stops at 1 to spare the first entry. With an empty menu the signed index
    // starts at -1 and the loop is skipped.
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        menu->removeAction(items[i]);
        // Actions created by the menu belong to it and would pile up if merely removed; one with
        // another parent is only taken out, since its owner still holds it.
        if (items[i]->parent() == menu)
            delete items[i];
    }
    QMdiArea *area = areaPrincipal();
    const QList<QMdiSubWindow *> hijas =
        area ? area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow *>();
    // Leaves before the separator is added, so none hangs below the first entry. Past this point
    // the area cannot be null.
    if (hijas.isEmpty())
        return;
    menu->addSeparator();
    AdaptacionFormularios::AsignarDrawItem(Sender);
    for (QMdiSubWindow *hija : hijas) {
        QAction *item = menu->addAction(tituloHija(*hija));
        item->setCheckable(true);
        item->setChecked(hija == area->currentSubWindow());
        // The item is both the sender and the captured pointer, so the connection goes when a
        // later rebuild deletes it.
        connect(item, &QAction::triggered, this,
                [this, item] { plat::guarded([&] { OnClickWindowMenuSubItem(*item); }, item); });
        AdaptacionFormularios::AsignarDrawItem(Sender);
    }
}

// Looks the window up again by caption instead of keeping a pointer, so an entry whose window has
// since closed does nothing. Among equal captions the first created wins.
void TfGENEINIC::OnClickWindowMenuSubItem(QAction &Item)
{
    using namespace utilidades_vista;
    QMdiArea *area = areaPrincipal();
    if (!area)
        return;
    // An "&" in a menu text marks the shortcut letter and is not part of the caption sought.
    const QString titulo = Item.text().remove(u'&');
    for (QMdiSubWindow *hija : area->subWindowList(QMdiArea::CreationOrder)) {
        if (tituloHija(*hija) == titulo) {
            // Shown first, so that a hidden window is visible when it becomes the active one.
            hija->show();
            area->setActiveSubWindow(hija);
            return;
        }
    }
}

void TfGENEINIC::VerDetalleListaErrores(const QString &ListaErrores, const QString &Titulo)
{
    VisualizarDetalle(
        utilidades_vista::TextoDetalleListaErrores(ListaErrores, Titulo, FuenteAplicacion.family()),
        Titulo, QStringLiteral("Interprete=HTML\r\nFormato=640,480"));
}

// Asks for the scope first and then for the printer; cancelling the dialog prints nothing. Any
// answer but "SI" prints the whole tree as text.
void TfGENEINIC::ImprimirTreeView(QTreeWidget &TreeView, const QString &Parametros)
{
    using namespace utilidades_vista;
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Desea imprimir solo el área visible?"), QStringLiteral("NO"),
                    respuesta);
    {
        // The inner block destroys the dialog before printing starts; its settings stay in the
        // shared printer.
        QPrintDialog dialogo(&ImpresoraModulo());
        if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
            return;
    }
    if (respuesta == QLatin1String("SI"))
        imprimirAreaVisible(TreeView);
    else
        DatosImpresionTextos::ImprimirTexto(TextoArbol(TreeView),
                                            GetValorOpcion(QStringLiteral("Titulo"), Parametros),
                                            QStringLiteral("Margen=5"));
}

// Locks are not counted: one unlock resumes painting however many times the control was locked.
void TfGENEINIC::LockControl(QWidget &C, bool Lock)
{
    if (Lock) {
        C.setUpdatesEnabled(false);
        return;
    }
    C.setUpdatesEnabled(true);
    // Requests a repaint of the control and of its descendants at every depth.
    C.update();
    for (QWidget *hijo : C.findChildren<QWidget *>())
        hijo->update();
}

void TfGENEINIC::MarcarControlDictado(QWidget *Control, const QString &Modo)
{
    using namespace utilidades_vista;
    if (Modo == QLatin1String("ON")) {
        // Cleared before the null check, so "ON" without a control leaves nothing for a later
        // unmark to restore.
        DictadoControlStyleElementsGuardado = false;
        DictadoControlColorGuardado = false;
        if (!Control)
            return;
        // The colour first: the style sheet then paints the colour just marked.
        DictadoControlColorOriginal = colorControl(*Control);
        DictadoControlColorGuardado = true;
        marcarColor(*Control);
        // Only the control's own sheet is saved, not what it receives from its parents or the
        // application.
        DictadoControlStyleElementsOriginal = Control->styleSheet();
        DictadoControlStyleElementsGuardado = true;
        // The control's own sheet paints its background in its own colour, over whatever the
        // application's style sheet says (a sheet does not read the palette set after it).
        Control->setStyleSheet(
            QStringLiteral("background-color: %1;").arg(colorPropio(*Control).name()));
        return;
    }
    // Restores the stored target and ignores Control, so the two must be the same widget when
    // marking. With no target, only the flags are cleared.
    if (QWidget *objetivo = DictadoControlObjetivo) {
        // The style sheet first: taking the marking sheet off gives the control back the palette
        // it had under that sheet (the marked one), so the colour is put back after it.
        if (DictadoControlStyleElementsGuardado)
            objetivo->setStyleSheet(DictadoControlStyleElementsOriginal);
        if (DictadoControlColorGuardado)
            fijarColorControl(*objetivo, DictadoControlColorOriginal);
    }
    DictadoControlStyleElementsGuardado = false;
    DictadoControlColorGuardado = false;
    DictadoControlObjetivo = nullptr;
}

// Declining closes the settings form; accepting starts a second copy and asks this one to end,
// without closing the form here.
void TfGENEINIC::ParametrosFormClose(QWidget &AForm)
{
    using namespace utilidades_vista;
    QString respuesta;
    MensajePregunta(QStringLiteral("Para hacer efectivos los cambios realizados puede ser "
                                   "necesario reiniciar la aplicación. ¿Desea hacerlo ahora?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI")) {
        AForm.close();
        return;
    }
    // The copy starts in the program's folder with the user, the configuration file and the
    // language, never the password: the user signs on again.
    const QString carpeta = Servicios().DirectorioPrograma.isEmpty()
                                ? QCoreApplication::applicationDirPath()
                                : Servicios().DirectorioPrograma;
    // Changes the folder of the whole process, so relative paths used from here on resolve against
    // it.
    QDir::setCurrent(carpeta);
    // Calling an empty std::function would throw; with none set, the program just ends.
    if (ReiniciarPrograma)
        ReiniciarPrograma(QCoreApplication::applicationFilePath(),
                          ServiciosEstandar::GetParametrosEntrada(), carpeta);
    SolicitarTerminacion();
}
