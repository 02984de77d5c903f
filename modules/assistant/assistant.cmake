# The AI assistant's client.
add_library(modulo_asistente STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente.h
)
target_include_directories(modulo_asistente PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_asistente PUBLIC genew_app platform)
