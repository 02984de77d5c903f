/*
 * Checks how the services object names databases, builds connection parameters and ADO connection
 * strings, shows or collects messages, and writes the isolation statement. A test puts values into
 * the shared Servicios() object or into the databases' names, calls a method, and compares the
 * text that comes back. Tests that write to Servicios() declare GuardaValoresServicios first, so
 * the scope rules of C++ destroy it last, after the AmbitoGENEINIC services. Connection strings
 * are compared whole, by their ending, or parsed back into name and value pairs, which covers both
 * the order and the quoting.
 */
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "data/database.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "dataset/dataset.h"
#include "sql/connection_string.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

// A company's database is the model alias followed by the company number: "BD" with 7 gives "BD7",
// while company 0 gives the bare alias "BD".
TEST(EmpresasBd, NombresDeLasBasesDeDatos)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    Servicios().AliasBaseDatosModelo = QStringLiteral("BD");
    Servicios().AliasBaseDatosGeneral = QStringLiteral("GENERAL");
    servicios->Database->SetDatabaseName(QStringLiteral("BD3"));
    servicios->DatabaseGeneral->SetDatabaseName(QStringLiteral("GENERAL"));
    EXPECT_EQ(servicios->DatabaseNameEmpresa(7), QStringLiteral("BD7"));
    EXPECT_EQ(servicios->DatabaseNameEmpresa(0), QStringLiteral("BD"));
    // The "dbo." prefix must not hide a table of the general database, while a table of the
    // company answers with the name that Database holds at that moment, "BD3".
    EXPECT_EQ(servicios->DatabaseNameTabla(QStringLiteral("dbo.USUARIO")),
              QStringLiteral("GENERAL"));
    EXPECT_EQ(servicios->DatabaseNameTabla(QStringLiteral("MARCAJE")), QStringLiteral("BD3"));
    EXPECT_EQ(servicios->GetFullAPPLICATIONNAME(QString()),
              QStringLiteral("BreltoERP_") +
                  QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    // Any other data set stays where it was.
    plat::DataSet otro;
    // The data set is a local one that the services do not own, so company 4 must neither name nor
    // connect DatabaseAlt.
    servicios->AsignarDatabaseNameAlternativo(otro, 4);
    EXPECT_FALSE(servicios->DatabaseAlt->Connected());
    EXPECT_EQ(servicios->DatabaseAlt->DatabaseName(), QString());
}

// Lists the connection parameters as "NAME=value" entries, first with an SQL login and then under
// Windows authentication.
TEST(EmpresasBd, ParametrosDeConexion)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    Servicios().NombreServidorSQL = QStringLiteral("SERVIDOR");
    Servicios().CodigoUsuarioSQL = QStringLiteral("sa");
    Servicios().ClaveUsuarioSQL = QStringLiteral("clave");
    Servicios().UsuarioActual = QStringLiteral("ANA");
    // The application name carries the current user after a "|", so "ANA" ends it here.
    const QString aplicacion = servicios->GetFullAPPLICATIONNAME() + QStringLiteral("|ANA");
    // QStringList compares entry by entry, so the order and the entries with an empty value
    // (LANGDRIVER, SQLQRYMODE) are part of what is expected. HOST NAME repeats the SQL user, not
    // the server.
    EXPECT_EQ(
        servicios->ParametrosConexion(QStringLiteral("BD1")),
        (QStringList{QStringLiteral("SERVER NAME=SERVIDOR"), QStringLiteral("DATABASE NAME=BD1"),
                     QStringLiteral("USER NAME=sa"), QStringLiteral("HOST NAME=sa"),
                     QStringLiteral("APPLICATION NAME=") + aplicacion,
                     QStringLiteral("OPEN MODE=READ/WRITE"), QStringLiteral("SCHEMA CACHE SIZE=8"),
                     QStringLiteral("LANGDRIVER="), QStringLiteral("SQLQRYMODE="),
                     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
                     QStringLiteral("SCHEMA CACHE TIME=-1"), QStringLiteral("PASSWORD=clave"),
                     QStringLiteral("DRIVER NAME=SQLOLEDB.1"),
                     QStringLiteral("AUTENTICACION WINDOWS=NO")}));
    // Under Windows authentication the connection carries no login.
    Servicios().AutenticacionWindows = true;
    // Entries are matched whole by contains, so "USER NAME=" is found only when nothing follows
    // the equals sign: the login entries stay in the list, but empty.
    const QStringList integrada = servicios->ParametrosConexion(QStringLiteral("BD1"));
    EXPECT_TRUE(integrada.contains(QStringLiteral("USER NAME=")));
    EXPECT_TRUE(integrada.contains(QStringLiteral("PASSWORD=")));
    EXPECT_TRUE(integrada.contains(QStringLiteral("AUTENTICACION WINDOWS=SI")));
}

// ShowMessage falls silent on its own grade, "Silencioso": the message routines' "Silenciosa"
// still shows its box. What it shows or collects is masked.
TEST(EmpresasBd, ShowMessageEnModoSilencioso)
{
    // No guard for Servicios() is needed, as this test changes only the services object and the
    // presenter.
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter presentador;
    servicios->ShowMessage(QStringLiteral("uno"));
    // One letter tells the two grades apart: after "Silenciosa" the second text must still reach
    // the presenter, with its password masked.
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    servicios->ShowMessage(QStringLiteral("dos PWD=clave"));
    servicios->SetGradoSilencioProceso(QStringLiteral("Silencioso"));
    servicios->ShowMessage(QStringLiteral("tres PWD=clave"));
    EXPECT_EQ(presentador->texts(),
              QStringList({QStringLiteral("uno"), QStringLiteral("dos PWD=*****")}));
    // Only the third text is collected, with a line break in front even though it is the first
    // one, so neither of the texts already shown was added here as well.
    EXPECT_EQ(servicios->MensajeProceso, QStringLiteral("\r\ntres PWD=*****"));
}

namespace {

// The values that GetADOConnectionString reads, as a site configures them.
void empresasValoresConexion()
{
    Servicios().NombreServidorSQL = QStringLiteral("SERVIDOR");
    Servicios().CodigoUsuarioSQL = QStringLiteral("sa");
    Servicios().ClaveUsuarioSQL = QStringLiteral("clave");
    Servicios().ProviderMSSQL = QStringLiteral("SQLOLEDB.1");
    Servicios().AutenticacionWindows = false;
    Servicios().UsuarioActual = QStringLiteral("ANA");
    Servicios().AliasBaseDatosModelo = QStringLiteral("BD");
    // Company 3 with the alias "BD" makes "BD3", the catalog that the cases naming "Database" or
    // nothing expect.
    Servicios().EmpresaActual = 3;
    Servicios().SegundosEsperaConexionSQL = 15;
}

// Keeps the order and any repeated name, so comparing the list shows a property that is missing,
// added, doubled or moved.
QStringList empresasNombres(const QList<QPair<QString, QString>> &propiedades)
{
    QStringList nombres;
    for (const auto &propiedad : propiedades)
        nombres.append(propiedad.first);
    return nombres;
}

} // namespace

// Covers the ways to name the catalog, the server override, the provider's extra settings, Windows
// authentication and the time-out. The steps share one services object, so each one changes only
// the values it is about.
TEST(EmpresasBd, CadenaDeConexionADO)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    empresasValoresConexion();
    servicios->DatabaseGeneral->SetDatabaseName(QStringLiteral("GENERAL"));
    // Gives DatabaseAlt a name of its own, so that the case below can tell it from the general and
    // the company database.
    servicios->DatabaseAlt->SetDatabaseName(QStringLiteral("BD5"));
    const QString aplicacion = servicios->GetFullAPPLICATIONNAME() + QStringLiteral("|ANA");

    // The one comparison of the complete string: it fixes the order and spelling of the
    // properties, and shows that the "?" before a catalog name is dropped.
    EXPECT_EQ(servicios->GetADOConnectionString(QStringLiteral("?BD3"), QString()),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;"
                             "Password=clave;Connect Timeout=15;Initial Catalog=BD3;"
                             "Data Source=SERVIDOR;Application Name=") +
                  aplicacion);

    struct Caso
    {
        const char *nombre;
        const char *servidor;
        const char *catalogo;
        const char *origen;
    };
    // A name after "?" and a plain name such as "master" are taken as they stand, while the
    // database component names stand for the catalog each one has. An empty server falls back to
    // NombreServidorSQL; "OTRO" replaces it.
    const Caso casos[] = {
        {"?BD3", "", "BD3", "SERVIDOR"},
        {"master", "", "master", "SERVIDOR"},
        {"DatabaseGeneral", "", "GENERAL", "SERVIDOR"},
        {"DatabaseAlt", "", "BD5", "SERVIDOR"},
        {"Database", "", "BD3", "SERVIDOR"},
        {"", "", "BD3", "SERVIDOR"},
        {"?BD7", "OTRO", "BD7", "OTRO"},
    };
    for (const Caso &caso : casos) {
        // Parsing back makes the checks independent of where a property stands; the case's name is
        // printed on failure, since the loop goes on to the next one.
        const auto propiedades = plat::sql::parseConnectionString(servicios->GetADOConnectionString(
            QLatin1String(caso.nombre), QLatin1String(caso.servidor)));
        EXPECT_EQ(plat::sql::connectionStringValue(propiedades, u"Initial Catalog"),
                  QLatin1String(caso.catalogo))
            << caso.nombre;
        EXPECT_EQ(plat::sql::connectionStringValue(propiedades, u"Data Source"),
                  QLatin1String(caso.origen))
            << caso.nombre;
    }

    // The provider's settings: appended for MSOLEDBSQL19 only.
    const QString sufijo = QStringLiteral(
        ";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True");
    Servicios().ProviderMSSQL = QStringLiteral("MSOLEDBSQL19");
    EXPECT_TRUE(servicios->GetADOConnectionString(QStringLiteral("master")).endsWith(sufijo));
    Servicios().ProviderMSSQL = QStringLiteral("SQLOLEDB.1");
    EXPECT_FALSE(servicios->GetADOConnectionString(QStringLiteral("master")).contains(sufijo));

    // Windows authentication writes no login.
    Servicios().AutenticacionWindows = true;
    // Besides User ID and Password, Connect Timeout is absent from this form, and Integrated
    // Security takes its place after the provider.
    EXPECT_EQ(
        empresasNombres(plat::sql::parseConnectionString(
            servicios->GetADOConnectionString(QStringLiteral("?BD3")))),
        (QStringList{QStringLiteral("Provider"), QStringLiteral("Integrated Security"),
                     QStringLiteral("Persist Security Info"), QStringLiteral("Initial Catalog"),
                     QStringLiteral("Data Source"), QStringLiteral("Application Name")}));

    // The time-out is never unlimited.
    Servicios().AutenticacionWindows = false;
    // Zero must be replaced by the default. The SQL login is restored first because only that form
    // writes Connect Timeout.
    Servicios().SegundosEsperaConexionSQL = 0;
    EXPECT_EQ(plat::sql::connectionStringValue(
                  plat::sql::parseConnectionString(
                      servicios->GetADOConnectionString(QStringLiteral("?BD3"))),
                  u"Connect Timeout"),
              QString::number(kSegundosEsperaConexionSQLDefecto));
}

// Values holding ";", quotes and blanks stay the values they were: none adds or changes a
// property.
TEST(EmpresasBd, CadenaDeConexionADOConValoresHostiles)
{
    // Each value holds text that would read as another property if written bare: the user
    // "U;Initial Catalog=OTRA", for one, would bring in a second catalog.
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    empresasValoresConexion();
    Servicios().ProviderMSSQL = QStringLiteral("SQLOLEDB;Data Source=ajeno");
    Servicios().CodigoUsuarioSQL = QStringLiteral("a\"b'c");
    Servicios().ClaveUsuarioSQL = QStringLiteral("x;Data Source=ajeno;Password=");
    Servicios().UsuarioActual = QStringLiteral("U;Initial Catalog=OTRA");
    const QString catalogo = QStringLiteral(" C'; Provider=\"X\" ");
    const QString servidor = QStringLiteral("S\";User ID=intruso");

    // The "?" makes the catalog be taken literally, so its leading and trailing blanks must
    // survive as well.
    const auto propiedades = plat::sql::parseConnectionString(
        servicios->GetADOConnectionString(u'?' + catalogo, servidor));
    // The same eight names in the same order as with plain values, so nothing inside a value
    // became a property.
    EXPECT_EQ(empresasNombres(propiedades),
              (QStringList{QStringLiteral("Provider"), QStringLiteral("Persist Security Info"),
                           QStringLiteral("User ID"), QStringLiteral("Password"),
                           QStringLiteral("Connect Timeout"), QStringLiteral("Initial Catalog"),
                           QStringLiteral("Data Source"), QStringLiteral("Application Name")}));
    const auto valor = [&](const char16_t *nombre) {
        return plat::sql::connectionStringValue(propiedades, nombre);
    };
    EXPECT_EQ(valor(u"Provider"), Servicios().ProviderMSSQL);
    EXPECT_EQ(valor(u"User ID"), Servicios().CodigoUsuarioSQL);
    EXPECT_EQ(valor(u"Password"), Servicios().ClaveUsuarioSQL);
    EXPECT_EQ(valor(u"Initial Catalog"), catalogo);
    EXPECT_EQ(valor(u"Data Source"), servidor);
    EXPECT_EQ(valor(u"Application Name"),
              servicios->GetFullAPPLICATIONNAME() + u'|' + Servicios().UsuarioActual);
}

// Only the four level names make an isolation statement; anything else is refused with a
// message.
TEST(EmpresasBd, NivelDeAislamiento)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    // Each pair is the setting and the level expected in the statement: outer blanks are trimmed
    // and the letters become upper case.
    const std::pair<const char *, const char *> validos[] = {
        {"READ UNCOMMITTED", "READ UNCOMMITTED"},
        {"READ COMMITTED", "READ COMMITTED"},
        {" repeatable read ", "REPEATABLE READ"},
        {"Serializable", "SERIALIZABLE"},
    };
    for (const auto &[nivel, escrito] : validos) {
        Servicios().NivelAislamientoTransaccionesMSSQL = QLatin1String(nivel);
        EXPECT_EQ(servicios->SentenciaNivelAislamiento(),
                  QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + QLatin1String(escrito));
    }
    // The whole text must match a level, so two blanks between the words, or anything after a
    // valid name, is refused.
    for (const char *nivel : {"", "SNAPSHOT", "READ  COMMITTED", "READ COMMITTED; DROP TABLE X",
                              "READ COMMITTED --", "CHAOS"}) {
        Servicios().NivelAislamientoTransaccionesMSSQL = QLatin1String(nivel);
        // ADD_FAILURE records the failure without throwing, so the handler sees only what the call
        // threw. An exception of another type would leave the loop and fail the test.
        try {
            servicios->SentenciaNivelAislamiento();
            ADD_FAILURE() << "aceptado: " << nivel;
        } catch (const plat::DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("nivel de aislamiento")))
                << error.message().toStdString();
        }
    }
}
