# Data-access components: the connection, the tables and queries, the data sources and grids.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_params.cpp
)

duvurov_add_tests(genew_data_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_test.cpp
    LIBS genew)

duvurov_add_tests(genew_data_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_db_test.cpp
    LIBS genew)
