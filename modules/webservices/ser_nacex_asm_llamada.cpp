/*
 * Builds a request from arguments given by position, sends it and reads the one return member of
 * the answer. Lista and Valor share the same path: they look up the operation, check that it
 * returns something, let Peticion match the arguments with the parameters, and take the value out
 * of the answer's body. Nothing is kept between calls.
 */
#include "ser_nacex_asm_llamada.h"

namespace soap::posicional {

namespace {

// The one return member of an operation's answer.
const Miembro &Retorno(const Operacion &op)
{
    if (op.Retorno.empty())
        throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                        QStringLiteral("La operación %1 no devuelve ningún valor.").arg(op.Nombre));
    return op.Retorno.front();
}

std::unique_ptr<Objeto> Respuesta(const ClienteSoap &cliente, const Operacion &op,
                                  const QVariantList &argumentos)
{
    const auto peticion = Peticion(cliente, op.Nombre, argumentos);
    // The body is moved out of the answer, so the caller owns it after the rest of the answer is
    // gone.
    return std::move(cliente.Llamar(op.Nombre, *peticion).Cuerpo);
}

} // namespace

// The settings are taken by value, so the caller's own object keeps its namespaces.
AjustesSoap ConEspacio(AjustesSoap ajustes, const QString &rol, const QString &uri)
{
    ajustes.EspaciosServicio.insert(rol, uri);
    return ajustes;
}

std::unique_ptr<Objeto> Peticion(const ClienteSoap &cliente, const QString &operacion,
                                 const QVariantList &argumentos)
{
    auto peticion = cliente.NuevaPeticion(operacion);
    const auto &parametros = peticion->TipoObjeto().Miembros();
    // The loop below indexes both lists with the same i, so their sizes must agree first.
    if (qsizetype(parametros.size()) != argumentos.size())
        throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                        QStringLiteral("La operación %1 lleva %2 argumentos y se le han dado %3.")
                            .arg(operacion)
                            .arg(parametros.size())
                            .arg(argumentos.size()));
    for (int i = 0; i < int(parametros.size()); ++i) {
        const Miembro &m = parametros[size_t(i)];
        const QVariant &a = argumentos[i];
        if (!m.Lista) {
            peticion->Poner(i, a);
            continue;
        }
        // The type must match exactly; a single text is not taken as a list of one.
        if (a.typeId() != QMetaType::QStringList && a.typeId() != QMetaType::QVariantList)
            throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                            QStringLiteral("El argumento %1 de %2 debe ser una lista.")
                                .arg(m.Xml(), operacion));
        // Reached for an empty list too, for which the loop then adds nothing.
        peticion->Especificar(i);
        for (const QVariant &v : a.toList())
            peticion->AnadirValor(i, v);
    }
    return peticion;
}

QStringList Lista(const ClienteSoap &cliente, const QString &operacion,
                  const QVariantList &argumentos)
{
    const Operacion &op = cliente.PuertoCliente().Op(operacion);
    // Checked before the call, so an operation without a return value is refused with nothing
    // sent.
    const Miembro &m = Retorno(op);
    const auto respuesta = Respuesta(cliente, op, argumentos);
    QStringList lista;
    for (const QVariant &v : respuesta->Valores(m.Nombre))
        lista.append(v.toString());
    return lista;
}

QVariant Valor(const ClienteSoap &cliente, const QString &operacion, const QVariantList &argumentos)
{
    const Operacion &op = cliente.PuertoCliente().Op(operacion);
    const Miembro &m = Retorno(op);
    const auto respuesta = Respuesta(cliente, op, argumentos);
    // A list comes back as one QVariant that holds a QVariantList.
    if (m.Lista)
        return respuesta->Valores(m.Nombre);
    return respuesta->Valor(m.Nombre);
}

} // namespace soap::posicional
