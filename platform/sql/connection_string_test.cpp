#include "sql/connection_string.h"

#include <QMap>

#include <gtest/gtest.h>

#include <libpq-fe.h>

using plat::sql::ConnectionSettings;
using plat::sql::Engine;
using plat::sql::parseConnectionString;
using plat::sql::quoteConnectionStringValue;

using Properties = QList<QPair<QString, QString>>;

TEST(ConnectionStrings, ReadsQuotedAndBareValues)
{
    const Properties props = parseConnectionString(QStringLiteral(
        "Provider=SQLOLEDB; Password=\"a;b\"\"c\" ;User ID='x''y';Data Source=S;;Vacia=;"
        "Application Name=A"));
    ASSERT_EQ(props.size(), 6);
    EXPECT_EQ(props[0], qMakePair(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB")));
    EXPECT_EQ(props[1].second, QStringLiteral("a;b\"c"));
    EXPECT_EQ(props[2].second, QStringLiteral("x'y"));
    EXPECT_EQ(props[3].second, QStringLiteral("S"));
    EXPECT_EQ(props[4], qMakePair(QStringLiteral("Vacia"), QString()));
    EXPECT_EQ(props[5].second, QStringLiteral("A"));
    // An unclosed quote ends the reading.
    EXPECT_EQ(parseConnectionString(QStringLiteral("A=1;B=\"abierto;C=3")).size(), 1);
    EXPECT_TRUE(parseConnectionString(QString()).isEmpty());

    for (const char *value : {"simple", "", "a;b", "a\"b", "a'b", "a'\"b", " x", "x "}) {
        const QString v = QString::fromUtf8(value);
        const Properties read =
            parseConnectionString(QStringLiteral("K=") + quoteConnectionStringValue(v) + u';');
        ASSERT_EQ(read.size(), 1) << value;
        EXPECT_EQ(read[0].second, v) << value;
    }
}

// The data set's strings are read by the same parser: a quoted value keeps its ";".
TEST(ConnectionStrings, SettingsOfThePlatformsOwnForm)
{
    const ConnectionSettings pg = plat::sql::settingsFromConnectionString(QStringLiteral(
        "Provider=PostgreSQL;Data Source=\"host=/run/pg dbname=fabrica options='-c a=b;c'\";"
        "Initial Catalog=EMP1; Password='p;w''d'"));
    EXPECT_EQ(pg.engine, Engine::PostgreSQL);
    EXPECT_EQ(pg.server, QStringLiteral("host=/run/pg dbname=fabrica options='-c a=b;c'"));
    EXPECT_EQ(pg.catalog, QStringLiteral("EMP1"));
    EXPECT_EQ(pg.password, QStringLiteral("p;w'd"));

    const ConnectionSettings lite = plat::sql::settingsFromConnectionString(
        QStringLiteral("Engine=SQLite; Data Source = /datos/planta ;Initial Catalog=GENE"));
    EXPECT_EQ(lite.engine, Engine::SQLite);
    EXPECT_EQ(lite.folder, QStringLiteral("/datos/planta"));
    EXPECT_EQ(lite.catalog, QStringLiteral("GENE"));
}

// No description of a connection shows a credential, however the string writes it; what is
// not secret stays readable.
TEST(ConnectionStrings, DescriptionsNeverShowACredential)
{
    struct Case
    {
        const char *text;
        const char *shown; // a part that the description keeps
    };
    const Case cases[] = {
        {"host=/run/pg password=S3cr3t user=ter", "user=ter"},
        {"host=/run/pg password = S3cr3t user=ter", "host=/run/pg"},
        {"host=/run/pg password='S3cr3t with blanks' user=ter", "user=ter"},
        {"host=/run/pg password='S3cr3t \\' quote' dbname=f", "dbname=f"},
        {"password=S3cr3t", ""},
        {"postgresql://ter:S3cr3t@db.planta:5433/fabrica", "port=5433"},
        {"postgres://ter:S3cr3t@db.planta/fabrica?sslmode=require", "sslmode=require"},
        {"postgresql://db.planta/fabrica?user=ter&password=S3cr3t", "user=ter"},
        {"postgresql://ter:S3cr%33t@db.planta/fabrica", "host=db.planta"},
        {"Provider=SQLOLEDB;Password=S3cr3t;User ID=ter;Data Source=SRV", "Data Source=SRV"},
        {"Provider=SQLOLEDB; password = \"S3;cr3t\" ;User ID=ter", "User ID=ter"},
        {"Driver={SQL Server};Server=SRV;UID=ter;PWD=S3cr3t;", "Server=SRV"},
        {"Driver={SQL Server};Server=SRV;Pwd='S3cr3t';", "Server=SRV"},
        {"Provider=PostgreSQL;Data Source=host=/run/pg password=S3cr3t user=ter;"
         "Initial Catalog=EMP1",
         "user=ter"},
        {"Provider=PostgreSQL;Data Source=\"postgresql://ter:S3cr3t@db/fabrica\";"
         "Initial Catalog=EMP1",
         "Initial Catalog=EMP1"},
        {"Provider=PostgreSQL;Data Source=http://ter:S3cr3t@db/x;Initial Catalog=E", "ter:***@"},
        {"Provider=X;Data Source=user=ter PWD=S3cr3t host=h", "Provider=X"},
        {"Provider=X;Jet OLEDB:Database Password=S3cr3t", "Provider=X"},
        {"host=h password", ""},          // libpq cannot read it
        {"postgresql://ter:S3cr3t@", ""}, // nor this
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QString description = plat::sql::describeConnectionString(text);
        EXPECT_FALSE(description.contains(QLatin1String("S3cr3t"))) << description.toStdString();
        EXPECT_FALSE(description.contains(QLatin1String("S3cr%33t"))) << description.toStdString();
        EXPECT_TRUE(description.contains(QLatin1String(c.shown))) << description.toStdString();

        // The same string as the server of a PostgreSQL connection's settings.
        ConnectionSettings settings;
        settings.engine = Engine::PostgreSQL;
        settings.server = text;
        settings.password = QStringLiteral("S3cr3t");
        const QString described = settings.describe();
        EXPECT_FALSE(described.contains(QLatin1String("S3cr3t"))) << described.toStdString();
        EXPECT_TRUE(described.startsWith(QLatin1String("PostgreSQL ("))) << described.toStdString();
    }
    ConnectionSettings lite;
    lite.folder = QStringLiteral("/datos/planta");
    lite.password = QStringLiteral("S3cr3t");
    EXPECT_EQ(lite.describe(), QStringLiteral("SQLite en /datos/planta"));
}

// Values written into a libpq string are read back by libpq as the same values, however hostile:
// no value adds a keyword or ends its own.
TEST(ConnectionStrings, PostgresValuesAreQuotedForLibpq)
{
    const char *values[] = {
        "db.planta", "x' password='y", "with spaces", "back\\slash",      "\\'", "'", "trailing\\",
        "a=b c=d",   "año ñ",          " padded ",    "x' host='evil' '",
    };
    for (const char *value : values) {
        SCOPED_TRACE(value);
        const QString v = QString::fromUtf8(value);
        const QString conninfo =
            plat::sql::writePostgresConnectionString({{QStringLiteral("host"), v},
                                                      {QStringLiteral("dbname"), v},
                                                      {QStringLiteral("user"), v}});
        char *error = nullptr;
        PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
        ASSERT_NE(options, nullptr) << (error ? error : "") << " " << conninfo.toStdString();
        QMap<QString, QString> read;
        for (const PQconninfoOption *o = options; o->keyword; ++o) {
            if (o->val)
                read.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
        }
        PQconninfoFree(options);
        EXPECT_EQ(read.value(QStringLiteral("host")), v);
        EXPECT_EQ(read.value(QStringLiteral("dbname")), v);
        EXPECT_EQ(read.value(QStringLiteral("user")), v);
        EXPECT_EQ(read.size(), 3) << conninfo.toStdString();
    }
    // Empty values are left out: libpq takes its defaults.
    EXPECT_EQ(plat::sql::writePostgresConnectionString(
                  {{QStringLiteral("host"), QString()},
                   {QStringLiteral("port"), QStringLiteral("5433")}}),
              QStringLiteral("port='5433'"));
}
