# Listings and custom reports: the listings, the users' queries and reports. Their windows on the
# embedded browser (the record documents, the report designer) are in web/, modulo_informes_web.
add_library(modulo_informes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes.h
    ${CMAKE_CURRENT_LIST_DIR}/ventanas_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ventanas_informes.h
)
target_include_directories(modulo_informes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface and the framework's forms; the listings' pages go to the print module's
# page store and its PDF and printer outputs.
target_link_libraries(modulo_informes PUBLIC genew_modulos genew_ui modulo_impresion platform
    Qt6::PrintSupport)
# Group breaks compare texts with the collation the databases sort by.
target_link_libraries(modulo_informes PRIVATE ICU::uc ICU::i18n)

# The run-time listing report: the banded engine over any data set.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/filas_listado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filas_listado.h
    ${CMAKE_CURRENT_LIST_DIR}/listado_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listado_informe.h
    ${CMAKE_CURRENT_LIST_DIR}/restricciones_listado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/restricciones_listado.h
)

# The report preview window over a listing's pages.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_informe.h
)
duvurov_add_tests(modulo_informes_vista_previa_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/vista_previa_informe_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)

# Custom reports: the stored definition and the SQL built from it.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/definicion_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/definicion_informe.h
    ${CMAKE_CURRENT_LIST_DIR}/elementos_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/elementos_informe.h
    ${CMAKE_CURRENT_LIST_DIR}/ejecucion_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ejecucion_informe.h
)
duvurov_add_tests(modulo_informes_definicion_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/definicion_informe_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/elementos_informe_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ejecucion_informe_test.cpp
    LIBS modulo_informes genew)
duvurov_add_tests(modulo_informes_definicion_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/definicion_informe_db_test.cpp
    LIBS modulo_informes genew)

# Custom reports: their rows in FILTRO, the exchange file, the designer's checks.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/almacen_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/almacen_informes.h
)
duvurov_add_tests(modulo_informes_almacen_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/almacen_informes_db_test.cpp
    LIBS modulo_informes genew)

# The run-time listing on each database engine: its PDF pages read back, its layout, its
# filters, a cancelled run and the restrictions block.
duvurov_add_tests(modulo_informes_listado_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/listado_informe_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)

# The listing designer: its form, the saved formats (FORMLIST) and the selection of its records.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/disenador_listados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/disenador_listados.h
    ${CMAKE_CURRENT_LIST_DIR}/formatos_listado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seleccion_listado.cpp
)
duvurov_add_tests(modulo_informes_disenador_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/disenador_listados_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)
# The listing through the program's entries (the designer, a data set's work table, the general
# search): the previews' own rows, every column, the ranges refused and the windows' size.
duvurov_add_tests(modulo_informes_entradas_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/listado_entradas_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)

# The users' stored SQL queries: the query window over FILTRO's "SQL" rows.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/consultas_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consultas_sql.h
)
duvurov_add_tests(modulo_informes_consultas_sql_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/consultas_sql_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)

# The custom report runner: the values of a report's variables, its run and its listing.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ejecutor_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ejecutor_informes.h
)
duvurov_add_tests(modulo_informes_ejecutor_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ejecutor_informes_db_test.cpp
    LIBS modulo_informes genew)

# The custom report designer's "Formato" page: layout options and column widths over a ruler.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/formato_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formato_informe.h
)
duvurov_add_tests(modulo_informes_formato_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/formato_informe_gui_test.cpp
    LIBS modulo_informes genew)

# The windows on the embedded browser (the record documents, the custom report designer) in a
# library of their own, so that the module and its tests do not load QtWebEngine.
include(${CMAKE_CURRENT_LIST_DIR}/web/informes_web.cmake)
