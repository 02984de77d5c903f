#include "formulario_terminal.h"

#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "testing/test_support.h"

#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <memory>

namespace marcajes_concurrentes_db_test {

// What a station is told by its parent: its operator code and how many marks to register.
const char *const kVarOperario = "DUVUROV_TERMINAL_OPERARIO";
const char *const kVarMarcas = "DUVUROV_TERMINAL_MARCAS";
constexpr int kTerminales = 8;
constexpr int kMarcasPorTerminal = 2000;

// The marks of operator Codigo: their count, and how many distinct times they hold (each mark
// of a station has a time of its own, so a doubled mark shows as count > distinct times).
std::pair<int, int> cuentaMarcas(plat::sql::Connection &db, int Codigo)
{
    const plat::sql::Result filas =
        db.execute(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Hora) FROM MARCAJE WHERE "
                                  "CodigoOperario = ?"),
                   {Codigo});
    return {filas.value(0, 0).toInt(), filas.value(0, 1).toInt()};
}

} // namespace marcajes_concurrentes_db_test

using namespace marcajes_concurrentes_db_test;

// A terminal of its own process: registers its marks as an operator whose code its parent gave,
// one second apart on its clock, and reports each mark once it is written ("MARCA i numero").
TEST(MarcajesConcurrentes, DISABLED_Terminal)
{
    if (AmbitoPuesto::Catalogo().isEmpty())
        GTEST_SKIP() << "started only by the concurrency tests";
    AmbitoPuesto puesto(120000);
    TModuloDatos modulo(&plat::Component::Application());
    const int operario = qEnvironmentVariableIntValue(kVarOperario);
    const int marcas = qEnvironmentVariableIntValue(kVarMarcas);
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(0, 0, 0)));
    TfZULTPRIN terminal(&plat::Component::Application());
    for (int i = 0; i < marcas; ++i) {
        terminal.CodigoOperario = QString::number(operario);
        QString resultado;
        terminal.RegistrarMarcaje(QStringLiteral("Entrada"), resultado);
        ASSERT_EQ(resultado, QStringLiteral("OK"))
            << puesto.presentador->texts().join(u'\n').toStdString();
        std::printf("MARCA %d %d\n", i, terminal.NumeroUltimoMarcaje());
        std::fflush(stdout);
        reloj.clock().advanceSeconds(1);
    }
}

class MarcajesConcurrentes : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TModuloDatos modulo(&plat::Component::Application());
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("MARCAJE"), QStringLiteral("Database"),
                                              QString()));
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAPRES"),
                                              QStringLiteral("Database"), QString()));
    }

    std::unique_ptr<QProcess> terminal(int Operario, int Marcas)
    {
        return lanzarPuesto(QStringLiteral("MarcajesConcurrentes.DISABLED_Terminal"),
                            {{QString::fromLatin1(kVarOperario), QString::number(Operario)},
                             {QString::fromLatin1(kVarMarcas), QString::number(Marcas)}});
    }
};
INSTANTIATE_FOR_ENGINES(MarcajesConcurrentes);

TEST_P(MarcajesConcurrentes, CadaMarcaUnaVez)
{
    std::vector<std::unique_ptr<QProcess>> terminales;
    for (int t = 1; t <= kTerminales; ++t)
        terminales.push_back(terminal(t, kMarcasPorTerminal));
    for (auto &proceso : terminales) {
        ASSERT_TRUE(proceso->waitForFinished(1500000));
        const QByteArray salida = proceso->readAll();
        ASSERT_EQ(proceso->exitCode(), 0) << salida.right(2000).toStdString();
        EXPECT_EQ(salida.count("MARCA "), kMarcasPorTerminal);
    }
    for (int t = 1; t <= kTerminales; ++t)
        EXPECT_EQ(cuentaMarcas(*db, t), std::make_pair(kMarcasPorTerminal, kMarcasPorTerminal));
    const plat::sql::Result total =
        db->execute(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Numero), MIN(Numero), "
                                   "MAX(Numero) FROM MARCAJE"));
    const int marcas = kTerminales * kMarcasPorTerminal;
    EXPECT_EQ(total.value(0, 0).toInt(), marcas);
    EXPECT_EQ(total.value(0, 1).toInt(), marcas);
    EXPECT_EQ(total.value(0, 2).toInt(), 1);
    EXPECT_EQ(total.value(0, 3).toInt(), marcas);
}

TEST_P(MarcajesConcurrentes, TerminalMatadoNoPierdeNiRepite)
{
    // Three terminals run through; a fourth is killed at random moments, five times, each time
    // as another operator (so each run's marks are told apart).
    std::vector<std::unique_ptr<QProcess>> terminales;
    for (int t = 1; t <= 3; ++t)
        terminales.push_back(terminal(t, 600));
    auto *azar = QRandomGenerator::global();
    for (int vez = 0; vez < 5; ++vez) {
        const int operario = 100 + vez;
        std::unique_ptr<QProcess> victima = terminal(operario, 100000);
        ASSERT_TRUE(victima->waitForStarted());
        QThread::msleep(azar->bounded(1500, 4000));
        victima->kill();
        ASSERT_TRUE(victima->waitForFinished(60000));
        // Every mark it reported is there, once.
        const QList<QByteArray> lineas = victima->readAllStandardOutput().split('\n');
        QList<int> numeros;
        for (const QByteArray &linea : lineas) {
            if (linea.startsWith("MARCA "))
                numeros.append(linea.split(' ').value(2).toInt());
        }
        for (const int numero : std::as_const(numeros)) {
            const plat::sql::Result fila =
                db->execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE Numero = ? AND "
                                           "CodigoOperario = ?"),
                            {numero, operario});
            EXPECT_EQ(fila.value(0, 0).toInt(), 1) << numero;
        }
        const auto [cuenta, distintas] = cuentaMarcas(*db, operario);
        EXPECT_EQ(cuenta, distintas) << "doubled marks of run " << vez;
        // At most the mark being written when it died is there without a report.
        EXPECT_GE(cuenta, numeros.size());
        EXPECT_LE(cuenta, numeros.size() + 1);
    }
    for (auto &proceso : terminales) {
        ASSERT_TRUE(proceso->waitForFinished(600000));
        ASSERT_EQ(proceso->exitCode(), 0) << proceso->readAll().right(2000).toStdString();
    }
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(cuentaMarcas(*db, t), std::make_pair(600, 600));
    // The table reads whole afterwards.
    const plat::sql::Result total =
        db->execute(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Numero) FROM MARCAJE"));
    EXPECT_EQ(total.value(0, 0).toInt(), total.value(0, 1).toInt());
    EXPECT_FALSE(db->execute(QStringLiteral("SELECT SUM(PiezasBuenas), MAX(TipoMarcaje) FROM "
                                            "MARCAJE"))
                     .value(0, 1)
                     .isNull());
}
