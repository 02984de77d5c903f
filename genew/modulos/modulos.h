#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class SesionEmpresa;
namespace plat {
class Component;
}

// The system's modules: the subsystems above the framework (warehouse, quality, printing, listings,
// the assistant, the web-service clients) that a program composes at start-up. A program
// registers the modules it uses, in the order their data modules must be created, and its main
// frame creates and frees them all together through this registry: the frame names no module,
// and a program leaves a module out by not registering it.
//
// A registered module is in one of three states, which the registry records:
//
//   Registrado --CrearModulos--> Creado --FinalizarModulos--> Finalizado
//                                  ^                              |
//                                  +---------CrearModulos---------+
//
//   Registrado  RegistrarModulo has added it; none of its data modules has been made.
//   Creado      its Crear has run for the active company: its data modules exist, owned by the
//               component given to CrearModulos (the application object), and work in the
//               company session given with it.
//   Finalizado  its Finalizar has run: its data modules are freed. A change of company finishes
//               every module and creates them again for the new company.
//
// Invariants:
//   1. Crear is called in the order of registration and Finalizar in the reverse order, so a
//      module may use the data modules of the modules registered before it while it is created
//      and while it is freed.
//   2. Crear makes only what does not exist, so the modules may be created again while they are
//      created: nothing is made twice.
//   3. Finalizar frees only what exists. Whoever frees every data module of the application (the
//      services form's CierraFormsAplicacion) may have freed a module's data modules before it:
//      the registry still says Creado until FinalizarModulos, which then frees nothing twice.
//   4. Only created modules are finished. A module whose Crear failed counts as created, so that
//      finishing frees what it made before the failure; the modules after it stay as they were,
//      and the failure goes on to the caller.
//   5. Names are unique in a registry, without regard to case.

// A module of the system, as the program creates and frees it.
class ModuloSistema
{
public:
    virtual ~ModuloSistema() = default;

    // The module's name in the registry and its messages.
    virtual QString Nombre() const = 0;
    // Makes the module's data modules for the active company, owned by Propietario, those that do
    // not exist yet. They work in Sesion (its connections, company, user and settings), which
    // outlives them: the program finishes its modules before the services form that holds it.
    virtual void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) = 0;
    // Frees the module's data modules that exist.
    virtual void Finalizar() = 0;
    // Fills the entries of the framework's tables of installed services (app/composicion.h) that
    // this module provides, such as the print-format editor behind Ctrl+P. The program's
    // start-up calls it once per module, right after registering them; the entries it fills
    // are listed in ServiciosDeModulos(). The default provides nothing.
    virtual void InstalarServicios() {}
};

enum class EstadoModulo { Registrado, Creado, Finalizado };
// The state's name as the diagram above writes it ("Registrado", ...).
QString NombreEstadoModulo(EstadoModulo Estado);

// The modules in the order they were registered, with their states (see above).
class RegistroModulos
{
public:
    RegistroModulos();
    // Frees the module objects, not their data modules: those belong to their owner.
    ~RegistroModulos();

    RegistroModulos(const RegistroModulos &) = delete;
    RegistroModulos &operator=(const RegistroModulos &) = delete;

    // Adds Modulo after the others, in state Registrado. Throws plat::Error when Modulo is empty
    // or its name is already registered; the registry is then left as it was.
    void Registrar(std::unique_ptr<ModuloSistema> Modulo);
    // Installs every module's services, in the order of registration.
    void InstalarServicios();
    // Creates every module in the order of registration, in the session given.
    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion);
    // Finishes every created module, from the last registered to the first. A failure does not
    // stop the others: the first one is thrown once all have been tried, and its module stays
    // Creado.
    void Finalizar();
    // Finishes the created modules, then forgets every module, even when finishing fails (the
    // failure is thrown after).
    void Vaciar();

    // The names, in the order of registration.
    QStringList Nombres() const;
    // The state of the module of that name (without regard to case); none when not registered.
    std::optional<EstadoModulo> Estado(const QString &Nombre) const;

private:
    struct Entrada
    {
        std::unique_ptr<ModuloSistema> Modulo;
        EstadoModulo Estado = EstadoModulo::Registrado;
    };
    std::vector<Entrada> m_modulos;
};

// The program's registry, for the whole run.
RegistroModulos &ModulosPrograma();
// The program's registry through the calls the start-up and the main frame make.
void RegistrarModulo(std::unique_ptr<ModuloSistema> Modulo);
void InstalarServiciosModulos();
void CrearModulos(plat::Component &Propietario, SesionEmpresa &Sesion);
void FinalizarModulos();
