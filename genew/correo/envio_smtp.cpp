#include "envio_smtp.h"

#include "mensaje_correo.h"

#include "common/servicios_aplicacion.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace envio_smtp {

std::atomic<bool> g_enCurso{false};
std::atomic<bool> g_cancelado{false};

// What the transfer thread hands back.
struct Transferencia
{
    QByteArray mensaje;
    qsizetype leido = 0;
    CURLcode codigo = CURLE_OK;
    long respuesta = 0;
    char detalle[CURL_ERROR_SIZE] = {};
};

size_t leer(char *destino, size_t tamano, size_t cantidad, void *datos)
{
    auto *t = static_cast<Transferencia *>(datos);
    const qsizetype quedan = t->mensaje.size() - t->leido;
    const qsizetype n = qMin<qsizetype>(quedan, qsizetype(tamano * cantidad));
    if (n > 0) {
        std::memcpy(destino, t->mensaje.constData() + t->leido, size_t(n));
        t->leido += n;
    }
    return size_t(n);
}

int progreso(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return g_cancelado.load() ? 1 : 0;
}

void iniciarCurl()
{
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server as it goes into a URL: a plain host name or address (an IPv6 address in
// brackets); anything else is refused before libcurl sees it.
QString servidorURL(const QString &Servidor)
{
    const QString servidor = Servidor.trimmed();
    const QUrl prueba(QStringLiteral("smtp://") +
                      (servidor.contains(u':') ? u'[' + servidor + u']' : servidor));
    if (servidor.isEmpty() || !prueba.isValid() || prueba.host().isEmpty() ||
        servidor.contains(u'/') || servidor.contains(u'@') || servidor.contains(u' '))
        throw ErrorCorreo(QStringLiteral("El servidor de correo \"") + ValorCabecera(Servidor) +
                          QStringLiteral("\" no es un nombre de servidor válido."));
    return servidor.contains(u':') ? u'[' + servidor + u']' : servidor;
}

// The message for the user of a failed transfer. The detail libcurl gives never holds the
// credentials.
QString mensajeError(const CuentaSMTP &Cuenta, const Transferencia &t)
{
    const QString servidor = QStringLiteral("\"") + Cuenta.Servidor + QStringLiteral("\"");
    QString detalle = QString::fromUtf8(t.detalle).trimmed();
    if (detalle.isEmpty())
        detalle = QString::fromUtf8(curl_easy_strerror(t.codigo));
    const QString motivo = QStringLiteral(" Motivo: ") + detalle;
    switch (t.codigo) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("El servidor de correo ") + servidor +
               QStringLiteral(" no ofrece una conexión cifrada (STARTTLS): no se le han enviado "
                              "las credenciales ni el mensaje. Revise el nivel de seguridad y el "
                              "puerto de la cuenta de correo.");
    case CURLE_PEER_FAILED_VERIFICATION:
#if LIBCURL_VERSION_NUM < 0x073e00
    case CURLE_SSL_CACERT:
#endif
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("No se ha podido comprobar el certificado del servidor de correo ") +
               servidor + QStringLiteral(": no se le han enviado las credenciales ni el mensaje.") +
               motivo;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CIPHER:
        return QStringLiteral("No se ha podido establecer una conexión cifrada (TLS 1.2 o "
                              "superior) con el servidor de correo ") +
               servidor + u'.' + motivo;
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("El servidor de correo ") + servidor +
               QStringLiteral(" ha rechazado el usuario o la clave de la cuenta.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("No es posible conectar con el servidor de correo ") + servidor +
               QStringLiteral(" en el puerto ") + QString::number(Cuenta.Puerto) + u'.' + motivo;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Se ha perdido la conexión con el servidor de correo ") + servidor +
               u'.' + motivo;
    default:
        break;
    }
    QString texto = QStringLiteral("El servidor de correo ") + servidor +
                    QStringLiteral(" no ha aceptado el mensaje.");
    if (t.respuesta > 0)
        texto += QStringLiteral(" Respuesta: ") + QString::number(t.respuesta) + u'.';
    return texto + motivo;
}

// Runs the transfer on a thread while the caller's thread turns its events; the progress
// window, when the program has windows and is not silent, offers to cancel.
// The handle is freed on that thread too: freeing it ends the session with the server (QUIT),
// which must not wait on the thread that may be serving the other end.
void ejecutar(CURL *curl, Transferencia &t)
{
    std::unique_ptr<QThread> hilo(QThread::create([curl, &t] {
        t.codigo = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.respuesta);
        curl_easy_cleanup(curl);
    }));
    QEventLoop bucle;
    QObject::connect(hilo.get(), &QThread::finished, &bucle, &QEventLoop::quit);
    std::unique_ptr<QProgressDialog> ventana;
    const bool silencioso = ServiciosInstalados() && ServiciosInstalados()->EnModoSilencioso();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !silencioso) {
        ventana = std::make_unique<QProgressDialog>(
            QStringLiteral("Enviando el correo electrónico..."), QStringLiteral("&Cancelar"), 0, 0);
        ventana->setObjectName(QStringLiteral("ProgresoEnvioCorreo"));
        ventana->setWindowTitle(QStringLiteral("Correo electrónico"));
        ventana->setWindowModality(Qt::ApplicationModal);
        ventana->setMinimumDuration(800);
        ventana->setAutoClose(false);
        ventana->setAutoReset(false);
        QObject::connect(ventana.get(), &QProgressDialog::canceled, [] { CancelarEnvioCorreo(); });
    }
    hilo->start();
    if (!hilo->isFinished())
        bucle.exec();
    hilo->wait();
}

} // namespace envio_smtp

void CancelarEnvioCorreo()
{
    if (envio_smtp::g_enCurso.load())
        envio_smtp::g_cancelado.store(true);
}

bool EnvioCorreoEnCurso()
{
    return envio_smtp::g_enCurso.load();
}

ResultadoEnvioSMTP EnviarMensajeSMTP(const CuentaSMTP &Cuenta, const QString &Remitente,
                                     const QStringList &Destinatarios, const QByteArray &Mensaje)
{
    using namespace envio_smtp;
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
    if (!g_enCurso.compare_exchange_strong(esperado, true))
        throw ErrorCorreo(QStringLiteral("Ya se está enviando un correo electrónico: espere a "
                                         "que termine."));
    g_cancelado.store(false);
    struct FinEnvio
    {
        ~FinEnvio()
        {
            g_enCurso.store(false);
            g_cancelado.store(false);
        }
    } finEnvio;

    iniciarCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw ErrorCorreo(
            QStringLiteral("No es posible preparar el envío del correo electrónico."));
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    const bool implicito = Cuenta.Nivel == CuentaSMTP::Seguridad::TLSImplicito;
    const QByteArray url = ((implicito ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) +
                            servidorURL(Cuenta.Servidor) + u':' + QString::number(Cuenta.Puerto))
                               .toUtf8();
    const QByteArray desde = '<' + remitente.toUtf8() + '>';
    QByteArray usuario = Cuenta.Usuario.toUtf8();
    QByteArray clave = Cuenta.Clave.toUtf8();
    struct BorrarCredenciales
    {
        QByteArray &u;
        QByteArray &c;
        ~BorrarCredenciales()
        {
            u.fill('\0');
            c.fill('\0');
        }
    } borrar{usuario, clave};
    const QByteArray certificados = Cuenta.CertificadosCA.toLocal8Bit();

    curl_slist *rcpt = nullptr;
    for (const QString &d : std::as_const(destinatarios))
        rcpt = curl_slist_append(rcpt, ('<' + d.toUtf8() + '>').constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> listaRcpt(rcpt,
                                                                          &curl_slist_free_all);

    Transferencia t;
    t.mensaje = Mensaje;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.detalle);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, desde.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &leer);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(Mensaje.size()));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progreso);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(Cuenta.TiempoEsperaSegundos));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(Cuenta.TiempoEsperaSegundos));
    // TLS: 1.2 or later, the certificate and the server's name checked (libcurl's defaults,
    // stated so that nobody turns them off by accident).
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!certificados.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, certificados.constData());
    switch (Cuenta.Nivel) {
    case CuentaSMTP::Seguridad::Ninguna:
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    case CuentaSMTP::Seguridad::STARTTLS:
    case CuentaSMTP::Seguridad::TLSImplicito:
        // With STARTTLS required libcurl logs in only after the connection is secured, and
        // gives up (CURLE_USE_SSL_FAILED) when the server will not secure it.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    }
    if (conCredenciales) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
    }

    ejecutar(curl.release(), t);
    if (t.codigo == CURLE_ABORTED_BY_CALLBACK && g_cancelado.load())
        return ResultadoEnvioSMTP::Cancelado;
    if (t.codigo != CURLE_OK)
        throw ErrorCorreo(mensajeError(Cuenta, t));
    return ResultadoEnvioSMTP::Enviado;
}
