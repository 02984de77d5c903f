/*
 * Describes the public services' port type as a table of operations and passes that one
 * description to the SOAP registry and to the clients. The description is built on first use and
 * lives until the program ends, so the registry and the clients are given the same object. The
 * client has no calling code of its own: it ties the namespace role to the service's URI, and
 * calls go by name through the base class.
 */
#include "ser_seur_consultas.h"

#include <atomic>

namespace soap::seur {

namespace {

// `n` text parameters.
QString Textos(int n)
{
    // Textos(4) gives "tttt", which Op reads as four text parameters, in0 to in3.
    return QString(n, u't');
}

std::vector<Operacion> OperacionesConsultas()
{
    const Miembro texto = SalidaTexto();
    const Miembro valor = SalidaValor();
    // The order is kept by the tests, which compare their rows with this list one by one. A "Str"
    // form takes as many parameters as its twin.
    return {
        Op("complementariosStr", Textos(1), texto),
        Op("infoParesPermitidosStr", Textos(9), texto),
        Op("zonasUrgenciaStr", Textos(1), texto),
        Op("infoParesStr", Textos(8), texto),
        Op("calcProxDiaLaboralStr", Textos(4), texto),
        Op("infoPoblacionesCortoPaisStr", Textos(8), texto),
        Op("puntosDeVenta", u"v", valor),
        Op("infoPoblacionesCorto", Textos(7), valor),
        Op("infoServicioStr", Textos(4), texto),
        Op("calcProxDiaLaboral", Textos(4), valor),
        Op("infoPares", Textos(8), valor),
        Op("infoDatosConexionOfficeStr", Textos(2), texto),
        Op("urgenciaStr", Textos(1), texto),
        Op("infoServiciosComplementariosStr", Textos(6), texto),
        Op("zonasGeograficasStr", Textos(1), texto),
        Op("cajasStr", Textos(1), texto),
        Op("infoTipoEnvioAduaneroStr", Textos(1), texto),
        Op("validaUsuarioStr", Textos(2), texto),
        Op("infoProvinciasStr", Textos(5), texto),
        Op("puntosDeVentaStr", Textos(1), texto),
        Op("infoProvincias", Textos(5), valor),
        Op("infoAccesoServiciosExternosStr", Textos(1), texto),
        Op("calcPesoVolumenStr", Textos(11), texto),
        Op("tarificacionPrivadaStr", Textos(1), texto),
        Op("infoAccesoServiciosExternos", u"v", valor),
        Op("consultaTarifasStr", Textos(1), texto),
        Op("infoServicio", Textos(4), valor),
        Op("infoPoblacionesCortoStr", Textos(7), texto),
        Op("obtenerPerfilesUsuarioStr", Textos(2), texto),
    };
}

} // namespace

TiposConsultas::TiposConsultas()
    : WSServiciosWebPublicosPortType(
          DefPuerto{.Nombre = QStringLiteral("WSServiciosWebPublicosPortType"),
                    .Espacio = kEspacioConsultas,
                    .Codificacion = QStringLiteral("UTF-8"),
                    .EstiloPuerto = Estilo::Documento,
                    .Operaciones = OperacionesConsultas()})
{}

const TiposConsultas &TiposSEURConsultas()
{
    // Built by the first caller, with its address fixed from then on.
    static const TiposConsultas tipos;
    return tipos;
}

void RegistrarSerSEURConsultas()
{
    static std::atomic<int> guarda{0};
    // fetch_add gives the value before the addition: 0 on the first run, which goes on, and 1 or
    // more later, which returns.
    if (guarda.fetch_add(1) > 0)
        return;
    RegistroSoap::Global().RegistrarPuerto(TiposSEURConsultas().WSServiciosWebPublicosPortType);
}

WSServiciosWebPublicosPortType::WSServiciosWebPublicosPortType(const QString &espacio,
                                                               AjustesSoap ajustes)
    : ClienteSeur(TiposSEURConsultas().WSServiciosWebPublicosPortType,
                  AjustesSeur(std::move(ajustes), {{kEspacioConsultas, espacio}}))
{}

} // namespace soap::seur
