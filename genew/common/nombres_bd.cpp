// Where tables live: the table a statement reads, the general database's tables, temporary work
// tables and the companies' databases.
#include "literales_sql.h"

#include "rutinas_texto.h"

#include "common/valores_servicios.h"

namespace nombres_bd {

// Kept in the general database whatever the company.
const char *const kNombresTablasGenerales[] = {
    "EMPRESA", "USUARIO",  "CONFAPLI", "CAMPOUSR", "INCAPLIC", "NOMBTTEM",
    "IDIOMA",  "TXIDIOMA", "MENSAJE",  "UDADCALC", "VPART",    "MSESSION",
};

// The table name without an owner prefix: "dbo.USUARIO" gives USUARIO.
QString sinPropietario(const QString &tabla)
{
    return tabla.contains(u'.') ? GetElementoLista(1, tabla, QStringLiteral(".")) : tabla;
}

} // namespace nombres_bd

QString GetTablaSentenciaSQL(const QString &SentenciaSQL)
{
    QString sentencia = SentenciaSQL;
    sentencia.replace(u'(', u' ');
    sentencia.replace(u')', u' ');
    sentencia.replace(CRLF, QStringLiteral(" "));
    sentencia = sentencia.trimmed();
    sentencia.replace(QStringLiteral("  "), QStringLiteral(" "));
    sentencia.replace(QStringLiteral(" FROM "), QStringLiteral("|"));
    sentencia = sentencia.trimmed();
    const qsizetype barra = sentencia.indexOf(u'|');
    if (barra < 0)
        return QString();
    const QString resto = GetElementoLista(1, sentencia, QStringLiteral("|")).trimmed();
    return GetElementoLista(0, resto, QStringLiteral(" ")).trimmed().toUpper();
}

bool EsTablaBDGeneral(const QString &Tabla)
{
    if (!Servicios().AliasBaseDatosGeneral.isEmpty() &&
        Tabla.startsWith(Servicios().AliasBaseDatosGeneral + u'.', Qt::CaseInsensitive)) {
        return true;
    }
    const QString nombre = nombres_bd::sinPropietario(Tabla);
    for (const char *general : nombres_bd::kNombresTablasGenerales) {
        if (nombre.compare(QLatin1String(general), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool EsTablaTemporal(const QString &Tabla)
{
    const QString nombre = nombres_bd::sinPropietario(Tabla);
    return nombre.left(4).toUpper() == QLatin1String("TEMP") && nombre.size() > 8;
}

QString GetBaseDatosEmpresa(int Empresa)
{
    if (Servicios().MotorBaseDatos == QLatin1String("Microsoft SQL Server") ||
        Servicios().MotorBaseDatos == QLatin1String("Interbase")) {
        return Empresa == 0 ? Servicios().AliasBaseDatosModelo
                            : Servicios().AliasBaseDatosModelo + QString::number(Empresa);
    }
    // A file-based engine keeps each company in a folder under the general database's.
    if (Servicios().MotorBaseDatos == QLatin1String("Paradox") ||
        Servicios().MotorBaseDatos.isEmpty()) {
        return Empresa == 0 ? Servicios().PathBaseDatosGeneral
                            : Servicios().PathBaseDatosGeneral + u'/' + QString::number(Empresa);
    }
    return QString();
}
