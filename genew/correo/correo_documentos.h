#pragma once

#include <QString>

// A generated document (already saved as a temporary file) sent by mail to a customer, a
// supplier or an employee: the recipient's address, contact and language read from the
// company's CLIENTE, PROVEEDR or PERSONAL with the recipient's code bound, never written into
// the statement; the subject and body from the templates of EMAILFMT; the attachment renamed
// after the document; the message sent through the dispatching EnviarEMail (correo_electronico.h).
//
// Datos: lines "name=value" with Modo, Destinatario ("Cliente", "Proveedor" or "Personal"),
// CodigoDestinatario (whole number), Documento, TipoDocumento, NumeroDocumento,
// ArchivoTemporal (one path, or paths separated by "|") and FechaDocumento. OtrosDatos and
// Opciones reach the dispatch unchanged.
//
// The attachment's new name is a plain file name in the temporary file's own folder: the
// template's PrefijoDocumento (or Documento with "_" for its blanks), "_", NumeroDocumento and
// the file's extension, with every folder separator, control character and character that a
// file name cannot hold turned into "_" and no leading dot. An existing file is never
// overwritten: the name takes " (2)", " (3)", ... before the extension instead. The renamed
// file is deleted after the sending, whatever its outcome.
//
// True when the message went out. Without an address the SMTP client asks for one ("Introduzca
// la dirección de Correo Electrónico:"); none given: false, nothing sent. Failures of the
// sending behave as the dispatch's.
bool EnviarEMail(const QString &Datos, QString &ErrorEnvio, const QString &OtrosDatos,
                 const QString &Opciones);
bool EnviarEMail(const QString &Datos, const QString &OtrosDatos, const QString &Opciones);

// The plain file name made of a document's prefix (see above): never empty, never a path.
QString NombreArchivoAdjunto(const QString &Prefijo);
// Renames Archivo, within its folder, to Nombre plus Archivo's extension without overwriting
// anything (" (n)" added when the name is taken); the new path, or empty when it could not be
// renamed (Archivo is then left as it was).
QString RenombrarSinSobrescribir(const QString &Archivo, const QString &Nombre);
