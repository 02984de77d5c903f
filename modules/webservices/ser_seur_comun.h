#pragma once

// What the SOAP clients of the carrier SEUR share: their port types are in document style alone,
// with the parameters `in0`, `in1`, ... of each operation written as its element's children and
// the result read from the answer's element "out"; no action value is sent; messages go in
// ISO-8859-1 unless the settings say otherwise. A client calls an operation by name with its
// parameters in order.

#include "soap_cliente.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace soap::seur {

// The result "out" of an operation: a text, an untyped value or an object of a model type,
// nillable.
Miembro SalidaTexto();
Miembro SalidaValor();
// `espacio`: the namespace role of the model types, which the element "out" also takes.
Miembro SalidaObjeto(const Tipo &tipo, const QString &espacio);

// An operation with its parameters, one letter each from `in0`: 't' a text, 'i' an integer,
// 'v' an untyped value. Every parameter is nillable.
Operacion Op(const char *nombre, QStringView parametros, Miembro resultado);

// The settings of a SEUR client: the namespace roles and URIs given, and ISO-8859-1 when the
// settings name no character set.
AjustesSoap AjustesSeur(AjustesSoap ajustes, const Espacios &espacios);

class ClienteSeur
{
public:
    ClienteSeur(const Puerto &puerto, AjustesSoap ajustes);

    // Calls the operation with its parameters in order (texts, integers, any simple value) and
    // gives its result "out": a text, or an untyped value in its type (an empty value when the
    // answer carried none or a nil one). A count of parameters other than the operation's is
    // refused before anything is sent.
    QVariant Llamar(const QString &operacion, const QVariantList &parametros) const;
    // The same for an operation whose result is an object: the answer's element, whose member
    // `out_` holds it (absent when the answer carried none).
    std::unique_ptr<Objeto> LlamarObjeto(const QString &operacion,
                                         const QVariantList &parametros) const;

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    RespuestaSoap Enviar(const QString &operacion, const QVariantList &parametros) const;

    ClienteSoap m_cliente;
};

} // namespace soap::seur
