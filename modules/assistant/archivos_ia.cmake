target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_archivos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia.h
)
