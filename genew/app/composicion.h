#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The program's composition: the one place where the services that the upper layers of the
// framework provide to the lower ones are installed. Each lower layer declares what it needs as a
// table of typed entries (std::function members) that it reaches through its own accessor:
//
//   table                         declared in                          read by
//   HerramientasManejadores()     datamodule/herramientas_manejadores.h  data module, handlers
//   HerramientasDialogos()        datamodule/herramientas_dialogos.h     data module
//   HerramientasDocumentos()      datamodule/herramientas_documentos.h   data module
//   HerramientasInformes()        datamodule/servicios_informes.h        data module
//   HerramientasTeclas()          services/teclas_estandar.h             standard keys
//   FormulariosMenuUsuario()      services/menus_usuario.h               user menus
//   FormulariosDocumentos()       services/documentos_registro.h         record documents
//   HerramientasServicios()       services/herramientas_servicios.h      the services form
//
// InstalarServicios fills them at start-up (IniciarServiciosAplicacion calls it before the
// services form connects), all but the two entries of the web pages (AbrirURLWebCRM,
// MostrarNavegadorWeb), which the start-up fills from genew/web so that the composition does not
// link the browser; the registry below lists every entry, so that a test of the real start-up
// finds any entry left empty.

// Installs every service the framework's own layers provide but the web pages'. Called once at
// start-up; calling it again installs the same again.
void InstalarServicios();

// One entry of the registry: "Table.Entry" and whether something is installed there.
struct ServicioRegistrado
{
    QString Nombre;
    bool Instalado = false;
};
// Every entry of every table, in the tables' order.
std::vector<ServicioRegistrado> ServiciosRegistrados();
// The entries that may stay empty because the part of the system that provides them is not
// built yet; this list only shrinks.
const QStringList &ServiciosPendientes();
// The entries that the system's modules fill (ModuloSistema::InstalarServicios), not
// InstalarServicios: empty after the framework's start-up alone, installed once the program has
// registered its modules. An entry is in at most one of this list and the pending one.
const QStringList &ServiciosDeModulos();
