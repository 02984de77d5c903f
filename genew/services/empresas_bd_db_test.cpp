#include "services/bases_datos_db_test_support.h"

#include "data/conexion_ado.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "base/presenter.h"

using Kind = plat::Presenter::Kind;

// Two company databases besides the model one (the test's catalog), and the table of
// companies in the general database.
class EmpresasBdDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        plat::sql::Connection master(settings(QStringLiteral("master")));
        for (int codigo : {1, 2}) {
            master.createCatalog(empresa(codigo));
            connect(empresa(codigo))->execute(QStringLiteral("CREATE TABLE MARCA (N INT)"));
        }
        db->execute(QStringLiteral("CREATE TABLE MARCA (N INT)"));
        baseGeneral().execute(
            QStringLiteral("CREATE TABLE EMPRESA (Codigo INT NOT NULL, Nombre VARCHAR(100), "
                           "CONSTRAINT EMPRESA_Clave1 PRIMARY KEY (Codigo))"));
        baseGeneral().execute(
            QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
        Servicios().NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ COMMITTED");
    }

    void TearDown() override
    {
        InstalarSeleccionEmpresa(nullptr);
        BasesDatosDbTest::TearDown();
    }

    // The database of company `codigo` as the tests name it (0: the model database).
    QString baseEmpresa(int codigo) { return codigo == 0 ? catalogName : empresa(codigo); }
};
INSTANTIATE_FOR_ENGINES(EmpresasBdDb);

// Activating a company points Database and ADOConnection at one database, company 0 included
// (the model database for both), with the configured isolation level set.
TEST_P(EmpresasBdDb, ActivarEmpresaApuntaAmbasConexiones)
{
    for (int codigo : {1, 0, 2}) {
        SCOPED_TRACE(codigo);
        const QString base = baseEmpresa(codigo);
        form().ActivarBaseDatosEmpresa(codigo);
        ASSERT_TRUE(form().Database->Connected());
        ASSERT_TRUE(form().ADOConnection->Connected());
        EXPECT_EQ(form().Database->DatabaseName(), base);
        EXPECT_EQ(form().ADOConnection->Catalogo(), base);
        EXPECT_EQ(form().Database->Conexion().isolation(), plat::sql::Isolation::ReadCommitted);
        // A row written through the plain connection is read through the component, and is in
        // that company's database.
        form().ADOConnection->Conexion().execute(QStringLiteral("INSERT INTO MARCA (N) VALUES (?)"),
                                                 {codigo + 10});
        EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT N FROM MARCA")),
                  QStringList{QString::number(codigo + 10)});
        EXPECT_EQ(filas(*connect(base), QStringLiteral("SELECT N FROM MARCA")),
                  QStringList{QString::number(codigo + 10)});
    }
}

// A level that is not one of the four names is refused before any connection is touched or
// any statement runs.
TEST_P(EmpresasBdDb, NivelDeAislamientoInvalidoNoEjecutaNada)
{
    form().ActivarBaseDatosEmpresa(1);
    form().ActivarBaseDatosAltEmpresa(1, QString());
    for (const char *nivel : {"READ COMMITTED; DROP TABLE MARCA", "SNAPSHOT", ""}) {
        SCOPED_TRACE(nivel);
        Servicios().NivelAislamientoTransaccionesMSSQL = QLatin1String(nivel);
        EXPECT_THROW(form().ActivarBaseDatosEmpresa(2), plat::DatabaseError);
        EXPECT_THROW(form().ActivarBaseDatosAltEmpresa(2, QString()), plat::DatabaseError);
        EXPECT_TRUE(form().Database->Connected());
        EXPECT_EQ(form().Database->DatabaseName(), empresa(1));
        EXPECT_EQ(form().ADOConnection->Catalogo(), empresa(1));
        EXPECT_EQ(form().DatabaseAlt->DatabaseName(), empresa(1));
        EXPECT_TRUE(connect(empresa(1))->catalog().tableExists(QStringLiteral("MARCA")));
    }
}

// The plain connections wait a finite time for the server, whatever the strings say.
TEST_P(EmpresasBdDb, EsperasDeConexionFinitas)
{
    Servicios().SegundosEsperaConexionSQL = 0;
    form().ActivarBaseDatosEmpresa(1);
    form().ActivarBaseDatosAltEmpresa(2, QString());
    for (TConexionADO *conexion : {form().ADOConnection, form().ADOConnectionAlt}) {
        EXPECT_EQ(conexion->Conexion().settings().connectTimeoutSeconds,
                  kSegundosEsperaConexionSQLDefecto);
        EXPECT_NE(conexion->ConnectionString().indexOf(QLatin1String("Connect Timeout=15;")), -1);
    }
}

// Switching the alternative connections to the database they are on keeps them as they are
// (a transaction begun on them survives); another company moves both.
TEST_P(EmpresasBdDb, AlternativaAlMismoDestinoNoCuestaNada)
{
    form().ActivarBaseDatosAltEmpresa(1, QString());
    EXPECT_EQ(form().DatabaseAlt->DatabaseName(), empresa(1));
    EXPECT_EQ(form().ADOConnectionAlt->Catalogo(), empresa(1));
    form().DatabaseAlt->StartTransaction();
    form().ActivarBaseDatosAltEmpresa(1, QString());
    form().ActivarBaseDatosAltEmpresa(-1, empresa(1));
    EXPECT_TRUE(form().DatabaseAlt->InTransaction());
    form().DatabaseAlt->Rollback();

    form().ActivarBaseDatosAltEmpresa(2, QString());
    EXPECT_EQ(form().DatabaseAlt->DatabaseName(), empresa(2));
    EXPECT_EQ(form().ADOConnectionAlt->Catalogo(), empresa(2));
    EXPECT_EQ(form().ADOConnectionAlt->Conexion().currentCatalog(), empresa(2));
}

// The user picks a company by its code among those listed; a code that is not in EMPRESA is
// refused and asked again; a cancelled or empty choice leaves the company and its connection
// as they were.
TEST_P(EmpresasBdDb, CambioEmpresaElegidaYCancelada)
{
    struct Caso
    {
        QList<std::optional<QString>> respuestas;
        int empresaFinal;
        QStringList avisos;
    };
    const QList<Caso> casos = {
        {{QStringLiteral("2")}, 2, {}},
        {{QStringLiteral("9"), QStringLiteral(" 2 ")},
         2,
         {QStringLiteral("¡La empresa 9 no existe!")}},
        {{std::nullopt}, 1, {}},
        {{QString()}, 1, {}},
        {{QStringLiteral("dos"), std::nullopt}, 1, {QStringLiteral("¡La empresa dos no existe!")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.respuestas.front().value_or(QStringLiteral("<cancelado>")).toStdString());
        form().ActivarBaseDatosEmpresa(1);
        Servicios().EmpresaActual = 1;
        form().Database->StartTransaction(); // survives only if the connection is kept
        presentador->clear();
        for (const std::optional<QString> &respuesta : caso.respuestas)
            presentador->answerPrompt(respuesta);
        form().CambioEmpresa();
        EXPECT_EQ(Servicios().EmpresaActual, caso.empresaFinal);
        EXPECT_EQ(form().Database->DatabaseName(), empresa(caso.empresaFinal));
        EXPECT_EQ(form().ADOConnection->Catalogo(), empresa(caso.empresaFinal));
        EXPECT_EQ(form().Database->InTransaction(), caso.empresaFinal == 1);
        if (form().Database->InTransaction())
            form().Database->Rollback();
        EXPECT_EQ(presentador->texts(Kind::Warning), caso.avisos);
        const QStringList preguntas = presentador->texts(Kind::Prompt);
        ASSERT_EQ(preguntas.size(), caso.respuestas.size());
        EXPECT_TRUE(preguntas.front().contains(QStringLiteral("1 - Uno\r\n2 - Dos")));
        EXPECT_TRUE(presentador->allAnswersUsed());
    }

    // In the silent mode nobody is asked: nothing changes.
    presentador->clear();
    form().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    form().CambioEmpresa();
    form().SetGradoSilencioProceso(QString());
    EXPECT_EQ(Servicios().EmpresaActual, 1);
    EXPECT_TRUE(presentador->texts().isEmpty());

    // The search of records, once installed, makes the choice.
    InstalarSeleccionEmpresa([] { return std::optional<int>(2); });
    form().CambioEmpresa();
    EXPECT_EQ(Servicios().EmpresaActual, 2);
    EXPECT_EQ(form().Database->DatabaseName(), empresa(2));
    // The company session follows the change: the new company and its database.
    EXPECT_EQ(Sesion().CodigoEmpresa(), 2);
    EXPECT_EQ(Sesion().BaseEmpresa().DatabaseName(), empresa(2));
    EXPECT_TRUE(presentador->texts().isEmpty());
    InstalarSeleccionEmpresa([] { return std::optional<int>(); });
    form().CambioEmpresa();
    EXPECT_EQ(Servicios().EmpresaActual, 2);
}
