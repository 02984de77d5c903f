// Table scripts: a table's definition lines as SQL, and the lines read back from the catalog of
// the database that holds the table.
#include "estructuras.h"

#include "common/valores_servicios.h"
#include "geneinic.h"

#include "common/conversiones_texto.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "data/database.h"

#include "base/errors.h"
#include "sql/connection.h"

#include <optional>

namespace scripts_tabla {

// The fields of an index line (separated by ";" or ",") as SQL lists them.
QString tablaCamposIndice(const QString &campos)
{
    QString lista = campos;
    lista.replace(u';', u',');
    QStringList nombres;
    for (const QString &campo : lista.split(u','))
        nombres.append(NormalizarNombreColumna(campo.trimmed()));
    return nombres.join(u',');
}

// The type name and size of a definition line for a column of the catalog.
std::pair<QString, QString> tablaTipoDeCatalogo(const plat::sql::ColumnDefinition &columna)
{
    const QString &tipo = columna.type;
    const QString longitud = QString::number(columna.length);
    if (tipo == QLatin1String("int"))
        return {columna.identity ? QStringLiteral("ftAutoInc") : QStringLiteral("ftInteger"),
                QStringLiteral("0")};
    if (tipo == QLatin1String("smallint"))
        return {QStringLiteral("ftSmallint"), QStringLiteral("0")};
    if (tipo == QLatin1String("decimal"))
        return {QStringLiteral("ftFloat"), QStringLiteral("0")};
    if (tipo == QLatin1String("text"))
        return {QStringLiteral("ftMemo"), QStringLiteral("0")};
    if (tipo == QLatin1String("varchar"))
        return {QStringLiteral("ftString"), longitud};
    if (tipo == QLatin1String("nvarchar"))
        return {QStringLiteral("ftWideString"), longitud};
    if (tipo == QLatin1String("datetime"))
        return {QStringLiteral("ftDateTime"), QStringLiteral("0")};
    if (tipo == QLatin1String("image"))
        return {QStringLiteral("ftBlob"), QStringLiteral("0")};
    if (tipo == QLatin1String("varbinary"))
        return {QStringLiteral("ftBlob"), longitud};
    return {tipo, longitud};
}

} // namespace scripts_tabla

QString NormalizarNombreColumna(const QString &Nombre)
{
    QString nombre = Nombre;
    nombre.replace(QChar(0x00F1), u'_'); // ñ
    nombre.replace(QChar(0x00D1), u'_'); // Ñ
    nombre.remove(u'-');
    return nombre;
}

QString TipoDecimalSQL(const QString &NombreColumna)
{
    return NombreColumna == QLatin1String("Cambio") ||
                   NombreColumna.contains(QLatin1String("Factor"))
               ? QStringLiteral("DECIMAL(28,12)")
               : QStringLiteral("DECIMAL(28,8)");
}

QString TfGENEINIC::GetSQLColumnDefinition(const QString &ScriptDATABASETXT)
{
    if (ElementoDefinicion(ScriptDATABASETXT, 1) != QLatin1String("C"))
        return QString();
    const QString nombre = NormalizarNombreColumna(ElementoDefinicion(ScriptDATABASETXT, 3));
    const QString tipo = ElementoDefinicion(ScriptDATABASETXT, 4);
    const QString tamano = ElementoDefinicion(ScriptDATABASETXT, 5);
    const auto es = [&tipo](const char *a, const char *b = nullptr) {
        return tipo == QLatin1String(a) || (b && tipo == QLatin1String(b));
    };
    QString sql;
    if (es("ftString", "ftAnsiString"))
        sql = QStringLiteral(" VARCHAR(") + tamano + QStringLiteral(") DEFAULT ''");
    else if (es("ftWideString"))
        sql = QStringLiteral(" NVARCHAR(") + tamano + QStringLiteral(") DEFAULT ''");
    else if (es("ftSmallint", "ftSmallInt"))
        sql = QStringLiteral(" SMALLINT DEFAULT 0");
    else if (es("ftInteger"))
        sql = QStringLiteral(" INTEGER DEFAULT 0");
    else if (es("ftFloat", "ftBCD"))
        sql = u' ' + TipoDecimalSQL(nombre) + QStringLiteral(" DEFAULT 0");
    else if (es("ftDateTime"))
        sql = QStringLiteral(" DATETIME DEFAULT '") + FechaCeroSQL() + u'\'';
    else if (es("ftAutoInc"))
        sql = QStringLiteral(" INTEGER IDENTITY(1,1)");
    else if (es("ftBlob"))
        sql = tamano == QLatin1String("0")
                  ? QStringLiteral(" IMAGE ")
                  : QStringLiteral(" VARBINARY(") + tamano + QStringLiteral(") ");
    else if (es("ftMemo"))
        sql = QStringLiteral(" TEXT DEFAULT ''");
    else if (es("ftGraphic"))
        sql = QStringLiteral(" IMAGE ");
    return sql.isEmpty() ? QString() : nombre + sql;
}

QString TfGENEINIC::GetScriptTabla(const QStringList &EstructuraTabla, const QString &Opciones)
{
    const QString tabla =
        EstructuraTabla.isEmpty() ? QString() : ElementoDefinicion(EstructuraTabla.first(), 0);
    if (tabla.isEmpty())
        return QString();
    QString script;
    if (Opciones.contains(QLatin1String("Tabla"))) {
        QString columnas;
        QString clave;
        for (const QString &linea : EstructuraTabla) {
            const QString columna = GetSQLColumnDefinition(linea);
            // A line without a known type makes no column (and no stray separator).
            if (columna.isEmpty())
                continue;
            columnas += columna;
            // The key names the columns exactly as they are written above.
            if (ElementoDefinicion(linea, 6) == QLatin1String("*")) {
                columnas += QStringLiteral(", ");
                clave +=
                    NormalizarNombreColumna(ElementoDefinicion(linea, 3)) + QStringLiteral(", ");
            } else if (ElementoDefinicion(linea, 4) == QLatin1String("ftAutoInc")) {
                columnas += QStringLiteral(", "); // an identity is never nullable
            } else {
                columnas += QStringLiteral(" NULL, ");
            }
        }
        if (columnas.isEmpty())
            return QString();
        script = QStringLiteral("CREATE TABLE dbo.") + tabla + QStringLiteral(" (") + columnas;
        script += clave.isEmpty()
                      ? QStringLiteral(")")
                      : QStringLiteral("CONSTRAINT ") + tabla +
                            QStringLiteral("_Clave1 PRIMARY KEY (") + clave + QStringLiteral("))");
        script.replace(QStringLiteral(", )"), QStringLiteral(")"));
    }
    if (Opciones.contains(QLatin1String("Indices"))) {
        const bool separadas = Opciones.contains(QLatin1String("Tablas"));
        for (const QString &linea : EstructuraTabla) {
            const QString indice = ElementoDefinicion(linea, 3);
            if (ElementoDefinicion(linea, 1) != QLatin1String("I") ||
                indice == QLatin1String("<Primary>")) {
                continue;
            }
            QString nombre;
            NombreIdentificadorValido(indice, nombre);
            if (separadas)
                script += QStringLiteral("; ");
            script += QStringLiteral("CREATE INDEX ") + tabla + u'_' + nombre +
                      QStringLiteral("  ON ") + tabla + QStringLiteral(" (") +
                      scripts_tabla::tablaCamposIndice(ElementoDefinicion(linea, 4)) +
                      QStringLiteral(") ");
        }
    }
    return script;
}

QString TfGENEINIC::GetScriptTablaTemporal(const QString &EstructuraTabla, const QString &Opciones)
{
    QStringList lineas;
    for (const QString &linea : LineasDeTexto(EstructuraTabla))
        lineas.append(QStringLiteral("TEMP_") + linea);
    return GetScriptTabla(lineas, Opciones);
}

QString TfGENEINIC::GetScriptCfgTablaFromDB(const QString &NombreTabla,
                                            const QString &NombreBaseDatos)
{
    const QString tabla = GetElementoListaDesdeFinal(0, NombreTabla, QStringLiteral("."));
    std::optional<plat::sql::TableDefinition> definicion;
    try {
        TOKTDatabase *conexion = nullptr;
        if (NombreBaseDatos.isEmpty()) {
            conexion = EsTablaBDGeneral(NombreTabla) ? DatabaseGeneral : Database;
        } else {
            for (TOKTDatabase *candidata : {Database, DatabaseGeneral, DatabaseAlt}) {
                if (candidata->DatabaseName().compare(NombreBaseDatos, Qt::CaseInsensitive) == 0) {
                    conexion = candidata;
                    break;
                }
            }
        }
        if (conexion) {
            definicion = conexion->Conexion().catalog().table(tabla);
        } else {
            // A database that none of the form's connections holds: read it for this call.
            TOKTDatabase otra;
            otra.SetDatabaseName(NombreBaseDatos);
            definicion = otra.Conexion().catalog().table(tabla);
        }
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                     TextoDeError(error));
        return QString();
    }
    if (!definicion)
        return QString();

    // The key is the primary key's own columns, wherever they stand in the table.
    QStringList clave;
    for (const plat::sql::IndexDefinition &indice : definicion->indexes) {
        if (indice.primaryKey)
            clave = indice.columns;
    }
    QString lineas;
    int ordinal = 0;
    for (const plat::sql::ColumnDefinition &columna : definicion->columns) {
        const auto [tipo, tamano] = scripts_tabla::tablaTipoDeCatalogo(columna);
        lineas += NombreTabla + QStringLiteral("/C/") + QString::number(++ordinal) + u'/' +
                  columna.name + u'/' + tipo + u'/' + tamano + u'/';
        if (clave.contains(columna.name, Qt::CaseInsensitive))
            lineas += u'*';
        lineas += CRLF;
    }
    // Indexes named after the table, "_" and their own name; the primary key as "<Primary>".
    const QString prefijo = tabla + u'_';
    ordinal = 0;
    for (const plat::sql::IndexDefinition &indice : definicion->indexes) {
        QString nombre;
        if (indice.primaryKey)
            nombre = QStringLiteral("<Primary>");
        else if (indice.name.startsWith(prefijo, Qt::CaseInsensitive))
            nombre = indice.name.mid(prefijo.size());
        else
            continue;
        lineas += NombreTabla + QStringLiteral("/I/") + QString::number(++ordinal) + u'/' + nombre +
                  u'/' + indice.columns.join(u';') + CRLF;
    }
    return lineas;
}
