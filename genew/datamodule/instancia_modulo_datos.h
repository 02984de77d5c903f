#pragma once

namespace plat {
class Component;
} // namespace plat

// What a caller may need of the general data module's instance without its class
// (modulo_datos.h): whether it exists, and the module as the owner of what is made for the
// company's session (forms, tables, queries), which ends with it at the latest on a change of
// company. The module is freed and made again then, so none of these answers is kept.

// The module exists: from the start of its creation to the end of its destruction.
bool ExisteModuloDatos();
// The module as an owner; nullptr while it does not exist.
plat::Component *PropietarioModuloDatos();
// The same; throws plat::FatalError when the module does not exist.
plat::Component &ComponenteModuloDatos();
