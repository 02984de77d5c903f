# The clients of XPO, of DACHSER's three services and of the virtual-POS payment gateway.
target_sources(modulo_servicios_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ser_xpo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_xpo.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_comun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_comun.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_expedicion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_expedicion.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_etiqueta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_etiqueta.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_eliminar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_eliminar.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_tpv_virtual_entrada.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_tpv_virtual_entrada.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_tpv_virtual_consulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_tpv_virtual_consulta.h
)

# Against stand-ins of the services on loopback.
duvurov_add_tests(servicios_web_xpo_dachser_pasarela_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/ser_xpo_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_dachser_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_tpv_virtual_test.cpp
    LIBS modulo_servicios_web Qt6::Network)
