/*
 * Describes the pick-up service's port type, with its three operations, and offers each of them as
 * a typed method. The methods are thin: they put their texts in parameter order, call the
 * operation by name through the base class and turn the result into a text. One static description
 * serves both the registration and the clients.
 */
#include "ser_seur_recogidas.h"

#include <atomic>

namespace soap::seur {

TiposRecogidas::TiposRecogidas()
    : WSCrearRecogidaPortType(DefPuerto{.Nombre = QStringLiteral("WSCrearRecogidaPortType"),
                                        .Espacio = kEspacioRecogidas,
                                        .Codificacion = QStringLiteral("UTF-8"),
                                        .EstiloPuerto = Estilo::Documento,
                                        .Operaciones = {
                                            Op("crearRecogidaInternacional", u"t", SalidaTexto()),
                                            Op("crearRecogida", u"t", SalidaTexto()),
                                            Op("anularRecogida", u"tttt", SalidaTexto()),
                                        }})
{}

const TiposRecogidas &TiposSEURRecogidas()
{
    static const TiposRecogidas tipos;
    return tipos;
}

void RegistrarSerSEURRecogidas()
{
    // The counter lets the first run alone reach the registry; later runs find it above 0.
    static std::atomic<int> guarda{0};
    if (guarda.fetch_add(1) > 0)
        return;
    RegistroSoap::Global().RegistrarPuerto(TiposSEURRecogidas().WSCrearRecogidaPortType);
}

WSCrearRecogidaPortType::WSCrearRecogidaPortType(const QString &espacio, AjustesSoap ajustes)
    : ClienteSeur(TiposSEURRecogidas().WSCrearRecogidaPortType,
                  AjustesSeur(std::move(ajustes), {{kEspacioRecogidas, espacio}}))
{}

QString WSCrearRecogidaPortType::crearRecogidaInternacional(const QString &in0) const
{
    // An answer without a result comes back as an empty text, because toString of an empty value
    // is empty.
    return Llamar(QStringLiteral("crearRecogidaInternacional"), {in0}).toString();
}

QString WSCrearRecogidaPortType::crearRecogida(const QString &in0) const
{
    return Llamar(QStringLiteral("crearRecogida"), {in0}).toString();
}

QString WSCrearRecogidaPortType::anularRecogida(const QString &in0, const QString &in1,
                                                const QString &in2, const QString &in3) const
{
    // The position in the list decides the element: the first text becomes in0, the fourth in3.
    return Llamar(QStringLiteral("anularRecogida"), {in0, in1, in2, in3}).toString();
}

} // namespace soap::seur
