// The statements the assistant writes, run so that they can only read, and only what is not a
// secret. Three guards, each enough for what it covers:
//  - before any database: the statement's tokens (the SQL layer's tokenizer, so comments and
//    literals hide nothing): one statement, SELECT or WITH, no word that changes data, no
//    function of the database's own but the modules' registered ones, no secret column named;
//  - the translation: one statement of the connection's catalog, no other catalog;
//  - the connection: opened only to read (SQLite read-only with an authorizer that refuses
//    writes, ATTACH, pragmas that are not reads and the secret columns; PostgreSQL in READ ONLY
//    transactions), with a time limit; on PostgreSQL the plan is read first, and a statement
//    whose plan reads a secret column (by name, or as a whole row) is not run.
#include "sql_ia.h"

#include "datamodule/modulo_datos.h"
#include "datamodule/transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/rutinas_texto.h"

#include "sql/connection.h"
#include "sql/extra_functions.h"
#include "sql/secrets.h"
#include "sql/sql_error.h"
#include "sql/tokenizer.h"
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

// System tables that hold what no statement of the assistant may see: roles and their password
// hashes, the statistics (which quote column values), large objects, foreign credentials.
bool tablaSistemaProtegida(const QString &Esquema, const QString &Tabla)
{
    static const QSet<QString> tablas = {QStringLiteral("pg_authid"),
                                         QStringLiteral("pg_statistic"),
                                         QStringLiteral("pg_statistic_ext_data"),
                                         QStringLiteral("pg_largeobject"),
                                         QStringLiteral("pg_user_mapping"),
                                         QStringLiteral("pg_subscription")};
    return Esquema == QLatin1String("pg_catalog") && tablas.contains(Tabla);
}

// Functions that read what other sessions run (their statements), the server's files or its
// access rules, as the system views over them (pg_stat_activity, pg_hba_file_rules) do.
bool funcionSistemaProtegida(const QString &Funcion)
{
    static const char *const prefijos[] = {
        "pg_stat_get_activity", "pg_stat_get_backend",   "pg_ls_", "pg_read_", "pg_stat_file",
        "pg_hba_file_rules",    "pg_ident_file_mappings"};
    for (const char *prefijo : prefijos) {
        if (Funcion.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

class RevisionPlan
{
public:
    explicit RevisionPlan(plat::sql::Connection &Conexion)
        : m_conexion(Conexion)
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
        const QString funcion = Nodo.value(QLatin1String("Function Name")).toString();
        if (funcionSistemaProtegida(funcion)) {
            m_motivo = QStringLiteral("lee datos reservados del servidor.");
            return;
        }
        const QString relacion = Nodo.value(QLatin1String("Relation Name")).toString();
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

    // A scan outputs, filters on or sorts by every column of its table that the statement
    // uses anywhere above it: its expressions tell what the statement reads of the table.
    void revisarLectura(const QJsonObject &Nodo, const QString &Relacion)
    {
        const QString esquema = Nodo.value(QLatin1String("Schema")).toString();
        if (tablaSistemaProtegida(esquema, Relacion)) {
            m_motivo = QStringLiteral("lee tablas reservadas del sistema.");
            return;
        }
        const QString alias = Nodo.value(QLatin1String("Alias")).toString();
        QStringList expresiones;
        // Every text of the node but those that name it rather than say what it computes.
        static const QSet<QString> nombresDelNodo = {
            QStringLiteral("Plans"),          QStringLiteral("Node Type"),
            QStringLiteral("Relation Name"),  QStringLiteral("Schema"),
            QStringLiteral("Alias"),          QStringLiteral("Parent Relationship"),
            QStringLiteral("Subplan Name"),   QStringLiteral("CTE Name"),
            QStringLiteral("Strategy"),       QStringLiteral("Partial Mode"),
            QStringLiteral("Scan Direction"), QStringLiteral("Index Name"),
            QStringLiteral("Join Type"),      QStringLiteral("Operation")};
        for (auto it = Nodo.begin(); it != Nodo.end(); ++it) {
            if (nombresDelNodo.contains(it.key()))
                continue;
            if (it.value().isString()) {
                expresiones << it.value().toString();
            } else if (it.value().isArray()) {
                for (const QJsonValue &v : it.value().toArray())
                    expresiones << v.toString();
            }
        }
        const QString nombre = alias.isEmpty() ? Relacion : alias;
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
        for (const QString &expresion : std::as_const(expresiones)) {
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

        plat::sql::ConnectionSettings ajustes = m_ajustes;
        ajustes.readOnly = true;
        ajustes.hiddenColumn = ColumnaSecretaIA;
        ajustes.commandTimeoutSeconds = m_limites.Segundos;
        // One row more than the cap tells that the result was cut, without reading the rest.
        ajustes.rowLimit = m_limites.Filas + 1;
        // The rows are counted in bytes as they arrive, and the reading stops where the text
        // could hold no more: a character of the text takes at most three bytes of UTF-8
        // (numbers and dates take fewer bytes than characters). A value longer than that is of
        // no use either, and could fill memory or keep a function busy while it is made.
        ajustes.resultByteLimit =
            std::clamp<qint64>(qint64(m_limites.Caracteres) * 3, 1 << 20, qint64(64) << 20);
        ajustes.valueLimitBytes = int(ajustes.resultByteLimit);
        ajustes.busyTimeoutMs = std::min(ajustes.busyTimeoutMs, m_limites.Segundos * 1000);
        QElapsedTimer reloj;
        reloj.start();
        try {
            plat::sql::Connection conexion(ajustes);
            conexion.open();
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
            if (servidor) {
                // One READ ONLY transaction (the session's default) for the plan and the run.
                conexion.beginTransaction();
                const QString m = RevisionPlan(conexion).Motivo(conexion.plan(Sentencia));
                if (!m.isEmpty()) {
                    conexion.rollback();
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
            if (servidor)
                conexion.rollback();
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
                return rechazar(QStringLiteral("la consulta intenta modificar datos o leer claves "
                                               "o contraseñas, y no se ha ejecutado."),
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
                TModuloDatos::RegistrarLog(linea);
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
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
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
