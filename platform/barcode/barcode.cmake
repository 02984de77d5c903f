# Barcodes: the library platform_barcode.
add_library(platform_barcode STATIC)
target_link_libraries(platform_barcode PUBLIC platform Qt6::Widgets)
include(${CMAKE_CURRENT_LIST_DIR}/simbolos_2d.cmake)
