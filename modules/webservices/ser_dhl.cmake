# The DHL Express rate-book client: its port type and tables, and its tests against a stand-in.
target_sources(modulo_servicios_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ser_dhl_express.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_dhl_express.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_dhl_express_tipos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_dhl_express_tipos.h)

duvurov_add_tests(servicios_web_dhl_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/ser_dhl_express_test.cpp
    LIBS modulo_servicios_web Qt6::Network)
