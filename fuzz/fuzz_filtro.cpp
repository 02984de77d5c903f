// The filter builder's free text. A text that FiltroLibreAceptable accepts, placed as the
// builder places it (the WHERE of a SELECT on the table) and translated for SQLite, must only
// read the table's own columns: prepared on a SQLite database that holds the table and another
// one, it either fails to prepare or asks for nothing but reading the table and calling
// functions.
#include "fuzz_support.h"

#include "busqueda/filtro_registros.h"

#include "sql/sql_error.h"
#include "sql/translator.h"

#include <sqlite3.h>

#include <QStringList>

namespace {

struct Autorizacion
{
    QStringList fuera; // what the statement asked for beyond reading T
};

int autorizar(void *datos, int accion, const char *a, const char *b, const char *, const char *)
{
    auto *autorizacion = static_cast<Autorizacion *>(datos);
    switch (accion) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_READ:
        if (a && QString::fromUtf8(a).compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0)
            return SQLITE_OK;
        break;
    default:
        break;
    }
    autorizacion->fuera.append(
        QStringLiteral("%1 %2 %3")
            .arg(accion)
            .arg(QString::fromUtf8(a ? a : ""), QString::fromUtf8(b ? b : "")));
    return SQLITE_OK;
}

sqlite3 *baseDatos()
{
    static sqlite3 *db = [] {
        sqlite3 *nueva = nullptr;
        sqlite3_open(":memory:", &nueva);
        sqlite3_exec(nueva,
                     "CREATE TABLE T (Codigo INTEGER, Nombre VARCHAR(20), Fecha DATETIME);"
                     "CREATE TABLE SECRETO (Clave VARCHAR(20));",
                     nullptr, nullptr, nullptr);
        return nueva;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString filtro = fuzz::textoUtf8(data, size);
    if (!TfGENEFILT::FiltroLibreAceptable(filtro, QStringLiteral("T"), nullptr))
        return 0;
    const plat::sql::Translator traductor(plat::sql::Dialect::SQLite);
    plat::sql::Translation traduccion;
    try {
        traduccion = traductor.translate(QStringLiteral("SELECT * FROM T WHERE (") + filtro + u')');
    } catch (const plat::sql::SqlError &) {
        return 0; // the builder, given its connection, refuses it here
    }
    if (traduccion.statements.size() != 1 ||
        traduccion.statements.front().kind != plat::sql::TranslatedStatement::Kind::Sql)
        return 0;
    // A name of another catalog ("OTRA.dbo.T.Codigo") fails to prepare below: a condition
    // cannot read a table that its FROM does not name, and a subquery is refused.

    Autorizacion autorizacion;
    sqlite3 *db = baseDatos();
    sqlite3_set_authorizer(db, autorizar, &autorizacion);
    const QByteArray sql = traduccion.statements.front().text.toUtf8();
    sqlite3_stmt *sentencia = nullptr;
    const char *resto = nullptr;
    const int resultado =
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &sentencia, &resto);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    sqlite3_finalize(sentencia);
    if (resultado != SQLITE_OK)
        return 0;
    if (resto && QByteArray(resto).trimmed().size() > 0)
        fuzz::falla("el filtro deja otra sentencia tras la suya", filtro + u'\n' + sql);
    if (!autorizacion.fuera.isEmpty())
        fuzz::falla("el filtro pide más que leer la tabla",
                    filtro + u'\n' + sql + u'\n' + autorizacion.fuera.join(u'\n'));
    return 0;
}
