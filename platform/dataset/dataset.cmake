# The data set: fields, states, events, data links and the Qt model for grids.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/data_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset_editing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset_navigation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/row_set.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql_row_writer.cpp
)

duvurov_add_tests(platform_dataset_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dataset_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/dataset_editing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/field_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/parameters_test.cpp
    LIBS platform)

duvurov_add_tests(platform_dataset_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dataset_model_test.cpp
    LIBS platform)
