# The interface of the system's modules and the program's registry of them: the one part of the
# framework that every module links, whatever else of it the module uses.
target_sources(genew_modulos PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/modulos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulos.h
)

# The modules' order of creation and shutdown.
duvurov_add_tests(genew_modulos_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/modulos_test.cpp
    LIBS genew_modulos)
