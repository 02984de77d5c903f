// The programmable listing as an office user runs it, on each engine: from the designer, from a
// data set (the general search, the lists) and read back from what the preview prints and
// exports. A preview keeps the rows it shows after its designer closed and after another run;
// every column selected prints with its type's format; a range that cannot be read is refused
// where it is typed; the windows fit a 1280x720 screen and the preview is not held behind the
// modal designer.
#include "reports/disenador_listados.h"
#include "reports/disenador_listados_db_test_support.h"
#include "reports/listado_informe.h"
#include "reports/modulo_sistema_informes.h"
#include "reports/vista_previa_informe.h"

#include "printing/motor_impresion_db_test_support.h"

#include "busqueda/busqueda_general.h"
#include "busqueda/entradas_busqueda.h"
#include "data/query.h"
#include "data/table.h"
#include "data/xlsx_test_reader.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/registros_db_test_support.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/visor_detalle.h"
#include "modulos/modulos.h"
#include "services/teclas_estandar.h"

#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace disenador_listados_prueba;

namespace listado_entradas_db_test {

using Kind = plat::Presenter::Kind;

// The previews open now, in the order they were made.
QList<TfGENEPREV *> vistasPrevias()
{
    QList<TfGENEPREV *> lista;
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *v = qobject_cast<TfGENEPREV *>(w))
            lista.append(v);
    }
    std::sort(lista.begin(), lista.end(),
              [](const TfGENEPREV *a, const TfGENEPREV *b) { return a->Name() < b->Name(); });
    return lista;
}

// The lines of a page text that hold one of the names.
QStringList lineasCon(const QString &Texto, const QStringList &Nombres)
{
    QStringList lineas;
    for (const QString &linea : Texto.split(u'\n')) {
        for (const QString &n : Nombres) {
            if (linea.contains(n)) {
                lineas.append(linea.simplified());
                break;
            }
        }
    }
    return lineas;
}

} // namespace listado_entradas_db_test

using namespace listado_entradas_db_test;

class ListadoEntradasDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        anteriores = HerramientasDocumentos();
        ejecutar({QStringLiteral("CREATE TABLE SOCIOS (Codigo INT NOT NULL, Nombre VARCHAR(30) "
                                 "NULL, Importe FLOAT NULL, Alta DATETIME NULL, CONSTRAINT "
                                 "SOCIOS_Clave1 PRIMARY KEY (Codigo))"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (1, 'Ana', 10.5, '2024-03-05 "
                                 "00:00:00')"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (2, 'Bea', 12.25, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (3, 'Luis', 20, '2024-01-01 "
                                 "00:00:00')"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (4, 'Marta', 5, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (5, 'Zoe', 30, NULL)"),
                  QStringLiteral("INSERT INTO SOCIOS VALUES (6, 'Olga', 1, NULL)")});
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAGENE"),
                                              QStringLiteral("Database"), QString()));
        empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, "
                                               "FmtVisualizacionPrevia, "
                                               "SolicitarDialogoImpresora) VALUES (1, 'Normal', "
                                               "'SI')"));
        modulo->ParamGenerales->SetDatabaseName(QStringLiteral("Database"));
        modulo->ParamGenerales->SetTableName(QStringLiteral("PARAGENE"));
        modulo->ParamGenerales->Open();
        // The listings' module and the data-set listing hook, as the program's start-up
        // installs them.
        HerramientasDocumentos().ListadoProgramable = nullptr;
        modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
        modulos.InstalarServicios();
        InstalarListadoProgramableDataSet(
            [](plat::DataSet &Datos, const QString &NombreTabla, const QString &Opciones) {
                QString titulo;
                for (const QString &linea : Opciones.split(u'\n')) {
                    if (linea.startsWith(QLatin1String("Titulo=")))
                        titulo = linea.mid(7).trimmed();
                }
                DatosVentanasPrograma::ListadoProgramableDataSet(Datos, NombreTabla, titulo);
            });
        presentador->clear();
    }

    void TearDown() override
    {
        for (TfGENEPREV *v : vistasPrevias())
            delete v;
        if (TfGENECPRO *d = plat::Component::Application().FindComponentOf<TfGENECPRO>(
                QStringLiteral("fGENECPRO"))) {
            d->SetTablaLogica(false);
            delete d;
        }
        InstalarListadoProgramableDataSet(nullptr);
        HerramientasDocumentos() = anteriores;
        HerramientasTeclas().ConsultarIA = nullptr;
        RegistrosDbTest::TearDown();
    }

    // Runs the "Conforme" of the designer and answers for the preview it opens: the new one.
    static TfGENEPREV *conforme(TfGENECPRO &D)
    {
        const QList<TfGENEPREV *> antes = vistasPrevias();
        D.pbConforme->click();
        for (TfGENEPREV *v : vistasPrevias()) {
            if (!antes.contains(v))
                return v;
        }
        return nullptr;
    }

    static bool esperarFin(TfGENEPREV &Ventana)
    {
        return QTest::qWaitFor([&] { return !Ventana.Generando(); }, 60000);
    }

    // The preview's PDF export read back.
    QString exportarPDF(TfGENEPREV &V, const QString &Nombre)
    {
        const QString base = carpeta.filePath(Nombre);
        presentador->answerModal([&](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(base);
            return int(QDialog::Accepted);
        });
        V.pbPDF_Exportar->click();
        if (!PdfValido(base + QStringLiteral(".pdf")))
            return QStringLiteral("sin PDF");
        return PaginasPDF(base + QStringLiteral(".pdf")).join(u'\f');
    }

    // The preview's print through the print dialog into a PDF file, read back.
    QString imprimir(TfGENEPREV &V, const QString &Nombre)
    {
        const QString archivo = carpeta.filePath(Nombre);
        presentador->answerModal([archivo](QDialog &d) {
            QPrinter *impresora = static_cast<QPrintDialog &>(d).printer();
            impresora->setOutputFormat(QPrinter::PdfFormat);
            impresora->setOutputFileName(archivo);
            impresora->setPrintRange(QPrinter::AllPages);
            return int(QDialog::Accepted);
        });
        V.pbImprimir->click();
        if (!PdfValido(archivo))
            return QStringLiteral("sin PDF");
        return PaginasPDF(archivo).join(u'\f');
    }

    // The preview's spreadsheet of its records: the values of column Columna, by row.
    QStringList exportarExcel(TfGENEPREV &V, const QString &Nombre, int Columna)
    {
        const QString base = carpeta.filePath(Nombre);
        presentador->answerQuestion(true);
        presentador->answerModal([&](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(base);
            return int(QDialog::Accepted);
        });
        presentador->answerQuestion(false); // no titles
        presentador->answerQuestion(false); // not opened
        V.pbExcel_Exportar->click();
        xlsxtest::Hoja hoja;
        QString error;
        if (!xlsxtest::LeerHoja(base + QStringLiteral(".xlsx"), hoja, error))
            return {error};
        QStringList valores;
        for (int f = 1; f <= hoja.filas; ++f)
            valores.append(hoja.tiene(f, Columna) ? hoja.celda(f, Columna).valor : QString());
        return valores;
    }

    // What the AI question is given: the text of the PDF it receives.
    QString preguntarIA(TfGENEPREV &V)
    {
        QString texto = QStringLiteral("sin pregunta");
        HerramientasTeclas().ConsultarIA = [&texto](const QString &Archivo, const QString &) {
            texto = PaginasPDF(Archivo).join(u'\f');
        };
        V.pbIAG->setEnabled(true);
        V.pbIAG->click();
        return texto;
    }

    bool tablaExiste(const QString &nombre)
    {
        return baseGeneral().catalog().table(nombre).has_value() ||
               empresaActual().catalog().table(nombre).has_value();
    }

    HerramientasDocumentosModulo anteriores;
    RegistroModulos modulos;
    QTemporaryDir carpeta;
};
INSTANTIATE_FOR_ENGINES(ListadoEntradasDb);

// A data set listed through its work table (as the general search and the lists list theirs):
// the preview opened with "Conforme" keeps its rows once the designer closed and the work table
// is dropped, sorted or not; its PDF, print, spreadsheet and AI question hold those rows.
TEST_P(ListadoEntradasDb, LaVistaPreviaConservaSusFilasAlCerrarseElDisenador)
{
    for (const bool clasificado : {true, false}) {
        SCOPED_TRACE(clasificado ? "clasificado" : "sin clasificar");
        presentador->clear();
        TOKTQuery consulta(&form());
        consulta.SetDatabaseName(catalogName);
        consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre, Importe FROM SOCIOS WHERE Codigo "
                                       "<= 5 ORDER BY Codigo"));
        consulta.Open();
        QPointer<TfGENEPREV> vista;
        QString tablaTrabajo;
        presentador->answerModal([&](QDialog &d) {
            auto &disenador = static_cast<TfGENECPRO &>(d);
            tablaTrabajo =
                DatosNombresTablas::NombreTablaOriginal(disenador.TablaOrigen->TableName());
            elegir(disenador, {QStringLiteral("Nombre"), QStringLiteral("Importe")});
            disenador.cbClasificado->setChecked(clasificado);
            disenador.VisualizacionPrevia->setChecked(true);
            vista = conforme(disenador);
            return int(QDialog::Rejected);
        });
        DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QString(), QString());
        ASSERT_TRUE(vista);
        EXPECT_FALSE(tablaTrabajo.isEmpty());
        EXPECT_FALSE(tablaExiste(tablaTrabajo)) << tablaTrabajo.toStdString();
        ASSERT_TRUE(esperarFin(*vista));
        const QStringList nombres = {QStringLiteral("Ana"),  QStringLiteral("Bea"),
                                     QStringLiteral("Luis"), QStringLiteral("Marta"),
                                     QStringLiteral("Zoe"),  QStringLiteral("Olga")};
        const QStringList esperadas = {"Ana 10,5", "Bea 12,25", "Luis 20", "Marta 5", "Zoe 30"};
        EXPECT_EQ(lineasCon(exportarPDF(*vista, QStringLiteral("vista")), nombres), esperadas);
        EXPECT_EQ(lineasCon(imprimir(*vista, QStringLiteral("impreso.pdf")), nombres), esperadas);
        EXPECT_EQ(lineasCon(preguntarIA(*vista), nombres), esperadas);
        QStringList hoja;
        for (const QString &l : esperadas)
            hoja.append(l.section(u' ', 0, 0));
        EXPECT_EQ(exportarExcel(*vista, QStringLiteral("hoja"), 1), hoja);
        EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
            << presentador->texts().join(u'\n').toStdString();
        delete vista.data();
    }
}

// Two runs of the designer over the database table, one after the other: each preview prints
// and exports the rows of its own run, though the designer reads both through one query.
TEST_P(ListadoEntradasDb, DosEjecucionesSeguidasExportanCadaUnaSusFilas)
{
    TOKTTable &socios = tabla(QStringLiteral("SOCIOS"));
    QPointer<TfGENEPREV> primera;
    QPointer<TfGENEPREV> segunda;
    presentador->answerModal([&](QDialog &d) {
        auto &disenador = static_cast<TfGENECPRO &>(d);
        elegir(disenador, {QStringLiteral("Codigo"), QStringLiteral("Nombre")});
        rango(disenador, QStringLiteral("Codigo"), QStringLiteral("1"), QStringLiteral("2"));
        primera = conforme(disenador);
        rango(disenador, QStringLiteral("Codigo"), QStringLiteral("4"), QStringLiteral("5"));
        segunda = conforme(disenador);
        return int(QDialog::Rejected);
    });
    DatosVentanasPrograma::ListadoProgramableTabla(socios);
    ASSERT_TRUE(primera);
    ASSERT_TRUE(segunda);
    ASSERT_TRUE(esperarFin(*primera));
    ASSERT_TRUE(esperarFin(*segunda));
    const QStringList nombres = {QStringLiteral("Ana"), QStringLiteral("Bea"),
                                 QStringLiteral("Marta"), QStringLiteral("Zoe")};
    EXPECT_EQ(lineasCon(exportarPDF(*primera, QStringLiteral("primera")), nombres),
              (QStringList{"1 Ana", "2 Bea"}));
    EXPECT_EQ(lineasCon(exportarPDF(*segunda, QStringLiteral("segunda")), nombres),
              (QStringList{"4 Marta", "5 Zoe"}));
    EXPECT_EQ(exportarExcel(*primera, QStringLiteral("primera"), 2), (QStringList{"Ana", "Bea"}));
    EXPECT_EQ(lineasCon(imprimir(*segunda, QStringLiteral("segunda_impresa.pdf")), nombres),
              (QStringList{"4 Marta", "5 Zoe"}));
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
}

// MARCAJE listed from the general search's result with all its 21 fields: every column prints,
// each with its type's format (integers, decimals with the decimal comma, dates, times of day,
// texts), one line per record.
TEST_P(ListadoEntradasDb, UnMarcajeDeLaBusquedaGeneralConTodasSusColumnas)
{
    crearTablas({QStringLiteral("MARCAJE")});
    empresaActual().execute(
        QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
                       "CodigoIncidencia, NumeroOrden, NumeroSecuencia, UnidadInterna, "
                       "CodigoProceso, Observaciones, NumeroBono, PiezasBuenas, "
                       "PiezasDefectuosas, PiezasRecuperables, FactorComparticion, Procedencia, "
                       "NumeroHorario, NumeroLectura, TraspasadoProduccion, GradoAvance) VALUES "
                       "(2001, 17, '2024-03-05 00:00:00', '1899-12-30 08:30:15', 'ENTRADA', 3, "
                       "40512, 20, 'U1', 'P10', 'Primer turno', 77, 120.5, 2, 1.25, 0.75, 'TERM', "
                       "4, 901, 'SI', 'A')"));
    empresaActual().execute(QStringLiteral(
        "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje) VALUES (2002, 18, "
        "'2024-03-06 00:00:00', '1899-12-30 17:05:00', 'ENTRADA')"));
    QPointer<TfGENEPREV> vista;
    QStringList campos;
    presentador->answerModal([&](QDialog &d) {
        auto &busqueda = dynamic_cast<TfGENEBUSG &>(d);
        busqueda.show();
        busqueda.TextoABuscar->setText(QStringLiteral("ENTRADA"));
        busqueda.pbBuscar->click();
        EXPECT_TRUE(busqueda.Resultados());
        presentador->answerModal([&](QDialog &otro) {
            auto &disenador = static_cast<TfGENECPRO &>(otro);
            disenador.pbTodosCampos->click();
            campos = disenador.CamposSeleccionados();
            disenador.cbApaisado->setChecked(true);
            vista = conforme(disenador);
            return int(QDialog::Rejected);
        });
        busqueda.pbImprimir->click();
        busqueda.reject();
        return busqueda.result();
    });
    BuscarDatos(QStringLiteral("MARCAJE"), 0, QString());
    EXPECT_EQ(campos.size(), 21) << campos.join(u',').toStdString();
    ASSERT_TRUE(vista) << presentador->texts().join(u'\n').toStdString();
    ASSERT_TRUE(esperarFin(*vista));
    const QString texto = exportarPDF(*vista, QStringLiteral("marcaje"));
    const QStringList lineas = lineasCon(texto, {QStringLiteral("ENTRADA")});
    ASSERT_EQ(lineas.size(), 2) << texto.toStdString();
    // The values as their types print them, whatever order the columns took.
    for (const char *valor :
         {"2001", "17", "05/03/2024", "08:30:15", "ENTRADA", "40512", "20", "U1", "P10",
          "Primer turno", "77", "120,5", "1,25", ",75", "TERM", "901", "SI"}) {
        EXPECT_TRUE(lineas.at(0).contains(QString::fromUtf8(valor)))
            << valor << " en: " << lineas.at(0).toStdString();
    }
    for (const char *valor : {"2002", "18", "06/03/2024", "17:05:00"}) {
        EXPECT_TRUE(lineas.at(1).contains(QString::fromUtf8(valor)))
            << valor << " en: " << lineas.at(1).toStdString();
    }
}

// A value that cannot be read in its field's type is refused where it is typed, with a message
// naming the field; the cell is emptied, so the range is never silently left out. A value put
// in the grid without the editor (a value left from before) stops the run with the same message.
TEST_P(ListadoEntradasDb, UnRangoQueNoSeLeeSeRechazaAlEscribirlo)
{
    TOKTTable &socios = tabla(QStringLiteral("SOCIOS"));
    presentador->answerModal([&](QDialog &d) {
        auto &disenador = static_cast<TfGENECPRO &>(d);
        const struct
        {
            const char *campo;
            int columna;
            const char *texto;
            const char *aviso;
        } casos[] = {
            {"Codigo", 1, "2001x",
             "El valor '2001x' de Desde Valor no es válido para el campo Codigo: se espera un "
             "número entero."},
            {"Codigo", 2, "abc",
             "El valor 'abc' de Hasta Valor no es válido para el campo Codigo: se espera un "
             "número entero."},
            {"Importe", 1, "12,5,1",
             "El valor '12,5,1' de Desde Valor no es válido para el campo Importe: se espera un "
             "número."},
            {"Alta", 2, "31/02/2024",
             "El valor '31/02/2024' de Hasta Valor no es válido para el campo Alta: se espera "
             "una fecha (dd/mm/aaaa)."},
        };
        for (const auto &c : casos) {
            presentador->clear();
            int fila = -1;
            for (int f = 0; f < disenador.StringGrid->rowCount(); ++f) {
                if (disenador.StringGrid->item(f, 0)->text() == QLatin1String(c.campo))
                    fila = f;
            }
            EXPECT_GE(fila, 0) << c.campo;
            if (fila < 0)
                continue;
            disenador.StringGrid->item(fila, c.columna)->setText(QString::fromUtf8(c.texto));
            EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{QString::fromUtf8(c.aviso)});
            EXPECT_EQ(disenador.StringGrid->item(fila, c.columna)->text(), QString()) << c.texto;
            EXPECT_EQ(disenador.StringGrid->currentRow(), fila);
        }
        // Values that are their types' pass, and select.
        presentador->clear();
        rango(disenador, QStringLiteral("Codigo"), QStringLiteral("2"), QStringLiteral("4"));
        rango(disenador, QStringLiteral("Importe"), QStringLiteral("12,25"), QString());
        EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());
        EXPECT_TRUE(disenador.EjecutarSentenciaListado());
        EXPECT_EQ(disenador.Query1->RecordCount(), 2);

        // A value in the grid that the editor did not check: the run is refused with its
        // message, and nothing is listed.
        {
            const QSignalBlocker sinAviso(disenador.StringGrid);
            rango(disenador, QStringLiteral("Codigo"), QStringLiteral("2001x"), QString());
        }
        EXPECT_FALSE(disenador.EjecutarSentenciaListado());
        EXPECT_EQ(presentador->texts(Kind::Warning),
                  QStringList{QStringLiteral("El valor '2001x' de Desde Valor no es válido para "
                                             "el campo Codigo: se espera un número entero.")});
        EXPECT_EQ(conforme(disenador), nullptr);

        // The filter builder refuses it too, and adds no line.
        presentador->clear();
        disenador.MemoFiltros->clear();
        disenador.ListaCamposFiltros->setCurrentText(QStringLiteral("Codigo"));
        disenador.Operador->setCurrentText(QStringLiteral(">="));
        disenador.Valor->setText(QStringLiteral("abc"));
        disenador.pbAgregar->click();
        EXPECT_EQ(presentador->texts(Kind::Warning),
                  QStringList{QStringLiteral("El valor 'abc' no es válido para el campo Codigo: "
                                             "se espera un número entero.")});
        EXPECT_TRUE(disenador.MemoFiltros->toPlainText().isEmpty());
        return int(QDialog::Rejected);
    });
    DatosVentanasPrograma::ListadoProgramableTabla(socios);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// On a 1280x720 screen the designer fits with every button inside it, buttons a finger can
// press; its preview opens over the modal designer as a window the designer does not block, at
// the front with its first page. The pictures of both are kept for a look.
TEST_P(ListadoEntradasDb, ElDisenadorYSuVistaPreviaCabenEnLaPantalla)
{
    TOKTTable &socios = tabla(QStringLiteral("SOCIOS"));
    const QString capturas = qEnvironmentVariable("DUVUROV_CAPTURAS", QDir::tempPath());
    presentador->answerModal([&](QDialog &d) {
        auto &disenador = static_cast<TfGENECPRO &>(d);
        // As exec() shows it.
        disenador.setWindowModality(Qt::ApplicationModal);
        disenador.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&disenador));
        const QSize minimo = disenador.minimumSizeHint();
        // The screen's work area less a window frame.
        EXPECT_LE(minimo.width(), 1260) << minimo.width();
        EXPECT_LE(minimo.height(), 660) << minimo.height();
        // The design size scaled at 112.5 % is brought back within the screen.
        disenador.resize(1328, 765);
        disenador.AjustarAPantalla();
        const QRect zona = disenador.screen()->availableGeometry();
        if (zona.width() >= minimo.width() + 20 && zona.height() >= minimo.height() + 40) {
            EXPECT_TRUE(zona.contains(disenador.frameGeometry()))
                << disenador.width() << "x" << disenador.height();
        }
        disenador.resize(1260, 660);
        QApplication::processEvents();
        const QRect dentro = disenador.rect();
        for (QPushButton *b : disenador.findChildren<QPushButton *>()) {
            // The buttons on screen now (those of the pages not shown are not).
            if (!b->isVisible() || b->window() != &disenador)
                continue;
            const QRect r(b->mapTo(&disenador, QPoint(0, 0)), b->size());
            EXPECT_TRUE(dentro.contains(r)) << b->objectName().toStdString();
            EXPECT_GE(b->height(), 36) << b->objectName().toStdString();
        }
        elegir(disenador, {QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                           QStringLiteral("Importe"), QStringLiteral("Alta")});
        disenador.grab().save(capturas + QStringLiteral("/disenador-listados-1280x720.png"));

        QPointer<TfGENEPREV> vista = conforme(disenador);
        EXPECT_TRUE(vista);
        if (!vista)
            return int(QDialog::Rejected);
        EXPECT_TRUE(vista->isVisible());
        EXPECT_TRUE(vista->isWindow());
        EXPECT_EQ(vista->parentWidget(), nullptr);
        // It fits a 1280x720 screen, and its screen.
        EXPECT_LE(vista->minimumSizeHint().width(), 1260);
        EXPECT_LE(vista->minimumSizeHint().height(), 660);
        if (zona.width() >= vista->minimumSizeHint().width() + 20) {
            EXPECT_TRUE(zona.contains(vista->frameGeometry()));
        }
        // The modal designer stands for the preview's window, so it does not block it.
        EXPECT_TRUE(vista->windowHandle());
        if (!vista->windowHandle())
            return int(QDialog::Rejected);
        EXPECT_EQ(vista->windowHandle()->transientParent(), disenador.windowHandle());
        EXPECT_TRUE(esperarFin(*vista));
        EXPECT_GE(vista->UltimaPagina, 1);
        // In front, with its first page.
        EXPECT_EQ(QApplication::activeWindow(), vista.data());
        EXPECT_EQ(vista->PaginaActual(), 1);
        // A click on its zoom buttons reaches it through the window system while the designer
        // is modal.
        const int zoom = vista->Zoom();
        vista->SpinEditZoom->setValue(50);
        QWidget *boton = vista->pb_ZoomTo100;
        QTest::mouseClick(vista->windowHandle(), Qt::LeftButton, {},
                          boton->mapTo(vista.data(), boton->rect().center()));
        EXPECT_EQ(vista->Zoom(), 100) << zoom;
        vista->grab().save(capturas + QStringLiteral("/vista-previa-listado-1280x720.png"));
        delete vista.data();
        disenador.hide();
        return int(QDialog::Rejected);
    });
    DatosVentanasPrograma::ListadoProgramableTabla(socios);
    EXPECT_TRUE(presentador->allAnswersUsed());
}
