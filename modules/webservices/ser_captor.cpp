/*
 * Describes the port `SaveDataSoap` as tables of operations and types, and implements the client
 * that calls it. A typed method turns its arguments into pairs of member name and value; `Texto`,
 * `Lista` or `Fila` puts them in a request, sends it through `Llamar` and reads the member named
 * after the operation plus "Result". Those names are plain strings, so the tables and the methods
 * must agree on them. The tables are built once, on first use, and shared by all clients, while
 * the service's real namespace URI arrives with the settings of each client.
 */
#include "ser_captor.h"

#include <atomic>

namespace soap::captor {

namespace {

Miembro Texto(const char *nombre)
{
    return Miembro::Texto(QString::fromLatin1(nombre));
}

// A parameter carried as XML, not as text. `tableDataNode` is declared this way for
// `SaveTableData` and as text for `SaveTableDataString`.
Miembro Fragmento(const char *nombre)
{
    return Miembro::De(QString::fromLatin1(nombre), Clase::Fragmento);
}

// Derives the result's name from the operation: `CheckUser` gives `CheckUserResult`. `Texto`,
// `Lista` and `Fila` compose the same name when they read the answer, so the rule must change in
// all of them together. It is optional, so an answer may leave it out.
Miembro Resultado(const QString &operacion)
{
    return Miembro::Texto(operacion + QStringLiteral("Result")).Opcional();
}

// The same result as a list, with one `string` element per item; `Lista` reads these.
Miembro Cadenas(const QString &operacion)
{
    return Resultado(operacion).Elementos(QStringLiteral("string"));
}

// Without `retorno` the operation gets the plain text result of its own name. A `retorno` that is
// given is used as it comes: its name is not checked against `nombre`, so the caller has to build
// it for the same operation.
Operacion Op(const char *nombre, std::vector<Miembro> parametros,
             std::optional<Miembro> retorno = std::nullopt)
{
    const QString n = QString::fromLatin1(nombre);
    Operacion op;
    op.Nombre = n;
    op.Parametros = std::move(parametros);
    op.Retorno = {retorno ? *retorno : Resultado(n)};
    return op;
}

std::vector<Operacion> Operaciones(const Tipo &column, const Tipo &companias)
{
    // The four row operations share one shape: the three texts, then `columnValues` as a list of
    // `Column` elements. `Fila` fills exactly these members.
    const auto fila = [&column](const char *nombre) {
        return Op(nombre, {Texto("user"), Texto("company"), Texto("tableName"),
                           Miembro::DeTipo(QStringLiteral("columnValues"), column)
                               .Elementos(QStringLiteral("Column"))});
    };
    // The member names here are the keys the client's methods use with `Poner`, so a rename has to
    // be made in both places. `password` of `CheckUser` is marked `Secreto`, and the last two
    // operations take `company` before `user`, the reverse of the others.
    return {
        Op("SaveTableData", {Texto("user"), Texto("company"), Fragmento("tableDataNode")}),
        Op("SaveTableDataString", {Texto("user"), Texto("company"), Texto("tableDataNode")}),
        fila("SaveTableRow"),
        fila("SaveTableRowFromExcel"),
        fila("DeleteTableRow"),
        fila("DeleteTableRowFromExcel"),
        Op("GetAppTables", {Texto("user"), Texto("company")},
           Cadenas(QStringLiteral("GetAppTables"))),
        Op("GetAppTablesForExcel", {Texto("user"), Texto("company")},
           Cadenas(QStringLiteral("GetAppTablesForExcel"))),
        Op("GetTableFields", {Texto("user"), Texto("company"), Texto("tableName")},
           Cadenas(QStringLiteral("GetTableFields"))),
        Op("GetCompaniesAppUsersAndRoles", {Texto("user"), Texto("company")},
           Miembro::DeTipo(QStringLiteral("GetCompaniesAppUsersAndRolesResult"), companias)
               .Opcional()),
        Op("SaveEntity", {Texto("user"), Texto("company"), Fragmento("entityData")}),
        Op("SaveEntityString", {Texto("user"), Texto("company"), Texto("entityData")}),
        Op("CheckUser", {Texto("user"), Texto("password").Con(Secreto), Texto("company")}),
        Op("GetUserDecimalSeparator", {Texto("user"), Texto("company")}),
        Op("GetSisteplantApplicationVersion", {}),
        Op("GetDBCompanyCode", {Texto("company"), Texto("user")}),
        Op("GetDBUserCode", {Texto("company"), Texto("user")}),
    };
}

} // namespace

// Members are initialised in the order the class declares them, so `Column` and
// `GetCompaniesAppUsersAndRolesResult` must be declared before `SaveDataSoap`, whose operations
// are built from them. The column's name is `name_` inside the program and `name` in the XML; code
// that fills a column uses `name_`.
Tipos::Tipos()
    : Column(DefTipo{.Nombre = QStringLiteral("Column"),
                     .Espacio = kEspacio,
                     .Miembros = {Texto("name_").Xml(QStringLiteral("name")).Opcional(),
                                  Texto("value").Opcional()}})
    , GetCompaniesAppUsersAndRolesResult(DefTipo{
          .Nombre = QStringLiteral("GetCompaniesAppUsersAndRolesResult"),
          .Espacio = kEspacio,
          .Miembros = {Miembro::DeSimple(QStringLiteral("schema"), schema).Con(Referencia)}})
    , SaveDataSoap(
          DefPuerto{.Nombre = QStringLiteral("SaveDataSoap"),
                    .Espacio = kEspacio,
                    .Codificacion = QStringLiteral("utf-8"),
                    .EstiloPuerto = Estilo::Documento,
                    .AccionPorDefecto = kEspacioDestino + kNombreOperacion,
                    .Operaciones = Operaciones(Column, GetCompaniesAppUsersAndRolesResult)})
{}

const Tipos &TiposCaptor()
{
    // Built on the first call, and only once even if several threads arrive together. Every caller
    // gets the same object, so references to its tables stay good until the program ends.
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerCAPTOR()
{
    static std::atomic<int> guarda{0};
    // `fetch_add` returns the value before adding: the first call sees 0 and registers, later ones
    // see 1 or more and leave.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposCaptor();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.SaveDataSoap);
    r.RegistrarTipo(t.Column);
    r.RegistrarTipo(t.GetCompaniesAppUsersAndRolesResult);
}

namespace {

// The tables name only the role `kEspacio`; this binds the role to the real URI. `ajustes` is a
// copy, so the caller's settings do not change, and two clients can use different URIs over the
// same tables.
AjustesSoap ConEspacio(const QString &espacio, AjustesSoap ajustes)
{
    ajustes.EspaciosServicio.insert(kEspacio, espacio);
    return ajustes;
}

} // namespace

// The port comes from `TiposCaptor`, not from the registry, so this constructor does not itself
// need `RegistrarSerCAPTOR` to have run.
SaveDataSoap::SaveDataSoap(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposCaptor().SaveDataSoap, ConEspacio(espacio, std::move(ajustes)))
{}

// Keeps only the body of the answer and passes its ownership to the caller. Nothing is caught
// here, so an error thrown by the client goes straight up.
std::unique_ptr<Objeto> SaveDataSoap::Llamar(const QString &operacion, const Objeto &peticion)
{
    return m_cliente.Llamar(operacion, peticion).Cuerpo;
}

// For operations whose result is a single text. The names in `valores` must be members of the
// operation's table, because `NuevaPeticion` builds the request from that table.
QString SaveDataSoap::Texto(const QString &operacion,
                            const QList<std::pair<QString, QString>> &valores)
{
    auto peticion = m_cliente.NuevaPeticion(operacion);
    for (const auto &[miembro, valor] : valores)
        peticion->Poner(miembro, valor);
    return Llamar(operacion, *peticion)->Texto(operacion + QStringLiteral("Result"));
}

QStringList SaveDataSoap::Lista(const QString &operacion,
                                const QList<std::pair<QString, QString>> &valores)
{
    auto peticion = m_cliente.NuevaPeticion(operacion);
    for (const auto &[miembro, valor] : valores)
        peticion->Poner(miembro, valor);
    QStringList lista;
    // Each item becomes text, in the order of the answer; with no items the list comes back empty.
    for (const QVariant &v :
         Llamar(operacion, *peticion)->Valores(operacion + QStringLiteral("Result")))
        lista.append(v.toString());
    return lista;
}

// Common path of the four row operations. It does not use `Texto` because `columnValues` is a list
// of objects, which pairs of texts cannot express.
QString SaveDataSoap::Fila(const QString &operacion, const QString &user, const QString &company,
                           const QString &tableName, const QList<Column> &columnValues)
{
    auto peticion = m_cliente.NuevaPeticion(operacion);
    peticion->Poner(QStringLiteral("user"), user);
    peticion->Poner(QStringLiteral("company"), company);
    peticion->Poner(QStringLiteral("tableName"), tableName);
    const int columnas = peticion->Indice(QStringLiteral("columnValues"));
    // Done before the loop so that the member is marked as given even when `columnValues` is empty
    // and no column is added.
    peticion->Especificar(columnas);
    for (const Column &c : columnValues) {
        // The new column belongs to `peticion`; the reference is used only within this turn of the
        // loop.
        Objeto &columna = peticion->Anadir(columnas);
        // A column without a name or a value leaves that member unset, which is not the same as
        // setting an empty text. A `Column` with only `name_` therefore sets one member.
        if (c.name_)
            columna.Poner(QStringLiteral("name_"), *c.name_);
        if (c.value)
            columna.Poner(QStringLiteral("value"), *c.value);
    }
    return Llamar(operacion, *peticion)->Texto(operacion + QStringLiteral("Result"));
}

namespace {

using Valores = QList<std::pair<QString, QString>>;

// The user and the company, first of most operations' parameters, and what follows them.
Valores UsuarioEmpresa(const QString &user, const QString &company, const Valores &resto = {})
{
    // With `resto` holding `tableName`, the result is user, company, tableName, the order in that
    // operation's table.
    return Valores{{QStringLiteral("user"), user}, {QStringLiteral("company"), company}} + resto;
}

} // namespace

// `tableDataNode` must be XML here, since the table declares it as a fragment.
QString SaveDataSoap::SaveTableData(const QString &user, const QString &company,
                                    const QString &tableDataNode)
{
    return Texto(QStringLiteral("SaveTableData"),
                 UsuarioEmpresa(user, company, {{QStringLiteral("tableDataNode"), tableDataNode}}));
}

// Takes the same arguments as `SaveTableData`, but the node travels as an ordinary text value.
QString SaveDataSoap::SaveTableDataString(const QString &user, const QString &company,
                                          const QString &tableDataNode)
{
    return Texto(QStringLiteral("SaveTableDataString"),
                 UsuarioEmpresa(user, company, {{QStringLiteral("tableDataNode"), tableDataNode}}));
}

// This method and the three after it differ only in the operation they name; `Fila` does the work.
QString SaveDataSoap::SaveTableRow(const QString &user, const QString &company,
                                   const QString &tableName, const QList<Column> &columnValues)
{
    return Fila(QStringLiteral("SaveTableRow"), user, company, tableName, columnValues);
}

QString SaveDataSoap::SaveTableRowFromExcel(const QString &user, const QString &company,
                                            const QString &tableName,
                                            const QList<Column> &columnValues)
{
    return Fila(QStringLiteral("SaveTableRowFromExcel"), user, company, tableName, columnValues);
}

QString SaveDataSoap::DeleteTableRow(const QString &user, const QString &company,
                                     const QString &tableName, const QList<Column> &columnValues)
{
    return Fila(QStringLiteral("DeleteTableRow"), user, company, tableName, columnValues);
}

QString SaveDataSoap::DeleteTableRowFromExcel(const QString &user, const QString &company,
                                              const QString &tableName,
                                              const QList<Column> &columnValues)
{
    return Fila(QStringLiteral("DeleteTableRowFromExcel"), user, company, tableName, columnValues);
}

// Goes through `Lista` because the table declares this result with `Cadenas`; `Texto` would be the
// wrong reader for it.
QStringList SaveDataSoap::GetAppTables(const QString &user, const QString &company)
{
    return Lista(QStringLiteral("GetAppTables"), UsuarioEmpresa(user, company));
}

QStringList SaveDataSoap::GetAppTablesForExcel(const QString &user, const QString &company)
{
    return Lista(QStringLiteral("GetAppTablesForExcel"), UsuarioEmpresa(user, company));
}

QStringList SaveDataSoap::GetTableFields(const QString &user, const QString &company,
                                         const QString &tableName)
{
    return Lista(QStringLiteral("GetTableFields"),
                 UsuarioEmpresa(user, company, {{QStringLiteral("tableName"), tableName}}));
}

// Returns an object that the caller owns, or null when the answer has no result, so callers must
// test it before use.
std::unique_ptr<Objeto> SaveDataSoap::GetCompaniesAppUsersAndRoles(const QString &user,
                                                                   const QString &company)
{
    const QString operacion = QStringLiteral("GetCompaniesAppUsersAndRoles");
    auto peticion = m_cliente.NuevaPeticion(operacion);
    peticion->Poner(QStringLiteral("user"), user);
    peticion->Poner(QStringLiteral("company"), company);
    auto respuesta = Llamar(operacion, *peticion);
    const int i = respuesta->Indice(operacion + QStringLiteral("Result"));
    // The result is optional in the table, so its child object may be absent.
    if (!respuesta->Hijo(i))
        return nullptr;
    // The result is handed over whole: taken out of the answer, which is freed here.
    auto resultado = std::make_unique<Objeto>(TiposCaptor().GetCompaniesAppUsersAndRolesResult);
    // Copied only when the answer gave it, so that the caller can still tell a missing `schema`
    // from one that was received.
    if (respuesta->Hijo(i)->Especificado(QStringLiteral("schema")))
        resultado->Poner(QStringLiteral("schema"),
                         respuesta->Hijo(i)->Valor(QStringLiteral("schema")));
    return resultado;
}

// `entityData` is declared as a fragment, so it is given as XML; `SaveEntityString` takes it as
// text.
QString SaveDataSoap::SaveEntity(const QString &user, const QString &company,
                                 const QString &entityData)
{
    return Texto(QStringLiteral("SaveEntity"),
                 UsuarioEmpresa(user, company, {{QStringLiteral("entityData"), entityData}}));
}

QString SaveDataSoap::SaveEntityString(const QString &user, const QString &company,
                                       const QString &entityData)
{
    return Texto(QStringLiteral("SaveEntityString"),
                 UsuarioEmpresa(user, company, {{QStringLiteral("entityData"), entityData}}));
}

// Lists its pairs itself because `password` stands between `user` and `company`, an order
// `UsuarioEmpresa` cannot give.
QString SaveDataSoap::CheckUser(const QString &user, const QString &password,
                                const QString &company)
{
    return Texto(QStringLiteral("CheckUser"), {{QStringLiteral("user"), user},
                                               {QStringLiteral("password"), password},
                                               {QStringLiteral("company"), company}});
}

QString SaveDataSoap::GetUserDecimalSeparator(const QString &user, const QString &company)
{
    return Texto(QStringLiteral("GetUserDecimalSeparator"), UsuarioEmpresa(user, company));
}

QString SaveDataSoap::GetSisteplantApplicationVersion()
{
    // The operation has no parameters, so the request is sent with no member set.
    return Texto(QStringLiteral("GetSisteplantApplicationVersion"), {});
}

// Here `company` comes first. Both arguments are `QString`, so the compiler will not notice if a
// caller swaps them.
QString SaveDataSoap::GetDBCompanyCode(const QString &company, const QString &user)
{
    return Texto(QStringLiteral("GetDBCompanyCode"),
                 {{QStringLiteral("company"), company}, {QStringLiteral("user"), user}});
}

QString SaveDataSoap::GetDBUserCode(const QString &company, const QString &user)
{
    return Texto(QStringLiteral("GetDBUserCode"),
                 {{QStringLiteral("company"), company}, {QStringLiteral("user"), user}});
}

} // namespace soap::captor
