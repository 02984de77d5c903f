#pragma once

// Installs the assistant's chat window, the one door to it (ConsultarIA), in the framework's
// tables of installed services: the main menu's item and the report preview's button
// (HerramientasTeclas().ConsultarIA) and the grids' question (OnPreguntarIA). The program's
// start-up calls it right after the modules' own services (RegistrarModulosPrograma); the module
// does not name the window, so that it and its tests link no browser.
void InstalarVentanasWebAsistente();
