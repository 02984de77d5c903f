# Outside transfers: a libcurl transfer on a thread of its own with its own cancellation, and the
# HTTP request that the web-service clients build on. A library of its own, free of business
# rules, so that only what talks to outside servers links libcurl.
add_library(platform_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/transfer_error.h
    ${CMAKE_CURRENT_LIST_DIR}/transfer_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transfer.h
    ${CMAKE_CURRENT_LIST_DIR}/transfer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_request.h
    ${CMAKE_CURRENT_LIST_DIR}/http_request.cpp
)
target_link_libraries(platform_net PUBLIC platform CURL::libcurl PRIVATE Qt6::Network)

# Against an HTTP stand-in server on loopback (http_test_server.h), plain and with TLS.
duvurov_add_tests(platform_net_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/transfer_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/http_request_test.cpp
    LIBS platform_net Qt6::Network)
