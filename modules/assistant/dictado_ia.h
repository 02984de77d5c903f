#pragma once

// Dictation into the editable controls of any form (F7, and the chat's microphone button).
void InstalarDictadoIA();
