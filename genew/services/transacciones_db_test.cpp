#include "services/bases_datos_db_test_support.h"

#include "data/conexion_ado.h"

#include "base/presenter.h"

#include <functional>

using Kind = plat::Presenter::Kind;

// Company 1 active (Database and ADOConnection on it), company 2 on the alternative
// connections, a table MOV in each and in the general database, and another connection to
// each database to see what is committed.
class TransaccionesDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        plat::sql::Connection master(settings(QStringLiteral("master")));
        for (int codigo : {1, 2})
            master.createCatalog(empresa(codigo));
        for (const QString &base : {empresa(1), empresa(2), general})
            connect(base)->execute(QStringLiteral("CREATE TABLE MOV (N INT)"));
        Servicios().NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ COMMITTED");
        form().ActivarBaseDatosEmpresa(1);
        form().ActivarBaseDatosAltEmpresa(2, QString());
        Servicios().TransaccionEnCurso = false;
        Servicios().TransaccionConErrores = false;
    }

    // The rows of MOV committed in a database, seen from a connection of its own.
    QStringList vistas(const QString &base)
    {
        return filas(*connect(base), QStringLiteral("SELECT N FROM MOV ORDER BY N"));
    }

    static void insertar(plat::sql::Connection &conexion, int n)
    {
        conexion.execute(QStringLiteral("INSERT INTO MOV (N) VALUES (?)"), {n});
    }

    // Points ADOConnection at company 2 with a connection of its own (the one it follows stays
    // on company 1).
    void parejaPropia()
    {
        form().ADOConnection->Close();
        form().ADOConnection->SetConnectionString(form().GetADOConnectionString(u'?' + empresa(2)));
        form().ADOConnection->Open();
        ASSERT_FALSE(form().ADOConnection->Compartida());
    }

    bool indicadores(bool enCurso, bool conErrores)
    {
        return Servicios().TransaccionEnCurso == enCurso &&
               Servicios().TransaccionConErrores == conErrores;
    }
};
INSTANTIATE_FOR_ENGINES(TransaccionesDb);

// A row written in a transaction, through the company connection or its plain pair, is seen by
// others only once committed, and never after a rollback; every successful end clears the flags.
TEST_P(TransaccionesDb, FinalesDeTransaccion)
{
    TfGENEINIC &f = form();
    struct Caso
    {
        const char *nombre;
        bool porPareja;
        bool conErrores;
        std::optional<bool> respuesta;
        std::function<bool()> finalizar;
        bool resultado;
        bool grabada;
        QStringList avisos;
    };
    const QList<Caso> casos = {
        {"Finalizar", false, false, {}, [&] { return f.FinalizarTransaccion(); }, true, true, {}},
        {"FinalizarPareja",
         true,
         false,
         {},
         [&] { return f.FinalizarTransaccion(); },
         true,
         true,
         {}},
        {"SinConfirmar",
         false,
         false,
         {},
         [&] { return f.FinalizarTransaccionSinCambiosSinConfirmar(); },
         true,
         false,
         {}},
        {"SinConfirmarPareja",
         true,
         false,
         {},
         [&] { return f.FinalizarTransaccionSinCambiosSinConfirmar(); },
         true,
         false,
         {}},
        {"SinCambiosSi",
         true,
         false,
         true,
         [&] { return f.FinalizarTransaccionSinCambios(); },
         true,
         false,
         {}},
        {"IntentarFinalizar",
         false,
         false,
         {},
         [&] { return f.IntentarFinalizarTransaccionOK(); },
         true,
         true,
         {}},
        {"IntentarFinalizarConErrores",
         true,
         true,
         {},
         [&] { return f.IntentarFinalizarTransaccionOK(); },
         false,
         false,
         {QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo.")}},
    };
    int n = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        presentador->clear();
        ASSERT_TRUE(f.IniciarTransaccion());
        EXPECT_TRUE(indicadores(true, false));
        EXPECT_TRUE(f.Database->InTransaction());
        EXPECT_TRUE(f.ADOConnection->InTransaction());
        insertar(caso.porPareja ? f.ADOConnection->Conexion() : f.Database->Conexion(), ++n);
        EXPECT_FALSE(vistas(empresa(1)).contains(QString::number(n)));
        Servicios().TransaccionConErrores = caso.conErrores;
        if (caso.respuesta)
            presentador->answerQuestion(*caso.respuesta);
        EXPECT_EQ(caso.finalizar(), caso.resultado);
        EXPECT_EQ(vistas(empresa(1)).contains(QString::number(n)), caso.grabada);
        EXPECT_TRUE(indicadores(false, false));
        EXPECT_FALSE(f.Database->InTransaction());
        EXPECT_FALSE(f.ADOConnection->InTransaction());
        EXPECT_EQ(presentador->texts(Kind::Warning), caso.avisos);
        EXPECT_TRUE(presentador->allAnswersUsed());
    }
}

// Declining to drop the changes (or the silent mode's default "NO") keeps the transaction.
TEST_P(TransaccionesDb, SinCambiosRespondidoNoLaMantiene)
{
    ASSERT_TRUE(form().IniciarTransaccion());
    insertar(form().Database->Conexion(), 1);
    presentador->answerQuestion(false);
    EXPECT_FALSE(form().FinalizarTransaccionSinCambios());
    EXPECT_EQ(presentador->texts(Kind::Question),
              QStringList{QStringLiteral(
                  "¿Realmente desea finalizar la transacción sin grabar los cambios realizados?")});
    form().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    EXPECT_FALSE(form().FinalizarTransaccionSinCambios());
    form().SetGradoSilencioProceso(QString());
    EXPECT_TRUE(form().Database->InTransaction());
    EXPECT_TRUE(indicadores(true, false));
    EXPECT_TRUE(form().FinalizarTransaccion());
    EXPECT_EQ(vistas(empresa(1)), QStringList{QStringLiteral("1")});
}

// The pair joins when it has a connection string, also with a connection of its own on another
// database; without a string, and for the general connection, nothing else joins.
TEST_P(TransaccionesDb, LaParejaSeUneOQuedaFuera)
{
    TfGENEINIC &f = form();
    // The alternative connection with its pair.
    ASSERT_TRUE(f.IniciarTransaccion(f.DatabaseAlt));
    EXPECT_TRUE(f.ADOConnectionAlt->InTransaction());
    EXPECT_FALSE(f.ADOConnection->InTransaction());
    insertar(f.ADOConnectionAlt->Conexion(), 1);
    EXPECT_TRUE(f.FinalizarTransaccionSinCambiosSinConfirmar(f.DatabaseAlt));
    EXPECT_TRUE(vistas(empresa(2)).isEmpty());

    // A pair with a connection of its own, on another database, joins and ends with it.
    parejaPropia();
    ASSERT_TRUE(f.IniciarTransaccion());
    EXPECT_TRUE(f.ADOConnection->InTransaction());
    insertar(f.ADOConnection->Conexion(), 2);
    insertar(f.Database->Conexion(), 3);
    EXPECT_TRUE(vistas(empresa(2)).isEmpty());
    EXPECT_TRUE(f.FinalizarTransaccion());
    EXPECT_FALSE(f.ADOConnection->InTransaction());
    EXPECT_EQ(vistas(empresa(2)), QStringList{QStringLiteral("2")});
    EXPECT_EQ(vistas(empresa(1)), QStringList{QStringLiteral("3")});

    // Without a connection string it stays out.
    f.ADOConnection->Close();
    f.ADOConnection->SetConnectionString(QString());
    ASSERT_TRUE(f.IniciarTransaccion());
    EXPECT_FALSE(f.ADOConnection->InTransaction());
    EXPECT_FALSE(f.ADOConnection->Connected());
    EXPECT_TRUE(f.FinalizarTransaccionSinCambiosSinConfirmar());

    // The general connection has no pair.
    ASSERT_TRUE(f.IniciarTransaccion(f.DatabaseGeneral));
    EXPECT_TRUE(f.DatabaseGeneral->InTransaction());
    EXPECT_FALSE(f.Database->InTransaction());
    EXPECT_FALSE(f.ADOConnectionAlt->InTransaction());
    EXPECT_TRUE(f.FinalizarTransaccion(f.DatabaseGeneral));
}

TEST_P(TransaccionesDb, CasosLimite)
{
    TfGENEINIC &f = form();
    // Already in a transaction: true, and nothing is started on the pair.
    parejaPropia();
    f.Database->StartTransaction();
    EXPECT_TRUE(f.IniciarTransaccion());
    EXPECT_FALSE(f.ADOConnection->InTransaction());
    EXPECT_TRUE(indicadores(true, false));

    // Trying to start while one is open: a warning, false, and the open one stays as it is.
    EXPECT_FALSE(f.IntentarIniciarTransaccionOK());
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral(
                  "¡ Hay otra transacción activa en curso !. Debe finalizarla previamente.")});
    EXPECT_TRUE(f.Database->InTransaction());
    EXPECT_FALSE(f.ADOConnection->InTransaction());
    EXPECT_TRUE(f.FinalizarTransaccionSinCambiosSinConfirmar());

    // Errors left flagged refuse a start too, and nothing starts.
    Servicios().TransaccionConErrores = true;
    EXPECT_FALSE(f.IntentarIniciarTransaccionOK());
    EXPECT_FALSE(f.Database->InTransaction());
    Servicios().TransaccionConErrores = false;
    EXPECT_TRUE(f.IntentarIniciarTransaccionOK());
    EXPECT_TRUE(f.FinalizarTransaccion());

    // Finishing with nothing open: true, flags cleared, nobody asked.
    presentador->clear();
    const std::function<bool()> finales[] = {
        [&] { return f.FinalizarTransaccion(); },
        [&] { return f.FinalizarTransaccionSinCambios(); },
        [&] { return f.FinalizarTransaccionSinCambiosSinConfirmar(); },
    };
    for (const auto &finalizar : finales) {
        Servicios().TransaccionEnCurso = true;
        Servicios().TransaccionConErrores = true;
        EXPECT_TRUE(finalizar());
        EXPECT_TRUE(indicadores(false, false));
    }
    EXPECT_TRUE(presentador->texts().isEmpty());

    // A pair that cannot open makes the start fail silently, leaving nothing started.
    f.ADOConnection->Close();
    f.ADOConnection->SetConnectionString(QStringLiteral("Initial Catalog=NO_EXISTE_") +
                                         catalogName);
    EXPECT_FALSE(f.IniciarTransaccion());
    EXPECT_FALSE(f.Database->InTransaction());
    EXPECT_TRUE(indicadores(false, false));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// A transaction left open is rolled back, never committed, on whichever connection holds it,
// with one warning (two when a statement failed in it); the flags are cleared and the next check
// finds nothing. The warnings are collected in the silent mode.
TEST_P(TransaccionesDb, TransaccionAbandonadaSeDeshace)
{
    TfGENEINIC &f = form();
    TOKTDatabase propia(nullptr);
    configurarConexionPrueba(propia, empresa(1));
    const QString aviso = QStringLiteral(
        "Un proceso anterior no ha finalizado correctamente y la aplicación cerrará la "
        "transacción de forma autómática. Compruebe que sus últimas acciones realizadas han sido "
        "registradas y después continúe con el proceso actual, si lo desea.");
    const QString avisoErrores =
        QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");
    struct Caso
    {
        const char *nombre;
        TOKTDatabase *conexion;
        QString base;
        bool conErrores;
    };
    const Caso casos[] = {
        {"Database", f.Database, empresa(1), false},
        {"DatabaseConErrores", f.Database, empresa(1), true},
        {"DatabaseAlt", f.DatabaseAlt, empresa(2), false},
        {"DatabaseGeneral", f.DatabaseGeneral, general, false},
        {"OtraConexion", &propia, empresa(1), true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        presentador->clear();
        ASSERT_TRUE(f.IniciarTransaccion(caso.conexion));
        insertar(caso.conexion->Conexion(), 7);
        Servicios().TransaccionConErrores = caso.conErrores;
        EXPECT_FALSE(f.CheckHayTransaccionActivaNOK());
        EXPECT_FALSE(caso.conexion->InTransaction());
        EXPECT_TRUE(vistas(caso.base).isEmpty());
        EXPECT_TRUE(indicadores(false, false));
        const QStringList avisos =
            caso.conErrores ? QStringList{aviso, avisoErrores} : QStringList{aviso};
        EXPECT_EQ(presentador->texts(Kind::Warning), avisos);
        EXPECT_TRUE(f.CheckHayTransaccionActivaNOK());
    }

    presentador->clear();
    f.SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    ASSERT_TRUE(f.IniciarTransaccion());
    EXPECT_FALSE(f.CheckHayTransaccionActivaNOK());
    EXPECT_EQ(f.MensajeProceso, QStringLiteral("\r\n") + aviso);
    EXPECT_TRUE(presentador->texts().isEmpty());
    f.SetGradoSilencioProceso(QString());
}
