# Barcodes: the library platform_barcode, with no business rules. The linear barcode control
# (TPrintBarcode) draws Code 39, Interleaved 2 of 5, ITF-14, Code 128, GS1-128, EAN, POSTNET and
# the FIM marks on itself or on any painter.
add_library(platform_barcode STATIC
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras.h
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_destino.h
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_destino.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_raton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_simbolos.h
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_simbolos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_trazado.h
    ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_trazado.cpp
)
target_link_libraries(platform_barcode PUBLIC platform Qt6::Widgets)

# Module sequences against zint, encoding rules and bad input, without a display.
duvurov_add_tests(platform_barcode_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_simbolos_test.cpp
    LIBS platform_barcode)
# Drawing on images read back by zbarimg, the control on a form, the mouse and the field link.
duvurov_add_tests(platform_barcode_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/codigo_barras_datos_gui_test.cpp
    LIBS platform_barcode)

include(${CMAKE_CURRENT_LIST_DIR}/simbolos_2d.cmake)
