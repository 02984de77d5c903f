// Company databases: their names, the database of a table, and the alternative connection
// pointed at another company's database.
#include "geneinic.h"

#include "valores_servicios.h"

#include "common/literales_sql.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"

#include "sql/connection.h"

#include <QCoreApplication>
#include <QFileInfo>

QString TfGENEINIC::DatabaseNameEmpresa(int CodEmpresa)
{
    return GetBaseDatosEmpresa(CodEmpresa);
}

QString TfGENEINIC::DatabaseNameTabla(const QString &NombreTabla)
{
    return EsTablaBDGeneral(NombreTabla) ? DatabaseGeneral->DatabaseName()
                                         : Database->DatabaseName();
}

QString TfGENEINIC::GetFullAPPLICATIONNAME(const QString &Prefijo)
{
    const QString programa = QCoreApplication::instance()
                                 ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                 : QString();
    return (Prefijo.isEmpty() ? QStringLiteral("BreltoERP") : Prefijo) + u'_' + programa;
}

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

void TfGENEINIC::ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString &NombreBaseDatos)
{
    DatabaseAlt->FormatoFechaSQL = Servicios().FormatoFechaSQL;
    const QString baseDatos =
        NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodEmpresa) : NombreBaseDatos;
    if (DatabaseAlt->Connected() && DatabaseAlt->DatabaseName() == baseDatos)
        return;
    DatabaseAlt->Close();
    DatabaseAlt->Params().Assign(ParametrosConexion(baseDatos));
    DatabaseAlt->SetAliasName(CodEmpresa == -1 ? Servicios().AliasBaseDatosModelo
                                               : DatabaseNameEmpresa(CodEmpresa));
    DatabaseAlt->SetTransIsolation(TOKTDatabase::tiReadCommitted);
    DatabaseAlt->Open();
    try {
        DatabaseAlt->Conexion().execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") +
                                        Servicios().NivelAislamientoTransaccionesMSSQL);
    } catch (...) {
        DatabaseAlt->Close();
        throw;
    }
}

void TfGENEINIC::AsignarDatabaseNameAlternativo(plat::DataSet &Tabla, int CodEmpresa)
{
    auto *tabla = dynamic_cast<TOKTTable *>(&Tabla);
    auto *consulta = dynamic_cast<TOKTQuery *>(&Tabla);
    if (!tabla && !consulta)
        return;
    ActivarBaseDatosAltEmpresa(CodEmpresa == 0 ? Servicios().EmpresaActual : CodEmpresa, QString());
    const QString nombre = u'?' + DatabaseAlt->DatabaseName();
    if (tabla)
        tabla->SetDatabaseName(nombre);
    else
        consulta->SetDatabaseName(nombre);
}
