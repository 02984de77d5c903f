# The print engine, the PDF writer and the barcodes.
add_library(modulo_impresion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_impresion.h
)
target_include_directories(modulo_impresion PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_impresion PUBLIC genew_app platform)
