# Common routines: messages, texts, option texts, numbers and dates, SQL literals.
target_sources(genew_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/archivo_perfil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/campos_no_visibles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colores_fuentes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/condiciones_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/conversiones_texto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cp1252.cpp
    ${CMAKE_CURRENT_LIST_DIR}/escala_pantalla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/literales_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mensajes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/metodos_publicados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nombres_bd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numeros_fechas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numeros_letras.cpp
    ${CMAKE_CURRENT_LIST_DIR}/opciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parametros_aplicacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rutinas_texto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_aplicacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tipos_campo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/valores_servicios.cpp
)

duvurov_add_tests(genew_common_tests MOC LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/archivo_perfil_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/campos_no_visibles_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/literales_sql_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/condiciones_sql_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/mensajes_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/metodos_publicados_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/numeros_fechas_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/escala_pantalla_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/opciones_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/parametros_aplicacion_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rutinas_texto_test.cpp
    LIBS genew PkgConfig::LIBPQ)

duvurov_add_tests(genew_common_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/literales_sql_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/metodos_publicados_db_test.cpp
    LIBS genew)

# Number words and names, field types, colours and fonts, text conversions, the ANSI code page.
duvurov_add_tests(genew_common_conversions_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/colores_fuentes_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/conversiones_texto_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/cp1252_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/numeros_letras_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tipos_campo_test.cpp
    LIBS genew)

# The user's hidden fields applied to a form's controls and grid columns.
duvurov_add_tests(genew_common_gui_tests MOC LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/campos_no_visibles_gui_test.cpp
    LIBS genew)

# The formula evaluator of the lists' calculation rules.
target_sources(genew_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/evaluador_formulas.cpp)
duvurov_add_tests(genew_common_formulas_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/evaluador_formulas_test.cpp
    LIBS genew)

# Document references, XML records, Spanish tax identifiers, ISO weeks.
target_sources(genew_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/identificadores_espanoles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referencias_documento.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rutinas_xml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/semanas_iso.cpp
)
duvurov_add_tests(genew_common_identificadores_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/identificadores_espanoles_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/referencias_documento_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rutinas_xml_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/semanas_iso_test.cpp
    LIBS genew)

# The current printer's resolution and unprintable margins.
target_sources(genew_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/metricas_impresora.cpp)
target_link_libraries(genew_common PUBLIC Qt6::PrintSupport)
duvurov_add_tests(genew_common_impresora_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/metricas_impresora_gui_test.cpp
    LIBS genew Qt6::PrintSupport)

# Delimited text: the one writer and reader of separated values, and the files' code pages.
target_sources(genew_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/texto_delimitado.cpp)
duvurov_add_tests(genew_common_texto_delimitado_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/texto_delimitado_test.cpp
    LIBS genew)
