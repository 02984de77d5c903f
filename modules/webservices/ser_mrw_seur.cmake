# The clients of the carriers MRW (shipments) and SEUR (pick-ups, label printing, public
# services), each unit with its sources and tests.
target_sources(modulo_servicios_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ser_mrw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_mrw.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur_comun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur_comun.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur_consultas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur_consultas.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur_recogidas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_seur_recogidas.h
)

# Against stand-ins of the carriers' services on loopback.
duvurov_add_tests(servicios_web_mrw_seur_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/ser_mrw_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_seur_test.cpp
    LIBS modulo_servicios_web Qt6::Network)
