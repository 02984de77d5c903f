# General data module: the statement runners, table names and temporary tables, texts by
# language, the error log and the reports of failed statements, tables opened in a known state, the queries of its callers, records
# looked up by key, counters and inserts that retry on a key clash.
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/archivos_ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/identificador_puesto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_datos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modulo_datos.h
    ${CMAKE_CURRENT_LIST_DIR}/nombres_tablas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sentencias_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/textos_idioma.cpp
    ${CMAKE_CURRENT_LIST_DIR}/textos_idioma.h
    ${CMAKE_CURRENT_LIST_DIR}/registro_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fallos_sentencias.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fallos_sentencias.h
    ${CMAKE_CURRENT_LIST_DIR}/apertura_tablas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ejecutar_query.cpp
    ${CMAKE_CURRENT_LIST_DIR}/buffer_sentencias.h
    ${CMAKE_CURRENT_LIST_DIR}/sentencias_ado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/insert_sql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/incidencias.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posiciones_tabla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bloqueos_registro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/navegacion_consultas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/copia_tablas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ciclo_modulo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busquedas_registros.cpp
    ${CMAKE_CURRENT_LIST_DIR}/contadores.cpp
    ${CMAKE_CURRENT_LIST_DIR}/campos_no_visibles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registro_actividad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/acceso_usuarios.cpp
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_usuario.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_formularios.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formatos_personalizados.cpp
)

duvurov_add_tests(genew_datamodule_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/archivos_ini_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/nombres_tablas_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/textos_idioma_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/registro_log_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/buffer_sentencias_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/campos_no_visibles_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/registro_actividad_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servicios_formularios_test.cpp
    LIBS genew)

duvurov_add_tests(genew_datamodule_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sentencias_sql_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/nombres_tablas_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/textos_idioma_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/apertura_tablas_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ejecutar_query_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/incidencias_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sentencias_ado_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/posiciones_tabla_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/bloqueos_registro_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/navegacion_consultas_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/copia_tablas_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ciclo_modulo_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/busquedas_registros_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/contadores_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/acceso_usuarios_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/configuracion_usuario_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/formatos_personalizados_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fallos_sentencias_db_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# Currencies and amounts in words; bank and tax identifiers.
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/identificadores_fiscales.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monedas.cpp
)
duvurov_add_tests(genew_datamodule_identificadores_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/identificadores_fiscales_test.cpp
    LIBS genew)
duvurov_add_tests(genew_datamodule_monedas_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/identificadores_fiscales_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/monedas_db_test.cpp
    LIBS genew)

# Record services: changes by key, document duplication, dependent records and change
# tracking, analysis groups, statement parameters and number series.
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/transacciones_registros.h
    ${CMAKE_CURRENT_LIST_DIR}/edicion_registros.cpp
    ${CMAKE_CURRENT_LIST_DIR}/duplicacion_registros.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registros_asociados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/series_numeracion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parametros_sentencias.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grupos_analisis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utilidades_campos.cpp
)
duvurov_add_tests(genew_datamodule_registros_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/edicion_registros_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/duplicacion_registros_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/registros_asociados_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/series_numeracion_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/parametros_sentencias_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/grupos_analisis_db_test.cpp
    LIBS genew)
duvurov_add_tests(genew_datamodule_registros_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/parametros_sentencias_test.cpp
    LIBS genew)

# Mail settings, mail templates and certificates.
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_correo.cpp
)
duvurov_add_tests(genew_datamodule_correo_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/configuracion_correo_db_test.cpp
    LIBS genew Qt6::Network)

# Delimited text export and import of records.
target_sources(genew_datamodule PRIVATE ${CMAKE_CURRENT_LIST_DIR}/texto_registros.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogo_archivo_texto.h)
duvurov_add_tests(genew_datamodule_texto_registros_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/texto_registros_db_test.cpp
    LIBS genew)

# Spreadsheet export of records, its workbooks read back by the tests' own reader (zlib).
target_sources(genew_datamodule PRIVATE ${CMAKE_CURRENT_LIST_DIR}/exportacion_excel.cpp)
find_package(ZLIB REQUIRED)
duvurov_add_tests(genew_datamodule_exportacion_excel_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/exportacion_excel_db_test.cpp
            ${PROJECT_SOURCE_DIR}/genew/data/xlsx_test_reader.cpp
    LIBS genew ZLIB::ZLIB)

# Program windows, text printing, stored documents and texts, workstation services (the
# voice-note player records through QtMultimedia).
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dialogo_registro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/empresas_consolidacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/herramientas_dialogos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/herramientas_documentos.h
    ${CMAKE_CURRENT_LIST_DIR}/ventanas_programa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/impresion_textos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texto_rtf.h
    ${CMAKE_CURRENT_LIST_DIR}/documentos_blob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reproductor_audio.h
    ${CMAKE_CURRENT_LIST_DIR}/reproductor_audio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/puesto_trabajo.cpp
)
target_link_libraries(genew_datamodule PUBLIC Qt6::Multimedia)
duvurov_add_tests(genew_datamodule_documentos_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentos_blob_db_test.cpp
    LIBS genew)
duvurov_add_tests(genew_datamodule_ventanas_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ventanas_programa_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/puesto_trabajo_gui_test.cpp
    LIBS genew Qt6::PrintSupport)

# INI records, grid layouts and the module's grid services (record buffer, notices, column
# fitting, combo box items).
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/registros_ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/disposicion_rejillas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_rejillas.cpp
)
duvurov_add_tests(genew_datamodule_rejillas_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/registros_ini_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servicios_rejillas_gui_test.cpp
    LIBS genew)
duvurov_add_tests(genew_datamodule_rejillas_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/disposicion_rejillas_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servicios_rejillas_db_test.cpp
    LIBS genew)

# Report printing and export (the report engine is reached through HerramientasInformes()),
# grid columns added by text, record duplication, notices; the programmable listing's test.
target_sources(genew_datamodule PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/servicios_informes.h
    ${CMAKE_CURRENT_LIST_DIR}/servicios_informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rejilla_registro_avisos.cpp
)
duvurov_add_tests(genew_datamodule_informes_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/servicios_informes_gui_test.cpp
    LIBS genew Qt6::PrintSupport)
duvurov_add_tests(genew_datamodule_informes_db_tests LABELS db gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rejilla_registro_avisos_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/listado_programable_db_test.cpp
    LIBS genew Qt6::PrintSupport)
