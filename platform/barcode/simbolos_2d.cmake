# DataMatrix and QR symbols: libdmtx and libqrencode encode them into images and module grids.
pkg_check_modules(LIBDMTX REQUIRED IMPORTED_TARGET GLOBAL libdmtx)
pkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET GLOBAL libqrencode)
target_sources(platform_barcode PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/simbolos_2d.h
    ${CMAKE_CURRENT_LIST_DIR}/simbolos_2d.cpp
)
target_link_libraries(platform_barcode PRIVATE PkgConfig::LIBDMTX PkgConfig::LIBQRENCODE)

# The barcode readers that tests and benchmarks check printed symbols with: zbarimg, ZXingReader
# and dmtxread, run as programs on a temporary image. Not part of the program.
if(DUVUROV_TESTS OR DUVUROV_BENCHMARKS)
    add_library(platform_barcode_lectores STATIC
        ${CMAKE_CURRENT_LIST_DIR}/lectores_codigos.h
        ${CMAKE_CURRENT_LIST_DIR}/lectores_codigos.cpp
    )
    target_link_libraries(platform_barcode_lectores PUBLIC platform Qt6::Gui)
endif()

# Symbols encoded, drawn on images and into PDF pages, and read back by the outside readers.
duvurov_add_tests(platform_barcode_simbolos_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/simbolos_2d_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lectores_codigos_test.cpp
    LIBS platform_barcode platform_barcode_lectores platform_pdf
    SLOW LectoresCodigos.PaginaDeMuchosSimbolos LectoresCodigos.SinSimbolosNoHayLecturas)
