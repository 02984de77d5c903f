#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"

#include "base/presenter.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <libpq-fe.h>

#include <exception>
#include <functional>
#include <thread>

using Kind = plat::Presenter::Kind;

// The server ends a session, as when it restarts or the network drops it. Straight through
// libpq: the system's SQL has no statement for it.
static void gestionExcepcionesTerminarSesion(const QString &proceso)
{
    PGconn *conexion = PQconnectdb(testsupport::postgresConnInfo().toUtf8().constData());
    const QByteArray sentencia = "SELECT pg_terminate_backend(" + proceso.toLatin1() + ")";
    PQclear(PQexec(conexion, sentencia.constData()));
    PQfinish(conexion);
}

// The failures that our SQL layer and data set raise on each engine, through the global
// handler, with the general data module in place for the incidents.
class GestionExcepcionesDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ejecutar({QStringLiteral("CREATE TABLE FICHA (Id INT NOT NULL, Valor INT, "
                                 "CONSTRAINT FICHA_Clave1 PRIMARY KEY (Id))"),
                  QStringLiteral("INSERT INTO FICHA (Id, Valor) VALUES (1, 0)"),
                  QStringLiteral("INSERT INTO FICHA (Id, Valor) VALUES (2, 0)")});
    }

    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Runs work, which must fail, and hands its failure to the handler as the event loop would.
    void gestionar(const std::function<void()> &work)
    {
        try {
            work();
            ADD_FAILURE() << "no ha fallado";
        } catch (const std::exception &error) {
            form().GestionExcepciones(nullptr, error);
        }
    }

    QStringList incidencias()
    {
        return filas(baseGeneral(),
                     QStringLiteral("SELECT Descripcion FROM INCAPLIC ORDER BY NumeroIncidencia"));
    }

    // Two stations that lock each other's rows. On PostgreSQL one of them is chosen as the
    // victim of the deadlock; SQLite lets one writer in at a time, and the second finds the
    // database busy. The failure is the one the handler gets.
    void bloqueoCruzado(std::exception_ptr &fallo)
    {
        plat::sql::ConnectionSettings ajustes = settings(catalogName);
        ajustes.busyTimeoutMs = 200;
        plat::sql::Connection a(ajustes);
        plat::sql::Connection b(ajustes);
        a.beginTransaction();
        b.beginTransaction();
        a.execute(QStringLiteral("UPDATE FICHA SET Valor = 1 WHERE Id = 1"));
        std::exception_ptr falloB;
        const auto cruzar = [](plat::sql::Connection &c, int id, std::exception_ptr &f) {
            try {
                c.execute(QStringLiteral("UPDATE FICHA SET Valor = 2 WHERE Id = %1").arg(id));
            } catch (...) {
                f = std::current_exception();
                c.rollback(); // the victim lets the other station go on
            }
        };
        if (!isPostgres()) {
            cruzar(b, 2, fallo);
        } else {
            b.execute(QStringLiteral("UPDATE FICHA SET Valor = 2 WHERE Id = 2"));
            std::thread otro([&] { cruzar(b, 1, falloB); });
            cruzar(a, 2, fallo);
            otro.join();
            if (!fallo)
                fallo = falloB;
        }
        for (plat::sql::Connection *c : {&a, &b}) {
            if (c->inTransaction())
                c->rollback();
        }
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(GestionExcepcionesDb);

// Each failure ends the action with its Spanish warning, and the program goes on: a missing
// table, a duplicate key, a refused login, two stations in each other's way, a closed data set
// and, on PostgreSQL, a connection the server dropped in the middle of a transaction. Warnings
// are not recorded at the level "Minimo".
TEST_P(GestionExcepcionesDb, FallosRealesDeCadaMotor)
{
    const QString modificado = QStringLiteral("¡El registro ha sido modificado por otro usuario! "
                                              "Debe cancelar la edición, salir e intentarlo de "
                                              "nuevo.");
    const QString ocupada =
        QStringLiteral("La base de datos está ocupada por otro puesto: la acción no se ha "
                       "completado. Inténtelo de nuevo en unos momentos.");
    const struct
    {
        const char *nombre;
        std::function<void()> provocar;
        QString mensaje;
        bool soloPostgres = false;
    } casos[] = {
        {"tabla que no existe",
         [&] { empresaActual().execute(QStringLiteral("SELECT * FROM NOEXISTE")); },
         QStringLiteral("¡La tabla no existe¡ Compruebe la Base de Datos por favor.")},
        {"tabla que no existe en una consulta",
         [&] {
             TOKTQuery consulta(&form());
             consulta.SetDatabaseName(catalogName);
             consulta.SetSQL(QStringLiteral("SELECT * FROM NOEXISTE"));
             consulta.Open();
         },
         QStringLiteral("¡La tabla no existe¡ Compruebe la Base de Datos por favor.")},
        {"clave duplicada",
         [&] {
             empresaActual().execute(QStringLiteral("INSERT INTO FICHA (Id, Valor) VALUES (1, 5)"));
         },
         QStringLiteral("¡Ya existe el registro!")},
        {"usuario rechazado",
         [&] {
             plat::sql::ConnectionSettings ajustes = settings(catalogName);
             if (isPostgres()) {
                 ajustes.server += QStringLiteral(" user=usuario_que_no_existe");
             } else {
                 // A catalog's file that is not a database refuses every login.
                 QFile archivo(QDir(ajustes.folder).filePath(QStringLiteral("BASURA.sqlite")));
                 ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
                 archivo.write(QByteArray(4096, 'x'));
                 archivo.close();
                 ajustes.catalog = QStringLiteral("BASURA");
             }
             plat::sql::Connection conexion(ajustes);
             conexion.execute(QStringLiteral("SELECT 1"));
         },
         QStringLiteral("¡El servidor de base de datos ha rechazado la conexión! Compruebe el "
                        "usuario y la contraseña de la base de datos.")},
        {"bloqueo cruzado",
         [&] {
             std::exception_ptr fallo;
             bloqueoCruzado(fallo);
             if (fallo)
                 std::rethrow_exception(fallo);
         },
         isPostgres() ? modificado : ocupada},
        {"conjunto de datos cerrado",
         [&] {
             TOKTQuery consulta(&form());
             consulta.SetDatabaseName(catalogName);
             consulta.SetSQL(QStringLiteral("SELECT * FROM FICHA"));
             consulta.Edit();
         },
         QStringLiteral("¡Es imposible realizar esta operación! La Tabla está cerrada.")},
        // Outside a transaction the next statement opens the connection again and runs.
        {"conexión perdida en una transacción",
         [&] {
             auto perdida = connect(catalogName);
             perdida->beginTransaction();
             const QString proceso =
                 perdida->execute(QStringLiteral("SELECT @@SPID")).value(0, 0).toString();
             gestionExcepcionesTerminarSesion(proceso);
             perdida->execute(QStringLiteral("SELECT 1"));
         },
         QStringLiteral("Sin conexión con la base de datos: la acción no se ha completado. "
                        "Inténtelo de nuevo cuando se restablezca."),
         true},
    };
    for (const auto &c : casos) {
        if (c.soloPostgres && !isPostgres())
            continue;
        SCOPED_TRACE(c.nombre);
        presentador->clear();
        gestionar(c.provocar);
        EXPECT_EQ(presentador->texts(Kind::Warning), QStringList(c.mensaje));
        EXPECT_EQ(presentador->shown().size(), 1u);
        EXPECT_FALSE(form().TerminacionSolicitada());
    }
    EXPECT_TRUE(incidencias().isEmpty());
}

// The level decides what is recorded: "Maximo" every failure that passes through the rules,
// ignored ones included, but not the memo-field failure; "Minimo" only fatal ones; nothing
// without the general data module.
TEST_P(GestionExcepcionesDb, IncidenciasSegunElNivel)
{
    Servicios().NivelCapturaIncidencias = QStringLiteral("Maximo");
    gestionar([&] { empresaActual().execute(QStringLiteral("SELECT * FROM NOEXISTE")); });
    form().GestionExcepciones(nullptr, plat::Error(QStringLiteral("Table is busy")));
    form().GestionExcepciones(nullptr,
                              plat::Error(QStringLiteral("Invalid BLOB handle in record buffer")));
    form().GestionExcepciones(nullptr, plat::SilentAbort());
    Servicios().NivelCapturaIncidencias = QStringLiteral("Minimo");
    form().GestionExcepciones(nullptr, plat::Error(QStringLiteral("Key violation")));
    form().GestionExcepciones(nullptr, plat::Error(QStringLiteral("Access violation")));
    EXPECT_TRUE(form().TerminacionSolicitada());
    modulo.reset();
    form().GestionExcepciones(nullptr, plat::Error(QStringLiteral("Path not found")));

    EXPECT_EQ(incidencias(),
              QStringList({QStringLiteral("El nombre de objeto 'NOEXISTE' no es válido."),
                           QStringLiteral("Table is busy"), QStringLiteral("Access violation")}));
    QGuiApplication::restoreOverrideCursor(); // the first fatal error's
    QCoreApplication::processEvents();        // the queued end finds no event loop
}
