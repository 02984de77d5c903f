#pragma once

#include <QString>

#include <functional>

namespace plat {
class Component;
} // namespace plat

// The progress window of long operations, named with the prefix "fGENEPROG"; its maker is
// installed with InstalarFabricaVentanaProgreso (the program installs the plain window of
// dialogs/ventana_progreso.h). The services form opens, updates and closes it through this
// interface.
class VentanaProgreso
{
public:
    virtual ~VentanaProgreso() = default;
    // Shows the progress text, sizing the window to it.
    virtual void SetTextoProgreso(const QString &Texto) = 0;
};
using FabricaVentanaProgreso = std::function<VentanaProgreso *(plat::Component &owner)>;
// Installs the maker of progress windows (nullptr for none: progress is then not shown).
void InstalarFabricaVentanaProgreso(FabricaVentanaProgreso fabrica);
