# The clients of the NACEX, ASM, Langarri and Sending parcel services.
target_sources(modulo_servicios_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ser_nacex_asm_llamada.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_nacex_asm_llamada.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_nacex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_nacex.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_asm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_asm.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_langarri.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_langarri.h
    ${CMAKE_CURRENT_LIST_DIR}/ser_sending.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ser_sending.h
)

# Against stand-ins of the services on loopback.
duvurov_add_tests(servicios_web_nacex_asm_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/ser_nacex_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_sending_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_asm_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ser_langarri_test.cpp
    LIBS modulo_servicios_web Qt6::Network)
