# Dictation: the recording of the audio input, its transcription by the AI service on a worker
# thread, and the text appended to the control it was dictated into.
target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_audio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dictado_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dictado_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/dictado_ia_grabacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dictado_ia_texto.cpp
)
target_link_libraries(modulo_asistente PUBLIC Qt6::Multimedia)
# The text routines, the transcription call against a stand-in of the service over TLS, and the
# recording from a stream of samples.
duvurov_add_tests(dictado_ia_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dictado_ia_test.cpp
    LIBS modulo_asistente genew Qt6::Network)
# Dictation through its toggle on each engine: the key and the service's address read as the
# program reads them, edits, memos and data-aware controls on a table of the company.
duvurov_add_tests(dictado_ia_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dictado_ia_db_test.cpp
    LIBS modulo_asistente genew Qt6::Network)
