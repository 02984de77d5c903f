// The browser form: our HTML shown without scripts, web pages handed to the desktop's browser,
// the window's modes, the page file and the printing of a page.
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/navegador_web.h"

#include "common/cp1252.h"
#include "forms/controls.h"

#include "base/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

class NavegadorWebGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        abridor = AbridorPaginasWeb();
        AbridorPaginasWeb() = [this](const QUrl &Direccion) {
            abiertas.append(Direccion.toString());
            return true;
        };
    }
    void TearDown() override { AbridorPaginasWeb() = abridor; }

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
    AbridorPaginaWeb abridor;
    QStringList abiertas;
};

// Our HTML shows its text and never a script's: the text is in the page, the script's neither
// ran nor shows. The page is written in the ANSI code page and read back as such.
TEST_F(NavegadorWebGui, MuestraNuestroHTMLSinScripts)
{
    EXPECT_TRUE(MostrarTextoEnWebBrowser(u"<p>Hola</p>"_s, nullptr).isEmpty());
    EXPECT_TRUE(archivos().isEmpty()) << "no browser, no file";

    NavegadorWeb navegador;
    EXPECT_FALSE(navegador.Inicializado());
    const QString archivo = MostrarTextoEnWebBrowser(
        u"<html><body><p id=\"t\">Año señal</p>"
        "<script>document.getElementById('t').innerHTML = 'EJECUTADO';</script>"
        "<SCRIPT type=\"text/javascript\">alert('X')</SCRIPT>"
        "<p>fin</p></body></html>"_s,
        &navegador);
    ASSERT_FALSE(archivo.isEmpty());
    EXPECT_TRUE(navegador.Inicializado());
    EXPECT_EQ(archivos().size(), 1);
    QFile escrito(archivo);
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    const QByteArray bytes = escrito.readAll();
    EXPECT_TRUE(bytes.contains(TextoAAnsi(u"Año señal"_s))) << "written in the ANSI code page";
    const QString texto = navegador.toPlainText();
    EXPECT_TRUE(texto.contains(u"Año señal"_s)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"fin"_s));
    for (const char *ajeno : {"EJECUTADO", "getElementById", "alert"})
        EXPECT_FALSE(texto.contains(QLatin1String(ajeno))) << ajeno;

    // The same file again for the blank page.
    NavegarAPaginaEnBlanco(&navegador);
    EXPECT_EQ(archivos().size(), 1);
    EXPECT_TRUE(navegador.toPlainText().trimmed().isEmpty());
}

// Links: a web address goes to the desktop's browser, a local page is followed here, any other
// address is refused; nothing is loaded from the network into the control.
TEST_F(NavegadorWebGui, EnlacesYDirecciones)
{
    const QString segunda = pagina(u"segunda.html"_s, "<p>Segunda</p>");
    const QString primera =
        pagina(u"primera.html"_s, "<p>Primera</p><img src=\"http://127.0.0.1:9/x.png\">");
    NavegadorWeb navegador;
    ASSERT_TRUE(navegador.Navegar(primera));
    EXPECT_TRUE(navegador.toPlainText().contains(u"Primera"_s));
    EXPECT_FALSE(
        navegador.loadResource(QTextDocument::ImageResource, QUrl(u"http://127.0.0.1:9/x.png"_s))
            .isValid());

    emit navegador.anchorClicked(QUrl(u"https://example.com/ayuda"_s));
    EXPECT_EQ(abiertas, QStringList{u"https://example.com/ayuda"_s});
    emit navegador.anchorClicked(QUrl::fromLocalFile(segunda));
    EXPECT_TRUE(navegador.toPlainText().contains(u"Segunda"_s));
    emit navegador.anchorClicked(QUrl(u"javascript:alert(1)"_s));
    EXPECT_TRUE(navegador.toPlainText().contains(u"Segunda"_s));

    const struct
    {
        const char *direccion;
        bool navega;
    } casos[] = {
        {"ftp://example.com/a.html", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"https://example.com/", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direccion);
        EXPECT_EQ(navegador.Navegar(QString::fromLatin1(c.direccion)), c.navega);
    }
    EXPECT_EQ(abiertas.size(), 2);
}

// The window: the address bar only in the interactive mode; a web address without it goes
// straight to the desktop's browser, with no window; an address that is neither is warned about.
TEST_F(NavegadorWebGui, VentanaSegunOpciones)
{
    const QString local = pagina(u"ayuda.html"_s, "<h1>Ayuda</h1>");
    struct Visto
    {
        bool barra = false;
        QString texto;
        QString titulo;
    };
    QList<Visto> vistos;
    const auto mirar = [&] {
        presentador->answerModal([&](QDialog &d) {
            auto &v = dynamic_cast<TfGENEWEBB &>(d);
            vistos.append(
                {!v.PanelControl->isHidden(), v.WebBrowser1->toPlainText(), v.windowTitle()});
            return int(QDialog::Accepted);
        });
    };
    mirar();
    ShowWebBrowser(local, u"Interactivo"_s);
    mirar();
    ShowWebBrowser(QUrl::fromLocalFile(local).toString(), QString());
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos[0].barra);
    EXPECT_FALSE(vistos[1].barra);
    for (const Visto &v : vistos) {
        EXPECT_TRUE(v.texto.contains(u"Ayuda"_s));
        EXPECT_EQ(v.titulo, u"Explorador Web"_s);
    }

    ShowWebBrowser(u"https://example.com/novedades"_s, QString());
    EXPECT_EQ(abiertas, QStringList{u"https://example.com/novedades"_s});
    EXPECT_EQ(vistos.size(), 2) << "no window for a web page without the address bar";

    presentador->clear();
    mirar();
    ShowWebBrowser(u"file:///no/existe.html"_s, u"Interactivo"_s);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Printing: a browser that has shown nothing says so and prints nothing; one that has a page
// asks for the printer.
TEST_F(NavegadorWebGui, ImprimirSoloConPagina)
{
    NavegadorWeb navegador;
    ImprimirWebBrowser(&navegador);
    ImprimirWebBrowser(nullptr);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              (QStringList{u"El control del navegador no está inicializado."_s,
                           u"El control del navegador no está inicializado."_s}));
    EXPECT_TRUE(modales().isEmpty());

    MostrarTextoEnWebBrowser(u"<p>Para imprimir</p>"_s, &navegador);
    presentador->clear();
    ImprimirWebBrowser(&navegador);
    EXPECT_EQ(modales(), QStringList{u"Imprimir"_s});
}
