#include "datamodule/modulo_datos.h"
#include "sentencias_ado.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include "base/clock.h"
#include "base/presenter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

using Kind = plat::Presenter::Kind;

namespace {

// A form of the program, as a sender of incidents.
class IncidenciasVentana : public QWidget, public plat::Component
{
public:
    IncidenciasVentana() { SetName(QStringLiteral("fPRUEBA")); }
};

} // namespace

class IncidenciasDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        Servicios().EmpresaActual = 3;
    }

    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    QStringList incidencias()
    {
        return filas(baseGeneral(),
                     QStringLiteral("SELECT NumeroIncidencia, CodigoUsuario, CodigoEmpresa, "
                                    "Descripcion, Condiciones, Programa FROM INCAPLIC "
                                    "ORDER BY NumeroIncidencia"));
    }

    // Messages shown that say the incident could not be kept.
    int avisosDeIncidencia()
    {
        int avisos = 0;
        for (const auto &mensaje : presentador->shown()) {
            if (mensaje.text.contains(QLatin1String("Imposible grabar la incidencia")))
                ++avisos;
        }
        return avisos;
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(IncidenciasDb);

// A table that can be neither found nor created leaves an incident in the general database,
// which creates INCAPLIC on its first use; the numbers follow one another.
TEST_P(IncidenciasDb, UnaTablaQueNoSePuedeCrearDejaSuIncidencia)
{
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
    TOKTTable desconocida(&form());
    desconocida.SetName(QStringLiteral("Desconocida"));
    desconocida.SetDatabaseName(catalogName);
    desconocida.SetTableName(QStringLiteral("NODEFINIDA"));
    EXPECT_FALSE(form().AperturaTablaOK(desconocida));
    EXPECT_FALSE(form().AperturaTablaOK(desconocida));

    const QString descripcion =
        QStringLiteral("La tabla no existe y no ha sido posible crearla.\r\nTabla: "
                       "NODEFINIDA(Desconocida) DataBase: ") +
        catalogName + QStringLiteral("\r\nSender: Desconocida = TOKTTable\r\nOwner: ") +
        form().Name();
    const QString condiciones = QStringLiteral("Al crear la tabla entrando en ") + form().Name() +
                                QStringLiteral(" (AperturaTablaOK)");
    EXPECT_EQ(incidencias(), QStringList({"1|ADMIN|3|" + descripcion + "|" + condiciones + "|",
                                          "2|ADMIN|3|" + descripcion + "|" + condiciones + "|"}));
    const plat::sql::Result cuando = baseGeneral().execute(
        QStringLiteral("SELECT Fecha, Hora, Aplicacion FROM INCAPLIC WHERE NumeroIncidencia = 1"));
    ASSERT_EQ(cuando.rowCount(), 1);
    EXPECT_EQ(cuando.value(0, 0).value<plat::DateTime>().toQDateTime(),
              QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(cuando.value(0, 1).value<plat::DateTime>().time(), QTime(9, 5, 7));
    EXPECT_FALSE(cuando.value(0, 2).toString().isEmpty());
    EXPECT_EQ(avisosDeIncidencia(), 0);
}

// A form as sender gives its caption as the program; no sender leaves the description alone;
// the level "Ninguno" records nothing, nor does a run without the general data module.
TEST_P(IncidenciasDb, EmisorNivelYModulo)
{
    IncidenciasVentana ventana;
    ventana.setWindowTitle(QStringLiteral("Diario de Marcajes"));
    form().GeneracionIncidenciaAplicacion(QStringLiteral("Fallo sin emisor"),
                                          QStringLiteral("Prueba"), nullptr);
    Servicios().NivelCapturaIncidencias = QStringLiteral("Ninguno");
    form().GeneracionIncidenciaAplicacion(QStringLiteral("No se graba"), QString(), nullptr);
    Servicios().NivelCapturaIncidencias = QStringLiteral("Maximo");
    modulo->GeneracionIncidenciaAplicacion(QStringLiteral("Con ventana"), QString(), &ventana);
    modulo.reset();
    form().GeneracionIncidenciaAplicacion(QStringLiteral("Sin módulo"), QString(), nullptr);

    EXPECT_EQ(incidencias(), QStringList({"1|ADMIN|3|Fallo sin emisor|Prueba|",
                                          "2|ADMIN|3|Con ventana\r\nSender: fPRUEBA = QWidget||"
                                          "Diario de Marcajes"}));
    EXPECT_EQ(avisosDeIncidencia(), 0);
}

// An INCAPLIC that cannot take the row gets none, half written or not: the user is told, and
// recording the failure does not start another recording.
TEST_P(IncidenciasDb, UnaIncidenciaQueNoSePuedeGrabarSeAvisaSinDejarFila)
{
    // The module's creation made the real one.
    baseGeneral().execute(QStringLiteral("DROP TABLE INCAPLIC"));
    baseGeneral().execute(QStringLiteral("CREATE TABLE INCAPLIC (NumeroIncidencia INT DEFAULT 0, "
                                         "Descripcion VARCHAR(20) DEFAULT '', "
                                         "CONSTRAINT INCAPLIC_Clave1 PRIMARY KEY "
                                         "(NumeroIncidencia))"));
    modulo->GeneracionIncidenciaAplicacion(QStringLiteral("Fallo"), QString(), nullptr);
    EXPECT_EQ(avisosDeIncidencia(), 1);
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT COUNT(*) FROM INCAPLIC")),
              QStringList({"0"}));
}

// Statements with a password that fail, run with the error log on: the log file, every message
// shown and the incident kept in INCAPLIC name the statement, masked, and never the password,
// whether it failed in the translator or in the engine, and even when a caller quotes the
// statement or a connection string as it was.
TEST_P(IncidenciasDb, UnaSentenciaConClaveQueFallaNoDejaLaClaveEnNingunSitio)
{
    ejecutar({QStringLiteral("CREATE TABLE CLAVES (Codigo VARCHAR(10) NOT NULL, Clave "
                             "VARCHAR(20) NULL, CONSTRAINT CLAVES_Clave1 PRIMARY KEY (Codigo))")});
    QTemporaryDir carpeta;
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("errores.log"));
    const struct
    {
        const char *sentencia;
        const char *mostrada;
        bool soloPostgres = false; // the engine that repeats the value in its words
    } casos[] = {
        {"CREATE LOGIN ana WITH PASSWORD = 'secreto'", "CREATE LOGIN ana WITH PASSWORD = '*****'"},
        {"UPDATE CLAVES SET Clave = 'secreto' WHERE NoExiste = 1",
         "UPDATE CLAVES SET Clave = '*****' WHERE NoExiste = 1"},
        {"INSERT INTO CLAVES (Codigo, Clave) VALUES (NULL, 'secreto')",
         "INSERT INTO CLAVES (Codigo, Clave) VALUES (NULL, '*****')"},
        {"UPDATE CLAVES SET Clave = CONVERT(INT, 'secreto')",
         "UPDATE CLAVES SET Clave = CONVERT(INT, '*****')", true},
        {"SELECT * FROM OPENROWSET('SQLOLEDB', 'Server=x;Uid=sa;Pwd=secreto', 'SELECT 1')",
         "SELECT * FROM OPENROWSET('SQLOLEDB', '*****', 'SELECT 1')"},
    };
    int numero = 0;
    QStringList registradas;
    for (const auto &caso : casos) {
        if (caso.soloPostgres && !isPostgres())
            continue;
        SCOPED_TRACE(caso.sentencia);
        const QString sentencia = QString::fromUtf8(caso.sentencia);
        const QString mostrada = QString::fromUtf8(caso.mostrada);
        registradas.append(mostrada);
        presentador->clear();
        const ResultadoSentenciaSQL fallo = DatosSentenciasADO::EjecutarSentenciaADOSQL(
            nullptr, sentencia, QStringLiteral("Database"), QString());
        ASSERT_FALSE(fallo.Correcto);
        // What the program shows: the failure, and the statement for diagnosis behind the
        // details that the administrator may open.
        ASSERT_EQ(presentador->shown().size(), 1u);
        EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{fallo.Texto});
        const QString detalles = presentador->shown().front().details;
        EXPECT_TRUE(detalles.contains(mostrada)) << detalles.toStdString();
        EXPECT_FALSE(detalles.contains(QLatin1String("secreto"))) << detalles.toStdString();
        for (const QString &texto : presentador->texts())
            EXPECT_FALSE(texto.contains(QLatin1String("secreto"))) << texto.toStdString();
        EXPECT_FALSE(fallo.Texto.contains(QLatin1String("secreto")));

        // The incident as the failure's handler keeps it, and one from a careless caller.
        form().GeneracionIncidenciaAplicacion(fallo.Texto, QString(), nullptr);
        form().GeneracionIncidenciaAplicacion(
            fallo.Motivo + QStringLiteral("\r\nSentencia: ") + sentencia,
            QStringLiteral("Conexión: Server=db;User Id=sa;Password=secreto;Database=x"), nullptr);
        numero += 2;
        const QStringList filasIncidencias = incidencias();
        ASSERT_EQ(filasIncidencias.size(), numero);
        EXPECT_EQ(filasIncidencias.at(numero - 2),
                  QStringLiteral("%1|ADMIN|3|%2||").arg(numero - 1).arg(fallo.Texto));
        EXPECT_EQ(filasIncidencias.at(numero - 1),
                  QStringLiteral("%1|ADMIN|3|%2\r\nSentencia: %3|Conexión: Server=db;User "
                                 "Id=sa;Password=*****;Database=x|")
                      .arg(numero)
                      .arg(fallo.Motivo, mostrada));
    }

    // The log: one line per failure, with the statement masked.
    QFile log(Servicios().ArchivoLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lineas =
        QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), registradas.size());
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        EXPECT_TRUE(lineas.at(i).endsWith(QStringLiteral(" Sentencia SQL: ") + registradas.at(i)))
            << lineas.at(i).toStdString();
        EXPECT_FALSE(lineas.at(i).contains(QLatin1String("secreto")));
    }
    EXPECT_EQ(avisosDeIncidencia(), 0);
}
