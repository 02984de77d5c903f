# The quality module: inspections and quality records, and their data module TMDCalidad.
add_library(modulo_calidad STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_calidad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_calidad.h
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_calidad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_calidad.h
    ${CMAKE_CURRENT_LIST_DIR}/calidad_internos.h
    ${CMAKE_CURRENT_LIST_DIR}/proveedores_calidad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inspecciones_calidad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calibraciones_calidad.cpp
)
target_include_directories(modulo_calidad PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface and the framework's forms, dialogs and data module; not the composition.
target_link_libraries(modulo_calidad PUBLIC genew_modulos genew_ui platform)
# The tests share the fixture of calidad_db_test_support.h.
duvurov_add_tests(proveedores_calidad_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/proveedores_calidad_db_test.cpp
    LIBS modulo_calidad genew)
duvurov_add_tests(inspecciones_calidad_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/inspecciones_calidad_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/lecturas_fallidas_calidad_db_test.cpp
    LIBS modulo_calidad genew)
duvurov_add_tests(calibraciones_calidad_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/calibraciones_calidad_db_test.cpp
    LIBS modulo_calidad genew)
