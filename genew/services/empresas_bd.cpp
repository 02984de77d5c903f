// Company databases: their names, the database of a table, the connections pointed at the
// active company's database and at another company's, the connection strings of the plain
// connections, and the change of company.
#include "geneinic.h"
#include "herramientas_servicios.h"

#include "common/valores_servicios.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/conexion_ado.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/connection_string.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace empresas_bd {

// The only levels SentenciaNivelAislamiento accepts. It compares them with a trimmed, upper-cased
// copy of the setting, so entries must stay in upper case with single spaces, and a matching one
// goes word for word into the SQL statement.
const QStringList kNivelesAislamiento = {
    QStringLiteral("READ UNCOMMITTED"), QStringLiteral("READ COMMITTED"),
    QStringLiteral("REPEATABLE READ"), QStringLiteral("SERIALIZABLE")};

// Gives a reference to the hook itself, so that InstalarSeleccionEmpresa writes the same object
// CambioEmpresa later reads.
SeleccionEmpresa &seleccionEmpresaInstalada()
{
    return HerramientasServicios().ElegirEmpresa;
}

// The default choice of a company: a prompt that lists the companies of EMPRESA and takes a
// code, asked again while the code is not one of them; none when it is left empty or cancelled
// (so also in the silent mode) and when there is no company.
std::optional<int> pedirCodigoEmpresa(TfGENEINIC &servicios)
{
    plat::sql::Connection &general = servicios.DatabaseGeneral->Conexion();
    const plat::sql::Result empresas =
        general.execute(QStringLiteral("SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo"));
    if (empresas.rowCount() == 0) {
        MensajeAviso(QStringLiteral("¡No hay ninguna empresa definida!"));
        return std::nullopt;
    }
    QString texto = QStringLiteral("Código de la empresa:");
    for (int f = 0; f < empresas.rowCount(); ++f) {
        texto += CRLF + empresas.value(f, 0).toString() + QStringLiteral(" - ") +
                 empresas.value(f, 1).toString();
    }
    for (;;) {
        // Declared anew in each round: a code refused earlier must not remain as the value when
        // the next prompt is cancelled, because only an empty value ends the loop without a
        // company.
        QString valor;
        MensajePedirValor(texto, valor);
        valor = valor.trimmed();
        if (valor.isEmpty())
            return std::nullopt;
        bool numero = false;
        const int codigo = valor.toInt(&numero);
        // Text that is not a whole number stops at the first condition and runs no query; it gets
        // the same warning as an unknown code. EMPRESA is queried again instead of searching the
        // rows already read, so a company deleted while the prompt was open is refused.
        if (numero &&
            general.execute(QStringLiteral("SELECT Codigo FROM EMPRESA WHERE Codigo = ?"), {codigo})
                    .rowCount() > 0) {
            return codigo;
        }
        MensajeAviso(QStringLiteral("¡La empresa ") + valor + QStringLiteral(" no existe!"));
    }
}

} // namespace empresas_bd

// Installing an empty function, such as nullptr, brings back the prompt of pedirCodigoEmpresa,
// since CambioEmpresa tests the hook before calling it.
void InstalarSeleccionEmpresa(SeleccionEmpresa seleccion)
{
    empresas_bd::seleccionEmpresaInstalada() = std::move(seleccion);
}

QString TfGENEINIC::DatabaseNameEmpresa(int CodEmpresa)
{
    return GetBaseDatosEmpresa(CodEmpresa);
}

// The name comes from the component as it stands now, so for a company table the answer changes
// after ActivarBaseDatosEmpresa.
QString TfGENEINIC::DatabaseNameTabla(const QString &NombreTabla)
{
    return EsTablaBDGeneral(NombreTabla) ? DatabaseGeneral->DatabaseName()
                                         : Database->DatabaseName();
}

QString TfGENEINIC::GetFullAPPLICATIONNAME(const QString &Prefijo)
{
    // The program path needs an application object. Without one the program part is empty and the
    // name ends in the underscore; with prefix X and program p.exe it is X_p.exe.
    const QString programa = QCoreApplication::instance()
                                 ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                 : QString();
    return (Prefijo.isEmpty() ? QStringLiteral("BreltoERP") : Prefijo) + u'_' + programa;
}

// Builds the complete list of NAME=value entries that replaces the parameters of Database or
// DatabaseAlt while they are closed. The database is the argument; the server, login and driver
// are read from Servicios() at each call, so changed settings take effect at the next activation.
QStringList TfGENEINIC::ParametrosConexion(const QString &NombreBaseDatos)
{
    // Under Windows authentication the connection carries no login of its own.
    const QString usuario =
        Servicios().AutenticacionWindows ? QString() : Servicios().CodigoUsuarioSQL;
    const QString clave =
        Servicios().AutenticacionWindows ? QString() : Servicios().ClaveUsuarioSQL;
    return {
        QStringLiteral("SERVER NAME=") + Servicios().NombreServidorSQL,
        QStringLiteral("DATABASE NAME=") + NombreBaseDatos,
        QStringLiteral("USER NAME=") + usuario,
        QStringLiteral("HOST NAME=") + usuario,
        QStringLiteral("APPLICATION NAME=") + GetFullAPPLICATIONNAME() + u'|' +
            Servicios().UsuarioActual,
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER="),
        QStringLiteral("SQLQRYMODE="),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("PASSWORD=") + clave,
        QStringLiteral("DRIVER NAME=") + Servicios().ProviderMSSQL,
        QStringLiteral("AUTENTICACION WINDOWS=") +
            (Servicios().AutenticacionWindows ? QStringLiteral("SI") : QStringLiteral("NO")),
    };
}

// Turns the configured level into a statement, or throws plat::DatabaseError. " read committed "
// gives SET TRANSACTION ISOLATION LEVEL READ COMMITTED, while an empty value or SNAPSHOT throws.
// Callers ask for it before closing anything.
QString TfGENEINIC::SentenciaNivelAislamiento()
{
    const QString nivel = Servicios().NivelAislamientoTransaccionesMSSQL.trimmed().toUpper();
    if (!empresas_bd::kNivelesAislamiento.contains(nivel)) {
        throw plat::DatabaseError(
            QStringLiteral("El nivel de aislamiento de transacciones configurado («%1») no es "
                           "válido: debe ser READ UNCOMMITTED, READ COMMITTED, REPEATABLE READ o "
                           "SERIALIZABLE.")
                .arg(Servicios().NivelAislamientoTransaccionesMSSQL.left(60)));
    }
    return QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + nivel;
}

void TfGENEINIC::ActivarBaseDatosEmpresa(int CodEmpresa)
{
    // Built first because it can throw: with an invalid level both connections must stay open on
    // the company they had.
    const QString aislamiento = SentenciaNivelAislamiento();
    // Company 0 is the model database for both connections: the general database is
    // DatabaseGeneral's, and company tables made there would mix with the shared ones.
    const QString baseDatos = DatabaseNameEmpresa(CodEmpresa);
    ADOConnection->Close();
    Database->Close();
    Database->FormatoFechaSQL = Servicios().FormatoFechaSQL;
    Database->Params().Assign(ParametrosConexion(baseDatos));
    Database->Open();
    try {
        Database->Conexion().execute(aislamiento);
        // The '?' makes the rest a literal catalog name. An empty name would resolve through
        // EmpresaActual, which CambioEmpresa updates only after this method returns.
        ADOConnection->SetConnectionString(GetADOConnectionString(u'?' + baseDatos));
        ADOConnection->Open();
    } catch (...) {
        // Database must not stay open on the new company when the isolation statement or
        // ADOConnection fails. The previous connections were closed above and are not reopened
        // here.
        Database->Close();
        throw;
    }
}

void TfGENEINIC::ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString &NombreBaseDatos)
{
    // Set before the early return, so a changed date format reaches DatabaseAlt even when its
    // connection is kept.
    DatabaseAlt->FormatoFechaSQL = Servicios().FormatoFechaSQL;
    const QString baseDatos =
        NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodEmpresa) : NombreBaseDatos;
    // Both connections must already be on the target to be kept, which preserves a transaction
    // begun on them. With company 1 active here, a call with -1 and that same database name also
    // returns. The isolation level is neither checked nor applied again in that case.
    if (DatabaseAlt->Connected() && DatabaseAlt->DatabaseName() == baseDatos &&
        ADOConnectionAlt->Catalogo() == baseDatos) {
        return;
    }
    const QString aislamiento = SentenciaNivelAislamiento();
    ADOConnectionAlt->Close();
    DatabaseAlt->Close();
    DatabaseAlt->Params().Assign(ParametrosConexion(baseDatos));
    // The alias follows CodEmpresa, not NombreBaseDatos: -1 takes the model's alias, and another
    // code takes its company's database name even when the caller passed a different one.
    DatabaseAlt->SetAliasName(CodEmpresa == -1 ? Servicios().AliasBaseDatosModelo
                                               : DatabaseNameEmpresa(CodEmpresa));
    DatabaseAlt->SetTransIsolation(TOKTDatabase::tiReadCommitted);
    DatabaseAlt->Open();
    try {
        // Runs after Open because the level belongs to the session just opened, and it applies the
        // configured level over the fixed read committed set above.
        DatabaseAlt->Conexion().execute(aislamiento);
        ADOConnectionAlt->SetConnectionString(GetADOConnectionString(u'?' + baseDatos));
        ADOConnectionAlt->Open();
    } catch (...) {
        DatabaseAlt->Close();
        throw;
    }
}

QString TfGENEINIC::GetADOConnectionString(const QString &NombreDatabase,
                                           const QString &NombreServidor)
{
    using plat::sql::quoteConnectionStringValue;
    const ValoresServicios &valores = Servicios();
    const QString servidor = NombreServidor.isEmpty() ? valores.NombreServidorSQL : NombreServidor;
    QString catalogo;
    // The prefix is tested before the component names, so "?Database" means a catalog called
    // Database, while "Database" or an empty name means the database of EmpresaActual, whatever
    // Database is open on.
    if (NombreDatabase.startsWith(u'?'))
        catalogo = NombreDatabase.mid(1);
    else if (NombreDatabase == QLatin1String("DatabaseGeneral"))
        catalogo = DatabaseGeneral->DatabaseName();
    else if (NombreDatabase == QLatin1String("DatabaseAlt"))
        catalogo = DatabaseAlt->DatabaseName();
    else if (NombreDatabase.isEmpty() || NombreDatabase == QLatin1String("Database"))
        catalogo = DatabaseNameEmpresa(valores.EmpresaActual);
    else
        catalogo = NombreDatabase;

    // Configured values are quoted one by one, so a semicolon inside a password or name stays part
    // of the value instead of starting another keyword.
    QString texto =
        QStringLiteral("Provider=") + quoteConnectionStringValue(valores.ProviderMSSQL) + u';';
    if (valores.AutenticacionWindows) {
        texto += QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    } else {
        texto += QStringLiteral("Persist Security Info=False;User ID=") +
                 quoteConnectionStringValue(valores.CodigoUsuarioSQL) +
                 QStringLiteral(";Password=") +
                 quoteConnectionStringValue(valores.ClaveUsuarioSQL) +
                 QStringLiteral(";Connect Timeout=%1;").arg(TiempoEsperaConexionSQL());
    }
    texto += QStringLiteral("Initial Catalog=") + quoteConnectionStringValue(catalogo) +
             QStringLiteral(";Data Source=") + quoteConnectionStringValue(servidor) +
             QStringLiteral(";Application Name=") +
             quoteConnectionStringValue(GetFullAPPLICATIONNAME() + u'|' + valores.UsuarioActual);
    // Compares just the first 12 characters, the length of MSOLEDBSQL19, so a provider name with a
    // suffix after them matches too, and plain MSOLEDBSQL does not. The added text opens with a
    // semicolon because Application Name was left without one.
    if (valores.ProviderMSSQL.left(12) == QLatin1String("MSOLEDBSQL19")) {
        texto += QStringLiteral(";Use Encryption for Data=Optional;DataTypeCompatibility=80;"
                                "MARS Connection=True");
    }
    return texto;
}

void TfGENEINIC::CambioEmpresa()
{
    const SeleccionEmpresa &instalada = empresas_bd::seleccionEmpresaInstalada();
    const std::optional<int> codigo =
        instalada ? instalada() : empresas_bd::pedirCodigoEmpresa(*this);
    if (!codigo)
        return; // the company and its connections stay as they were
    // EmpresaActual changes only once both connections are open; if activation throws, it keeps
    // the old code.
    ActivarBaseDatosEmpresa(*codigo);
    Servicios().EmpresaActual = *codigo;
}

void TfGENEINIC::AsignarDatabaseNameAlternativo(plat::DataSet &Tabla, int CodEmpresa)
{
    // Only tables and queries are redirected here; another kind of dataset returns before the
    // alternative connections are touched.
    auto *tabla = dynamic_cast<TOKTTable *>(&Tabla);
    auto *consulta = dynamic_cast<TOKTQuery *>(&Tabla);
    if (!tabla && !consulta)
        return;
    // Here 0 stands for the active company, unlike in ActivarBaseDatosEmpresa, where 0 is the
    // model database.
    ActivarBaseDatosAltEmpresa(CodEmpresa == 0 ? Servicios().EmpresaActual : CodEmpresa, QString());
    // Read after the activation, which may have just moved DatabaseAlt to another database.
    const QString nombre = u'?' + DatabaseAlt->DatabaseName();
    if (tabla)
        tabla->SetDatabaseName(nombre);
    else
        consulta->SetDatabaseName(nombre);
}
