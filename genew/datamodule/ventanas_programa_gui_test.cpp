// Program windows in the main form's MDI area, text printing to PDF, the addresses that may be
// opened and the outline services, on the offscreen screen.

#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "impresion_textos.h"
#include "services/geneinic.h"
#include "servicios_formularios.h"
#include "ventanas_programa.h"

#include "common/rutinas_sistema.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace ventanas_programa_gui_test {

// The main form with its MDI area, installed for the test; the address opener records what it is
// asked to open.
class VentanasPrograma : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area = new QMdiArea(&principal);
        principal.resize(800, 600);
        area->resize(800, 600);
        FijarFormularioPrincipal(&principal);
        anterior = HerramientasDocumentos();
        HerramientasDocumentos().AbrirDireccion = [this](const QUrl &url) {
            abiertas.append(url.toString());
            return true;
        };
    }
    void TearDown() override
    {
        FijarFormularioPrincipal(nullptr);
        HerramientasDocumentos() = anterior;
        ImpresoraModulo().setOutputFileName(QString());
    }

    // A factory of windows of a program, counting what it makes.
    std::function<QWidget *()> fabrica(const QString &nombre)
    {
        return [this, nombre] {
            ++creadas;
            auto *ventana = new QWidget;
            ventana->setObjectName(nombre);
            return ventana;
        };
    }

    QList<QWidget *> ventanas() const
    {
        QList<QWidget *> lista;
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
            lista.append(sub->widget());
        return lista;
    }

    static QString textoPDF(const QString &pdf)
    {
        QProcess proceso;
        proceso.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(proceso.waitForFinished(30000));
        EXPECT_EQ(proceso.exitCode(), 0);
        return QString::fromUtf8(proceso.readAllStandardOutput());
    }

    // The box of the first occurrence of a word in the PDF, in points from the page's top left.
    static QRectF cajaPalabra(const QString &pdf, const QString &palabra)
    {
        QProcess proceso;
        proceso.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(proceso.waitForFinished(30000));
        const QString html = QString::fromUtf8(proceso.readAllStandardOutput());
        static const QRegularExpression palabraHtml(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (auto it = palabraHtml.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(5) == palabra) {
                return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            }
        }
        ADD_FAILURE() << "no " << palabra.toStdString() << " in " << pdf.toStdString();
        return QRectF();
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QWidget principal;
    QMdiArea *area = nullptr;
    HerramientasDocumentosModulo anterior;
    QStringList abiertas;
    int creadas = 0;
};

// A program open already is brought back, even minimized, instead of a second window; "Create"
// makes a new one and closes the old one.
TEST_F(VentanasPrograma, UnProgramaSeAbreUnaVezYSeRecupera)
{
    QWidget *form = nullptr;
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fGENEUSER")), form,
                                          QStringLiteral("fGENEUSER"), QString());
    ASSERT_NE(form, nullptr);
    QWidget *primera = form;
    EXPECT_EQ(creadas, 1);
    EXPECT_EQ(ventanas(), QList<QWidget *>{primera});

    area->subWindowList().constFirst()->showMinimized();
    QWidget *otra = nullptr;
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fGENEUSER")), otra,
                                          QStringLiteral("fGENEUSER"), QString());
    EXPECT_EQ(otra, primera);
    EXPECT_EQ(creadas, 1);
    EXPECT_FALSE(area->subWindowList().constFirst()->isMinimized());
    EXPECT_EQ(area->activeSubWindow()->widget(), primera);

    // A window named with a suffix belongs to its program.
    primera->setObjectName(QStringLiteral("fGENEUSER_2"));
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fGENEUSER")), otra,
                                          QStringLiteral("fGENEUSER"), QString());
    EXPECT_EQ(otra, primera);

    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fGENEUSER")), otra,
                                          QStringLiteral("fGENEUSER"), QStringLiteral("Create"));
    EXPECT_EQ(creadas, 2);
    EXPECT_NE(otra, primera);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ventanas(), QList<QWidget *>{otra});
}

// Two windows of one program are told apart by their tags.
TEST_F(VentanasPrograma, LasEtiquetasDistinguenDosVentanas)
{
    QWidget *uno = nullptr;
    QWidget *dos = nullptr;
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fPLAN")), uno,
                                          QStringLiteral("fPLAN"), QStringLiteral("Tag1"));
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fPLAN")), dos,
                                          QStringLiteral("fPLAN"), QStringLiteral("Tag2"));
    ASSERT_NE(uno, nullptr);
    ASSERT_NE(dos, nullptr);
    EXPECT_NE(uno, dos);
    EXPECT_EQ(creadas, 2);
    QWidget *otra = nullptr;
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fPLAN")), otra,
                                          QStringLiteral("fPLAN"), QStringLiteral("Tag1"));
    EXPECT_EQ(otra, uno);
    DatosVentanasPrograma::LlamarPrograma(fabrica(QStringLiteral("fPLAN")), otra,
                                          QStringLiteral("fPLAN"), QStringLiteral("Tag2"));
    EXPECT_EQ(otra, dos);
    EXPECT_EQ(creadas, 2);

    // CerrarForm closes only a window of the area; any other widget is left at once.
    QWidget suelto;
    EXPECT_EQ(DatosVentanasPrograma::CerrarForm(&suelto, QStringLiteral("Delay=0")), QString());
    EXPECT_EQ(DatosVentanasPrograma::CerrarForm(nullptr, QString()), QString());
    DatosVentanasPrograma::CerrarForm(uno, QStringLiteral("Delay=0"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ventanas(), QList<QWidget *>{dos});
    EXPECT_TRUE(DatosServiciosFormularios::FormActivado(QStringLiteral("fPLAN")));
}

// Only web and mail addresses are opened: a record's value must never run a program or open a
// local file.
TEST_F(VentanasPrograma, SoloSeAbrenDireccionesWebYDeCorreo)
{
    const struct
    {
        const char *direccion;
        const char *abierta; // nullptr: refused
    } casos[] = {
        {"https://www.example.com/pedidos?id=7", "https://www.example.com/pedidos?id=7"},
        {"http://intranet/ayuda", "http://intranet/ayuda"},
        {"  HTTPS://example.com  ", "https://example.com"},
        {"www.example.com", "http://www.example.com"},
        {"mailto:compras@example.com", "mailto:compras@example.com"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"xterm", nullptr},
        {"C:\\Windows\\system32\\calc.exe", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/archivo", nullptr},
        {"smb://servidor/recurso", nullptr},
        {"https://", nullptr},
        {"mailto:", nullptr},
        {"", nullptr},
        {"http://exa mple.com", nullptr},
    };
    for (const auto &caso : casos) {
        abiertas.clear();
        const bool abierta =
            DatosVentanasPrograma::AbrirPaginaWeb(QString::fromUtf8(caso.direccion));
        EXPECT_EQ(abierta, caso.abierta != nullptr) << caso.direccion;
        EXPECT_EQ(abiertas,
                  caso.abierta ? QStringList{QString::fromUtf8(caso.abierta)} : QStringList())
            << caso.direccion;
    }
    abiertas.clear();
    DatosVentanasPrograma::AbrirCorreoElectronico(QStringLiteral("ventas@example.com"));
    EXPECT_EQ(abiertas, QStringList{QStringLiteral("mailto:ventas@example.com")});
}

// A text printed to a PDF file: the margin's empty lines and blanks, the title in capitals, every
// line, over as many pages as it takes.
TEST_F(VentanasPrograma, UnTextoSeImprimeEnPDF)
{
    QTemporaryDir carpeta;
    QStringList lineas;
    for (int i = 1; i <= 120; ++i)
        lineas.append(QStringLiteral("Línea %1 de la orden").arg(i));
    auto imprimir = [&](const QString &nombre, const QString &opciones) {
        const QString pdf = carpeta.filePath(nombre);
        ImpresoraModulo().setOutputFormat(QPrinter::PdfFormat);
        ImpresoraModulo().setOutputFileName(pdf);
        DatosImpresionTextos::ImprimirTexto(lineas.join(QStringLiteral("\r\n")),
                                            QStringLiteral("Parte de trabajo"), opciones);
        return pdf;
    };
    const QString sinMargen = imprimir(QStringLiteral("sin.pdf"), QString());
    const QString conMargen = imprimir(QStringLiteral("con.pdf"), QStringLiteral("Margen=5,X=1"));
    EXPECT_TRUE(presentador->shown().empty());

    const QString texto = textoPDF(conMargen);
    const QStringList impresas = texto.split(u'\n');
    EXPECT_EQ(impresas.value(0).trimmed(), QStringLiteral("PARTE DE TRABAJO"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Línea 1 de la orden")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Línea 120 de la orden")));
    EXPECT_TRUE(texto.contains(u'\f')) << "120 lines need more than one page";

    // The margin: the title five lines lower and five characters to the right.
    const QRectF titulo0 = cajaPalabra(sinMargen, QStringLiteral("PARTE"));
    const QRectF titulo5 = cajaPalabra(conMargen, QStringLiteral("PARTE"));
    const QRectF linea = cajaPalabra(sinMargen, QStringLiteral("Línea"));
    const QRectF uno = cajaPalabra(sinMargen, QStringLiteral("1"));
    const double alto = linea.top() - titulo0.top();      // the title and an empty line: 2 lines
    const double ancho = (uno.left() - linea.left()) / 6; // "Línea " is six characters
    ASSERT_GT(alto, 0);
    ASSERT_GT(ancho, 0);
    EXPECT_NEAR(titulo5.top() - titulo0.top(), 5 * alto / 2, 0.5);
    EXPECT_NEAR(titulo5.left() - titulo0.left(), 5 * ancho, 0.5);

    // A printer that cannot be written on is told, and nothing else happens.
    ImpresoraModulo().setOutputFileName(carpeta.filePath(QStringLiteral("no/existe/x.pdf")));
    DatosImpresionTextos::ImprimirTexto(QStringLiteral("x"), QStringLiteral("t"), QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡Error Imprimiendo el texto!")});
}

// A tree printed after the print dialog, indented by level; its depth and its leaves.
TEST_F(VentanasPrograma, UnArbolSeListaYSePoda)
{
    QTreeWidget arbol;
    auto *almacen = new QTreeWidgetItem(&arbol, {QStringLiteral("Almacén")});
    auto *zona = new QTreeWidgetItem(almacen, {QStringLiteral("Zona A")});
    new QTreeWidgetItem(zona, {QStringLiteral("Hueco 1")});
    new QTreeWidgetItem(almacen, {QStringLiteral("Zona B")});
    new QTreeWidgetItem(&arbol, {QStringLiteral("Taller")});
    EXPECT_EQ(DatosImpresionTextos::MaxNivelOutline(arbol), 3);

    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("arbol.pdf"));
    presentador->answerModal([&](QDialog &dialogo) {
        auto *impresion = qobject_cast<QPrintDialog *>(&dialogo);
        EXPECT_NE(impresion, nullptr);
        if (!impresion)
            return int(QDialog::Rejected);
        impresion->printer()->setOutputFormat(QPrinter::PdfFormat);
        impresion->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    DatosImpresionTextos::ListarOutline(arbol, QStringLiteral("ubicaciones"));
    const QStringList impresas = textoPDF(pdf).split(u'\n');
    ASSERT_GE(impresas.size(), 7);
    EXPECT_EQ(impresas[0].trimmed(), QStringLiteral("LISTADO DE UBICACIONES"));
    // Ten blanks a level: the title and the top level at 10, the second level at 20, the third
    // at 30.
    const double x1 = cajaPalabra(pdf, QStringLiteral("Almacén")).left();
    const double ancho = (cajaPalabra(pdf, QStringLiteral("Zona")).left() - x1) / 10;
    ASSERT_GT(ancho, 0);
    EXPECT_NEAR(cajaPalabra(pdf, QStringLiteral("LISTADO")).left(), x1, 0.5);
    EXPECT_NEAR(cajaPalabra(pdf, QStringLiteral("Hueco")).left() - x1, 20 * ancho, 0.5);
    EXPECT_NEAR(cajaPalabra(pdf, QStringLiteral("Taller")).left(), x1, 0.5);

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    DatosImpresionTextos::ListarOutline(arbol, QStringLiteral("ubicaciones"));
    EXPECT_FALSE(QFile::exists(pdf));

    DatosImpresionTextos::EliminaHojasOutline(arbol);
    EXPECT_EQ(DatosImpresionTextos::MaxNivelOutline(arbol), 2);
    EXPECT_EQ(arbol.topLevelItemCount(), 1);
    EXPECT_EQ(almacen->childCount(), 1);
    DatosImpresionTextos::EliminaHojasOutline(arbol);
    DatosImpresionTextos::EliminaHojasOutline(arbol);
    EXPECT_EQ(DatosImpresionTextos::MaxNivelOutline(arbol), 0);
}

// An edit switched off is read-only and out of the tab order; back on, editable again.
TEST_F(VentanasPrograma, ElEstadoDeUnaEdicion)
{
    QLineEdit edicion;
    DatosVentanasPrograma::CambiarEstadoDBEdit(&edicion, QStringLiteral("Desactivado"));
    EXPECT_TRUE(edicion.isReadOnly());
    EXPECT_EQ(edicion.focusPolicy(), Qt::NoFocus);
    DatosVentanasPrograma::CambiarEstadoDBEdit(&edicion, QStringLiteral("Activado"));
    EXPECT_FALSE(edicion.isReadOnly());
    EXPECT_EQ(edicion.focusPolicy(), Qt::StrongFocus);
    QWidget otro;
    DatosVentanasPrograma::CambiarEstadoDBEdit(&otro, QStringLiteral("Desactivado"));
    EXPECT_TRUE(otro.isEnabled());
}

} // namespace ventanas_programa_gui_test

namespace ventanas_programa_gui_test {

// The time scale: a day is the rectangle's width over the horizon's days; week lines fall on
// Mondays, month lines on the first of each month, today's line where the clock says.
TEST(EscalaTiempo, LineasDeSemanasMesesYHoy)
{
    // Wednesday 25 February to Tuesday 10 March 2026: 14 days of 10 pixels.
    const double inicio = plat::DateTime::fromDate(QDate(2026, 2, 25)).value();
    const double fin = plat::DateTime::fromDate(QDate(2026, 3, 10)).value();
    plat::ScopedClock reloj{
        plat::DateTime::fromDateTime(QDate(2026, 3, 6), QTime(12, 0))}; // day 9.5
    auto dibujar = [&](const QString &opciones) {
        QImage imagen(140, 40, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        DatosVentanasPrograma::DibujaDatosDiasCanvas(pintor, QRect(0, 0, 140, 40), inicio, fin,
                                                     opciones);
        return imagen;
    };
    const QColor blanco(Qt::white);
    const QColor plata(0xC0, 0xC0, 0xC0);

    // Mondays 2 and 9 March are days 5 and 12.
    const QImage semanas = dibujar(QStringLiteral("Semanas Linea Semanas"));
    for (int x = 0; x < 140; ++x)
        EXPECT_EQ(semanas.pixelColor(x, 30), (x == 50 || x == 120) ? plata : blanco) << x;

    // The first of March is day 4; the lines only, no labels.
    const QImage meses = dibujar(QStringLiteral("Meses Linea Meses"));
    for (int x = 0; x < 140; ++x) {
        EXPECT_EQ(meses.pixelColor(x, 30), x == 40 ? QColor(0x80, 0x80, 0x80) : blanco) << x;
    }

    const QImage hoy = dibujar(QStringLiteral("Hoy"));
    for (int x = 0; x < 140; ++x)
        EXPECT_EQ(hoy.pixelColor(x, 30), x == 95 ? QColor(Qt::magenta) : blanco) << x;

    // Day marks at mid height, one a day, and labels only above them without "Linea Dias".
    const QImage dias = dibujar(QStringLiteral("Dias Linea Dias"));
    for (int x = 0; x < 140; ++x)
        EXPECT_EQ(dias.pixelColor(x, 20), x % 10 == 0 ? plata : blanco) << x;
    EXPECT_EQ(dias.pixelColor(5, 8), blanco);
}

} // namespace ventanas_programa_gui_test
