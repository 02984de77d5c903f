target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_archivos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia.h
)
# Against the loopback TLS stand-in of the service, with the caches in a folder of the test's own.
duvurov_add_tests(cliente_ia_archivos_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cliente_ia_archivos_test.cpp
    LIBS modulo_asistente Qt6::Network)
# The warm-up as the activation runs it: the data module and DAZEVE.INI on each engine.
duvurov_add_tests(precalentamiento_ia_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/precalentamiento_ia_db_test.cpp
    LIBS modulo_asistente genew Qt6::Network)
