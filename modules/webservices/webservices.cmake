# The clients of outside web services (REST and SOAP), over the platform's outside transfers.
add_library(modulo_servicios_web STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_servicios_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_servicios_web.h
    # The SOAP frame: type tables and values, their XML, the client of a port type.
    ${CMAKE_CURRENT_LIST_DIR}/soap_error.h
    ${CMAKE_CURRENT_LIST_DIR}/soap_tipos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/soap_tipos.h
    ${CMAKE_CURRENT_LIST_DIR}/soap_xml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/soap_xml.h
    ${CMAKE_CURRENT_LIST_DIR}/soap_cliente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/soap_cliente.h
    # The WS-Security user name token header.
    ${CMAKE_CURRENT_LIST_DIR}/swebsecurity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/swebsecurity.h
    # The clients of the services.
    ${CMAKE_CURRENT_LIST_DIR}/ser_captor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_captor.h
    # The generic JSON REST call.
    ${CMAKE_CURRENT_LIST_DIR}/servicios_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_web.h
)
target_include_directories(modulo_servicios_web PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface and the framework's forms; the calls to outside services go through the
# platform's transfers.
target_link_libraries(modulo_servicios_web PUBLIC genew_modulos genew_ui platform platform_net
    PRIVATE Qt6::Network)

# Against stand-ins of the services on loopback, plain and over TLS with the tests' authority.
duvurov_add_tests(servicios_web_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/soap_marco_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_captor_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servicios_web_test.cpp
    LIBS modulo_servicios_web Qt6::Network)

# The carriers' and the payment gateway's clients, each unit with its sources and tests.
include(${CMAKE_CURRENT_LIST_DIR}/ser_dhl.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ser_tourline.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ser_xpo_dachser_pasarela.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ser_mrw_seur.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ser_nacex_asm.cmake)
