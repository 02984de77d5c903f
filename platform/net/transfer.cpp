/*
 * Carries out one libcurl transfer on a worker thread while the calling thread waits in a nested
 * event loop. The constructor prepares the easy handle, the setters put credentials and upload
 * data on it, and run() checks the address, applies the common options and starts the thread.
 * libcurl calls back into readUpload() for data and into progress() to learn of a cancel. The
 * thread leaves its result in plain members, which run() reads after joining it and turns into an
 * outcome or, through failure() and detailOf(), into a TransferError.
 */
#include "transfer.h"

#include "sql/secrets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace plat::net {

namespace transfer_internal {

void initialiseCurl()
{
    // Transfers may be constructed on several threads at once; the flag makes one of them
    // initialise libcurl while the others wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Zero and negative times both give 0, which libcurl takes as its default time-out; 30 s gives
// 30000.
long milliseconds(std::chrono::seconds seconds)
{
    return seconds.count() > 0 ? long(seconds.count()) * 1000 : 0L;
}

} // namespace transfer_internal

Transfer::Transfer(const QUrl &url, const QString &protocols, const TransferSettings &settings)
    : m_url(url)
    , m_encodedUrl(url.toEncoded())
    , m_protocols(protocols.toLower().toLatin1())
    , m_caFile(settings.caFile.toLocal8Bit())
    , m_settings(settings)
{
    // Global initialisation has to come before the first easy handle. A null handle is not
    // reported here: run() turns it into a TransferError.
    transfer_internal::initialiseCurl();
    m_handle = curl_easy_init();
}

Transfer::~Transfer()
{
    // Still set only when run() never got as far as its thread, which frees the handle itself and
    // leaves null here.
    if (m_handle)
        curl_easy_cleanup(m_handle);
    m_user.fill('\0');
    m_password.fill('\0');
    for (QString &secret : m_secrets)
        secret.fill(QChar(0));
}

void Transfer::setCredentials(const QString &user, const QString &password)
{
    // Overwrites the earlier credentials before the assignments let go of their buffers.
    m_user.fill('\0');
    m_password.fill('\0');
    m_user = user.toUtf8();
    m_password = password.toUtf8();
    // libcurl keeps copies of its own; ours only serve to clean an error's detail.
    curl_easy_setopt(m_handle, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(m_handle, CURLOPT_PASSWORD, m_password.constData());
    addSecret(password);
}

void Transfer::addSecret(const QString &value)
{
    if (!value.isEmpty())
        m_secrets.append(value);
}

void Transfer::setUpload(const QByteArray &data)
{
    // The member keeps the bytes available while readUpload() copies from them on the transfer's
    // thread.
    m_upload = data;
    m_uploaded = 0;
    curl_easy_setopt(m_handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_handle, CURLOPT_READFUNCTION, &Transfer::readUpload);
    curl_easy_setopt(m_handle, CURLOPT_READDATA, this);
    // With the size known beforehand, an HTTP upload can announce a Content-Length instead of
    // going out in chunks.
    curl_easy_setopt(m_handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_upload.size()));
}

int Transfer::progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Any value but 0 makes curl_easy_perform() end with CURLE_ABORTED_BY_CALLBACK, which run()
    // looks for. It runs on the transfer's thread, hence the atomic flag.
    return static_cast<Transfer *>(self)->m_cancelRequested.load() ? 1 : 0;
}

// Hands libcurl the next piece of the upload and moves m_uploaded past it. With 100000 bytes and
// room for 65536, the calls return 65536, then 34464, then 0, which libcurl reads as the end of
// the data.
size_t Transfer::readUpload(char *buffer, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<Transfer *>(self);
    const qsizetype left = transfer->m_upload.size() - transfer->m_uploaded;
    const qsizetype n = qMin<qsizetype>(left, qsizetype(size * count));
    if (n > 0) {
        std::memcpy(buffer, transfer->m_upload.constData() + transfer->m_uploaded, size_t(n));
        transfer->m_uploaded += n;
    }
    return size_t(n);
}

Transfer::Outcome Transfer::run()
{
    // Checked before the handle, because a finished transfer has a null one and would otherwise be
    // reported as a connection failure. This throw leaves the state as it was.
    if (m_state.load() != State::Ready)
        throw std::logic_error("plat::net::Transfer::run: a transfer runs once");
    const QString server = QStringLiteral("\"") + m_url.host() + u'"';
    if (!m_handle) {
        m_state = State::Failed;
        throw TransferError(TransferError::Kind::Other,
                            QStringLiteral("No es posible preparar la conexión con el servidor ") +
                                server + u'.');
    }
    if (!m_url.isValid() || m_url.host().isEmpty()) {
        m_state = State::Failed;
        throw TransferError(TransferError::Kind::Address,
                            QStringLiteral("La dirección del servidor ") + server +
                                QStringLiteral(" no es válida."));
    }
    const QString scheme = m_url.scheme().toLower();
    // Compares whole names, so "http" in the list does not admit "https". The list is split at
    // commas and not trimmed, so it must hold no spaces.
    if (!QString::fromLatin1(m_protocols).split(u',').contains(scheme)) {
        m_state = State::Failed;
        throw TransferError(TransferError::Kind::Address,
                            QStringLiteral("La dirección del servidor ") + server +
                                QStringLiteral(" usa el protocolo \"") + scheme +
                                QStringLiteral("\", que aquí no se admite (solo ") +
                                QString::fromLatin1(m_protocols) + QStringLiteral(")."));
    }
    if (m_cancelRequested.load()) {
        m_state = State::Cancelled;
        return Outcome::Cancelled;
    }

    // Set last, over anything the caller set on the handle.
    CURL *c = m_handle;
    curl_easy_setopt(c, CURLOPT_URL, m_encodedUrl.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_protocols.constData());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, m_protocols.constData());
    // A redirect is therefore an ordinary answer: a 302 ends as Done with 302 in responseCode().
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Keeps libcurl from using signals for its time-outs, which would not suit a transfer running
    // outside the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // libcurl leaves the progress function uncalled unless this is 0, and cancel() would then have
    // no effect on a running transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     transfer_internal::milliseconds(m_settings.connectTimeout));
    // The two options work together: less than 1 byte a second during the whole stall time ends
    // the transfer with CURLE_OPERATION_TIMEDOUT. A time of 0 switches the check off, and negative
    // settings are raised to 0.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                     long(qMax<qint64>(0, qint64(m_settings.stallTimeout.count()))));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, m_caFile.constData());

    // Set before the loop turns, so that a slot calling run() again meets the logic_error instead
    // of starting a second thread on the same handle.
    m_state = State::Running;
    std::unique_ptr<QThread> thread(QThread::create([this] {
        m_code = curl_easy_perform(m_handle);
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &m_responseCode);
        // Whether the connection was made and the request began: a time-out before it means
        // the server received nothing.
        curl_off_t pretransfer = 0;
        // Both getinfo calls must come before the cleanup, since the values live in the handle.
        curl_easy_getinfo(m_handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        m_requestStarted = pretransfer > 0;
        curl_easy_cleanup(m_handle);
        m_handle = nullptr;
    }));
    QEventLoop loop;
    // The signal comes from the other thread, so the quit is queued to the loop's thread; if the
    // transfer ends just before exec(), the loop still receives it and returns.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Without an application object there are no events to turn: just wait.
    if (QCoreApplication::instance() && !thread->isFinished())
        loop.exec();
    // Joining makes the members written by the thread visible here, and it must precede the end of
    // the scope, because destroying a QThread that still runs aborts the program.
    thread->wait();

    // Both conditions count: a callback of the caller's may also abort, and without a cancel
    // request that is a failure. A transfer that broke for another reason stays a failure even if
    // a cancel came too.
    if (m_code == CURLE_ABORTED_BY_CALLBACK && m_cancelRequested.load()) {
        m_state = State::Cancelled;
        return Outcome::Cancelled;
    }
    if (m_code != CURLE_OK) {
        m_state = State::Failed;
        throw failure(m_code);
    }
    m_state = State::Done;
    return Outcome::Done;
}

QString Transfer::detailOf(CURLcode code) const
{
    // libcurl does not fill the buffer for every error, so the generic text of the code stands in
    // when it is empty.
    QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    // A local copy, so the address's own password and query join the list for this call without
    // changing m_secrets.
    QStringList secrets = m_secrets;
    if (!m_url.password().isEmpty())
        secrets.append(m_url.password());
    if (!m_url.query().isEmpty())
        secrets.append(m_url.query());
    return sql::withoutSecretValues(detail, secrets);
}

TransferError Transfer::failure(CURLcode code) const
{
    using Kind = TransferError::Kind;
    const QString server = QStringLiteral("\"") + m_url.host() + u'"';
    const QString detail = detailOf(code);
    const QString reason = QStringLiteral(" Motivo: ") + detail;
    Kind kind = Kind::Other;
    QString message;
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        kind = Kind::Address;
        message = QStringLiteral("La dirección del servidor ") + server +
                  QStringLiteral(" no es válida.") + reason;
        break;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: {
        kind = Kind::Unreachable;
        // QUrl gives -1 when the address names no port; the message then leaves the port out.
        const int port = m_url.port();
        message =
            QStringLiteral("No es posible conectar con el servidor ") + server +
            (port > 0 ? QStringLiteral(" en el puerto ") + QString::number(port) : QString()) +
            u'.' + reason;
        break;
    }
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl uses one code for both time-outs, so the flag taken from the pre-transfer time
        // tells them apart. With the default settings, the message speaks of 60 seconds after the
        // request began and of 30 before it.
        if (m_requestStarted) {
            kind = Kind::Stalled;
            message = QStringLiteral("El servidor ") + server +
                      QStringLiteral(" ha dejado de responder: ") +
                      QString::number(m_settings.stallTimeout.count()) +
                      QStringLiteral(" segundos sin enviar ni recibir nada.");
        } else {
            kind = Kind::ConnectTimeout;
            message = QStringLiteral("El servidor ") + server +
                      QStringLiteral(" no ha aceptado la conexión en ") +
                      QString::number(m_settings.connectTimeout.count()) +
                      QStringLiteral(" segundos.");
        }
        break;
    case CURLE_USE_SSL_FAILED:
        kind = Kind::TlsUnavailable;
        message = QStringLiteral("El servidor ") + server +
                  QStringLiteral(" no ofrece una conexión cifrada: no se le han enviado las "
                                 "credenciales ni los datos.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
#if LIBCURL_VERSION_NUM < 0x073e00
    // From 7.62.0 (0x073e00) on, this name is an alias of CURLE_PEER_FAILED_VERIFICATION, and a
    // second case with the same value would not compile.
    case CURLE_SSL_CACERT:
#endif
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        kind = Kind::Certificate;
        message = QStringLiteral("No se ha podido comprobar el certificado del servidor ") +
                  server + QStringLiteral(": no se le han enviado las credenciales ni los datos.") +
                  reason;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CIPHER:
        kind = Kind::Tls;
        message = QStringLiteral("No se ha podido establecer una conexión cifrada (TLS 1.2 o "
                                 "superior) con el servidor ") +
                  server + u'.' + reason;
        break;
    case CURLE_LOGIN_DENIED:
        kind = Kind::Login;
        message = QStringLiteral("El servidor ") + server +
                  QStringLiteral(" ha rechazado el usuario o la clave.");
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        kind = Kind::ConnectionLost;
        message =
            QStringLiteral("Se ha perdido la conexión con el servidor ") + server + u'.' + reason;
        break;
    case CURLE_FILESIZE_EXCEEDED:
        kind = Kind::TooLarge;
        message = QStringLiteral("La respuesta del servidor ") + server +
                  QStringLiteral(" es mayor de lo que se admite.");
        break;
    default:
        message = QStringLiteral("El servidor ") + server +
                  QStringLiteral(" no ha atendido la petición.");
        // An HTTP error status does not reach this point by itself: unless the caller sets
        // CURLOPT_FAILONERROR, libcurl treats a 404 as success and run() returns Done.
        if (m_responseCode > 0)
            message += QStringLiteral(" Respuesta: ") + QString::number(m_responseCode) + u'.';
        message += reason;
        break;
    }
    // The detail and the response code go along for every kind, including those whose message
    // omits the reason.
    return TransferError(kind, message, detail, m_responseCode);
}

} // namespace plat::net
