# The SQL layer's translator: sources and tests.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/like_pattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlserver_types.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tokenizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translator_ddl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translator_expressions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translator_query.cpp
)

duvurov_add_tests(platform_translator_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/like_pattern_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/translator_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/translator_fuzz_test.cpp
    LIBS platform)

# The translated statements on the engines, through their C interfaces.
duvurov_add_tests(platform_translator_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/translator_engines_test.cpp
    LIBS platform SQLite::SQLite3 PkgConfig::LIBPQ)
