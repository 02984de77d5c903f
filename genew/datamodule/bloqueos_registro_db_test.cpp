#include "bloqueos_registro.h"
#include "datamodule/modulo_datos.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "common/rutinas_texto.h"
#include "sql/sql_error.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <iostream>
#include <memory>
#include <vector>

namespace {

// What a station started by the tests below is told to do by its parent. "Intentar:F1,F2,...":
// tries each lock in turn and tells "F=OK" or "F=ERROR"; "Contar": takes the lock
// kBloqueosFuncionConteo kBloqueosVueltas times and adds one to CONTEO under it.
const char *const kBloqueosVarOrden = "DUVUROV_BLOQUEO_ORDEN";
constexpr int kBloqueosPuestos = 3;
constexpr int kBloqueosVueltas = 30;
const QString kBloqueosFuncionConteo = QStringLiteral("Conteo de piezas");

// The counter that stations raise under the lock, and how many are inside at once.
const QString kBloqueosTablaConteo =
    QStringLiteral("CREATE TABLE CONTEO (Id INT DEFAULT 0 NOT NULL, Valor INT DEFAULT 0 NOT NULL, "
                   "Dentro INT DEFAULT 0 NOT NULL, CONSTRAINT CONTEO_Clave1 PRIMARY KEY (Id))");

QString bloqueosDato(const QString &sentencia)
{
    const ResultadoSentenciaSQL r =
        DatosSentencias::EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"));
    if (!r.Correcto)
        throw plat::sql::SqlError(r.TipoError, r.Motivo);
    return r.Texto;
}

// Under the lock: marks itself inside, reads the counter, writes it back plus one (a lost
// update if another station did the same meanwhile) and leaves. True when it was alone.
bool bloqueosContarUnaVez()
{
    bloqueosDato(QStringLiteral("UPDATE CONTEO SET Dentro = Dentro + 1 WHERE Id = 1"));
    const QString fila =
        bloqueosDato(QStringLiteral("SELECT Dentro, Valor FROM CONTEO WHERE Id = 1"));
    const int dentro = fila.section(u'|', 0, 0).toInt();
    const int valor = fila.section(u'|', 1, 1).toInt();
    // A while inside, so that stations without the lock would meet here.
    QThread::msleep(5);
    bloqueosDato(QStringLiteral("UPDATE CONTEO SET Valor = %1, Dentro = Dentro - 1 WHERE Id = 1")
                     .arg(valor + 1));
    if (dentro != 1)
        std::cout << "Dentro: " << fila.toStdString() << std::endl;
    return dentro == 1;
}

} // namespace

class BloqueosDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presentador->clear(); // what the module's creation said is not these tests' concern
    }

    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    QStringList idsLOCKTAB()
    {
        return filas(*db, QStringLiteral("SELECT IdRegistro FROM LOCKTAB ORDER BY IdRegistro"));
    }

    // A station of its own (a process with its own services form, module and connection) given
    // an order; its output.
    QString puesto(const QString &orden)
    {
        const std::unique_ptr<QProcess> proceso = lanzarPuestoBloqueos(orden);
        EXPECT_TRUE(proceso->waitForFinished(-1));
        const QString salida = QString::fromUtf8(proceso->readAll());
        EXPECT_EQ(proceso->exitCode(), 0) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QLatin1String("[  PASSED  ] 1 test"))) << salida.toStdString();
        return salida;
    }

    std::unique_ptr<QProcess> lanzarPuestoBloqueos(const QString &orden)
    {
        return lanzarPuesto(QStringLiteral("BloqueosPuesto.DISABLED_Actuar"),
                            {{QString::fromLatin1(kBloqueosVarOrden), orden}});
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(BloqueosDb);

TEST_P(BloqueosDb, UnBloqueoPorModuloYSuFilaQueda)
{
    // Without a lock, releasing does nothing.
    modulo->LockTableOFF();
    // The first lock of a function adds its row (LOCKTAB itself is created when missing).
    modulo->LockTableON(QStringLiteral("Cierre de lote"));
    EXPECT_EQ(idsLOCKTAB(), QStringList{QStringLiteral("Cierre de lote")});
    // While it is held, another lock, even of another function, is not taken.
    modulo->LockTableON(QStringLiteral("Etiquetas"));
    EXPECT_EQ(idsLOCKTAB(), QStringList{QStringLiteral("Cierre de lote")});
    modulo->LockTableOFF();
    modulo->LockTableOFF();
    // Released, the row stays; a name that differs in case or trailing blanks is the same row,
    // and a name with a quote is a value like any other.
    modulo->LockTableON(QStringLiteral("CIERRE DE LOTE  "));
    modulo->LockTableOFF();
    modulo->LockTableON(QStringLiteral("O'Neil'); DROP TABLE LOCKTAB; --"));
    modulo->LockTableOFF();
    EXPECT_EQ(idsLOCKTAB(), (QStringList{QStringLiteral("Cierre de lote"),
                                         QStringLiteral("O'Neil'); DROP TABLE LOCKTAB; --")}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A lock held here cannot be taken by another station, under the same name in any case, until
// it is released; other names are free meanwhile. The module's end releases its lock too.
TEST_P(BloqueosDb, OtroPuestoNoTomaElBloqueoRetenido)
{
    modulo->LockTableON(QStringLiteral("Cierre de lote"));
    const QString ocupado = puesto(QStringLiteral("Intentar:Cierre de lote,CIERRE DE LOTE,Otro"));
    EXPECT_TRUE(ocupado.contains(QLatin1String("Cierre de lote=ERROR"))) << ocupado.toStdString();
    EXPECT_TRUE(ocupado.contains(QLatin1String("CIERRE DE LOTE=ERROR"))) << ocupado.toStdString();
    EXPECT_TRUE(ocupado.contains(QLatin1String("Otro=OK"))) << ocupado.toStdString();

    modulo->LockTableOFF();
    const QString liberado = puesto(QStringLiteral("Intentar:Cierre de lote"));
    EXPECT_TRUE(liberado.contains(QLatin1String("Cierre de lote=OK"))) << liberado.toStdString();

    modulo->LockTableON(QStringLiteral("Cierre de lote"));
    EXPECT_TRUE(puesto(QStringLiteral("Intentar:Cierre de lote"))
                    .contains(QLatin1String("Cierre de lote=ERROR")));
    modulo.reset();
    EXPECT_TRUE(puesto(QStringLiteral("Intentar:Cierre de lote"))
                    .contains(QLatin1String("Cierre de lote=OK")));
}

// Stations that take the same lock at the same moment, each a process of its own, raise a
// counter by reading and writing it back: with the lock no station is ever inside with
// another, and no raise is lost.
TEST_P(BloqueosDb, PuestosSimultaneosNuncaCompartenElBloqueo)
{
    ejecutar({kBloqueosTablaConteo, QStringLiteral("INSERT INTO CONTEO VALUES (1, 0, 0)")});
    // LOCKTAB exists (the stations would otherwise race to create it); the row does not, so
    // they race to add it.
    ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("SELECT * FROM LOCKTAB"),
                                                      QStringLiteral("Database"))
                    .Correcto);
    std::vector<std::unique_ptr<QProcess>> puestos;
    for (int p = 0; p < kBloqueosPuestos; ++p)
        puestos.push_back(lanzarPuestoBloqueos(QStringLiteral("Contar")));
    for (auto &proceso : puestos) {
        ASSERT_TRUE(proceso->waitForFinished(-1));
        const QString salida = QString::fromUtf8(proceso->readAll());
        ASSERT_EQ(proceso->exitCode(), 0) << salida.toStdString();
        ASSERT_TRUE(salida.contains(QLatin1String("[  PASSED  ] 1 test"))) << salida.toStdString();
    }
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Valor, Dentro FROM CONTEO")),
              QStringList{QStringLiteral("%1|0").arg(kBloqueosPuestos * kBloqueosVueltas)});
}

TEST_P(BloqueosDb, HoraDelServidor)
{
    const QRegularExpression fecha(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    const QRegularExpression hora(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    const QRegularExpression fechaHora(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    for (const auto &[opciones, forma] :
         {std::pair{QString(), &fechaHora}, std::pair{QStringLiteral("DateTime"), &fechaHora},
          std::pair{QStringLiteral("Silenciosa,Date"), &fecha},
          std::pair{QStringLiteral("Time"), &hora}}) {
        const QString texto = DatosBloqueos::GetServerDateTime(opciones);
        EXPECT_TRUE(forma->match(texto).hasMatch())
            << opciones.toStdString() << ": " << texto.toStdString();
    }
    // The date is today's, day first (the server runs on this machine; its zone may be UTC).
    const QDateTime antes = QDateTime::currentDateTime();
    const QString hoy = DatosBloqueos::GetServerDateTime(QStringLiteral("Date"));
    const QDateTime despues = QDateTime::currentDateTime();
    QStringList dias;
    for (const QDateTime &momento : {antes, despues, antes.toUTC(), despues.toUTC()})
        dias.append(momento.date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(dias.contains(hoy)) << hoy.toStdString();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// One station of the tests above: runs only when one of them starts it.
TEST(BloqueosPuesto, DISABLED_Actuar)
{
    if (AmbitoPuesto::Catalogo().isEmpty())
        GTEST_SKIP() << "sólo como puesto de las pruebas de bloqueos";
    const QString orden = qEnvironmentVariable(kBloqueosVarOrden);
    // A lock held elsewhere is waited for a short while when only trying, long when counting.
    AmbitoPuesto puesto(orden == QLatin1String("Contar") ? 120000 : 300);
    auto &presentador = puesto.presentador;
    TModuloDatos modulo(&plat::Component::Application());
    presentador->clear(); // what the module's creation said is not this station's concern

    if (orden == QLatin1String("Contar")) {
        int solapes = 0;
        for (int i = 0; i < kBloqueosVueltas; ++i) {
            modulo.LockTableON(kBloqueosFuncionConteo);
            if (!bloqueosContarUnaVez())
                ++solapes;
            modulo.LockTableOFF();
        }
        EXPECT_EQ(solapes, 0);
    } else {
        const QStringList funciones = orden.section(u':', 1).split(u',');
        for (const QString &funcion : funciones) {
            try {
                modulo.LockTableON(funcion);
                std::cout << funcion.toStdString() << "=OK" << std::endl;
            } catch (const plat::sql::SqlError &error) {
                std::cout << funcion.toStdString() << "=ERROR " << error.what() << std::endl;
            }
            modulo.LockTableOFF();
        }
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}
