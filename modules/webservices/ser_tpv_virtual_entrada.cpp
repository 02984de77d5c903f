/*
 * Describes the entry service's four operations in one table and sends them through a single
 * private call. The public methods differ only in the operation name they pass on, since the
 * requests share one shape. The table is built once, on first use, and serves both the
 * registration step and the client.
 */
#include "ser_tpv_virtual_entrada.h"

#include <atomic>
#include <utility>

namespace soap::tpv::entrada {

namespace {

// Parameter and return stay in the service's namespace, as NoCalificado is not set. The return
// name is an argument because it does not follow from the operation: trataPeticion3DES answers
// with trataPeticionReturn.
Operacion Op(const char *nombre, const char *retorno)
{
    Operacion op;
    op.Nombre = QString::fromLatin1(nombre);
    op.Parametros = {Miembro::Texto(QStringLiteral("datoEntrada")).Con(Anulable | Secreto)};
    op.Retorno = {Miembro::Texto(QString::fromLatin1(retorno)).Con(Opcional | Anulable)};
    return op;
}

} // namespace

// AccionPorDefecto is left unset, which gives these operations the empty SOAPAction.
Tipos::Tipos()
    : SerClsWSEntrada(DefPuerto{.Nombre = QStringLiteral("SerClsWSEntrada"),
                                .Espacio = kEspacio,
                                .Codificacion = QStringLiteral("UTF-8"),
                                .EstiloPuerto = Estilo::Documento,
                                .Operaciones = {Op("trataPeticion", "trataPeticionReturn"),
                                                Op("trataPeticion3DES", "trataPeticionReturn"),
                                                Op("consultaDCC", "consultaDCCReturn"),
                                                Op("consultaBIN", "consultaBINReturn")}})
{}

const Tipos &TiposTpvVirtualEntrada()
{
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerTPVVirtualEntrada()
{
    static std::atomic<int> guarda{0};
    if (guarda.fetch_add(1) > 0)
        return;
    RegistroSoap::Global().RegistrarPuerto(TiposTpvVirtualEntrada().SerClsWSEntrada);
}

namespace {

// Takes the settings by value, so the entry added here does not touch the caller's object.
AjustesSoap ConEspacio(const QString &espacio, AjustesSoap ajustes)
{
    ajustes.EspaciosServicio.insert(kEspacio, espacio);
    return ajustes;
}

} // namespace

SerClsWSEntrada::SerClsWSEntrada(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposTpvVirtualEntrada().SerClsWSEntrada, ConEspacio(espacio, std::move(ajustes)))
{}

QString SerClsWSEntrada::Llamar(const QString &operacion, const QString &datoEntrada) const
{
    auto peticion = m_cliente.NuevaPeticion(operacion);
    // The name must match the member declared in Op, which is the same for the four operations.
    peticion->Poner(QStringLiteral("datoEntrada"), datoEntrada);
    // The answer's one member is the return element, whatever its name.
    return m_cliente.Llamar(operacion, *peticion).Cuerpo->Valor(0).toString();
}

QString SerClsWSEntrada::trataPeticion(const QString &datoEntrada) const
{
    return Llamar(QStringLiteral("trataPeticion"), datoEntrada);
}

QString SerClsWSEntrada::trataPeticion3DES(const QString &datoEntrada) const
{
    return Llamar(QStringLiteral("trataPeticion3DES"), datoEntrada);
}

QString SerClsWSEntrada::consultaDCC(const QString &datoEntrada) const
{
    return Llamar(QStringLiteral("consultaDCC"), datoEntrada);
}

QString SerClsWSEntrada::consultaBIN(const QString &datoEntrada) const
{
    return Llamar(QStringLiteral("consultaBIN"), datoEntrada);
}

} // namespace soap::tpv::entrada
