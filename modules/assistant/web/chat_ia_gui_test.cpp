// The assistant's entry point and chat window on the offscreen screen, on each engine, against a
// stand-in of the AI service over TLS: the access levels, a general question whose statement runs
// on the company database and whose rows reach the page, the token page, navigation and the
// deletion of the last question through the page's own button, PDF and e-mail, and what the
// window does with a service that fails, stalls or answers with script.
#include "assistant/estructura_html_test_support.h"
#include "chat_ia.h"
#include "chat_ia_pagina.h"
#include "consulta_ia.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/grid_export.h"
#include "datamodule/registros_db_test_support.h"
#include "services/teclas_estandar.h"

#include "forms/controls.h"
#include "net/http_test_server.h"
#include "testing/test_certificates.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpTestServer;
using namespace Qt::Literals::StringLiterals;

namespace chat_ia_prueba {

constexpr int kEspera = 60000;

QByteArray respuesta(const QString &Texto, int Numero)
{
    const QJsonObject parte{{"type", "output_text"}, {"text", Texto}};
    const QJsonObject mensaje{{"type", "message"}, {"content", QJsonArray{parte}}};
    const QJsonObject cuerpo{{"id", u"resp_%1"_s.arg(Numero)},
                             {"output", QJsonArray{mensaje}},
                             {"usage", QJsonObject{{"input_tokens", 1200}, {"output_tokens", 34}}}};
    return QJsonDocument(cuerpo).toJson(QJsonDocument::Compact);
}

// The text of a question as the client sent it.
QString textoPregunta(const QByteArray &Cuerpo)
{
    const QJsonArray entrada = QJsonDocument::fromJson(Cuerpo).object().value(u"input"_s).toArray();
    return entrada.at(0)
        .toObject()
        .value(u"content"_s)
        .toArray()
        .at(0)
        .toObject()
        .value(u"text"_s)
        .toString();
}

// A table in Markdown of the dataset the program sent about its rows ("|" between fields).
QString tablaDelDataset(const QString &Pregunta)
{
    const QString inicio = u" es el siguiente dataset: "_s;
    const QString fin = u". Muestra este resultado"_s;
    const qsizetype a = Pregunta.indexOf(inicio);
    const qsizetype b = Pregunta.lastIndexOf(fin);
    if (a < 0 || b < a)
        return u"Sin dataset."_s;
    const QStringList lineas = Pregunta.mid(a + inicio.size(), b - a - inicio.size())
                                   .split(QRegularExpression(u"\r?\n"_s), Qt::SkipEmptyParts);
    QString tabla = u"Estos son los artículos:\n\n"_s;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        tabla += u"| "_s + lineas[i].split(u'|').join(u" | "_s) + u" |\n"_s;
        if (i == 0)
            tabla += u"|"_s + u"---|"_s.repeated(lineas[i].count(u'|') + 1) + u'\n';
    }
    return tabla;
}

// Waits, serving events, until Condicion holds; whether it did.
template <typename F> bool esperarQue(F &&Condicion, int Milisegundos = kEspera)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!Condicion()) {
        if (reloj.elapsed() > Milisegundos)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A script's value on a browser's page, in the bridge's world or the page's own.
QVariant script(QWebEngineView &Vista, const QString &Codigo,
                quint32 Mundo = QWebEngineScript::ApplicationWorld)
{
    struct Estado
    {
        QEventLoop bucle;
        QVariant valor;
        bool hecho = false;
    };
    auto estado = std::make_shared<Estado>();
    Vista.page()->runJavaScript(Codigo, Mundo, [estado](const QVariant &Valor) {
        estado->valor = Valor;
        estado->hecho = true;
        estado->bucle.quit();
    });
    if (!estado->hecho) {
        QTimer::singleShot(kEspera, &estado->bucle, &QEventLoop::quit);
        estado->bucle.exec();
    }
    return estado->valor;
}

QString textoPagina(QWebEngineView &Vista)
{
    return script(Vista, u"document.body ? document.body.innerText : ''"_s).toString();
}

// The elements of the page's body as the browser built them: "main(div p(strong button) ...)".
QString esqueletoNavegador(QWebEngineView &Vista)
{
    return script(Vista, u"(function () { function e(n) { var r = []; for (var c = "
                         "n.firstElementChild; c; c = c.nextElementSibling) { var d = e(c); "
                         "r.push(d ? c.localName + '(' + d + ')' : c.localName); } return "
                         "r.join(' '); } return e(document.body); })()"_s)
        .toString();
}

// The elements of the page's body as its markup says them; Error says where the markup would
// make the browser build another tree.
QString esqueletoMarcado(const QString &Pagina, QString &Error)
{
    const qsizetype inicio = Pagina.indexOf(u"<body>"_s) + 6;
    const qsizetype fin = Pagina.lastIndexOf(u"</body>"_s);
    return estructura_html::Esqueleto(
        estructura_html::Leer(Pagina.mid(inicio, fin - inicio), Error));
}

} // namespace chat_ia_prueba

using namespace chat_ia_prueba;

class ChatIADb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates";
        // The assistant's upload caches of this test only.
        ASSERT_TRUE(caches.isValid());
        qputenv("DUVUROV_CARPETA_DATOS_USUARIO", caches.path().toUtf8());
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [this](const HttpTestServer::Request &p) { return servicio(p); };

        ASSERT_TRUE(programa.isValid() && temporal.isValid());
        Servicios().DirectorioTemporalWindows = temporal.path() + u'/';
        escribir(u"AskAIPrompt.md"_s, "Eres el asistente de la empresa.");
        escribir(u"Database.txt"_s, "ARTICULO/C/1/Codigo/ftString/20/S/");
        escribir(u"Forgkeys.txt"_s, "");
        escribir(u"DBFuncs.txt"_s, "");
        const QString ini = programa.filePath(u"DAZEVE.INI"_s);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u"[Asistente IA]\r\nChatGPTAPIKey=sk-prueba\r\nURLServicio=%1\r\n"
                "CertificadosServicio=%2\r\nURLMapas=https://mapas.example.org\r\n"_s
                    .arg(servidor->url(QString()).toString(), certificados.authority())
                    .toUtf8());
        f.close();
        Servicios().ArchivoINI = ini;
        Servicios().NivelAccesoIA = u"Total"_s;

        crearTablas({u"PARAGENE"_s, u"ARTICULO"_s});
        ejecutar(
            {u"INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, 'LangModel=modelo-prueba')"_s});
        for (int i = 1; i <= 40; ++i)
            ejecutar({u"INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A%1', '%2')"_s.arg(
                QString::number(i), i == 1 ? u"Tornillo"_s : u"Pieza %1"_s.arg(i))});
        modulo->ParamGenerales->SetDatabaseName(catalogName);
        modulo->ParamGenerales->SetTableName(u"PARAGENE"_s);
        modulo->ParamGenerales->Open();
        // The assistant's files come from the program folder: the test's own from now on.
        Servicios().DirectorioPrograma = programa.path() + u'/';
    }

    void TearDown() override
    {
        chat.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        servidor.reset();
        qunsetenv("DUVUROV_CARPETA_DATOS_USUARIO");
        RegistrosDbTest::TearDown();
    }

    void escribir(const QString &Nombre, const QByteArray &Contenido)
    {
        QFile f(programa.filePath(Nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenido);
    }

    // The stand-in of the service: files and stores are accepted; a question is answered by
    // `respuestas` when it holds a script, else as the service would: a statement when asked for
    // one, a table of the rows it is given, a plain text otherwise.
    std::optional<HttpTestServer::Reply> servicio(const HttpTestServer::Request &p)
    {
        const QByteArray ruta = p.target.split('?').value(0);
        if (ruta == "/v1/responses") {
            ++preguntas;
            instrucciones = QJsonDocument::fromJson(p.body)
                                .object()
                                .value(QLatin1String("instructions"))
                                .toString();
            const QString texto = textoPregunta(p.body);
            enviadas.append(texto);
            if (respuestas)
                return respuestas(texto);
            if (texto.contains(u"genera una consulta Transact-SQL"_s))
                return HttpTestServer::json(respuesta(
                    u"Aquí la tiene:\n```sql\nSELECT Codigo, Descripcion FROM ARTICULO ORDER BY "
                    "Codigo\n```"_s,
                    preguntas));
            if (texto.contains(u"El resultado de la pregunta"_s))
                return HttpTestServer::json(respuesta(tablaDelDataset(texto), preguntas));
            return HttpTestServer::json(
                respuesta(u"Hay 40 artículos en el conjunto."_s, preguntas));
        }
        if (p.method == "DELETE")
            return HttpTestServer::json(R"({"deleted":true})");
        if (ruta == "/v1/files")
            return HttpTestServer::json(
                u"{\"id\":\"file-%1\",\"status\":\"processed\"}"_s.arg(++archivos).toUtf8());
        if (ruta == "/v1/vector_stores")
            return HttpTestServer::json(R"({"id":"vs_1","status":"completed"})");
        if (ruta.startsWith("/v1/vector_stores/")) {
            const QList<QByteArray> partes = ruta.split('/');
            const QByteArray id = partes.size() > 5 ? partes[5] : partes.value(3);
            return HttpTestServer::json("{\"id\":\"" + id + "\",\"status\":\"completed\"}");
        }
        return HttpTestServer::json(R"({"error":{"message":"no existe"}})", 404);
    }

    // A chat window of the origin, set up, shown at 1280 x 720 with its first chat page loaded.
    TfGENECIAG &abrir(const QString &Origen, const QString &Adjuntos = QString())
    {
        chat = std::make_unique<TfGENECIAG>(&plat::Component::Application());
        chat->AttachedFile = Adjuntos;
        chat->Params = Origen;
        QSignalSpy pagina(chat.get(), &TfGENECIAG::PaginaMostrada);
        chat->FormShow();
        chat->resize(1280, 720);
        chat->show();
        EXPECT_TRUE(esperarQue([&] { return paginaChatDesde(pagina, 0); }));
        return *chat;
    }

    // Whether the spy holds a load of the chat page (not the token page) from index Desde on.
    static bool paginaChatDesde(const QSignalSpy &Pagina, qsizetype Desde)
    {
        for (qsizetype i = Desde; i < Pagina.size(); ++i) {
            if (!Pagina.at(i).at(0).toBool())
                return true;
        }
        return false;
    }

    // Types a question and sends it with Enter; waits for its hand-back and for the chat page
    // it shows.
    bool preguntar(const QString &Pregunta)
    {
        QSignalSpy pagina(chat.get(), &TfGENECIAG::PaginaMostrada);
        qsizetype tras = -1;
        const QMetaObject::Connection conexion =
            QObject::connect(chat.get(), &TfGENECIAG::RespuestaPresentada, chat.get(),
                             [&] { tras = pagina.size(); });
        chat->edPrompt->setPlainText(Pregunta);
        chat->edPrompt->setFocus();
        QTest::keyClick(chat->edPrompt, Qt::Key_Return);
        const bool presentada = esperarQue([&] { return tras >= 0; }) &&
                                esperarQue([&] { return paginaChatDesde(pagina, tras); });
        QObject::disconnect(conexion);
        return presentada;
    }

    QStringList mensajes(plat::Presenter::Kind Tipo) { return presentador->texts(Tipo); }

    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
    std::function<std::optional<HttpTestServer::Reply>(const QString &)> respuestas;
    QStringList enviadas;
    QString instrucciones;
    int preguntas = 0;
    int archivos = 0;
    QTemporaryDir programa;
    QTemporaryDir temporal;
    QTemporaryDir caches;
    std::unique_ptr<TfGENECIAG> chat;
};
INSTANTIATE_FOR_ENGINES(ChatIADb);

namespace {

// The chat windows open now.
QList<TfGENECIAG *> ventanasChat()
{
    QList<TfGENECIAG *> lista;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *c = qobject_cast<TfGENECIAG *>(w))
            lista.append(c);
    }
    return lista;
}

} // namespace

// The site's own instructions go with every question; without them in the program folder, the
// program's own do.
TEST_P(ChatIADb, InstruccionesDelSitioOLasDelPrograma)
{
    ASSERT_TRUE(abrir(u"Origen:TfGENEPREV"_s).TieneCliente());
    ASSERT_TRUE(preguntar(u"¿Cuántos hay?"_s));
    EXPECT_EQ(instrucciones, u"Eres el asistente de la empresa."_s);

    ASSERT_TRUE(QFile::remove(programa.filePath(u"AskAIPrompt.md"_s)));
    ASSERT_TRUE(abrir(u"Origen:TfGENEPREV"_s).TieneCliente())
        << mensajes(plat::Presenter::Kind::Error).join(u'\n').toStdString();
    ASSERT_TRUE(preguntar(u"¿Cuántos hay?"_s));
    EXPECT_TRUE(instrucciones.startsWith(u"# Instrucciones del asistente"_s))
        << instrucciones.toStdString();
}

// Who may ask from where: "Consultas" only about a grid or a report, "Total" everything (the
// general chat modal, handing back its last page), a level that is not one of the three
// nothing. The full-access marker wins over the plain one it contains.
TEST_P(ChatIADb, NivelesDeAccesoYOrigenes)
{
    const QString kNegado =
        u"Su nivel de acceso a la IA es insuficiente. Póngase en contacto con su Administrador."_s;
    enum class Abre { No, Hija, Modal };
    const struct
    {
        const char *nivel;
        QString opciones;
        Abre abre;
        QString origen;
        QString titulo;
    } casos[] = {
        {"Consultas", u"Origen:TOKTDBGrid"_s, Abre::Hija, u"Origen:TOKTDBGrid"_s,
         u"Preguntar a la IA acerca de esta consulta"_s},
        {"Consultas", u"Origen:TfGENEPREV"_s, Abre::Hija, u"Origen:TfGENEPREV"_s,
         u"Preguntar a la IA acerca de este informe"_s},
        {"Consultas", QString(), Abre::No, {}, {}},
        {"Consultas", u"General"_s, Abre::No, {}, {}},
        {"Consultas", u"Origen:GetTransactSQL"_s, Abre::No, {}, {}},
        {"Total", QString(), Abre::Modal, u"Origen:General"_s, u"Consultar a la IA"_s},
        {"Total", u"Pide Origen:GetTransactSQL(FullAccess) ya"_s, Abre::Hija,
         u"Origen:GetTransactSQL(FullAccess)"_s,
         u"Preguntar a la IA para crear una consulta Transact SQL"_s},
        {"Total", u"Origen:GetTransactSQL"_s, Abre::Hija, u"Origen:GetTransactSQL"_s,
         u"Preguntar a la IA para crear una consulta Transact SQL"_s},
        {"Ninguno", u"Origen:TOKTDBGrid"_s, Abre::No, {}, {}},
        {"Consulta", u"Origen:TfGENEPREV"_s, Abre::No, {}, {}},
        {"total", QString(), Abre::No, {}, {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(std::string(caso.nivel) + " / " + caso.opciones.toStdString());
        Servicios().NivelAccesoIA = QString::fromLatin1(caso.nivel);
        presentador->clear();
        QString modalOrigen, modalPagina;
        if (caso.abre == Abre::Modal) {
            presentador->answerModal([&](QDialog &d) {
                auto *c = qobject_cast<TfGENECIAG *>(&d);
                if (!c)
                    return int(QDialog::Rejected);
                modalOrigen = c->Params;
                modalPagina = c->Answer;
                return int(QDialog::Rejected);
            });
        }
        QString respuesta = u"sin tocar"_s;
        ConsultarIA(QString(), caso.opciones, respuesta);

        const QList<TfGENECIAG *> abiertas = ventanasChat();
        switch (caso.abre) {
        case Abre::No:
            EXPECT_EQ(mensajes(plat::Presenter::Kind::Information), QStringList{kNegado});
            EXPECT_EQ(respuesta, u"sin tocar"_s);
            EXPECT_TRUE(abiertas.isEmpty());
            break;
        case Abre::Modal:
            EXPECT_EQ(modalOrigen, caso.origen);
            EXPECT_FALSE(modalPagina.isEmpty());
            EXPECT_EQ(respuesta, modalPagina) << "the last page goes back to the caller";
            EXPECT_TRUE(abiertas.isEmpty()) << "the modal window is freed";
            EXPECT_TRUE(mensajes(plat::Presenter::Kind::Error).isEmpty())
                << mensajes(plat::Presenter::Kind::Error).join(u'\n').toStdString();
            break;
        case Abre::Hija: {
            EXPECT_TRUE(respuesta.isEmpty());
            ASSERT_EQ(abiertas.size(), 1);
            TfGENECIAG *hija = abiertas.front();
            EXPECT_EQ(hija->Params, caso.origen);
            EXPECT_EQ(hija->windowTitle(), caso.titulo);
            EXPECT_TRUE(hija->isVisible());
            QPointer<TfGENECIAG> guarda(hija);
            hija->pbSalirClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(guarda.isNull()) << "a child frees itself when it closes";
            break;
        }
        }
    }

    // In the main form's MDI area: a child, refusing to close while busy like the others, freed
    // with its sub-window when it closes (from its frame, or by Esc).
    {
        QMainWindow principal;
        auto *area = new QMdiArea(&principal);
        principal.setCentralWidget(area);
        principal.resize(1280, 720);
        principal.show();
        FijarFormularioPrincipal(&principal);
        Servicios().NivelAccesoIA = u"Consultas"_s;
        for (const bool conEscape : {false, true}) {
            QString respuesta;
            ConsultarIA(QString(), u"Origen:TfGENEPREV"_s, respuesta);
            ASSERT_EQ(area->subWindowList().size(), 1);
            QPointer<QMdiSubWindow> sub(area->subWindowList().front());
            QPointer<TfGENECIAG> hija(qobject_cast<TfGENECIAG *>(sub->widget()));
            ASSERT_TRUE(hija);
            if (conEscape) {
                hija->edPrompt->setFocus();
                QTest::keyClick(hija->edPrompt, Qt::Key_Escape);
            } else {
                sub->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(sub.isNull() && hija.isNull()) << conEscape;
        }
        FijarFormularioPrincipal(nullptr);
    }

    // The entries the start-up installs: the menu's question is the general chat, the grid's
    // its own origin.
    InstalarConsultaIA();
    ASSERT_TRUE(HerramientasTeclas().ConsultarIA);
    ASSERT_TRUE(OnPreguntarIA);
    Servicios().NivelAccesoIA = u"Consultas"_s;
    presentador->clear();
    HerramientasTeclas().ConsultarIA(QString(), u"General"_s);
    EXPECT_EQ(mensajes(plat::Presenter::Kind::Information), QStringList{kNegado});
    QString respuesta;
    OnPreguntarIA(QString(), u"Origen:TOKTDBGrid"_s, respuesta);
    ASSERT_EQ(ventanasChat().size(), 1);
    delete ventanasChat().front();
    HerramientasTeclas().ConsultarIA = nullptr;
    OnPreguntarIA = nullptr;
}

// A general question: the AI writes a statement, the program runs it on the company database,
// the AI is asked about the rows and its table reaches the page under a "Mostrar SQL" button
// that shows the statement; the question cost two calls, shown on the token page; the page is
// the window's Answer and lives in the window's private folder.
TEST_P(ChatIADb, PreguntaGeneralConSentenciaYSusFilasEnLaPagina)
{
    TfGENECIAG &v = abrir(u"Origen:General"_s);
    ASSERT_TRUE(v.TieneCliente())
        << mensajes(plat::Presenter::Kind::Error).join(u'\n').toStdString();
    EXPECT_FALSE(v.AttachedFileId().isEmpty()) << "the core files went to the service";
    EXPECT_EQ(QFile::permissions(v.CarpetaPaginas()) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());

    ASSERT_TRUE(preguntar(u"¿Qué artículos hay?"_s));
    EXPECT_TRUE(mensajes(plat::Presenter::Kind::Warning).isEmpty())
        << mensajes(plat::Presenter::Kind::Warning).join(u'\n').toStdString();
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_TRUE(enviadas[0].contains(u"¿Qué artículos hay?"_s));
    EXPECT_TRUE(enviadas[1].contains(u"Tornillo"_s)) << "the rows read from the database";
    EXPECT_EQ(v.LastResponseId(), u"resp_2"_s);
    EXPECT_TRUE(v.edPrompt->toPlainText().isEmpty());
    EXPECT_FALSE(v.RequestInProgress());

    const QString conversacion = v.TheConversation();
    EXPECT_TRUE(conversacion.startsWith(
        u"\r\n\r\n---\r\n### <div class=\"ai-question\" data-question-id=\"question-1\">¿Qué "
        "artículos hay?</div>\r\n\r\nEstos son los artículos:"_s))
        << conversacion.toStdString();
    EXPECT_TRUE(conversacion.contains(u"<b>Id dataset: @1</b> [[SQLTOGGLE|ai-sql-"_s));
    ASSERT_EQ(v.DataSets().DataSets().size(), 1);

    const QString texto = textoPagina(*v.EdgeBrowser);
    EXPECT_TRUE(texto.contains(u"Tornillo"_s)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"Pieza 40"_s));
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelectorAll('table tr').length"_s).toInt(),
              41);
    EXPECT_TRUE(v.Answer.contains(u"Tornillo"_s)) << "the page is the window's answer";
    EXPECT_TRUE(
        v.EdgeBrowser->url().toString().startsWith(u"duvurov-ia://conversacion/chat.html?v="_s))
        << v.EdgeBrowser->url().toString().toStdString();

    // The SQL button, by the page's own click.
    const QString boton = u"document.querySelector('.ai-sql-toggle')"_s;
    EXPECT_EQ(script(*v.EdgeBrowser, boton + u".textContent"_s).toString(), u"Mostrar SQL"_s);
    script(*v.EdgeBrowser, boton + u".click()"_s);
    EXPECT_EQ(script(*v.EdgeBrowser, boton + u".textContent"_s).toString(), u"Ocultar SQL"_s);
    const QString sql = script(*v.EdgeBrowser, u"(function(){var p=document.getElementById("
                                               "document.querySelector('.ai-sql-toggle')."
                                               "getAttribute('data-target'));return "
                                               "p.style.display+'|'+p.innerText;})()"_s)
                            .toString();
    EXPECT_EQ(sql, u"block|SELECT Codigo, Descripcion\nFROM ARTICULO\nORDER BY Codigo"_s);

    // Two calls of 1200 and 34 tokens.
    ASSERT_EQ(v.TokenUsage().size(), 1);
    EXPECT_EQ(v.TokenUsage()[0].InputTokens, 2400);
    EXPECT_EQ(v.TokenUsage()[0].OutputTokens, 68);
    v.PageControl1->setCurrentWidget(v.PagInformacion);
    EXPECT_TRUE(esperarQue([&] {
        return textoPagina(*v.EdgeBrowserInformacion).contains(u"2468"_s);
    })) << textoPagina(*v.EdgeBrowserInformacion).toStdString();
    v.PageControl1->setCurrentWidget(v.PagConversacion);

    // The page's own world has neither the bridge nor the channel: its content can post nothing.
    EXPECT_EQ(script(*v.EdgeBrowser,
                     u"typeof window.qt + '|' + typeof window.BreltoERPGeneciagScripts"_s,
                     QWebEngineScript::MainWorld)
                  .toString(),
              u"undefined|undefined"_s);

    if (!qEnvironmentVariableIsEmpty("DUVUROV_CAPTURAS")) {
        // The end of the answer: the dataset line and the statement shown.
        script(*v.EdgeBrowser, u"window.scrollTo(0, document.body.scrollHeight)"_s);
        QTest::qWait(1500);
        v.grab().save(QDir(qEnvironmentVariable("DUVUROV_CAPTURAS")).filePath(u"chat_ia.png"_s));
    }
}

// The page of an ordinary answer (a table of the rows, a map, the statement's button) and of a
// hostile one (markers left open over two megabytes, inside attributes, links, code, tables and
// quotes): the browser builds the tree that the page's markup says, and the answer's text stays
// text.
TEST_P(ChatIADb, PaginasConLaEstructuraQueDiceSuMarcado)
{
    TfGENECIAG &v = abrir(u"Origen:General"_s);
    ASSERT_TRUE(v.TieneCliente());
    respuestas = [this](const QString &Texto) {
        if (Texto.contains(u"genera una consulta Transact-SQL"_s))
            return std::optional(HttpTestServer::json(respuesta(
                u"```sql\nSELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo\n```"_s,
                preguntas)));
        return std::optional(HttpTestServer::json(
            respuesta(tablaDelDataset(Texto) +
                          u"\nEl almacén está aquí:\n\n[[MAP|40.4168|-3.7038|Almacén central]]"_s,
                      preguntas)));
    };
    ASSERT_TRUE(preguntar(u"¿Qué artículos hay y dónde está el almacén?"_s));
    QString error;
    const QString marcado = esqueletoMarcado(v.Answer, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(esqueletoNavegador(*v.EdgeBrowser), marcado);
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelectorAll('table tr').length"_s).toInt(),
              41);
    EXPECT_EQ(
        script(*v.EdgeBrowser, u"document.querySelectorAll('.ai-map iframe').length"_s).toInt(), 1);
    EXPECT_EQ(
        script(*v.EdgeBrowser, u"document.querySelector('.ai-map iframe').title"_s).toString(),
        u"Almacén central"_s);
    script(*v.EdgeBrowser, u"document.querySelector('.ai-sql-toggle').click()"_s);
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelector('.ai-sql-toggle').textContent"_s)
                  .toString(),
              u"Ocultar SQL"_s);
    if (!qEnvironmentVariableIsEmpty("DUVUROV_CAPTURAS")) {
        const QDir capturas(qEnvironmentVariable("DUVUROV_CAPTURAS"));
        QTest::qWait(1500);
        v.grab().save(capturas.filePath(u"chat_ia_tabla.png"_s));
        script(*v.EdgeBrowser, u"window.scrollTo(0, document.body.scrollHeight)"_s);
        QTest::qWait(1500);
        v.grab().save(capturas.filePath(u"chat_ia_mapa_sql.png"_s));
    }

    TfGENECIAG &otra = abrir(u"Origen:TfGENEPREV"_s);
    ASSERT_TRUE(otra.TieneCliente());
    const QString abiertos = u"[[SQLTOGGLE|ai-sql-1|"_s.repeated(100000);
    const QString hostil =
        abiertos +
        u"\n\n![[[MAP|1|2|x]]](https://a.example/i.png \"[[SQLTOGGLE|ai-sql-2|y]]\")\n\n"
        "[t](https://a.example \"[[MAP|1|2|x]]\") [ver [[MAP|1|2|x]] aquí](https://a.example)"
        "\n\na *b [[MAP|1|2|x]] c* `[[SQLTOGGLE|ai-sql-3|z]]` d\n\n| a |\n|---|\n"
        "| [[MAP\\|1\\|2\\|x]] |\n\n```\n[[MAP|1|2|x]]\n```\n\n- [[MAP|1|2|x]]\n\n"
        "> [[MAP|1|2|[[SQLTOGGLE|ai-sql-4|w]]]]\n\n"_s +
        QString(100, u'>') + u" fondo"_s;
    respuestas = [&](const QString &) {
        return std::optional(HttpTestServer::json(respuesta(hostil, preguntas)));
    };
    ASSERT_TRUE(preguntar(u"¿Y esto?"_s));
    const QString marcadoHostil = esqueletoMarcado(otra.Answer, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(esqueletoNavegador(*otra.EdgeBrowser), marcadoHostil);
    EXPECT_EQ(
        script(*otra.EdgeBrowser, u"document.querySelectorAll('.ai-map iframe').length"_s).toInt(),
        5);
    EXPECT_EQ(
        script(*otra.EdgeBrowser, u"document.querySelectorAll('.ai-sql-toggle').length"_s).toInt(),
        2);
    EXPECT_EQ(script(*otra.EdgeBrowser, u"document.querySelector('img').alt"_s).toString(),
              u"[[MAP|1|2|x]]"_s);
    const QString texto = textoPagina(*otra.EdgeBrowser);
    EXPECT_TRUE(texto.contains(abiertos.left(1000)));
    EXPECT_TRUE(texto.contains(u"fondo"_s));
}

// Navigation between questions, and the page's delete button: only the last question goes, and
// the program takes it out of the conversation; messages that are not the page's own kinds, or
// name no question of the program's, change nothing.
TEST_P(ChatIADb, NavegacionYBorradoDeLaUltimaPregunta)
{
    TfGENECIAG &v = abrir(u"Origen:General"_s);
    ASSERT_TRUE(v.TieneCliente());
    ASSERT_TRUE(preguntar(u"¿Qué artículos hay?"_s));
    ASSERT_TRUE(preguntar(u"¿Cuántos hay en @1?"_s));
    EXPECT_TRUE(enviadas.last().contains(u"Estos son los conjuntos de datos: @1"_s))
        << enviadas.last().toStdString();
    const QString dosPreguntas = v.TheConversation();
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelectorAll('.ai-question').length"_s).toInt(),
              2);

    // The questions' tops within the window: navigation brings the chosen one to 24 pixels
    // below the top (as far as the page can scroll).
    const auto arriba = [&] { return script(*v.EdgeBrowser, u"window.scrollY"_s).toDouble(); };
    const auto alto = [&](int Pregunta) {
        return script(*v.EdgeBrowser, u"Math.round(document.querySelectorAll('.ai-question')[%1]"
                                      ".getBoundingClientRect().top)"_s.arg(Pregunta))
            .toInt();
    };
    EXPECT_TRUE(esperarQue([&] { return arriba() > 300; })) << "shown at its last question";
    const double alFinal = arriba();
    v.pbPrimeroClick();
    EXPECT_TRUE(esperarQue([&] { return alto(0) == 24; })) << alto(0);
    v.pbAnteriorClick(); // on the first: stays
    QTest::qWait(500);
    EXPECT_EQ(alto(0), 24);
    v.pbSiguienteClick();
    EXPECT_TRUE(esperarQue([&] { return arriba() == alFinal; })) << arriba();
    v.pbSiguienteClick(); // on the last: stays
    QTest::qWait(500);
    EXPECT_EQ(arriba(), alFinal);
    v.pbPrimeroClick();
    EXPECT_TRUE(esperarQue([&] { return alto(0) == 24; }));
    v.pbUltimoClick();
    EXPECT_TRUE(esperarQue([&] { return arriba() == alFinal; }));

    // Messages that change nothing.
    for (const QString &mensaje :
         {u"{\"type\":\"delete-question\"}"_s,
          u"{\"type\":\"delete-question\",\"questionId\":\"\"}"_s,
          u"{\"type\":\"delete-question\",\"questionId\":\"question-2 OR 1\"}"_s,
          u"{\"type\":\"borrar-todo\",\"questionId\":\"question-2\"}"_s, u"no es json"_s,
          u"[\"delete-question\",\"question-2\"]"_s})
        v.PaginaMensaje(mensaje);
    EXPECT_EQ(v.TheConversation(), dosPreguntas);
    // The first question's button does nothing.
    script(*v.EdgeBrowser, u"document.querySelectorAll('.ai-delete-question')[0].click()"_s);
    QTest::qWait(300);
    EXPECT_EQ(v.TheConversation(), dosPreguntas);
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelectorAll('.ai-question').length"_s).toInt(),
              2);

    // The last one's goes, on the page and in the conversation, which is shown again.
    QSignalSpy pagina(&v, &TfGENECIAG::PaginaMostrada);
    script(*v.EdgeBrowser, u"document.querySelectorAll('.ai-delete-question')[1].click()"_s);
    ASSERT_TRUE(esperarQue([&] { return !pagina.isEmpty(); }));
    EXPECT_FALSE(v.TheConversation().contains(u"@1?"_s));
    EXPECT_TRUE(dosPreguntas.startsWith(v.TheConversation()));
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelectorAll('.ai-question').length"_s).toInt(),
              1);
    EXPECT_FALSE(textoPagina(*v.EdgeBrowser).contains(u"Hay 40 artículos"_s));
    EXPECT_EQ(v.LastResponseId(), u"resp_3"_s) << "the service's memory stays";

    // A new conversation in the same window: number 2, empty page, the token rows kept.
    v.pbNuevoClick();
    EXPECT_EQ(v.TokenConversationId(), 2);
    EXPECT_TRUE(v.TheConversation().isEmpty());
    EXPECT_TRUE(v.LastResponseId().isEmpty());
    EXPECT_TRUE(v.DataSets().DataSets().isEmpty());
    EXPECT_EQ(v.TokenUsage().size(), 2);
}

// The page as a PDF holding its text; by e-mail, the PDF goes to the desktop's mail program from
// a private folder and is deleted afterwards, also when no mail program opens.
TEST_P(ChatIADb, PdfYCorreo)
{
    respuestas = [this](const QString &) {
        return std::optional(
            HttpTestServer::json(respuesta(u"El **stock** de A1 es 12 unidades."_s, preguntas)));
    };
    TfGENECIAG &v = abrir(u"Origen:TOKTDBGrid"_s);
    ASSERT_TRUE(preguntar(u"¿Cuánto stock hay?"_s));

    const QString pdf = temporal.filePath(u"Consulta_IA.pdf"_s);
    std::optional<bool> resultado;
    ASSERT_TRUE(v.ExportToPDF(pdf, [&](bool Correcto) { resultado = Correcto; }));
    EXPECT_EQ(v.Estado(), u"Generando el archivo PDF..."_s);
    ASSERT_TRUE(esperarQue([&] { return resultado.has_value(); }));
    EXPECT_TRUE(*resultado);
    EXPECT_EQ(v.Estado(), u"El archivo PDF se ha generado correctamente."_s);
    EXPECT_EQ(QProcess::execute(u"qpdf"_s, {u"--check"_s, pdf}), 0);
    QProcess texto;
    texto.start(u"pdftotext"_s, {pdf, u"-"_s});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString contenido = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(contenido.contains(u"12 unidades"_s)) << contenido.toStdString();

    // Printing: the page's print asks for the printer (here a PDF file) and prints the page;
    // the window does not close meanwhile.
    const QString impreso = temporal.filePath(u"impreso.pdf"_s);
    bool dialogo = false;
    bool cerrarDuranteImpresion = false;
    presentador->answerModal([&](QDialog &d) {
        auto *impresora = qobject_cast<QPrintDialog *>(&d);
        if (!impresora)
            return int(QDialog::Rejected);
        dialogo = true;
        impresora->printer()->setOutputFormat(QPrinter::PdfFormat);
        impresora->printer()->setOutputFileName(impreso);
        // Once the print has started: closing is refused.
        QTimer::singleShot(0, &v, [&] {
            cerrarDuranteImpresion = v.PrintInProgress();
            v.close();
            cerrarDuranteImpresion = cerrarDuranteImpresion && v.isVisible() &&
                                     v.Estado() == u"Espere a que termine o cancele la impresión "
                                                   "en curso."_s;
        });
        return int(QDialog::Accepted);
    });
    v.PopupMenu->popup(QPoint(0, 0));
    v.Imprimir1->trigger();
    v.PopupMenu->hide();
    ASSERT_TRUE(esperarQue([&] { return dialogo; }));
    ASSERT_TRUE(esperarQue([&] { return !v.PrintInProgress() && QFileInfo(impreso).size() > 0; }));
    EXPECT_TRUE(cerrarDuranteImpresion);
    EXPECT_EQ(QProcess::execute(u"qpdf"_s, {u"--check"_s, impreso}), 0);

    // A mail program of the test's: it notes its arguments and whether the attachment is there.
    QTemporaryDir bin;
    const QString registro = bin.filePath(u"registro.txt"_s);
    {
        QFile s(bin.filePath(u"xdg-email"_s));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(u"#!/bin/sh\nprev=\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'\n"
                "if [ \"$prev\" = --attach ] && [ -s \"$a\" ]; then echo ADJUNTO >> '%1'; fi\n"
                "prev=$a; done\nexit ${SALIDA_CORREO_PRUEBA:-0}\n"_s.arg(registro)
                    .toUtf8());
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray ruta = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + ruta);
    for (const char *salida : {"0", "3"}) {
        SCOPED_TRACE(salida);
        QFile::remove(registro);
        qputenv("SALIDA_CORREO_PRUEBA", salida);
        presentador->clear();
        v.EnviarporEMail1Click();
        ASSERT_TRUE(esperarQue([&] { return QFile::exists(registro) && v.Estado().isEmpty(); }));
        QFile r(registro);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        const QStringList argumentos = QString::fromUtf8(r.readAll()).split(u'\n');
        EXPECT_TRUE(argumentos.contains(u"ADJUNTO"_s)) << "the PDF is there while it is sent";
        EXPECT_TRUE(argumentos.contains(u"Conversación con IA sobre información empresarial"_s));
        EXPECT_FALSE(argumentos.contains(u"--to"_s));
        const QString adjunto = argumentos.value(argumentos.indexOf(u"--attach"_s) + 1);
        EXPECT_TRUE(QFileInfo(adjunto).fileName().startsWith(u"Consulta_IA_"_s));
        EXPECT_FALSE(QFile::exists(adjunto)) << "deleted after the sending";
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(adjunto).path()));
        EXPECT_EQ(mensajes(plat::Presenter::Kind::Information),
                  std::string(salida) == "0"
                      ? QStringList()
                      : QStringList{u"No se ha podido abrir el cliente de correo Outlook."_s});
    }
    qputenv("PATH", ruta);
    qunsetenv("SALIDA_CORREO_PRUEBA");
}

// A service that fails (500, an answer that is not JSON) is told in a message box, and the
// conversation and the question box stay as they were; an answer holding script shows as text
// and runs nothing; while a question waits for a stalled service the window answers events and
// refuses to close, and a window freed meanwhile is not touched by the late answer.
TEST_P(ChatIADb, ServicioQueFallaTardaOResponderConScript)
{
    TfGENECIAG &v = abrir(u"Origen:TfGENEPREV"_s);
    ASSERT_TRUE(v.TieneCliente());

    const struct
    {
        int estado;
        QByteArray cuerpo;
        QString enMensaje;
    } fallos[] = {{500, R"({"error":{"message":"fallo interno"}})", u"500"_s},
                  {200, "esto no es JSON", u"JSON"_s}};
    for (const auto &fallo : fallos) {
        SCOPED_TRACE(fallo.estado);
        respuestas = [&](const QString &) {
            return std::optional(HttpTestServer::json(fallo.cuerpo, fallo.estado));
        };
        presentador->clear();
        QSignalSpy presentada(&v, &TfGENECIAG::RespuestaPresentada);
        v.edPrompt->setPlainText(u"¿Y las ventas?"_s);
        v.pbEnviarClick();
        ASSERT_TRUE(esperarQue([&] { return !presentada.isEmpty(); }));
        const QStringList avisos = mensajes(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].contains(fallo.enMensaje)) << avisos[0].toStdString();
        EXPECT_TRUE(v.TheConversation().isEmpty());
        EXPECT_EQ(v.edPrompt->toPlainText(), u"¿Y las ventas?"_s);
        EXPECT_FALSE(v.RequestInProgress());
        EXPECT_TRUE(v.pbEnviar->isEnabled());
    }

    respuestas = [this](const QString &) {
        return std::optional(HttpTestServer::json(
            respuesta(u"<script>document.title='EJECUTADO'</script><img src=x "
                      "onerror=\"document.title='EJECUTADO'\"> Texto <b>seguro</b>"_s,
                      preguntas)));
    };
    ASSERT_TRUE(preguntar(u"¿Y el script?"_s));
    EXPECT_NE(v.EdgeBrowser->title(), u"EJECUTADO"_s);
    EXPECT_EQ(script(*v.EdgeBrowser, u"document.querySelectorAll('script, img').length"_s).toInt(),
              0);
    EXPECT_TRUE(textoPagina(*v.EdgeBrowser).contains(u"<script>"_s));

    // A service that does not answer.
    respuestas = [](const QString &) { return std::optional<HttpTestServer::Reply>(); };
    presentador->clear();
    v.edPrompt->setPlainText(u"¿Sigue ahí?"_s);
    v.pbEnviarClick();
    ASSERT_TRUE(v.RequestInProgress());
    bool temporizador = false;
    QTimer::singleShot(50, [&] { temporizador = true; });
    EXPECT_TRUE(esperarQue([&] { return temporizador; }, 5000)) << "the window serves its events";
    EXPECT_FALSE(v.pbEnviar->isEnabled());
    EXPECT_FALSE(v.edPrompt->isEnabled());
    v.close();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.Estado(), u"Espere a que termine la consulta en curso."_s);
    v.pbSalirClick();
    EXPECT_TRUE(v.isVisible());
    // The service goes away: the question fails, and is told.
    QSignalSpy presentada(&v, &TfGENECIAG::RespuestaPresentada);
    servidor.reset();
    ASSERT_TRUE(esperarQue([&] { return !presentada.isEmpty(); }));
    EXPECT_EQ(mensajes(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_FALSE(v.RequestInProgress());

    // A window freed while its question waits: the late hand-back finds nothing.
    servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
    servidor->handler = [](const HttpTestServer::Request &) {
        return std::optional<HttpTestServer::Reply>();
    };
    {
        QFile f(Servicios().ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u"[Asistente IA]\r\nChatGPTAPIKey=sk-prueba\r\nURLServicio=%1\r\n"
                "CertificadosServicio=%2\r\n"_s
                    .arg(servidor->url(QString()).toString(), certificados.authority())
                    .toUtf8());
    }
    TfGENECIAG &otra = abrir(u"Origen:TfGENEPREV"_s);
    otra.edPrompt->setPlainText(u"¿Y ahora?"_s);
    otra.pbEnviarClick();
    ASSERT_TRUE(otra.RequestInProgress());
    ASSERT_TRUE(esperarQue([&] { return servidor->requests.size() == 1; }));
    chat.reset();
    servidor.reset();
    QTest::qWait(1000);
}

// A conversation that cannot start (the service refuses the attached file) is told, leaves the
// window without client, and a question is then answered "La conversación no ha sido
// iniciada." without reaching the service; a new conversation tries again.
TEST_P(ChatIADb, ConversacionQueNoEmpieza)
{
    escribir(u"filas.csv"_s, "Codigo;Descripcion\r\nA1;Tornillo\r\n");
    bool rechazar = true;
    const auto normal = servidor->handler;
    servidor->handler = [&](const HttpTestServer::Request &p) {
        if (rechazar && p.target.startsWith("/v1/files"))
            return std::optional(
                HttpTestServer::json(R"({"error":{"message":"archivo rechazado"}})", 400));
        return normal(p);
    };
    TfGENECIAG &v = abrir(u"Origen:TOKTDBGrid"_s, u"filas.csv"_s);
    EXPECT_FALSE(v.TieneCliente());
    const QStringList errores = mensajes(plat::Presenter::Kind::Error);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains(u"400"_s)) << errores[0].toStdString();

    presentador->clear();
    v.edPrompt->setPlainText(u"¿Hay tornillos?"_s);
    v.edPrompt->setFocus();
    QTest::keyClick(v.edPrompt, Qt::Key_Return);
    EXPECT_TRUE(
        presentador->texts().join(u'\n').contains(u"La conversación no ha sido iniciada."_s))
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(preguntas, 0);
    EXPECT_FALSE(v.RequestInProgress());
    EXPECT_EQ(v.edPrompt->toPlainText(), u"¿Hay tornillos?"_s);

    rechazar = false;
    presentador->clear();
    v.pbNuevoClick();
    EXPECT_TRUE(v.TieneCliente());
    EXPECT_FALSE(v.AttachedFileId().isEmpty());
    EXPECT_EQ(v.TokenConversationId(), 2);
}
