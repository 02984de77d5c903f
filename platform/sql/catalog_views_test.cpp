#include "sql/sql_error.h"
#include "sql/sqlserver_types.h"
#include "testing/sql_fixture.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

#include <libpq-fe.h>

#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <vector>

using plat::sql::Connection;
using plat::sql::Result;
using testsupport::SqlTest;

namespace {

// Tables as the framework creates them: each kind of column it writes, an identity column that
// is the whole primary key and one beside a key of two columns (keyed in another order than the
// columns'), and a table without a primary key.
const char *const kCatalogViewsTables[] = {
    "CREATE TABLE dbo.MARCAJE (Numero INTEGER DEFAULT 0, Operario VARCHAR(10) DEFAULT '' NULL, "
    "Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, Tipo VARCHAR(20) DEFAULT '' NULL, "
    "Piezas DECIMAL(28,8) DEFAULT 0 NULL, Turno SMALLINT DEFAULT 0 NULL, "
    "Notas TEXT DEFAULT '' NULL, Firma IMAGE  NULL, "
    "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))",
    "CREATE INDEX MARCAJE_Operario ON MARCAJE (Operario,Fecha DESC)",
    "CREATE TABLE CONTADOR (Id INTEGER IDENTITY(1,1), Nombre NVARCHAR(10) DEFAULT '', "
    "Memo VARCHAR(MAX) NULL, Datos VARBINARY(200) , Importe NUMERIC(10,2) DEFAULT 0, "
    "CONSTRAINT CONTADOR_Clave1 PRIMARY KEY (Id))",
    "CREATE TABLE LINEA (Serie VARCHAR(5) DEFAULT '', Orden INT DEFAULT 0, "
    "Linea INT IDENTITY(1,1), Texto VARCHAR(40) DEFAULT '' NULL, "
    "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Orden, Serie))",
    "CREATE TABLE NOTA (Texto VARCHAR(50) DEFAULT '')",
    "CREATE UNIQUE INDEX NOTA_Texto ON NOTA (Texto)",
};

// The columns of an index in key order, as the framework reads them.
const char kCatalogViewsIndexKeys[] =
    "SELECT C.Name FROM SYSINDEXES I JOIN SYSINDEXKEYS K ON I.id = K.id AND I.indid = K.indid "
    "  JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = C.colid "
    "  WHERE I.Name = '%1' ORDER BY K.KeyNo";

// The extended column list: name, type word and length; %2 may leave text columns out.
const char kCatalogViewsColumnList[] =
    "SELECT C.Name+','+ CASE WHEN T.Name = 'varchar' AND C.length = -1 THEN 'ftMemo' "
    "    WHEN T.Name = 'varchar' THEN 'ftString' WHEN T.Name = 'datetime' THEN 'ftDateTime' "
    "    WHEN T.Name = 'int' THEN 'ftInteger' WHEN T.Name = 'smallint' THEN 'ftSmallInt' "
    "    WHEN T.Name = 'text' THEN 'ftMemo' WHEN T.Name = 'decimal' THEN 'ftFloat' "
    "    ELSE 'ftUnknown' END+ ','+CAST(C.length AS VARCHAR) "
    "  FROM SYSCOLUMNS C JOIN SYSTYPES T ON C.xtype = T.xtype JOIN SYSOBJECTS O ON C.id = O.id "
    "  WHERE O.name = '%1' %2 ORDER BY C.colid ";

// Each row as its values joined with "|"; NULL as "NULL".
QStringList catalogViewsLines(const Result &r)
{
    QStringList lines;
    for (int row = 0; row < r.rowCount(); ++row) {
        QStringList values;
        for (int c = 0; c < r.columnCount(); ++c) {
            const QVariant &v = r.value(row, c);
            values.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        lines.append(values.join(u'|'));
    }
    return lines;
}

} // namespace

class CatalogViews : public SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *statement : kCatalogViewsTables)
            db->execute(QString::fromLatin1(statement));
    }

    QStringList lines(const QString &sql) { return catalogViewsLines(db->execute(sql)); }
};
INSTANTIATE_FOR_ENGINES(CatalogViews);

// The rows of the types' table, as the catalog views of both engines listed them when each
// engine carried its own copy: the table in sqlserver_types.cpp must keep writing them so.
TEST(CatalogViewsTypes, RowsAreTheListedOnes)
{
    const char *const listed =
        "    ('image', 34, 16, 0, 0, 2147483647, NULL, 0, NULL, 2147483647, 2147483647,\n"
        "     NULL, NULL, NULL, NULL, 0),\n"
        "    ('text', 35, 16, 0, 0, 2147483647, NULL, 0, NULL, 2147483647, 2147483647,\n"
        "     NULL, NULL, NULL, NULL, 1),\n"
        "    ('uniqueidentifier', 36, 16, 0, 0, NULL, NULL, 0, NULL, NULL, NULL,\n"
        "     NULL, NULL, NULL, NULL, 0),\n"
        "    ('date', 40, 3, 10, 0, 10, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0),\n"
        "    ('tinyint', 48, 1, 3, 0, 3, 0, 0, NULL, NULL, NULL, 3, 10, 0, NULL, 0),\n"
        "    ('smallint', 52, 2, 5, 0, 5, 0, 0, NULL, NULL, NULL, 5, 10, 0, NULL, 0),\n"
        "    ('int', 56, 4, 10, 0, 10, 0, 0, NULL, NULL, NULL, 10, 10, 0, NULL, 0),\n"
        "    ('smalldatetime', 58, 4, 16, 0, 16, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0),\n"
        "    ('real', 59, 4, 24, 0, 24, NULL, 0, NULL, NULL, NULL, 24, 2, NULL, NULL, 0),\n"
        "    ('money', 60, 8, 19, 4, 19, 4, 0, NULL, NULL, NULL, 19, 10, 4, NULL, 0),\n"
        "    ('datetime', 61, 8, 23, 3, 23, 3, 0, NULL, NULL, NULL, NULL, NULL, NULL, 3, 0),\n"
        "    ('float', 62, 8, 53, 0, 53, NULL, 0, NULL, NULL, NULL, 53, 2, NULL, NULL, 0),\n"
        "    ('ntext', 99, 16, 0, 0, 1073741823, NULL, 0, NULL, 1073741823, 2147483646,\n"
        "     NULL, NULL, NULL, NULL, 1),\n"
        "    ('bit', 104, 1, 1, 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0),\n"
        "    ('decimal', 106, 17, 38, 38, 38, 38, 0, NULL, NULL, NULL, 38, 10, 38, NULL, 0),\n"
        "    ('numeric', 108, 17, 38, 38, 38, 38, 0, NULL, NULL, NULL, 38, 10, 38, NULL, 0),\n"
        "    ('bigint', 127, 8, 19, 0, 19, 0, 0, NULL, NULL, NULL, 19, 10, 0, NULL, 0),\n"
        "    ('varbinary', 165, 8000, 0, 0, 8000, NULL, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, "
        "0),\n"
        "    ('varchar', 167, 8000, 0, 0, 8000, NULL, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, "
        "1),\n"
        "    ('binary', 173, 8000, 0, 0, 8000, NULL, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, "
        "0),\n"
        "    ('char', 175, 8000, 0, 0, 8000, NULL, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, 1),\n"
        "    ('nvarchar', 231, 8000, 0, 0, 4000, NULL, 1, 2, NULL, NULL, NULL, NULL, NULL, NULL, "
        "1),\n"
        "    ('nchar', 239, 8000, 0, 0, 4000, NULL, 0, 2, NULL, NULL, NULL, NULL, NULL, NULL, 1)";
    EXPECT_EQ(plat::sql::systypesValues(), QByteArray(listed));
}

TEST_P(CatalogViews, IndexKeysComeInKeyOrder)
{
    const struct
    {
        const char *index;
        QStringList columns;
    } cases[] = {
        {"MARCAJE_Clave1", {"Numero"}},
        {"marcaje_operario", {"Operario", "Fecha"}},
        {"LINEA_Clave1", {"Orden", "Serie"}},
        {"CONTADOR_Clave1", {"Id"}},
        {"NOTA_Texto", {"Texto"}},
        {"NOTA_Clave1", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lines(QString::fromLatin1(kCatalogViewsIndexKeys).arg(c.index)), c.columns)
            << c.index;
    }

    // Every index of a table with its keys, and the size of a key.
    EXPECT_EQ(lines("SELECT I.Name, C.Name FROM SYSINDEXES I      JOIN SYSINDEXKEYS K ON "
                    "I.id = K.id AND I.indid = K.indid      JOIN SYSCOLUMNS C ON I.id = C.id "
                    "AND K.colid = C.colid WHERE I.Name LIKE 'MARCAJE_%' ORDER BY I.name, "
                    "K.KeyNo"),
              QStringList({"MARCAJE_Clave1|Numero", "MARCAJE_Operario|Operario",
                           "MARCAJE_Operario|Fecha"}));
    EXPECT_EQ(lines("SELECT COUNT(*) FROM SYSINDEXES I      JOIN SYSINDEXKEYS K ON I.id = K.id "
                    "AND I.indid = K.indid      JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = "
                    "C.colid WHERE I.Name LIKE 'LINEA_Clave1'"),
              QStringList({"2"}));

    // The primary key is 1, the others follow from 2; a table without a key is a heap (0).
    EXPECT_EQ(lines("SELECT I.indid, I.name, I.keycnt, I.status FROM SYSINDEXES I "
                    "JOIN SYSOBJECTS O ON O.id = I.id WHERE O.name = 'MARCAJE' ORDER BY I.indid"),
              QStringList({"1|MARCAJE_Clave1|1|2066", "2|MARCAJE_Operario|2|0"}));
    EXPECT_EQ(lines("SELECT I.indid, I.name, I.keycnt, I.status FROM SYSINDEXES I "
                    "JOIN SYSOBJECTS O ON O.id = I.id WHERE O.name = 'NOTA' ORDER BY I.indid"),
              QStringList({"0|NULL|0|0", "2|NOTA_Texto|1|2"}));
}

TEST_P(CatalogViews, ColumnListsCarryTypeWordsAndLengths)
{
    EXPECT_EQ(lines(QString::fromLatin1(kCatalogViewsColumnList)
                        .arg(QStringLiteral("MARCAJE"), QStringLiteral(" AND C.xtype <> 35 "))),
              QStringList({"Numero,ftInteger,4", "Operario,ftString,10", "Fecha,ftDateTime,8",
                           "Tipo,ftString,20", "Piezas,ftFloat,13", "Turno,ftSmallInt,2",
                           "Firma,ftUnknown,16"}));
    EXPECT_EQ(lines(QString::fromLatin1(kCatalogViewsColumnList)
                        .arg(QStringLiteral("contador"), QString())),
              QStringList({"Id,ftInteger,4", "Nombre,ftUnknown,20", "Memo,ftMemo,-1",
                           "Datos,ftUnknown,200", "Importe,ftUnknown,9"}));

    // Ordered by the table's id alone, the order of one table's columns is left to the engine
    // (PostgreSQL may sort them for a merge join); ordered by colid too, they keep theirs.
    const QStringList marcaje{"Numero|int|4",    "Operario|varchar|10", "Fecha|datetime|8",
                              "Tipo|varchar|20", "Piezas|decimal|13",   "Turno|smallint|2",
                              "Notas|text|16",   "Firma|image|16"};
    const QString byTable = QStringLiteral(
        "SELECT C.name, T.name, C.length FROM SYSCOLUMNS C   JOIN SYSOBJECTS O ON C.id = O.id   "
        "JOIN SYSTYPES T ON C.xtype = T.xtype   WHERE O.Name = 'MARCAJE'  ORDER BY C.id");
    QStringList unordered = lines(byTable);
    unordered.sort();
    QStringList expected = marcaje;
    expected.sort();
    EXPECT_EQ(unordered, expected);
    EXPECT_EQ(lines(byTable + QStringLiteral(", C.colid")), marcaje);

    // Codes, precisions and collation as SQL Server gives them.
    const QString ciAi = QStringLiteral("|SQL_Latin1_General_CP1_CI_AI");
    EXPECT_EQ(lines("SELECT C.name, C.xtype, C.length, C.xprec, C.xscale, C.prec, C.scale, "
                    "C.collation FROM SYSCOLUMNS C JOIN SYSOBJECTS O ON C.id = O.id "
                    "WHERE O.name = 'MARCAJE' ORDER BY C.colid"),
              QStringList({"Numero|56|4|10|0|10|0|NULL", "Operario|167|10|0|0|10|NULL" + ciAi,
                           "Fecha|61|8|23|3|23|3|NULL", "Tipo|167|20|0|0|20|NULL" + ciAi,
                           "Piezas|106|13|28|8|28|8|NULL", "Turno|52|2|5|0|5|0|NULL",
                           "Notas|35|16|0|0|2147483647|NULL" + ciAi,
                           "Firma|34|16|0|0|2147483647|NULL|NULL"}));
    EXPECT_EQ(lines("SELECT name, xtype, length, variable FROM SYSTYPES WHERE name IN "
                    "('varchar', 'nvarchar', 'int', 'decimal', 'datetime', 'text') "
                    "ORDER BY xtype"),
              QStringList({"text|35|16|0", "int|56|4|0", "datetime|61|8|0", "decimal|106|17|0",
                           "varchar|167|8000|1", "nvarchar|231|8000|1"}));
}

TEST_P(CatalogViews, IdentityAndKeyColumnsAreNotNullable)
{
    EXPECT_EQ(lines("SELECT C.name, C.colstat, C.isnullable, C.status FROM SYSCOLUMNS C "
                    "JOIN SYSOBJECTS O ON C.id = O.id WHERE O.name = 'LINEA' ORDER BY C.colid"),
              QStringList({"Serie|0|0|0", "Orden|0|0|0", "Linea|1|0|128", "Texto|0|1|8"}));
    EXPECT_EQ(lines("SELECT C.name, C.colstat, C.isnullable FROM SYSCOLUMNS C "
                    "JOIN SYSOBJECTS O ON C.id = O.id WHERE O.name = 'CONTADOR' "
                    "AND C.colstat = 1"),
              QStringList({"Id|1|0"}));
}

TEST_P(CatalogViews, TablesAndKeysAreObjects)
{
    const QStringList tables{"CONTADOR", "LINEA", "MARCAJE", "NOTA"};
    EXPECT_EQ(lines("SELECT name FROM SYSOBJECTS WHERE xtype = 'U' ORDER BY name"), tables);
    EXPECT_EQ(lines("SELECT name FROM SYS.TABLES ORDER BY name"), tables);
    EXPECT_EQ(lines("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES "
                    "WHERE TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
              tables);
    EXPECT_EQ(lines("SELECT name FROM SYSOBJECTS WHERE xtype = 'PK' ORDER BY name"),
              QStringList({"CONTADOR_Clave1", "LINEA_Clave1", "MARCAJE_Clave1"}));

    // SQL Server pads the kind to two characters, and compares without the padding.
    EXPECT_EQ(lines("SELECT xtype, type FROM SYSOBJECTS WHERE name = 'MARCAJE'"),
              QStringList({"U |U "}));
    const Result marcaje = db->execute(
        QStringLiteral("SELECT * FROM SYS.OBJECTS WHERE name = 'Marcaje' AND type = 'U'"));
    ASSERT_EQ(marcaje.rowCount(), 1);
    EXPECT_EQ(marcaje.value(0, marcaje.columnIndex(QStringLiteral("name"))).toString(),
              QStringLiteral("MARCAJE"));
    EXPECT_EQ(marcaje.value(0, marcaje.columnIndex(QStringLiteral("type_desc"))).toString(),
              QStringLiteral("USER_TABLE"));
    const QVariant id = marcaje.value(0, marcaje.columnIndex(QStringLiteral("object_id")));
    EXPECT_EQ(lines("SELECT type_desc, parent_object_id FROM SYS.OBJECTS "
                    "WHERE name = 'MARCAJE_Clave1'"),
              QStringList({"PRIMARY_KEY_CONSTRAINT|" + id.toString()}));

    // One id per table in every view.
    EXPECT_EQ(lines("SELECT id FROM SYSOBJECTS WHERE name = 'MARCAJE'"),
              QStringList({id.toString()}));
    EXPECT_EQ(lines("SELECT DISTINCT id FROM SYSINDEXES WHERE name LIKE 'MARCAJE%'"),
              QStringList({id.toString()}));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM SYSCOLUMNS WHERE id = ?"), {id})
                  .value(0, 0)
                  .toInt(),
              8);

    // Names compare as in SQL Server's catalog: without regard to case or accents.
    const struct
    {
        const char *written;
        QStringList found;
    } names[] = {
        {"MARCAJE", {"MARCAJE"}},
        {"marcaje", {"MARCAJE"}},
        {"Márcajé", {"MARCAJE"}},
        {"MARCAJ", {}},
        {"MARCAJE_Clave1", {"MARCAJE_Clave1"}},
    };
    for (const auto &n : names) {
        EXPECT_EQ(catalogViewsLines(db->execute(
                      QStringLiteral("SELECT T.name FROM SYSOBJECTS T   WHERE T.name = '%1'")
                          .arg(QString::fromUtf8(n.written)))),
                  n.found)
            << n.written;
    }
}

TEST_P(CatalogViews, InformationSchemaColumns)
{
    EXPECT_EQ(lines("SELECT column_name, data_type FROM information_schema.columns "
                    "WHERE table_name = 'marcaje' ORDER BY ordinal_position"),
              QStringList({"Numero|int", "Operario|varchar", "Fecha|datetime", "Tipo|varchar",
                           "Piezas|decimal", "Turno|smallint", "Notas|text", "Firma|image"}));
    const QString ciAi = QStringLiteral("|SQL_Latin1_General_CP1_CI_AI");
    EXPECT_EQ(lines("SELECT column_name, is_nullable, character_maximum_length, "
                    "numeric_precision, numeric_scale, collation_name "
                    "FROM INFORMATION_SCHEMA.COLUMNS WHERE table_name = 'CONTADOR' "
                    "ORDER BY ordinal_position"),
              QStringList({"Id|NO|NULL|10|0|NULL", "Nombre|YES|10|NULL|NULL" + ciAi,
                           "Memo|YES|-1|NULL|NULL" + ciAi, "Datos|YES|200|NULL|NULL|NULL",
                           "Importe|YES|NULL|10|2|NULL"}));
    EXPECT_EQ(lines("SELECT column_name, column_default FROM INFORMATION_SCHEMA.COLUMNS "
                    "WHERE table_name = 'MARCAJE' AND column_name IN ('numero', 'operario', "
                    "'firma') ORDER BY ordinal_position"),
              QStringList({"Numero|((0))", "Operario|('')", "Firma|NULL"}));
    EXPECT_EQ(lines("SELECT table_catalog, table_schema FROM INFORMATION_SCHEMA.COLUMNS "
                    "WHERE table_name = 'NOTA'"),
              QStringList({catalogName + "|dbo"}));

    // Columns two tables share.
    EXPECT_EQ(lines("SELECT COLUMN_NAME   FROM INFORMATION_SCHEMA.COLUMNS   WHERE TABLE_NAME = "
                    "'LINEA'    AND COLUMN_NAME IN (SELECT COLUMN_NAME "
                    "                          FROM INFORMATION_SCHEMA.COLUMNS "
                    "                          WHERE TABLE_NAME = 'NOTA') "),
              QStringList({"Texto"}));

    // The collation of the texts of a table.
    db->execute(QStringLiteral("CREATE TABLE TXIDIOMA (Codigo VARCHAR(3) DEFAULT '', "
                               "Texto VARCHAR(200) DEFAULT '' NULL, "
                               "CONSTRAINT TXIDIOMA_Clave1 PRIMARY KEY (Codigo))"));
    EXPECT_EQ(lines("SELECT TOP 1 collation_name   FROM information_schema.columns   "
                    "WHERE table_name = 'TXIDIOMA'"),
              QStringList({"SQL_Latin1_General_CP1_CI_AI"}));
}

TEST_P(CatalogViews, ViewsFollowTheSchema)
{
    // Read once, so that a cached statement has to see the changes.
    const QString keys = QString::fromLatin1(kCatalogViewsIndexKeys);
    EXPECT_EQ(lines(keys.arg(QStringLiteral("LINEA_Texto"))), QStringList());

    db->execute(QStringLiteral("CREATE INDEX LINEA_Texto ON LINEA (Texto, Linea)"));
    db->execute(QStringLiteral("CREATE INDEX LINEA_Linea ON LINEA (Linea DESC)"));
    db->execute(QStringLiteral("DROP TABLE NOTA"));
    EXPECT_EQ(lines(keys.arg(QStringLiteral("LINEA_Texto"))), QStringList({"Texto", "Linea"}));
    EXPECT_EQ(lines("SELECT I.indid, I.name FROM SYSINDEXES I JOIN SYSOBJECTS O ON O.id = I.id "
                    "WHERE O.name = 'LINEA' ORDER BY I.indid"),
              QStringList({"1|LINEA_Clave1", "2|LINEA_Texto", "3|LINEA_Linea"}));
    EXPECT_EQ(lines("SELECT name FROM SYSOBJECTS WHERE name LIKE 'NOTA%'"), QStringList());
    EXPECT_EQ(lines("SELECT COUNT(*) FROM SYSINDEXES WHERE name = 'NOTA_Texto'"),
              QStringList({"0"}));
}

TEST_P(CatalogViews, DatabasesAndProcesses)
{
    const QString general = newCatalog(QStringLiteral("GEN"));
    {
        auto g = connect(general);
        g->execute(QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(10) DEFAULT '', "
                                  "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))"));
    }
    // Reaching the other catalog makes it known to SQLite's connection, as on the server.
    db->execute(QStringLiteral("SELECT COUNT(*) FROM %1.dbo.USUARIO").arg(general));
    const QStringList databases = lines("SELECT name FROM master..sysdatabases ORDER BY dbid");
    EXPECT_TRUE(databases.contains(catalogName)) << databases.join(u',').toStdString();
    EXPECT_TRUE(databases.contains(general)) << databases.join(u',').toStdString();
    EXPECT_EQ(lines(QStringLiteral("SELECT name FROM master.dbo.sysdatabases WHERE name = '%1'")
                        .arg(catalogName.toLower())),
              QStringList({catalogName}));
    // The catalog views still answer for the connection's own catalog.
    EXPECT_EQ(lines("SELECT COUNT(*) FROM SYSOBJECTS WHERE name = 'USUARIO'"), QStringList({"0"}));

    EXPECT_EQ(lines("SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE spid = @@SPID"),
              QStringList({"1"}));
    EXPECT_EQ(lines("SELECT * FROM master.dbo.sysprocesses "
                    "WHERE program_name LIKE '%agent%generic%'"),
              QStringList());
}

TEST_P(CatalogViews, MasterHasNoTables)
{
    Connection master(settings(QStringLiteral("master")));
    EXPECT_EQ(catalogViewsLines(master.execute(QStringLiteral("SELECT COUNT(*) FROM SYSOBJECTS"))),
              QStringList({"0"}));
    EXPECT_EQ(catalogViewsLines(master.execute(
                  QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS"))),
              QStringList({"0"}));
}

// A PostgreSQL database of the test's own, dropped at the end. The catalog views are shared by
// every catalog of a database: a test that puts them out of date does it where no other test
// running beside it reads them.
class PrivatePostgresDatabase
{
public:
    PrivatePostgresDatabase()
        : m_name(QStringLiteral("duv_test_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000)))
    {
        m_ok = runOnServer("CREATE DATABASE " + m_name.toLatin1());
    }
    ~PrivatePostgresDatabase()
    {
        if (m_ok && !runOnServer("DROP DATABASE " + m_name.toLatin1() + " WITH (FORCE)"))
            ADD_FAILURE() << "no se ha podido borrar la base de datos " << m_name.toStdString();
    }
    bool ok() const { return m_ok; }
    // The server's connection string turned to this database (libpq keeps a keyword's last value).
    QString connInfo() const
    {
        return testsupport::postgresConnInfo() + QStringLiteral(" dbname=") + m_name;
    }

private:
    static bool runOnServer(const QByteArray &sql)
    {
        PGconn *conn = PQconnectdb(testsupport::postgresConnInfo().toUtf8().constData());
        bool ok = PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            PGresult *result = PQexec(conn, sql.constData());
            ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            if (!ok)
                ADD_FAILURE() << PQresultErrorMessage(result);
            PQclear(result);
        }
        PQfinish(conn);
        return ok;
    }

    QString m_name;
    bool m_ok = false;
};

// Connections that open at once, while another one writes, all get the views: on SQLite each
// makes its own without writing to the catalog; on PostgreSQL, with the views taken for old, one
// connection installs them again while the others wait for it and then find them there.
TEST_P(CatalogViews, ConnectionsOpeningTogetherAllGetTheViews)
{
    std::optional<PrivatePostgresDatabase> ownDatabase;
    plat::sql::ConnectionSettings own = settings(catalogName);
    std::unique_ptr<Connection> writer;
    if (isPostgres()) {
        ownDatabase.emplace();
        ASSERT_TRUE(ownDatabase->ok());
        own.server = ownDatabase->connInfo();
        own.catalog = QStringLiteral("master");
        Connection(own).createCatalog(catalogName);
        own.catalog = catalogName;
        writer = std::make_unique<Connection>(own);
        for (const char *statement : kCatalogViewsTables)
            writer->execute(QString::fromLatin1(statement));
        writer->execute(QStringLiteral("DELETE FROM duv_sys.views_installed"));
    } else {
        writer = connect(catalogName);
    }
    writer->beginTransaction();
    writer->execute(QStringLiteral("INSERT INTO NOTA (Texto) VALUES ('abierta')"));
    constexpr int kConnections = 8;
    std::latch start(kConnections);
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back(QThread::create([&own, &start, &failures] {
            try {
                Connection c(own);
                start.arrive_and_wait();
                c.open();
                if (c.execute(QStringLiteral("SELECT COUNT(*) FROM SYSOBJECTS WHERE xtype = 'U'"))
                        .value(0, 0)
                        .toInt() != 4) {
                    ++failures;
                }
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    writer->commit();
    EXPECT_EQ(failures, 0);
    if (isPostgres()) {
        EXPECT_EQ(catalogViewsLines(writer->execute(
                      QStringLiteral("SELECT COUNT(*) FROM duv_sys.views_installed"))),
                  QStringList({"1"}));
    }
    writer.reset();
}

// Stations that make the first contains indexes of a database at once, each in its own
// catalog, all get theirs: the server's trigram extension is made once, by whichever comes first.
TEST_P(CatalogViews, ContainsIndexesMadeTogetherOnAFreshDatabase)
{
    if (!isPostgres())
        GTEST_SKIP() << "the extension is PostgreSQL's";
    PrivatePostgresDatabase ownDatabase;
    ASSERT_TRUE(ownDatabase.ok());
    plat::sql::ConnectionSettings own = settings(catalogName);
    own.server = ownDatabase.connInfo();
    constexpr int kStations = 6;
    for (int t = 0; t < kStations; ++t) {
        own.catalog = QStringLiteral("master");
        Connection(own).createCatalog(QStringLiteral("PUESTO%1").arg(t));
    }
    std::latch start(kStations);
    std::atomic<int> made{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kStations; ++t) {
        plat::sql::ConnectionSettings station = own;
        station.catalog = QStringLiteral("PUESTO%1").arg(t);
        threads.emplace_back(QThread::create([station, &start, &made] {
            try {
                Connection c(station);
                c.execute(QStringLiteral("CREATE TABLE NOTA (Numero INT NOT NULL PRIMARY KEY, "
                                         "Texto VARCHAR(40) NULL)"));
                start.arrive_and_wait();
                if (c.createContainsIndex(QStringLiteral("NOTA"),
                                          QStringLiteral("ISNULL(Texto, '')")))
                    ++made;
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    EXPECT_EQ(made, kStations);
}

namespace {

// One value read on a libpq connection; empty on failure (which the test reports).
QString catalogViewsPgValue(const QString &conninfo, const char *sql)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    QString value;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult *result = PQexec(conn, sql);
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
        else if (PQresultStatus(result) != PGRES_COMMAND_OK)
            ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
        PQclear(result);
    } else {
        ADD_FAILURE() << PQerrorMessage(conn);
    }
    PQfinish(conn);
    return value;
}

// A login role of the test's own that owns nothing, dropped at the end (after the databases
// where it was granted anything).
class RestrictedRole
{
public:
    RestrictedRole()
        : m_name(QStringLiteral("duv_lector_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000)))
    {
        catalogViewsPgValue(testsupport::postgresConnInfo(),
                            ("CREATE ROLE " + m_name.toLatin1() + " LOGIN").constData());
    }
    ~RestrictedRole()
    {
        catalogViewsPgValue(testsupport::postgresConnInfo(),
                            ("DROP ROLE IF EXISTS " + m_name.toLatin1()).constData());
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

} // namespace

// The functions and the catalog views are installed once per database, each with its version:
// a connection that finds the current versions installs nothing; a database left by an older
// program is brought up to date; and a role that may not create anything opens a prepared
// database and reads the catalog views.
// (SQLite keeps its functions and views in each connection, not in the file.)
TEST(CatalogViewsPostgres, InstalledOncePerDatabaseWithTheirVersion)
{
    REQUIRE_POSTGRES();
    RestrictedRole role;
    PrivatePostgresDatabase database;
    ASSERT_TRUE(database.ok());
    const QString conninfo = database.connInfo();
    const QString catalogName = QStringLiteral("EMPRESA");
    plat::sql::ConnectionSettings own;
    own.engine = plat::sql::Engine::PostgreSQL;
    own.server = conninfo;
    Connection(own).createCatalog(catalogName);
    own.catalog = catalogName;
    {
        Connection admin(own);
        for (const char *statement : kCatalogViewsTables)
            admin.execute(QString::fromLatin1(statement));
    }
    // The transactions that last wrote the version rows, a view and a function: installing
    // anything again changes them.
    const char *const stamps =
        "SELECT (SELECT xmin FROM duv_sys.installed)::text || '/' || "
        "(SELECT xmin FROM duv_sys.views_installed)::text || '/' || "
        "(SELECT xmin FROM pg_class WHERE oid = 'duv_sys.sysobjects'::regclass)::text || '/' || "
        "(SELECT xmin FROM pg_proc WHERE oid = 'duv_sys.getdate()'::regprocedure)::text";
    const char *const versions =
        "SELECT (SELECT string_agg(version::text, ',') FROM duv_sys.installed) || '/' || "
        "(SELECT string_agg(version::text, ',') FROM duv_sys.views_installed)";
    const QString installed = catalogViewsPgValue(conninfo, versions);
    const QString first = catalogViewsPgValue(conninfo, stamps);
    ASSERT_FALSE(first.isEmpty());
    {
        Connection again(own);
        again.open();
        EXPECT_EQ(again.execute(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'U'"))
                      .value(0, 0)
                      .toInt(),
                  4);
    }
    EXPECT_EQ(catalogViewsPgValue(conninfo, stamps), first);

    // An older program's versions are upgraded by the next connection.
    catalogViewsPgValue(conninfo, "UPDATE duv_sys.installed SET version = 1");
    catalogViewsPgValue(conninfo, "UPDATE duv_sys.views_installed SET version = 0");
    Connection(own).open();
    EXPECT_EQ(catalogViewsPgValue(conninfo, versions), installed);
    EXPECT_NE(catalogViewsPgValue(conninfo, stamps), first);

    // A role that can read the catalog's tables and create nothing.
    const QByteArray schema = catalogName.toLower().toLatin1();
    for (const QByteArray &grant :
         {QByteArray("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
          "GRANT USAGE ON SCHEMA " + schema + " TO " + role.name().toLatin1(),
          "GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role.name().toLatin1()}) {
        catalogViewsPgValue(conninfo, grant.constData());
    }
    plat::sql::ConnectionSettings reader = own;
    reader.server = conninfo + QStringLiteral(" user=") + role.name();
    Connection restricted(reader);
    restricted.open();
    EXPECT_EQ(catalogViewsLines(restricted.execute(QStringLiteral(
                  "SELECT name FROM sysobjects WHERE xtype = 'U' AND name LIKE 'm%'"))),
              QStringList{QStringLiteral("MARCAJE")});
    EXPECT_EQ(restricted.execute(QStringLiteral("SELECT len('abc ')")).value(0, 0).toInt(), 3);
    EXPECT_THROW(restricted.execute(QStringLiteral("CREATE TABLE NUEVA (A INT)")),
                 plat::sql::SqlError);
    restricted.close();
}

// A table made by PostgreSQL's own statements, without the comments that the layer writes on the
// columns it creates, reads with SQL Server's type names from the catalog and from the views,
// both taken from the one table of types.
TEST(CatalogViewsPostgres, ColumnsMadeByPostgresReadAsSqlServerTypes)
{
    REQUIRE_POSTGRES();
    PrivatePostgresDatabase database;
    ASSERT_TRUE(database.ok());
    plat::sql::ConnectionSettings own;
    own.engine = plat::sql::Engine::PostgreSQL;
    own.server = database.connInfo();
    Connection(own).createCatalog(QStringLiteral("EMPRESA"));
    catalogViewsPgValue(database.connInfo(),
                        "CREATE TABLE empresa.ajena (a int4, b bpchar(5), c varchar(8), "
                        "d numeric(10,2), e float8, f timestamptz, g uuid, h bool, i int2, "
                        "j bytea, k interval)");
    own.catalog = QStringLiteral("EMPRESA");
    Connection connection(own);
    const std::optional<plat::sql::TableDefinition> table =
        connection.catalog().table(QStringLiteral("ajena"));
    ASSERT_TRUE(table.has_value());
    QStringList declared;
    for (const plat::sql::ColumnDefinition &c : table->columns) {
        declared.append(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(c.name, c.type)
                            .arg(c.length)
                            .arg(c.precision)
                            .arg(c.scale));
    }
    EXPECT_EQ(declared, QStringList({"a int 0 0 0", "b char 5 0 0", "c varchar 8 0 0",
                                     "d decimal 0 10 2", "e float 0 0 0", "f datetime 0 0 0",
                                     "g uniqueidentifier 0 0 0", "h bit 0 0 0", "i smallint 0 0 0",
                                     "j image 0 0 0", "k interval 0 0 0"}));
    EXPECT_EQ(catalogViewsLines(connection.execute(QStringLiteral(
                  "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'ajena' "
                  "ORDER BY ORDINAL_POSITION"))),
              QStringList({"int", "char", "varchar", "decimal", "float", "datetime",
                           "uniqueidentifier", "bit", "smallint", "image", "interval"}));
}
