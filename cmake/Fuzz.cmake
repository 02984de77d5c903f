# Fuzzing builds (DUVUROV_FUZZ=ON, clang only; scripts/fuzz configures them): every library is
# compiled with libFuzzer's coverage and AddressSanitizer and UndefinedBehaviorSanitizer, and
# fuzz/ adds one program per target. Nothing else of the tree is built by scripts/fuzz: it asks
# for the fuzz targets only, which need the libraries below the dialogs.
if(NOT DUVUROV_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DUVUROV_FUZZ necesita clang (CMAKE_CXX_COMPILER=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
