target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/render_chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_chat_ia.h
)
