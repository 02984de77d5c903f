/*
 * Shared base of the SEUR clients: builds operation tables from compact letter strings and makes
 * calls by position. Parameters are named in0, in1 and so on, and the result has one fixed
 * internal name that both the tables and the reading code use. Llamar and LlamarObjeto both go
 * through Enviar, which checks the count, fills a request and sends it; they differ in what they
 * take from the answer.
 */
#include "ser_seur_comun.h"

#include "base/errors.h"

#include <utility>

namespace soap::seur {

namespace {

// The member's name inside the program; in the XML it is "out". Llamar looks the result up by this
// name, so all the Salida functions must use it.
const QString kSalida = QStringLiteral("out_");

// An unknown letter throws while the table is being built, not when the operation is called.
Miembro Parametro(int n, QChar clase)
{
    const QString nombre = QStringLiteral("in") + QString::number(n);
    switch (clase.unicode()) {
    case u't':
        return Miembro::Texto(nombre).Con(Anulable);
    case u'i':
        return Miembro::De(nombre, Clase::Entero).Con(Anulable);
    case u'v':
        return Miembro::De(nombre, Clase::Cualquiera).Con(Anulable);
    default:
        throw plat::Error(QStringLiteral("Clase de parámetro desconocida: %1.").arg(clase));
    }
}

} // namespace

Miembro SalidaTexto()
{
    return Miembro::Texto(kSalida).Xml(QStringLiteral("out")).Con(Anulable);
}

Miembro SalidaValor()
{
    return Miembro::De(kSalida, Clase::Cualquiera).Xml(QStringLiteral("out")).Con(Anulable);
}

Miembro SalidaObjeto(const Tipo &tipo, const QString &espacio)
{
    return Miembro::DeTipo(kSalida, tipo)
        .Xml(QStringLiteral("out"))
        .Con(Anulable)
        .EnEspacio(espacio);
}

// The letter's index gives the name: u"tit" makes text in0, integer in1 and text in2. Inserting a
// letter renames all the parameters after it.
Operacion Op(const char *nombre, QStringView parametros, Miembro resultado)
{
    Operacion op;
    op.Nombre = QString::fromLatin1(nombre);
    for (qsizetype i = 0; i < parametros.size(); ++i)
        op.Parametros.push_back(Parametro(int(i), parametros[i]));
    op.Retorno = {std::move(resultado)};
    return op;
}

AjustesSoap AjustesSeur(AjustesSoap ajustes, const Espacios &espacios)
{
    for (auto it = espacios.constBegin(); it != espacios.constEnd(); ++it)
        ajustes.EspaciosServicio.insert(it.key(), it.value());
    // Only an empty choice is filled in; a character set given by the caller stays.
    if (ajustes.JuegoCaracteres.isEmpty())
        ajustes.JuegoCaracteres = "ISO-8859-1";
    return ajustes;
}

ClienteSeur::ClienteSeur(const Puerto &puerto, AjustesSoap ajustes)
    : m_cliente(puerto, std::move(ajustes))
{}

RespuestaSoap ClienteSeur::Enviar(const QString &operacion, const QVariantList &parametros) const
{
    const Puerto &puerto = m_cliente.PuertoCliente();
    const Operacion &op = puerto.Op(operacion);
    // Checked before a request exists, so a wrong count sends nothing.
    if (qsizetype(op.Parametros.size()) != parametros.size())
        throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                        QStringLiteral("La operación %1 de %2 lleva %3 parámetros y se le dieron "
                                       "%4.")
                            .arg(operacion, puerto.Nombre())
                            .arg(op.Parametros.size())
                            .arg(parametros.size()));
    auto peticion = m_cliente.NuevaPeticion(operacion);
    for (qsizetype i = 0; i < parametros.size(); ++i)
        peticion->Poner(int(i), parametros[i]);
    return m_cliente.Llamar(operacion, *peticion);
}

QVariant ClienteSeur::Llamar(const QString &operacion, const QVariantList &parametros) const
{
    const Operacion &op = m_cliente.PuertoCliente().Op(operacion);
    // Tested before Enviar, so a refused call never reaches the service. The check for an empty
    // list must come first, as front() needs an element.
    if (op.Retorno.empty() || op.Retorno.front().TipoObjeto)
        throw ErrorSoap(
            ErrorSoap::Tipo::Peticion,
            QStringLiteral("La operación %1 no da un valor sino un objeto.").arg(operacion));
    return Enviar(operacion, parametros).Cuerpo->Valor(kSalida);
}

std::unique_ptr<Objeto> ClienteSeur::LlamarObjeto(const QString &operacion,
                                                  const QVariantList &parametros) const
{
    // Hands the caller ownership of the whole answer body; the model object is its member "out_",
    // not the returned object itself.
    return Enviar(operacion, parametros).Cuerpo;
}

} // namespace soap::seur
