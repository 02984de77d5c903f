#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace plat::sql {

// One lexical unit of a T-SQL text: a span of the text, never a copy of it.
struct Token
{
    enum class Kind : std::uint8_t {
        Word,       // a name or keyword, also #temp and ##temp names
        QuotedName, // [name] or "name"
        String,     // 'text' or N'text'
        Number,     // 12, 1.5, .5, 1e-3
        Binary,     // 0x1F2E
        Parameter,  // ?
        Variable,   // @name, @@name
        Symbol,     // ( ) , . ; + - * / % = < > & | ^ ~ and <= >= <> != !< !>
    };
    Kind kind = Kind::Symbol;
    bool national = false; // N'...'
    int start = 0;         // offset in the text
    int length = 0;

    int end() const { return start + length; }
};

// Splits a T-SQL text into tokens in one pass, dropping blanks and comments (-- and nested
// /* */). Throws SqlError (Syntax) for an unterminated literal, quoted name or comment and for
// a character that T-SQL does not use outside literals.
std::vector<Token> tokenizeTsql(QStringView sql);

// The text of a token without its delimiters and with doubled delimiters undone:
// [a]]b] gives a]b, "x""y" gives x"y, N'it''s' gives it's. Other tokens give their text.
QString tokenValue(QStringView sql, const Token &token);

} // namespace plat::sql
