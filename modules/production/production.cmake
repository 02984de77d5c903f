# The production module: production work reports, their posting into the order operation, the
# bonus record, the materials and the stock, default reports and unit costs, and its data module
# TMDProduccion. It depends on the warehouse module: a posted report records and prices stock
# movements through it.
add_library(modulo_produccion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_produccion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_produccion.h
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_produccion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_produccion.h
)
target_include_directories(modulo_produccion PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(modulo_produccion PUBLIC modulo_almacen genew_modulos genew_ui platform)

# The situation of an order operation; posting a work report and its material consumption.
target_sources(modulo_produccion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/situacion_produccion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/actualizacion_partes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/materiales_partes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/produccion_internos.h
)
duvurov_add_tests(modulo_produccion_partes_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/situacion_produccion_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/actualizacion_partes_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/materiales_partes_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lecturas_fallidas_produccion_db_test.cpp
    LIBS modulo_produccion genew
    # A table of batch cases, each on a fresh set of tables.
    SLOW "*/MaterialesPartesDb.LotesReservadosAntiguosYRestoPreguntado/*")

# Default reports, the unit cost of an operation and the repricing of fabrication entries.
target_sources(modulo_produccion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/partes_defecto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/costes_produccion.cpp
)

# The unit cost of an operation, the repricing of fabrication entries and default reports.
duvurov_add_tests(modulo_produccion_costes_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/costes_produccion_db_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/costes_produccion_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/partes_defecto_db_test.cpp
    LIBS modulo_produccion genew)
