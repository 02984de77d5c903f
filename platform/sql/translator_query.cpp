// Queries and data changes: SELECT with TOP, UNION and INTO; FROM with joins and table hints;
// INSERT; UPDATE and DELETE with T-SQL's FROM.

#include "translator_internal.h"

namespace plat::sql::tsql {

namespace translator_query {

// Table hints that mean nothing to the engines: locking is theirs to decide.
const WordSet &tableHints()
{
    // Built on the first call and shared afterwards. The set does two jobs: skipTableHints refuses
    // a hint that is not in it, and atTableHints uses it to tell T (NOLOCK) from the argument list
    // of a table function. A word added here therefore also changes how "name (word" is read in a
    // FROM.
    static const WordSet words{
        "NOLOCK",       "READUNCOMMITTED", "UPDLOCK",        "ROWLOCK",      "PAGLOCK",
        "TABLOCK",      "TABLOCKX",        "HOLDLOCK",       "READPAST",     "XLOCK",
        "NOWAIT",       "READCOMMITTED",   "REPEATABLEREAD", "SERIALIZABLE", "READCOMMITTEDLOCK",
        "FASTFIRSTROW", "NOEXPAND",        "FORCESEEK",      "FORCESCAN",    "INDEX"};
    return words;
}

// AND binds tighter than OR, so a condition with an OR at its top level needs parentheses before
// it is joined to others: A = 1 OR B = 2 joined to C = 3 must read (A = 1 OR B = 2) AND C = 3, or
// the C test would cover B = 2 alone.
QString parenthesisedIfOr(const Expr &e)
{
    return e.topLevelOr ? u'(' + e.text + u')' : e.text;
}

} // namespace translator_query

QString StatementTranslator::parseSubquery()
{
    // The parentheses are consumed here and written again around the translated text, so callers
    // can place the result as it is. No SelectInto is handed down, which makes an INTO inside a
    // sub-query a syntax error.
    expectSymbol(u'(');
    const QString query = parseQuery();
    expectSymbol(u')');
    return u'(' + query + u')';
}

// member { UNION [ALL] | EXCEPT | INTERSECT member } [ORDER BY ...], with each TOP made a
// LIMIT: at the end of a lone SELECT, or inside a derived table for a member of a UNION, since
// neither engine takes a LIMIT on a member.
QString StatementTranslator::parseQuery(SelectInto *into)
{
    // Queries reach this method again through sub-queries, derived tables and parenthesised
    // members, so the guard is taken on entry, before anything goes deeper.
    DepthGuard guard(*this);
    // Each member names its own columns; ORDER BY those of the first.
    const int start = m_pos;
    // The level starts out unread; isTextColumn has readScope fill it when a column first needs
    // it. It must begin at the member's first token, because readScope scans forward from there.
    const ScopeGuard scope(m_scopes, start);
    std::vector<QueryMember> members;
    QStringList operators;
    members.push_back(parseQueryMember(into));
    for (;;) {
        QString op;
        if (acceptWord("UNION"))
            op = acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
        else if (acceptWord("EXCEPT"))
            op = QStringLiteral("EXCEPT");
        else if (acceptWord("INTERSECT"))
            op = QStringLiteral("INTERSECT");
        else
            break;
        operators << op;
        // The level is replaced, not added to: a column of the second SELECT must be looked up in
        // the tables of that SELECT and not in those of the first. The new entry is unread and
        // starts right after the operator.
        m_scopes.back() = Scope{m_pos, false, {}};
        members.push_back(parseQueryMember(nullptr));
    }
    // After the last member the level still describes that member, so it goes back to the first
    // one before ORDER BY is translated. A lone SELECT already has the right level.
    if (members.size() > 1)
        m_scopes.back() = Scope{start, false, {}};
    QString orderBy;
    // ORDER BY is taken here and not in parseSelectCore because it belongs to the whole UNION. It
    // also keeps each member's body free of it, which limitClause relies on when it puts the body
    // in a COUNT.
    if (isWord("ORDER") && isWord(1, "BY")) {
        m_pos += 2;
        orderBy = QStringLiteral(" ORDER BY ");
        bool first = true;
        do {
            if (!first)
                orderBy += QLatin1String(", ");
            first = false;
            orderBy += parseExpression().text;
            if (acceptWord("ASC"))
                orderBy += QLatin1String(" ASC");
            else if (acceptWord("DESC"))
                orderBy += QLatin1String(" DESC");
        } while (acceptSymbol(u','));
    }

    // LIMIT has to come after ORDER BY, which is why the TOP was kept apart from the body: SELECT
    // TOP 5 A FROM T ORDER BY A gives SELECT A FROM T ORDER BY A LIMIT 5.
    const QueryMember &lone = members.front();
    if (members.size() == 1 && !lone.parenthesised)
        return lone.body + orderBy + limitClause(lone);
    // The inner parseQuery has already written any limit into the body, so the parentheses can go.
    // With an ORDER BY outside them the query falls through to the loop and is wrapped, so that
    // the outer order applies after the inner limit.
    if (members.size() == 1 && orderBy.isEmpty())
        return lone.body;
    QString out;
    // There is one operator fewer than members: operators[i - 1] stands between members i - 1 and
    // i.
    for (size_t i = 0; i < members.size(); ++i) {
        const QueryMember &m = members[i];
        if (i > 0)
            out += u' ' + operators[qsizetype(i - 1)] + u' ';
        // SELECT TOP 2 A FROM T UNION SELECT B FROM U gives SELECT * FROM (SELECT A FROM T LIMIT
        // 2) duv_u1 UNION SELECT B FROM U. A parenthesised member has no top of its own here, so
        // limitClause adds nothing to it. The counter belongs to the translator and not to this
        // call, so nested queries get different aliases.
        if (m.parenthesised || !m.top.isEmpty()) {
            out += QLatin1String("SELECT * FROM (") + m.body + limitClause(m) +
                   QLatin1String(") duv_u") + QString::number(++m_derivedTables);
        } else {
            out += m.body;
        }
    }
    return out + orderBy;
}

QueryMember StatementTranslator::parseQueryMember(SelectInto *into)
{
    // The parenthesised form is a full query with its own UNION, ORDER BY and TOP, so it goes back
    // through parseQuery. The INTO holder is not passed on: INTO is accepted in an unparenthesised
    // first member and nowhere deeper.
    if (isSymbol(u'(')) {
        ++m_pos;
        QueryMember member;
        member.body = parseQuery();
        member.parenthesised = true;
        expectSymbol(u')');
        return member;
    }
    return parseSelectCore(into);
}

QString StatementTranslator::limitClause(const QueryMember &member) const
{
    // An empty top means no limit, both for a SELECT without TOP and for TOP 100 PERCENT, which
    // parseSelectCore clears.
    if (member.top.isEmpty())
        return QString();
    if (!member.percent)
        return QLatin1String(" LIMIT ") + member.top;
    // The share of the rows that the same SELECT gives, rounded up as SQL Server does.
    const QString ceiling =
        m_ctx.dialect == Dialect::SQLite ? QStringLiteral("duv_ceiling") : QStringLiteral("CEIL");
    // TOP 10 PERCENT of 25 rows: 25 * 10 / 100.0 is 2.5, rounded up to 3. Dividing by 100.0 and
    // not by 100 keeps the fraction, since whole-number division would give 2 before the ceiling
    // sees it. The body is repeated inside the COUNT, so DISTINCT, WHERE and GROUP BY count the
    // same rows that the outer query yields.
    return QLatin1String(" LIMIT (SELECT CAST(") + ceiling + QLatin1String("(COUNT(*) * ") +
           member.top + QLatin1String(" / 100.0) AS INTEGER) FROM (") + member.body +
           QLatin1String(") duv_p)");
}

// TOP n | TOP (n) [PERCENT]: the row count as it goes into LIMIT.
QString StatementTranslator::parseTop(bool *percent)
{
    expectWord("TOP");
    QString count;
    // True while the count is one token, a number or a parameter, which needs no parentheses when
    // limitClause multiplies it.
    bool single = true;
    if (acceptSymbol(u'(')) {
        const int from = m_pos;
        count = parseExpression().text;
        // The expression took exactly one token if the position moved by one.
        single = m_pos == from + 1;
        expectSymbol(u')');
    } else if (at() && at()->kind == Token::Kind::Number) {
        count = textOf(m_pos++).toString();
    } else if (at() && at()->kind == Token::Kind::Parameter) {
        // The marker is made while the position is still on the parameter, hence the advance after
        // it and not before.
        count = parameterMarker();
        ++m_pos;
    } else {
        syntaxError();
    }
    *percent = acceptWord("PERCENT");
    // PERCENT comes before WITH TIES in T-SQL, so this test must follow the one for PERCENT. TIES
    // would keep extra rows equal to the last one, which a LIMIT does not do.
    if (isWord("WITH") && isWord(1, "TIES"))
        unsupported(QStringLiteral("TOP ... WITH TIES"));
    // In a percentage the count becomes a factor of a product. For TOP (5 + 5) PERCENT of 20 rows,
    // COUNT(*) * 5 + 5 would be 105 where 20 * 10 = 200 is meant. A plain LIMIT takes the
    // expression without parentheses.
    if (*percent && !single)
        count = u'(' + count + u')';
    return count;
}

QueryMember StatementTranslator::parseSelectCore(SelectInto *into)
{
    // Clauses are translated in the order they are written and appended to the member's body as
    // they come. Two things stay out of the body: the TOP, which parseQuery places later, and the
    // INTO, which goes to the caller.
    expectWord("SELECT");
    QueryMember member;
    // A reference, so what is appended to out lands in the member that is returned.
    QString &out = member.body;
    out = QStringLiteral("SELECT");
    if (acceptWord("ALL"))
        out += QLatin1String(" ALL");
    else if (acceptWord("DISTINCT"))
        out += QLatin1String(" DISTINCT");
    if (isWord("TOP")) {
        // With the top cleared, TOP 100 PERCENT gets neither a LIMIT nor, in a UNION, a derived
        // table. The test is on the text, so just the literal 100 is caught; a parameter that
        // holds 100 still goes through the computed limit.
        member.top = parseTop(&member.percent);
        // Every row is no limit.
        if (member.percent && member.top == QLatin1String("100"))
            member.top.clear();
    }
    out += u' ';
    bool first = true;
    do {
        if (!first)
            out += QLatin1String(", ");
        first = false;
        out += parseSelectItem();
    } while (acceptSymbol(u','));

    if (isWord("INTO")) {
        // A null holder marks a place where INTO is not allowed, such as a sub-query or a later
        // member of a UNION. The code below uses the pointer at once, so it depends on syntaxError
        // not returning.
        if (!into)
            syntaxError();
        ++m_pos;
        // Nothing is written to the body: the caller turns the target into a CREATE TABLE in front
        // of the query.
        into->present = true;
        into->table = tableName(parseNameParts());
    }
    if (acceptWord("FROM"))
        out += QLatin1String(" FROM ") + renderFrom(parseFrom());
    if (acceptWord("WHERE"))
        out += QLatin1String(" WHERE ") + parseExpression().text;
    if (isWord("GROUP") && isWord(1, "BY")) {
        m_pos += 2;
        if (isWord("ALL"))
            unsupported(QStringLiteral("GROUP BY ALL"));
        out += QLatin1String(" GROUP BY ");
        bool firstKey = true;
        do {
            if (!firstKey)
                out += QLatin1String(", ");
            firstKey = false;
            out += parseExpression().text;
        } while (acceptSymbol(u','));
        // ROLLUP and CUBE follow the last key, so they can be recognised only once the list has
        // ended.
        if (isWord("WITH") && (isWord(1, "ROLLUP") || isWord(1, "CUBE")))
            unsupported(QStringLiteral("WITH %1").arg(upperWord(m_pos + 1)));
    }
    if (acceptWord("HAVING"))
        out += QLatin1String(" HAVING ") + parseExpression().text;
    return member;
}

// *, T.*, expression [[AS] alias], alias = expression.
QString StatementTranslator::parseSelectItem()
{
    // A star at the start of an item cannot be a multiplication, so it is taken before any
    // expression is tried.
    if (acceptSymbol(u'*'))
        return QStringLiteral("*");
    if (isNameToken()) {
        // T.* / dbo.T.* / CAT..T.*
        int j = m_pos;
        // Looks ahead over names and dots without moving m_pos, because T.* and T.A + 1 begin
        // alike and the second must still reach parseExpression untouched.
        while (j < m_end && (m_tokens[size_t(j)].kind == Token::Kind::Word ||
                             m_tokens[size_t(j)].kind == Token::Kind::QuotedName ||
                             (m_tokens[size_t(j)].kind == Token::Kind::Symbol &&
                              m_ctx.sql[m_tokens[size_t(j)].start] == u'.'))) {
            ++j;
        }
        const auto isSymbolAt = [this](int index, char16_t c) {
            const Token &t = m_tokens[size_t(index)];
            return t.kind == Token::Kind::Symbol && t.length == 1 && m_ctx.sql[t.start] == c;
        };
        // For T.* the scan stops on the star, two tokens on and with a dot before it. For A * B it
        // stops one token on, without a dot, and the item is read as an expression.
        if (j < m_end && j > m_pos + 1 && isSymbolAt(j, u'*') && isSymbolAt(j - 1, u'.')) {
            // parseNameParts has to leave the last dot unread, as it is expected here together
            // with the star.
            const NameParts parts = parseNameParts();
            expectSymbol(u'.');
            expectSymbol(u'*');
            if (parts.count == 1)
                return identifier(parts.part[0]) + QLatin1String(".*");
            // The owner is dropped: dbo.T.* becomes T.*. Longer names go through tableName, so
            // that the star is qualified with the same text that the table gets in the FROM.
            if (parts.count == 2)
                return identifier(parts.part[1]) + QLatin1String(".*");
            return tableName(parts).text + QLatin1String(".*");
        }
    }
    // alias = expression
    const Token *t = at();
    // A select item in T-SQL is not a comparison, so a name followed by = can be read as an alias.
    // A star that touches the = rules this form out, and so does an unquoted reserved word; a
    // quoted name or a string may be the alias.
    const bool aliasFirst =
        t && isSymbol(1, u'=') && at(2) &&
        !(at(2)->kind == Token::Kind::Symbol && m_ctx.sql[at(2)->start] == u'*' &&
          at(2)->start == at(1)->end()) &&
        ((t->kind == Token::Kind::Word && !reservedWords().contains(textOf(m_pos))) ||
         t->kind == Token::Kind::QuotedName || t->kind == Token::Kind::String);
    if (aliasFirst) {
        // The alias is remembered by its token because it is written after the value: N = COUNT(*)
        // becomes COUNT(*) AS N.
        const int aliasToken = m_pos;
        m_pos += 2;
        const Expr value = parseExpression();
        return value.text + QLatin1String(" AS ") + columnAlias(aliasToken);
    }

    const Expr value = parseExpression();
    // After AS any word is an alias, even a reserved one. Without AS a reserved word ends the
    // item, or the FROM in SELECT A FROM T would be taken as the alias of A.
    const bool explicitAs = acceptWord("AS");
    t = at();
    const bool hasAlias =
        t && ((t->kind == Token::Kind::Word &&
               (explicitAs || !reservedWords().contains(textOf(m_pos)))) ||
              t->kind == Token::Kind::QuotedName || t->kind == Token::Kind::String);
    if (explicitAs && !hasAlias)
        syntaxError();
    if (!hasAlias)
        return value.text;
    return value.text + QLatin1String(" AS ") + columnAlias(m_pos++);
}

// source { , source | [INNER | LEFT | RIGHT | FULL [OUTER] | CROSS] JOIN source [ON ...] }
std::vector<FromItem> StatementTranslator::parseFrom()
{
    // Parenthesised joins and derived tables lead back here, so the guard is taken on this path as
    // well as in parseQuery.
    DepthGuard guard(*this);
    std::vector<FromItem> items;
    // The result is a flat list in written order. Each later item carries the join that ties it to
    // what stands before it; the first is left with the join it was created with.
    items.push_back(parseTableSource());
    for (;;) {
        FromItem::Join join;
        QString words;
        if (acceptSymbol(u',')) {
            FromItem item = parseTableSource();
            item.join = FromItem::Join::Comma;
            items.push_back(std::move(item));
            continue;
        }
        // APPLY has to be tested before the join words, as CROSS would otherwise be consumed and
        // the error would be about a missing JOIN.
        if (isWord("CROSS") || isWord("OUTER")) {
            if (isWord(1, "APPLY"))
                unsupported(upperWord(m_pos) + QLatin1String(" APPLY"));
        }
        if (acceptWord("JOIN")) {
            join = FromItem::Join::Inner;
            words = QStringLiteral("JOIN");
        } else if (acceptWord("INNER")) {
            join = FromItem::Join::Inner;
            words = QStringLiteral("INNER JOIN");
        } else if (acceptWord("CROSS")) {
            join = FromItem::Join::Cross;
            words = QStringLiteral("CROSS JOIN");
        } else if (isWord("LEFT") || isWord("RIGHT") || isWord("FULL")) {
            join = isWord("LEFT")    ? FromItem::Join::Left
                   : isWord("RIGHT") ? FromItem::Join::Right
                                     : FromItem::Join::Full;
            // The word is read in upper case and consumed in one step; OUTER is kept if it was
            // written, so the join comes out in the form it had.
            words = upperWord(m_pos++);
            if (acceptWord("OUTER"))
                words += QLatin1String(" OUTER");
            words += QLatin1String(" JOIN");
        } else {
            break;
        }
        // A bare JOIN has already been consumed. The other forms have read just their leading
        // words, so JOIN is still ahead, possibly after an algorithm hint as in INNER HASH JOIN,
        // which is reported by name.
        if (join != FromItem::Join::Inner || words != QLatin1String("JOIN")) {
            if (isWord("LOOP") || isWord("HASH") || isWord("MERGE") || isWord("REMOTE"))
                unsupported(QStringLiteral("combinación %1").arg(upperWord(m_pos)));
            expectWord("JOIN");
        }
        FromItem item = parseTableSource();
        item.join = join;
        item.joinWords = words;
        // CROSS JOIN has no condition. Each other join needs its ON directly after its source.
        if (join != FromItem::Join::Cross) {
            expectWord("ON");
            item.on = parseExpression();
        }
        items.push_back(std::move(item));
    }
    return items;
}

bool StatementTranslator::atTableHints() const
{
    // WITH and a parenthesis after a table can only start hints, whatever word follows, so an
    // unknown hint is reported by skipTableHints. Without WITH the first word must be a known
    // hint: T (NOLOCK) is one, while fnX(A) is a call.
    if (isWord("WITH") && isSymbol(1, u'('))
        return true;
    const Token *next = at(1);
    return isSymbol(u'(') && next && next->kind == Token::Kind::Word &&
           translator_query::tableHints().contains(textOf(m_pos + 1));
}

// WITH (NOLOCK, INDEX(I)), (NOLOCK): dropped.
void StatementTranslator::skipTableHints()
{
    // A loop, since one list may follow another, as in T (NOLOCK) WITH (ROWLOCK).
    while (atTableHints()) {
        acceptWord("WITH");
        expectSymbol(u'(');
        do {
            if (!at() || at()->kind != Token::Kind::Word)
                syntaxError();
            // A hint that is not known is refused and not dropped, because it might change the
            // result.
            if (!translator_query::tableHints().contains(textOf(m_pos)))
                unsupported(QStringLiteral("sugerencia de tabla %1").arg(upperWord(m_pos)));
            const bool index = isWord("INDEX");
            ++m_pos;
            // INDEX takes arguments in two forms, INDEX(I, 2) and INDEX = I, with names or
            // numbers. They must be consumed here or the loop would take them for hints.
            if (index && acceptSymbol(u'(')) {
                do {
                    if (!isNameToken() && !(at() && at()->kind == Token::Kind::Number))
                        syntaxError();
                    ++m_pos;
                } while (acceptSymbol(u','));
                expectSymbol(u')');
            } else if (index && acceptSymbol(u'=')) {
                if (!isNameToken() && !(at() && at()->kind == Token::Kind::Number))
                    syntaxError();
                ++m_pos;
            }
            // The comma is optional, so the loop ends on the closing parenthesis and not on a
            // missing comma. If the tokens run out first, the check at the top of the loop raises
            // the syntax error.
            acceptSymbol(u',');
        } while (!isSymbol(u')'));
        expectSymbol(u')');
    }
}

FromItem StatementTranslator::parseTableSource()
{
    // item.table is filled for a plain table alone. Derived tables, parenthesised joins and
    // functions leave it empty, and findTarget and the alias check below depend on that.
    FromItem item;
    if (isSymbol(u'(')) {
        // Two opening parentheses are read as a query whose first member is parenthesised; any
        // other token after the first one starts a parenthesised join.
        if (isWord(1, "SELECT") || isSymbol(1, u'(')) {
            // A derived table; PostgreSQL wants its alias, as T-SQL does.
            item.source = parseSubquery();
        } else {
            ++m_pos;
            item.source = u'(' + renderFrom(parseFrom()) + u')';
            expectSymbol(u')');
            // Returns before the alias code: the group has no name of its own, and the sources
            // inside it keep theirs.
            return item;
        }
    } else if (at() && at()->kind == Token::Kind::Variable) {
        unsupported(QStringLiteral("variable de tabla %1").arg(textOf(m_pos)));
    } else if (isWord("OPENQUERY") || isWord("OPENROWSET") || isWord("OPENXML") ||
               isWord("OPENDATASOURCE") || isWord("CONTAINSTABLE") || isWord("FREETEXTTABLE")) {
        unsupported(upperWord(m_pos));
    } else {
        // A reserved word is refused as a table name unless it is quoted.
        if (!isNameToken() ||
            (at()->kind == Token::Kind::Word && reservedWords().contains(textOf(m_pos)))) {
            syntaxError();
        }
        const NameParts parts = parseNameParts();
        // Both hints and arguments open with a parenthesis after the name, so atTableHints decides
        // which of the two this is.
        if (isSymbol(u'(') && !atTableHints()) {
            // [dbo.]fnX(...): a table function of the catalog's own (an extra function with
            // columns), without its owner.
            if (parts.count > 2)
                unsupported(QStringLiteral("función de tabla %1").arg(valueOf(parts.last())));
            const int nameToken = parts.last();
            const std::vector<Expr> arguments = parseArguments(0, 1000, valueOf(nameToken));
            QString call = identifier(nameToken) + u'(';
            for (size_t i = 0; i < arguments.size(); ++i)
                call += (i ? QLatin1String(", ") : QLatin1String("")) + arguments[i].text;
            item.source = call + u')';
            item.qualifier = identifier(nameToken);
        } else {
            // The same name is kept in three forms: table stays bare for an UPDATE or DELETE to
            // write, source will have the alias appended for the FROM, and matchName is what
            // findTarget compares.
            const TableName table = tableName(parts);
            item.table = table.text;
            item.source = table.text;
            item.matchName = table.name;
            item.qualifier = identifier(table.nameToken);
            // Hints may stand before the alias, T (NOLOCK) A, or after it, T A (NOLOCK), so they
            // are skipped here and again below.
            skipTableHints();
        }
    }

    const bool explicitAs = acceptWord("AS");
    const Token *t = at();
    // Stricter than in a select item: here a reserved word is not an alias even after AS.
    const bool hasAlias =
        t && ((t->kind == Token::Kind::Word && !reservedWords().contains(textOf(m_pos))) ||
              t->kind == Token::Kind::QuotedName);
    if (explicitAs && !hasAlias)
        syntaxError();
    if (hasAlias) {
        item.alias = identifier(m_pos);
        // alias is the text to write and matchAlias the plain value to compare, so quoting does
        // not affect whether an UPDATE or DELETE target is found.
        item.matchAlias = valueOf(m_pos);
        // Once a table has an alias, its columns can no longer be reached through the table name,
        // so the alias replaces it as qualifier.
        item.qualifier = item.alias;
        item.source += (explicitAs ? QLatin1String(" AS ") : QLatin1String(" ")) + item.alias;
        ++m_pos;
        // A parenthesis after the alias of a plain table is left to skipTableHints; after a
        // derived table or a function it would be a column list, as in (SELECT ...) X (A, B).
        if (isSymbol(u'(') && item.table.isEmpty() && !atTableHints())
            unsupported(QStringLiteral("lista de columnas en el alias de una tabla derivada"));
    }
    if (!item.table.isEmpty())
        skipTableHints();
    if (isWord("PIVOT") || isWord("UNPIVOT") || isWord("TABLESAMPLE"))
        unsupported(upperWord(m_pos));
    return item;
}

QString StatementTranslator::renderFrom(const std::vector<FromItem> &items) const
{
    QString out;
    // Puts the list from parseFrom back into text. T A, U B JOIN V C ON cond comes from three
    // items: the first adds its source, the second a comma and its source, the third its join
    // words, source and condition.
    for (const FromItem &item : items) {
        switch (item.join) {
        case FromItem::Join::First:
            break;
        case FromItem::Join::Comma:
            out += QLatin1String(", ");
            break;
        default:
            out += u' ' + item.joinWords + u' ';
            break;
        }
        out += item.source;
        // Comma and CROSS joins have an empty condition and get no ON.
        if (!item.on.text.isEmpty())
            out += QLatin1String(" ON ") + item.on.text;
    }
    return out;
}

// The FROM source that an UPDATE or DELETE target names: by alias, else an unaliased table of
// that name. -1 when none.
int StatementTranslator::findTarget(const std::vector<FromItem> &items,
                                    const NameParts &target) const
{
    const QString name = valueOf(target.last());
    // An alias is a single word, so dbo.A is compared with table names alone. The aliases of the
    // whole list are tried before any table name: for target A in FROM A B, C A the result is 1,
    // the source aliased A.
    if (target.count == 1) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].matchAlias.isEmpty() &&
                items[i].matchAlias.compare(name, Qt::CaseInsensitive) == 0) {
                return int(i);
            }
        }
    }
    // A table with an alias is skipped, as it is known by that alias here. Just the last part of
    // the name is compared, without regard to case; owner and catalog play no part.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].matchAlias.isEmpty() && !items[i].table.isEmpty() &&
            items[i].matchName.compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

// The index of the ")" that closes the "(" at `open`, or of the statement's end.
int StatementTranslator::skipParentheses(int open) const
{
    // `open` must be the index of a "(", which takes the depth to 1. For (A, (B)) the depth goes
    // 1, 2, 1, 0 and the last token is returned. A parenthesis inside a string is not a symbol
    // token and does not count.
    int depth = 0;
    for (int i = open; i < m_end; ++i) {
        const Token &t = m_tokens[size_t(i)];
        if (t.kind != Token::Kind::Symbol || t.length != 1)
            continue;
        if (m_ctx.sql[t.start] == u'(')
            ++depth;
        else if (m_ctx.sql[t.start] == u')' && --depth == 0)
            return i;
    }
    return m_end;
}

// The tables that a level names, read from its tokens without translating them: the sources
// after FROM, JOIN and the commas of a FROM, and the target right after UPDATE or DELETE.
// Sub-queries and the further members of a UNION are levels of their own and are skipped; a
// parenthesised join is not.
void StatementTranslator::readScope(Scope &scope) const
{
    // Tokens are scanned ahead of the translation because the select list and SET come before the
    // FROM that names their tables. The flag is set first so that a level is read once, even if it
    // turns out to have no tables.
    scope.read = true;
    auto symbolAt = [this](int i, char16_t c) {
        const Token &t = m_tokens[size_t(i)];
        return t.kind == Token::Kind::Symbol && t.length == 1 && m_ctx.sql[t.start] == c;
    };
    auto wordAt = [this](int i, const char *upper) {
        const Token &t = m_tokens[size_t(i)];
        return t.kind == Token::Kind::Word && sameWord(textOf(i), upper);
    };
    auto nameAt = [this](int i) {
        // Unlike the two helpers above, this one checks the end itself, so callers may pass the
        // index after the last token.
        if (i >= m_end)
            return false;
        const Token &t = m_tokens[size_t(i)];
        return t.kind == Token::Kind::QuotedName ||
               (t.kind == Token::Kind::Word && !reservedWords().contains(textOf(i)));
    };
    // inFrom says whether a comma separates sources; expectSource says whether the next name is
    // one. In SELECT A, B FROM T, U the first comma changes nothing, while the second makes U a
    // source.
    bool inFrom = false;
    bool expectSource = false;
    int groups = 0; // parenthesised joins open here
    for (int i = scope.start; i < m_end; ++i) {
        if (symbolAt(i, u'(')) {
            if (expectSource && i + 1 < m_end && !wordAt(i + 1, "SELECT") &&
                !symbolAt(i + 1, u'(')) {
                // The scan goes on inside the parenthesis with expectSource still set, so the
                // first name in the join is recorded at this level.
                ++groups;
                continue;
            }
            // Skipping the whole group also hides the commas of function arguments and IN lists,
            // which would otherwise look like separators of sources.
            const int close = skipParentheses(i);
            if (expectSource) {
                // A derived table: its alias names columns that no table declares.
                int j = close + 1;
                if (j < m_end && wordAt(j, "AS"))
                    ++j;
                if (nameAt(j)) {
                    // An empty table name marks a derived table, which isTextColumn treats as a
                    // source whose columns are unknown.
                    scope.tables.push_back({valueOf(j), QString()});
                    i = j;
                } else {
                    i = close;
                }
                expectSource = false;
            } else {
                i = close;
            }
            continue;
        }
        if (symbolAt(i, u')')) {
            // With no joined group open, this parenthesis was opened before the level began, so
            // the level ends here.
            if (groups == 0)
                return; // the end of this sub-query
            --groups;
            continue;
        }
        if (symbolAt(i, u',')) {
            expectSource = inFrom;
            continue;
        }
        const Token &t = m_tokens[size_t(i)];
        if (t.kind == Token::Kind::Word) {
            if (wordAt(i, "FROM") || wordAt(i, "JOIN")) {
                inFrom = true;
                expectSource = true;
                continue;
            }
            // UPDATE and DELETE count only as the first token of the level, which is why
            // translateUpdate and translateDelete open their scope before consuming the keyword.
            // In DELETE FROM T the FROM that follows raises the flag instead.
            if (i == scope.start && (wordAt(i, "UPDATE") || wordAt(i, "DELETE"))) {
                expectSource = !(i + 1 < m_end && wordAt(i + 1, "FROM"));
                continue;
            }
            if (wordAt(i, "ON")) {
                expectSource = false;
                continue;
            }
            if (wordAt(i, "UNION") || wordAt(i, "EXCEPT") || wordAt(i, "INTERSECT"))
                return; // the next member is a level of its own
            // These words end the FROM, so the commas of a GROUP BY, ORDER BY or SET list no
            // longer announce a source.
            if (wordAt(i, "WHERE") || wordAt(i, "GROUP") || wordAt(i, "HAVING") ||
                wordAt(i, "ORDER") || wordAt(i, "SET") || wordAt(i, "OPTION") || wordAt(i, "FOR")) {
                inFrom = false;
                expectSource = false;
                continue;
            }
        }
        if (!expectSource || !nameAt(i))
            continue;
        // [CAT.][owner.]T [[AS] alias]
        int last = i;
        int j = i;
        int dots = 0;
        // For CAT..T: CAT is taken as last, the two dots are counted with no name between them,
        // then T replaces it as last. Two dots or more mean that a catalog was given; dbo.T has
        // one.
        for (;;) {
            if (nameAt(j))
                last = j++;
            if (j >= m_end || !symbolAt(j, u'.'))
                break;
            ++j; // CAT..T leaves a part empty
            ++dots;
        }
        ScopeTable table{QString(), valueOf(last)};
        table.otherCatalog = dots >= 2;
        if (j < m_end && wordAt(j, "AS"))
            ++j;
        if (nameAt(j))
            table.alias = valueOf(j++);
        scope.tables.push_back(std::move(table));
        expectSource = false;
        // The loop adds one, so the scan resumes at j, the first token after the table and its
        // alias.
        i = j - 1;
    }
}

// Whether a column reference (qualifier token or -1, name token) is a text column: the
// qualifier is an alias or a table of an enclosing level; a bare name belongs to the innermost
// level whose tables have it.
bool StatementTranslator::isTextColumn(int qualifier, int column)
{
    // The resolver is used without a check, so it must be set before this method is called.
    const TextColumnResolver &resolve = *m_ctx.textColumns;
    const QString name = valueOf(column);
    // Asks about the column without naming a table. It is the fallback wherever the levels give no
    // definite answer.
    auto anyTable = [&]() { return resolve(QString(), name) == ColumnText::Text; };
    // Levels are read on demand, so a statement that never asks about a column is not scanned
    // twice.
    for (Scope &scope : m_scopes) {
        if (!scope.read)
            readScope(scope);
    }
    if (qualifier >= 0) {
        const QString q = valueOf(qualifier);
        const ScopeTable *found = nullptr;
        // Aliases are searched in all levels before any table name, from the innermost outwards.
        // In DELETE A FROM T A, readScope records A as a table and also as the alias of T; trying
        // aliases first makes A.X resolve to T.
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend() && !found; ++scope) {
            for (const ScopeTable &t : scope->tables) {
                if (t.alias.compare(q, Qt::CaseInsensitive) == 0) {
                    found = &t;
                    break;
                }
            }
        }
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend() && !found; ++scope) {
            for (const ScopeTable &t : scope->tables) {
                if (t.alias.isEmpty() && t.table.compare(q, Qt::CaseInsensitive) == 0) {
                    found = &t;
                    break;
                }
            }
        }
        // A qualifier that no level knows is passed on as a table name itself. If it names a
        // derived table the name is empty and the fallback decides.
        const QString table = found ? found->table : q;
        if (table.isEmpty())
            return anyTable();
        const ColumnText answer = resolve(table, name);
        // NotText is a final no; Unknown alone leads to the fallback.
        return answer == ColumnText::Unknown ? anyTable() : answer == ColumnText::Text;
    }
    // Within a level one table that answers Text settles it, even if another answered NotText. If
    // there was just NotText, the search stops with no and outer levels are not asked, since the
    // inner column hides theirs. If no table knows the name, the next level out is tried.
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
        bool known = false;
        bool derived = false;
        for (const ScopeTable &t : scope->tables) {
            if (t.table.isEmpty()) {
                derived = true;
                continue;
            }
            const ColumnText answer = resolve(t.table, name);
            if (answer == ColumnText::Text)
                return true;
            known = known || answer == ColumnText::NotText;
        }
        if (known)
            return false;
        // The column may come from the derived table, so looking further out could pick the wrong
        // one; the fallback answers instead.
        if (derived)
            break;
    }
    return anyTable();
}

QString StatementTranslator::joinConditions(const QList<const Expr *> &conditions) const
{
    QString out;
    for (const Expr *c : conditions) {
        // Comma and CROSS joins, and a missing WHERE, come in as empty conditions and are dropped.
        // The list holds pointers, so the caller's expressions must outlive this call.
        if (c->text.isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1String(" AND ");
        // The size counts empty entries too, so a lone OR condition may get parentheses it could
        // do without; the meaning is the same.
        out += conditions.size() > 1 ? translator_query::parenthesisedIfOr(*c) : c->text;
    }
    return out;
}

void StatementTranslator::translateSelect()
{
    SelectInto into;
    // Marks the stretch in which the query is being parsed, for code that must know it is inside a
    // SELECT statement; the other statements in this file do not set it.
    m_selecting = true;
    const QString query = parseQuery(&into);
    m_selecting = false;
    expectEnd();
    // SELECT A INTO X FROM T becomes CREATE TABLE X AS SELECT A FROM T, with TEMP added when
    // tableName reports the target as temporary.
    if (!into.present) {
        emitSql(query);
    } else {
        emitSql((into.table.temporary ? QLatin1String("CREATE TEMP TABLE ")
                                      : QLatin1String("CREATE TABLE ")) +
                into.table.text + QLatin1String(" AS ") + query);
    }
    // Must come after emitSql, because the lookups collected during parsing are attached to the
    // last statement in the result. The member is then cleared so that the next statement starts
    // with none.
    m_ctx.result->statements.back().containsLookups = std::move(m_containsLookups);
    m_containsLookups.clear();
}

// WITH name [(columns)] AS (query) [, ...] followed by a query. SQL Server finds the recursive
// ones by themselves; both engines want the word RECURSIVE for them, which they accept for the
// others too. Only a query may follow: a WITH before INSERT, UPDATE or DELETE is not handled.
void StatementTranslator::translateWith()
{
    expectWord("WITH");
    // RECURSIVE is written once, after WITH, and covers the whole list of names.
    QString out = QStringLiteral("WITH RECURSIVE ");
    bool first = true;
    do {
        if (!first)
            out += QLatin1String(", ");
        first = false;
        if (!isNameToken())
            syntaxError();
        out += identifier(m_pos);
        ++m_pos;
        if (acceptSymbol(u'(')) {
            out += QLatin1String(" (");
            bool firstColumn = true;
            do {
                if (!firstColumn)
                    out += QLatin1String(", ");
                firstColumn = false;
                if (!isNameToken())
                    syntaxError();
                out += identifier(m_pos);
                ++m_pos;
            } while (acceptSymbol(u','));
            expectSymbol(u')');
            out += u')';
        }
        expectWord("AS");
        expectSymbol(u'(');
        // Each named query is parsed as a level of its own and may hold a UNION, as recursive ones
        // do. It gets no INTO holder.
        out += QLatin1String(" AS (") + parseQuery() + u')';
        expectSymbol(u')');
    } while (acceptSymbol(u','));
    // Tested before parseQuery so that WITH ... UPDATE is reported as unsupported and not as a
    // syntax error.
    if (!isWord("SELECT") && !isSymbol(u'('))
        unsupported(QStringLiteral("WITH ... %1").arg(atEnd() ? QString() : upperWord(m_pos)));
    // The holder is passed just so that an INTO is recognised and reported as unsupported; with a
    // null one it would be a syntax error.
    SelectInto into;
    const QString query = parseQuery(&into);
    if (into.present)
        unsupported(QStringLiteral("WITH ... SELECT INTO"));
    expectEnd();
    emitSql(out + u' ' + query);
}

void StatementTranslator::translateInsert()
{
    expectWord("INSERT");
    acceptWord("INTO");
    if (isWord("TOP"))
        unsupported(QStringLiteral("INSERT TOP"));
    const TableName table = tableName(parseNameParts());
    skipTableHints();
    QString out = QLatin1String("INSERT INTO ") + table.text;
    // A parenthesis here opens the column list, unless SELECT or another parenthesis follows: then
    // it is a parenthesised query and is left for the branch that calls parseQuery.
    if (isSymbol(u'(') && !isWord(1, "SELECT") && !isSymbol(1, u'(')) {
        ++m_pos;
        out += QLatin1String(" (");
        bool first = true;
        do {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            // The last part alone is written, so T.A in the column list becomes A.
            out += identifier(parseNameParts().last());
        } while (acceptSymbol(u','));
        expectSymbol(u')');
        out += u')';
    }
    // OUTPUT INSERTED.column, ...: the inserted row's values as the statement's rows, which
    // both engines give with RETURNING after the rest of the statement.
    QString returning;
    // OUTPUT stands before VALUES or the query, while RETURNING goes last, so the columns are
    // collected here and appended once the statement has been read. INSERTED.Id becomes RETURNING
    // Id.
    if (acceptWord("OUTPUT")) {
        do {
            const NameParts column = parseNameParts();
            // Exactly two parts with INSERTED first are accepted. A negative part is one left
            // empty, and it must be ruled out before upperWord reads that token.
            if (column.count != 2 || column.part[0] < 0 ||
                upperWord(column.part[0]) != QLatin1String("INSERTED")) {
                unsupported(QStringLiteral("OUTPUT"));
            }
            if (!returning.isEmpty())
                returning += QLatin1String(", ");
            returning += identifier(column.last());
        } while (acceptSymbol(u','));
        if (isWord("INTO"))
            unsupported(QStringLiteral("OUTPUT ... INTO"));
    }
    if (acceptWord("VALUES")) {
        out += QLatin1String(" VALUES ");
        bool firstRow = true;
        do {
            if (!firstRow)
                out += QLatin1String(", ");
            firstRow = false;
            expectSymbol(u'(');
            out += u'(';
            bool first = true;
            do {
                if (!first)
                    out += QLatin1String(", ");
                first = false;
                // DEFAULT is a keyword here and not an expression. SQLite has no such value inside
                // VALUES, so it is refused for that dialect.
                if (isWord("DEFAULT")) {
                    if (m_ctx.dialect == Dialect::SQLite)
                        unsupported(QStringLiteral("DEFAULT en VALUES"));
                    ++m_pos;
                    out += QLatin1String("DEFAULT");
                } else {
                    out += parseExpression().text;
                }
            } while (acceptSymbol(u','));
            expectSymbol(u')');
            out += u')';
        } while (acceptSymbol(u','));
    } else if (isWord("DEFAULT") && isWord(1, "VALUES")) {
        m_pos += 2;
        out += QLatin1String(" DEFAULT VALUES");
    } else if (isWord("SELECT") || isSymbol(u'(')) {
        out += u' ' + parseQuery();
    } else if (isWord("EXEC") || isWord("EXECUTE")) {
        unsupported(QStringLiteral("INSERT ... EXEC"));
    } else {
        syntaxError();
    }
    expectEnd();
    if (!returning.isEmpty())
        out += QLatin1String(" RETURNING ") + returning;
    emitSql(out);
}

// UPDATE target SET ... [FROM ...] [WHERE ...]. When the FROM holds the target (T-SQL's way of
// joining it), the target leaves the FROM, takes its alias, and the join conditions join the
// WHERE: both engines want UPDATE T [AS A] SET ... FROM others WHERE ...
void StatementTranslator::translateUpdate()
{
    // Opened while the position is still on UPDATE, the token by which readScope finds the target.
    // The level also covers the FROM further on, so SET expressions can be resolved against its
    // tables.
    const ScopeGuard scope(m_scopes, m_pos);
    expectWord("UPDATE");
    if (isWord("TOP"))
        unsupported(QStringLiteral("UPDATE TOP"));
    const NameParts target = parseNameParts();
    skipTableHints();
    expectWord("SET");
    QString assignments;
    do {
        if (!assignments.isEmpty())
            assignments += QLatin1String(", ");
        if (at() && at()->kind == Token::Kind::Variable)
            unsupported(QStringLiteral("variable %1").arg(textOf(m_pos)));
        // Columns go unqualified: neither engine takes T.x on the left of SET.
        const NameParts column = parseNameParts();
        // A compound assignment such as += does not match a plain = and is refused, and so is an =
        // with a star touching it.
        if (!isSymbol(u'=') || (isSymbol(1, u'*') && at(1)->start == at()->end()))
            unsupported(QStringLiteral("asignación en SET"));
        ++m_pos;
        assignments += identifier(column.last()) + QLatin1String(" = ");
        if (isWord("DEFAULT")) {
            if (m_ctx.dialect == Dialect::SQLite)
                unsupported(QStringLiteral("SET ... = DEFAULT"));
            ++m_pos;
            assignments += QLatin1String("DEFAULT");
        } else {
            assignments += parseExpression().text;
        }
    } while (acceptSymbol(u','));
    if (isWord("OUTPUT"))
        unsupported(QStringLiteral("OUTPUT"));

    std::vector<FromItem> from;
    if (acceptWord("FROM"))
        from = parseFrom();
    Expr where;
    if (acceptWord("WHERE"))
        where = parseExpression();
    expectEnd();

    // The UPDATE can be put together only now: the target's real table and alias are known once
    // the FROM, which comes after SET, has been read.
    const int match = from.empty() ? -1 : findTarget(from, target);
    // Either there is no FROM or it does not hold the target. The target is then written as a
    // table name, and the FROM, if any, is kept whole with its joins.
    if (match < 0) {
        QString out = QLatin1String("UPDATE ") + tableName(target).text + QLatin1String(" SET ") +
                      assignments;
        if (!from.empty())
            out += QLatin1String(" FROM ") + renderFrom(from);
        if (!where.text.isEmpty())
            out += QLatin1String(" WHERE ") + where.text;
        emitSql(out);
        return;
    }

    // Only inner joins keep their meaning when their conditions move to the WHERE.
    for (const FromItem &item : from) {
        if (item.join == FromItem::Join::Left || item.join == FromItem::Join::Right ||
            item.join == FromItem::Join::Full) {
            unsupported(QStringLiteral("UPDATE ... FROM con %1").arg(item.joinWords));
        }
    }
    const FromItem &targetItem = from[size_t(match)];
    // UPDATE A SET X = B.Y FROM T A JOIN U B ON A.Id = B.Id WHERE B.Z = 1 becomes UPDATE T AS A
    // SET X = B.Y FROM U B WHERE A.Id = B.Id AND B.Z = 1. The bare table is used and not source,
    // which already has the alias in it.
    QString out = QLatin1String("UPDATE ") + targetItem.table;
    if (!targetItem.alias.isEmpty())
        out += QLatin1String(" AS ") + targetItem.alias;
    out += QLatin1String(" SET ") + assignments;
    QString others;
    QList<const Expr *> conditions;
    for (size_t i = 0; i < from.size(); ++i) {
        // Added before the target is skipped: if the target is the second source, the join
        // condition hangs on it and would be lost with it.
        conditions << &from[i].on;
        if (int(i) == match)
            continue;
        if (!others.isEmpty())
            others += QLatin1String(", ");
        // The other sources are listed with commas and without their join words, since their
        // conditions now stand in the WHERE.
        others += from[i].source;
    }
    conditions << &where;
    if (!others.isEmpty())
        out += QLatin1String(" FROM ") + others;
    const QString condition = joinConditions(conditions);
    if (!condition.isEmpty())
        out += QLatin1String(" WHERE ") + condition;
    emitSql(out);
}

// DELETE [FROM] T [WHERE ...]; DELETE A FROM T A JOIN ... becomes a delete of the rows that the
// join selects, by their row identity.
void StatementTranslator::translateDelete()
{
    // As in translateUpdate, the level must start on the keyword itself for readScope to recognise
    // the target.
    const ScopeGuard scope(m_scopes, m_pos);
    expectWord("DELETE");
    if (isWord("TOP"))
        unsupported(QStringLiteral("DELETE TOP"));
    // This FROM is the optional one before the target. A second FROM, read below, is the one that
    // brings in joined sources.
    acceptWord("FROM");
    const NameParts target = parseNameParts();
    skipTableHints();
    if (isWord("OUTPUT"))
        unsupported(QStringLiteral("OUTPUT"));
    std::vector<FromItem> from;
    if (acceptWord("FROM"))
        from = parseFrom();
    // Kept with its keyword, because its place differs: after the target in a plain DELETE, inside
    // the sub-query in the two other forms.
    QString where;
    if (acceptWord("WHERE"))
        where = QLatin1String(" WHERE ") + parseExpression().text;
    expectEnd();

    if (from.empty()) {
        emitSql(QLatin1String("DELETE FROM ") + tableName(target).text + where);
        return;
    }
    const int match = findTarget(from, target);
    // DELETE T FROM U WHERE U.Id = T.Id gives DELETE FROM T WHERE EXISTS (SELECT 1 FROM U WHERE
    // U.Id = T.Id). The condition goes inside the EXISTS, where it can name both the sources of
    // the FROM and the target.
    if (match < 0) {
        // The target is not in the FROM: delete its rows that the FROM finds.
        emitSql(QLatin1String("DELETE FROM ") + tableName(target).text +
                QLatin1String(" WHERE EXISTS (SELECT 1 FROM ") + renderFrom(from) + where + u')');
        return;
    }
    const FromItem &item = from[size_t(match)];
    // SQLite calls the row identity rowid and PostgreSQL ctid. Using it means that the table needs
    // no known key.
    const QString rowId =
        m_ctx.dialect == Dialect::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
    // DELETE A FROM T A JOIN U B ON A.Id = B.Id gives, for SQLite, DELETE FROM T WHERE rowid IN
    // (SELECT A.rowid FROM T A JOIN U B ON A.Id = B.Id). The qualifier is needed because other
    // sources may have a row identity too. The joins stay as written, so outer joins work here,
    // unlike in translateUpdate, and a row matched twice is still deleted once.
    emitSql(QLatin1String("DELETE FROM ") + item.table + QLatin1String(" WHERE ") + rowId +
            QLatin1String(" IN (SELECT ") + item.qualifier + u'.' + rowId +
            QLatin1String(" FROM ") + renderFrom(from) + where + u')');
}

} // namespace plat::sql::tsql
