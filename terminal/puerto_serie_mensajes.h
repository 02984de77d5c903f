#pragma once

#include "puerto_serie_linea.h"

#include <QByteArray>

#include <optional>

// Assembles framed messages from received bytes, one byte at a time.
//
// States: msNone (no message) -> msStarted (start character seen; bytes are appended) ->
// msEnded (end character seen; the appended characters are still expected) -> msDone (the
// message was handed out). A start character leads from any state but msEnded back to
// msStarted with the message restarted as that character alone; in msEnded every byte belongs
// to the message, whatever it is. The start test comes before the end test, so a start
// character equal to the end character never ends a message. Bytes outside a message are
// dropped. A message is handed out with its start and end characters and the appended ones.
//
// A message that grows past kMaximoMensaje bytes without its end is dropped and the assembler
// waits for the next start character, so a line that streams without end cannot take memory
// without bound.
class EnsambladorMensaje
{
public:
    static constexpr qsizetype kMaximoMensaje = 1024 * 1024;

    // Takes one byte; the whole message when that byte completes one.
    std::optional<QByteArray> Anadir(char Caracter, char Inicio, char Fin, int Anexos);
    eMsgState Estado() const { return m_estado; }
    void Reiniciar();

private:
    eMsgState m_estado = eMsgState::msNone;
    int m_anexosPendientes = 0;
    QByteArray m_mensaje;
};
