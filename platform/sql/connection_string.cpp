#include "connection_string.h"
#include "secrets.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace plat::sql {

namespace connection_string {

struct ConninfoDeleter
{
    void operator()(PQconninfoOption *options) const { PQconninfoFree(options); }
};
using ConninfoPtr = std::unique_ptr<PQconninfoOption, ConninfoDeleter>;

// libpq's reading of a connection string or URI; null when libpq cannot read it. libpq's own
// error text is left aside: it may quote the string, credentials included.
ConninfoPtr parseConninfo(const QString &conninfo)
{
    char *error = nullptr;
    ConninfoPtr options(PQconninfoParse(conninfo.toUtf8().constData(), &error));
    PQfreemem(error);
    return options;
}

// What no reader understood: every "password=..." or "pwd=..." and every password in a URL
// ("scheme://user:password@host") is masked.
QString maskLoosely(QString text)
{
    static const QRegularExpression assignment(
        QStringLiteral(
            "\\b(\\w*(?:password|pwd)\\w*)\\s*=\\s*(?:'(?:[^'\\\\]|\\\\.)*'?|\"[^\"]*\"?|"
            "[^;\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression url(QStringLiteral("://([^/@:\\s]*):[^@/\\s]*@"));
    text.replace(assignment, QStringLiteral("\\1=***"));
    text.replace(url, QStringLiteral("://\\1:***@"));
    return text;
}

QString describeConninfo(const PQconninfoOption *options)
{
    QStringList parts;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        // libpq marks its secrets with "*".
        if ((o->dispchar && o->dispchar[0] == '*') || isSecretName(keyword)) {
            parts.append(keyword + QStringLiteral("=***"));
            continue;
        }
        QString value = QString::fromUtf8(o->val);
        if (value.contains(u' ') || value.contains(u'\'') || value.contains(u'\\')) {
            value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            value = u'\'' + value + u'\'';
        }
        parts.append(keyword + u'=' + value);
    }
    return parts.join(u' ');
}

bool looksLikePostgresUri(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace connection_string

QList<QPair<QString, QString>> parseConnectionString(const QString &text)
{
    QList<QPair<QString, QString>> properties;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text.at(i).isSpace() || text.at(i) == u';'))
            ++i;
        if (i >= n)
            break;
        const qsizetype equals = text.indexOf(u'=', i);
        if (equals < 0)
            break;
        const QString key = text.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < n && text.at(i) == u' ')
            ++i;
        QString value;
        if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed)
                break;
            while (i < n && text.at(i) != u';') // only blanks may follow a quoted value
                ++i;
        } else {
            const qsizetype end = text.indexOf(u';', i);
            value = text.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? n : end;
        }
        properties.append({key, value});
    }
    return properties;
}

QString quoteConnectionStringValue(const QString &value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'') &&
                       value == value.trimmed();
    if (plain)
        return value;
    if (!value.contains(u'"'))
        return u'"' + value + u'"';
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString quotePostgresConnectionValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

QString writePostgresConnectionString(const QList<QPair<QString, QString>> &keywordValues)
{
    QStringList pairs;
    for (const auto &[keyword, value] : keywordValues) {
        Q_ASSERT(!keyword.isEmpty() && std::all_of(keyword.begin(), keyword.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || c == u'_';
        }));
        if (!value.isEmpty())
            pairs.append(keyword + u'=' + quotePostgresConnectionValue(value));
    }
    return pairs.join(u' ');
}

QString connectionStringValue(const QList<QPair<QString, QString>> &properties, QStringView name)
{
    for (const auto &[key, value] : properties) {
        if (QStringView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

ConnectionSettings settingsFromConnectionString(const QString &text)
{
    const QList<QPair<QString, QString>> properties = parseConnectionString(text);
    ConnectionSettings settings;
    QString engine = connectionStringValue(properties, u"Provider");
    if (engine.isEmpty())
        engine = connectionStringValue(properties, u"Engine");
    settings.engine = engine.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
                          ? Engine::PostgreSQL
                          : Engine::SQLite;
    const QString dataSource = connectionStringValue(properties, u"Data Source");
    if (settings.engine == Engine::PostgreSQL)
        settings.server = dataSource;
    else
        settings.folder = dataSource;
    settings.catalog = connectionStringValue(properties, u"Initial Catalog");
    settings.password = connectionStringValue(properties, u"Password");
    return settings;
}

QString describePostgresConnectionString(const QString &conninfo)
{
    const connection_string::ConninfoPtr options = connection_string::parseConninfo(conninfo);
    if (!options)
        return QStringLiteral("(cadena de conexión no válida)");
    return connection_string::describeConninfo(options.get());
}

QString describeConnectionString(const QString &text)
{
    // A libpq string or URI as a whole; "Name=Value;..." strings use names libpq refuses.
    if (connection_string::looksLikePostgresUri(text) || !text.contains(u';')) {
        if (const connection_string::ConninfoPtr options = connection_string::parseConninfo(text))
            return connection_string::describeConninfo(options.get());
        if (connection_string::looksLikePostgresUri(text))
            return QStringLiteral("(cadena de conexión no válida)");
    }
    QStringList parts;
    for (const auto &[name, value] : parseConnectionString(text)) {
        if (isSecretName(name)) {
            parts.append(name + QStringLiteral("=***"));
            continue;
        }
        QString shown = value;
        if (value.contains(u'=') || value.contains(QLatin1String("://"))) {
            // A connection string inside a property (the data source of PostgreSQL).
            const connection_string::ConninfoPtr options = connection_string::parseConninfo(value);
            shown = options ? connection_string::describeConninfo(options.get())
                            : connection_string::maskLoosely(value);
        }
        parts.append(name + u'=' + quoteConnectionStringValue(shown));
    }
    return parts.join(u';');
}

} // namespace plat::sql
