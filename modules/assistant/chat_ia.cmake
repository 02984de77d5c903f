# The entry point with its access levels, and the chat window on the embedded browser. The
# window is the module's only user of QtWebEngine, linked privately: its headers stay inside.
target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia_pagina.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia_pagina.h
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consulta_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consulta_ia.h
)
# The bridge script, a resource of the library (initialised by the code that reads it: a static
# library would otherwise drop it).
qt_add_resources(recursos_puente_chat ${CMAKE_CURRENT_LIST_DIR}/pagina/puente_chat.qrc)
target_sources(modulo_asistente PRIVATE ${recursos_puente_chat})
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
target_link_libraries(modulo_asistente PRIVATE Qt6::WebEngineWidgets Qt6::WebChannel
    Qt6::PrintSupport)

# The window offscreen against a stand-in of the service over TLS, on each engine.
duvurov_add_tests(chat_ia_tests LABELS gui db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/chat_ia_gui_test.cpp
    LIBS modulo_asistente genew Qt6::WebEngineWidgets Qt6::Network Qt6::Test)
