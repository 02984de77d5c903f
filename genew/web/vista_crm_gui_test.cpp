// The CRM's web view on the offscreen screen: the address it opens, the pages it loads from a
// loopback server, the refresh, the navigation state its browser events keep, and its entry
// through the general data module.
#include "web/vista_crm.h"

#include "common/clave_almacenada.h"
#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/ventanas_programa.h"
#include "services/geneinic.h"
#include "web/navegador_web_incrustado.h"
#include "web/navegador_web_incrustado_test_support.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"
#include "testing/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

// The services form, a configuration file of the test's own and the CRM's pages on a loopback
// server.
class VistaCRM : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        Servicios().ArchivoINI = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        anteriorHerramientas = HerramientasDocumentos();
        crm.paginas["/Agenda"] =
            "<html><head><title>Agenda</title></head><body><p>Citas de hoy</p></body></html>";
        crm.paginas["/Account/Index"] =
            "<html><head><title>Entrar</title></head><body><form>Usuario</form></body></html>";
    }
    void TearDown() override { HerramientasDocumentos() = anteriorHerramientas; }

    void escribirConfiguracion(const QByteArray &Texto)
    {
        QFile archivo(Servicios().ArchivoINI);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(Texto);
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    HerramientasDocumentosModulo anteriorHerramientas;
    pruebas_web::ServidorPaginas crm;
};

// An address without a scheme is opened as https; one with a scheme keeps it; an addressee's
// code is added as "&filtro=" and its hexadecimal scramble.
TEST_F(VistaCRM, CompletarDireccion)
{
    const QString filtro = EncriptarTexto(QStringLiteral("C-001"), QStringLiteral("HEX"));
    const struct
    {
        const char *url;
        const char *filtro;
        QString esperada;
    } casos[] = {
        {"crm.fabrica.local/Clientes?id=4", "",
         QStringLiteral("https://crm.fabrica.local/Clientes?id=4")},
        {"  crm.fabrica.local/x  ", "", QStringLiteral("https://crm.fabrica.local/x")},
        {"http://intranet/crm", "", QStringLiteral("http://intranet/crm")},
        {"https://crm.fabrica.local/Contactos?v=1", "C-001",
         QStringLiteral("https://crm.fabrica.local/Contactos?v=1&filtro=") + filtro},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(TfGENEWCRM::CompletarDireccion(QString::fromLatin1(c.url),
                                                 QString::fromLatin1(c.filtro)),
                  c.esperada);
    }
    EXPECT_EQ(filtro.size(), 10) << "two hexadecimal digits a character";
}

// Through the general data module: an empty address or one that is not a web page is warned
// about and opens no window; a page loads in the window with the addressee's filter, and a
// refresh shows the blank page and then the same address again.
TEST_F(VistaCRM, AbrirDesdeElModuloYRefrescar)
{
    InstalarVistaCRM();
    for (const char *mala : {"", "   ", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(mala);
        presentador->clear();
        DatosVentanasPrograma::AbrirURLWebCRM(QString::fromLatin1(mala), QStringLiteral("C1"));
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                  QStringList{QStringLiteral("¡ La Url no es correcta !")});
        EXPECT_EQ(presentador->unanswered(), 0) << "no window";
    }
    EXPECT_TRUE(crm.servidor.requests.isEmpty());

    presentador->clear();
    QStringList navegaciones;
    QString titulo;
    QString texto;
    presentador->answerModal([&](QDialog &d) {
        auto &vista = dynamic_cast<TfGENEWCRM &>(d);
        EXPECT_TRUE(pruebas_web::esperarCarga(*vista.WebBrowser1));
        titulo = vista.WebBrowser1->title();
        texto = pruebas_web::textoPagina(*vista.WebBrowser1);
        pruebas_web::capturar(vista, "vista_crm");
        vista.pbRefrescar->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return vista.Navegaciones().size() == 3 && !vista.WebBrowser1->Cargando(); },
            pruebas_web::kEspera));
        navegaciones = vista.Navegaciones();
        EXPECT_FALSE(vista.EsRefrescarPagina);
        EXPECT_FALSE(vista.PaginaLoginMostrado);
        EXPECT_EQ(vista.DireccionActual(), vista.UrlWeb);
        EXPECT_EQ(vista.WebBrowser1->title(), QStringLiteral("Agenda"));
        return int(QDialog::Accepted);
    });
    DatosVentanasPrograma::AbrirURLWebCRM(crm.url("/Agenda?v=1"), QStringLiteral("C-001"));
    EXPECT_TRUE(presentador->allAnswersUsed());
    const QByteArray filtro =
        EncriptarTexto(QStringLiteral("C-001"), QStringLiteral("HEX")).toLatin1();
    const QString pagina = crm.url("/Agenda?v=1&filtro=") + QString::fromLatin1(filtro);
    EXPECT_EQ(titulo, QStringLiteral("Agenda"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Citas de hoy"))) << texto.toStdString();
    EXPECT_EQ(navegaciones, (QStringList{pagina, QStringLiteral("about:blank"), pagina}));
    EXPECT_EQ(crm.pedidas("/Agenda"),
              (QList<QByteArray>{"/Agenda?v=1&filtro=" + filtro, "/Agenda?v=1&filtro=" + filtro}));
}

// The CRM's login page is noticed once it has loaded; a server that does not answer is the
// browser's own error page, and the view stays usable.
TEST_F(VistaCRM, PaginaDeEntradaYServidorAusente)
{
    InstalarVistaCRM();
    bool login = false;
    presentador->answerModal([&](QDialog &d) {
        auto &vista = dynamic_cast<TfGENEWCRM &>(d);
        EXPECT_TRUE(pruebas_web::esperarCarga(*vista.WebBrowser1));
        login = vista.PaginaLoginMostrado;
        return int(QDialog::Accepted);
    });
    DatosVentanasPrograma::AbrirURLWebCRM(crm.url("/Account/Index?ReturnUrl=x"), QString());
    EXPECT_TRUE(login);
    EXPECT_EQ(crm.pedidas("/Account/Index"), QList<QByteArray>{"/Account/Index?ReturnUrl=x"})
        << "no filter without a code";

    const testsupport::LoopbackPort cerrado(false);
    bool cargada = true;
    int navegaciones = 0;
    presentador->answerModal([&](QDialog &d) {
        auto &vista = dynamic_cast<TfGENEWCRM &>(d);
        cargada = pruebas_web::esperarCarga(*vista.WebBrowser1);
        vista.pbRefrescar->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return vista.Navegaciones().size() == 3 && !vista.WebBrowser1->Cargando(); },
            pruebas_web::kEspera));
        navegaciones = int(vista.Navegaciones().size());
        EXPECT_FALSE(vista.EsRefrescarPagina);
        return int(QDialog::Accepted);
    });
    DatosVentanasPrograma::AbrirURLWebCRM(
        QStringLiteral("http://127.0.0.1:%1/crm").arg(cerrado.port()), QString());
    EXPECT_FALSE(cargada) << "nothing listens there";
    EXPECT_EQ(navegaciones, 3) << "the refresh still goes to the page again";
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
}

// The state the completed navigations keep, judged on the address (the CRM's host from the
// setting HostCRM): SignalR traffic and a blank page outside a refresh change nothing; every
// other completion clears the modified-headers flag, and the login page is noticed.
TEST_F(VistaCRM, EstadoDeLaNavegacion)
{
    escribirConfiguracion("[Configuración]\r\nHostCRM=crm.fabrica.local\r\n");
    TfGENEWCRM vista(&plat::Component::Application());
    EXPECT_EQ(vista.Authority, QStringLiteral("crm.fabrica.local"));
    const struct
    {
        const char *direccion;
        bool cabeceras; // CabecerasModificadas after the completion (true before)
        bool login;
    } casos[] = {
        {"https://crm.fabrica.local/signalr/negotiate", true, false},
        {"about:blank", true, false},
        {"https://crm.fabrica.local/Clientes", false, false},
        {"https://crm.fabrica.local/Account/Index?ReturnUrl=x", false, true},
        {"http://CRM.fabrica.local/", false, true},
        {"https://crm.fabrica.local/", false, true},
        {"https://otro.local/", false, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direccion);
        vista.CabecerasModificadas = true;
        vista.PaginaLoginMostrado = false;
        vista.WebBrowser1NavigateComplete2(QString::fromLatin1(c.direccion));
        EXPECT_EQ(vista.CabecerasModificadas, c.cabeceras);
        EXPECT_EQ(vista.PaginaLoginMostrado, c.login);
    }

    // Without the setting the suite's CRM host is taken.
    QFile::remove(Servicios().ArchivoINI);
    TfGENEWCRM predeterminada(nullptr);
    EXPECT_EQ(predeterminada.Authority, QString::fromUtf16(kHostCRMDefecto));
}
