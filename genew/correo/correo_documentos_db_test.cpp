/*
 * Sends stored documents by mail against a database and a local SMTP server, then checks the
 * messages received and the files left on disk. The fixture writes the account, recipients and
 * templates that the sending will look up, so the server's port and the certificate file must be
 * known before any test body runs. A test builds its request with datos(), puts a file in "tmp"
 * with documento(), calls EnviarEMail and reads the server's copy through MensajeLeido. The file
 * name cases at the end need neither database nor server.
 */
#include "correo/correo_documentos.h"
#include "correo/mensaje_correo.h"
#include "correo/servidor_smtp_prueba.h"

#include "common/clave_almacenada.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include <QTemporaryDir>

#include <memory>

// The company's recipients and templates, the current user's SMTP account on the stand-in
// server (STARTTLS, the test's authority) and a temporary document on disk.
class CorreoDocumentosDb : public BasesDatosDbTest
{
protected:
    // The order matters: base fixture, certificates, server, tables, rows, then the INI file that
    // names the authority. An early exit here still runs TearDown, which therefore has to cope
    // with a server that was never created.
    void SetUp() override
    {
        // A skip or a fatal failure in the base fixture only leaves the base method, so it is
        // tested for here; otherwise the lines below would use a database that is not ready.
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Without certificates there can be no STARTTLS, so the test is skipped with the reason
        // and not counted as failed.
        if (!certificados.Ok())
            GTEST_SKIP() << certificados.Error().toStdString();
        ASSERT_TRUE(carpeta.isValid());
        // Created before the USUARIO row is written, because that row carries the port the server
        // listens on.
        servidor =
            std::make_unique<ServidorSMTPPrueba>(ServidorSMTPPrueba::Modo::STARTTLS, certificados);
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        // The inserts below need these tables, so each one must answer a query first; the name is
        // streamed to show which table failed.
        for (const char *tabla : {"CLIENTE", "PROVEEDR", "PERSONAL", "EMAILFMT", "PARAGENE"})
            ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(
                            QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla),
                            QStringLiteral("Database"))
                            .Correcto)
                << tabla;
        // "TLSv1.2" contains "TLS", which the SMTP route reads as STARTTLS, the server's own mode.
        // There is no CuentaFromSMTP, so the user code, which has an "@", becomes the sender.
        // There is no CuentaSMTPCopiasDocumentos either, so no blind copy is added and the tests
        // can expect exactly one recipient. The password is stored encrypted because the sending
        // decrypts it.
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Configuracion) VALUES ('ADMIN', ?)"),
            {QStringLiteral("ClienteSMTP=Indy\r\nServidorSMTP=localhost\r\nPuertoSSL=") +
             QString::number(servidor->Puerto()) +
             QStringLiteral("\r\nNivelSeguridad=TLSv1.2\r\nCodigoUsuarioSMTP=envios@planta.es\r\n"
                            "ClaveAccesoSMTP=") +
             EncriptarTexto(QStringLiteral("clave"), QString()) + QStringLiteral("\r\n")});
        // The user must match the Codigo of the row above, or the account would not be found. ACME
        // is expected in the standard subject, while the sender's name comes from the RazonSocial
        // inserted next.
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
        Servicios().NombreEmpresaInstalacion = QStringLiteral("ACME");
        ejecutar(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial) VALUES (1, "
                                "'Talleres Núñez')"));
        ejecutar(
            QStringLiteral(
                "INSERT INTO CLIENTE (Codigo, RazonSocial, DirecCorreoElectronico, "
                "PersonaContacto, "
                "Idioma, Instrucciones) VALUES (7, 'Cliente', 'cliente@fuera.es', 'Sra. O''Brien', "
                "'ES', ''), (8, 'Otro', 'otro@fuera.es', 'Sr. Gil', 'EN', ?)"),
            {QStringLiteral("EMailEnvioOferta=ofertas@otro.es\r\nFormatoEMailOferta=ESP1")});
        ejecutar(QStringLiteral("INSERT INTO PROVEEDR (Codigo, DirecCorreoElectronico, Idioma) "
                                "VALUES (1, 'compras@proveedor.es', 'ES')"));
        ejecutar(QStringLiteral("INSERT INTO PERSONAL (CodigoOperario, Nombre, "
                                "DirecCorreoElectronico, Idioma) VALUES (5, 'Luis', "
                                "'luis@planta.es', 'ES')"));
        // Several rows are there to be passed over: ES0 differs from ES1 in its HTML format, and
        // EN1 is what customer 8 would get by language alone. RUTA has folder separators in its
        // prefix. NOM has neither prefix nor subject, so both must come from the defaults.
        const char *plantillas[][8] = {
            {"ES1", "ES", "Factura", "Normal", "Texto", "FAC",
             "Factura $NumeroDocumento$ del $FechaDocumento$",
             "Estimada $PersonaContacto$: su $TipoDocumento$ $NumeroDocumento$."},
            {"ES0", "ES", "Factura", "Normal", "HTML", "HTM", "html", "html"},
            {"EN1", "EN", "Oferta Cliente", "Normal", "Texto", "OFF", "Offer $NumeroDocumento$",
             "Dear $PersonaContacto$"},
            {"ESP1", "ES", "Oferta Cliente", "Normal", "Texto", "OFE", "Oferta $NumeroDocumento$",
             "Estimado $PersonaContacto$"},
            {"RUTA", "ES", "Pedido Proveedor", "Normal", "Texto", "../../x/PED", "", ""},
            {"NOM", "ES", "Nomina", "Normal", "Texto", "", "", "Hola $PersonaContacto$"},
        };
        // The eight texts of a row follow the column order of the INSERT, so a new column has to
        // be added at the same position in both.
        for (const auto &p : plantillas) {
            QVariantList valores;
            for (const char *v : p)
                valores.append(QString::fromUtf8(v));
            ejecutar(QStringLiteral("INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, "
                                    "Formato, PrefijoDocumento, Asunto, Cuerpo) VALUES (?, ?, ?, "
                                    "?, ?, ?, ?, ?)"),
                     valores);
        }
        // The SMTP route reads CertificadosCACorreo from the INI file; this makes the test's
        // authority the one used to check the server. The file is closed before its path is
        // published, so the text is on disk when it is read.
        const QString ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(("CertificadosCACorreo=" + certificados.Autoridad() + "\r\n").toUtf8());
        archivo.close();
        Servicios().ArchivoINI = ini;
        // Documents get a folder of their own, so that the INI file does not show up in
        // archivosTmp().
        ASSERT_TRUE(QDir().mkpath(carpeta.filePath(QStringLiteral("tmp"))));
        // Eight runs from 255 down to 0 hold every byte value, including zero, CR and LF, so an
        // attachment treated as text anywhere on its way would no longer compare equal.
        for (int i = 0; i < 2048; ++i)
            bytes.append(char(255 - i % 256));
    }

    void TearDown() override
    {
        // The server goes before the base fixture is taken down. After a skipped SetUp the pointer
        // is null and reset() does nothing.
        servidor.reset();
        BasesDatosDbTest::TearDown();
    }

    // Runs on the company's database, where the recipients and templates live; the values are
    // bound to the "?" marks in order.
    void ejecutar(const QString &sentencia, const QVariantList &valores = {})
    {
        empresaActual().execute(sentencia, valores);
    }

    // A new temporary document in the test's "tmp" folder.
    QString documento(const QString &nombre = QStringLiteral("doc4F2A.pdf"))
    {
        const QString ruta = carpeta.filePath(QStringLiteral("tmp/") + nombre);
        // The file is closed when this object goes out of scope, so all its bytes are written
        // before the path reaches the sending. An existing file of the same name is truncated.
        QFile archivo(ruta);
        archivo.open(QIODevice::WriteOnly);
        archivo.write(bytes);
        return ruta;
    }

    // Builds the request text. Documento also serves as TipoDocumento, and the values are inserted
    // as given, so a line break inside one would start another "name=value" line.
    static QString datos(const QString &destinatario, const QString &codigo,
                         const QString &documento, const QString &numero, const QString &archivo)
    {
        return QStringLiteral("Modo=Normal\r\nDestinatario=") + destinatario +
               QStringLiteral("\r\nCodigoDestinatario=") + codigo +
               QStringLiteral("\r\nDocumento=") + documento + QStringLiteral("\r\nTipoDocumento=") +
               documento + QStringLiteral("\r\nNumeroDocumento=") + numero +
               QStringLiteral("\r\nFechaDocumento=01/02/2024\r\nArchivoTemporal=") + archivo;
    }

    QStringList archivosTmp() const
    {
        // The sort is case-sensitive, so capitals come first: "FAC_123.pdf" before "anexo.txt".
        // The expected lists rely on that order.
        return QDir(carpeta.filePath(QStringLiteral("tmp"))).entryList(QDir::Files, QDir::Name);
    }

    CertificadosPrueba certificados;
    QTemporaryDir carpeta;
    // Declared after certificados, from which it is built, so that it is also destroyed first.
    std::unique_ptr<ServidorSMTPPrueba> servidor;
    QByteArray bytes;
};
INSTANTIATE_FOR_ENGINES(CorreoDocumentosDb);

// A customer's invoice: his address, the template of his language and of the client's format
// (text for SMTP), the contact in the body, the attachment named after the template's prefix
// and number, and the renamed file deleted once sent.
TEST_P(CorreoDocumentosDb, FacturaAClienteConPlantillaDeSuIdioma)
{
    QString error;
    ASSERT_TRUE(EnviarEMail(datos(QStringLiteral("Cliente"), QStringLiteral("7"),
                                  QStringLiteral("Factura"), QStringLiteral("123"), documento()),
                            error, QString(), QString()))
        << error.toStdString();
    ASSERT_EQ(servidor->Mensajes.size(), 1);
    EXPECT_EQ(servidor->Mensajes.constFirst().destinatarios, QStringList({"<cliente@fuera.es>"}));
    const MensajeLeido leido(servidor->Mensajes.constFirst().datos);
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Subject")),
              QStringLiteral("Factura 123 del 01/02/2024"));
    EXPECT_EQ(leido.Cabecera(QStringLiteral("From")),
              QStringLiteral("Talleres Núñez <envios@planta.es>"));
    // With one attachment there are three parts: the text is at index 0 and the file at index 2. A
    // second attachment makes four.
    ASSERT_EQ(leido.partes.size(), 3);
    EXPECT_EQ(QString::fromUtf8(leido.partes.at(0).contenido),
              QStringLiteral("Estimada Sra. O'Brien: su Factura 123."));
    EXPECT_EQ(leido.partes.at(2).contenido, bytes);
    EXPECT_TRUE(leido.partes.at(2)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename=\"FAC_123.pdf\"")));
    // Neither the temporary name nor FAC_123.pdf may remain: the file was first renamed and then
    // deleted.
    EXPECT_TRUE(archivosTmp().isEmpty()) << archivosTmp().join(u' ').toStdString();
}

// An offer to a customer is looked up as "Oferta Cliente"; his record's instruction values
// name the address and the template, whatever his language. An employee's document takes his
// name as the contact; without a template the standard subject is used.
TEST_P(CorreoDocumentosDb, InstruccionesDelRegistroYPersonal)
{
    ASSERT_TRUE(EnviarEMail(datos(QStringLiteral("Cliente"), QStringLiteral("8"),
                                  QStringLiteral("Oferta"), QStringLiteral("9"), documento()),
                            QString(), QString()));
    // documento() can use the same name again because the first sending has renamed and deleted
    // its file.
    ASSERT_TRUE(EnviarEMail(datos(QStringLiteral("Personal"), QStringLiteral("5"),
                                  QStringLiteral("Nomina"), QStringLiteral("3"), documento()),
                            QString(), QString()));
    ASSERT_EQ(servidor->Mensajes.size(), 2);
    EXPECT_EQ(servidor->Mensajes.at(0).destinatarios, QStringList({"<ofertas@otro.es>"}));
    const MensajeLeido oferta(servidor->Mensajes.at(0).datos);
    EXPECT_EQ(oferta.Cabecera(QStringLiteral("Subject")), QStringLiteral("Oferta 9"));
    EXPECT_EQ(QString::fromUtf8(oferta.partes.at(0).contenido), QStringLiteral("Estimado Sr. Gil"));
    EXPECT_TRUE(oferta.partes.at(2)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename=\"OFE_9.pdf\"")));

    EXPECT_EQ(servidor->Mensajes.at(1).destinatarios, QStringList({"<luis@planta.es>"}));
    const MensajeLeido nomina(servidor->Mensajes.at(1).datos);
    // The NOM template is found, as the body "Hola Luis" shows, but its subject is empty, so the
    // standard one is built from the document, number, date and installation name. Its empty
    // prefix likewise gives way to the document's name: "Nomina" and "3" make Nomina_3.pdf.
    EXPECT_EQ(nomina.Cabecera(QStringLiteral("Subject")),
              QStringLiteral("Nuestra Nomina N.3 de Fecha 01/02/2024 (ACME)"));
    EXPECT_EQ(QString::fromUtf8(nomina.partes.at(0).contenido), QStringLiteral("Hola Luis"));
    EXPECT_TRUE(nomina.partes.at(2)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename=\"Nomina_3.pdf\"")));
}

// The recipient's code is bound: a code that is no whole number finds nobody and changes
// nothing; the user is asked for the address, and without one nothing is sent and the
// temporary document is left where it was.
TEST_P(CorreoDocumentosDb, CodigoDelDestinatarioNoEntraEnLaSentencia)
{
    // Created once, outside the loop: the file has to survive each refused sending under its own
    // name, and the last sending of this test uses it too.
    const QString archivo = documento();
    // The first and third codes begin with 7, an existing customer, so a conversion that kept only
    // the leading digits would find an address and send.
    for (const char *codigo : {"7 OR 1=1", "0 UNION SELECT 'x@y.es', '', '', ''", "7'--"}) {
        SCOPED_TRACE(codigo);
        // One answer is queued for each pass; the empty text stands for a user who gives no
        // address.
        presentador->answerPrompt(QString());
        QString error;
        EXPECT_FALSE(EnviarEMail(datos(QStringLiteral("Cliente"), QString::fromLatin1(codigo),
                                       QStringLiteral("Factura"), QStringLiteral("1"), archivo),
                                 error, QString(), QString()));
        EXPECT_TRUE(error.contains(QStringLiteral("No hay dirección"))) << error.toStdString();
    }
    EXPECT_TRUE(presentador->texts().join(u'\n').contains(
        QStringLiteral("Introduzca la dirección de Correo Electrónico:")));
    // Not a single SMTP command arrived, so the refusal came before the dialogue with the server.
    EXPECT_TRUE(servidor->Ordenes.isEmpty());
    EXPECT_EQ(archivosTmp(), QStringList({"doc4F2A.pdf"}));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM CLIENTE")),
              QStringList({"2"}));

    // An address typed at the prompt is used.
    presentador->answerPrompt(QStringLiteral(" escrito@fuera.es "));
    // No supplier 99 exists, so the address comes from the prompt; the blanks typed around it must
    // be gone from the envelope.
    EXPECT_TRUE(EnviarEMail(datos(QStringLiteral("Proveedor"), QStringLiteral("99"),
                                  QStringLiteral("Factura"), QStringLiteral("1"), archivo),
                            QString(), QString()));
    ASSERT_EQ(servidor->Mensajes.size(), 1);
    EXPECT_EQ(servidor->Mensajes.constFirst().destinatarios, QStringList({"<escrito@fuera.es>"}));
}

// The attachment's name from the template is a plain file name in the document's own folder,
// and a file that already has that name is never overwritten.
TEST_P(CorreoDocumentosDb, NombreDelAdjuntoSinCarpetasNiSobrescritura)
{
    {
        // The inner block closes the file, so its content is on disk before the sending looks for
        // a free name.
        QFile existente(carpeta.filePath(QStringLiteral("tmp/FAC_123.pdf")));
        ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
        existente.write("ORIGINAL");
    }
    ASSERT_TRUE(EnviarEMail(datos(QStringLiteral("Cliente"), QStringLiteral("7"),
                                  QStringLiteral("Factura"), QStringLiteral("123"), documento()),
                            QString(), QString()));
    // Prefix and number join as "../../x/PED_4/../5"; the separators become "_", giving
    // ".._.._x_PED_4_.._5", and the leading dots are dropped, leaving "_.._x_PED_4_.._5". The two
    // paths joined by "|" show that only the first file takes the document's name.
    ASSERT_TRUE(EnviarEMail(
        QStringLiteral("Modo=Normal\r\nDestinatario=Proveedor\r\nCodigoDestinatario=1\r\n"
                       "Documento=Pedido\r\nTipoDocumento=Pedido\r\nNumeroDocumento=4/../5\r\n"
                       "ArchivoTemporal=") +
            documento(QStringLiteral("otro.pdf")) + u'|' + documento(QStringLiteral("anexo.txt")),
        QString(), QString()));
    ASSERT_EQ(servidor->Mensajes.size(), 2);
    const MensajeLeido factura(servidor->Mensajes.at(0).datos);
    EXPECT_TRUE(factura.partes.at(2)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename=\"FAC_123 (2).pdf\"")));
    const MensajeLeido pedido(servidor->Mensajes.at(1).datos);
    ASSERT_EQ(pedido.partes.size(), 4);
    EXPECT_TRUE(pedido.partes.at(2)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename=\"_.._x_PED_4_.._5.pdf\"")))
        << pedido.partes.at(2).Cabecera(QStringLiteral("Content-Disposition")).toStdString();
    EXPECT_TRUE(pedido.partes.at(3)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename=\"anexo.txt\"")));
    // The existing file is as it was; the other attachment keeps its place and name.
    EXPECT_EQ(archivosTmp(), QStringList({"FAC_123.pdf", "anexo.txt"}));
    QFile existente(carpeta.filePath(QStringLiteral("tmp/FAC_123.pdf")));
    ASSERT_TRUE(existente.open(QIODevice::ReadOnly));
    EXPECT_EQ(existente.readAll(), QByteArray("ORIGINAL"));
    EXPECT_FALSE(QFileInfo::exists(carpeta.filePath(QStringLiteral("x"))));
}

// A plain TEST, as NombreArchivoAdjunto works on its argument alone.
TEST(CorreoDocumentos, NombresDeArchivoSencillos)
{
    // Characters are replaced one for one before leading dots go: "C:\doc" has two to replace and
    // gives "C__doc", and CR LF gives two "_". A name with nothing left, such as "...", becomes
    // "Documento". Letters outside ASCII and inner blanks are kept.
    const struct
    {
        const char *prefijo;
        const char *nombre;
    } casos[] = {
        {"FAC_123", "FAC_123"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..\\..\\Windows\\x", "_.._Windows_x"},
        {"C:\\doc", "C__doc"},
        {".oculto", "oculto"},
        {"a\r\nb\tc", "a__b_c"},
        {"", "Documento"},
        {"...", "Documento"},
        {"Factura nº 7", "Factura nº 7"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(NombreArchivoAdjunto(QString::fromUtf8(caso.prefijo)),
                  QString::fromUtf8(caso.nombre))
            << caso.prefijo;
}
