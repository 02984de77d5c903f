// The print preview on each engine: a preview run of the engine opens the window over its page
// store (offscreen, driven from the scripted presenter), and the window's page and zoom boxes,
// its wheel, its prints to a printer writing a PDF file and its PDF export. Without an
// engine: the page store's limit and the window's ruler and zoom rules.
#include "printing/motor_impresion_db_test_support.h"

#include "printing/almacen_paginas.h"
#include "printing/vista_previa_impreso.h"

#include "common/valores_servicios.h"
#include "data/table.h"
#include "data/xlsx_test_reader.h"
#include "datamodule/modulo_datos.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

using plat::Presenter;

namespace {

// The window the scripted presenter is handed.
TfVistaPreviaImpreso &ventanaDe(QDialog &Dialogo)
{
    auto *ventana = qobject_cast<TfVistaPreviaImpreso *>(&Dialogo);
    if (!ventana)
        throw plat::Error(QStringLiteral("no es la vista previa"));
    return *ventana;
}

void rueda(TfVistaPreviaImpreso &Ventana, int Delta, Qt::KeyboardModifiers Mods)
{
    QWidget *area = Ventana.ScrollBox1->viewport();
    const QPointF centro(area->width() / 2.0, area->height() / 2.0);
    QWheelEvent evento(centro, area->mapToGlobal(centro), QPoint(), QPoint(0, Delta), Qt::NoButton,
                       Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &evento);
}

} // namespace

class VistaPreviaDb : public MotorImpresionDb
{
protected:
    void SetUp() override
    {
        MotorImpresionDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAGENE"),
                                              QStringLiteral("Database"), QString()));
        empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"));
        modulo->ParamGenerales->SetDatabaseName(QStringLiteral("Database"));
        modulo->ParamGenerales->SetTableName(QStringLiteral("PARAGENE"));
        ProtocoloImpreso().VisualizacionPreviaImpreso = true;
        presentador->clear();
    }

    void TearDown() override
    {
        modulo.reset();
        MotorImpresionDb::TearDown();
    }

    void parametros(const QString &Fmt, const QString &SinRegla)
    {
        empresaActual().execute(QStringLiteral("UPDATE PARAGENE SET FmtVisualizacionPrevia = ?, "
                                               "PrevisualizacionSinRegla = ?"),
                                {Fmt, SinRegla});
        if (modulo->ParamGenerales->Active())
            modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    int modales()
    {
        int n = 0;
        for (const auto &s : presentador->shown())
            n += s.kind == Presenter::Kind::Modal;
        return n;
    }

    std::unique_ptr<TModuloDatos> modulo;
};

INSTANTIATE_FOR_ENGINES(VistaPreviaDb);

// A run that draws no page opens no window: no header rows, and a format with nothing to draw.
TEST_P(VistaPreviaDb, SinPaginasNoAbreLaVentana)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nMargenes=10;10\n"));
    {
        TfGENELIMP motor;
        llenar(motor, {}, 0);
        motor.ImprimirDocumento();
        EXPECT_EQ(presentador->texts(Presenter::Kind::Information),
                  QStringList{QStringLiteral("¡No hay datos para procesar!")});
    }
    {
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-1")}, 3);
        motor.ImprimirDocumento();
        EXPECT_EQ(motor.ContadorPaginas(), 0);
    }
    EXPECT_EQ(modales(), 0);
    EXPECT_EQ(presentador->unanswered(), 0);
}

namespace {

// Calls AlMostrar with the preview window each time one is shown while it lives.
class AlMostrarVistaPrevia : public QObject
{
public:
    explicit AlMostrarVistaPrevia(std::function<void(TfVistaPreviaImpreso &)> AlMostrar)
        : m_alMostrar(std::move(AlMostrar))
    {
        qApp->installEventFilter(this);
    }
    ~AlMostrarVistaPrevia() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override
    {
        if (Evento->type() == QEvent::Show)
            if (auto *ventana = qobject_cast<TfVistaPreviaImpreso *>(Objeto))
                m_alMostrar(*ventana);
        return false;
    }

private:
    std::function<void(TfVistaPreviaImpreso &)> m_alMostrar;
};

} // namespace

// Three orders of two pages: the window opens over the first page as soon as it is drawn and
// shows it while the run draws the rest; its action buttons wait for the end of the run, when
// the same window becomes modal over all six pages. Closing it while the run draws only cancels
// the run: the window then shows the pages drawn so far.
TEST_P(VistaPreviaDb, LaPrimeraPaginaSeVeMientrasSeDibujanLasDemas)
{
    formatoOrden(250);
    const QStringList ordenes{QStringLiteral("OF-A"), QStringLiteral("OF-B"),
                              QStringLiteral("OF-C")};
    for (const bool cerrar : {false, true}) {
        SCOPED_TRACE(cerrar ? "cerrada mientras se dibuja" : "hasta el final");
        Servicios().ListadoCancelado = false;
        TfGENELIMP motor;
        llenar(motor, ordenes, 40);
        TfVistaPreviaImpreso *temprana = nullptr;
        int paginasAlMostrar = 0;
        QImage primera;
        AlMostrarVistaPrevia espia([&](TfVistaPreviaImpreso &v) {
            if (temprana)
                return;
            temprana = &v;
            paginasAlMostrar = motor.Paginas().Cantidad();
            EXPECT_EQ(v.PaginaActual(), 1);
            EXPECT_FALSE(v.pbImprimir->isEnabled());
            EXPECT_FALSE(v.pbPDF_Exportar->isEnabled());
            primera = v.grab().toImage();
            if (cerrar) {
                v.pbSalir->click();
                EXPECT_TRUE(Servicios().ListadoCancelado);
            }
        });
        bool visto = false;
        presentador->answerModal([&](QDialog &d) {
            TfVistaPreviaImpreso &v = ventanaDe(d);
            visto = true;
            EXPECT_EQ(&v, temprana);
            EXPECT_TRUE(v.isVisible());
            EXPECT_TRUE(v.pbImprimir->isEnabled());
            EXPECT_TRUE(v.pbPDF_Exportar->isEnabled());
            // The first order's two pages were drawn when the cancel was seen.
            EXPECT_EQ(motor.Paginas().Cantidad(), cerrar ? 2 : 6);
            v.pbSalir->click();
            EXPECT_FALSE(v.isVisible());
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
        EXPECT_TRUE(visto);
        EXPECT_EQ(paginasAlMostrar, 1);
        // The page was on the window: something dark on the sheet besides the grey around it.
        ASSERT_FALSE(primera.isNull());
        int oscuros = 0;
        for (int y = 0; y < primera.height(); y += 2)
            for (int x = 0; x < primera.width(); x += 2)
                oscuros += qGray(primera.pixel(x, y)) < 64 ? 1 : 0;
        EXPECT_GT(oscuros, 0);
        EXPECT_TRUE(presentador->allAnswersUsed());
        EXPECT_EQ(motor.Paginas().Cantidad(), 0);
    }
    Servicios().ListadoCancelado = false;
}

// Three orders of two pages: the page box, its limits and buttons, each page's document key,
// the zoom box and its buttons, the wheel with and without Ctrl, and Esc.
TEST_P(VistaPreviaDb, PaginasZoomYRueda)
{
    formatoOrden(250);
    parametros(QStringLiteral("150"), QStringLiteral("NO"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-A"), QStringLiteral("OF-B"), QStringLiteral("OF-C")}, 40);
    bool visto = false;
    presentador->answerModal([&](QDialog &d) {
        TfVistaPreviaImpreso &v = ventanaDe(d);
        visto = true;
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Previsualización de Orden de fabricación"));
        EXPECT_EQ(motor.Paginas().Cantidad(), 6);
        const QStringList claves = motor.ListaClavesTemporal();
        EXPECT_EQ(claves.size(), 6);
        EXPECT_EQ(claves.at(0), claves.at(1));
        EXPECT_EQ(claves.at(2), claves.at(3));
        EXPECT_NE(claves.at(1), claves.at(2));
        EXPECT_NE(claves.at(3), claves.at(4));
        EXPECT_TRUE(claves.at(2).contains(QStringLiteral("OF-B"))) << claves.at(2).toStdString();

        // The first zoom from FmtVisualizacionPrevia; the sheet is the page at that zoom.
        EXPECT_EQ(v.PaginaActual(), 1);
        EXPECT_EQ(v.Zoom(), 150);
        EXPECT_EQ(v.TamanoImagen(), QSize(1191, 1684)); // 794 x 1123 at 150 %, halves to even

        // The page box stays on the pages.
        for (const auto &[escrito, pagina] :
             std::vector<std::pair<int, int>>{{0, 1}, {-4, 1}, {4, 4}, {99, 6}, {3, 3}}) {
            v.SpinEditPagina->setValue(escrito);
            EXPECT_EQ(v.PaginaActual(), pagina) << escrito;
            EXPECT_EQ(v.SpinEditPagina->value(), pagina) << escrito;
        }
        v.pbUltimo_Pagina->click();
        EXPECT_EQ(v.PaginaActual(), 6);
        v.pbPrimero_Pagina->click();
        EXPECT_EQ(v.PaginaActual(), 1);

        // The zoom box stays within 10 and 300; the buttons.
        v.SpinEditZoom->setValue(5);
        EXPECT_EQ(v.Zoom(), 10);
        v.SpinEditZoom->setValue(400);
        EXPECT_EQ(v.Zoom(), 300);
        v.pb_ZoomTo100->click();
        EXPECT_EQ(v.Zoom(), 100);
        EXPECT_EQ(v.TamanoImagen(), QSize(794, 1123));
        v.resize(1000, 700);
        v.layout()->activate();
        const QSize cliente = v.ScrollBox1->contentsRect().size();
        v.pbAjustar_ZoomToFit->click();
        EXPECT_EQ(v.Zoom(), std::min(cliente.width() * 100 / 794, cliente.height() * 100 / 1123));
        EXPECT_LE(v.TamanoImagen().height(), cliente.height());
        v.pbAjustar2_ZoomToWidth->click();
        EXPECT_GT(v.Zoom(), 100);
        EXPECT_LT(v.TamanoImagen().width(), cliente.width());
        // A scroll area narrower than a tenth of the page.
        v.ScrollBox1->setFixedWidth(60);
        v.layout()->activate();
        v.pbAjustar2_ZoomToWidth->click();
        EXPECT_EQ(v.Zoom(), 10);
        v.ScrollBox1->setMinimumWidth(0);
        v.ScrollBox1->setMaximumWidth(QWIDGETSIZE_MAX);

        // The wheel: up is the next page, down the previous, never past either end; with Ctrl
        // it zooms by 10 within the limits.
        v.SpinEditPagina->setValue(1);
        rueda(v, -120, Qt::NoModifier);
        EXPECT_EQ(v.PaginaActual(), 1);
        rueda(v, 120, Qt::NoModifier);
        EXPECT_EQ(v.PaginaActual(), 2);
        v.SpinEditPagina->setValue(6);
        rueda(v, 120, Qt::NoModifier);
        EXPECT_EQ(v.PaginaActual(), 6);
        rueda(v, -120, Qt::NoModifier);
        EXPECT_EQ(v.PaginaActual(), 5);
        v.SpinEditZoom->setValue(290);
        rueda(v, 120, Qt::ControlModifier);
        EXPECT_EQ(v.Zoom(), 300);
        rueda(v, 120, Qt::ControlModifier);
        EXPECT_EQ(v.Zoom(), 300);
        EXPECT_EQ(v.PaginaActual(), 5);
        v.SpinEditZoom->setValue(20);
        rueda(v, -120, Qt::ControlModifier);
        rueda(v, -120, Qt::ControlModifier);
        EXPECT_EQ(v.Zoom(), 10);
        rueda(v, 120, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(v.Zoom(), 10);
        EXPECT_EQ(v.PaginaActual(), 5);

        // Esc cancels as every form's Esc does, and leaves the window open.
        v.show();
        QTest::keyClick(v.SpinEditPagina, Qt::Key_Escape);
        EXPECT_TRUE(Servicios().ListadoCancelado);
        EXPECT_TRUE(v.isVisible());
        v.pbSalir->click();
        EXPECT_FALSE(v.isVisible());
        return int(QDialog::Accepted);
    });
    motor.ImprimirDocumento();
    EXPECT_TRUE(visto);
    EXPECT_TRUE(presentador->allAnswersUsed());
    // The pages go with the window.
    EXPECT_EQ(motor.Paginas().Cantidad(), 0);
    EXPECT_TRUE(motor.ListaClavesTemporal().isEmpty());
}

// The first zoom for each FmtVisualizacionPrevia, and the ruler that PrevisualizacionSinRegla
// takes away.
TEST_P(VistaPreviaDb, ZoomInicialYRegla)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\nCamp=5;5;0;NumeroOrden;I\n"));
    struct Caso
    {
        const char *fmt;
        const char *sinRegla;
        std::function<int(TfVistaPreviaImpreso &)> zoom;
        bool regla;
    };
    const std::vector<Caso> casos = {
        {"Normal", "NO", [](TfVistaPreviaImpreso &) { return 100; }, true},
        {"150", "", [](TfVistaPreviaImpreso &) { return 150; }, true},
        {"grande", "SI", [](TfVistaPreviaImpreso &) { return 100; }, false},
        {"Pagina Completa", "SI", [](TfVistaPreviaImpreso &v) { return v.ZoomPaginaCompleta(); },
         false},
        {"Ancho Ajustado", "NO", [](TfVistaPreviaImpreso &v) { return v.ZoomAnchoPagina(); }, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.fmt);
        parametros(QString::fromUtf8(caso.fmt), QString::fromUtf8(caso.sinRegla));
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-1")}, 0);
        presentador->answerModal([&](QDialog &d) {
            TfVistaPreviaImpreso &v = ventanaDe(d);
            EXPECT_EQ(v.Zoom(), caso.zoom(v));
            EXPECT_NE(v.Zoom(), 0);
            EXPECT_EQ(motor.Paginas().TieneFondo(), caso.regla);
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
        EXPECT_TRUE(presentador->allAnswersUsed());
    }
}

// Printing from the preview to a printer writing a PDF file: "Imprimir todo" after Esc prints
// every document with its copies, the page's button only the document of the page shown, and
// the preview keeps its pages and page count.
TEST_P(VistaPreviaDb, ImprimirTodoYSoloElDocumentoDeLaPagina)
{
    formatoOrden(250);
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-A"), QStringLiteral("OF-B"), QStringLiteral("OF-C")}, 40);
    motor.Temporal->Connection()->execute(QStringLiteral("UPDATE ") + motor.Temporal->TableName() +
                                          QStringLiteral(" SET NumeroCopias = 2 WHERE "
                                                         "NumeroOrden = 'OF-B'"));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    motor.UsarImpresora(&impresora);
    const QString todo = pdf(QStringLiteral("todo.pdf"));
    const QString documento = pdf(QStringLiteral("documento.pdf"));
    presentador->answerModal([&](QDialog &d) {
        TfVistaPreviaImpreso &v = ventanaDe(d);
        EXPECT_EQ(motor.ContadorPaginas(), 6);
        Servicios().ListadoCancelado = true; // Esc pressed in the preview
        v.SpinEditPagina->setValue(6);
        impresora.setOutputFileName(todo);
        v.pbImprimir->click();
        EXPECT_EQ(motor.ContadorPaginas(), 6);
        EXPECT_EQ(motor.Paginas().Cantidad(), 6);
        EXPECT_EQ(v.PaginaActual(), 6);
        EXPECT_FALSE(motor.ImprimirDocumentoDePaginaActual());

        v.SpinEditPagina->setValue(3);
        impresora.setOutputFileName(documento);
        v.pbImprimir2_Pagina->click();
        EXPECT_EQ(motor.ContadorPaginas(), 6);
        EXPECT_EQ(v.PaginaActual(), 3);
        EXPECT_FALSE(motor.ImprimirDocumentoDePaginaActual());
        return int(QDialog::Accepted);
    });
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning), QStringList());
    EXPECT_EQ(presentador->texts(Presenter::Kind::Information), QStringList());

    ASSERT_TRUE(PdfValido(todo));
    const QStringList paginas = PaginasPDF(todo);
    ASSERT_EQ(paginas.size(), 8);
    const QStringList esperadas = {QStringLiteral("OF-A"), QStringLiteral("OF-A"),
                                   QStringLiteral("OF-B"), QStringLiteral("OF-B"),
                                   QStringLiteral("OF-B"), QStringLiteral("OF-B"),
                                   QStringLiteral("OF-C"), QStringLiteral("OF-C")};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(paginas.at(i).contains(esperadas.at(i))) << i;

    ASSERT_TRUE(PdfValido(documento));
    const QStringList solo = PaginasPDF(documento);
    ASSERT_EQ(solo.size(), 4); // two copies of two pages, and no blank sheet after them
    for (const QString &p : solo) {
        EXPECT_TRUE(p.contains(QStringLiteral("OF-B")));
        EXPECT_FALSE(p.contains(QStringLiteral("OF-A")) || p.contains(QStringLiteral("OF-C")));
    }
}

// The PDF export proposes the format's description, adds ".pdf" only to a name that lacks it,
// writes the whole document and keeps the preview's pages; a file that cannot be written is
// told with its reason, and the pages stay.
TEST_P(VistaPreviaDb, ExportarAPDF)
{
    formatoOrden(250);
    struct Caso
    {
        QString elegido;
        QString escrito;
        bool falla;
    };
    const std::vector<Caso> casos = {
        {pdf(QStringLiteral("informe")), pdf(QStringLiteral("informe.pdf")), false},
        {pdf(QStringLiteral("Informe.PDF")), pdf(QStringLiteral("Informe.PDF")), false},
        {pdf(QStringLiteral("no/existe/informe")), QString(), true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.elegido.toStdString());
        presentador->clear();
        TfGENELIMP motor;
        llenar(motor, {QStringLiteral("OF-A"), QStringLiteral("OF-B")}, 40);
        QString titulo, propuesto;
        presentador->answerModal([&](QDialog &d) {
            TfVistaPreviaImpreso &v = ventanaDe(d);
            v.SpinEditPagina->setValue(2);
            presentador->answerModal([&](QDialog &dialogo) {
                auto &archivo = static_cast<QFileDialog &>(dialogo);
                titulo = archivo.windowTitle();
                propuesto = QFileInfo(archivo.selectedFiles().value(0)).fileName();
                archivo.selectFile(caso.elegido);
                return int(QDialog::Accepted);
            });
            v.pbPDF_Exportar->click();
            EXPECT_EQ(motor.Paginas().Cantidad(), 4);
            EXPECT_EQ(motor.ContadorPaginas(), 4);
            EXPECT_EQ(v.PaginaActual(), 2);
            EXPECT_EQ(motor.TamanoPaginaVisual(), QSize(794, 1123));
            EXPECT_TRUE(motor.ImpresoraIncondicional.isEmpty());
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
        EXPECT_TRUE(presentador->allAnswersUsed());
        EXPECT_EQ(titulo, QStringLiteral("Introducir el Nombre del Fichero PDF"));
        EXPECT_EQ(propuesto, QStringLiteral("Orden de fabricación"));
        const QStringList avisos = presentador->texts(Presenter::Kind::Warning);
        if (caso.falla) {
            ASSERT_EQ(avisos.size(), 1);
            EXPECT_TRUE(avisos.at(0).startsWith(
                QStringLiteral("¡No ha sido posible grabar el informe! Motivo: ")))
                << avisos.at(0).toStdString();
            EXPECT_GT(avisos.at(0).size(), 50);
        } else {
            EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
            ASSERT_TRUE(PdfValido(caso.escrito));
            const QStringList paginas = PaginasPDF(caso.escrito);
            ASSERT_EQ(paginas.size(), 4);
            EXPECT_TRUE(paginas.at(3).contains(QStringLiteral("OF-B")));
        }
    }
    // The file name proposed for a description holding a slash, a colon and a full stop.
    EXPECT_EQ(TfVistaPreviaImpreso::NombrePDFPropuesto(QStringLiteral("Albarán 1/2: v.3")),
              QStringLiteral("Albarán 1-2  v 3"));
    EXPECT_EQ(TfVistaPreviaImpreso::NombrePDFPropuesto(QString()), QStringLiteral("Impreso"));
}

// The spreadsheet export writes the header rows and their lines through the data module.
TEST_P(VistaPreviaDb, ExportarAExcel)
{
    formatoOrden(250);
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-A"), QStringLiteral("OF-B")}, 3);
    presentador->answerModal([&](QDialog &d) {
        TfVistaPreviaImpreso &v = ventanaDe(d);
        presentador->answerModal([&](QDialog &dialogo) {
            static_cast<QFileDialog &>(dialogo).selectFile(pdf(QStringLiteral("registros")));
            return int(QDialog::Accepted);
        });
        presentador->answerQuestion(false); // no field formats
        presentador->answerQuestion(false); // do not open it
        v.pbExcel_Exportar->click();
        EXPECT_EQ(motor.Paginas().Cantidad(), 2);
        return int(QDialog::Accepted);
    });
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning), QStringList());
    xlsxtest::Hoja hoja;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(pdf(QStringLiteral("registros.xlsx")), hoja, error))
        << error.toStdString();
    QStringList valores;
    for (const xlsxtest::Celda &c : std::as_const(hoja.celdas))
        valores.append(c.valor);
    for (const char *valor : {"OF-A", "OF-B", "Operación 3 €"})
        EXPECT_TRUE(valores.contains(QString::fromUtf8(valor))) << valor;
}

// The window at 1280 x 720 on a real document: every control of the bar inside the window and
// at least a finger high, the page centred. DUVUROV_CAPTURAS names a folder that gets the
// screenshot.
TEST_P(VistaPreviaDb, CabeEn1280x720)
{
    formatoOrden(250);
    parametros(QStringLiteral("Ancho Ajustado"), QStringLiteral("NO"));
    TfGENELIMP motor;
    llenar(motor, {QStringLiteral("OF-0001")}, 60);
    presentador->answerModal([&](QDialog &d) {
        TfVistaPreviaImpreso &v = ventanaDe(d);
        v.resize(1280, 720);
        v.show();
        QTest::qWait(50);
        v.pbAjustar2_ZoomToWidth->click();
        const QList<QWidget *> controles = v.PanelControl->findChildren<QWidget *>();
        for (const QWidget *c : controles) {
            if (!c->isVisible() || c->parentWidget() != v.PanelControl)
                continue;
            EXPECT_LE(c->mapTo(&v, QPoint(c->width(), 0)).x(), 1280)
                << c->objectName().toStdString();
            if (c->inherits("QToolButton") || c->inherits("QSpinBox")) {
                EXPECT_GE(c->height(), 40) << c->objectName().toStdString();
            }
        }
        const QImage captura = v.grab().toImage();
        const QString carpeta = qEnvironmentVariable("DUVUROV_CAPTURAS");
        if (!carpeta.isEmpty())
            captura.save(QDir(carpeta).filePath(QStringLiteral("vista-previa.png")));
        v.accept();
        return int(QDialog::Accepted);
    });
    motor.ImprimirDocumento();
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// The store holds 10,000 pages and refuses the next one with a message, keeping what it has.
TEST(AlmacenPaginas, RechazaLaPaginaDespuesDeLaUltima)
{
    TAlmacenPaginas a;
    for (int n = 1; n <= TAlmacenPaginas::kMaxPaginas; ++n)
        a.Anadir(QSize(10, 10), QString::number(n));
    EXPECT_TRUE(a.Lleno());
    try {
        a.Anadir(QSize(10, 10), QStringLiteral("otra"));
        ADD_FAILURE() << "la página 10001 no se ha rechazado";
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(), TAlmacenPaginas::MensajeLimite());
        EXPECT_TRUE(e.message().contains(QStringLiteral("10000")));
    }
    EXPECT_EQ(a.Cantidad(), TAlmacenPaginas::kMaxPaginas);
    EXPECT_EQ(a.Clave(TAlmacenPaginas::kMaxPaginas), QStringLiteral("10000"));
    EXPECT_THROW(a.Dibujo(0), plat::Error);
    EXPECT_THROW(a.Dibujo(TAlmacenPaginas::kMaxPaginas + 1), plat::Error);
}

// The ruler shows on the white paper, at its place on the page at every zoom, and a page's own
// black stays black over it.
TEST(AlmacenPaginas, LaReglaSeCombinaConLaPaginaEnCadaZoom)
{
    auto a = std::make_unique<TAlmacenPaginas>();
    {
        QPainter p(&a->Anadir(QSize(794, 1123), QStringLiteral("D1;")));
        p.fillRect(QRect(300, 500, 200, 200), Qt::black);
    }
    QPicture regla;
    {
        QPainter p(&regla);
        p.setPen(QColor(192, 192, 192));
        p.drawLine(400, 0, 400, 1123);
    }
    a->AsignarFondo(regla);
    for (const double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        QImage imagen(QSize(int(794 * zoom), int(1123 * zoom)), QImage::Format_RGB32);
        QPainter p(&imagen);
        a->Pintar(p, 1, QRectF(imagen.rect()));
        p.end();
        const int x = int(400 * zoom);
        EXPECT_EQ(QColor(imagen.pixel(x, int(100 * zoom))), QColor(192, 192, 192));
        EXPECT_EQ(QColor(imagen.pixel(x + 3, int(100 * zoom))), QColor(Qt::white));
        EXPECT_EQ(QColor(imagen.pixel(x, int(600 * zoom))), QColor(Qt::black));
    }
}

// Sixty documents, more than the first window of rows a table reads: every one of them is
// printed, to the PDF file and to the preview.
TEST_P(VistaPreviaDb, MasDocumentosQueUnaVentanaDeFilas)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\nCamp=5;5;0;NumeroOrden;I\n"));
    QStringList ordenes;
    for (int i = 1; i <= 60; ++i)
        ordenes.append(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    {
        ProtocoloImpreso().VisualizacionPreviaImpreso = false;
        TfGENELIMP motor;
        llenar(motor, ordenes, 0);
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(QStringLiteral("largo.pdf"));
        motor.ImprimirDocumento();
        EXPECT_EQ(motor.ContadorPaginas(), 60);
        const QStringList paginas = PaginasPDF(pdf(QStringLiteral("largo.pdf")));
        ASSERT_EQ(paginas.size(), 60);
        EXPECT_TRUE(paginas.at(59).contains(QStringLiteral("P60")));
    }
    {
        ProtocoloImpreso().VisualizacionPreviaImpreso = true;
        TfGENELIMP motor;
        llenar(motor, ordenes, 0);
        presentador->answerQuestion(true); // past 25 pages
        QStringList claves;
        presentador->answerModal([&](QDialog &) {
            claves = motor.ListaClavesTemporal();
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
        ASSERT_EQ(claves.size(), 60);
        EXPECT_TRUE(claves.at(59).contains(QStringLiteral("P60")));
        EXPECT_TRUE(presentador->allAnswersUsed());
    }
}
