# The registry stand-in: a store file in the user's configuration folder.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
)

duvurov_add_tests(platform_registry_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp
    LIBS platform)
