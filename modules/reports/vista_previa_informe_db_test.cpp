// The report preview over a real listing on each engine, offscreen and driven through the
// scripted presenter: the window opens without waiting and frees its listing when it closes,
// the cancel rules for company and temporary tables, the busy rules of printing and closing,
// the file exports and the names they propose.
#include "reports/vista_previa_informe.h"

#include "datamodule/registros_db_test_support.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/xlsx_test_reader.h"
#include "services/teclas_estandar.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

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
        presentador->clear();
    }

    void TearDown() override
    {
        for (const QPointer<TfGENEPREV> &v : std::as_const(ventanas))
            delete v.data();
        FijarFormularioPrincipal(nullptr);
        Servicios().ListadoCancelado = false;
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
};

INSTANTIATE_FOR_ENGINES(VistaPreviaInformeDb);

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
            QTest::keyClick(v.SpinEditPagina, Qt::Key_Escape);
        else
            v.CancelarelListado1->trigger();
        EXPECT_EQ(Servicios().ListadoCancelado, c.cancelado);
        EXPECT_EQ(presentador->texts(Presenter::Kind::Question),
                  c.respuesta ? QStringList{TfGENEPREV::PreguntaCancelacion()} : QStringList());
        EXPECT_TRUE(presentador->allAnswersUsed());
        ASSERT_TRUE(esperarFin(v));
        // A print was not started here: the window stays.
        EXPECT_TRUE(v.isVisible());
        Servicios().ListadoCancelado = false;
    }

    // Once progress was reported the command only says so.
    presentador->clear();
    TfGENEPREV &v = abrir(QStringLiteral("TEMPLISTPREV"));
    v.QRPreview1ProgressUpdate(1);
    EXPECT_TRUE(v.ListadoNoCancelable);
    QTest::keyClick(v.SpinEditPagina, Qt::Key_Escape);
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
