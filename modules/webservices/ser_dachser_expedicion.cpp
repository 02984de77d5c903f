/*
 * Sets up the request, answer and port tables of one SOAP operation and sends the call over a
 * client built from them. The tables live in one function-local object, shared by the registration
 * step and by the clients. Registration runs through once and passes the port and then its types
 * to the global registry, while a call goes straight to LlamarDachser with both arguments moved
 * along.
 */
#include "ser_dachser_expedicion.h"

#include <atomic>
#include <utility>

namespace soap::dachser::expedicion {

// Comunes is declared before the other members, so its ResultadoOperacionVO exists when the result
// type refers to it; the port comes last because it refers to both types above.
Tipos::Tipos()
    : DatosCargarFicheroExpedicionesVO(
          DefTipo{.Nombre = QStringLiteral("DatosCargarFicheroExpedicionesVO"),
                  .Espacio = kEspacioServicio,
                  .Miembros = {TextoDachser("clienteEtiqueta"), TextoDachser("fichero"),
                               TextoDachser("nombreFichero"), TextoDachser("password").Con(Secreto),
                               TextoDachser("usuario")}})
    , ResultadoCargarFicheroExpedicionesVO(
          DefTipo{.Nombre = QStringLiteral("ResultadoCargarFicheroExpedicionesVO"),
                  .Espacio = kEspacioServicio,
                  .Miembros = {TextoDachser("idPeticion"),
                               Miembro::DeTipo(QStringLiteral("resultadoOperacion"),
                                               Comunes.ResultadoOperacionVO)
                                   .Con(Opcional | Anulable)}})
    , CargarFicheroExpedicionesWSPortType(
          PuertoDachser(QStringLiteral("CargarFicheroExpedicionesWSPortType"), kEspacioPuerto,
                        kEspacioServicio, QStringLiteral("cargarFicheroExpediciones"), Comunes,
                        DatosCargarFicheroExpedicionesVO, ResultadoCargarFicheroExpedicionesVO))
{}

std::vector<const Tipo *> Tipos::Registrados() const
{
    return {&Comunes.DatosOperacionVO,
            &DatosCargarFicheroExpedicionesVO,
            &ResultadoCargarFicheroExpedicionesVO,
            &Comunes.ServiceException,
            &Comunes.ServiceException2,
            &Comunes.ResultadoOperacionVO};
}

const Tipos &TiposDachserExpedicion()
{
    // One instance for the whole run: the addresses given out by Registrados() lead into it and
    // must not change.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerDACHSERExpedicion()
{
    static std::atomic<int> guarda{0};
    // Only the run that finds the counter at 0 registers; a later one finds 1 or more and returns.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposDachserExpedicion();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.CargarFicheroExpedicionesWSPortType);
    for (const Tipo *tipo : t.Registrados())
        r.RegistrarTipo(*tipo);
}

CargarFicheroExpedicionesWSPortType::CargarFicheroExpedicionesWSPortType(
    const EspaciosDachser &espacios, AjustesSoap ajustes)
    : m_cliente(ClienteDachser(TiposDachserExpedicion().CargarFicheroExpedicionesWSPortType,
                               kEspacioPuerto, kEspacioServicio, espacios, std::move(ajustes)))
{}

std::unique_ptr<Objeto>
CargarFicheroExpedicionesWSPortType::cargarFicheroExpediciones(std::unique_ptr<Objeto> arg0,
                                                               std::unique_ptr<Objeto> arg1) const
{
    return LlamarDachser(m_cliente, QStringLiteral("cargarFicheroExpediciones"), std::move(arg0),
                         std::move(arg1));
}

} // namespace soap::dachser::expedicion
