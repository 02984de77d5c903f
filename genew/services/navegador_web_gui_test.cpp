// The text browser for our own HTML: links and addresses, and nothing loaded from the network.
// The embedded browser and its services are tested in navegador_web_incrustado_gui_test.cpp.
#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/navegador_web.h"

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
