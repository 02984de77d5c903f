# Helpers shared by every folder's CMakeLists.

# The program's files (structure files and their companions) have one layout, installed and in
# the build tree: the program in bin/, its files in share/duvurov/ beside it. The program finds
# them as ../share/duvurov from its own folder, so every executable of the build must lie one
# folder below the build's top (build/terminal/duvurov, build/genew/genew_data_tests, ...), where
# duvurov_program_files copies them.
set(DUVUROV_INSTALL_BINDIR bin)
set(DUVUROV_INSTALL_FILESDIR share/duvurov)
set(DUVUROV_BUILD_FILESDIR ${PROJECT_BINARY_DIR}/${DUVUROV_INSTALL_FILESDIR})

# Fails the configuration when an executable of the current folder would not find the program's
# files from where the build puts it.
function(duvurov_check_executable_folder name)
    get_filename_component(parent ${CMAKE_CURRENT_BINARY_DIR} DIRECTORY)
    if(NOT parent STREQUAL PROJECT_BINARY_DIR)
        message(FATAL_ERROR "${name}: the executables must be built one folder below the top of "
                            "the build tree, where ../share/duvurov holds the program's files")
    endif()
endfunction()

# duvurov_discover_tests(<target> <list> <filter> <labels>)
# The tests of <target> that GoogleTest's <filter> selects, with the labels, a time-out by label
# and the environment. The properties are set by a script of our own that CTest reads after the
# discovered tests: a list given through gtest_discover_tests(PROPERTIES) is flattened on the way
# ("db;slow" would set LABELS to "db" and a property named "slow"), and every property after it
# would be lost.
function(duvurov_discover_tests target list filter labels)
    set(timeout 300)
    if("slow" IN_LIST labels)
        set(timeout 1800)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${filter}"
        TEST_LIST ${list})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake)
    file(WRITE ${script}
        "# Written by duvurov_discover_tests: the properties of the tests of ${target}\n"
        "# selected by \"${filter}\".\n"
        "if(${list})\n"
        "    set_tests_properties(\${${list}} PROPERTIES\n"
        "        LABELS \"${labels}\"\n"
        "        TIMEOUT ${timeout}\n"
        "        ENVIRONMENT \"QT_QPA_PLATFORM=offscreen\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# duvurov_add_tests(<name> LABELS <label>... SOURCES <file>... LIBS <target>...
#                   [SLOW <gtest pattern>...] [DEPENDS <target>...])
# One test executable per library and label: fewer executables keep links and clean builds cheap.
# The shared test main creates the QApplication (offscreen) and knows the test PostgreSQL server.
# The tests that a SLOW pattern names ("Suite.Name", "*/Suite.Name/*") take the label "slow" as
# well, and its longer time-out. DEPENDS names targets that the tests run (the program).
# Tests named DISABLED_ are helpers that another test starts as a child process (a station of
# the concurrency tests, passing --gtest_also_run_disabled_tests): CTest does not list them.
function(duvurov_add_tests name)
    cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS;SLOW;DEPENDS" ${ARGN})
    if(NOT DUVUROV_TESTS)
        return()
    endif()
    duvurov_check_executable_folder(${name})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} duvurov_testmain GTest::gmock GTest::gtest)
    # A test program's own code is compiled without optimisation, whatever the build type: it
    # does little work of its own at run time (the libraries it drives keep the build's level),
    # and -O0 compiles its batches in about a third of the time of -O2 with debug information,
    # which the test programs spend most of a clean build on.
    target_compile_options(${name} PRIVATE
        -include ${PROJECT_SOURCE_DIR}/platform/testing/qt_printers.h ${DUVUROV_TEST_OPTIMIZATION})
    add_dependencies(${name} duvurov_program_files ${T_DEPENDS})

    set(helpers "*DISABLED_*")
    if(T_SLOW)
        list(JOIN T_SLOW ":" slow)
        duvurov_discover_tests(${name} ${name}_SLOW_TESTS "${slow}-${helpers}"
            "${T_LABELS};slow")
        duvurov_discover_tests(${name} ${name}_TESTS "-${slow}:${helpers}" "${T_LABELS}")
    else()
        duvurov_discover_tests(${name} ${name}_TESTS "-${helpers}" "${T_LABELS}")
    endif()
endfunction()
