/*
 * Checks how a TOKTDatabase keeps its parameter lines, its properties and its connection string in
 * step, and how DatabaseParams edits and notifies. A change in the lines rebuilds the string that
 * ConnectionString returns, while GetConnectionString builds one with the settings of the moment;
 * the connect time-out tells the two apart. The string is compared whole in one table and taken
 * apart with parseConnectionString in other tests. Tests on DatabaseTest start with a wait of 15
 * seconds; those on DatabaseParams need no database component. None of the tests opens a
 * connection.
 */
#include "data/database.h"

#include "common/valores_servicios.h"

#include "base/errors.h"
#include "sql/connection_string.h"

#include <gtest/gtest.h>

using plat::sql::parseConnectionString;

namespace {

using DatabaseProps = QList<QPair<QString, QString>>;

// Returns the first property of that name, in whatever case. An absent one gives "<ausente>" and
// not an empty string, so a missing property cannot pass for one with an empty value.
QString databaseValue(const DatabaseProps &props, const char *key)
{
    for (const auto &p : props) {
        if (p.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return QStringLiteral("<ausente>");
}

} // namespace

class DatabaseTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so the wait is 15 again even after a test that
    // sets 0, 40 or 99. The "Connect Timeout=15" in the expected strings comes from here.
    void SetUp() override { Servicios().SegundosEsperaConexionSQL = 15; }

    GuardaValoresServicios guarda;
};

TEST_F(DatabaseTest, UnComponenteNuevoTieneSieteLineasVaciasYNingunaCadena)
{
    TOKTDatabase db;
    EXPECT_EQ(db.Params().Lines(),
              QStringList({QStringLiteral("ALIAS NAME="), QStringLiteral("DATABASE NAME="),
                           QStringLiteral("DRIVER NAME="), QStringLiteral("SERVER NAME="),
                           QStringLiteral("USER NAME="), QStringLiteral("HOST NAME="),
                           QStringLiteral("PASSWORD=")}));
    EXPECT_TRUE(db.ConnectionString().isEmpty()); // untouched until the list first changes
    EXPECT_FALSE(db.LoginPrompt());
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.TransIsolation(), TOKTDatabase::tiReadCommitted);
    EXPECT_EQ(db.IsolationLevel(), plat::sql::Isolation::ReadCommitted);
    for (const QString &valor :
         {db.AliasName(), db.DatabaseName(), db.DriverName(), db.ServerName(), db.UserName(),
          db.HostName(), db.Password(), db.AutenticacionWindows()}) {
        EXPECT_TRUE(valor.isEmpty());
    }
}

TEST_F(DatabaseTest, CadenaDeConexionDesdeLosParametros)
{
    // Expected at the end of the string for MSOLEDBSQL19 and MSOLEDBSQL19.1. The lower-case
    // msoledbsql19 and MSOLEDBSQL without the 19 go without it, so case counts in the provider's
    // name and text after the 19 does not prevent the match.
    const char *const encriptacion =
        ";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True";
    // Each case gives lines and the exact string they must produce, property order included.
    // Windows authentication, on for "SI" but not for "si", puts Integrated Security in the place
    // of User ID, Password and Connect Timeout. A value with ";" or outer blanks goes in double
    // quotes; one with a double quote goes in single quotes, a"b giving 'a"b'; one with both kinds
    // goes in double quotes with the inner one doubled, a'b"c giving "a'b""c". An absent or empty
    // driver gives SQLOLEDB.
    const struct
    {
        const char *nombre;
        QStringList lineas;
        QString esperada;
    } casos[] = {
        {"usuario y clave vacía",
         {"DRIVER NAME=", "USER NAME=sa", "PASSWORD=", "DATABASE NAME=EMP1", "SERVER NAME=SRV"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=sa;Password=;Connect Timeout=15;"
         "Initial Catalog=EMP1;Data Source=SRV;Application Name="},
        {"autenticación de Windows con MSOLEDBSQL19",
         {"AUTENTICACION WINDOWS=SI", "DRIVER NAME=MSOLEDBSQL19", "DATABASE NAME=D",
          "SERVER NAME=S", "APPLICATION NAME=A", "USER NAME=sa", "PASSWORD=x"},
         QStringLiteral("Provider=MSOLEDBSQL19;Integrated Security=SSPI;Persist Security "
                        "Info=False;Initial Catalog=D;Data Source=S;Application Name=A") +
             QLatin1String(encriptacion)},
        {"si en minúsculas no es Windows",
         {"AUTENTICACION WINDOWS=si", "USER NAME=u", "PASSWORD=p", "DATABASE NAME=D"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=u;Password=p;Connect Timeout=15;"
         "Initial Catalog=D;Data Source=;Application Name="},
        {"proveedor en minúsculas",
         {"DRIVER NAME=msoledbsql19"},
         "Provider=msoledbsql19;Persist Security Info=False;User ID=;Password=;"
         "Connect Timeout=15;Initial Catalog=;Data Source=;Application Name="},
        {"MSOLEDBSQL sin 19",
         {"DRIVER NAME=MSOLEDBSQL"},
         "Provider=MSOLEDBSQL;Persist Security Info=False;User ID=;Password=;"
         "Connect Timeout=15;Initial Catalog=;Data Source=;Application Name="},
        {"MSOLEDBSQL19.1",
         {"DRIVER NAME=MSOLEDBSQL19.1"},
         QStringLiteral("Provider=MSOLEDBSQL19.1;Persist Security Info=False;User ID=;Password=;"
                        "Connect Timeout=15;Initial Catalog=;Data Source=;Application Name=") +
             QLatin1String(encriptacion)},
        {"host y alias no intervienen",
         {"ALIAS NAME=ALIAS", "HOST NAME=equipo", "SERVER NAME=S", "OPEN MODE=READ/WRITE"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=;Connect Timeout=15;"
         "Initial Catalog=;Data Source=S;Application Name="},
        {"clave con punto y coma",
         {"PASSWORD=a;Data Source=otro", "SERVER NAME=S"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=\"a;Data Source=otro\";"
         "Connect Timeout=15;Initial Catalog=;Data Source=S;Application Name="},
        {"clave con comillas dobles",
         {"PASSWORD=a\"b"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password='a\"b';"
         "Connect Timeout=15;Initial Catalog=;Data Source=;Application Name="},
        {"clave con las dos comillas",
         {"PASSWORD=a'b\"c"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=\"a'b\"\"c\";"
         "Connect Timeout=15;Initial Catalog=;Data Source=;Application Name="},
        {"blancos en los extremos",
         {"USER NAME= sa "},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=\" sa \";Password=;"
         "Connect Timeout=15;Initial Catalog=;Data Source=;Application Name="},
        {"nombre de línea en minúsculas",
         {"server name=SRV2", "database name=EMP2"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=;Connect Timeout=15;"
         "Initial Catalog=EMP2;Data Source=SRV2;Application Name="},
        {"la primera línea de un nombre gana",
         {"SERVER NAME=UNO", "SERVER NAME=DOS"},
         "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=;Connect Timeout=15;"
         "Initial Catalog=;Data Source=UNO;Application Name="},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        TOKTDatabase db;
        // Assign replaces the starting lines in one change, so a case sees its own lines and
        // nothing else.
        db.Params().Assign(c.lineas);
        EXPECT_EQ(db.ConnectionString(), c.esperada);
        EXPECT_EQ(db.GetConnectionString(), c.esperada);
    }
}

TEST_F(DatabaseTest, NingunValorAnadeNiCambiaPropiedades)
{
    // Values that would end the password early or start another property if they were joined to
    // the string as they are: ";" ends a property and a quote can end a quoted value.
    const char *const valores[] = {"a;Data Source=otro",
                                   "x\";Initial Catalog=master;y=\"",
                                   "'; Provider=otro; '",
                                   "a'b\"c;d",
                                   " ;",
                                   "\"\"",
                                   "''",
                                   "=;=",
                                   "p\u00e1ss"};
    for (const char *valor : valores) {
        SCOPED_TRACE(valor);
        TOKTDatabase db;
        db.SetServerName(QStringLiteral("SRV"));
        db.SetDatabaseName(QStringLiteral("EMP1"));
        db.SetPassword(QString::fromUtf8(valor));
        const DatabaseProps props = parseConnectionString(db.ConnectionString());
        // Provider, Persist Security Info, User ID, Password, Connect Timeout, Initial Catalog,
        // Data Source and Application Name make the eight. A value that broke out of its quotes
        // would alter this count or one of the values compared below.
        ASSERT_EQ(props.size(), 8);
        EXPECT_EQ(databaseValue(props, "Password"), QString::fromUtf8(valor));
        EXPECT_EQ(databaseValue(props, "Data Source"), QStringLiteral("SRV"));
        EXPECT_EQ(databaseValue(props, "Initial Catalog"), QStringLiteral("EMP1"));
        EXPECT_EQ(databaseValue(props, "Provider"), QStringLiteral("SQLOLEDB"));
    }
}

TEST_F(DatabaseTest, ElTiempoDeEsperaNuncaEsIlimitado)
{
    TOKTDatabase db;
    // Set before the first change of the lines, as that change is what builds the string. A wait
    // of 0 must come out as the default, since zero would mean waiting without limit.
    Servicios().SegundosEsperaConexionSQL = 0;
    db.SetServerName(QStringLiteral("S"));
    EXPECT_EQ(databaseValue(parseConnectionString(db.ConnectionString()), "Connect Timeout"),
              QString::number(kSegundosEsperaConexionSQLDefecto));
    // No line changes here, so ConnectionString would still carry the earlier time-out;
    // GetConnectionString reads the new one.
    Servicios().SegundosEsperaConexionSQL = 40;
    EXPECT_EQ(databaseValue(parseConnectionString(db.GetConnectionString()), "Connect Timeout"),
              QStringLiteral("40"));
}

TEST_F(DatabaseTest, LasPropiedadesYLosParametrosSeReflejan)
{
    TOKTDatabase db;
    db.SetServerName(QStringLiteral("SRV"));
    EXPECT_EQ(db.Params().Values(QStringLiteral("SERVER NAME")), QStringLiteral("SRV"));
    EXPECT_TRUE(db.ConnectionString().contains(QLatin1String(";Data Source=SRV;")));

    // Setting a property to the value its line holds changes nothing, and builds nothing: the
    // string keeps the time-out it was built with.
    const QStringList antes = db.Params().Lines();
    Servicios().SegundosEsperaConexionSQL = 99;
    db.SetServerName(QStringLiteral("SRV"));
    EXPECT_EQ(db.Params().Lines(), antes);
    EXPECT_TRUE(db.ConnectionString().contains(QLatin1String("Connect Timeout=15;")));

    // An empty value removes the line.
    db.SetServerName(QString());
    // The -1 shows that the line is gone, not left as "SERVER NAME=". The removal counts as a
    // change and rebuilds the string, which now takes up the 99 set above.
    EXPECT_EQ(db.Params().IndexOfName(QStringLiteral("SERVER NAME")), -1);
    EXPECT_TRUE(db.ConnectionString().contains(QLatin1String("Connect Timeout=99;")));

    // A property absent from the lines is appended as a new line.
    db.SetAutenticacionWindows(QStringLiteral("SI"));
    EXPECT_EQ(db.Params().Lines().last(), QStringLiteral("AUTENTICACION WINDOWS=SI"));
    EXPECT_TRUE(db.ConnectionString().contains(QLatin1String("Integrated Security=SSPI")));

    // Lines written directly reach the properties, whatever the case of their names.
    db.Params().Add(QStringLiteral("user name=operario"));
    EXPECT_EQ(db.UserName(), QString()); // the first "USER NAME=" line, still empty, wins
    db.Params().SetValues(QStringLiteral("USER NAME"), QStringLiteral("jefe"));
    EXPECT_EQ(db.UserName(), QStringLiteral("jefe"));
    // Mixes CR LF with a bare LF, and both must end a line. The new text replaces the whole list,
    // so the user name and the Windows authentication set earlier read as empty again.
    db.Params().SetText(QStringLiteral("database name=EMP3\r\nPASSWORD=x\r\nALIAS NAME=A\n"));
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("EMP3"));
    EXPECT_EQ(db.Password(), QStringLiteral("x"));
    EXPECT_EQ(db.AliasName(), QStringLiteral("A"));
    EXPECT_EQ(db.UserName(), QString());
    EXPECT_EQ(db.AutenticacionWindows(), QString());

    // Clearing the lines empties every mirrored property.
    db.SetHostName(QStringLiteral("equipo"));
    db.SetDriverName(QStringLiteral("SQLOLEDB.1"));
    db.Params().Clear();
    for (const QString &valor :
         {db.AliasName(), db.DatabaseName(), db.DriverName(), db.ServerName(), db.UserName(),
          db.HostName(), db.Password(), db.AutenticacionWindows()}) {
        EXPECT_TRUE(valor.isEmpty());
    }
    // The ";" matters: the driver was "SQLOLEDB.1" before Clear, and the string must have gone
    // back to the default provider.
    EXPECT_TRUE(db.ConnectionString().startsWith(QLatin1String("Provider=SQLOLEDB;")));

    // SessionName is only kept.
    db.SetSessionName(QStringLiteral("sesion"));
    EXPECT_EQ(db.SessionName(), QStringLiteral("sesion"));
    EXPECT_EQ(db.Params().Count(), 0);
}

TEST_F(DatabaseTest, CadaLineaAnadidaReconstruyeLaCadena)
{
    TOKTDatabase db;
    // A new component holds "SERVER NAME=" and six more empty lines. Left in, they would win over
    // the lines of the same name added below, which come after them.
    db.Params().Clear();
    // The steps build on one another: a step's text is sought in the string made from its line and
    // the earlier ones. The OPEN MODE line puts nothing in the string, so its step checks that the
    // server is still there.
    const struct
    {
        const char *linea, *contiene;
    } pasos[] = {
        {"SERVER NAME=SRV", ";Data Source=SRV;"},
        {"DATABASE NAME=EMP9", ";Initial Catalog=EMP9;"},
        {"USER NAME=sa", ";User ID=sa;"},
        {"APPLICATION NAME=Terminal|ADMIN", ";Application Name=Terminal|ADMIN"},
        {"OPEN MODE=READ/WRITE", ";Data Source=SRV;"},
        {"PASSWORD=clave", ";Password=clave;"},
        {"DRIVER NAME=MSOLEDBSQL19", "MARS Connection=True"},
        {"AUTENTICACION WINDOWS=SI", "Integrated Security=SSPI"},
    };
    for (const auto &p : pasos) {
        db.Params().Add(QString::fromUtf8(p.linea));
        EXPECT_TRUE(db.ConnectionString().contains(QString::fromUtf8(p.contiene)))
            << p.linea << ": " << db.ConnectionString().toStdString();
    }
    // The PASSWORD line is still in the list, but Windows authentication leaves it out of the
    // string.
    EXPECT_FALSE(db.ConnectionString().contains(QLatin1String("Password")));
}

TEST_F(DatabaseTest, PropiedadesPublicadasPorNombre)
{
    TOKTDatabase db;
    // Qt's setProperty returns true only for a property declared in the class; an undeclared name
    // would be kept as a dynamic property and give false. The result therefore checks the
    // declaration too.
    EXPECT_TRUE(db.setProperty("DatabaseName", QStringLiteral("EMP5")));
    EXPECT_EQ(db.Params().Values(QStringLiteral("DATABASE NAME")), QStringLiteral("EMP5"));
    EXPECT_EQ(db.property("DatabaseName").toString(), QStringLiteral("EMP5"));
    EXPECT_TRUE(db.setProperty("TransIsolation", int(TOKTDatabase::tiRepeatableRead)));
    EXPECT_EQ(db.TransIsolation(), TOKTDatabase::tiRepeatableRead);
}

TEST_F(DatabaseTest, NivelesDeAislamiento)
{
    const struct
    {
        TOKTDatabase::TTransIsolation nivel;
        plat::sql::Isolation esperado;
    } casos[] = {
        {TOKTDatabase::tiReadCommitted, plat::sql::Isolation::ReadCommitted},
        {TOKTDatabase::tiDirtyRead, plat::sql::Isolation::ReadUncommitted},
        {TOKTDatabase::tiRepeatableRead, plat::sql::Isolation::RepeatableRead},
    };
    TOKTDatabase db;
    for (const auto &c : casos) {
        db.SetTransIsolation(c.nivel);
        EXPECT_EQ(db.TransIsolation(), c.nivel);
        EXPECT_EQ(db.IsolationLevel(), c.esperado);
    }
}

TEST_F(DatabaseTest, SinConexionNoHayTransaccion)
{
    TOKTDatabase db;
    db.SetName(QStringLiteral("Database"));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_THROW(db.Commit(), plat::DatabaseError);
    EXPECT_THROW(db.Rollback(), plat::DatabaseError);
    db.Close(); // closing a closed connection does nothing
}

TEST(DatabaseParams, ListaDeNombresYValores)
{
    DatabaseParams params;
    // Counts the changes: three Add calls make 3, then SetValues, Insert and Delete make 6, and
    // the first Clear makes 7. Calls that change nothing or throw must leave it alone.
    int avisos = 0;
    params.OnChange = [&avisos] { ++avisos; };
    params.Add(QStringLiteral("A=1"));
    params.Add(QStringLiteral("sin igual"));
    params.Add(QStringLiteral("B=x=y"));
    EXPECT_EQ(avisos, 3);
    EXPECT_EQ(params.Values(QStringLiteral("b")), QStringLiteral("x=y"));
    EXPECT_EQ(params.Values(QStringLiteral("sin igual")), QString());
    EXPECT_EQ(params.Names(1), QStringLiteral("sin igual"));
    EXPECT_EQ(params.Names(2), QStringLiteral("B"));
    params.SetValues(QStringLiteral("A"), QStringLiteral("1")); // the same line: no change
    EXPECT_EQ(avisos, 3);
    params.SetValues(QStringLiteral("C"), QString()); // nothing to remove: no change
    EXPECT_EQ(avisos, 3);
    params.SetValues(QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_EQ(params.Strings(0), QStringLiteral("a=2"));
    params.Insert(0, QStringLiteral("Z=0"));
    // After the Insert the lines are "Z=0", "a=2", "sin igual" and "B=x=y", so this removes "a=2".
    params.Delete(1);
    EXPECT_EQ(params.Text(), QStringLiteral("Z=0\r\nsin igual\r\nB=x=y\r\n"));
    EXPECT_EQ(avisos, 6);
    EXPECT_THROW(params.Delete(7), plat::Error);
    EXPECT_THROW(params.Insert(-1, QString()), plat::Error);
    // Three lines are left, so 3 is one past the last and cannot be replaced; Insert would accept
    // it as the end.
    EXPECT_THROW(params.SetStrings(3, QString()), plat::Error);
    params.Clear();
    params.Clear(); // an empty list does not change
    EXPECT_EQ(avisos, 7);
}

TEST(DatabaseParams, UnCambioRechazadoNoCambiaNada)
{
    DatabaseParams params;
    params.Add(QStringLiteral("A=1"));
    // Set after the first Add, which would otherwise be refused as well.
    params.OnChanging = [] { throw plat::DatabaseError(QStringLiteral("no")); };
    EXPECT_THROW(params.SetValues(QStringLiteral("A"), QStringLiteral("2")), plat::DatabaseError);
    EXPECT_THROW(params.Clear(), plat::DatabaseError);
    EXPECT_EQ(params.Lines(), QStringList{QStringLiteral("A=1")});
}
