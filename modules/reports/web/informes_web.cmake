# The listings' windows on the embedded browser: the documents of a record (web pages in its
# preview pane) and the custom report designer (its SQL view). They link QtWebEngine privately,
# as genew_web does, so that only the programs that show them, and their tests, load it; the
# module reaches them through the entries the program's start-up fills
# (InstalarVentanasWebInformes, modulo_sistema_informes_web.h).
add_library(modulo_informes_web STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_informes_web.h
)
target_link_libraries(modulo_informes_web PUBLIC modulo_informes genew_modulos genew_ui platform)

# The documents of a record (DOCUTRON links and BLOBTAB objects): the window, its preview pane
# (QtPdf for PDF files) and its mailing. Web pages show in the framework's embedded browser
# (genew_web); its header is a QWebEngineView, so the window's sources compile with QtWebEngine's
# headers.
find_package(Qt6 REQUIRED COMPONENTS Pdf PdfWidgets WebEngineWidgets)
target_sources(modulo_informes_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/documentos_electronicos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_electronicos.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_electronicos_comun.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_electronicos_vista.cpp
)
target_link_libraries(modulo_informes_web PRIVATE genew_web Qt6::Pdf Qt6::PdfWidgets
    Qt6::WebEngineWidgets)
duvurov_add_tests(modulo_informes_documentos_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentos_electronicos_db_test.cpp
    LIBS modulo_informes_web genew Qt6::Pdf Qt6::PdfWidgets)

# The custom report designer: its lists, its reports in FILTRO, its checks and its SQL view.
target_sources(modulo_informes_web PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/disenador_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/disenador_informes.h
    ${CMAKE_CURRENT_LIST_DIR}/disenador_informes_almacen.cpp
)
duvurov_add_tests(modulo_informes_disenador_informes_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/disenador_informes_db_test.cpp
    LIBS modulo_informes_web genew)
