#pragma once

// Registers the program's modules in the program's registry (modulos/modulos.h), in the order their
// data modules are created: warehouse, quality, print engine, listings and reports, the AI
// assistant, the outside web services. What was registered before is finished and forgotten, so
// calling it again registers the same again. The main frame creates them once a company is active.
void RegistrarModulosPrograma();
