/*
 * Checks the composing of messages from the outside: address splitting and validation, header and
 * HTML cleaning, a full message, and the failures that must come before anything is built. The
 * full message is parsed back with MensajeLeido, so its test compares decoded headers and contents
 * and not one fixed byte string, which the random boundaries and Message-ID would make impossible.
 * Tables of cases name the failing row in their output.
 */
#include "correo/mensaje_correo.h"
#include "correo/servidor_smtp_prueba.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Recipient texts: ";" separates, blanks around an address go, empty entries are dropped.
TEST(MensajeCorreo, DireccionesDeUnTexto)
{
    // The split gives five entries, of which the second, third and fifth are empty or blank, so
    // two addresses remain in their order.
    EXPECT_EQ(DireccionesCorreo(QStringLiteral(" ana@planta.es ;; ; luis@planta.es;")),
              QStringList({"ana@planta.es", "luis@planta.es"}));
    EXPECT_TRUE(DireccionesCorreo(QStringLiteral(" ; ")).isEmpty());
}

TEST(MensajeCorreo, DireccionesValidasYNoValidas)
{
    // Each refused row breaks a rule in one half of the address. In the row with "Bcc:" the last
    // "@" belongs to the second address, so everything before it, line break included, is taken as
    // the local part and refused. "añá" fails because only the domain has an ASCII form to be
    // converted to.
    const struct
    {
        const char *direccion;
        bool valida;
    } casos[] = {
        {"ana@planta.es", true},
        {"o'neil+pedidos@sub.planta-2.com", true},
        {"ANA.GIL@PLANTA.ES", true},
        {"ana@camión.es", true}, // an international domain goes in its ASCII form
        {"ana", false},
        {"@planta.es", false},
        {"ana@", false},
        {"ana@@planta.es", false},
        {"ana gil@planta.es", false},
        {"ana@planta.es\r\nBcc: intruso@fuera.es", false},
        {"ana@planta.es\n", false},
        {"<ana@planta.es>", false},
        {"Ana <ana@planta.es>", false},
        {"ana@planta..es", false},
        {".ana@planta.es", false},
        {"ana.@planta.es", false},
        {"ana,luis@planta.es", false},
        {"ana@-planta.es", false},
        {"ana@planta.es>", false},
        {"añá@planta.es", false},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(EsDireccionCorreoValida(QString::fromUtf8(caso.direccion)), caso.valida)
            << caso.direccion;
    EXPECT_EQ(DireccionCorreoComprobada(QStringLiteral("ana@camión.es")),
              QStringLiteral("ana@xn--camin-3ta.es"));
    // Caught by hand because the text matters too: it quotes the refused address, whose line break
    // must not survive in the message.
    try {
        DireccionCorreoComprobada(QStringLiteral("ana@planta.es\r\nBcc: x@y.es"));
        FAIL() << "no error";
    } catch (const ErrorCorreo &error) {
        const QString texto = QString::fromUtf8(error.what());
        EXPECT_TRUE(texto.contains(QStringLiteral("no es válida"))) << error.what();
        EXPECT_FALSE(texto.contains(u'\r') || texto.contains(u'\n')) << error.what();
    }
}

TEST(MensajeCorreo, ValoresDeCabeceraYTextoEnHTML)
{
    // CR LF turns into two blanks; the lone CR, the lone LF and the tab into one each.
    EXPECT_EQ(ValorCabecera(QStringLiteral("Factura\r\nBcc: x@y.es\rA\nB\tC")),
              QStringLiteral("Factura  Bcc: x@y.es A B C"));
    // Mixes CR LF with a bare LF: each must give exactly one "<br/>", and both come out followed
    // by CR LF.
    EXPECT_EQ(TextoEnHTML(QStringLiteral("<b>Tom & \"Jerry\"</b> l'as\r\nfin\nya")),
              QStringLiteral("&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt; l&#39;as<br/>\r\n"
                             "fin<br/>\r\nya"));
}

// The whole message read back as a mail program reads it: the headers it should have and no
// other (a value with CR LF adds none), names and subject with accents, the text in both parts
// (HTML escaped), the attachment's bytes and name; blind copies only in the envelope.
TEST(MensajeCorreo, MensajeCompletoLeidoDeNuevo)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // The blank and the "º" force the name through both forms of the filename parameter.
    const QString ruta = carpeta.filePath(QStringLiteral("Factura nº 7.pdf"));
    QByteArray bytes;
    // 7 and 256 share no factor, so the values run through all 256 bytes, zero, CR and LF among
    // them; any treatment of the attachment as text would change them.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 7 % 256));
    {
        // The enclosing block closes the file, so its bytes are written out before ComponerMensaje
        // opens it.
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
    }

    MensajeCorreo m;
    // With its line break turned into two blanks the name is exactly 45 bytes of UTF-8, the most
    // that one encoded word takes.
    m.NombreRemitente = QStringLiteral("Talleres Núñez, S.L.\r\nBcc: intruso@fuera.es");
    m.Remitente = QStringLiteral("envios@planta.es");
    m.Para = {QStringLiteral("cliente@fuera.es")};
    m.Copia = {QStringLiteral("copia@fuera.es")};
    // The second blind copy repeats the To address, to show below that the envelope lists it once.
    m.CopiaOculta = {QStringLiteral("archivo@planta.es"), QStringLiteral("cliente@fuera.es")};
    // Cleaned, this is 51 bytes of UTF-8, so it needs two encoded words. The three bytes of the
    // dash would take the first from 43 to 46, so the dash opens the second.
    m.Asunto = QStringLiteral("Nuestra Factura N.7\r\nBcc: intruso@fuera.es — año");
    m.Texto = QStringLiteral("Adjunto <la> factura & más.\r\nAtentamente,");
    m.Adjuntos = {ruta};
    m.ConfirmacionLectura = true;

    const QByteArray datos = ComponerMensaje(m);
    // Splitting at LF leaves the CR on each piece, and the last piece is empty because the message
    // ends in CR LF. The CR is counted in the size, so the limit is one stricter than RFC 5322's
    // 998.
    for (const QByteArray &linea : datos.split('\n')) {
        EXPECT_TRUE(linea.endsWith('\r') || linea.isEmpty()) << "a bare LF";
        EXPECT_LE(linea.size(), 998);
    }
    const MensajeLeido leido(datos);
    // Compares the whole list in order, so a Bcc header brought in by the name or the subject
    // would fail here.
    EXPECT_EQ(leido.NombresCabeceras(),
              QStringList({"Date", "From", "To", "Cc", "Subject", "Message-ID",
                           "Disposition-Notification-To", "MIME-Version", "Content-Type"}));
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Subject")),
              QStringLiteral("Nuestra Factura N.7  Bcc: intruso@fuera.es — año"));
    EXPECT_EQ(leido.Cabecera(QStringLiteral("From")),
              QStringLiteral("Talleres Núñez, S.L.  Bcc: intruso@fuera.es <envios@planta.es>"));
    EXPECT_EQ(leido.Cabecera(QStringLiteral("To")), QStringLiteral("<cliente@fuera.es>"));
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Cc")), QStringLiteral("<copia@fuera.es>"));
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Disposition-Notification-To")),
              QStringLiteral("<envios@planta.es>"));
    // Searches the raw bytes, where header addresses stand unencoded. Only this blind copy can be
    // sought, since the other one is rightly in To.
    EXPECT_FALSE(datos.contains("archivo@planta.es"));

    // Only leaf parts are listed: plain text, HTML and the attachment, not the two multiparts
    // around them. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(leido.partes.size(), 3);
    EXPECT_EQ(leido.partes.at(0).Cabecera(QStringLiteral("Content-Type")),
              QStringLiteral("text/plain; charset=UTF-8"));
    EXPECT_EQ(QString::fromUtf8(leido.partes.at(0).contenido), m.Texto);
    const QString html = QString::fromUtf8(leido.partes.at(1).contenido);
    EXPECT_TRUE(html.contains(QStringLiteral("Adjunto &lt;la&gt; factura &amp; más.<br/>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("<la>")));
    EXPECT_EQ(leido.partes.at(2).contenido, bytes);
    // The content is not a PDF, so this type comes from the file name's ending.
    EXPECT_EQ(leido.partes.at(2).Cabecera(QStringLiteral("Content-Type")),
              QStringLiteral("application/pdf"));
    EXPECT_TRUE(leido.partes.at(2)
                    .Cabecera(QStringLiteral("Content-Disposition"))
                    .contains(QLatin1String("filename*=UTF-8''Factura%20n%C2%BA%207.pdf")));

    // The order is To, Cc, then blind copies, and the repeated address keeps its first place.
    EXPECT_EQ(DestinatariosSobre(m),
              QStringList({"cliente@fuera.es", "copia@fuera.es", "archivo@planta.es"}));
}

// Nothing is built when an address is no address or an attachment cannot be read; the
// message names what is wrong.
TEST(MensajeCorreo, FallosAntesDeComponer)
{
    // Complete enough to compose, so each case below fails only for the one thing it changes.
    MensajeCorreo base;
    base.Remitente = QStringLiteral("envios@planta.es");
    base.Para = {QStringLiteral("cliente@fuera.es")};
    base.Asunto = QStringLiteral("Prueba");

    const struct
    {
        // One row for each fault. The blind copy row shows that those addresses are checked
        // although they are never written, and the folder row that an existing path which is not a
        // file is refused as well.
        const char *nombre;
        std::function<void(MensajeCorreo &)> cambio;
        const char *texto;
    } casos[] = {
        {"destinatario", [](MensajeCorreo &m) { m.Para = {QStringLiteral("cliente@")}; },
         "\"cliente@\" no es válida"},
        {"copia oculta", [](MensajeCorreo &m) { m.CopiaOculta = {QStringLiteral("a b@c.es")}; },
         "\"a b@c.es\" no es válida"},
        {"remitente", [](MensajeCorreo &m) { m.Remitente = QStringLiteral("envios"); },
         "\"envios\" no es válida"},
        {"sin destinatarios", [](MensajeCorreo &m) { m.Para.clear(); }, "ningún destinatario"},
        {"adjunto que no existe",
         [](MensajeCorreo &m) { m.Adjuntos = {QStringLiteral("/no/existe/factura.pdf")}; },
         "No existe el archivo adjunto \"/no/existe/factura.pdf\""},
        {"adjunto que es una carpeta", [](MensajeCorreo &m) { m.Adjuntos = {QDir::tempPath()}; },
         "No existe el archivo"},
    };
    for (const auto &caso : casos) {
        // A fresh copy for each case, so one case's change does not carry over to the next.
        MensajeCorreo m = base;
        caso.cambio(m);
        try {
            ComponerMensaje(m);
            // ADD_FAILURE records the fault and goes on, where FAIL would leave the test and skip
            // the remaining cases.
            ADD_FAILURE() << caso.nombre << ": no error";
        } catch (const ErrorCorreo &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(caso.texto)))
                << caso.nombre << ": " << error.what();
        }
    }
}
