# Page coordinate mapping, the text-mode channel and the fonts the formats name.
target_sources(modulo_impresion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/geometria_impreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometria_impreso.h
    ${CMAKE_CURRENT_LIST_DIR}/canal_texto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/canal_texto.h
    ${CMAKE_CURRENT_LIST_DIR}/fuentes_impreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fuentes_impreso.h
)

# The font test measures texts on the offscreen platform's fonts.
duvurov_add_tests(modulo_impresion_geometria_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/geometria_impreso_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/canal_texto_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fuentes_impreso_test.cpp
    LIBS modulo_impresion)
