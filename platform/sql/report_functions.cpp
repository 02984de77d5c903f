/*
 * Decides by name whether a statement may call a function, using fixed lists of allowed names. One
 * list is shared by both engines and each engine adds its own; isReportFunction lowers the name
 * and looks in the shared list first, then in the engine's. A name in neither is refused, so a
 * function that an engine gains later stays out until it is added here. The sets are built on
 * first use and do not change afterwards, so lookups share no other state.
 */
#include "report_functions.h"

#include <QSet>

namespace plat::sql {

namespace report_functions {

// SQL Server's functions as the layer serves them on both engines (not spid, which tells the
// session's process, nor the server's version).
const QSet<QString> &layerFunctions()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The names must be in lower case: the lookup lowers only the name it is asked
    // about, and an entry with a capital would never match. A name put here is allowed on both
    // engines; one that only a single engine should accept belongs in that engine's list.
    static const QSet<QString> names = {
        QStringLiteral("getdate"),
        QStringLiteral("len"),
        QStringLiteral("charindex"),
        QStringLiteral("isnumeric"),
        QStringLiteral("dateadd"),
        QStringLiteral("datediff"),
        QStringLiteral("datepart"),
        QStringLiteral("year"),
        QStringLiteral("month"),
        QStringLiteral("day"),
        QStringLiteral("left"),
        QStringLiteral("right"),
        QStringLiteral("replicate"),
        QStringLiteral("space"),
        QStringLiteral("newid"),
        QStringLiteral("duv_fold"),
        QStringLiteral("duv_convert_text"),
        QStringLiteral("duv_convert_datetime"),
    };
    return names;
}

// Names added for SQLite alone. Some have no counterpart in the PostgreSQL list, such as strftime,
// julianday and group_concat, so the same call can be accepted on one engine and refused on the
// other.
const QSet<QString> &sqliteFunctions()
{
    // SQLite runs the LIKE operator as a call to the function like, so without that entry a plain
    // LIKE in a report would be refused.
    static const QSet<QString> names = {
        // The layer's own on SQLite: LIKE as SQL Server matches, CEILING.
        QStringLiteral("like"),
        QStringLiteral("duv_ceiling"),
        // Aggregates.
        QStringLiteral("count"),
        QStringLiteral("sum"),
        QStringLiteral("total"),
        QStringLiteral("avg"),
        QStringLiteral("min"),
        QStringLiteral("max"),
        QStringLiteral("group_concat"),
        // Values that may be missing.
        QStringLiteral("coalesce"),
        QStringLiteral("ifnull"),
        QStringLiteral("nullif"),
        QStringLiteral("iif"),
        // Text.
        QStringLiteral("length"),
        QStringLiteral("lower"),
        QStringLiteral("upper"),
        QStringLiteral("ltrim"),
        QStringLiteral("rtrim"),
        QStringLiteral("trim"),
        QStringLiteral("replace"),
        QStringLiteral("substr"),
        QStringLiteral("substring"),
        QStringLiteral("instr"),
        QStringLiteral("printf"),
        QStringLiteral("format"),
        QStringLiteral("char"),
        QStringLiteral("unicode"),
        // Numbers.
        QStringLiteral("abs"),
        QStringLiteral("round"),
        QStringLiteral("floor"),
        QStringLiteral("ceil"),
        QStringLiteral("ceiling"),
        QStringLiteral("trunc"),
        QStringLiteral("sign"),
        QStringLiteral("mod"),
        QStringLiteral("power"),
        QStringLiteral("pow"),
        QStringLiteral("sqrt"),
        QStringLiteral("exp"),
        QStringLiteral("ln"),
        QStringLiteral("log"),
        QStringLiteral("log10"),
        // Dates.
        QStringLiteral("date"),
        QStringLiteral("time"),
        QStringLiteral("datetime"),
        QStringLiteral("julianday"),
        QStringLiteral("strftime"),
        QStringLiteral("unixepoch"),
    };
    return names;
}

// Names added for PostgreSQL alone. They are bare names without a schema: duv_replace matches, but
// duv_sys.duv_replace would not, so a caller must take the schema off first.
const QSet<QString> &postgresFunctions()
{
    // Inlining replaces a call with the body of the function, so a plan can show the inner calls
    // instead of the name the statement used. When the body of an installed function starts
    // calling another one, that name has to be added here too, or reports using the outer function
    // may be refused.
    static const QSet<QString> names = {
        // The layer's own on PostgreSQL and what their bodies call once inlined.
        QStringLiteral("duv_like_regex"),
        QStringLiteral("duv_like_char"),
        QStringLiteral("duv_make_datetime"),
        QStringLiteral("duv_datepart_name"),
        // REPLACE's translation, and the failure it and CHARINDEX give for texts too long to
        // search.
        QStringLiteral("duv_replace"),
        QStringLiteral("duv_search_too_long"),
        QStringLiteral("octet_length"),
        QStringLiteral("char_length"),
        QStringLiteral("regexp_replace"),
        QStringLiteral("normalize"),
        QStringLiteral("translate"),
        QStringLiteral("repeat"),
        QStringLiteral("gen_random_uuid"),
        // Aggregates.
        QStringLiteral("count"),
        QStringLiteral("sum"),
        QStringLiteral("avg"),
        QStringLiteral("min"),
        QStringLiteral("max"),
        // Values that may be missing, as EXPLAIN writes them.
        QStringLiteral("coalesce"),
        QStringLiteral("nullif"),
        QStringLiteral("greatest"),
        QStringLiteral("least"),
        // Text.
        QStringLiteral("length"),
        QStringLiteral("lower"),
        QStringLiteral("upper"),
        QStringLiteral("ltrim"),
        QStringLiteral("rtrim"),
        QStringLiteral("btrim"),
        QStringLiteral("trim"),
        QStringLiteral("replace"),
        QStringLiteral("substr"),
        QStringLiteral("substring"),
        QStringLiteral("strpos"),
        QStringLiteral("position"),
        QStringLiteral("lpad"),
        QStringLiteral("rpad"),
        QStringLiteral("chr"),
        QStringLiteral("concat"),
        // Numbers.
        QStringLiteral("abs"),
        QStringLiteral("round"),
        QStringLiteral("floor"),
        QStringLiteral("ceil"),
        QStringLiteral("ceiling"),
        QStringLiteral("trunc"),
        QStringLiteral("sign"),
        QStringLiteral("mod"),
        QStringLiteral("power"),
        QStringLiteral("sqrt"),
        // Dates.
        QStringLiteral("now"),
        QStringLiteral("statement_timestamp"),
        QStringLiteral("transaction_timestamp"),
        QStringLiteral("clock_timestamp"),
        QStringLiteral("date_trunc"),
        QStringLiteral("date_part"),
        QStringLiteral("extract"),
        QStringLiteral("make_timestamp"),
        QStringLiteral("make_date"),
        QStringLiteral("make_interval"),
        QStringLiteral("to_char"),
        QStringLiteral("to_date"),
        QStringLiteral("to_timestamp"),
        QStringLiteral("to_number"),
        QStringLiteral("age"),
    };
    return names;
}

} // namespace report_functions

// Only the name is judged, not the arguments or their number. An empty name is in no list and
// gives false.
bool isReportFunction(Engine engine, const QString &name)
{
    // Makes the comparison ignore case: GETDATE is looked up as getdate and found in the shared
    // list.
    const QString key = name.toLower();
    // Any engine other than SQLite is checked against the PostgreSQL list. For example, to_char is
    // absent from the shared list, so it gives true on PostgreSQL and false on SQLite, while
    // strftime gives the opposite.
    return report_functions::layerFunctions().contains(key) ||
           (engine == Engine::SQLite ? report_functions::sqliteFunctions()
                                     : report_functions::postgresFunctions())
               .contains(key);
}

} // namespace plat::sql
