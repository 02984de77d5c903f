/*
 * Describes one SOAP operation in tables, enters them in the global registry and sends the call. A
 * single Tipos object, made on first use, holds the member tables of the request and the answer
 * and the port that ties them to the operation. The registration step and the client's constructor
 * both fetch that same object, so they work on the same tables. A call then hands the client and
 * its two arguments to LlamarDachser, whose result goes back to the caller as it came.
 */
#include "ser_dachser_etiqueta.h"

#include <atomic>
#include <utility>

namespace soap::dachser::etiqueta {

// The initialisers lean on the declaration order in the header: Comunes first, then the line and
// shipment types, then the result type that refers to them, and the port last. Moving a member
// above one it refers to would use an object not yet built.
Tipos::Tipos()
    : DatosObtencionIntegracionVO(
          DefTipo{.Nombre = QStringLiteral("DatosObtencionIntegracionVO"),
                  .Espacio = kEspacioServicio,
                  .Miembros = {TextoDachser("clienteEtiqueta"), TextoDachser("idPeticion"),
                               TextoDachser("password").Con(Secreto), TextoDachser("usuario")}})
    , LineasErroneasVO(DefTipo{.Nombre = QStringLiteral("LineasErroneasVO"),
                               .Espacio = kEspacioServicio,
                               .Miembros = {TextoDachser("error"), TextoDachser("linea")}})
    , ExpedicionWSVO(DefTipo{.Nombre = QStringLiteral("ExpedicionWSVO"),
                             .Espacio = kEspacioServicio,
                             .Miembros = {TextoDachser("fechaExpedicion"),
                                          TextoDachser("numExpedicion"), TextoDachser("numUnico"),
                                          TextoDachser("referencia"), TextoDachser("referencia2")}})
    , ResultadoObtencionIntegracionVO(DefTipo{
          .Nombre = QStringLiteral("ResultadoObtencionIntegracionVO"),
          .Espacio = kEspacioServicio,
          .Miembros =
              {TextoDachser("etiquetas").Elementos(QStringLiteral("anyType")),
               Miembro::DeTipo(QStringLiteral("expediciones"), ExpedicionWSVO)
                   .Elementos(QStringLiteral("ExpedicionWSVO"))
                   .Con(Opcional | Anulable),
               Miembro::DeTipo(QStringLiteral("lineasErroneas"), LineasErroneasVO)
                   .Elementos(QStringLiteral("LineasErroneasVO"))
                   .Con(Opcional | Anulable),
               Miembro::DeTipo(QStringLiteral("resultadoOperacion"), Comunes.ResultadoOperacionVO)
                   .Con(Opcional | Anulable),
               EnteroDachser("totaLineasProcesadas"), EnteroDachser("totalBultosIntegrados"),
               EnteroDachser("totalExpedicionesCorrectas"),
               EnteroDachser("totalExpedicionesIntegradas"),
               EnteroDachser("totalExpedicionesRechazadas"), EnteroDachser("totalLineasErroneas")}})
    , ObtencionResultadosWSPortType(
          PuertoDachser(QStringLiteral("ObtencionResultadosWSPortType"), kEspacioPuerto,
                        kEspacioServicio, QStringLiteral("consultaIntegracion"), Comunes,
                        DatosObtencionIntegracionVO, ResultadoObtencionIntegracionVO))
{}

std::vector<const Tipo *> Tipos::Registrados() const
{
    // The pointers lead into this object and its own Comunes, so they hold only as long as it
    // lives.
    return {&DatosObtencionIntegracionVO,
            &Comunes.DatosOperacionVO,
            &LineasErroneasVO,
            &ExpedicionWSVO,
            &Comunes.ResultadoOperacionVO,
            &Comunes.ServiceException2,
            &Comunes.ServiceException,
            &ResultadoObtencionIntegracionVO};
}

const Tipos &TiposDachserEtiqueta()
{
    // Built on the first call and kept until the program ends, which keeps pointers to its members
    // valid; concurrent first calls still build it once.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerDACHSEREtiqueta()
{
    static std::atomic<int> guarda{0};
    // fetch_add gives the count before the addition: the first run sees 0 and goes on, the second
    // sees 1 and leaves.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposDachserEtiqueta();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.ObtencionResultadosWSPortType);
    for (const Tipo *tipo : t.Registrados())
        r.RegistrarTipo(*tipo);
}

ObtencionResultadosWSPortType::ObtencionResultadosWSPortType(const EspaciosDachser &espacios,
                                                             AjustesSoap ajustes)
    : m_cliente(ClienteDachser(TiposDachserEtiqueta().ObtencionResultadosWSPortType, kEspacioPuerto,
                               kEspacioServicio, espacios, std::move(ajustes)))
{}

std::unique_ptr<Objeto>
ObtencionResultadosWSPortType::consultaIntegracion(std::unique_ptr<Objeto> arg0,
                                                   std::unique_ptr<Objeto> arg1) const
{
    // The name repeats the one given to the port in Tipos(), so a change has to touch both places.
    return LlamarDachser(m_cliente, QStringLiteral("consultaIntegracion"), std::move(arg0),
                         std::move(arg1));
}

} // namespace soap::dachser::etiqueta
