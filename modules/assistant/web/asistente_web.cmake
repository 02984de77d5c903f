# The entry point with its access levels, and the chat window on the embedded browser, in a
# library of their own that links QtWebEngine privately (as genew_web does): only the programs
# that show the chat, and its tests, load it. The module reaches them through the entries the
# program's start-up fills (InstalarVentanasWebAsistente, modulo_sistema_asistente_web.h).
add_library(modulo_asistente_web STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_asistente_web.h
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia.h
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia_pagina.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia_pagina.h
    ${CMAKE_CURRENT_LIST_DIR}/chat_ia_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consulta_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consulta_ia.h
)
target_link_libraries(modulo_asistente_web PUBLIC modulo_asistente genew_modulos genew_ui platform)
# The bridge script, a resource of the library (initialised by the code that reads it: a static
# library would otherwise drop it).
qt_add_resources(recursos_puente_chat ${CMAKE_CURRENT_LIST_DIR}/../pagina/puente_chat.qrc)
target_sources(modulo_asistente_web PRIVATE ${recursos_puente_chat})
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
target_link_libraries(modulo_asistente_web PRIVATE Qt6::WebEngineWidgets Qt6::WebChannel
    Qt6::PrintSupport)

# The window offscreen against a stand-in of the service over TLS, on each engine.
duvurov_add_tests(chat_ia_tests LABELS gui db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/chat_ia_gui_test.cpp
    LIBS modulo_asistente_web genew Qt6::WebEngineWidgets Qt6::Network Qt6::Test)
