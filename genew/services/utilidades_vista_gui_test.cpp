// The services form's view utilities on the offscreen screen: the window menu over the MDI area,
// the error list, tree printing to PDF, locking a control, the dictation mark, the restart after
// a settings form, the company logo and the side menu's theme icons.

#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/informe_rapido.h"
#include "services/utilidades_vista.h"
#include "servicios_estandar.h"

#include "common/rutinas_sistema.h"
#include "datamodule/herramientas_documentos.h"

#include "base/scripted_presenter.h"
#include "forms/form.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace utilidades_vista_gui_test {

class UtilidadesVista : public ::testing::Test
{
protected:
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;

    static QString ejecutar(const QString &programa, const QStringList &argumentos)
    {
        QProcess proceso;
        proceso.start(programa, argumentos);
        EXPECT_TRUE(proceso.waitForFinished(30000)) << programa.toStdString();
        EXPECT_EQ(proceso.exitCode(), 0) << programa.toStdString();
        return QString::fromUtf8(proceso.readAllStandardOutput());
    }

    // The print dialog accepted with a PDF file as its printer.
    void imprimirEn(const QString &pdf)
    {
        presentador->answerModal([pdf](QDialog &dialogo) {
            auto *impresion = qobject_cast<QPrintDialog *>(&dialogo);
            EXPECT_NE(impresion, nullptr);
            if (!impresion)
                return int(QDialog::Rejected);
            impresion->printer()->setOutputFormat(QPrinter::PdfFormat);
            impresion->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
    }
};

// A sample of the colour at the centre of a widget as it is painted.
QColor colorCentro(QWidget &w)
{
    const QImage imagen = w.grab().toImage();
    return imagen.pixelColor(imagen.width() / 2, imagen.height() / 2);
}

// The window menu lists the MDI children in creation order after its first entry and a
// separator, checks the current one, and its entries activate their window; stale entries go,
// and with no children only the first entry stays.
TEST_F(UtilidadesVista, ElMenuVentanaListaLasVentanasAbiertas)
{
    QMainWindow principal;
    auto *area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    FijarFormularioPrincipal(&principal);
    QMenu *ventana = principal.menuBar()->addMenu(QStringLiteral("&Ventana"));
    ventana->addAction(QStringLiteral("Cascada"));
    ventana->addAction(QStringLiteral("Antigua"));
    QAction *itemVentana = ventana->menuAction();
    principal.show();

    servicios->OnClickWindowMenu(*itemVentana);
    ASSERT_EQ(ventana->actions().size(), 1);
    EXPECT_EQ(ventana->actions()[0]->text(), QStringLiteral("Cascada"));

    QList<QMdiSubWindow *> hijas;
    for (const char *titulo : {"Pedidos", "Albaranes", "Facturas"}) {
        auto *formulario = new QWidget;
        formulario->setWindowTitle(QString::fromUtf8(titulo));
        hijas.append(area->addSubWindow(formulario));
        hijas.back()->show();
    }
    area->setActiveSubWindow(hijas[1]);
    const auto textos = [&] {
        QStringList lista;
        for (QAction *a : ventana->actions())
            lista.append(a->isSeparator() ? QStringLiteral("-")
                         : a->isChecked() ? a->text() + QStringLiteral(" *")
                                          : a->text());
        return lista;
    };
    servicios->OnClickWindowMenu(*itemVentana);
    EXPECT_EQ(textos(), QStringList({"Cascada", "-", "Pedidos", "Albaranes *", "Facturas"}));

    ventana->actions()[4]->trigger();
    EXPECT_EQ(area->currentSubWindow(), hijas[2]);
    servicios->OnClickWindowMenu(*itemVentana);
    EXPECT_EQ(textos(), QStringList({"Cascada", "-", "Pedidos", "Albaranes", "Facturas *"}));

    // An entry finds its window by caption, "&" left out.
    QAction conAmpersand(QStringLiteral("&Pedidos"));
    servicios->OnClickWindowMenuSubItem(conAmpersand);
    EXPECT_EQ(area->currentSubWindow(), hijas[0]);
    FijarFormularioPrincipal(nullptr);
}

// A main form whose window menu the themed form configuration takes over: each time the menu
// opens it lists the open windows.
TEST_F(UtilidadesVista, LaConfiguracionDelFormularioEnlazaElMenuVentana)
{
    ValoresServicios &v = Servicios();
    v.ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    v.AnularModalidadCoat = QStringLiteral("NO");
    v.AspectoAplicacion = QStringLiteral("Varerozo");
    v.MagnificacionAplicacion = QStringLiteral("100% (96dpi)");
    v.ModalidadInterfazOperativa = QStringLiteral("Clasica");
    servicios->CargarAspectoAplicacion();
    ASSERT_TRUE(servicios->EstiloVisualActivo());

    plat::Form principal(&plat::Component::Application());
    principal.SetName(QStringLiteral("fMENUPRINCIPAL"));
    auto *menu = new QMenuBar(&principal);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *ventana = menu->addMenu(QStringLiteral("&Ventana"));
    ventana->addAction(QStringLiteral("Mosaico"));
    principal.SetWindowMenu(ventana->menuAction());
    auto *area = new QMdiArea(&principal);
    area->setGeometry(0, 24, 600, 400);
    FijarFormularioPrincipal(&principal);
    servicios->ConfigurarForm(principal);
    EXPECT_EQ(principal.WindowMenu(), nullptr);

    auto *pedidos = new QWidget;
    pedidos->setWindowTitle(QStringLiteral("Pedidos"));
    area->addSubWindow(pedidos)->show();
    emit ventana->aboutToShow();
    QStringList textos;
    for (QAction *a : ventana->actions())
        textos.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(textos, QStringList({"Mosaico", "-", "Pedidos"}));
    FijarFormularioPrincipal(nullptr);
}

// The text of the error list: errors in red under their heading, warnings in orange under
// theirs, repeated lines once, the markers gone, other lines dropped; nothing for a list without
// errors or warnings.
TEST_F(UtilidadesVista, ElTextoDeLaListaDeErrores)
{
    const QString titulo = QStringLiteral("Validación de la orden <5001>");
    const QString texto = utilidades_vista::TextoDetalleListaErrores(
        QStringLiteral("$Error$ Falta el almacén\r\nlínea suelta\r\n$Warning$ Sin lote\r\n"
                       "$Error$ Falta el almacén\r\n$Error$ Cantidad cero\n"),
        titulo, QStringLiteral("Segoe UI"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Validación de la orden &lt;5001&gt;")));
    EXPECT_TRUE(texto.contains(QStringLiteral("font-size:140%")));
    EXPECT_EQ(texto.count(QStringLiteral("Falta el almacén")), 1);
    EXPECT_FALSE(texto.contains(QStringLiteral("línea suelta")));
    EXPECT_FALSE(texto.contains(QStringLiteral("$Error$")));
    EXPECT_FALSE(texto.contains(QStringLiteral("$Warning$")));
    EXPECT_FALSE(texto.contains(u'\r'));
    EXPECT_FALSE(texto.contains(u'\n'));
    const qsizetype errores = texto.indexOf(QStringLiteral(
        "Los siguientes errores deben subsanarse antes de continuar con el proceso:<br><br>"));
    const qsizetype avisos = texto.indexOf(
        QStringLiteral("Los siguientes avisos puede que deban tenerse en cuenta antes de continuar "
                       "con el proceso:<br><br>"));
    ASSERT_GE(errores, 0);
    ASSERT_GT(avisos, errores);
    EXPECT_TRUE(texto.contains(
        QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"red\">Cantidad cero</font><br>")));
    EXPECT_TRUE(texto.contains(
        QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"orange\">Sin lote</font><br>")));
    EXPECT_LT(texto.indexOf(QStringLiteral("Cantidad cero")), avisos);
    EXPECT_GT(texto.indexOf(QStringLiteral("Sin lote")), avisos);

    for (const char *lista : {"", "línea suelta\r\notra", "Error sin marca"}) {
        EXPECT_TRUE(utilidades_vista::TextoDetalleListaErrores(QString::fromUtf8(lista), titulo,
                                                               QStringLiteral("Segoe UI"))
                        .isEmpty())
            << lista;
    }
}

// The list shows in the detail viewer with its title; a list with nothing to show opens no
// window.
TEST_F(UtilidadesVista, LaListaDeErroresSeMuestraEnElVisor)
{
    QStringList vistos;
    const auto leer = [&vistos](QDialog &dialogo) {
        QString contenido;
        if (auto *navegador = dialogo.findChild<QTextBrowser *>())
            contenido = navegador->toPlainText();
        else if (auto *memo = dialogo.findChild<QPlainTextEdit *>())
            contenido = memo->toPlainText();
        vistos.append(dialogo.windowTitle() + u'|' + contenido);
        return int(QDialog::Rejected);
    };
    // The viewer may run its window itself or through the presenter: both are answered.
    presentador->answerModal(leer);
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *dialogo = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            leer(*dialogo);
            dialogo->reject();
        }
    });
    vigia.start(20);
    servicios->VerDetalleListaErrores(QStringLiteral("$Error$ Falta el almacén"),
                                      QStringLiteral("Orden 5001"));
    servicios->VerDetalleListaErrores(QStringLiteral("nada que mostrar"),
                                      QStringLiteral("Orden 5002"));
    vigia.stop();
    ASSERT_EQ(vistos.size(), 1);
    EXPECT_TRUE(vistos[0].startsWith(QStringLiteral("Orden 5001|")));
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("Falta el almacén")));
}

// The whole tree prints as text after the question and the print dialog: the title, a blank
// line before each top-level node, five blanks a level, "|" as ", ". The visible area prints
// as one page holding a picture and no text. A cancelled dialog prints nothing.
TEST_F(UtilidadesVista, UnArbolSeImprimeEnteroOSoloSuAreaVisible)
{
    QTreeWidget arbol;
    auto *almacen = new QTreeWidgetItem(&arbol, {QStringLiteral("Almacén")});
    auto *zona = new QTreeWidgetItem(almacen, {QStringLiteral("Zona A|Pasillo 3")});
    new QTreeWidgetItem(zona, {QStringLiteral("Hueco 1")});
    new QTreeWidgetItem(&arbol, {QStringLiteral("Taller")});
    EXPECT_EQ(utilidades_vista::TextoArbol(arbol),
              QStringLiteral("\r\n - Almacén\r\n      - Zona A, Pasillo 3\r\n"
                             "           - Hueco 1\r\n\r\n - Taller\r\n"));

    const QString entero = carpeta.filePath(QStringLiteral("entero.pdf"));
    presentador->answerQuestion(false);
    imprimirEn(entero);
    servicios->ImprimirTreeView(arbol, QStringLiteral("Titulo=Ubicaciones\r\nOtra=1"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList{QStringLiteral("¿Desea imprimir solo el área visible?")});
    const QStringList lineas = ejecutar(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), entero, QStringLiteral("-")})
                                   .split(u'\n');
    const auto linea = [&](const QString &texto) {
        for (const QString &l : lineas) {
            if (l.contains(texto))
                return l;
        }
        return QString();
    };
    EXPECT_FALSE(linea(QStringLiteral("UBICACIONES")).isEmpty());
    const qsizetype nivel0 = linea(QStringLiteral("Almacén")).indexOf(QStringLiteral("- Almacén"));
    const qsizetype nivel1 = linea(QStringLiteral("Zona A")).indexOf(QStringLiteral("- Zona A"));
    const qsizetype nivel2 = linea(QStringLiteral("Hueco")).indexOf(QStringLiteral("- Hueco"));
    ASSERT_GE(nivel0, 0);
    EXPECT_EQ(nivel1 - nivel0, 5);
    EXPECT_EQ(nivel2 - nivel0, 10);
    EXPECT_EQ(linea(QStringLiteral("Taller")).indexOf(QStringLiteral("- Taller")), nivel0);
    EXPECT_TRUE(linea(QStringLiteral("Zona A")).contains(QStringLiteral("Zona A, Pasillo 3")));

    arbol.resize(300, 200);
    arbol.show();
    const QString visible = carpeta.filePath(QStringLiteral("visible.pdf"));
    presentador->answerQuestion(true);
    imprimirEn(visible);
    servicios->ImprimirTreeView(arbol, QStringLiteral("Titulo=Ubicaciones"));
    EXPECT_TRUE(ejecutar(QStringLiteral("pdfinfo"), {visible})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    int imagenes = 0;
    for (const QString &l :
         ejecutar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), visible}).split(u'\n')) {
        if (l.simplified().section(u' ', 2, 2) == QLatin1String("image"))
            ++imagenes;
    }
    EXPECT_EQ(imagenes, 1) << "the visible area is printed as one picture";
    EXPECT_TRUE(
        ejecutar(QStringLiteral("pdftotext"), {visible, QStringLiteral("-")}).trimmed().isEmpty());
    ejecutar(QStringLiteral("qpdf"), {QStringLiteral("--check"), visible});

    const QString cancelado = carpeta.filePath(QStringLiteral("cancelado.pdf"));
    ImpresoraModulo().setOutputFileName(cancelado);
    presentador->answerQuestion(false);
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    servicios->ImprimirTreeView(arbol, QStringLiteral("Titulo=Ubicaciones"));
    EXPECT_FALSE(QFile::exists(cancelado));
    EXPECT_EQ(presentador->unanswered(), 0);
}

// Locking suspends the painting of the control and its children; unlocking resumes it.
TEST_F(UtilidadesVista, BloquearUnControlSuspendeSuPintado)
{
    QWidget panel;
    auto *hijo = new QLineEdit(&panel);
    TfGENEINIC::LockControl(panel, true);
    EXPECT_FALSE(panel.updatesEnabled());
    EXPECT_FALSE(hijo->updatesEnabled());
    TfGENEINIC::LockControl(panel, false);
    EXPECT_TRUE(panel.updatesEnabled());
    EXPECT_TRUE(hijo->updatesEnabled());
}

// A control that publishes its colour as a number.
class PanelColor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Color MEMBER m_color)

public:
    int m_color = 0x00FF00;
};

// The dictation target shows pale pink while marked, and its own look comes back: an edit
// through its palette and style sheet, a control with a published colour through that colour.
// "ON" without a control only clears the flags; the unmarking acts on the stored target.
TEST_F(UtilidadesVista, ElControlDeDictadoSeMarcaYSeDesmarca)
{
    QWidget ventana;
    auto *edicion = new QLineEdit(&ventana);
    edicion->setStyleSheet(QStringLiteral("color: blue;"));
    edicion->resize(120, 24);
    auto *panel = new PanelColor;
    panel->setParent(&ventana);
    ventana.show();
    const QColor antes = colorCentro(*edicion);
    const QColor rosa(0xFF, 0xEB, 0xEB);
    ASSERT_NE(antes, rosa);

    servicios->DictadoControlObjetivo = edicion;
    servicios->MarcarControlDictado(edicion, QStringLiteral("ON"));
    EXPECT_TRUE(servicios->DictadoControlStyleElementsGuardado);
    EXPECT_TRUE(servicios->DictadoControlColorGuardado);
    EXPECT_EQ(colorCentro(*edicion), rosa);
    servicios->MarcarControlDictado(nullptr, QStringLiteral("OFF"));
    EXPECT_EQ(colorCentro(*edicion), antes);
    EXPECT_EQ(edicion->styleSheet(), QStringLiteral("color: blue;"));
    EXPECT_NE(edicion->palette().color(QPalette::Base), rosa);
    EXPECT_EQ(servicios->DictadoControlObjetivo, nullptr);
    EXPECT_FALSE(servicios->DictadoControlColorGuardado);

    servicios->DictadoControlObjetivo = panel;
    servicios->MarcarControlDictado(panel, QStringLiteral("ON"));
    EXPECT_EQ(panel->m_color, utilidades_vista::kColorDictado);
    servicios->MarcarControlDictado(nullptr, QStringLiteral("OFF"));
    EXPECT_EQ(panel->m_color, 0x00FF00);

    servicios->DictadoControlStyleElementsGuardado = true;
    servicios->DictadoControlColorGuardado = true;
    servicios->MarcarControlDictado(nullptr, QStringLiteral("ON"));
    EXPECT_FALSE(servicios->DictadoControlStyleElementsGuardado);
    EXPECT_FALSE(servicios->DictadoControlColorGuardado);
}

// After a settings form: "SI" starts the program again in its folder with the start-up
// arguments (no password) and asks this one to end, leaving the form; any other answer closes
// the form and starts nothing.
TEST_F(UtilidadesVista, TrasLosParametrosSeOfreceReiniciar)
{
    struct Arranque
    {
        QString programa;
        QStringList argumentos;
        QString carpeta;
    };
    std::vector<Arranque> arranques;
    const auto previo = utilidades_vista::ReiniciarPrograma;
    utilidades_vista::ReiniciarPrograma = [&](const QString &p, const QStringList &a,
                                              const QString &c) {
        arranques.push_back({p, a, c});
        return true;
    };
    Servicios().DirectorioPrograma = carpeta.path();
    Servicios().UsuarioActual = QStringLiteral("ANA");
    Servicios().ClaveUsuarioActual = QStringLiteral("secreta");
    const QString actual = QDir::currentPath();

    QWidget parametros;
    parametros.show();
    presentador->answerQuestion(false);
    servicios->ParametrosFormClose(parametros);
    EXPECT_FALSE(parametros.isVisible());
    EXPECT_TRUE(arranques.empty());
    EXPECT_FALSE(servicios->TerminacionSolicitada());

    parametros.show();
    presentador->answerQuestion(true);
    servicios->ParametrosFormClose(parametros);
    const QString carpetaActual = QDir::currentPath();
    QDir::setCurrent(actual);
    utilidades_vista::ReiniciarPrograma = previo;
    ASSERT_EQ(arranques.size(), 1u);
    EXPECT_EQ(arranques[0].programa, QCoreApplication::applicationFilePath());
    EXPECT_EQ(arranques[0].argumentos, ServiciosEstandar::GetParametrosEntrada());
    EXPECT_FALSE(arranques[0].argumentos.join(u' ').contains(QStringLiteral("secreta")));
    EXPECT_EQ(arranques[0].carpeta, carpeta.path());
    EXPECT_EQ(QDir(carpetaActual).canonicalPath(), QDir(carpeta.path()).canonicalPath());
    EXPECT_TRUE(servicios->TerminacionSolicitada());
    // The queued end finds no event loop running here, and does nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(parametros.isVisible());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList(2, QStringLiteral("Para hacer efectivos los cambios realizados puede ser "
                                            "necesario reiniciar la aplicación. ¿Desea hacerlo "
                                            "ahora?")));
}

// A 20 x 10 picture, red on its left half and see-through (PNG) or blue on its right half.
QImage logoDePrueba()
{
    QImage imagen(20, 10, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.fillRect(0, 0, 10, 10, Qt::red);
    pintor.fillRect(15, 0, 5, 10, Qt::blue);
    return imagen;
}

// The logo in the main window: a missing file or the setting off hides it; a PNG shows on white
// with red see-through; a BMP as it is; another picture framed in the style's text colour.
TEST_F(UtilidadesVista, ElLogotipoDeLaEmpresaEnLaVentana)
{
    const QString png = carpeta.filePath(QStringLiteral("logo.png"));
    const QString bmp = carpeta.filePath(QStringLiteral("LOGO.BMP"));
    const QString ppm = carpeta.filePath(QStringLiteral("logo.ppm"));
    ASSERT_TRUE(logoDePrueba().save(png));
    ASSERT_TRUE(logoDePrueba().save(bmp));
    ASSERT_TRUE(logoDePrueba().save(ppm));
    QLabel imagen;
    imagen.show();

    Servicios().VisualizarLogoEmpresaEnMenu = true;
    for (const QString &falta : {QString(), carpeta.filePath(QStringLiteral("no.png"))}) {
        imagen.show();
        servicios->AsignarLogoEmpresa(imagen, falta);
        EXPECT_TRUE(imagen.isHidden()) << falta.toStdString();
    }

    servicios->AsignarLogoEmpresa(imagen, png);
    EXPECT_FALSE(imagen.isHidden());
    QImage vista = imagen.pixmap().toImage();
    EXPECT_EQ(qAlpha(vista.pixel(2, 2)), 0) << "red is the transparent colour";
    EXPECT_EQ(vista.pixelColor(12, 5), QColor(Qt::white)) << "a see-through PNG shows on white";
    EXPECT_EQ(vista.pixelColor(17, 5), QColor(Qt::blue));

    servicios->AsignarLogoEmpresa(imagen, bmp);
    vista = imagen.pixmap().toImage();
    EXPECT_EQ(vista.pixelColor(2, 2), QColor(Qt::red));

    servicios->AsignarLogoEmpresa(imagen, ppm);
    vista = imagen.pixmap().toImage();
    const QColor marco = AColorQt(servicios->GetStyleSystemColor(clWindowText));
    EXPECT_EQ(vista.pixelColor(0, 5), marco);
    EXPECT_EQ(vista.pixelColor(19, 5), marco);
    EXPECT_EQ(vista.pixelColor(5, 5), QColor(Qt::red));

    Servicios().VisualizarLogoEmpresaEnMenu = false;
    imagen.show();
    servicios->AsignarLogoEmpresa(imagen, png);
    EXPECT_TRUE(imagen.isHidden());
}

// The logo in a report image grows with white to the image's proportions, centred along the
// grown side, and is stretched; a missing file leaves the image alone.
TEST_F(UtilidadesVista, ElLogotipoDeLaEmpresaEnUnInforme)
{
    const QString png = carpeta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logoDePrueba().save(png));
    const QString alto = carpeta.filePath(QStringLiteral("alto.jpg"));
    QImage vertical(10, 40, QImage::Format_RGB32);
    vertical.fill(Qt::black);
    ASSERT_TRUE(vertical.save(alto, "JPG", 100));

    ElementoInforme elemento;
    elemento.Clase = ClaseElementoInforme::Imagen;
    elemento.Ancho = 100;
    elemento.Alto = 50;
    elemento.Estirar = false;
    servicios->AsignarLogoEmpresa(elemento, carpeta.filePath(QStringLiteral("no.png")));
    EXPECT_TRUE(elemento.Imagen.isNull());
    EXPECT_FALSE(elemento.Estirar);

    // Wider than high: 20 x 10 grows to 20 x 10 (the proportions already match) ...
    servicios->AsignarLogoEmpresa(elemento, png);
    EXPECT_EQ(elemento.Imagen.size(), QSize(20, 10));
    EXPECT_TRUE(elemento.Estirar);
    // ... and in a square image to 20 x 20, the logo 5 pixels down.
    elemento.Alto = 100;
    servicios->AsignarLogoEmpresa(elemento, png);
    ASSERT_EQ(elemento.Imagen.size(), QSize(20, 20));
    EXPECT_EQ(elemento.Imagen.pixelColor(17, 4), QColor(Qt::white));
    EXPECT_EQ(elemento.Imagen.pixelColor(17, 5), QColor(Qt::blue));
    EXPECT_EQ(elemento.Imagen.pixelColor(17, 14), QColor(Qt::blue));
    EXPECT_EQ(elemento.Imagen.pixelColor(17, 15), QColor(Qt::white));
    // Narrower than high: 10 x 40 in a 100 x 50 image becomes 80 x 40, the logo 35 pixels in.
    elemento.Alto = 50;
    servicios->AsignarLogoEmpresa(elemento, alto);
    ASSERT_EQ(elemento.Imagen.size(), QSize(80, 40));
    EXPECT_EQ(elemento.Imagen.pixelColor(34, 20), QColor(Qt::white));
    EXPECT_LT(elemento.Imagen.pixelColor(36, 20).lightness(), 20);
    EXPECT_EQ(elemento.Imagen.pixelColor(45, 20), QColor(Qt::white));
}

// The side menu's first four buttons are square and flat, with the theme's icon alone when it
// has one and their short caption otherwise; the switch is three times as wide as high.
TEST_F(UtilidadesVista, LosBotonesDelMenuLateralTomanLosIconosDelTema)
{
    Servicios().ModalidadInterfazOperativa = QStringLiteral("Tabulada"); // no groups to fill
    QImage hoja(64, 16, QImage::Format_RGB32);
    hoja.fill(Qt::green);
    servicios->ThemeIcons = hoja;
    servicios->ThemeIconsList = {QStringLiteral("pbConfigurar=0,0"),
                                 QStringLiteral("pbBuscar=48,0")};
    QMainWindow principal;
    auto *menu = new QMenuBar(&principal);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    principal.setMenuBar(menu);
    servicios->CreacionMenuLateral(principal);

    const auto boton = [&](const char *nombre) {
        return principal.findChild<QToolButton *>(QString::fromLatin1(nombre));
    };
    const struct
    {
        const char *nombre;
        bool icono;
        const char *texto;
    } casos[] = {{"pbConfigurar", true, "CF"},
                 {"pbExpandir", false, "EX"},
                 {"pbCompactar", false, "CO"},
                 {"pbBuscar", true, "BU"}};
    for (const auto &caso : casos) {
        QToolButton *b = boton(caso.nombre);
        ASSERT_NE(b, nullptr) << caso.nombre;
        EXPECT_EQ(!b->icon().isNull(), caso.icono) << caso.nombre;
        EXPECT_EQ(b->toolButtonStyle(),
                  caso.icono ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly)
            << caso.nombre;
        EXPECT_EQ(b->text(), QString::fromLatin1(caso.texto)) << caso.nombre;
        EXPECT_EQ(b->width(), b->height()) << caso.nombre;
        EXPECT_TRUE(b->autoRaise()) << caso.nombre;
    }
    QToolButton *conmutar = boton("pbConmutarMenu");
    ASSERT_NE(conmutar, nullptr);
    EXPECT_EQ(conmutar->width(), 3 * conmutar->height());
    EXPECT_FALSE(conmutar->autoRaise());
    EXPECT_TRUE(conmutar->icon().isNull());
}

} // namespace utilidades_vista_gui_test

#include "utilidades_vista_gui_test.moc"
