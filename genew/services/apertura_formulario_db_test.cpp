// Opening a form's tables as it is created, refreshing them and posting their pending edits, on
// each engine: tables created when missing, PARAGENE left to companies, a form or a data module
// whose table cannot be created, a sender freed while its tables open, positions kept across a
// refresh and the cursor given back when a refresh fails.

#include "services/bases_datos_db_test_support.h"

#include "common/rutinas_sistema.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"

#include "base/presenter.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using Kind = plat::Presenter::Kind;

namespace apertura_formulario_db_test {

// A form built in code, owned by the application as the suite's forms are.
class Formulario : public QWidget, public plat::Component
{
public:
    explicit Formulario(const QString &nombre)
        : plat::Component(&plat::Component::Application())
    {
        SetName(nombre);
    }
};

// A data module: a component with a QObject side that is not a window.
class Modulo : public QObject, public plat::Component
{
public:
    explicit Modulo(const QString &nombre)
        : plat::Component(&plat::Component::Application())
    {
        SetName(nombre);
    }
};

// The services form on each engine with structure files of the test's own: PRUEBA, OTRA and
// PARAGENE of the company's database and USUARIO of the general one.
class AperturaFormularioDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        Servicios().PathBaseDatosGeneral = carpeta.path();
        QFile archivo(carpeta.filePath(QStringLiteral("DATABASE.TXT")));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("PRUEBA/C/1/Codigo/ftInteger/0/*/|d\r\n"
                      "PRUEBA/C/2/Nombre/ftString/20//|d\r\n"
                      "OTRA/C/1/Id/ftInteger/0/*/|d\r\n"
                      "PARAGENE/C/1/Codigo/ftInteger/0/*/|d\r\n"
                      "USUARIO/C/1/Codigo/ftString/20/*/|d\r\n");
        archivo.close();
        Servicios().EmpresaActual = 1;
    }
    void TearDown() override
    {
        FijarFormularioPrincipal(nullptr);
        BasesDatosDbTest::TearDown();
    }

    static TOKTTable *tabla(plat::Component &propietario, const QString &nombre)
    {
        auto *t = new TOKTTable(&propietario);
        t->SetTableName(nombre);
        return t;
    }
    // PRUEBA with the rows 1 to 5 ("Uno" ... "Cinco").
    void pruebaConFilas()
    {
        TOKTTable creacion(&form());
        creacion.SetTableName(QStringLiteral("PRUEBA"));
        ASSERT_TRUE(form().AperturaTablaOK(creacion));
        creacion.Close();
        const char *nombres[] = {"Uno", "Dos", "Tres", "Cuatro", "Cinco"};
        for (int i = 0; i < 5; ++i) {
            empresaActual().execute(
                QStringLiteral("INSERT INTO PRUEBA (Codigo, Nombre) VALUES (?, ?)"),
                {i + 1, QLatin1String(nombres[i])});
        }
    }

    QTemporaryDir carpeta;
};
INSTANTIATE_FOR_ENGINES(AperturaFormularioDb);

// Missing tables are created on their own database and opened, without a word; a table without
// a name is left alone, and the grid's last column fills the grid once its table is open.
TEST_P(AperturaFormularioDb, TablasQueFaltanSeCreanYSeAbrenSinMensajes)
{
    Formulario formulario(QStringLiteral("fPRUEBA"));
    TOKTTable *prueba = tabla(formulario, QStringLiteral("PRUEBA"));
    TOKTTable *usuarios = tabla(formulario, QStringLiteral("USUARIO"));
    TOKTTable *sinNombre = tabla(formulario, QString());
    auto *fuente = new TOKTDataSource(&formulario);
    fuente->SetDataSet(prueba);
    auto *rejilla = new TOKTDBGrid(&formulario, &formulario);
    rejilla->SetDataSource(fuente);
    rejilla->setGeometry(0, 0, 400, 200);
    for (const char *campo : {"Codigo", "Nombre"}) {
        ColumnaRejilla *columna = rejilla->Columns().Add();
        columna->SetFieldName(QLatin1String(campo));
        columna->SetWidth(80);
    }
    formulario.resize(400, 200);
    formulario.show();

    form().AbrirTablasForm(formulario);

    EXPECT_TRUE(prueba->Active());
    EXPECT_TRUE(usuarios->Active());
    EXPECT_FALSE(sinNombre->Active());
    EXPECT_EQ(prueba->DatabaseName(), catalogName);
    EXPECT_EQ(usuarios->DatabaseName(), general);
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("PRUEBA")));
    EXPECT_TRUE(baseGeneral().catalog().tableExists(QStringLiteral("USUARIO")));
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("USUARIO")));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(rejilla->Columns()[0]->Width(), 80);
    EXPECT_EQ(rejilla->Columns()[1]->Width(), rejilla->viewport()->width() - 80);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// PARAGENE belongs to a company: without one, and on the framework's own menu form, it stays
// closed (and is not even created) while the form's other tables open.
TEST_P(AperturaFormularioDb, ParageneSoloConEmpresaYFueraDelMenuGeneral)
{
    struct Caso
    {
        int empresa;
        const char *principal;
        bool abierta;
    };
    for (const Caso &caso : {Caso{0, "fOTRO", false}, Caso{1, "fGENEMENU", false},
                             Caso{1, "fgenemenu", false}, Caso{1, "fOTRO", true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.empresa).arg(caso.principal).toStdString());
        Servicios().EmpresaActual = caso.empresa;
        QWidget principal;
        principal.setObjectName(QLatin1String(caso.principal));
        FijarFormularioPrincipal(&principal);
        Formulario formulario(QStringLiteral("fPARAMETROS"));
        TOKTTable *parametros = tabla(formulario, QStringLiteral("PARAGENE"));
        TOKTTable *prueba = tabla(formulario, QStringLiteral("PRUEBA"));

        form().AbrirTablasForm(formulario);

        EXPECT_EQ(parametros->Active(), caso.abierta);
        EXPECT_EQ(empresaActual().catalog().tableExists(QStringLiteral("PARAGENE")), caso.abierta);
        EXPECT_TRUE(prueba->Active());
        FijarFormularioPrincipal(nullptr);
    }
    EXPECT_TRUE(presentador->shown().empty());
}

// A table that cannot be created closes its form, and the form's other tables still open.
TEST_P(AperturaFormularioDb, UnFormularioSinSuTablaSeCierraYLasDemasSeAbren)
{
    Formulario formulario(QStringLiteral("fPRUEBA"));
    TOKTTable *perdida = tabla(formulario, QStringLiteral("NODEFINIDA"));
    TOKTTable *prueba = tabla(formulario, QStringLiteral("PRUEBA"));
    formulario.show();

    form().AbrirTablasForm(formulario);

    EXPECT_FALSE(formulario.isVisible());
    EXPECT_FALSE(perdida->Active());
    EXPECT_TRUE(prueba->Active());
    const QStringList avisos = presentador->texts(Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("NODEFINIDA(")));
}

// A data module whose table cannot be created is not freed from under its own creation, and
// none of its remaining tables is touched afterwards: the walk ends there. Its owner frees it
// later, once.
TEST_P(AperturaFormularioDb, UnModuloSinSuTablaNoSeLiberaNiSeTocaMas)
{
    auto modulo = std::make_unique<Modulo>(QStringLiteral("MDPRUEBA"));
    const QPointer<QObject> vigia(modulo.get());
    TOKTTable *perdida = tabla(*modulo, QStringLiteral("NODEFINIDA"));
    TOKTTable *prueba = tabla(*modulo, QStringLiteral("PRUEBA"));
    int tocada = 0;
    prueba->SetBeforeOpen([&](plat::DataSet &) { ++tocada; });
    prueba->SetBeforeClose([&](plat::DataSet &) { ++tocada; });

    form().AbrirTablasForm(*modulo);

    ASSERT_FALSE(vigia.isNull());
    EXPECT_FALSE(perdida->Active());
    EXPECT_FALSE(prueba->Active());
    EXPECT_EQ(tocada, 0);
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("PRUEBA")));
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    modulo.reset();
    EXPECT_TRUE(vigia.isNull());
}

// A handler run by an opening frees the sender (a form and a data module): nothing of it is
// touched afterwards, neither its other tables nor the translation and grids that follow.
TEST_P(AperturaFormularioDb, UnSenderLiberadoPorUnManejadorNoSeTocaMas)
{
    for (const bool esFormulario : {true, false}) {
        SCOPED_TRACE(esFormulario ? "formulario" : "modulo");
        plat::Component *sender = nullptr;
        if (esFormulario) {
            auto *formulario = new Formulario(QStringLiteral("fLIBERADO"));
            new TOKTDBGrid(formulario, formulario);
            sender = formulario;
        } else {
            sender = new Modulo(QStringLiteral("MDLIBERADO"));
        }
        const QPointer<QObject> vigia(sender->AsQObject());
        // The first table survives its sender: the handler takes it away before freeing it.
        std::unique_ptr<TOKTTable> primera(tabla(*sender, QStringLiteral("PRUEBA")));
        tabla(*sender, QStringLiteral("OTRA"));
        primera->SetAfterOpen([&](plat::DataSet &t) {
            t.SetOwner(nullptr);
            delete sender;
        });

        form().AbrirTablasForm(*sender);

        EXPECT_TRUE(vigia.isNull());
        EXPECT_TRUE(primera->Active());
        EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("OTRA")));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(presentador->shown().empty());
}

// A refresh reads the rows again: a table comes back to its record, a query keeps its row and
// its rows unless it is reopened, a plain data set is queried again.
TEST_P(AperturaFormularioDb, RefrescarConservaLaPosicion)
{
    pruebaConFilas();
    Formulario formulario(QStringLiteral("fPRUEBA"));
    TOKTTable *prueba = tabla(formulario, QStringLiteral("PRUEBA"));
    auto *consulta = new TOKTQuery(&formulario);
    consulta->SetDatabaseName(catalogName);
    consulta->SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM PRUEBA ORDER BY Codigo"));
    auto *plano = new plat::DataSet(&formulario);
    plano->SetConnection(&empresaActual());
    plano->SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM PRUEBA ORDER BY Codigo"));
    form().AbrirTablasForm(formulario);
    ASSERT_TRUE(prueba->Active());
    consulta->Open();
    plano->Open();
    ASSERT_TRUE(prueba->Locate(QStringLiteral("Codigo"), 3));
    consulta->Next();
    plano->Last();

    empresaActual().execute(
        QStringLiteral("UPDATE PRUEBA SET Nombre = 'Tres bis' WHERE Codigo = 3"));
    empresaActual().execute(
        QStringLiteral("INSERT INTO PRUEBA (Codigo, Nombre) VALUES (6, 'Seis')"));
    form().RefrescarTablasForm(formulario);

    EXPECT_EQ(prueba->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 3);
    EXPECT_EQ(prueba->FieldByName(QStringLiteral("Nombre"))->AsString(),
              QStringLiteral("Tres bis"));
    EXPECT_EQ(consulta->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 2);
    EXPECT_EQ(consulta->RecordCount(), 5);
    EXPECT_EQ(plano->RecordCount(), 5);

    form().RefrescarTablasForm(formulario, QStringLiteral("Apertura/Cierre"));
    EXPECT_EQ(prueba->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 3);
    EXPECT_EQ(consulta->RecordCount(), 6);
    EXPECT_EQ(plano->RecordCount(), 6);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A table that cannot be read again fails the refresh; the hourglass goes all the same. A data
// set in edit is not refreshed.
TEST_P(AperturaFormularioDb, RefrescarDevuelveElCursorSiFalla)
{
    pruebaConFilas();
    Formulario formulario(QStringLiteral("fPRUEBA"));
    TOKTTable *prueba = tabla(formulario, QStringLiteral("PRUEBA"));
    form().AbrirTablasForm(formulario);
    ASSERT_TRUE(prueba->Active());

    prueba->Edit();
    prueba->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Editado"));
    empresaActual().execute(QStringLiteral("DROP TABLE PRUEBA"));
    EXPECT_NO_THROW(form().RefrescarTablasForm(formulario));
    EXPECT_EQ(prueba->State(), plat::DataSetState::Edit);
    prueba->Cancel();

    EXPECT_ANY_THROW(form().RefrescarTablasForm(formulario));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The application's forms are refreshed from the last to the first.
TEST_P(AperturaFormularioDb, RefrescarLaAplicacionDelUltimoAlPrimero)
{
    pruebaConFilas();
    QStringList orden;
    std::vector<std::unique_ptr<Formulario>> formularios;
    for (const char *nombre : {"fPRIMERO", "fSEGUNDO"}) {
        formularios.push_back(std::make_unique<Formulario>(QLatin1String(nombre)));
        TOKTTable *prueba = tabla(*formularios.back(), QStringLiteral("PRUEBA"));
        form().AbrirTablasForm(*formularios.back());
        ASSERT_TRUE(prueba->Active());
        prueba->SetAfterOpen(
            [&orden, nombre](plat::DataSet &) { orden.append(QLatin1String(nombre)); });
    }
    form().RefrescarTablasAplicacion();
    EXPECT_EQ(orden, (QStringList{QStringLiteral("fSEGUNDO"), QStringLiteral("fPRIMERO")}));
}

// Only the form's tables that hold an edit, an insert or a key are posted.
TEST_P(AperturaFormularioDb, GrabarSoloLasTablasPendientes)
{
    pruebaConFilas();
    Formulario formulario(QStringLiteral("fPRUEBA"));
    TOKTTable *prueba = tabla(formulario, QStringLiteral("PRUEBA"));
    TOKTTable *otra = tabla(formulario, QStringLiteral("OTRA"));
    TOKTTable *enLectura = tabla(formulario, QStringLiteral("USUARIO"));
    form().AbrirTablasForm(formulario);
    TOKTTable ajena(&form());
    ajena.SetTableName(QStringLiteral("PRUEBA"));
    ASSERT_TRUE(form().AperturaTablaOK(ajena));

    ASSERT_TRUE(prueba->Locate(QStringLiteral("Codigo"), 2));
    prueba->Edit();
    prueba->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Dos bis"));
    otra->Insert();
    otra->FieldByName(QStringLiteral("Id"))->SetAsInteger(7);
    ASSERT_TRUE(ajena.Locate(QStringLiteral("Codigo"), 4));
    ajena.Edit();
    ajena.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cuatro bis"));
    int posteos = 0;
    enLectura->SetBeforePost([&](plat::DataSet &) { ++posteos; });

    form().GrabarTablasPendientesForm(formulario);

    EXPECT_EQ(prueba->State(), plat::DataSetState::Browse);
    EXPECT_EQ(otra->State(), plat::DataSetState::Browse);
    EXPECT_EQ(enLectura->State(), plat::DataSetState::Browse);
    EXPECT_EQ(posteos, 0);
    EXPECT_EQ(ajena.State(), plat::DataSetState::Edit);
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT Nombre FROM PRUEBA WHERE Codigo IN (2, 4) "
                                              "ORDER BY Codigo")),
        (QStringList{QStringLiteral("Dos bis"), QStringLiteral("Cuatro")}));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Id FROM OTRA")),
              QStringList{QStringLiteral("7")});
    ajena.Cancel();
}

} // namespace apertura_formulario_db_test
