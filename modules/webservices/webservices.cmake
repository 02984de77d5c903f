# The clients of outside web services (REST and SOAP), over the platform's outside transfers.
add_library(modulo_servicios_web STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_servicios_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_servicios_web.h
)
target_include_directories(modulo_servicios_web PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer; the calls to outside services go
# through the platform's transfers.
target_link_libraries(modulo_servicios_web PUBLIC genew_app platform platform_net)
