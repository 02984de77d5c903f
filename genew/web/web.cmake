# The embedded browser, the window "Explorador Web" and the browser services (QtWebEngine); the
# personal dashboard with its entry in the main window, and the CRM's web view.
target_sources(genew_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/instalacion_navegador.h
    ${CMAKE_CURRENT_LIST_DIR}/mi_dashboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mi_dashboard.h
    ${CMAKE_CURRENT_LIST_DIR}/navegador_web_incrustado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/navegador_web_incrustado.h
    ${CMAKE_CURRENT_LIST_DIR}/panel_personal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/panel_personal.h
    ${CMAKE_CURRENT_LIST_DIR}/vista_crm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vista_crm.h
)
target_link_libraries(genew_web PRIVATE Qt6::PrintSupport)

duvurov_add_tests(genew_navegador_web_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/navegador_web_incrustado_gui_test.cpp
    LIBS genew genew_web Qt6::WebEngineWidgets Qt6::PrintSupport)

duvurov_add_tests(genew_panel_personal_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel_personal_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/vista_crm_gui_test.cpp
    LIBS genew genew_web Qt6::WebEngineWidgets)
