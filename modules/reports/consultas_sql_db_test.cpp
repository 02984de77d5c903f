// The users' stored queries on each engine, opened as the program opens them (the listings
// module installed at start-up, an entry of the user menu "Adicional1" clicked) and driven
// offscreen: the prompt panel, values that never change the statement, lists, who may run what,
// editing back and the print question.
#include "reports/consultas_sql.h"
#include "reports/modulo_sistema_informes.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/grid.h"
#include "data/xlsx_test_reader.h"
#include "datamodule/modulo_datos.h"
#include "modulos/modulos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/geneinic.h"
#include "services/menus_usuario.h"

#include "base/clock.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using Kind = plat::Presenter::Kind;

class ConsultasSQLDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("FILTRO"), QStringLiteral("Database"),
                                              QString()));
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        for (const auto &[codigo, categoria] :
             {std::pair{"ANA", "Normal"}, std::pair{"CONF", "Configurador"}}) {
            baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, "
                                                 "Categoria) VALUES (?, ?, ?)"),
                                  {QString::fromLatin1(codigo), QString::fromLatin1(codigo),
                                   QString::fromLatin1(categoria)});
        }
        Servicios().UsuarioActual = QStringLiteral("ANA");
        empresaActual().execute(
            QStringLiteral("CREATE TABLE CLIENTE (Codigo INT NOT NULL, Nombre VARCHAR(40) NULL, "
                           "Ciudad VARCHAR(40) NULL, Alta DATETIME NULL, Notas TEXT NULL, "
                           "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
        empresaActual().execute(
            QStringLiteral("CREATE TABLE PEDIDO (Numero INT NOT NULL, Cliente INT NULL, Importe "
                           "FLOAT NULL, CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (Numero))"));
        const QStringList nombres = {QStringLiteral("O'Neil"), QStringLiteral("A|B"),
                                     QStringLiteral("x)"), QStringLiteral("--y"),
                                     QStringLiteral("Pérez")};
        for (int i = 0; i < nombres.size(); ++i) {
            empresaActual().execute(
                QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Ciudad, Alta, Notas) VALUES "
                               "(?, ?, ?, '2024-03-05 10:30:00.000', ?)"),
                {i + 1, nombres.at(i), i % 2 ? QStringLiteral("Bilbao") : QStringLiteral("Vigo"),
                 QStringLiteral("Línea uno\r\nLínea dos")});
            empresaActual().execute(
                QStringLiteral("INSERT INTO PEDIDO (Numero, Cliente, Importe) VALUES (?, ?, ?)"),
                {100 + i, i + 1, 10.5 * (i + 1)});
        }
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());

        // The main form with its menu bar and MDI area, and the listings module installed as
        // the program's start-up installs it.
        auto *capa = new QVBoxLayout(&principal);
        auto *barra = new QMenuBar(&principal);
        capa->setMenuBar(barra);
        area = new QMdiArea(&principal);
        capa->addWidget(area);
        adicional = barra->addMenu(QStringLiteral("&Adicional"));
        adicional->menuAction()->setObjectName(QStringLiteral("Adicional1"));
        principal.resize(1280, 720);
        principal.show();
        FijarFormularioPrincipal(&principal);
        modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
        modulos.InstalarServicios();
        presentador->clear();
    }

    void TearDown() override
    {
        for (QMdiSubWindow *ventana : area ? area->subWindowList() : QList<QMdiSubWindow *>{})
            delete ventana;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormulariosMenuUsuario() = FormulariosMenuUsuarioHooks{};
        FijarFormularioPrincipal(nullptr);
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    void guardar(const QString &Descripcion, const QString &Sentencia,
                 const QString &Opciones = QString())
    {
        empresaActual().execute(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, "
                                               "Filtro, Instrucciones) VALUES ('SQL', ?, ?, ?)"),
                                {Descripcion, Sentencia, Opciones});
    }

    // Clicks the user menu's entry for the query, as the program does; the window it opened,
    // or nullptr when it closed (or none opened).
    TfGENEUSQL *abrir(const QString &Descripcion)
    {
        QAction *entrada = adicional->addAction(Descripcion);
        form().ItemMenuUsuarioOnClick(*entrada);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow *ventana : area->subWindowList()) {
            if (auto *consulta = qobject_cast<TfGENEUSQL *>(ventana->widget());
                consulta && consulta->windowTitle() == Descripcion)
                return consulta;
        }
        return nullptr;
    }

    // The values of a column of the rows the window holds, in order.
    static QStringList columna(TfGENEUSQL &Ventana, const QString &Campo)
    {
        QStringList valores;
        plat::DataSet &datos = *Ventana.ClientDataSet1;
        if (!datos.Active())
            return valores;
        datos.First();
        while (!datos.Eof()) {
            valores.append(datos.FieldByName(Campo)->AsString());
            datos.Next();
        }
        datos.First();
        return valores;
    }

    static void teclear(TfGENEUSQL &Ventana, int Indice, const QString &Texto)
    {
        Ventana.edParametros.at(Indice)->setText(Texto);
    }

    QStringList filasEmpresa(const QString &Sentencia)
    {
        return BasesDatosDbTest::filas(empresaActual(), Sentencia);
    }

    std::unique_ptr<TModuloDatos> modulo;
    QWidget principal;
    QMdiArea *area = nullptr;
    QMenu *adicional = nullptr;
    RegistroModulos modulos;
};
INSTANTIATE_FOR_ENGINES(ConsultasSQLDb);

// The values typed reach the statement only as bound values: quotes, "|", brackets and comment
// marks find the rows that hold them literally, and the statement stays as stored.
TEST_P(ConsultasSQLDb, LosValoresNoCambianLaSentencia)
{
    const QString sentencia =
        QStringLiteral("SELECT Codigo, Nombre FROM CLIENTE WHERE Nombre = :$Nombre OR "
                       "Nombre = :$Otro ORDER BY Codigo");
    guardar(QStringLiteral("Por nombre"), sentencia);
    TfGENEUSQL *ventana = abrir(QStringLiteral("Por nombre"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->edParametros.size(), 2);
    EXPECT_TRUE(ventana->PanelParametros->isVisible());
    EXPECT_FALSE(ventana->ClientDataSet1->Active()); // nothing runs before "Aplicar"

    struct Caso
    {
        const char *nombre;
        const char *otro;
        QStringList codigos;
    };
    const Caso casos[] = {
        {"O'Neil", "", {"1"}},
        {"A|B", "x)", {"2", "3"}},
        {"--y", "' OR '1'='1", {"4"}},
        {"x') OR 1=1 --", "A", {}},
    };
    for (const Caso &caso : casos) {
        teclear(*ventana, 0, QString::fromUtf8(caso.nombre));
        teclear(*ventana, 1, QString::fromUtf8(caso.otro));
        ventana->pbAplicar->click();
        EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")), caso.codigos) << caso.nombre;
        EXPECT_EQ(ventana->SentenciaSQL, sentencia);
    }
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{"5"});
}

// A list mark takes the values typed separated by ",", each bound by itself, in "IN :*L" and
// "IN (:*L)" alike; an empty list finds nothing.
TEST_P(ConsultasSQLDb, ListaDeValores)
{
    guardar(QStringLiteral("Lista"),
            QStringLiteral("SELECT Codigo FROM CLIENTE WHERE Codigo IN :*Codigos AND Nombre NOT "
                           "IN (:*Nombres) ORDER BY Codigo"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Lista"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->edParametros.size(), 2);
    EXPECT_EQ(ventana->edParametros.at(0)->text(), QStringLiteral("Codigos"));
    teclear(*ventana, 0, QStringLiteral("1, 3,4"));
    teclear(*ventana, 1, QStringLiteral("zz"));
    ventana->pbAplicar->click();
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    teclear(*ventana, 1, QStringLiteral("--y,O'Neil"));
    ventana->pbAplicar->click();
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")), QStringList{QStringLiteral("3")});
    teclear(*ventana, 0, QString());
    ventana->pbAplicar->click();
    EXPECT_TRUE(columna(*ventana, QStringLiteral("Codigo")).isEmpty());
}

// A statement that is no query, with a number mark: the panel asks for the data without a grid;
// a configurator is asked first and then told it ended; a plain user is refused and nothing
// changes.
TEST_P(ConsultasSQLDb, ProcesoConParametroSoloParaConfiguradores)
{
    guardar(QStringLiteral("Mudar"),
            QStringLiteral("UPDATE CLIENTE SET Ciudad = 'Soria' WHERE Codigo = :#Codigo"));
    Servicios().UsuarioActual = QStringLiteral("CONF");
    TfGENEUSQL *ventana = abrir(QStringLiteral("Mudar"));
    ASSERT_TRUE(ventana);
    EXPECT_EQ(ventana->LBPanelParametros->text(),
              QStringLiteral("Introduzca los datos para realizar el proceso"));
    EXPECT_FALSE(ventana->PanelRejilla->isVisible());
    EXPECT_FALSE(ventana->pbFont->isEnabled());
    teclear(*ventana, 0, QStringLiteral("2"));
    presentador->answerQuestion(true);
    ventana->pbAplicar->click();
    EXPECT_EQ(presentador->texts(Kind::Question).size(), 1);
    EXPECT_EQ(presentador->texts(Kind::Information),
              QStringList{QStringLiteral("El proceso ha finalizado correctamente")});
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT Codigo FROM CLIENTE WHERE Ciudad = 'Soria'")),
              QStringList{QStringLiteral("2")});

    // Answering no runs nothing.
    presentador->clear();
    teclear(*ventana, 0, QStringLiteral("3"));
    presentador->answerQuestion(false);
    ventana->pbAplicar->click();
    EXPECT_TRUE(presentador->texts(Kind::Information).isEmpty());
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE Ciudad = 'Soria'")),
              QStringList{QStringLiteral("1")});

    // A plain user is refused before any question.
    presentador->clear();
    Servicios().UsuarioActual = QStringLiteral("ANA");
    ventana = abrir(QStringLiteral("Mudar"));
    ASSERT_TRUE(ventana);
    teclear(*ventana, 0, QStringLiteral("4"));
    ventana->pbAplicar->click();
    EXPECT_TRUE(presentador->texts(Kind::Question).isEmpty());
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(Kind::Warning).first().contains(QLatin1String("Configurador")));
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE Ciudad = 'Soria'")),
              QStringList{QStringLiteral("1")});
}

// A statement that writes never runs for a plain user, whether it passes for a query or not;
// without marks the window closes.
TEST_P(ConsultasSQLDb, SentenciasQueEscribenRechazadasAUnUsuario)
{
    guardar(QStringLiteral("Borrar disfrazado"),
            QStringLiteral("SELECT * FROM CLIENTE; DELETE FROM CLIENTE"));
    guardar(QStringLiteral("Borrar"), QStringLiteral("DELETE FROM CLIENTE"));
    guardar(QStringLiteral("Copiar"), QStringLiteral("SELECT * INTO COPIA FROM CLIENTE"));
    for (const QString &nombre : {QStringLiteral("Borrar disfrazado"), QStringLiteral("Borrar"),
                                  QStringLiteral("Copiar")}) {
        presentador->clear();
        EXPECT_FALSE(abrir(nombre)) << nombre.toStdString();
        EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1) << nombre.toStdString();
        EXPECT_TRUE(presentador->texts(Kind::Question).isEmpty());
    }
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{"5"});
}

// Starting texts by mark and default, a repeated mark asked once and given to both places, and
// the inner panel's width by the number of prompts.
TEST_P(ConsultasSQLDb, PanelDeParametros)
{
    guardar(QStringLiteral("Tres"),
            QStringLiteral("SELECT Codigo FROM CLIENTE WHERE Alta >= :&Desde(DiaActual) OR "
                           "Alta >= :&Hasta OR Codigo > :#Minimo OR Nombre = :$Texto"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Tres"));
    ASSERT_TRUE(ventana);
    QStringList textos;
    for (const plat::Edit *edit : std::as_const(ventana->edParametros))
        textos.append(edit->text());
    EXPECT_EQ(textos, (QStringList{plat::regional::dateToStr(plat::today()),
                                   QStringLiteral("1/1/1900"), QStringLiteral("0"), QString()}));
    EXPECT_EQ(ventana->lbParametros.at(2)->text(), QStringLiteral("Minimo"));
    EXPECT_EQ(ventana->PanelInterno->width(), 573);

    guardar(QStringLiteral("Repetido"),
            QStringLiteral("SELECT Codigo FROM CLIENTE WHERE Nombre = :$Nombre OR Ciudad = "
                           ":$Ciudad OR Notas = :$nombre OR Codigo = :#Uno"));
    ventana = abrir(QStringLiteral("Repetido"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->edParametros.size(), 4);
    EXPECT_TRUE(ventana->edParametros.at(0)->isVisible());
    EXPECT_FALSE(ventana->edParametros.at(2)->isVisible());
    EXPECT_EQ(ventana->PanelInterno->width(), 494); // three asked, two rows
    EXPECT_EQ(ventana->PanelInterno->height(), 24 * 2 + 2);
    teclear(*ventana, 0, QStringLiteral("Pérez"));
    teclear(*ventana, 1, QStringLiteral("nadie"));
    ventana->pbAplicar->click();
    EXPECT_EQ(ventana->edParametros.at(2)->text(), QStringLiteral("Pérez"));
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")), QStringList{QStringLiteral("5")});

    guardar(QStringLiteral("Uno"), QStringLiteral("SELECT Codigo FROM CLIENTE WHERE Codigo = "
                                                  ":#Codigo"));
    ventana = abrir(QStringLiteral("Uno"));
    ASSERT_TRUE(ventana);
    EXPECT_EQ(ventana->PanelInterno->width(), 325);
}

// Letters in a number stop the run with the validator's message; the grid keeps what it had. A
// number with a decimal comma runs.
TEST_P(ConsultasSQLDb, ValoresIncorrectos)
{
    guardar(QStringLiteral("Importes"),
            QStringLiteral("SELECT Numero FROM PEDIDO WHERE Importe > :#Importe AND Numero < "
                           ":&Fecha(1/1/2020) OR Numero > 0 ORDER BY Numero"));
    guardar(QStringLiteral("Minimo"),
            QStringLiteral("SELECT Numero FROM PEDIDO WHERE Importe > :#Importe ORDER BY Numero"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Minimo"));
    ASSERT_TRUE(ventana);
    teclear(*ventana, 0, QStringLiteral("30,5"));
    ventana->pbAplicar->click();
    EXPECT_EQ(columna(*ventana, QStringLiteral("Numero")),
              (QStringList{QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("104")}));
    presentador->clear();
    teclear(*ventana, 0, QStringLiteral("12abc"));
    ventana->pbAplicar->click();
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("¡El valor de Importe es incorrecto! Repita por favor.")});
    EXPECT_EQ(columna(*ventana, QStringLiteral("Numero")).size(), 3);

    ventana = abrir(QStringLiteral("Importes"));
    ASSERT_TRUE(ventana);
    presentador->clear();
    teclear(*ventana, 0, QStringLiteral("x"));
    teclear(*ventana, 1, QStringLiteral("31/02/2024"));
    ventana->pbAplicar->click();
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 2); // every failure is told
    EXPECT_FALSE(ventana->ClientDataSet1->Active());
}

// A time in a literal or written in the statement is no mark: the query runs at once, and its
// memo column shows on one line.
TEST_P(ConsultasSQLDb, UnaHoraNoEsUnParametro)
{
    guardar(QStringLiteral("Horas"),
            QStringLiteral("SELECT Codigo, Notas, '10:30' AS Texto FROM CLIENTE WHERE Alta >= "
                           "'2024-03-05 10:30:00' ORDER BY Codigo"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Horas"));
    ASSERT_TRUE(ventana);
    EXPECT_FALSE(ventana->EsConsultaInteractiva);
    EXPECT_TRUE(ventana->edParametros.isEmpty());
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")).size(), 5);
    EXPECT_TRUE(ventana->pbExportar->isEnabled());
    EXPECT_TRUE(ventana->pbExcel_Exportar->isEnabled());
    EXPECT_TRUE(ventana->pbImprimir->isEnabled());
    EXPECT_FALSE(ventana->pbImportar->isEnabled());
}

// A query of one table that shows its key can be edited back: the edit stays in the window
// until "Guardar los cambios" writes it.
TEST_P(ConsultasSQLDb, EdicionDeUnaTablaConSuClave)
{
    guardar(QStringLiteral("Clientes"),
            QStringLiteral("SELECT Codigo, Nombre, Ciudad FROM CLIENTE WHERE Ciudad = :$Ciudad "
                           "ORDER BY Codigo"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Clientes"));
    ASSERT_TRUE(ventana);
    EXPECT_TRUE(ventana->pbEditar->isEnabled());
    ventana->pbEditar->click();
    EXPECT_TRUE(ventana->pbEditar->isChecked());
    EXPECT_EQ(presentador->texts(Kind::Information).size(), 1);
    teclear(*ventana, 0, QStringLiteral("Bilbao"));
    ventana->pbAplicar->click();
    ASSERT_EQ(columna(*ventana, QStringLiteral("Codigo")),
              (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_TRUE(ventana->pbGuardar_Cambios->isEnabled());

    plat::DataSet &datos = *ventana->ClientDataSet1;
    datos.Last();
    datos.Edit();
    datos.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Nuevo ' nombre"));
    datos.Post();
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 4")),
              QStringList{QStringLiteral("--y")});
    ventana->pbGuardar_Cambios->click();
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 4")),
              QStringList{QStringLiteral("Nuevo ' nombre")});
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{"5"});
}

// A join, a query without the key and a query with expressions cannot be edited: the edit button
// is disabled and says why, and nothing is written.
TEST_P(ConsultasSQLDb, SinEdicionFueraDeUnaTablaConClave)
{
    guardar(QStringLiteral("Unidos"),
            QStringLiteral("SELECT C.Codigo, C.Nombre, P.Numero FROM CLIENTE C JOIN PEDIDO P ON "
                           "P.Cliente = C.Codigo"));
    guardar(QStringLiteral("Sin clave"), QStringLiteral("SELECT Nombre FROM CLIENTE"));
    guardar(QStringLiteral("Alias"), QStringLiteral("SELECT Nombre AS Codigo, Codigo AS Nombre "
                                                    "FROM CLIENTE"));
    for (const QString &nombre :
         {QStringLiteral("Unidos"), QStringLiteral("Sin clave"), QStringLiteral("Alias")}) {
        TfGENEUSQL *ventana = abrir(nombre);
        ASSERT_TRUE(ventana) << nombre.toStdString();
        EXPECT_GT(ventana->ClientDataSet1->RecordCount(), 0);
        EXPECT_FALSE(ventana->pbEditar->isEnabled()) << nombre.toStdString();
        EXPECT_TRUE(ventana->pbEditar->toolTip().contains(QLatin1String("clave")));
        ventana->pbEditar->click();
        EXPECT_FALSE(ventana->pbEditar->isChecked());
        EXPECT_FALSE(ventana->ClientDataSet1->CanModify());
        ventana->pbGuardar_Cambios->click();
    }
    EXPECT_EQ(filasEmpresa(QStringLiteral("SELECT Codigo, Nombre FROM CLIENTE WHERE Codigo = 1")),
              QStringList{QStringLiteral("1|O'Neil")});
}

// A query whose authorised users leave the user out is refused from the menu and again when the
// window runs it.
TEST_P(ConsultasSQLDb, SoloLosUsuariosAutorizados)
{
    guardar(QStringLiteral("Reservada"), QStringLiteral("SELECT Codigo FROM CLIENTE"),
            QStringLiteral("UsuariosAutorizados=CONF,"));
    EXPECT_FALSE(abrir(QStringLiteral("Reservada")));
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(Kind::Warning).first().contains(QLatin1String("autorizado")));

    Servicios().UsuarioActual = QStringLiteral("CONF");
    TfGENEUSQL *ventana = abrir(QStringLiteral("Reservada"));
    ASSERT_TRUE(ventana);
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")).size(), 5);
    Servicios().UsuarioActual = QStringLiteral("ANA");
    presentador->clear();
    QString resultado;
    ventana->EjecutarConsulta(ventana->SentenciaSQL, ventana->Instrucciones, resultado);
    EXPECT_EQ(resultado, QStringLiteral("Error: No ha sido posible realizar la consulta SQL"));
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1);
}

// Printing asks about the preview first; the grid font goes with the listing. And a look at the
// window as an operator sees it.
TEST_P(ConsultasSQLDb, ImpresionYAspecto)
{
    guardar(QStringLiteral("Clientes por ciudad"),
            QStringLiteral("SELECT Codigo, Nombre, Ciudad, Alta, Notas FROM CLIENTE WHERE "
                           "Ciudad <> :$Ciudad(Soria) AND Alta >= :&Desde(01/01/2024) AND Codigo "
                           "<= :#Hasta(99) ORDER BY Codigo"),
            QStringLiteral("Font=Arial,Negrita,Azul,10"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Clientes por ciudad"));
    ASSERT_TRUE(ventana);
    ventana->pbAplicar->click();
    ASSERT_EQ(columna(*ventana, QStringLiteral("Codigo")).size(), 5);
    EXPECT_TRUE(ventana->DBGrid1->font().bold());

    presentador->answerQuestion(true);
    ventana->pbImprimir2_Apaisado->click();
    EXPECT_EQ(presentador->texts(Kind::Question),
              QStringList{QStringLiteral("¿Desea realizar una visualización previa?")});

    if (QMdiSubWindow *marco = qobject_cast<QMdiSubWindow *>(ventana->parentWidget()))
        marco->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(principal.grab().save(
        QStringLiteral("/tmp/consultas_sql_%1.png")
            .arg(isPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite"))));
}

// The rows go to a text file and to a spreadsheet through the data module, proposed as "SQL.TXT"
// and "SQL.XLS"; the values arrive whole.
TEST_P(ConsultasSQLDb, ExportacionesDeTextoYHoja)
{
    guardar(QStringLiteral("Todos"),
            QStringLiteral("SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Todos"));
    ASSERT_TRUE(ventana);
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    QStringList propuestos;
    const auto elegir = [&](const QString &Fichero) {
        return [&propuestos, Fichero](QDialog &Dialogo) {
            auto &archivos = static_cast<QFileDialog &>(Dialogo);
            propuestos.append(QFileInfo(archivos.selectedFiles().value(0)).fileName());
            archivos.selectFile(Fichero);
            return int(QDialog::Accepted);
        };
    };
    const QString texto = carpeta.filePath(QStringLiteral("consulta.txt"));
    presentador->answerModal(elegir(texto));
    presentador->answerQuestion(false); // no field definitions
    ventana->pbExportar->click();
    QFile archivo(texto);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString contenido = QString::fromLatin1(archivo.readAll());
    EXPECT_TRUE(contenido.contains(QLatin1String("O'Neil"))) << contenido.toStdString();
    EXPECT_TRUE(contenido.contains(QLatin1String("--y")));

    const QString hoja = carpeta.filePath(QStringLiteral("consulta.xlsx"));
    presentador->answerModal(elegir(hoja));
    ventana->pbExcel_Exportar->click();
    xlsxtest::Hoja leida;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(hoja, leida, error)) << error.toStdString();
    QStringList nombres;
    for (int fila = 1; fila <= leida.filas; ++fila)
        nombres.append(leida.celda(fila, 2).valor);
    EXPECT_TRUE(nombres.contains(QStringLiteral("A|B"))) << nombres.join(u',').toStdString();
    EXPECT_TRUE(nombres.contains(QStringLiteral("Pérez")));
    // The spreadsheet export writes .xlsx: it appends the extension to the name proposed.
    ASSERT_EQ(propuestos.size(), 2);
    EXPECT_EQ(propuestos.at(0), QStringLiteral("SQL.TXT"));
    EXPECT_TRUE(propuestos.at(1).startsWith(QLatin1String("SQL.XLS")))
        << propuestos.at(1).toStdString();
}

// The popup's filter by value keeps the rows equal to the value asked for; cancelling the
// filters brings every row back.
TEST_P(ConsultasSQLDb, FiltroPorValor)
{
    guardar(QStringLiteral("Ciudades"),
            QStringLiteral("SELECT Codigo, Nombre, Ciudad FROM CLIENTE ORDER BY Codigo"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Ciudades"));
    ASSERT_TRUE(ventana);
    ventana->DBGrid1->setCurrentIndex(ventana->DBGrid1->model()->index(0, 2));
    presentador->answerPrompt(QStringLiteral("Bilbao"));
    ventana->FiltrarRegistrosporValorIgualA->trigger();
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")),
              (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    ventana->CancelarFiltros1->trigger();
    EXPECT_EQ(columna(*ventana, QStringLiteral("Codigo")).size(), 5);
}

// Printing without the preview hands the rows to the run-time listing, in the orientation of the
// button, with the window's caption as its title: here into a PDF file chosen in the print
// dialog.
TEST_P(ConsultasSQLDb, ImpresionApaisadaDeLasFilas)
{
    guardar(QStringLiteral("Clientes impresos"),
            QStringLiteral("SELECT Codigo, Nombre, Ciudad FROM CLIENTE ORDER BY Codigo"));
    TfGENEUSQL *ventana = abrir(QStringLiteral("Clientes impresos"));
    ASSERT_TRUE(ventana);
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString pdf = carpeta.filePath(QStringLiteral("consulta.pdf"));
    presentador->answerQuestion(false); // no preview: straight to the printer
    presentador->answerModal([&pdf](QDialog &Dialogo) {
        QPrinter *impresora = static_cast<QPrintDialog &>(Dialogo).printer();
        impresora->setOutputFormat(QPrinter::PdfFormat);
        impresora->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    ventana->pbImprimir2_Apaisado->click();
    ASSERT_TRUE(QFile::exists(pdf)) << presentador->texts().join(u'\n').toStdString();

    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString paginas = QString::fromUtf8(texto.readAllStandardOutput());
    for (const char *valor : {"Clientes impresos", "O'Neil", "A|B", "--y", "Pérez", "Bilbao"})
        EXPECT_TRUE(paginas.contains(QString::fromUtf8(valor))) << valor;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QRegularExpressionMatch tamano =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(tamano.hasMatch());
    EXPECT_GT(tamano.captured(1).toDouble(), tamano.captured(2).toDouble()); // landscape
}
