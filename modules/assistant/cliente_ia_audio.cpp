#include "cliente_ia.h"

// (Being written: the transcription call.)
QString TOpenAIClient::TranscribeAudio(const QString &, const QString &, const QString &)
{
    throw ErrorClienteIA(QStringLiteral("Operación del asistente no disponible."));
}
