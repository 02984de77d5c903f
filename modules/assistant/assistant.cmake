# The AI assistant's client.
add_library(modulo_asistente STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente.h
)
target_include_directories(modulo_asistente PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_asistente PUBLIC genew_app platform)

# The client of the AI service: questions and answers, and the vector store of a conversation's
# files. It talks to the service over HTTPS through the platform's HTTP client.
target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia.h
)
target_link_libraries(modulo_asistente PUBLIC platform_net)
# Against a stand-in of the service on loopback over TLS with the tests' own authority.
duvurov_add_tests(cliente_ia_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_test.cpp
    LIBS modulo_asistente Qt6::Network)
