// The main frame's start-up road on each engine, from a DAZEVE.INI of the test's own to the
// Terminal filling the frame: the sign-on answered through the scripted presenter (and once on
// the program's own dialogs), a wrong password asked again, the user's company activated, the
// data modules created in order, each refusal ending the start with its message, a change of
// company freeing and creating the modules again, and the way out by key and button.
#include "formulario_terminal.h"
#include "marco_principal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"
#include "modulo_presencia_ext.h"
#include "modulos_programa.h"

#include "app/composicion.h"
#include "common/claves_usuario.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "datamodule/busquedas_registros.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/mensaje_general.h"
#include "dialogs/teclado_pantalla.h"
#include "inicio/inicio_aplicacion.h"
#include "modulos/modulos.h"
#include "production/modulo_produccion.h"
#include "quality/modulo_calidad.h"
#include "services/adaptacion_formularios.h"
#include "services/geneinic.h"
#include "warehouse/modulo_almacen.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "testing/sql_fixture.h"
#include "testing/test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>

using Kind = plat::Presenter::Kind;

namespace marco_principal_db_test {

using namespace Qt::Literals::StringLiterals;

// The hash of the password "clave", at a low cost so that sign-ons stay quick.
const QString kHashClave = QStringLiteral("$argon2id$v=19$m=8192,t=1,p=1$olaIPyHAFAKfYOyN4JdtGg$"
                                          "RNBMlTUm2+sX/46jNNVxQnSwyZV6avVwm91+Gl6nKGQ");
const QString kTitulo = QStringLiteral("Captura de Datos en Planta (Fabricación)");

// The keys of [Microsoft SQL Server] that put the databases where the test's own are.
QString clavesMotor(const plat::sql::ConnectionSettings &ajustes)
{
    if (ajustes.engine == plat::sql::Engine::SQLite) {
        return QStringLiteral("MotorSQL=SQLite\r\nCarpetaDatosSQLite=") + ajustes.folder +
               QStringLiteral("\r\n");
    }
    QString claves = QStringLiteral("MotorSQL=PostgreSQL\r\n");
    char *error = nullptr;
    PQconninfoOption *opciones = PQconninfoParse(ajustes.server.toUtf8().constData(), &error);
    PQfreemem(error);
    for (PQconninfoOption *o = opciones; o && o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString valor = QString::fromUtf8(o->val);
        const QByteArray clave = o->keyword;
        if (clave == "host")
            claves += QStringLiteral("NombreServidorSQL=") + valor + QStringLiteral("\r\n");
        else if (clave == "port")
            claves += QStringLiteral("PuertoPostgreSQL=") + valor + QStringLiteral("\r\n");
        else if (clave == "dbname")
            claves += QStringLiteral("BaseDatosPostgreSQL=") + valor + QStringLiteral("\r\n");
        else if (clave == "user")
            claves += QStringLiteral("CodigoUsuarioSQL=") + valor + QStringLiteral("\r\n");
    }
    PQconninfoFree(opciones);
    return claves;
}

// The names of the application's data modules, in component order.
QStringList modulosDatos()
{
    QStringList nombres;
    plat::Component &aplicacion = plat::Component::Application();
    for (int i = 0; i < aplicacion.ComponentCount(); ++i) {
        QObject *objeto = aplicacion.Components(i)->AsQObject();
        if (objeto && !objeto->isWidgetType())
            nombres.append(aplicacion.Components(i)->Name());
    }
    return nombres;
}

const QStringList kModulosEmpresa = {
    QStringLiteral("ModuloDatos"),    QStringLiteral("MDPresencia"),
    QStringLiteral("MDPresenciaExt"), QStringLiteral("MDFabricacion"),
    QStringLiteral("MDAlmacen"),      QStringLiteral("MDCalidad"),
    QStringLiteral("MDProduccion")};

// The states of the program's registered modules, "Name=State" in their order.
QStringList estadosModulos()
{
    QStringList estados;
    for (const QString &nombre : ModulosPrograma().Nombres())
        estados.append(nombre + u'=' + NombreEstadoModulo(*ModulosPrograma().Estado(nombre)));
    return estados;
}

// Every module of the program in one state.
QStringList modulosEn(const QString &Estado)
{
    QStringList estados;
    for (const char *nombre :
         {"Almacen", "Calidad", "Produccion", "Impresion", "Informes", "Asistente", "ServiciosWeb"})
        estados.append(QLatin1String(nombre) + u'=' + Estado);
    return estados;
}

// A module registered after the program's: it writes down, each time it is created and finished,
// the company database then active and which of the warehouse and quality data modules exist.
class ModuloObservador : public ModuloSistema
{
public:
    explicit ModuloObservador(std::shared_ptr<QStringList> Diario)
        : m_diario(std::move(Diario))
    {}
    QString Nombre() const override { return QStringLiteral("Observador"); }
    void Crear(plat::Component &, SesionEmpresa &) override
    {
        m_diario->append(u"Crear "_s + situacion());
    }
    void Finalizar() override { m_diario->append(u"Finalizar "_s + situacion()); }

private:
    static QString situacion()
    {
        QString texto = TfGENEINIC::Instancia() ? fGENEINIC().Database->DatabaseName() : u"-"_s;
        if (TMDAlmacen::Instancia())
            texto += u" MDAlmacen"_s;
        if (TMDCalidad::Instancia())
            texto += u" MDCalidad"_s;
        return texto;
    }

    std::shared_ptr<QStringList> m_diario;
};

// A person at the keyboard before the program's own dialogs: each modal dialog that opens takes
// the next answer, typed into its entry when it has one (a prompt), and Enter. What each dialog
// showed is written down as its text, "|" and the value its entry proposed.
class OperadorDialogos : public QObject
{
public:
    explicit OperadorDialogos(QStringList Respuestas)
        : m_respuestas(std::move(Respuestas))
    {
        connect(&m_reloj, &QTimer::timeout, this, &OperadorDialogos::atender);
        m_reloj.start(10);
        QCoreApplication::instance()->installEventFilter(this);
    }

    QStringList vistos;

protected:
    // Each showing of a window is one dialog to attend (the message box is one window shown
    // again for each message).
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && objeto->isWidgetType() &&
            static_cast<QWidget *>(objeto)->isWindow()) {
            m_mostrados.append(static_cast<QWidget *>(objeto));
        }
        return false;
    }

private:
    void atender()
    {
        QWidget *dialogo = QApplication::activeModalWidget();
        if (!dialogo || !dialogo->isVisible() || !m_mostrados.contains(dialogo))
            return;
        m_mostrados.removeAll(dialogo);
        QString texto;
        for (QLabel *etiqueta : dialogo->findChildren<QLabel *>()) {
            if (!etiqueta->text().isEmpty()) {
                texto = etiqueta->text();
                break;
            }
        }
        auto *entrada = dialogo->findChild<QLineEdit *>();
        if (entrada && !entrada->isVisible())
            entrada = nullptr;
        vistos.append(texto + u'|' + (entrada ? entrada->text() : QString()));
        const QString respuesta = m_respuestas.isEmpty() ? QString() : m_respuestas.takeFirst();
        QWidget *destino = dialogo;
        if (entrada) {
            entrada->setFocus();
            entrada->selectAll();
            QTest::keyClick(entrada, Qt::Key_Backspace);
            QTest::keyClicks(entrada, respuesta);
            destino = entrada;
        }
        QTest::keyClick(destino, Qt::Key_Return);
    }

    QStringList m_respuestas;
    QList<QPointer<QWidget>> m_mostrados;
    QTimer m_reloj;
};

} // namespace marco_principal_db_test

// The program started on the test's databases, with two companies (1 "FD" and 2 "S2") and the
// users ANA (companies 1 and 2), LUIS (company 9, which EMPRESA does not hold), EVA (a company
// list that holds no code) and PEPE (this program closed to him), all with the password "clave".
class MarcoPrincipalDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace marco_principal_db_test;
        modelo = catalogName + QStringLiteral("M");
        general = catalogName + QStringLiteral("G");
        const QString ini = trabajo.filePath(QStringLiteral("planta.ini"));
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write((QStringLiteral("[Microsoft SQL Server]\r\n") +
                       clavesMotor(settings(QStringLiteral("master"))) +
                       QStringLiteral("AliasBaseDatosModelo=") + modelo +
                       QStringLiteral("\r\nAliasBaseDatosGeneral=") + general +
                       QStringLiteral("\r\n[Configuración]\r\nHashClaveAdministrador=") +
                       kHashClave + QStringLiteral("\r\n"))
                          .toUtf8());
        archivo.close();
        ASSERT_TRUE(IniciarServiciosAplicacion({QStringLiteral("I=") + ini}))
            << presentador->texts().join(u'\n').toStdString();
        // As the program's entry point registers them.
        RegistrarModulosPrograma();

        TfGENEINIC &servicios = fGENEINIC();
        ASSERT_TRUE(servicios.CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                                 QStringLiteral("DatabaseGeneral"), QString()));
        ASSERT_TRUE(servicios.CreacionTablaSQLOk(QStringLiteral("EMPRESA"),
                                                 QStringLiteral("DatabaseGeneral"), QString()));
        ASSERT_TRUE(servicios.CreacionBDEmpresaOK(1));
        ASSERT_TRUE(servicios.CreacionBDEmpresaOK(2));
        plat::sql::Connection &gen = servicios.DatabaseGeneral->Conexion();
        gen.execute(QStringLiteral("DELETE FROM EMPRESA"));
        gen.execute(QStringLiteral("DELETE FROM USUARIO"));
        for (const auto &[codigo, nombre, abreviatura] :
             {std::tuple{1, "Fundiciones del Norte", "FD"}, {2, "Segunda Planta", "S2"}}) {
            gen.execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura, "
                                       "Logotipo) VALUES (?, ?, ?, ?)"),
                        {codigo, QString::fromUtf8(nombre), QLatin1String(abreviatura),
                         QStringLiteral("logo%1.png").arg(codigo)});
        }
        for (const auto &[codigo, empresas, cerrados] :
             {std::tuple{"ANA", "1\r\n2\r\n0) OR (1=1\r\n", ""},
              {"LUIS", "9\r\n", ""},
              {"EVA", "una\r\n", ""},
              {"PEPE", "1\r\n", "Captura de Datos en Planta (Fabricación)"}}) {
            gen.execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, "
                                       "ClaveAcceso, Empresas, ProgramasNoAccesibles) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        {QLatin1String(codigo), QLatin1String(codigo), QStringLiteral("Usuario"),
                         kHashClave, QLatin1String(empresas), QString::fromUtf8(cerrados)});
        }
        presentador->clear();
    }

    void TearDown() override
    {
        TfZULTMENU::InstalarBusquedaEmpresa(nullptr);
        // As the program's entry point ends.
        delete marco.data();
        FinalizarModulos();
        if (TfGENEINIC::Instancia())
            AdaptacionFormularios::CierraFormsAplicacion();
        FinalizarServiciosAplicacion();
        if (!IsSkipped()) {
            plat::sql::Connection master(settings(QStringLiteral("master")));
            for (const QString &catalogo :
                 {modelo, general, modelo + QStringLiteral("1"), modelo + QStringLiteral("2")}) {
                if (master.catalogExists(catalogo))
                    master.dropCatalog(catalogo);
            }
        }
        SqlTest::TearDown();
    }

    // The frame shown and started with the user's answers to the sign-on prompts.
    bool arrancar(const QString &usuario, const QString &clave = QStringLiteral("clave"))
    {
        presentador->answerPrompt(usuario);
        presentador->answerPrompt(clave);
        marco = new TfZULTMENU(&plat::Component::Application());
        marco->resize(1024, 700);
        marco->show();
        const bool correcto = marco->FormShow();
        QCoreApplication::processEvents();
        return correcto;
    }

    QString baseEmpresa() { return fGENEINIC().Database->DatabaseName(); }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    QString modelo;
    QString general;
    QPointer<TfZULTMENU> marco;
};
INSTANTIATE_FOR_ENGINES(MarcoPrincipalDb);

TEST_P(MarcoPrincipalDb, ArrancaHastaElTerminalQueLlenaElMarco)
{
    using namespace marco_principal_db_test;
    ASSERT_TRUE(arrancar(QStringLiteral("ANA"))) << presentador->texts().join(u'\n').toStdString();
    EXPECT_FALSE(marco->TerminacionSolicitada());
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(presentador->unanswered(), 0);

    // Signed on, on the first company of his list, its modules created in the start-up's order.
    const ValoresServicios &valores = Servicios();
    EXPECT_EQ(valores.UsuarioActual, QStringLiteral("ANA"));
    EXPECT_EQ(valores.EmpresaActual, 1);
    EXPECT_EQ(valores.NombreEmpresaActual, QStringLiteral("Fundiciones del Norte"));
    EXPECT_EQ(valores.LogotipoEmpresa, QStringLiteral("logo1.png"));
    EXPECT_TRUE(valores.ModalidadInterfazOperativa.isEmpty());
    EXPECT_EQ(baseEmpresa(), modelo + QStringLiteral("1"));
    EXPECT_EQ(modulosDatos(), kModulosEmpresa);
    // The warehouse and quality data modules through the program's registered modules.
    EXPECT_NE(TMDAlmacen::Instancia(), nullptr);
    EXPECT_NE(TMDCalidad::Instancia(), nullptr);
    EXPECT_NE(TMDProduccion::Instancia(), nullptr);
    // The production data module makes the tables a work report's posting writes.
    for (const char *tabla : {"PARTE", "PARTMAT", "BONO", "PARAPRIM", "LPEDIDOC"})
        EXPECT_TRUE(DatosBusquedas::ExisteTabla(QString::fromLatin1(tabla))) << tabla;
    EXPECT_EQ(estadosModulos(), modulosEn(QStringLiteral("Creado")));
    EXPECT_EQ(marco->windowTitle(), QStringLiteral("Brelto ERP - FD: ") + kTitulo);
    EXPECT_EQ(marco->TituloForm, kTitulo);

    // The Terminal: a borderless child of the MDI area that fills it, and follows its size.
    ASSERT_TRUE(marco->ZULTPRINCreado);
    TfZULTPRIN *terminal = marco->Terminal();
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal, TfZULTPRIN::Instancia());
    auto *ventana = qobject_cast<QMdiSubWindow *>(terminal->parentWidget());
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(marco->AreaMDI()->subWindowList().size(), 1);
    EXPECT_TRUE(ventana->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(marco->AreaMDI()->activeSubWindow(), ventana);
    const auto llena = [&] {
        QCoreApplication::processEvents();
        return ventana->geometry() == marco->AreaMDI()->viewport()->rect() &&
               terminal->size() == ventana->contentsRect().size();
    };
    EXPECT_TRUE(llena()) << ventana->geometry().width() << "x" << ventana->geometry().height();
    for (const QSize tamano : {QSize(800, 600), QSize(1920, 1080)}) {
        marco->resize(tamano);
        EXPECT_TRUE(llena()) << tamano.width();
    }
    // The Terminal's follow-ups reach the company's modules.
    EXPECT_TRUE(Seguimientos().SituacionUnidadINT);
    EXPECT_TRUE(Seguimientos().ReasignarHorarios);
    EXPECT_TRUE(Seguimientos().TraspasarMarcajeAFabricacion);
    // The start runs once.
    EXPECT_TRUE(marco->FormShow());
    EXPECT_EQ(marco->AreaMDI()->subWindowList().size(), 1);
}

// The program's start-up (the framework's, then the modules' registration) leaves no entry of
// the installed services empty but those whose part is not built yet.
TEST_P(MarcoPrincipalDb, ElArranqueDelProgramaInstalaLosServiciosDeLosModulos)
{
    QStringList sinInstalar;
    for (const ServicioRegistrado &servicio : ServiciosRegistrados()) {
        if (!servicio.Instalado && !ServiciosPendientes().contains(servicio.Nombre))
            sinInstalar.append(servicio.Nombre);
    }
    EXPECT_TRUE(sinInstalar.isEmpty()) << sinInstalar.join(u' ').toStdString();
}

// The program's start-up gives the company database the warehouse's stock functions: a
// statement and the data module both reach them.
TEST_P(MarcoPrincipalDb, LaBaseDeLaEmpresaTieneLasFuncionesDeStockDelAlmacen)
{
    ASSERT_TRUE(arrancar(QStringLiteral("ANA"))) << presentador->texts().join(u'\n').toStdString();
    ASSERT_TRUE(fGENEINIC().CreacionTablaSQLOk(QStringLiteral("MOVIMTO"),
                                               QStringLiteral("Database"), QString()));
    plat::sql::Connection &empresa = fGENEINIC().Database->Conexion();
    empresa.execute(QStringLiteral(
        "INSERT INTO MOVIMTO (Numero, CodigoArticulo, TipoMovimiento, Fecha, Hora, Cantidad, "
        "StockArticulo) VALUES (1, 'A1', 'EC', '2026-03-01 00:00:00.000', '1899-12-30 "
        "08:00:00.000', 3, 3)"));
    EXPECT_DOUBLE_EQ(empresa.execute(QStringLiteral("SELECT dbo.fnBrelto_StockArticulo('A1')"))
                         .value(0, 0)
                         .toDouble(),
                     3);
    EXPECT_DOUBLE_EQ(MDAlmacen().StockArticulo(QStringLiteral("A1")), 3);
}

TEST_P(MarcoPrincipalDb, CadaNegativaTerminaElArranqueConSuAviso)
{
    struct Caso
    {
        const char *usuario;
        const char *clave;
        QString aviso;
    };
    const QList<Caso> casos = {
        {"ANA", "mala",
         QStringLiteral("No ha sido posible iniciar la aplicación (2). Póngase en contacto "
                        "con su distribuidor.")},
        {"NADIE", "clave",
         QStringLiteral("No ha sido posible iniciar la aplicación (2). Póngase en contacto "
                        "con su distribuidor.")},
        {"PEPE", "clave",
         QStringLiteral("No ha sido posible iniciar la aplicación (4). Póngase en contacto "
                        "con su distribuidor.")},
        {"EVA", "clave", QStringLiteral("¡Ud. no tiene acceso a ninguna empresa!")},
        // A company that EMPRESA does not hold ends the program: it never runs on the model
        // database in place of the company.
        {"LUIS", "clave",
         QStringLiteral("¡La empresa 9 no está definida en el registro de empresas! La "
                        "aplicación no puede continuar sin ella.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.usuario);
        presentador->clear();
        Servicios().EmpresaActual = 0;
        EXPECT_FALSE(arrancar(QLatin1String(caso.usuario), QLatin1String(caso.clave)));
        EXPECT_TRUE(marco->TerminacionSolicitada());
        const QStringList avisos = presentador->texts(Kind::Warning);
        ASSERT_FALSE(avisos.isEmpty());
        EXPECT_EQ(avisos.last(), caso.aviso) << avisos.join(u'\n').toStdString();
        EXPECT_EQ(marco->Terminal(), nullptr);
        EXPECT_EQ(TfZULTPRIN::Instancia(), nullptr);
        EXPECT_FALSE(marco->ZULTPRINCreado);
        EXPECT_EQ(Servicios().EmpresaActual, 0);
        // Nothing was activated: the company connection stays on the model database, and only
        // the general data module exists.
        EXPECT_EQ(baseEmpresa(), modelo);
        EXPECT_EQ(marco_principal_db_test::modulosDatos(), QStringList{"ModuloDatos"});
        EXPECT_EQ(marco_principal_db_test::estadosModulos(),
                  marco_principal_db_test::modulosEn(QStringLiteral("Registrado")));
        // The frame closes itself, which ends the event loop of the program.
        QTRY_VERIFY(!marco->isVisible());
        delete marco.data();
        AdaptacionFormularios::CierraFormsAplicacion();
    }
}

TEST_P(MarcoPrincipalDb, ElCambioDeEmpresaLiberaYCreaLosModulosDeNuevo)
{
    using namespace marco_principal_db_test;
    auto diario = std::make_shared<QStringList>();
    RegistrarModulo(std::make_unique<ModuloObservador>(diario));
    ASSERT_TRUE(arrancar(QStringLiteral("ANA")));
    const QString empresa1 = modelo + QStringLiteral("1");
    const QString empresa2 = modelo + QStringLiteral("2");
    EXPECT_EQ(*diario, QStringList{u"Crear "_s + empresa1 + u" MDAlmacen MDCalidad"_s});
    QPointer<TModuloDatos> moduloAnterior = TModuloDatos::Instancia();
    QPointer<TMDCalidad> calidadAnterior = TMDCalidad::Instancia();
    QPointer<TMDAlmacen> almacenAnterior = TMDAlmacen::Instancia();
    ASSERT_FALSE(almacenAnterior.isNull());
    QPointer<TfZULTPRIN> terminalAnterior = marco->Terminal();

    // The search is offered the user's companies, whole numbers only: the line that is not a
    // code never reaches the statement.
    QStringList filtros;
    int eleccion = 2;
    TfZULTMENU::InstalarBusquedaEmpresa([&](const QString &filtro) -> std::optional<int> {
        filtros.append(filtro);
        return eleccion;
    });
    marco->CambioEmpresa1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(filtros, QStringList{"Codigo IN (1, 2)"});
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(Servicios().EmpresaActual, 2);
    EXPECT_EQ(baseEmpresa(), modelo + QStringLiteral("2"));
    EXPECT_EQ(marco->windowTitle(), QStringLiteral("Brelto ERP - S2: ") + kTitulo);
    // Freed and created again, in the same order, and the Terminal opened on the new company.
    EXPECT_TRUE(moduloAnterior.isNull());
    EXPECT_TRUE(calidadAnterior.isNull());
    EXPECT_TRUE(almacenAnterior.isNull());
    EXPECT_TRUE(terminalAnterior.isNull());
    EXPECT_EQ(modulosDatos(), kModulosEmpresa);
    EXPECT_NE(TMDAlmacen::Instancia(), nullptr);
    EXPECT_NE(TMDCalidad::Instancia(), nullptr);
    EXPECT_EQ(estadosModulos(), modulosEn(QStringLiteral("Creado")) << u"Observador=Creado"_s);
    // The modules were finished on the previous company, the last registered first, and created
    // again, in their order, once the new company's database was active.
    EXPECT_EQ(*diario, (QStringList{u"Crear "_s + empresa1 + u" MDAlmacen MDCalidad"_s,
                                    u"Finalizar "_s + empresa1 + u" MDAlmacen MDCalidad"_s,
                                    u"Crear "_s + empresa2 + u" MDAlmacen MDCalidad"_s}));
    ASSERT_NE(marco->Terminal(), nullptr);
    EXPECT_EQ(marco->AreaMDI()->subWindowList().size(), 1);

    // A company he may not use: told so, and everything stays as it was.
    terminalAnterior = marco->Terminal();
    moduloAnterior = TModuloDatos::Instancia();
    eleccion = 3;
    marco->CambioEmpresa1Click();
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{"¡Ud. no tiene acceso a esta empresa!"});
    EXPECT_EQ(Servicios().EmpresaActual, 2);
    EXPECT_EQ(baseEmpresa(), modelo + QStringLiteral("2"));
    EXPECT_EQ(marco->Terminal(), terminalAnterior.data());
    EXPECT_EQ(TModuloDatos::Instancia(), moduloAnterior.data());
    EXPECT_EQ(estadosModulos(), modulosEn(QStringLiteral("Creado")) << u"Observador=Creado"_s);
    EXPECT_EQ(diario->size(), 3);

    // The same company again changes nothing.
    presentador->clear();
    eleccion = 2;
    marco->CambioEmpresa1Click();
    EXPECT_TRUE(presentador->texts().isEmpty());
    EXPECT_EQ(marco->Terminal(), terminalAnterior.data());
}

TEST_P(MarcoPrincipalDb, ElTituloSeTraduceConElModuloGeneralCreado)
{
    ASSERT_TRUE(fGENEINIC().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                               QStringLiteral("DatabaseGeneral"), QString()));
    fGENEINIC().DatabaseGeneral->Conexion().execute(
        QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES (?, ?, ?)"),
        {QStringLiteral("EN"),
         QStringLiteral("Brelto ERP - FD: ") + marco_principal_db_test::kTitulo,
         QStringLiteral("Brelto ERP - FD: Plant Data Capture (Manufacturing)")});
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    ASSERT_TRUE(arrancar(QStringLiteral("ANA"))) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(marco->windowTitle(),
              QStringLiteral("Brelto ERP - FD: Plant Data Capture (Manufacturing)"));
}

// A wrong password is asked again, with the user of the failed attempt proposed, and the right
// one then signs on and puts the count of wrong passwords back to 0.
TEST_P(MarcoPrincipalDb, LaClaveEquivocadaSePideOtraVez)
{
    presentador->answerPrompt(QStringLiteral("ana"));
    presentador->answerPrompt(QStringLiteral("mala"));
    ASSERT_TRUE(arrancar(QStringLiteral("ANA"))) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{"¡La Clave de Acceso es incorrecta!"});
    QStringList propuestos;
    for (const auto &mostrado : presentador->shown()) {
        if (mostrado.kind == Kind::Prompt && mostrado.entry == plat::Presenter::Entry::Plain)
            propuestos.append(mostrado.value);
    }
    // The first prompt proposes the machine's user; the second, the user as USUARIO keeps him.
    ASSERT_EQ(propuestos.size(), 2);
    EXPECT_EQ(propuestos.at(1), QStringLiteral("ANA"));
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("ANA"));
    EXPECT_EQ(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                  QStringLiteral("ANA"), QStringLiteral("ContadorAccesos"), QStringLiteral("0")),
              QStringLiteral("0"));
}

// Three wrong passwords end the program, as the count that revokes the access says; the next
// start refuses him before any password is asked.
TEST_P(MarcoPrincipalDb, TresClavesEquivocadasTerminan)
{
    for (int i = 0; i < 2; ++i) {
        presentador->answerPrompt(QStringLiteral("ANA"));
        presentador->answerPrompt(QStringLiteral("mala"));
    }
    EXPECT_FALSE(arrancar(QStringLiteral("ANA"), QStringLiteral("mala")));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->unanswered(), 0);
    EXPECT_EQ(
        presentador->texts(Kind::Warning),
        (QStringList{"¡La Clave de Acceso es incorrecta!", "¡La Clave de Acceso es incorrecta!",
                     "¡La Clave de Acceso es incorrecta!",
                     "No ha sido posible iniciar la aplicación (2). Póngase en contacto con "
                     "su distribuidor."}));
    EXPECT_TRUE(marco->TerminacionSolicitada());
    EXPECT_EQ(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                  QStringLiteral("ANA"), QStringLiteral("ContadorAccesos"), QStringLiteral("0")),
              QStringLiteral("3"));
    QTRY_VERIFY(!marco->isVisible());
    delete marco.data();
    AdaptacionFormularios::CierraFormsAplicacion();

    presentador->clear();
    EXPECT_FALSE(arrancar(QStringLiteral("ANA")));
    EXPECT_EQ(presentador->texts(Kind::Warning).value(0),
              QStringLiteral("¡Su derecho de acceso ha sido revocado!. Contacte con el "
                             "administrador del sistema."));
    EXPECT_FALSE(presentador->allAnswersUsed()); // the password was never asked
}

// The sign-on on the program's own dialogs, answered at the keyboard: the user of the command
// line ("U=", as scripts/run names the demo data's user) is proposed, a wrong password is asked
// again, and the right one opens the Terminal.
TEST_P(MarcoPrincipalDb, IdentificacionEnLosDialogosDelPrograma)
{
    using namespace marco_principal_db_test;
    Servicios().UsuarioLineaComandos = QStringLiteral("ANA");
    // The program's presenter, in place of the scripted one.
    std::unique_ptr<plat::Presenter> guionizado = plat::setPresenter(nullptr);
    OperadorDialogos operador({u"ANA"_s, u"mala"_s, QString(), u"ANA"_s, u"clave"_s});
    marco = new TfZULTMENU(&plat::Component::Application());
    marco->resize(1024, 700);
    marco->show();
    const bool correcto = marco->FormShow();
    plat::setPresenter(std::move(guionizado));
    ASSERT_TRUE(correcto) << operador.vistos.join(u'\n').toStdString();
    EXPECT_EQ(operador.vistos, (QStringList{u"Introduzca el Código de Usuario:|ANA"_s,
                                            u"Introduzca la Clave de Acceso:|"_s,
                                            u"¡La Clave de Acceso es incorrecta!|"_s,
                                            u"Introduzca el Código de Usuario:|ANA"_s,
                                            u"Introduzca la Clave de Acceso:|"_s}));
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("ANA"));
    EXPECT_NE(marco->Terminal(), nullptr);
}

// A station without a keyboard: its DAZEVE.INI asks for the on-screen keypad, which stands beside
// both sign-on prompts before any company is known; the proposed user is kept by a tap on
// "Intro" and the password, hidden, typed by taps on the keys. The frame stays within the screen
// from the first prompt on.
TEST_P(MarcoPrincipalDb, IdentificacionConElTecladoEnPantalla)
{
    using namespace marco_principal_db_test;
    const QString ini = Servicios().ArchivoINI;
    ASSERT_FALSE(ini.isEmpty());
    QFile archivo(ini);
    ASSERT_TRUE(archivo.open(QIODevice::Append));
    archivo.write("ActivarKeyPadEnPantalla=SI\r\n");
    archivo.close();
    EXPECT_TRUE(TecladoEnPantallaAlIniciar());
    fGENEINIC().DatabaseGeneral->Conexion().execute(
        QStringLiteral("UPDATE USUARIO SET ClaveAcceso = ? WHERE Codigo = 'ANA'"),
        {HashClaveUsuario(QStringLiteral("2580"))});
    Servicios().UsuarioLineaComandos = QStringLiteral("ANA");
    KeyPadEnPantalla() = QStringLiteral("NO");
    const auto restaurar = qScopeGuard([] {
        DesactivarKeyPad();
        KeyPadEnPantalla() = QStringLiteral("NO");
    });

    std::unique_ptr<plat::Presenter> guionizado = plat::setPresenter(nullptr);
    QStringList vistos;
    QRect pantalla;
    QRect marcoAlPedir;
    int atendidas = 0;
    QTimer operario;
    QObject::connect(&operario, &QTimer::timeout, [&] {
        auto *caja = qobject_cast<TfGENEMENS *>(QApplication::activeModalWidget());
        TfGENEKPAD *teclado = fGENEKPAD();
        if (!caja || !caja->isVisible() || !caja->EditRespuesta->isVisible() || !teclado ||
            !teclado->isVisible() || teclado->ParentForm != caja)
            return;
        const QString texto = caja->TextoMensaje->text();
        vistos.append(texto + u'|' + caja->EditRespuesta->text());
        if (atendidas++ == 0) {
            pantalla = marco->screen()->availableGeometry();
            marcoAlPedir = marco->frameGeometry();
            testsupport::tap(teclado->Tecla(u"Intro"_s));
            return;
        }
        EXPECT_EQ(caja->EditRespuesta->echoMode(), QLineEdit::Password);
        for (const QChar c : u"2580"_s)
            testsupport::tap(teclado->Tecla(QString(c)));
        EXPECT_EQ(caja->EditRespuesta->text(), u"2580"_s);
        testsupport::tap(teclado->Tecla(u"Intro"_s));
    });
    operario.start(20);
    marco = new TfZULTMENU(&plat::Component::Application());
    // Larger than the screen, as a scaled configuration makes it.
    marco->resize(marco->screen()->availableGeometry().size() + QSize(200, 200));
    marco->show();
    const bool correcto = marco->FormShow();
    operario.stop();
    plat::setPresenter(std::move(guionizado));
    ASSERT_TRUE(correcto) << vistos.join(u'\n').toStdString();
    EXPECT_EQ(vistos, (QStringList{u"Introduzca el Código de Usuario:|ANA"_s,
                                   u"Introduzca la Clave de Acceso:|"_s}));
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("ANA"));
    EXPECT_NE(marco->Terminal(), nullptr);
    EXPECT_TRUE(pantalla.contains(marcoAlPedir))
        << marcoAlPedir.width() << "x" << marcoAlPedir.height() << " en " << pantalla.width() << "x"
        << pantalla.height();
    EXPECT_TRUE(marco->screen()->availableGeometry().contains(marco->frameGeometry()));
}

// Leaving: Alt+F4 at the Terminal and the frame's button ask, and "SI" closes the frame without
// a request to end in error; "NO" leaves everything as it was.
TEST_P(MarcoPrincipalDb, SalirPorTeclaYPorBoton)
{
    ASSERT_TRUE(arrancar(QStringLiteral("ANA"))) << presentador->texts().join(u'\n').toStdString();
    TfZULTPRIN *terminal = marco->Terminal();
    ASSERT_NE(terminal, nullptr);
    EXPECT_FALSE(marco->pbSalir->isHidden());
    EXPECT_GE(marco->pbSalir->height(), 48);
    EXPECT_TRUE(marco->LabelSesion->text().contains(QStringLiteral("Fundiciones del Norte")));

    // The key, answered "NO": nothing happens.
    marco->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(marco));
    presentador->clear();
    presentador->answerQuestion(false);
    QWidget *foco = QApplication::focusWidget() ? QApplication::focusWidget() : terminal;
    QTest::keyClick(foco, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(presentador->texts(Kind::Question),
              QStringList{QStringLiteral("¿Desea salir de la aplicación?")});
    EXPECT_TRUE(marco->isVisible());
    EXPECT_NE(marco->Terminal(), nullptr);

    // The button, answered "SI": the frame closes cleanly.
    presentador->clear();
    presentador->answerQuestion(true);
    QTest::mouseClick(marco->pbSalir, Qt::LeftButton);
    EXPECT_TRUE(presentador->allAnswersUsed());
    QTRY_VERIFY(!marco->isVisible());
    EXPECT_FALSE(marco->TerminacionSolicitada());
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());
}

// The key alone closes it too.
TEST_P(MarcoPrincipalDb, AltF4CierraElPrograma)
{
    ASSERT_TRUE(arrancar(QStringLiteral("ANA")));
    marco->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(marco));
    presentador->clear();
    presentador->answerQuestion(true);
    QWidget *foco = QApplication::focusWidget() ? QApplication::focusWidget() : marco->Terminal();
    QTest::keyClick(foco, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(presentador->allAnswersUsed());
    QTRY_VERIFY(!marco->isVisible());
    EXPECT_FALSE(marco->TerminacionSolicitada());
}
