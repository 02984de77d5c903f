// The custom report designer on each engine, opened as the program opens it (the reports module
// installed at start-up, its configuration entry called) and driven offscreen: composing a report
// through the pickers and questions, what removing an element takes with it, the checks, and the
// reports' life in FILTRO (new, save, save as, export, import, delete, access settings).
#include "reports/almacen_informes.h"
#include "reports/formato_informe.h"
#include "reports/modulo_sistema_informes.h"
#include "reports/web/disenador_informes.h"
#include "reports/web/modulo_sistema_informes_web.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "datamodule/modulo_datos.h"
#include "modulos/modulos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/geneinic.h"
#include "services/menus_usuario.h"
#include "services/seleccion_opciones.h"

#include "base/presenter.h"
#include "forms/controls.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using Kind = plat::Presenter::Kind;

class DisenadorInformesDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"FILTRO", "CLIENTE", "PEDIDO"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        for (const auto &[codigo, nombre, categoria] :
             {std::tuple{"ANA", "Ana Pérez", "Configurador"}, std::tuple{"LUIS", "Luis", "Normal"},
              std::tuple{"MAR", "Mar", "Normal"}}) {
            baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, "
                                                 "Categoria) VALUES (?, ?, ?)"),
                                  {QString::fromUtf8(codigo), QString::fromUtf8(nombre),
                                   QString::fromLatin1(categoria)});
        }
        Servicios().UsuarioActual = QStringLiteral("ANA");
        for (int i = 1; i <= 3; ++i) {
            empresaActual().execute(
                QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial) VALUES (?, ?)"),
                {i, QStringLiteral("Cliente %1").arg(i)});
            empresaActual().execute(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, "
                                                   "CodigoCliente, Nombre, Cambio) VALUES (?, ?, "
                                                   "?, ?)"),
                                    {100 + i, i, QStringLiteral("Pedido %1").arg(i), 1.5 * i});
        }
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());

        // The main form with its MDI area, and the reports module and its web windows installed
        // as the program's start-up installs them.
        auto *capa = new QVBoxLayout(&principal);
        capa->setMenuBar(new QMenuBar(&principal));
        area = new QMdiArea(&principal);
        capa->addWidget(area);
        principal.resize(1280, 720);
        principal.show();
        FijarFormularioPrincipal(&principal);
        modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
        modulos.InstalarServicios();
        InstalarVentanasWebInformes();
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

    // The designer as the user menu's configuration entry opens it.
    TfGENECINF *abrir()
    {
        const auto &llamar = FormulariosMenuUsuario().LlamarConfiguracionInformes;
        if (!llamar)
            return nullptr;
        llamar();
        for (QMdiSubWindow *ventana : area->subWindowList()) {
            if (auto *disenador = qobject_cast<TfGENECINF *>(ventana->widget()))
                return disenador;
        }
        return nullptr;
    }

    // The next option picker answers with these lines (none: cancelled); the lines it offered
    // are kept in `ofrecidas`.
    void elegir(const QStringList &Lineas)
    {
        presentador->answerModal([this, Lineas](QDialog &d) {
            auto &selector = dynamic_cast<TfGENESELE &>(d);
            ofrecidas.clear();
            for (int i = 0; i < selector.ListBox1->count(); ++i)
                ofrecidas.append(selector.ListBox1->item(i)->text());
            if (Lineas.isEmpty())
                return int(QDialog::Rejected);
            selector.ListBox1->clearSelection();
            for (const QString &linea : Lineas) {
                const auto items = selector.ListBox1->findItems(linea, Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1) << linea.toStdString();
                for (QListWidgetItem *item : items) {
                    selector.ListBox1->setCurrentItem(item, QItemSelectionModel::Select);
                    item->setSelected(true);
                }
            }
            return int(QDialog::Accepted);
        });
    }
    void responder(const QString &Texto) { presentador->answerPrompt(Texto); }
    void preguntar(bool Si) { presentador->answerQuestion(Si); }

    static QStringList elementos(QListWidget *Lista)
    {
        QStringList e;
        for (int i = 0; i < Lista->count(); ++i)
            e.append(Lista->item(i)->text());
        return e;
    }

    // A report of customers and their orders composed through the window as a user does it.
    void componer(TfGENECINF &D)
    {
        elegir({QStringLiteral("CLIENTE"), QStringLiteral("PEDIDO")});
        D.AgregarElemento(TfGENECINF::Tablas);
        elegir({QStringLiteral("CLIENTE.RazonSocial"), QStringLiteral("PEDIDO.NumeroRegistro"),
                QStringLiteral("PEDIDO.Cambio")});
        D.AgregarElemento(TfGENECINF::Columnas);
        // A link of the orders to their customer.
        elegir({QStringLiteral("PEDIDO.CodigoCliente")});
        elegir({QStringLiteral("CLIENTE.Codigo")});
        preguntar(false);
        D.AgregarElemento(TfGENECINF::Vinculos);
        // From a customer on, asked for when the report runs: a number variable.
        elegir({QStringLiteral("CLIENTE.Codigo")});
        elegir({QStringLiteral("Mayor o igual que")});
        elegir({QStringLiteral("_Una variable")});
        responder(QStringLiteral("Desde Cliente"));
        D.AgregarElemento(TfGENECINF::Restricciones);
        elegir({QStringLiteral("CLIENTE.RazonSocial")});
        D.AgregarElemento(TfGENECINF::Grupos);
        elegir({QStringLiteral("CLIENTE.RazonSocial"), QStringLiteral("PEDIDO.NumeroRegistro")});
        D.AgregarElemento(TfGENECINF::Ordenacion);
        elegir({QStringLiteral("PEDIDO.Cambio")});
        D.AgregarElemento(TfGENECINF::Sumatorios);
    }

    QStringList ofrecidas;
    std::unique_ptr<TModuloDatos> modulo;
    QWidget principal;
    QMdiArea *area = nullptr;
    RegistroModulos modulos;
};
INSTANTIATE_FOR_ENGINES(DisenadorInformesDb);

// A report composed through the pickers is saved, renamed, exported and imported back
// identical; unchanged reports ask nothing when the user leaves.
TEST_P(DisenadorInformesDb, ComponerGuardarRenombrarExportarEImportar)
{
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->NombreInforme().isEmpty()); // no report stored yet

    responder(QStringLiteral("Pedidos por cliente"));
    d->pbNuevoClick();
    ASSERT_EQ(d->NombreInforme(), QStringLiteral("Pedidos por cliente"));
    EXPECT_TRUE(LeerInforme(empresaActual(), d->NombreInforme()).has_value());
    componer(*d);
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(elementos(d->LBRestricciones),
              QStringList{QStringLiteral("CLIENTE.Codigo >= :#DesdeCliente")});
    EXPECT_EQ(elementos(d->LBVinculos),
              QStringList{QStringLiteral("PEDIDO.CodigoCliente = CLIENTE.Codigo")});
    // The column of the group prints in its header: the format grid hides it.
    const QList<AnchoColumnaInforme> columnas = d->PagFormato->Columnas();
    ASSERT_EQ(columnas.size(), 3);
    EXPECT_EQ(columnas.at(0).Ancho, -1);
    EXPECT_GT(columnas.at(1).Ancho, 0);
    EXPECT_TRUE(d->SentenciaSQL().contains(QStringLiteral(":#DesdeCliente")));
    EXPECT_TRUE(d->HtmlSentencia().contains(QStringLiteral("<b>SELECT </b>")));
    EXPECT_TRUE(d->InformeModificado());

    // On the format page: the last column widened and moved before the second; the SELECT
    // follows the grid's order.
    d->PagFormato->SeleccionarColumna(2);
    d->PagFormato->pbMasAnchaClick();
    d->PagFormato->pbMoverIzquierdaClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(elementos(d->LBColumnas), (QStringList{QStringLiteral("CLIENTE.RazonSocial"),
                                                     QStringLiteral("PEDIDO.NumeroRegistro"),
                                                     QStringLiteral("PEDIDO.Cambio")}));
    EXPECT_TRUE(d->SentenciaSQL().startsWith(
        QStringLiteral("SELECT CLIENTE.RazonSocial, PEDIDO.NumeroRegistro, PEDIDO.Cambio")));
    const QString anchos = d->GetDefinicion().FormatoColumnas;
    EXPECT_TRUE(anchos.startsWith(QStringLiteral("-1|"))) << anchos.toStdString();
    EXPECT_EQ(anchos.count(u'|'), 3);

    // Saving validates silently: the SQL runs on this engine.
    presentador->clear();
    d->pbGuardarClick();
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_FALSE(d->InformeModificado());
    const InformeAlmacenado guardado = *LeerInforme(empresaActual(), d->NombreInforme());
    EXPECT_EQ(guardado.Definicion, d->GetDefinicionInforme());
    EXPECT_EQ(guardado.SentenciaSQL, ConstruirSentenciaSQL(d->GetDefinicion()));

    // Save as: stored and loaded under the new name; the first stays.
    responder(QStringLiteral("Pedidos (copia)"));
    d->pbGuardar2_ComoClick();
    EXPECT_EQ(d->NombreInforme(), QStringLiteral("Pedidos (copia)"));
    EXPECT_EQ(
        NombresInformes(empresaActual()),
        (QStringList{QStringLiteral("Pedidos (copia)"), QStringLiteral("Pedidos por cliente")}));
    EXPECT_FALSE(d->InformeModificado());
    EXPECT_EQ(d->GetDefinicionInforme(), guardado.Definicion);

    // Exported and imported under another name: the same SQL and definition.
    QTemporaryDir carpeta;
    d->ArchivoExportacion = carpeta.filePath(QStringLiteral("INFORME.TXT"));
    preguntar(true);
    d->pbExportarClick();
    ASSERT_TRUE(QFile::exists(d->ArchivoExportacion));
    d->ArchivoImportacion = d->ArchivoExportacion;
    preguntar(false);
    responder(QStringLiteral("Importado"));
    d->pbImportarClick();
    EXPECT_EQ(d->NombreInforme(), QStringLiteral("Importado"));
    const InformeAlmacenado importado = *LeerInforme(empresaActual(), QStringLiteral("Importado"));
    EXPECT_EQ(importado.SentenciaSQL, guardado.SentenciaSQL);
    EXPECT_EQ(importado.Definicion, guardado.Definicion);
    EXPECT_EQ(d->GetDefinicion().FormatoColumnas, anchos); // the widths loaded back as saved
    // Importing under an existing name replaces nothing.
    presentador->clear();
    preguntar(false);
    responder(QStringLiteral("Pedidos por cliente"));
    d->pbImportarClick();
    EXPECT_TRUE(presentador->texts(Kind::Warning)
                    .join(u'\n')
                    .contains(QStringLiteral("¡El nombre del informe indicado ya existe!")));
    EXPECT_EQ(NombresInformes(empresaActual()).size(), 3);

    // Leaving an unchanged report asks nothing.
    presentador->clear();
    d->pbSalirClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// Removing a table takes every element that names it; removing a column its order, group and
// sum; retitling a column carries its order along.
TEST_P(DisenadorInformesDb, EliminarYRetitularConSusDependientes)
{
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    responder(QStringLiteral("Pedidos"));
    d->pbNuevoClick();
    componer(*d);

    // Retitling to the field's abbreviation keeps the plain field; another title is quoted and
    // the order follows it.
    // The picker lists the columns sorted: RazonSocial, Cambio, NumeroRegistro.
    d->LBColumnas->setCurrentRow(2);
    responder(QStringLiteral("Pedido"));
    d->LBColumnasDblClick();
    EXPECT_EQ(d->LBColumnas->item(2)->text(), QStringLiteral("PEDIDO.NumeroRegistro AS 'Pedido'"));
    EXPECT_TRUE(
        elementos(d->LBOrdenacion).contains(QStringLiteral("PEDIDO.NumeroRegistro AS 'Pedido'")));
    d->LBOrdenacion->setCurrentRow(1);
    d->LBOrdenacionDblClick();
    EXPECT_TRUE(d->LBOrdenacion->item(1)->text().endsWith(QStringLiteral(" DESC")));
    EXPECT_TRUE(d->SentenciaSQL().contains(QStringLiteral(" DESC")));

    // "NO" changes nothing.
    d->LBTablas->setCurrentRow(1);
    preguntar(false);
    d->EliminarElemento(TfGENECINF::Tablas);
    EXPECT_EQ(d->LBTablas->count(), 2);

    preguntar(true);
    d->EliminarElemento(TfGENECINF::Tablas);
    EXPECT_EQ(elementos(d->LBTablas), QStringList{QStringLiteral("CLIENTE")});
    EXPECT_EQ(elementos(d->LBColumnas), QStringList{QStringLiteral("CLIENTE.RazonSocial")});
    EXPECT_TRUE(elementos(d->LBVinculos).isEmpty());
    EXPECT_TRUE(elementos(d->LBSumatorios).isEmpty());
    EXPECT_EQ(elementos(d->LBOrdenacion), QStringList{QStringLiteral("CLIENTE.RazonSocial")});
    EXPECT_EQ(d->LBRestricciones->count(), 1);
    EXPECT_FALSE(d->SentenciaSQL().contains(QStringLiteral("PEDIDO")));

    d->LBColumnas->setCurrentRow(0);
    preguntar(true);
    d->EliminarElemento(TfGENECINF::Columnas);
    EXPECT_EQ(d->LBColumnas->count(), 0);
    EXPECT_EQ(d->LBGrupos->count(), 0);
    EXPECT_EQ(d->LBOrdenacion->count(), 0);

    // Moving: up at the top and down at the bottom do nothing.
    elegir({QStringLiteral("CLIENTE.Codigo"), QStringLiteral("CLIENTE.RazonSocial")});
    d->AgregarElemento(TfGENECINF::Columnas);
    d->LBColumnas->setCurrentRow(0);
    d->SubirElemento(TfGENECINF::Columnas);
    d->BajarElemento(TfGENECINF::Columnas);
    EXPECT_EQ(elementos(d->LBColumnas), (QStringList{QStringLiteral("CLIENTE.RazonSocial"),
                                                     QStringLiteral("CLIENTE.Codigo")}));
    d->BajarElemento(TfGENECINF::Columnas);
    EXPECT_EQ(d->LBColumnas->currentRow(), 1);
    EXPECT_TRUE(
        d->SentenciaSQL().startsWith(QStringLiteral("SELECT CLIENTE.RazonSocial, CLIENTE.Codigo")));
}

// What the pickers offer and what the questions make: an empty expression adds nothing, a list
// variable, a date variable, an outer link, groups and sums by type.
TEST_P(DisenadorInformesDb, ElementosPorTipoYPorRelacion)
{
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    responder(QStringLiteral("Clientes"));
    d->pbNuevoClick();
    elegir({QStringLiteral("CLIENTE"), QStringLiteral("PEDIDO")});
    d->AgregarElemento(TfGENECINF::Tablas);
    // The general database's tables are not offered.
    EXPECT_FALSE(ofrecidas.contains(QStringLiteral("USUARIO")));

    elegir({QStringLiteral("_Expresion")});
    responder(QString());
    d->AgregarElemento(TfGENECINF::Columnas);
    EXPECT_EQ(d->LBColumnas->count(), 0);
    elegir({QStringLiteral("_Expresion"), QStringLiteral("CLIENTE.Codigo"),
            QStringLiteral("PEDIDO.Cambio")});
    responder(QStringLiteral("PEDIDO.Cambio * 2"));
    responder(QStringLiteral("Doble"));
    d->AgregarElemento(TfGENECINF::Columnas);
    EXPECT_EQ(elementos(d->LBColumnas),
              (QStringList{QStringLiteral("(PEDIDO.Cambio * 2) AS 'Doble'"),
                           QStringLiteral("CLIENTE.Codigo"), QStringLiteral("PEDIDO.Cambio")}));

    elegir({QStringLiteral("CLIENTE.Codigo")});
    elegir({QStringLiteral("Incluido en")});
    elegir({QStringLiteral("_Una variable multiple")});
    responder(QStringLiteral("Series"));
    d->AgregarElemento(TfGENECINF::Restricciones);
    EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("_Una constante multiple"),
                                      QStringLiteral("_Una variable multiple")}));
    elegir({QStringLiteral("CLIENTE.RazonSocial")});
    elegir({QStringLiteral("Distinto de")});
    elegir({QStringLiteral("_Una variable")});
    responder(QStringLiteral("Nombre"));
    d->AgregarElemento(TfGENECINF::Restricciones);
    // A variable without a name is refused.
    elegir({QStringLiteral("CLIENTE.RazonSocial")});
    elegir({QStringLiteral("Igual a")});
    elegir({QStringLiteral("_Una variable")});
    responder(QStringLiteral("  "));
    d->AgregarElemento(TfGENECINF::Restricciones);
    EXPECT_EQ(elementos(d->LBRestricciones),
              (QStringList{QStringLiteral("CLIENTE.Codigo IN ( :*Series )"),
                           QStringLiteral("CLIENTE.RazonSocial <> :$Nombre")}));

    elegir({QStringLiteral("PEDIDO.CodigoCliente")});
    elegir({QStringLiteral("CLIENTE.Codigo")});
    preguntar(true);
    d->AgregarElemento(TfGENECINF::Vinculos);
    EXPECT_EQ(
        elementos(d->LBVinculos),
        QStringList{QStringLiteral("PEDIDO.CodigoCliente = CLIENTE.Codigo (No Restrictivo)")});
    EXPECT_TRUE(d->SentenciaSQL().contains(QStringLiteral("LEFT JOIN")));

    // Groups: text, whole-number and date columns and any expression; sums: float columns and
    // expressions.
    elegir({QStringLiteral("CLIENTE.Codigo")});
    d->AgregarElemento(TfGENECINF::Grupos);
    EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("_Expresion AS 'Doble'"),
                                      QStringLiteral("CLIENTE.Codigo")}));
    elegir({QStringLiteral("PEDIDO.Cambio")});
    d->AgregarElemento(TfGENECINF::Sumatorios);
    EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("_Expresion AS 'Doble'"),
                                      QStringLiteral("PEDIDO.Cambio")}));

    // Cancelling a picker changes nothing.
    elegir({});
    d->AgregarElemento(TfGENECINF::Ordenacion);
    EXPECT_EQ(d->LBOrdenacion->count(), 0);
}

// The check of the order against the groups, the correction, and a statement that does not run.
TEST_P(DisenadorInformesDb, ValidacionDelInforme)
{
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    responder(QStringLiteral("Pedidos"));
    d->pbNuevoClick();
    componer(*d);
    // Groups RazonSocial then NumeroRegistro; the order NumeroRegistro alone.
    elegir({QStringLiteral("PEDIDO.NumeroRegistro")});
    d->AgregarElemento(TfGENECINF::Grupos);
    d->LBOrdenacion->setCurrentRow(0);
    d->EliminarElemento(TfGENECINF::Ordenacion);
    ASSERT_EQ(elementos(d->LBOrdenacion), QStringList{QStringLiteral("PEDIDO.NumeroRegistro")});

    presentador->clear();
    preguntar(true);
    EXPECT_FALSE(d->ValidarInforme().startsWith(QStringLiteral("Error")));
    EXPECT_EQ(elementos(d->LBOrdenacion), (QStringList{QStringLiteral("CLIENTE.RazonSocial"),
                                                       QStringLiteral("PEDIDO.NumeroRegistro")}));
    EXPECT_EQ(presentador->texts(Kind::Information),
              QStringList{QStringLiteral("El informe es correcto")});

    // An expression the engine refuses: the answer is the error; saving asks whether to store
    // it anyway, and "NO" stores nothing.
    elegir({QStringLiteral("_Expresion")});
    responder(QStringLiteral("NO_EXISTE(1)"));
    responder(QStringLiteral("Mal"));
    d->AgregarElemento(TfGENECINF::Columnas);
    EXPECT_TRUE(
        d->ValidarInforme(QStringLiteral("Silenciosa")).startsWith(QStringLiteral("Error")));
    const auto antes = LeerInforme(empresaActual(), d->NombreInforme());
    presentador->clear();
    preguntar(false);
    EXPECT_FALSE(d->GuardarInforme(d->NombreInforme()));
    EXPECT_EQ(presentador->texts(Kind::Question),
              QStringList{QStringLiteral(
                  "El informe contiene errores. ¿Desea continuar con la grabación?")});
    EXPECT_EQ(LeerInforme(empresaActual(), d->NombreInforme()), antes);
    // The SQL view escapes what the report holds.
    EXPECT_TRUE(d->HtmlSentencia().contains(QStringLiteral("<font color=\"red\">")));
}

// Deleting loads the report before it, or the first one; the last deleted leaves it empty. A new
// report's name may not repeat one.
TEST_P(DisenadorInformesDb, NuevoYEliminar)
{
    for (const char *nombre : {"Bajas", "Altas", "Compras"})
        GuardarInforme(empresaActual(),
                       {QString::fromLatin1(nombre), QString(), DefinicionInforme{}.Texto()});
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->NombreInforme(), QStringLiteral("Altas")); // the first one opens

    responder(QStringLiteral("Bajas"));
    d->pbNuevoClick();
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("¡El nombre del informe indicado ya existe!")});
    EXPECT_EQ(d->NombreInforme(), QStringLiteral("Altas"));

    preguntar(true);
    d->pbEliminarClick();
    EXPECT_EQ(d->NombreInforme(), QStringLiteral("Bajas"));
    preguntar(false);
    d->pbEliminarClick();
    EXPECT_EQ(d->NombreInforme(), QStringLiteral("Bajas"));
    preguntar(true);
    d->pbEliminarClick();
    preguntar(true);
    d->pbEliminarClick();
    EXPECT_TRUE(d->NombreInforme().isEmpty());
    EXPECT_TRUE(NombresInformes(empresaActual()).isEmpty());
}

// The authorised users chosen in the picker, stored with the next save and copied to other
// reports.
TEST_P(DisenadorInformesDb, UsuariosAutorizadosYCopiaDeLaConfiguracion)
{
    for (const char *nombre : {"Altas", "Bajas"})
        GuardarInforme(empresaActual(),
                       {QString::fromLatin1(nombre), QString(), DefinicionInforme{}.Texto()});
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->pbUsuarios_RestringirAUsuarios->isEnabled()); // ANA configures

    elegir({QStringLiteral("LUIS - Luis"), QStringLiteral("MAR - Mar")});
    d->pbUsuarios_RestringirAUsuariosClick();
    EXPECT_TRUE(ofrecidas.contains(QStringLiteral("ANA - Ana Pérez")));
    EXPECT_EQ(d->UsuariosAutorizados, QStringLiteral("LUIS,MAR,"));
    EXPECT_TRUE(d->InformeModificado());
    // The picker offers the chosen users selected the next time.
    elegir({QStringLiteral("MAR - Mar")});
    d->pbUsuarios_RestringirAUsuariosClick();
    EXPECT_EQ(d->UsuariosAutorizados, QStringLiteral("MAR,"));
    // A report without tables has no SQL to test: stored after the question.
    preguntar(true);
    d->pbGuardarClick();
    EXPECT_EQ(
        DefinicionInforme::Leer(LeerInforme(empresaActual(), QStringLiteral("Altas"))->Definicion)
            .UsuariosAutorizados,
        QStringLiteral("MAR,"));

    elegir({QStringLiteral("Bajas")});
    preguntar(true);
    d->pbCopiar_ConfiguracionClick();
    EXPECT_EQ(
        DefinicionInforme::Leer(LeerInforme(empresaActual(), QStringLiteral("Bajas"))->Definicion)
            .UsuariosAutorizados,
        QStringLiteral("MAR,"));
}

// The window at the operator's size, for a look.
TEST_P(DisenadorInformesDb, Captura)
{
    TfGENECINF *d = abrir();
    ASSERT_TRUE(d);
    responder(QStringLiteral("Pedidos por cliente"));
    d->pbNuevoClick();
    componer(*d);
    QWidget *marco = d->parentWidget();
    ASSERT_TRUE(marco);
    marco->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(marco->grab().save(QStringLiteral("/tmp/disenador-informes.png")));
}
