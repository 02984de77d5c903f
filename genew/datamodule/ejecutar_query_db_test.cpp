/*
 * Runs both overloads of DatosQuery::EjecutarQuery against real databases and checks what callers
 * can observe: the result, whether the query is left open, the rewritten SQL and database name,
 * the messages and the transaction flags. The fixture fills a small table in the company's
 * database, and some tests add tables to the general one. Messages go to a scripted presenter that
 * must have its answers queued before the call that asks. The time-out test swaps in a presenter
 * of its own that can also change the data while the question is on screen.
 */
#include "ejecutar_query.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"

#include "base/presenter.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using Kind = plat::Presenter::Kind;

namespace {

// The scripted presenter, with something that happens while a question is on screen (what the
// user, or another station, does before answering).
class EjecutarQueryPresentador : public plat::ScriptedPresenter
{
public:
    // The hook runs before the scripted answer is returned, so whatever it changes is already in
    // place when EjecutarQuery acts on that answer. It stays set, and would run again at a further
    // question.
    bool question(const QString &caption, const QString &text, bool defaultYes) override
    {
        // Calling an empty std::function throws, and tests that only need the answer leave the
        // hook unset.
        if (alPreguntar)
            alPreguntar();
        return ScriptedPresenter::question(caption, text, defaultYes);
    }
    std::function<void()> alPreguntar;
};

// Keeps the hooked presenter installed for the life of the object. The pointer reached through
// operator-> does not own the presenter, so it must not be kept beyond this object's scope.
class EjecutarQueryPresentadorInstalado
{
public:
    EjecutarQueryPresentadorInstalado()
    {
        auto presentador = std::make_unique<EjecutarQueryPresentador>();
        // The pointer has to be taken before the move in the next statement, which leaves the
        // unique_ptr null.
        m_presentador = presentador.get();
        m_anterior = plat::setPresenter(std::move(presentador));
    }
    // Puts the earlier presenter back, so that code running after the scope finds the one it knew.
    ~EjecutarQueryPresentadorInstalado() { plat::setPresenter(std::move(m_anterior)); }
    EjecutarQueryPresentador *operator->() { return m_presentador; }

private:
    EjecutarQueryPresentador *m_presentador;
    std::unique_ptr<plat::Presenter> m_anterior;
};

// Must equal the question in ejecutar_query.cpp character for character, since the tests compare
// the whole text.
const QString kEjecutarQueryPregunta =
    QStringLiteral("El tiempo de espera para la consulta se ha agotado. ¿Desea continuar en "
                   "cualquier caso con el proceso?. Puede llevar un tiempo.");

} // namespace

// Three rows drive the tests: row 1 has a value in every column, row 2 a NULL in C, and row 3 the
// four-letter text 'NULL' in C, which tells a real NULL from the word.
class EjecutarQueryDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the statements below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({QStringLiteral("CREATE TABLE VALORES (N INTEGER DEFAULT 0 NOT NULL, "
                                 "C VARCHAR(20) DEFAULT '' NULL, Cambio DECIMAL(28,8) NULL, "
                                 "FactorConversion DECIMAL(28,8) NULL, Precio DECIMAL(28,8) NULL, "
                                 "F DATETIME NULL, M TEXT NULL, S SMALLINT NULL, "
                                 "CONSTRAINT VALORES_Clave1 PRIMARY KEY (N))"),
                  QStringLiteral("INSERT INTO VALORES (N, C, Cambio, FactorConversion, Precio, F, "
                                 "M, S) VALUES (1, 'A', 1.5, 0.123456789012, 2.25, "
                                 "'2024-03-05 07:05:09', 'memo', 3)"),
                  QStringLiteral("INSERT INTO VALORES (N, C) VALUES (2, NULL)"),
                  QStringLiteral("INSERT INTO VALORES (N, C) VALUES (3, 'NULL')")});
    }

    // Reads a column from the first row to the last and leaves the cursor at the end; a caller
    // that wants a field afterwards must call First again.
    static QStringList columna(plat::DataSet &consulta, const QString &campo)
    {
        QStringList valores;
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            valores.append(consulta.FieldByName(campo)->AsString());
        return valores;
    }
};
INSTANTIATE_FOR_ENGINES(EjecutarQueryDb);

// Whether the statement is opened or executed, by its mode or by how it begins.
TEST_P(EjecutarQueryDb, AbreOEjecutaSegunElModo)
{
    // With no mode, the beginning of the upper-cased statement decides, so "select" in lower case
    // is opened too. An explicit mode wins over the text: the same SELECT is left closed under
    // "ExecSQL".
    const struct
    {
        const char *sql;
        const char *modo;
        bool abierta;
    } casos[] = {
        {"SELECT N FROM VALORES", "", true},
        {"select N from VALORES", "", true},
        {"(SELECT N FROM VALORES)", "", true},
        // A line break first: executed, unless the mode says "Open".
        {"\r\nSELECT N FROM VALORES", "", false},
        {"\r\nSELECT N FROM VALORES", "Open", true},
        {"SELECT N FROM VALORES", "ExecSQL", false},
        {"UPDATE VALORES SET S = 4 WHERE N = 1", "", false},
    };
    for (const auto &caso : casos) {
        TOKTQuery consulta(&form());
        consulta.SetSQL(QString::fromUtf8(caso.sql));
        // True says that the statement ran, not that it returned rows; Active() tells an opened
        // statement from an executed one.
        EXPECT_TRUE(DatosQuery::EjecutarQuery(consulta, QString::fromUtf8(caso.modo))) << caso.sql;
        EXPECT_EQ(consulta.Active(), caso.abierta) << caso.sql << " [" << caso.modo << "]";
        EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
        presentador->clear();
    }
    // Row 1 started with S = 3, so a 4 proves that the UPDATE in the last case really reached the
    // table.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT S FROM VALORES WHERE N = 1")),
              QStringList{QStringLiteral("4")});

    // An opened comparison with NULL means IS NULL; the text 'NULL' stays a text.
    TOKTQuery consulta(&form());
    // In standard SQL a comparison "= NULL" matches no row. The rewritten text is stored back in
    // the query, with two blanks before IS because the blank after C is kept and the replacement
    // brings its own.
    consulta.SetSQL(QStringLiteral("SELECT N FROM VALORES WHERE C = NULL"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(consulta));
    EXPECT_EQ(columna(consulta, QStringLiteral("N")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(consulta.SQL(), QStringLiteral("SELECT N FROM VALORES WHERE C  IS NULL "));
    // Row 3 is found only through the quoted word and row 2 only through the bare one, so getting
    // both shows that the rewriting tells them apart, also without blanks around the sign.
    consulta.SetSQL(QStringLiteral("SELECT N FROM VALORES WHERE C='NULL' OR C =NULL"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(consulta));
    EXPECT_EQ(columna(consulta, QStringLiteral("N")), QStringList({"2", "3"}));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(EjecutarQueryDb, TomaLaConexionDeSuBaseDeDatos)
{
    baseGeneral().execute(QStringLiteral("CREATE TABLE GENERALES (N INTEGER DEFAULT 0)"));
    baseGeneral().execute(QStringLiteral("INSERT INTO GENERALES (N) VALUES (7)"));
    // The three spellings end as the same name: the alias is replaced, the "?" is cut off, and the
    // plain name passes unchanged. The resolved name is written back into the query, which is what
    // DatabaseName() shows.
    for (const QString &nombre : {QStringLiteral("DatabaseGeneral"), u'?' + general, general}) {
        TOKTQuery consulta(&form());
        consulta.SetDatabaseName(nombre);
        consulta.SetSQL(QStringLiteral("SELECT N FROM GENERALES"));
        ASSERT_TRUE(DatosQuery::EjecutarQuery(consulta)) << nombre.toStdString();
        EXPECT_EQ(consulta.DatabaseName(), general);
        EXPECT_EQ(columna(consulta, QStringLiteral("N")), QStringList{QStringLiteral("7")});
    }
    TOKTQuery empresa(&form());
    empresa.SetSQL(QStringLiteral("SELECT COUNT(*) AS Filas FROM VALORES"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(empresa));
    EXPECT_EQ(empresa.DatabaseName(), catalogName);
    EXPECT_EQ(columna(empresa, QStringLiteral("Filas")), QStringList{QStringLiteral("3")});

    // A plain query without a connection works on the company's database; "?" and a catalog
    // on that catalog.
    plat::DataSet plana;
    plana.SetSQL(QStringLiteral("SELECT COUNT(*) AS Filas FROM VALORES"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(plana));
    EXPECT_EQ(columna(plana, QStringLiteral("Filas")), QStringList{QStringLiteral("3")});
    plat::DataSet otra;
    // A plain data set carries the "?" form in its connection string, where the other overload
    // reads it from the database name.
    otra.SetConnectionString(u'?' + general);
    otra.SetSQL(QStringLiteral("SELECT N FROM GENERALES"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(otra));
    EXPECT_EQ(columna(otra, QStringLiteral("N")), QStringList{QStringLiteral("7")});
    // Its first word decides: the text before the first blank.
    otra.SetSQL(QStringLiteral("(SELECT N FROM GENERALES)"));
    EXPECT_TRUE(DatosQuery::EjecutarQuery(otra));
    EXPECT_TRUE(otra.Active());
    // Splitting at blanks makes the first word the line break plus SELECT, which matches neither
    // accepted word, so the statement is executed: true, but not open.
    otra.SetSQL(QStringLiteral("\r\nSELECT N FROM GENERALES"));
    EXPECT_TRUE(DatosQuery::EjecutarQuery(otra));
    EXPECT_FALSE(otra.Active());
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(EjecutarQueryDb, CreaLaTablaQueFalta)
{
    TOKTQuery consulta(&form());
    // The first attempt fails for lack of the table; the repair creates it and the same statement
    // runs a second time within the call.
    consulta.SetSQL(QStringLiteral("SELECT Codigo FROM INCIDENC"));
    EXPECT_TRUE(DatosQuery::EjecutarQuery(consulta));
    EXPECT_TRUE(consulta.Active());
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("INCIDENC")));

    plat::DataSet plana;
    plana.SetSQL(QStringLiteral("SELECT Codigo FROM OPERARIO"));
    EXPECT_TRUE(DatosQuery::EjecutarQuery(plana));
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("OPERARIO")));
    // A table the structure files lack: false, and no message of its own.
    plana.SetSQL(QStringLiteral("SELECT Codigo FROM NODEFINIDA"));
    EXPECT_FALSE(DatosQuery::EjecutarQuery(plana));
    // Looks just for the text of the general failure warning; a different message from the repair
    // itself would not fail this check.
    EXPECT_TRUE(
        presentador->texts(Kind::Warning).filter(QStringLiteral("sentencia SQL")).isEmpty());
}

// A failure is warned about with the statement, unless silenced, and marks a running
// transaction of the services form as failed in any case.
TEST_P(EjecutarQueryDb, UnFalloAvisaYMarcaLaTransaccion)
{
    TOKTQuery consulta(&form());
    // The table exists and the column does not, so creating tables cannot help and the failure is
    // reported.
    consulta.SetSQL(QStringLiteral("SELECT NoExiste FROM VALORES"));
    EXPECT_FALSE(DatosQuery::EjecutarQuery(consulta));
    const QStringList avisos = presentador->texts(Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(
        QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ")));
    EXPECT_TRUE(avisos.first().contains(QLatin1String("NoExiste"), Qt::CaseInsensitive));
    // One box: the statement is for the error log and an administrator's details.
    EXPECT_EQ(presentador->shown().size(), 1u);
    EXPECT_FALSE(avisos.first().contains(QLatin1String("FROM VALORES")));
    // No transaction is running here, and the error flag is set only while TransaccionEnCurso is
    // true.
    EXPECT_FALSE(Servicios().TransaccionConErrores);

    presentador->clear();
    Servicios().TransaccionEnCurso = true;
    // "Silenciosa" works because the mode is searched for "Silencio" anywhere in it.
    EXPECT_FALSE(DatosQuery::EjecutarQuery(consulta, QStringLiteral("Silenciosa")));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(Servicios().TransaccionConErrores);

    // A plain query also writes the failure to the error log, its passwords hidden.
    QTemporaryDir carpeta;
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("errores.log"));
    // The call before left this flag true; without the reset the check below would pass whatever
    // the plain query did.
    Servicios().TransaccionConErrores = false;
    plat::DataSet plana;
    // The same value appears twice on purpose: the expected log line keeps it where it is assigned
    // to NoExiste and masks it where it is compared with ClaveAcceso.
    plana.SetSQL(QStringLiteral("UPDATE VALORES SET NoExiste = 'secreto' WHERE ClaveAcceso = "
                                "'secreto'"));
    EXPECT_FALSE(DatosQuery::EjecutarQuery(plana, QStringLiteral("Silencio")));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(Servicios().TransaccionConErrores);
    QFile log(Servicios().ArchivoLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linea = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        linea.contains(QStringLiteral("|¡No es posible ejecutar la sentencia SQL. Motivo: ")))
        << linea.toStdString();
    EXPECT_TRUE(linea.endsWith(QLatin1String(" Sentencia SQL: UPDATE VALORES SET NoExiste = "
                                             "'secreto' WHERE ClaveAcceso = '*****'\r\n")))
        << linea.toStdString();
}

// A failure of the provider runs the statement again a bounded number of times.
TEST_P(EjecutarQueryDb, UnFalloDelProveedorSeRepiteUnasPocasVeces)
{
    plat::DataSet plana;
    // The unknown column's name comes back in the engine's error text, which is enough to take the
    // provider-failure branch. With two repetitions the statement runs three times, and only the
    // last failure warns, hence one warning.
    plana.SetSQL(QStringLiteral("SELECT E_FAIL FROM VALORES"));
    EXPECT_FALSE(DatosQuery::EjecutarQuery(plana, QStringLiteral("TimeOut=30,")));
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(Kind::Warning)
                    .first()
                    .contains(QLatin1String("E_FAIL"), Qt::CaseInsensitive));
}

// A statement that runs out of time asks whether to go on; on yes it runs again without a
// time-out.
TEST_P(EjecutarQueryDb, ElTiempoAgotadoSePregunta)
{
    ejecutar({QStringLiteral("CREATE TABLE DIGITOS (D INTEGER DEFAULT 0)")});
    for (int d = 0; d < 10; ++d)
        db->execute(QStringLiteral("INSERT INTO DIGITOS (D) VALUES (?)"), {d});
    // Ten thousand million combinations: far more than a second's work on any machine.
    const QString larga = QStringLiteral(
        "SELECT COUNT(*) AS Filas FROM DIGITOS a, DIGITOS b, DIGITOS c, DIGITOS d, DIGITOS e, "
        "DIGITOS f, DIGITOS g, DIGITOS h, DIGITOS i, DIGITOS j");
    // From here messages go to this presenter, so the checks below read guion and not the
    // fixture's presentador.
    EjecutarQueryPresentadorInstalado guion;

    // Silenced: false, without asking.
    plat::DataSet plana;
    plana.SetSQL(larga);
    Servicios().TransaccionEnCurso = true;
    // Silence leaves the answer empty, which counts as a no: the call fails and marks the
    // transaction.
    EXPECT_FALSE(DatosQuery::EjecutarQuery(plana, QStringLiteral("Silencio,TimeOut=1,")));
    EXPECT_TRUE(guion->shown().empty());
    EXPECT_TRUE(Servicios().TransaccionConErrores);

    // The user does not want to wait.
    guion->answerQuestion(false);
    EXPECT_FALSE(DatosQuery::EjecutarQuery(plana, QStringLiteral("TimeOut=1,")));
    EXPECT_EQ(guion->texts(Kind::Question), QStringList{kEjecutarQueryPregunta});
    // Declining ends the call without the general failure warning, as the user already knows the
    // reason.
    EXPECT_TRUE(guion->texts(Kind::Warning).isEmpty());

    // He does, and meanwhile the work becomes small: the statement runs to its end.
    guion->clear();
    guion->answerQuestion(true);
    // Leaves the digits 0 and 1, so the second run counts 2 to the tenth power, 1024 rows, where
    // an unlimited run over all ten digits would take far too long.
    guion->alPreguntar = [this]() {
        db->execute(QStringLiteral("DELETE FROM DIGITOS WHERE D > 1"));
    };
    EXPECT_TRUE(DatosQuery::EjecutarQuery(plana, QStringLiteral("TimeOut=1,")));
    EXPECT_EQ(guion->texts(Kind::Question), QStringList{kEjecutarQueryPregunta});
    EXPECT_EQ(columna(plana, QStringLiteral("Filas")), QStringList{QStringLiteral("1024")});
    // The repetition turns "TimeOut=1" into "TimeOut=0" in the mode, and the query keeps that
    // value after the call.
    EXPECT_EQ(plana.CommandTimeout(), 0);
    EXPECT_TRUE(guion->allAnswersUsed());
}

// "Temporal": the rows are copied into this station's temporary table of the general database,
// and the query opened on the copy.
TEST_P(EjecutarQueryDb, CopiaLasFilasEnUnaTablaTemporal)
{
    TOKTQuery consulta(&form());
    consulta.SetSQL(QStringLiteral("SELECT N, C, Cambio, FactorConversion, Precio, F, M, S "
                                   "FROM VALORES WHERE N < 3 ORDER BY N"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(consulta, QStringLiteral("Temporal")));
    EXPECT_TRUE(consulta.SQL().startsWith(QStringLiteral("SELECT * FROM ") + general +
                                          QStringLiteral(".dbo.TEMP")))
        << consulta.SQL().toStdString();
    EXPECT_EQ(columna(consulta, QStringLiteral("N")), QStringList({"1", "2"}));
    // Needed because columna left the cursor past the last row.
    consulta.First();
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("C"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("memo"));

    // The copy is named as database.dbo.table, so the part after the last dot is the bare table
    // name that the catalog looks up.
    const QString tabla = consulta.SQL().section(u'.', -1);
    const std::optional<plat::sql::TableDefinition> copia = baseGeneral().catalog().table(tabla);
    ASSERT_TRUE(copia.has_value());
    QStringList tipos;
    for (const plat::sql::ColumnDefinition &c : copia->columns) {
        tipos.append(
            c.name + u' ' + c.type +
            (c.precision ? QStringLiteral("(%1,%2)").arg(c.precision).arg(c.scale) : QString()));
    }
    // All three decimals have scale 8 in the source table. The copy chooses by field name: Cambio,
    // and names containing "Factor", get 12 decimals, and Precio gets 8.
    EXPECT_EQ(tipos, QStringList({"N int", "C varchar", "Cambio decimal(28,12)",
                                  "FactorConversion decimal(28,12)", "Precio decimal(28,8)",
                                  "F datetime", "M text", "S smallint"}));

    // A copy left by an earlier call is made anew.
    consulta.SetSQL(QStringLiteral("SELECT N FROM VALORES WHERE N = 3"));
    // The table name is the same as before but the columns differ, so this works because the old
    // copy is dropped before the new one is created.
    ASSERT_TRUE(DatosQuery::EjecutarQuery(consulta, QStringLiteral("Temporal")))
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(consulta.SQL().section(u'.', -1), tabla);
    EXPECT_EQ(columna(consulta, QStringLiteral("N")), QStringList{QStringLiteral("3")});

    // The rows of a query of the general database.
    baseGeneral().execute(QStringLiteral("CREATE TABLE GENERALES (N INTEGER DEFAULT 0)"));
    baseGeneral().execute(QStringLiteral("INSERT INTO GENERALES (N) VALUES (7)"));
    TOKTQuery generales(&form());
    generales.SetDatabaseName(QStringLiteral("DatabaseGeneral"));
    generales.SetSQL(QStringLiteral("SELECT N FROM GENERALES"));
    ASSERT_TRUE(DatosQuery::EjecutarQuery(generales, QStringLiteral("Temporal")));
    EXPECT_EQ(columna(generales, QStringLiteral("N")), QStringList{QStringLiteral("7")});
    // Covers all the copies above, including the drop of a table that may not exist yet, which has
    // to stay silent.
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
}
