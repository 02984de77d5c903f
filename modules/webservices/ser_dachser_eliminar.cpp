/*
 * Defines the types and port type of the shipment-deletion service and a client with its single
 * operation. The shared helpers do the building and the calling. One static set of types serves
 * both the registry and the clients, so registration is not a step a client's constructor depends
 * on.
 */
#include "ser_dachser_eliminar.h"

#include <atomic>
#include <utility>

namespace soap::dachser::eliminar {

// The shared types in `Comunes` are read while this list runs, so they must be initialised before
// the result type and the port type. The password member also carries the Secreto flag.
Tipos::Tipos()
    : DatosEliminarExpedicionDTO(
          DefTipo{.Nombre = QStringLiteral("DatosEliminarExpedicionDTO"),
                  .Espacio = kEspacioServicio,
                  .Miembros = {TextoDachser("clienteEtiqueta"), TextoDachser("numUnico"),
                               TextoDachser("password").Con(Secreto), TextoDachser("usuario")}})
    , ResultadoEliminarExpedicionDTO(
          DefTipo{.Nombre = QStringLiteral("ResultadoEliminarExpedicionDTO"),
                  .Espacio = kEspacioServicio,
                  .Miembros = {Miembro::DeTipo(QStringLiteral("resultadoOperacion"),
                                               Comunes.ResultadoOperacionVO)
                                   .Con(Opcional | Anulable)}})
    , EliminarExpedicionWSPortType(
          PuertoDachser(QStringLiteral("EliminarExpedicionWSPortType"), kEspacioPuerto,
                        kEspacioServicio, QStringLiteral("eliminarExpedicion"), Comunes,
                        DatosEliminarExpedicionDTO, ResultadoEliminarExpedicionDTO))
{}

// The pointers refer to members of this object and are valid only while it lives.
std::vector<const Tipo *> Tipos::Registrados() const
{
    return {&Comunes.ServiceException,     &Comunes.ServiceException2,
            &DatosEliminarExpedicionDTO,   &Comunes.DatosOperacionVO,
            &Comunes.ResultadoOperacionVO, &ResultadoEliminarExpedicionDTO};
}

// Built on the first call, with initialisation guarded by the language, and kept until the program
// ends, so references to it stay usable.
const Tipos &TiposDachserEliminar()
{
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerDACHSEREliminar()
{
    static std::atomic<int> guarda{0};
    // fetch_add returns the previous count: the first call gets 0 and registers, later ones get 1,
    // 2 and so on and return.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposDachserEliminar();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.EliminarExpedicionWSPortType);
    for (const Tipo *tipo : t.Registrados())
        r.RegistrarTipo(*tipo);
}

EliminarExpedicionWSPortType::EliminarExpedicionWSPortType(const EspaciosDachser &espacios,
                                                           AjustesSoap ajustes)
    : m_cliente(ClienteDachser(TiposDachserEliminar().EliminarExpedicionWSPortType, kEspacioPuerto,
                               kEspacioServicio, espacios, std::move(ajustes)))
{}

// Takes ownership of both parameters; the result is null when the answer has no "return".
std::unique_ptr<Objeto>
EliminarExpedicionWSPortType::eliminarExpedicion(std::unique_ptr<Objeto> arg0,
                                                 std::unique_ptr<Objeto> arg1) const
{
    return LlamarDachser(m_cliente, QStringLiteral("eliminarExpedicion"), std::move(arg0),
                         std::move(arg1));
}

} // namespace soap::dachser::eliminar
