# The SQL layer's functions: sources and tests.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sqlite_functions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_functions.cpp
)

# The tests talk to the engines through their C interfaces, as the functions do.
duvurov_add_tests(platform_sqlfunctions_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_functions_test.cpp
    LIBS platform SQLite::SQLite3 PkgConfig::LIBPQ)

# Functions that the modules add to the databases, installed by both engines.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/extra_functions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extra_functions.h
)
duvurov_add_tests(platform_extra_functions_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/extra_functions_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/number_array_db_test.cpp
    LIBS platform)
