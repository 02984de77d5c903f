/*
 * Turns a database name into a connection component or a connection string, and supplies data sets
 * with the SQL connection behind either. The two choosing functions treat an unknown name
 * differently, so a query and a table must each use their own. VincularConexion serves the
 * component result, while a string reaches ConexionDeCadena through the factory that
 * InstalarConexionesDeComponentes registers. Each choice reads the installed services' connections
 * at the time of the call and keeps nothing for the next one.
 */
#include "connection_binding.h"

#include "database.h"

#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"

#include "dataset/dataset.h"
#include "sql/connection.h"
#include "sql/connection_string.h"

#include <QPointer>

#include <vector>

namespace connection_binding {

bool esDatabase(const TOKTDatabase *conexion)
{
    // Looks at the component's own Name, not at the catalog in its DatabaseName.
    return conexion->Name().compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0;
}

bool nombrePrincipal(const QString &nombre)
{
    return nombre.isEmpty() || nombre == QLatin1String("OKTPDX");
}

} // namespace connection_binding

QString CadenaConexionCatalogo(const QString &cadenaBase, const QString &catalogo)
{
    QString nombre = catalogo;
    nombre.remove(u'?');
    // With the base "Provider=P;Initial Catalog=A;Data Source=S" and the name "?B" the result is
    // "Provider=P;Initial Catalog=B;Data Source=S". The last literal has no equals sign because
    // the piece after it brings one.
    return GetElementoLista(0, cadenaBase, QStringLiteral("Initial Catalog")) +
           QStringLiteral("Initial Catalog=") + plat::sql::quoteConnectionStringValue(nombre) +
           QStringLiteral(";Data Source") +
           GetElementoLista(1, cadenaBase, QStringLiteral("Data Source"));
}

ConexionElegida ElegirConexionConsulta(const QString &nombre)
{
    ConexionElegida eleccion;
    ServiciosAplicacion *servicios = ServiciosInstalados();
    if (!servicios)
        return eleccion;
    const std::vector<TOKTDatabase *> conexiones = servicios->ConexionesAplicacion();
    if (conexiones.empty())
        return eleccion;
    TOKTDatabase *base = nullptr;
    if (nombre.startsWith(u'?')) {
        base = conexiones.front();
    } else {
        for (TOKTDatabase *conexion : conexiones) {
            if (conexion->DatabaseName() == nombre ||
                (connection_binding::esDatabase(conexion) &&
                 connection_binding::nombrePrincipal(nombre))) {
                eleccion.encontrada = true;
                eleccion.conexion = conexion;
                return eleccion;
            }
        }
        // No connection answers to the name, so it is taken as a catalog reached with Database's
        // string. If no component is called Database, base stays null and nothing is found.
        for (TOKTDatabase *conexion : conexiones) {
            if (connection_binding::esDatabase(conexion)) {
                base = conexion;
                break;
            }
        }
    }
    if (!base)
        return eleccion;
    eleccion.encontrada = true;
    eleccion.cadenaConexion = CadenaConexionCatalogo(base->GetConnectionString(), nombre);
    return eleccion;
}

ConexionElegida ElegirConexionTabla(const QString &nombre)
{
    ConexionElegida eleccion;
    eleccion.encontrada = true;
    std::vector<TOKTDatabase *> conexiones;
    if (ServiciosAplicacion *servicios = ServiciosInstalados())
        conexiones = servicios->ConexionesAplicacion();
    TOKTDatabase *ultima = nullptr;
    TOKTDatabase *candidata = nullptr;
    if (nombre.startsWith(u'?')) {
        ultima = conexiones.empty() ? nullptr : conexiones.front();
    } else {
        for (TOKTDatabase *conexion : conexiones) {
            ultima = conexion;
            const bool mismoNombre = conexion->DatabaseName() == nombre;
            if (mismoNombre || connection_binding::esDatabase(conexion)) {
                // Database is a provisional choice for a name not yet matched, so the loop goes
                // on. With Database on A and a later connection on B, the name B replaces it,
                // while an unknown X leaves Database chosen.
                candidata = conexion;
                if (mismoNombre || connection_binding::nombrePrincipal(nombre))
                    break;
            }
        }
    }
    if (candidata) {
        eleccion.conexion = candidata;
        return eleccion;
    }
    // Reached for a "?" name, which starts from the first connection, or when there is neither a
    // match nor a Database, which starts from the last one. An empty list gives an empty base
    // string.
    eleccion.cadenaConexion =
        CadenaConexionCatalogo(ultima ? ultima->GetConnectionString() : QString(), nombre);
    return eleccion;
}

void VincularConexion(plat::DataSet &dataSet, TOKTDatabase *conexion)
{
    QPointer<TOKTDatabase> componente(conexion);
    dataSet.SetConnectionProvider([componente]() -> plat::sql::Connection * {
        return componente ? &componente->Conexion() : nullptr;
    });
}

std::unique_ptr<plat::sql::Connection> ConexionDeCadena(const QString &cadena)
{
    QString proveedor;
    QString catalogo;
    for (const auto &[nombre, valor] : plat::sql::parseConnectionString(cadena)) {
        if (nombre.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            proveedor = valor;
        else if (nombre.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0)
            catalogo = valor;
    }
    // A string without a Provider fails both tests and goes on to the site's settings.
    if (proveedor.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) ||
        proveedor.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        return plat::DataSet::DefaultConnection(cadena);
    }
    plat::sql::ConnectionSettings ajustes = Servicios().AjustesConexionSQL;
    ajustes.catalog = catalogo;
    return std::make_unique<plat::sql::Connection>(ajustes);
}

void InstalarConexionesDeComponentes()
{
    // A local static is initialised once, even with several threads calling, so a factory that
    // other code sets later is not replaced when the next component is created.
    static const bool instalada = [] {
        plat::DataSet::SetConnectionFactory(&ConexionDeCadena);
        return true;
    }();
    (void)instalada;
}
