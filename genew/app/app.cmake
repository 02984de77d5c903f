# The program's composition: the start-up, the one place where the upper layers' services are
# installed for the lower ones, and the registry of the system's modules.
target_sources(genew_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/composicion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/traducciones_qt.cpp
)

duvurov_add_tests(genew_app_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/inicio_aplicacion_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The modules' order of creation and shutdown.
duvurov_add_tests(genew_app_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/modulos_test.cpp
    LIBS genew)
