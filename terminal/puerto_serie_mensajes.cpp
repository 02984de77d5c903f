/*
 * Turns a stream of single bytes into framed messages, keeping state between calls. Each byte is
 * tested as appended, then start, then end, then content, and that order settles bytes that could
 * play two roles.
 */
#include "puerto_serie_mensajes.h"

#include <utility>

std::optional<QByteArray> EnsambladorMensaje::Anadir(char Caracter, char Inicio, char Fin,
                                                     int Anexos)
{
    if (m_estado == eMsgState::msEnded) {
        m_mensaje.append(Caracter);
        if (--m_anexosPendientes <= 0) {
            m_estado = eMsgState::msDone;
            return std::exchange(m_mensaje, QByteArray());
        }
        return std::nullopt;
    }
    if (Caracter == Inicio) {
        m_estado = eMsgState::msStarted;
        m_mensaje = QByteArray(1, Caracter);
        return std::nullopt;
    }
    if (Caracter == Fin) {
        if (m_estado != eMsgState::msStarted)
            return std::nullopt;
        m_mensaje.append(Caracter);
        if (Anexos <= 0) {
            m_estado = eMsgState::msDone;
            return std::exchange(m_mensaje, QByteArray());
        }
        m_estado = eMsgState::msEnded;
        // Anexos is read only here, so a different count passed in later calls does not affect
        // this message.
        m_anexosPendientes = Anexos;
        return std::nullopt;
    }
    if (m_estado == eMsgState::msStarted) {
        // Checked before appending, so content stops at exactly kMaximoMensaje bytes, start
        // included.
        if (m_mensaje.size() >= kMaximoMensaje) {
            Reiniciar();
            return std::nullopt;
        }
        m_mensaje.append(Caracter);
    }
    return std::nullopt;
}

void EnsambladorMensaje::Reiniciar()
{
    m_estado = eMsgState::msNone;
    m_anexosPendientes = 0;
    m_mensaje.clear();
}
