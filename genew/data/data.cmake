# Data-access components: the connection, the tables and queries, the data sources and grids.
target_sources(genew_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/component_routines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/conexion_ado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_binding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/estado_conexion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid.h
    ${CMAKE_CURRENT_LIST_DIR}/grid_editing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_export.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_export_xlsx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_model.h
    ${CMAKE_CURRENT_LIST_DIR}/grid_paging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/query.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rutinas_rejilla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sesion_empresa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sesion_programa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table.h
    ${CMAKE_CURRENT_LIST_DIR}/table_editing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_filters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_navigation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_search.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_windows.cpp
)
# The grid's spreadsheets.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
target_link_libraries(genew_data PUBLIC PkgConfig::XLSXWRITER)

duvurov_add_tests(genew_data_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/component_routines_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/grid_export_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sesion_programa_test.cpp
    LIBS genew)

duvurov_add_tests(genew_data_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/query_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/table_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/table_windows_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/table_search_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/table_filters_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/table_editing_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/data_source_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/conexion_ado_db_test.cpp
    LIBS genew)

# The grid on the offscreen screen (a walk through 100,000 rows is slow), and its export read
# back (the workbooks are unzipped with zlib by the tests' own reader).
find_package(ZLIB REQUIRED)
duvurov_add_tests(genew_data_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_gui_test.cpp
    LIBS genew
    SLOW "*/RejillaGui.TeclasYBarraRecorrenCienMilFilas/*")

duvurov_add_tests(genew_data_export_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_export_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/xlsx_test_reader.cpp
    LIBS genew ZLIB::ZLIB)
