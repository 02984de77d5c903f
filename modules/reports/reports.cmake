# Listings and custom reports: the listings, the users' queries and reports, and the record
# documents.
add_library(modulo_informes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes.h
)
target_include_directories(modulo_informes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer; the listings' pages go to the
# print module's page store and its PDF and printer outputs.
target_link_libraries(modulo_informes PUBLIC genew_app modulo_impresion platform
    Qt6::PrintSupport)

# The run-time listing report: the banded engine over any data set.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/listado_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listado_informe.h
    ${CMAKE_CURRENT_LIST_DIR}/restricciones_listado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/restricciones_listado.h
)

# The report preview window over a listing's pages.
target_sources(modulo_informes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_informe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_informe.h
)
duvurov_add_tests(modulo_informes_vista_previa_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/vista_previa_informe_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)

# The run-time listing on each database engine: its PDF pages read back, its layout, its
# filters, a cancelled run and the restrictions block.
duvurov_add_tests(modulo_informes_listado_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/listado_informe_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_informes genew)
