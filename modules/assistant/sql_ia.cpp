// The statements the assistant writes, run so that they can only read, and only what is not a
// secret nor the server's. Deny by default, in four guards, each enough for what it covers:
//  - before any database: the statement's tokens (the SQL layer's tokenizer, so comments and
//    literals hide nothing): one statement, SELECT or WITH, no word that changes data, no
//    function of the database's own but the modules' registered ones, written with an owner
//    or as a table source (the translator takes other calls only from its own table of SQL
//    Server's functions), no secret column named;
//  - the translation: one statement of the connection's catalog, no other catalog;
//  - the connection: opened only to read, with a time limit. SQLite: read-only, its authorizer
//    refuses writes, ATTACH, every pragma, the schema tables, the layer's catalog views, the
//    secret columns and any function but a report's and the modules'. PostgreSQL: READ ONLY
//    transactions, run as a role of their own (kRolConsultasIA) that may read only the
//    company's columns that are not secret, whatever the program connects as;
//  - on PostgreSQL the plan, read first: only a report's functions and the modules', only the
//    company's tables, no secret column. It keeps out what the role cannot: the functions the
//    server lets anyone call, among them set_config, which would take the login's rights back.
#include "sql_ia.h"

#include "datamodule/registro_log.h"
#include "datamodule/transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/rutinas_texto.h"

#include "sql/connection.h"
#include "sql/extra_functions.h"
#include "sql/report_functions.h"
#include "sql/secrets.h"
#include "sql/sql_error.h"
#include "sql/tokenizer.h"
#include "sql/transaction.h"
#include "sql/translator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

using plat::sql::Token;

// Columns that hold passwords or keys under names that do not say so.
bool columnaSecretaNombrada(const QString &Tabla, const QString &Columna)
{
    static const QSet<QString> secretas = {
        QStringLiteral("usuario.configuracion"),         // the users' mail passwords
        QStringLiteral("empresa.configuracion"),         // the company's settings
        QStringLiteral("paragene.cfgiag"),               // the AI service's key
        QStringLiteral("paragene.cfgcorreoelectronico"), // the mail account
    };
    return secretas.contains(Tabla.toLower() + u'.' + Columna.toLower());
}

// Names that may only name those columns: refused wherever a statement writes them.
bool nombreSecreto(const QString &Nombre)
{
    static const QSet<QString> nombres = {QStringLiteral("configuracion"), QStringLiteral("cfgiag"),
                                          QStringLiteral("cfgcorreoelectronico")};
    return plat::sql::isSecretName(Nombre) || nombres.contains(Nombre.toLower());
}

// Words that change data or the database, or reach outside it; none has a place in a query.
bool palabraProhibida(QStringView Palabra)
{
    static const QSet<QString> palabras = {
        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),
        QStringLiteral("INTO"),
        QStringLiteral("DROP"),
        QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),
        QStringLiteral("TRUNCATE"),
        QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),
        QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),
        QStringLiteral("DENY"),
        QStringLiteral("ATTACH"),
        QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"),
        QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"),
        QStringLiteral("BACKUP"),
        QStringLiteral("RESTORE"),
        QStringLiteral("DBCC"),
        QStringLiteral("SHUTDOWN"),
        QStringLiteral("KILL"),
        QStringLiteral("BULK"),
        QStringLiteral("OPENROWSET"),
        QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENXML"),
        QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("WAITFOR"),
        QStringLiteral("DECLARE"),
        QStringLiteral("SET"),
        QStringLiteral("USE"),
        QStringLiteral("BEGIN"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVE"),
        QStringLiteral("COPY"),
        QStringLiteral("CALL"),
        QStringLiteral("LOCK"),
        QStringLiteral("GO"),
        QStringLiteral("RETURNING"),
    };
    return palabras.contains(Palabra.toString().toUpper());
}

bool esSimbolo(QStringView Texto, const Token &T, QChar Caracter)
{
    return T.kind == Token::Kind::Symbol && T.length == 1 && Texto.at(T.start) == Caracter;
}

bool esNombre(const Token &T)
{
    return T.kind == Token::Kind::Word || T.kind == Token::Kind::QuotedName;
}

bool funcionRegistrada(const QString &Nombre)
{
    for (const plat::sql::ExtraFunction &f : plat::sql::extraFunctions()) {
        if (f.name.compare(Nombre, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString rechazo(const QString &Motivo)
{
    return QStringLiteral("Error: ") + Motivo;
}

// A value as one field of a line: its standard text, line breaks as blanks.
QString textoCampo(const QVariant &Valor)
{
    if (Valor.isNull())
        return QString();
    QString texto = VariantATexto(Valor);
    texto.replace(CRLF, QStringLiteral(" "));
    texto.replace(u'\r', u' ').replace(u'\n', u' ');
    return texto;
}

// ---- The plan on PostgreSQL -------------------------------------------------------------------

// Whether a plan may call a function: one of a report's (the translator's, the engine's pure
// ones) or the modules', from the server's catalog or the layer's schema, where the modules'
// functions live too. Everything else is refused, whatever the server lets PUBLIC call: that
// is where set_config (which takes the login's rights back), query_to_xml and ts_stat (which
// run a query given as text), the settings, the advisory locks and the signals to other
// sessions are.
bool funcionPermitidaEnPlan(const QString &Esquema, const QString &Funcion)
{
    if (!Esquema.isEmpty() && Esquema != QLatin1String("pg_catalog") &&
        Esquema != QLatin1String("duv_sys"))
        return false;
    // Keywords that EXPLAIN writes like calls.
    static const QSet<QString> palabras = {QStringLiteral("row"), QStringLiteral("array")};
    return plat::sql::isReportFunction(plat::sql::Engine::PostgreSQL, Funcion) ||
           funcionRegistrada(Funcion) || palabras.contains(Funcion.toLower());
}

bool caracterDeNombre(QChar C)
{
    return C.isLetterOrNumber() || C == u'_' || C == u'$';
}

// The functions an expression of a plan calls, as EXPLAIN writes them: a name, quoted or not,
// qualified or not, followed at once by "(", outside literals and type names
// ("1.00::numeric(10,2)", "x::timestamp(3) without time zone"). Each as {schema, name}; false
// when the text cannot be read (an unterminated literal or name).
bool llamadasDeExpresion(QStringView E, std::vector<std::pair<QString, QString>> &Llamadas)
{
    static const QSet<QString> palabrasDeTipo = {
        QStringLiteral("varying"), QStringLiteral("precision"), QStringLiteral("without"),
        QStringLiteral("with"),    QStringLiteral("time"),      QStringLiteral("zone")};
    const qsizetype n = E.size();
    qsizetype i = 0;
    const auto saltarBlancos = [&] {
        while (i < n && E[i].isSpace())
            ++i;
    };
    // A name's part at i: "quoted" (doubled quotes) or a run of name characters.
    const auto parte = [&](QString &Parte) {
        if (E[i] == u'"') {
            ++i;
            while (i < n) {
                if (E[i] == u'"') {
                    if (i + 1 < n && E[i + 1] == u'"') {
                        Parte += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    return true;
                }
                Parte += E[i++];
            }
            return false;
        }
        while (i < n && caracterDeNombre(E[i]))
            Parte += E[i++];
        return true;
    };
    bool tipo = false; // after "::": a type name
    while (i < n) {
        const QChar c = E[i];
        if (c == u'\'') {
            // E'...' takes backslashes; '' is a quote either way.
            const bool barras = i > 0 && (E[i - 1] == u'E' || E[i - 1] == u'e') &&
                                (i < 2 || !caracterDeNombre(E[i - 2]));
            ++i;
            bool cerrado = false;
            while (i < n) {
                if (barras && E[i] == u'\\') {
                    i += 2;
                    continue;
                }
                if (E[i] == u'\'') {
                    if (i + 1 < n && E[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    cerrado = true;
                    ++i;
                    break;
                }
                ++i;
            }
            if (!cerrado)
                return false;
            tipo = false;
            continue;
        }
        if (c == u':' && i + 1 < n && E[i + 1] == u':') {
            i += 2;
            saltarBlancos();
            tipo = true;
            continue;
        }
        if (c.isDigit()) {
            while (i < n && (caracterDeNombre(E[i]) || E[i] == u'.'))
                ++i;
            tipo = false;
            continue;
        }
        if (c.isLetter() || c == u'_' || c == u'"') {
            QStringList partes;
            while (true) {
                QString p;
                if (!parte(p))
                    return false;
                partes << p;
                if (i + 1 < n && E[i] == u'.' &&
                    (E[i + 1] == u'"' || E[i + 1].isLetter() || E[i + 1] == u'_')) {
                    ++i;
                    continue;
                }
                break;
            }
            if (tipo) {
                // The rest of the type: its words, its modifiers, its brackets.
                while (true) {
                    const qsizetype antes = i;
                    if (i < n && E[i] == u'(') {
                        while (i < n && E[i] != u')')
                            ++i;
                        if (i >= n)
                            return false;
                        ++i;
                        continue;
                    }
                    if (i + 1 < n && E[i] == u'[' && E[i + 1] == u']') {
                        i += 2;
                        continue;
                    }
                    saltarBlancos();
                    qsizetype fin = i;
                    while (fin < n && caracterDeNombre(E[fin]))
                        ++fin;
                    if (fin > i &&
                        palabrasDeTipo.contains(E.mid(i, fin - i).toString().toLower())) {
                        i = fin;
                        continue;
                    }
                    i = antes;
                    break;
                }
                tipo = false;
                continue;
            }
            if (i < n && E[i] == u'(') {
                Llamadas.emplace_back(partes.size() > 1 ? partes[partes.size() - 2] : QString(),
                                      partes.last());
            }
            continue;
        }
        if (!c.isSpace())
            tipo = false;
        ++i;
    }
    return true;
}

class RevisionPlan
{
public:
    explicit RevisionPlan(plat::sql::Connection &Conexion)
        : m_conexion(Conexion)
        , m_esquema(Conexion.currentCatalog().toLower())
    {}

    // Why the plan's reads are refused; empty when they are not.
    QString Motivo(const QString &Plan)
    {
        const QJsonDocument documento = QJsonDocument::fromJson(Plan.toUtf8());
        if (!documento.isArray())
            return QStringLiteral("no se ha podido revisar el plan de la consulta.");
        for (const QJsonValue &raiz : documento.array()) {
            recorrer(raiz.toObject().value(QLatin1String("Plan")).toObject());
            if (!m_motivo.isEmpty())
                break;
        }
        return m_motivo;
    }

private:
    void recorrer(const QJsonObject &Nodo)
    {
        const QString esquema = Nodo.value(QLatin1String("Schema")).toString();
        const QString funcion = Nodo.value(QLatin1String("Function Name")).toString();
        if (!funcion.isEmpty() && !funcionPermitidaEnPlan(esquema, funcion)) {
            m_motivo = funcionNoPermitida(funcion);
            return;
        }
        const QString relacion = Nodo.value(QLatin1String("Relation Name")).toString();
        // Only the company's own tables: the server's catalog, the layer's views over it and
        // any other schema hold what no statement of the assistant may see.
        if (!relacion.isEmpty() && esquema != m_esquema) {
            m_motivo = QStringLiteral("lee tablas reservadas del sistema.");
            return;
        }
        const QStringList expresiones = expresionesDe(Nodo);
        for (const QString &expresion : expresiones) {
            std::vector<std::pair<QString, QString>> llamadas;
            if (!llamadasDeExpresion(expresion, llamadas)) {
                m_motivo = QStringLiteral("no se ha podido revisar el plan de la consulta.");
                return;
            }
            for (const auto &[esquemaFuncion, nombre] : llamadas) {
                if (!funcionPermitidaEnPlan(esquemaFuncion, nombre)) {
                    m_motivo = funcionNoPermitida(nombre);
                    return;
                }
            }
        }
        if (!relacion.isEmpty())
            revisarLectura(Nodo, relacion);
        if (!m_motivo.isEmpty())
            return;
        for (const QJsonValue &hijo : Nodo.value(QLatin1String("Plans")).toArray()) {
            recorrer(hijo.toObject());
            if (!m_motivo.isEmpty())
                return;
        }
    }

    static QString funcionNoPermitida(const QString &Funcion)
    {
        return QStringLiteral("la consulta llama a la función %1, que no está permitida.")
            .arg(Funcion);
    }

    // Every text of the node but those that name it rather than say what it computes, and
    // but those of Sin.
    static QStringList expresionesDe(const QJsonObject &Nodo, const QString &Sin = {})
    {
        static const QSet<QString> nombresDelNodo = {
            QStringLiteral("Plans"),          QStringLiteral("Node Type"),
            QStringLiteral("Relation Name"),  QStringLiteral("Schema"),
            QStringLiteral("Alias"),          QStringLiteral("Parent Relationship"),
            QStringLiteral("Subplan Name"),   QStringLiteral("CTE Name"),
            QStringLiteral("Strategy"),       QStringLiteral("Partial Mode"),
            QStringLiteral("Scan Direction"), QStringLiteral("Index Name"),
            QStringLiteral("Join Type"),      QStringLiteral("Operation"),
            QStringLiteral("Function Name")};
        QStringList expresiones;
        for (auto it = Nodo.begin(); it != Nodo.end(); ++it) {
            if (nombresDelNodo.contains(it.key()) || it.key() == Sin)
                continue;
            if (it.value().isString()) {
                expresiones << it.value().toString();
            } else if (it.value().isArray()) {
                for (const QJsonValue &v : it.value().toArray())
                    expresiones << v.toString();
            }
        }
        return expresiones;
    }

    // A scan outputs, filters on or sorts by every column of its table that the statement
    // uses anywhere above it: its expressions tell what the statement reads of the table. A
    // scan that outputs every column, in order, hands its rows as they are stored to a node
    // that takes what it needs: its output then tells nothing (the server's column rights
    // hold there, the role having none on the secret columns).
    void revisarLectura(const QJsonObject &Nodo, const QString &Relacion)
    {
        const QString alias = Nodo.value(QLatin1String("Alias")).toString();
        const QString nombre = alias.isEmpty() ? Relacion : alias;
        const QJsonArray salida = Nodo.value(QLatin1String("Output")).toArray();
        const std::optional<plat::sql::TableDefinition> definicion =
            m_conexion.catalog().table(Relacion);
        bool filaAlmacenada = definicion && !salida.isEmpty() &&
                              qsizetype(definicion->columns.size()) == salida.size();
        for (qsizetype c = 0; filaAlmacenada && c < salida.size(); ++c) {
            QString columna = salida.at(c).toString();
            if (columna.startsWith(nombre + u'.', Qt::CaseInsensitive))
                columna = columna.mid(nombre.size() + 1);
            filaAlmacenada =
                columna.compare(definicion->columns[size_t(c)].name, Qt::CaseInsensitive) == 0;
        }
        const QStringList expresiones =
            expresionesDe(Nodo, filaAlmacenada ? QStringLiteral("Output") : QString());
        const auto esLaTabla = [&](const QString &Texto) {
            return Texto.compare(nombre, Qt::CaseInsensitive) == 0 ||
                   Texto.compare(Relacion, Qt::CaseInsensitive) == 0;
        };
        // Names as the plan writes them: alias.column, alias.* (a whole row), or a bare name
        // (a scan of a lone table writes its columns bare, and its whole row as its name).
        static const QRegularExpression referencia(
            QStringLiteral("(?<![\\w.\"])(\"(?:[^\"]|\"\")+\"|\\w+)"
                           "(?:\\.(\\*|\"(?:[^\"]|\"\")+\"|\\w+))?(?!\\s*\\()"));
        const auto sinComillas = [](QString Texto) {
            if (Texto.startsWith(u'"'))
                Texto = Texto.mid(1, Texto.size() - 2)
                            .replace(QStringLiteral("\"\""), QStringLiteral("\""));
            return Texto;
        };
        for (const QString &expresion : expresiones) {
            auto coincidencias = referencia.globalMatch(expresion);
            while (coincidencias.hasNext()) {
                const QRegularExpressionMatch m = coincidencias.next();
                const QString primero = sinComillas(m.captured(1));
                const QString segundo = sinComillas(m.captured(2));
                bool secreta = false;
                if (!segundo.isEmpty()) {
                    if (!esLaTabla(primero))
                        continue; // another table's: its own scan tells
                    secreta = segundo == QLatin1String("*") ? tablaConSecretos(Relacion)
                                                            : ColumnaSecretaIA(Relacion, segundo);
                } else {
                    secreta = esLaTabla(primero) ? tablaConSecretos(Relacion)
                                                 : ColumnaSecretaIA(Relacion, primero);
                }
                if (secreta) {
                    m_motivo = QStringLiteral("lee claves o contraseñas, que no se pueden "
                                              "consultar.");
                    return;
                }
            }
        }
    }

    bool tablaConSecretos(const QString &Tabla)
    {
        const std::optional<plat::sql::TableDefinition> definicion =
            m_conexion.catalog().table(Tabla);
        if (!definicion)
            return false;
        return std::any_of(definicion->columns.begin(), definicion->columns.end(),
                           [&Tabla](const plat::sql::ColumnDefinition &c) {
                               return ColumnaSecretaIA(Tabla, c.name);
                           });
    }

    plat::sql::Connection &m_conexion;
    QString m_esquema; // the company catalog's schema
    QString m_motivo;
};

// ---- The runner -------------------------------------------------------------------------------

// The kind of a database failure in the log's words.
QString tipoDeError(plat::sql::SqlError::Kind Tipo)
{
    using Kind = plat::sql::SqlError::Kind;
    switch (Tipo) {
    case Kind::MissingTable:
        return QStringLiteral("tabla inexistente");
    case Kind::Syntax:
        return QStringLiteral("sintaxis");
    case Kind::Busy:
    case Kind::Deadlock:
        return QStringLiteral("base de datos ocupada");
    case Kind::Login:
    case Kind::MissingDatabase:
    case Kind::Unreachable:
        return QStringLiteral("conexión");
    default:
        return QStringLiteral("otro");
    }
}

class EjecutorLectura : public EjecutorSqlIA
{
public:
    EjecutorLectura(const plat::sql::ConnectionSettings &Ajustes, const LimitesSqlIA &Limites,
                    std::function<void(const QString &)> Registro)
        : m_ajustes(Ajustes)
        , m_limites(Limites)
        , m_registro(std::move(Registro))
    {}

    QString Ejecutar(const QString &Sentencia) override
    {
        QElapsedTimer reloj;
        reloj.start();
        Ejecucion ejecucion = ejecutar(Sentencia);
        registrar(Sentencia, ejecucion, reloj.elapsed());
        return ejecucion.Texto;
    }

private:
    struct Ejecucion
    {
        QString Texto;
        QString Resultado; // for the log: what happened, never a value
        int Filas = 0;
    };

    Ejecucion ejecutar(const QString &Sentencia)
    {
        Ejecucion e;
        const auto rechazar = [&e](const QString &Motivo, const QString &Resultado) {
            e.Texto = rechazo(Motivo);
            e.Resultado = Resultado;
            return e;
        };
        const QString motivo = MotivoRechazoSqlIA(Sentencia);
        if (!motivo.isEmpty()) {
            // The reason, without the tokenizer's detail, which may quote the statement.
            return rechazar(motivo, QStringLiteral("rechazada: ") + motivo.section(u':', 0, 0));
        }

        // The time limit is the whole run's, opening and the checks included.
        QElapsedTimer reloj;
        reloj.start();
        try {
            plat::sql::Connection conexion(AjustesConexionSqlIA(m_ajustes, m_limites));
            try {
                conexion.open();
            } catch (const plat::sql::SqlError &error) {
                // The server's role for these statements cannot be made or taken: they do not
                // run with the program's own rights instead.
                if (error.kind() != plat::sql::SqlError::Kind::Denied)
                    throw;
                return rechazar(QStringLiteral("no se pueden ejecutar consultas del asistente en "
                                               "este servidor. ") +
                                    error.message(),
                                QStringLiteral("rechazada: sin el rol de las consultas"));
            }
            const plat::sql::Translation &traduccion = conexion.translate(Sentencia);
            if (traduccion.statements.size() != 1 ||
                traduccion.statements.front().kind != plat::sql::TranslatedStatement::Kind::Sql) {
                const QString m = QStringLiteral("solo se puede ejecutar una consulta.");
                return rechazar(m, QStringLiteral("rechazada: ") + m);
            }
            if (!traduccion.catalogs.isEmpty()) {
                const QString m =
                    QStringLiteral("la consulta solo puede leer la base de datos de la empresa.");
                return rechazar(m, QStringLiteral("rechazada: ") + m);
            }
            const bool servidor = conexion.engine() == plat::sql::Engine::PostgreSQL;
            // One READ ONLY transaction (the session's default) for the plan and the run, never
            // committed.
            std::optional<plat::sql::Transaction> lectura;
            if (servidor) {
                lectura.emplace(conexion, plat::sql::Nesting::Refuse);
                const QString m = MotivoRechazoPlanSqlIA(conexion, conexion.plan(Sentencia));
                if (!m.isEmpty()) {
                    lectura->rollback();
                    return rechazar(m, QStringLiteral("rechazada: ") + m);
                }
            }
            // The time limit is the whole run's: the statement has what opening and checking
            // left of it (rounded up to a second).
            const qint64 quedan = qint64(m_limites.Segundos) * 1000 - reloj.elapsed();
            const int segundos = int(std::max<qint64>(1, (quedan + 999) / 1000));
            if (segundos < m_limites.Segundos)
                conexion.setCommandTimeout(segundos);
            const plat::sql::Result filas = conexion.execute(Sentencia);
            if (lectura)
                lectura->rollback();
            e.Texto = texto(filas, e.Filas);
            e.Resultado = e.Filas < filas.rowCount() || filas.truncated
                              ? QStringLiteral("correcta, recortada")
                              : QStringLiteral("correcta");
            return e;
        } catch (const plat::sql::SqlError &error) {
            switch (error.kind()) {
            case plat::sql::SqlError::Kind::Timeout:
                return rechazar(QStringLiteral("la consulta ha superado el tiempo máximo de %1 "
                                               "segundos y se ha detenido.")
                                    .arg(m_limites.Segundos),
                                QStringLiteral("detenida por tiempo"));
            case plat::sql::SqlError::Kind::Denied:
                return rechazar(QStringLiteral("la consulta intenta modificar datos o leer datos "
                                               "reservados (claves, contraseñas, tablas o "
                                               "funciones del sistema), y no se ha ejecutado."),
                                QStringLiteral("rechazada por la conexión de solo lectura"));
            default:
                // The log names the kind of failure only: an engine's message may quote a value
                // that was read ("invalid input syntax ...: <value>").
                return rechazar(error.message(),
                                QStringLiteral("fallida: error de la base de datos (%1)")
                                    .arg(tipoDeError(error.kind())));
            }
        } catch (const std::exception &error) {
            return rechazar(QString::fromUtf8(error.what()),
                            QStringLiteral("fallida: error al leer los datos"));
        }
    }

    // The dataset text: the field names, then a line a row, fields split by "|"; cut at the
    // row or character cap, or where the connection stopped the reading (the bytes read), with
    // a last line that says so.
    QString texto(const plat::sql::Result &Filas, int &Dadas) const
    {
        Dadas = 0;
        if (Filas.rowCount() == 0 && !Filas.truncated)
            return QString();
        QStringList campos;
        for (const plat::sql::ResultColumn &c : Filas.columns)
            campos << c.name;
        QString salida = campos.join(u'|');
        const int total = Filas.rowCount();
        for (int fila = 0; fila < total && Dadas < m_limites.Filas; ++fila) {
            campos.clear();
            for (int c = 0; c < Filas.columnCount(); ++c)
                campos << textoCampo(Filas.value(fila, c));
            const QString linea = campos.join(u'|');
            if (salida.size() + CRLF.size() + linea.size() > m_limites.Caracteres)
                break;
            salida += CRLF + linea;
            ++Dadas;
        }
        if (Dadas < total || Filas.truncated) {
            QString de = QString::number(total);
            if (total > m_limites.Filas)
                de = QStringLiteral("más de %1").arg(m_limites.Filas);
            else if (Filas.truncated)
                de = total > 0 ? QStringLiteral("más de %1").arg(total)
                               : QStringLiteral("al menos 1");
            salida += CRLF + QStringLiteral("(Resultado recortado: se muestran las primeras %1 "
                                            "filas de %2.)")
                                 .arg(Dadas)
                                 .arg(de);
        }
        return salida;
    }

    void registrar(const QString &Sentencia, const Ejecucion &E, qint64 Milisegundos) const
    {
        QString sentencia = plat::sql::maskSecrets(Sentencia);
        sentencia.replace(u'|', u' ');
        const QString linea = QStringLiteral("Consulta IA|%1|%2|%3 filas|%4 ms")
                                  .arg(sentencia, E.Resultado)
                                  .arg(E.Filas)
                                  .arg(Milisegundos);
        if (m_registro) {
            m_registro(linea);
            return;
        }
        // The log belongs to the main thread: the line goes there.
        const auto escribir = [linea] {
            try {
                DatosRegistroLog::RegistrarLog(linea);
            } catch (const std::exception &) {
                // A log that cannot be written does not change the answer.
            }
        };
        QCoreApplication *aplicacion = QCoreApplication::instance();
        if (!aplicacion || QThread::currentThread() == aplicacion->thread())
            escribir();
        else
            QMetaObject::invokeMethod(aplicacion, escribir, Qt::QueuedConnection);
    }

    plat::sql::ConnectionSettings m_ajustes;
    LimitesSqlIA m_limites;
    std::function<void(const QString &)> m_registro;
};

} // namespace

plat::sql::ConnectionSettings AjustesConexionSqlIA(const plat::sql::ConnectionSettings &Ajustes,
                                                   const LimitesSqlIA &Limites)
{
    plat::sql::ConnectionSettings ajustes = Ajustes;
    ajustes.readOnly = true;
    ajustes.hiddenColumn = ColumnaSecretaIA;
    const plat::sql::Engine motor = Ajustes.engine;
    ajustes.allowedFunction = [motor](const QString &Funcion) {
        return plat::sql::isReportFunction(motor, Funcion) || funcionRegistrada(Funcion);
    };
    ajustes.readerRole = QString::fromLatin1(kRolConsultasIA);
    ajustes.commandTimeoutSeconds = Limites.Segundos;
    // One row more than the cap tells that the result was cut, without reading the rest.
    ajustes.rowLimit = Limites.Filas + 1;
    // The rows are counted in bytes as they arrive, and the reading stops where the text could
    // hold no more: a character of the text takes at most three bytes of UTF-8 (numbers and
    // dates take fewer bytes than characters). A value longer than that is of no use either, and
    // could fill memory or keep a function busy while it is made.
    ajustes.resultByteLimit =
        std::clamp<qint64>(qint64(Limites.Caracteres) * 3, 1 << 20, qint64(64) << 20);
    ajustes.valueLimitBytes = int(ajustes.resultByteLimit);
    ajustes.busyTimeoutMs = std::min(ajustes.busyTimeoutMs, Limites.Segundos * 1000);
    return ajustes;
}

bool ColumnaSecretaIA(const QString &Tabla, const QString &Columna)
{
    return plat::sql::isSecretName(Columna) || columnaSecretaNombrada(Tabla, Columna);
}

QString MotivoRechazoSqlIA(const QString &Sentencia)
{
    std::vector<Token> tokens;
    try {
        tokens = plat::sql::tokenizeTsql(Sentencia);
    } catch (const std::exception &error) {
        return QStringLiteral("la sentencia no se puede leer: ") + QString::fromUtf8(error.what());
    }
    const QStringView texto(Sentencia);
    // One statement: a ";" may only end it.
    while (!tokens.empty() && esSimbolo(texto, tokens.back(), u';'))
        tokens.pop_back();
    if (tokens.empty())
        return QStringLiteral("la sentencia está vacía.");
    const auto palabra = [&texto](const Token &T) { return texto.mid(T.start, T.length); };
    for (const Token &t : tokens) {
        if (esSimbolo(texto, t, u';'))
            return QStringLiteral("solo se puede ejecutar una consulta, no varias sentencias.");
    }
    const Token &primera = tokens.front();
    if (primera.kind != Token::Kind::Word ||
        (palabra(primera).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 &&
         palabra(primera).compare(QLatin1String("WITH"), Qt::CaseInsensitive) != 0)) {
        return QStringLiteral("solo se pueden ejecutar consultas de lectura (SELECT).");
    }
    // Per level of parentheses: whether its FROM list is being read.
    std::vector<bool> enFrom{false};
    const auto esPalabra = [&](size_t I, const char *Palabra) {
        return I < tokens.size() && tokens[I].kind == Token::Kind::Word &&
               palabra(tokens[I]).compare(QLatin1String(Palabra), Qt::CaseInsensitive) == 0;
    };
    // Whether a table source may start at token I: after FROM, a join, APPLY, a comma of a
    // FROM list, or the parenthesis that opens a nested FROM list ("FROM (f(...) x JOIN ...)").
    const auto inicioDeFuente = [&](size_t I) {
        return I > 0 &&
               (esPalabra(I - 1, "FROM") || esPalabra(I - 1, "JOIN") || esPalabra(I - 1, "APPLY") ||
                esPalabra(I - 1, "LATERAL") ||
                ((esSimbolo(texto, tokens[I - 1], u',') || esSimbolo(texto, tokens[I - 1], u'(')) &&
                 enFrom.back()));
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (esSimbolo(texto, t, u'(')) {
            // A parenthesis where a table source may start holds one, or a FROM list.
            enFrom.push_back(inicioDeFuente(i));
        } else if (esSimbolo(texto, t, u')')) {
            if (enFrom.size() > 1)
                enFrom.pop_back();
        } else if (esPalabra(i, "FROM")) {
            enFrom.back() = true;
        } else {
            for (const char *clausula : {"SELECT", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                         "EXCEPT", "INTERSECT", "WINDOW", "OPTION"}) {
                if (esPalabra(i, clausula))
                    enFrom.back() = false;
            }
        }
        // A table source that calls a function (FROM f(...), JOIN owner.f(...), ", [f](...)" in
        // a FROM list, APPLY f(...)): the translator hands it to the engine as written, so only
        // the modules' functions may stand there.
        const bool fuente = esNombre(t) && !esPalabra(i, "SELECT") && !esPalabra(i, "VALUES") &&
                            !esPalabra(i, "WITH") && inicioDeFuente(i);
        if (fuente) {
            size_t fin = i;
            while (fin + 2 < tokens.size() && esSimbolo(texto, tokens[fin + 1], u'.') &&
                   esNombre(tokens[fin + 2]))
                fin += 2;
            if (fin + 1 < tokens.size() && esSimbolo(texto, tokens[fin + 1], u'(')) {
                const QString funcion = plat::sql::tokenValue(texto, tokens[fin]);
                if (!funcionRegistrada(funcion)) {
                    return QStringLiteral("la consulta llama a la función %1, que no está "
                                          "permitida.")
                        .arg(funcion);
                }
            }
        }
        if (t.kind == Token::Kind::Parameter || t.kind == Token::Kind::Variable)
            return QStringLiteral("la consulta no puede llevar parámetros ni variables.");
        if (t.kind == Token::Kind::Word && palabraProhibida(palabra(t))) {
            return QStringLiteral("la consulta contiene \"%1\": solo se pueden ejecutar "
                                  "consultas de lectura.")
                .arg(palabra(t).toString().toUpper());
        }
        if (esNombre(t) && nombreSecreto(plat::sql::tokenValue(texto, t)))
            return QStringLiteral("lee claves o contraseñas, que no se pueden consultar.");
        // owner.function(...): only the functions the modules register.
        const bool dosPartes = i + 3 < tokens.size() && esNombre(t) &&
                               esSimbolo(texto, tokens[i + 1], u'.') && esNombre(tokens[i + 2]) &&
                               esSimbolo(texto, tokens[i + 3], u'(') &&
                               (i == 0 || !esSimbolo(texto, tokens[i - 1], u'.'));
        if (dosPartes) {
            const QString funcion = plat::sql::tokenValue(texto, tokens[i + 2]);
            if (!funcionRegistrada(funcion)) {
                return QStringLiteral("la consulta llama a la función %1, que no está permitida.")
                    .arg(funcion);
            }
        }
    }
    return QString();
}

QString MotivoRechazoPlanSqlIA(plat::sql::Connection &Conexion, const QString &Plan)
{
    return RevisionPlan(Conexion).Motivo(Plan);
}

std::shared_ptr<EjecutorSqlIA> EjecutorSqlLectura(const plat::sql::ConnectionSettings &Ajustes,
                                                  const LimitesSqlIA &Limites,
                                                  std::function<void(const QString &)> Registro)
{
    return std::make_shared<EjecutorLectura>(Ajustes, Limites, std::move(Registro));
}

std::shared_ptr<EjecutorSqlIA> EjecutorSqlIA::DeLaEmpresa()
{
    return EjecutorSqlLectura(transacciones_registros::conexionEmpresa().settings());
}
