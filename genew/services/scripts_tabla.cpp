// Table scripts: a table's definition lines as SQL, and the lines read back from the catalog of
// the database that holds the table.
#include "estructuras.h"

#include "common/valores_servicios.h"
#include "geneinic.h"

#include "common/conversiones_texto.h"
#include "common/literales_sql.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "data/database.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/identifiers.h"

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

} // namespace scripts_tabla

std::pair<QString, QString> TipoLineaDeCatalogo(const plat::sql::ColumnDefinition &columna)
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

std::optional<int> TamanoColumnaDefinicion(const QString &Tipo, const QString &Tamano)
{
    int minimo = 1;
    int maximo = 8000;
    if (Tipo == QLatin1String("ftWideString"))
        maximo = 4000;
    else if (Tipo == QLatin1String("ftBlob"))
        minimo = 0;
    else if (Tipo != QLatin1String("ftString") && Tipo != QLatin1String("ftAnsiString"))
        return std::nullopt;
    // Digits only: no sign, no blank, nothing that SQL would read as more than a number.
    if (Tamano.isEmpty() || Tamano.size() > 4)
        return std::nullopt;
    for (const QChar c : Tamano) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int tamano = Tamano.toInt();
    if (tamano < minimo || tamano > maximo)
        return std::nullopt;
    return tamano;
}

namespace scripts_tabla {

bool tipoConTamano(const QString &tipo)
{
    return tipo == QLatin1String("ftString") || tipo == QLatin1String("ftAnsiString") ||
           tipo == QLatin1String("ftWideString") || tipo == QLatin1String("ftBlob");
}

// The SQL of a column line: its name and type; empty for a line that is no column, of an unknown
// type, whose name is no plain identifier or whose size is out of its type's range.
QString definicionColumna(const QString &linea)
{
    if (ElementoDefinicion(linea, 1) != QLatin1String("C"))
        return QString();
    const QString nombre = NormalizarNombreColumna(ElementoDefinicion(linea, 3));
    if (!plat::sql::isPlainIdentifier(nombre))
        return QString();
    const QString tipo = ElementoDefinicion(linea, 4);
    const std::optional<int> tamano = TamanoColumnaDefinicion(tipo, ElementoDefinicion(linea, 5));
    if (tipoConTamano(tipo) && !tamano)
        return QString();
    const QString longitud = QString::number(tamano.value_or(0));
    const auto es = [&tipo](const char *a, const char *b = nullptr) {
        return tipo == QLatin1String(a) || (b && tipo == QLatin1String(b));
    };
    QString sql;
    if (es("ftString", "ftAnsiString"))
        sql = QStringLiteral(" VARCHAR(") + longitud + QStringLiteral(") DEFAULT ''");
    else if (es("ftWideString"))
        sql = QStringLiteral(" NVARCHAR(") + longitud + QStringLiteral(") DEFAULT ''");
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
        sql = *tamano == 0 ? QStringLiteral(" IMAGE ")
                           : QStringLiteral(" VARBINARY(") + longitud + QStringLiteral(") ");
    else if (es("ftMemo"))
        sql = QStringLiteral(" TEXT DEFAULT ''");
    else if (es("ftGraphic"))
        sql = QStringLiteral(" IMAGE ");
    return sql.isEmpty() ? QString() : nombre + sql;
}

// The table a definition's lines name (the first line's), when it is a plain identifier.
QString tablaDefinicion(const QStringList &lineas)
{
    const QString tabla = lineas.isEmpty() ? QString() : ElementoDefinicion(lineas.first(), 0);
    return plat::sql::isPlainIdentifier(tabla) ? tabla : QString();
}

// The CREATE TABLE of a definition's column lines; empty without a column.
QString sentenciaTabla(const QStringList &lineas)
{
    const QString tabla = tablaDefinicion(lineas);
    if (tabla.isEmpty())
        return QString();
    QString columnas;
    QString clave;
    for (const QString &linea : lineas) {
        const QString columna = definicionColumna(linea);
        // A line without a known type makes no column (and no stray separator).
        if (columna.isEmpty())
            continue;
        columnas += columna;
        // The key names the columns exactly as they are written above.
        if (ElementoDefinicion(linea, 6) == QLatin1String("*")) {
            columnas += QStringLiteral(", ");
            clave += NormalizarNombreColumna(ElementoDefinicion(linea, 3)) + QStringLiteral(", ");
        } else if (ElementoDefinicion(linea, 4) == QLatin1String("ftAutoInc")) {
            columnas += QStringLiteral(", "); // an identity is never nullable
        } else {
            columnas += QStringLiteral(" NULL, ");
        }
    }
    if (columnas.isEmpty())
        return QString();
    QString sentencia =
        QStringLiteral("CREATE TABLE dbo.") + tabla + QStringLiteral(" (") + columnas;
    sentencia += clave.isEmpty()
                     ? QStringLiteral(")")
                     : QStringLiteral("CONSTRAINT ") + tabla +
                           QStringLiteral("_Clave1 PRIMARY KEY (") + clave + QStringLiteral("))");
    sentencia.replace(QStringLiteral(", )"), QStringLiteral(")"));
    return sentencia;
}

// One CREATE INDEX for each index line other than the primary key whose fields are plain
// identifiers as SQL writes them.
QStringList sentenciasIndices(const QStringList &lineas)
{
    const QString tabla = tablaDefinicion(lineas);
    if (tabla.isEmpty())
        return {};
    QStringList sentencias;
    for (const QString &linea : lineas) {
        const QString indice = ElementoDefinicion(linea, 3);
        if (ElementoDefinicion(linea, 1) != QLatin1String("I") ||
            indice == QLatin1String("<Primary>")) {
            continue;
        }
        const QString campos = tablaCamposIndice(ElementoDefinicion(linea, 4));
        if (!plat::sql::arePlainIdentifiers(campos.split(u',')))
            continue;
        QString nombre;
        NombreIdentificadorValido(indice, nombre);
        sentencias.append(QStringLiteral("CREATE INDEX ") + tabla + u'_' + nombre +
                          QStringLiteral("  ON ") + tabla + QStringLiteral(" (") + campos +
                          QStringLiteral(") "));
    }
    return sentencias;
}

} // namespace scripts_tabla

QStringList SentenciasCreacionTabla(const QStringList &EstructuraTabla)
{
    const QString tabla = scripts_tabla::sentenciaTabla(EstructuraTabla);
    if (tabla.isEmpty())
        return {};
    return QStringList{tabla} + scripts_tabla::sentenciasIndices(EstructuraTabla);
}

QString ArchivosEstructura::GetSQLColumnDefinition(const QString &ScriptDATABASETXT)
{
    return scripts_tabla::definicionColumna(ScriptDATABASETXT);
}

QString ArchivosEstructura::GetScriptTabla(const QStringList &EstructuraTabla,
                                           const QString &Opciones)
{
    QString script;
    if (Opciones.contains(QLatin1String("Tabla"))) {
        script = scripts_tabla::sentenciaTabla(EstructuraTabla);
        if (script.isEmpty())
            return QString();
    }
    if (Opciones.contains(QLatin1String("Indices"))) {
        const bool separadas = Opciones.contains(QLatin1String("Tablas"));
        for (const QString &indice : scripts_tabla::sentenciasIndices(EstructuraTabla)) {
            if (separadas)
                script += QStringLiteral("; ");
            script += indice;
        }
    }
    return script;
}

QString ArchivosEstructura::GetScriptTablaTemporal(const QString &EstructuraTabla,
                                                   const QString &Opciones)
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
    // A catalog that cannot be read is the caller's failure: an empty script would say that the
    // table does not exist.
    std::optional<plat::sql::TableDefinition> definicion;
    if (conexion) {
        definicion = conexion->Conexion().catalog().table(tabla);
    } else {
        // A database that none of the form's connections holds: read it for this call.
        TOKTDatabase otra;
        otra.SetDatabaseName(NombreBaseDatos);
        definicion = otra.Conexion().catalog().table(tabla);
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
        const auto [tipo, tamano] = TipoLineaDeCatalogo(columna);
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
