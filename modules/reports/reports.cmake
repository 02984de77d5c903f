# Listings and custom reports: the listings, the users' queries and reports, and the record
# documents.
add_library(modulo_informes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes.h
)
target_include_directories(modulo_informes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface is in the framework's composition layer.
target_link_libraries(modulo_informes PUBLIC genew_app platform)
