# E-mail: messages sent over SMTP through libcurl, and the documents sent by mail.
target_link_libraries(genew_ui PUBLIC CURL::libcurl)
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mensaje_correo.h
    ${CMAKE_CURRENT_LIST_DIR}/mensaje_correo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/envio_smtp.h
    ${CMAKE_CURRENT_LIST_DIR}/envio_smtp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/correo_electronico.h
    ${CMAKE_CURRENT_LIST_DIR}/correo_electronico.cpp
    ${CMAKE_CURRENT_LIST_DIR}/correo_documentos.h
    ${CMAKE_CURRENT_LIST_DIR}/correo_documentos.cpp
)
# The SMTP tests run against a stand-in server on loopback (servidor_smtp_prueba.h) that speaks
# STARTTLS and implicit TLS with a certificate made for the test by the openssl tool.
duvurov_add_tests(genew_correo_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mensaje_correo_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/envio_smtp_test.cpp
    LIBS genew Qt6::Network)
duvurov_add_tests(genew_correo_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/correo_documentos_db_test.cpp
    LIBS genew Qt6::Network)
