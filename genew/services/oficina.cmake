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

# PDF printing and viewing.
target_link_libraries(genew_ui PUBLIC Qt6::Pdf Qt6::PdfWidgets Qt6::PrintSupport)

# LibreOffice takes seconds per conversion: its one test is slow. The Word packages written are
# read back by the independent zip reader of the spreadsheet tests.
duvurov_add_tests(genew_oficina_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/navegador_web_gui_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS genew Qt6::Pdf Qt6::PdfWidgets Qt6::PrintSupport ZLIB::ZLIB
    SLOW DocumentosOficina.DocumentosDeLibreOffice)

duvurov_add_tests(genew_oficina_db_tests MOC LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentos_registro_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# Word documents filled by their XML, PDF signatures through pdfsig, and the programs behind
# them (LibreOffice headless, the NSS tools).
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/conversion_libreoffice.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_firma.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_internos.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_procesos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_word.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_word.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_zip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentos_oficina_zip.h
)
find_package(ZLIB REQUIRED)
target_link_libraries(genew_ui PUBLIC Qt6::Xml ZLIB::ZLIB)
