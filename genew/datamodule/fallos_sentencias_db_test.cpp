// What a person is told when a statement fails for a reason he can only wait out, on real
// engines: SQLite locked by another connection past the busy time-out, and on a disk that is
// full (a small file system of the suite's own: the SQL layer runs no PRAGMA, so its size limit
// cannot be lowered); a PostgreSQL server of the suite's own stopped and started again, and a
// session ended by pg_terminate_backend in the middle of a transaction. Each place that runs
// statements shows one Spanish box without the statement or the engine's words, which go to the
// error log and, for an administrator only, behind the box's details; nothing is half written.
#include "busquedas_registros.h"
#include "configuracion_usuario.h"
#include "contadores.h"
#include "datamodule/fallos_sentencias.h"
#include "datamodule/modulo_datos.h"
#include "ejecutar_query.h"
#include "grupos_analisis.h"
#include "insert_sql.h"
#include "posiciones_tabla.h"
#include "sentencias_ado.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"
#include "data/table.h"

#include "base/component.h"
#include "base/presenter.h"
#include "dataset/field.h"
#include "sql/sql_error.h"
#include "testing/own_postgres_server.h"
#include "testing/small_filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using Kind = plat::Presenter::Kind;

namespace {

const QString kSinConexion =
    QStringLiteral("Sin conexión con la base de datos: la acción no se ha completado. Inténtelo "
                   "de nuevo cuando se restablezca.");
const QString kOcupada =
    QStringLiteral("La base de datos está ocupada por otro puesto: la acción no se ha "
                   "completado. Inténtelo de nuevo en unos momentos.");
const QString kLlena = QStringLiteral("El disco o la base de datos está lleno: no se ha guardado "
                                      "nada. Avise al responsable del sistema.");

// The row every failing statement tries to write: its memo is longer than a page, so that a
// database that may not grow cannot take it.
const QString kRelleno(20000, u'x');

} // namespace

class FallosSentenciasDb : public BasesDatosDbTest
{
protected:
    // The SQLite catalogs of every test of the suite live on a small disk that a test may fill.
    static void SetUpTestSuite()
    {
        s_temporalOriginal = qgetenv("TMPDIR");
        s_carpetaTemporal = QDir::tempPath();
        s_disco = new testsupport::SmallFilesystem(16);
        if (s_disco->ok())
            qputenv("TMPDIR", QFile::encodeName(s_disco->path()));
    }

    static void TearDownTestSuite()
    {
        if (s_temporalOriginal.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", s_temporalOriginal);
        delete s_disco;
        s_disco = nullptr;
        delete s_servidor;
        s_servidor = nullptr;
    }

    void SetUp() override
    {
        // On PostgreSQL a server of the suite's own, which the test may stop.
        if (GetParam() == plat::sql::Engine::PostgreSQL) {
            if (!s_servidor)
                s_servidor = new testsupport::OwnPostgresServer();
            REQUIRE_OWN_POSTGRES(*s_servidor);
            m_servidorCompartido = qgetenv("DUVUROV_TEST_PG");
            qputenv("DUVUROV_TEST_PG", s_servidor->connInfo().toUtf8());
        }
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A station waits little for a busy database.
        Servicios().AjustesConexionSQL.busyTimeoutMs = 300;
        // The error log stays off the disk that a test fills.
        m_carpeta =
            std::make_unique<QTemporaryDir>(s_carpetaTemporal + QStringLiteral("/fallos-XXXXXX"));
        ASSERT_TRUE(m_carpeta->isValid());
        Servicios().ArchivoLog = m_carpeta->filePath(QStringLiteral("errores.log"));
        Servicios().UsuarioLineaComandos.clear();
        Servicios().ClaveLineaComandos.clear();
        Servicios().AutenticacionWindows = false;
        Servicios().CodigoAdministradorInicial = QStringLiteral("JEFE");
        ejecutar({QStringLiteral("CREATE TABLE FICHA (Id INT NOT NULL, Valor INT NULL, Notas TEXT "
                                 "NULL, CONSTRAINT FICHA_Clave1 PRIMARY KEY (Id))"),
                  QStringLiteral("INSERT INTO FICHA (Id, Valor) VALUES (1, 0)")});
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        for (const char *usuario : {"JEFE|Administrador", "OPERARIO1|Operario"}) {
            const QStringList partes = QString::fromLatin1(usuario).split(u'|');
            baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) "
                                                 "VALUES (?, ?, ?)"),
                                  {partes.at(0), partes.at(0), partes.at(1)});
        }
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        RecordarUsuarioAdministrador(QString(), false); // no one signed on yet
    }

    void TearDown() override
    {
        modulo.reset();
        TerminarAccionFallos();
        BasesDatosDbTest::TearDown();
        if (GetParam() == plat::sql::Engine::PostgreSQL && s_servidor && s_servidor->ok()) {
            if (m_servidorCompartido.isNull())
                qunsetenv("DUVUROV_TEST_PG");
            else
                qputenv("DUVUROV_TEST_PG", m_servidorCompartido);
        }
    }

    // Signs the user on as the program's start-up does (from the command line: he has no
    // password), which tells the failures' reports whether he is an administrator.
    void entrar(const QString &codigo)
    {
        Servicios().UsuarioLineaComandos = codigo;
        Servicios().ClaveLineaComandos = QStringLiteral("sin clave");
        QString usuario;
        ASSERT_TRUE(modulo->AccesoAutorizado(usuario));
        ASSERT_EQ(Servicios().UsuarioActual, codigo);
        presentador->clear();
    }

    QString registro() const
    {
        QFile archivo(Servicios().ArchivoLog);
        return archivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(archivo.readAll()) : QString();
    }

    // Ends the session of the form's company connection from another one, as an administrator
    // does, straight through libpq: the system's SQL has no statement for it.
    void terminarSesionEmpresa()
    {
        const QByteArray proceso = empresaActual()
                                       .execute(QStringLiteral("SELECT @@SPID"))
                                       .value(0, 0)
                                       .toString()
                                       .toLatin1();
        PGconn *conexion = PQconnectdb(s_servidor->connInfo().toUtf8().constData());
        PQclear(PQexec(conexion, "SELECT pg_terminate_backend(" + proceso + ")"));
        PQfinish(conexion);
    }

    static testsupport::OwnPostgresServer *s_servidor;
    static testsupport::SmallFilesystem *s_disco;
    static QByteArray s_temporalOriginal;
    static QString s_carpetaTemporal;
    QByteArray m_servidorCompartido;
    std::unique_ptr<QTemporaryDir> m_carpeta;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<plat::sql::Connection> otra;
};

testsupport::OwnPostgresServer *FallosSentenciasDb::s_servidor = nullptr;
testsupport::SmallFilesystem *FallosSentenciasDb::s_disco = nullptr;
QByteArray FallosSentenciasDb::s_temporalOriginal;
QString FallosSentenciasDb::s_carpetaTemporal;

INSTANTIATE_FOR_ENGINES(FallosSentenciasDb);

// Every place that runs statements, for every failure of each engine, as an administrator and as
// an operator: one warning that says what happened and quotes nothing; the statement in the
// error log and, for the administrator, in the box's details; no row written.
TEST_P(FallosSentenciasDb, UnAvisoEnEspanolPorCadaFallo)
{
    struct Corte
    {
        const char *nombre;
        std::function<void()> provocar;
        std::function<void()> reparar;
        QString mensaje;
    };
    std::vector<Corte> cortes;
    if (!isPostgres()) {
        cortes.push_back({"otra conexión tiene la base de datos",
                          [&] {
                              otra = connect(catalogName);
                              otra->beginTransaction();
                              otra->execute(
                                  QStringLiteral("UPDATE FICHA SET Valor = 5 WHERE Id = 1"));
                          },
                          [&] {
                              otra->rollback();
                              otra.reset();
                          },
                          kOcupada});
        if (s_disco->ok()) {
            cortes.push_back(
                {"el disco está lleno", [] { s_disco->fill(); }, [] { s_disco->empty(); }, kLlena});
        } else if (testsupport::insideCi()) {
            ADD_FAILURE() << qPrintable(s_disco->error());
        }
    } else {
        cortes.push_back({"servidor parado", [] { ASSERT_TRUE(s_servidor->stop()); },
                          [] { ASSERT_TRUE(s_servidor->start()); }, kSinConexion});
        cortes.push_back({"sesión terminada en una transacción",
                          [&] {
                              empresaActual().beginTransaction();
                              terminarSesionEmpresa();
                          },
                          [&] { empresaActual().rollback(); }, kSinConexion});
    }

    const QString sentencia =
        QStringLiteral("INSERT INTO FICHA (Id, Valor, Notas) VALUES (7, 1, '") + kRelleno +
        QStringLiteral("')");
    struct Sitio
    {
        const char *nombre;
        std::function<void()> ejecutar;
        bool conSentencia = true; // the place knows the statement it ran
    };
    const auto manejador = [&] {
        try {
            empresaActual().execute(sentencia);
            ADD_FAILURE() << "la sentencia no ha fallado";
        } catch (const std::exception &error) {
            form().GestionExcepciones(nullptr, error);
        }
    };
    const Sitio sitios[] = {
        {"EjecutarSentenciaSQL",
         [&] {
             EXPECT_FALSE(
                 DatosSentencias::EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"))
                     .Correcto);
         }},
        {"EjecutarSentenciaADOSQL",
         [&] {
             EXPECT_FALSE(DatosSentenciasADO::EjecutarSentenciaADOSQL(
                              nullptr, sentencia, QStringLiteral("Database"), QString())
                              .Correcto);
         }},
        {"InsertSQL",
         [&] {
             EXPECT_FALSE(DatosInsertSQL::InsertSQL(
                 QStringLiteral("FICHA\r\nId=7\r\nValor=1\r\nNotas=") + kRelleno,
                 QStringLiteral("Database")));
         }},
        {"EjecutarQuery",
         [&] {
             TOKTQuery consulta(&form());
             consulta.SetSQL(sentencia);
             EXPECT_FALSE(DatosQuery::EjecutarQuery(consulta));
         }},
        {"EjecutarQuery de una consulta plana",
         [&] {
             TOKTQuery consulta(&form());
             consulta.SetSQL(sentencia);
             EXPECT_FALSE(DatosQuery::EjecutarQuery(static_cast<plat::DataSet &>(consulta)));
         }},
        {"manejador de excepciones", manejador, false},
        // A place tells the failure and its caller goes on to fail again: still one box.
        {"un sitio y después el manejador",
         [&] {
             DatosSentencias::EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"));
             manejador();
         }},
    };

    for (const Corte &corte : cortes) {
        for (const bool administrador : {true, false}) {
            SCOPED_TRACE(std::string(corte.nombre) + (administrador ? ", jefe" : ", operario"));
            entrar(administrador ? QStringLiteral("JEFE") : QStringLiteral("OPERARIO1"));
            corte.provocar();
            for (const Sitio &sitio : sitios) {
                SCOPED_TRACE(sitio.nombre);
                presentador->clear();
                const qsizetype registrado = registro().size();
                sitio.ejecutar();
                QCoreApplication::processEvents(); // the action ends in the event loop
                ASSERT_EQ(presentador->shown().size(), 1u)
                    << presentador->texts().join(u'\n').toStdString();
                const plat::ScriptedPresenter::Shown &aviso = presentador->shown().front();
                EXPECT_EQ(aviso.kind, Kind::Warning);
                EXPECT_EQ(aviso.text, corte.mensaje);
                // The details, for an administrator only: the exception handler never offers
                // them.
                if (administrador && qstrcmp(sitio.nombre, "manejador de excepciones") != 0) {
                    EXPECT_TRUE(aviso.details.contains(QStringLiteral("INSERT INTO FICHA")))
                        << aviso.details.left(200).toStdString();
                } else {
                    EXPECT_TRUE(aviso.details.isEmpty()) << aviso.details.left(200).toStdString();
                }
                const QString nuevas = registro().mid(registrado);
                EXPECT_FALSE(nuevas.isEmpty());
                if (sitio.conSentencia) {
                    EXPECT_TRUE(nuevas.contains(QStringLiteral("INSERT INTO FICHA")));
                }
            }
            corte.reparar();
            // The connection works again, and nothing of the failed statements was written.
            presentador->clear();
            const ResultadoSentenciaSQL filas = DatosSentencias::EjecutarSentenciaSQL(
                QStringLiteral("SELECT COUNT(*) FROM FICHA WHERE Id = 7"),
                QStringLiteral("Database"));
            EXPECT_TRUE(filas.Correcto) << filas.Texto.toStdString();
            EXPECT_EQ(filas.Texto, QStringLiteral("0"));
            EXPECT_TRUE(presentador->shown().empty())
                << presentador->texts().join(u'\n').toStdString();
        }
    }
}

// Any other failure keeps the place's own text, without the statement, and is told each time; the
// details are offered to an administrator only, his rights read when the failure is reported
// (he did not sign on through the sign-on, which records them).
TEST_P(FallosSentenciasDb, OtrosFallosConservanElTextoDelSitio)
{
    const QString sentencia = QStringLiteral("SELECT Id FROM FICHA WHERE NoHay = 'MARCA7'");
    for (const bool administrador : {true, false}) {
        SCOPED_TRACE(administrador ? "jefe" : "operario");
        // Signed on by the test's start: the rights are asked for when a failure is reported.
        Servicios().UsuarioActual =
            administrador ? QStringLiteral("JEFE") : QStringLiteral("OPERARIO1");
        for (int vez = 0; vez < 2; ++vez) {
            presentador->clear();
            const ResultadoSentenciaSQL resultado =
                DatosSentencias::EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"));
            QCoreApplication::processEvents();
            EXPECT_FALSE(resultado.Correcto);
            ASSERT_EQ(presentador->shown().size(), 1u);
            const plat::ScriptedPresenter::Shown &aviso = presentador->shown().front();
            EXPECT_EQ(aviso.text, resultado.Texto);
            EXPECT_TRUE(aviso.text.startsWith(
                QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ")));
            EXPECT_FALSE(aviso.text.contains(QStringLiteral("MARCA7")));
            EXPECT_EQ(aviso.details.contains(QStringLiteral("MARCA7")), administrador);
        }
    }
    EXPECT_TRUE(registro().contains(QStringLiteral("MARCA7")));
}

// A question the database could not answer is no answer. Every lookup that meets a stopped
// server ends the action: the failure reaches the caller (or the runner has said it, and the
// action ends silently), so the exception handler that takes it shows one box, and no lookup
// answers "not found", an empty text, a zero or a default.
class LecturasFallidasDb : public FallosSentenciasDb
{
};
INSTANTIATE_FOR_POSTGRES(LecturasFallidasDb);

TEST_P(LecturasFallidasDb, UnaPreguntaSinRespuestaNoEsNoEncontrado)
{
    entrar(QStringLiteral("JEFE"));
    const QString ficha = QStringLiteral("FICHA");
    const struct
    {
        const char *nombre;
        std::function<void()> preguntar;
    } preguntas[] = {
        {"ExisteTabla", [&] { DatosBusquedas::ExisteTabla(ficha); }},
        {"ExisteRegistroSinTabla",
         [&] { DatosBusquedas::ExisteRegistroSinTabla(ficha, QStringLiteral("1")); }},
        {"ExisteRegistroSinTablaIndiceAlt",
         [&] {
             DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(ficha, QStringLiteral("1"), QString());
         }},
        {"LocalizarRegistroSinTabla",
         [&] {
             DatosBusquedas::LocalizarRegistroSinTabla(ficha, QStringLiteral("1"),
                                                       QStringLiteral("Id"));
         }},
        {"MirarRegistroSinTabla",
         [&] {
             DatosBusquedas::MirarRegistroSinTabla(ficha, QStringLiteral("1"),
                                                   QStringLiteral("Valor"));
         }},
        {"ConsultarRegistroSinTabla",
         [&] {
             DatosBusquedas::ConsultarRegistroSinTabla(
                 ficha, QStringLiteral("Id"), QStringLiteral("1"), QStringLiteral("Valor"));
         }},
        {"SumaColumnaTablaSinTabla",
         [&] {
             DatosBusquedas::SumaColumnaTablaSinTabla(ficha, QStringLiteral("Id"),
                                                      QStringLiteral("1"), QStringLiteral("Valor"));
         }},
        {"NombreCamposTabla",
         [&] { DatosPosicionesTabla::NombreCamposTabla(QStringLiteral("OTRA")); }},
        {"LeerConfiguracionUsuario",
         [&] {
             DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                 QStringLiteral("OPERARIO1"), QStringLiteral("CamposNoVisibles"), QString());
         }},
        {"GetCodigoUsuarioPerfil",
         [&] { DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(QStringLiteral("OPERARIO1")); }},
        {"EsUsuarioAdministrador",
         [&] {
             modulo->EsUsuarioAdministrador(QStringLiteral("OPERARIO1"),
                                            QStringLiteral("Silencio"));
         }},
    };
    ASSERT_TRUE(s_servidor->stop());
    for (const auto &pregunta : preguntas) {
        SCOPED_TRACE(pregunta.nombre);
        presentador->clear();
        bool fallo = false;
        try {
            pregunta.preguntar();
        } catch (const std::exception &error) {
            fallo = true;
            form().GestionExcepciones(nullptr, error); // as the event loop hands it over
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(fallo);
        EXPECT_EQ(presentador->texts(), QStringList(kSinConexion));
    }
    ASSERT_TRUE(s_servidor->start());
}

// The counters, the currencies, the profiles' categories and the refresh of a form's data sets:
// with the server in reach they answer without a word (a company without PARAGENE has no
// categories); with it stopped none answers a number in use, a currency of 0 decimals, no
// categories or an emptied list. The failure reaches the caller, or the runner has said it and
// the action ends, and one box says what happened.
TEST_P(LecturasFallidasDb, ContadoresMonedasPerfilesYRefrescosNoDanUnaRespuestaVacia)
{
    ejecutar({QStringLiteral("CREATE TABLE CODIGOS (Grupo VARCHAR(4) NOT NULL, Codigo "
                             "VARCHAR(8) NOT NULL, CONSTRAINT CODIGOS_Clave1 PRIMARY KEY (Grupo, "
                             "Codigo))"),
              QStringLiteral("INSERT INTO CODIGOS VALUES ('G', '0012')"),
              QStringLiteral("INSERT INTO FICHA (Id, Valor) VALUES (4, 0)")});
    ASSERT_TRUE(
        form().CreacionTablaSQLOk(QStringLiteral("MONEDA"), QStringLiteral("Database"), QString()));
    ejecutar({QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, "
                             "Cambio) VALUES (2, 'Dólar USA', 'USD', 3, 1.08)")});
    entrar(QStringLiteral("JEFE"));

    plat::Component propietario(&form());
    TOKTTable ficha(&propietario);
    ficha.SetDatabaseName(catalogName);
    ficha.SetTableName(QStringLiteral("FICHA"));
    TOKTTable codigos(&propietario);
    codigos.SetDatabaseName(catalogName);
    codigos.SetTableName(QStringLiteral("CODIGOS"));
    codigos.Open();
    codigos.Append();
    codigos.FieldByName(QStringLiteral("Grupo"))->SetAsString(QStringLiteral("G"));
    TOKTQuery lista(&propietario);
    lista.SetSQL(QStringLiteral("SELECT Id FROM FICHA ORDER BY Id"));

    const struct
    {
        const char *nombre;
        std::function<QString()> preguntar;
        const char *respuesta; // with the server in reach
    } preguntas[] = {
        {"ContadorLinea de una tabla",
         [&] { return QString::number(DatosContadores::ContadorLinea(ficha, 1, -1, -1)); }, "5"},
        {"ContadorLinea de un texto",
         [&] { return QString::number(DatosContadores::ContadorLinea(codigos, 1, -1, -1)); }, "13"},
        {"ContadorLinea por nombre",
         [&] {
             return QString::number(DatosContadores::ContadorLinea(QStringLiteral("FICHA"), 1));
         },
         "5"},
        {"DecimalesMoneda", [&] { return QString::number(modulo->DecimalesMoneda(2)); }, "3"},
        {"AbreviaturaMoneda", [&] { return modulo->AbreviaturaMoneda(2); }, "USD"},
        {"FiltroGrupoAnalisis",
         [&] { return DatosGruposAnalisis::FiltroGrupoAnalisis(QStringLiteral("Ventas")); },
         "(CategoriaGrupo = '')"},
        {"AccesoProgramaAutorizado",
         [&] {
             return QString::number(modulo->AccesoProgramaAutorizado(
                 QStringLiteral("OPERARIO1"), QStringLiteral("Clientes"), QString()));
         },
         "1"},
        {"RefrescarTablasForm",
         [&] {
             form().RefrescarTablasForm(propietario, QStringLiteral("Apertura/Cierre"));
             return QString::number(lista.RecordCount());
         },
         "2"},
    };
    ASSERT_TRUE(DatosQuery::EjecutarQuery(lista, QStringLiteral("Open")));
    for (const auto &pregunta : preguntas) {
        SCOPED_TRACE(pregunta.nombre);
        presentador->clear();
        EXPECT_EQ(pregunta.preguntar(), QString::fromUtf8(pregunta.respuesta));
        EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
    }

    ASSERT_TRUE(s_servidor->stop());
    modulo->Moneda->Close(); // the currency is read afresh
    for (const auto &pregunta : preguntas) {
        SCOPED_TRACE(pregunta.nombre);
        presentador->clear();
        QString respuesta;
        bool fallo = false;
        try {
            respuesta = pregunta.preguntar();
        } catch (const std::exception &error) {
            fallo = true;
            form().GestionExcepciones(nullptr, error); // as the event loop hands it over
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(fallo) << respuesta.toStdString();
        EXPECT_EQ(presentador->texts(), QStringList(kSinConexion));
    }
    ASSERT_TRUE(s_servidor->start());
    codigos.Cancel();
}
