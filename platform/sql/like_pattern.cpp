/*
 * Turns a LIKE pattern into a list of items: literals, single-character wildcards, runs and
 * character classes. One pass goes from left to right, and each branch appends its item and moves
 * the index past what it consumed. The escape character is tested first, so an escaped wildcard
 * becomes a literal.
 */
#include "like_pattern.h"

namespace plat::sql {

std::vector<LikeItem> parseLikePattern(std::u32string_view pattern, std::optional<char32_t> escape)
{
    std::vector<LikeItem> items;
    const size_t n = pattern.size();
    const auto escapes = [&](char32_t c) { return escape && c == *escape; };
    const auto literal = [&](char32_t c) {
        LikeItem item;
        item.literal = c;
        items.push_back(std::move(item));
    };
    size_t i = 0;
    while (i < n) {
        const char32_t c = pattern[i];
        if (escapes(c)) {
            // An escape character at the very end has nothing to escape and stands for itself; the
            // step of two then passes n and ends the loop.
            literal(i + 1 < n ? pattern[i + 1] : c);
            i += 2;
        } else if (c == U'%') {
            // Adjacent "%" collapse into one run, so "a%%b" gives three items.
            if (items.empty() || items.back().kind != LikeItem::Kind::AnyRun) {
                LikeItem item;
                item.kind = LikeItem::Kind::AnyRun;
                items.push_back(std::move(item));
            }
            ++i;
        } else if (c == U'_') {
            LikeItem item;
            item.kind = LikeItem::Kind::AnyOne;
            items.push_back(std::move(item));
            ++i;
        } else if (c == U'[') {
            LikeItem item;
            item.kind = LikeItem::Kind::Class;
            size_t k = i + 1;
            if (k < n && pattern[k] == U'^') {
                item.negated = true;
                ++k;
            }
            bool closed = false;
            while (k < n) {
                char32_t first = pattern[k];
                // An escaped "]" is taken as a member here, before the test that would close the
                // class.
                if (escapes(first) && k + 1 < n) {
                    first = pattern[k + 1];
                    k += 2;
                } else if (first == U']') {
                    closed = true;
                    ++k;
                    break;
                } else {
                    ++k;
                }
                char32_t last = first;
                // A "-" just before "]" is an ordinary member: "[a-c]" gives the range a to c,
                // while "[a-]" gives a to a and "-" to "-".
                if (k + 1 < n && pattern[k] == U'-' && pattern[k + 1] != U']') {
                    last = pattern[k + 1];
                    k += 2;
                }
                item.ranges.emplace_back(first, last);
            }
            if (closed) {
                items.push_back(std::move(item));
                i = k;
            } else {
                // Without a closing bracket the collected class is dropped and scanning resumes
                // just after "[", so "[a%" gives the literals "[" and "a" and then a run.
                literal(c);
                ++i;
            }
        } else {
            literal(c);
            ++i;
        }
    }
    return items;
}

} // namespace plat::sql
