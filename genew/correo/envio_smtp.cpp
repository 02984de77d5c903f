/*
 * Sends one composed message to one SMTP server through libcurl and keeps the caller waiting until
 * the sending is accepted, cancelled or failed. EnviarMensajeSMTP checks the account and the
 * addresses, claims a process-wide flag, sets up a plat::net::Transfer and hands it to ejecutar,
 * which may show a progress window while it runs. The flag admits one sending at a time, and a
 * pointer guarded by a mutex lets CancelarEnvioCorreo reach the running transfer. A failed
 * transfer leaves as ErrorCorreo with the text of mensajeError, while a cancelled one is an
 * ordinary return value.
 */
#include "envio_smtp.h"

#include "mensaje_correo.h"

#include "common/servicios_aplicacion.h"

#include "net/transfer.h"

#include <QApplication>
#include <QProgressDialog>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace envio_smtp {

// A flag that refuses, not a lock that waits: events keep turning during a sending, so a second
// one can be asked for on the same thread, and waiting there would never end.
std::atomic<bool> g_enCurso{false};
// The transfer of the sending in progress, for CancelarEnvioCorreo; set and cleared under the
// mutex, so that a cancel never reaches a transfer that has ended.
std::mutex g_mutexTransferencia;
// Points at a local variable of EnviarMensajeSMTP and owns nothing; null means there is nothing to
// cancel.
plat::net::Transfer *g_transferencia = nullptr;

// The server as it goes into a URL: a plain host name or address (an IPv6 address in
// brackets); anything else is refused before libcurl sees it.
QString servidorURL(const QString &Servidor)
{
    const QString servidor = Servidor.trimmed();
    const QUrl prueba(QStringLiteral("smtp://") +
                      (servidor.contains(u':') ? u'[' + servidor + u']' : servidor));
    // The three characters need their own test because QUrl accepts them as other parts of a URL:
    // "correo/x" and "ana@correo" both parse with the host "correo" and would pass the checks on
    // the host.
    if (servidor.isEmpty() || !prueba.isValid() || prueba.host().isEmpty() ||
        servidor.contains(u'/') || servidor.contains(u'@') || servidor.contains(u' '))
        throw ErrorCorreo(QStringLiteral("El servidor de correo \"") + ValorCabecera(Servidor) +
                          QStringLiteral("\" no es un nombre de servidor válido."));
    return servidor.contains(u':') ? u'[' + servidor + u']' : servidor;
}

// The message for the user of a failed transfer. The detail libcurl gives never holds the
// credentials.
QString mensajeError(const CuentaSMTP &Cuenta, const plat::net::TransferError &error)
{
    using Kind = plat::net::TransferError::Kind;
    const QString servidor = QStringLiteral("\"") + Cuenta.Servidor + QStringLiteral("\"");
    const QString motivo = QStringLiteral(" Motivo: ") + error.detail();
    switch (error.kind()) {
    case Kind::TlsUnavailable:
        return QStringLiteral("El servidor de correo ") + servidor +
               QStringLiteral(" no ofrece una conexión cifrada (STARTTLS): no se le han enviado "
                              "las credenciales ni el mensaje. Revise el nivel de seguridad y el "
                              "puerto de la cuenta de correo.");
    case Kind::Certificate:
        return QStringLiteral("No se ha podido comprobar el certificado del servidor de correo ") +
               servidor + QStringLiteral(": no se le han enviado las credenciales ni el mensaje.") +
               motivo;
    case Kind::Tls:
        return QStringLiteral("No se ha podido establecer una conexión cifrada (TLS 1.2 o "
                              "superior) con el servidor de correo ") +
               servidor + u'.' + motivo;
    case Kind::Login:
        return QStringLiteral("El servidor de correo ") + servidor +
               QStringLiteral(" ha rechazado el usuario o la clave de la cuenta.");
    // The port is named in this text because a wrong one shows up as a server that does not
    // answer.
    case Kind::Unreachable:
    case Kind::ConnectTimeout:
    case Kind::Stalled:
        return QStringLiteral("No es posible conectar con el servidor de correo ") + servidor +
               QStringLiteral(" en el puerto ") + QString::number(Cuenta.Puerto) + u'.' + motivo;
    case Kind::ConnectionLost:
        return QStringLiteral("Se ha perdido la conexión con el servidor de correo ") + servidor +
               u'.' + motivo;
    // Kinds without a text of their own take the general one below.
    default:
        break;
    }
    QString texto = QStringLiteral("El servidor de correo ") + servidor +
                    QStringLiteral(" no ha aceptado el mensaje.");
    // A code of zero or less means there is no server reply to quote. With 550 the text reads "...
    // no ha aceptado el mensaje. Respuesta: 550. Motivo: ...".
    if (error.responseCode() > 0)
        texto += QStringLiteral(" Respuesta: ") + QString::number(error.responseCode()) + u'.';
    return texto + motivo;
}

// Runs the transfer while the caller's thread turns its events (plat::net::Transfer); the
// progress window, when the program has windows and is not silent, offers to cancel.
plat::net::Transfer::Outcome ejecutar(plat::net::Transfer &transferencia)
{
    // Stays null when no window is wanted; otherwise the window lives until run returns or throws,
    // and is destroyed either way.
    std::unique_ptr<QProgressDialog> ventana;
    const bool silencioso = ServiciosInstalados() && ServiciosInstalados()->EnModoSilencioso();
    // The cast fails under a plain QCoreApplication, where creating a widget would abort the
    // program.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !silencioso) {
        // A minimum and maximum of 0 make the bar a busy indicator, since no percentage is
        // reported.
        ventana = std::make_unique<QProgressDialog>(
            QStringLiteral("Enviando el correo electrónico..."), QStringLiteral("&Cancelar"), 0, 0);
        ventana->setObjectName(QStringLiteral("ProgresoEnvioCorreo"));
        ventana->setWindowTitle(QStringLiteral("Correo electrónico"));
        // Events are still delivered during run, so modality is what keeps the user from working
        // in other windows meanwhile.
        ventana->setWindowModality(Qt::ApplicationModal);
        ventana->setMinimumDuration(800);
        ventana->setAutoClose(false);
        ventana->setAutoReset(false);
        // Closing the window emits canceled too, so it stops the sending just as the button does.
        QObject::connect(ventana.get(), &QProgressDialog::canceled, [] { CancelarEnvioCorreo(); });
    }
    return transferencia.run();
}

} // namespace envio_smtp

void CancelarEnvioCorreo()
{
    // Held during the call to cancel as well: the sending's own thread needs this lock to withdraw
    // the pointer, so the transfer cannot be destroyed halfway through the cancel.
    const std::lock_guard<std::mutex> cierre(envio_smtp::g_mutexTransferencia);
    if (envio_smtp::g_transferencia)
        envio_smtp::g_transferencia->cancel();
}

bool EnvioCorreoEnCurso()
{
    return envio_smtp::g_enCurso.load();
}

ResultadoEnvioSMTP EnviarMensajeSMTP(const CuentaSMTP &Cuenta, const QString &Remitente,
                                     const QStringList &Destinatarios, const QByteArray &Mensaje)
{
    using namespace envio_smtp;
    // One of the two is enough: a user without a password still counts as logging in.
    const bool conCredenciales = !Cuenta.Usuario.isEmpty() || !Cuenta.Clave.isEmpty();
    if (conCredenciales && Cuenta.Nivel == CuentaSMTP::Seguridad::Ninguna)
        throw ErrorCorreo(QStringLiteral("La cuenta de correo pide un usuario y una clave pero no "
                                         "una conexión cifrada: las credenciales no se envían "
                                         "nunca sin cifrar."));
    if (Cuenta.Puerto <= 0 || Cuenta.Puerto > 65535)
        throw ErrorCorreo(QStringLiteral("El puerto del servidor de correo (") +
                          QString::number(Cuenta.Puerto) +
                          QStringLiteral(") no es un número de puerto."));
    if (Destinatarios.isEmpty())
        throw ErrorCorreo(QStringLiteral("El mensaje no tiene ningún destinatario."));
    const QString remitente = DireccionCorreoComprobada(Remitente);
    QStringList destinatarios;
    for (const QString &d : Destinatarios)
        destinatarios.append(DireccionCorreoComprobada(d));

    bool esperado = false;
    // The claim is a single atomic step, so of two simultaneous callers one gets the exception. It
    // is thrown before finEnvio exists, so a refused call does not release the flag of the sending
    // that holds it.
    if (!g_enCurso.compare_exchange_strong(esperado, true))
        throw ErrorCorreo(QStringLiteral("Ya se está enviando un correo electrónico: espere a "
                                         "que termine."));
    // Releases the flag on return and on exceptions, such as the one servidorURL throws for a bad
    // host name.
    struct FinEnvio
    {
        ~FinEnvio() { g_enCurso.store(false); }
    } finEnvio;

    const bool implicito = Cuenta.Nivel == CuentaSMTP::Seguridad::TLSImplicito;
    const QUrl url((implicito ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) +
                   servidorURL(Cuenta.Servidor) + u':' + QString::number(Cuenta.Puerto));
    plat::net::TransferSettings ajustes;
    ajustes.connectTimeout = std::chrono::seconds(Cuenta.TiempoEsperaSegundos);
    ajustes.stallTimeout = std::chrono::seconds(Cuenta.TiempoEsperaSegundos);
    ajustes.caFile = Cuenta.CertificadosCA;
    plat::net::Transfer transferencia(url, QStringLiteral("smtp,smtps"), ajustes);
    CURL *c = transferencia.handle();
    if (!c)
        throw ErrorCorreo(
            QStringLiteral("No es posible preparar el envío del correo electrónico."));
    // Declared after transferencia and therefore destroyed before it: the pointer is null again by
    // the time the transfer goes away.
    struct Registro
    {
        explicit Registro(plat::net::Transfer &t)
        {
            const std::lock_guard<std::mutex> cierre(g_mutexTransferencia);
            g_transferencia = &t;
        }
        ~Registro()
        {
            const std::lock_guard<std::mutex> cierre(g_mutexTransferencia);
            g_transferencia = nullptr;
        }
    } registro(transferencia);

    const QByteArray desde = '<' + remitente.toUtf8() + '>';
    curl_slist *rcpt = nullptr;
    // These are the envelope's recipients, which decide the delivery; a blind copy gets its mail
    // by being in this list, whatever the headers say.
    for (const QString &d : std::as_const(destinatarios))
        rcpt = curl_slist_append(rcpt, ('<' + d.toUtf8() + '>').constData());
    // libcurl keeps the pointer to the list without copying it, so the list has to outlive the
    // transfer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> listaRcpt(rcpt,
                                                                          &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, desde.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    transferencia.setUpload(Mensaje);
    switch (Cuenta.Nivel) {
    case CuentaSMTP::Seguridad::Ninguna:
        // The option is read as a long from a variable argument list, hence the cast. The check at
        // the top has already refused credentials at this level.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    case CuentaSMTP::Seguridad::STARTTLS:
    case CuentaSMTP::Seguridad::TLSImplicito:
        // With STARTTLS required libcurl logs in only after the connection is secured, and
        // gives up (CURLE_USE_SSL_FAILED) when the server will not secure it.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    }
    // Without this call no user is set, and libcurl does not try to log in.
    if (conCredenciales)
        transferencia.setCredentials(Cuenta.Usuario, Cuenta.Clave);

    try {
        // Cancelling is the user's decision and not a failure, so it is answered and not thrown.
        if (ejecutar(transferencia) == plat::net::Transfer::Outcome::Cancelled)
            return ResultadoEnvioSMTP::Cancelado;
    } catch (const plat::net::TransferError &error) {
        throw ErrorCorreo(mensajeError(Cuenta, error));
    }
    return ResultadoEnvioSMTP::Enviado;
}
