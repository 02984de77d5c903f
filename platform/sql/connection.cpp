/*
 * Runs T-SQL texts on SQLite or PostgreSQL: a text is translated once per catalog, cached, and its
 * statements are handed one by one to the engine object, while transaction, catalog and isolation
 * statements go back through the public methods here. Statement methods call ensureOpen() first,
 * which opens or reopens the session, and checkLost() after a failed run, which turns a dead
 * session into the lost state. The translator asks back about columns and indexes, so translations
 * depend on the schema and schemaChanged() drops them together with the other schema caches. Named
 * locks are recorded with a serial number, so that they can be taken again after a loss and
 * released only by their own holder.
 */
#include "connection.h"

#include "connection_string.h"
#include "engine.h"
#include "identifiers.h"
#include "sql_error.h"
#include "translator.h"
#include "values.h"

namespace plat::sql {

namespace connection {

// On reaching this size the cache is emptied whole, not trimmed: the text that finds 4096 entries
// kept clears them and leaves itself as the only one.
constexpr int kTranslationCacheLimit = 4096;
// How long a table's definition read from the catalog stands for it: long enough for the many
// look-ups of opening or creating tables, short enough that an index another station makes is
// seen soon.
constexpr qint64 kDefinitionLifetimeMs = 2000;

// An empty name and "master" in any case mean the same: no catalog chosen. open() and useCatalog()
// store both as an empty m_catalog, and cache and lock keys are built from that form.
bool isMaster(const QString &catalog)
{
    return catalog.isEmpty() || catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
}

// A catalog named by a caller: "master" and none need no check.
void checkNamedCatalog(const QString &catalog)
{
    if (!isMaster(catalog))
        checkCatalogName(catalog);
}

// Columns of the SQL Server system views that hold text, so that "+" next to them concatenates.
const char *const kSystemTextColumns[] = {
    "name",       "xtype",          "type",         "table_name",    "column_name",
    "data_type",  "collation_name", "table_schema", "table_catalog", "type_desc",
    "index_name", "index_keys",     "is_nullable",  "program_name",  "filename",
};

ConnectionListener &listener()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static ConnectionListener kept;
    return kept;
}

void tell(Connection &connection, ConnectionEvent event)
{
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (const ConnectionListener &l = listener())
        l(connection, event);
}

// PostgreSQL takes a text as a C string and would keep only what comes before a NUL; SQLite
// would keep it whole. Neither cutting nor a difference between the engines is acceptable (two
// keys that differ after the NUL would be one key on one engine only), so the layer refuses a
// text holding one, in a statement or a parameter, before anything runs. Binary values
// (QByteArray) are not text and pass.
const QString kNulRefused = QStringLiteral(
    "El texto contiene un carácter nulo (U+0000), que la base de datos no admite: no se ha "
    "hecho nada.");

void refuseNul(const QString &text)
{
    if (text.contains(QChar(0)))
        throw SqlError(SqlError::Kind::Other, kNulRefused);
}

void refuseNul(const QVariantList &params)
{
    for (const QVariant &value : params) {
        // The stored type is compared, not whether the value converts to text: a QByteArray
        // converts to QString too, and its zero bytes are legitimate.
        if (value.typeId() == QMetaType::QString)
            refuseNul(value.toString());
    }
}

} // namespace connection

ConnectionListener setConnectionListener(ConnectionListener listener)
{
    // The listener replaced is handed back, so a caller can put it in place again when it
    // finishes.
    return std::exchange(connection::listener(), std::move(listener));
}

bool serverAnswers(const ConnectionSettings &settings)
{
    return settings.engine == Engine::SQLite || postgresServerAnswers(settings);
}

QString ConnectionSettings::describe() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("SQLite en %1").arg(folder);
    return QStringLiteral("PostgreSQL (%1)").arg(describePostgresConnectionString(server));
}

int Result::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        // The first match wins: in a result with columns "id" and "ID", both names give the index
        // of the first.
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Connection::Connection(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
    // The engine must exist before the translator, which takes its dialect. Both lambdas hold this
    // object's address, so they need it to stay where it is. No session is opened here; that waits
    // for open() or the first statement.
    m_engine =
        m_settings.engine == Engine::SQLite ? makeSqliteConnection() : makePostgresConnection();
    m_translator = std::make_unique<Translator>(
        m_engine->dialect(),
        [this](const QString &table, const QString &column) { return columnText(table, column); },
        [this](const QString &table, const QString &rowText) {
            return m_engine->containsIndex(table, rowText);
        });
}

Connection::~Connection()
{
    close();
}

void Connection::open()
{
    if (m_engine->isOpen())
        return;
    connection::checkNamedCatalog(m_settings.catalog);
    m_engine->open(m_settings);
    // useCatalog() changes m_catalog but not m_settings.catalog, so a connection closed and opened
    // again starts in the catalog of its settings. reopen(), after a loss, goes to m_catalog
    // instead.
    m_catalog = connection::isMaster(m_settings.catalog) ? QString() : m_settings.catalog;
    m_inTransaction = false;
    if (m_settings.commandTimeoutSeconds > 0)
        m_engine->setCommandTimeout(m_settings.commandTimeoutSeconds);
    schemaChanged();
}

void Connection::close()
{
    if (m_engine) // also releases the named locks
        m_engine->close();
    m_locks.clear();
    m_inTransaction = false;
    m_transactionLost = false;
    // The flag is cleared as it is read, so the destructor's close() after an explicit one does
    // not announce Ended a second time.
    if (std::exchange(m_lost, false))
        connection::tell(*this, ConnectionEvent::Ended);
}

bool Connection::isOpen() const
{
    // markLost() closes the engine, so the engine alone would answer false for a lost connection
    // that its callers must still see as open.
    return m_lost || m_engine->isOpen();
}

void Connection::ensureOpen()
{
    // The engine may still count itself open over a dead session; it has to be marked lost here
    // for the tests below to see it.
    if (m_engine->isOpen() && m_engine->connectionLost())
        markLost();
    // Tested before reopening: with a fresh session the next statement would run and take effect
    // by itself, without the earlier ones of its transaction. The flag stays set through this
    // throw; commit(), rollback() or close() clears it.
    if (m_transactionLost) {
        // The caller's transaction is gone with the server: its statements fail until it rolls
        // back, so that none of them runs outside the transaction it belonged to.
        throw SqlError(unreachableError(QString()).kind(),
                       QStringLiteral("Se ha perdido la conexión con el servidor de base de datos "
                                      "y la transacción en curso no se ha completado."));
    }
    if (m_lost)
        reopen();
    else if (!m_engine->isOpen())
        open();
}

void Connection::checkLost()
{
    if (m_engine->isOpen() && m_engine->connectionLost())
        markLost();
}

void Connection::markLost()
{
    // The session is gone on the server, with its locks and its transaction: closing the
    // engine's side frees what the client kept of it (and leaves any half-read state behind).
    m_engine->close();
    // The open transaction becomes a lost one, so inTransaction() keeps answering true until the
    // caller ends it. commit() and rollback() clear m_inTransaction before calling the engine, so
    // a loss during either does not pass through here.
    if (m_inTransaction) {
        m_inTransaction = false;
        m_transactionLost = true;
    }
    // Both flags are set before the listener is told, so it sees the connection as lost, and a
    // connection that is already lost is not announced again.
    if (!std::exchange(m_lost, true))
        connection::tell(*this, ConnectionEvent::Lost);
}

void Connection::reopen()
{
    // A copy, so that the catalog in use now does not replace the configured one: with settings
    // naming "A" and a later useCatalog("B"), the session comes back in "B" and settings() still
    // says "A". Isolation needs no restoring, because beginTransaction() passes it to the engine
    // each time.
    ConnectionSettings settings = m_settings;
    settings.catalog = m_catalog.isEmpty() ? QStringLiteral("master") : m_catalog;
    m_engine->open(settings); // throws while the server is still away: the connection stays lost
    m_inTransaction = false;
    if (m_settings.commandTimeoutSeconds > 0)
        m_engine->setCommandTimeout(m_settings.commandTimeoutSeconds);
    schemaChanged();
    // The session's locks ended with it: taken again where no other station took them meanwhile.
    for (auto it = m_locks.begin(); it != m_locks.end();) {
        // Asked for with no wait, so that a name held elsewhere does not delay the statement that
        // reopened the connection. A refusal and an SqlError count alike: the name is dropped from
        // m_locks and holdsLock() then answers false. An entry that stays keeps its serial, so the
        // HeldLock that took it can still release it.
        bool taken = false;
        try {
            taken = m_engine->tryLock(it->catalog, it->name, 0);
        } catch (const SqlError &) {
        }
        it = taken ? std::next(it) : m_locks.erase(it);
    }
    // Cleared only once the session, its time-out and its locks are settled; had the opening
    // thrown, the next ensureOpen() would come back to reopen().
    m_lost = false;
    connection::tell(*this, ConnectionEvent::Restored);
}

std::optional<bool> Connection::loginAskedForPassword() const
{
    return m_engine->loginAskedForPassword();
}

const Translation &Connection::translate(const QString &tsql)
{
    // The same text can translate differently in another catalog, so the catalog is part of the
    // key: "SELECT 1" in "Ventas" is kept as "Ventas", U+001F, "SELECT 1", and without a catalog
    // as the bare text.
    const QString key = m_catalog.isEmpty() ? tsql : m_catalog + u'\x1f' + tsql;
    auto it = m_translations.constFind(key);
    if (it != m_translations.constEnd())
        return **it;
    // A statement is looked at once, before it is translated and kept.
    connection::refuseNul(tsql);
    if (m_translations.size() >= connection::kTranslationCacheLimit)
        m_translations.clear();
    // A translation that throws, here or in the name check below, is not kept, so the same text is
    // checked again next time. The reference returned lasts only while the entry does: code that
    // may reach schemaChanged() has to hold the shared pointer instead.
    auto translation =
        std::make_shared<const Translation>(m_translator->translate(tsql, m_catalog));
    // Three-part names reach other catalogs (attached files on SQLite): checked once, here,
    // before the translation is kept.
    for (const QString &other : translation->catalogs)
        checkCatalogName(other);
    return **m_translations.insert(key, std::move(translation));
}

bool Connection::createContainsIndex(const QString &table, const QString &rowText)
{
    ensureOpen();
    // Answers false before touching the engine. The name must be plain because it is pasted into
    // the text of a SELECT below.
    if (m_inTransaction || !isPlainIdentifier(table))
        return false;
    // The row text as the engine gets it in a search's condition: the select list of a SELECT
    // on the table, translated with the same knowledge of its text columns.
    const QString head = QStringLiteral("SELECT ");
    const QString tail = QStringLiteral(" FROM ") + table;
    // Goes to the translator directly, so this helper SELECT takes no place in the cache.
    const Translation translation = m_translator->translate(head + rowText + tail, m_catalog);
    if (translation.statements.size() != 1)
        return false;
    const QString text = translation.statements.front().text;
    // The last " FROM " is the one added by tail; the row text may hold others. For "SELECT x FROM
    // T" head has 7 characters and end is 8, so mid(7, 1) gives "x". When nothing is found, end is
    // -1 and the test below refuses it.
    const qsizetype end = text.lastIndexOf(QStringLiteral(" FROM "));
    if (!text.startsWith(head) || end < head.size())
        return false;
    const bool created =
        m_engine->createContainsIndex(table, text.mid(head.size(), end - head.size()));
    // Statements translated before may now read the index.
    schemaChanged();
    return created;
}

Result Connection::execute(const QString &tsql, const QVariantList &params)
{
    ++m_executedCount;
    connection::refuseNul(params);
    // Has to come before the key is built: opening sets m_catalog, which is part of the key, and
    // empties the cache.
    ensureOpen();
    // Keep the translation alive even if running it clears the cache (DDL).
    const QString key = m_catalog.isEmpty() ? tsql : m_catalog + u'\x1f' + tsql;
    translate(tsql);
    const std::shared_ptr<const Translation> translation = m_translations.value(key);

    // The count covers all the statements of the text together and is checked before the first one
    // runs, so a mismatch leaves nothing half done.
    if (translation->parameterCount != params.size()) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("La sentencia espera %1 parámetros y se han dado %2.")
                           .arg(translation->parameterCount)
                           .arg(params.size()));
    }

    Result result;
    qsizetype nextParam = 0; // each statement takes its own parameters, in order
    for (const TranslatedStatement &statement : translation->statements) {
        switch (statement.kind) {
        case TranslatedStatement::Kind::Sql: {
            Result one;
            // With 3 parameters, a first statement that takes 2 gets mid(0, 2) and the next one
            // gets mid(2, 1).
            const QVariantList own = params.mid(nextParam, statement.parameterCount);
            nextParam += statement.parameterCount;
            try {
                m_engine->run(statement, *translation, own, one);
            } catch (const SqlError &) {
                checkLost();
                throw;
            }
            // A statement without columns leaves the earlier rows in place, and a negative
            // rowsAffected leaves the earlier count. A SELECT followed by an UPDATE therefore
            // returns the rows of the first and the count of the second.
            if (!one.columns.empty() || one.truncated) {
                result.columns = std::move(one.columns);
                result.values = std::move(one.values);
                result.truncated = one.truncated;
            }
            if (one.rowsAffected >= 0)
                result.rowsAffected = one.rowsAffected;
            // The engine hears of the new table before the caches are dropped. Other schema
            // changes are recognised by the first word of the translated text. Either way later
            // statements of this text were translated beforehand and run as they are; only later
            // look-ups see the new schema.
            if (!statement.createdTable.name.isEmpty()) {
                m_engine->tableCreated(statement.createdTable);
                schemaChanged();
            } else if (statement.text.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive) ||
                       statement.text.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) ||
                       statement.text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)) {
                schemaChanged();
            }
            break;
        }
        // These kinds run through the same methods callers use, so their checks apply as well: a
        // change of catalog inside a transaction is refused whether it comes as T-SQL or as a
        // call.
        case TranslatedStatement::Kind::CreateCatalog:
            createCatalog(statement.catalog);
            break;
        case TranslatedStatement::Kind::UseCatalog:
            useCatalog(statement.catalog);
            break;
        case TranslatedStatement::Kind::NoOp:
            break;
        case TranslatedStatement::Kind::SetIsolation:
            setIsolation(statement.isolation);
            break;
        case TranslatedStatement::Kind::HelpIndex:
            runHelpIndex(statement.table, result);
            break;
        case TranslatedStatement::Kind::Begin:
            beginTransaction();
            break;
        case TranslatedStatement::Kind::Commit:
            commit();
            break;
        case TranslatedStatement::Kind::Rollback:
            rollback();
            break;
        }
    }
    return result;
}

std::shared_ptr<const Translation>
Connection::singleStatement(const QString &tsql, const QVariantList &params, const QString &refusal)
{
    ensureOpen();
    const QString key = m_catalog.isEmpty() ? tsql : m_catalog + u'\x1f' + tsql;
    translate(tsql);
    std::shared_ptr<const Translation> translation = m_translations.value(key);
    // One statement is not enough; it must also be of the Sql kind. Those the connection carries
    // out itself, such as Begin or UseCatalog, have no engine text to walk or explain.
    if (translation->statements.size() != 1 ||
        translation->statements.front().kind != TranslatedStatement::Kind::Sql) {
        throw SqlError(SqlError::Kind::Syntax, refusal);
    }
    if (translation->parameterCount != params.size()) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("La sentencia espera %1 parámetros y se han dado %2.")
                           .arg(translation->parameterCount)
                           .arg(params.size()));
    }
    return translation;
}

void Connection::forEachRow(const QString &tsql, const QVariantList &params,
                            const RowVisitor &visit)
{
    ++m_executedCount;
    connection::refuseNul(params);
    if (m_settings.rowLimit > 0 || m_settings.resultByteLimit > 0) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("Esta conexión limita las filas que se leen: sus sentencias "
                                      "no se pueden recorrer fila a fila."));
    }
    const std::shared_ptr<const Translation> translation = singleStatement(
        tsql, params, QStringLiteral("Solo se pueden recorrer las filas de una sentencia."));
    // An SqlError thrown by visit passes through here too; checkLost() changes nothing unless the
    // engine reports its session gone. Exceptions of other types go straight to the caller.
    try {
        m_engine->visitRows(translation->statements.front(), *translation, params, visit);
    } catch (const SqlError &) {
        checkLost();
        throw;
    }
}

namespace connection {

// A row of a Result, for engines that read the whole result first.
class ResultRow final : public RowView
{
public:
    // Holds a reference to the Result and copies nothing, so it is valid only while that Result
    // lives.
    ResultRow(const Result &Rows, int Row)
        : m_rows(Rows)
        , m_row(Row)
    {}
    int columnCount() const override { return m_rows.columnCount(); }
    bool isNull(int column) const override { return value(column).isNull(); }
    qint64 integer(int column) const override { return value(column).toLongLong(); }
    double number(int column) const override { return value(column).toDouble(); }
    QString text(int column) const override { return value(column).toString(); }
    DateTime dateTime(int column) const override
    {
        // A date may arrive as a DateTime or as text to be parsed. A null, another type or text
        // that does not parse gives a default DateTime, not an error.
        const QVariant &v = value(column);
        DateTime result;
        if (v.typeId() == qMetaTypeId<DateTime>())
            return v.value<DateTime>();
        if (v.typeId() == QMetaType::QString && parseDateTimeText(v.toString(), result))
            return result;
        return DateTime();
    }

private:
    const QVariant &value(int column) const { return m_rows.value(m_row, column); }

    const Result &m_rows;
    const int m_row;
};

} // namespace connection

void EngineConnection::visitRows(const TranslatedStatement &statement,
                                 const Translation &translation, const QVariantList &params,
                                 const RowVisitor &visit)
{
    // The whole result is in memory before the first visit, so stopping early saves only the
    // remaining calls. Each row is a temporary over it: visit has to copy what it wants to keep.
    Result rows;
    run(statement, translation, params, rows);
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!visit(connection::ResultRow(rows, r)))
            return;
    }
}

QString Connection::plan(const QString &tsql, const QVariantList &params)
{
    connection::refuseNul(params);
    const std::shared_ptr<const Translation> translation = singleStatement(
        tsql, params, QStringLiteral("Solo se puede explicar el plan de una sentencia."));
    // A copy, because the cached translation is shared and must keep its text without the EXPLAIN
    // prefix. Parameters are still passed, since the explained text contains their placeholders.
    TranslatedStatement explained = translation->statements.front();
    explained.text =
        (engine() == Engine::PostgreSQL ? QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) ")
                                        : QStringLiteral("EXPLAIN QUERY PLAN ")) +
        explained.text;
    Result rows;
    try {
        m_engine->run(explained, *translation, params, rows);
    } catch (const SqlError &) {
        checkLost();
        throw;
    }
    QStringList lines;
    // The last column is the readable one on both engines: PostgreSQL returns a single column, and
    // SQLite puts the description of the step after its numeric ones.
    for (int row = 0; row < rows.rowCount(); ++row)
        lines << rows.value(row, rows.columnCount() - 1).toString();
    return lines.join(u'\n');
}

void Connection::beginTransaction()
{
    // Tested before ensureOpen(), which would report the loss instead. For the caller the lost
    // transaction is still open and has to be ended first.
    if (m_transactionLost)
        throw SqlError(SqlError::Kind::Other, QStringLiteral("Ya hay una transacción en curso."));
    ensureOpen();
    if (m_inTransaction)
        throw SqlError(SqlError::Kind::Other, QStringLiteral("Ya hay una transacción en curso."));
    m_engine->begin(m_isolation);
    // Set only after the engine has begun, so a failed begin leaves the connection outside any
    // transaction and the transaction number unchanged.
    m_inTransaction = true;
    ++m_transactionNumber;
}

void Connection::commit()
{
    if (m_transactionLost) {
        // This failure ends the lost transaction: with the flag cleared, the next statement may
        // reopen the connection.
        m_transactionLost = false;
        throw SqlError(SqlError::Kind::Unreachable,
                       QStringLiteral("Se ha perdido la conexión con el servidor de base de datos "
                                      "y la transacción no se ha completado."));
    }
    if (!m_inTransaction) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("The COMMIT TRANSACTION request has no corresponding "
                                      "BEGIN TRANSACTION."));
    }
    // Cleared before the engine is asked, so the transaction is over for this connection whatever
    // the answer. If the session dies here, markLost() finds no open transaction and leaves no
    // lost one behind; the exception itself tells the caller.
    m_inTransaction = false;
    try {
        m_engine->commit();
    } catch (const SqlError &) {
        // A commit whose answer never came may or may not have been applied; the caller hears
        // that it failed, as the server's own clients do.
        checkLost();
        throw;
    }
}

void Connection::rollback()
{
    if (std::exchange(m_transactionLost, false))
        return; // rolled back with the lost session
    if (!m_inTransaction) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding "
                                      "BEGIN TRANSACTION."));
    }
    m_inTransaction = false;
    // Tables and indexes made in the transaction are gone with it.
    m_definitions.clear();
    if (m_lost)
        return;
    try {
        m_engine->rollback();
    } catch (const SqlError &) {
        checkLost(); // a rollback on a lost session is done: the server undid it
        if (!m_lost)
            throw;
        m_transactionLost = false;
    }
}

void Connection::setIsolation(Isolation isolation)
{
    // Only remembered here. It reaches the engine at the next beginTransaction(), so a transaction
    // already open keeps the level it began with.
    m_isolation = isolation;
}

void Connection::setCommandTimeout(int seconds)
{
    // Kept in the settings even when the engine is closed, so that open() and reopen() apply it;
    // they do so only for values above zero.
    m_settings.commandTimeoutSeconds = seconds;
    if (m_engine->isOpen())
        m_engine->setCommandTimeout(seconds);
}

bool Connection::catalogExists(const QString &catalog)
{
    if (connection::isMaster(catalog))
        return true;
    checkCatalogName(catalog);
    ensureOpen();
    return m_engine->catalogExists(catalog);
}

void Connection::createCatalog(const QString &catalog)
{
    checkCatalogName(catalog);
    ensureOpen();
    if (m_engine->catalogExists(catalog)) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("Database '%1' already exists. Choose a different "
                                      "database name.")
                           .arg(catalog));
    }
    m_engine->createCatalog(catalog);
}

void Connection::useCatalog(const QString &catalog)
{
    connection::checkNamedCatalog(catalog);
    ensureOpen();
    // Comes before the comparison below, so inside a transaction even naming the catalog already
    // in use is refused.
    if (m_inTransaction) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("No se puede cambiar de base de datos dentro de una "
                                      "transacción."));
    }
    const QString target = connection::isMaster(catalog) ? QString() : catalog;
    if (target.compare(m_catalog, Qt::CaseInsensitive) == 0)
        return;
    // The engine switches first: if it throws, m_catalog still names the catalog really in use and
    // the caches stay valid. Locks held stay recorded under the catalog they were taken in.
    m_engine->useCatalog(target);
    m_catalog = target;
    schemaChanged();
}

void Connection::dropCatalog(const QString &catalog)
{
    connection::checkNamedCatalog(catalog);
    ensureOpen();
    // Compared without regard to case: with "Ventas" in use, "VENTAS" is refused too.
    if (connection::isMaster(catalog) || catalog.compare(m_catalog, Qt::CaseInsensitive) == 0) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("Cannot drop database \"%1\" because it is currently in "
                                      "use.")
                           .arg(catalog));
    }
    if (!m_engine->catalogExists(catalog)) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("Cannot drop the database '%1', because it does not exist.")
                           .arg(catalog));
    }
    m_engine->dropCatalog(catalog);
}

Catalog &Connection::catalog()
{
    ensureOpen();
    return m_engine->catalog();
}

std::optional<TableDefinition> Connection::tableDefinition(const QString &table)
{
    const QString key = table.toLower();
    const auto kept = m_definitions.constFind(key);
    // The age counts from the reading, and a hit does not renew it: a definition read at 0 ms is
    // served at 1500 ms and read again at 2500 ms.
    if (kept != m_definitions.constEnd() &&
        kept->age.elapsed() <= connection::kDefinitionLifetimeMs) {
        return kept->definition;
    }
    std::optional<TableDefinition> definition = catalog().table(table);
    if (!definition) {
        // An expired entry may remain from when the table existed.
        m_definitions.remove(key);
        return definition;
    }
    KeptDefinition &entry = m_definitions[key];
    entry.definition = *definition;
    entry.age.start();
    return definition;
}

namespace connection {

// The catalog ignores case and the lock name does not: "ventas" with "Cierre" gives "VENTAS",
// U+001F, "Cierre", which is a different lock from "cierre". The separator keeps the two parts
// from running together.
QString lockKey(const QString &catalog, const QString &name)
{
    return catalog.toUpper() + u'\x1f' + name;
}

} // namespace connection

bool Connection::tryLock(const QString &name, int waitMs)
{
    // Comes before looking in m_locks, because reopening a lost session may drop names from it.
    ensureOpen();
    const QString key = connection::lockKey(m_catalog, name);
    // Takings are not counted: after two calls for one name, a single unlock() releases it.
    if (m_locks.contains(key))
        return true;
    if (!m_engine->tryLock(m_catalog, name, waitMs))
        return false;
    m_locks.insert(key, HeldName{m_catalog, name, ++m_lockSerial});
    return true;
}

void Connection::serializeTransaction(const QString &name)
{
    if (!m_inTransaction) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("Un turno de escritura solo se toma dentro de una "
                                      "transacción."));
    }
    // Not entered in m_locks, so holdsLock() does not see it and unlock() does not end it; the
    // turn lasts as long as the transaction.
    m_engine->lockForTransaction(m_catalog, name);
}

void Connection::unlock(const QString &name)
{
    const auto it = m_locks.find(connection::lockKey(m_catalog, name));
    if (it != m_locks.end())
        releaseLock(m_catalog, name, it->serial);
}

bool Connection::holdsLock(const QString &name) const
{
    return m_locks.contains(connection::lockKey(m_catalog, name));
}

std::unique_ptr<HeldLock> Connection::lock(const QString &name, int waitMs)
{
    // holdsLock() is asked first because tryLock() also gives true for a name already held, and a
    // second HeldLock would then release a lock that belongs to someone else.
    if (holdsLock(name) || !tryLock(name, waitMs))
        return nullptr;
    // HeldLock's constructor is private and open to Connection as a friend, which std::make_unique
    // is not.
    return std::unique_ptr<HeldLock>(new HeldLock(
        m_self, m_catalog, name, m_locks.value(connection::lockKey(m_catalog, name)).serial));
}

void Connection::releaseLock(const QString &catalog, const QString &name, quint64 serial)
{
    const auto it = m_locks.find(connection::lockKey(catalog, name));
    // Suppose a HeldLock has serial 5, the name is released with unlock() and taken again as
    // serial 6. When that HeldLock ends, it finds 6 and leaves the newer lock alone.
    if (it == m_locks.end() || it->serial != serial)
        return; // released already, or taken again since by another holder
    m_locks.erase(it);
    m_engine->unlock(catalog, name);
}

HeldLock::HeldLock(std::weak_ptr<Connection *> connection, QString catalog, QString name,
                   quint64 serial)
    : m_connection(std::move(connection))
    , m_catalog(std::move(catalog))
    , m_name(std::move(name))
    , m_serial(serial)
{}

HeldLock::~HeldLock()
{
    // Null once the connection has been destroyed. After a mere close() the pointer is still good,
    // but m_locks is empty and releaseLock() finds nothing to do.
    const std::shared_ptr<Connection *> connection = m_connection.lock();
    if (!connection)
        return;
    // A destructor that lets an exception out ends the program, so a failed release stays here.
    try {
        (*connection)->releaseLock(m_catalog, m_name, m_serial);
    } catch (...) {
        // The lock ends with the connection's session or file anyway.
    }
}

ColumnText Connection::columnText(const QString &table, const QString &column)
{
    const QString tableKey = table.toLower();
    const QString columnKey = column.toLower();
    // With a table given, only the table has to be known: a column missing from a known table
    // gives Unknown without reading the catalog again.
    auto known = [&]() {
        return table.isEmpty() ? m_textColumnNames.contains(columnKey)
                               : m_textColumns.contains(tableKey);
    };
    // A name not seen may be a table (or a column) that another station created since the
    // names were read: read them again, at most once a second.
    if (!m_textColumnsLoaded || (!known() && m_textColumnsAge.elapsed() > 1000))
        loadTextColumns();
    if (table.isEmpty()) {
        const auto it = m_textColumnNames.constFind(columnKey);
        if (it == m_textColumnNames.constEnd())
            return ColumnText::Unknown;
        return *it ? ColumnText::Text : ColumnText::NotText;
    }
    const auto columns = m_textColumns.constFind(tableKey);
    if (columns == m_textColumns.constEnd())
        return ColumnText::Unknown;
    const auto it = columns->constFind(columnKey);
    if (it == columns->constEnd())
        return ColumnText::Unknown;
    return *it ? ColumnText::Text : ColumnText::NotText;
}

void Connection::loadTextColumns()
{
    m_textColumnsLoaded = true;
    m_textColumnsAge.start();
    m_textColumns.clear();
    m_textColumnNames.clear();
    // Entered first, so these names count as text when no table is given, even if some table has a
    // numeric column called "name".
    for (const char *name : connection::kSystemTextColumns)
        m_textColumnNames.insert(QString::fromLatin1(name), true);
    for (const CatalogColumn &c : m_engine->catalog().columns()) {
        const QString name = c.column.toLower();
        const bool text = isTextSqlType(c.type);
        m_textColumns[c.table.toLower()].insert(name, text);
        // The first table listed decides for a bare column name. If "codigo" is a number in table
        // a and text in table b, the bare name answers NotText, while asking for table b answers
        // Text.
        if (!m_textColumnNames.contains(name))
            m_textColumnNames.insert(name, text);
    }
}

void Connection::schemaChanged()
{
    // Only marked stale; the catalog is read again when the translator next asks about a column.
    // Translations must go too, as they were built from the old answers about columns and indexes.
    m_textColumnsLoaded = false;
    m_translations.clear();
    m_definitions.clear();
}

void Connection::runHelpIndex(const QString &table, Result &result)
{
    // Asks the catalog directly and not tableDefinition(), so the list does not come from a kept
    // copy.
    const auto definition = m_engine->catalog().table(table);
    if (!definition) {
        throw SqlError(SqlError::Kind::MissingTable,
                       QStringLiteral("The object '%1' does not exist in database '%2' or is "
                                      "invalid for this operation. El nombre de objeto '%1' no "
                                      "es válido.")
                           .arg(table, m_catalog));
    }
    // Replaces whatever earlier statements of the same text left, including their count of
    // affected rows.
    result = Result();
    const QMetaType text = QMetaType::fromType<QString>();
    const QString varchar = QStringLiteral("varchar");
    result.columns = {{QStringLiteral("index_name"), text, varchar},
                      {QStringLiteral("index_description"), text, varchar},
                      {QStringLiteral("index_keys"), text, varchar}};
    for (const IndexDefinition &index : definition->indexes) {
        // The wording is derived from two flags, not from how the engine stores the index: a
        // unique primary key reads "clustered, unique, primary key located on PRIMARY".
        QString description =
            index.primaryKey ? QStringLiteral("clustered") : QStringLiteral("nonclustered");
        if (index.unique)
            description += QStringLiteral(", unique");
        if (index.primaryKey)
            description += QStringLiteral(", primary key");
        description += QStringLiteral(" located on PRIMARY");
        QStringList keys;
        // The list of descending flags may be shorter than the columns, and a missing flag means
        // ascending: columns fecha and id with the single flag true give "fecha(-), id".
        for (int i = 0; i < index.columns.size(); ++i) {
            keys.append(index.columns.at(i) + (i < index.descending.size() && index.descending.at(i)
                                                   ? QStringLiteral("(-)")
                                                   : QString()));
        }
        // Values are one flat list, row after row, so the three pushes must follow the order of
        // the columns declared above.
        result.values.push_back(index.name);
        result.values.push_back(description);
        result.values.push_back(keys.join(QStringLiteral(", ")));
    }
}

} // namespace plat::sql
