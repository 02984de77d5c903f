/*
 * Turns a text of T-SQL statements into a list of engine statements for SQLite or PostgreSQL.
 * translate() tokenizes the text once, splitStatements() cuts the tokens into ranges, and a
 * StatementTranslator walks each range with a cursor, choosing the handler by the first word and
 * appending to one shared Translation. Parameters travel as private markers inside the written
 * text until finishParameters() gives them the engine's spelling, so that step has to come last.
 * Names pass through a few helpers that decide on quoting per dialect. A construct outside the
 * known grammar throws SqlError, and as nothing here catches it, one refused statement refuses the
 * whole text.
 */
#include "translator.h"

#include "sql_error.h"
#include "translator_internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace plat::sql {

namespace translator {

// Words that are PostgreSQL keywords it does not take as column or table names, plus those
// it takes only in some places: such a name goes out quoted.
const tsql::WordSet &postgresReserved()
{
    // Entries are written in upper case because WordSet::contains() raises the candidate before it
    // looks it up; an entry with a lower-case letter would never match. The set is built on the
    // first call and shared afterwards.
    static const tsql::WordSet words{"ALL",
                                     "ANALYSE",
                                     "ANALYZE",
                                     "AND",
                                     "ANY",
                                     "ARRAY",
                                     "AS",
                                     "ASC",
                                     "ASYMMETRIC",
                                     "AUTHORIZATION",
                                     "BINARY",
                                     "BOTH",
                                     "CASE",
                                     "CAST",
                                     "CHECK",
                                     "COLLATE",
                                     "COLLATION",
                                     "COLUMN",
                                     "CONCURRENTLY",
                                     "CONSTRAINT",
                                     "CREATE",
                                     "CROSS",
                                     "CURRENT_CATALOG",
                                     "CURRENT_DATE",
                                     "CURRENT_ROLE",
                                     "CURRENT_SCHEMA",
                                     "CURRENT_TIME",
                                     "CURRENT_TIMESTAMP",
                                     "CURRENT_USER",
                                     "DEFAULT",
                                     "DEFERRABLE",
                                     "DESC",
                                     "DISTINCT",
                                     "DO",
                                     "ELSE",
                                     "END",
                                     "EXCEPT",
                                     "FALSE",
                                     "FETCH",
                                     "FOR",
                                     "FOREIGN",
                                     "FREEZE",
                                     "FROM",
                                     "FULL",
                                     "GRANT",
                                     "GROUP",
                                     "HAVING",
                                     "ILIKE",
                                     "IN",
                                     "INITIALLY",
                                     "INNER",
                                     "INTERSECT",
                                     "INTO",
                                     "IS",
                                     "ISNULL",
                                     "JOIN",
                                     "LATERAL",
                                     "LEADING",
                                     "LEFT",
                                     "LIKE",
                                     "LIMIT",
                                     "LOCALTIME",
                                     "LOCALTIMESTAMP",
                                     "NATURAL",
                                     "NOT",
                                     "NOTNULL",
                                     "NULL",
                                     "OFFSET",
                                     "ON",
                                     "ONLY",
                                     "OR",
                                     "ORDER",
                                     "OUTER",
                                     "OVERLAPS",
                                     "PLACING",
                                     "PRIMARY",
                                     "REFERENCES",
                                     "RETURNING",
                                     "RIGHT",
                                     "SELECT",
                                     "SESSION_USER",
                                     "SIMILAR",
                                     "SOME",
                                     "SYMMETRIC",
                                     "SYSTEM_USER",
                                     "TABLE",
                                     "TABLESAMPLE",
                                     "THEN",
                                     "TO",
                                     "TRAILING",
                                     "TRUE",
                                     "UNION",
                                     "UNIQUE",
                                     "USER",
                                     "USING",
                                     "VARIADIC",
                                     "VERBOSE",
                                     "WHEN",
                                     "WHERE",
                                     "WINDOW",
                                     "WITH"};
    return words;
}

// SQLite keywords that it does not take as bare names and that T-SQL does not reserve, so
// that they can reach us unquoted.
const tsql::WordSet &sqliteReserved()
{
    // Consulted for bare words in identifier() and for catalog prefixes in catalogText(). A column
    // called Limit is an ordinary name in T-SQL and arrives without brackets, so without this list
    // it would reach SQLite as a keyword.
    static const tsql::WordSet words{"AUTOINCREMENT", "DEFERRABLE", "FILTER",  "INDEXED",
                                     "ISNULL",        "LIMIT",      "NATURAL", "NOTHING",
                                     "NOTNULL",       "RETURNING",  "USING",   "WINDOW"};
    return words;
}

// Tells whether a name can go out without quotes: ASCII letters and underscore anywhere, digits
// and '$' from the second character on. T1 and a$b pass; 1T, #tmp and names with spaces or
// accented letters do not.
bool isPlainName(QStringView name)
{
    // An empty name has to count as not plain, or the callers would write nothing at all where a
    // name belongs.
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
        const bool digit = u >= u'0' && u <= u'9';
        if (!letter && !(i > 0 && (digit || u == u'$')))
            return false;
    }
    return true;
}

// Wraps a value in double quotes for either engine and doubles the quotes inside it, so that a"b
// becomes "a""b" and cannot end the identifier early. It does not change case; PostgreSQL callers
// lower the value first.
QString doubleQuoted(const QString &value)
{
    QString out;
    // Room for the two outer quotes; doubled inner quotes may still make the string grow.
    out.reserve(value.size() + 2);
    out += u'"';
    for (QChar c : value) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace translator

// Takes over the two resolvers. translate() hands out pointers to these members through the
// context, so the Translator has to live until the call returns.
Translator::Translator(Dialect dialect, TextColumnResolver textColumns,
                       ContainsIndexResolver containsIndexes)
    : m_dialect(dialect)
    , m_textColumns(std::move(textColumns))
    , m_containsIndexes(std::move(containsIndexes))
{}

// Translates the whole text against currentCatalog, the catalog whose prefix tableName() drops
// from names. An empty text gives no ranges and so a result without statements.
Translation Translator::translate(const QString &tsql, const QString &currentCatalog) const
{
    Translation result;
    // The context and the token offsets refer to this view, the token vector and the result, all
    // of which live on this stack frame; nothing built from the context may outlive the call.
    const QStringView sql(tsql);
    const std::vector<Token> tokens = tokenizeTsql(sql);
    tsql::Context context;
    context.dialect = m_dialect;
    context.textColumns = &m_textColumns;
    context.containsIndexes = &m_containsIndexes;
    context.currentCatalog = currentCatalog;
    context.sql = sql;
    context.tokens = &tokens;
    context.result = &result;
    // Each range gets a fresh StatementTranslator, so cursor, nesting depth and parameter
    // numbering start again per statement, while the result accumulates over all of them.
    for (const auto &[begin, end] : tsql::splitStatements(context)) {
        tsql::StatementTranslator statement(context, begin, end);
        statement.translate();
    }
    // Counts the parameters of the source text, not the markers written. finishParameters() has
    // already refused a statement whose distinct markers do not add up to its own count, so the
    // caller can rely on this total matching the output.
    for (const Token &t : tokens) {
        if (t.kind == Token::Kind::Parameter)
            ++result.parameterCount;
    }
    return result;
}

namespace tsql {

// Copies an ASCII word in upper case into buffer, without a terminator; the caller must use
// *length. On false, when the word is too long or not ASCII, *length is left untouched and the
// buffer may be partly written.
bool upperAscii(QStringView word, char *buffer, int capacity, int *length)
{
    if (word.size() > capacity)
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t u = word[i].unicode();
        // No keyword has a character outside ASCII, so such a word can be turned down at once
        // instead of being folded by Unicode rules.
        if (u >= 128)
            return false;
        if (u >= u'a' && u <= u'z')
            u -= 32;
        buffer[i] = char(u);
    }
    *length = int(word.size());
    return true;
}

// Compares a word with a keyword, ignoring the case of ASCII letters. The keyword must be given in
// upper case, since only the word's side is raised.
bool sameWord(QStringView word, const char *upper)
{
    // Clearing bit 0x20 makes both cases of a letter equal: 's' is 0x73 and 'S' is 0x53, and both
    // give 0x53. This is just a quick way out for the long chains of comparisons in translate();
    // some symbols pass it too, and the loop below settles the match.
    if (word.isEmpty() || (word[0].unicode() & ~char16_t(0x20)) != char16_t(upper[0] & ~0x20))
        return false;
    const size_t n = std::strlen(upper);
    if (size_t(word.size()) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t u = word[qsizetype(i)].unicode();
        if (u >= u'a' && u <= u'z')
            u -= 32;
        // The cast to unsigned char keeps a byte above 127 from being sign-extended on platforms
        // where char is signed.
        if (u != char16_t(static_cast<unsigned char>(upper[i])))
            return false;
    }
    return true;
}

// Stores views of the given strings, not copies, so the pointers must stay valid as long as the
// set. String literals, as used here, do.
WordSet::WordSet(std::initializer_list<const char *> words)
{
    for (const char *w : words)
        m_words.insert(std::string_view(w));
}

// Looks a word up regardless of ASCII case.
bool WordSet::contains(QStringView word) const
{
    // A word longer than this buffer is reported as absent without a lookup, so no entry may
    // exceed 40 characters.
    char buffer[40];
    int length = 0;
    if (!upperAscii(word, buffer, int(sizeof buffer), &length))
        return false;
    return m_words.count(std::string_view(buffer, size_t(length))) != 0;
}

const WordSet &reservedWords()
{
    // None of these words appears in sqliteReserved(), which exists for names that T-SQL lets
    // through bare. A word moved between the two lists should keep that so.
    static const WordSet words{"ADD",
                               "ALL",
                               "ALTER",
                               "AND",
                               "ANY",
                               "AS",
                               "ASC",
                               "AUTHORIZATION",
                               "BACKUP",
                               "BEGIN",
                               "BETWEEN",
                               "BREAK",
                               "BROWSE",
                               "BULK",
                               "BY",
                               "CASCADE",
                               "CASE",
                               "CHECK",
                               "CHECKPOINT",
                               "CLOSE",
                               "CLUSTERED",
                               "COALESCE",
                               "COLLATE",
                               "COLUMN",
                               "COMMIT",
                               "COMPUTE",
                               "CONSTRAINT",
                               "CONTAINS",
                               "CONTAINSTABLE",
                               "CONTINUE",
                               "CONVERT",
                               "CREATE",
                               "CROSS",
                               "CURRENT",
                               "CURRENT_DATE",
                               "CURRENT_TIME",
                               "CURRENT_TIMESTAMP",
                               "CURRENT_USER",
                               "CURSOR",
                               "DATABASE",
                               "DBCC",
                               "DEALLOCATE",
                               "DECLARE",
                               "DEFAULT",
                               "DELETE",
                               "DENY",
                               "DESC",
                               "DISK",
                               "DISTINCT",
                               "DISTRIBUTED",
                               "DOUBLE",
                               "DROP",
                               "DUMP",
                               "ELSE",
                               "END",
                               "ERRLVL",
                               "ESCAPE",
                               "EXCEPT",
                               "EXEC",
                               "EXECUTE",
                               "EXISTS",
                               "EXIT",
                               "EXTERNAL",
                               "FETCH",
                               "FILE",
                               "FILLFACTOR",
                               "FOR",
                               "FOREIGN",
                               "FREETEXT",
                               "FREETEXTTABLE",
                               "FROM",
                               "FULL",
                               "FUNCTION",
                               "GOTO",
                               "GRANT",
                               "GROUP",
                               "HAVING",
                               "HOLDLOCK",
                               "IDENTITY",
                               "IDENTITY_INSERT",
                               "IDENTITYCOL",
                               "IF",
                               "IN",
                               "INDEX",
                               "INNER",
                               "INSERT",
                               "INTERSECT",
                               "INTO",
                               "IS",
                               "JOIN",
                               "KEY",
                               "KILL",
                               "LEFT",
                               "LIKE",
                               "LINENO",
                               "LOAD",
                               "MERGE",
                               "NATIONAL",
                               "NOCHECK",
                               "NONCLUSTERED",
                               "NOT",
                               "NULL",
                               "NULLIF",
                               "OF",
                               "OFF",
                               "OFFSETS",
                               "ON",
                               "OPEN",
                               "OPENDATASOURCE",
                               "OPENQUERY",
                               "OPENROWSET",
                               "OPENXML",
                               "OPTION",
                               "OR",
                               "ORDER",
                               "OUTER",
                               "OVER",
                               "PERCENT",
                               "PIVOT",
                               "PLAN",
                               "PRECISION",
                               "PRIMARY",
                               "PRINT",
                               "PROC",
                               "PROCEDURE",
                               "PUBLIC",
                               "RAISERROR",
                               "READ",
                               "READTEXT",
                               "RECONFIGURE",
                               "REFERENCES",
                               "REPLICATION",
                               "RESTORE",
                               "RESTRICT",
                               "RETURN",
                               "REVERT",
                               "REVOKE",
                               "RIGHT",
                               "ROLLBACK",
                               "ROWCOUNT",
                               "ROWGUIDCOL",
                               "RULE",
                               "SAVE",
                               "SCHEMA",
                               "SELECT",
                               "SESSION_USER",
                               "SET",
                               "SETUSER",
                               "SHUTDOWN",
                               "SOME",
                               "STATISTICS",
                               "SYSTEM_USER",
                               "TABLE",
                               "TABLESAMPLE",
                               "TEXTSIZE",
                               "THEN",
                               "TO",
                               "TOP",
                               "TRAN",
                               "TRANSACTION",
                               "TRIGGER",
                               "TRUNCATE",
                               "TRY_CONVERT",
                               "TSEQUAL",
                               "UNION",
                               "UNIQUE",
                               "UNPIVOT",
                               "UPDATE",
                               "UPDATETEXT",
                               "USE",
                               "USER",
                               "VALUES",
                               "VARYING",
                               "VIEW",
                               "WAITFOR",
                               "WHEN",
                               "WHERE",
                               "WHILE",
                               "WITH",
                               "WRITETEXT"};
    return words;
}

// ---------------------------------------------------------------------------------------------
// Splitting into statements

namespace translator {

// The words that matter to splitting a text into statements.
enum class SplitWord : quint8 {
    // Stands for symbols, literals, quoted names and words of no interest. A bracketed [Select]
    // therefore never looks like the start of a statement.
    None,
    Use,
    Create,
    Alter,
    Drop,
    Truncate,
    Begin,
    Commit,
    Rollback,
    Declare,
    Merge,
    Print,
    While,
    If,
    Exec,
    Insert,
    Update,
    Delete,
    Set,
    Select,
    Values,
    Table,
    Index,
    On,
    For,
    Of,
    Union,
    All,
    Except,
    Intersect,
    As,
    With
};

// Maps a word to its SplitWord in one lookup, so that splitStatements() can compare enum values
// instead of strings. EXEC and EXECUTE give the same value.
SplitWord splitWord(QStringView word)
{
    using W = SplitWord;
    static const std::unordered_map<std::string_view, SplitWord> words{{"USE", W::Use},
                                                                       {"CREATE", W::Create},
                                                                       {"ALTER", W::Alter},
                                                                       {"DROP", W::Drop},
                                                                       {"TRUNCATE", W::Truncate},
                                                                       {"BEGIN", W::Begin},
                                                                       {"COMMIT", W::Commit},
                                                                       {"ROLLBACK", W::Rollback},
                                                                       {"DECLARE", W::Declare},
                                                                       {"MERGE", W::Merge},
                                                                       {"PRINT", W::Print},
                                                                       {"WHILE", W::While},
                                                                       {"IF", W::If},
                                                                       {"EXEC", W::Exec},
                                                                       {"EXECUTE", W::Exec},
                                                                       {"INSERT", W::Insert},
                                                                       {"UPDATE", W::Update},
                                                                       {"DELETE", W::Delete},
                                                                       {"SET", W::Set},
                                                                       {"SELECT", W::Select},
                                                                       {"VALUES", W::Values},
                                                                       {"TABLE", W::Table},
                                                                       {"INDEX", W::Index},
                                                                       {"ON", W::On},
                                                                       {"FOR", W::For},
                                                                       {"OF", W::Of},
                                                                       {"UNION", W::Union},
                                                                       {"ALL", W::All},
                                                                       {"EXCEPT", W::Except},
                                                                       {"INTERSECT", W::Intersect},
                                                                       {"AS", W::As},
                                                                       {"WITH", W::With}};
    // Long enough for the longest key, INTERSECT with 9 letters. Longer words fail in upperAscii()
    // and come back as None, which is right as long as no key outgrows the buffer.
    char buffer[12];
    int length = 0;
    if (!upperAscii(word, buffer, int(sizeof buffer), &length))
        return W::None;
    const auto it = words.find(std::string_view(buffer, size_t(length)));
    return it == words.end() ? W::None : it->second;
}

} // namespace translator

// Cuts the tokens into half-open ranges [begin, end), one per statement, in source order.
// Semicolons belong to no range, and empty statements, as in ";;", leave none. The split rests on
// keywords and parentheses alone; the grammar is checked later by StatementTranslator.
std::vector<std::pair<int, int>> splitStatements(const Context &context)
{
    using W = translator::SplitWord;
    const std::vector<Token> &tokens = *context.tokens;
    const int n = int(tokens.size());
    // Each token's word, once: symbols are None, '(' and ')' are told apart below.
    std::vector<translator::SplitWord> words(size_t(n), W::None);
    for (int i = 0; i < n; ++i) {
        const Token &t = tokens[size_t(i)];
        if (t.kind == Token::Kind::Word)
            words[size_t(i)] = translator::splitWord(context.sql.mid(t.start, t.length));
    }
    // Tests token i for a one-character symbol. There is no bounds check: i must lie within the
    // tokens.
    auto symbol = [&](int i, char16_t c) {
        const Token &t = tokens[size_t(i)];
        return t.kind == Token::Kind::Symbol && t.length == 1 && context.sql[t.start] == c;
    };

    std::vector<std::pair<int, int>> ranges;
    // State of the statement being read: its first token and the depth of open parentheses.
    // Together with the three flags below it is reset by close().
    int start = 0;
    int depth = 0;
    bool ifBodyPending = false; // an IF statement's body belongs to it
    bool sawValues = false;     // INSERT ... VALUES (...) is complete; a SELECT starts anew
    bool withBodyTaken = false; // WITH ... AS (...) has met the statement its names serve
    // Ends the current statement before token `end` and begins the next one there. The state must
    // be reset with it, or a VALUES or an open parenthesis would influence the statement that
    // follows.
    auto close = [&](int end) {
        if (end > start)
            ranges.emplace_back(start, end);
        start = end;
        depth = 0;
        ifBodyPending = false;
        sawValues = false;
        withBodyTaken = false;
    };
    // Whether token i, at depth 0 inside the statement begun at `start`, begins another one:
    // T-SQL needs no separator between statements.
    auto startsStatement = [&](int i) {
        // The caller guarantees i > start, so both words[start] and words[i - 1] exist.
        const W first = words[size_t(start)];
        // Checked before the word itself is looked at: in USE A SELECT 1 the name is token start +
        // 1, and SELECT, at start + 2, begins the next statement. A name that is also a keyword
        // does not cut the USE in two.
        if (first == W::Use)
            return i >= start + 2; // USE takes exactly one name
        const W w = words[size_t(i)];
        if (w == W::None)
            return false;
        // The preceding word decides many cases, because one keyword can either open a statement
        // or continue a clause.
        const W prev = words[size_t(i - 1)];
        const bool alterTable =
            first == W::Alter && start + 1 < n && words[size_t(start + 1)] == W::Table;
        // These statements may hold statement words as part of a definition, such as ON DELETE or
        // CURSOR FOR SELECT.
        const bool definition = first == W::Create || first == W::Alter || first == W::Declare;
        // WITH C AS (...) SELECT ...: the first statement word after a closing parenthesis is
        // the one the common table expressions belong to.
        if (first == W::With && !withBodyTaken && symbol(i - 1, u')') &&
            (w == W::Select || w == W::Insert || w == W::Update || w == W::Delete ||
             w == W::Merge)) {
            // Remembered so that this exemption applies once: a later SELECT after another closing
            // parenthesis goes through the switch like any other.
            withBodyTaken = true;
            return false;
        }
        bool starts = false;
        switch (w) {
        case W::Alter:
        case W::Drop:
            starts = !alterTable; // ALTER TABLE T ALTER COLUMN / DROP COLUMN
            break;
        case W::Use:
        case W::Create:
        case W::Truncate:
        case W::Begin:
        case W::Commit:
        case W::Rollback:
        case W::Declare:
        case W::Merge:
        case W::Print:
        case W::While:
            starts = true;
            break;
        case W::If:
            starts = prev != W::Table && prev != W::Index; // DROP TABLE IF EXISTS
            break;
        case W::Exec:
            // INSERT INTO T EXEC P is one statement, with EXEC as the source of its rows. Once
            // VALUES has been seen the INSERT has its rows, and EXEC begins a new statement.
            starts = !(first == W::Insert && !sawValues);
            break;
        case W::Insert:
        case W::Update:
        case W::Delete:
            // ON DELETE CASCADE, FOR UPDATE, INSTEAD OF INSERT belong to their definition.
            starts = !(definition && (prev == W::On || prev == W::For || prev == W::Of));
            break;
        case W::Set:
            // SET continues UPDATE T SET and ALTER DATABASE D SET, and in a definition also ON
            // DELETE SET NULL, where the word before it is DELETE or UPDATE.
            starts = first != W::Update && first != W::Alter &&
                     !(definition && (prev == W::Delete || prev == W::Update));
            break;
        case W::Select:
            // A SELECT stays in its statement after a set operator, after AS (a view's body),
            // after FOR (a cursor's query) and as the row source of an INSERT without VALUES. In
            // INSERT INTO T VALUES (1) SELECT 2 the second part does stand alone.
            starts = prev != W::Union && prev != W::All && prev != W::Except &&
                     prev != W::Intersect && prev != W::As && prev != W::For &&
                     !(first == W::Insert && !sawValues);
            break;
        default:
            break;
        }
        // The first statement word after an IF is its body and uses up the flag; the next one
        // starts afresh. IF OBJECT_ID('T') IS NOT NULL DROP TABLE T SELECT 1 thus gives two
        // ranges: DROP stays with the IF and SELECT opens the second.
        if (starts && ifBodyPending) {
            ifBodyPending = false;
            return false;
        }
        return starts;
    };

    for (int i = 0; i < n; ++i) {
        // A semicolon ends the statement at any depth, and close() puts depth back to 0, so an
        // unclosed parenthesis does not swallow the statements after it.
        if (symbol(i, u';')) {
            close(i);
            // close() left start on the semicolon itself; the next statement begins behind it.
            start = i + 1;
            continue;
        }
        // Words inside parentheses are skipped, which keeps subqueries, column lists and function
        // arguments from being taken for statements.
        if (i > start && depth == 0 && startsStatement(i))
            close(i);
        // This has to follow the possible close(i) above, which makes token i the first of a new
        // statement; only then is it known whether that statement is an IF.
        if (i == start)
            ifBodyPending = words[size_t(i)] == W::If;
        // Depth changes after the test above, so a closing parenthesis is still judged as inside
        // and the token after it as outside. A stray ')' does not take the depth below 0, which
        // would disable the test for the rest of the statement.
        if (symbol(i, u'('))
            ++depth;
        else if (symbol(i, u')') && depth > 0)
            --depth;
        else if (depth == 0 && words[size_t(i)] == W::Values)
            sawValues = true;
    }
    // The last statement usually has no separator behind it. For a text without tokens this adds
    // nothing.
    close(n);
    return ranges;
}

// ---------------------------------------------------------------------------------------------
// Cursor and errors

DepthGuard::DepthGuard(StatementTranslator &translator)
    : m_translator(translator)
{
    // Bounds the recursion on nested constructs: 120 live guards pass and one more throws, so
    // deeply nested input ends in an error instead of exhausting the stack.
    if (++m_translator.m_depth > 120) {
        throw SqlError::unsupported(QStringLiteral("anidamiento excesivo"),
                                    m_translator.statementText());
    }
}

DepthGuard::~DepthGuard()
{
    // Runs on normal return and while an exception unwinds, so the depth falls again with each
    // nested call that is left.
    --m_translator.m_depth;
}

// Works on tokens [begin, end) of the shared vector. m_pos is the cursor, an absolute token index,
// and starts on the first word, which the handlers consume themselves.
StatementTranslator::StatementTranslator(const Context &context, int begin, int end)
    : m_ctx(context)
    , m_tokens(*context.tokens)
    , m_begin(begin)
    , m_end(end)
    , m_pos(begin)
{}

// Looks at a token relative to the cursor. Past the end of this statement it gives nullptr even
// when more tokens follow, so lookahead cannot run into the next statement.
const Token *StatementTranslator::at(int ahead) const
{
    const int i = m_pos + ahead;
    return i < m_end ? &m_tokens[size_t(i)] : nullptr;
}

// Takes an absolute token index, unlike at() and the is...() tests, which count from the cursor.
// The index is not checked, so callers must know that the token exists.
QStringView StatementTranslator::textOf(int index) const
{
    const Token &t = m_tokens[size_t(index)];
    return m_ctx.sql.mid(t.start, t.length);
}

// The token's value as tokenValue() yields it, for names and strings whose delimiters must not get
// into the output. Use textOf() for the spelling in the source.
QString StatementTranslator::valueOf(int index) const
{
    return tokenValue(m_ctx.sql, m_tokens[size_t(index)]);
}

QString StatementTranslator::upperWord(int index) const
{
    return textOf(index).toString().toUpper();
}

// Matches unquoted words only, so a name written [FROM] is not mistaken for the keyword. False
// past the end of the statement.
bool StatementTranslator::isWord(int ahead, const char *upper) const
{
    const Token *t = at(ahead);
    return t && t->kind == Token::Kind::Word && sameWord(m_ctx.sql.mid(t->start, t->length), upper);
}

bool StatementTranslator::isSymbol(int ahead, char16_t c) const
{
    const Token *t = at(ahead);
    return t && t->kind == Token::Kind::Symbol && t->length == 1 && m_ctx.sql[t->start] == c;
}

// Accepts reserved words too: a caller that could meet a keyword in this place has to test for it
// first.
bool StatementTranslator::isNameToken(int ahead) const
{
    const Token *t = at(ahead);
    return t && (t->kind == Token::Kind::Word || t->kind == Token::Kind::QuotedName);
}

// Moves the cursor only on a match, so alternatives can be tried one after another with || or
// else-if without backing up.
bool StatementTranslator::acceptWord(const char *upper)
{
    if (!isWord(upper))
        return false;
    ++m_pos;
    return true;
}

// For words the grammar requires: throws where acceptWord() would return false.
void StatementTranslator::expectWord(const char *upper)
{
    if (!acceptWord(upper))
        syntaxError();
}

bool StatementTranslator::acceptSymbol(char16_t c)
{
    if (!isSymbol(c))
        return false;
    ++m_pos;
    return true;
}

void StatementTranslator::expectSymbol(char16_t c)
{
    if (!acceptSymbol(c))
        syntaxError();
}

// Whatever is left of a statement once its grammar is done is a construct we do not handle.
void StatementTranslator::expectEnd()
{
    if (atEnd())
        return;
    // A leftover symbol or literal points to malformed text, while a leftover word is likely a
    // clause that the engines' translation lacks; the two are reported as different kinds of
    // error.
    if (at()->kind != Token::Kind::Word)
        syntaxError();
    // FOR alone would say little, so the word after it is added: a trailing FOR XML is reported as
    // "FOR XML".
    if (isWord("FOR") && at(1) && at(1)->kind == Token::Kind::Word)
        unsupported(QStringLiteral("FOR %1").arg(upperWord(m_pos + 1)));
    if (isWord("OPTION"))
        unsupported(QStringLiteral("OPTION (...)"));
    unsupported(upperWord(m_pos));
}

// Throws with the token under the cursor as the place of the error, so callers should not move
// past the offending token first. It does not return, and callers rely on that.
void StatementTranslator::syntaxError() const
{
    const QString near = atEnd() ? QStringLiteral("fin de la sentencia") : textOf(m_pos).toString();
    throw SqlError(SqlError::Kind::Syntax,
                   QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(near), QString(),
                   statementText());
}

// Throws as well, so the code after a call needs no else branch.
void StatementTranslator::unsupported(const QString &construct) const
{
    throw SqlError::unsupported(construct, statementText());
}

// The source text of this statement alone, for error reports: from the start of its first token to
// the end of its last, with inner spacing and comments kept and the separator left out.
QString StatementTranslator::statementText() const
{
    // Without tokens there is no m_end - 1 to read.
    if (m_end <= m_begin)
        return QString();
    const int from = m_tokens[size_t(m_begin)].start;
    const int to = m_tokens[size_t(m_end - 1)].end();
    return m_ctx.sql.mid(from, to - from).toString();
}

// ---------------------------------------------------------------------------------------------
// Output

TranslatedStatement &StatementTranslator::addStatement(Kind kind)
{
    // The reference points into a vector, so it is valid just until the next addStatement(). Fill
    // the entry in at once and do not hold on to it.
    TranslatedStatement &s = m_ctx.result->statements.emplace_back();
    s.kind = kind;
    return s;
}

void StatementTranslator::emitSql(const QString &text)
{
    addStatement(Kind::Sql).text = text;
}

// Gives the next parameter a local index, from 0, wrapped in two marker characters. A rewrite may
// move the returned text or insert it twice; the index lets finishParameters() recognise it
// wherever it ends up.
QString StatementTranslator::parameterMarker()
{
    QString marker;
    marker += QChar(parameterOpen);
    marker += QString::number(m_parameters++);
    marker += QChar(parameterClose);
    return marker;
}

// Gives the parameter markers of the statements written since `firstEmitted` their engine
// spelling. Each engine statement numbers its own parameters from 1 in input order; SQLite
// keeps plain "?" unless a rewrite moved or repeated one, in which case all are "?n".
void StatementTranslator::finishParameters(size_t firstEmitted)
{
    // The parameters in this statement's source, to be compared at the end with those that reached
    // the output.
    int expected = 0;
    for (int i = m_begin; i < m_end; ++i) {
        if (m_tokens[size_t(i)].kind == Token::Kind::Parameter)
            ++expected;
    }
    int written = 0;
    int highestSoFar = -1;
    std::vector<TranslatedStatement> &statements = m_ctx.result->statements;
    for (size_t s = firstEmitted; s < statements.size(); ++s) {
        QString &text = statements[s].text;
        // Leaves statements without parameters as they are, and also guarantees that `distinct`
        // below is not empty when front() and back() are called.
        if (!text.contains(QChar(parameterOpen)))
            continue;
        // The local indices, in the order they appear.
        QVarLengthArray<int, 16> order;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QChar(parameterOpen))
                continue;
            int value = 0;
            // Reads the decimal index up to the closing marker character; the outer loop's ++i
            // then steps over that character.
            for (++i; i < text.size() && text[i] != QChar(parameterClose); ++i)
                value = value * 10 + (text[i].unicode() - u'0');
            order.append(value);
        }
        // A parameter that a rewrite repeated is to be bound once, so duplicates go. For markers
        // 1, 0, 1 the order is {1, 0, 1} and distinct is {0, 1}.
        QVarLengthArray<int, 16> distinct = order;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // One source statement may become several engine statements. Each must take inputs that
        // come after those of the one before; a shared or earlier input could not be given by
        // numbering from 1 within the statement, so it is refused.
        if (distinct.front() <= highestSoFar)
            unsupported(QStringLiteral("parámetros en orden distinto del escrito"));
        highestSoFar = distinct.back();
        // Plain "?" binds by position, which works only if every parameter appears once and in
        // ascending order.
        bool inOrder = order.size() == distinct.size();
        for (qsizetype i = 1; inOrder && i < order.size(); ++i)
            inOrder = order[i] > order[i - 1];

        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Copies the text between markers in one piece and replaces each marker; once none is
            // left, the rest is copied and the loop ends.
            const qsizetype marker = text.indexOf(QChar(parameterOpen), i);
            if (marker < 0) {
                out += QStringView(text).mid(i);
                break;
            }
            out += QStringView(text).mid(i, marker - i);
            int value = 0;
            for (i = marker + 1; i < text.size() && text[i] != QChar(parameterClose); ++i)
                value = value * 10 + (text[i].unicode() - u'0');
            // The rank among the distinct indices, from 1. Markers 1, 0, 1 become $2, $1, $2 on
            // PostgreSQL and ?2, ?1, ?2 on SQLite, with a parameterCount of 2. In a following
            // statement markers 2 and 3 rank 1 and 2 and stay "?" and "?" on SQLite.
            const int rank =
                int(std::lower_bound(distinct.begin(), distinct.end(), value) - distinct.begin()) +
                1;
            if (m_ctx.dialect == Dialect::PostgreSQL)
                out += u'$' + QString::number(rank);
            else if (inOrder)
                out += u'?';
            else
                out += u'?' + QString::number(rank);
        }
        text = out;
        statements[s].parameterCount = int(distinct.size());
        written += int(distinct.size());
    }
    // Catches a parameter that no output holds, for instance one in the skipped tail of a CREATE
    // DATABASE. Dropping it silently would leave the caller with a value that has nowhere to go.
    if (written != expected)
        unsupported(QStringLiteral("parámetro '?' en esta sentencia"));
}

// ---------------------------------------------------------------------------------------------
// Names

QString StatementTranslator::quotedIdentifier(const QString &value) const
{
    if (m_ctx.dialect == Dialect::SQLite)
        return sql::translator::doubleQuoted(value);
    if (sql::translator::isPlainName(value) && !sql::translator::postgresReserved().contains(value))
        return value;
    return sql::translator::doubleQuoted(value.toLower());
}

// A table, column or alias name: SQLite keeps it as written (quoted when it was); PostgreSQL
// gets it unquoted, so that it folds to lower case as the tables were created, unless it needs
// quoting, and then in lower case.
QString StatementTranslator::identifier(int index) const
{
    const Token &t = m_tokens[size_t(index)];
    if (t.kind == Token::Kind::QuotedName)
        return quotedIdentifier(valueOf(index));
    const QStringView text = textOf(index);
    if (m_ctx.dialect == Dialect::SQLite) {
        // A bare '#' is no part of an SQLite name, so #tmp has to go out as "#tmp".
        if (text.front() == u'#' || sql::translator::sqliteReserved().contains(text))
            return sql::translator::doubleQuoted(text.toString());
        return text.toString();
    }
    // The '#' of a temporary table fails isPlainName(), so it takes the quoted, lower-case path
    // below without a test of its own.
    if (sql::translator::isPlainName(text) && !sql::translator::postgresReserved().contains(text))
        return text.toString();
    return sql::translator::doubleQuoted(text.toString().toLower());
}

// Names in CREATE TABLE and its companions go out quoted on SQLite.
QString StatementTranslator::ddlIdentifier(int index) const
{
    if (m_ctx.dialect == Dialect::SQLite)
        return sql::translator::doubleQuoted(valueOf(index));
    return identifier(index);
}

// The catalog prefix of a table name. Unlike quotedIdentifier() it leaves a plain name bare on
// SQLite, even if the source had it in brackets, and quotes just what SQLite could not read bare.
QString StatementTranslator::catalogText(int index) const
{
    const QString value = valueOf(index);
    if (m_ctx.dialect == Dialect::SQLite) {
        return sql::translator::isPlainName(value) &&
                       !sql::translator::sqliteReserved().contains(value)
                   ? value
                   : sql::translator::doubleQuoted(value);
    }
    return quotedIdentifier(value);
}

// A select-list alias. PostgreSQL would fold it, so it is recorded with its case.
QString StatementTranslator::columnAlias(int index)
{
    const Token &t = m_tokens[size_t(index)];
    if (t.kind == Token::Kind::Word) {
        // The key is the folded name, as PostgreSQL reports the column, and the value is the
        // spelling in the query: AS Total is recorded as total to Total, which allows the original
        // case to be restored.
        if (m_ctx.dialect == Dialect::PostgreSQL) {
            const QString value = textOf(index).toString();
            m_ctx.result->aliases.insert(value.toLower(), value);
        }
        return identifier(index);
    }
    // An alias written as a quoted name or a string goes out as an identifier, never as a string
    // literal.
    const QString value = valueOf(index);
    if (m_ctx.dialect == Dialect::PostgreSQL)
        m_ctx.result->aliases.insert(value.toLower(), value);
    return quotedIdentifier(value);
}

// Reads a name of one to four parts and stores token indices, with -1 for a part left out. For
// CAT..T the result is {CAT, -1, T} with a count of 3. The cursor ends behind the last part.
NameParts StatementTranslator::parseNameParts()
{
    NameParts parts;
    if (!isNameToken())
        syntaxError();
    parts.part[0] = m_pos++;
    parts.count = 1;
    // In T.* the dot belongs to the star, so the name stops before it and the caller finds ".*" at
    // the cursor.
    while (isSymbol(u'.') && !isSymbol(1, u'*')) {
        // Tested before a part is stored, which also keeps the writes within four entries.
        if (parts.count == 4)
            syntaxError();
        ++m_pos;
        if (isSymbol(u'.')) {
            // The second dot is not consumed here; the next round takes it as the separator before
            // the following part.
            parts.part[parts.count++] = -1; // CAT..T
            continue;
        }
        if (!isNameToken())
            syntaxError();
        parts.part[parts.count++] = m_pos++;
    }
    // Only the owner may be left out: CAT..T, CAT..T.Col.
    for (int i = 0; i < parts.count; ++i) {
        // A gap is valid at index 1 of three or four parts. This also rejects a name that breaks
        // off after the gap, as in CAT..*, where the count stays at 2.
        if (parts.part[i] < 0 && !(i == 1 && parts.count >= 3))
            syntaxError();
    }
    return parts;
}

// The engines provide SQL Server's catalog views under these names.
QString StatementTranslator::systemView(const QString &owner, const QString &table) const
{
    const QString t = table.toLower();
    if (owner.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0) {
        if (t == QLatin1String("objects"))
            return QStringLiteral("sys_objects");
        if (t == QLatin1String("tables"))
            return QStringLiteral("sys_tables");
        if (t == QLatin1String("databases"))
            return QStringLiteral("sysdatabases");
    } else if (owner.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0) {
        if (t == QLatin1String("columns"))
            return QStringLiteral("information_schema_columns");
        if (t == QLatin1String("tables"))
            return QStringLiteral("information_schema_tables");
        // Throws, so nothing in this schema falls through to the ordinary tables, where it would
        // fail later with a less clear message.
        unsupported(QStringLiteral("INFORMATION_SCHEMA.%1").arg(table.toUpper()));
    }
    // The older views are recognised under any owner or none, so sysobjects, dbo.sysobjects and
    // sys.sysobjects give the same name, in lower case.
    static const char *const views[] = {"sysobjects",   "syscolumns",   "systypes",    "sysindexes",
                                        "sysindexkeys", "sysdatabases", "sysprocesses"};
    for (const char *v : views) {
        if (t == QLatin1String(v))
            return t;
    }
    // Has to come after the list above, since the older names are valid under sys too.
    if (owner.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0)
        unsupported(QStringLiteral("sys.%1").arg(table.toLower()));
    return QString();
}

// Records a catalog that the text refers to, once, ignoring case; the spelling met first is the
// one kept.
void StatementTranslator::noteCatalog(const QString &catalog)
{
    for (const QString &c : std::as_const(m_ctx.result->catalogs)) {
        if (c.compare(catalog, Qt::CaseInsensitive) == 0)
            return;
    }
    m_ctx.result->catalogs.append(catalog);
}

// [[CAT.]owner.]T: the owner goes; another catalog stays and is recorded; catalog views get
// the engine's names.
TableName StatementTranslator::tableName(const NameParts &parts, bool ddl)
{
    if (parts.count == 4)
        unsupported(QStringLiteral("servidor vinculado (nombre de cuatro partes)"));
    if (parts.part[0] < 0)
        syntaxError();
    // Counts from the right: the table is the last part, the owner the one before it, and a
    // catalog exists only in a three-part name. For CAT..T the owner index is -1 and the owner
    // stays empty.
    const int catalogToken = parts.count == 3 ? parts.part[0] : -1;
    const int ownerToken = parts.count >= 2 ? parts.part[parts.count - 2] : -1;
    const int tableToken = parts.last();

    TableName result;
    result.name = valueOf(tableToken);
    result.nameToken = tableToken;
    result.temporary = result.name.startsWith(u'#');
    const QString owner = ownerToken >= 0 ? valueOf(ownerToken) : QString();
    QString catalog = catalogToken >= 0 ? valueOf(catalogToken) : QString();
    // Matters for catalog views alone: an ordinary table in master keeps its prefix.
    const bool serverWide = catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 ||
                            catalog.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0;
    // The current catalog needs no prefix, so with Sales current, Sales.dbo.T becomes T while
    // Other..T becomes Other.T. A temporary table belongs to no catalog of the engine, hence
    // tempdb..#T loses its prefix as well.
    if (catalog.compare(m_ctx.currentCatalog, Qt::CaseInsensitive) == 0 || result.temporary)
        catalog.clear();

    const QString view = systemView(owner, result.name);
    if (!view.isEmpty()) {
        // The server's views are the engine's, whatever catalog names them.
        if (serverWide || view == QLatin1String("sysdatabases") ||
            view == QLatin1String("sysprocesses")) {
            // Views of another user catalog keep theirs, as their content differs:
            // Other..sysobjects becomes Other.sysobjects, while master..sysdatabases becomes
            // sysdatabases.
            catalog.clear();
        }
        result.text = view;
    } else {
        result.text = ddl ? ddlIdentifier(tableToken) : identifier(tableToken);
    }
    if (!catalog.isEmpty()) {
        // Done after the clearing above, so that only catalogs which really appear in the output
        // are recorded.
        noteCatalog(catalog);
        result.catalog = catalog;
        result.text = catalogText(catalogToken) + u'.' + result.text;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Statements

void StatementTranslator::translate()
{
    // The result already holds the output of earlier statements, whose markers are resolved;
    // finishParameters() must touch just what is added from here on.
    const size_t firstEmitted = m_ctx.result->statements.size();
    const Token &first = m_tokens[size_t(m_begin)];
    if (first.kind == Token::Kind::Word) {
        const QStringView w = textOf(m_begin);
        if (sameWord(w, "SELECT")) {
            translateSelect();
        } else if (sameWord(w, "INSERT")) {
            translateInsert();
        } else if (sameWord(w, "UPDATE")) {
            translateUpdate();
        } else if (sameWord(w, "DELETE")) {
            translateDelete();
        } else if (sameWord(w, "USE")) {
            translateUse();
        } else if (sameWord(w, "CREATE")) {
            translateCreate();
        } else if (sameWord(w, "ALTER")) {
            translateAlter();
        } else if (sameWord(w, "EXEC") || sameWord(w, "EXECUTE")) {
            translateExec();
        } else if (sameWord(w, "SET")) {
            translateSet();
        } else if (sameWord(w, "BEGIN")) {
            translateTransaction(Kind::Begin);
        } else if (sameWord(w, "COMMIT")) {
            translateTransaction(Kind::Commit);
        } else if (sameWord(w, "ROLLBACK")) {
            translateTransaction(Kind::Rollback);
        } else if (sameWord(w, "IF")) {
            translateIf();
        } else if (sameWord(w, "DROP")) {
            translateDrop();
        } else if (sameWord(w, "TRUNCATE")) {
            translateTruncate();
        } else if (sameWord(w, "WITH")) {
            translateWith();
        } else if (sameWord(w, "OPEN") || sameWord(w, "FETCH") || sameWord(w, "CLOSE") ||
                   sameWord(w, "DEALLOCATE")) {
            // The splitter does not know these words, so they arrive here when they open the text
            // or follow a semicolon.
            unsupported(QStringLiteral("cursor (%1)").arg(upperWord(m_begin)));
        } else {
            // Words such as DECLARE, MERGE, PRINT and WHILE are split off as statements and end
            // here. That way the error quotes the one statement concerned instead of a run of
            // several.
            unsupported(upperWord(m_begin));
        }
    } else if (first.kind == Token::Kind::Symbol && m_ctx.sql[first.start] == u'(') {
        // A query may begin with a parenthesis, as in (SELECT ...) UNION (SELECT ...).
        translateSelect();
    } else if (first.kind == Token::Kind::Variable) {
        unsupported(QStringLiteral("variable %1").arg(textOf(m_begin)));
    } else {
        syntaxError();
    }
    finishParameters(firstEmitted);
}

void StatementTranslator::translateUse()
{
    expectWord("USE");
    if (!isNameToken())
        syntaxError();
    // Produces no SQL: the caller receives the catalog name as its own kind of statement. Later
    // statements of the same text are still translated against the currentCatalog passed to
    // translate().
    addStatement(Kind::UseCatalog).catalog = valueOf(m_pos++);
    expectEnd();
}

void StatementTranslator::translateCreate()
{
    expectWord("CREATE");
    if (acceptWord("DATABASE")) {
        if (!isNameToken())
            syntaxError();
        // COLLATE, file placement and the like mean nothing to the engines.
        addStatement(Kind::CreateCatalog).catalog = valueOf(m_pos);
        // Moving the cursor to the end accepts the remaining tokens without looking at them.
        m_pos = m_end;
        return;
    }
    if (isWord("TABLE"))
        return translateCreateTable();
    // The word is tested but not consumed, so the index translation sees for itself whether UNIQUE
    // or CLUSTERED was given.
    if (isWord("UNIQUE") || isWord("CLUSTERED") || isWord("NONCLUSTERED") || isWord("INDEX"))
        return translateCreateIndex();
    // Needed before upperWord(), which would otherwise read a token beyond this statement.
    if (atEnd())
        syntaxError();
    unsupported(QStringLiteral("CREATE %1").arg(upperWord(m_pos)));
}

void StatementTranslator::translateAlter()
{
    expectWord("ALTER");
    if (isWord("DATABASE")) {
        // Database options have no counterpart, yet the statement must not fail, so it leaves an
        // entry that carries no SQL.
        addStatement(Kind::NoOp);
        m_pos = m_end;
        return;
    }
    if (isWord("TABLE"))
        return translateAlterTable();
    if (atEnd())
        syntaxError();
    unsupported(QStringLiteral("ALTER %1").arg(upperWord(m_pos)));
}

void StatementTranslator::translateExec()
{
    ++m_pos; // EXEC or EXECUTE
    // A word or bracketed name must follow. EXEC ('...') runs text built at run time, which cannot
    // be translated here.
    if (!isNameToken())
        unsupported(QStringLiteral("EXEC (...)"));
    const NameParts procedure = parseNameParts();
    // Only the last part counts, so sp_helpindex is recognised with or without an owner or catalog
    // in front.
    const QString name = valueOf(procedure.last());
    if (name.compare(QLatin1String("sp_dbcmptlevel"), Qt::CaseInsensitive) == 0) {
        addStatement(Kind::NoOp);
        m_pos = m_end;
        return;
    }
    if (name.compare(QLatin1String("sp_helpindex"), Qt::CaseInsensitive) != 0)
        unsupported(QStringLiteral("EXEC %1").arg(name));

    QString table;
    if (at() && at()->kind == Token::Kind::String) {
        // 'T', 'dbo.T' or '[dbo].[T]'
        table = valueOf(m_pos++);
        // Keeps what follows the last dot and then strips brackets: 'dbo.T' gives T, and
        // '[dbo].[T]' gives first [T] and then T.
        const qsizetype dot = table.lastIndexOf(u'.');
        if (dot >= 0)
            table = table.mid(dot + 1);
        if (table.startsWith(u'[') && table.endsWith(u']'))
            table = table.mid(1, table.size() - 2);
    } else if (isNameToken()) {
        table = valueOf(parseNameParts().last());
    } else {
        syntaxError();
    }
    expectEnd();
    addStatement(Kind::HelpIndex).table = table;
}

void StatementTranslator::translateSet()
{
    expectWord("SET");
    if (atEnd())
        syntaxError();
    if (at()->kind == Token::Kind::Variable)
        unsupported(QStringLiteral("variable %1").arg(textOf(m_pos)));
    if (acceptWord("TRANSACTION")) {
        expectWord("ISOLATION");
        expectWord("LEVEL");
        // Has no initial value: each branch below either assigns a level or throws, so it is set
        // by the time it is stored. A new branch must do one or the other.
        Isolation isolation;
        if (acceptWord("READ")) {
            if (acceptWord("UNCOMMITTED"))
                isolation = Isolation::ReadUncommitted;
            else if (acceptWord("COMMITTED"))
                isolation = Isolation::ReadCommitted;
            else
                syntaxError();
        } else if (acceptWord("REPEATABLE")) {
            expectWord("READ");
            isolation = Isolation::RepeatableRead;
        } else if (acceptWord("SERIALIZABLE")) {
            isolation = Isolation::Serializable;
        } else if (acceptWord("SNAPSHOT")) {
            isolation = Isolation::Snapshot;
        } else {
            syntaxError();
        }
        // Checked before the entry is added, so trailing words cannot pass as part of the level.
        expectEnd();
        addStatement(Kind::SetIsolation).isolation = isolation;
        return;
    }
    // Session options that the engines either have fixed as SQL Server's defaults or need not.
    const QStringView option = textOf(m_pos);
    // The prefix covers the whole family, such as ANSI_NULLS and ANSI_PADDING. Other options are
    // refused rather than ignored, since dropping one could change what the statements after it
    // do.
    const bool ignored = option.startsWith(QLatin1String("ANSI_"), Qt::CaseInsensitive) ||
                         sameWord(option, "NOCOUNT") || sameWord(option, "DATEFORMAT") ||
                         sameWord(option, "XACT_ABORT") || sameWord(option, "LOCK_TIMEOUT") ||
                         sameWord(option, "QUOTED_IDENTIFIER") ||
                         sameWord(option, "IDENTITY_INSERT");
    if (!ignored)
        unsupported(QStringLiteral("SET %1").arg(upperWord(m_pos)));
    addStatement(Kind::NoOp);
    m_pos = m_end;
}

void StatementTranslator::translateTransaction(Kind kind)
{
    ++m_pos; // BEGIN, COMMIT or ROLLBACK
    // Consumes at most one word, because || stops at the first match. WORK is valid after COMMIT
    // and ROLLBACK but not after BEGIN.
    const bool named = acceptWord("TRAN") || acceptWord("TRANSACTION") ||
                       (kind != Kind::Begin && acceptWord("WORK"));
    if (kind == Kind::Begin && !named) {
        // In BEGIN SELECT 1 END the splitter cuts before SELECT and leaves BEGIN alone in its
        // range, so an empty rest means a block. With a word behind it, as in BEGIN TRY, that word
        // is named.
        if (atEnd())
            unsupported(QStringLiteral("BEGIN ... END"));
        unsupported(QStringLiteral("BEGIN %1").arg(upperWord(m_pos)));
    }
    // A transaction's name changes nothing: transactions do not nest.
    if (named && isNameToken())
        ++m_pos;
    // A name is accepted only after TRAN, TRANSACTION or WORK, so a bare COMMIT X ends here as an
    // error.
    expectEnd();
    addStatement(kind);
}

// IF OBJECT_ID('T'[, 'U']) IS NOT NULL DROP TABLE T, the one IF that the system writes.
void StatementTranslator::translateIf()
{
    expectWord("IF");
    const bool objectId =
        isWord("OBJECT_ID") && isSymbol(1, u'(') && at(2) && at(2)->kind == Token::Kind::String;
    if (!objectId)
        unsupported(QStringLiteral("IF"));
    // Past OBJECT_ID, the parenthesis and the string; an optional comma and type string follow.
    m_pos += 3;
    if (isSymbol(u',') && at(1) && at(1)->kind == Token::Kind::String)
        m_pos += 2;
    if (!(isSymbol(u')') && isWord(1, "IS") && isWord(2, "NOT") && isWord(3, "NULL") &&
          isWord(4, "DROP") && isWord(5, "TABLE"))) {
        unsupported(QStringLiteral("IF"));
    }
    // Past the six tokens just matched: the closing parenthesis, IS, NOT, NULL, DROP and TABLE.
    // The cursor is now on the table's name.
    m_pos += 6;
    const TableName table = tableName(parseNameParts());
    // Refuses anything after the name, such as an ELSE branch or a second table, which the single
    // DROP below would lose.
    expectEnd();
    // Both engines know IF EXISTS, so the test and the drop become one statement.
    emitSql(QStringLiteral("DROP TABLE IF EXISTS ") + table.text);
}

void StatementTranslator::translateDrop()
{
    expectWord("DROP");
    // As in translateCreate(), the keyword stays under the cursor for the method that handles it.
    if (isWord("TABLE"))
        return translateDropTable();
    if (isWord("INDEX"))
        return translateDropIndex();
    if (atEnd())
        syntaxError();
    unsupported(QStringLiteral("DROP %1").arg(upperWord(m_pos)));
}

} // namespace tsql
} // namespace plat::sql
