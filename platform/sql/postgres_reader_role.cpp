// The role of the statements nobody in the program wrote, made and kept by the session's login.
#include "postgres_reader_role.h"

#include "engine.h"
#include "sql_error.h"

#include <QStringList>

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <vector>

namespace plat::sql {

namespace postgres_reader_role {

// Lets a unique_ptr own each result, so it is freed on return and also when check throws past it.
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// A statement failed: its SQLSTATE and the server's words.
struct Failure
{
    // Empty when the failure carries no code from the server, as when the connection is lost.
    QString sqlstate;
    QString text;
};

// Borrows the connection and never closes it. Both ways of running a statement report failure by
// throwing Failure, which preparePostgresReaderRole turns into an SqlError, so the steps between
// need no checks of their own.
class Session
{
public:
    explicit Session(PGconn *conn)
        : m_conn(conn)
    {}

    // Runs sql with text parameters; the rows as texts, or the failure.
    std::vector<QStringList> rows(const char *sql, const QStringList &params = {})
    {
        // Owns the UTF-8 bytes that values points into, so it must outlive the call below. A null
        // QString goes as empty text, not as SQL NULL.
        std::vector<QByteArray> storage;
        std::vector<const char *> values;
        for (const QString &p : params)
            storage.push_back(p.toUtf8());
        for (const QByteArray &b : storage)
            values.push_back(b.constData());
        // No parameter types are given, so the server infers them and the queries cast where they
        // need an oid. The last 0 asks for text results: a boolean comes back as "t" or "f".
        ResultPtr res(PQexecParams(m_conn, sql, int(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0));
        check(res.get());
        std::vector<QStringList> out;
        for (int r = 0; r < PQntuples(res.get()); ++r) {
            QStringList row;
            // PQgetvalue gives an empty string for NULL too, so a query that must tell them apart
            // has to do it in its SQL.
            for (int c = 0; c < PQnfields(res.get()); ++c)
                row.append(QString::fromUtf8(PQgetvalue(res.get(), r, c)));
            out.push_back(row);
        }
        return out;
    }

    // PQexec accepts several statements separated by semicolons, which PQexecParams does not; the
    // script of schemaRights depends on it.
    void run(const QByteArray &sql)
    {
        ResultPtr res(PQexec(m_conn, sql.constData()));
        check(res.get());
    }

    // The name comes back inside double quotes with inner quotes doubled: a"b gives "a""b". Quoted
    // names keep their case, so the caller must pass them as the server stores them.
    QByteArray identifier(const QString &name) const
    {
        const QByteArray utf8 = name.toUtf8();
        // libpq allocates the text, so it is copied and then released with PQfreemem.
        char *quoted = PQescapeIdentifier(m_conn, utf8.constData(), size_t(utf8.size()));
        const QByteArray out(quoted ? quoted : "");
        PQfreemem(quoted);
        return out;
    }

private:
    void check(PGresult *res)
    {
        // A null result counts as PGRES_FATAL_ERROR, so it reaches the throw below, where the
        // connection's own message stands in for the missing fields.
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        throw Failure{QString::fromLatin1(state ? state : ""),
                      QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn)).trimmed()};
    }

    PGconn *m_conn;
};

// The role as the server has it; empty oid when it does not exist.
struct RoleState
{
    QString oid;
    bool powers = false; // login, superuser or another attribute it must not have
    QString memberships; // the roles it is a member of, quoted, comma-separated
    bool taken = false;  // the login may take it (a member, or a superuser)
    QString login;
};

// Reads everything in one query, so the fields describe the same moment. pg_has_role also counts
// indirect membership and is true for a superuser. quote_ident has already quoted the memberships,
// so they can go straight into a REVOKE.
RoleState roleState(Session &s, const QString &role)
{
    const auto rows = s.rows(
        "SELECT r.oid, r.rolsuper OR r.rolcanlogin OR r.rolcreaterole OR r.rolcreatedb OR "
        "r.rolreplication OR r.rolbypassrls, coalesce((SELECT string_agg(quote_ident(g.rolname), "
        "', ') FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid WHERE m.member = "
        "r.oid), ''), pg_has_role(current_user, r.oid, 'MEMBER'), current_user FROM pg_roles r "
        "WHERE r.rolname = $1",
        {role});
    RoleState state;
    // Without a role only the login is filled in; the empty oid tells the caller to create it.
    if (rows.empty()) {
        state.login = s.rows("SELECT current_user").front().value(0);
        return state;
    }
    const QStringList &row = rows.front();
    state.oid = row.value(0);
    state.powers = row.value(1) == QLatin1String("t");
    state.memberships = row.value(2);
    state.taken = row.value(3) == QLatin1String("t");
    state.login = row.value(4);
    return state;
}

// The GRANT and REVOKE statements that leave the role with SELECT on exactly the columns of
// the schema's tables that are not hidden, and no right on its other relations.
QByteArray schemaRights(Session &s, const QString &roleOid, const QByteArray &role,
                        const QString &schema,
                        const std::function<bool(const QString &, const QString &)> &hidden)
{
    // Looks only at what was granted to this role by its oid, not at what PUBLIC holds. A schema
    // with a null ACL yields no rows and so counts as not granted.
    const auto usage =
        s.rows("SELECT EXISTS (SELECT 1 FROM aclexplode(n.nspacl) x WHERE x.grantee = $1::oid AND "
               "x.privilege_type = 'USAGE') FROM pg_namespace n WHERE n.nspname = $2",
               {roleOid, schema});
    if (usage.empty())
        return QByteArray(); // no such schema: opening it fails next
    const QByteArray target = s.identifier(schema);
    QByteArray sql;
    if (usage.front().value(0) != QLatin1String("t"))
        sql += "GRANT USAGE ON SCHEMA " + target + " TO " + role + ";\n";

    // What the role holds on one relation and what must change, gathered from the rows of its
    // columns.
    struct Relation
    {
        bool table = false;
        bool tableRights = false; // rights on the whole relation, which cover every column
        QStringList grant;
        QStringList revoke;
        bool anyColumnRight = false;
    };
    std::map<QString, Relation> relations;
    // One row per live user column of tables, partitioned tables, views, materialized views and
    // foreign tables. The last field is about the relation, so it repeats on each of its rows.
    const auto columns = s.rows(
        "SELECT c.relname, c.relkind IN ('r', 'p'), a.attname, EXISTS (SELECT 1 FROM "
        "aclexplode(a.attacl) x WHERE x.grantee = $1::oid AND x.privilege_type = 'SELECT'), "
        "EXISTS (SELECT 1 FROM aclexplode(c.relacl) x WHERE x.grantee = $1::oid) FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid "
        "AND a.attnum > 0 AND NOT a.attisdropped WHERE n.nspname = $2 AND c.relkind IN ('r', "
        "'p', 'v', 'm', 'f') ORDER BY c.relname, a.attnum",
        {roleOid, schema});
    for (const QStringList &row : columns) {
        Relation &r = relations[row.value(0)];
        r.table = row.value(1) == QLatin1String("t");
        r.tableRights = row.value(4) == QLatin1String("t");
        const QString column = row.value(2);
        const bool granted = row.value(3) == QLatin1String("t");
        r.anyColumnRight = r.anyColumnRight || granted;
        // An empty hidden function hides nothing.
        const bool secret = hidden && hidden(row.value(0), column);
        // With rights on the whole table, the REVOKE ALL below also takes the column rights, so
        // every visible column is granted again and hidden ones need no REVOKE. Otherwise only
        // differences are written: with id granted, name not, and a hidden pin granted, the result
        // is GRANT name and REVOKE pin.
        if (!secret && (!granted || r.tableRights))
            r.grant << QString::fromUtf8(s.identifier(column));
        else if (secret && granted && !r.tableRights)
            r.revoke << QString::fromUtf8(s.identifier(column));
    }
    for (const auto &[name, r] : relations) {
        const QByteArray relation = target + '.' + s.identifier(name);
        // Must come before the column grants, which it would otherwise undo. Revoking single
        // columns would not be enough, since a right on the whole table still covers them.
        if (r.tableRights || (!r.table && r.anyColumnRight))
            sql += "REVOKE ALL ON TABLE " + relation + " FROM " + role + ";\n";
        // Views and the other kinds gather a grant list too, but it is dropped here.
        if (!r.table)
            continue;
        if (!r.grant.isEmpty()) {
            sql += "GRANT SELECT (" + r.grant.join(QLatin1String(", ")).toUtf8() + ") ON TABLE " +
                   relation + " TO " + role + ";\n";
        }
        if (!r.revoke.isEmpty()) {
            sql += "REVOKE SELECT (" + r.revoke.join(QLatin1String(", ")).toUtf8() + ") ON TABLE " +
                   relation + " FROM " + role + ";\n";
        }
    }
    // Empty when the rights are already as wanted, so a prepared schema costs only the reads.
    return sql;
}

// Tells the user what an administrator must run, keeping the server's words as the detail. Both
// names are replaced in a single call, so a %2 inside the role's name is not taken for a
// placeholder.
SqlError denied(const QString &role, const QString &login, const Failure &f)
{
    return SqlError(SqlError::Kind::Denied,
                    QStringLiteral("No se puede preparar el rol %1 del servidor, con el que se "
                                   "ejecutan estas consultas de solo lectura: el usuario %2 no "
                                   "puede crearlo, concedérselo ni cambiarlo (necesita el "
                                   "atributo CREATEROLE) o no es el dueño de la base de datos de "
                                   "la empresa. Un administrador puede crearlo (CREATE ROLE %1 "
                                   "NOLOGIN) y concedérselo (GRANT %1 TO %2).")
                        .arg(role, login),
                    f.text);
}

} // namespace postgres_reader_role

// Each change is made only if the state read under the lock asks for it. That lets a login without
// CREATEROLE go through when an administrator has already prepared the role and granted it.
void preparePostgresReaderRole(PGconn *conn, const QString &role, const QString &schema,
                               const std::function<bool(const QString &, const QString &)> &hidden)
{
    using namespace postgres_reader_role;
    Session s(conn);
    const QByteArray quotedRole = s.identifier(role);
    // Declared outside the try so that the handler can name the login.
    QString login;
    try {
        // At this level each statement takes a new snapshot, so the reads after the wait for the
        // lock see what its previous holder committed. A snapshot kept from the first statement
        // could miss it.
        s.run("BEGIN ISOLATION LEVEL READ COMMITTED");
        s.rows("SELECT pg_advisory_xact_lock(hashtext('duv_sys.reader_role:' || $1))", {role});
        RoleState state = roleState(s, role);
        login = state.login;
        if (state.oid.isEmpty()) {
            // Roles belong to the whole server: a session of another database may make it
            // meanwhile, past this database's lock.
            s.run("SAVEPOINT duv_role");
            try {
                s.run("CREATE ROLE " + quotedRole + " NOLOGIN NOINHERIT");
                s.run("RELEASE SAVEPOINT duv_role");
            } catch (const Failure &f) {
                // 42710 is duplicate_object: the role exists by now, which is what was wanted.
                // Other failures go to the outer handler.
                if (f.sqlstate != QLatin1String("42710"))
                    throw;
                // A failed statement aborts the transaction; going back to the savepoint makes it
                // usable again and keeps the advisory lock.
                s.run("ROLLBACK TO SAVEPOINT duv_role");
            }
            // The oid is needed for the rights below, and a role made by another session may need
            // its attributes or membership corrected like one found at the start.
            state = roleState(s, role);
        }
        if (state.powers) {
            s.run("ALTER ROLE " + quotedRole +
                  " NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS");
        }
        if (!state.memberships.isEmpty())
            s.run("REVOKE " + state.memberships.toUtf8() + " FROM " + quotedRole);
        if (!state.taken)
            s.run("GRANT " + quotedRole + " TO CURRENT_USER");
        if (!schema.isEmpty()) {
            const QByteArray rights =
                schemaRights(s, state.oid, quotedRole, schema.toLower(), hidden);
            if (!rights.isEmpty())
                s.run(rights);
        }
        // Publishes all the changes together and releases the advisory lock.
        s.run("COMMIT");
    } catch (const Failure &f) {
        // With the connection gone there is nothing to roll back, so this is told apart before the
        // SQLSTATE is looked at.
        if (PQstatus(conn) != CONNECTION_OK)
            throw unreachableError(f.text);
        // Ends the transaction and frees the lock, leaving the connection usable. Its own result
        // is ignored: the failure to report is already copied in f.
        PQclear(PQexec(conn, "ROLLBACK"));
        // 42501: insufficient privilege.
        if (f.sqlstate == QLatin1String("42501"))
            throw denied(role, login, f);
        throw SqlError(
            SqlError::Kind::Other,
            QStringLiteral("No se ha podido preparar el rol %1 del servidor: %2").arg(role, f.text),
            f.text);
    }
}

} // namespace plat::sql
