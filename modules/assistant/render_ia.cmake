target_sources(modulo_asistente PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/render_chat_ia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_chat_ia.h
)
# Markdown to HTML (CommonMark with tables, raw HTML off).
find_package(md4c CONFIG REQUIRED)
target_link_libraries(modulo_asistente PRIVATE md4c::md4c-html)
# The program's own page template and standing instructions, used when the program folder has no
# "IAHTMLTemplate.html" or "AskAIPrompt.md".
qt_add_resources(modulo_asistente plantilla_chat_ia
    PREFIX /asistente
    BASE ${CMAKE_CURRENT_LIST_DIR}/pagina
    FILES ${CMAKE_CURRENT_LIST_DIR}/pagina/IAHTMLTemplate.html
          ${CMAKE_CURRENT_LIST_DIR}/pagina/AskAIPrompt.md
)
# The page of a conversation: Markdown, question headings, SQL buttons, maps against a loopback
# stand-in of the geocoding service, the template and the token page; answers written against it.
duvurov_add_tests(render_chat_ia_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_chat_ia_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/render_chat_ia_hostil_test.cpp
    LIBS modulo_asistente Qt6::Network)
