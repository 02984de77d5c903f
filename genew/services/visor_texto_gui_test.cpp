// The detail text viewer driven through the scripted presenter: what opens it, its font and
// size options, HTML from memory without scripts or files, the plain-text policy, Esc, printing
// read back from a PDF, and a text too long to show offered as a file.
#include "services/visor_texto.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/navegador_web.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace visor_texto_gui_test {

// What a viewer showed while it was open.
struct Visto
{
    bool Abierto = false;
    QString Titulo;
    QSize Tamano;
    QFont Fuente;
    bool Html = false;
    QString Texto; // the memo's text, or the browser's as plain text
};

Visto ver(plat::ScriptedPresenter &Presentador, const QString &Texto, const QString &Opciones,
          const QString &Titulo = QStringLiteral("Detalle"))
{
    Visto visto;
    Presentador.answerModal([&](QDialog &d) {
        auto &visor = dynamic_cast<TfGENEDETA &>(d);
        EXPECT_EQ(fGENEDETA, &visor);
        visor.show(); // as shown: the form's set-up keeps the caller's font and size
        visto.Abierto = true;
        visto.Titulo = visor.windowTitle();
        visto.Tamano = visor.size();
        visto.Fuente = visor.MemoDetalle->font();
        visto.Html = visor.MuestraHtml();
        EXPECT_EQ(visor.MemoDetalle->isHidden(), visto.Html);
        visto.Texto =
            visto.Html ? visor.WebBrowserDetalle->toPlainText() : visor.MemoDetalle->toPlainText();
        return int(QDialog::Accepted);
    });
    VisualizarDetalle(Texto, Titulo, Opciones);
    // The viewer is freed when its window closes.
    EXPECT_TRUE(fGENEDETA.isNull());
    return visto;
}

QString textoPDF(const QString &Pdf)
{
    QProcess proceso;
    proceso.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    EXPECT_TRUE(proceso.waitForFinished(30000));
    EXPECT_EQ(proceso.exitCode(), 0);
    return QString::fromUtf8(proceso.readAllStandardOutput());
}

} // namespace visor_texto_gui_test

using namespace visor_texto_gui_test;

TEST(VisorTexto, TextoEnBlancoNoAbreNada)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    for (const QString &texto :
         {QString(), QStringLiteral("   \r\n\t "), QStringLiteral("\x01\x02 \x7f")})
        VisualizarDetalle(texto, QStringLiteral("Nada"), QString());
    EXPECT_TRUE(presentador->shown().empty());
}

TEST(VisorTexto, FuenteYFormato)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    // The framework's standard font, as a viewer shows it without "Fuente=".
    QFont comun;
    {
        TfGENEDETA estandar;
        estandar.show();
        comun = estandar.MemoDetalle->font();
    }
    struct Caso
    {
        const char *opciones;
        QSize tamano;
        const char *familia; // nullptr: the standard one
        int puntos;          // 0: the standard size
    };
    const Caso casos[] = {
        {"", {480, 480}, nullptr, 0},
        // One number sets the width only; a part that is no integer keeps its dimension.
        {"Formato=600", {600, 480}, nullptr, 0},
        {"Formato=abc,300", {480, 300}, nullptr, 0},
        {"Formato=700,250\r\nFuente=Courier New,14", {700, 250}, "Courier New", 14},
        // A font without size, or with a size that is no number, keeps the size.
        {"Fuente=Courier New", {480, 480}, "Courier New", 0},
        {"Fuente=Courier New,grande", {480, 480}, "Courier New", 0},
    };
    for (const Caso &caso : casos) {
        const Visto visto = ver(*presentador, QStringLiteral("Línea 1\r\nLínea 2"),
                                QString::fromUtf8(caso.opciones));
        ASSERT_TRUE(visto.Abierto) << caso.opciones;
        EXPECT_EQ(visto.Tamano, caso.tamano) << caso.opciones;
        EXPECT_EQ(visto.Fuente.family(),
                  caso.familia ? QString::fromUtf8(caso.familia) : comun.family())
            << caso.opciones;
        EXPECT_EQ(visto.Fuente.pointSize(), caso.puntos ? caso.puntos : comun.pointSize())
            << caso.opciones;
        EXPECT_FALSE(visto.Html);
        EXPECT_EQ(visto.Texto, QStringLiteral("Línea 1\nLínea 2"));
        EXPECT_EQ(visto.Titulo, QStringLiteral("Detalle"));
    }
}

// HTML is shown from memory: no page file is written (two texts in a row share nothing), no
// script's text shows, accents survive, and only the exact "Interprete=HTML" makes it HTML.
TEST(VisorTexto, HtmlDesdeMemoriaSinScripts)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    GuardaValoresServicios guarda;
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    Servicios().DirectorioTrabajo = carpeta.path() + u'/';
    Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
    const QString html = QStringLiteral(
        "<html><head><script>document.write('inyectado')</script></head><body><p>Año "
        "<b>señal</b> 25 €</p><script type=\"text/javascript\">alert('mal')</script>"
        "<p>Segundo</p></body></html>");

    const Visto primero = ver(*presentador, html, QStringLiteral("Interprete=HTML"));
    EXPECT_TRUE(primero.Html);
    EXPECT_TRUE(primero.Texto.contains(QStringLiteral("Año señal 25 €")))
        << primero.Texto.toStdString();
    EXPECT_TRUE(primero.Texto.contains(QStringLiteral("Segundo")));
    EXPECT_FALSE(primero.Texto.contains(QStringLiteral("inyectado")));
    EXPECT_FALSE(primero.Texto.contains(QStringLiteral("alert")));

    const Visto segundo = ver(*presentador, QStringLiteral("<p>Otro</p>"),
                              QStringLiteral("Fuente=Arial,9\r\nInterprete=HTML"));
    EXPECT_EQ(segundo.Texto, QStringLiteral("Otro"));
    EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files).isEmpty());

    const Visto comoTexto =
        ver(*presentador, QStringLiteral("<p>Otro</p>"), QStringLiteral("interprete=html"));
    EXPECT_FALSE(comoTexto.Html);
    EXPECT_EQ(comoTexto.Texto, QStringLiteral("<p>Otro</p>"));
}

TEST(VisorTexto, HtmlComoTextoBajoLaPolitica)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    GuardaValoresServicios guarda;
    Servicios().PolicyRules = QStringLiteral("OtraRegla,IgnoreTEdgeBrowser");
    const Visto visto =
        ver(*presentador, QStringLiteral("<b>Uno</b><br><br>Dos<hr>Tres\r\n\r\n\r\nCuatro"),
            QStringLiteral("Interprete=HTML"));
    EXPECT_FALSE(visto.Html);
    EXPECT_FALSE(visto.Texto.contains(u'<'));
    const QStringList lineas = visto.Texto.split(u'\n');
    EXPECT_TRUE(lineas.contains(QString(125, u'-'))) << visto.Texto.toStdString();
    EXPECT_TRUE(visto.Texto.startsWith(QStringLiteral("Uno\nDos")));
    EXPECT_FALSE(visto.Texto.contains(QStringLiteral("\n\n")));
}

TEST(VisorTexto, EscCierraEnAmbosModos)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    for (const char *opciones : {"", "Interprete=HTML"}) {
        // A dialog's result reads "rejected" before it is closed: what counts is that the key
        // finished it and hid it.
        std::optional<int> cierre;
        bool visibleTrasTecla = true;
        presentador->answerModal([&](QDialog &d) {
            d.show();
            const QMetaObject::Connection conexion =
                QObject::connect(&d, &QDialog::finished, [&cierre](int r) { cierre = r; });
            // To the dialog's focused control, where the operator's key lands and the form's
            // key handling sees it first.
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
            QObject::disconnect(conexion);
            visibleTrasTecla = d.isVisible();
            return d.result();
        });
        VisualizarDetalle(QStringLiteral("Texto"), QStringLiteral("Esc"),
                          QString::fromLatin1(opciones));
        EXPECT_EQ(cierre, std::optional<int>(QDialog::Rejected)) << opciones;
        EXPECT_FALSE(visibleTrasTecla) << opciones;
    }
}

// Printing goes to the printer chosen in the dialog: the memo as the caption in capitals, an
// empty line and its lines; the HTML page as shown. A printer that cannot be written is warned
// about.
TEST(VisorTexto, ImprimeElTextoMostrado)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    struct Caso
    {
        const char *texto;
        const char *opciones;
        const char *archivo;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"Primera línea\r\nSegunda línea",
         "",
         "memo.pdf",
         {QStringLiteral("LISTA DE ERRORES"), QStringLiteral("Primera línea"),
          QStringLiteral("Segunda línea")}},
        {"<h1>Informe</h1><p>Importación <i>correcta</i></p>",
         "Interprete=HTML",
         "html.pdf",
         {QStringLiteral("Informe"), QStringLiteral("Importación correcta")}},
    };
    for (const Caso &caso : casos) {
        const QString pdf = carpeta.filePath(QString::fromLatin1(caso.archivo));
        presentador->answerModal([&](QDialog &d) {
            dynamic_cast<TfGENEDETA &>(d).pbImprimir->click();
            return int(QDialog::Accepted);
        });
        presentador->answerModal([&](QDialog &d) {
            QPrinter *impresora = dynamic_cast<QPrintDialog &>(d).printer();
            impresora->setOutputFormat(QPrinter::PdfFormat);
            impresora->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        VisualizarDetalle(QString::fromUtf8(caso.texto), QStringLiteral("Lista de errores"),
                          QString::fromLatin1(caso.opciones));
        const QString texto = textoPDF(pdf);
        qsizetype desde = 0;
        for (const QString &esperado : caso.esperado) {
            const qsizetype donde = texto.indexOf(esperado, desde);
            EXPECT_GE(donde, 0) << esperado.toStdString() << " in " << texto.toStdString();
            desde = std::max(desde, donde);
        }
        if (caso.opciones[0] == '\0') {
            // The caption, then an empty line, then the text.
            EXPECT_TRUE(texto.contains(QRegularExpression(
                QStringLiteral("LISTA DE ERRORES\\s*\\n\\s*\\n\\s*Primera línea"))))
                << texto.toStdString();
        } else {
            EXPECT_FALSE(texto.contains(QStringLiteral("LISTA DE ERRORES")));
            EXPECT_FALSE(texto.contains(u'<'));
        }
    }
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());

    // A printer that cannot be written; a cancelled printer dialog prints nothing, silently.
    presentador->answerModal([&](QDialog &d) {
        auto &visor = dynamic_cast<TfGENEDETA &>(d);
        visor.pbImprimir->click();
        visor.pbImprimir->click();
        return int(QDialog::Accepted);
    });
    presentador->answerModal([&](QDialog &d) {
        QPrinter *impresora = dynamic_cast<QPrintDialog &>(d).printer();
        impresora->setOutputFormat(QPrinter::PdfFormat);
        impresora->setOutputFileName(carpeta.filePath(QStringLiteral("no/existe/x.pdf")));
        return int(QDialog::Accepted);
    });
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    VisualizarDetalle(QStringLiteral("Texto"), QStringLiteral("Fallo"), QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡Error Imprimiendo el texto!")});
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// A text longer than the viewer shows opens no viewer: the user is asked, and on "SI" the text
// goes whole to the file he chooses; on "NO" nothing is written.
TEST(VisorTexto, TextoDemasiadoLargoSeOfreceComoArchivo)
{
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    QString texto(TfGENEDETA::kCaracteresMaximos, u'x');
    texto.replace(0, 20, QStringLiteral("Año\r\nprimera línea\r\n"));
    texto += QStringLiteral("\r\nfin");
    const QString ruta = carpeta.filePath(QStringLiteral("guardado.txt"));

    QString propuesto;
    presentador->answerQuestion(true);
    presentador->answerModal([&](QDialog &d) {
        auto &dialogo = dynamic_cast<QFileDialog &>(d);
        propuesto = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
        dialogo.selectFile(ruta);
        return int(QDialog::Accepted);
    });
    VisualizarDetalle(texto, QStringLiteral("Importación 3/2026"), QString());
    EXPECT_EQ(propuesto, QStringLiteral("Importación 3_2026.TXT"));
    ASSERT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Question)
                    .first()
                    .startsWith(QStringLiteral("Esta información excede la capacidad")));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(archivo.readAll()), texto + QStringLiteral("\r\n"));
    archivo.close();
    QFile::remove(ruta);

    presentador->answerQuestion(false);
    VisualizarDetalle(texto, QStringLiteral("Importación"), QString());
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_TRUE(fGENEDETA.isNull());
}
