target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_archivos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia.h
)
# Against the loopback TLS stand-in of the service, with the caches in a folder of the test's own.
duvurov_add_tests(cliente_ia_archivos_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_archivos_test.cpp
    LIBS modulo_asistente Qt6::Network)
