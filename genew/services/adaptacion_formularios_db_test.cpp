// The controls hidden for a user, on each engine: the stored list applied to a form (a panel, a
// tab page and grid columns), and the list of the administrator mode saved for the users named
// when the main menu form closes: by a configurator only, merged without repeated entries.

#include "services/bases_datos_db_test_support.h"

#include "data/data_source.h"
#include "data/grid.h"
#include "data/table.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/modulo_datos.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace adaptacion_formularios_db_test {

// A form built in code.
class Formulario : public QWidget, public plat::Component
{
public:
    Formulario() { SetName(QStringLiteral("fX")); }
};

// The general database with the users ADMIN (a configurator, the current one), ANA (a plain
// user), A and B, and the general data module.
class AdaptacionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        for (const auto &[codigo, categoria] : {std::pair{"ADMIN", "Configurador"},
                                                {"ANA", "Usuario"},
                                                {"A", "Usuario"},
                                                {"B", "Usuario"}}) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO USUARIO (Codigo, Categoria) VALUES (?, ?)"),
                {QLatin1String(codigo), QLatin1String(categoria)});
        }
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        Servicios().ModuloDatosCreado = true;
    }
    void TearDown() override
    {
        formulario.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }
    QString guardado(const char *codigo)
    {
        return DatosConfiguracionUsuario::LeerConfiguracionUsuario(
            QLatin1String(codigo), QStringLiteral("ControlesNoVisibles"), QString());
    }
    void guardar(const char *codigo, const QString &valor)
    {
        modulo->GrabarConfiguracionUsuario(QLatin1String(codigo),
                                           QStringLiteral("ControlesNoVisibles"), valor);
    }
    // The main menu form closes in administrator mode with Lista as the hidden controls; the
    // list is not asked to be shown and Usuarios is the answer to the user codes' prompt.
    void cerrarMenu(const QStringList &lista, const QString &usuarios)
    {
        Servicios().ModoAdministradorActivado = true;
        form().ListaControlesNoVisibles = lista;
        presentador->answerQuestion(false);
        presentador->answerPrompt(usuarios);
        int accion = 1;
        form().FormCloseMenu(nullptr, nullptr, accion);
        EXPECT_EQ(accion, 1);
    }
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<Formulario> formulario;
};
INSTANTIATE_FOR_ENGINES(AdaptacionDb);

// The stored value hides Panel1, the page Pagina2 (its tab goes), the CODIGO column of DBGrid1
// over Tabla1, and the CODIGO column of DBGrid2, which has no data source; the rest stays.
TEST_P(AdaptacionDb, ControlesNoVisiblesDelUsuario)
{
    ejecutar({QStringLiteral("CREATE TABLE T1 (CODIGO INT DEFAULT 0, NOMBRE VARCHAR(20) DEFAULT "
                             "'', CONSTRAINT T1_Clave1 PRIMARY KEY (CODIGO))"),
              QStringLiteral("INSERT INTO T1 (CODIGO, NOMBRE) VALUES (1, 'uno')")});
    formulario = std::make_unique<Formulario>();
    Formulario &fx = *formulario;
    auto *capa = new QVBoxLayout(&fx);
    for (const char *nombre : {"Panel1", "Panel2"}) {
        auto *panel = new QWidget(&fx);
        panel->setObjectName(QLatin1String(nombre));
        capa->addWidget(panel);
    }
    auto *pestanas = new QTabWidget(&fx);
    for (const char *nombre : {"Pagina1", "Pagina2"}) {
        auto *pagina = new QWidget;
        pagina->setObjectName(QLatin1String(nombre));
        pestanas->addTab(pagina, QLatin1String(nombre));
    }
    capa->addWidget(pestanas);
    auto *tabla = new TOKTTable(&fx);
    tabla->SetName(QStringLiteral("Tabla1"));
    tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
    tabla->SetTableName(QStringLiteral("T1"));
    auto *fuente = new TOKTDataSource(&fx);
    fuente->SetDataSet(tabla);
    auto *rejilla = new TOKTDBGrid(&fx);
    rejilla->SetName(QStringLiteral("DBGrid1"));
    rejilla->SetDataSource(fuente);
    auto *rejilla2 = new TOKTDBGrid(&fx);
    rejilla2->SetName(QStringLiteral("DBGrid2"));
    for (const char *campo : {"CODIGO", "NOMBRE"})
        rejilla2->Columns().Add()->SetFieldName(QLatin1String(campo));
    tabla->Open();
    fx.show();

    // Nothing stored: nothing changes.
    form().ReasignaVisible(fx);
    EXPECT_TRUE(fx.findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
    EXPECT_TRUE(form().ListaControlesNoVisibles.isEmpty());

    guardar("ADMIN", QStringLiteral("fX.Panel1,fX.Pagina2,fX.DBGrid1.Tabla1CODIGO,"
                                    "fY.Panel2,fX.DBGrid2.Otra.CODIGO,"));
    form().ReasignaVisible(fx);
    EXPECT_FALSE(fx.findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
    EXPECT_TRUE(fx.findChild<QWidget *>(QStringLiteral("Panel2"))->isVisible());
    EXPECT_TRUE(pestanas->isTabVisible(0));
    EXPECT_FALSE(pestanas->isTabVisible(1));
    EXPECT_FALSE(rejilla->Columns().PorCampo(QStringLiteral("CODIGO"))->Visible());
    EXPECT_TRUE(rejilla->Columns().PorCampo(QStringLiteral("NOMBRE"))->Visible());
    EXPECT_FALSE(rejilla2->Columns().Items(0)->Visible());
    EXPECT_TRUE(rejilla2->Columns().Items(1)->Visible());
    EXPECT_EQ(form().ListaControlesNoVisibles.size(), 5);

    // The hints of the administrator mode keep a list already loaded.
    form().ListaControlesNoVisibles = QStringList{QStringLiteral("fZ.Edit1")};
    form().ReasignaHint(fx);
    EXPECT_EQ(form().ListaControlesNoVisibles, QStringList{QStringLiteral("fZ.Edit1")});
    form().ListaControlesNoVisibles.clear();
    form().ReasignaHint(fx);
    EXPECT_EQ(form().ListaControlesNoVisibles.size(), 5);
}

// A configurator saves the list for the users named up to the first empty code, merged into
// what each has stored, without repeating an entry; the list is shown when asked for.
TEST_P(AdaptacionDb, ListaGuardadaPorUnConfiguradorSinRepetidos)
{
    guardar("B", QStringLiteral("fX.Otro,"));
    const QStringList lista{QStringLiteral("fX.Edit2"), QStringLiteral("fX.Panel1")};
    cerrarMenu(lista, QStringLiteral("A,,B"));
    EXPECT_EQ(guardado("A"), QStringLiteral("fX.Edit2,fX.Panel1,"));
    EXPECT_EQ(guardado("B"), QStringLiteral("fX.Otro,"));

    cerrarMenu(lista, QStringLiteral("A,B"));
    EXPECT_EQ(guardado("A"), QStringLiteral("fX.Edit2,fX.Panel1,"));
    EXPECT_EQ(guardado("B"), QStringLiteral("fX.Otro,fX.Edit2,fX.Panel1,"));

    presentador->clear();
    Servicios().ModoAdministradorActivado = true;
    presentador->answerQuestion(true);
    presentador->answerPrompt(QString());
    int accion = 0;
    form().FormCloseMenu(nullptr, nullptr, accion);
    const QStringList textos = presentador->texts();
    EXPECT_TRUE(textos.join(u'\n').contains(QStringLiteral("fX.Edit2\r\nfX.Panel1")))
        << textos.join(u'\n').toStdString();
    EXPECT_EQ(guardado("A"), QStringLiteral("fX.Edit2,fX.Panel1,"));
}

// A plain user is told that he may not, and nothing is stored; outside the administrator mode
// nothing is asked.
TEST_P(AdaptacionDb, ListaNoGuardadaPorUnUsuarioNormal)
{
    Servicios().UsuarioActual = QStringLiteral("ANA");
    cerrarMenu({QStringLiteral("fX.Panel1")}, QStringLiteral("A"));
    EXPECT_EQ(guardado("A"), QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);

    presentador->clear();
    Servicios().ModoAdministradorActivado = false;
    int accion = 0;
    form().FormCloseMenu(nullptr, nullptr, accion);
    EXPECT_TRUE(presentador->shown().empty());
}

} // namespace adaptacion_formularios_db_test
