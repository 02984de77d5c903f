# Search: the general and classic search forms, the procedures that open them from a code
# prompt, and the filter builder.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/enlace_busqueda_clasica.h
    ${CMAKE_CURRENT_LIST_DIR}/enlace_busqueda_clasica.cpp
)
