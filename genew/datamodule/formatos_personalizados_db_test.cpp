// The stored formats a user may use in an application, on each engine, and the caption path of a
// menu item.
#include "formatos_personalizados.h"
#include "services/bases_datos_db_test_support.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace formatos_personalizados_db_test {

// FILTRO in the company's database with stored queries and reports; USUARIO in the general one
// with ANA (profile VENTAS), JUAN (his own profile) and no row for PEDRO.
class FormatosPersonalizadosDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        for (const auto &[codigo, perfil] : {std::pair{"ANA", "VENTAS"}, {"JUAN", ""}}) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO USUARIO (Codigo, CodigoUsuarioPerfil) VALUES (?, ?)"),
                {QLatin1String(codigo), QLatin1String(perfil)});
        }
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("FILTRO"), QStringLiteral("Database"),
                                              QString()));
    }

    void formato(const char *tipo, const QString &descripcion, const QString &instrucciones)
    {
        empresaActual().execute(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, "
                                               "Instrucciones) VALUES (?, ?, ?)"),
                                {QLatin1String(tipo), descripcion, instrucciones});
    }
};
INSTANTIATE_FOR_ENGINES(FormatosPersonalizadosDb);

TEST_P(FormatosPersonalizadosDb, SegunAplicacionYPerfil)
{
    formato("SQL", QStringLiteral("Ventas de O'Neil"),
            QStringLiteral("AplicacionesContenedoras=Terminal,Almacen\r\n"
                           "UsuariosAutorizados=VENTAS, COMPRAS"));
    formato("SQL", QStringLiteral("Abierta"),
            QStringLiteral("AplicacionesContenedoras=TERMINAL\r\nSentencia=SELECT 1"));
    formato("SQL", QStringLiteral("Solo Juan"),
            QStringLiteral("AplicacionesContenedoras=Almacen\r\nUsuariosAutorizados=juan"));
    formato("SQL", QStringLiteral("Con blancos"),
            QStringLiteral("AplicacionesContenedoras= Terminal\r\n"));
    formato("SQL", QStringLiteral("En ninguna"), QString());
    formato("GeneradorInformes", QStringLiteral("Informe de ventas"),
            QStringLiteral("AplicacionesContenedoras=Terminal"));

    struct Caso
    {
        const char *usuario;
        const char *aplicacion;
        const char *tipo;
        QString esperado;
    };
    const Caso casos[] = {
        // The rows in the order of Descripcion; the profile decides, not the user's code.
        {"ANA", "Terminal", "ConsultasSQL", QStringLiteral("Abierta\r\nVentas de O'Neil\r\n")},
        {"JUAN", "Terminal", "ConsultasSQL", QStringLiteral("Abierta\r\n")},
        // A row is taken once, by the first application that offers it to the user.
        {"JUAN", "Terminal,Almacen", "ConsultasSQL", QStringLiteral("Abierta\r\nSolo Juan\r\n")},
        {"ANA", "Almacen,Terminal", "ConsultasSQL",
         QStringLiteral("Abierta\r\nVentas de O'Neil\r\n")},
        // A user without a row is his own profile.
        {"PEDRO", "Terminal", "ConsultasSQL", QStringLiteral("Abierta\r\n")},
        // Applications are compared as written, blanks included.
        {"ANA", " Terminal", "ConsultasSQL", QStringLiteral("Con blancos\r\n")},
        // No application: nothing; no user and no application: every row of the kind.
        {"ANA", "", "ConsultasSQL", QString()},
        {"", "", "ConsultasSQL",
         QStringLiteral(
             "Abierta\r\nCon blancos\r\nEn ninguna\r\nSolo Juan\r\nVentas de O'Neil\r\n")},
        {"ANA", "Terminal", "GeneradorInformes", QStringLiteral("Informe de ventas\r\n")},
        // A kind given by its name in FILTRO.
        {"ANA", "Terminal", "SQL", QStringLiteral("Abierta\r\nVentas de O'Neil\r\n")},
        {"ANA", "Terminal", "Otro' OR ''='", QString()},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(DatosFormatosPersonalizados::GetFormatosPersonalizados(
                      QLatin1String(caso.usuario), QLatin1String(caso.aplicacion),
                      QLatin1String(caso.tipo)),
                  caso.esperado)
            << caso.usuario << " / " << caso.aplicacion << " / " << caso.tipo;
    }
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(FormatosPersonalizadosDb, SinTablaDeFormatosNoHayNinguno)
{
    empresaActual().execute(QStringLiteral("DROP TABLE FILTRO"));
    EXPECT_EQ(
        DatosFormatosPersonalizados::GetFormatosPersonalizados(
            QStringLiteral("ANA"), QStringLiteral("Terminal"), QStringLiteral("ConsultasSQL")),
        QString());
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("FILTRO")));
    EXPECT_TRUE(presentador->shown().empty());
}

// The caption path of an item: up to the top-level item, which is left out; Tag 102 adds
// nothing and Tag 101 turns "A > B" round.
TEST(CaptionDeArbol, CaminoDelItem)
{
    QMenuBar barra;
    QMenu *archivo = barra.addMenu(QStringLiteral("&Archivo"));
    QAction *abrir = archivo->addAction(QStringLiteral("Abrir"));
    QMenu *listados = archivo->addMenu(QStringLiteral("Listados"));
    QAction *ventas = listados->addAction(QStringLiteral("Ventas"));
    QMenu *grupo = listados->addMenu(QStringLiteral("Grupo"));
    grupo->menuAction()->setData(102);
    QAction *enGrupo = grupo->addAction(QStringLiteral("Diario"));
    QMenu *compuesto = listados->addMenu(QStringLiteral("Almacén > Stock"));
    compuesto->menuAction()->setData(101);
    QAction *enCompuesto = compuesto->addAction(QStringLiteral("Mínimos"));
    QObject ajeno;

    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(archivo->menuAction()),
              QStringLiteral("&Archivo"));
    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(abrir), QStringLiteral("Abrir"));
    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(ventas),
              QStringLiteral("Listados Ventas"));
    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(enGrupo),
              QStringLiteral("Listados Diario"));
    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(enCompuesto),
              QStringLiteral("Listados Stock Mínimos (Almacén)"));
    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(&ajeno), QString());
    EXPECT_EQ(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(nullptr), QString());
}

} // namespace formatos_personalizados_db_test
