# General dialogs of the suite: viewers, pickers, list maintenance and the on-screen keypad.
# Each dialog adds its own target_sources block and its tests below.

# The detail viewer: a modal grid over a table or query that its caller prepares.
target_sources(genew PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_detalle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_detalle.h
)
