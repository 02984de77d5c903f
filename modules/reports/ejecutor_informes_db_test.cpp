// The custom report runner on each engine, opened as the program opens it (the reports module
// installed at start-up, an entry of the user menu "Informes1" clicked) and driven offscreen:
// the values asked, their checks and binding, who may run a report, its listing and its
// failures.
#include "reports/almacen_informes.h"
#include "reports/definicion_informe.h"
#include "reports/ejecutor_informes.h"
#include "reports/listado_informe.h"
#include "reports/modulo_sistema_informes.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/query.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/parametros_sentencias.h"
#include "modulos/modulos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/geneinic.h"
#include "services/menus_usuario.h"

#include "base/clock.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <tuple>

using Kind = plat::Presenter::Kind;

namespace {

const QString kNoDisponible = QStringLiteral("¡El informe no está disponible!");

class EjecutorInformesDb : public BasesDatosDbTest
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
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        for (const auto &[codigo, categoria, perfil] :
             {std::tuple{"ANA", "Normal", ""}, std::tuple{"JEFA", "Normal", ""},
              std::tuple{"LUIS", "Normal", "JEFA"}, std::tuple{"CONF", "Configurador", ""}}) {
            baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, "
                                                 "Categoria, CodigoUsuarioPerfil) VALUES "
                                                 "(?, ?, ?, ?)"),
                                  {QString::fromLatin1(codigo), QString::fromLatin1(codigo),
                                   QString::fromLatin1(categoria), QString::fromLatin1(perfil)});
        }
        Servicios().UsuarioActual = QStringLiteral("ANA");
        empresaActual().execute(QStringLiteral(
            "CREATE TABLE PEDIDO (Numero INT NOT NULL, Cliente VARCHAR(40) NULL, Serie "
            "VARCHAR(5) NULL, Fecha DATETIME NULL, Importe FLOAT NULL, CONSTRAINT "
            "PEDIDO_Clave1 PRIMARY KEY (Numero))"));
        const QStringList clientes = {QStringLiteral("a"),       QStringLiteral("b"),
                                      QStringLiteral("c"),       QStringLiteral("O'Neil"),
                                      QStringLiteral("Cliente"), QString(40, u'x')};
        for (int i = 0; i < clientes.size(); ++i) {
            empresaActual().execute(
                QStringLiteral("INSERT INTO PEDIDO (Numero, Cliente, Serie, Fecha, Importe) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {i + 1, clientes.at(i), i < 3 ? QStringLiteral("A") : QStringLiteral("B"),
                 QStringLiteral("2024-03-0%1 00:00:00.000").arg(i + 1), 10.0 * (i + 1)});
        }
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());

        // The main form with its menu bar and MDI area, and the reports module installed as the
        // program's start-up installs it.
        auto *capa = new QVBoxLayout(&principal);
        auto *barra = new QMenuBar(&principal);
        capa->setMenuBar(barra);
        area = new QMdiArea(&principal);
        capa->addWidget(area);
        informes = barra->addMenu(QStringLiteral("&Informes"));
        informes->menuAction()->setObjectName(QStringLiteral("Informes1"));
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
        Servicios().IdiomaAplicacion.clear();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // A report over PEDIDO: its rows' numbers in order, under these restrictions. Its stored
    // SQL text is one the runner must never run.
    static DefinicionInforme pedidos(const QStringList &Restricciones)
    {
        DefinicionInforme d;
        d.Tablas = {QStringLiteral("PEDIDO")};
        d.Columnas = {QStringLiteral("PEDIDO.Numero"), QStringLiteral("PEDIDO.Cliente"),
                      QStringLiteral("PEDIDO.Serie"), QStringLiteral("PEDIDO.Importe")};
        d.Restricciones = Restricciones;
        d.Ordenacion = {QStringLiteral("PEDIDO.Numero")};
        d.Opciones = QStringLiteral("FormatoColumnar,");
        return d;
    }

    void guardar(const QString &Nombre, const DefinicionInforme &Definicion)
    {
        GuardarInforme(
            empresaActual(),
            {Nombre, QStringLiteral("SELECT TOP 1 * FROM [OTRA BASE]..NADA"), Definicion.Texto()});
    }

    // Clicks the user menu's entry for the report, as the program does: the runner it opened, or
    // nullptr when none stayed open.
    TfGENEUINF *abrir(const QString &Nombre)
    {
        const QPointer<QWidget> antes = UltimaVentanaInformeUsuario();
        QAction *entrada = informes->addAction(Nombre);
        form().ItemMenuUsuarioOnClick(*entrada);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *ultima = UltimaVentanaInformeUsuario();
        return ultima && ultima != antes ? qobject_cast<TfGENEUINF *>(ultima) : nullptr;
    }

    // The numbers of the rows the last run's listing received, in order.
    static QStringList numeros(TfGENEUINF &Ventana)
    {
        QStringList valores;
        if (!Ventana.UltimoListado || !Ventana.UltimoListado->DataSet)
            return {QStringLiteral("sin listado")};
        plat::DataSet &datos = *Ventana.UltimoListado->DataSet;
        for (datos.First(); !datos.Eof(); datos.Next())
            valores.append(datos.FieldByName(QStringLiteral("Numero"))->AsString());
        datos.First();
        return valores;
    }

    // The edits shown, in order.
    static QList<plat::Edit *> visibles(TfGENEUINF &Ventana)
    {
        QList<plat::Edit *> edits;
        for (plat::Edit *edit : std::as_const(Ventana.edParametros)) {
            if (!edit->isHidden())
                edits.append(edit);
        }
        return edits;
    }

    // Runs the report into a PDF file through the printer dialog; the pages' text.
    QString imprimir(TfGENEUINF &Ventana)
    {
        QTemporaryDir carpeta;
        const QString pdf = carpeta.filePath(QStringLiteral("informe.pdf"));
        Ventana.VisualizacionPrevia->setChecked(false);
        presentador->answerModal([&pdf](QDialog &Dialogo) {
            QPrinter *impresora = static_cast<QPrintDialog &>(Dialogo).printer();
            impresora->setOutputFormat(QPrinter::PdfFormat);
            impresora->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        Ventana.pbListar->click();
        Ventana.VisualizacionPrevia->setChecked(true);
        if (!QFile::exists(pdf))
            return QString();
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        texto.waitForFinished(60000);
        return QString::fromUtf8(texto.readAllStandardOutput());
    }

    std::unique_ptr<TModuloDatos> modulo;
    QWidget principal;
    QMdiArea *area = nullptr;
    QMenu *informes = nullptr;
    RegistroModulos modulos;
};
INSTANTIATE_FOR_ENGINES(EjecutorInformesDb);

// A report without variables says so and lists at once from its definition (the stored SQL text
// is never run). The runner stays open; each run's rows belong to its own preview, which keeps
// them after another run and after the runner closes.
TEST_P(EjecutorInformesDb, SinVariablesListaYCadaVistaPreviaGuardaSusFilas)
{
    guardar(QStringLiteral("Todos los pedidos"), pedidos({}));
    TfGENEUINF *ventana = abrir(QStringLiteral("Todos los pedidos"));
    ASSERT_TRUE(ventana) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Todos los pedidos"));
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(ventana->parentWidget()));
    EXPECT_TRUE(ventana->edParametros.isEmpty());
    ASSERT_TRUE(ventana->LBSinRestricciones);
    EXPECT_EQ(ventana->LBSinRestricciones->text(),
              QStringLiteral("No hay restricciones definidas para este informe"));
    EXPECT_TRUE(ventana->VisualizacionPrevia->isChecked());
    EXPECT_FALSE(ventana->ListarSoloTotales->isChecked());
    EXPECT_GE(ventana->pbListar->height(), 40);
    EXPECT_GE(ventana->pbSalir->height(), 40);

    ventana->pbListar->click();
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    const QStringList todos = {"1", "2", "3", "4", "5", "6"};
    EXPECT_EQ(numeros(*ventana), todos);
    QPointer<TfGENELPRO> primero = ventana->UltimoListado;
    ASSERT_TRUE(primero);
    EXPECT_EQ(primero->Titulo, QStringLiteral("Todos los pedidos"));

    // Another run: a second preview; the first keeps its rows.
    ventana->pbListar->click();
    ASSERT_TRUE(ventana->UltimoListado);
    EXPECT_NE(ventana->UltimoListado.data(), primero.data());
    EXPECT_EQ(UltimaVentanaInformeUsuario(), ventana);

    // The runner closed: the previews still hold their rows.
    QPointer<TfGENEUINF> runner = ventana;
    ventana->pbSalir->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(runner);
    EXPECT_EQ(UltimaVentanaInformeUsuario(), nullptr);
    ASSERT_TRUE(primero);
    ASSERT_TRUE(primero->DataSet);
    EXPECT_EQ(primero->DataSet->RecordCount(), 6);
}

// Defaults ("DiaActual" is today, "(A)" is A), a variable used twice asked once and given to both
// places, a list variable bound value by value (a,b,,c; empty: no row; ":*Cli" apart from
// ":*Cliente"), a text bound whole however long, and quotes that stay values.
TEST_P(EjecutorInformesDb, ValoresPorDefectoRepetidosYListas)
{
    guardar(QStringLiteral("Con valores"),
            pedidos({QStringLiteral("PEDIDO.Fecha <= :&Hasta(DiaActual)"),
                     QStringLiteral("PEDIDO.Serie = :$Serie(A)"),
                     QStringLiteral("PEDIDO.Numero >= :#Minimo"),
                     QStringLiteral("PEDIDO.Numero <> :#Minimo")}));
    TfGENEUINF *ventana = abrir(QStringLiteral("Con valores"));
    ASSERT_TRUE(ventana) << presentador->texts().join(u'\n').toStdString();
    ASSERT_EQ(ventana->edParametros.size(), 4);
    const QList<plat::Edit *> edits = visibles(*ventana);
    ASSERT_EQ(edits.size(), 3);
    EXPECT_EQ(edits.at(0)->text(), plat::regional::dateToStr(plat::today()));
    EXPECT_EQ(edits.at(1)->text(), QStringLiteral("A"));
    EXPECT_EQ(edits.at(2)->text(), QString());
    EXPECT_EQ(ventana->lbParametros.at(2)->text(), QStringLiteral("Minimo"));
    EXPECT_TRUE(ventana->edParametros.at(3)->isHidden());
    EXPECT_FALSE(ventana->LBSinRestricciones);

    edits.at(2)->setText(QStringLiteral("1"));
    ventana->pbListar->click();
    // Serie A holds 1 to 3; the repeated "Minimo" leaves 1 out in its second place.
    EXPECT_EQ(numeros(*ventana), (QStringList{"2", "3"}));
    EXPECT_EQ(ventana->edParametros.at(3)->text(), QStringLiteral("1"));

    guardar(QStringLiteral("Listas"), pedidos({QStringLiteral("PEDIDO.Cliente IN ( :*Cliente )"),
                                               QStringLiteral("PEDIDO.Cliente NOT IN ( :*Cli )")}));
    ventana = abrir(QStringLiteral("Listas"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(visibles(*ventana).size(), 2);
    struct Caso
    {
        QString cliente;
        QString cli;
        QStringList numeros;
    };
    const Caso casos[] = {
        {QStringLiteral("a,b,,c"), QStringLiteral("z"), {"1", "2", "3"}},
        {QStringLiteral("a,b,,c"), QStringLiteral("b"), {"1", "3"}},
        {QStringLiteral("O'Neil,c') OR ('1'='1"), QStringLiteral("z"), {"4"}},
        {QString(), QStringLiteral("z"), {}},
        // Cut to the column's 40 characters it would find row 6: bound whole, it finds none.
        {QString(60, u'x'), QStringLiteral("z"), {}},
        {QString(40, u'x'), QStringLiteral("z"), {"6"}},
    };
    for (const Caso &caso : casos) {
        visibles(*ventana).at(0)->setText(caso.cliente);
        visibles(*ventana).at(1)->setText(caso.cli);
        ventana->pbListar->click();
        EXPECT_EQ(numeros(*ventana), caso.numeros) << caso.cliente.toStdString();
    }

    guardar(QStringLiteral("Texto largo"), pedidos({QStringLiteral("PEDIDO.Cliente = :$Cliente")}));
    ventana = abrir(QStringLiteral("Texto largo"));
    ASSERT_TRUE(ventana);
    for (const auto &[texto, esperados] : {std::pair{QString(60, u'x'), QStringList{}},
                                           std::pair{QString(40, u'x'), QStringList{"6"}},
                                           std::pair{QStringLiteral("O'Neil"), QStringList{"4"}}}) {
        visibles(*ventana).at(0)->setText(texto);
        ventana->pbListar->click();
        EXPECT_EQ(numeros(*ventana), esperados) << texto.toStdString();
    }
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM PEDIDO")),
              QStringList{"6"});
}

// A variable whose own name holds "_" is asked like any other: only a place listed again is a
// repeat.
TEST_P(EjecutorInformesDb, NombreConGuionBajoNoEsUnaRepeticion)
{
    guardar(QStringLiteral("Por serie"),
            pedidos({QStringLiteral("PEDIDO.Serie = :$Serie_Pedido"),
                     QStringLiteral("PEDIDO.Serie = :$Serie_Pedido")}));
    TfGENEUINF *ventana = abrir(QStringLiteral("Por serie"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->edParametros.size(), 2);
    ASSERT_EQ(visibles(*ventana).size(), 1);
    visibles(*ventana).at(0)->setText(QStringLiteral("B"));
    ventana->pbListar->click();
    EXPECT_EQ(numeros(*ventana), (QStringList{"4", "5", "6"}));
}

// Wrong numbers and dates: every wrong value told by its label, nothing runs.
TEST_P(EjecutorInformesDb, ValoresIncorrectosNoEjecutanNada)
{
    guardar(QStringLiteral("Por importe"),
            pedidos({QStringLiteral("PEDIDO.Importe >= :#ImporteMinimo"),
                     QStringLiteral("PEDIDO.Fecha >= :&Desde"),
                     QStringLiteral("PEDIDO.Numero <= :#Hasta(9)")}));
    TfGENEUINF *ventana = abrir(QStringLiteral("Por importe"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(visibles(*ventana).size(), 3);
    EXPECT_EQ(ventana->lbParametros.at(0)->text(), QStringLiteral("Importe Minimo"));
    visibles(*ventana).at(0)->setText(QStringLiteral("doce"));
    visibles(*ventana).at(1)->setText(QStringLiteral("31/02/2024"));
    ventana->pbListar->click();
    const QStringList avisos = presentador->texts(Kind::Warning);
    ASSERT_EQ(avisos.size(), 2) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos.at(0).contains(QLatin1String("Importe Minimo")))
        << avisos.at(0).toStdString();
    EXPECT_TRUE(avisos.at(1).contains(QLatin1String("fecha de Desde")))
        << avisos.at(1).toStdString();
    EXPECT_FALSE(ventana->UltimoListado);
    EXPECT_EQ(area->subWindowList().size(), 1); // no preview

    // Right values: a number with decimals and a date.
    presentador->clear();
    visibles(*ventana).at(0)->setText(QStringLiteral("25,5"));
    visibles(*ventana).at(1)->setText(QStringLiteral("2/3/2024"));
    ventana->pbListar->click();
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(numeros(*ventana), (QStringList{"3", "4", "5", "6"}));
}

// The listing's settings from the definition: columns with a group, a sum and the group column
// hidden, printed (without the preview) into a PDF whose pages hold the rows; cards with neither
// hidden columns, totals nor groups.
TEST_P(EjecutorInformesDb, AjustesDelListadoColumnasYFichas)
{
    DefinicionInforme d = pedidos({});
    d.Columnas = {QStringLiteral("PEDIDO.Serie"), QStringLiteral("PEDIDO.Numero"),
                  QStringLiteral("PEDIDO.Cliente AS 'Nombre cliente'"),
                  QStringLiteral("PEDIDO.Importe")};
    d.Ordenacion = {QStringLiteral("PEDIDO.Serie"), QStringLiteral("PEDIDO.Numero")};
    d.Grupos = {QStringLiteral("PEDIDO.Serie")};
    d.Sumatorios = {QStringLiteral("PEDIDO.Importe")};
    d.FormatoColumnas = QStringLiteral("-1|20|50|30|");
    d.Opciones = QStringLiteral("FormatoColumnar,OrientacionApaisada,");
    guardar(QStringLiteral("Pedidos por serie"), d);
    TfGENEUINF *ventana = abrir(QStringLiteral("Pedidos por serie"));
    ASSERT_TRUE(ventana);
    ventana->ListarSoloTotales->setChecked(false);
    ventana->pbListar->click();
    ASSERT_TRUE(ventana->UltimoListado);
    TfGENELPRO &columnas = *ventana->UltimoListado;
    EXPECT_FALSE(columnas.EsFormatoFicha);
    EXPECT_EQ(columnas.GroupExpression, QStringLiteral("Serie"));
    EXPECT_EQ(columnas.ColumnasConTotales, QStringLiteral("Importe"));
    EXPECT_EQ(columnas.Orientacion, QPageLayout::Landscape);
    EXPECT_EQ(columnas.DataSet->FieldByName(QStringLiteral("Serie"))->Tag(),
              TfGENELPRO::kTagOculto);
    EXPECT_EQ(columnas.DataSet->RecordCount(), 6);

    const QString paginas = imprimir(*ventana);
    ASSERT_FALSE(paginas.isEmpty()) << presentador->texts().join(u'\n').toStdString();
    for (const char *valor : {"Pedidos por serie", "O'Neil", "Cliente"})
        EXPECT_TRUE(paginas.contains(QString::fromUtf8(valor))) << valor;

    d.Opciones = QStringLiteral("FormatoFicha(2,4),");
    guardar(QStringLiteral("Fichas de pedidos"), d);
    ventana = abrir(QStringLiteral("Fichas de pedidos"));
    ASSERT_TRUE(ventana);
    ventana->pbListar->click();
    ASSERT_TRUE(ventana->UltimoListado);
    TfGENELPRO &fichas = *ventana->UltimoListado;
    EXPECT_TRUE(fichas.EsFormatoFicha);
    EXPECT_EQ(fichas.NumeroColumnasFicha, 2);
    EXPECT_EQ(fichas.NumeroLineasMemoFicha, 4);
    EXPECT_EQ(fichas.ColumnasConTotales, QStringLiteral("Ninguna"));
    EXPECT_TRUE(fichas.GroupExpression.isEmpty());
    EXPECT_TRUE(fichas.FormatoColumnas.isEmpty());
    for (const plat::Field *campo : fichas.DataSet->FieldList())
        EXPECT_NE(campo->Tag(), TfGENELPRO::kTagOculto) << campo->FieldName().toStdString();
    EXPECT_EQ(fichas.DataSet->RecordCount(), 6);
}

// Names that differ only in case or accents sort together in the database, so they are one
// group with one subtotal; rows without a name are one group of their own, first on every
// engine. 67 rows alternate "zeta", "Zeta", "ZETA " (a trailing blank, equal in the database) and
// "Zéta".
TEST_P(EjecutorInformesDb, UnGrupoQueSoloDifiereEnMayusculasTieneUnSubtotal)
{
    empresaActual().execute(QStringLiteral("CREATE TABLE PARTIDA (Numero INT NOT NULL, Nombre "
                                           "VARCHAR(20) NULL, Kilos FLOAT NULL, CONSTRAINT "
                                           "PARTIDA_Clave1 PRIMARY KEY (Numero))"));
    const QStringList zetas = {QStringLiteral("zeta"), QStringLiteral("Zeta"),
                               QStringLiteral("ZETA "), QStringLiteral("Zéta")};
    int numero = 0;
    const auto insertar = [&](const QVariant &Nombre, double Kilos) {
        empresaActual().execute(QStringLiteral("INSERT INTO PARTIDA VALUES (?, ?, ?)"),
                                {++numero, Nombre, Kilos});
    };
    for (int i = 0; i < 67; ++i)
        insertar(zetas.at(i % zetas.size()), 1);
    for (int i = 0; i < 3; ++i)
        insertar(QStringLiteral("alfa"), 100);
    for (int i = 0; i < 2; ++i)
        insertar(QVariant(QMetaType::fromType<QString>()), 1000);
    insertar(QString(), 10000); // an empty name is not a missing one

    DefinicionInforme d;
    d.Tablas = {QStringLiteral("PARTIDA")};
    d.Columnas = {QStringLiteral("PARTIDA.Nombre"), QStringLiteral("PARTIDA.Kilos")};
    d.Ordenacion = {QStringLiteral("PARTIDA.Nombre")};
    d.Grupos = {QStringLiteral("PARTIDA.Nombre")};
    d.Sumatorios = {QStringLiteral("PARTIDA.Kilos")};
    d.Opciones = QStringLiteral("FormatoColumnar,");
    guardar(QStringLiteral("Partidas por nombre"), d);
    TfGENEUINF *ventana = abrir(QStringLiteral("Partidas por nombre"));
    ASSERT_TRUE(ventana);
    ventana->ListarSoloTotales->setChecked(true);
    const QString paginas = imprimir(*ventana);
    ASSERT_FALSE(paginas.isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // The totals printed, in the listing's order: one per group, then the grand total.
    QStringList totales;
    for (const QString &linea : paginas.split(u'\n')) {
        const QString t = linea.trimmed();
        static const QRegularExpression total(QStringLiteral("^[0-9.]+(,[0-9]+)?$"));
        if (total.match(t).hasMatch())
            totales.append(t);
    }
    // The rows without a name first, as SQL Server sorts them, on every engine; then the empty
    // name, "alfa" and the zetas.
    EXPECT_EQ(totales, (QStringList{"2.000", "10.000", "300", "67", "12.367"}));
}

// A variable with decimals compared with an integer column compares as numbers, in the report
// runner and in a stored query alike (an engine that types the mark by the column would refuse
// "2,5" as an integer).
TEST_P(EjecutorInformesDb, UnaVariableConDecimalesFrenteAUnaColumnaEntera)
{
    guardar(QStringLiteral("Desde un numero"),
            pedidos({QStringLiteral("PEDIDO.Numero >= :#Desde"),
                     QStringLiteral("PEDIDO.Numero < :#Hasta")}));
    TfGENEUINF *ventana = abrir(QStringLiteral("Desde un numero"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(visibles(*ventana).size(), 2);
    const struct
    {
        const char *desde;
        const char *hasta;
        QStringList numeros;
    } casos[] = {
        {"2,5", "5", {"3", "4"}},
        {"2", "4,0001", {"2", "3", "4"}},
        {"-1,5", "1,5", {"1"}},
        {"5,99", "100", {"6"}},
    };
    for (const auto &caso : casos) {
        visibles(*ventana).at(0)->setText(QString::fromLatin1(caso.desde));
        visibles(*ventana).at(1)->setText(QString::fromLatin1(caso.hasta));
        ventana->pbListar->click();
        EXPECT_EQ(numeros(*ventana), caso.numeros) << caso.desde << " " << caso.hasta;
    }
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();

    // The stored queries bind through the same routine.
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Numero FROM PEDIDO WHERE Numero > :#Minimo ORDER BY "
                                   "Numero"));
    DatosParametrosSentencias::AsignaParametrosQuery(consulta, QStringList{QStringLiteral("4,5")});
    consulta.Open();
    QStringList leidos;
    for (consulta.First(); !consulta.Eof(); consulta.Next())
        leidos.append(consulta.FieldByName(QStringLiteral("Numero"))->AsString());
    EXPECT_EQ(leidos, (QStringList{"5", "6"}));
}

// A report that is not there, or whose definition gives no SQL, is unavailable: the window
// closes. The designer's way in says the same.
TEST_P(EjecutorInformesDb, InformeNoDisponible)
{
    EXPECT_FALSE(abrir(QStringLiteral("No existe")));
    EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{kNoDisponible});

    presentador->clear();
    guardar(QStringLiteral("Vacio"), DefinicionInforme{});
    EXPECT_FALSE(abrir(QStringLiteral("Vacio")));
    EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{kNoDisponible});

    presentador->clear();
    EXPECT_EQ(CrearVentanaInformeUsuario(QStringLiteral("Vacio")), nullptr);
    EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{kNoDisponible});
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// Who may run a report: everyone when nobody is listed, the listed users by their profile code,
// and configurators; checked when the runner opens and again before every run.
TEST_P(EjecutorInformesDb, UsuariosAutorizados)
{
    DefinicionInforme d = pedidos({});
    d.UsuariosAutorizados = QStringLiteral("JEFA,");
    guardar(QStringLiteral("Solo jefas"), d);
    struct Caso
    {
        const char *usuario;
        bool abre;
    };
    for (const Caso &caso :
         {Caso{"ANA", false}, Caso{"JEFA", true}, Caso{"LUIS", true}, Caso{"CONF", true}}) {
        presentador->clear();
        Servicios().UsuarioActual = QString::fromLatin1(caso.usuario);
        TfGENEUINF *ventana = abrir(QStringLiteral("Solo jefas"));
        EXPECT_EQ(ventana != nullptr, caso.abre) << caso.usuario;
        EXPECT_EQ(presentador->texts(Kind::Warning).size(), caso.abre ? 0 : 1) << caso.usuario;
        if (!caso.abre) {
            EXPECT_TRUE(presentador->texts(Kind::Warning)
                            .first()
                            .contains(QStringLiteral("No está autorizado")));
        }
    }

    // Open for LUIS; the list changes before he runs it: refused, nothing runs.
    Servicios().UsuarioActual = QStringLiteral("LUIS");
    TfGENEUINF *ventana = abrir(QStringLiteral("Solo jefas"));
    ASSERT_TRUE(ventana);
    d.UsuariosAutorizados = QStringLiteral("OTRA,");
    guardar(QStringLiteral("Solo jefas"), d);
    presentador->clear();
    ventana->pbListar->click();
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_FALSE(ventana->UltimoListado);
}

// Under a user language the menu shows the translated name: the runner finds the stored report
// through TXIDIOMA, and a name that no translation gives is taken as stored.
TEST_P(EjecutorInformesDb, NombreEnElIdiomaDelUsuario)
{
    guardar(QStringLiteral("Pedidos"), pedidos({}));
    baseGeneral().execute(QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES "
                                         "('EN', 'Pedidos', 'Orders')"));
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    TfGENEUINF *ventana = abrir(QStringLiteral("Orders"));
    ASSERT_TRUE(ventana) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(ventana->NombreInforme, QStringLiteral("Pedidos"));
    EXPECT_EQ(NombreInformeSeleccionado(), QStringLiteral("Pedidos"));

    baseGeneral().execute(QStringLiteral("DELETE FROM TXIDIOMA"));
    ventana = abrir(QStringLiteral("Pedidos"));
    ASSERT_TRUE(ventana) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(ventana->NombreInforme, QStringLiteral("Pedidos"));
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());
}

// A query that fails says why; nothing is printed and the runner stays for another try.
TEST_P(EjecutorInformesDb, FalloDeLaConsulta)
{
    DefinicionInforme d = pedidos({});
    d.Columnas.append(QStringLiteral("PEDIDO.NoExiste"));
    guardar(QStringLiteral("Roto"), d);
    TfGENEUINF *ventana = abrir(QStringLiteral("Roto"));
    ASSERT_TRUE(ventana);
    ventana->pbListar->click();
    const QStringList avisos = presentador->texts(Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(
        QStringLiteral("Error: No ha sido posible realizar la consulta SQL. Motivo: ")))
        << avisos.first().toStdString();
    EXPECT_FALSE(ventana->UltimoListado);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(ventana->StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(UltimaVentanaInformeUsuario(), ventana);
}

// Enter in the last edit lists, in another it moves on; Esc closes the runner. The same report
// opened again from the menu replaces the window. And a look at the window with three prompts.
TEST_P(EjecutorInformesDb, TeclasYAspecto)
{
    guardar(QStringLiteral("Pedidos entre fechas"),
            pedidos({QStringLiteral("PEDIDO.Fecha >= :&FechaDesde(01/03/2024)"),
                     QStringLiteral("PEDIDO.Fecha <= :&FechaHasta(DiaActual)"),
                     QStringLiteral("PEDIDO.Serie = :$Serie(B)")}));
    TfGENEUINF *ventana = abrir(QStringLiteral("Pedidos entre fechas"));
    ASSERT_TRUE(ventana);
    EXPECT_EQ(abrir(QStringLiteral("Pedidos entre fechas")) != nullptr, true);
    EXPECT_EQ(area->subWindowList().size(), 1); // the first one closed
    ventana = qobject_cast<TfGENEUINF *>(UltimaVentanaInformeUsuario());
    ASSERT_TRUE(ventana);
    const QList<plat::Edit *> edits = visibles(*ventana);
    ASSERT_EQ(edits.size(), 3);
    for (const plat::Edit *edit : edits)
        EXPECT_GE(edit->height(), 30);
    EXPECT_EQ(ventana->lbParametros.at(0)->text(), QStringLiteral("Fecha Desde"));

    QApplication::processEvents();
    const QImage imagen = principal.grab().toImage();
    const QString archivo =
        QStringLiteral("/tmp/ejecutor_informes_%1.png")
            .arg(isPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite"));
    EXPECT_TRUE(imagen.save(archivo));

    edits.at(0)->setFocus();
    QTest::keyClick(edits.at(0), Qt::Key_Return);
    EXPECT_FALSE(ventana->UltimoListado);
    edits.at(2)->setFocus();
    QTest::keyClick(edits.at(2), Qt::Key_Return);
    EXPECT_EQ(numeros(*ventana), (QStringList{"4", "5", "6"}));

    QPointer<TfGENEUINF> abierta = ventana;
    edits.at(1)->setFocus();
    QTest::keyClick(edits.at(1), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(abierta);
}

// A report that cannot be read is told with the database's reason: it is never "unavailable",
// and a run never goes on with the list of users read when the window opened.
class LecturasFallidasEjecutorDb : public ConLecturasFallidas<EjecutorInformesDb>
{
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasEjecutorDb);

TEST_P(LecturasFallidasEjecutorDb, UnInformeIlegibleSeDiceConSuMotivo)
{
    guardar(QStringLiteral("Pedidos"), pedidos({}));
    const QString ilegible = QStringLiteral("¡No es posible leer el informe! Motivo: ");

    // Opening it (FormCreate), in the user's language too (GetNombreInformeOriginal).
    for (const char *idioma : {"", "EN"}) {
        SCOPED_TRACE(idioma);
        Servicios().IdiomaAplicacion = QString::fromLatin1(idioma);
        presentador->clear();
        const std::function<void()> reponer = apartar("FILTRO", false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(abrir(QStringLiteral("Pedidos")));
        const QStringList avisos = presentador->texts(Kind::Warning);
        ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
        EXPECT_TRUE(avisos.first().startsWith(ilegible)) << avisos.first().toStdString();
        reponer();
        ASSERT_FALSE(HasFatalFailure());
    }
    Servicios().IdiomaAplicacion.clear();

    // Running it (pbListarClick) once it is open: nothing runs.
    TfGENEUINF *ventana = abrir(QStringLiteral("Pedidos"));
    ASSERT_TRUE(ventana);
    presentador->clear();
    const std::function<void()> reponer = apartar("FILTRO", false);
    ASSERT_FALSE(HasFatalFailure());
    ventana->pbListar->click();
    const QStringList avisos = presentador->texts(Kind::Warning);
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos.first().startsWith(ilegible)) << avisos.first().toStdString();
    EXPECT_FALSE(ventana->UltimoListado);
    reponer();
}

} // namespace
