# General dialogs of the suite: viewers, pickers, list maintenance and the on-screen keypad.
# Each dialog adds its own target_sources block and its tests below.

# The small dialogs (calculator, text editor, option picker, list exchanger, search and select),
# list maintenance with the from/to selection, and the on-screen keypad. The general data module's
# from/to clause lives with the data module but needs the from/to dialog.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_seleccion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_seleccion.h
    ${CMAKE_CURRENT_LIST_DIR}/calculadora.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calculadora.h
    ${CMAKE_CURRENT_LIST_DIR}/dialogos_generales.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogos_generales.h
    ${CMAKE_CURRENT_LIST_DIR}/editor_textos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_textos.h
    ${CMAKE_CURRENT_LIST_DIR}/intercambio_listas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/intercambio_listas.h
    ${CMAKE_CURRENT_LIST_DIR}/mantenimiento_lista.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mantenimiento_lista.h
    ${CMAKE_CURRENT_LIST_DIR}/seleccion_opciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seleccion_opciones.h
    ${CMAKE_CURRENT_LIST_DIR}/teclado_pantalla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teclado_pantalla.h
    ${CMAKE_CURRENT_LIST_DIR}/../datamodule/clausula_where_tabla.cpp
)

duvurov_add_tests(genew_dialogos_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogos_pequenos_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_dialogos_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mantenimiento_lista_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/teclado_pantalla_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The detail viewer: a modal grid over a table or query that its caller prepares.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_detalle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_detalle.h
)

# The field viewer (one record as rows of name and value), the record viewers and the record
# editor built on it, and the general data module's record dialog and pick-list check.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_campos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_campos.h
    ${CMAKE_CURRENT_LIST_DIR}/visores_registro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visores_registro.h
    ${CMAKE_CURRENT_LIST_DIR}/../datamodule/dialogo_registro.cpp
)

duvurov_add_tests(genew_visor_campos_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visor_campos_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_visores_registro_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visores_registro_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The detail text viewer: long texts, error lists and reports shown to the user.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_texto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_texto.h
)

# The memo viewer: the long text of one memo field shown read-only or for editing, and the
# data-aware memo it is built on.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_memo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_memo.h
)

duvurov_add_tests(genew_visor_memo_gui_tests LABELS gui db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visor_memo_gui_test.cpp
    LIBS genew PkgConfig::LIBPQ)
