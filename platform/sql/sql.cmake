# The SQL layer's connections, engines and catalogs: sources and tests.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/catalog_views_postgres.cpp
    ${CMAKE_CURRENT_LIST_DIR}/catalog_views_sqlite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_string.cpp
    ${CMAKE_CURRENT_LIST_DIR}/identifiers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/number_array.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_catalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_reader_role.cpp
    ${CMAKE_CURRENT_LIST_DIR}/report_functions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/secrets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite_catalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transaction.cpp
    ${CMAKE_CURRENT_LIST_DIR}/values.cpp
)

duvurov_add_tests(platform_sql_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/catalog_views_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/limits_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/row_view_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sql_error_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/transaction_db_test.cpp
    LIBS platform PkgConfig::LIBPQ)

# A server that goes away and comes back: each program starts a PostgreSQL server of its own.
duvurov_add_tests(platform_sql_outage_tests LABELS db slow
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_outage_db_test.cpp
    LIBS platform PkgConfig::LIBPQ)

duvurov_add_tests(platform_sql_slow_tests LABELS db slow
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_concurrency_test.cpp
    LIBS platform)

duvurov_add_tests(platform_connection_string_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_string_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/identifiers_test.cpp
    LIBS platform PkgConfig::LIBPQ)

duvurov_add_tests(platform_secrets_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/secrets_test.cpp
    LIBS platform)

# Backups of one catalog to a file and back.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/catalog_backup.cpp)
