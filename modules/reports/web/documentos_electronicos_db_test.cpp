// The documents window of a record on each engine, driven offscreen through the program's own
// path (the reports module's services, the general data module's DocumentacionElectronica):
// links and stored objects added, listed, previewed, saved, opened and mailed through a
// loopback SMTP server.
#include "reports/modulo_sistema_informes.h"
#include "reports/web/documentos_electronicos.h"
#include "reports/web/modulo_sistema_informes_web.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "common/clave_almacenada.h"
#include "common/rutinas_sistema.h"
#include "correo/servidor_smtp_prueba.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/ventanas_programa.h"
#include "modulos/modulos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/documentos_registro.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Company 1 with CLIENTE 7 (cliente@fuera.es), the user ADMIN whose mail goes through the
// stand-in SMTP server (STARTTLS, the test's authority), an MDI main window, and the reports
// module's services installed as the program's start-up installs them. The desktop's "open" is
// recorded, never performed.
class DocumentosElectronicosDb : public BasesDatosDbTest
{
protected:
    using BasesDatosDbTest::filas;

    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!certificados.Ok())
            GTEST_SKIP() << certificados.Error().toStdString();
        ASSERT_TRUE(carpeta.isValid());
        herramientas = HerramientasDocumentos();
        formularios = FormulariosDocumentos();
        temporalPrevio = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(ruta(QStringLiteral("tmp"))));
        qputenv("TMPDIR", ruta(QStringLiteral("tmp")).toLocal8Bit());
        servidor =
            std::make_unique<ServidorSMTPPrueba>(ServidorSMTPPrueba::Modo::STARTTLS, certificados);

        empresa(1);
        for (const char *tabla : {"USUARIO", "EMPRESA"})
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("DatabaseGeneral"), QString()));
        for (const char *tabla : {"PARAGENE", "CLIENTE", "DOCUTRON", "BLOBTAB"})
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial) "
                                               "VALUES (1, 'Talleres')"));
        empresaActual().execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, "
                                               "DirecCorreoElectronico) VALUES (7, 'Cliente', "
                                               "'cliente@fuera.es')"));
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, Configuracion) "
                           "VALUES ('ADMIN', 'Admin', 'Normal', ?)"),
            {cuenta(servidor->Puerto())});
        const QString ini = ruta(QStringLiteral("DAZEVE.INI"));
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(("CertificadosCACorreo=" + certificados.Autoridad() + "\r\n").toUtf8());
        archivo.close();
        Servicios().ArchivoINI = ini;
        Servicios().EmpresaActual = 1;
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());

        marco = std::make_unique<QMainWindow>();
        marco->setCentralWidget(new QMdiArea);
        marco->resize(1280, 720);
        FijarFormularioPrincipal(marco.get());

        // The program's start-up: the reports module's services, then its web windows.
        HerramientasDocumentos().DocumentacionElectronica = nullptr;
        FormulariosDocumentos().LlamarPrograma = nullptr;
        RegistroModulos modulos;
        modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
        modulos.InstalarServicios();
        InstalarVentanasWebInformes();
        HerramientasDocumentos().AbrirDireccion = [this](const QUrl &Direccion) {
            abiertas.append(Direccion);
            return true;
        };
        presentador->clear();
    }

    void TearDown() override
    {
        if (marco) {
            FijarFormularioPrincipal(nullptr);
            marco.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modulo.reset();
        servidor.reset();
        HerramientasDocumentos() = herramientas;
        FormulariosDocumentos() = formularios;
        if (temporalPrevio.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporalPrevio);
        BasesDatosDbTest::TearDown();
    }

    static QString cuenta(int Puerto)
    {
        return QStringLiteral("ClienteSMTP=Indy\r\nServidorSMTP=localhost\r\nPuertoSSL=") +
               QString::number(Puerto) +
               QStringLiteral("\r\nNivelSeguridad=TLSv1.2\r\nCodigoUsuarioSMTP=envios@planta.es\r\n"
                              "ClaveAccesoSMTP=") +
               EncriptarTexto(QStringLiteral("clave"), QString()) + QStringLiteral("\r\n");
    }

    QString ruta(const QString &Nombre) const { return carpeta.filePath(Nombre); }

    // The documents window of a record, opened as the program opens it.
    TfGENEDOCE *abrir(const QString &Tabla, const QString &Clave)
    {
        DatosVentanasPrograma::DocumentacionElectronica(Tabla, Clave);
        auto *area = marco->findChild<QMdiArea *>();
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (auto *ventana = qobject_cast<TfGENEDOCE *>(sub->widget()))
                return ventana;
        }
        return nullptr;
    }

    // The next file or folder dialog chooses Ruta.
    void elegir(const QString &Ruta)
    {
        presentador->answerModal([Ruta](QDialog &d) {
            auto &dialogo = dynamic_cast<QFileDialog &>(d);
            dialogo.setDirectory(QFileInfo(Ruta).absolutePath());
            dialogo.selectFile(Ruta);
            return int(QDialog::Accepted);
        });
    }

    static QStringList filas(QTreeWidget *Lista)
    {
        QStringList r;
        for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
            QStringList columnas;
            for (int c = 0; c < Lista->columnCount(); ++c)
                columnas.append(Lista->topLevelItem(i)->text(c));
            r.append(columnas.join(u'|'));
        }
        return r;
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    QByteArray leer(const QString &Archivo)
    {
        QFile f(Archivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Archivo.toStdString();
        return f.readAll();
    }

    QString escribir(const QString &Nombre, const QByteArray &Datos)
    {
        const QString r = ruta(Nombre);
        QFile f(r);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Datos);
        return r;
    }

    // A PDF of Paginas pages, each holding a picture of noise (which no compression shrinks)
    // of Lado x Lado pixels and a line of text.
    QString pdf(const QString &Nombre, int Paginas, int Lado)
    {
        const QString r = ruta(Nombre);
        QPdfWriter escritor(r);
        escritor.setResolution(150);
        QPainter pintor(&escritor);
        QRandomGenerator azar(42);
        for (int p = 0; p < Paginas; ++p) {
            if (p > 0)
                escritor.newPage();
            QFont letra = pintor.font();
            letra.setPointSize(20);
            pintor.setFont(letra);
            pintor.drawText(QPointF(100, 150),
                            QStringLiteral("Plano de montaje - hoja %1").arg(p + 1));
            pintor.drawRect(QRectF(100, 1200, 1000, 500));
            pintor.drawLine(QPointF(100, 1450), QPointF(1100, 1450));
            pintor.drawEllipse(QPointF(600, 1450), 150, 150);
            if (Lado > 0) {
                QImage ruido(Lado, Lado, QImage::Format_RGB32);
                for (int y = 0; y < Lado; ++y) {
                    auto *linea = reinterpret_cast<quint32 *>(ruido.scanLine(y));
                    for (int x = 0; x < Lado; ++x)
                        linea[x] = azar.generate() | 0xff000000u;
                }
                pintor.drawImage(QRectF(100, 200, 1000, 900), ruido);
            }
        }
        pintor.end();
        return r;
    }

    QStringList temporales() const
    {
        return QDir(ruta(QStringLiteral("tmp")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    CertificadosPrueba certificados;
    QTemporaryDir carpeta;
    QByteArray temporalPrevio;
    std::unique_ptr<ServidorSMTPPrueba> servidor;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<QMainWindow> marco;
    HerramientasDocumentosModulo herramientas;
    FormulariosDocumentosRegistro formularios;
    QList<QUrl> abiertas;
};
INSTANTIATE_FOR_ENGINES(DocumentosElectronicosDb);

// A record's 20 MB PDF: stored as Pdf0001 on the objects page, listed, previewed through a
// link with its page count, saved out byte for byte, and mailed to the customer through the
// SMTP server with the whole attachment and no temporary file left. A failed send says so and
// keeps the selection list.
TEST_P(DocumentosElectronicosDb, PdfGrandeGuardadoVistoYEnviado)
{
    const QString archivo = pdf(QStringLiteral("Plano grande.pdf"), 3, 2600);
    const QByteArray bytes = leer(archivo);
    ASSERT_GE(bytes.size(), 20 * 1024 * 1024);
    TfGENEDOCE *ventana = abrir(QStringLiteral("EMPRESA1.dbo.CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    EXPECT_EQ(ventana->NombreTabla, QStringLiteral("CLIENTE"));
    EXPECT_EQ(ventana->pnClave->text(), QStringLiteral("CLIENTE - 7"));
    EXPECT_EQ(ventana->PageControl1->tabText(0), QStringLiteral("Documentación Electrónica (0)"));
    EXPECT_EQ(ventana->PageControl1->tabText(1), QStringLiteral("Documentación Adjunta (0)"));

    ventana->PageControl1->setCurrentWidget(ventana->TabSheetAdjuntos);
    EXPECT_FALSE(ventana->pbWeb->isEnabled());
    EXPECT_TRUE(ventana->pbDownload->isEnabled());
    elegir(archivo);
    presentador->answerPrompt(QStringLiteral("Plano grande"));
    ventana->pbAgregar->click();
    ASSERT_EQ(ventana->ListView2->topLevelItemCount(), 1) << avisos().join(u'\n').toStdString();
    EXPECT_EQ(ventana->ListView2->topLevelItem(0)->text(0), QStringLiteral("Pdf0001"));
    EXPECT_EQ(ventana->PageControl1->tabText(1), QStringLiteral("Documentación Adjunta (1)"));

    // Reloaded: the objects page opens, as the record has no links.
    ventana->MostrarListaDocumentos();
    ASSERT_EQ(ventana->ListView2->topLevelItemCount(), 1);
    const QStringList columnas = filas(ventana->ListView2).first().split(u'|');
    EXPECT_EQ(columnas.at(0), QStringLiteral("Pdf0001"));
    EXPECT_EQ(columnas.at(1), QStringLiteral("Plano grande"));
    EXPECT_FALSE(columnas.at(2).isEmpty());
    EXPECT_FALSE(columnas.at(3).isEmpty());
    EXPECT_EQ(columnas.at(4), QStringLiteral("PDF"));
    EXPECT_EQ(ventana->PageControl1->currentWidget(), ventana->TabSheetAdjuntos);

    // Saved out to a folder: the same bytes, under the stored name.
    const QString salida = ruta(QStringLiteral("salida"));
    ASSERT_TRUE(QDir().mkpath(salida));
    elegir(salida);
    ventana->pbDownloadClick();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList{QStringLiteral("Documento adjunto guardado correctamente")});
    EXPECT_EQ(leer(salida + QStringLiteral("/Plano grande.pdf")), bytes);

    // Mailed: the customer's address is proposed; the attachment arrives whole.
    presentador->clear();
    presentador->answerPrompt(QStringLiteral("cliente@fuera.es"));
    ventana->pbMailing_EnviarEMailClick();
    ASSERT_EQ(servidor->Mensajes.size(), 1) << avisos().join(u'\n').toStdString();
    ASSERT_FALSE(presentador->shown().empty());
    EXPECT_EQ(presentador->shown().front().value, QStringLiteral("cliente@fuera.es"));
    EXPECT_EQ(servidor->Mensajes.constFirst().destinatarios, QStringList({"<cliente@fuera.es>"}));
    const MensajeLeido leido(servidor->Mensajes.constFirst().datos);
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Subject")), QStringLiteral("Plano grande.PDF"));
    // The text, its HTML form and the attachment.
    ASSERT_EQ(leido.partes.size(), 3);
    EXPECT_EQ(QString::fromUtf8(leido.partes.at(0).contenido),
              QStringLiteral("Ver documentos adjuntos..."));
    EXPECT_TRUE(leido.partes.at(2).contenido == bytes);
    EXPECT_TRUE(temporales().isEmpty()) << temporales().join(u' ').toStdString();
    EXPECT_TRUE(ventana->ListaDocumentosAdjuntosSeleccionados.isEmpty());

    // A server that does not answer: the user is told and the list stays.
    baseGeneral().execute(QStringLiteral("UPDATE USUARIO SET Configuracion = ?"), {cuenta(1)});
    presentador->clear();
    ventana->AgregarAListaClick();
    ASSERT_EQ(ventana->ListaDocumentosAdjuntosSeleccionados,
              QStringList{QStringLiteral("Pdf0001|Plano grande.PDF")});
    presentador->answerPrompt(QStringLiteral("cliente@fuera.es"));
    ventana->EnviarListaClick();
    EXPECT_EQ(servidor->Mensajes.size(), 1);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().startsWith(QStringLiteral("No se ha podido enviar el correo")));
    EXPECT_EQ(ventana->ListaDocumentosAdjuntosSeleccionados.size(), 1);
    EXPECT_TRUE(temporales().isEmpty()) << temporales().join(u' ').toStdString();

    // Previewed through a link to the file: the PDF view with its page count.
    presentador->clear();
    ventana->PageControl1->setCurrentWidget(ventana->TabSheetDocumentos);
    elegir(archivo);
    presentador->answerPrompt(QStringLiteral("Plano"));
    ventana->pbAgregarClick();
    ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 1) << avisos().join(u'\n').toStdString();
    ASSERT_TRUE(ventana->FCtrl);
    ASSERT_TRUE(ventana->DocumentoPDF());
    EXPECT_EQ(ventana->ContadorPaginas, 3);
    EXPECT_EQ(ventana->LabelContadorPagina->text(), QStringLiteral("/3"));
    EXPECT_TRUE(ventana->ToolbarPDF->isVisibleTo(ventana));
    EXPECT_EQ(ventana->SpinEditPagina->value(), 1);
    // Page box: 0 shows page 1, 40 the last page.
    ventana->SpinEditPagina->setValue(40);
    EXPECT_EQ(ventana->PaginaActual(), 3);
    EXPECT_EQ(ventana->SpinEditPagina->value(), 3);
    ventana->SpinEditPagina->setValue(0);
    EXPECT_EQ(ventana->PaginaActual(), 1);
    ventana->pbSiguiente_PaginaClick();
    EXPECT_EQ(ventana->PaginaActual(), 2);
    EXPECT_EQ(ventana->SpinEditPagina->value(), 2);
    ventana->pbAnterior_PaginaClick();
    EXPECT_EQ(ventana->PaginaActual(), 1);
}

// The window as an operator sees it with a PDF previewed, at 1280x720.
TEST_P(DocumentosElectronicosDb, CapturaConPdf)
{
    const QString archivo = pdf(QStringLiteral("Plano de montaje.pdf"), 4, 0);
    empresaActual().execute(
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion, "
                       "Descripcion) VALUES ('CLIENTE', '7', 'Ficha técnica', ?, 'Ficha "
                       "del producto'), ('CLIENTE', '7', 'Plano de montaje', ?, ?)"),
        {ruta(QStringLiteral("ficha.txt")), archivo,
         QStringLiteral("Plano de montaje de la línea 2.\nRevisión C.")});
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 2);
    ventana->ListView1->setCurrentItem(ventana->ListView1->topLevelItem(1));
    ASSERT_TRUE(ventana->FCtrl);
    EXPECT_EQ(ventana->ContadorPaginas, 4);
    EXPECT_EQ(ventana->MemoDescripcion->toPlainText(),
              QStringLiteral("Plano de montaje de la línea 2.\nRevisión C."));
    QWidget *sub = ventana->parentWidget();
    sub->showMaximized();
    marco->show();
    QApplication::processEvents();
    ventana->pbAjustar_ZoomToFitClick();
    QApplication::processEvents();
    EXPECT_TRUE(marco->grab().save(QStringLiteral("/tmp/documentos-electronicos.png")));
}

// Links: a title of 31 characters is kept with its first 30; a location of 255 characters is
// accepted and one of 256 refused, for files and web pages.
TEST_P(DocumentosElectronicosDb, LimitesDeTituloYUbicacion)
{
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    const QString titulo31 = QStringLiteral("Especificación técnica completa");
    ASSERT_EQ(titulo31.size(), 31);
    const QString base = QStringLiteral("https://planta.example/");
    presentador->answerPrompt(base + QString(255 - base.size(), u'a'));
    presentador->answerPrompt(titulo31);
    ventana->pbWebClick();
    presentador->answerPrompt(base + QString(256 - base.size(), u'b'));
    ventana->pbWebClick();
    EXPECT_EQ(avisos(),
              QStringList{QStringLiteral("¡La url de la página web supera los 255 caracteres!")});

    // Files whose whole path is 255 and 256 characters long.
    const QString carpetaLarga = ruta(QStringLiteral("largos"));
    ASSERT_TRUE(QDir().mkpath(carpetaLarga));
    auto archivoDe = [&](int Longitud, QChar Letra) {
        const int resto = Longitud - int(carpetaLarga.size()) - 1 - 4;
        return escribir(QStringLiteral("largos/") + QString(resto, Letra) + QStringLiteral(".txt"),
                        "texto");
    };
    const QString de255 = archivoDe(255, u'c');
    const QString de256 = archivoDe(256, u'd');
    ASSERT_EQ(de255.size(), 255);
    presentador->clear();
    elegir(de255);
    presentador->answerPrompt(QStringLiteral("Nota 255"));
    ventana->pbAgregarClick();
    elegir(de256);
    presentador->answerPrompt(QStringLiteral("Nota 256"));
    ventana->pbAgregarClick();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "¡La ubicación del documento supera los 255 caracteres!")});

    ventana->MostrarListaDocumentos();
    QStringList titulos;
    for (const QString &fila : filas(ventana->ListView1))
        titulos.append(fila.section(u'|', 0, 0));
    titulos.sort();
    EXPECT_EQ(titulos, QStringList({titulo31.left(30), QStringLiteral("Nota 255")}));
    EXPECT_EQ(ventana->PageControl1->tabText(0), QStringLiteral("Documentación Electrónica (2)"));
}

// Only records with documents are visited, in the text order of their keys; at either end the
// key stays and the user is told. Quotes in keys reach the statements bound.
TEST_P(DocumentosElectronicosDb, NavegacionEntreRegistrosConDocumentos)
{
    for (const char *clave : {"A'1|1", "B|2", "C|3"})
        empresaActual().execute(
            QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) "
                           "VALUES ('PEDIDO', ?, 'Nota', NULL)"),
            {QString::fromLatin1(clave)});
    empresaActual().execute(
        QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, "
                       "Nombre) VALUES ('PEDIDO', 'D|4', 'Archivo0001', 'TXT', 'Notas')"));
    empresaActual().execute(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, "
                                           "Nombre) VALUES ('OTRA', 'B|9', 'Otra')"));
    TfGENEDOCE *ventana = abrir(QStringLiteral("PEDIDO"), QStringLiteral("B|2"));
    ASSERT_TRUE(ventana);
    EXPECT_EQ(ventana->pnClave->text(), QStringLiteral("PEDIDO - B / 2"));
    ventana->pbSiguienteClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("C|3"));
    ventana->pbSiguienteClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("D|4"));
    EXPECT_EQ(ventana->PageControl1->currentWidget(), ventana->TabSheetAdjuntos);
    ventana->pbSiguienteClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("D|4"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList{QStringLiteral("Está Vd. en el último registro")});
    ventana->pbPrimeroClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("A'1|1"));
    presentador->clear();
    ventana->pbAnteriorClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("A'1|1"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList{QStringLiteral("Esta Vd. en el primer registro")});
    ventana->pbUltimoClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("D|4"));
    ventana->pbAnteriorClick();
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("C|3"));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();

    // Opened again for another record: the same window, reloaded.
    EXPECT_EQ(abrir(QStringLiteral("PEDIDO"), QStringLiteral("A'1|1")), ventana);
    EXPECT_EQ(ventana->ClaveTabla, QStringLiteral("A'1|1"));
    EXPECT_EQ(marco->findChild<QMdiArea *>()->subWindowList().size(), 1);
}

// An image link shows in the image box with the stretch button; a folder link opens in the
// desktop's file browser; a link to a missing file leaves the pane empty.
TEST_P(DocumentosElectronicosDb, VistaDeImagenYCarpeta)
{
    QImage imagen(40, 30, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    const QString png = ruta(QStringLiteral("plano.png"));
    ASSERT_TRUE(imagen.save(png));
    const QString carpetaPlanos = ruta(QStringLiteral("planos"));
    ASSERT_TRUE(QDir().mkpath(carpetaPlanos));
    empresaActual().execute(
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES "
                       "('CLIENTE', '7', 'A Plano', ?), ('CLIENTE', '7', 'B Carpeta', ?), "
                       "('CLIENTE', '7', 'C Falta', ?)"),
        {png, carpetaPlanos, ruta(QStringLiteral("falta.png"))});
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    auto elegirFila = [&](const char *Titulo) {
        ventana->ListView1->setCurrentItem(
            ventana->ListView1->findItems(QString::fromLatin1(Titulo), Qt::MatchExactly).value(0));
    };
    elegirFila("A Plano");
    EXPECT_EQ(ventana->Image1->pixmap().size(), QSize(40, 30));
    EXPECT_TRUE(ventana->pbMaximizar_Stretch->isVisibleTo(ventana));
    EXPECT_FALSE(ventana->ToolbarPDF->isVisibleTo(ventana));
    elegirFila("B Carpeta");
    EXPECT_TRUE(ventana->Image1->pixmap().isNull());
    EXPECT_FALSE(ventana->pbMaximizar_Stretch->isVisibleTo(ventana));
    EXPECT_EQ(abiertas, QList<QUrl>{QUrl::fromLocalFile(carpetaPlanos)});
    elegirFila("C Falta");
    EXPECT_TRUE(ventana->Image1->pixmap().isNull());
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
}

// Removing asks first, "NO" by default; a file link transferred becomes a stored object and
// the file stays on disk; a web link is not transferred.
TEST_P(DocumentosElectronicosDb, EliminarPreguntaYTraspasoDeUnArchivo)
{
    const QString archivo = escribir(QStringLiteral("informe.docx"), "contenido del informe");
    empresaActual().execute(
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES "
                       "('CLIENTE', '7', 'Informe', ?), ('CLIENTE', '7', 'Web', "
                       "'https://planta.example/')"),
        {archivo});
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 2);
    QTreeWidgetItem *web =
        ventana->ListView1->findItems(QStringLiteral("Web"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(web);
    ventana->ListView1->setCurrentItem(web);
    presentador->clear();
    ventana->TraspasarClick();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "¡No se puede traspasar este tipo de documento electrónico!")});

    // Removing: no answer (the default) and "NO" keep the link; "SI" removes it.
    ventana->pbEliminarClick();
    presentador->answerQuestion(false);
    ventana->pbEliminarClick();
    EXPECT_EQ(ventana->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 2);
    presentador->answerQuestion(true);
    ventana->pbEliminarClick();
    EXPECT_EQ(ventana->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(ventana->PageControl1->tabText(0), QStringLiteral("Documentación Electrónica (1)"));

    ventana->ListView1->setCurrentItem(ventana->ListView1->topLevelItem(0));
    presentador->clear();
    ventana->TraspasarClick();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(archivo));
    EXPECT_EQ(ventana->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(filas(ventana->ListView2).value(0).section(u'|', 0, 1),
              QStringLiteral("Word0001|informe"));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM DOCUTRON")),
              QStringList{QStringLiteral("0")});

    // Removing the stored object asks too.
    ventana->PageControl1->setCurrentWidget(ventana->TabSheetAdjuntos);
    ventana->ListView2->setCurrentItem(ventana->ListView2->topLevelItem(0));
    ventana->pbEliminarClick();
    EXPECT_EQ(ventana->ListView2->topLevelItemCount(), 1);
    presentador->answerQuestion(true);
    ventana->pbEliminarClick();
    EXPECT_EQ(ventana->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM BLOBTAB")),
              QStringList{QStringLiteral("0")});
}

// The numbers of a kind grow as numbers: Pdf10000 follows Pdf9999 (in text order Pdf9999
// would stay the highest and its successor would clash).
TEST_P(DocumentosElectronicosDb, ElNumeroDeObjetoSigueElOrdenNumerico)
{
    EXPECT_EQ(TfGENEDOCE::SiguienteIdObjeto(QStringLiteral("Pdf"), {}), QStringLiteral("Pdf0001"));
    EXPECT_EQ(TfGENEDOCE::SiguienteIdObjeto(QStringLiteral("Pdf"),
                                            {QStringLiteral("Pdf0002"), QStringLiteral("PdfX")}),
              QStringLiteral("Pdf0003"));
    for (const char *id : {"Pdf9999", "Pdf0002", "Pdf10000", "Pdf9998"}) {
        if (QByteArray(id) == "Pdf10000")
            continue;
        empresaActual().execute(
            QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, "
                           "Nombre) VALUES ('CLIENTE', '7', ?, 'PDF', ?)"),
            {QString::fromLatin1(id), QString::fromLatin1(id)});
    }
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->PageControl1->currentWidget(), ventana->TabSheetAdjuntos);
    const QString archivo = pdf(QStringLiteral("nuevo.pdf"), 1, 0);
    elegir(archivo);
    presentador->answerPrompt(QStringLiteral("Nuevo"));
    ventana->pbAgregarClick();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT IdObjeto FROM BLOBTAB WHERE "
                                                    "Nombre = 'Nuevo'")),
              QStringList{QStringLiteral("Pdf10000")});
    // Other kinds by their extension.
    for (const auto &[nombre, esperado] : {std::pair{"tabla.XLSX", "Excel0001"},
                                           {"foto.jpeg", "Img0001"},
                                           {"voz.wav", "Archivo0001"},
                                           {"plano.tif", "Archivo0002"}}) {
        elegir(escribir(QString::fromLatin1(nombre), "x"));
        presentador->answerPrompt(QString::fromLatin1(nombre));
        ventana->pbAgregarClick();
        EXPECT_EQ(ventana->ListView2->currentItem()->text(0), QString::fromLatin1(esperado))
            << nombre;
    }
}

// A stored name naming folders saves inside the chosen folder, under its last part only.
TEST_P(DocumentosElectronicosDb, UnNombreConRutaSeGuardaDentroDeLaCarpeta)
{
    empresaActual().execute(
        QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, "
                       "Nombre, Objeto) VALUES ('CLIENTE', '7', 'Pdf0001', 'PDF', ?, ?)"),
        {QStringLiteral("../../fuera"), QByteArray("%PDF-1.4 datos")});
    empresaActual().execute(
        QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, "
                       "Nombre, Objeto) VALUES ('CLIENTE', '7', 'Pdf0002', 'PDF', ?, ?)"),
        {QStringLiteral("..\\..\\otro"), QByteArray("%PDF-1.4 otro")});
    const QString destino = ruta(QStringLiteral("a/b"));
    ASSERT_TRUE(QDir().mkpath(destino));
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    for (int i = 0; i < 2; ++i) {
        ventana->ListView2->setCurrentItem(ventana->ListView2->topLevelItem(i));
        elegir(destino);
        ventana->pbDownloadClick();
    }
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_EQ(leer(destino + QStringLiteral("/fuera.pdf")), QByteArray("%PDF-1.4 datos"));
    EXPECT_EQ(leer(destino + QStringLiteral("/otro.pdf")), QByteArray("%PDF-1.4 otro"));
    EXPECT_FALSE(QFileInfo::exists(ruta(QStringLiteral("fuera.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(ruta(QStringLiteral("a/fuera.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(ruta(QStringLiteral("otro.pdf"))));
}

// A script linked or stored with a record is never run nor handed to the desktop; a harmless
// kind reaches the desktop only after the user confirms.
TEST_P(DocumentosElectronicosDb, UnGuionAdjuntoNuncaSeEjecuta)
{
    const QString marca = ruta(QStringLiteral("ejecutado"));
    const QString guion =
        escribir(QStringLiteral("instalar.sh"), ("#!/bin/sh\ntouch '" + marca + "'\n").toUtf8());
    QFile(guion).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString disfrazado =
        escribir(QStringLiteral("lista.txt"), ("#!/bin/sh\ntouch '" + marca + "'\n").toUtf8());
    QFile(disfrazado).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString hoja = escribir(QStringLiteral("hoja.ods"), "PK hoja");
    empresaActual().execute(
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES "
                       "('CLIENTE', '7', 'Guion', ?), ('CLIENTE', '7', 'Lista', ?), "
                       "('CLIENTE', '7', 'Hoja', ?)"),
        {guion, disfrazado, hoja});
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    for (const char *titulo : {"Guion", "Lista"}) {
        presentador->clear();
        ventana->ListView1->setCurrentItem(
            ventana->ListView1->findItems(QString::fromLatin1(titulo), Qt::MatchExactly).value(0));
        ventana->pbEjecutarClick();
        EXPECT_EQ(avisos().size(), 1) << titulo;
        EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Question).isEmpty());
    }
    // Stored as an object, it is refused by its type.
    ventana->TraspasarClick();
    ventana->PageControl1->setCurrentWidget(ventana->TabSheetAdjuntos);
    ASSERT_EQ(ventana->ListView2->topLevelItemCount(), 1);
    ventana->ListView2->setCurrentItem(ventana->ListView2->topLevelItem(0));
    presentador->clear();
    ventana->pbEjecutarClick();
    EXPECT_EQ(avisos().size(), 1);
    EXPECT_TRUE(abiertas.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marca));

    // A spreadsheet: asked first; "NO" opens nothing, "SI" hands it to the desktop.
    ventana->PageControl1->setCurrentWidget(ventana->TabSheetDocumentos);
    ventana->ListView1->setCurrentItem(
        ventana->ListView1->findItems(QStringLiteral("Hoja"), Qt::MatchExactly).value(0));
    presentador->clear();
    ventana->pbEjecutarClick();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 1);
    EXPECT_TRUE(abiertas.isEmpty());
    presentador->answerQuestion(true);
    ventana->pbEjecutarClick();
    EXPECT_EQ(abiertas, QList<QUrl>{QUrl::fromLocalFile(hoja)});
}

// Links are mailed from their files: one web page alone is refused; of three links, the two
// files travel and only their titles are listed. Outside CLIENTE and PROVEEDR the address is
// asked for from the standard text, and an empty answer sends nothing and keeps the list.
TEST_P(DocumentosElectronicosDb, EnvioDeEnlaces)
{
    const QString uno = escribir(QStringLiteral("uno.txt"), "uno");
    const QString dos = escribir(QStringLiteral("dos.txt"), "dos");
    empresaActual().execute(
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES "
                       "('PEDIDO', '5', 'Uno', ?), ('PEDIDO', '5', 'Dos', ?), ('PEDIDO', '5', "
                       "'Web', 'https://planta.example/')"),
        {uno, dos});
    TfGENEDOCE *ventana = abrir(QStringLiteral("PEDIDO"), QStringLiteral("5"));
    ASSERT_TRUE(ventana);
    ventana->ListView1->setCurrentItem(
        ventana->ListView1->findItems(QStringLiteral("Web"), Qt::MatchExactly).value(0));
    presentador->clear();
    ventana->EnviarSeleccionadoClick();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("¡No se puede enviar este tipo de documento!")});

    ventana->InicializarListaClick();
    for (int i = 0; i < 3; ++i) {
        ventana->ListView1->setCurrentItem(ventana->ListView1->topLevelItem(i));
        ventana->AgregarAListaClick();
        ventana->AgregarAListaClick();
    }
    EXPECT_EQ(ventana->ListaDocumentosSeleccionados.size(), 3);
    presentador->clear();
    presentador->answerPrompt(QString());
    ventana->pbMailing_EnviarEMailClick();
    EXPECT_TRUE(servidor->Mensajes.isEmpty());
    EXPECT_EQ(ventana->ListaDocumentosSeleccionados.size(), 3);
    ASSERT_FALSE(presentador->shown().empty());
    EXPECT_EQ(presentador->shown().front().value,
              QStringLiteral("Introduzca aquí la dirección de correo del destinatario..."));

    presentador->answerPrompt(QStringLiteral("compras@fuera.es"));
    ventana->pbMailing_EnviarEMailClick();
    ASSERT_EQ(servidor->Mensajes.size(), 1) << avisos().join(u'\n').toStdString();
    const MensajeLeido leido(servidor->Mensajes.constFirst().datos);
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Subject")),
              QStringLiteral("Documentos/referencias de su interés"));
    ASSERT_EQ(leido.partes.size(), 4);
    EXPECT_EQ(QString::fromUtf8(leido.partes.at(0).contenido),
              QStringLiteral("Adjunto le remitimos los siguientes documentos/referencias: \r\n"
                             "Dos (dos.txt)\r\nUno (uno.txt)\r\n"));
    EXPECT_EQ(leido.partes.at(2).contenido, QByteArray("dos"));
    EXPECT_EQ(leido.partes.at(3).contenido, QByteArray("uno"));
    EXPECT_TRUE(ventana->ListaDocumentosSeleccionados.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(uno));
}

// What the window reads of a record when the database fails: a document's description is told
// as unreadable rather than shown empty, and a mail is not addressed by hand as if the customer
// had no address of his own.
class LecturasFallidasDocumentosDb : public ConLecturasFallidas<DocumentosElectronicosDb>
{
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasDocumentosDb);

TEST_P(LecturasFallidasDocumentosDb, UnaLecturaFallidaSeDiceYNoSeSuple)
{
    const QString uno = escribir(QStringLiteral("uno.txt"), "uno");
    const QString dos = escribir(QStringLiteral("dos.txt"), "dos");
    empresaActual().execute(
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion, "
                       "Descripcion) VALUES ('CLIENTE', '7', 'Uno', ?, 'Primero'), ('CLIENTE', "
                       "'7', 'Dos', ?, 'Segundo')"),
        {uno, dos});
    TfGENEDOCE *ventana = abrir(QStringLiteral("CLIENTE"), QStringLiteral("7"));
    ASSERT_TRUE(ventana);
    ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 2);
    ventana->ListView1->setCurrentItem(ventana->ListView1->topLevelItem(0));
    ventana->AgregarAListaClick();
    presentador->clear();

    struct Caso
    {
        const char *rutina;
        const char *tabla;
        std::function<void()> llamar;
        const char *aviso;
    } const casos[] = {
        {"VisualizarDocumento", "DOCUTRON",
         [&] {
             QTreeWidgetItem *otra = ventana->ListView1->topLevelItem(
                 ventana->ListView1->currentItem() == ventana->ListView1->topLevelItem(0) ? 1 : 0);
             ventana->ListView1->setCurrentItem(otra);
         },
         "¡No es posible leer la descripción del documento! Motivo: "},
        {"pbMailing_EnviarEMailClick", "CLIENTE", [&] { ventana->pbMailing_EnviarEMailClick(); },
         "¡No es posible leer la dirección de correo del destinatario! Motivo: "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        presentador->clear();
        const std::function<void()> reponer = apartar(c.tabla, false);
        ASSERT_FALSE(HasFatalFailure());
        c.llamar();
        EXPECT_EQ(avisos().size(), 1) << avisos().join(u'\n').toStdString();
        EXPECT_TRUE(avisos().value(0).startsWith(QString::fromUtf8(c.aviso)))
            << avisos().value(0).toStdString();
        // No address was asked for and nothing was sent.
        EXPECT_EQ(presentador->unanswered(), 0);
        EXPECT_TRUE(servidor->Mensajes.isEmpty());
        reponer();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(ventana->MemoDescripcion->toPlainText().isEmpty());
    EXPECT_EQ(ventana->ListaDocumentosSeleccionados.size(), 1);
}
