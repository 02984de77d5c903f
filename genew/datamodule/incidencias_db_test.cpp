#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include "base/clock.h"

#include <QWidget>

#include <memory>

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
        CodigoEmpresaActual = 3;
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
    NivelCapturaIncidencias = QStringLiteral("Ninguno");
    form().GeneracionIncidenciaAplicacion(QStringLiteral("No se graba"), QString(), nullptr);
    NivelCapturaIncidencias = QStringLiteral("Maximo");
    modulo->GeneracionIncidenciaAplicacion(QStringLiteral("Con ventana"), QString(), &ventana);
    modulo.reset();
    form().GeneracionIncidenciaAplicacion(QStringLiteral("Sin módulo"), QString(), nullptr);

    EXPECT_EQ(incidencias(),
              QStringList({"1|ADMIN|3|Fallo sin emisor|Prueba|",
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
