#pragma once

#include <QString>

// The message routines through which every unit talks to the user. Each honours the silent mode
// of the services form: while its GradoSilencioProceso is exactly "Silenciosa", information,
// warnings and fatal errors are appended to its MensajeProceso after CR LF instead of being
// shown (a fatal error then does not end the application), a question answers its default and a
// prompt leaves the value as it was. The silent mode is read once, when the routine is called.

void MensajeInformacion(const QString &Texto);
void MensajeAviso(const QString &Texto);
// A warning whose Detalles (masked) stay folded behind the box's "Detalles" button: a failure's
// statement and the engine's words, for an administrator. Without details, as MensajeAviso.
// Collected, silent or in the collection of messages, the details are left out.
void MensajeAvisoDetalles(const QString &Texto, const QString &Detalles);
// Outside the silent mode the application ends once the message is closed; the caller's code
// still runs to its end.
void MensajeErrorFatal(const QString &Texto);
// A yes/no question: Respuesta becomes "SI" or "NO" (ValorDefecto in the silent mode).
void MensajePregunta(const QString &Texto, const QString &ValorDefecto, QString &Respuesta);
// A prompt that starts from Valor; Valor becomes the accepted text, or empty when cancelled.
void MensajePedirValor(const QString &Texto, QString &Valor);
// Forwards to the progress window, in or out of the silent mode: "ON" opens it with Titulo and
// Mensaje, "OFF" closes it, the empty text shows Mensaje. Valor is not used.
void MostrarMensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                            const QString &Valor);
// The standard question after a record lock; true when the user wants to try again (never in
// the silent mode).
bool PreguntarReintentarBloqueo();
