# Widgets that show the warehouse module's plain-data trees: the module itself stays headless.
# It depends on the warehouse module, whose trees it shows.
add_library(modulo_almacen_vistas STATIC
    ${CMAKE_CURRENT_LIST_DIR}/arbol_almacen_widget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arbol_almacen_widget.h
)
target_link_libraries(modulo_almacen_vistas PUBLIC modulo_almacen genew Qt6::Widgets)
duvurov_add_tests(modulo_almacen_vistas_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/arbol_almacen_widget_db_test.cpp
    LIBS modulo_almacen_vistas)
