#include "base/datetime.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using plat::DateTime;
using plat::sql::Connection;
using plat::sql::Result;
using plat::sql::SqlError;
using testsupport::SqlTest;

namespace {

// MARCAJE as the framework creates it, with each kind of column it writes.
const char kCreateMarcaje[] =
    "CREATE TABLE dbo.MARCAJE (Numero INTEGER DEFAULT 0, Operario VARCHAR(10) DEFAULT '' NULL, "
    "Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, Tipo VARCHAR(20) DEFAULT '' NULL, "
    "Piezas DECIMAL(28,8) DEFAULT 0 NULL, Turno SMALLINT DEFAULT 0 NULL, "
    "Notas TEXT DEFAULT '' NULL, Firma IMAGE  NULL, "
    "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))";

Result run(Connection &c, const QString &sql, const QVariantList &params = {})
{
    return c.execute(sql, params);
}

QStringList column(const Result &r, int c = 0)
{
    QStringList out;
    for (int row = 0; row < r.rowCount(); ++row)
        out.append(r.value(row, c).toString());
    return out;
}

} // namespace

class Connections : public SqlTest
{
};
INSTANTIATE_FOR_ENGINES(Connections);

TEST_P(Connections, CreatesCatalogsAsTheFrameworkWritesIt)
{
    Connection master(settings(QStringLiteral("master")));
    const QString name = newCatalog(QStringLiteral("X")) + QStringLiteral("B");
    run(master,
        QStringLiteral("USE master CREATE DATABASE %1  COLLATE SQL_Latin1_General_Cp1_CI_AI")
            .arg(name));
    run(master, QStringLiteral("USE master EXEC sp_dbcmptlevel %1, 90").arg(name));
    run(master, QStringLiteral("USE master ALTER DATABASE %1 SET RECOVERY SIMPLE").arg(name));
    EXPECT_TRUE(master.catalogExists(name));
    auto other = connect(name);
    EXPECT_NO_THROW(other->open());
    other.reset();
    master.dropCatalog(name);

    auto missing = connect(QStringLiteral("NOEXISTE%1").arg(name));
    try {
        missing->open();
        FAIL() << "a missing catalog opened";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::MissingDatabase);
        EXPECT_TRUE(e.message().contains(QLatin1String("Cannot open database")));
    }
}

// SQLite: the data folder, the catalogs, their -wal and -shm files and the lock folders the
// connection makes are its user's only, whatever the umask says.
TEST_P(Connections, SqliteFilesArePrivate)
{
    if (isPostgres())
        GTEST_SKIP() << "SQLite only";
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const mode_t umaskAnterior = ::umask(022);
    plat::sql::ConnectionSettings ajustes = settings(QStringLiteral("master"));
    ajustes.folder = raiz.filePath(QStringLiteral("datos"));
    {
        Connection master(ajustes);
        master.open();
        master.createCatalog(QStringLiteral("PRIVADO"));
        plat::sql::ConnectionSettings propios = ajustes;
        propios.catalog = QStringLiteral("PRIVADO");
        Connection datos(propios);
        datos.open();
        run(datos, QStringLiteral("CREATE TABLE T (A INT)"));
        run(datos, QStringLiteral("INSERT INTO T VALUES (1)"));
        EXPECT_TRUE(datos.tryLock(QStringLiteral("bloqueo")));
        const auto modo = [&](const QString &nombre) {
            struct stat datosArchivo = {};
            const QByteArray ruta = QFile::encodeName(QDir(ajustes.folder).filePath(nombre));
            return ::stat(ruta.constData(), &datosArchivo) == 0 ? int(datosArchivo.st_mode & 0777)
                                                                : -1;
        };
        EXPECT_EQ(modo(QStringLiteral(".")), 0700);
        EXPECT_EQ(modo(QStringLiteral("PRIVADO.sqlite")), 0600);
        EXPECT_EQ(modo(QStringLiteral("PRIVADO.sqlite-wal")), 0600);
        EXPECT_EQ(modo(QStringLiteral("PRIVADO.sqlite-shm")), 0600);
        EXPECT_EQ(modo(QStringLiteral("PRIVADO.locks")), 0700);
    }
    ::umask(umaskAnterior);
}

// Keys declared on their column without a name: the table is made on both engines, with its
// primary key first and its unique key.
TEST_P(Connections, UnnamedInlineKeysAreMade)
{
    db->execute(QStringLiteral("CREATE TABLE ENLINEA (C INT NOT NULL PRIMARY KEY, D VARCHAR(5) "
                               "UNIQUE)"));
    const std::optional<plat::sql::TableDefinition> table =
        db->catalog().table(QStringLiteral("ENLINEA"));
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->indexes.size(), 2u);
    EXPECT_TRUE(table->indexes[0].primaryKey);
    EXPECT_EQ(table->indexes[0].columns, QStringList({"C"}));
    EXPECT_TRUE(table->indexes[1].unique);
    EXPECT_EQ(table->indexes[1].columns, QStringList({"D"}));
}

TEST_P(Connections, ValuesComeBackTypedWithDeclaredNames)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    const DateTime when = DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9, 42));
    run(*db,
        QStringLiteral("INSERT INTO MARCAJE (Numero, Operario, Fecha, Tipo, Piezas, Firma) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {12, QStringLiteral("Muñoz"), QVariant::fromValue(when), QStringLiteral("Inicio Trabajo"),
         2.5, QByteArray("\x00\x01\xff", 3)});
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (13)"));

    const Result r = run(*db, QStringLiteral("SELECT * FROM MARCAJE ORDER BY Numero"));
    ASSERT_EQ(r.rowCount(), 2);
    QStringList names;
    for (const auto &c : r.columns)
        names.append(c.name);
    EXPECT_EQ(names, QStringList({"Numero", "Operario", "Fecha", "Tipo", "Piezas", "Turno", "Notas",
                                  "Firma"}));
    EXPECT_EQ(r.value(0, 0), QVariant(12));
    EXPECT_EQ(r.value(0, 1), QVariant(QStringLiteral("Muñoz")));
    EXPECT_EQ(r.value(0, 2).value<DateTime>(), when);
    EXPECT_DOUBLE_EQ(r.value(0, 4).toDouble(), 2.5);
    EXPECT_EQ(r.value(0, 7).toByteArray(), QByteArray("\x00\x01\xff", 3));
    // Defaults: '' and 0, and the zero date.
    EXPECT_EQ(r.value(1, 1), QVariant(QString()));
    EXPECT_FALSE(r.value(1, 1).isNull());
    EXPECT_EQ(r.value(1, 2).value<DateTime>(), DateTime(0.0));
    EXPECT_EQ(r.value(1, 5), QVariant(0));
    EXPECT_TRUE(r.value(1, 7).isNull());

    // Names as declared for columns, as written for aliases, whatever case the query uses.
    const Result named =
        run(*db, QStringLiteral("SELECT numero, OPERARIO, Piezas AS TotalPiezas, "
                                "Tipo AS 'Clase' FROM marcaje WHERE numero = '12'"));
    ASSERT_EQ(named.rowCount(), 1);
    EXPECT_EQ(named.columns[0].name, QStringLiteral("Numero"));
    EXPECT_EQ(named.columns[1].name, QStringLiteral("Operario"));
    EXPECT_EQ(named.columns[2].name, QStringLiteral("TotalPiezas"));
    EXPECT_EQ(named.columns[3].name, QStringLiteral("Clase"));

    // A column added later keeps its declared name and type too.
    run(*db, QStringLiteral("ALTER TABLE MARCAJE ADD ObservacionLarga VARCHAR(30) DEFAULT ''"));
    const Result added = run(*db, QStringLiteral("SELECT observacionlarga FROM MARCAJE"));
    EXPECT_EQ(added.columns[0].name, QStringLiteral("ObservacionLarga"));
    EXPECT_EQ(db->catalog().table(QStringLiteral("MARCAJE"))->columns.back().type,
              QStringLiteral("varchar"));
}

TEST_P(Connections, TextComparesWithoutCaseOrAccents)
{
    run(*db, QStringLiteral("CREATE TABLE OPERARIO (Codigo VARCHAR(10) DEFAULT '', "
                            "Nombre VARCHAR(40) DEFAULT '', CONSTRAINT OPERARIO_Clave1 "
                            "PRIMARY KEY (Codigo))"));
    run(*db, QStringLiteral("CREATE TABLE PUESTO (Nombre VARCHAR(40) DEFAULT '', Sitio "
                            "VARCHAR(20) DEFAULT '')"));
    for (const auto &[code, name] :
         {std::pair{"1", "camión"}, {"2", "Muñoz"}, {"3", "Bravo"}, {"4", "alba"}}) {
        run(*db, QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (?, ?)"),
            {QString::fromUtf8(code), QString::fromUtf8(name)});
    }
    run(*db, QStringLiteral("INSERT INTO PUESTO (Nombre, Sitio) VALUES ('CAMION', 'nave 1')"));

    EXPECT_EQ(
        column(run(*db, QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Nombre = 'CAMION'"))),
        QStringList({"1"}));
    EXPECT_EQ(
        column(run(*db, QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Nombre LIKE '%MUNOZ%'"))),
        QStringList({"2"}));
    EXPECT_EQ(column(run(*db, QStringLiteral("SELECT Nombre FROM OPERARIO ORDER BY Nombre"))),
              QStringList({"alba", "Bravo", "camión", "Muñoz"}));
    EXPECT_EQ(column(run(*db, QStringLiteral("SELECT P.Sitio FROM OPERARIO O JOIN PUESTO P "
                                             "ON P.Nombre = O.Nombre"))),
              QStringList({"nave 1"}));
    EXPECT_EQ(
        column(run(*db, QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Nombre = 'bravo  '"))),
        QStringList({"3"}));
}

// LIKE on a number compares its text, as on SQL Server; text and parameters still fold.
TEST_P(Connections, LikeOnNumbersComparesTheirText)
{
    run(*db, QStringLiteral("CREATE TABLE ORDENF (NumeroOrden INT DEFAULT 0, "
                            "Descripcion VARCHAR(20) DEFAULT '', "
                            "CONSTRAINT ORDENF_Clave1 PRIMARY KEY (NumeroOrden))"));
    for (const int orden : {7, 12, 120, 212, 3012})
        run(*db, QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion) VALUES (?, ?)"),
            {orden, QStringLiteral("Órden %1").arg(orden)});
    EXPECT_EQ(column(run(*db, QStringLiteral("SELECT NumeroOrden FROM ORDENF WHERE NumeroOrden "
                                             "LIKE '12%' ORDER BY NumeroOrden"))),
              QStringList({"12", "120"}));
    EXPECT_EQ(column(run(*db,
                         QStringLiteral("SELECT NumeroOrden FROM ORDENF WHERE NumeroOrden "
                                        "LIKE ? ORDER BY NumeroOrden"),
                         {QStringLiteral("%12")})),
              QStringList({"12", "212", "3012"}));
    EXPECT_EQ(column(run(*db,
                         QStringLiteral("SELECT NumeroOrden FROM ORDENF WHERE Descripcion "
                                        "LIKE ? AND NumeroOrden NOT LIKE '%0%'"),
                         {QStringLiteral("orden 1%")})),
              QStringList({"12"}));
}

TEST_P(Connections, FailuresCarryTheWordsCallersMatch)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    try {
        run(*db, QStringLiteral("SELECT * FROM NOEXISTE"));
        FAIL();
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::MissingTable);
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("El nombre de objeto 'NOEXISTE' no es válido.")))
            << e.message().toStdString();
    }
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1)"));
    try {
        run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1)"));
        FAIL();
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::DuplicateKey);
        EXPECT_TRUE(e.message().contains(QLatin1String("PRIMARY KEY")));
        EXPECT_TRUE(e.message().contains(QLatin1String("Key violation")));
    }
    EXPECT_THROW(run(*db, QStringLiteral("SELEC * FROM MARCAJE")), SqlError);
    EXPECT_THROW(run(*db, QStringLiteral("SELECT * FROM MARCAJE WHERE Numero = ?")), SqlError);
}

// A connection opened only to read: it reads and explains, and every change, definition,
// attachment or writing pragma fails as Denied, as does a read of a column it hides (SQLite's
// authorizer; PostgreSQL hides nothing itself). The data stay as they were.
TEST_P(Connections, AReadOnlyConnectionOnlyReads)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero, Operario) VALUES (1, 'ANA')"));
    plat::sql::ConnectionSettings ajustes = settings(catalogName);
    ajustes.readOnly = true;
    ajustes.hiddenColumn = [](const QString &table, const QString &column) {
        return table.compare(QLatin1String("MARCAJE"), Qt::CaseInsensitive) == 0 &&
               column.compare(QLatin1String("Operario"), Qt::CaseInsensitive) == 0;
    };
    plat::sql::Connection lectura(ajustes);
    EXPECT_EQ(lectura.execute(QStringLiteral("SELECT Numero FROM MARCAJE")).value(0, 0).toInt(), 1);
    EXPECT_FALSE(
        lectura.plan(QStringLiteral("SELECT Numero FROM MARCAJE WHERE Numero = ?"), {1}).isEmpty());
    QStringList cambios = {QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (2)"),
                           QStringLiteral("UPDATE MARCAJE SET Numero = 3"),
                           QStringLiteral("DELETE FROM MARCAJE"),
                           QStringLiteral("CREATE TABLE OTRA (a INT)")};
    if (GetParam() == plat::sql::Engine::SQLite)
        cambios << QStringLiteral("SELECT Numero, Operario FROM MARCAJE");
    for (const QString &cambio : cambios) {
        SCOPED_TRACE(cambio.toStdString());
        try {
            lectura.execute(cambio);
            ADD_FAILURE() << "it ran";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Denied) << e.message().toStdString();
        }
    }
    EXPECT_EQ(run(*db, QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE Numero = 1 AND "
                                      "Operario = 'ANA'"))
                  .value(0, 0)
                  .toInt(),
              1);
}

// A contains index holds the folded text of the columns it was made over, which may be hidden
// ones: a connection that hides columns reads none of its tables, and its searches read the
// table.
TEST_P(Connections, AReadOnlyConnectionDoesNotReadTheContainsIndex)
{
    if (GetParam() != plat::sql::Engine::SQLite)
        GTEST_SKIP() << "the index of PostgreSQL holds no text to read";
    run(*db, QString::fromLatin1(kCreateMarcaje));
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero, Operario, Tipo) VALUES (1, 'SECRETO', "
                            "'Entrada')"));
    const QString fila = QStringLiteral("ISNULL(Tipo, '') + ' ' + ISNULL(Operario, '')");
    ASSERT_TRUE(db->createContainsIndex(QStringLiteral("MARCAJE"), fila));
    const QString busqueda =
        QStringLiteral("SELECT Numero FROM MARCAJE WHERE ") + fila + QStringLiteral(" LIKE ?");
    const QString conIndice = QStringLiteral("SELECT Numero FROM MARCAJE WHERE ") + fila +
                              QStringLiteral(" LIKE '%entrada%'");
    EXPECT_TRUE(db->plan(conIndice).contains(QLatin1String("VIRTUAL")));
    const QString tabla = column(run(*db, QStringLiteral("SELECT name FROM sqlite_master WHERE "
                                                         "name LIKE 'duv_contiene_marcaje_%' "
                                                         "AND sql LIKE 'CREATE VIRTUAL%'")))
                              .value(0);
    ASSERT_FALSE(tabla.isEmpty());

    plat::sql::ConnectionSettings ajustes = settings(catalogName);
    ajustes.readOnly = true;
    ajustes.hiddenColumn = [](const QString &, const QString &column) {
        return column.compare(QLatin1String("Notas"), Qt::CaseInsensitive) == 0;
    };
    plat::sql::Connection lectura(ajustes);
    for (const QString &nombre : {tabla, tabla + QStringLiteral("_content")}) {
        SCOPED_TRACE(nombre.toStdString());
        try {
            lectura.execute(QStringLiteral("SELECT * FROM ") + nombre);
            ADD_FAILURE() << "it ran";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Denied) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(lectura.plan(conIndice).contains(QLatin1String("VIRTUAL")));
    EXPECT_EQ(column(lectura.execute(conIndice)), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(run(*db, busqueda, {QStringLiteral("%secreto%")})),
              QStringList{QStringLiteral("1")});
}

// A row limit stops the reading of a larger result: always on SQLite, inside a transaction on
// PostgreSQL (through a cursor, which a later statement of the transaction does not notice).
TEST_P(Connections, ARowLimitStopsTheReading)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1), (2), (3), (4), (5)"));
    plat::sql::ConnectionSettings ajustes = settings(catalogName);
    ajustes.rowLimit = 2;
    plat::sql::Connection limitada(ajustes);
    const QString consulta = QStringLiteral("SELECT Numero FROM MARCAJE ORDER BY Numero");
    limitada.beginTransaction();
    const Result filas = limitada.execute(consulta);
    ASSERT_EQ(filas.rowCount(), 2);
    EXPECT_EQ(filas.value(1, 0).toInt(), 2);
    EXPECT_EQ(limitada.execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE")).value(0, 0).toInt(),
              5);
    EXPECT_EQ(limitada.execute(consulta).rowCount(), 2);
    limitada.commit();
    EXPECT_EQ(limitada.execute(consulta).rowCount(),
              GetParam() == plat::sql::Engine::SQLite ? 2 : 5);
}

TEST_P(Connections, AFailedStatementDoesNotSpoilTheTransaction)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    db->beginTransaction();
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1)"));
    EXPECT_THROW(run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1)")), SqlError);
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (2)"));
    db->commit();
    EXPECT_EQ(column(run(*db, QStringLiteral("SELECT Numero FROM MARCAJE ORDER BY Numero"))),
              QStringList({"1", "2"}));

    db->beginTransaction();
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (3)"));
    db->rollback();
    db->beginTransaction();
    db->commit(); // empty
    EXPECT_EQ(run(*db, QStringLiteral("SELECT COUNT(*) FROM MARCAJE")).value(0, 0).toInt(), 2);
}

TEST_P(Connections, CatalogAnswersAsSqlServerWould)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    run(*db, QStringLiteral("CREATE INDEX MARCAJE_Operario ON MARCAJE (Operario,Fecha DESC) "));
    EXPECT_EQ(db->catalog().tables(), QStringList({"MARCAJE"}));
    EXPECT_TRUE(db->catalog().tableExists(QStringLiteral("marcaje")));
    const auto table = db->catalog().table(QStringLiteral("Marcaje"));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->name, QStringLiteral("MARCAJE"));
    QStringList columns;
    for (const auto &c : table->columns)
        columns.append(QStringLiteral("%1:%2:%3").arg(c.name, c.type).arg(c.length));
    EXPECT_EQ(columns, QStringList({"Numero:int:0", "Operario:varchar:10", "Fecha:datetime:0",
                                    "Tipo:varchar:20", "Piezas:decimal:0", "Turno:smallint:0",
                                    "Notas:text:0", "Firma:image:0"}));
    EXPECT_EQ(table->columns[4].precision, 28);
    EXPECT_EQ(table->columns[4].scale, 8);
    ASSERT_EQ(table->indexes.size(), 2u);
    EXPECT_EQ(table->indexes[0].name, QStringLiteral("MARCAJE_Clave1"));
    EXPECT_TRUE(table->indexes[0].primaryKey);
    EXPECT_EQ(table->indexes[0].columns, QStringList({"Numero"}));
    EXPECT_EQ(table->indexes[1].name, QStringLiteral("MARCAJE_Operario"));
    EXPECT_EQ(table->indexes[1].columns, QStringList({"Operario", "Fecha"}));
    EXPECT_EQ(table->indexes[1].descending, QList<bool>({false, true}));

    const Result help = run(*db, QStringLiteral("EXEC sp_helpindex MARCAJE"));
    EXPECT_EQ(column(help, 0), QStringList({"MARCAJE_Clave1", "MARCAJE_Operario"}));
    EXPECT_EQ(column(help, 2), QStringList({"Numero", "Operario, Fecha(-)"}));
    EXPECT_FALSE(db->catalog().table(QStringLiteral("NOEXISTE")).has_value());
}

// The definitions the connection keeps follow what changes the schema: its own DDL at once, a
// rollback at once, a table another connection makes at once, an index another connection
// makes once the kept definition has aged (the catalog itself tells it at once).
TEST_P(Connections, KeptTableDefinitionsFollowTheSchema)
{
    const auto indexes = [this](const QString &table) {
        QStringList names;
        if (const auto definition = db->tableDefinition(table)) {
            for (const auto &index : definition->indexes)
                names.append(index.name + u'=' + index.columns.join(u','));
        }
        return names;
    };
    run(*db, QString::fromLatin1(kCreateMarcaje));
    EXPECT_EQ(indexes(QStringLiteral("MARCAJE")), QStringList({"MARCAJE_Clave1=Numero"}));
    run(*db, QStringLiteral("CREATE INDEX MARCAJE_Clave2 ON MARCAJE (Operario, Fecha)"));
    EXPECT_EQ(indexes(QStringLiteral("marcaje")),
              QStringList({"MARCAJE_Clave1=Numero", "MARCAJE_Clave2=Operario,Fecha"}));

    db->beginTransaction();
    run(*db, QStringLiteral("CREATE INDEX MARCAJE_Clave3 ON MARCAJE (Tipo)"));
    EXPECT_EQ(indexes(QStringLiteral("MARCAJE")).size(), 3);
    db->rollback();
    EXPECT_EQ(indexes(QStringLiteral("MARCAJE")).size(), 2);

    EXPECT_FALSE(db->tableDefinition(QStringLiteral("NOTA")).has_value());
    auto otra = connect(catalogName);
    run(*otra, QStringLiteral("CREATE TABLE NOTA (Texto VARCHAR(50) DEFAULT '', "
                              "CONSTRAINT NOTA_Clave1 PRIMARY KEY (Texto))"));
    EXPECT_EQ(indexes(QStringLiteral("NOTA")), QStringList({"NOTA_Clave1=Texto"}));

    run(*otra, QStringLiteral("CREATE INDEX MARCAJE_Clave4 ON MARCAJE (Turno)"));
    EXPECT_EQ(indexes(QStringLiteral("MARCAJE")).size(), 2);
    EXPECT_EQ(db->catalog().table(QStringLiteral("MARCAJE"))->indexes.size(), 3u);
    QThread::msleep(2100);
    EXPECT_EQ(indexes(QStringLiteral("MARCAJE")).size(), 3);
}

TEST_P(Connections, ThreePartNamesReachAnotherCatalog)
{
    const QString general = newCatalog(QStringLiteral("GEN"));
    {
        auto g = connect(general);
        run(*g, QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(10) DEFAULT '', "
                               "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))"));
        run(*g, QStringLiteral("INSERT INTO USUARIO (Codigo) VALUES ('ADMIN')"));
    }
    for (const QString &form : {QStringLiteral("%1.dbo.USUARIO"), QStringLiteral("%1..USUARIO"),
                                QStringLiteral("%1.dbo. USUARIO")}) {
        const Result r = run(*db, QStringLiteral("SELECT Codigo FROM ") + form.arg(general));
        EXPECT_EQ(column(r), QStringList({"ADMIN"})) << form.toStdString();
    }
}

TEST_P(Connections, SelectStarFollowsATableMadeAnew)
{
    run(*db, QStringLiteral("CREATE TABLE T (A INT DEFAULT 0, B INT DEFAULT 0, C INT DEFAULT 0, "
                            "CONSTRAINT T_Clave1 PRIMARY KEY (A))"));
    const QString todo = QStringLiteral("SELECT TOP 2 * FROM T ORDER BY A ASC");
    EXPECT_EQ(run(*db, todo).columnCount(), 3);
    // Dropped and made anew here, then again by another connection.
    run(*db, QStringLiteral("DROP TABLE T"));
    run(*db, QStringLiteral("CREATE TABLE T (A INT DEFAULT 0, C INT DEFAULT 0, "
                            "CONSTRAINT T_Clave1 PRIMARY KEY (A))"));
    run(*db, QStringLiteral("INSERT INTO T (A, C) VALUES (1, 2)"));
    Result r = run(*db, todo);
    ASSERT_EQ(r.columnCount(), 2);
    EXPECT_EQ(r.columns[1].name, QStringLiteral("C"));
    EXPECT_EQ(column(r, 1), QStringList({"2"}));
    {
        auto otra = connect(catalogName);
        run(*otra, QStringLiteral("DROP TABLE T"));
        run(*otra, QStringLiteral("CREATE TABLE T (A INT DEFAULT 0, D VARCHAR(5) DEFAULT '', "
                                  "E INT DEFAULT 0, F INT DEFAULT 0, "
                                  "CONSTRAINT T_Clave1 PRIMARY KEY (A))"));
    }
    r = run(*db, todo);
    EXPECT_EQ(r.columnCount(), 4);
    EXPECT_EQ(r.rowCount(), 0);
}

// Whether the login needed a password: a file has no login; the test server lets its user in
// on trust, which is what the installation diagnostics warn about.
TEST_P(Connections, TellWhetherTheLoginAskedForAPassword)
{
    const std::optional<bool> asked = db->loginAskedForPassword();
    EXPECT_EQ(asked, isPostgres() ? std::optional<bool>(false) : std::nullopt);
    Connection closed(settings(catalogName));
    EXPECT_EQ(closed.loginAskedForPassword(), std::nullopt);
    EXPECT_EQ(settings(catalogName).dataFolder(),
              isPostgres() ? QString() : settings(catalogName).folder);
}

// PostgreSQL keeps prepared statements on the server.
class PostgresConnections : public SqlTest
{
};
INSTANTIATE_FOR_POSTGRES(PostgresConnections);

TEST_P(PostgresConnections, StatementsOfTheirOwnTextDoNotPileUpOnTheServer)
{
    run(*db, QStringLiteral("CREATE TABLE T (A INT DEFAULT 0, "
                            "CONSTRAINT T_Clave1 PRIMARY KEY (A))"));
    for (int i = 0; i < 1500; ++i)
        run(*db, QStringLiteral("SELECT A FROM T WHERE A > %1").arg(i));
    db->beginTransaction();
    for (int i = 0; i < 700; ++i)
        run(*db, QStringLiteral("SELECT A FROM T WHERE A < %1").arg(i));
    db->commit();
    EXPECT_LE(
        run(*db, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).value(0, 0).toInt(),
        512);
}

// A catalog name is a plain identifier wherever it is given: a name that could point outside
// the data folder (a SQLite catalog is a file there) is refused before any file is touched.
TEST_P(Connections, CatalogNamesMustBePlainIdentifiers)
{
    const QString folder = settings(catalogName).folder;
    // A file beside the data folder that "../<name>" would reach on SQLite.
    const QString outsideName = QStringLiteral("FUERA%1").arg(QCoreApplication::applicationPid());
    const QString outside = QDir(folder).absoluteFilePath(QStringLiteral("../") + outsideName +
                                                          QStringLiteral(".sqlite"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Connection master(settings(QStringLiteral("master")));
    const QStringList bad = {QStringLiteral("../") + outsideName,
                             QStringLiteral("a/b"),
                             QStringLiteral("x.y"),
                             QStringLiteral("a b"),
                             QStringLiteral("a;b"),
                             QStringLiteral("1ABC"),
                             QStringLiteral("A\nB"),
                             QStringLiteral("Ñandú"),
                             QStringLiteral("A").repeated(129)};
    const auto refused = [](const char *what, const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << what << ": admitido";
        } catch (const SqlError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("no es válido")))
                << what << ": " << e.what();
        }
    };
    for (const QString &name : bad) {
        SCOPED_TRACE(name.toStdString());
        refused("drop", [&] { master.dropCatalog(name); });
        refused("create", [&] { master.createCatalog(name); });
        refused("exists", [&] { master.catalogExists(name); });
        refused("use", [&] { master.useCatalog(name); });
        refused("open", [&] { Connection(settings(name)).open(); });
    }
    // Through statements: USE, CREATE and DROP DATABASE, and a three-part name.
    refused("USE", [&] { run(master, QStringLiteral("USE [../%1]").arg(outsideName)); });
    refused("CREATE", [&] { run(master, QStringLiteral("CREATE DATABASE [a b]")); });
    refused("three-part", [&] { run(*db, QStringLiteral("SELECT * FROM [x y].dbo.T")); });
    EXPECT_TRUE(QFile::exists(outside));
    QFile::remove(outside);

    // A plain name as long as PostgreSQL keeps names works.
    const QString longest = QStringLiteral("L").repeated(63 - 3) + QStringLiteral("_Z9");
    master.createCatalog(longest);
    EXPECT_TRUE(master.catalogExists(longest));
    master.dropCatalog(longest);
}

// A statement that runs past its command time-out fails as a time-out, in SQL Server's words,
// whether it computes or waits for a row another connection writes; the connection goes on.
TEST_P(Connections, StatementsPastTheirCommandTimeoutTimeOut)
{
    run(*db, QString::fromLatin1(kCreateMarcaje));
    run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (1)"));
    auto other = connect(catalogName);
    other->beginTransaction();
    run(*other, QStringLiteral("UPDATE MARCAJE SET Turno = 2 WHERE Numero = 1"));

    db->setCommandTimeout(1);
    const auto timesOut = [this](const QString &sql) {
        try {
            run(*db, sql);
            ADD_FAILURE() << "sin límite: " << sql.toStdString();
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Timeout) << e.what();
            EXPECT_TRUE(
                e.message().contains(QLatin1String("timeout expired"), Qt::CaseInsensitive));
            EXPECT_TRUE(e.message().contains(QLatin1String("tiempo de espera")));
        }
    };
    // Waiting for the row (SQLite: for the file) that the other connection holds. The busy
    // time-out of the test's connections is a minute: the command time-out comes first.
    timesOut(QStringLiteral("UPDATE MARCAJE SET Turno = 3 WHERE Numero = 1"));
    if (isPostgres()) {
        // Inside a transaction, which goes on. (On SQLite the transaction itself would wait for
        // the file.)
        db->beginTransaction();
        run(*db, QStringLiteral("INSERT INTO MARCAJE (Numero) VALUES (2)"));
        timesOut(QStringLiteral("UPDATE MARCAJE SET Turno = 3 WHERE Numero = 1"));
        db->commit();
    }
    other->rollback();
    // Computing: counting ten thousand million rows.
    run(*db, QStringLiteral("CREATE TABLE CIFRA (Valor INT DEFAULT 0)"));
    QStringList values;
    for (int i = 0; i < 100; ++i)
        values.append(QStringLiteral("(%1)").arg(i));
    run(*db, QStringLiteral("INSERT INTO CIFRA (Valor) VALUES ") + values.join(u','));
    timesOut(QStringLiteral("SELECT COUNT(*) FROM CIFRA a, CIFRA b, CIFRA c, CIFRA d, CIFRA e"));

    db->setCommandTimeout(0);
    run(*db, QStringLiteral("UPDATE MARCAJE SET Turno = 4 WHERE Numero = 1"));
    EXPECT_EQ(column(run(*db, QStringLiteral("SELECT Turno FROM MARCAJE WHERE Numero = 1"))),
              QStringList{"4"});
}

// Named locks: one connection holds a name at a time, across connections of this process and
// others; they outlive transactions, end with their holder, and belong to their catalog.
TEST_P(Connections, NamedLocksHaveOneHolder)
{
    auto a = connect(catalogName);
    auto b = connect(catalogName);
    const QString name = QStringLiteral("Cierre de lote");
    EXPECT_TRUE(a->tryLock(name));
    EXPECT_TRUE(a->holdsLock(name));
    EXPECT_TRUE(a->tryLock(name)); // held already
    EXPECT_FALSE(b->tryLock(name, 50));
    EXPECT_FALSE(b->holdsLock(name));
    EXPECT_TRUE(b->tryLock(QStringLiteral("cierre de lote"))); // names are compared as given
    a->unlock(name);
    EXPECT_FALSE(a->holdsLock(name));
    EXPECT_TRUE(b->tryLock(name));
    b->unlock(name);

    // Taken inside a transaction, kept after its rollback.
    a->beginTransaction();
    EXPECT_TRUE(a->tryLock(name));
    a->rollback();
    EXPECT_FALSE(b->tryLock(name));
    // Closing the holder ends it.
    a->close();
    EXPECT_FALSE(a->holdsLock(name));
    EXPECT_TRUE(b->tryLock(name));
    b->unlock(name);

    // As an object: released when it ends, harmless when it outlives its connection.
    {
        const auto held = a->lock(name);
        ASSERT_TRUE(held);
        EXPECT_EQ(b->lock(name), nullptr);
        EXPECT_EQ(a->lock(name), nullptr); // one holder per name, in this connection too
    }
    EXPECT_TRUE(b->tryLock(name));
    b->unlock(name);
    auto c = connect(catalogName);
    auto orphan = c->lock(name);
    ASSERT_TRUE(orphan);
    c.reset();
    orphan.reset();
    EXPECT_TRUE(b->tryLock(name));

    // A wait ends as soon as the holder lets go.
    std::unique_ptr<QThread> releaser(QThread::create([&b, &name] {
        QThread::msleep(200);
        b->unlock(name);
    }));
    releaser->start();
    EXPECT_TRUE(a->tryLock(name, 60000));
    releaser->wait();

    // Another catalog has names of its own.
    auto elsewhere = connect(newCatalog(QStringLiteral("OTRO")));
    EXPECT_TRUE(elsewhere->tryLock(name));
}

// Two writers that number by the highest number plus one take turns: the second waits for the
// first's commit and then sees its row, so it takes the next number without a clash. A rollback
// ends the turn too; outside a transaction there is no turn to take.
TEST_P(Connections, TransactionsTakeTurnsOnAName)
{
    auto a = connect(catalogName);
    auto b = connect(catalogName);
    run(*a, QString::fromLatin1(kCreateMarcaje));
    const QString name = QStringLiteral("MARCAJE.Numero");
    const QString next = QStringLiteral("SELECT ISNULL(MAX(Numero), 0) + 1 FROM MARCAJE");
    const QString add = QStringLiteral("INSERT INTO MARCAJE (Numero, Tipo) VALUES (?, ?)");

    a->beginTransaction();
    a->serializeTransaction(name);
    const int first = run(*a, next).value(0, 0).toInt();
    int second = 0;
    std::unique_ptr<QThread> other(QThread::create([&] {
        b->beginTransaction();
        b->serializeTransaction(name);
        second = run(*b, next).value(0, 0).toInt();
        run(*b, add, {second, QStringLiteral("b")});
        b->commit();
    }));
    other->start();
    QThread::msleep(200); // b is waiting for its turn by now
    run(*a, add, {first, QStringLiteral("a")});
    a->commit();
    ASSERT_TRUE(other->wait(60000));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    a->beginTransaction();
    a->serializeTransaction(name);
    a->rollback();
    b->beginTransaction();
    b->serializeTransaction(name); // free again: returns at once
    b->commit();

    EXPECT_THROW(a->serializeTransaction(name), SqlError);
}

// A server that takes the connection and never answers: opening gives up after the settings'
// connect time-out instead of waiting for ever.
TEST(ConnectionSettingsPostgres, ConnectTimeoutEndsTheWaitForASilentServer)
{
    REQUIRE_POSTGRES();
    const testsupport::LoopbackPort silent(true);
    ASSERT_NE(silent.port(), 0);

    plat::sql::ConnectionSettings settings;
    settings.engine = plat::sql::Engine::PostgreSQL;
    settings.server =
        QStringLiteral("host=127.0.0.1 port=%1 user=nadie password=S3cr3t").arg(silent.port());
    settings.connectTimeoutSeconds = 2;
    try {
        Connection(settings).open();
        ADD_FAILURE() << "abierta";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Unreachable) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("S3cr3t"))) << e.what();
    }
}

// Opening tells a server that is not there from one that refuses the login: only the first
// kind of failure may be taken for a problem of the network, and neither for a missing catalog.
TEST(ConnectionSettingsPostgres, UnreachableServersAndRefusedLoginsAreToldApart)
{
    REQUIRE_POSTGRES();
    const testsupport::LoopbackPort nobody(false);
    ASSERT_NE(nobody.port(), 0);

    plat::sql::ConnectionSettings settings;
    settings.engine = plat::sql::Engine::PostgreSQL;
    settings.connectTimeoutSeconds = 5;
    const auto kindOfOpening = [&](const QString &server) {
        settings.server = server;
        try {
            Connection(settings).open();
        } catch (const SqlError &e) {
            return e.kind();
        }
        ADD_FAILURE() << "abierta";
        return SqlError::Kind::Other;
    };
    EXPECT_EQ(kindOfOpening(QStringLiteral("host=127.0.0.1 port=%1").arg(nobody.port())),
              SqlError::Kind::Unreachable);
    EXPECT_EQ(
        kindOfOpening(testsupport::postgresConnInfo() + QStringLiteral(" user=no_existe_este_rol")),
        SqlError::Kind::Login);
}

// Two tables with a column of the same name, text in one and a number in the other: "+" adds or
// joins texts by the column's own table, whichever table the catalog lists first.
TEST_P(Connections, PlusFollowsTheTypeOfTheColumnsOwnTable)
{
    run(*db, QStringLiteral("CREATE TABLE ATEXTO (Codigo VARCHAR(10) DEFAULT '', Clave INT "
                            "DEFAULT 0, CONSTRAINT ATEXTO_Clave1 PRIMARY KEY (Clave)) "
                            "CREATE TABLE NUMERO (Codigo INT DEFAULT 0, Clave INT DEFAULT 0, "
                            "CONSTRAINT NUMERO_Clave1 PRIMARY KEY (Clave))"));
    run(*db, QStringLiteral("INSERT INTO ATEXTO (Codigo, Clave) VALUES ('12', 1) "
                            "INSERT INTO NUMERO (Codigo, Clave) VALUES (12, 1)"));
    const std::pair<const char *, const char *> cases[] = {
        {"SELECT Codigo + Codigo FROM NUMERO", "24"},
        {"SELECT Codigo + Codigo FROM ATEXTO", "1212"},
        {"SELECT N.Codigo + N.Codigo FROM dbo.NUMERO N JOIN ATEXTO A ON A.Clave = N.Clave", "24"},
        {"SELECT A.Codigo + A.Codigo FROM NUMERO N, ATEXTO AS A WHERE A.Clave = N.Clave", "1212"},
        {"SELECT NUMERO.Codigo + NUMERO.Codigo FROM ATEXTO, NUMERO", "24"},
        {"SELECT Codigo + Codigo FROM NUMERO WHERE Clave IN (SELECT Clave + Clave - 1 FROM "
         "ATEXTO WHERE Codigo + 'x' = '12x')",
         "24"},
    };
    for (const auto &[sql, expected] : cases) {
        const Result r = run(*db, QString::fromUtf8(sql));
        EXPECT_EQ(column(r), QStringList({QString::fromUtf8(expected)})) << sql;
    }
}
