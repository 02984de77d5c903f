/*
 * Keeps an ordered list of modules and takes them through their life: added at the end, created
 * from first to last, finished from last to first. The state stored beside each module links these
 * steps, since creating marks an entry and finishing calls just the entries so marked. The free
 * functions at the end pass their calls on to one registry shared by the whole program.
 */
#include "modulos.h"

#include "base/errors.h"

#include <exception>

QString NombreEstadoModulo(EstadoModulo Estado)
{
    switch (Estado) {
    case EstadoModulo::Registrado:
        return QStringLiteral("Registrado");
    case EstadoModulo::Creado:
        return QStringLiteral("Creado");
    case EstadoModulo::Finalizado:
        return QStringLiteral("Finalizado");
    }
    return QString();
}

RegistroModulos::RegistroModulos() = default;

RegistroModulos::~RegistroModulos() = default;

void RegistroModulos::Registrar(std::unique_ptr<ModuloSistema> Modulo)
{
    if (!Modulo)
        throw plat::Error(QStringLiteral("No se puede registrar un módulo vacío."));
    const QString nombre = Modulo->Nombre();
    // Estado ignores case, so "ALMACEN" is refused once "Almacen" is in. The refused module is
    // destroyed with the parameter as the exception leaves.
    if (Estado(nombre))
        throw plat::Error(QStringLiteral("El módulo %1 ya está registrado.").arg(nombre));
    m_modulos.push_back({std::move(Modulo), EstadoModulo::Registrado});
}

void RegistroModulos::InstalarServicios()
{
    for (const Entrada &entrada : m_modulos)
        entrada.Modulo->InstalarServicios();
}

void RegistroModulos::Crear(plat::Component &Propietario, SesionEmpresa &Sesion)
{
    // By index and with the state set before the call: a module's Crear may register another
    // module, which moves the entries (the new one is created in its turn); and one that fails
    // half-way is finished later.
    for (size_t i = 0; i < m_modulos.size(); ++i) {
        m_modulos[i].Estado = EstadoModulo::Creado;
        m_modulos[i].Modulo->Crear(Propietario, Sesion);
    }
}

void RegistroModulos::Finalizar()
{
    std::exception_ptr primerFallo;
    // The test compares before it decrements, so the unsigned index never wraps inside the loop:
    // three entries give 2, 1, 0, and an empty list gives no pass.
    for (size_t i = m_modulos.size(); i-- > 0;) {
        if (m_modulos[i].Estado != EstadoModulo::Creado)
            continue;
        try {
            m_modulos[i].Modulo->Finalizar();
            // Reached only when the module's Finalizar returns; after a throw the entry stays
            // Creado and the next call tries it again.
            m_modulos[i].Estado = EstadoModulo::Finalizado;
        } catch (...) {
            if (!primerFallo)
                primerFallo = std::current_exception();
        }
    }
    if (primerFallo)
        std::rethrow_exception(primerFallo);
}

void RegistroModulos::Vaciar()
{
    std::exception_ptr fallo;
    try {
        Finalizar();
    } catch (...) {
        fallo = std::current_exception();
    }
    // Destroys the module objects, including one that failed to finish, so that one gets no second
    // try.
    m_modulos.clear();
    if (fallo)
        std::rethrow_exception(fallo);
}

QStringList RegistroModulos::Nombres() const
{
    QStringList nombres;
    for (const Entrada &entrada : m_modulos)
        nombres.append(entrada.Modulo->Nombre());
    return nombres;
}

std::optional<EstadoModulo> RegistroModulos::Estado(const QString &Nombre) const
{
    for (const Entrada &entrada : m_modulos) {
        if (entrada.Modulo->Nombre().compare(Nombre, Qt::CaseInsensitive) == 0)
            return entrada.Estado;
    }
    return std::nullopt;
}

RegistroModulos &ModulosPrograma()
{
    // Built on the first call, so modules can be registered at any point of the start-up.
    static RegistroModulos registro;
    return registro;
}

void RegistrarModulo(std::unique_ptr<ModuloSistema> Modulo)
{
    ModulosPrograma().Registrar(std::move(Modulo));
}

void InstalarServiciosModulos()
{
    ModulosPrograma().InstalarServicios();
}

void CrearModulos(plat::Component &Propietario, SesionEmpresa &Sesion)
{
    ModulosPrograma().Crear(Propietario, Sesion);
}

void FinalizarModulos()
{
    ModulosPrograma().Finalizar();
}
