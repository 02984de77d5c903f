// The parameter marks of the users' stored statements and their values, and the questions about
// SQL text and database objects that the generic forms ask.

#include "modulo_datos.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/regional.h"
#include "dataset/parameters.h"
#include "sql/sql_error.h"
#include "sql/tokenizer.h"

#include <QRegularExpression>

#include <cmath>

namespace parametros_sentencias {

const QString kConValoresPorDefecto = QStringLiteral("ConValoresPorDefecto");

bool esMarca(QChar c)
{
    return c == u'$' || c == u'#' || c == u'&' || c == u'*';
}

// The words that make a statement write or change the database, or run something else.
const QStringList kPalabrasQueEscriben = {
    QStringLiteral("INSERT"),         QStringLiteral("UPDATE"),
    QStringLiteral("DELETE"),         QStringLiteral("MERGE"),
    QStringLiteral("INTO"),           QStringLiteral("CREATE"),
    QStringLiteral("DROP"),           QStringLiteral("ALTER"),
    QStringLiteral("TRUNCATE"),       QStringLiteral("EXEC"),
    QStringLiteral("EXECUTE"),        QStringLiteral("GRANT"),
    QStringLiteral("REVOKE"),         QStringLiteral("DENY"),
    QStringLiteral("BACKUP"),         QStringLiteral("RESTORE"),
    QStringLiteral("DBCC"),           QStringLiteral("SHUTDOWN"),
    QStringLiteral("KILL"),           QStringLiteral("USE"),
    QStringLiteral("BEGIN"),          QStringLiteral("COMMIT"),
    QStringLiteral("ROLLBACK"),       QStringLiteral("SET"),
    QStringLiteral("DECLARE"),        QStringLiteral("BULK"),
    QStringLiteral("OPENROWSET"),     QStringLiteral("OPENQUERY"),
    QStringLiteral("OPENDATASOURCE"), QStringLiteral("WAITFOR"),
    QStringLiteral("RECONFIGURE"),    QStringLiteral("SAVE"),
    QStringLiteral("UPSERT"),         QStringLiteral("COPY"),
    QStringLiteral("ATTACH"),         QStringLiteral("DETACH"),
    QStringLiteral("PRAGMA"),         QStringLiteral("VACUUM"),
    QStringLiteral("REINDEX"),
};

} // namespace parametros_sentencias

QString TModuloDatos::GetParametrosSentenciaSQL(const QString &SentenciaSQL,
                                                const QString &Opciones)
{
    using namespace parametros_sentencias;
    const bool conValores = Opciones.contains(kConValoresPorDefecto);
    QStringList lista;
    for (QString pieza : SentenciaSQL.split(u':')) {
        if (pieza.isEmpty())
            break; // "::" ends the walk
        if (!esMarca(pieza.front()))
            continue;
        pieza.replace(u'\r', u' ').replace(u'\n', u' ');
        pieza.truncate(pieza.indexOf(u' ') < 0 ? pieza.size() : pieza.indexOf(u' '));
        if (!conValores && pieza.contains(u'('))
            pieza.truncate(pieza.indexOf(u'('));
        if (pieza.isEmpty())
            break;
        if (lista.contains(pieza, Qt::CaseInsensitive))
            lista.append(pieza + u'_' + QString::number(lista.size() - 1));
        else
            lista.append(pieza);
    }
    QString texto;
    for (const QString &entrada : std::as_const(lista))
        texto += entrada + CRLF;
    return texto;
}

bool TModuloDatos::EsConsultaDeLectura(const QString &SentenciaSQL)
{
    // The marks (":$Nombre(valor)", ":Nombre") stand for values: read them as "?".
    static const QRegularExpression marcas(QStringLiteral(":[^\\s,;=<>'\"\\[\\]()]*"));
    QString texto = SentenciaSQL;
    texto.replace(marcas, QStringLiteral("?"));
    std::vector<plat::sql::Token> tokens;
    try {
        tokens = plat::sql::tokenizeTsql(texto);
    } catch (const std::exception &) {
        return false;
    }
    // A final ";" is allowed; nothing may follow it.
    while (!tokens.empty() && tokens.back().kind == plat::sql::Token::Kind::Symbol &&
           plat::sql::tokenValue(texto, tokens.back()) == QLatin1String(";"))
        tokens.pop_back();
    if (tokens.empty() || tokens.front().kind != plat::sql::Token::Kind::Word)
        return false;
    const QString primera = plat::sql::tokenValue(texto, tokens.front()).toUpper();
    if (primera != QLatin1String("SELECT") && primera != QLatin1String("WITH"))
        return false;
    for (const plat::sql::Token &token : tokens) {
        const QString valor = plat::sql::tokenValue(texto, token);
        if (token.kind == plat::sql::Token::Kind::Symbol && valor == QLatin1String(";"))
            return false;
        if (token.kind == plat::sql::Token::Kind::Word &&
            parametros_sentencias::kPalabrasQueEscriben.contains(valor, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void TModuloDatos::AsignaParametrosQuery(TOKTQuery &Query, const QString &Valores)
{
    QString sql = Query.SQL();
    if (!EsConsultaDeLectura(sql)) {
        throw plat::DatabaseError(QStringLiteral(
            "¡La sentencia no es una consulta de lectura y no se puede ejecutar con parámetros!"));
    }
    const QStringList nombres = GetParametrosSentenciaSQL(sql, QString()).split(CRLF);
    const QStringList conValores =
        GetParametrosSentenciaSQL(sql, parametros_sentencias::kConValoresPorDefecto).split(CRLF);
    for (const QString &marca : conValores) {
        if (marca.contains(u'('))
            sql.replace(u':' + marca, u':' + marca.left(marca.indexOf(u'(')));
    }
    Query.SetSQL(sql);
    Query.Parameters().Clear();
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        const QString &nombre = nombres.at(i);
        if (nombre.isEmpty())
            continue;
        const QString valor = GetElementoLista(int(i), Valores, QStringLiteral("|"));
        switch (nombre.front().unicode()) {
        case u'$': {
            plat::Parameter &p = Query.Parameters().CreateParameter(
                nombre, plat::FieldType::String, plat::ParamDirection::Input, 255);
            p.SetValue(valor);
            break;
        }
        case u'#': {
            const double numero = TextoANumero(valor);
            if (EsFloatValido(valor, QString()) && std::trunc(numero) == numero &&
                std::abs(numero) <= 2147483647.0) {
                plat::Parameter &p = Query.Parameters().CreateParameter(
                    nombre, plat::FieldType::Integer, plat::ParamDirection::Input, 4);
                p.SetValue(int(numero));
            } else {
                plat::Parameter &p = Query.Parameters().CreateParameter(
                    nombre, plat::FieldType::Float, plat::ParamDirection::Input, 8);
                p.SetValue(numero);
            }
            break;
        }
        case u'&': {
            plat::DateTime fecha;
            if (!plat::regional::tryStrToDate(valor, fecha))
                throw plat::ConversionError(u'\'' + valor +
                                            QStringLiteral("' no es una fecha válida"));
            plat::Parameter &p = Query.Parameters().CreateParameter(
                nombre, plat::FieldType::DateTime, plat::ParamDirection::Input, 8);
            p.SetValue(QVariant::fromValue(fecha));
            break;
        }
        default:
            break;
        }
    }
}

QString TModuloDatos::GetMainSQLTable(const QString &SentenciaSQL)
{
    static const QRegularExpression subconsulta(QStringLiteral("\\(\\s*SELECT.*?\\sFROM\\s.*?\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression desde(QStringLiteral("\\s*FROM\\s*\\w*"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString kFrom = QStringLiteral(" FROM ");
    const QString sentencia = u' ' + SentenciaSQL + u' ';

    QString internas = QStringLiteral(",");
    for (auto it = subconsulta.globalMatch(sentencia); it.hasNext();) {
        const QString texto = it.next().captured().toUpper();
        const qsizetype inicio = texto.indexOf(kFrom);
        QString resto = texto.mid(inicio + kFrom.size());
        if (const qsizetype otro = resto.indexOf(kFrom); otro >= 0)
            resto.truncate(otro);
        resto = resto.trimmed();
        QString nombre = resto.section(u' ', 0, 0);
        if (nombre.isEmpty())
            nombre = resto.left(resto.indexOf(u')') < 0 ? resto.size() : resto.indexOf(u')'));
        internas += nombre + u',';
    }
    // A FROM without a blank before it (a line break, a name that ends in "FROM") gives an
    // empty candidate.
    for (auto it = desde.globalMatch(sentencia); it.hasNext();) {
        const QString texto = it.next().captured().toUpper();
        const qsizetype inicio = texto.indexOf(kFrom);
        const QString candidato =
            inicio < 0 ? QString() : texto.mid(inicio + kFrom.size()).trimmed().section(u' ', 0, 0);
        if (!internas.contains(u',' + candidato + u','))
            return candidato;
    }
    return QString();
}

QString TModuloDatos::TipoObjetoSQLServer(const QString &NombreObjeto,
                                          const QString &NombreDatabase)
{
    QString nombre = NombreObjeto;
    nombre.remove(u'[').remove(u']').remove(QStringLiteral("dbo."));
    QString base = NombreDatabase;
    const QString general = Servicios().AliasBaseDatosGeneral;
    if (!general.isEmpty() && nombre.startsWith(general + u'.')) {
        nombre = nombre.section(u'.', 1, 1);
        base = QStringLiteral("DatabaseGeneral");
    }
    const auto tipo = [&nombre](const QString &baseDatos) {
        const ResultadoSentenciaSQL r =
            EjecutarSentenciaSQL(QStringLiteral("SELECT type_desc FROM SYS.OBJECTS WHERE name = ") +
                                     TextoLiteralSQL(nombre),
                                 baseDatos, QStringLiteral("Silenciosa"));
        if (!r.Correcto)
            return QString();
        const QString clase = r.Texto.section(CRLF, 0, 0).trimmed().toUpper();
        if (clase == QLatin1String("SYSTEM_TABLE") || clase == QLatin1String("USER_TABLE"))
            return QStringLiteral("Table");
        if (clase == QLatin1String("SQL_TRIGGER"))
            return QStringLiteral("Trigger");
        return QString();
    };
    QString resultado = tipo(base);
    if (!resultado.isEmpty())
        return resultado;
    if (nombre.startsWith(QLatin1String("fnBrelto")))
        return QStringLiteral("Function");
    if (nombre.startsWith(QLatin1String("spBrelto")))
        return QStringLiteral("Stored Procedure");
    if (nombre.startsWith(QLatin1String("vwBrelto")))
        return QStringLiteral("View");
    if (EsTablaBDGeneral(nombre) && base != QLatin1String("DatabaseGeneral")) {
        resultado = tipo(QStringLiteral("DatabaseGeneral"));
        if (!resultado.isEmpty())
            return resultado;
    }
    return QStringLiteral("Other");
}

QString TModuloDatos::GetCommonFields(const QString &NombreTabla1, const QString &NombreTabla2,
                                      const QString &CamposAExcluir)
{
    const ResultadoSentenciaSQL r = EjecutarSentenciaSQL(
        QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ") +
            TextoLiteralSQL(NombreTabla1) +
            QStringLiteral(" AND COLUMN_NAME IN (SELECT COLUMN_NAME FROM "
                           "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ") +
            TextoLiteralSQL(NombreTabla2) + QStringLiteral(") ORDER BY ORDINAL_POSITION"),
        QStringLiteral("Database"));
    // An error text is no list of columns.
    if (!r.Correcto || r.Texto.isEmpty())
        return QString();
    QStringList columnas = r.Texto.split(CRLF, Qt::SkipEmptyParts);
    for (const QString &excluido : CamposAExcluir.split(u',')) {
        for (qsizetype i = 0; i < columnas.size(); ++i) {
            if (columnas.at(i).compare(excluido, Qt::CaseInsensitive) == 0) {
                columnas.removeAt(i);
                break;
            }
        }
    }
    return columnas.join(u',');
}

bool TModuloDatos::TieneFiltros(const TOKTTable &Tabla)
{
    const auto sinSaltos = [](QString texto) { return texto.remove(u'\r').remove(u'\n'); };
    return !sinSaltos(Tabla.Filter()).isEmpty() || !sinSaltos(Tabla.FiltroUsuario()).isEmpty();
}
