// Definitions: CREATE TABLE with SQL Server's types, IDENTITY and key constraints; CREATE and
// DROP INDEX; ALTER TABLE ... ADD; DROP TABLE; TRUNCATE TABLE.

#include "extra_functions.h"
#include "translator_internal.h"

#include <QDate>
#include <QTime>

namespace plat::sql::tsql {

namespace translator_ddl {

// A column of CREATE TABLE or ALTER TABLE ... ADD as read.
struct DdlColumn
{
    // What the engine records about the column. `type` beside it keeps the full parsed type,
    // because the type's spelling on the engine is worked out only when the statement is written.
    ColumnDefinition definition;
    TypeSpec type;
    // Index into m_tokens, not a copy of the name: ddlIdentifier renders the name from its token
    // wherever the column, a key or the identity trigger mentions it.
    int nameToken = -1;
    QString defaultText; // as it goes out
    // Both flags are needed because a column may say neither. It then counts as nullable unless it
    // is an identity or part of the primary key. If both are set, NOT NULL wins.
    bool explicitNull = false;
    bool explicitNotNull = false;
    bool primaryKey = false;  // declared inline
    bool unique = false;      // declared inline
    int constraintToken = -1; // CONSTRAINT name of an inline PRIMARY KEY or UNIQUE
    // Seed and increment stay at 1, 1 for a bare IDENTITY, the only pair that SQLite's
    // AUTOINCREMENT form is used for.
    qint64 seed = 1;
    qint64 increment = 1;
};

// A PRIMARY KEY or UNIQUE constraint, as declared and with its columns as they go out.
struct DdlKey
{
    // Its `columns` and `descending` lists run parallel to `tokens`: entry i of each describes the
    // same key column, so all three must be filled together.
    IndexDefinition index;
    int nameToken = -1;      // of CONSTRAINT name; -1 when unnamed
    std::vector<int> tokens; // the key's column names
};

// SQL Server spells a date-time default as the connection's date format wrote it: 'mm/dd/yyyy
// hh:nn:ss', or 'dd/mm/yyyy ...' when the first number cannot be a month, or ISO. The engines
// store ISO text, so the default goes out as 'yyyy-mm-dd hh:nn:ss.zzz'. Empty when unreadable.
QString isoDateTime(const QString &text)
{
    // The text is first split into at most seven runs of ASCII digits, each with the one character
    // that follows it; only then is the layout chosen from the run lengths and the first
    // separator.
    const QString s = text.trimmed();
    int numbers[7] = {0, 0, 0, 0, 0, 0, 0};
    int count = 0;
    int digits[7] = {0, 0, 0, 0, 0, 0, 0};
    QChar separators[7];
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            // A new number starts at the first digit or after a non-digit. For '12/25/2020 10:30'
            // this gives 12, 25, 2020, 10, 30 with digit counts 2, 2, 4, 2, 2.
            if (count == 0 || (i > 0 && !s[i - 1].isDigit())) {
                if (count == 7)
                    return QString();
                ++count;
            }
            // Nine digits is the longest run that surely fits an int, so the accumulation below
            // cannot overflow.
            if (++digits[count - 1] > 9)
                return QString();
            numbers[count - 1] = numbers[count - 1] * 10 + (c.unicode() - u'0');
        } else {
            // Refuses text that starts with a non-digit and text with anything after the seventh
            // number, which would also write past the end of `separators`.
            if (count == 0 || count == 7)
                return QString();
            // One separator per number: two in a row, such as a double space between date and
            // time, make the text unreadable.
            if (!separators[count - 1].isNull())
                return QString();
            separators[count - 1] = c;
        }
    }
    int year = 0;
    int month = 0;
    int day = 0;
    // A single run of eight digits is split by division: 20240315 gives 2024, then 202403 % 100 =
    // 3, then 15. `count` becomes 3 so that the time below is taken as midnight.
    if (count == 1 && digits[0] == 8) { // yyyymmdd
        year = numbers[0] / 10000;
        month = numbers[0] / 100 % 100;
        day = numbers[0] % 100;
        count = 3;
        numbers[3] = numbers[4] = numbers[5] = numbers[6] = 0;
    } else if (count >= 3 && digits[0] == 4 && separators[0] == u'-') {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
    } else if (count >= 3 && digits[2] == 4 && separators[0] == u'/') {
        year = numbers[2];
        month = numbers[0];
        day = numbers[1];
        // The month is read first, so '03/04/2020' is 4 March. '25/12/2020' gives month 25, which
        // cannot be, and the swap makes it 25 December. If neither number can be a month, the date
        // is invalid and the result empty.
        if (month > 12)
            std::swap(month, day);
    } else {
        return QString();
    }
    // Four numbers would be a date with an hour and no minutes, which is not accepted; date alone,
    // hh:nn, hh:nn:ss and hh:nn:ss with a fraction are.
    if (count == 4 || count > 7)
        return QString();
    const QDate date(year, month, day);
    // The seventh number is a decimal fraction of a second, so its digit count matters: '.5' is
    // 500 ms, '.05' is 50 ms and '.050' is 50 ms.
    int ms = count == 7 ? numbers[6] : 0;
    if (count == 7)
        ms = digits[6] == 1 ? ms * 100 : digits[6] == 2 ? ms * 10 : ms;
    const QTime time(count > 3 ? numbers[3] : 0, count > 4 ? numbers[4] : 0,
                     count > 5 ? numbers[5] : 0, ms);
    // QDate and QTime do the range checks, so 30 February or hour 25 gives an empty result and the
    // caller keeps the default as it was written.
    if (!date.isValid() || !time.isValid() || ms > 999)
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           time.toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace translator_ddl

// A column's type as the engine declares it. SQLite keeps SQL Server's spelling, from which it
// takes the affinity and the engine its records; text compares without regard to case and
// accents and date-time text as dates, on both engines.
QString StatementTranslator::columnType(const TypeSpec &t) const
{
    // The PostgreSQL branch drops the declared length when the type has a form for sized columns;
    // the SQLite branch puts it back as written. The declared length is therefore not lost on
    // PostgreSQL only because the TableDefinition carries it.
    const SqlServerType &type = *t.type;
    if (m_ctx.dialect == Dialect::PostgreSQL) {
        // Like SQLite, PostgreSQL does not check the declared length of a text column.
        QString out = t.length > 0 && !type.postgresSizedColumn.empty()
                          ? QString::fromLatin1(type.postgresSizedColumn.data(),
                                                qsizetype(type.postgresSizedColumn.size()))
                          : postgresType(t);
        return t.isText() ? out + QLatin1String(" COLLATE duv_sys.ci_ai") : out;
    }
    QString out = QString::fromLatin1(type.sqlite.data(), qsizetype(type.sqlite.size()));
    // Length and precision exclude each other here, and length wins: a length of 50 adds "(50)", a
    // precision of 10 with scale 2 adds "(10,2)", and a type with neither keeps its bare name.
    if (t.length > 0) {
        out += u'(' + QString::number(t.length) + u')';
    } else if (t.hasPrecision && type.sqliteKeepsPrecision) {
        out += u'(' + QString::number(t.precision) + u',' + QString::number(t.scale) + u')';
    }
    // The collation is part of the column's declaration, so comparisons, keys and indexes on the
    // column use it without each statement having to name it.
    if (t.isText())
        out += QLatin1String(" COLLATE CI_AI");
    else if (t.isDateTime())
        out += QLatin1String(" COLLATE DUV_DATETIME");
    return out;
}

// The expression after DEFAULT, as it goes out; `written` gets it as written. A date-time
// literal becomes ISO text; SQLite wants anything but a literal or a signed number in
// parentheses.
QString StatementTranslator::parseColumnDefault(const TypeSpec &type, QString *written)
{
    // The token position before and after parseAdditive tells how many tokens the default took;
    // the tests below use that count to recognise a lone literal or a signed number.
    const int first = m_pos;
    const Expr value = parseAdditive();
    const int count = m_pos - first;
    const Token &last = m_tokens[size_t(m_pos - 1)];
    // Cut from the source text rather than rebuilt from tokens, so the record keeps the spelling
    // and spacing of the declaration. ALTER TABLE passes no pointer and skips this.
    if (written) {
        const int from = m_tokens[size_t(first)].start;
        *written = m_ctx.sql.mid(from, last.end() - from).toString();
    }
    // Applies to a string literal standing alone on a date-time column: '12/31/2020' goes out as
    // '2020-12-31 00:00:00.000'. An unreadable one falls through and goes out like any other
    // literal.
    if (count == 1 && last.kind == Token::Kind::String && type.isDateTime()) {
        const QString iso = translator_ddl::isoDateTime(valueOf(m_pos - 1));
        if (!iso.isEmpty())
            return u'\'' + iso + u'\'';
    }
    // Looks back from the current position: with two tokens read, offset -2 is the first of them,
    // the sign of a default such as -1.
    const bool signedNumber = count == 2 && last.kind == Token::Kind::Number &&
                              (isSymbol(-2, u'-') || isSymbol(-2, u'+'));
    const bool literal = (count == 1 && last.kind != Token::Kind::Word) ||
                         value.text == QLatin1String("NULL") || signedNumber ||
                         (value.shape == Expr::Shape::Primary && value.text.startsWith(u'('));
    // A call such as GETDATE() gets parentheses, while 0, 'x', NULL, -1 and (0) go out as they
    // are. The Primary test above matters because (1) + (2) also starts with a parenthesis without
    // being enclosed by one.
    if (m_ctx.dialect == Dialect::SQLite && !literal)
        return u'(' + value.text + u')';
    return value.text;
}

// CREATE TABLE [CAT.][dbo.]T (column, ..., [CONSTRAINT name] PRIMARY KEY (a, b), ...).
void StatementTranslator::translateCreateTable()
{
    // Columns and keys are read to the end before any text is built, because a key declared after
    // the columns changes how they are written: its members become NOT NULL, and an identity that
    // is the whole key takes another form on SQLite.
    expectWord("TABLE");
    const TableName table = tableName(parseNameParts(), true);
    const bool sqlite = m_ctx.dialect == Dialect::SQLite;
    TableDefinition definition;
    definition.catalog = table.catalog;
    definition.name = table.name;
    definition.temporary = table.temporary;

    std::vector<translator_ddl::DdlColumn> columns;
    std::vector<translator_ddl::DdlKey> keys; // the primary key first, once known
    // Reads "(a, b DESC)" into the key's three parallel lists. A column without a direction counts
    // as ascending, so `descending` gets an entry for each column.
    auto readKeyColumns = [this](translator_ddl::DdlKey &key) {
        expectSymbol(u'(');
        do {
            if (!isNameToken())
                syntaxError();
            key.tokens.push_back(m_pos);
            key.index.columns << valueOf(m_pos++);
            bool descending = false;
            if (acceptWord("DESC"))
                descending = true;
            else
                acceptWord("ASC");
            key.index.descending << descending;
        } while (acceptSymbol(u','));
        expectSymbol(u')');
    };

    expectSymbol(u'(');
    do {
        if (isWord("CONSTRAINT") || isWord("PRIMARY") || isWord("UNIQUE")) {
            translator_ddl::DdlKey key;
            if (acceptWord("CONSTRAINT")) {
                if (!isNameToken())
                    syntaxError();
                key.nameToken = m_pos;
                key.index.name = valueOf(m_pos++);
            }
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                key.index.primaryKey = true;
            } else if (!acceptWord("UNIQUE")) {
                unsupported(
                    QStringLiteral("restricción %1").arg(atEnd() ? QString() : upperWord(m_pos)));
            }
            // A primary key is recorded as unique too, so whoever reads the definition can test
            // `unique` alone.
            key.index.unique = true;
            // CLUSTERED and NONCLUSTERED are read and dropped, as neither engine takes these words
            // in a key.
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            readKeyColumns(key);
            keys.push_back(std::move(key));
            // In a do-while, `continue` jumps to the condition, so the comma after the constraint
            // is still consumed there.
            continue;
        }
        if (isWord("FOREIGN") || isWord("CHECK") || isWord("INDEX"))
            unsupported(QStringLiteral("restricción %1").arg(upperWord(m_pos)));

        if (!isNameToken())
            syntaxError();
        translator_ddl::DdlColumn column;
        column.nameToken = m_pos;
        column.definition.name = valueOf(m_pos++);
        // The type has to be read before the clauses that follow it: parseColumnDefault needs it
        // to tell a date-time literal from plain text.
        column.type = parseType();
        // The clauses after the type may come in any order; the first token that starts none of
        // them ends the loop and must be the comma or the closing parenthesis.
        for (;;) {
            if (acceptWord("IDENTITY")) {
                column.definition.identity = true;
                if (acceptSymbol(u'(')) {
                    // The minus sign is a token of its own, so it is taken before the number. A
                    // fraction or a value too large for 64 bits fails toLongLong and is reported
                    // as a syntax error.
                    auto number = [this]() {
                        const bool negative = acceptSymbol(u'-');
                        if (!at() || at()->kind != Token::Kind::Number)
                            syntaxError();
                        bool ok = false;
                        const qint64 v = textOf(m_pos++).toLongLong(&ok);
                        if (!ok)
                            syntaxError();
                        return negative ? -v : v;
                    };
                    column.seed = number();
                    expectSymbol(u',');
                    column.increment = number();
                    expectSymbol(u')');
                }
            } else if (isWord("NOT") && isWord(1, "NULL")) {
                m_pos += 2;
                column.explicitNotNull = true;
            } else if (acceptWord("NULL")) {
                column.explicitNull = true;
            } else if (acceptWord("CONSTRAINT")) {
                if (!isNameToken())
                    syntaxError();
                column.constraintToken = m_pos++;
                // The name is kept and the clause it belongs to is read on the next turn of the
                // loop.
                if (!isWord("DEFAULT") && !isWord("PRIMARY") && !isWord("UNIQUE"))
                    unsupported(QStringLiteral("restricción de columna"));
            } else if (acceptWord("DEFAULT")) {
                column.constraintToken = -1; // a name before DEFAULT was the default's
                column.defaultText =
                    parseColumnDefault(column.type, &column.definition.defaultText);
            } else if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                column.primaryKey = true;
            } else if (acceptWord("UNIQUE")) {
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                column.unique = true;
            } else if (acceptWord("COLLATE")) {
                // Text columns take the engines' case- and accent-blind collation.
                if (!isNameToken())
                    syntaxError();
                ++m_pos;
            } else if (isWord("ROWGUIDCOL") || isWord("REFERENCES") || isWord("CHECK") ||
                       isWord("FOREIGN") || isWord("SPARSE")) {
                unsupported(upperWord(m_pos));
            } else {
                break;
            }
        }
        const TypeSpec &type = column.type;
        column.definition.type = type.name;
        column.definition.length = type.length;
        column.definition.precision = type.precision;
        column.definition.scale = type.scale;
        // An inline PRIMARY KEY or UNIQUE becomes a one-column DdlKey, the same as a constraint
        // declared on its own, so the code below has one list to deal with. This must come before
        // `column` is moved away.
        if (column.primaryKey || column.unique) {
            translator_ddl::DdlKey key;
            key.nameToken = column.constraintToken;
            if (key.nameToken >= 0)
                key.index.name = valueOf(key.nameToken);
            key.index.primaryKey = column.primaryKey;
            key.index.unique = true;
            key.index.columns << column.definition.name;
            key.index.descending << false;
            key.tokens.push_back(column.nameToken);
            keys.push_back(std::move(key));
        }
        columns.push_back(std::move(column));
    } while (acceptSymbol(u','));
    expectSymbol(u')');
    if (acceptWord("ON") || acceptWord("TEXTIMAGE_ON")) {
        // The filegroup.
        if (!isNameToken())
            syntaxError();
        ++m_pos;
    }
    expectEnd();

    // The primary key first; at most one.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const translator_ddl::DdlKey &a, const translator_ddl::DdlKey &b) {
                         return a.index.primaryKey && !b.index.primaryKey;
                     });
    // After the sort all primary keys stand at the front, so a second one can only be at position
    // 1. The sort is stable, which keeps the UNIQUE keys in declared order.
    if (keys.size() > 1 && keys[1].index.primaryKey)
        unsupported(QStringLiteral("dos claves primarias"));
    const translator_ddl::DdlKey *primaryKey =
        !keys.empty() && keys[0].index.primaryKey ? &keys[0] : nullptr;

    int identityColumns = 0;
    // Points into `columns`, as `primaryKey` points into `keys`. Neither vector may grow or be
    // reordered from here on, or these pointers and the address comparisons below would break.
    translator_ddl::DdlColumn *identity = nullptr;
    for (translator_ddl::DdlColumn &c : columns) {
        if (c.definition.identity) {
            ++identityColumns;
            identity = &c;
        }
        const bool inKey = primaryKey && primaryKey->index.columns.contains(c.definition.name,
                                                                            Qt::CaseInsensitive);
        // A column that says nothing is nullable; an identity or a primary key member is not, even
        // when the declaration leaves NOT NULL out.
        c.definition.nullable = !(c.explicitNotNull || c.definition.identity || inKey);
    }
    if (identityColumns > 1)
        unsupported(QStringLiteral("dos columnas IDENTITY"));
    if (identity && !identity->type.isInteger() && !identity->type.is(TypeFamily::Decimal)) {
        unsupported(QStringLiteral("IDENTITY en una columna %1").arg(identity->type.name));
    }
    // On SQLite an identity that is the whole key becomes the rowid, numbered by the engine.
    const bool autoIncrement =
        sqlite && identity && primaryKey && primaryKey->index.columns.size() == 1 &&
        primaryKey->index.columns[0].compare(identity->definition.name, Qt::CaseInsensitive) == 0 &&
        identity->seed == 1 && identity->increment == 1;

    QString out =
        table.temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ");
    out += table.text + QLatin1String(" (");
    bool firstElement = true;
    // Columns and keys form one comma-separated list. Call this only when an element will surely
    // be written: a skipped key must leave before it, or a stray comma remains.
    auto separate = [&]() {
        if (!firstElement)
            out += QLatin1String(", ");
        firstElement = false;
    };
    for (const translator_ddl::DdlColumn &c : columns) {
        separate();
        const bool inKey = primaryKey && primaryKey->index.columns.contains(c.definition.name,
                                                                            Qt::CaseInsensitive);
        out += ddlIdentifier(c.nameToken) + u' ';
        // SQLite makes a column an alias of the rowid only when its type is exactly INTEGER, and
        // allows AUTOINCREMENT only there, so the declared type is not written. The key is part of
        // this text, which is why the key loop below skips it.
        if (autoIncrement && &c == identity) {
            out += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
            continue;
        }
        const TypeSpec &t = c.type;
        // BY DEFAULT lets an insert give its own identity value, which ALWAYS would refuse. A
        // decimal or tinyint identity goes out as bigint, and IDENTITY(100,10) adds (START WITH
        // 100 INCREMENT BY 10).
        if (sqlite || !c.definition.identity) {
            out += columnType(t);
        } else {
            // PostgreSQL numbers only integer columns.
            const bool integer = t.isInteger() && t.name != QLatin1String("tinyint");
            out += integer ? postgresType(t) : QStringLiteral("bigint");
            out += QLatin1String(" GENERATED BY DEFAULT AS IDENTITY");
            if (c.seed != 1 || c.increment != 1) {
                out += QLatin1String(" (START WITH ") + QString::number(c.seed) +
                       QLatin1String(" INCREMENT BY ") + QString::number(c.increment) + u')';
            }
        }
        if (!c.defaultText.isEmpty())
            out += QLatin1String(" DEFAULT ") + c.defaultText;
        // An identity is filled after the insert on SQLite and is NOT NULL by itself on
        // PostgreSQL; key columns are NOT NULL as on SQL Server.
        if (c.definition.identity)
            continue;
        // SQLite accepts NULL in most primary keys unless the column says NOT NULL, so key members
        // get it explicitly. Identities have already left the loop: the trigger below needs them
        // to be NULL for a moment after the insert.
        if (c.explicitNotNull || inKey)
            out += QLatin1String(" NOT NULL");
        else if (c.explicitNull)
            out += QLatin1String(" NULL");
    }
    // A key declared without a name takes the one it is known by (PK_<table>, UQ_<table>); on
    // PostgreSQL it is written out, so that the index is found by that name afterwards.
    for (translator_ddl::DdlKey &key : keys) {
        // For a table Orders an unnamed primary key is recorded as PK_Orders. On SQLite the name
        // goes only into the definition; on PostgreSQL it is written as "pk_orders", in the lower
        // case to which unquoted names fold.
        if (key.index.name.isEmpty()) {
            key.index.name =
                (key.index.primaryKey ? QStringLiteral("PK_") : QStringLiteral("UQ_")) +
                definition.name;
        }
    }
    for (const translator_ddl::DdlKey &key : keys) {
        if (autoIncrement && &key == primaryKey)
            continue;
        separate();
        if (key.nameToken >= 0) {
            out += QLatin1String("CONSTRAINT ") + ddlIdentifier(key.nameToken) + u' ';
        } else if (!sqlite) {
            out += QLatin1String("CONSTRAINT ") +
                   sql::translator::doubleQuoted(key.index.name.toLower()) + u' ';
        }
        out += key.index.primaryKey ? QLatin1String("PRIMARY KEY (") : QLatin1String("UNIQUE (");
        for (size_t i = 0; i < key.tokens.size(); ++i) {
            if (i > 0)
                out += QLatin1String(", ");
            out += ddlIdentifier(key.tokens[i]);
            // PostgreSQL's key constraints take no sort direction, so DESC is written for SQLite
            // alone; the definition keeps it for both.
            if (sqlite && key.index.descending[qsizetype(i)])
                out += QLatin1String(" DESC");
        }
        out += u')';
    }
    out += u')';
    if (!sqlite && !table.temporary) {
        // The headroom is the percentage of each page left free for updated rows: 10 gives
        // fillfactor 90. PostgreSQL takes no table fillfactor under 10, so the headroom must not
        // exceed 90.
        if (const int headroom = updateHeadroom(definition.name); headroom > 0)
            out += QLatin1String(" WITH (fillfactor = ") + QString::number(100 - headroom) + u')';
    }

    // Copied only now, when the keys are sorted and named, so the primary key comes first and no
    // index has an empty name.
    for (const translator_ddl::DdlKey &key : keys)
        definition.indexes.push_back(key.index);
    for (const translator_ddl::DdlColumn &c : columns)
        definition.columns.push_back(c.definition);

    TranslatedStatement &created = addStatement(Kind::Sql);
    created.text = out;
    // `definition` is moved from here; the trigger below uses `table` and `identity` instead.
    // `created` should not be used after emitSql, since adding a statement can move the vector's
    // elements.
    created.createdTable = std::move(definition);

    if (sqlite && identity && !autoIncrement) {
        // SQL Server numbers the identity; SQLite does it after each insert that leaves it
        // empty.
        const QString column = ddlIdentifier(identity->nameToken);
        // SQLite wants the catalog on the trigger's name and the table bare after ON and inside
        // the body, so the prefix is cut from table.text: "CAT.T" less "T" leaves "CAT.".
        const QString name = ddlIdentifier(table.nameToken);
        QString trigger = table.temporary ? QStringLiteral("CREATE TEMP TRIGGER ")
                                          : QStringLiteral("CREATE TRIGGER ");
        if (!table.catalog.isEmpty())
            trigger += table.text.left(table.text.size() - name.size());
        // The next number is the largest one in the table plus the increment. MAX ignores the new
        // row's NULL, and an empty table falls back to seed minus increment: IDENTITY(100,10)
        // gives 90 + 10 = 100, then 110. An insert that brings its own value does not fire the
        // trigger.
        trigger += QLatin1String("\"") + table.name + QLatin1String("_identity_") +
                   identity->definition.name + QLatin1String("\" AFTER INSERT ON ") + name +
                   QLatin1String(" FOR EACH ROW WHEN NEW.") + column +
                   QLatin1String(" IS NULL BEGIN UPDATE ") + name + QLatin1String(" SET ") +
                   column + QLatin1String(" = (SELECT COALESCE(MAX(") + column +
                   QLatin1String("), ") + QString::number(identity->seed - identity->increment) +
                   QLatin1String(") + ") + QString::number(identity->increment) +
                   QLatin1String(" FROM ") + name + QLatin1String(") WHERE rowid = NEW.rowid; END");
        emitSql(trigger);
    }
}

// CREATE [UNIQUE] INDEX I ON T (a [DESC], ...). The column list is rendered while it is read; the
// index and table names wait for the end, because the dialects place the catalog differently.
void StatementTranslator::translateCreateIndex()
{
    const bool unique = acceptWord("UNIQUE");
    if (!acceptWord("CLUSTERED"))
        acceptWord("NONCLUSTERED");
    expectWord("INDEX");
    if (!isNameToken())
        syntaxError();
    const int indexToken = m_pos++;
    expectWord("ON");
    const TableName table = tableName(parseNameParts());
    expectSymbol(u'(');
    QString columns;
    do {
        if (!columns.isEmpty())
            columns += QLatin1String(", ");
        columns += identifier(parseNameParts().last());
        if (acceptWord("DESC"))
            columns += QLatin1String(" DESC");
        else if (acceptWord("ASC"))
            columns += QLatin1String(" ASC");
    } while (acceptSymbol(u','));
    expectSymbol(u')');
    // These clauses are refused rather than dropped: a unique index without its WHERE, for one,
    // would reject rows that the original allows.
    if (isWord("INCLUDE") || isWord("WHERE") || isWord("WITH"))
        unsupported(QStringLiteral("CREATE INDEX ... %1").arg(upperWord(m_pos)));
    // This second ON names the filegroup, which is read and left out.
    if (acceptWord("ON")) {
        if (!isNameToken())
            syntaxError();
        ++m_pos;
    }
    expectEnd();

    QString out = unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ");
    if (m_ctx.dialect == Dialect::SQLite) {
        // SQLite names the catalog on the index and wants the table bare.
        const QString name = identifier(table.nameToken);
        // With table.text "CAT.T" and name "T", the part left over is "CAT.", giving CAT.I ON T.
        // Without a catalog it is empty.
        out += table.text.left(table.text.size() - name.size()) + identifier(indexToken) +
               QLatin1String(" ON ") + name;
    } else {
        out += identifier(indexToken) + QLatin1String(" ON ") + table.text;
    }
    emitSql(out + QLatin1String(" (") + columns + u')');
}

// ALTER TABLE T ADD column [, column]: SQLite adds one column per statement.
void StatementTranslator::translateAlterTable()
{
    // Each added column is collected twice, as text for the statement and as a ColumnDefinition
    // for the engine's records, and nothing is emitted before the whole list has been read.
    expectWord("TABLE");
    const TableName table = tableName(parseNameParts(), true);
    if (!acceptWord("ADD")) {
        unsupported(
            QStringLiteral("ALTER TABLE ... %1").arg(atEnd() ? QString() : upperWord(m_pos)));
    }
    const bool sqlite = m_ctx.dialect == Dialect::SQLite;
    QStringList added;
    std::vector<ColumnDefinition> addedColumns;
    do {
        acceptWord("COLUMN");
        if (isWord("CONSTRAINT") || isWord("PRIMARY") || isWord("UNIQUE") || isWord("FOREIGN") ||
            isWord("CHECK")) {
            unsupported(QStringLiteral("ALTER TABLE ... ADD %1").arg(upperWord(m_pos)));
        }
        if (!isNameToken())
            syntaxError();
        const int nameToken = m_pos++;
        const TypeSpec type = parseType();
        // Takes the name, type and sizes only; NULL, NOT NULL and DEFAULT go into the statement's
        // text.
        ColumnDefinition declared;
        declared.name = valueOf(nameToken);
        declared.type = type.name;
        declared.length = type.length;
        declared.precision = type.precision;
        declared.scale = type.scale;
        addedColumns.push_back(declared);
        QString column = ddlIdentifier(nameToken) + u' ' + columnType(type);
        for (;;) {
            if (isWord("NOT") && isWord(1, "NULL")) {
                m_pos += 2;
                column += QLatin1String(" NOT NULL");
            } else if (acceptWord("NULL")) {
                column += QLatin1String(" NULL");
            } else if (acceptWord("DEFAULT")) {
                column += QLatin1String(" DEFAULT ") + parseColumnDefault(type);
            } else if (acceptWord("CONSTRAINT")) {
                // Only a named DEFAULT is accepted. The name is skipped here and not written out;
                // the next turn of the loop reads the DEFAULT itself.
                if (!isNameToken() || !isWord(1, "DEFAULT"))
                    unsupported(QStringLiteral("restricción de columna"));
                ++m_pos;
            } else if (acceptWord("COLLATE")) {
                if (!isNameToken())
                    syntaxError();
                ++m_pos;
            } else if (isWord("IDENTITY") || isWord("PRIMARY") || isWord("UNIQUE") ||
                       isWord("REFERENCES") || isWord("CHECK") || isWord("ROWGUIDCOL")) {
                unsupported(QStringLiteral("ALTER TABLE ... ADD con %1").arg(upperWord(m_pos)));
            } else {
                break;
            }
        }
        added << column;
    } while (acceptSymbol(u','));
    expectEnd();

    const QString head = QLatin1String("ALTER TABLE ") + table.text + QLatin1String(" ADD COLUMN ");
    if (sqlite) {
        for (const QString &column : std::as_const(added))
            emitSql(head + column);
    } else {
        // PostgreSQL takes all columns in one statement, "ADD COLUMN a ..., ADD COLUMN b ...", so
        // they are added together or not at all.
        emitSql(head + added.join(QLatin1String(", ADD COLUMN ")));
    }
    // The engine keeps the added columns' declared names and types as it does for CREATE TABLE.
    TableDefinition &definition = m_ctx.result->statements.back().createdTable;
    // The definition hangs on the last statement. When SQLite gets two statements for two columns,
    // the second carries both columns and the first has an empty createdTable name. The loop above
    // read at least one column, so back() has a statement to return.
    definition.catalog = table.catalog;
    definition.name = table.name;
    definition.temporary = table.temporary;
    definition.columns = std::move(addedColumns);
}

// DROP TABLE [IF EXISTS] T [, U]: one statement per table, as SQLite wants.
void StatementTranslator::translateDropTable()
{
    expectWord("TABLE");
    QString ifExists;
    if (isWord("IF") && isWord(1, "EXISTS")) {
        m_pos += 2;
        ifExists = QStringLiteral("IF EXISTS ");
    }
    QStringList tables;
    // IF EXISTS is written once in T-SQL but repeated for each table below, as each gets its own
    // statement. Collecting the names first means a syntax error later in the list leaves no DROP
    // behind.
    do {
        tables << tableName(parseNameParts()).text;
    } while (acceptSymbol(u','));
    expectEnd();
    for (const QString &t : std::as_const(tables))
        emitSql(QLatin1String("DROP TABLE ") + ifExists + t);
}

// DROP INDEX T.I, dbo.T.I, CAT.dbo.T.I or I ON T: indexes are named by themselves.
void StatementTranslator::translateDropIndex()
{
    expectWord("INDEX");
    QStringList indexes;
    do {
        const NameParts parts = parseNameParts();
        int catalogToken = -1;
        // With a single part the name is only the index, and ON T must follow. The table serves
        // just to find the catalog, whose prefix is cut from table.text as in CREATE INDEX.
        if (parts.count == 1) {
            expectWord("ON");
            const TableName table = tableName(parseNameParts());
            QString prefix =
                table.catalog.isEmpty()
                    ? QString()
                    : table.text.left(table.text.size() - identifier(table.nameToken).size());
            indexes << prefix + identifier(parts.part[0]);
            continue;
        }
        // Four parts are CAT.dbo.T.I, the only dotted form with a catalog. In T.I and dbo.T.I the
        // leading parts are dropped and the last one names the index.
        if (parts.count == 4)
            catalogToken = parts.part[0];
        QString prefix;
        if (catalogToken >= 0) {
            const QString catalog = valueOf(catalogToken);
            // The connection's own catalog needs no prefix. Any other is noted in the
            // translation's catalogs, so that SQLite can attach it before the statement runs.
            if (catalog.compare(m_ctx.currentCatalog, Qt::CaseInsensitive) != 0) {
                noteCatalog(catalog);
                prefix = catalogText(catalogToken) + u'.';
            }
        }
        indexes << prefix + identifier(parts.last());
    } while (acceptSymbol(u','));
    expectEnd();
    for (const QString &index : std::as_const(indexes))
        emitSql(QLatin1String("DROP INDEX ") + index);
}

// SQLite has no TRUNCATE, so there a DELETE without WHERE empties the table.
void StatementTranslator::translateTruncate()
{
    expectWord("TRUNCATE");
    expectWord("TABLE");
    const TableName table = tableName(parseNameParts());
    expectEnd();
    if (m_ctx.dialect == Dialect::SQLite)
        emitSql(QLatin1String("DELETE FROM ") + table.text);
    else
        emitSql(QLatin1String("TRUNCATE TABLE ") + table.text);
}

} // namespace plat::sql::tsql
