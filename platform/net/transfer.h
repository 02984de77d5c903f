#pragma once

#include "transfer_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <chrono>

namespace plat::net {

// Limits and trust of a transfer.
struct TransferSettings
{
    // Time to make the connection, the TLS handshake included; zero: libcurl's own (300 s).
    std::chrono::seconds connectTimeout{30};
    // Once connected, a transfer during which not one byte moves for this long is given up;
    // zero: never.
    std::chrono::seconds stallTimeout{60};
    // A PEM file of the authorities that sign the server's certificate; empty: the system's.
    QString caFile;
};

// One transfer with an outside server through libcurl: a mail sent over SMTP, a request to a web
// service. It owns one easy handle and runs it on a thread of its own while the calling thread
// turns a nested event loop, so that windows repaint, a progress window can cancel, and a stand-in
// server of a test, served by the calling thread, answers.
//
// Every transfer gets the same guards, set here so that no caller forgets one: the protocols the
// caller names and no other (redirects are not followed), TLS 1.2 or later with the server's
// certificate and host name checked (libcurl's defaults, stated so that nobody turns them off;
// the authorities are the system's or the caller's file), the connect and stall time-outs, no
// connection kept for another transfer. The caller sets what belongs to its protocol (the
// envelope of a mail, the method and headers of a request) on handle() before run().
//
// States and what moves between them:
//   Ready --run()--> Running --libcurl ends----------------> Done
//                            --cancel() honoured-----------> Cancelled
//                            --libcurl fails---------------> Failed (run() throws TransferError)
//   Ready --run() on an address it refuses-----------------> Failed, nothing connected
//   Ready --cancel(), then run()---------------------------> Cancelled, nothing connected
//   Done, Cancelled and Failed are final: a transfer runs once.
// cancel() in any state only raises this transfer's own flag; libcurl reads it at its next
// progress call, which it makes many times a second while it connects, moves data or waits on
// the server, and stops there. A cancel that libcurl does not see before it ends changes
// nothing: the transfer is Done.
//
// Threads: construct, set up and run() on one thread (the caller's); cancel() from any thread or
// from a slot that the nested loop runs. The easy handle is freed at the end of run(), on the
// transfer's thread: freeing it may still talk to the server (SMTP's QUIT waits for its answer),
// and that server may be served by the caller's thread. The transfer must outlive run(), so no
// slot that the nested loop runs may destroy it.
class Transfer
{
public:
    enum class State { Ready, Running, Done, Cancelled, Failed };
    enum class Outcome { Done, Cancelled };

    // `protocols` is libcurl's list of the schemes allowed ("https", "http,https",
    // "smtp,smtps"); the address must use one of them.
    Transfer(const QUrl &url, const QString &protocols, const TransferSettings &settings = {});
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // The easy handle, for the options of the caller's protocol; only while Ready. Whatever a
    // pointer option points to must live until run() returns.
    CURL *handle() { return m_handle; }

    // The log-in. The password is kept only to be removed from libcurl's words in an error, and
    // wiped with the transfer.
    void setCredentials(const QString &user, const QString &password);
    // A value that an error's detail must never show (a token, a key in a header).
    void addSecret(const QString &value);
    // The bytes to send as the upload of the protocol (a mail's message, a PUT body).
    void setUpload(const QByteArray &data);

    // Runs the transfer to its end, turning the caller's events meanwhile. Returns Done or
    // Cancelled; throws TransferError on a failure.
    Outcome run();
    // Asks the transfer to stop; thread-safe.
    void cancel() { m_cancelRequested.store(true); }

    State state() const { return m_state.load(); }
    // The server's last answer (an SMTP reply, an HTTP status); 0 before run() or when none came.
    long responseCode() const { return m_responseCode; }

private:
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static size_t readUpload(char *buffer, size_t size, size_t count, void *self);
    TransferError failure(CURLcode code) const;
    QString detailOf(CURLcode code) const;

    QUrl m_url;
    QByteArray m_encodedUrl;
    QByteArray m_protocols;
    QByteArray m_caFile;
    TransferSettings m_settings;
    CURL *m_handle = nullptr;
    std::atomic<State> m_state{State::Ready};
    std::atomic<bool> m_cancelRequested{false};
    // Written by the transfer's thread, read after it ended.
    CURLcode m_code = CURLE_OK;
    long m_responseCode = 0;
    bool m_requestStarted = false;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_upload;
    qsizetype m_uploaded = 0;
    QByteArray m_user;
    QByteArray m_password;
    QStringList m_secrets;
};

} // namespace plat::net
