// The parameter marks of the users' stored statements and their values, and the questions about
// SQL text and database objects that the generic forms ask.

#include "parametros_sentencias.h"

#include "sentencias_sql.h"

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
const QString kPermitirEscritura = QStringLiteral("PermitirEscritura");

// One parameter mark of a statement: ":" at `inicio`, the mark and the name (`nombre`, with its
// mark), and the default in brackets when one follows; the mark's text ends at `fin`.
struct MarcaSentencia
{
    qsizetype inicio = 0;
    qsizetype fin = 0;
    QString nombre;
    QString defecto;
    bool conDefecto = false;
};

bool esMarca(QChar c)
{
    return c == u'$' || c == u'#' || c == u'&' || c == u'*';
}

// The marks of a stored statement, with their defaults: those of the SQL layer's own reader
// (plat::findStatementMarks, the one that later binds the values) that carry a kind mark. The
// read-only check and the binding both read marks there: a text that one of them took for a mark
// and the other for SQL could let a write pass as a query.
std::vector<MarcaSentencia> marcasSentencia(const QString &sql)
{
    std::vector<MarcaSentencia> marcas;
    for (const plat::StatementMark &leida : plat::findStatementMarks(sql, true)) {
        if (leida.positional || !esMarca(sql.at(leida.start + 1)))
            continue;
        MarcaSentencia marca;
        marca.inicio = leida.start;
        marca.fin = leida.end;
        marca.nombre = sql.mid(leida.start + 1, leida.nameEnd - leida.start - 1);
        marca.conDefecto = leida.hasDefault();
        if (marca.conDefecto)
            marca.defecto = sql.mid(leida.nameEnd + 1, leida.end - leida.nameEnd - 2);
        marcas.push_back(marca);
    }
    return marcas;
}

QStringList nombresListados(const std::vector<MarcaSentencia> &marcas, bool ConValores)
{
    QStringList lista;
    for (const MarcaSentencia &marca : marcas) {
        QString entrada = marca.nombre;
        if (ConValores && marca.conDefecto)
            entrada += u'(' + marca.defecto + u')';
        if (lista.contains(entrada, Qt::CaseInsensitive))
            lista.append(entrada + u'_' + QString::number(lista.size() - 1));
        else
            lista.append(entrada);
    }
    return lista;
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

// Whether the text just before `posicion` (blanks passed over) ends with `c`, and likewise the
// text from `posicion` on begins with `d`.
bool antesEs(const QString &texto, qsizetype posicion, QChar c)
{
    while (posicion > 0 && texto.at(posicion - 1).isSpace())
        --posicion;
    return posicion > 0 && texto.at(posicion - 1) == c;
}
bool despuesEs(const QString &texto, qsizetype posicion, QChar c)
{
    while (posicion < texto.size() && texto.at(posicion).isSpace())
        ++posicion;
    return posicion < texto.size() && texto.at(posicion) == c;
}

// A "#" value that is bound as an integer: a valid number without decimals that fits in one.
bool numeroEntero(const QString &Texto)
{
    const double numero = TextoANumero(Texto);
    return EsFloatValido(Texto, QString()) && std::trunc(numero) == numero &&
           std::abs(numero) <= 2147483647.0;
}

} // namespace parametros_sentencias

QString DatosParametrosSentencias::GetParametrosSentenciaSQL(const QString &SentenciaSQL,
                                                             const QString &Opciones)
{
    using namespace parametros_sentencias;
    QString texto;
    for (const QString &entrada :
         nombresListados(marcasSentencia(SentenciaSQL), Opciones.contains(kConValoresPorDefecto)))
        texto += entrada + CRLF;
    return texto;
}

bool DatosParametrosSentencias::EsConsultaDeLectura(const QString &SentenciaSQL)
{
    // The marks (":$Nombre(valor)", ":*Lista") stand for values: read them as "?".
    QString texto;
    qsizetype copiado = 0;
    for (const parametros_sentencias::MarcaSentencia &marca :
         parametros_sentencias::marcasSentencia(SentenciaSQL)) {
        texto += QStringView(SentenciaSQL).mid(copiado, marca.inicio - copiado);
        texto += u'?';
        copiado = marca.fin;
    }
    texto += QStringView(SentenciaSQL).mid(copiado);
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

void DatosParametrosSentencias::AsignaParametrosQuery(TOKTQuery &Query, const QString &Valores)
{
    AsignaParametrosQuery(Query, Valores.split(u'|'));
}

void DatosParametrosSentencias::AsignaParametrosQuery(TOKTQuery &Query, const QStringList &Valores,
                                                      const QString &Opciones)
{
    using namespace parametros_sentencias;
    const QString original = Query.SQL();
    if (!Opciones.contains(kPermitirEscritura) && !EsConsultaDeLectura(original)) {
        throw plat::DatabaseError(QStringLiteral(
            "¡La sentencia no es una consulta de lectura y no se puede ejecutar con parámetros!"));
    }
    const std::vector<MarcaSentencia> marcas = marcasSentencia(original);
    const QStringList nombres = nombresListados(marcas, false);

    // Each occurrence becomes a named mark of its own (its listed name), so that every place
    // takes its own value; a list becomes one mark per value. Values never enter the text.
    struct Valor
    {
        QString nombre;
        QChar tipo;
        QString texto;
    };
    std::vector<Valor> valores;
    QString sql;
    qsizetype copiado = 0;
    for (size_t k = 0; k < marcas.size(); ++k) {
        const MarcaSentencia &marca = marcas[k];
        const QString &nombre = nombres.at(qsizetype(k));
        const QString valor = qsizetype(k) < Valores.size() ? Valores.at(qsizetype(k)) : QString();
        sql += QStringView(original).mid(copiado, marca.inicio - copiado);
        copiado = marca.fin;
        const QChar tipo = nombre.front();
        if (tipo == u'#' && !numeroEntero(valor)) {
            // A number with decimals is compared as one whatever the column beside it: an
            // engine that takes the mark's type from an integer column would refuse "2004.5".
            sql += QStringLiteral("CAST(:") + nombre + QStringLiteral(" AS FLOAT)");
            valores.push_back({nombre, tipo, valor});
            continue;
        }
        if (tipo != u'*') {
            sql += u':' + nombre;
            valores.push_back({nombre, tipo, valor});
            continue;
        }
        QStringList lugares;
        for (const QString &elemento : valor.split(u',')) {
            if (elemento.trimmed().isEmpty())
                continue;
            const QString nombreElemento =
                u'$' + nombre.mid(1) + QStringLiteral("__") + QString::number(lugares.size());
            lugares.append(u':' + nombreElemento);
            valores.push_back({nombreElemento, u'$', elemento.trimmed()});
        }
        const QString lista = lugares.isEmpty() ? QStringLiteral("NULL") : lugares.join(u", ");
        // "IN (:*Lista)" keeps its brackets; "IN :*Lista" gets them.
        if (antesEs(original, marca.inicio, u'(') && despuesEs(original, marca.fin, u')'))
            sql += lista;
        else
            sql += u'(' + lista + u')';
    }
    sql += QStringView(original).mid(copiado);

    Query.SetSQL(sql);
    Query.Parameters().Clear();
    for (const Valor &v : valores) {
        switch (v.tipo.unicode()) {
        case u'$': {
            plat::Parameter &p = Query.Parameters().CreateParameter(
                v.nombre, plat::FieldType::String, plat::ParamDirection::Input, 255);
            p.SetValue(v.texto);
            break;
        }
        case u'#': {
            const double numero = TextoANumero(v.texto);
            if (numeroEntero(v.texto)) {
                plat::Parameter &p = Query.Parameters().CreateParameter(
                    v.nombre, plat::FieldType::Integer, plat::ParamDirection::Input, 4);
                p.SetValue(int(numero));
            } else {
                plat::Parameter &p = Query.Parameters().CreateParameter(
                    v.nombre, plat::FieldType::Float, plat::ParamDirection::Input, 8);
                p.SetValue(numero);
            }
            break;
        }
        case u'&': {
            plat::DateTime fecha;
            if (!plat::regional::tryStrToDate(v.texto, fecha))
                throw plat::ConversionError(u'\'' + v.texto +
                                            QStringLiteral("' no es una fecha válida"));
            plat::Parameter &p = Query.Parameters().CreateParameter(
                v.nombre, plat::FieldType::DateTime, plat::ParamDirection::Input, 8);
            p.SetValue(QVariant::fromValue(fecha));
            break;
        }
        default:
            break;
        }
    }
}

QString DatosParametrosSentencias::GetMainSQLTable(const QString &SentenciaSQL)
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

QString DatosParametrosSentencias::TipoObjetoSQLServer(const QString &NombreObjeto,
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
        const ResultadoSentenciaSQL r = DatosSentencias::EjecutarSentenciaSQL(
            QStringLiteral("SELECT type_desc FROM SYS.OBJECTS WHERE name = ") +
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

QString DatosParametrosSentencias::GetCommonFields(const QString &NombreTabla1,
                                                   const QString &NombreTabla2,
                                                   const QString &CamposAExcluir)
{
    const ResultadoSentenciaSQL r = DatosSentencias::EjecutarSentenciaSQL(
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

bool DatosParametrosSentencias::TieneFiltros(const TOKTTable &Tabla)
{
    const auto sinSaltos = [](QString texto) { return texto.remove(u'\r').remove(u'\n'); };
    return !sinSaltos(Tabla.Filter()).isEmpty() || !sinSaltos(Tabla.FiltroUsuario()).isEmpty();
}
