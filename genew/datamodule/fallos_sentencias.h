#pragma once

#include <QString>

#include <exception>

// What a person is told of a statement that failed, and what the error log keeps of it. Every
// place of the framework that runs a statement and reports its failure goes through here, and so
// does the application's exception handler.
//
// - A failure the user can only wait out or report (the server lost or not answering, a
//   statement stopped by its time-out, a database busy with another station, a full disk or
//   database) is told in plain Spanish by its kind: MensajeFalloBaseDatos. Any other failure
//   keeps the Spanish text of the place that ran the statement.
// - Neither quotes the statement nor the engine's words. Those go to the error log, masked, and
//   behind the box's "Detalles" when the signed-on user is an administrator; never to an
//   operator.
// - One box per action: a failure of one of those kinds already told in the running action
//   (until control returns to the event loop, or the exception handler ends the action) shows
//   nothing more; the error log still gets its line. A lost server makes every statement of
//   the action fail, and the user needs to hear it once.
//
// Like every message routine, these run on the main thread.

// The plain message of a failure of those kinds; empty for any other failure.
QString MensajeFalloBaseDatos(const std::exception &Fallo);

// Reports that Sentencia failed with Fallo: unless Silencioso, one warning (the plain message
// of its kind, else TextoSitio, with the details for an administrator), then the error log's
// line. TextoSitio is the place's Spanish text, which may end with the failure's reason (a
// reason never quotes the statement). Sentencia may be empty when the failure carries it.
void AvisarFalloSentencia(const std::exception &Fallo, const QString &TextoSitio,
                          const QString &Sentencia, bool Silencioso = false);

// The error log's line for the failure: TextoSitio, the engine's words and the statement
// (masked by the log). Throws plat::Error when the log cannot be written.
void RegistrarFalloSentencia(const std::exception &Fallo, const QString &TextoSitio,
                             const QString &Sentencia);

// What "Detalles" shows: the statement (masked) and the engine's own words.
QString DetallesFalloSentencia(const std::exception &Fallo, const QString &Sentencia);

// Whether a failure of Fallo's kind has been told already in the running action (never for a
// failure that is not of the four kinds above).
bool FalloYaAvisadoEnLaAccion(const std::exception &Fallo);
// The running action has ended (the exception handler has dealt with its failure): every kind
// may be told again.
void TerminarAccionFallos();

// Whether the signed-on user is an administrator, as the sign-on found it. The sign-on records
// it, so that a failure of a lost server need not ask the database; for a user signed on any
// other way it is asked once, when a failure that leaves the database answering is reported.
// An empty code forgets what was known.
void RecordarUsuarioAdministrador(const QString &CodUsuario, bool Administrador);
