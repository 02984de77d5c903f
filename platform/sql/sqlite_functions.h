#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct sqlite3;

namespace plat::sql {

// Registers on one SQLite connection the SQL Server functions that the engine lacks (getdate,
// len, charindex, isnumeric, dateadd, datediff, datepart, year, month, day, left, right,
// duv_ceiling, replicate, space, newid, duv_fold, duv_convert_text, duv_convert_datetime, spid,
// duv_sqlserver_version), a like() that matches as SQL Server does without regard to case and
// accents, a replace() that gives what SQLite's own gives in time that grows with the text
// alone (SQLite's compares the pattern at every byte), and the collations CI_AI (text columns)
// and DUV_DATETIME (date-time columns).
// It also turns off the Bloom-filter join optimisation, which hashes the bytes of a value and so
// drops join rows whose keys are equal under CI_AI but differ in bytes ('camión' = 'CAMION').
// Call it once per connection, right after opening it. Throws SqlError when SQLite refuses.
//
// `stop`, when given, is asked every so often by the functions that one call can keep busy for
// long (like() over a long text, replicate and space of a large count, charindex and replace
// over long texts): true ends the statement as interrupted (SQLITE_INTERRUPT), as a progress
// handler ends it between the engine's own steps, which never come while a function runs. CI_AI
// asks it at each comparison and, once it says so, compares texts by their bytes: a sort hears
// no progress handler, and this ends it soon (the caller must then fail the statement). It must
// stay alive while the functions are installed.
using StatementStop = std::function<bool()>;
void installSqliteFunctions(sqlite3 *db, const StatementStop *stop = nullptr);

// Case and accent folding, one character to one character so that positions survive: a Latin
// letter with accents becomes the plain lower-case letter ('Á' → 'a', 'ñ' → 'n', 'Ç' → 'c');
// any other character becomes its lower case. charindex, LIKE and duv_fold use it on SQLite.
char32_t foldCharacter(char32_t c);

// The characters that foldCharacter maps to something other than their simple lower case, and
// what each becomes: the second and third arguments of PostgreSQL's translate(), so that
// duv_fold gives the same text on both engines. Both strings have the same length.
std::pair<QString, QString> accentFoldTranslation();

// The characters beyond ASCII whose fold is also what canonical decomposition without the
// combining marks U+0300 to U+036F and then ASCII lower case give: the accented Latin letters
// whose full lower case is one letter, and caseless characters that decompose into themselves
// (punctuation, symbols, 'ß', 'æ'). A text made only of these and ASCII folds the same through
// normalize() as through translate(), which costs the length of its list for every character.
// Ordered ranges, first and last included.
std::vector<std::pair<char32_t, char32_t>> decompositionFoldRanges();

} // namespace plat::sql
