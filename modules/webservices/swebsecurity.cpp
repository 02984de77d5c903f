/*
 * Describes the security types as tables and builds from them a header that carries a user name
 * token. One shared set of tables, made on first use, serves both the registration and the header
 * builder, so either may run first. The builder only fills in an object tree. The token's
 * identifier becomes XML later, when the token is written and its table entry calls the hook
 * below.
 */
#include "swebsecurity.h"

#include "soap_cliente.h"

#include <QXmlStreamWriter>

#include <atomic>

namespace soap::seguridad {

namespace {

// The token's identifier is kept in a member of its own that the rules never write: the
// token's writing hook puts it in the utility namespace, with the "wsu" prefix declared.
void EscribirIdToken(const Objeto &token, QXmlStreamWriter &w, const Espacios &)
{
    const QString id = token.Texto(QStringLiteral("Id"));
    if (id.isEmpty())
        return;
    // The hook runs after the attribute members and before any text or child element, while the
    // start tag is still open; an attribute could not be added later. Declaring the namespace
    // first makes the writer use this prefix for the attribute instead of generating one.
    w.writeNamespace(kEspacioUtilidad, QStringLiteral("wsu"));
    w.writeAttribute(kEspacioUtilidad, QStringLiteral("Id"), id);
}

} // namespace

// Members are built in the order the header declares them, so the simple types and the base come
// before the types that refer to them; keep that order when adding one. Password and Nonce point
// at this object's own AttributedString, so a copy of the tables would still point into the
// original. Both inherit its secret text, which is masked in logs, while Username declares its own
// text without that mark.
Tipos::Tipos()
    : AttributedString(
          DefTipo{.Nombre = QStringLiteral("AttributedString"),
                  .Espacio = kEspacioSeguridad,
                  .Miembros = {Miembro::Texto(QStringLiteral("Text")).Con(TextoPropio | Secreto),
                               Miembro::DeSimple(QStringLiteral("Id"), Id)
                                   .Con(Opcional | Atributo | Calificado)}})
    , Password(DefTipo{.Nombre = QStringLiteral("Password"),
                       .Espacio = kEspacioSeguridad,
                       .Base = &AttributedString,
                       .Miembros = {Miembro::Texto(QStringLiteral("Type_"))
                                        .Xml(QStringLiteral("Type"))
                                        .Con(Opcional | Atributo)}})
    , Nonce(DefTipo{
          .Nombre = QStringLiteral("Nonce"),
          .Espacio = kEspacioSeguridad,
          .Base = &AttributedString,
          .Miembros = {Miembro::Texto(QStringLiteral("EncodingType")).Con(Opcional | Atributo)}})
    , Username(DefTipo{.Nombre = QStringLiteral("Username"),
                       .Espacio = kEspacioSeguridad,
                       .Miembros = {Miembro::Texto(QStringLiteral("Text")).Con(TextoPropio)}})
    , UsernameToken(DefTipo{
          .Nombre = QStringLiteral("UsernameToken"),
          .Espacio = kEspacioSeguridad,
          .Miembros = {Miembro::DeTipo(QStringLiteral("Username"), Username),
                       Miembro::DeTipo(QStringLiteral("Password"), Password),
                       Miembro::DeTipo(QStringLiteral("Nonce"), Nonce),
                       Miembro::DeSimple(QStringLiteral("Created"), Created).Con(Referencia),
                       Miembro::Texto(QStringLiteral("Id")).Con(Manual)},
          .EscribirPropio = EscribirIdToken})
    , Security(DefTipo{.Nombre = QStringLiteral("Security"),
                       .Espacio = kEspacioSeguridad,
                       .Miembros = {Miembro::DeTipo(QStringLiteral("UsernameToken"), UsernameToken)
                                        .Con(Referencia)},
                       .Cabecera = true})
    , Timestamp(DefTipo{
          .Nombre = QStringLiteral("Timestamp"),
          .Espacio = kEspacioUtilidad,
          .Miembros = {Miembro::DeSimple(QStringLiteral("Created"), Created).Con(Opcional),
                       Miembro::DeSimple(QStringLiteral("Expires"), Expires).Con(Opcional),
                       Miembro::DeSimple(QStringLiteral("Id"), Id).Con(Atributo | Calificado)}})
{}

const Tipos &TiposSeguridad()
{
    // The language makes concurrent first callers wait until the tables are complete, and the
    // reference stays valid until the program's statics are destroyed.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSWEBSecurity()
{
    static std::atomic<int> guarda{0};
    // fetch_add returns the count before adding: the first call gets 0 and goes on, the second
    // gets 1 and leaves.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposSeguridad();
    RegistroSoap &r = RegistroSoap::Global();
    for (const Tipo *tipo : {&t.Security, &t.Timestamp, &t.UsernameToken, &t.Password, &t.Username,
                             &t.Nonce, &t.AttributedString})
        r.RegistrarTipo(*tipo);
}

std::unique_ptr<Objeto> CabeceraUsuario(const QString &usuario, const QString &clave,
                                        const QString &id, const QDateTime &creado)
{
    const Tipos &t = TiposSeguridad();
    auto cabecera = std::make_unique<Objeto>(t.Security);
    Objeto &token = cabecera->Crear(QStringLiteral("UsernameToken"));
    token.Crear(QStringLiteral("Username")).Poner(QStringLiteral("Text"), usuario);
    Objeto &password = token.Crear(QStringLiteral("Password"));
    password.Poner(QStringLiteral("Text"), clave);
    // Members are set by their table name, here "Type_"; the attribute is written as "Type".
    password.Poner(QStringLiteral("Type_"), kPasswordText);
    // A default QDateTime is invalid, so leaving the argument out leaves Created unset.
    if (creado.isValid())
        token.Poner(QStringLiteral("Created"), creado);
    if (!id.isEmpty())
        token.Poner(QStringLiteral("Id"), id);
    return cabecera;
}

} // namespace soap::seguridad
