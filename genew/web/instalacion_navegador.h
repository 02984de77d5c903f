#pragma once

// Installs the browser window of the embedded browser as the services form's
// HerramientasServicios().MostrarNavegadorWeb, which the units below it (the theme's information
// image) open pages through. Called once by the program's start-up.
void InstalarNavegadorWeb();
