/*
 * Hands a finished message to an SMTP server or to the desktop's mail program, as the ClienteSMTP
 * value of the account text says. The dispatching EnviarEMail settles the copy address, picks the
 * route and turns its outcome into true, or false with a reason in ErrorEnvio. Each working route
 * leaves that reason in a variable of its own thread, to be read before the next sending clears
 * it. Some failures are thrown as ErrorCorreo instead and pass through the dispatch uncaught. On
 * the desktop route true means only that the message was handed over, since the user still has to
 * send it.
 */
#include "correo_electronico.h"

#include "envio_smtp.h"
#include "mensaje_correo.h"

#include "common/clave_almacenada.h"
#include "common/claves_usuario.h"
#include "common/opciones.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/sentencias_sql.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace correo_electronico {

// One reason per thread, so sendings in parallel do not overwrite each other's. It is cleared when
// an SMTP sending starts and stays empty if that sending throws, as the exception then carries the
// text.
thread_local QString t_motivoNoEnviado;
// The same for the desktop route; kept apart so that neither route clears the other's reason.
thread_local QString t_motivoMAPI;

// The answers of the desktop mail route, in Simple MAPI's numbers.
constexpr int kMAPIFalloInicio = -1;             // no mail program could be opened
// These numbers are shown to the user in ErrorEnvio. None may be 1, which the dispatch takes as
// the user's cancel.
constexpr int kMAPIFallo = 2;                    // MAPI_E_FAILURE
constexpr int kMAPIDestinatarioDesconocido = 14; // MAPI_E_UNKNOWN_RECIPIENT
constexpr int kMAPIAdjuntoNoEncontrado = 11;     // MAPI_E_ATTACHMENT_NOT_FOUND

// Shared by both routes: a cancelled SMTP sending and the result 1 of the desktop one.
const QString kCancelado = QStringLiteral("El envío del correo electrónico se ha cancelado: el "
                                          "mensaje no se ha enviado.");

// The company's name for the sender: RazonSocial of its general parameters; empty when they
// cannot be read (the sending goes on without a name).
QString razonSocial()
{
    try {
        const ResultadoSentenciaSQL r = DatosSentencias::EjecutarSentenciaSQL(
            QStringLiteral("SELECT RazonSocial FROM PARAGENE ORDER BY IdRegistro"),
            QStringLiteral("Database"), QStringLiteral("Silenciosa No Crear Tabla"));
        // The rows come as lines in IdRegistro order, so the first line is the name in the lowest
        // record, even if there are several.
        if (r.Correcto)
            return r.Texto.section(QStringLiteral("\r\n"), 0, 0);
    } catch (const std::exception &) {
        // The name only decorates the sender, so a database failure must not stop the mail.
        return QString();
    }
    return QString();
}

// Turns the account's text into a connection mode. "TLSv1.2" gives STARTTLS and "SSLv23" implicit
// TLS; "Auto" decides by port, 465 for implicit TLS and any other, even 0 for a blank one, for
// STARTTLS.
CuentaSMTP::Seguridad nivel(const QString &Nivel, int Puerto)
{
    // Tested before "SSL", so a text with both words means STARTTLS. Both tests are
    // case-sensitive, unlike the one for "Auto".
    if (Nivel.contains(QLatin1String("TLS")))
        return CuentaSMTP::Seguridad::STARTTLS;
    if (Nivel.contains(QLatin1String("SSL")))
        return CuentaSMTP::Seguridad::TLSImplicito;
    if (Nivel.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0)
        return Puerto == 465 ? CuentaSMTP::Seguridad::TLSImplicito
                             : CuentaSMTP::Seguridad::STARTTLS;
    // Reached by an empty text and by any word not recognised above: the connection is then not
    // encrypted.
    return CuentaSMTP::Seguridad::Ninguna;
}

// A blank text takes the default of the level, 465 for implicit TLS and 25 otherwise. Anything
// else must be a whole number from 1 to 65535: " 587 " is accepted, while "0", "70000" and "25a"
// throw instead of falling back to a default.
int puerto(const QString &Texto, CuentaSMTP::Seguridad Nivel)
{
    if (Texto.trimmed().isEmpty())
        return Nivel == CuentaSMTP::Seguridad::TLSImplicito ? 465 : 25;
    bool correcto = false;
    const int numero = Texto.trimmed().toInt(&correcto);
    if (!correcto || numero <= 0 || numero > 65535)
        throw ErrorCorreo(QStringLiteral("El puerto del servidor de correo (PuertoSSL=") +
                          ValorCabecera(Texto) + QStringLiteral(") no es un número de puerto."));
    return numero;
}

} // namespace correo_electronico

// Meaningful after EnviarEMailIndy has returned false, on the same thread and before its next
// call.
QString MotivoNoEnviadoIndy()
{
    return correo_electronico::t_motivoNoEnviado;
}

// Reads the account, composes the message and sends it. A missing account or address and a cancel
// return false with a reason; a bad port or an account without a sender throws ErrorCorreo. A
// caller must be ready for both.
bool EnviarEMailIndy(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                     const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                     const QString &EMailDestinatarioCC)
{
    using namespace correo_electronico;
    t_motivoNoEnviado.clear();
    // Only catches blank texts; one that is not blank but yields no address is caught further
    // down, once it has been split.
    if (ConfiguracionSMTP.isEmpty() || DireccionEMail.trimmed().isEmpty()) {
        t_motivoNoEnviado = QStringLiteral("No hay cuenta de correo o dirección de destino.");
        return false;
    }
    const auto valor = [&](const char *nombre) {
        return GetValorOpcion(QString::fromLatin1(nombre), ConfiguracionSMTP);
    };

    CuentaSMTP cuenta;
    cuenta.Servidor = valor("ServidorSMTP");
    const QString nivelTexto = valor("NivelSeguridad");
    const QString puertoTexto = valor("PuertoSSL");
    // "Auto" reads the port first: implicit TLS on the smtps port.
    cuenta.Nivel = nivel(nivelTexto, puertoTexto.trimmed().toInt());
    // The level has to be settled first, as a blank port takes its default from it. With "Auto"
    // and no port, toInt gives 0, the level becomes STARTTLS and the port 25.
    cuenta.Puerto = puerto(puertoTexto, cuenta.Nivel);
    cuenta.Usuario = valor("CodigoUsuarioSMTP");
    const QString claveGuardada = valor("ClaveAccesoSMTP");
    // An empty value means that no password is stored, so there is nothing to decrypt and the
    // account's password stays empty.
    if (!claveGuardada.isEmpty())
        cuenta.Clave = DesencriptarTextoOKT(claveGuardada);
    cuenta.CertificadosCA = DatosArchivosINI::LeerValorArchivoINI(
        QString(), QStringLiteral("CertificadosCACorreo"), QString());
    // Wipes the decrypted password through BorrarClave on every return or exception from here on.
    // It holds a reference, so it must be declared after cuenta in order to be destroyed before
    // it.
    struct BorrarClaveCuenta
    {
        QString &clave;
        ~BorrarClaveCuenta() { BorrarClave(clave); }
    } borrar{cuenta.Clave};

    MensajeCorreo mensaje;
    // Used twice: as the last choice for the sender and as the blind copy when the caller names
    // none.
    const QString copias = valor("CuentaSMTPCopiasDocumentos");
    mensaje.Remitente = valor("CuentaFromSMTP");
    if (mensaje.Remitente.isEmpty())
        mensaje.Remitente = cuenta.Usuario.contains(u'@') ? cuenta.Usuario : copias;
    if (mensaje.Remitente.trimmed().isEmpty())
        throw ErrorCorreo(QStringLiteral("La cuenta de correo no tiene dirección de remitente "
                                         "(CuentaFromSMTP). No se ha enviado el mensaje."));
    // The same text goes into the message and into the SMTP envelope, so it is trimmed once for
    // both.
    mensaje.Remitente = mensaje.Remitente.trimmed();
    mensaje.NombreRemitente = razonSocial();
    mensaje.Asunto = Asunto;
    const QStringList direcciones = DireccionesCorreo(DireccionEMail);
    if (direcciones.isEmpty()) {
        t_motivoNoEnviado = QStringLiteral("No hay dirección de destino.");
        return false;
    }
    // Of three addresses the first goes to To and the other two to Cc, where every recipient can
    // see them.
    mensaje.Para = direcciones.mid(0, 1);
    mensaje.Copia = direcciones.mid(1);
    // Despite the parameter's name these are blind copies. An address given by the caller replaces
    // the account's copies address; they are not added together.
    mensaje.CopiaOculta =
        DireccionesCorreo(EMailDestinatarioCC.isEmpty() ? copias : EMailDestinatarioCC);
    mensaje.Texto = Texto;
    // Only the exact text "SI" asks for a read receipt; "si" or an empty value does not.
    mensaje.ConfirmacionLectura = valor("SolicitarConfirmacionLectura") == QLatin1String("SI");
    // Empty and blank entries are dropped, so "a.pdf|| |b.pdf" attaches two files. The paths kept
    // are not trimmed.
    for (const QString &ruta : ArchivosAdjuntos.split(u'|', Qt::SkipEmptyParts)) {
        if (!ruta.trimmed().isEmpty())
            mensaje.Adjuntos.append(ruta);
    }

    // Addresses and attachments fail here, before any connection.
    const QByteArray datos = ComponerMensaje(mensaje);
    // SMTP delivers by the envelope and not by the headers, so the recipients are passed
    // separately from the composed data.
    const QStringList sobre = DestinatariosSobre(mensaje);
    // Every result other than Cancelado counts as sent, so a new value in that enumeration would
    // have to be handled here.
    if (EnviarMensajeSMTP(cuenta, mensaje.Remitente, sobre, datos) ==
        ResultadoEnvioSMTP::Cancelado) {
        t_motivoNoEnviado = kCancelado;
        return false;
    }
    return true;
}

// Throws whatever it is given, so that a caller cannot take the message for sent.
bool EnviarEMailOutlook(const QString &, const QString &, const QString &, const QString &,
                        const QString &, const QString &, bool)
{
    throw ErrorCorreo(QStringLiteral(
        "El envío por Outlook no está disponible en este sistema: configure la cuenta de correo "
        "con el cliente SMTP (ClienteSMTP=Indy)."));
}

// Drops its seventh argument and forwards the rest, so it ends in the same exception.
bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                        const QString &Asunto, const QString &Texto,
                        const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        const QString &, bool EsMasivo)
{
    return EnviarEMailOutlook(ConfiguracionSMTP, DireccionEMail, Asunto, Texto, ArchivosAdjuntos,
                              EMailDestinatarioCC, EsMasivo);
}

// The text that goes with the last number returned by EnviarEMailMAPI on this thread; empty after
// a 0.
QString MotivoErrorMAPI()
{
    return correo_electronico::t_motivoMAPI;
}

// Opens the message in the desktop's mail program through xdg-email and returns 0 or one of the
// numbers above. The unnamed parameters, among them the sender and the recipients' names, have no
// effect here. The calling thread is blocked until the helper ends or its time runs out.
int EnviarEMailMAPI(const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                    const QString &, const QString &, const QString &,
                    const QString &EMailDestinatario, const QString &,
                    const QString &EMailDestinatarioCC, const QString &)
{
    using namespace correo_electronico;
    t_motivoMAPI.clear();
    // Stores the reason and hands back the number, so that each failure is a single return and no
    // number leaves without its text.
    const auto error = [](int Codigo, const QString &Motivo) {
        t_motivoMAPI = Motivo;
        return Codigo;
    };
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (programa.isEmpty())
        return error(kMAPIFalloInicio,
                     QStringLiteral("No se encuentra el programa xdg-email (paquete xdg-utils), "
                                    "que abre el programa de correo del escritorio. Instálelo o "
                                    "configure la cuenta con el cliente SMTP (ClienteSMTP=Indy)."));
    // The first address goes to To, the others to Cc, the copy address to Bcc. Every address is
    // checked, so that none can be read as an option of the program.
    const QStringList direcciones = DireccionesCorreo(EMailDestinatario);
    const QStringList copias = DireccionesCorreo(EMailDestinatarioCC);
    for (const QString &direccion : direcciones + copias) {
        if (!EsDireccionCorreoValida(direccion) || direccion.startsWith(u'-'))
            return error(kMAPIDestinatarioDesconocido, QStringLiteral("La dirección de correo \"") +
                                                           ValorCabecera(direccion) +
                                                           QStringLiteral("\" no es válida."));
    }
    QStringList argumentos{QStringLiteral("--utf8")};
    // Three addresses become "--to a --cc b --cc c". With an empty list neither option is passed.
    for (qsizetype i = 0; i < direcciones.size(); ++i)
        argumentos << (i == 0 ? QStringLiteral("--to") : QStringLiteral("--cc")) << direcciones[i];
    for (const QString &copia : copias)
        argumentos << QStringLiteral("--bcc") << copia;
    if (!Asunto.isEmpty())
        argumentos << QStringLiteral("--subject") << Asunto;
    QString cuerpo = Texto;
    // A middle dot in the text stands for a line break on this route: "Hola·Luis" becomes two
    // lines. The SMTP route passes the text to the message as it is.
    cuerpo.replace(QChar(0x00B7), QStringLiteral("\r\n"));
    if (!cuerpo.isEmpty())
        argumentos << QStringLiteral("--body") << cuerpo;
    for (const QString &ruta : ArchivosAdjuntos.split(u'|', Qt::SkipEmptyParts)) {
        if (ruta.trimmed().isEmpty())
            continue;
        // A folder or an unreadable file is refused as well as an absent one, and the first such
        // path ends the sending before any program is opened. The path is made absolute so that it
        // does not depend on the helper's working folder.
        const QFileInfo adjunto(ruta.trimmed());
        if (!adjunto.isFile() || !adjunto.isReadable())
            return error(kMAPIAdjuntoNoEncontrado, QStringLiteral("No se encuentra el archivo "
                                                                  "adjunto \"") +
                                                       ruta.trimmed() + QStringLiteral("\"."));
        argumentos << QStringLiteral("--attach") << adjunto.absoluteFilePath();
    }

    // xdg-email hands the message to the desktop's mail program and ends; the user sends it
    // from there.
    QProcess proceso;
    // Program and arguments are given separately and no shell is involved, so blanks, quotes and
    // line breaks in the subject or body arrive unchanged.
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    // With no input to read, the helper cannot sit waiting for an answer.
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.start();
    // The tests run in order: up to 30 seconds to start, up to 120 to end, and then whether it
    // ended by itself or crashed. The exit code below means something only after all three.
    if (!proceso.waitForStarted(30000) || !proceso.waitForFinished(120000) ||
        proceso.exitStatus() != QProcess::NormalExit) {
        // After a timeout the helper may still be running and could open the message after the
        // failure has been reported.
        proceso.kill();
        return error(kMAPIFalloInicio, QStringLiteral("No se ha podido abrir el programa de "
                                                      "correo del escritorio (xdg-email)."));
    }
    switch (proceso.exitCode()) {
    case 0:
        return 0;
    // Still possible although the files were checked above, as one can disappear in between.
    case 2:
        return error(kMAPIAdjuntoNoEncontrado,
                     QStringLiteral("El programa de correo del escritorio no encuentra un "
                                    "archivo adjunto."));
    case 3:
        return error(kMAPIFalloInicio, QStringLiteral("No hay ningún programa de correo "
                                                      "configurado en el escritorio."));
    default: {
        // Only the first line of the helper's error output is shown; when there is none the
        // sentence just ends with a full stop.
        const QString detalle =
            QString::fromUtf8(proceso.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        return error(kMAPIFallo, QStringLiteral("El programa de correo del escritorio no ha "
                                                "podido abrir el mensaje") +
                                     (detalle.isEmpty() ? QStringLiteral(".")
                                                        : QStringLiteral(": ") + detalle));
    }
    }
}

// ErrorEnvio is emptied at the start and filled only when false is returned. If a route throws, it
// stays empty and the reason is in the exception.
bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario,
                 const QString &Asunto, const QString &Texto, const QString &ArchivoAdjunto,
                 QString &ErrorEnvio, const QString &OtrosDatos, const QString &Opciones)
{
    QString configuracion = ConfiguracionSMTP;
    // The mark is read before it is removed, and removed from a copy, so the values read from the
    // account text below do not carry it.
    const bool esMasivo = configuracion.contains(QLatin1String("(Masivo)"));
    configuracion.remove(QStringLiteral("(Masivo)"));
    ErrorEnvio.clear();

    QString copia = GetValorOpcion(QStringLiteral("EMailDestinatarioCC"), OtrosDatos);
    QString nombreCopia = GetValorOpcion(QStringLiteral("NombreDestinatarioCC"), OtrosDatos);
    // The account's copies address is used only if OtrosDatos gives none; it has no name of its
    // own, so the address doubles as the name.
    if (copia.isEmpty()) {
        copia = GetValorOpcion(QStringLiteral("CuentaSMTPCopiasDocumentos"), configuracion);
        nombreCopia = copia;
    }

    // The first two clients are looked for as exact text, case included, whereas "MAPI" is
    // compared below without regard to case.
    if (configuracion.contains(QLatin1String("ClienteSMTP=Indy"))) {
        const bool enviado =
            EnviarEMailIndy(configuracion, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, copia);
        if (!enviado)
            ErrorEnvio = MotivoNoEnviadoIndy();
        return enviado;
    }
    if (configuracion.contains(QLatin1String("ClienteSMTP=Outlook")))
        return EnviarEMailOutlook(configuracion, EMailDestinatario, Asunto, Texto, ArchivoAdjunto,
                                  copia, esMasivo);

    // The desktop's mail program is named "MAPI", as the suite's settings write it.
    const QString cliente = GetValorOpcion(QStringLiteral("ClienteSMTP"), configuracion).trimmed();
    // An empty or unknown client is refused and not sent by some default route; the two cases get
    // different texts, so that the user knows what to correct.
    if (cliente.compare(QLatin1String("MAPI"), Qt::CaseInsensitive) != 0) {
        ErrorEnvio = (cliente.isEmpty()
                          ? QStringLiteral("La cuenta de correo no indica cómo enviar (ClienteSMTP "
                                           "está vacío)")
                          : QStringLiteral("La cuenta de correo indica un cliente de envío "
                                           "desconocido (ClienteSMTP=") +
                                ValorCabecera(cliente) + u')') +
                     QStringLiteral(": configure ClienteSMTP=Indy para enviar por el servidor "
                                    "SMTP o ClienteSMTP=MAPI para abrir el mensaje en el programa "
                                    "de correo del escritorio. No se ha enviado el mensaje.");
        return false;
    }
    // The position of the arguments matters, as they are all strings: the copy's name comes just
    // before its address, and only the address is used by the desktop route.
    const int resultado =
        EnviarEMailMAPI(Asunto, Texto, ArchivoAdjunto,
                        GetValorOpcion(QStringLiteral("NombreRemitente"), OtrosDatos),
                        GetValorOpcion(QStringLiteral("EMailRemitente"), OtrosDatos),
                        GetValorOpcion(QStringLiteral("NombreDestinatario"), OtrosDatos),
                        EMailDestinatario, nombreCopia, copia, Opciones);
    if (resultado == 0)
        return true;
    // 1 is the user's cancel: nothing went out, so it is not counted as sent.
    if (resultado == 1)
        ErrorEnvio = correo_electronico::kCancelado;
    else
        ErrorEnvio = QStringLiteral("Error en el envío (MAPI): ") + QString::number(resultado) +
                     QStringLiteral(". ") + MotivoErrorMAPI();
    return false;
}

// For callers that need only the yes or no: the reason is discarded, but exceptions still reach
// them.
bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario,
                 const QString &Asunto, const QString &Texto, const QString &ArchivoAdjunto,
                 const QString &OtrosDatos, const QString &Opciones)
{
    QString error;
    return EnviarEMail(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, error,
                       OtrosDatos, Opciones);
}

void EnviarEMailASoporte(QObject *)
{
    QString direccion = DatosArchivosINI::LeerValorArchivoINI(
        QString(), QStringLiteral("DireccionCorreoSoporte"), QStringLiteral("soporte@duvurov.es"));
    // The INI default covers a missing entry; this covers one that is present but not a valid
    // address. It is checked before being joined to "mailto:", where extra text could be read as
    // further fields of the message.
    if (!EsDireccionCorreoValida(direccion))
        direccion = QStringLiteral("soporte@duvurov.es");
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + direccion));
}
