// SQL Server's functions for PostgreSQL, kept in the schema duv_sys of the database. They take
// and give timestamp(3) for date-times; the same calls on SQLite give the same results.
#include "postgres_functions.h"

#include "sql_error.h"
#include "sqlite_functions.h"
#include "sqlserver_types.h"

#include <QString>

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace plat::sql {

namespace postgres_functions {

// Raise it whenever the script changes. CREATE OR REPLACE cannot change a function's result
// type or argument names: a change of those needs a DROP FUNCTION ahead of the new definition.
constexpr int kScriptVersion = 5;

// Installers take turns on this advisory lock ("duvsys" in ASCII).
constexpr const char *kLockStatement = "SELECT pg_advisory_xact_lock(110386143230323)";

// @FOLD_FROM@ and @FOLD_TO@ are the accented letters and their plain letters; @VERSION@ is
// kScriptVersion; @STYLE_CASES@ and the @..._STYLES@ lists come from the table of CONVERT
// styles. Bodies name everything of duv_sys with its schema: they run under the
// caller's search_path. Expressions that may carry the nondeterministic collation of a column
// switch to "C" before substring searches and regular expressions, which refuse it.
constexpr const char *kScript = R"SQL(
CREATE SCHEMA IF NOT EXISTS duv_sys;
GRANT USAGE ON SCHEMA duv_sys TO PUBLIC;
CREATE TABLE IF NOT EXISTS duv_sys.installed (version integer NOT NULL);
GRANT SELECT ON duv_sys.installed TO PUBLIC;

-- Text columns: =, ORDER BY, DISTINCT and UNIQUE without regard to case and accents.
CREATE COLLATION IF NOT EXISTS duv_sys.ci_ai
    (provider = icu, locale = 'und-u-ks-level1', deterministic = false);

-- "col1 + col2" on text; varchar reaches it through its implicit cast to text.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'duv_sys' AND o.oprname = '+'
                     AND o.oprleft = 'text'::regtype AND o.oprright = 'text'::regtype) THEN
        CREATE OPERATOR duv_sys.+ (LEFTARG = text, RIGHTARG = text, FUNCTION = pg_catalog.textcat);
    END IF;
END
$$;

-- Lower case without accents, one character for one, for LIKE and charindex. translate() looks
-- every character up in its whole list, so the usual texts take shorter ways to the same result.
CREATE OR REPLACE FUNCTION duv_sys.duv_fold(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT @FOLD_CASES@ $$;

-- LIKE on a number compares its text, as SQL Server converts it. Text of every kind (varchar,
-- literals, parameters) still takes the one above, whose type is the preferred one.
CREATE OR REPLACE FUNCTION duv_sys.duv_fold(v anynonarray) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$ SELECT duv_sys.duv_fold(v::text) $$;

-- A character of a LIKE pattern, already folded, written for a regular expression: inside a
-- bracket expression or outside one.
CREATE OR REPLACE FUNCTION duv_sys.duv_like_char(c text, in_class boolean) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
SELECT CASE WHEN strpos(CASE WHEN in_class THEN '\]-[^' ELSE '\^$.|?*+()[]{}' END,
                        c COLLATE "C") > 0
            THEN '\' || c ELSE c END
$$;

-- SQL Server's LIKE pattern (% _ [abc] [a-z] [^a], and esc as escape character unless it is
-- '') as a regular expression over duv_fold's text, for patterns known only at run time; the
-- translator writes the same for literal ones. Ranges are folded and one whose folded ends are
-- reversed matches nothing; "[" without "]" is a character; trailing blanks of the text do not
-- count. Every text variable is in "C": the arguments may come with the ci_ai collation.
CREATE OR REPLACE FUNCTION duv_sys.duv_like_regex(pattern text, esc text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    p text COLLATE "C" := pattern;
    e text COLLATE "C" := esc;
    n integer := length(pattern);
    i integer := 1;
    k integer;
    c text COLLATE "C";
    lo text COLLATE "C";
    hi text COLLATE "C";
    negated boolean;
    closed boolean;
    several boolean;
    single text COLLATE "C";
    ranges text COLLATE "C";
    items text[] COLLATE "C" := '{}';
    from_item integer := 1;
    to_item integer;
    prefix text COLLATE "C" := '^';
    suffix text COLLATE "C" := ' *$';
BEGIN
    IF length(e) > 1 THEN
        RAISE EXCEPTION 'La expresión ESCAPE debe ser un solo carácter.' USING ERRCODE = '22019';
    END IF;
    WHILE i <= n LOOP
        c := substr(p, i, 1);
        IF e <> '' AND c = e THEN
            IF i < n THEN
                c := substr(p, i + 1, 1);
            END IF;
            items := items || duv_sys.duv_like_char(duv_sys.duv_fold(c COLLATE "default"), false);
            i := i + 2;
        ELSIF c = '%' THEN
            IF cardinality(items) = 0 OR items[cardinality(items)] <> '.*' THEN
                items := items || '.*'::text;
            END IF;
            i := i + 1;
        ELSIF c = '_' THEN
            items := items || '.'::text;
            i := i + 1;
        ELSIF c = '[' THEN
            k := i + 1;
            negated := k <= n AND substr(p, k, 1) = '^';
            IF negated THEN
                k := k + 1;
            END IF;
            closed := false;
            several := false;
            single := NULL;
            ranges := '';
            WHILE k <= n LOOP
                lo := substr(p, k, 1);
                IF e <> '' AND lo = e AND k < n THEN
                    lo := substr(p, k + 1, 1);
                    k := k + 2;
                ELSIF lo = ']' THEN
                    closed := true;
                    k := k + 1;
                    EXIT;
                ELSE
                    k := k + 1;
                END IF;
                hi := lo;
                IF k < n AND substr(p, k, 1) = '-' AND substr(p, k + 1, 1) <> ']' THEN
                    hi := substr(p, k + 1, 1);
                    k := k + 2;
                END IF;
                lo := duv_sys.duv_fold(lo COLLATE "default");
                hi := duv_sys.duv_fold(hi COLLATE "default");
                CONTINUE WHEN lo > hi;
                IF ranges = '' THEN
                    single := lo;
                END IF;
                IF lo <> hi OR lo <> single THEN
                    several := true;
                END IF;
                ranges := ranges || duv_sys.duv_like_char(lo, true)
                          || CASE WHEN lo < hi THEN '-' || duv_sys.duv_like_char(hi, true)
                                  ELSE '' END;
            END LOOP;
            IF closed THEN
                items := items || CASE
                    WHEN ranges = '' AND negated THEN '.'
                    WHEN ranges = '' THEN '(?!)'
                    WHEN NOT negated AND NOT several THEN duv_sys.duv_like_char(single, false)
                    ELSE '[' || CASE WHEN negated THEN '^' ELSE '' END || ranges || ']' END;
                i := k;
            ELSE
                items := items || '\['::text;
                i := i + 1;
            END IF;
        ELSE
            items := items || duv_sys.duv_like_char(duv_sys.duv_fold(c COLLATE "default"), false);
            i := i + 1;
        END IF;
    END LOOP;
    to_item := cardinality(items);
    IF to_item >= 1 AND items[1] = '.*' THEN
        prefix := '';
        from_item := 2;
    END IF;
    IF to_item >= from_item AND items[to_item] = '.*' THEN
        suffix := '';
        to_item := to_item - 1;
    END IF;
    RETURN prefix || array_to_string(items[from_item:to_item], '') || suffix;
END
$$;

-- The statement's start, as SQL Server evaluates GETDATE() once per statement.
CREATE OR REPLACE FUNCTION duv_sys.getdate() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT statement_timestamp()::timestamp(3) $$;

CREATE OR REPLACE FUNCTION duv_sys.len(s anycompatible) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT length(rtrim(s::text, ' ')) $$;

-- The failure of a search the server would spend minutes on, deaf to the statement's time-out
-- and to a cancel: strpos and replace compare the sought text again at nearly every character
-- when both texts are long. `s`, the text searched, keeps the planner from raising it while a
-- statement is planned.
CREATE OR REPLACE FUNCTION duv_sys.duv_search_too_long(f text, s text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    RAISE EXCEPTION '%: el texto buscado y el texto en que se busca son demasiado largos.', f
        USING ERRCODE = '54000';
END
$$;

-- REPLACE as the server's replace, refused when the texts are too long for it (see above).
CREATE OR REPLACE FUNCTION duv_sys.duv_replace(s text, f text, r text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
SELECT CASE WHEN octet_length(f)::bigint * octet_length(s) > 40000000000
            THEN duv_sys.duv_search_too_long('REPLACE', s)
            ELSE replace(s, f, r)
       END
$$;

CREATE OR REPLACE FUNCTION duv_sys.charindex(sub text, s text, start integer DEFAULT 1)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
SELECT CASE WHEN length(sub) = 0 OR greatest(start, 1) > length(s) THEN 0
            WHEN octet_length(sub)::bigint * octet_length(s) > 40000000000
                THEN duv_sys.duv_search_too_long('CHARINDEX', s)::integer
            ELSE coalesce(nullif(strpos(duv_sys.duv_fold(substr(s, greatest(start, 1)))
                                            COLLATE "C",
                                        duv_sys.duv_fold(sub) COLLATE "C"), 0)
                          + greatest(start, 1) - 1, 0)
       END
$$;

CREATE OR REPLACE FUNCTION duv_sys.isnumeric(x anycompatible) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
SELECT CASE WHEN x IS NULL THEN 0
            WHEN x::text COLLATE "C"
                 ~ '^[ \t\r\n]*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?[ \t\r\n]*$'
                THEN 1
            ELSE 0
       END
$$;

-- The canonical name of a date part, or an error naming the function, as SQL Server refuses
-- an unknown part.
CREATE OR REPLACE FUNCTION duv_sys.duv_datepart_name(part text, caller text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
    IF part IS NULL THEN
        RETURN NULL;
    END IF;
    CASE lower(part COLLATE "C")
        WHEN 'year', 'yy', 'yyyy' THEN RETURN 'year';
        WHEN 'quarter', 'qq', 'q' THEN RETURN 'quarter';
        WHEN 'month', 'mm', 'm' THEN RETURN 'month';
        WHEN 'dayofyear', 'dy', 'y' THEN RETURN 'dayofyear';
        WHEN 'day', 'dd', 'd' THEN RETURN 'day';
        WHEN 'week', 'wk', 'ww' THEN RETURN 'week';
        WHEN 'weekday', 'dw', 'w' THEN RETURN 'weekday';
        WHEN 'hour', 'hh' THEN RETURN 'hour';
        WHEN 'minute', 'mi', 'n' THEN RETURN 'minute';
        WHEN 'second', 'ss', 's' THEN RETURN 'second';
        WHEN 'millisecond', 'ms' THEN RETURN 'millisecond';
        ELSE
            RAISE EXCEPTION '''%'' no es una opción de % reconocida.', part, caller
                USING ERRCODE = '22023';
    END CASE;
END
$$;

-- Months clamp the day to the month's last, as timestamp + interval does.
CREATE OR REPLACE FUNCTION duv_sys.dateadd(part text, n double precision, d timestamp)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    p text := duv_sys.duv_datepart_name(part, 'dateadd');
    k bigint := trunc(n);
    r timestamp;
BEGIN
    IF p IS NULL OR k IS NULL OR d IS NULL THEN
        RETURN NULL;
    END IF;
    CASE p
        WHEN 'year' THEN r := d + make_interval(years => k::integer);
        WHEN 'quarter' THEN r := d + make_interval(months => 3 * k::integer);
        WHEN 'month' THEN r := d + make_interval(months => k::integer);
        WHEN 'week' THEN r := d + make_interval(weeks => k::integer);
        WHEN 'hour' THEN r := d + k * interval '1 hour';
        WHEN 'minute' THEN r := d + k * interval '1 minute';
        WHEN 'second' THEN r := d + k * interval '1 second';
        WHEN 'millisecond' THEN r := d + k * interval '1 millisecond';
        ELSE r := d + make_interval(days => k::integer);
    END CASE;
    IF r < timestamp '0001-01-01' OR r >= timestamp '10000-01-01' THEN
        RAISE EXCEPTION 'Desbordamiento al sumar un valor a una fecha (dateadd).'
            USING ERRCODE = '22008';
    END IF;
    RETURN r;
END
$$;

-- Boundaries crossed from a to b: 31 December to 1 January is one year; weeks count the
-- Sundays crossed (31 December 1899 was a Sunday).
CREATE OR REPLACE FUNCTION duv_sys.datediff(part text, a timestamp, b timestamp)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    p text := duv_sys.duv_datepart_name(part, 'datediff');
    r numeric;
BEGIN
    IF p IS NULL OR a IS NULL OR b IS NULL THEN
        RETURN NULL;
    END IF;
    CASE p
        WHEN 'year' THEN
            r := extract(year FROM b) - extract(year FROM a);
        WHEN 'quarter' THEN
            r := (extract(year FROM b) * 4 + extract(quarter FROM b))
                 - (extract(year FROM a) * 4 + extract(quarter FROM a));
        WHEN 'month' THEN
            r := (extract(year FROM b) * 12 + extract(month FROM b))
                 - (extract(year FROM a) * 12 + extract(month FROM a));
        WHEN 'week' THEN
            r := floor((b::date - date '1899-12-31') / 7.0)
                 - floor((a::date - date '1899-12-31') / 7.0);
        WHEN 'hour' THEN
            r := floor(extract(epoch FROM b) / 3600) - floor(extract(epoch FROM a) / 3600);
        WHEN 'minute' THEN
            r := floor(extract(epoch FROM b) / 60) - floor(extract(epoch FROM a) / 60);
        WHEN 'second' THEN
            r := floor(extract(epoch FROM b)) - floor(extract(epoch FROM a));
        WHEN 'millisecond' THEN
            r := floor(extract(epoch FROM b) * 1000) - floor(extract(epoch FROM a) * 1000);
        ELSE
            r := b::date - a::date;
    END CASE;
    IF r NOT BETWEEN -2147483648 AND 2147483647 THEN
        RAISE EXCEPTION 'La función datediff produjo un desbordamiento.' USING ERRCODE = '22003';
    END IF;
    RETURN r;
END
$$;

-- DATEFIRST 7: weekday 1 is Sunday; week 1 holds 1 January and weeks start on Sunday.
CREATE OR REPLACE FUNCTION duv_sys.datepart(part text, d timestamp) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    p text := duv_sys.duv_datepart_name(part, 'datepart');
BEGIN
    IF p IS NULL OR d IS NULL THEN
        RETURN NULL;
    END IF;
    CASE p
        WHEN 'year' THEN RETURN extract(year FROM d);
        WHEN 'quarter' THEN RETURN extract(quarter FROM d);
        WHEN 'month' THEN RETURN extract(month FROM d);
        WHEN 'dayofyear' THEN RETURN extract(doy FROM d);
        WHEN 'day' THEN RETURN extract(day FROM d);
        WHEN 'week' THEN
            RETURN floor((extract(doy FROM d) - 1 + extract(dow FROM date_trunc('year', d))) / 7)
                   + 1;
        WHEN 'weekday' THEN RETURN extract(dow FROM d) + 1;
        WHEN 'hour' THEN RETURN extract(hour FROM d);
        WHEN 'minute' THEN RETURN extract(minute FROM d);
        WHEN 'second' THEN RETURN floor(extract(second FROM d));
        ELSE RETURN mod(floor(extract(milliseconds FROM d)), 1000);
    END CASE;
END
$$;

CREATE OR REPLACE FUNCTION duv_sys.year(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(year FROM d)::integer $$;

CREATE OR REPLACE FUNCTION duv_sys.month(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(month FROM d)::integer $$;

CREATE OR REPLACE FUNCTION duv_sys.day(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(day FROM d)::integer $$;

-- n copies of s; NULL for a negative n. A text longer than the session's
-- duv.value_limit_bytes (the connection's limit on the values a statement makes, when it has
-- one) fails at once, before the server spends the time and memory of making it.
CREATE OR REPLACE FUNCTION duv_sys.replicate(s text, n integer) RETURNS text
LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    limite bigint := coalesce(nullif(current_setting('duv.value_limit_bytes', true), ''),
                              '0')::bigint;
BEGIN
    IF n < 0 THEN
        RETURN NULL;
    END IF;
    IF limite > 0 AND octet_length(s)::bigint * n > limite THEN
        RAISE EXCEPTION USING ERRCODE = '54000', MESSAGE =
            U&'La sentencia forma un texto mayor que el m\00E1ximo que admite la conexi\00F3n ('
            || limite || ' bytes).';
    END IF;
    RETURN repeat(s, n);
END
$$;

CREATE OR REPLACE FUNCTION duv_sys.space(n integer) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$ SELECT duv_sys.replicate(' ', n) $$;

-- A row of a statement read within a byte limit: one larger than the whole limit fails the
-- statement (SQLSTATE DV001) before the server sends it, and the connection reads that as the
-- limit reached. `size` keeps the planner from raising it while a statement is planned.
CREATE OR REPLACE FUNCTION duv_sys.duv_row_too_large(size integer) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    RAISE EXCEPTION 'La fila (% bytes) supera lo que admite el resultado de la consulta.', size
        USING ERRCODE = 'DV001';
END
$$;

CREATE OR REPLACE FUNCTION duv_sys.duv_row_fits(size integer, lim bigint) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN size > lim THEN duv_sys.duv_row_too_large(size) ELSE true END $$;

CREATE OR REPLACE FUNCTION duv_sys.newid() RETURNS text
LANGUAGE sql VOLATILE PARALLEL SAFE
AS $$ SELECT upper(gen_random_uuid()::text) $$;

CREATE OR REPLACE FUNCTION duv_sys.spid() RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT pg_backend_pid() $$;

-- Callers look for "Microsoft SQL Server 2000" to detect an old server.
CREATE OR REPLACE FUNCTION duv_sys.duv_sqlserver_version() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
SELECT 'Microsoft SQL Server 2019 (compatible) on PostgreSQL '
       || current_setting('server_version')
$$;

-- CONVERT(VARCHAR, value, style): date-times in the style's form, anything else as its text
-- (SQL Server ignores the style for other types).
CREATE OR REPLACE FUNCTION duv_sys.duv_convert_text(value timestamp, style integer)
RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    CASE style
@STYLE_CASES@
        ELSE
            RAISE EXCEPTION 'El estilo % no es válido al convertir una fecha en texto.', style
                USING ERRCODE = '22023';
    END CASE;
END
$$;

CREATE OR REPLACE FUNCTION duv_sys.duv_convert_text(value date, style integer) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT duv_sys.duv_convert_text(value::timestamp, style) $$;

CREATE OR REPLACE FUNCTION duv_sys.duv_convert_text(value text, style integer) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT value $$;

CREATE OR REPLACE FUNCTION duv_sys.duv_convert_text(value anycompatible, style integer)
RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$ SELECT value::text $$;

-- A date and the text after it ("", or " hh:mi[:ss[.f]]" with a blank or a "T") as a
-- timestamp rounded to the millisecond; NULL when they do not make one.
CREATE OR REPLACE FUNCTION duv_sys.duv_make_datetime(y integer, mo integer, d integer,
                                                     rest text)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    t text[];
    h integer := 0;
    mi integer := 0;
    s integer := 0;
    f text := '0';
    ms integer;
    r timestamp;
BEGIN
    IF rest <> '' THEN
        t := regexp_match(rest, '^[ T]([0-9]{1,2}):([0-9]{2})(:([0-9]{2})(\.([0-9]+))?)?$');
        IF t IS NULL THEN
            RETURN NULL;
        END IF;
        h := t[1];
        mi := t[2];
        s := coalesce(t[4], '0');
        f := coalesce(t[6], '0');
    END IF;
    IF y < 1 OR y > 9999 OR mo < 1 OR mo > 12 OR d < 1 OR h > 23 OR mi > 59 OR s > 59
       OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN
        RETURN NULL;
    END IF;
    ms := substr(rpad(f, 3, '0'), 1, 3)::integer
          + CASE WHEN length(f) > 3 AND substr(f, 4, 1) >= '5' THEN 1 ELSE 0 END;
    r := make_timestamp(y, mo, d, h, mi, 0) + (s * 1000 + ms) * interval '1 millisecond';
    IF r >= timestamp '10000-01-01' THEN
        RETURN NULL;
    END IF;
    RETURN r;
END
$$;

-- CONVERT(DATETIME, text, style). An unreadable text gives NULL where SQL Server would refuse
-- the statement. The stored form "yyyy-mm-dd hh:mi:ss.mmm" is read whatever the style.
CREATE OR REPLACE FUNCTION duv_sys.duv_convert_datetime(value text, style integer)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    v text := btrim(value COLLATE "C", E' \t\r\n');
    iso boolean := style IN (@ISO_STYLES@);
    m text[];
BEGIN
    IF style IN (@SLASHED_STYLES@) THEN
        m := regexp_match(v, '^([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{4})(.*)$');
        IF m IS NOT NULL THEN
            IF style IN (@MONTH_FIRST_STYLES@) THEN
                RETURN duv_sys.duv_make_datetime(m[3]::integer, m[1]::integer, m[2]::integer,
                                                 m[4]);
            END IF;
            RETURN duv_sys.duv_make_datetime(m[3]::integer, m[2]::integer, m[1]::integer, m[4]);
        END IF;
    ELSIF style IN (@COMPACT_STYLES@) THEN
        m := regexp_match(v, '^([0-9]{4})([0-9]{2})([0-9]{2})(.*)$');
        IF m IS NOT NULL THEN
            RETURN duv_sys.duv_make_datetime(m[1]::integer, m[2]::integer, m[3]::integer, m[4]);
        END IF;
    ELSIF NOT iso THEN
        RAISE EXCEPTION 'El estilo % no es válido al convertir un texto en fecha.', style
            USING ERRCODE = '22023';
    END IF;
    IF NOT iso
       AND v !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}$' THEN
        RETURN NULL;
    END IF;
    m := regexp_match(v, '^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(.*)$');
    IF m IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN duv_sys.duv_make_datetime(m[1]::integer, m[2]::integer, m[3]::integer, m[4]);
END
$$;

CREATE OR REPLACE FUNCTION duv_sys.duv_convert_datetime(value timestamp, style integer)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    IF style NOT IN (@READ_STYLES@) THEN
        RAISE EXCEPTION 'El estilo % no es válido al convertir un texto en fecha.', style
            USING ERRCODE = '22023';
    END IF;
    RETURN value;
END
$$;

DELETE FROM duv_sys.installed;
INSERT INTO duv_sys.installed (version) VALUES (@VERSION@);
)SQL";

// A text as the body of a U&'...' literal: every character as \XXXX, so that the script is
// ASCII and means the same under any client encoding.
QString unicodeEscaped(const QString &text)
{
    // Each UTF-16 unit becomes a backslash and four hex digits, so "á" gives \00e1. A character
    // beyond U+FFFF comes out as its two surrogates, a form that PostgreSQL accepts in U&'...'.
    // Quotes and backslashes are turned into digits too, so no character of the text can end the
    // literal early.
    QString out;
    for (QChar c : text)
        out += QStringLiteral("\\%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

// A regular expression class of every character that the short ways of folding do not serve,
// as a U&'...' literal (ASCII, whatever the client encoding).
QString foldUnservedClass()
{
    // Four is the least width, so this form fits code points up to FFFF. One above that would come
    // out with five digits, while PostgreSQL reads only four after a plain backslash and wants \+
    // with six digits for the longer ones.
    auto escaped = [](char32_t c) {
        return QStringLiteral("\\%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    };
    // The class is negated: it matches a character that is neither ASCII nor in one of the ranges
    // added below, and a single match sends the whole text to the slow way. It starts at 0001
    // because a PostgreSQL text cannot hold the zero character.
    QString out = QStringLiteral("U&'[^") + escaped(0x01) + u'-' + escaped(0x7F);
    // Both ends of a range belong to it. A range of a single character is written once, without
    // the hyphen.
    for (const auto &[first, last] : decompositionFoldRanges()) {
        out += escaped(first);
        if (last != first)
            out += u'-' + escaped(last);
    }
    return out + QStringLiteral("]'");
}

// The folding of `text` with `slow` as the way for texts that the short ways do not serve.
QString foldCases(const QString &text, const QString &slow)
{
    // Built on the first call and kept, since it depends on the table of ranges alone and not on
    // the arguments.
    static const QString unserved = foldUnservedClass();
    // As many bytes as characters means plain ASCII in UTF-8, where lower() under "C" is enough.
    // The second way splits letters from their accents and drops the accents: "É" has 2 bytes for
    // 1 character, becomes "E" plus U+0301, then "E", then "e". The accents must go before
    // lower(), because "C" lowers only ASCII letters. A NULL text meets neither condition and ends
    // in ELSE.
    return QStringLiteral("(CASE WHEN octet_length(%1) = char_length(%1) THEN lower((%1) "
                          "COLLATE \"C\") WHEN (%1) COLLATE \"C\" !~ %2 THEN "
                          "lower(regexp_replace(normalize(%1, NFD) COLLATE \"C\", "
                          "'[\\u0300-\\u036f]+', '', 'g')) ELSE %3 END)")
        .arg(text, unserved, slow);
}

// A PGresult belongs to libpq and must be released with PQclear, not with delete. The pointer type
// below does so on every way out, exceptions included.
struct PgResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

// Runs one or more statements separated by semicolons, as PQexec allows, and gives the result of
// the last one. Any status other than a finished command or a set of rows becomes an SqlError. It
// leaves the transaction as the failure left it: rolling back is the caller's task.
PgResultPtr runOrThrow(PGconn *conn, const char *sql)
{
    // PQexec stops at the first statement that fails and returns that failure, so an error in the
    // middle of the install script is not hidden by the statements after it.
    PgResultPtr result(PQexec(conn, sql));
    // For a null result PQresultStatus answers PGRES_FATAL_ERROR, so a command that could not even
    // be sent takes the error branch as well.
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Without a result the only explanation is the one the connection holds. libpq ends its
        // messages with a line break, which trimmed() removes before the text goes into a
        // sentence.
        const QString engineText =
            result ? QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()
                   : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        // The server's text is passed twice: inside the message and alone as the last argument, so
        // that it can be had without the sentence around it.
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("No se pudieron instalar las funciones SQL en el servidor "
                                      "PostgreSQL: %1")
                           .arg(engineText),
                       engineText);
    }
    return result;
}

// Gives the first column of the first row as text. No rows and an SQL NULL both give a null
// QString, so a query that must tell them apart needs a coalesce or an IS NULL of its own, as the
// two in installedVersion have.
QString firstValue(PGconn *conn, const char *sql)
{
    // Holds the result until the return: PQgetvalue points into its memory, and fromUtf8 copies
    // the text before PQclear frees it.
    const PgResultPtr result = runOrThrow(conn, sql);
    if (PQntuples(result.get()) < 1 || PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

// The version of the functions in the database; 0 when they were never installed.
int installedVersion(PGconn *conn)
{
    // to_regclass gives NULL for a relation that does not exist, where naming the table in a FROM
    // would fail. That matters when a transaction is open, as in the second check under the lock:
    // an error there would abort it and the script could no longer run. "t" is how PostgreSQL
    // writes a true boolean as text.
    if (firstValue(conn, "SELECT to_regclass('duv_sys.installed') IS NOT NULL") !=
        QLatin1String("t")) {
        return 0;
    }
    // max() returns one row even over an empty table, and coalesce turns its NULL into 0, so a
    // table without a row counts as not installed.
    return firstValue(conn, "SELECT coalesce(max(version), 0) FROM duv_sys.installed").toInt();
}

// A style's form as an expression over `value`: runs that to_char writes go into one call of
// it, fields padded with a blank through lpad.
QString styleExpression(std::string_view form)
{
    // One field of a style's form. Exactly one of toChar and padded is set in each entry below,
    // and which of them it is decides whether the field joins the current to_char call or gets a
    // call of its own.
    struct Token
    {
        std::string_view name;
        const char *toChar; // to_char's pattern; null for a padded field
        // FM takes away to_char's own padding, and the lpad around it puts a blank back where the
        // number has one digit: day 5 gives "5" and then " 5", while 15 stays as it is.
        const char *padded; // to_char's pattern of a field padded with a blank to 2
    };
    // Names are matched with regard to case, which is all that separates "MM" (month) from the
    // lower-case fields such as "mi" (minutes) and "mmm" (milliseconds). The first entry that
    // matches wins, so a name that begins with another one belongs ahead of it, as "yyyy" is ahead
    // of "yy".
    static const Token tokens[] = {
        {"yyyy", "YYYY", nullptr}, {"yy", "YY", nullptr},   {"MM", "MM", nullptr},
        {"dd", "DD", nullptr},     {"hh", "HH24", nullptr}, {"mi", "MI", nullptr},
        {"ss", "SS", nullptr},     {"mmm", "MS", nullptr},  {"Mon", "Mon", nullptr},
        {"AM", "AM", nullptr},     {"_d", nullptr, "FMDD"}, {"_h", nullptr, "FMHH12"},
    };
    // Finished SQL expressions in the order of the form; the return joins them with ||. The
    // to_char pattern still being gathered is held apart in `pattern` until flush turns it into a
    // piece.
    QStringList pieces;
    QString pattern;
    // Closes the run gathered so far. An empty run adds nothing, so a form that starts with a
    // padded field, or has two in a row, yields no to_char call with an empty pattern. The pattern
    // goes between single quotes as it stands, so a form must not contain a quote.
    auto flush = [&]() {
        if (!pattern.isEmpty())
            pieces << QStringLiteral("to_char(value, '%1')").arg(pattern);
        pattern.clear();
    };
    size_t i = 0;
    // For example, "dd/MM/yyyy _h:mi" gathers DD/MM/YYYY and a blank, closes that run at "_h",
    // adds the padded hour, and then gathers :MI. The result is to_char(value, 'DD/MM/YYYY ') ||
    // lpad(to_char(value, 'FMHH12'), 2) || to_char(value, ':MI').
    while (i < form.size()) {
        const Token *found = nullptr;
        for (const Token &token : tokens) {
            // Near the end of the form substr returns fewer characters than asked for, which
            // simply compare unequal, so no separate length test is needed.
            if (form.substr(i, token.name.size()) == token.name) {
                found = &token;
                break;
            }
        }
        if (!found) {
            // Text that is no field moves on by one character, which keeps the loop advancing.
            // Quoting matters for a "T" between date and time: the pattern DDTHH24 would be read
            // as DD with the ordinal suffix TH, whereas DD"T"HH24 gives the day, a T and the hour.
            const char c = form[i++];
            // to_char reads letters as patterns: other text goes quoted.
            if (std::isalpha(static_cast<unsigned char>(c)))
                pattern += u'"' + QChar::fromLatin1(c) + u'"';
            else
                pattern += QChar::fromLatin1(c);
            continue;
        }
        i += found->name.size();
        if (found->toChar) {
            pattern += QLatin1String(found->toChar);
        } else {
            // The run before the padded field must become a piece first, or the text of the form
            // would come out in another order.
            flush();
            pieces << QStringLiteral("lpad(to_char(value, '%1'), 2)")
                          .arg(QLatin1String(found->padded));
        }
    }
    // A form that ends in ordinary fields or text still has its last run open here; without this
    // call that tail would be lost.
    flush();
    return pieces.join(QLatin1String(" || "));
}

// The WHEN lines of duv_convert_text, one for each form, its styles in the table's order.
QString styleCases()
{
    // A vector searched from the start, and not a map, so that the WHEN lines keep the order in
    // which the forms first appear in the table. The keys are views of the table's own text, which
    // has to outlive this list.
    std::vector<std::pair<std::string_view, QStringList>> forms;
    for (const ConvertStyle &entry : convertStyles()) {
        // A style without a form gets no WHEN line, so duv_convert_text reaches its ELSE for it
        // and raises the error of an invalid style.
        if (entry.form.empty())
            continue;
        // Styles with the same form are gathered under one entry. If the table gave 20 and 120 the
        // same form, they would come out as a single line: WHEN 20, 120 THEN RETURN and the
        // expression.
        auto same = std::find_if(forms.begin(), forms.end(),
                                 [&entry](const auto &f) { return f.first == entry.form; });
        if (same == forms.end())
            forms.push_back({entry.form, {QString::number(entry.style)}});
        else
            same->second << QString::number(entry.style);
    }
    QStringList lines;
    // Each line is a complete branch of the CASE over `style` in duv_convert_text. The expressions
    // name that function's parameter `value`, so renaming it there means changing styleExpression
    // too.
    for (const auto &[form, styles] : forms) {
        lines << QStringLiteral("        WHEN %1 THEN RETURN %2;")
                     .arg(styles.join(QLatin1String(", ")), styleExpression(form));
    }
    return lines.join(u'\n');
}

// The styles whose reading is one of `readings`, as a list for IN (...).
QString stylesReadAs(std::initializer_list<StyleReading> readings)
{
    // The numbers come out in the table's order, separated by commas, ready to stand between the
    // parentheses that the script already has.
    QStringList styles;
    for (const ConvertStyle &entry : convertStyles()) {
        if (std::find(readings.begin(), readings.end(), entry.reading) != readings.end())
            styles << QString::number(entry.style);
    }
    // PostgreSQL does not accept an empty IN (). Each set of readings asked for in
    // postgresInstallScript therefore needs at least one style in the table, or the script fails
    // to install.
    return styles.join(QLatin1String(", "));
}

} // namespace postgres_functions

// Fills the marks of kScript from the table of styles and the table of accents, and gives the
// whole script ready for PQexec. It needs no connection. A change in either table changes the
// script as much as an edit of its text does, but databases that are already installed take it
// only when kScriptVersion is raised.
QByteArray postgresInstallScript()
{
    using R = StyleReading;
    // The two strings go together by position: translate() turns the nth character of the first
    // into the nth of the second. They must be equally long, since translate() deletes the
    // characters of the first that have no partner.
    const auto [from, to] = accentFoldTranslation();
    QString script = QString::fromUtf8(postgres_functions::kScript);
    // These lines take the place of the mark inside the CASE of duv_convert_text for timestamps.
    // The overload for dates goes through that function, so both write the same forms.
    script.replace(QLatin1String("@STYLE_CASES@"), postgres_functions::styleCases());
    // Sets `iso` in duv_convert_datetime. With one of these styles the text may have one-digit
    // months and days and any time that duv_make_datetime reads; with the others, a text that
    // starts with the year and hyphens is read only in the full stored form.
    script.replace(QLatin1String("@ISO_STYLES@"), postgres_functions::stylesReadAs({R::Iso}));
    // Both orders share one branch of duv_convert_datetime, because the regular expression is the
    // same: two short numbers and a year of four digits. Only the meaning of the first two
    // differs.
    script.replace(QLatin1String("@SLASHED_STYLES@"),
                   postgres_functions::stylesReadAs({R::MonthDayYear, R::DayMonthYear}));
    // Must stay a subset of the slashed styles, since it is tested only inside their branch. With
    // such a style "05/04/2024" calls duv_make_datetime(2024, 5, 4), which is 4 May; with the
    // other slashed ones it calls duv_make_datetime(2024, 4, 5), which is 5 April.
    script.replace(QLatin1String("@MONTH_FIRST_STYLES@"),
                   postgres_functions::stylesReadAs({R::MonthDayYear}));
    // For dates written as eight digits without separators: "20240405" is cut into 2024, 04 and
    // 05, and whatever follows is handed on as the time.
    script.replace(QLatin1String("@COMPACT_STYLES@"),
                   postgres_functions::stylesReadAs({R::Compact}));
    // The union of the lists above. The overload of duv_convert_datetime that takes a timestamp
    // uses it to refuse the same styles as the one that reads text, although it returns its value
    // untouched. A new reading has to be added here and given a branch in the text overload.
    script.replace(
        QLatin1String("@READ_STYLES@"),
        postgres_functions::stylesReadAs({R::MonthDayYear, R::DayMonthYear, R::Compact, R::Iso}));
    // This replacement must come before the next two: the slow way it inserts carries the marks
    // @FOLD_FROM@ and @FOLD_TO@ itself. In the other order they would stay in the script, and
    // translate() would take the names of the marks for its lists of letters. The "s" is the
    // parameter of duv_fold.
    script.replace(QLatin1String("@FOLD_CASES@"),
                   postgres_functions::foldCases(
                       QStringLiteral("s"),
                       QStringLiteral("translate(lower(s), U&'@FOLD_FROM@', U&'@FOLD_TO@')")));
    // The mark already stands inside U&'...', so only the body of the literal is put in. The pair
    // "á" and "a", for instance, gives \00e1 here and \0061 in the same place of the other list.
    script.replace(QLatin1String("@FOLD_FROM@"), postgres_functions::unicodeEscaped(from));
    script.replace(QLatin1String("@FOLD_TO@"), postgres_functions::unicodeEscaped(to));
    // The version is written by the last statement of the script, after a DELETE that leaves a
    // single row. As PQexec stops at the first error, the number is recorded only when everything
    // ahead of it has worked.
    script.replace(QLatin1String("@VERSION@"), QString::number(postgres_functions::kScriptVersion));
    return script.toUtf8();
}

// Writes the folding of duv_fold directly around an SQL expression, so that usual texts are folded
// without calling the function. `text` goes in unescaped and is repeated several times, so it must
// be a complete SQL expression that gives the same value each time; a costly one may be evaluated
// more than once.
QString postgresFoldExpression(const QString &text)
{
    // The fallback names duv_fold without its schema, so the statement has to run with duv_sys in
    // its search_path and the functions installed. Both sides of a comparison must fold alike: a
    // change to foldCases takes effect here at once, but in the database's duv_fold only after a
    // new install.
    return postgres_functions::foldCases(text, QLatin1String("duv_fold(") + text + u')');
}

// Brings the database up to kScriptVersion, or throws SqlError. On an idle connection it opens and
// ends its own transaction. Inside a caller's transaction it joins that one: the functions and the
// lock then last or go with the caller's commit or rollback, and after an error the caller has to
// roll back.
void installPostgresFunctions(PGconn *conn)
{
    // A database that holds this version or a later one needs nothing, not even the lock: the
    // usual case, and the only one a role that cannot create objects can open.
    if (postgres_functions::installedVersion(conn) >= postgres_functions::kScriptVersion)
        return;
    // Read committed, so that a waiter sees what the installer before it committed.
    const bool ownTransaction = PQtransactionStatus(conn) == PQTRANS_IDLE;
    // The lock is held until its transaction ends. Without this BEGIN each call would be a
    // transaction of its own, and the lock would be gone again before the second check of the
    // version.
    if (ownTransaction)
        postgres_functions::runOrThrow(conn, "BEGIN ISOLATION LEVEL READ COMMITTED");
    // BEGIN stays outside the try because there is nothing to roll back if it fails. From here on
    // a failure undoes the whole script, since PostgreSQL's CREATE statements are part of the
    // transaction like any other change.
    try {
        // Waits while another installer holds the lock. The SELECT returns a row, so its status is
        // PGRES_TUPLES_OK, one of the two that runOrThrow accepts.
        postgres_functions::runOrThrow(conn, postgres_functions::kLockStatement);
        // The version is read again because another connection may have installed it during the
        // wait. Two programs that open an empty database both read 0 at first; one takes the lock,
        // installs 5 and commits, and the other then gets the lock, reads 5 and skips the script.
        if (postgres_functions::installedVersion(conn) < postgres_functions::kScriptVersion)
            postgres_functions::runOrThrow(conn, postgresInstallScript().constData());
        // Commits the functions and the version together and releases the lock, which lets the
        // next waiter go on. A caller's transaction is left open, as it may hold other work.
        if (ownTransaction)
            postgres_functions::runOrThrow(conn, "COMMIT");
    } catch (...) {
        // Goes to PQexec directly and ignores the outcome: runOrThrow could throw here and replace
        // the error that explains the failure. PQclear accepts a null result, which a lost
        // connection may give.
        if (ownTransaction)
            PQclear(PQexec(conn, "ROLLBACK"));
        // Passes on the original exception with its type and the server's text. The connection is
        // idle again by then if the transaction was opened here and the rollback worked.
        throw;
    }
}

} // namespace plat::sql
