target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/peticion_chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/peticion_chat_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/sql_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql_ia.h
)
# The statements the AI writes, run read-only on each engine: refusals, caps, time limit, log.
duvurov_add_tests(sql_ia_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_ia_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sql_ia_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/sql_ia_hostiles.h
            ${CMAKE_CURRENT_LIST_DIR}/sql_ia_limites_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sql_ia_limites_test_support.h
    LIBS modulo_asistente genew PkgConfig::LIBPQ)
# A question answered against a stand-in of the service over TLS and the company database.
duvurov_add_tests(peticion_chat_ia_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/peticion_chat_ia_db_test.cpp
    LIBS modulo_asistente genew Qt6::Network)
