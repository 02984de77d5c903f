#pragma once

// The SOAP client of the virtual-POS card-payment gateway's entry service, port type
// `SerClsWSEntrada`: payment requests (`trataPeticion`, `trataPeticion3DES`) and the currency
// conversion and card range queries (`consultaDCC`, `consultaBIN`). Each operation takes one
// XML document of the gateway's own format as text and answers another; the client carries them
// and never reads them.
//
// Document style: the operation's element, in the service's namespace, holds "datoEntrada"; the
// answer "<operation>Response" holds the return element, "trataPeticionReturn" for both payment
// operations. The SOAPAction is empty (""). The request carries card data and the merchant's
// signature, so it is treated as a credential: never sent over plain http, masked in the log.
//
// The table is registered at start-up (RegistrarSerTPVVirtualEntrada); nothing of the program
// calls the client yet. A caller supplies the endpoint, the namespace URI and the documents.

#include "soap_cliente.h"

#include <QString>

namespace soap::tpv::entrada {

// The namespace role of the service's table.
inline const QString kEspacio = QStringLiteral("TPVVirtualEntrada");

struct Tipos
{
    Puerto SerClsWSEntrada;

    Tipos();
};

const Tipos &TiposTpvVirtualEntrada();

// Registers the port type; a second run changes nothing.
void RegistrarSerTPVVirtualEntrada();

class SerClsWSEntrada
{
public:
    // `espacio`: the service's namespace URI (no trailing "/"); `ajustes.Direccion`: the
    // endpoint.
    SerClsWSEntrada(const QString &espacio, AjustesSoap ajustes);

    // The gateway's answer document; empty when the answer's return element is nil or absent.
    QString trataPeticion(const QString &datoEntrada) const;
    QString trataPeticion3DES(const QString &datoEntrada) const;
    QString consultaDCC(const QString &datoEntrada) const;
    QString consultaBIN(const QString &datoEntrada) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    QString Llamar(const QString &operacion, const QString &datoEntrada) const;

    ClienteSoap m_cliente;
};

} // namespace soap::tpv::entrada
