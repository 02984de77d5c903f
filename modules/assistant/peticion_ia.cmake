target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/peticion_chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/peticion_chat_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/sql_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql_ia.h
)
