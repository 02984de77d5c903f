#pragma once

#include "base/datetime.h"

#include <QString>
#include <QVariant>

#include <optional>

// The clocking terminals' protocol, as pure functions: check characters, frames, polls and
// commands of the two makes, the reading of a terminal's answer, and the reading record that
// the terminals of this system carry in their data frames. The port, the transfer of readings
// into LECTURA and their dispatch into marks are members of TMDPresencia
// (terminales_fichaje_enlace.cpp, terminales_fichaje_traspaso.cpp).
//
// Texts are those sent on the line, one character a byte of the ANSI code page (cp1252.h).
//
// The two makes. The make is PARAPRES.TipoTerminal: "DORLET" is one, any other text the other.
//   DORLET  frame   "01M" + message + check (two decimal digits) + "FC"
//           poll    "?" then "EXFC"; acknowledgement "O", no negative one
//   other   frame   US "0" STX + message + ETX + check (one character)
//           poll    ENQ + the terminal's character; acknowledgement ACK, negative NAK
//
// A terminal answers a poll with one data frame holding its oldest reading, and keeps that
// reading until it is acknowledged: a negative acknowledgement, or none, makes it send the same
// reading at the next poll. A terminal that holds nothing answers with a frame whose message is
// empty (the other make may also answer a lone ACK).
//
// The reading record (the message of a data frame), fields separated by ";":
//   kind;operator;yyyyMMddHHmmss;incidence;order;sequence;centre;unit;good;defective;
//   recoverable;progress
// kind: "E" a plain clocking ("Indefinido"), "P" production, "F" fabrication, "I" incidence.
// The first three fields are required; the others may be empty or left off. Numbers are plain
// digits (pieces may carry a "." and decimals).
namespace terminales_fichaje {

inline constexpr char ENQ = 5;
inline constexpr char ACK = 6;
inline constexpr char NAK = 21;
inline constexpr char STX = 2;
inline constexpr char ETX = 3;
inline constexpr char US = 31;

enum class Marca { Dorlet, Otra };

// The make named by TipoTerminal (blanks around it and the case do not matter).
Marca MarcaSegunParametro(const QString &TipoTerminal);

// The check characters of a message: DORLET, the 1-bits of its decimal digits counted and
// written with two digits at least; the other make, the exclusive or of its bytes as one
// character (the character 0 for an empty message).
QString CalcularLCR(Marca Tipo, const QString &Mensaje);
// The message in its frame.
QString ComponerTrama(Marca Tipo, const QString &Mensaje);
// The poll of terminal n: DORLET "EXFC" for every terminal; the other make ENQ and "0" to "9"
// for terminals 0 to 9, "A" to "V" for 10 to 31, and the empty text for any other number.
QString MensajePeticion(Marca Tipo, int NumeroTerminal);
// The messages of the commands (to be framed).
QString MensajeHora(plat::DateTime Hora);
QString MensajeFecha(Marca Tipo, plat::DateTime Fecha);
QString MensajeTarjeta(qint64 NumeroTarjeta);
// What EnviarReconocimiento sends.
QString Reconocimiento(Marca Tipo, bool Bueno);
// Exactly one ACK.
bool EsReconocimiento(const QString &Mensaje);
// Terminal n is in the comma-separated list (blanks ignored).
bool TerminalEnLista(const QString &TerminalesInactivos, int NumeroTerminal);

// What a terminal's answer to a poll holds.
struct Respuesta
{
    enum class Tipo {
        Nada,     // no answer at all
        Vacia,    // the terminal holds no reading
        Mensaje,  // one frame whose check characters agree: `mensaje`
        Invalida, // bytes, but no frame whose check characters agree (`motivo` says why)
    };
    Tipo tipo = Tipo::Nada;
    QString mensaje;
    QString motivo;
};

// The longest message a data frame may hold; a longer one is refused as invalid.
inline constexpr int kLongitudMaximaMensaje = 512;

// Reads an answer: the first complete frame in it, whatever bytes come before it (the rest of an
// earlier answer, noise on the line). Every frame is checked against its check characters.
Respuesta InterpretarRespuesta(Marca Tipo, const QString &Texto);
// Whether Texto already holds a complete frame (or, for the other make, is a lone ACK): the
// collection of an answer may end there.
bool RespuestaCompleta(Marca Tipo, const QString &Texto);

// One reading as the terminal sends it, in LECTURA's terms.
struct Lectura
{
    int CodigoOperario = 0;
    plat::DateTime Fecha; // the day (no time)
    plat::DateTime Hora;  // the time of day, whole seconds
    QString TipoMarcaje;  // "Indefinido", "Produccion", "Fabricacion", "Incidencia"
    QVariant CodigoIncidencia;
    QVariant NumeroOrden;
    QVariant NumeroSecuencia;
    QString CodigoProceso;
    QString UnidadInterna;
    QVariant PiezasBuenas;
    QVariant PiezasDefectuosas;
    QVariant PiezasRecuperables;
    QString GradoAvance;
};

// The reading of a record; nothing when it is not one (a field out of its range or too long for
// its column, an impossible date, an unknown kind), with the reason in Motivo.
std::optional<Lectura> LeerRegistroLectura(const QString &Mensaje, QString *Motivo = nullptr);
// The record of a reading (the terminal's side: the tests' stand-in terminal writes with it).
QString EscribirRegistroLectura(const Lectura &Lectura);

} // namespace terminales_fichaje
