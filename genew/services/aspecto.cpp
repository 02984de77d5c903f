// The visual aspect of forms: the whole-form scaling to the screen scale and the aspect pass
// that a form's configuration runs last. Both work on Qt widgets: those the form owns as
// components and the named widgets drawn on it (Qt's own inner widgets, named "qt_...", belong
// to their control and are left to it).
#include "geneinic.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"

#include "common/metodos_publicados.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace aspecto {

QWidget *widgetDe(plat::Component &componente)
{
    return qobject_cast<QWidget *>(componente.AsQObject());
}

// The controls of a form: the widgets it owns as components, in component order, then the
// named widgets drawn on it that belong to no other window.
QList<QWidget *> controles(plat::Component &formulario)
{
    QList<QWidget *> lista;
    for (int i = 0; i < formulario.ComponentCount(); ++i) {
        if (QWidget *w = widgetDe(*formulario.Components(i)))
            lista.append(w);
    }
    QWidget *ventana = widgetDe(formulario);
    if (!ventana)
        return lista;
    for (QWidget *w : ventana->findChildren<QWidget *>()) {
        const QString nombre = w->objectName();
        if (nombre.isEmpty() || nombre.startsWith(QLatin1String("qt_")) || w->isWindow() ||
            w->window() != ventana->window() || lista.contains(w)) {
            continue;
        }
        lista.append(w);
    }
    return lista;
}

QWidget *controlDeNombre(const QList<QWidget *> &lista, const QString &nombre)
{
    for (QWidget *w : lista) {
        if (w->objectName().compare(nombre, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

// The font scaled by Numerador / Denominador, in the unit it is given in.
QFont fuenteEscalada(QFont fuente, int numerador, int denominador)
{
    if (fuente.pointSize() > 0)
        fuente.setPointSize(MulDiv(fuente.pointSize(), numerador, denominador));
    else if (fuente.pixelSize() > 0)
        fuente.setPixelSize(MulDiv(fuente.pixelSize(), numerador, denominador));
    return fuente;
}

QSize tamanoEscalado(const QSize &tamano, int numerador, int denominador)
{
    const auto escala = [&](int v) {
        return v >= QWIDGETSIZE_MAX ? v : MulDiv(v, numerador, denominador);
    };
    return QSize(escala(tamano.width()), escala(tamano.height()));
}

// A classic font takes the application font: its name and scaled size for "MS Sans Serif", its
// name only for "MS Reference Sans Serif". False for any other font.
bool fuenteClasica(QFont &fuente, const QFont &aplicacion, int tamano)
{
    if (fuente.family() == QLatin1String("MS Sans Serif")) {
        fuente.setFamily(aplicacion.family());
        fuente.setPointSize(tamano);
        return true;
    }
    if (fuente.family() == QLatin1String("MS Reference Sans Serif")) {
        fuente.setFamily(aplicacion.family());
        return true;
    }
    return false;
}

void colorDeFondo(QWidget &control, const QColor &color)
{
    QPalette paleta = control.palette();
    paleta.setColor(QPalette::Base, color);
    control.setPalette(paleta);
}

bool soloLectura(QWidget &control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(&control))
        return edit->isReadOnly();
    if (auto *memo = qobject_cast<QTextEdit *>(&control))
        return memo->isReadOnly();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(&control))
        return memo->isReadOnly();
    return false;
}

// Push and tool buttons: the buttons that carry glyphs.
bool botonConImagen(QWidget &control)
{
    return qobject_cast<QAbstractButton *>(&control) && !qobject_cast<QCheckBox *>(&control) &&
           !qobject_cast<QRadioButton *>(&control);
}

} // namespace aspecto

void TfGENEINIC::EscalaFormulario(plat::Component &AForm, int DPI, bool UseFontScale)
{
    Q_UNUSED(DPI)
    Q_UNUSED(UseFontScale)
    if (!ModoTematicoActivo() || AForm.FindComponent(QStringLiteral("QuickReport")))
        return;
    const QList<QWidget *> lista = aspecto::controles(AForm);
    // Grids' classic fonts first, the titles' (the headers') and then the cells'.
    for (QWidget *control : lista) {
        auto *rejilla = qobject_cast<QTableView *>(control);
        if (!rejilla)
            continue;
        for (QWidget *parte : {static_cast<QWidget *>(rejilla->horizontalHeader()),
                               static_cast<QWidget *>(rejilla)}) {
            QFont fuente = parte->font();
            if (aspecto::fuenteClasica(fuente, FuenteAplicacion, FuenteAplicacion.pointSize()))
                parte->setFont(fuente);
        }
    }

    const ValoresServicios &v = Servicios();
    QWidget *formulario = EsFormulario(&AForm) ? aspecto::widgetDe(AForm) : nullptr;
    if (formulario && v.DPIEscala != v.DPIBaseEscala) {
        const int num = v.DPIEscala;
        const int den = v.DPIBaseEscala;
        // A form of fixed size keeps it fixed at the new scale: its constraints scale first.
        const QSize minimo = aspecto::tamanoEscalado(formulario->minimumSize(), num, den);
        const QSize maximo = aspecto::tamanoEscalado(formulario->maximumSize(), num, den);
        formulario->setMinimumSize(0, 0);
        formulario->setMaximumSize(maximo);
        formulario->setMinimumSize(minimo);
        formulario->resize(aspecto::tamanoEscalado(formulario->size(), num, den));
        formulario->setFont(aspecto::fuenteEscalada(formulario->font(), num, den));
        for (QWidget *control : lista) {
            // A layout places its widgets from their size hints, which follow the fonts.
            const QWidget *padre = control->parentWidget();
            if (!padre || !padre->layout()) {
                const QRect r = control->geometry();
                control->setMinimumSize(aspecto::tamanoEscalado(control->minimumSize(), num, den));
                control->setMaximumSize(aspecto::tamanoEscalado(control->maximumSize(), num, den));
                control->setGeometry(MulDiv(r.x(), num, den), MulDiv(r.y(), num, den),
                                     MulDiv(r.width(), num, den), MulDiv(r.height(), num, den));
            }
            // Only a size the control sets itself; an inherited one follows the form's.
            if (control->testAttribute(Qt::WA_SetFont) &&
                (control->font().resolveMask() & QFont::SizeResolved)) {
                control->setFont(aspecto::fuenteEscalada(control->font(), num, den));
            }
        }
    }
    // A grid's titles in its cells' size. The item height of lists and combo boxes follows
    // their fonts in Qt: there is none to set.
    for (QWidget *control : lista) {
        if (auto *rejilla = qobject_cast<QTableView *>(control)) {
            QFont titulo = rejilla->horizontalHeader()->font();
            titulo.setPointSize(rejilla->font().pointSize());
            rejilla->horizontalHeader()->setFont(titulo);
        }
    }
}

void TfGENEINIC::ConfigurarAspecto(plat::Component &Sender)
{
    const ValoresServicios &v = Servicios();
    const bool tematico = ModoTematicoActivo();
    const QList<QWidget *> lista = aspecto::controles(Sender);
    QWidget *formulario = EsFormulario(&Sender) ? aspecto::widgetDe(Sender) : nullptr;
    auto *principal = qobject_cast<QMainWindow *>(formulario);
    const bool marcoMDI = principal && qobject_cast<QMdiArea *>(principal->centralWidget());
    const bool hijoMDI = formulario && qobject_cast<QMdiSubWindow *>(formulario->parentWidget());

    if (marcoMDI) {
        if (v.AspectoAplicacion == QLatin1String("Basic")) {
            if (QWidget *imagen = aspecto::controlDeNombre(lista, QStringLiteral("Image1")))
                imagen->hide();
        }
        if (QWidget *web = aspecto::controlDeNombre(lista, QStringLiteral("IrAPaginaWeb"))) {
            web->hide();
            SetValorPropiedad(web, QStringLiteral("text"), v.URLAccesoMenuWebDistribuidor);
            web->setEnabled(!v.URLAccesoMenuWebDistribuidor.isEmpty());
        }
    }

    // Grids draw in Qt's one way (there is no classic drawing style to choose); "PrettyGrid"
    // takes their lines away.
    if (ThemeFeatures.contains(QLatin1String("PrettyGrid"))) {
        for (QWidget *control : lista) {
            if (auto *rejilla = qobject_cast<QTableView *>(control))
                rejilla->setShowGrid(false);
        }
    }

    // Classic fonts, the grids' titles included.
    const int tamano = ScaleValue(FuenteAplicacion.pointSize());
    for (QWidget *control : lista) {
        QList<QWidget *> partes = {control};
        if (auto *rejilla = qobject_cast<QTableView *>(control))
            partes.append(rejilla->horizontalHeader());
        for (QWidget *parte : partes) {
            QFont fuente = parte->font();
            if (aspecto::fuenteClasica(fuente, FuenteAplicacion, tamano))
                parte->setFont(fuente);
        }
    }

    // Text colours a control sets itself follow the theme; the others come from the style's
    // palette already.
    if (tematico) {
        for (QWidget *control : lista) {
            if (!control->testAttribute(Qt::WA_SetPalette))
                continue;
            QPalette paleta = control->palette();
            for (QPalette::ColorRole rol : {QPalette::WindowText, QPalette::Text})
                paleta.setColor(rol, GetBetterColor(paleta.color(rol)));
            control->setPalette(paleta);
        }
    }

    // The panel colour: the form takes it, and its panels with it (Qt's children inherit the
    // form's palette, which stands for the button-face panels taking it one by one).
    const ValorColor panel = marcoMDI                 ? ColorFondoEstilo
                             : hijoMDI || !formulario ? ColorPanelInicio
                                                      : ColorPanelFin;
    if (formulario) {
        QPalette paleta = formulario->palette();
        paleta.setColor(QPalette::Window, AColorQt(panel));
        formulario->setPalette(paleta);
        formulario->setAutoFillBackground(true);
    }
    // Status bars: in the themed mode the style paints their panels; otherwise the panels (the
    // bar and its labels) are filled with the form's panel colour.
    if (!tematico) {
        const QColor fondo = AColorQt(hijoMDI ? ColorPanelInicio : ColorPanelFin);
        for (QWidget *control : lista) {
            if (auto *barra = qobject_cast<QStatusBar *>(control)) {
                QPalette paleta = barra->palette();
                paleta.setColor(QPalette::Window, fondo);
                barra->setPalette(paleta);
                barra->setAutoFillBackground(true);
            }
        }
    }

    if (!tematico)
        return;
    // Read-only controls in the read-only colour; lists and trees, which the user does not
    // type into, too. The style sheet's read-only rule is read again for each.
    const QColor lectura = AColorQt(ColorSoloLectura);
    for (QWidget *control : lista) {
        if (aspecto::soloLectura(*control)) {
            aspecto::colorDeFondo(*control, lectura);
            control->style()->unpolish(control);
            control->style()->polish(control);
        } else if (auto *rejilla = qobject_cast<QTableView *>(control)) {
            if (rejilla->editTriggers() == QAbstractItemView::NoEditTriggers)
                SetDBGridStyleColor(*rejilla, QStringLiteral("ReadOnly"));
        } else if (qobject_cast<QTreeView *>(control)) {
            aspecto::colorDeFondo(*control, lectura);
        } else if (qobject_cast<QListView *>(control)) {
            aspecto::colorDeFondo(*control, lectura);
            QPalette paleta = control->palette();
            paleta.setColor(QPalette::Text, AColorQt(GetStyleSystemColor(clWindowText)));
            control->setPalette(paleta);
        }
    }
    AsignarImagenesBotones(Sender);
    if (QWidget *formato = aspecto::controlDeNombre(lista, QStringLiteral("EditFormatoImpreso")))
        formato->resize(formato->width() - ScaleValue(4), formato->height());
}

void TfGENEINIC::AsignarImagenesBotones(plat::Component &Sender)
{
    const QList<QWidget *> lista = aspecto::controles(Sender);
    for (QWidget *control : lista) {
        if (!aspecto::botonConImagen(*control))
            continue;
        auto *boton = static_cast<QAbstractButton *>(control);
        const QString nombre = boton->objectName();
        if (nombre.startsWith(QLatin1String("pbx_")))
            continue;
        if (nombre.startsWith(QLatin1String("pb_"))) {
            boton->setIcon(QIcon());
            continue;
        }
        if (ThemeIcons.isNull())
            continue;
        const auto enLista = [&](const QString &n) {
            for (const QString &linea : std::as_const(ThemeIconsList)) {
                if (linea.section(u'=', 0, 0).compare(n, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        };
        QString icono;
        if (enLista(nombre))
            icono = nombre;
        else if (enLista(nombre.section(u'_', 0, 0)))
            icono = nombre.section(u'_', 0, 0);
        else if (enLista(QStringLiteral("pbSinImagen")))
            icono = QStringLiteral("pbSinImagen");
        else
            continue;
        QImage normal;
        AsignarIcono(icono, normal);
        QString gris = icono;
        gris.remove(QRegularExpression(QStringLiteral("[2-6]")));
        QImage apagado;
        AsignarIcono(gris + u'G', apagado);
        QIcon icon(QPixmap::fromImage(normal));
        if (!apagado.isNull())
            icon.addPixmap(QPixmap::fromImage(apagado), QIcon::Disabled);
        boton->setIcon(icon);
    }

    QWidget *formulario = EsFormulario(&Sender) ? aspecto::widgetDe(Sender) : nullptr;
    if (!formulario)
        return;
    QMenuBar *menu = nullptr;
    if (auto *principal = qobject_cast<QMainWindow *>(formulario))
        menu = principal->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!menu)
        menu =
            qobject_cast<QMenuBar *>(aspecto::controlDeNombre(lista, QStringLiteral("MainMenu1")));
    if (!menu)
        return;
    for (QAction *elemento : menu->actions()) {
        if (elemento->objectName() != QLatin1String("Aplicaciones1"))
            AsignarIconosMenu(*elemento);
    }
}

void TfGENEINIC::AsignarIconosMenu(QAction &Item)
{
    QMenu *submenu = Item.menu();
    if (!submenu)
        return;
    for (QAction *elemento : submenu->actions()) {
        if (elemento->isSeparator())
            continue;
        QString texto = elemento->text().remove(u'&');
        if (const qsizetype flecha = texto.indexOf(QLatin1String(" > ")); flecha >= 0)
            texto = texto.mid(flecha + 3);
        if (texto.startsWith(u'-'))
            continue;
        QString boton = QStringLiteral("mbDefault");
        for (const QString &linea : std::as_const(ThemeMenuIconsList)) {
            const QString nombre = linea.section(u'=', 0, 0);
            if (!nombre.isEmpty() && texto.startsWith(nombre)) {
                boton = linea.section(u'=', 1);
                break;
            }
        }
        if (elemento->menu())
            boton += u'3';
        QImage imagen;
        AsignarIcono(boton, imagen);
        if (!imagen.isNull())
            elemento->setIcon(QIcon(QPixmap::fromImage(imagen)));
        AsignarIconosMenu(*elemento);
    }
}
