// The embedded browser on the offscreen screen: our HTML shown without its scripts, web pages
// from a loopback server with theirs, the window "Explorador Web" and its history, refused and
// unreachable addresses, and the printing of a page.
#include "web/navegador_web_incrustado.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "web/navegador_web_incrustado_test_support.h"

#include "common/cp1252.h"
#include "forms/controls.h"
#include "testing/test_support.h"

#include "base/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using pruebas_web::esperarCarga;
using pruebas_web::textoPagina;

class NavegadorIncrustadoGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        web.paginas["/uno"] = "<html><head><title>Uno</title></head><body><p id=\"t\">Página "
                              "uno</p><script>document.title += ' y su guion';</script></body>"
                              "</html>";
        web.paginas["/dos"] =
            "<html><head><title>Dos</title></head><body><p>Página dos</p></body></html>";
    }

    QStringList archivos() const { return QDir(carpeta.path()).entryList(QDir::Files); }
    // The captions of the modal forms shown.
    QStringList modales()
    {
        QStringList captions;
        for (const auto &mostrado : presentador->shown()) {
            if (mostrado.kind == plat::Presenter::Kind::Modal)
                captions.append(mostrado.caption);
        }
        return captions;
    }
    QString pagina(const QString &Nombre, const QByteArray &Html) const
    {
        const QString ruta = QDir(carpeta.path()).filePath(Nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Html);
        return ruta;
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    pruebas_web::ServidorPaginas web;
};

// Our HTML shows its text and never runs its scripts: the script would have changed the text.
// The page is written in the ANSI code page and read back as such; the blank page rewrites the
// same file.
TEST_F(NavegadorIncrustadoGui, MuestraNuestroHTMLSinScripts)
{
    EXPECT_TRUE(MostrarTextoEnWebBrowser(u"<p>Hola</p>"_s, nullptr).isEmpty());
    EXPECT_TRUE(archivos().isEmpty()) << "no browser, no file";

    NavegadorIncrustado navegador;
    navegador.resize(640, 480);
    navegador.show();
    EXPECT_FALSE(navegador.Inicializado());
    const QString archivo = MostrarTextoEnWebBrowser(
        u"<html><head><title>Nuestra</title></head><body><p id=\"t\">Año señal</p>"
        "<script>document.getElementById('t').textContent = 'EJECUTADO';"
        "document.title = 'EJECUTADO';</script>"
        "<p>fin</p></body></html>"_s,
        &navegador);
    ASSERT_FALSE(archivo.isEmpty());
    EXPECT_TRUE(navegador.Inicializado());
    EXPECT_EQ(archivos().size(), 1);
    QFile escrito(archivo);
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    EXPECT_TRUE(escrito.readAll().contains(TextoAAnsi(u"Año señal"_s)))
        << "written in the ANSI code page";

    ASSERT_TRUE(esperarCarga(navegador));
    EXPECT_EQ(navegador.title(), u"Nuestra"_s);
    EXPECT_EQ(pruebas_web::ejecutarScript(navegador, u"document.getElementById('t').textContent"_s)
                  .toString(),
              u"Año señal"_s);
    const QString texto = textoPagina(navegador);
    EXPECT_TRUE(texto.contains(u"fin"_s)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"EJECUTADO"_s));
    pruebas_web::capturar(navegador, "navegador_html_propio");

    // The same file again for the blank page.
    NavegarAPaginaEnBlanco(&navegador);
    ASSERT_TRUE(esperarCarga(navegador));
    EXPECT_EQ(archivos().size(), 1);
    EXPECT_TRUE(textoPagina(navegador).trimmed().isEmpty());
}

// What the control opens: web pages, the blank page and local pages that exist; nothing else.
TEST_F(NavegadorIncrustadoGui, DireccionesQueAbre)
{
    const QString local = pagina(u"ayuda.html"_s, "<h1>Ayuda</h1>");
    const struct
    {
        QString direccion;
        bool abre;
    } casos[] = {
        {u"https://example.com/"_s, true},
        {u"http://127.0.0.1:8080/x"_s, true},
        {u"about:blank"_s, true},
        {local, true},
        {QUrl::fromLocalFile(local).toString(), true},
        {u"file:///no/existe.html"_s, false},
        {u"ftp://example.com/a.html"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"data:text/html,<b>x</b>"_s, false},
        {u"http://"_s, false},
        {QString(), false},
    };
    NavegadorIncrustado navegador;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direccion.toStdString());
        EXPECT_EQ(NavegadorIncrustado::DireccionNavegable(QUrl(c.direccion)), c.abre);
        if (!c.abre) {
            EXPECT_FALSE(navegador.Navegar(c.direccion));
        }
    }
    EXPECT_FALSE(navegador.Inicializado()) << "a refused address goes nowhere";
}

// The window on a web page: its scripts run, the address bar goes to another page, and the
// history buttons go back and forward.
TEST_F(NavegadorIncrustadoGui, PaginasWebEHistorial)
{
    bool visto = false;
    presentador->answerModal([&](QDialog &d) {
        auto &v = dynamic_cast<TfGENEWEBB &>(d);
        NavegadorIncrustado &navegador = *v.WebBrowser1;
        EXPECT_TRUE(esperarCarga(navegador));
        EXPECT_EQ(navegador.title(), u"Uno y su guion"_s) << "a web page runs its scripts";
        EXPECT_EQ(
            pruebas_web::ejecutarScript(navegador, u"document.getElementById('t').textContent"_s)
                .toString(),
            u"Página uno"_s);
        pruebas_web::capturar(v, "explorador_web");

        v.URL->setText(web.url("/dos"));
        EXPECT_TRUE(pruebas_web::cargaTras(navegador, [&] { v.pbAplicar->click(); }));
        EXPECT_EQ(navegador.title(), u"Dos"_s);
        EXPECT_TRUE(pruebas_web::cargaTras(navegador, [&] { v.pbAnterior->click(); }));
        EXPECT_EQ(navegador.title(), u"Uno y su guion"_s);
        EXPECT_TRUE(pruebas_web::cargaTras(navegador, [&] { v.pbSiguiente->click(); }));
        EXPECT_EQ(navegador.title(), u"Dos"_s);
        EXPECT_TRUE(textoPagina(navegador).contains(u"Página dos"_s));
        visto = true;
        return int(QDialog::Accepted);
    });
    ShowWebBrowser(web.url("/uno"), u"Interactivo"_s);
    EXPECT_TRUE(visto);
    EXPECT_EQ(web.pedidas("/uno").size(), 1) << "the history shows the page it kept";
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
}

// The address bar only in the interactive mode, with the page shown in both; a refused address
// is warned about (no window without the address bar); an unreachable server is the browser's
// own error page, not a crash.
TEST_F(NavegadorIncrustadoGui, VentanaSegunOpciones)
{
    const QString local = pagina(u"ayuda.html"_s, "<h1>Ayuda</h1>");
    struct Visto
    {
        bool barra = false;
        bool cargada = false;
        QString texto;
        QString titulo;
    };
    QList<Visto> vistos;
    const auto mirar = [&] {
        presentador->answerModal([&](QDialog &d) {
            auto &v = dynamic_cast<TfGENEWEBB &>(d);
            const bool cargada = esperarCarga(*v.WebBrowser1);
            vistos.append({!v.PanelControl->isHidden(), cargada, textoPagina(*v.WebBrowser1),
                           v.windowTitle()});
            return int(QDialog::Accepted);
        });
    };
    mirar();
    ShowWebBrowser(local, u"Interactivo"_s);
    mirar();
    ShowWebBrowser(web.url("/dos"), QString());
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos[0].barra);
    EXPECT_FALSE(vistos[1].barra);
    EXPECT_TRUE(vistos[0].texto.contains(u"Ayuda"_s));
    EXPECT_TRUE(vistos[1].texto.contains(u"Página dos"_s));
    for (const Visto &v : vistos) {
        EXPECT_TRUE(v.cargada);
        EXPECT_EQ(v.titulo, u"Explorador Web"_s);
    }

    ShowWebBrowser(u"ftp://example.com/a.html"_s, QString());
    EXPECT_EQ(vistos.size(), 2) << "no window for a refused address without the address bar";
    mirar();
    ShowWebBrowser(u"file:///no/existe.html"_s, u"Interactivo"_s);
    EXPECT_EQ(vistos.size(), 3) << "the address bar lets another address be typed";
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 2);

    presentador->clear();
    const testsupport::LoopbackPort cerrado(false);
    mirar();
    ShowWebBrowser(u"http://127.0.0.1:%1/"_s.arg(cerrado.port()), QString());
    ASSERT_EQ(vistos.size(), 4);
    EXPECT_FALSE(vistos[3].cargada) << "nothing listens there";
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Printing: a browser that has shown nothing says so and prints nothing; one that has a page
// asks for the printer, and so does a page's window.print().
TEST_F(NavegadorIncrustadoGui, ImprimirSoloConPagina)
{
    NavegadorIncrustado navegador;
    ImprimirWebBrowser(&navegador);
    ImprimirWebBrowser(nullptr);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              (QStringList{u"El control del navegador no está inicializado."_s,
                           u"El control del navegador no está inicializado."_s}));
    EXPECT_TRUE(modales().isEmpty());

    MostrarTextoEnWebBrowser(u"<p>Para imprimir</p>"_s, &navegador);
    ASSERT_TRUE(esperarCarga(navegador));
    presentador->clear();
    ImprimirWebBrowser(&navegador);
    EXPECT_EQ(modales(), QStringList{u"Imprimir"_s});

    // A page's own print button asks for the printer the same way.
    ASSERT_TRUE(navegador.Navegar(web.url("/uno")));
    ASSERT_TRUE(esperarCarga(navegador));
    presentador->clear();
    pruebas_web::ejecutarScript(navegador, u"window.print()"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !modales().isEmpty(); }, pruebas_web::kEspera));
    EXPECT_EQ(modales(), QStringList{u"Imprimir"_s});
}
