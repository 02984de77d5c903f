#include "sql/like_pattern.h"

#include <QString>

#include <gtest/gtest.h>

using namespace plat::sql;

namespace {

QString character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The items in a short notation: 'c' a literal, _ any one, % any run, [^a-z b] a class.
QString written(const std::vector<LikeItem> &items)
{
    QStringList out;
    for (const LikeItem &item : items) {
        switch (item.kind) {
        case LikeItem::Kind::Literal:
            out << u'\'' + character(item.literal) + u'\'';
            break;
        case LikeItem::Kind::AnyOne:
            out << QStringLiteral("_");
            break;
        case LikeItem::Kind::AnyRun:
            out << QStringLiteral("%");
            break;
        case LikeItem::Kind::Class: {
            QStringList members;
            for (const auto &[first, last] : item.ranges)
                members << (first == last ? character(first)
                                          : character(first) + u'-' + character(last));
            out << u'[' + QString(item.negated ? "^" : "") + members.join(u' ') + u']';
            break;
        }
        }
    }
    return out.join(u' ');
}

} // namespace

// Wildcards, classes, brackets without a close and the escape character, read as SQL Server
// reads them; characters stay as written.
TEST(LikePattern, Items)
{
    const std::optional<char32_t> none;
    const struct
    {
        const char *pattern;
        std::optional<char32_t> escape;
        const char *items;
    } cases[] = {
        {"", none, ""},
        {"aB", none, "'a' 'B'"},
        {"a%%b_", none, "'a' % 'b' _"},
        {"%[", none, "% '['"},
        {"[a-c]", none, "[a-c]"},
        {"[^a-cx]", none, "[^a-c x]"},
        {"[z-a]", none, "[z-a]"}, // reversed ends are kept; the readers decide
        {"[]x", none, "[] 'x'"},  // an empty class
        {"[^]", none, "[^]"},
        {"[_][%][[]", none, "[_] [%] [[]"},
        {"[abc", none, "'[' 'a' 'b' 'c'"}, // no "]": the bracket is a character
        {"[^", none, "'[' '^'"},
        {"[a-]", none, "[a -]"},
        {"[-a]", none, "[- a]"},
        {"[a-c-e]", none, "[a-c - e]"},
        {"[Á-É]ñ", none, "[Á-É] 'ñ'"},
        {"a!%", none, "'a' '!' %"},
        {"a!%b", U'!', "'a' '%' 'b'"},
        {"%!%%", U'!', "% '%' %"},
        {"ab!", U'!', "'a' 'b' '!'"}, // at the end the escape stands for itself
        {"!!", U'!', "'!'"},
        {"[!]]", U'!', "[]]"},
        {"[a!-z]", U'!', "[a - z]"},
        {"[!^a]", U'!', "[^ a]"},
        {"[a!", U'!', "'[' 'a' '!'"},
        {"![a]", U'!', "'[' 'a' ']'"},
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        EXPECT_EQ(written(parseLikePattern(pattern.toStdU32String(), c.escape)),
                  QString::fromUtf8(c.items))
            << c.pattern;
    }
}
