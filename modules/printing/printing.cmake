# The print engine: the print formats, their instruction language, the driver that runs them over a
# header and its lines, and its outputs (printer, page store, PDF). It draws PDFs through the
# platform's PDF writer.
add_library(modulo_impresion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_impresion.h
    ${CMAKE_CURRENT_LIST_DIR}/diseno_impreso.h
)
target_include_directories(modulo_impresion PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_impresion PUBLIC genew_app platform)

# The instruction language of a print format and its text formatting tags.
include(${CMAKE_CURRENT_LIST_DIR}/instrucciones.cmake)
# Page coordinate mapping, the text-mode channel and the fonts the formats name.
include(${CMAKE_CURRENT_LIST_DIR}/geometria.cmake)
