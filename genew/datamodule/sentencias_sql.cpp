// The general statement runner: one statement on a connection chosen by name, its rows as one
// text, and the repair of a statement that meets a table not created yet.
#include "sentencias_sql.h"

#include "fallos_sentencias.h"

#include "common/literales_sql.h"
#include "common/metodos_publicados.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/secrets.h"
#include "sql/tokenizer.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>
#include <vector>

namespace sentencias_sql {

using plat::sql::Token;

const QString kSentenciasErrorEjecucion =
    QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ");
const QString kSentenciasErrorLectura =
    QStringLiteral("Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: ");

// The statement's first word in capitals: the text before the first blank, line break or "(",
// leading blanks skipped.
QString primeraPalabra(const QString &sentencia)
{
    const QString texto = sentencia.trimmed();
    qsizetype fin = 0;
    while (fin < texto.size() && !texto.at(fin).isSpace() && texto.at(fin) != u'(')
        ++fin;
    return texto.left(fin).toUpper();
}

bool esSimbolo(const QString &sql, const Token &token, const char *simbolo)
{
    return token.kind == Token::Kind::Symbol &&
           QStringView(sql).mid(token.start, token.length) == QLatin1String(simbolo);
}

bool esPalabra(const QString &sql, const Token &token, const char *palabra)
{
    return token.kind == Token::Kind::Word &&
           QStringView(sql)
                   .mid(token.start, token.length)
                   .compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}

// In a statement that returns rows a comparison with NULL can never hold: "X = NULL" becomes
// "X  IS NULL ", and, when forced, so does a comparison with an empty text ("X = ''"). Only
// comparisons outside literals change. A text that cannot be read as tokens is changed as plain
// text.
QString compararNulos(const QString &sql, bool forzarNulos)
{
    std::vector<Token> tokens;
    try {
        tokens = plat::sql::tokenizeTsql(sql);
    } catch (const std::exception &) {
        QString texto = sql;
        texto.replace(QStringLiteral("=NULL"), QStringLiteral(" IS NULL "));
        texto.replace(QStringLiteral("= NULL"), QStringLiteral(" IS NULL "));
        if (forzarNulos) {
            texto.replace(QStringLiteral(" = ''"), QStringLiteral(" IS NULL "));
            texto.replace(QStringLiteral(" = \"\""), QStringLiteral(" IS NULL "));
        }
        return texto;
    }
    QString texto = sql;
    // From the end, so that the offsets of the tokens still to change stay right.
    for (size_t i = tokens.size(); i-- > 1;) {
        const Token &igual = tokens[i - 1];
        const Token &valor = tokens[i];
        if (!esSimbolo(sql, igual, "="))
            continue;
        const bool nulo = esPalabra(sql, valor, "NULL");
        const bool vacio =
            (valor.kind == Token::Kind::String || valor.kind == Token::Kind::QuotedName) &&
            plat::sql::tokenValue(sql, valor).isEmpty();
        if (nulo || (forzarNulos && vacio))
            texto.replace(igual.start, valor.end() - igual.start, QStringLiteral(" IS NULL "));
    }
    return texto;
}

// The statement as it is sent: double quotes read as single ones (except under "XML"),
// conditions on empty texts widened to NULL, and for a statement with rows the comparisons with
// NULL turned into IS NULL.
QString preparar(const QString &sentencia, const QString &opciones, bool conFilas)
{
    const QString marca = QStringLiteral("_DOBLESCOMILLAS_");
    const bool xml = opciones.contains(QLatin1String("XML"));
    QString sql = sentencia;
    if (xml)
        sql.replace(u'"', marca);
    sql = AjustarCondicionesVacias(sql);
    if (xml)
        sql.replace(marca, QStringLiteral("\""));
    if (conFilas)
        sql = compararNulos(sql, opciones.contains(QLatin1String("ForzarNULL")));
    return sql;
}

// The value of an option word that carries one ("DelimitadorStd=;"), read as lines of name and
// value once every comma has become a line break; Defecto when missing or empty.
QString valorOpcion(const QString &opciones, const QString &palabra, const QString &defecto)
{
    if (!opciones.contains(palabra))
        return defecto;
    QString lineas = opciones;
    lineas.replace(u',', CRLF);
    return GetValorOpcionDefecto(palabra, lineas, defecto);
}

bool esReal(const plat::sql::ResultColumn &columna)
{
    static const QSet<QString> tipos = {QStringLiteral("float"),   QStringLiteral("real"),
                                        QStringLiteral("decimal"), QStringLiteral("numeric"),
                                        QStringLiteral("money"),   QStringLiteral("smallmoney")};
    return tipos.contains(columna.sqlType) || columna.type.id() == QMetaType::Double ||
           columna.type.id() == QMetaType::Float;
}

// The standard text of a value, as the callers read it back with the regional settings.
QString textoValor(const QVariant &valor, const plat::sql::ResultColumn &columna)
{
    if (valor.isNull())
        return QString();
    if (columna.sqlType == QLatin1String("uniqueidentifier")) {
        QString guid = valor.toString().toUpper();
        guid.remove(u'{').remove(u'}');
        return u'{' + guid + u'}';
    }
    plat::DateTime fecha;
    if (columna.sqlType == QLatin1String("time") && valor.canConvert<plat::DateTime>()) {
        fecha = valor.value<plat::DateTime>();
        return plat::regional::timeToStr(fecha);
    }
    return VariantATexto(valor);
}

// The rows of a result as the runner's text.
QString texto(const plat::sql::Result &filas, const QString &opciones)
{
    if (filas.rowCount() == 0)
        return QString();
    const QString delimitador =
        valorOpcion(opciones, QStringLiteral("DelimitadorStd"), QStringLiteral("|"));
    const QString saltoMemo =
        valorOpcion(opciones, QStringLiteral("DelimitadorCRLFMemo"), QStringLiteral(" "));
    const bool formatoIni = opciones.contains(QLatin1String("FormatoINI"));
    const bool sinRowguid = opciones.contains(QLatin1String("rowguidOFF"));
    const bool puntoDecimal = opciones.contains(QLatin1String("PuntoDecimal"));
    const QString separador = formatoIni ? QStringLiteral("·") : delimitador;
    const int columnas = filas.columnCount();
    const auto esRowguid = [&filas](int c) {
        return filas.columns[size_t(c)].name == QLatin1String("rowguid");
    };

    QString texto;
    if (opciones.contains(QLatin1String("FieldNamesON"))) {
        for (int c = 0; c < columnas; ++c) {
            if (sinRowguid && esRowguid(c))
                continue;
            texto += filas.columns[size_t(c)].name;
            if (c < columnas - 1)
                texto += delimitador;
        }
        texto += CRLF;
    }
    for (int fila = 0; fila < filas.rowCount(); ++fila) {
        if (columnas == 1 && !formatoIni) {
            texto += textoValor(filas.value(fila, 0), filas.columns[0]) + CRLF;
            continue;
        }
        for (int c = 0; c < columnas; ++c) {
            const plat::sql::ResultColumn &columna = filas.columns[size_t(c)];
            if (sinRowguid && esRowguid(c))
                continue;
            QString valor;
            if (esRowguid(c)) {
                valor.clear(); // never its value
            } else if (columna.sqlType == QLatin1String("text")) {
                valor = textoValor(filas.value(fila, c), columna);
                valor.replace(CRLF, saltoMemo);
            } else if (puntoDecimal && esReal(columna)) {
                valor = plat::regional::floatToStr(VariantAFloat(filas.value(fila, c)));
                valor.replace(u',', u'.');
            } else {
                valor = textoValor(filas.value(fila, c), columna);
            }
            if (formatoIni)
                texto += columna.name + u'=';
            texto += valor;
            if (c < columnas - 1)
                texto += separador;
        }
        texto += CRLF;
    }
    if (!opciones.contains(QLatin1String("NoEliminarUltimoCRLF")))
        texto = QuitarCRLFFinal(texto);
    return texto;
}

plat::sql::Result ejecutar(TOKTQuery &consulta, const QString &sql)
{
    plat::sql::Connection *conexion = consulta.Connection();
    if (!conexion) {
        throw plat::DatabaseError(QStringLiteral("No hay conexión con la base de datos ") +
                                  consulta.DatabaseName());
    }
    return conexion->execute(sql);
}

// The result of a failed run. Called while the failure is being handled, so that the result
// carries the failure itself for a caller that passes it on.
ResultadoSentenciaSQL fallo(const QString &inicio, const std::exception &error)
{
    ResultadoSentenciaSQL resultado;
    resultado.Correcto = false;
    resultado.Motivo = TextoDeError(error);
    resultado.Texto = inicio + resultado.Motivo;
    resultado.Fallo = std::current_exception();
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&error))
        resultado.TipoError = sql->kind();
    return resultado;
}

// A table named in a statement: its bare name and the database that holds it.
struct SentenciasTablaNombrada
{
    QString tabla;
    QString baseDatos;
};

// The tables named after FROM, JOIN, UPDATE, DELETE FROM and INTO, in order, each once.
std::vector<SentenciasTablaNombrada> tablasNombradas(const QString &sentencia,
                                                     const QString &baseDatos)
{
    static const QRegularExpression blancos(QStringLiteral("\\s"));
    QString copia = sentencia;
    copia.replace(blancos, QStringLiteral(" "));
    const QString libre = CaracterNoUsado(copia);
    if (libre.isEmpty())
        return {};
    for (const char *palabra : {"DELETE FROM ", "FROM ", "JOIN ", "UPDATE ", " INTO "})
        copia.replace(QLatin1String(palabra), libre, Qt::CaseInsensitive);
    std::vector<SentenciasTablaNombrada> tablas;
    QSet<QString> vistas;
    const QStringList piezas = copia.split(libre);
    for (qsizetype i = 1; i < piezas.size(); ++i) {
        QString nombre = GetElementoLista(0, piezas.at(i).trimmed(), QStringLiteral(" "));
        while (!nombre.isEmpty() && QStringLiteral(",);").contains(nombre.back()))
            nombre.chop(1);
        if (nombre.isEmpty())
            break;
        nombre.remove(u'[').remove(u']');
        const QStringList partes = nombre.split(u'.');
        SentenciasTablaNombrada tabla{partes.last(), baseDatos};
        if (partes.size() >= 3 && !partes.first().isEmpty())
            tabla.baseDatos = partes.first();
        // Derived tables, temporary #tables and variables are no table of the structure files.
        if (!plat::sql::isPlainIdentifier(tabla.tabla))
            continue;
        const QString clave = tabla.baseDatos.toLower() + u'.' + tabla.tabla.toLower();
        if (vistas.contains(clave))
            continue;
        vistas.insert(clave);
        tablas.push_back(tabla);
    }
    return tablas;
}

} // namespace sentencias_sql

QString DatosSentencias::NombreBaseDatosSentencia(const QString &NombreDatabase)
{
    ServiciosAplicacion &servicios = Aplicacion();
    if (NombreDatabase == QLatin1String("master"))
        return servicios.ConexionEmpresa().DatabaseName();
    if (NombreDatabase.startsWith(u'?'))
        return NombreDatabase.mid(1);
    if (NombreDatabase == QLatin1String("DatabaseGeneral"))
        return servicios.ConexionGeneral().DatabaseName();
    if (NombreDatabase == QLatin1String("DatabaseAlt"))
        return servicios.ConexionAlternativa().DatabaseName();
    if (NombreDatabase == QLatin1String("Database") || NombreDatabase.isEmpty())
        return servicios.ConexionEmpresa().DatabaseName();
    return NombreDatabase;
}

ResultadoSentenciaSQL DatosSentencias::EjecutarSentenciaSQL(const QString &SentenciaSQL,
                                                            const QString &NombreDatabase,
                                                            const QString &Opciones)
{
    if (SentenciaSQL.trimmed().isEmpty())
        return ResultadoSentenciaSQL();
    const QString primera = Opciones.contains(QLatin1String("Query"))
                                ? QStringLiteral("QUERY")
                                : sentencias_sql::primeraPalabra(SentenciaSQL);
    const bool conFilas = primera == QLatin1String("SELECT") || primera == QLatin1String("WITH") ||
                          primera == QLatin1String("QUERY");
    const bool esExec = primera == QLatin1String("EXEC") || primera == QLatin1String("EXECUTE");
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));

    ServiciosAplicacion &servicios = Aplicacion();
    TOKTQuery consulta(
        &servicios.PropietarioComponentes()); // owned by the services form for the call
    consulta.SetDatabaseName(NombreBaseDatosSentencia(NombreDatabase));
    const QString sql = sentencias_sql::preparar(SentenciaSQL, Opciones, conFilas);

    // A statement runs once; a procedure gives its rows from that one run.
    plat::sql::Result filas;
    try {
        filas = sentencias_sql::ejecutar(consulta, sql);
    } catch (const std::exception &error) {
        const bool creadas = !Opciones.contains(QLatin1String("No Crear Tabla")) && !esExec &&
                             CreacionTablasTrasFallo(error, sql, consulta.DatabaseName());
        if (!creadas) {
            ResultadoSentenciaSQL fallo =
                sentencias_sql::fallo(sentencias_sql::kSentenciasErrorEjecucion, error);
            AvisarFalloSentencia(error, fallo.Texto, sql, silenciosa);
            return fallo;
        }
        try {
            filas = sentencias_sql::ejecutar(consulta, sql);
        } catch (const std::exception &otro) {
            ResultadoSentenciaSQL fallo =
                sentencias_sql::fallo(sentencias_sql::kSentenciasErrorLectura, otro);
            AvisarFalloSentencia(otro, fallo.Texto, sql, silenciosa);
            return fallo;
        }
    }

    ResultadoSentenciaSQL resultado;
    if (!conFilas && !esExec)
        return resultado;
    try {
        resultado.Texto = sentencias_sql::texto(filas, Opciones);
    } catch (const std::exception &error) {
        ResultadoSentenciaSQL fallo =
            sentencias_sql::fallo(sentencias_sql::kSentenciasErrorLectura, error);
        AvisarFalloSentencia(error, fallo.Texto, sql, silenciosa);
        return fallo;
    }
    return resultado;
}

bool DatosSentencias::CreacionTablasSentenciaSQL(const QString &SentenciaSQL,
                                                 const QString &NombreDataBase)
{
    ServiciosAplicacion &servicios = Aplicacion();
    bool resultado = true;
    for (const sentencias_sql::SentenciasTablaNombrada &tabla :
         sentencias_sql::tablasNombradas(SentenciaSQL, NombreBaseDatosSentencia(NombreDataBase))) {
        TOKTTable componente(&servicios.PropietarioComponentes());
        componente.SetDatabaseName(tabla.baseDatos);
        plat::sql::Connection *conexion = componente.Connection();
        if (conexion && !conexion->isOpen())
            conexion->open();
        if (conexion && conexion->catalog().tableExists(tabla.tabla))
            continue;
        // The same database addressed by its catalog: creation reaches it through DatabaseAlt.
        componente.SetDatabaseName(u'?' + tabla.baseDatos);
        componente.SetTableName(tabla.tabla);
        try {
            resultado = servicios.CreacionTablaOK(componente, QString(), Servicios().EmpresaActual);
        } catch (const plat::SilentAbort &) {
            resultado = false; // creation has shown why
        }
    }
    return resultado;
}

bool DatosSentencias::CreacionTablasTrasFallo(const std::exception &Fallo,
                                              const QString &SentenciaSQL,
                                              const QString &NombreDataBase)
{
    if (!EsErrorTablaNoExiste(Fallo))
        return false;
    try {
        return CreacionTablasSentenciaSQL(SentenciaSQL, NombreDataBase);
    } catch (const std::exception &) {
        return false; // creation has said why
    }
}

QString DatosSentencias::CompararNulosSQL(const QString &SentenciaSQL, bool ForzarNULL)
{
    return sentencias_sql::compararNulos(SentenciaSQL, ForzarNULL);
}

QString DatosSentencias::OcultarClavesSQL(const QString &SentenciaSQL)
{
    return plat::sql::maskSecrets(SentenciaSQL);
}
