# Application services: the services form, its values and the form framework.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/adaptacion_formularios.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apertura_formulario.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aplicacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aplicacion.h
    ${CMAKE_CURRENT_LIST_DIR}/aspecto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/configuracion_formularios.cpp
    ${CMAKE_CURRENT_LIST_DIR}/creacion_servicios.cpp
    ${CMAKE_CURRENT_LIST_DIR}/creacion_tablas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/empresas_bd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/estructuras.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geneinic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/herramientas_servicios.h
    ${CMAKE_CURRENT_LIST_DIR}/gestion_excepciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instalacion_teclas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instalacion_teclas.h
    ${CMAKE_CURRENT_LIST_DIR}/manejadores_estandar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/manejadores_estandar.h
    ${CMAKE_CURRENT_LIST_DIR}/menus_usuario.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menus_usuario.h
    ${CMAKE_CURRENT_LIST_DIR}/registro_relacionado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registro_relacionado.h
    ${CMAKE_CURRENT_LIST_DIR}/scripts_tabla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_estandar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_maquina.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tema_servicios.cpp
    ${CMAKE_CURRENT_LIST_DIR}/temas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/temas.h
    ${CMAKE_CURRENT_LIST_DIR}/teclas_estandar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teclas_estandar.h
    ${CMAKE_CURRENT_LIST_DIR}/transacciones.cpp
)

duvurov_add_tests(genew_services_tests LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/geneinic_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/estructuras_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/empresas_bd_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gestion_excepciones_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/temas_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/manejadores_estandar_test.cpp
    LIBS genew PkgConfig::LIBPQ)

# The program's application class: its test program runs under it (and not under the plain
# QApplication of the other test programs).
duvurov_add_tests(genew_services_gui_tests MOC LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/adaptacion_formularios_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/aplicacion_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/aspecto_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tema_servicios_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/configuracion_formularios_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/teclas_estandar_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/teclas_estandar_rejilla_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servicios_estandar_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/manejadores_estandar_gui_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/menus_usuario_gui_test.cpp
    # The theme's information image opens the browser window.
    LIBS genew genew_web)

# The installation's test installs the build into a folder of its own and runs the program there:
# both programs and the SQLite extension that the build installs must be built before it runs.
duvurov_add_tests(genew_services_db_tests MOC LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/adaptacion_formularios_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/configuracion_formularios_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/scripts_tabla_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/creacion_servicios_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/creacion_tablas_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/empresas_bd_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/transacciones_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/instalacion_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gestion_excepciones_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/servicios_estandar_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/manejadores_estandar_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/apertura_formulario_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/menus_usuario_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/teclas_estandar_db_test.cpp
    LIBS genew PkgConfig::LIBPQ
    DEPENDS duvurov duvurov-demo duvurov_sqlite
    # Every table of the structure files made one by one: minutes on a busy PostgreSQL server.
    SLOW "*/CreacionTablasDb.AbrirCadaTablaLaCrea/*")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/instalacion_db_test.cpp PROPERTIES
    COMPILE_DEFINITIONS
        "DUVUROV_BUILD_DIR=\"${PROJECT_BINARY_DIR}\";DUVUROV_CMAKE_COMMAND=\"${CMAKE_COMMAND}\"")

# The databases the program makes, opened with the engines' own shells as an administrator opens
# them: sqlite3 with the program's loadable extension (built first), and psql.
duvurov_add_tests(genew_herramientas_externas_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/herramientas_externas_db_test.cpp
    LIBS genew
    DEPENDS duvurov_sqlite)

# Backup and restore, the side menu and its search, the main form's activation.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/activacion_principal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/activacion_principal.h
    ${CMAKE_CURRENT_LIST_DIR}/copias_seguridad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_lateral.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_lateral.h
)
duvurov_add_tests(genew_services_copias_menu_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/copias_seguridad_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/menu_lateral_db_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/activacion_principal_db_test.cpp
    LIBS genew)

# Main-form views: the report look and logo, the window menu, error lists, tree printing, the
# dictation mark and the restart after a settings change.
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/informe_rapido.cpp
    ${CMAKE_CURRENT_LIST_DIR}/informe_rapido.h
    ${CMAKE_CURRENT_LIST_DIR}/utilidades_vista.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utilidades_vista.h
)
duvurov_add_tests(genew_services_vistas_gui_tests MOC LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/utilidades_vista_gui_test.cpp
    LIBS genew Qt6::PrintSupport)
duvurov_add_tests(genew_services_vistas_db_tests LABELS db
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/informe_rapido_db_test.cpp
    LIBS genew)

# The services form's small dialogs, which its menus and record documents open: the option
# picker, the list exchanger, the search-and-select form and the detail text viewer (long texts,
# error lists and reports shown to the user), with the geometry that their callers give as
# "Formato".
target_sources(genew_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_seleccion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busqueda_seleccion.h
    ${CMAKE_CURRENT_LIST_DIR}/geometria_dialogos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometria_dialogos.h
    ${CMAKE_CURRENT_LIST_DIR}/intercambio_listas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/intercambio_listas.h
    ${CMAKE_CURRENT_LIST_DIR}/seleccion_opciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seleccion_opciones.h
    ${CMAKE_CURRENT_LIST_DIR}/visor_texto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visor_texto.h
)

duvurov_add_tests(genew_visor_texto_gui_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/visor_texto_gui_test.cpp
    LIBS genew Qt6::PrintSupport)
