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

# duvurov_discover_tests(<target> <list> <filter> <labels> [<suffix> <variable=value>])
# The tests of <target> that GoogleTest's <filter> selects, with the labels, a time-out by label
# and the environment; with a suffix, the same tests once more under that name suffix with one
# more environment variable. The properties are set by a script of our own that CTest reads after
# the discovered tests: a list given through gtest_discover_tests(PROPERTIES) is flattened on the
# way ("db;slow" would set LABELS to "db" and a property named "slow"), and every property after
# it would be lost.
function(duvurov_discover_tests target list filter labels)
    set(timeout 300)
    if("slow" IN_LIST labels)
        set(timeout 1800)
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen")
    set(suffix)
    if(ARGC GREATER 5)
        set(suffix TEST_SUFFIX ${ARGV4})
        list(APPEND environment ${ARGV5})
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${filter}"
        TEST_LIST ${list}
        ${suffix})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake)
    file(WRITE ${script}
        "# Written by duvurov_discover_tests: the properties of the tests of ${target}\n"
        "# selected by \"${filter}\".\n"
        "if(${list})\n"
        "    set_tests_properties(\${${list}} PROPERTIES\n"
        "        LABELS \"${labels}\"\n"
        "        TIMEOUT ${timeout}\n"
        "        ENVIRONMENT \"${environment}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# duvurov_add_tests(<name> LABELS <label>... SOURCES <file>... LIBS <target>...
#                   [SLOW <gtest pattern>...] [DEPENDS <target>...] [EXTENDED_FONTS] [MOC])
# One test executable per library and label: fewer executables keep links and clean builds cheap.
# The shared test main creates the QApplication (offscreen) and knows the test PostgreSQL server.
# The tests that a SLOW pattern names ("Suite.Name", "*/Suite.Name/*") take the label "slow" as
# well, and its longer time-out. DEPENDS names targets that the tests run (the program).
# Tests named DISABLED_ are helpers that another test starts as a child process (a station of
# the concurrency tests, passing --gtest_also_run_disabled_tests): CTest does not list them.
# EXTENDED_FONTS runs every test of the program a second time with more fonts than
# scripts/install-deps' own (platform/testing/test_fonts.h), named with the suffix
# "/FuentesAmplias": for the code that picks faces.
# MOC runs Qt's meta-object compiler over the program's own sources, which only a program whose
# sources declare Q_OBJECT or Q_GADGET needs: without it a test program has no meta-object step
# and no meta-object source to compile (each a few seconds of a clean build, for about 140
# programs). The configuration fails when the word and the sources disagree.
function(duvurov_add_tests name)
    cmake_parse_arguments(T "EXTENDED_FONTS;MOC" "" "LABELS;SOURCES;LIBS;SLOW;DEPENDS" ${ARGN})
    if(NOT DUVUROV_TESTS)
        return()
    endif()
    duvurov_check_executable_folder(${name})
    set(declares)
    foreach(source IN LISTS T_SOURCES)
        get_filename_component(path ${source} ABSOLUTE)
        file(STRINGS ${path} found REGEX "^[ \t]*(Q_OBJECT|Q_GADGET)")
        if(found)
            list(APPEND declares ${source})
        endif()
    endforeach()
    if(declares AND NOT T_MOC)
        message(SEND_ERROR "${name}: ${declares} declare Q_OBJECT or Q_GADGET: add MOC to its "
                            "duvurov_add_tests")
    elseif(T_MOC AND NOT declares)
        message(SEND_ERROR "${name}: MOC is given, but none of its sources declares Q_OBJECT "
                            "or Q_GADGET")
    endif()
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ${T_MOC})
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
    if(T_EXTENDED_FONTS)
        duvurov_discover_tests(${name} ${name}_EXTENDED_FONTS_TESTS "-${helpers}" "${T_LABELS}"
            "/FuentesAmplias" "DUVUROV_TEST_FUENTES=amplio")
    endif()
endfunction()
