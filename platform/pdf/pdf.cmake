# The PDF writer: the library platform_pdf. Drawing calls in millimetres become a PDF 1.4 file of
# standard Type 1 fonts or embedded TrueType subsets, vectors and uncompressed RGB images; no
# business rules.
add_library(platform_pdf STATIC
    ${CMAKE_CURRENT_LIST_DIR}/pdf_fuentes.h
    ${CMAKE_CURRENT_LIST_DIR}/pdf_fuentes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pdf_sintaxis.h
    ${CMAKE_CURRENT_LIST_DIR}/pdf_sintaxis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pdf_vectorial_writer.h
    ${CMAKE_CURRENT_LIST_DIR}/pdf_vectorial_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pdf_union.h
    ${CMAKE_CURRENT_LIST_DIR}/pdf_union.cpp
)
# Joining PDF files (documents with their attachments) through libqpdf.
pkg_check_modules(LIBQPDF REQUIRED IMPORTED_TARGET GLOBAL libqpdf)
target_link_libraries(platform_pdf PUBLIC platform PRIVATE PkgConfig::LIBQPDF)
# qpdf 11 asks its users to say how far they moved off its old smart pointer; we use none of it.
target_compile_definitions(platform_pdf PRIVATE POINTERHOLDER_TRANSITION=4)

# Golden bytes, the drawing calls' content lines, every file read back by qpdf and pdftotext, and
# the embedded subsets read back by FreeType; and all of it again with the fonts a site's machine
# often has besides ours, which take the standard names to faces that cannot be embedded.
duvurov_add_tests(platform_pdf_tests LABELS unit EXTENDED_FONTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_vectorial_writer_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/pdf_lectores_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/pdf_fuentes_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/pdf_union_test.cpp
    LIBS platform_pdf)
