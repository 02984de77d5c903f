/*
 * Runs the table-name routines against real databases and checks both what they return and what is
 * left in the tables. The fixture makes named modules owned by the application, because the
 * routines take the owner's name from them and walk the components they own. The tests set up
 * their rows or tables, call a routine, and then read the result back with SQL of their own
 * instead of relying on the table component alone. Station, session and user are shared state that
 * the routines read at each call, so a test changes them between calls to obtain another result.
 * Several tests also require that no message was shown.
 */
#include "nombres_tablas.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/presenter.h"

using Kind = plat::Presenter::Kind;

class NombresTablasDb : public BasesDatosDbTest
{
protected:
    // A data module of the application, as forms and data modules own their tables.
    plat::Component &propietario(const QString &nombre)
    {
        // Being owned by the application is what makes the module's name count; with another owner
        // a component that is no form would be registered as "Unknown".
        auto modulo = std::make_unique<plat::Component>(&plat::Component::Application());
        modulo->SetName(nombre);
        // The vector owns the module. The reference handed out stays good when the vector grows,
        // since only the pointers move.
        propietarios.push_back(std::move(modulo));
        return *propietarios.back();
    }

    void TearDown() override
    {
        // The modules go first, while what the base fixture set up is still there for the
        // components they own.
        propietarios.clear();
        BasesDatosDbTest::TearDown();
    }

    std::vector<std::unique_ptr<plat::Component>> propietarios;
};
INSTANTIATE_FOR_ENGINES(NombresTablasDb);

// Each station, session, user, owner and instance has its name, registered once in NOMBTTEM
// (created when missing) and found again later.
TEST_P(NombresTablasDb, NombresDeTablasTemporales)
{
    plat::Component &busqueda = propietario(QStringLiteral("fGENEBUSQUEDAGENERAL"));
    // Nothing is registered yet, so the highest number counts as 0 and this name takes 1.
    const QString primero = DatosNombresTablas::NombreTablaTemporal(&busqueda, 0);
    EXPECT_EQ(primero, QStringLiteral("TEMP000001_fGENEBUSQ"));
    // The same call must find row 1 again instead of taking number 2.
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&busqueda, 0), primero);
    // Only the instance differs. The owner's part is equal after the cut to 20 characters, so the
    // number alone separates the two names.
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&busqueda, 1),
              QStringLiteral("TEMP000002_fGENEBUSQ"));

    // Another station, a session and a user of their own, and an object that is no form.
    FijarIdentificadorPuesto(QStringLiteral("PUESTO2"));
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&busqueda, 0),
              QStringLiteral("TEMP000003_fGENEBUSQ"));
    // The changes add up: this name belongs to station PUESTO2 and session 52, the next one also
    // to another user.
    Servicios().SesionSQL = 52;
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&busqueda, 0),
              QStringLiteral("TEMP000004_fGENEBUSQ"));
    // The apostrophe would end the SQL literal early unless it is doubled, both in the lookup and
    // in the insert.
    Servicios().UsuarioActual = QStringLiteral("O'NEIL");
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&busqueda, 0),
              QStringLiteral("TEMP000005_fGENEBUSQ"));
    // A component without a name and no component at all both count as "Unknown", so they share
    // one long name and therefore number 6.
    plat::Component suelto;
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&suelto, 0),
              QStringLiteral("TEMP000006_Unknown"));
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(nullptr, 0),
              QStringLiteral("TEMP000006_Unknown"));

    // With the first station, session and user back, the first name must return, although five
    // more have been registered since.
    FijarIdentificadorPuesto(QStringLiteral("PUESTO1"));
    Servicios().SesionSQL = 51;
    Servicios().UsuarioActual = QStringLiteral("ADMIN");
    EXPECT_EQ(DatosNombresTablas::NombreTablaTemporal(&busqueda, 0), primero);
    // Row 5 shows the order of the parts: station, owner, instance, session and user, with the
    // apostrophe stored once.
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT Contador, NombreTablaTemporalOrg FROM "
                                                  "NOMBTTEM WHERE Contador IN (1, 5) ORDER BY 1")),
              (QStringList{QStringLiteral("1|TEMP_PUESTO1_fGENEBUSQUEDAGENERAL_0_51_ADMIN"),
                           QStringLiteral("5|TEMP_PUESTO2_fGENEBUSQUEDAGENERAL_0_52_O'NEIL")}));
    EXPECT_TRUE(presentador->shown().empty());
}

// A register that cannot be read or written gives no name: never an error text as a name, and
// never an endless loop.
TEST_P(NombresTablasDb, UnRegistroQueFallaNoDaNombre)
{
    plat::Component &modulo = propietario(QStringLiteral("MDPruebas"));
    // The fourth column takes no null and has no default, so both reads work but the insert of
    // three values fails each time. This drives the loop through all its attempts until it throws.
    baseGeneral().execute(QStringLiteral(
        "CREATE TABLE NOMBTTEM (Contador INTEGER DEFAULT 0, NombreTablaTemporalOrg VARCHAR(255) "
        "DEFAULT '' NULL, NombreTablaTemporal VARCHAR(100) DEFAULT '' NULL, Obligatorio "
        "INTEGER NOT NULL, CONSTRAINT NOMBTTEM_Clave1 PRIMARY KEY (Contador))"));
    EXPECT_THROW(DatosNombresTablas::NombreTablaTemporal(&modulo, 0), plat::DatabaseError);
    EXPECT_TRUE(filas(baseGeneral(), QStringLiteral("SELECT Contador FROM NOMBTTEM")).isEmpty());

    baseGeneral().execute(QStringLiteral("DROP TABLE NOMBTTEM"));
    // Here the columns for the names are absent, so the first lookup already fails and no insert
    // is tried.
    baseGeneral().execute(QStringLiteral("CREATE TABLE NOMBTTEM (Contador INTEGER DEFAULT 0)"));
    try {
        DatosNombresTablas::NombreTablaTemporal(&modulo, 0);
        // Reached only when nothing was thrown; without it a returned name would let the test
        // pass.
        ADD_FAILURE() << "sin excepción";
    } catch (const plat::DatabaseError &error) {
        // Only the fixed beginning is compared, because the reason that follows is the database's
        // own text.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral(
            "No ha sido posible registrar el nombre de la tabla temporal de MDPruebas. Motivo: ")))
            << error.message().toStdString();
    }
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(NombresTablasDb, PurgaDelRegistroDeAccesos)
{
    // The rows stand one second before the limit, exactly on it and well after it.
    ejecutar({QStringLiteral("CREATE TABLE REGACCES (NombreTabla VARCHAR(30), Fecha DATETIME)"),
              QStringLiteral("INSERT INTO REGACCES VALUES ('VIEJA', '2026-11-13 23:59:59')"),
              QStringLiteral("INSERT INTO REGACCES VALUES ('LIMITE', '2026-11-14 00:00:00')"),
              QStringLiteral("INSERT INTO REGACCES VALUES ('NUEVA', '2026-12-12 10:00:00')")});
    // The time of day is set to 18:30 on purpose: a limit counted from that hour instead of from
    // midnight would delete LIMITE too.
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2026, 12, 12), QTime(18, 30)));
    const QString consulta = QStringLiteral("SELECT NombreTabla FROM REGACCES ORDER BY Fecha");

    // With horizon 0 even the oldest row stays.
    Servicios().RegistroAccesoHorizonte = 0;
    DatosNombresTablas::LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(filas(*db, consulta).size(), 3);

    // 4 weeks are 28 days, and 2026-12-12 less 28 days is 2026-11-14. VIEJA falls before it and
    // goes.
    Servicios().RegistroAccesoHorizonte = 4;
    DatosNombresTablas::LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(filas(*db, consulta),
              (QStringList{QStringLiteral("LIMITE"), QStringLiteral("NUEVA")}));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(NombresTablasDb, CambioDeIndice)
{
    TOKTTable marcajes(&form());
    marcajes.SetTableName(QStringLiteral("MARCAJE"));
    ASSERT_TRUE(form().AperturaTablaOK(marcajes));
    EXPECT_TRUE(DatosNombresTablas::CambiarIndiceTabla(marcajes, QStringLiteral("Clave2")));
    EXPECT_EQ(marcajes.IndexName(), QStringLiteral("MARCAJE_Clave2"));
    EXPECT_EQ(marcajes.NombresCamposIndice(),
              (QStringList{QStringLiteral("CodigoOperario"), QStringLiteral("Fecha"),
                           QStringLiteral("Hora")}));
    // The index is set already, so this takes the early return and still reports success.
    EXPECT_TRUE(DatosNombresTablas::CambiarIndiceTabla(marcajes, QStringLiteral("Clave2")));
    // MARCAJE has no such index: the call is refused and the order by Clave2 must survive it.
    EXPECT_FALSE(DatosNombresTablas::CambiarIndiceTabla(marcajes, QStringLiteral("Clave9")));
    EXPECT_EQ(marcajes.IndexName(), QStringLiteral("MARCAJE_Clave2"));
    // "<Primary>" is turned into "MARCAJE_Clave1", whose only field is Numero.
    EXPECT_TRUE(DatosNombresTablas::CambiarIndiceTabla(marcajes, QStringLiteral("<Primary>")));
    EXPECT_EQ(marcajes.NombresCamposIndice(), QStringList{QStringLiteral("Numero")});
}

// A form's tables and queries move to another company's database; its tables open there,
// created when missing.
TEST_P(NombresTablasDb, CambioDeBaseDeDatosDeUnFormulario)
{
    const QString otra = empresa(7);
    // The catalog of company 7 has to exist before the move; the move creates missing tables in
    // it, but the test makes the catalog itself.
    plat::sql::Connection master(settings(QStringLiteral("master")));
    master.open();
    master.createCatalog(otra);
    plat::Component &formulario = propietario(QStringLiteral("fPRUEBA"));
    // The components are created with the module as owner, since the move finds them by walking
    // its list.
    auto *operarios = new TOKTTable(&formulario);
    operarios->SetTableName(QStringLiteral("OPERARIO"));
    auto *consulta = new TOKTQuery(&formulario);
    // Left without a table name on purpose: the move must skip it and not fail on it.
    auto *sinTabla = new TOKTTable(&formulario);

    ASSERT_TRUE(DatosNombresTablas::CambiarBaseDatosForm(formulario, 7));
    EXPECT_TRUE(operarios->Active());
    EXPECT_EQ(operarios->DatabaseName(), otra);
    // The query's database name carries a "?" in front, the table's does not.
    EXPECT_EQ(consulta->DatabaseName(), u'?' + otra);
    EXPECT_EQ(sinTabla->DatabaseName(), QString());
    EXPECT_EQ(form().DatabaseAlt->DatabaseName(), otra);
    // A separate connection looks into the catalogs, to prove that the table was created in
    // company 7 and not in the current one.
    const std::unique_ptr<plat::sql::Connection> enOtra = connect(otra);
    enOtra->open();
    EXPECT_TRUE(enOtra->catalog().tableExists(QStringLiteral("OPERARIO")));
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("OPERARIO")));

    // A table that cannot be opened ends with the fatal message.
    operarios->Close();
    // The same component is pointed at a name that cannot be opened, so the second move must stop
    // there.
    operarios->SetTableName(QStringLiteral("NODEFINIDA"));
    EXPECT_FALSE(DatosNombresTablas::CambiarBaseDatosForm(formulario, 7));
    // The message adds the component's name, not the table's. This component was never given one,
    // so the text ends after "tabla ".
    EXPECT_EQ(presentador->texts(Kind::Error),
              QStringList{QStringLiteral("¡No ha sido posible abrir la tabla ")});
}

// The column names one a line: memo columns left out on request, and none of the empty entries
// that an extended list may hold.
TEST_P(NombresTablasDb, ListaDeCamposDeUnaTabla)
{
    // The two memo columns are of different types and stand side by side in the middle, so leaving
    // them out must not produce blank lines between Serie and Numero.
    db->execute(QStringLiteral("CREATE TABLE NOTAS (Serie VARCHAR(5) DEFAULT '', "
                               "Notas VARCHAR(MAX) NULL, Texto TEXT NULL, Numero INT DEFAULT 0, "
                               "CONSTRAINT NOTAS_Clave1 PRIMARY KEY (Serie, Numero))"));
    EXPECT_EQ(DatosNombresTablas::ListaCamposTabla(QStringLiteral("NOTAS")),
              QStringLiteral("Serie\r\nNotas\r\nTexto\r\nNumero"));
    // The long wording has to reach the column routine as "SinMemos"; both Notas and Texto
    // disappear.
    EXPECT_EQ(DatosNombresTablas::ListaCamposTabla(QStringLiteral("NOTAS"),
                                                   QStringLiteral("Sin Campos Memo")),
              QStringLiteral("Serie\r\nNotas\r\nNumero"));
    // The extended list gives name, type and size on each line, and other options pass through
    // unchanged.
    EXPECT_EQ(DatosNombresTablas::ListaCamposTabla(QStringLiteral("NOTAS"),
                                                   QStringLiteral("CfgExtendida")),
              QStringLiteral("Serie,ftString,5\r\nNotas,ftMemo,10\r\nTexto,ftMemo,16\r\n"
                             "Numero,ftInteger,4"));
    // An unknown table gives an empty text, not an error.
    EXPECT_EQ(DatosNombresTablas::ListaCamposTabla(QStringLiteral("NOEXISTE")), QString());
}

// A shared temporary table readied for this session loses this session's old rows, keeps the
// other sessions' and shows this session's only.
TEST_P(NombresTablasDb, DatosTemporalesDeLaSesion)
{
    // IdSesion comes first in the key because the range is set on the first key field.
    db->execute(QStringLiteral("CREATE TABLE TEMPLISTADO (IdSesion INT DEFAULT 0, "
                               "Linea INT DEFAULT 0, Texto VARCHAR(20) DEFAULT '', "
                               "CONSTRAINT TEMPLISTADO_Clave1 PRIMARY KEY (IdSesion, Linea))"));
    db->execute(QStringLiteral("INSERT INTO TEMPLISTADO (IdSesion, Linea, Texto) "
                               "VALUES (51, 1, 'vieja'), (52, 1, 'otra sesión')"));
    TOKTTable tabla(&form());
    tabla.SetDatabaseName(catalogName);
    tabla.SetTableName(QStringLiteral("TEMPLISTADO"));
    tabla.Open();
    DatosNombresTablas::InicializarDatosTemporales(tabla);
    // The row of session 51 has been deleted and that of session 52 lies outside the range, so the
    // table looks empty.
    EXPECT_TRUE(tabla.Eof());

    // The new row has the key (51, 1) of the deleted one, so it could not be posted if the old row
    // were still there.
    tabla.Append();
    tabla.FieldByName(QStringLiteral("IdSesion"))->SetAsInteger(Servicios().SesionSQL);
    tabla.FieldByName(QStringLiteral("Linea"))->SetAsInteger(1);
    tabla.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("nueva"));
    tabla.Post();
    QStringList vistas;
    for (tabla.First(); !tabla.Eof(); tabla.Next())
        vistas.append(tabla.FieldByName(QStringLiteral("Texto"))->AsString());
    EXPECT_EQ(vistas, QStringList({"nueva"}));
    // Plain SQL is not bound by the range and shows that the row of session 52 was kept.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT IdSesion, Texto FROM TEMPLISTADO "
                                        "ORDER BY IdSesion")),
              QStringList({"51|nueva", "52|otra sesión"}));
}
