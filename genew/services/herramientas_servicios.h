#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class VentanaProgreso;
namespace plat {
class Component;
} // namespace plat

// What the services form needs from units built above it or beside it: the progress window, the
// choice of a company, the personal configuration, the installation diagnostics and the
// assistant's warm-up, and the browser window (built in the library above, genew_web). The start-up
// installs them (app/composicion.cpp); the Instalar* routines of geneinic.h, servicios_estandar.h,
// ventana_progreso_servicios.h and activacion_principal.h set the same entries. An empty entry does
// what each routine's comment says (no progress shown, the company asked for in a prompt, nothing
// opened, nothing checked, nothing sent, no page shown).
struct HerramientasServiciosForm
{
    std::function<VentanaProgreso *(plat::Component &owner)> CrearVentanaProgreso;
    std::function<std::optional<int>()> ElegirEmpresa;
    std::function<void()> AbrirConfiguracionPersonal;
    std::function<bool(const QString &Opciones)> Diagnostico;
    // Called on the main thread; the work it gives runs on a thread of its own
    // (activacion_principal.h).
    std::function<std::function<void()>(const QString &Clave, const QString &Modelo,
                                        const QStringList &Archivos)>
        PrecalentarIA;
    std::function<void(const QString &URL, const QString &Opciones)> MostrarNavegadorWeb;
};
HerramientasServiciosForm &HerramientasServicios();
