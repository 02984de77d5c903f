# Search: the general and classic search forms, the procedures that open them from a code
# prompt, and the filter builder.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/enlace_busqueda_clasica.h
    ${CMAKE_CURRENT_LIST_DIR}/enlace_busqueda_clasica.cpp
)

# The classic search form and the filter builder, with their tests.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_clasica.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_clasica.h
    ${CMAKE_CURRENT_LIST_DIR}/filtro_registros.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filtro_registros.h
)

duvurov_add_tests(genew_busqueda_clasica_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/busqueda_clasica_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/filtro_registros_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)
