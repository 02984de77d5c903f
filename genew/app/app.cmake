# The program's composition: the start-up and the one place where the upper layers' services are
# installed for the lower ones.
target_sources(genew_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/composicion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion.cpp
)

duvurov_add_tests(genew_app_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)
