target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_audio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dictado_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dictado_ia.h
)
