# The quality module: inspections and quality records, and their data module TMDCalidad.
add_library(modulo_calidad STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_calidad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_calidad.h
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_calidad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_calidad.h
)
target_include_directories(modulo_calidad PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_calidad PUBLIC genew_app platform)
