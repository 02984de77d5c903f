#pragma once

// Calls by position for the carriers' clients whose operations take plain parameters (texts,
// numbers, lists of texts, XML fragments) and answer one value: the caller gives the arguments
// in the order of the operation's parameters and reads the one return member of the answer.
// Used by the NACEX, ASM, Langarri and Sending clients, whose operations number in the dozens
// and differ only in their parameter lists.

#include "soap_cliente.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace soap::posicional {

// The settings with a namespace role of the client's tables mapped to the service's URI.
AjustesSoap ConEspacio(AjustesSoap ajustes, const QString &rol, const QString &uri);

// A request of a Documento operation with its parameters set in order: a scalar value for a
// scalar parameter, a QStringList or QVariantList for a list parameter (an empty list writes no
// element). ErrorSoap (Peticion) when the number of arguments differs or a list parameter gets
// something else; the value checks of the frame apply when the request is written.
std::unique_ptr<Objeto> Peticion(const ClienteSoap &cliente, const QString &operacion,
                                 const QVariantList &argumentos);

// Sends the request and gives the answer's return value: the texts of a list (empty when the
// answer has none); the scalar (its empty value when the answer leaves it out), or for a list
// its values as a QVariantList.
QStringList Lista(const ClienteSoap &cliente, const QString &operacion,
                  const QVariantList &argumentos);
QVariant Valor(const ClienteSoap &cliente, const QString &operacion,
               const QVariantList &argumentos);

} // namespace soap::posicional
