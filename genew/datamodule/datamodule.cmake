# General data module: the statement runner, table names and temporary tables.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/identificador_puesto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_datos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_datos.h
    ${CMAKE_CURRENT_LIST_DIR}/nombres_tablas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sentencias_sql.cpp
)

duvurov_add_tests(genew_datamodule_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/nombres_tablas_test.cpp
    LIBS genew)

duvurov_add_tests(genew_datamodule_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sentencias_sql_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/nombres_tablas_db_test.cpp
    LIBS genew)
