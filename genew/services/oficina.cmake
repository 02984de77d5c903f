# Office documents and PDF, the text browser for our own HTML, record documents and the
# print-format choice.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_registro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_registro.h
    ${CMAKE_CURRENT_LIST_DIR}/navegador_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/navegador_web.h
)

# The embedded browser, the window "Explorador Web" and the browser services (QtWebEngine).
target_sources(genew_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/navegador_web_incrustado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/navegador_web_incrustado.h
)
target_link_libraries(genew_web PRIVATE Qt6::PrintSupport)

duvurov_add_tests(genew_navegador_web_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/navegador_web_incrustado_gui_test.cpp
    LIBS genew Qt6::WebEngineWidgets Qt6::PrintSupport)
# PDF printing and viewing.
target_link_libraries(genew_ui PUBLIC Qt6::Pdf Qt6::PdfWidgets Qt6::PrintSupport)

duvurov_add_tests(genew_oficina_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/navegador_web_gui_test.cpp
    LIBS genew Qt6::Pdf Qt6::PdfWidgets Qt6::PrintSupport)

duvurov_add_tests(genew_oficina_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentos_registro_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)
