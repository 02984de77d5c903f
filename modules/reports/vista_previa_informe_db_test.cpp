// The report preview over a real listing on each engine, offscreen and driven through the
// scripted presenter: the window opens without waiting and frees its listing when it closes,
// the pages as they come, the page and zoom boxes and the wheel, the cancel rules for company
// and temporary tables, the busy rules of printing and closing, the prints and exports (read
// back with pdftotext and the tests' spreadsheet reader), the names they propose and the
// private file of the AI question.
#include "reports/modulo_sistema_informes.h"
#include "reports/vista_previa_informe.h"

#include "printing/motor_impresion_db_test_support.h"

#include "datamodule/registros_db_test_support.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/xlsx_test_reader.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/servicios_informes.h"
#include "modulos/modulos.h"
#include "services/teclas_estandar.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <optional>

using plat::Presenter;

namespace vista_previa_informe_db_test {

const QString kClientes = QStringLiteral(
    "CREATE TABLE CLIPREV (Codigo INT DEFAULT 0 NOT NULL, Nombre VARCHAR(40) DEFAULT '' NULL, "
    "Saldo FLOAT NULL, CONSTRAINT CLIPREV_Clave1 PRIMARY KEY (Codigo))");
// A work table of a listing: its name begins with TEMP and is longer than eight.
const QString kTemporal = QStringLiteral(
    "CREATE TABLE TEMPLISTPREV (Codigo INT DEFAULT 0 NOT NULL, Nombre VARCHAR(40) DEFAULT '' "
    "NULL, Saldo FLOAT NULL, CONSTRAINT TEMPLISTPREV_Clave1 PRIMARY KEY (Codigo))");

QString leer(const QString &Archivo)
{
    QFile f(Archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Esc typed in the page box, the control with the focus.
void escape(TfGENEPREV &Ventana)
{
    Ventana.SpinEditPagina->setFocus();
    QTest::keyClick(Ventana.SpinEditPagina, Qt::Key_Escape);
}

void rueda(TfGENEPREV &Ventana, int Delta, Qt::KeyboardModifiers Mods)
{
    QWidget *area = Ventana.QRPreview1->viewport();
    const QPointF centro(area->width() / 2.0, area->height() / 2.0);
    QWheelEvent evento(centro, area->mapToGlobal(centro), QPoint(), QPoint(0, Delta), Qt::NoButton,
                       Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &evento);
}

// The print dialog's answer: the module's printer writes the PDF file Archivo.
std::function<int(QDialog &)> imprimirEnPDF(const QString &Archivo)
{
    return [Archivo](QDialog &d) {
        QPrinter *impresora = static_cast<QPrintDialog &>(d).printer();
        impresora->setOutputFormat(QPrinter::PdfFormat);
        impresora->setOutputFileName(Archivo);
        impresora->setPrintRange(QPrinter::AllPages);
        return int(QDialog::Accepted);
    };
}

} // namespace vista_previa_informe_db_test

using namespace vista_previa_informe_db_test;

class VistaPreviaInformeDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        ejecutar({kClientes, kTemporal});
        for (int i = 1; i <= 120; ++i) {
            for (const char *tabla : {"CLIPREV", "TEMPLISTPREV"}) {
                db->execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)")
                                .arg(QString::fromLatin1(tabla)),
                            {i, QStringLiteral("Cliente %1").arg(i), i * 10.5});
            }
        }
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAGENE"),
                                              QStringLiteral("Database"), QString()));
        empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"));
        modulo->ParamGenerales->SetDatabaseName(QStringLiteral("Database"));
        modulo->ParamGenerales->SetTableName(QStringLiteral("PARAGENE"));
        parametros(QStringLiteral("Normal"), QStringLiteral("SI"));
        // The listings module installs its pages' printing as the program's start-up does.
        modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
        modulos.InstalarServicios();
        presentador->clear();
    }

    void TearDown() override
    {
        for (const QPointer<TfGENEPREV> &v : std::as_const(ventanas))
            delete v.data();
        FijarFormularioPrincipal(nullptr);
        Servicios().ListadoCancelado = false;
        HerramientasInformes() = informesGuardadas;
        HerramientasTeclas().ConsultarIA = nullptr;
        ImpresoraModulo().setOutputFormat(QPrinter::NativeFormat);
        RegistrosDbTest::TearDown();
    }

    void parametros(const QString &Fmt, const QString &Dialogo)
    {
        empresaActual().execute(QStringLiteral("UPDATE PARAGENE SET FmtVisualizacionPrevia = ?, "
                                               "SolicitarDialogoImpresora = ?"),
                                {Fmt, Dialogo});
        if (modulo->ParamGenerales->Active())
            modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    // The preview over a listing of Tabla's records, opened as the listing road opens it.
    TfGENEPREV &abrir(const QString &Tabla, const QString &Titulo = QStringLiteral("Clientes"))
    {
        auto listado = std::make_unique<TfGENELPRO>();
        listado->DataSet = &tabla(Tabla);
        listado->Titulo = Titulo;
        QWidget *abierta = PrevisualizarListado(std::move(listado));
        auto *ventana = qobject_cast<TfGENEPREV *>(abierta);
        if (!ventana)
            throw plat::Error(QStringLiteral("no se abrió la vista previa"));
        ventanas.append(ventana);
        return *ventana;
    }

    // Lets the event loop run until the listing has no more pages to generate.
    static bool esperarFin(TfGENEPREV &Ventana)
    {
        return QTest::qWaitFor([&] { return !Ventana.Generando(); }, 60000);
    }

    int modales()
    {
        int n = 0;
        for (const auto &s : presentador->shown())
            n += s.kind == Presenter::Kind::Modal;
        return n;
    }

    QString ruta(const QString &Nombre) const { return carpeta.filePath(Nombre); }

    QTemporaryDir carpeta;
    QList<QPointer<TfGENEPREV>> ventanas;
    const HerramientasInformesModulo informesGuardadas = HerramientasInformes();
    RegistroModulos modulos;
};

INSTANTIATE_FOR_ENGINES(VistaPreviaInformeDb);

// A listing that cannot start (a card layout without card columns) opens no window: its
// message is thrown to the caller and the listing is freed.
TEST_P(VistaPreviaInformeDb, UnListadoQueNoPuedeEmpezarNoAbreVentana)
{
    auto listado = std::make_unique<TfGENELPRO>();
    QPointer<TfGENELPRO> vigilado(listado.get());
    listado->DataSet = &tabla(QStringLiteral("CLIPREV"));
    listado->EsFormatoFicha = true;
    listado->NumeroColumnasFicha = 0;
    EXPECT_THROW(PrevisualizarListado(std::move(listado)), plat::Error);
    EXPECT_TRUE(vigilado.isNull());
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("fGENEPREV")), nullptr);
}

// "Salir" while pages still come closes the window once the page being laid out is done, and
// frees the listing.
TEST_P(VistaPreviaInformeDb, SalirMientrasLleganLasPaginas)
{
    ejecutar({QStringLiteral("INSERT INTO CLIPREV SELECT Codigo + 1000, Nombre, Saldo FROM "
                             "CLIPREV"),
              QStringLiteral("INSERT INTO CLIPREV SELECT Codigo + 2000, Nombre, Saldo FROM "
                             "CLIPREV")});
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    QPointer<TfGENEPREV> ventana(&v);
    QPointer<TfGENELPRO> listado(&v.QuickReport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.UltimaPagina >= 1; }, 60000));
    ASSERT_TRUE(v.Generando());
    // The click arrives while the listing lets the event loop run in the middle of its second
    // page.
    auto avisar = v.QuickReport().AlPaginaDisponible;
    v.QuickReport().AlPaginaDisponible = [&v, avisar](int Pagina) {
        avisar(Pagina);
        if (Pagina == 2)
            QMetaObject::invokeMethod(v.pbSalir, &QAbstractButton::click, Qt::QueuedConnection);
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ventana.isNull();
        },
        60000));
    EXPECT_TRUE(listado.isNull());
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join('\n').toStdString();
}

// The window shows at once, before any page, with every control and its hint; the page box
// takes up to 999999 until the first page comes; closing it frees the listing.
TEST_P(VistaPreviaInformeDb, SeAbreSinEsperarYLiberaElListadoAlCerrarse)
{
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    QPointer<TfGENEPREV> ventana(&v);
    QPointer<TfGENELPRO> listado(&v.QuickReport());
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Previsualización de Informes"));
    EXPECT_EQ(v.Name(), QStringLiteral("fGENEPREV"));
    EXPECT_FALSE(v.isModal());
    EXPECT_TRUE(v.Generando());
    EXPECT_EQ(v.SpinEditPagina->maximum(), 999999);
    EXPECT_EQ(v.SpinEditZoom->minimum(), 10);
    EXPECT_EQ(v.SpinEditZoom->maximum(), 300);
    EXPECT_EQ(v.SpinEditZoom->singleStep(), 10);

    const std::vector<std::pair<plat::SpeedButton *, const char *>> pistas = {
        {v.pbPrimero_Pagina, "Ir a la primera página"},
        {v.pbUltimo_Pagina, "Ir a la última página"},
        {v.pbAjustar_ZoomToFit, "Ajustar el área visual a la página completa"},
        {v.pb_ZoomTo100, "Visualizar con Zoom=100%"},
        {v.pbAjustar2_ZoomToWidth, "Ajustar el área visual al ancho de página completo"},
        {v.pbImprimir, "Imprimir el documento"},
        {v.pbImprimir2_Pagina, "Imprimir solo la página actual"},
        {v.pbExportar, "Exportar el informe a formato ASCII"},
        {v.pbExcel_Exportar,
         "Exportar los datos de la tabla principal del informe a formato Excel"},
        {v.pbPDF_Exportar, "Exportar los datos del informe a formato PDF"},
        {v.pbAyuda, "Acceso a la ayuda"},
        {v.pbIAG, "Preguntar a la IA sobre este informe"},
    };
    for (const auto &[boton, pista] : pistas) {
        EXPECT_EQ(boton->toolTip(), QString::fromUtf8(pista));
        EXPECT_GE(boton->minimumHeight(), 40) << pista;
    }
    EXPECT_EQ(v.pbSalir->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(v.CancelarelListado1->text().section(u'\t', 0, 0),
              QStringLiteral("&Cancelar el Listado"));
    // The assistant is not installed: its button waits for it.
    EXPECT_FALSE(HerramientasTeclas().ConsultarIA);
    EXPECT_FALSE(v.pbIAG->isEnabled());

    ASSERT_TRUE(esperarFin(v));
    EXPECT_FALSE(v.ProgressBar1->isVisible());
    v.pbSalir->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull());
    EXPECT_TRUE(listado.isNull());
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join('\n').toStdString();
}

// With a main form that has a work area the preview is one of its child windows; a second
// preview takes the next free name.
TEST_P(VistaPreviaInformeDb, VentanaHijaDelFormularioPrincipal)
{
    QMainWindow principal;
    auto *area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.resize(1200, 800);
    FijarFormularioPrincipal(&principal);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));

    TfGENEPREV &primera = abrir(QStringLiteral("CLIPREV"));
    TfGENEPREV &segunda = abrir(QStringLiteral("TEMPLISTPREV"));
    auto *subventana = qobject_cast<QMdiSubWindow *>(primera.parentWidget());
    ASSERT_NE(subventana, nullptr);
    EXPECT_EQ(subventana->mdiArea(), area);
    EXPECT_EQ(segunda.Name(), QStringLiteral("fGENEPREV_1"));
    EXPECT_EQ(area->activeSubWindow(), segunda.parentWidget());
    ASSERT_TRUE(esperarFin(primera));
    ASSERT_TRUE(esperarFin(segunda));

    QPointer<QMdiSubWindow> vigilada(subventana);
    primera.pbSalir->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_EQ(area->subWindowList().size(), 1);
}

// Before any progress, cancelling a listing of a company table does nothing; over a temporary
// table it asks, "SI" keeps the run going and "NO" stops it; once the listing has reported
// progress it cannot be cancelled. Esc and the popup's item are the same command.
TEST_P(VistaPreviaInformeDb, CancelarAntesDeQueElListadoProgrese)
{
    struct Caso
    {
        const char *tabla;
        bool porTecla;
        std::optional<bool> respuesta; // none: no question
        bool cancelado;
    };
    const std::vector<Caso> casos = {
        {"CLIPREV", true, std::nullopt, false}, {"CLIPREV", false, std::nullopt, false},
        {"TEMPLISTPREV", true, true, false},    {"TEMPLISTPREV", false, false, true},
        {"TEMPLISTPREV", true, false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + (c.porTecla ? " Esc" : " menú"));
        presentador->clear();
        TfGENEPREV &v = abrir(QString::fromLatin1(c.tabla));
        ASSERT_FALSE(v.ListadoNoCancelable);
        if (c.respuesta)
            presentador->answerQuestion(*c.respuesta);
        if (c.porTecla)
            escape(v);
        else
            v.CancelarelListado1->trigger();
        EXPECT_EQ(Servicios().ListadoCancelado, c.cancelado);
        EXPECT_EQ(presentador->texts(Presenter::Kind::Question),
                  c.respuesta ? QStringList{TfGENEPREV::PreguntaCancelacion()} : QStringList());
        EXPECT_TRUE(presentador->allAnswersUsed());
        ASSERT_TRUE(esperarFin(v));
        // A cancelled run stops before its first page; the others list every record.
        EXPECT_EQ(v.QuickReport().Cancelado(), c.cancelado);
        EXPECT_EQ(v.UltimaPagina == 0, c.cancelado) << v.UltimaPagina;
        EXPECT_EQ(v.UltimaPagina, v.Paginas().Cantidad());
        // A print was not started here: the window stays.
        EXPECT_TRUE(v.isVisible());
        Servicios().ListadoCancelado = false;
    }

    // Once the first page has reported progress the command only says so.
    presentador->clear();
    TfGENEPREV &v = abrir(QStringLiteral("TEMPLISTPREV"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.UltimaPagina > 0; }, 60000));
    EXPECT_TRUE(v.ListadoNoCancelable);
    escape(v);
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning),
              QStringList{TfGENEPREV::MensajeNoCancelable()});
    EXPECT_FALSE(Servicios().ListadoCancelado);
}

// While the listing still generates pages, printing, exporting and the AI question are refused
// with the waiting message and show nothing else; once it has ended a print dialog that is
// cancelled prints nothing, and a cancel answered "NO" afterwards closes the window.
TEST_P(VistaPreviaInformeDb, ImprimirMientrasSeGeneraSeRechaza)
{
    TfGENEPREV &v = abrir(QStringLiteral("TEMPLISTPREV"));
    QPointer<TfGENEPREV> ventana(&v);
    ASSERT_TRUE(v.Generando());
    for (plat::SpeedButton *boton :
         {v.pbImprimir, v.pbImprimir2_Pagina, v.pbExportar, v.pbExcel_Exportar, v.pbPDF_Exportar}) {
        presentador->clear();
        boton->click();
        EXPECT_EQ(presentador->texts(), QStringList{TfGENEPREV::MensajeEsperar()})
            << boton->Name().toStdString();
        EXPECT_EQ(modales(), 0);
    }
    EXPECT_TRUE(v.SituacionImpresion.isEmpty());
    EXPECT_FALSE(v.ListadoDesdePrevisualizacion);

    ASSERT_TRUE(esperarFin(v));
    presentador->clear();
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    v.pbImprimir->click();
    EXPECT_EQ(modales(), 1);
    EXPECT_TRUE(v.ListadoDesdePrevisualizacion);
    EXPECT_TRUE(v.SituacionImpresion.isEmpty());

    presentador->answerQuestion(false);
    v.CancelarelListado1->trigger();
    EXPECT_TRUE(Servicios().ListadoCancelado);
    EXPECT_EQ(v.SituacionImpresion, QStringLiteral("Finalizada"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull());
}

// A print running from the window keeps it open with the waiting message; once it has printed
// the window closes.
TEST_P(VistaPreviaInformeDb, NoSeCierraMientrasImprime)
{
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    QPointer<TfGENEPREV> ventana(&v);
    ASSERT_TRUE(esperarFin(v));
    v.SituacionImpresion = QStringLiteral("En Progreso");
    v.pbSalir->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(ventana.isNull());
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning),
              QStringList{TfGENEPREV::MensajeEsperarCierre()});
    v.QuickReportAfterPrint();
    v.pbSalir->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull());
}

// The export to a file proposes INFORME with the four filters; the CSV filter (index 2)
// writes INFORME.CSV with ";" between the fields.
TEST_P(VistaPreviaInformeDb, ExportarCSV)
{
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    ASSERT_TRUE(esperarFin(v));
    QString propuesto;
    QStringList filtros;
    presentador->answerModal([&](QDialog &d) {
        auto &dialogo = static_cast<QFileDialog &>(d);
        propuesto = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
        filtros = dialogo.nameFilters();
        dialogo.selectNameFilter(filtros.value(1));
        dialogo.selectFile(ruta(propuesto));
        return int(QDialog::Accepted);
    });
    v.pbExportar->click();
    EXPECT_EQ(propuesto, QStringLiteral("INFORME"));
    EXPECT_EQ(filtros, TfGENEPREV::FiltrosExportacion());
    EXPECT_TRUE(presentador->texts(Presenter::Kind::Warning).isEmpty())
        << presentador->texts(Presenter::Kind::Warning).join('\n').toStdString();
    const QString csv = leer(ruta(QStringLiteral("INFORME.CSV")));
    const QStringList lineas = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 121);
    EXPECT_EQ(lineas.at(0), QStringLiteral("Codigo;Nombre;Saldo"));
    EXPECT_TRUE(lineas.at(1).startsWith(QStringLiteral("1;Cliente 1;10,5")))
        << lineas.at(1).toStdString();
}

// A title holding a slash, a colon and a full stop proposes "A-B  C D" to the PDF export and
// to the spreadsheet of the records, which is written only after its question is answered "SI".
TEST_P(VistaPreviaInformeDb, NombresPropuestosYHojaDeLosRegistros)
{
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"), QStringLiteral("A/B: C.D"));
    ASSERT_TRUE(esperarFin(v));
    EXPECT_EQ(v.NombreArchivoPropuesto(), QStringLiteral("A-B  C D"));

    QString propuesto;
    QStringList filtros;
    presentador->answerModal([&](QDialog &d) {
        auto &dialogo = static_cast<QFileDialog &>(d);
        propuesto = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
        filtros = dialogo.nameFilters();
        return int(QDialog::Rejected);
    });
    v.pbPDF_Exportar->click();
    EXPECT_EQ(propuesto, QStringLiteral("A-B  C D"));
    EXPECT_EQ(filtros, QStringList{QStringLiteral("Archivos PDF (*.PDF)")});
    EXPECT_TRUE(presentador->allAnswersUsed());

    // "NO" to the question: no dialog.
    presentador->clear();
    presentador->answerQuestion(false);
    v.pbExcel_Exportar->click();
    EXPECT_EQ(presentador->texts(Presenter::Kind::Question),
              QStringList{TfGENEPREV::PreguntaExcel()});
    EXPECT_EQ(modales(), 0);

    presentador->clear();
    propuesto.clear();
    presentador->answerQuestion(true);
    presentador->answerModal([&](QDialog &d) {
        auto &dialogo = static_cast<QFileDialog &>(d);
        propuesto = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
        dialogo.selectFile(ruta(QStringLiteral("clientes")));
        return int(QDialog::Accepted);
    });
    presentador->answerQuestion(true);  // the fields' titles
    presentador->answerQuestion(false); // not opened
    v.pbExcel_Exportar->click();
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_TRUE(propuesto.startsWith(QStringLiteral("A-B  C D"))) << propuesto.toStdString();
    xlsxtest::Hoja hoja;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(ruta(QStringLiteral("clientes.xlsx")), hoja, error))
        << error.toStdString();
    EXPECT_EQ(hoja.filas, 121);
    EXPECT_EQ(hoja.celda(1, 2).valor, QStringLiteral("Nombre"));
    EXPECT_EQ(hoja.celda(121, 2).valor, QStringLiteral("Cliente 120"));
}

// Pages come while the window is up: the first shows at once at the zoom of
// FmtVisualizacionPrevia, the page box follows the last page generated and falls back to it,
// the buttons and the wheel page and zoom within their limits.
TEST_P(VistaPreviaInformeDb, LasPaginasLleganYElCuadroLasSigue)
{
    parametros(QStringLiteral("150"), QStringLiteral("SI"));
    ejecutar({QStringLiteral("INSERT INTO CLIPREV SELECT Codigo + 1000, Nombre, Saldo FROM "
                             "CLIPREV")});
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    v.resize(1000, 700);
    EXPECT_EQ(v.UltimaPagina, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.UltimaPagina >= 1; }, 60000));
    EXPECT_EQ(v.PaginaActual(), 1);
    EXPECT_EQ(v.Zoom(), 150);
    const QSize pagina = v.Paginas().Tamano(1);
    // Halves round to even.
    EXPECT_EQ(v.TamanoImagen(), QSize(int(std::nearbyint(pagina.width() * 1.5)),
                                      int(std::nearbyint(pagina.height() * 1.5))));
    EXPECT_EQ(v.SpinEditPagina->maximum(), v.UltimaPagina);
    ASSERT_TRUE(esperarFin(v));
    const int ultima = v.UltimaPagina;
    ASSERT_GE(ultima, 4);
    EXPECT_EQ(ultima, v.Paginas().Cantidad());
    EXPECT_EQ(ultima, v.QuickReport().PaginasGeneradas());
    EXPECT_EQ(v.SpinEditPagina->maximum(), ultima);
    EXPECT_FALSE(v.ProgressBar1->isVisible());
    EXPECT_TRUE(v.ListadoNoCancelable);

    for (const auto &[escrito, mostrada] :
         std::vector<std::pair<int, int>>{{3, 3}, {99, ultima}, {0, 1}, {2, 2}}) {
        v.SpinEditPagina->setValue(escrito);
        EXPECT_EQ(v.PaginaActual(), mostrada) << escrito;
        EXPECT_EQ(v.SpinEditPagina->value(), mostrada) << escrito;
    }
    v.pbUltimo_Pagina->click();
    EXPECT_EQ(v.PaginaActual(), ultima);
    v.pbPrimero_Pagina->click();
    EXPECT_EQ(v.PaginaActual(), 1);

    v.pb_ZoomTo100->click();
    EXPECT_EQ(v.TamanoImagen(), pagina);
    const QSize cliente = v.QRPreview1->contentsRect().size();
    v.pbAjustar_ZoomToFit->click();
    EXPECT_EQ(v.Zoom(), std::min(cliente.width() * 100 / pagina.width(),
                                 cliente.height() * 100 / pagina.height()));
    EXPECT_LE(v.TamanoImagen().height(), cliente.height());
    v.pbAjustar2_ZoomToWidth->click();
    EXPECT_EQ(v.Zoom(), v.ZoomAnchoPagina());
    EXPECT_LT(v.TamanoImagen().width(), cliente.width());

    // Up is the next page and down the previous, never past either end; with Ctrl alone the
    // wheel zooms by 10 within 10 and 300.
    rueda(v, -120, Qt::NoModifier);
    EXPECT_EQ(v.PaginaActual(), 1);
    rueda(v, 120, Qt::NoModifier);
    EXPECT_EQ(v.PaginaActual(), 2);
    v.SpinEditPagina->setValue(ultima);
    rueda(v, 120, Qt::NoModifier);
    EXPECT_EQ(v.PaginaActual(), ultima);
    v.SpinEditZoom->setValue(290);
    rueda(v, 120, Qt::ControlModifier);
    rueda(v, 120, Qt::ControlModifier);
    EXPECT_EQ(v.Zoom(), 300);
    v.SpinEditZoom->setValue(20);
    rueda(v, -120, Qt::ControlModifier);
    rueda(v, -120, Qt::ControlModifier);
    EXPECT_EQ(v.Zoom(), 10);
    rueda(v, 120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v.Zoom(), 10);
    EXPECT_EQ(v.PaginaActual(), ultima);
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join('\n').toStdString();
}

// The first zoom for each FmtVisualizacionPrevia: the three names, a number, and 100 for a text
// that is none of them.
TEST_P(VistaPreviaInformeDb, ZoomInicial)
{
    struct Caso
    {
        const char *fmt;
        std::function<int(TfGENEPREV &)> zoom;
    };
    const std::vector<Caso> casos = {
        {"Normal", [](TfGENEPREV &) { return 100; }},
        {"70", [](TfGENEPREV &) { return 70; }},
        {"grande", [](TfGENEPREV &) { return 100; }},
        {"Pagina Completa", [](TfGENEPREV &v) { return v.ZoomPaginaCompleta(); }},
        {"Ancho Ajustado", [](TfGENEPREV &v) { return v.ZoomAnchoPagina(); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fmt);
        parametros(QString::fromUtf8(c.fmt), QStringLiteral("SI"));
        TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
        ASSERT_TRUE(esperarFin(v));
        EXPECT_EQ(v.Zoom(), c.zoom(v));
        EXPECT_NE(v.Zoom(), 0);
    }
}

// Printing through the print dialog into a PDF file: "Imprimir el documento" prints every page,
// "Imprimir solo la página actual" the page of the page box. With SolicitarDialogoImpresora
// "NO" no dialog is shown and either button prints the whole report.
TEST_P(VistaPreviaInformeDb, ImprimirTodoYLaPaginaActual)
{
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    ASSERT_TRUE(esperarFin(v));
    const int ultima = v.UltimaPagina;
    ASSERT_GE(ultima, 2);

    const QString todo = ruta(QStringLiteral("todo.pdf"));
    presentador->answerModal(imprimirEnPDF(todo));
    v.pbImprimir->click();
    EXPECT_EQ(v.SituacionImpresion, QStringLiteral("Finalizada"));
    EXPECT_TRUE(v.ListadoDesdePrevisualizacion);
    ASSERT_TRUE(PdfValido(todo));
    const QStringList paginas = PaginasPDF(todo);
    ASSERT_EQ(paginas.size(), ultima);
    EXPECT_TRUE(paginas.constFirst().contains(QStringLiteral("Cliente 1 ")));
    EXPECT_TRUE(paginas.constLast().contains(QStringLiteral("Cliente 120")));

    const QString actual = ruta(QStringLiteral("actual.pdf"));
    v.SpinEditPagina->setValue(2);
    presentador->answerModal(imprimirEnPDF(actual));
    v.pbImprimir2_Pagina->click();
    ASSERT_TRUE(PdfValido(actual));
    // The same page's rows (its foot has the time of its own print).
    const QStringList solo = PaginasPDF(actual);
    ASSERT_EQ(solo.size(), 1);
    const auto filas = [](const QString &Pagina) {
        return Pagina.split(u'\n').filter(QStringLiteral("Cliente "));
    };
    EXPECT_FALSE(filas(solo.at(0)).isEmpty());
    EXPECT_EQ(filas(solo.at(0)), filas(paginas.at(1)));

    parametros(QStringLiteral("Normal"), QStringLiteral("NO"));
    const QString sinDialogo = ruta(QStringLiteral("sin_dialogo.pdf"));
    ImpresoraModulo().setOutputFormat(QPrinter::PdfFormat);
    ImpresoraModulo().setOutputFileName(sinDialogo);
    v.pbImprimir2_Pagina->click();
    ASSERT_TRUE(PdfValido(sinDialogo));
    EXPECT_EQ(PaginasPDF(sinDialogo).size(), ultima);
    EXPECT_EQ(modales(), 2);
    EXPECT_TRUE(presentador->texts(Presenter::Kind::Warning).isEmpty())
        << presentador->texts(Presenter::Kind::Warning).join('\n').toStdString();
    // The pages shown stay as they were.
    EXPECT_EQ(v.Paginas().Cantidad(), ultima);
    EXPECT_EQ(v.PaginaActual(), 2);
}

// The text filter (index 1) appends ".TXT" to a name typed with its own extension; the PDF
// export writes the name chosen + ".pdf" with the listing's pages.
TEST_P(VistaPreviaInformeDb, ExportarTextoYPDF)
{
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    ASSERT_TRUE(esperarFin(v));
    presentador->answerModal([&](QDialog &d) {
        auto &dialogo = static_cast<QFileDialog &>(d);
        dialogo.selectNameFilter(TfGENEPREV::FiltrosExportacion().constFirst());
        dialogo.selectFile(ruta(QStringLiteral("notas.txt")));
        return int(QDialog::Accepted);
    });
    v.pbExportar->click();
    EXPECT_FALSE(QFileInfo::exists(ruta(QStringLiteral("notas.txt"))));
    const QString texto = leer(ruta(QStringLiteral("notas.txt.TXT")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente 1\t"))) << texto.left(400).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente 120")));

    presentador->answerModal([&](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(ruta(QStringLiteral("clientes")));
        return int(QDialog::Accepted);
    });
    v.pbPDF_Exportar->click();
    const QString pdf = ruta(QStringLiteral("clientes.pdf"));
    ASSERT_TRUE(PdfValido(pdf));
    const QStringList paginas = PaginasPDF(pdf);
    EXPECT_EQ(paginas.size(), v.UltimaPagina);
    EXPECT_TRUE(paginas.join(QString()).contains(QStringLiteral("Cliente 120")));
    EXPECT_TRUE(presentador->texts(Presenter::Kind::Warning).isEmpty())
        << presentador->texts(Presenter::Kind::Warning).join('\n').toStdString();
}

// The AI question gets the report as a PDF that only its user can read, in a folder of his own
// made for the question, and both are gone once the question returns, also when it fails.
TEST_P(VistaPreviaInformeDb, LaPreguntaALaIAUsaUnArchivoPrivado)
{
    QString archivo;
    QString origen;
    QFileDevice::Permissions permisosArchivo;
    QFileDevice::Permissions permisosCarpeta;
    QString texto;
    bool falla = false;
    HerramientasTeclas().ConsultarIA = [&](const QString &Archivo, const QString &Origen) {
        archivo = Archivo;
        origen = Origen;
        permisosArchivo = QFileInfo(Archivo).permissions();
        permisosCarpeta = QFileInfo(QFileInfo(Archivo).absolutePath()).permissions();
        texto = PaginasPDF(Archivo).join(QString());
        if (falla)
            throw plat::Error(QStringLiteral("El asistente no responde."));
    };
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"));
    EXPECT_TRUE(v.pbIAG->isEnabled());
    ASSERT_TRUE(esperarFin(v));

    for (const bool conFallo : {false, true}) {
        SCOPED_TRACE(conFallo ? "con fallo" : "sin fallo");
        falla = conFallo;
        archivo.clear();
        v.pbIAG->click();
        ASSERT_FALSE(archivo.isEmpty());
        EXPECT_EQ(origen, QStringLiteral("Origen:TfGENEPREV"));
        EXPECT_EQ(QFileInfo(archivo).fileName(), QStringLiteral("fGENEPREV_IA.pdf"));
        const auto ajenos = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(permisosArchivo & ajenos, QFileDevice::Permissions());
        EXPECT_EQ(permisosCarpeta & ajenos, QFileDevice::Permissions());
        EXPECT_TRUE(texto.contains(QStringLiteral("Cliente 120")));
        EXPECT_FALSE(QFileInfo::exists(archivo));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(archivo).absolutePath()));
    }
}

// The preview of a listing as the operator sees it on a 1280 x 720 screen.
TEST_P(VistaPreviaInformeDb, CapturaDeLaVentana)
{
    parametros(QStringLiteral("Ancho Ajustado"), QStringLiteral("SI"));
    TfGENEPREV &v = abrir(QStringLiteral("CLIPREV"), QStringLiteral("Clientes y saldos"));
    v.resize(1280, 720);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.UltimaPagina >= 1; }, 60000));
    v.pbAjustar2_ZoomToWidth->click();
    QApplication::processEvents();
    const QString nombre = QStringLiteral("/tmp/vista-previa-listado-%1.png")
                               .arg(isPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    EXPECT_TRUE(v.grab().save(nombre));
    ASSERT_TRUE(esperarFin(v));
}
