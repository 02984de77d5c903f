#pragma once

#include <QString>

#include <memory>

class TOKTDatabase;
namespace plat {
class DataSet;
}
namespace plat::sql {
class Connection;
}

// How the framework's queries and tables find their connection by a database name, among the
// connections of the services form (Database, DatabaseGeneral, DatabaseAlt, in that order):
//   - "OKTPDX" and the empty name select Database;
//   - a connection's own DatabaseName (case counts) selects that connection;
//   - "?" followed by a catalog selects that catalog on Database's server, with its provider
//     and credentials;
//   - any other name is a catalog on Database's server for a query, and Database for a table.

// What a database name selected.
struct ConexionElegida
{
    bool encontrada = false;          // false: there was nothing to bind to
    TOKTDatabase *conexion = nullptr; // the connection component chosen, or, without one,
    QString cadenaConexion;           // the connection string of a catalog
};

// The query's rule. Without a services form, or with no connection to start from, nothing is
// found.
ConexionElegida ElegirConexionConsulta(const QString &nombre);
// The table's rule. Without a services form the name is a catalog on no server: the string
// "Initial Catalog=<name>;Data Source".
ConexionElegida ElegirConexionTabla(const QString &nombre);

// The connection string of catalog `catalogo` (every "?" removed) on the provider, credentials
// and server of another connection string.
QString CadenaConexionCatalogo(const QString &cadenaBase, const QString &catalogo);

// Binds a data set to a connection component: the data set asks it for its connection whenever
// it needs one (the component opens it then), so it follows the component when it is closed and
// opened again; once the component is freed the data set has no connection.
void VincularConexion(plat::DataSet &dataSet, TOKTDatabase *conexion);

// A connection for a connection string that the connection component wrote (provider,
// credentials, "Initial Catalog=", "Data Source="): the site's engine and place
// (AjustesConexionSQL) on that catalog. A string of the platform's own form (its Provider names
// SQLite or PostgreSQL) is read as the data set reads it. The connection is not opened.
std::unique_ptr<plat::sql::Connection> ConexionDeCadena(const QString &cadena);
// Makes every data set build the connection of a connection string with ConexionDeCadena. Done
// once; the components call it when they are created.
void InstalarConexionesDeComponentes();
