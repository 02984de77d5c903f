# The client of the carrier Tourline: its port type and tables, and its tests against a stand-in
# of the service on loopback.
target_sources(modulo_servicios_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ser_tourline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_tourline.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_tourline_tabla.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_tourline_expedicion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_tourline_envio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_tourline_agencia.cpp
)

duvurov_add_tests(servicios_web_tourline_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/ser_tourline_test.cpp
    LIBS modulo_servicios_web Qt6::Network)
