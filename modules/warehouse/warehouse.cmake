# The warehouse module: stock and warehouse movements, and their data module TMDAlmacen.
add_library(modulo_almacen STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_almacen.h
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_almacen.h
    ${CMAKE_CURRENT_LIST_DIR}/inventario_almacen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regeneracion_almacen.cpp
)
target_include_directories(modulo_almacen PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_almacen PUBLIC genew_app platform)
duvurov_add_tests(modulo_almacen_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/modulo_almacen_test.cpp
    LIBS modulo_almacen genew)

# The regeneration of running stocks and average price.
duvurov_add_tests(modulo_almacen_regeneracion_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/regeneracion_almacen_db_test.cpp
    LIBS modulo_almacen genew SQLite::SQLite3 PkgConfig::LIBPQ)
