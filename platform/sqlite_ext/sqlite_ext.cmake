# The SQL layer's SQLite functions and collations as a loadable extension, so that an
# administrator reads, fixes and exports the databases with the sqlite3 shell: the collations
# that the tables' columns and indexes name, duv_fold that the contents indexes' triggers call,
# like() and SQL Server's functions, all from the same sources as the program's connections.
# The few sources that the registration needs are compiled again here rather than taken from
# the static platform library, whose unity objects would bring the whole SQL layer, Qt's widgets
# and libpq into the shell; extension_api.h turns their sqlite3_* calls into calls through the
# loading SQLite's routines.
#
# Installed in lib/duvurov/ beside bin/, and built at the same place under the build's top, so
# that a program or test one folder below the top finds it as ../lib/duvurov/duvurov.so.
set(DUVUROV_INSTALL_EXTENSIONDIR lib/duvurov)
add_library(duvurov_sqlite MODULE
    ${CMAKE_CURRENT_LIST_DIR}/extension.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extension_api.h
    ${CMAKE_CURRENT_SOURCE_DIR}/sql/sqlite_functions.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sql/like_pattern.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sql/sqlserver_types.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sql/sql_error.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sql/secrets.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sql/tokenizer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/errors.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/datetime.cpp
)
target_include_directories(duvurov_sqlite PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The module runs inside the engine's shell, which carries no sanitizer runtime: it is compiled
# and linked without the sanitizers that a checking build adds to every flag line.
target_compile_options(duvurov_sqlite PRIVATE
    -include ${CMAKE_CURRENT_LIST_DIR}/extension_api.h -fno-sanitize=all)
# The file's name gives SQLite the entry point's (duvurov.so: sqlite3_duvurov_init); only the
# entry point is exported. A source missing from the list fails the link, not the load.
set_target_properties(duvurov_sqlite PROPERTIES
    PREFIX ""
    OUTPUT_NAME duvurov
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${DUVUROV_INSTALL_EXTENSIONDIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC OFF)
target_link_options(duvurov_sqlite PRIVATE -fno-sanitize=all -Wl,--no-undefined)
target_link_libraries(duvurov_sqlite PRIVATE Qt6::Core ICU::uc ICU::i18n)
install(TARGETS duvurov_sqlite LIBRARY DESTINATION ${DUVUROV_INSTALL_EXTENSIONDIR})
