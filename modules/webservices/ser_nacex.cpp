/*
 * Turns a compact table of operations into the SOAP description of the NACEX port type and offers
 * a client that calls those operations by name. Each row becomes an Operacion with its parameters
 * named by letter and position, its password marked where it has one, and a single return member.
 * The description is built on the first use of TiposNacex, and the same object serves the registry
 * and the nacexwsSEI clients. A call passes from Llamar through the positional helpers to the SOAP
 * client, and the texts of the answer come back the same way.
 */
#include "ser_nacex.h"

#include "ser_nacex_asm_llamada.h"

#include <QByteArray>

#include <atomic>

namespace soap::nacex {

namespace {

// How an operation answers: a list under "return" or "result", or one text under "result".
enum class Res { Return, Result, Texto };

// The rows also refer to each other: PosicionClave searches them for a twin, so adding or removing
// a "_" row changes whether its partner has a password marked. As an example of reading a row,
// {"_getEtiquetaBultos", "SIIS", Res::Result} means String_1, Integer_2, Integer_3 and String_4,
// answered under "result".
struct DefOperacion
{
    const char *nombre;
    // One letter per parameter, in order: S a text, I an integer, A a list of texts.
    const char *parametros;
    Res resultado;
};

// The port type's operations, in the order of its interface.
const DefOperacion kOperaciones[] = {
    {"authDevolucion", "SSA", Res::Return},
    {"getPueblos", "SSSS", Res::Result},
    {"_cancelExpedicion", "A", Res::Return},
    {"getInfoEnvioRef", "SSSS", Res::Result},
    {"getValoracion", "SSA", Res::Return},
    {"getReembolso", "SSA", Res::Return},
    {"getEtiquetaBultosRef", "SIISSS", Res::Result},
    {"getEtiqueta2", "SSSSS", Res::Result},
    {"cancelExpedicion", "SSA", Res::Return},
    {"_getInfoEnvio", "SSSS", Res::Result},
    {"getInfoEntrega", "SSSSSSS", Res::Result},
    {"_getPuntoEntregaGPS", "A", Res::Return},
    {"_getCBRef", "SS", Res::Result},
    {"_getExpeCodigo", "", Res::Texto},
    {"_getEtiqueta2", "SSS", Res::Result},
    {"getPuntoEntregaGPS", "SSA", Res::Return},
    {"getDoc", "SSA", Res::Return},
    {"getCodigosReferencia", "SSS", Res::Result},
    {"_getAgencia3", "SSS", Res::Result},
    {"getEtiquetaBultos", "SIISSS", Res::Result},
    {"_getEstadoExpedicion2", "SSSSS", Res::Result},
    {"getEstadoExpedicion2", "SSSSSSS", Res::Result},
    {"putExpedicion", "SSA", Res::Return},
    {"putExpedicion2", "SSSA", Res::Return},
    {"_getReembolso", "A", Res::Return},
    {"_login", "SS", Res::Return},
    {"_addBulto", "A", Res::Return},
    {"_getPueblos", "SS", Res::Result},
    {"_getHistoricoExpedicion", "A", Res::Return},
    {"_getEtiquetaRefControlBulto", "SS", Res::Result},
    {"getListadoExpediciones", "SSA", Res::Return},
    {"getExpeCodigo", "SS", Res::Texto},
    {"getEtiquetaRefControlBulto", "SSSS", Res::Result},
    {"_getValoracion", "A", Res::Return},
    {"getEstadoRecogida", "SSSSSS", Res::Result},
    {"putRecogida", "SSA", Res::Return},
    {"getAgencia2", "SSSS", Res::Result},
    {"_putExpedicion", "A", Res::Return},
    {"cancelRecogida", "SSA", Res::Return},
    {"getInfoEntrega2", "SSSSSSSS", Res::Result},
    {"_getAgenciaGPS", "SSS", Res::Result},
    {"getCodigoPais", "SSA", Res::Return},
    {"editUser", "SSA", Res::Return},
    {"getEstadoExpedicion3", "SSSSS", Res::Result},
    {"getEstadoExpedicion", "SSSSSS", Res::Result},
    {"_getExpedicion", "S", Res::Result},
    {"_getEtiquetaBultos2", "SSIIS", Res::Result},
    {"getEstadoRecogida2", "SSSSSSS", Res::Result},
    {"_getEtiquetaRef", "SS", Res::Result},
    {"_getInfoEnvioRef", "SS", Res::Result},
    {"_getListadoReembolsos", "A", Res::Return},
    {"_logout", "", Res::Return},
    {"getAgenciaGPS", "SSSSS", Res::Result},
    {"_getEtiqueta", "SS", Res::Result},
    {"_getListadoExpediciones", "A", Res::Return},
    {"addBulto", "SSA", Res::Return},
    {"getCBRef", "SSSS", Res::Result},
    {"_getEtiquetaBultos", "SIIS", Res::Result},
    {"getInfoEnvio", "SSSSSS", Res::Result},
    {"getAgencia3", "SSSSS", Res::Result},
    {"_getEtiquetaBultosRef", "SIIS", Res::Result},
    {"getHistoricoExpedicion", "SSA", Res::Return},
    {"getEtiqueta", "SSSS", Res::Result},
    {"_getEstadisticas", "SS", Res::Result},
    {"getCB", "SSSS", Res::Result},
    {"_getCB", "SS", Res::Result},
    {"_getEstadoRecogida2", "SSSSS", Res::Result},
    {"_getCB2", "SSS", Res::Result},
    {"getExpedicion", "SSS", Res::Result},
    {"getEtiquetaRef", "SSSS", Res::Result},
    {"getAgencia", "SSS", Res::Result},
    {"_editExpedicion", "A", Res::Return},
    {"_editUser", "A", Res::Return},
    {"getEtiquetaBultos2", "SSIISSS", Res::Result},
    {"_putRecogida", "A", Res::Return},
    {"_getExpedicion2", "SS", Res::Result},
    {"_cancelRecogida", "A", Res::Return},
    {"_getCodigosReferencia", "S", Res::Result},
    {"editExpedicion", "SSA", Res::Return},
    {"getListadoReembolsos", "SSA", Res::Return},
    {"getExpedicion2", "SSSS", Res::Result},
    {"getEstadisticas", "SSSS", Res::Result},
    {"_getEstadoRecogida", "SSSS", Res::Result},
    {"_putExpedicion2", "SA", Res::Return},
    {"getAlbDevolucion", "SSA", Res::Return},
    {"_getAgencia", "S", Res::Result},
    {"_getEstadoExpedicion", "SSSS", Res::Result},
    {"_getInfoEntrega2", "SSSSSS", Res::Result},
    {"_authDevolucion", "A", Res::Return},
    {"getCB2", "SSSSS", Res::Result},
    {"_getInfoEntrega", "SSSSS", Res::Result},
    {"_getCodigoPais", "A", Res::Return},
};

// The number in the name is the position in the whole parameter list, not a count per type: "SSA"
// gives String_1, String_2 and arrayOfString_3.
Miembro Parametro(char clase, int posicion, const TipoSimple &lista)
{
    const QString n = QString::number(posicion);
    switch (clase) {
    case 'I':
        return Miembro::De(QStringLiteral("Integer_") + n, Clase::Entero).Con(NoCalificado);
    case 'A':
        // Repeated under the parameter's own name; its item name "return" never reaches the
        // wire of a repeated list.
        return Miembro::DeSimple(QStringLiteral("arrayOfString_") + n, lista)
            .Repetido()
            .Con(NoCalificado);
    // 'S' is handled here, together with any letter that has no case of its own.
    default:
        return Miembro::Texto(QStringLiteral("String_") + n).Con(NoCalificado);
    }
}

// Opcional lets the answer leave the element out, which then reads as an empty list or an empty
// text. The single text is not repeated, and Llamar uses that difference to refuse such an
// operation.
Miembro Resultado(Res resultado, const TipoSimple &lista)
{
    if (resultado == Res::Texto)
        return Miembro::Texto(QStringLiteral("result")).Con(Opcional | NoCalificado);
    return Miembro::DeSimple(resultado == Res::Return ? QStringLiteral("return")
                                                      : QStringLiteral("result"),
                             lista)
        .Repetido()
        .Con(Opcional | NoCalificado);
}

// The position (from 1) of the password among an operation's parameters; 0 when it takes none.
// `_login` takes the user and the password. An operation with a twin (the same name with a
// leading "_", which works in the session that `_login` opens) takes the user and the password
// as the two texts the twin lacks: its first two, or its last two for the package labels.
int PosicionClave(const DefOperacion &d)
{
    const QByteArray nombre(d.nombre);
    // Tested before the rule for a leading "_", which would otherwise report no password for it.
    if (nombre == "_login")
        return 2;
    if (nombre.startsWith('_'))
        return 0;
    const QByteArray twin = '_' + nombre;
    for (const DefOperacion &o : kOperaciones) {
        // QByteArray compares the characters with the C string, not the addresses.
        if (twin != o.nombre)
            continue;
        // For getEtiquetaBultos the row is "SIISSS" and the twin's is "SIIS": the two extra texts
        // are at 5 and 6, so the password is at the length of the letters, 6. The prefix also
        // covers the Ref and 2 variants, which give 6 and 7.
        if (nombre.startsWith("getEtiquetaBultos"))
            return int(qstrlen(d.parametros));
        // Here the extra texts come first: putExpedicion2 has "SSSA" and its twin "SA", which
        // leaves the user at 1 and the password at 2.
        return 2;
    }
    return 0;
}

std::vector<Operacion> Operaciones(const TipoSimple &lista)
{
    std::vector<Operacion> ops;
    for (const DefOperacion &d : kOperaciones) {
        Operacion op;
        op.Nombre = QString::fromLatin1(d.nombre);
        // Stops at the terminating zero, so an empty text such as that of `_logout` gives no
        // parameters. Positions count from 1 while the index counts from 0.
        for (int i = 0; d.parametros[i]; ++i)
            op.Parametros.push_back(Parametro(d.parametros[i], i + 1, lista));
        // Zero means no password and skips the marking. Otherwise the position from 1 is turned
        // into an index, so 2 marks String_2 at index 1; Con changes the stored member in place.
        if (const int clave = PosicionClave(d))
            op.Parametros[size_t(clave - 1)].Con(Secreto);
        // One return member per operation; Llamar and the positional helpers look at the first one
        // only.
        op.Retorno = {Resultado(d.resultado, lista)};
        ops.push_back(std::move(op));
    }
    return ops;
}

} // namespace

// Members are initialised in the order of their declaration, so authDevolucionResponse must stay
// declared before nacexwsSEI: the operations built here already refer to it.
Tipos::Tipos()
    : nacexwsSEI(DefPuerto{.Nombre = QStringLiteral("nacexwsSEI"),
                           .Espacio = kEspacio,
                           .Codificacion = QStringLiteral("UTF-8"),
                           .EstiloPuerto = Estilo::Documento,
                           .Operaciones = Operaciones(authDevolucionResponse)})
{}

const Tipos &TiposNacex()
{
    // Constructed once, on the first call, even when several threads arrive together, and kept
    // until the program ends. References to it may therefore be held.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerNACEX()
{
    static std::atomic<int> guarda{0};
    // fetch_add gives the value before the addition: the first caller sees 0 and registers, a
    // later one sees 1 or more and leaves.
    if (guarda.fetch_add(1) > 0)
        return;
    RegistroSoap::Global().RegistrarPuerto(TiposNacex().nacexwsSEI);
}

nacexwsSEI::nacexwsSEI(AjustesSoap ajustes)
    : m_cliente(TiposNacex().nacexwsSEI, std::move(ajustes))
{}

QStringList nacexwsSEI::Llamar(const QString &operacion, const QVariantList &argumentos)
{
    const Operacion &op = m_cliente.PuertoCliente().Op(operacion);
    // posicional::Lista does not check that the return member is a list, so it is checked here,
    // before a request is built. This turns away getExpeCodigo and `_getExpeCodigo`, which have
    // methods of their own.
    if (op.Retorno.empty() || !op.Retorno.front().Lista)
        throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                        QStringLiteral("La operación %1 no devuelve una lista.").arg(operacion));
    return posicional::Lista(m_cliente, operacion, argumentos);
}

QString nacexwsSEI::getExpeCodigo(const QString &String_1, const QString &String_2)
{
    // The answer is one scalar, so it is read with Valor; when "result" is left out, the text is
    // empty.
    return posicional::Valor(m_cliente, QStringLiteral("getExpeCodigo"), {String_1, String_2})
        .toString();
}

QString nacexwsSEI::_getExpeCodigo()
{
    // The row has no parameters, so only an empty argument list passes the count check.
    return posicional::Valor(m_cliente, QStringLiteral("_getExpeCodigo"), {}).toString();
}

} // namespace soap::nacex
