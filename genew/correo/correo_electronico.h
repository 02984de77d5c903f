#pragma once

#include <QString>

class QObject;

// E-mail for the whole suite: the dispatch on the account's client and the SMTP client. They
// are free routines, not members of the services form: they use nothing of it but the company's
// name for the sender.
//
// Texts of the account (ConfiguracionSMTP) are lines "name=value" as
// DatosCorreo::GetCfgCorreoElectronico gives them; ClaveAccesoSMTP holds the suite's scramble
// of the password. Recipient texts hold addresses separated by ";"; attachment texts hold file
// paths separated by "|".
//
// Security levels (NivelSeguridad) of the SMTP client: a level holding "TLS" secures the
// connection with STARTTLS, required; a level holding "SSL" connects with TLS from the start
// (implicit TLS); "Auto" is implicit TLS on port 465 and STARTTLS, required, on any other; any
// other level is plain, which is refused when the account logs in. Whatever the level names,
// TLS is 1.2 or later, with the server's certificate and name checked against the system's
// authorities, or those of the file that the configuration file's CertificadosCACorreo names.
// Every sending starts from its own account: nothing is left over from an earlier one.
//
// Outlook does not exist on this platform: its routes throw ErrorCorreo saying so. The Simple MAPI
// route ("ClienteSMTP=MAPI") opens the message in the desktop's mail program through xdg-email,
// where the user sends it.

// The dispatch: "(Masivo)" anywhere in the account marks a bulk sending and is removed;
// OtrosDatos' empty EMailDestinatarioCC takes CuentaSMTPCopiasDocumentos; "ClienteSMTP=Indy"
// sends through the SMTP client, "ClienteSMTP=Outlook" through Outlook, "ClienteSMTP=MAPI"
// through the desktop's mail program. True only when the message went out: a cancelled sending is
// not sent, and ErrorEnvio says so. An account naming no client, or one unknown, sends nothing and
// ErrorEnvio says how to configure it; a failure of the desktop route is told in ErrorEnvio with
// its reason. Failures of the SMTP client are thrown (ErrorCorreo) after the connection is closed.
bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario,
                 const QString &Asunto, const QString &Texto, const QString &ArchivoAdjunto,
                 QString &ErrorEnvio, const QString &OtrosDatos, const QString &Opciones);
bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario,
                 const QString &Asunto, const QString &Texto, const QString &ArchivoAdjunto,
                 const QString &OtrosDatos, const QString &Opciones);

// The SMTP client. The first address of DireccionEMail goes to To and the others to Cc; the
// blind copy is EMailDestinatarioCC, or the account's CuentaSMTPCopiasDocumentos. The sender
// is CuentaFromSMTP, or CodigoUsuarioSMTP when it is an address, or CuentaSMTPCopiasDocumentos,
// named by the company's RazonSocial. False, with nothing done, for an empty account or
// address, and when the sending was cancelled. Every address is checked and every attachment
// read before the server is reached: a malformed address, a missing or unreadable attachment,
// a port that is no number and every failure of the server throw ErrorCorreo.
bool EnviarEMailIndy(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                     const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                     const QString &EMailDestinatarioCC);
// Why the last EnviarEMailIndy of this thread answered false: empty when it did not.
QString MotivoNoEnviadoIndy();

// Not available on this platform: throw ErrorCorreo saying so.
bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                        const QString &Asunto, const QString &Texto,
                        const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        bool EsMasivo);
bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                        const QString &Asunto, const QString &Texto,
                        const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        const QString &EMailDestinatarioBCC, bool EsMasivo);
// The desktop's mail program, in the place of Simple MAPI: xdg-email opens a new message with
// the recipients (the first address of EMailDestinatario To, the others Cc, EMailDestinatarioCC
// Bcc), the subject, the text ("·" as line breaks) and the attachments, and the user sends it
// there. The sender is the mail program's account (NombreRemitente, EMailRemitente and the
// recipients' names are not passed) and Opciones' "SinDialogo" cannot hide the message. The
// answer in Simple MAPI's numbers: 0 when the message was opened; -1 when no mail program could
// be opened (xdg-email is missing, or the desktop has none); 2 on another failure; 11 for a
// missing attachment; 14 for a malformed address. Nothing is opened on a failure found
// beforehand; MotivoErrorMAPI tells the reason in Spanish.
int EnviarEMailMAPI(const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                    const QString &NombreRemitente, const QString &EMailRemitente,
                    const QString &NombreDestinatario, const QString &EMailDestinatario,
                    const QString &NombreDestinatarioCC, const QString &EMailDestinatarioCC,
                    const QString &Opciones);
// Why the last EnviarEMailMAPI of this thread did not answer 0: empty when it did.
QString MotivoErrorMAPI();

// Opens the desktop's mail program on a new message to the support mailbox: the configuration
// file's DireccionCorreoSoporte, else soporte@duvurov.es. Sender is not used.
void EnviarEMailASoporte(QObject *Sender);
