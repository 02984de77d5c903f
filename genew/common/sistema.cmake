# System, file and process routines, registry records, machine and launch routines, and the
# scramble of stored passwords, the hashes of users' passwords.
set(_sistema_sources
    ${CMAKE_CURRENT_LIST_DIR}/registro_sistema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rutinas_sistema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rutinas_maquina.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clave_almacenada.cpp
    ${CMAKE_CURRENT_LIST_DIR}/claves_usuario.cpp
)
target_sources(genew_common PRIVATE ${_sistema_sources})
# Users' passwords are hashed with libsodium's argon2id.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
target_link_libraries(genew_common PUBLIC PkgConfig::SODIUM)

duvurov_add_tests(genew_sistema_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/registro_sistema_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rutinas_sistema_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rutinas_maquina_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/clave_almacenada_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/claves_usuario_test.cpp
    LIBS genew)

duvurov_add_tests(genew_sistema_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rutinas_sistema_gui_test.cpp
    LIBS genew)
