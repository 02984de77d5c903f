# Search: the general and classic search forms, the procedures that open them from a code
# prompt, and the filter builder.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/enlace_busqueda_clasica.h
    ${CMAKE_CURRENT_LIST_DIR}/enlace_busqueda_clasica.cpp
)

# The general search: the language of its text and its statement, the user's settings, the form,
# and the entry procedures through which the rest of the system opens a search.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_general.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_general.h
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_busqueda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_busqueda.h
    ${CMAKE_CURRENT_LIST_DIR}/consulta_busqueda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consulta_busqueda.h
    ${CMAKE_CURRENT_LIST_DIR}/entradas_busqueda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entradas_busqueda.h
)

duvurov_add_tests(genew_busqueda_general_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/configuracion_busqueda_test.cpp
    LIBS genew)

duvurov_add_tests(genew_busqueda_general_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/consulta_busqueda_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

duvurov_add_tests(genew_busqueda_general_gui_tests MOC LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/busqueda_general_gui_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The classic search form and the filter builder, with their tests.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_clasica.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_clasica.h
    ${CMAKE_CURRENT_LIST_DIR}/filtro_registros.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filtro_registros.h
)

duvurov_add_tests(genew_busqueda_clasica_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/busqueda_clasica_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/filtro_registros_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The name-and-value record editor behind the general data module's INI-record editing and the
# search's settings and filters (it fills the search's EnlaceEditorRegistroINI).
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/editor_registro_ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_registro_ini.h
)

duvurov_add_tests(genew_editor_registro_ini_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_registro_ini_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_editor_registro_ini_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_registro_ini_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The memo viewer: the long text of one memo field shown read-only or for editing, and the
# data-aware memo it is built on, whose search button opens a search on a table.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_memo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_memo.h
)

duvurov_add_tests(genew_visor_memo_gui_tests LABELS gui db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visor_memo_gui_test.cpp
    LIBS genew PkgConfig::LIBPQ)
