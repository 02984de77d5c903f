# General dialogs of the suite: viewers, pickers, list maintenance and the on-screen keypad.
# Each dialog adds its own target_sources block and its tests below.

# The small dialogs (calculator, text editor), the general dialogs' installation, list
# maintenance with the from/to selection, and the on-screen keypad. The general data module's
# from/to clause lives with the data module but needs the from/to dialog.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/calculadora.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calculadora.h
    ${CMAKE_CURRENT_LIST_DIR}/dialogos_generales.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogos_generales.h
    ${CMAKE_CURRENT_LIST_DIR}/editor_textos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_textos.h
    ${CMAKE_CURRENT_LIST_DIR}/mantenimiento_lista.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mantenimiento_lista.h
    ${CMAKE_CURRENT_LIST_DIR}/teclado_pantalla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teclado_pantalla.h
    ${CMAKE_CURRENT_LIST_DIR}/clausula_where_tabla.cpp
)

# The message box that shows every message, question and prompt, and the program's presenter
# built on it.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mensaje_general.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mensaje_general.h
    ${CMAKE_CURRENT_LIST_DIR}/presentador_mensajes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presentador_mensajes.h
)

duvurov_add_tests(genew_mensaje_general_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mensaje_general_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/presentador_mensajes_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_dialogos_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogos_pequenos_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_dialogos_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mantenimiento_lista_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/teclado_pantalla_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The detail viewer: a modal grid over a table or query that its caller prepares.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_detalle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_detalle.h
)

# The field viewer (one record as rows of name and value), the record viewers and the record
# editor built on it, and the general data module's record dialog and pick-list check.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_campos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_campos.h
    ${CMAKE_CURRENT_LIST_DIR}/tablas_conexion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablas_conexion.h
    ${CMAKE_CURRENT_LIST_DIR}/visores_registro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visores_registro.h
)

duvurov_add_tests(genew_visor_campos_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visor_campos_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_visores_registro_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visores_registro_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The installation diagnostics and the personal configuration (the user's own settings and
# password).
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_personal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_personal.h
    ${CMAKE_CURRENT_LIST_DIR}/diagnostico_instalacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/diagnostico_instalacion.h
)

duvurov_add_tests(genew_configuracion_personal_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/configuracion_personal_gui_test.cpp
    LIBS genew)

duvurov_add_tests(genew_configuracion_personal_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/configuracion_personal_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/diagnostico_instalacion_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The record copy to other companies and the choice of the companies of a consolidation, with
# the general data module's routine that keeps that choice.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/copia_empresas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/copia_empresas.h
    ${CMAKE_CURRENT_LIST_DIR}/copia_empresas_registros.cpp
)

duvurov_add_tests(genew_copia_empresas_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/copia_empresas_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The document-responsibility dialog.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/responsabilidad_documental.cpp
    ${CMAKE_CURRENT_LIST_DIR}/responsabilidad_documental.h
)

duvurov_add_tests(genew_responsabilidad_documental_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/responsabilidad_documental_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The chart viewer (drawn with Qt Charts) and the audio recorder, with their tests.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visor_graficos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_graficos.h
    ${CMAKE_CURRENT_LIST_DIR}/grabadora_audio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grabadora_audio.h
)
target_link_libraries(genew_ui PUBLIC Qt6::Charts)

duvurov_add_tests(genew_graficos_audio_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visor_graficos_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/grabadora_audio_gui_test.cpp
    LIBS genew Qt6::Charts Qt6::PrintSupport)

# The plain progress window of long operations, installed behind the services form's
# MensajeProgreso.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ventana_progreso.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ventana_progreso.h
)

duvurov_add_tests(genew_ventana_progreso_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ventana_progreso_gui_test.cpp
    LIBS genew)
