# Forms and controls built in code: Qt widgets that are components, with single-handler events.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls.h
    ${CMAKE_CURRENT_LIST_DIR}/data_controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_controls.h
    ${CMAKE_CURRENT_LIST_DIR}/form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form.h
)

duvurov_add_tests(platform_forms_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/forms_gui_test.cpp
    LIBS platform)

duvurov_add_tests(platform_forms_data_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_controls_gui_test.cpp
    LIBS platform)
