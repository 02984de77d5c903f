target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/consulta_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consulta_ia.h
)
