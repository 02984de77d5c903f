/*
 * Checks how the mail account, the subject and body of a message and the certificate settings are
 * worked out from their stored sources. The database tests start from the same rows, a few users
 * in USUARIO and one company row in PARAGENE, then change a row, the configuration file or a value
 * of Servicios() and call the static routines of DatosCorreo again. The expected texts are
 * compared whole where possible, so the order of the lines and the line breaks count too. The last
 * test needs no database: it builds a certificate folder on disk and looks serial numbers up in
 * lists made by hand.
 */
#include "configuracion_correo.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "common/clave_almacenada.h"
#include "common/parametros_aplicacion.h"
#include "correo/servidor_smtp_prueba.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

// The general database with the user ANA (of the profile P) and LUIS (no settings), and the
// company's general parameters with a mail setting, a body template and its data.
class ConfiguracionCorreoDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure inside the base set-up only returns from that function, so it
        // has to be asked for here; otherwise the statements below would run without a usable
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        // PARAGENE has to answer a query before the row is inserted below; a failure here ends the
        // set-up and the test body does not run.
        ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(
                        QStringLiteral("SELECT COUNT(*) FROM PARAGENE"), QStringLiteral("Database"))
                        .Correcto);
        // Only ANA gets a profile, so her shared settings are read from the row of P. P and LUIS
        // have an empty CodigoUsuarioPerfil and stand for themselves.
        for (const char *codigo : {"P", "ANA", "LUIS"})
            baseGeneral().execute(
                QStringLiteral("INSERT INTO USUARIO (Codigo, CodigoUsuarioPerfil) "
                               "VALUES (?, ?)"),
                {QString::fromLatin1(codigo),
                 QString::fromLatin1(qstrcmp(codigo, "ANA") == 0 ? "P" : "")});
        // The mail memo is uneven on purpose: a name in lower case, ServidorSMTP twice, a
        // scrambled password, one mass-mailing line, and no PuertoSSL or
        // SolicitarConfirmacionEntrega. TextoEMailEnvioDocs is not given, which leaves the body to
        // the standard text.
        empresaActual().execute(
            QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial, Direccion, "
                           "CodigoPostal, Poblacion, Provincia, Telefono, FAX, "
                           "CfgCorreoElectronico, HuellaDigitalCertificado, "
                           "TipoUbicacionCertificado, HuellaDigitalCertifSII, "
                           "HuellaDigitalCertifTrans) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            {QStringLiteral("Talleres Núñez, S.L."), QStringLiteral("Calle Mayor, 1"),
             QStringLiteral("28001"), QStringLiteral("Madrid"), QStringLiteral("Madrid"),
             QStringLiteral("910000000"), QStringLiteral("910000001"),
             QStringLiteral(
                 "clientesmtp=Indy\r\nServidorSMTP=smtp.planta.es\r\nServidorSMTP=otro\r\n"
                 "ClaveAccesoSMTP=") +
                 EncriptarTexto(QStringLiteral("de la empresa"), QString()) +
                 QStringLiteral("\r\nServidorSMTP(Masivo)=masivo.planta.es\r\n"
                                "SolicitarConfirmacionLectura=SI"),
             QStringLiteral("AABB"), QStringLiteral("Almacen"), QStringLiteral("CCDD"),
             QStringLiteral("EEFF")});
        // This name ends the subjects as "(ACME)" and takes the place of RazonSocial in the body's
        // signature when that column is empty.
        Servicios().NombreEmpresaInstalacion = QStringLiteral("ACME");
    }

    // Replaces the whole Configuracion text of the user's row, so settings from an earlier call
    // for the same user are lost. A code without a row changes nothing and reports nothing.
    void configuracion(const QString &codigo, const QString &texto)
    {
        baseGeneral().execute(
            QStringLiteral("UPDATE USUARIO SET Configuracion = ? WHERE Codigo = ?"),
            {texto, codigo});
    }

    // Empty parts are kept, so a line break after the last line would show up as one more, empty
    // element and fail the comparisons of whole lists.
    static QStringList lineas(const QString &texto) { return texto.split(QStringLiteral("\r\n")); }
};
INSTANTIATE_FOR_ENGINES(ConfiguracionCorreoDb);

// A user with only his sender set gets his own account, the receipts "NO"; his password,
// stored scrambled in his own row, is handed back scrambled, never in clear. A user without
// settings gets the company's lines (the first of each name, without regard to case; an empty
// value for a name the memo lacks), the mass-mailing names when asked.
TEST_P(ConfiguracionCorreoDb, CuentaDelUsuarioODeLaEmpresa)
{
    // The sender goes into the row of P and is then asked for as ANA: it is not a personal
    // setting, so it is reached through her profile.
    configuracion(QStringLiteral("P"), QStringLiteral("CuentaFromSMTP=ventas@planta.es\r\n"));
    // One setting is enough to leave the company's account aside as a whole: ServidorSMTP comes
    // back empty, not filled in with smtp.planta.es.
    EXPECT_EQ(lineas(DatosCorreo::GetCfgCorreoElectronico(QStringLiteral("ANA"), QString())),
              QStringList({"ClienteSMTP=", "ServidorSMTP=", "CodigoUsuarioSMTP=",
                           "ClaveAccesoSMTP=", "PuertoSSL=", "NivelSeguridad=",
                           "CuentaSMTPCopiasDocumentos=", "SolicitarConfirmacionEntrega=NO",
                           "SolicitarConfirmacionLectura=NO", "CuentaFromSMTP=ventas@planta.es"}));

    const QString clave = QStringLiteral("Secreta 1");
    // The password goes into ANA's own row, because ClaveAccesoSMTP is personal and is not looked
    // for in the profile's row, which other users share.
    configuracion(QStringLiteral("ANA"), QStringLiteral("ClaveAccesoSMTP=") +
                                             EncriptarTexto(clave, QString()) +
                                             QStringLiteral("\r\n"));
    const QString cuenta =
        DatosCorreo::GetCfgCorreoElectronico(QStringLiteral("ANA"), QStringLiteral("Normal"));
    EXPECT_FALSE(cuenta.contains(clave)) << cuenta.toStdString();
    // ClaveAccesoSMTP is the fourth name in the fixed order, hence index 3. Its prefix with the
    // equals sign is 16 characters long, which is what mid(16) cuts off before unscrambling.
    const QString guardada = lineas(cuenta).at(3);
    ASSERT_TRUE(guardada.startsWith(QLatin1String("ClaveAccesoSMTP=")));
    EXPECT_EQ(DesencriptarTextoOKT(guardada.mid(16)), clave);

    // LUIS has neither a profile nor any Configuracion text, so the answer comes from the
    // company's memo.
    const QString empresa = DatosCorreo::GetCfgCorreoElectronico(QStringLiteral("LUIS"), QString());
    EXPECT_FALSE(empresa.contains(QLatin1String("de la empresa")));
    const QStringList l = lineas(empresa);
    // Stops the test here if the number of lines is wrong, since the at() calls below need indexes
    // up to 8.
    ASSERT_EQ(l.size(), 10);
    // The memo says "clientesmtp"; the value is found all the same and the line is handed back
    // under the declared spelling of the name.
    EXPECT_EQ(l.at(0), QStringLiteral("ClienteSMTP=Indy"));
    // Of the two ServidorSMTP lines in the memo the first one counts, so "otro" is ignored.
    EXPECT_EQ(l.at(1), QStringLiteral("ServidorSMTP=smtp.planta.es"));
    EXPECT_EQ(DesencriptarTextoOKT(l.at(3).mid(16)), QStringLiteral("de la empresa"));
    EXPECT_EQ(l.at(4), QStringLiteral("PuertoSSL="));
    // From the company's memo an absent receipt stays empty; the "NO" belongs only to the user's
    // own settings, as in ANA's case above.
    EXPECT_EQ(l.at(7), QStringLiteral("SolicitarConfirmacionEntrega="));
    EXPECT_EQ(l.at(8), QStringLiteral("SolicitarConfirmacionLectura=SI"));

    // Eight lines, the ten names less the two receipts. Names the memo lacks stay empty rather
    // than borrowing from the ordinary account: ClaveAccesoSMTP has a value there, yet
    // ClaveAccesoSMTP(Masivo) has none.
    EXPECT_EQ(lineas(DatosCorreo::GetCfgCorreoElectronico(QStringLiteral("LUIS"),
                                                          QStringLiteral("Masivo"))),
              QStringList({"ClienteSMTP(Masivo)=", "ServidorSMTP(Masivo)=masivo.planta.es",
                           "CodigoUsuarioSMTP(Masivo)=", "ClaveAccesoSMTP(Masivo)=",
                           "PuertoSSL(Masivo)=", "NivelSeguridad(Masivo)=",
                           "CuentaSMTPCopiasDocumentos(Masivo)=", "CuentaFromSMTP(Masivo)="}));
    // "masivo" in other case is not the mass-mailing account.
    EXPECT_TRUE(
        DatosCorreo::GetCfgCorreoElectronico(QStringLiteral("LUIS"), QStringLiteral("masivo"))
            .startsWith(QLatin1String("ClienteSMTP=Indy")));
}

// Subjects from the template: the article by the document's kind, the installation's
// signature; a value with line breaks stays on the one line of the subject.
TEST_P(ConfiguracionCorreoDb, AsuntoSinSaltosDeLinea)
{
    // The third case shows that a variable not supplied leaves its "$FechaDocumento$" in the
    // subject. The fourth shows that "pedido" in lower case misses the comparison for "Nuestro",
    // and that a "·" inside a value is kept. In the fifth a lone CR or LF ends the value: the
    // number is 1 and the date 2, and what follows them does not reach the subject.
    const struct
    {
        const char *variables;
        const char *asunto;
    } casos[] = {
        {"TipoDocumento=Factura\r\nNumeroDocumento=1234\r\nFechaDocumento=01/02/2024",
         "Nuestra Factura N.1234 de Fecha 01/02/2024 (ACME)"},
        {"TipoDocumento=Albarán\r\nNumeroDocumento=7\r\nFechaDocumento=03/02/2024",
         "Nuestro Albarán N.7 de Fecha 03/02/2024 (ACME)"},
        {"TipoDocumento=Pedido\r\nNumeroDocumento=8",
         "Nuestro Pedido N.8 de Fecha $FechaDocumento$ (ACME)"},
        {"TipoDocumento=pedido\r\nNumeroDocumento=8·x",
         "Nuestra pedido N.8·x de Fecha $FechaDocumento$ (ACME)"},
        {"TipoDocumento=Factura\r\nNumeroDocumento=1\rBcc: intruso@fuera.es\r\nFechaDocumento=2\n"
         "X-Otra: 1",
         "Nuestra Factura N.1 de Fecha 2 (ACME)"},
    };
    // The texts are read as UTF-8 because "Albarán" and "·" are not ASCII; the variables are
    // printed so that a failure tells which case it was.
    for (const auto &caso : casos)
        EXPECT_EQ(DatosCorreo::GetAsuntoEMailEnvioDocs(QString::fromUtf8(caso.variables)),
                  QString::fromUtf8(caso.asunto))
            << caso.variables;
    // Here the line break comes from the signature instead of a variable, so it has to be removed
    // after the signature has been joined to the subject or before it goes in.
    Servicios().NombreEmpresaInstalacion = QStringLiteral("ACME\r\nBcc: intruso@fuera.es");
    const QString asunto =
        DatosCorreo::GetAsuntoEMailEnvioDocs(QStringLiteral("TipoDocumento=Factura"));
    EXPECT_FALSE(asunto.contains(u'\r') || asunto.contains(u'\n')) << asunto.toStdString();
}

// The body: the standard text and the company's signature block when the template is empty;
// the company's template with its variables, the marks removed.
TEST_P(ConfiguracionCorreoDb, CuerpoYFirma)
{
    const QString variables = QStringLiteral(
        "TipoDocumento=Factura\r\nNumeroDocumento=1234\r\nFechaDocumento=01/02/2024");
    const QString firma = QStringLiteral(
        "Atentamente,\r\n\r\nTalleres Núñez, S.L.\r\nCalle Mayor, 1\r\n28001 - Madrid\r\nMadrid"
        "\r\n\r\nTfno: 910000000  FAX: 910000001");
    EXPECT_EQ(DatosCorreo::GetFirmaTextoEMailPorDefecto(), firma);
    // The standard text does not choose its article by the kind of document as the subject does:
    // it reads "Nuestro Documento de Factura" where the subject has "Nuestra Factura".
    EXPECT_EQ(DatosCorreo::GetTextoEMailEnvioDocs(variables),
              QStringLiteral("Adjunto le remitimos Nuestro Documento de Factura N.1234 de Fecha "
                             "01/02/2024\r\n\r\n") +
                  firma);

    // The template has a mark at its head, followed by a blank line, and another at the end of a
    // sentence. RazonSocial is emptied in the same statement to bring in the installation's name.
    empresaActual().execute(
        QStringLiteral("UPDATE PARAGENE SET TextoEMailEnvioDocs = ?, RazonSocial = ''"),
        {QStringLiteral("$InformacionVerificacionFirma$\r\n\r\nHola: su $TipoDocumento$ "
                        "$NumeroDocumento$.$PublicidadOKT$\r\n$FirmaEmpresa$")});
    // The mark at the head leaves no blank lines before "Hola", while the one after "1234." goes
    // without taking its line break along. Only the name in the signature changes to ACME; the
    // address and telephones still come from PARAGENE.
    EXPECT_EQ(DatosCorreo::GetTextoEMailEnvioDocs(variables),
              QStringLiteral("Hola: su Factura 1234.\r\nAtentamente,\r\n\r\nACME\r\nCalle Mayor, "
                             "1\r\n28001 - Madrid\r\nMadrid\r\n\r\nTfno: 910000000  FAX: "
                             "910000001"));
}

// Certificate settings: this workstation's section of the configuration file first, then the
// company's parameter; the signing thumbprint is "Demo" in the demonstration mode.
TEST_P(ConfiguracionCorreoDb, AjustesDeCertificados)
{
    EXPECT_EQ(DatosCorreo::GetTipoUbicacionCertificadoFirmaElectronica(),
              QStringLiteral("Almacen"));
    EXPECT_EQ(DatosCorreo::GetHuellaDigitalCertificadoFirmaElectronica(), QStringLiteral("AABB"));
    EXPECT_EQ(DatosCorreo::GetHuellaDigitalCertificadoOrganismoTributario(),
              QStringLiteral("CCDD"));
    EXPECT_EQ(DatosCorreo::GetHuellaDigitalCertificadoTransporte(), QStringLiteral("EEFF"));

    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
    QFile archivo(ini);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // The section carries the name of the system user running the test, so it applies on whatever
    // machine this is. CertificadoTransporte is put under another section, where it must not be
    // found.
    archivo.write((QStringLiteral("[Configuración ") + ObtenerUsuarioWindows() +
                   QStringLiteral("]\r\nCertificadoOrganismoTributario=1122\r\n"
                                  "TipoUbicacionCertificado=Archivo\r\n[Otra]\r\n"
                                  "CertificadoTransporte=9999\r\n"))
                      .toUtf8());
    // Closing writes out the buffered text; the readings below open the file by its path and need
    // it complete.
    archivo.close();
    Servicios().ArchivoINI = ini;
    EXPECT_EQ(DatosCorreo::GetTipoUbicacionCertificadoFirmaElectronica(),
              QStringLiteral("Archivo"));
    EXPECT_EQ(DatosCorreo::GetHuellaDigitalCertificadoOrganismoTributario(),
              QStringLiteral("1122"));
    // The 9999 of the section "Otra" is passed over and the company's EEFF stands: each setting
    // falls back by itself, even when others are found in the file.
    EXPECT_EQ(DatosCorreo::GetHuellaDigitalCertificadoTransporte(), QStringLiteral("EEFF"));
    // The mode is given as one of several in a comma-separated list; with it the thumbprint is
    // "Demo" although PARAGENE still holds AABB.
    Servicios().OpcionesModoDemo = QStringLiteral("Facturas,TicketBAIDemo");
    EXPECT_EQ(DatosCorreo::GetHuellaDigitalCertificadoFirmaElectronica(), QStringLiteral("Demo"));
}

// The personal store is a folder of certificates: the one of the thumbprint gives its serial
// number (01 0A FF), found in the list as written or with its bytes in reverse order; a
// thumbprint the store lacks gives -1 without walking the list.
TEST(ConfiguracionCorreo, IndiceCertificadoDigital)
{
    GuardaValoresServicios guarda;
    CertificadosPrueba certificados;
    if (!certificados.Ok())
        GTEST_SKIP() << certificados.Error().toStdString();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString almacen = carpeta.filePath(QStringLiteral("almacen"));
    // The folder must exist before the copies, as QFile::copy does not create it.
    ASSERT_TRUE(QDir().mkpath(almacen));
    ASSERT_TRUE(
        QFile::copy(certificados.CertificadoServidor(), almacen + QStringLiteral("/firma.pem")));
    // A second certificate in the store means the right one has to be picked by thumbprint, not
    // just taken as the first file read.
    ASSERT_TRUE(QFile::copy(certificados.Autoridad(), almacen + QStringLiteral("/ca.pem")));
    const QString ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
    QFile archivo(ini);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(("[Certificados]\r\nCarpetaCertificadosPersonales=" + almacen + "\r\n").toUtf8());
    archivo.close();
    Servicios().ArchivoINI = ini;

    const QSslCertificate firma =
        QSslCertificate::fromPath(certificados.CertificadoServidor()).value(0);
    const QSslCertificate autoridad = QSslCertificate::fromPath(certificados.Autoridad()).value(0);
    const QSslCertificate otra = QSslCertificate::fromPath(certificados.OtraAutoridad()).value(0);
    // value(0) gives a null certificate when a file yields none; without this check the thumbprint
    // below would be that of nothing.
    ASSERT_FALSE(firma.isNull());
    // The thumbprint is passed in lower case with colons between the bytes, so the lookup has to
    // accept that way of writing it.
    const QString huella =
        QString::fromLatin1(firma.digest(QCryptographicHash::Sha1).toHex(':')).toLower();
    EXPECT_EQ(DatosCorreo::GetIndiceCertificadoDigital({otra, autoridad, firma}, huella), 2);
    // The store has the certificate but the list does not, which gives the same -1 as a thumbprint
    // unknown to the store.
    EXPECT_EQ(DatosCorreo::GetIndiceCertificadoDigital({otra, autoridad}, huella), -1);
    EXPECT_EQ(DatosCorreo::GetIndiceCertificadoDigital({firma}, QStringLiteral("00112233")), -1);

    // A list entry whose serial is the same bytes in reverse order (FF 0A 01).
    const QString ext = carpeta.filePath(QStringLiteral("inverso.pem"));
    // Needs the openssl program on the path; if it cannot be started, waitForFinished returns
    // false and the assertion below fails.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                   "/CN=Inverso", "-set_serial", "0xFF0A01", "-keyout",
                   carpeta.filePath(QStringLiteral("inverso.key")), "-out", ext});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    const QSslCertificate inverso = QSslCertificate::fromPath(ext).value(0);
    // This certificate has its own key and thumbprint and is not in the store, so only its serial,
    // FF 0A 01 against 01 0A FF, can make it match at index 1.
    EXPECT_EQ(DatosCorreo::GetIndiceCertificadoDigital({otra, inverso}, huella), 1);

    // A store folder that does not exist is a failure of the store.
    archivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
    archivo.write(("CarpetaCertificadosPersonales=" + almacen + "/no_existe\r\n").toUtf8());
    archivo.close();
    // The list holds the very certificate sought, and still the call must throw: -1 would say that
    // the store was read and had no match.
    EXPECT_THROW(DatosCorreo::GetIndiceCertificadoDigital({firma}, huella), plat::Error);
}
