# The print engine: the print formats, their instruction language, the driver that runs them over a
# header and its lines, and its outputs (printer, page store, PDF). It draws PDFs through the
# platform's PDF writer.
add_library(modulo_impresion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_sistema_impresion.h
    ${CMAKE_CURRENT_LIST_DIR}/diseno_impreso.h
    ${CMAKE_CURRENT_LIST_DIR}/destinos_impreso.h
    ${CMAKE_CURRENT_LIST_DIR}/motor_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/motor_impresion.h
    ${CMAKE_CURRENT_LIST_DIR}/elementos_impreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/simbolos_impreso.cpp
)
# Data elements: fields, memos, linked tables, analysis groups, expressions, running totals.
target_sources(modulo_impresion PRIVATE ${CMAKE_CURRENT_LIST_DIR}/datos_impreso.cpp)
# The TicketBAI block of invoices.
target_sources(modulo_impresion PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ticketbai_impreso.cpp)
target_include_directories(modulo_impresion PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The module interface and the framework's forms, dialogs and data module; not the composition.
target_link_libraries(modulo_impresion PUBLIC genew_modulos genew_ui platform platform_pdf platform_barcode
    Qt6::PrintSupport)

# The instruction language of a print format and its text formatting tags.
include(${CMAKE_CURRENT_LIST_DIR}/instrucciones.cmake)
# Page coordinate mapping, the text-mode channel and the fonts the formats name.
include(${CMAKE_CURRENT_LIST_DIR}/geometria.cmake)

# The engine over IMPRESO and its work tables, on each database engine, to PDF files and printers.
duvurov_add_tests(modulo_impresion_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/motor_impresion_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/motor_impresion_db_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/simbolos_impreso_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/elementos_impreso_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ticketbai_impreso_db_test.cpp
    LIBS modulo_impresion genew platform_barcode_lectores
    # Every symbology written, rasterised and read back on each target: minutes, not seconds.
    SLOW */SimbolosImpresoDb.CadaSimbologiaSeLeeEnElPDFYEnLaImpresora/*)

# The printer path through a print server of the test's own (a private CUPS scheduler).
duvurov_add_tests(modulo_impresion_cups_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/impresora_cups_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servidor_cups_prueba.h
            ${CMAKE_CURRENT_LIST_DIR}/motor_impresion_db_test_support.h
    LIBS modulo_impresion genew platform_barcode_lectores)

# Text, Word and PDF-merge outputs, and documents printed with their stored attachments.
target_sources(modulo_impresion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/salidas_impreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/salidas_impreso.h
    ${CMAKE_CURRENT_LIST_DIR}/adjuntos_impreso.cpp
)
duvurov_add_tests(modulo_impresion_salidas_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/salidas_impreso_test.cpp
    LIBS modulo_impresion genew)
# LibreOffice takes seconds per conversion: the tests that convert Word documents are slow.
duvurov_add_tests(modulo_impresion_salidas_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/salidas_impreso_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/motor_impresion_db_test_support.h
    LIBS modulo_impresion genew Qt6::Pdf
    SLOW */SalidasImpresoDb.DocumentosWordAdjuntosEnElPDF/*
         */SalidasImpresoDb.DocumentosWordAdjuntosEnLaImpresora/*
         */SalidasImpresoDb.DocumentoModeloPorRegistro/*
         */SalidasImpresoDb.DocumentosConSusAdjuntosAlmacenados/*)

# The print-format editor (the form over IMPRESO) and the print control log (CTRLIMPR).
target_sources(modulo_impresion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/control_impresion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_impresos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_impresos.h
)
duvurov_add_tests(modulo_impresion_control_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_impresion_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/editor_impresos_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/control_impresion_db_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/motor_impresion_db_test_support.h
    LIBS modulo_impresion genew)

# The page store and the print preview window over it; the engine's preview run and the
# window's actions.
target_sources(modulo_impresion PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/almacen_paginas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/almacen_paginas.h
    ${CMAKE_CURRENT_LIST_DIR}/hoja_pagina.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hoja_pagina.h
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_impreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_impreso.h
    ${CMAKE_CURRENT_LIST_DIR}/vista_previa_motor.cpp
)
duvurov_add_tests(modulo_impresion_vista_previa_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/vista_previa_impreso_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/motor_impresion_db_test_support.h
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS modulo_impresion genew)
