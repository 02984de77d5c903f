#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// SQL Server's LIKE pattern read once, for the engines that do not understand it: the SQLite
// function matches the items, the translator writes them as a PostgreSQL regular expression.

namespace plat::sql {

// One place of a LIKE pattern. Characters are as written: folding is the reader's business.
struct LikeItem
{
    enum class Kind : unsigned char { Literal, AnyOne, AnyRun, Class };
    Kind kind = Kind::Literal;
    char32_t literal = 0; // Literal
    bool negated = false; // Class: "[^...]"
    // Class: each member as its first and last character (equal for a single character), in the
    // order written; a class without members matches nothing (or, negated, any one character).
    std::vector<std::pair<char32_t, char32_t>> ranges;

    friend bool operator==(const LikeItem &, const LikeItem &) = default;
};

// The items of `pattern`: "%" is any run of characters (several in a row are one), "_" any one
// character, "[abc]", "[a-z]" and "[^a]" a class (a "-" right before its "]" is a member, and a
// range's ends are not put in order); "[" without a closing "]" is a character. `escape` makes the
// next character a literal (at the pattern's end it stands for itself), inside a class as well.
std::vector<LikeItem> parseLikePattern(std::u32string_view pattern, std::optional<char32_t> escape);

} // namespace plat::sql
