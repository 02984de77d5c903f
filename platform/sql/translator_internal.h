#pragma once

// The T-SQL translator's own parts, shared by its source files and by nothing else.
//
// A text is tokenized once; the tokens are split into statements; each statement is translated
// by a StatementTranslator, a recursive-descent parser that writes the engine's text as it goes.
// Expressions come back as Expr values that carry what their users need to decide on: whether
// the value is a string (for "+"), and whether it needs parentheses when it becomes an operand
// of "||". Parameters go out as private markers and get their final spelling ("?", "?n", "$n")
// once the whole statement is written, since a rewrite may move them (TOP becomes LIMIT).

#include "sqlserver_types.h"
#include "tokenizer.h"
#include "translator.h"

#include <QVarLengthArray>

#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plat::sql::tsql {

// Marks a parameter in text being written: open, local index in decimal, close.
constexpr char16_t parameterOpen = 0xFDD0;
constexpr char16_t parameterClose = 0xFDD1;

// Upper-cases an ASCII word into `buffer`. False when it does not fit or is not ASCII, which no
// keyword is.
bool upperAscii(QStringView word, char *buffer, int capacity, int *length);

// True when `word` equals the ASCII upper-case `upper`, without regard to case.
bool sameWord(QStringView word, const char *upper);

// SQL Server's LIKE pattern as a PostgreSQL regular expression over folded text
// (translator_expressions.cpp); `escape` null when none.
QString likePatternRegex(QStringView pattern, QChar escape, bool *hasClass);

// A fixed set of ASCII keywords, looked up without regard to case and without allocating.
class WordSet
{
public:
    WordSet(std::initializer_list<const char *> words);
    bool contains(QStringView word) const;

private:
    std::unordered_set<std::string_view> m_words;
};

// Words that T-SQL reserves: never a bare column name or alias.
const WordSet &reservedWords();

// An expression as translated so far.
struct Expr
{
    enum class Shape : quint8 {
        Primary,  // a literal, name, call or parenthesised expression
        Concat,   // a chain of "||"
        Compound, // anything else with an operator outside parentheses
    };
    enum class Str : quint8 { No, Yes, Maybe };

    QString text;
    Shape shape = Shape::Primary;
    Str str = Str::No;
    bool topLevelOr = false; // an OR outside parentheses: needs them when ANDed with more
    // For Maybe: column references (qualifier token or -1, name token); the expression is a
    // string when any of them is a text column.
    QVarLengthArray<std::pair<int, int>, 1> columns;

    void makeCompound(QString newText)
    {
        text = std::move(newText);
        shape = Shape::Compound;
        str = Str::No;
        topLevelOr = false;
        columns.clear();
    }
};

// Up to four dotted parts of a name, as token indices; -1 for a part left empty (CAT..T).
struct NameParts
{
    int part[4] = {-1, -1, -1, -1};
    int count = 0;

    int last() const { return part[count - 1]; }
};

// A table name as it goes out.
struct TableName
{
    QString text;    // the engine's spelling: T, CAT.T, "#t", sysobjects
    QString name;    // as declared, without catalog or owner: T, #T
    QString catalog; // another catalog, as written; empty for the connection's own
    int nameToken = -1;
    bool temporary = false;
};

// A SQL Server data type as written in CREATE TABLE, CAST or CONVERT.
struct TypeSpec
{
    QString name; // lower case; INTEGER is "int", DOUBLE PRECISION is "float"
    const SqlServerType *type = nullptr; // the table's entry for `name`
    int length = 0;                      // 0 when none, -1 for MAX
    int precision = 0;
    int scale = 0;
    bool hasPrecision = false;

    bool is(TypeFamily family) const { return type && type->family == family; }
    bool isText() const { return is(TypeFamily::Text); }
    bool isDateTime() const { return is(TypeFamily::DateTime); } // not date alone
    bool isInteger() const { return is(TypeFamily::Integer); }
};

// One source of a FROM clause and how it joins the ones before it.
struct FromItem
{
    enum class Join : quint8 { First, Comma, Inner, Left, Right, Full, Cross };
    Join join = Join::First;
    QString joinWords;  // "JOIN", "INNER JOIN", "LEFT OUTER JOIN", ...
    QString source;     // the table or derived table with its alias, without hints
    QString table;      // the table as it goes out; empty for a derived table or a join group
    QString alias;      // as it goes out; empty when none
    QString qualifier;  // what names its columns: the alias, else the bare table name
    QString matchName;  // the table as declared, to find an UPDATE or DELETE target
    QString matchAlias; // the alias as written
    Expr on;            // empty text when none
};

// One SELECT of a query, before TOP becomes LIMIT.
struct QueryMember
{
    QString body; // SELECT ... [HAVING ...], without TOP and ORDER BY
    QString top;  // the row count of TOP, empty when none
    bool percent = false;
    bool parenthesised = false; // body is a whole parenthesised query
};

// A table that names columns at one level of a statement: a query with its FROM, or an UPDATE
// or DELETE with its target and FROM. Read from the tokens the first time a column needs it.
struct ScopeTable
{
    QString alias;             // as written; empty when none
    QString table;             // as declared, without catalog or owner; empty for a derived table
    bool otherCatalog = false; // named with a catalog (CAT.owner.T)
};

struct Scope
{
    int start = 0; // the level's first token
    bool read = false;
    std::vector<ScopeTable> tables;
};

struct SelectInto
{
    bool present = false;
    TableName table;
};

// What every statement of one text shares.
struct Context
{
    Dialect dialect = Dialect::SQLite;
    const TextColumnResolver *textColumns = nullptr;
    const ContainsIndexResolver *containsIndexes = nullptr;
    QString currentCatalog;
    QStringView sql;
    const std::vector<Token> *tokens = nullptr;
    Translation *result = nullptr;
};

// Splits the tokens of a text into statements, as [begin, end) token ranges.
std::vector<std::pair<int, int>> splitStatements(const Context &context);

// Translates the statement held by tokens [begin, end) and appends what it becomes to the
// context's result.
class StatementTranslator
{
public:
    StatementTranslator(const Context &context, int begin, int end);

    void translate();

private:
    friend class DepthGuard;
    using Kind = TranslatedStatement::Kind;

    // Cursor over the statement's tokens (translator.cpp).
    const Token *at(int ahead = 0) const;
    bool atEnd() const { return m_pos >= m_end; }
    QStringView textOf(int index) const;
    QString valueOf(int index) const;
    bool isWord(int ahead, const char *upper) const;
    bool isWord(const char *upper) const { return isWord(0, upper); }
    bool isSymbol(int ahead, char16_t c) const;
    bool isSymbol(char16_t c) const { return isSymbol(0, c); }
    bool isNameToken(int ahead = 0) const;
    bool acceptWord(const char *upper);
    void expectWord(const char *upper);
    bool acceptSymbol(char16_t c);
    void expectSymbol(char16_t c);
    void expectEnd();
    [[noreturn]] void syntaxError() const;
    [[noreturn]] void unsupported(const QString &construct) const;
    QString statementText() const;
    QString upperWord(int index) const;

    // Output (translator.cpp).
    TranslatedStatement &addStatement(Kind kind);
    void emitSql(const QString &text);
    QString parameterMarker();
    void finishParameters(size_t firstEmitted);

    // Names (translator.cpp).
    QString identifier(int index) const;
    QString ddlIdentifier(int index) const;
    QString quotedIdentifier(const QString &value) const;
    QString catalogText(int index) const;
    QString columnAlias(int index);
    NameParts parseNameParts();
    TableName tableName(const NameParts &parts, bool ddl = false);
    QString systemView(const QString &owner, const QString &table) const;
    void noteCatalog(const QString &catalog);

    // Statements of their own kind (translator.cpp).
    void translateUse();
    void translateCreate();
    void translateAlter();
    void translateExec();
    void translateSet();
    void translateTransaction(Kind kind);
    void translateIf();
    void translateDrop();

    // Expressions (translator_expressions.cpp).
    Expr parseExpression();
    Expr parseAnd();
    Expr parseNot();
    Expr parsePredicate();
    bool atRowValue() const;
    QString parseRowValue(int *arity);
    Expr parseRowComparison();
    Expr parseAdditive();
    Expr parseMultiplicative();
    Expr parseUnary();
    Expr parsePrimary();
    Expr parseFunction(const NameParts &name);
    QString parseOver(const QString &function);
    QString parseFrameBound(bool rows);
    Expr parseCase();
    Expr parseCast();
    Expr parseConvert();
    Expr columnReference(const NameParts &name);
    std::vector<Expr> parseArguments(int minimum, int maximum, const QString &function);
    QString parseSubquery();
    bool isTextColumn(int qualifier, int column);
    TypeSpec parseType();
    QString castText(const QString &operand, const TypeSpec &type) const;
    QString postgresType(const TypeSpec &type) const;
    bool isString(const Expr &expr);
    QString containsLookup(const Expr &text, int patternToken, int escapeToken);

    // Queries and data changes (translator_query.cpp).
    QString parseQuery(SelectInto *into = nullptr);
    QueryMember parseQueryMember(SelectInto *into);
    QueryMember parseSelectCore(SelectInto *into);
    QString parseTop(bool *percent);
    QString parseSelectItem();
    QString limitClause(const QueryMember &member) const;
    std::vector<FromItem> parseFrom();
    FromItem parseTableSource();
    bool atTableHints() const;
    void skipTableHints();
    QString renderFrom(const std::vector<FromItem> &items) const;
    int findTarget(const std::vector<FromItem> &items, const NameParts &target) const;
    QString joinConditions(const QList<const Expr *> &conditions) const;
    void readScope(Scope &scope) const;
    int skipParentheses(int open) const;
    void translateSelect();
    void translateWith();
    void translateInsert();
    void translateUpdate();
    void translateDelete();

    // Definitions (translator_ddl.cpp).
    QString columnType(const TypeSpec &type) const;
    QString parseColumnDefault(const TypeSpec &type, QString *written = nullptr);
    void translateCreateTable();
    void translateCreateIndex();
    void translateAlterTable();
    void translateDropTable();
    void translateDropIndex();
    void translateTruncate();

    const Context &m_ctx;
    const std::vector<Token> &m_tokens;
    const int m_begin;
    const int m_end;
    int m_pos;
    int m_depth = 0;
    int m_parameters = 0;        // parameters written so far
    int m_derivedTables = 0;     // names the tables that wrap members of a UNION
    std::vector<Scope> m_scopes; // the levels that enclose the current token, innermost last
    // A SELECT statement is being read: only its LIKEs may ask a contains index, and the
    // look-ups go with the statement written.
    bool m_selecting = false;
    std::vector<ContainsLookup> m_containsLookups;
};

// Opens a level of names (a query, an UPDATE, a DELETE) at the current token for its lifetime.
class ScopeGuard
{
public:
    explicit ScopeGuard(std::vector<Scope> &scopes, int start)
        : m_scopes(scopes)
    {
        m_scopes.push_back(Scope{start, false, {}});
    }
    ~ScopeGuard() { m_scopes.pop_back(); }
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

private:
    std::vector<Scope> &m_scopes;
};

// Bounds the nesting of parentheses and sub-queries, so that no text overflows the stack.
class DepthGuard
{
public:
    explicit DepthGuard(StatementTranslator &translator);
    ~DepthGuard();
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    StatementTranslator &m_translator;
};

} // namespace plat::sql::tsql

namespace plat::sql::translator {

// `value` between double quotes, each double quote in it doubled (translator.cpp).
QString doubleQuoted(const QString &value);

} // namespace plat::sql::translator
