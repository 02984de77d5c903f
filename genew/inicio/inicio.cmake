# The program's start-up: the start-up reader, the composition, the web pages' services and the
# services form connected.
target_sources(genew_inicio PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion.h
)

duvurov_add_tests(genew_inicio_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion_db_test.cpp
    LIBS genew_inicio PkgConfig::LIBPQ)
