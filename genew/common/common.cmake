# Common routines: messages, texts, option texts, numbers and dates, SQL literals.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/condiciones_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/literales_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mensajes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nombres_bd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numeros_fechas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/opciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rutinas_texto.cpp
)

duvurov_add_tests(genew_common_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/literales_sql_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/condiciones_sql_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/mensajes_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/numeros_fechas_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/opciones_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rutinas_texto_test.cpp
    LIBS genew)

duvurov_add_tests(genew_common_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/literales_sql_db_test.cpp
    LIBS genew)
