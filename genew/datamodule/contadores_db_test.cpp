/*
 * Exercises the next-number counters, the inserts that move on to a free number and the command
 * queue against a database, once per engine the fixture is instantiated for. A test opens tables
 * through the fixture, changes rows behind them with plain SQL as another station would, and
 * checks the number obtained, the stored rows and the messages collected by the presenter. The
 * last parameterised test launches several processes that run the disabled test at the end; parent
 * and children agree on table names, station names and row counts through the constants and the
 * environment variable.
 */
#include "contadores.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include "base/clock.h"
#include "dataset/field.h"
#include "sql/sql_error.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>

#include <iostream>
#include <memory>

namespace {

// The tables a station numbers: tickets numbered by statement, work reports numbered through a
// table component, lines numbered within their document, codes kept as text, and the command
// queue as the structure files define it.
const QStringList kContadoresTablas = {
    QStringLiteral("CREATE TABLE VALES (Numero INT DEFAULT 0 NOT NULL, Puesto VARCHAR(10) "
                   "DEFAULT '' NULL, CONSTRAINT VALES_Clave1 PRIMARY KEY (Numero))"),
    QStringLiteral("CREATE TABLE PARTES (NumeroParte INT DEFAULT 0 NOT NULL, Puesto "
                   "VARCHAR(10) DEFAULT '' NULL, Texto VARCHAR(40) DEFAULT '' NULL, "
                   "CONSTRAINT PARTES_Clave1 PRIMARY KEY (NumeroParte))"),
    QStringLiteral("CREATE TABLE LINEAS (Serie VARCHAR(10) DEFAULT '' NOT NULL, Numero INT "
                   "DEFAULT 0 NOT NULL, Linea INT DEFAULT 0 NOT NULL, CONSTRAINT LINEAS_Clave1 "
                   "PRIMARY KEY (Serie, Numero, Linea))"),
    QStringLiteral("CREATE TABLE CODIGOS (Grupo VARCHAR(10) DEFAULT '' NOT NULL, Codigo "
                   "VARCHAR(10) DEFAULT '' NOT NULL, CONSTRAINT CODIGOS_Clave1 PRIMARY KEY "
                   "(Grupo, Codigo))"),
    QStringLiteral("CREATE TABLE QMANAGER (Id INT DEFAULT 0 NOT NULL, Comando TEXT NULL, "
                   "Funcion VARCHAR(100) DEFAULT '' NULL, Fecha DATETIME NULL, Hora DATETIME "
                   "NULL, Parametros TEXT NULL, CodigoUsuario VARCHAR(20) DEFAULT '' NULL, "
                   "CodigoOperario INT DEFAULT 0 NULL, Estado VARCHAR(20) DEFAULT '' NULL, "
                   "IdFromDevice VARCHAR(100) DEFAULT '' NULL, Origen VARCHAR(100) DEFAULT '' "
                   "NULL, IdInstanciaQM VARCHAR(100) DEFAULT '' NULL, CONSTRAINT "
                   "QMANAGER_Clave1 PRIMARY KEY (Id))"),
};

// What a station of the concurrent test is told by its parent: its name.
const char *const kContadoresVarPuesto = "DUVUROV_PUESTO_NOMBRE";
// The parent expects 3 x 40 = 120 rows in each of the three numbered tables, and 40 per station.
// The children loop on the same kContadoresAltas, so both sides change together.
constexpr int kContadoresPuestos = 3;
constexpr int kContadoresAltas = 40;

// What a station appends, kContadoresAltas times: a ticket by statement, a command in the queue
// and a work report through a table component, each with the next number it reads.
void contadoresAnotarComoPuesto(const QString &puesto, TOKTTable &partes)
{
    for (int i = 0; i < kContadoresAltas; ++i) {
        // The number read is only a starting point: another station may insert it before this
        // statement runs. With no limit on attempts, a clash moves on to the next number and
        // cannot end the insert.
        const QString vale = DatosContadores::DoInsertarRegistro(
            QStringLiteral("INSERT INTO VALES (Numero, Puesto) VALUES (:NUMERO, '") + puesto +
                QStringLiteral("')"),
            QStringLiteral(":NUMERO"), DatosContadores::ContadorLinea(QStringLiteral("VALES"), 1),
            QStringLiteral("MaxIteraciones=Ilimitadas"));
        // The answer is text: the number used, or a message beginning with "Error." when nothing
        // went in. The conversion tells the two apart.
        bool numero = false;
        vale.toInt(&numero);
        // A failed ASSERT leaves this helper only, not the test that called it. The test is still
        // marked as failed, so the process exits with a nonzero code and the parent notices.
        ASSERT_TRUE(numero) << vale.toStdString();

        // The station's name travels as the second argument, which is stored in Funcion; that is
        // the column the parent counts by for QMANAGER.
        const QString id =
            ModuloDatos().InsertarComando(QStringLiteral("Fichar"), puesto, QString(), QString(),
                                          QString(), QStringLiteral("Auto"), QString());
        ASSERT_NE(id, QStringLiteral("Error"));

        partes.Append();
        // Looked up after the Append of each round, because appending may replace the field
        // objects and a reference kept from an earlier round could then be invalid.
        plat::Field &campo = *partes.FieldByName(QStringLiteral("NumeroParte"));
        campo.SetAsInteger(DatosContadores::ContadorLinea(partes, 1, -1, -1));
        partes.FieldByName(QStringLiteral("Puesto"))->SetAsString(puesto);
        // The post may find the number taken. The call receives the field as well as the table so
        // that it can put the next number in it and post again.
        ASSERT_TRUE(DatosContadores::GrabarRegistroSeguro(partes, campo));
    }
}

} // namespace

// Gives each test newly created tables and a data module of its own, and keeps the table
// components alive until TearDown.
class ContadoresDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked about here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar(kContadoresTablas);
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    }

    void TearDown() override
    {
        // Released in reverse order of creation, and before the base takes down what they were
        // built on. TearDown also runs after a skipped SetUp; the list is then empty and the
        // pointer null, and both calls do nothing.
        tablas.clear();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // An open table of the company's database, owned by the test.
    TOKTTable &tabla(const QString &nombre)
    {
        // The vector holds pointers, so a reference returned earlier stays valid when a later call
        // makes the vector grow.
        tablas.push_back(std::make_unique<TOKTTable>(&form()));
        TOKTTable &nueva = *tablas.back();
        nueva.SetDatabaseName(catalogName);
        nueva.SetTableName(nombre);
        nueva.Open();
        return nueva;
    }

    // The first column of the first row, as an integer: meant for statements such as SELECT
    // COUNT(*) that give a single value.
    int cuenta(const QString &sentencia) { return db->execute(sentencia).value(0, 0).toInt(); }

    // Members are destroyed only after the whole TearDown has run, which would be later than the
    // base's own cleaning up. That is why TearDown empties these two explicitly.
    std::vector<std::unique_ptr<TOKTTable>> tablas;
    std::unique_ptr<TModuloDatos> modulo;
};
// Only the TEST_P cases run through this instantiation. ContadoresPuesto is a plain TEST and takes
// no engine parameter.
INSTANTIATE_FOR_ENGINES(ContadoresDb);

// --- Counters ------------------------------------------------------------------------------------

TEST_P(ContadoresDb, SiguienteNumeroDeUnaTabla)
{
    // Opened while the table is empty and not reopened after the inserts below, so the counter has
    // to see rows stored after the component was opened.
    TOKTTable &vales = tabla(QStringLiteral("VALES"));
    // An empty table gives the increment.
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 1, -1, -1), 1);
    EXPECT_EQ(DatosContadores::ContadorLinea(QStringLiteral("VALES"), 1), 1);
    ejecutar({QStringLiteral("INSERT INTO VALES VALUES (3, 'X')"),
              QStringLiteral("INSERT INTO VALES VALUES (7, 'X')"),
              QStringLiteral("INSERT INTO VALES VALUES (40, 'X')")});
    // The highest number plus the increment: 40 + 1 = 41, and 40 + 5 = 45 on the next line. The
    // gaps between 3, 7 and 40 are not filled.
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 1, -1, -1), 41);
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 5, -1, -1), 45);
    EXPECT_EQ(DatosContadores::ContadorLinea(QStringLiteral("VALES"), 1), 41);
    // Bounds: the highest number within them; none within them gives the increment itself.
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 1, 1, 10), 8);
    // A bound of -1 leaves that side open. With 39 as the upper bound, 40 is left out and 7 + 1 =
    // 8.
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 1, -1, 39), 8);
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 1, 8, -1), 41);
    // No number lies between 10 and 20, so the answer is 1, which is itself below the lower bound.
    EXPECT_EQ(DatosContadores::ContadorLinea(vales, 1, 10, 20), 1);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(ContadoresDb, SiguienteLineaDeSuDocumento)
{
    ejecutar({QStringLiteral("INSERT INTO LINEAS VALUES ('A', 1, 1)"),
              QStringLiteral("INSERT INTO LINEAS VALUES ('A', 1, 2)"),
              QStringLiteral("INSERT INTO LINEAS VALUES ('A', 2, 9)"),
              QStringLiteral("INSERT INTO LINEAS VALUES ('B', 1, 5)"),
              QStringLiteral("INSERT INTO LINEAS VALUES ('O''X', 1, 3)")});
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    // The record being inserted carries its document; the number counts within it.
    lineas.Append();
    // Sets the leading key fields on the pending record and asks for the next value of the last
    // one, Linea. The same unposted record serves for each call.
    const auto siguiente = [&lineas](const QString &serie, int numero) {
        lineas.FieldByName(QStringLiteral("Serie"))->SetAsString(serie);
        lineas.FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
        return DatosContadores::ContadorLinea(lineas, 1, -1, -1);
    };
    EXPECT_EQ(siguiente(QStringLiteral("A"), 1), 3);
    EXPECT_EQ(siguiente(QStringLiteral("A"), 2), 10);
    EXPECT_EQ(siguiente(QStringLiteral("B"), 1), 6);
    EXPECT_EQ(siguiente(QStringLiteral("B"), 2), 1); // a new document
    EXPECT_EQ(siguiente(QStringLiteral("O'X"), 1), 4);
    // Taken as a plain value this names a series with no rows, hence 1. Read as part of the
    // statement, it would bring in lines of other documents and give a higher number.
    EXPECT_EQ(siguiente(QStringLiteral("A' OR '1'='1"), 1), 1);
    lineas.Cancel();
}

TEST_P(ContadoresDb, ContadorDeTexto)
{
    // Only values that read as numbers count: A12 is ignored, 0012 is twelve.
    ejecutar({QStringLiteral("INSERT INTO CODIGOS VALUES ('G', 'A12')"),
              QStringLiteral("INSERT INTO CODIGOS VALUES ('G', '0012')"),
              QStringLiteral("INSERT INTO CODIGOS VALUES ('G', '7')"),
              QStringLiteral("INSERT INTO CODIGOS VALUES ('H', '30')")});
    TOKTTable &codigos = tabla(QStringLiteral("CODIGOS"));
    codigos.Append();
    codigos.FieldByName(QStringLiteral("Grupo"))->SetAsString(QStringLiteral("G"));
    // Within group G the numeric values are 12 and 7, so 12 + 1 = 13. Compared as text, '7' would
    // come after '0012'. The 30 belongs to group H and does not count.
    EXPECT_EQ(DatosContadores::ContadorLinea(codigos, 1, -1, -1), 13);
    // The bounds apply to the numeric value as well: 12 exceeds 10, which leaves 7 + 1 = 8.
    EXPECT_EQ(DatosContadores::ContadorLinea(codigos, 1, -1, 10), 8);
    codigos.FieldByName(QStringLiteral("Grupo"))->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(DatosContadores::ContadorLinea(codigos, 1, -1, -1), 1);
    codigos.Cancel();
}

// --- Safe inserts --------------------------------------------------------------------------------

TEST_P(ContadoresDb, InsercionQueSaltaLosNumerosOcupados)
{
    const QString sentencia = QStringLiteral("INSERT INTO VALES (Numero, Puesto) VALUES (:N, 'A')");
    EXPECT_EQ(DatosContadores::DoInsertarRegistro(sentencia, QStringLiteral(":N"), 5), "5");
    // Other stations took 6 and 7 meanwhile.
    ejecutar({QStringLiteral("INSERT INTO VALES VALUES (6, 'B')"),
              QStringLiteral("INSERT INTO VALES VALUES (7, 'B')")});
    // 6 and 7 clash with the key and 8 goes in. The number actually used is returned, so the
    // caller must take it from the answer and not from what it asked for.
    EXPECT_EQ(DatosContadores::DoInsertarRegistro(sentencia, QStringLiteral(":N"), 6), "8");
    // Three attempts try 6, 7 and 8 and give the clash.
    const QString agotado = DatosContadores::DoInsertarRegistro(sentencia, QStringLiteral(":N"), 6,
                                                                QStringLiteral("MaxIteraciones=3"));
    EXPECT_TRUE(agotado.startsWith(QLatin1String("Error."))) << agotado.toStdString();
    EXPECT_TRUE(agotado.contains(QLatin1String("PRIMARY KEY"))) << agotado.toStdString();
    // The rows are 5, 6, 7 and 8; the exhausted call added none.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM VALES")), 4);
    // The options are a comma-separated list, and an extra entry or a trailing comma does not
    // disturb the limit. Four attempts try 6, 7, 8 and 9, and the last one is free.
    EXPECT_EQ(DatosContadores::DoInsertarRegistro(sentencia, QStringLiteral(":N"), 6,
                                                  QStringLiteral("Silenciosa,MaxIteraciones=4,")),
              "9");

    // A hundred attempts by default; "Ilimitadas" goes on until a number is free.
    QStringList ocupados;
    // Occupies 100 to 219, which is 120 numbers and so more than the default hundred attempts.
    // Starting at 100, the default stops after 199, while the unlimited call reaches 220.
    for (int n = 100; n < 220; ++n)
        ocupados.append(QStringLiteral("INSERT INTO VALES VALUES (%1, 'B')").arg(n));
    ejecutar(ocupados);
    EXPECT_TRUE(DatosContadores::DoInsertarRegistro(sentencia, QStringLiteral(":N"), 100)
                    .startsWith(QLatin1String("Error.")));
    EXPECT_EQ(DatosContadores::DoInsertarRegistro(sentencia, QStringLiteral(":N"), 100,
                                                  QStringLiteral("MaxIteraciones=Ilimitadas")),
              "220");

    // Another failure is given at once, and nothing is shown.
    const QString otro = DatosContadores::DoInsertarRegistro(
        QStringLiteral("INSERT INTO VALES (Numero, NoHay) VALUES (:N, 'A')"), QStringLiteral(":N"),
        300);
    // The unknown column fails with any number, so trying the next one would be pointless. The
    // text lacks the key's name, which distinguishes this failure from a run of clashes.
    EXPECT_TRUE(otro.startsWith(QLatin1String("Error."))) << otro.toStdString();
    EXPECT_FALSE(otro.contains(QLatin1String("PRIMARY KEY")));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(ContadoresDb, GrabarRegistroConElSiguienteNumeroLibre)
{
    ejecutar({QStringLiteral("INSERT INTO PARTES VALUES (25, 'B', 'ajeno')")});
    TOKTTable &partes = tabla(QStringLiteral("PARTES"));
    // Appending may load another window, whose fields are new: each record's field is looked up.
    const auto numeroParte = [&partes]() -> plat::Field & {
        return *partes.FieldByName(QStringLiteral("NumeroParte"));
    };

    // A free number is posted as it is, with no message.
    partes.Append();
    // The stored 25 gives 26, which nobody else takes before the post.
    numeroParte().SetAsInteger(DatosContadores::ContadorLinea(partes, 1, -1, -1));
    partes.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("primero"));
    EXPECT_TRUE(DatosContadores::GrabarRegistroSeguro(partes, numeroParte()));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Texto FROM PARTES WHERE NumeroParte = 26"))
                  .value(0, 0)
                  .toString(),
              QStringLiteral("primero"));
    EXPECT_TRUE(presentador->texts().isEmpty());

    // Another station takes the number read, and the one after it, before the post.
    partes.Append();
    // Reads 27, since 26 is now stored. The statements below take 27 and 28 while this record is
    // still pending, so the post has to end at 29.
    numeroParte().SetAsInteger(DatosContadores::ContadorLinea(partes, 1, -1, -1));
    partes.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("segundo"));
    ejecutar({QStringLiteral("INSERT INTO PARTES VALUES (27, 'B', 'ajeno')"),
              QStringLiteral("INSERT INTO PARTES VALUES (28, 'B', 'ajeno')")});
    EXPECT_TRUE(DatosContadores::GrabarRegistroSeguro(partes, numeroParte()));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Texto FROM PARTES WHERE NumeroParte = 29"))
                  .value(0, 0)
                  .toString(),
              QStringLiteral("segundo"));
    // The rows 25, 27 and 28 keep their text: the clash was resolved by renumbering the new
    // record, not by writing over another station's.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PARTES WHERE Texto = 'ajeno'")), 3);
    // Two numbers were skipped, but the user gets a single message with the final one.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList({QStringLiteral("El Numero Parte ha sido reasignado con el número 29")}));
}

TEST_P(ContadoresDb, GrabarRegistroQueFallaPorOtraCausa)
{
    TOKTTable &partes = tabla(QStringLiteral("PARTES"));
    partes.Append();
    plat::Field &campo = *partes.FieldByName(QStringLiteral("NumeroParte"));
    campo.SetAsInteger(1);
    // With the record pending, dropping its table makes the post fail for a reason that no other
    // number can cure.
    db->execute(QStringLiteral("DROP TABLE PARTES"));
    // The flags are set by hand to stand for a caller's transaction in progress with no errors so
    // far; the call under test must raise the second one.
    Servicios().TransaccionEnCurso = true;
    Servicios().TransaccionConErrores = false;
    // Not posted: the caller hears of it, the user is told why and the transaction will roll
    // back.
    EXPECT_FALSE(DatosContadores::GrabarRegistroSeguro(partes, campo));
    EXPECT_TRUE(Servicios().TransaccionConErrores);
    // The record is still being inserted, so its values are not lost and the caller decides
    // whether to retry or cancel.
    EXPECT_EQ(partes.State(), plat::DataSetState::Insert);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    // An ASSERT and not an EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.front().startsWith(
        QLatin1String("No ha sido posible grabar el registro. Motivo: ")));
    partes.Cancel();
}

TEST_P(ContadoresDb, ComandosEnCola)
{
    // Fixes the clock while the test runs, so that an empty date and the time "Auto" give values
    // that can be compared exactly.
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2026, 12, 14), QTime(10, 15, 0)));
    modulo->CodigoOperario = QStringLiteral("12");
    // The quotes and the line break are there on purpose: the command and its parameters must come
    // back from the table unchanged. The empty date stands for today and "Auto" for the current
    // time.
    const QString primero = modulo->InsertarComando(
        QStringLiteral("SELECT 'x' FROM T"), QStringLiteral("ModuloDatos.EjecutarSentenciaSQL"),
        QStringLiteral("linea1") + CRLF + QStringLiteral("O'Neil;2"), QStringLiteral("Terminal"),
        QString(), QStringLiteral("Auto"), QStringLiteral("I1"));
    EXPECT_EQ(primero, QStringLiteral("1"));
    // EstadoFinalizado among the parameters makes the row start as Finalizado instead of Encolado,
    // and it remains in the stored parameters. Here the date and time are given explicitly.
    const QString segundo = modulo->InsertarComando(
        QStringLiteral("Imprimir"), QStringLiteral("Impresion"),
        QStringLiteral("Copias=2,EstadoFinalizado"), QStringLiteral("Terminal"),
        QStringLiteral("25/03/2024"), QStringLiteral("9:05"), QString());
    EXPECT_EQ(segundo, QStringLiteral("2"));

    // Each row comes back as its columns joined by '|', with the line break inside the parameters
    // shown as '·' in the expected text.
    const QStringList filas = BasesDatosDbTest::filas(
        *db, QStringLiteral("SELECT Id, Comando, Funcion, Parametros, CodigoUsuario, "
                            "CodigoOperario, Estado, IdFromDevice, Origen, IdInstanciaQM "
                            "FROM QMANAGER ORDER BY Id"));
    const QString equipo = QSysInfo::machineHostName();
    EXPECT_EQ(filas,
              QStringList({QStringLiteral("1|SELECT 'x' FROM T|ModuloDatos.EjecutarSentenciaSQL|"
                                          "linea1·O'Neil;2|ADMIN|12|Encolado|") +
                               equipo + QStringLiteral("|Terminal|I1"),
                           QStringLiteral("2|Imprimir|Impresion|Copias=2,EstadoFinalizado|ADMIN|"
                                          "12|Finalizado|") +
                               equipo + QStringLiteral("|Terminal|")}));
    // Today and now, the time on the zero date.
    const plat::sql::Result fechas =
        db->execute(QStringLiteral("SELECT Fecha, Hora FROM QMANAGER ORDER BY Id"));
    const auto fecha = [&fechas](int fila, int columna) {
        return fechas.value(fila, columna).value<plat::DateTime>();
    };
    EXPECT_EQ(fecha(0, 0), plat::DateTime::fromDate(QDate(2026, 12, 14)));
    EXPECT_EQ(fecha(0, 1), plat::DateTime::fromTime(QTime(10, 15, 0)));
    // The date text is read as day/month/year, and an hour of one digit is accepted: "25/03/2024"
    // and "9:05".
    EXPECT_EQ(fecha(1, 0), plat::DateTime::fromDate(QDate(2024, 3, 25)));
    EXPECT_EQ(fecha(1, 1), plat::DateTime::fromTime(QTime(9, 5, 0)));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(ContadoresDb, ComandoQueNoPuedeEncolarse)
{
    // The table is rebuilt with only Id and Comando, so an insert that names the other columns
    // fails whatever the Id.
    db->execute(QStringLiteral("DROP TABLE QMANAGER"));
    db->execute(QStringLiteral("CREATE TABLE QMANAGER (Id INT NOT NULL, Comando VARCHAR(5) "
                               "NULL, CONSTRAINT QMANAGER_Clave1 PRIMARY KEY (Id))"));
    // A column the table lacks is no clash: it is said once and the answer is "Error".
    EXPECT_EQ(modulo->InsertarComando(QStringLiteral("A"), QStringLiteral("F"), QString(),
                                      QString(), QString(), QString(), QString()),
              QStringLiteral("Error"));
    // Exactly one warning shows that the failure was not retried with further numbers, each with
    // its own message.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1)
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM QMANAGER")), 0);
}

// Stations that number the same tables at the same moment, each a process of its own with its
// own services form and connection, as terminals on the shop floor are. Every row goes in once,
// each with a number no other row has.
TEST_P(ContadoresDb, PuestosSimultaneosNoRepitenNingunNumero)
{
    std::vector<std::unique_ptr<QProcess>> puestos;
    // The processes are all started before waiting for the first; waiting inside this loop would
    // run them one after another and there would be no competition for numbers.
    for (int p = 0; p < kContadoresPuestos; ++p) {
        const QString nombre = QStringLiteral("P%1").arg(p);
        puestos.push_back(lanzarPuesto(QStringLiteral("ContadoresPuesto.DISABLED_Anotar"),
                                       {{QString::fromLatin1(kContadoresVarPuesto), nombre}}));
    }
    for (int p = 0; p < kContadoresPuestos; ++p) {
        QProcess &puesto = *puestos[size_t(p)];
        // -1 waits without a time limit, as the duration depends on how often the stations block
        // each other.
        ASSERT_TRUE(puesto.waitForFinished(-1));
        const QString salida = QString::fromUtf8(puesto.readAll());
        // Checked before the exit code, which has a meaning only when the process ended normally.
        ASSERT_EQ(puesto.exitStatus(), QProcess::NormalExit) << salida.toStdString();
        ASSERT_EQ(puesto.exitCode(), 0) << salida.toStdString();
        // An exit code of 0 is not enough: a child that skipped its test, or whose filter matched
        // none, also ends with 0. This line appears only if one test really passed.
        ASSERT_TRUE(salida.contains(QLatin1String("[  PASSED  ] 1 test"))) << salida.toStdString();
        // Informative only: takes what follows the label in the child's output, up to the end of
        // the line. The label must match the one the child prints.
        std::cout << GetElementoLista(1, salida, QStringLiteral("Partes renumerados: "))
                         .section(u'\n', 0, 0)
                         .toStdString()
                  << " renumerados en P" << p << std::endl;
    }

    constexpr int total = kContadoresPuestos * kContadoresAltas;
    // Table, number column and column holding the station's name. For QMANAGER the name was stored
    // in Funcion.
    for (const auto &[tabla, campo, puesto] :
         {std::tuple{"VALES", "Numero", "Puesto"}, std::tuple{"QMANAGER", "Id", "Funcion"},
          std::tuple{"PARTES", "NumeroParte", "Puesto"}}) {
        // The total shows that no row was lost, and the distinct count that no number was
        // repeated; both must be 3 x 40 = 120.
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT %1) FROM %2").arg(campo, tabla));
        EXPECT_EQ(r.value(0, 0).toInt(), total) << tabla;
        EXPECT_EQ(r.value(0, 1).toInt(), total) << tabla;
        for (int p = 0; p < kContadoresPuestos; ++p) {
            // Counted per station too, since a correct total alone would hide rows recorded under
            // the wrong name.
            EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'P%3'")
                                 .arg(tabla, puesto)
                                 .arg(p)),
                      kContadoresAltas)
                << tabla << " P" << p;
        }
    }
}

// One station of the test above: runs only when that test starts it.
TEST(ContadoresPuesto, DISABLED_Anotar)
{
    // Empty when the process was not launched as a station. The test then skips, even if someone
    // runs the disabled tests by hand.
    const QString catalogo = AmbitoPuesto::Catalogo();
    if (catalogo.isEmpty())
        GTEST_SKIP() << "sólo como puesto de PuestosSimultaneosNoRepitenNingunNumero";
    AmbitoPuesto puesto(60000);
    auto &presentador = puesto.presentador;
    // Renumbering is expected here: its messages are collected, not shown.
    fGENEINIC().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    TModuloDatos modulo(&plat::Component::Application());
    {
        // The inner block destroys the table component before the messages are checked and before
        // the module and the station's surroundings go.
        TOKTTable partes(&fGENEINIC());
        partes.SetDatabaseName(catalogo);
        partes.SetTableName(QStringLiteral("PARTES"));
        partes.Open();
        contadoresAnotarComoPuesto(qEnvironmentVariable(kContadoresVarPuesto), partes);
    }
    // Silent mode puts the renumbering notices in MensajeProceso, where they are counted below, so
    // a text in the presenter means something else went wrong.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // How often another station took the number first, for whoever reads the output.
    std::cout << "Partes renumerados: "
              << fGENEINIC().MensajeProceso.count(QLatin1String("reasignado")) << std::endl;
}
