// A form passing through the framework's configuration on each engine, with the general data
// module, the user's settings and the translations of TXIDIOMA: scaled, its tables mapped to
// their names in the database, its empty events hooked and its designed ones left alone, the
// record menu's popup and the contains filter in place, the user's template, hidden controls
// and rights applied, and translated. Bad input and failing steps: the form opens with what is
// sound and the user is told once.

#include "common/escala_pantalla.h"
#include "services/bases_datos_db_test_support.h"
#include "services/configuracion_formularios_test_support.h"
#include "services/temas.h"
#include "servicios_estandar.h"

#include "datamodule/modulo_datos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace configuracion_formularios_db_test {

class ConfiguracionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"USUARIO", "TXIDIOMA"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QLatin1String(tabla),
                                                  QStringLiteral("DatabaseGeneral"), QString()));
        }
        form().DatabaseGeneral->Open();
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Categoria) VALUES ('ADMIN', 'Usuario')"));
        const char *textos[][2] = {
            {"Clientes", "Customers"},
            {"Agregar", "Add"},
            {"Campos de Usuario", "User fields"},
            {"Filtrar Registros por Valor Contiene a...", "Filter by value containing..."},
        };
        for (const auto &fila : textos) {
            baseGeneral().execute(QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) "
                                                 "VALUES ('EN', ?, ?)"),
                                  {QString::fromUtf8(fila[0]), QString::fromUtf8(fila[1])});
        }
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        Servicios().ModuloDatosCreado = true;

        ValoresServicios &v = Servicios();
        v.ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
        v.AspectoAplicacion = QStringLiteral("Varerozo");
        v.AnularModalidadCoat = QStringLiteral("NO");
        v.IdiomaAplicacion = QStringLiteral("EN");
        v.ModalidadInterfazOperativa = QStringLiteral("Clasica");
        v.DPIBaseEscala = 96;
        v.DPIEscala = 96;
    }
    void TearDown() override
    {
        formulario.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }
    void guardar(const char *clave, const QString &valor)
    {
        modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QLatin1String(clave), valor);
    }
    FormularioConfigurable &nuevoFormulario(const QString &nombre = QStringLiteral("fPRUEBACONF"))
    {
        formulario.reset(); // the new one takes the same name
        formulario = std::make_unique<FormularioConfigurable>(nombre);
        return *formulario;
    }
    QStringList textos(const QMenu &menu)
    {
        QStringList lista;
        for (const QAction *item : menu.actions())
            lista.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return lista;
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<FormularioConfigurable> formulario;
};
INSTANTIATE_FOR_ENGINES(ConfiguracionDb);

// The whole configuration at the designed scale and at one and a half times it.
TEST_P(ConfiguracionDb, ConfiguraUnFormularioDeMantenimiento)
{
    guardar("DesactivarPuntoPorComaDecimal", QStringLiteral("SI"));
    guardar("ControlesNoVisibles", QStringLiteral("fPRUEBACONF.Edit1,"));
    Servicios().ModoControlesNoVisiblesActivado = true;
    Servicios().VisualizacionPreviaActivada = false;
    Servicios().PlantillasExtendidas[2] = QStringLiteral("#,##0.0000");

    const struct
    {
        int dpi;
        QSize tamano;
        QRect edit;
        int alturaCombo;
        bool etiquetaAutoSize;
    } casos[] = {
        {96, QSize(400, 300), QRect(10, 110, 120, 24), 16, false},
        {144, QSize(600, 450), QRect(15, 165, 180, 36), 24, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dpi);
        Servicios().DPIEscala = c.dpi;
        fGENEINIC().DesactivarPuntoPorComaDecimal = false;
        FormularioConfigurable &f = nuevoFormulario();
        f.show();
        const int itemsFicha = f.ficha->actions().size();
        fGENEINIC().ConfigurarForm(f);
        EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();

        // Scaled, and translated through TXIDIOMA.
        EXPECT_EQ(f.size(), c.tamano);
        EXPECT_EQ(f.editDisenado->geometry(), c.edit);
        EXPECT_EQ(f.Caption(), QStringLiteral("Customers"));
        EXPECT_EQ(f.etiqueta->AutoSize(), c.etiquetaAutoSize);

        // Tables mapped; handlers hooked where empty, designed ones left.
        EXPECT_EQ(f.tabla->TableName(), QStringLiteral("dbo.ARTICULO"));
        EXPECT_TRUE(f.sinNombre->TableName().isEmpty());
        EXPECT_TRUE(f.tabla->BeforePost());
        EXPECT_TRUE(f.tabla->BeforeDelete());
        f.tabla->AfterPost()(*f.tabla);
        EXPECT_EQ(f.despuesPostDisenado, 1);
        EXPECT_FALSE(f.sinNombre->BeforePost());
        EXPECT_TRUE(f.OnCloseQuery());
        EXPECT_TRUE(f.OnMouseMove());
        int tecla = Qt::Key_A;
        f.OnKeyUp()(f, tecla, Qt::NoModifier);
        EXPECT_EQ(f.teclasDisenadas, 1);
        // The resize always goes through the framework's handler.
        const int redimensiones = f.redimensionesDisenadas;
        f.OnResize()(f);
        EXPECT_EQ(f.redimensionesDisenadas, redimensiones);
        EXPECT_TRUE(f.edit->OnDblClick());
        f.editDisenado->OnDblClick()(*f.editDisenado);
        EXPECT_EQ(f.dobleClicDisenado, 1);
        EXPECT_TRUE(f.precio->OnGetText());
        QString texto;
        f.cambio->OnGetText()(*f.cambio, texto, true);
        EXPECT_EQ(f.textoDisenado, 1);
        EXPECT_EQ(f.cambio->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

        // Lists drawn translated; every combo box's items at the scaled height.
        EXPECT_EQ(f.lista->Style(), plat::ComboStyle::OwnerDrawFixed);
        EXPECT_TRUE(f.lista->OnDrawItem());
        EXPECT_EQ(f.escribible->Style(), plat::ComboStyle::DropDown);
        EXPECT_FALSE(f.escribible->OnDrawItem());
        EXPECT_EQ(f.lista->ItemHeight(), c.alturaCombo);
        EXPECT_EQ(f.escribible->ItemHeight(), c.alturaCombo);
        EXPECT_TRUE(f.listBox->OnDrawItem());

        // The user's template, hidden controls and settings.
        EXPECT_EQ(f.precio->DisplayFormat(), QStringLiteral("#,##0.0000"));
        EXPECT_FALSE(f.edit->isVisible());
        EXPECT_TRUE(f.editDisenado->isVisible());
        EXPECT_TRUE(fGENEINIC().DesactivarPuntoPorComaDecimal);
        EXPECT_FALSE(f.previa->isChecked());
        EXPECT_EQ(f.panelNavegador->BevelOuter(), plat::Bevel::None);

        // The record menu begins with the user fields; its popup copy, translated.
        EXPECT_EQ(f.ficha->actions().size(), itemsFicha + 2);
        EXPECT_EQ(textos(*f.ficha),
                  (QStringList{QStringLiteral("User fields"), QStringLiteral("-"),
                               QStringLiteral("Agregar"), QStringLiteral("Eliminar")}));
        auto *popup = f.findChild<QMenu *>(QStringLiteral("PopupMainMenu1"));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(textos(*popup), (QStringList{QStringLiteral("User fields"), QStringLiteral("-"),
                                               QStringLiteral("Add"), QStringLiteral("Eliminar")}));
        EXPECT_EQ(popup->actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
        EXPECT_EQ(popup->actions().at(2)->shortcut(), QKeySequence(Qt::Key_F5));
        popup->actions().at(2)->trigger();
        EXPECT_EQ(f.agregados, 1);

        // The popup button, in the middle of the control panel's parent.
        auto *panel = f.FindComponentOf<plat::Panel>(QStringLiteral("PanelPopupMainMenu1"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->geometry(), QRect(c.tamano.width() / 2 - 8, 1, 17, 9));
        auto *boton = f.findChild<QToolButton *>(QStringLiteral("pbContextMenuPanelControl"));
        ASSERT_NE(boton, nullptr);
        EXPECT_EQ(boton->parentWidget(), panel);
        EXPECT_EQ(boton->toolTip(), QStringLiteral("Pulse para ver las opciones disponibles"));
        f.eliminar->setEnabled(false);
        boton->click();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_FALSE(popup->actions().at(3)->isEnabled());
        popup->hide();

        // The contains filter just before the filter item.
        const QList<QAction *> filtros = f.popupFiltros->actions();
        ASSERT_EQ(filtros.size(), 3);
        EXPECT_EQ(filtros.at(0), f.buscar);
        EXPECT_EQ(filtros.at(1)->objectName(), QStringLiteral("FiltrarRegistrosporContieneA"));
        EXPECT_EQ(filtros.at(1)->text(), QStringLiteral("Filter by value containing..."));
        EXPECT_EQ(filtros.at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        EXPECT_EQ(filtros.at(2), f.filtrar);
    }
}

// A form named fGENEUSER gets the popup copy of its record menu without the user-fields item;
// a form with a Tag keeps its designed size.
TEST_P(ConfiguracionDb, FormularioDeCamposDeUsuarioYFormularioSinEscalar)
{
    Servicios().DPIEscala = 144;
    FormularioConfigurable &f = nuevoFormulario(QStringLiteral("fGENEUSER"));
    f.SetTag(5);
    fGENEINIC().ConfigurarForm(f);
    EXPECT_EQ(textos(*f.ficha),
              (QStringList{QStringLiteral("Agregar"), QStringLiteral("Eliminar")}));
    auto *popup = f.findChild<QMenu *>(QStringLiteral("PopupMainMenu1"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textos(*popup), (QStringList{QStringLiteral("Add"), QStringLiteral("Eliminar")}));
    EXPECT_EQ(f.size(), QSize(400, 300));
    EXPECT_EQ(f.edit->geometry(), QRect(10, 80, 120, 24));
    // A second pass adds nothing twice.
    fGENEINIC().ConfigurarForm(f);
    EXPECT_EQ(f.findChildren<QMenu *>(QStringLiteral("PopupMainMenu1")).size(), 1);
    EXPECT_EQ(f.popupFiltros->actions().size(), 3);
}

// The user's rights on the form by its caption: read-only tables, a closed form, and a rights
// row for a form that does not exist, which changes nothing.
TEST_P(ConfiguracionDb, DerechosDelUsuarioSobreElFormulario)
{
    const struct
    {
        const char *clave;
        const char *valor;
        bool soloLectura;
        bool abierto;
    } casos[] = {
        {"ProgramasSoloLectura", "Clientes", true, true},
        {"ProgramasNoAccesibles", "&Clientes", false, false},
        {"ProgramasNoAccesibles", "Proveedores", false, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.clave) + " " + c.valor);
        guardar("ProgramasSoloLectura", QString());
        guardar("ProgramasNoAccesibles", QString());
        guardar(c.clave, QLatin1String(c.valor));
        presentador->clear();
        FormularioConfigurable &f = nuevoFormulario();
        f.show();
        fGENEINIC().ConfigurarForm(f);
        // The steps after the rights ran all the same.
        EXPECT_NE(f.findChild<QMenu *>(QStringLiteral("PopupMainMenu1")), nullptr);
        EXPECT_EQ(f.Caption(), QStringLiteral("Customers"));
        EXPECT_EQ(f.tabla->ReadOnly(), c.soloLectura);
        EXPECT_TRUE(f.isVisible());
        QApplication::processEvents();
        EXPECT_EQ(f.isVisible(), c.abierto);
        EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
    }
}

// A data module passes through untouched.
TEST_P(ConfiguracionDb, UnModuloDeDatosNoCambia)
{
    TOKTTable tabla(modulo.get());
    tabla.SetName(QStringLiteral("TablaModulo"));
    tabla.SetTableName(QStringLiteral("ARTICULO"));
    const int componentes = modulo->ComponentCount();
    fGENEINIC().ConfigurarForm(*modulo);
    EXPECT_EQ(tabla.TableName(), QStringLiteral("ARTICULO"));
    EXPECT_FALSE(tabla.BeforePost());
    EXPECT_EQ(modulo->ComponentCount(), componentes);
    EXPECT_TRUE(presentador->shown().empty());
}

// A corrupt theme, a template and a hidden-control list naming what the form does not have, and
// a rights row for another form: the form is configured with what is sound, and the user hears
// only of the theme, once.
TEST_P(ConfiguracionDb, EntradaDefectuosaSeAvisaUnaVez)
{
    QTemporaryDir programa;
    const QString estilos = programa.filePath(QStringLiteral("structure/Styles/"));
    ASSERT_TRUE(QDir().mkpath(estilos));
    ASSERT_TRUE(QFile::copy(CarpetaEstilos() + QStringLiteral("ThemesConfig.ini"),
                            estilos + QStringLiteral("ThemesConfig.ini")));
    {
        QFile roto(estilos + QStringLiteral("Varerozo.vsf"));
        ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
        roto.write("[Paleta]\r\nVentana=negro\r\n");
    }
    Servicios().DirectorioPrograma = programa.path();
    Servicios().MagnificacionAplicacion = QStringLiteral("100% (96dpi)");
    fGENEINIC().CargarAspectoAplicacion();
    ASSERT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);

    Servicios().CamposPlantillaExtendida[1] = {QStringLiteral("NoExiste")};
    Servicios().ModoControlesNoVisiblesActivado = true;
    guardar("ControlesNoVisibles", QStringLiteral("fPRUEBACONF.NoExiste,fPRUEBACONF.Edit1,"));
    guardar("ProgramasNoAccesibles", QStringLiteral("Formulario Inexistente"));
    FormularioConfigurable &f = nuevoFormulario();
    f.show();
    fGENEINIC().ConfigurarForm(f);
    EXPECT_EQ(presentador->texts().size(), 1) << presentador->texts().join(u'\n').toStdString();
    EXPECT_FALSE(f.edit->isVisible());
    EXPECT_EQ(f.Caption(), QStringLiteral("Customers"));
    EXPECT_NE(f.findChild<QMenu *>(QStringLiteral("PopupMainMenu1")), nullptr);
    EXPECT_TRUE(f.OnCloseQuery());
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
}

// When the user's settings cannot be read, every step that reads them fails: the form still
// gets the rest of its configuration, and the user gets one warning, not one per step.
TEST_P(ConfiguracionDb, PasosQueFallanSeAvisanUnaVez)
{
    Servicios().ModoControlesNoVisiblesActivado = true;
    // A USUARIO whose settings cannot be read.
    baseGeneral().execute(QStringLiteral("DROP TABLE USUARIO"));
    baseGeneral().execute(QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(20) NOT NULL)"));
    FormularioConfigurable &f = nuevoFormulario();
    f.show();
    fGENEINIC().ConfigurarForm(f);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(presentador->texts().size(), 1) << presentador->texts().join(u'\n').toStdString();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral("El formulario \"Customers\"")))
        << avisos.at(0).toStdString();
    EXPECT_FALSE(Servicios().ListaMensajesActiva);
    EXPECT_EQ(f.tabla->TableName(), QStringLiteral("dbo.ARTICULO"));
    EXPECT_NE(f.findChild<QMenu *>(QStringLiteral("PopupMainMenu1")), nullptr);
    EXPECT_TRUE(f.tabla->BeforePost());
    EXPECT_TRUE(f.edit->isVisible());

    // A caller that collects the messages itself keeps collecting them.
    presentador->clear();
    fGENEINIC().InicializarListaMensajes(QStringLiteral("ON"));
    FormularioConfigurable &g = nuevoFormulario(QStringLiteral("fOTRO"));
    fGENEINIC().ConfigurarForm(g);
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(Servicios().ListaMensajesActiva);
    EXPECT_FALSE(Servicios().ListaMensajes.isEmpty());
    fGENEINIC().InicializarListaMensajes(QStringLiteral("OFF"));
}

// The personal configuration opens only for a user who may run it, and only once its opener is
// installed.
TEST_P(ConfiguracionDb, ConfiguracionPersonalSoloConDerechoYAbridor)
{
    int aperturas = 0;
    ServiciosEstandar::ConfiguracionPersonalManager(); // no opener yet: nothing happens
    InstalarConfiguracionPersonal([&] { ++aperturas; });
    guardar("ProgramasNoAccesibles", QStringLiteral("Configuración Personal"));
    ServiciosEstandar::ConfiguracionPersonalManager();
    EXPECT_EQ(aperturas, 0);
    guardar("ProgramasNoAccesibles", QString());
    ServiciosEstandar::ConfiguracionPersonalManager();
    EXPECT_EQ(aperturas, 1);
    InstalarConfiguracionPersonal(nullptr);
    ServiciosEstandar::ConfiguracionPersonalManager();
    EXPECT_EQ(aperturas, 1);
}

} // namespace configuracion_formularios_db_test
