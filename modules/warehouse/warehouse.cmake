# The warehouse module: stock and warehouse movements, and their data module TMDAlmacen.
add_library(modulo_almacen STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_almacen.h
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_almacen.h
    ${CMAKE_CURRENT_LIST_DIR}/inventario_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regeneracion_almacen.cpp
)
# Taxes and commissions; movement pricing, article registration and checks; article versions.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/impuestos_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comprobaciones_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/versiones_almacen.cpp
)
target_include_directories(modulo_almacen PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface and the framework's forms, dialogs and data module; not the composition.
target_link_libraries(modulo_almacen PUBLIC genew_modulos genew_ui platform)
duvurov_add_tests(modulo_almacen_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/modulo_almacen_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(impuestos_almacen_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/impuestos_almacen_db_test.cpp
    LIBS modulo_almacen genew)
# The registration of an article drives the record dialog offscreen.
duvurov_add_tests(comprobaciones_almacen_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/comprobaciones_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# Stock movements: recording, changing and deleting, their lot numbers, and the assembly
# movements of kits (refused until they are built).
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/movimientos_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movimientos_almacen_internos.h
    ${CMAKE_CURRENT_LIST_DIR}/escritura_movimientos_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lotes_movimientos_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/montaje_almacen.cpp
)
duvurov_add_tests(modulo_almacen_movimientos_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/movimientos_almacen_db_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(modulo_almacen_movimientos_lista_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/movimientos_almacen_lista_db_test.cpp
    LIBS modulo_almacen genew)

# The company database's stock functions, and the stock, lot, version, location and price
# queries.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/funciones_servidor_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/funciones_servidor_internos.h
    ${CMAKE_CURRENT_LIST_DIR}/consultas_stock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/precios_almacen.cpp
)
# With them, the reads of every group that fail: each reaches its caller.
duvurov_add_tests(modulo_almacen_consultas_stock_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/consultas_stock_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lecturas_fallidas_almacen_db_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(modulo_almacen_precios_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/precios_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# The regeneration of running stocks and average price.
duvurov_add_tests(modulo_almacen_regeneracion_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/regeneracion_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# Article codes, lots and traceability; lot movements, stock alerts and inventories; locations.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/codigos_lotes_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lotes_inventario_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ubicaciones_almacen.cpp
)
duvurov_add_tests(modulo_almacen_lotes_inventario_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lotes_inventario_almacen_db_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(modulo_almacen_codigos_lotes_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/codigos_lotes_almacen_db_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(modulo_almacen_ubicaciones_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ubicaciones_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# Article and order trees, the component structure with the variants of an order line, the
# article tree views, the explosion of a bill of materials, and the assembly movements' tests.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/arbol_almacen.h
    ${CMAKE_CURRENT_LIST_DIR}/arboles_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/estructura_componentes_almacen.cpp
)
duvurov_add_tests(modulo_almacen_arboles_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/arboles_almacen_db_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(modulo_almacen_montaje_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/montaje_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# Price specifications of customers and suppliers, operation prices and automatic tariffs.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/especificaciones_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/especificaciones_almacen_internos.h
    ${CMAKE_CURRENT_LIST_DIR}/tarifas_almacen.cpp
)
duvurov_add_tests(modulo_almacen_especificaciones_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/especificaciones_almacen_db_test.cpp
    LIBS modulo_almacen genew)
duvurov_add_tests(modulo_almacen_tarifas_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarifas_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# The order book, order lines, supplier side, detail lists and units of measure, with the
# company database's order functions.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/pedidos_almacen_internos.h
    ${CMAKE_CURRENT_LIST_DIR}/unidades_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pedidos_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lineas_pedido_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pendientes_proveedor_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detalles_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/funciones_pedidos_almacen.cpp
)
duvurov_add_tests(modulo_almacen_pedidos_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pedidos_almacen_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/unidades_almacen_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lineas_pedido_almacen_db_test.cpp
    LIBS modulo_almacen genew)
# The detail lists open the framework's list window offscreen.
duvurov_add_tests(modulo_almacen_detalles_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/detalles_almacen_db_test.cpp
    LIBS modulo_almacen genew)

# The company database's server functions asked by value, their failures kept as text.
target_sources(modulo_almacen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/funciones_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/funciones_sql.h
)
duvurov_add_tests(modulo_almacen_funciones_sql_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/funciones_sql_db_test.cpp
    LIBS modulo_almacen genew)
