# The AI assistant: the service's client, the chat's requests and page, dictation. The chat window
# on the embedded browser is in web/, modulo_asistente_web.
add_library(modulo_asistente STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente.h
    ${CMAKE_CURRENT_LIST_DIR}/ajustes_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ajustes_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/texto_chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texto_chat_ia.h
)
target_include_directories(modulo_asistente PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface and the framework's forms, dialogs and data module; not the composition.
target_link_libraries(modulo_asistente PUBLIC genew_modulos genew_ui platform)

# The client of the AI service: questions and answers, and the vector store of a conversation's
# files. It talks to the service over HTTPS through the platform's HTTP client.
target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_interno.h
)
target_link_libraries(modulo_asistente PUBLIC platform_net)
# Against a stand-in of the service on loopback over TLS with the tests' own authority.
duvurov_add_tests(cliente_ia_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_test.cpp
    LIBS modulo_asistente Qt6::Network)

# Uploads, local caches, the shared core store and its warm-up.
include(${CMAKE_CURRENT_LIST_DIR}/archivos_ia.cmake)
# The chat page built from the conversation's Markdown.
include(${CMAKE_CURRENT_LIST_DIR}/render_ia.cmake)
# The chat's requests and the statements the AI writes, run safely.
include(${CMAKE_CURRENT_LIST_DIR}/peticion_ia.cmake)
# Dictation and transcription.
include(${CMAKE_CURRENT_LIST_DIR}/dictado_ia.cmake)
# The entry point and the chat window, in a library of their own.
include(${CMAKE_CURRENT_LIST_DIR}/web/asistente_web.cmake)
