# Helpers shared by every folder's CMakeLists.

# duvurov_add_tests(<name> LABELS <label>... SOURCES <file>... LIBS <target>...)
# One test executable per library and label: fewer executables keep links and clean builds cheap.
# The shared test main creates the QApplication (offscreen) and knows the test PostgreSQL server.
function(duvurov_add_tests name)
    cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
    if(NOT DUVUROV_TESTS)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} duvurov_testmain GTest::gmock GTest::gtest)
    target_compile_options(${name} PRIVATE
        -include ${PROJECT_SOURCE_DIR}/platform/testing/qt_printers.h)
    set(timeout 300)
    if("slow" IN_LIST T_LABELS)
        set(timeout 1800)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${timeout}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
