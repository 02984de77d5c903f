# The instruction language of a print format and its text formatting tags.
target_sources(modulo_impresion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/instrucciones_impreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instrucciones_impreso.h
    ${CMAKE_CURRENT_LIST_DIR}/etiquetas_formato.cpp
    ${CMAKE_CURRENT_LIST_DIR}/etiquetas_formato.h
)
duvurov_add_tests(modulo_impresion_instrucciones_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/instrucciones_impreso_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/etiquetas_formato_test.cpp
    LIBS modulo_impresion genew)
