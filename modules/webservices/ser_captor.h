#pragma once

// The SOAP client of the outside plant-data service, port type `SaveDataSoap`: saving and
// deleting rows and entities in the outside application and reading its tables, fields,
// companies, users and codes. Document style: each operation's element holds its parameters,
// and its answer "<operation>Response" holds "<operation>Result". The action of an operation is
// the service's namespace URI followed by its name.
//
// The tables are registered at start-up (RegistrarSerCAPTOR); nothing of the program calls the
// client yet. A caller supplies the endpoint, the service's namespace URI and the values.

#include "soap_cliente.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace soap::captor {

// The namespace role of the service's tables.
inline const QString kEspacio = QStringLiteral("SaveData");

struct Tipos
{
    Tipo Column;
    TipoSimple schema{.Nombre = QStringLiteral("schema"),
                      .Espacio = QStringLiteral("http://www.w3.org/2001/XMLSchema"),
                      .Base = Clase::Fragmento};
    Tipo GetCompaniesAppUsersAndRolesResult;
    Puerto SaveDataSoap;

    Tipos();
};

const Tipos &TiposCaptor();

// Registers the port type and its types; a second run changes nothing.
void RegistrarSerCAPTOR();

// One column of a row; a part never set is left out of the message.
struct Column
{
    std::optional<QString> name_;
    std::optional<QString> value;
};

class SaveDataSoap
{
public:
    // `espacio`: the service's namespace URI (ending in "/"); `ajustes.Direccion`: the endpoint.
    SaveDataSoap(const QString &espacio, AjustesSoap ajustes);

    QString SaveTableData(const QString &user, const QString &company,
                          const QString &tableDataNode);
    QString SaveTableDataString(const QString &user, const QString &company,
                                const QString &tableDataNode);
    QString SaveTableRow(const QString &user, const QString &company, const QString &tableName,
                         const QList<Column> &columnValues);
    QString SaveTableRowFromExcel(const QString &user, const QString &company,
                                  const QString &tableName, const QList<Column> &columnValues);
    QString DeleteTableRow(const QString &user, const QString &company, const QString &tableName,
                           const QList<Column> &columnValues);
    QString DeleteTableRowFromExcel(const QString &user, const QString &company,
                                    const QString &tableName, const QList<Column> &columnValues);
    QStringList GetAppTables(const QString &user, const QString &company);
    QStringList GetAppTablesForExcel(const QString &user, const QString &company);
    QStringList GetTableFields(const QString &user, const QString &company,
                               const QString &tableName);
    // The result (its `schema` fragment); null when the answer carried none.
    std::unique_ptr<Objeto> GetCompaniesAppUsersAndRoles(const QString &user,
                                                         const QString &company);
    QString SaveEntity(const QString &user, const QString &company, const QString &entityData);
    QString SaveEntityString(const QString &user, const QString &company,
                             const QString &entityData);
    QString CheckUser(const QString &user, const QString &password, const QString &company);
    QString GetUserDecimalSeparator(const QString &user, const QString &company);
    QString GetSisteplantApplicationVersion();
    QString GetDBCompanyCode(const QString &company, const QString &user);
    QString GetDBUserCode(const QString &company, const QString &user);

    const ClienteSoap &Cliente() const { return m_cliente; }

private:
    std::unique_ptr<Objeto> Llamar(const QString &operacion, const Objeto &peticion);
    QString Texto(const QString &operacion, const QList<std::pair<QString, QString>> &valores);
    QStringList Lista(const QString &operacion, const QList<std::pair<QString, QString>> &valores);
    QString Fila(const QString &operacion, const QString &user, const QString &company,
                 const QString &tableName, const QList<Column> &columnValues);

    ClienteSoap m_cliente;
};

} // namespace soap::captor
