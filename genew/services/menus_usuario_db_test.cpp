// The user's own entries in a main menu, on each engine: the stored queries and reports of the
// signed-on user, rebuilt without repeating, only in the menus that exist, the long menus broken
// into columns, and the configuration of reports offered to configurators who may run it.

#include "common/escala_pantalla.h"
#include "services/bases_datos_db_test_support.h"
#include "services/menus_usuario.h"

#include "datamodule/modulo_datos.h"

#include "base/presenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include <memory>

using Kind = plat::Presenter::Kind;

namespace menus_usuario_db_test {

// The texts of a menu's items, separators as "-".
QStringList textos(const QMenu &menu)
{
    QStringList lista;
    for (const QAction *item : menu.actions())
        lista.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return lista;
}

int etiquetados(const QMenu &menu)
{
    int n = 0;
    for (const QAction *item : menu.actions())
        n += item->data().toInt() == TfGENEINIC::kTagMenuUsuario;
    return n;
}

// USUARIO with ADMIN (a configurator), ANA (profile VENTAS) and CONF (a configurator who may not
// run the configuration of reports); FILTRO with stored queries and reports for the application
// "Terminal"; a main menu with "Adicional" (Adicional1) and "Informes" (Informes1).
class MenusUsuarioDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        struct Fila
        {
            const char *codigo, *categoria, *perfil, *noAccesibles;
        };
        for (const Fila &f :
             {Fila{"ADMIN", "Configurador", "", ""}, Fila{"ANA", "Usuario", "VENTAS", ""},
              Fila{"CONF", "Configurador", "", "Configuración de Informes Personalizados"}}) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO USUARIO (Codigo, Categoria, CodigoUsuarioPerfil, "
                               "ProgramasNoAccesibles) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(f.codigo), QString::fromUtf8(f.categoria),
                 QString::fromUtf8(f.perfil), QString::fromUtf8(f.noAccesibles)});
        }
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("FILTRO"), QStringLiteral("Database"),
                                              QString()));
        formato("SQL", "Ventas del mes", "AplicacionesContenedoras=Terminal");
        formato("SQL", "Stock", "AplicacionesContenedoras=Terminal\r\nUsuariosAutorizados=VENTAS");
        formato("SQL", "Solo jefes",
                "AplicacionesContenedoras=Terminal\r\nUsuariosAutorizados=JEFES");
        formato("SQL", "Del almacén", "AplicacionesContenedoras=Almacen");
        formato("GeneradorInformes", "Albaranes", "AplicacionesContenedoras=Terminal");

        adicional = barra.addMenu(QStringLiteral("&Adicional"));
        adicional->menuAction()->setObjectName(QStringLiteral("Adicional1"));
        adicional->addAction(QStringLiteral("Calculadora"));
        informes = barra.addMenu(QStringLiteral("&Informes"));
        informes->setObjectName(QStringLiteral("informes1")); // the menu's name, another case
        informes->addAction(QStringLiteral("Listado general"));
        Servicios().UsuarioActual = QStringLiteral("ANA");
    }
    void TearDown() override
    {
        FormulariosMenuUsuario() = FormulariosMenuUsuarioHooks{};
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    void formato(const char *tipo, const char *descripcion, const char *instrucciones)
    {
        empresaActual().execute(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, "
                                               "Instrucciones) VALUES (?, ?, ?)"),
                                {QString::fromUtf8(tipo), QString::fromUtf8(descripcion),
                                 QString::fromUtf8(instrucciones)});
    }

    QMenuBar barra;
    QMenu *adicional = nullptr;
    QMenu *informes = nullptr;
    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(MenusUsuarioDb);

// The entries are the signed-on user's, whatever code is given; a second call replaces the
// first call's entries (freed once the event loop runs) and leaves the designed items alone.
TEST_P(MenusUsuarioDb, DosVecesDejanUnSoloJuego)
{
    const QStringList adicionalEsperado = {QStringLiteral("Calculadora"), QStringLiteral("-"),
                                           QStringLiteral("Stock"),
                                           QStringLiteral("Ventas del mes")};
    const QStringList informesEsperado = {
        QStringLiteral("Listado general"), QStringLiteral("-"),
        QStringLiteral("Configuración de Informes Personalizados"), QStringLiteral("-"),
        QStringLiteral("Albaranes")};

    form().PersonalizarMenuUsuario(QStringLiteral("ADMIN"), QStringLiteral("Terminal"), barra);
    EXPECT_EQ(textos(*adicional), adicionalEsperado);
    EXPECT_EQ(textos(*informes), informesEsperado);
    QList<QPointer<QAction>> primeros;
    for (QAction *item : adicional->actions() + informes->actions()) {
        if (item->data().toInt() == TfGENEINIC::kTagMenuUsuario)
            primeros.append(item);
    }
    ASSERT_EQ(primeros.size(), 7);

    form().PersonalizarMenuUsuario(QString(), QStringLiteral("Terminal"), barra);
    EXPECT_EQ(textos(*adicional), adicionalEsperado);
    EXPECT_EQ(textos(*informes), informesEsperado);
    EXPECT_EQ(etiquetados(*adicional), 3);
    EXPECT_EQ(etiquetados(*informes), 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QAction> &item : primeros)
        EXPECT_TRUE(item.isNull());
    EXPECT_TRUE(presentador->shown().empty());
}

// A menu bar without Informes1 gets no report entries, and a user without stored queries no
// separator in Adicional1. Entries are found for removal by the caption of their menu.
TEST_P(MenusUsuarioDb, SinInformes1NoHayInformes)
{
    informes->setObjectName(QStringLiteral("Listados1"));
    form().PersonalizarMenuUsuario(QString(), QStringLiteral("Terminal"), barra);
    EXPECT_EQ(textos(*informes), QStringList{QStringLiteral("Listado general")});
    EXPECT_EQ(etiquetados(*adicional), 3);

    // Another user, with nothing stored for him: the earlier entries go, none come.
    Servicios().UsuarioActual = QStringLiteral("ADMIN");
    empresaActual().execute(QStringLiteral("DELETE FROM FILTRO WHERE Descripcion <> 'Solo jefes'"));
    form().PersonalizarMenuUsuario(QString(), QStringLiteral("Terminal"), barra);
    EXPECT_EQ(textos(*adicional), QStringList{QStringLiteral("Calculadora")});
}

// A long menu is broken into columns of as many rows as the screen's height holds menu-bar
// heights.
TEST_P(MenusUsuarioDb, LosMenusLargosSeParteEnColumnas)
{
    const QScreen *pantalla = barra.screen();
    ASSERT_NE(pantalla, nullptr);
    const int filas =
        FilasPorColumnaMenu(pantalla->geometry().height(), ScaleValue(kAltoBarraMenuSistema));
    for (int i = 0; i < 2 * filas + 5; ++i)
        adicional->addAction(QStringLiteral("Opción %1").arg(i));
    form().PersonalizarMenuUsuario(QString(), QStringLiteral("Terminal"), barra);

    const QList<QAction *> items = adicional->actions();
    QList<int> saltos;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->property(kPropiedadSaltoColumna).toBool())
            saltos.append(i);
    }
    EXPECT_EQ(saltos, SaltosColumnaMenu(int(items.size()), filas));
    EXPECT_EQ(saltos.size(), 2);
    for (const QAction *item : informes->actions())
        EXPECT_FALSE(item->property(kPropiedadSaltoColumna).toBool());
}

// The configuration of reports opens for a configurator who may run it; anyone else is told or
// refused, and it does not open.
TEST_P(MenusUsuarioDb, ConfiguracionDeInformesSoloParaConfiguradores)
{
    modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    Servicios().ModuloDatosCreado = true;
    int abiertas = 0;
    FormulariosMenuUsuario().LlamarConfiguracionInformes = [&] { ++abiertas; };
    form().PersonalizarMenuUsuario(QString(), QStringLiteral("Terminal"), barra);
    QAction *configuracion = nullptr;
    for (QAction *item : informes->actions()) {
        if (item->text() == QStringLiteral("Configuración de Informes Personalizados"))
            configuracion = item;
    }
    ASSERT_NE(configuracion, nullptr);
    presentador->clear();

    struct Caso
    {
        const char *usuario;
        int abiertas;
        int avisos;
    };
    for (const Caso &caso : {Caso{"ADMIN", 1, 0}, Caso{"ANA", 0, 1}, Caso{"CONF", 0, 0}}) {
        SCOPED_TRACE(caso.usuario);
        Servicios().UsuarioActual = QLatin1String(caso.usuario);
        abiertas = 0;
        presentador->clear();
        configuracion->trigger();
        EXPECT_EQ(abiertas, caso.abiertas);
        EXPECT_EQ(int(presentador->texts(Kind::Warning).size()), caso.avisos);
    }
}

} // namespace menus_usuario_db_test
