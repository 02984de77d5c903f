// The T-SQL translator on any text, for both engines: it returns or throws SqlError, and what it
// returns is whole (every statement has text where it must, parameters counted within the
// input's).
#include "fuzz_support.h"

#include "sql/sql_error.h"
#include "sql/translator.h"

namespace {

void traducir(plat::sql::Dialect dialecto, const QString &tsql)
{
    const plat::sql::Translator traductor(dialecto);
    plat::sql::Translation traduccion;
    try {
        traduccion = traductor.translate(tsql, QStringLiteral("EMPRESA"));
    } catch (const plat::sql::SqlError &) {
        return;
    }
    int parametros = 0;
    for (const plat::sql::TranslatedStatement &sentencia : traduccion.statements) {
        if (sentencia.kind == plat::sql::TranslatedStatement::Kind::Sql &&
            sentencia.text.trimmed().isEmpty())
            fuzz::falla("una sentencia traducida sin texto", tsql);
        if (sentencia.parameterCount < 0)
            fuzz::falla("parámetros negativos", tsql);
        parametros += sentencia.parameterCount;
    }
    if (parametros > traduccion.parameterCount)
        fuzz::falla("más parámetros en las sentencias que en el texto", tsql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString tsql = fuzz::textoUtf8(data, size);
    traducir(plat::sql::Dialect::SQLite, tsql);
    traducir(plat::sql::Dialect::PostgreSQL, tsql);
    return 0;
}
