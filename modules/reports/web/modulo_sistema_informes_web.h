#pragma once

// Installs the listings' windows on the embedded browser in the framework's tables of installed
// services: the documents of a record (HerramientasDocumentos().DocumentacionElectronica and the
// program "fGENEDOCE", FormulariosDocumentos().LlamarPrograma) and the custom report designer
// (FormulariosMenuUsuario().LlamarConfiguracionInformes). The program's start-up calls it right
// after the modules' own services (RegistrarModulosPrograma); the module does not name these
// windows, so that it and its tests link no browser.
void InstalarVentanasWebInformes();
