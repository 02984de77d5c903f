// Reads that fail, on each engine: the attendance and manufacturing data modules then end the
// action or hand the error to their caller, never an incidence without its row, a schedule 0, a
// time of 0, an order "that does not exist" written into a reading or parameters read as off.
// Each case puts one table out of reach (or, where the framework would make a missing table
// anew, in place of one that cannot be read) and asks.
#include "data/sesion_empresa.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/modulo_datos.h"

#include "base/clock.h"
#include "base/datetime.h"

#include <functional>
#include <memory>

namespace lecturas_fallidas_presencia_db_test {

using plat::DateTime;
using Kind = plat::Presenter::Kind;

class LecturasFallidasPresenciaDb : public ConLecturasFallidas<BasesDatosDbTest>
{
protected:
    static DateTime hora(int h, int m = 0) { return DateTime::encodeTime(h, m, 0); }
    static DateTime dia() { return DateTime::encodeDate(2025, 3, 10); }
    static QVariant valor(DateTime d) { return QVariant::fromValue(d); }

    void SetUp() override
    {
        ConLecturasFallidas<BasesDatosDbTest>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reloj = std::make_unique<plat::ScopedClock>(dia().addSeconds(18 * 3600));
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
        for (const char *tabla :
             {"HORARIO", "CALENDAR", "CALENOPE", "OPERARIO", "UDADINT", "ORDENF", "INCIDENC",
              "MARCAJE", "LECTURA", "PARAPRES", "PARTEF", "PARAFABR", "SERIE"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        db->execute(QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, "
                                   "HoraInicio1, HoraFinal1, NumeroHoras) VALUES (5, 'Fijo', "
                                   "'Diurno', ?, ?, 8)"),
                    {valor(hora(8)), valor(hora(16))});
        db->execute(QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) VALUES "
                                   "(1, ?, 5)"),
                    {valor(dia())});
        db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario) "
                                   "VALUES (7, 'Siete', 1)"));
        db->execute(QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion) VALUES "
                                   "(5001, 'Orden')"));
        db->execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoProceso) "
                                   "VALUES (5001, '10', 'TORNO')"));
        db->execute(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion, Imputable, "
                                   "HorasMaximoAno) VALUES (3, 'Médico', 'NO', 20)"));
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte, "
                                   "DiasHorizonteHasta) VALUES (1, 1, 0)"));
        db->execute(QStringLiteral("INSERT INTO PARAFABR (IdRegistro, Series, "
                                   "IncluirGastosEnCostes) VALUES (1, 'NO', 'SI')"));
        presencia->Parametros->Close();
        ASSERT_TRUE(presencia->ParametrosOK());
        fabricacion->Parametros->Close();
        ASSERT_TRUE(DatosAperturaTablas::AbrirEIniciarTablaOK(*fabricacion->Parametros));
    }

    void TearDown() override
    {
        fabricacion.reset();
        presencia.reset();
        modulo.reset();
        reloj.reset();
        ConLecturasFallidas<BasesDatosDbTest>::TearDown();
    }

    // The readings of a run: a plain entry and exit, a fabrication start and end on order 5001's
    // unit 10 and an incidence, all pending again.
    void lecturas()
    {
        db->execute(QStringLiteral("DELETE FROM LECTURA"));
        db->execute(QStringLiteral("DELETE FROM MARCAJE"));
        const QString alta = QStringLiteral(
            "INSERT INTO LECTURA (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
            "MarcajeTraspasado, NumeroOrden, UnidadInterna, CodigoIncidencia) VALUES "
            "(?, 7, ?, ?, ?, 'NO', ?, ?, ?)");
        const QVariant n;
        db->execute(alta, {1, valor(dia()), valor(hora(8)), QStringLiteral("Indefinido"), n, n, n});
        db->execute(alta,
                    {2, valor(dia()), valor(hora(16)), QStringLiteral("Indefinido"), n, n, n});
        db->execute(alta, {3, valor(dia()), valor(hora(9)), QStringLiteral("Fabricacion"), 5001,
                           QStringLiteral("10"), n});
        db->execute(alta, {4, valor(dia()), valor(hora(10)), QStringLiteral("Fabricacion"), 5001,
                           QStringLiteral("10"), n});
        db->execute(alta,
                    {5, valor(dia()), valor(hora(11)), QStringLiteral("Incidencia"), n, n, 3});
    }

    // What a run left of readings Desde and after: flagged or remarked, and the marks written.
    QStringList huella(int Desde = 1)
    {
        return filas(*db, QStringLiteral("SELECT Numero, MarcajeTraspasado, Observaciones FROM "
                                         "LECTURA WHERE Numero >= %1 ORDER BY Numero")
                              .arg(Desde)) +
               filas(*db, QStringLiteral("SELECT NumeroLectura, TipoMarcaje, NumeroHorario FROM "
                                         "MARCAJE WHERE NumeroLectura >= %1 ORDER BY "
                                         "NumeroLectura, Numero")
                              .arg(Desde));
    }

    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<TMDFabricacion> fabricacion;
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasPresenciaDb);

TEST_P(LecturasFallidasPresenciaDb, UnaLecturaFallidaLlegaAlQueLlama)
{
    TMDPresencia::LineaIncidencia linea;
    const auto traspasar = [&] { presencia->TraspasarMarcajes(0); };
    struct Caso
    {
        const char *rutina;
        const char *tabla;
        bool ilegible;
        std::function<void()> llamar;
        Llega llega;
    } const casos[] = {
        {"DesencadenaListaIncidencias", "INCIDENC", false,
         [&] { presencia->DesencadenaListaIncidencias(QStringLiteral("3;1,5;Ausencia"), linea); },
         Llega::ErrorSQL},
        // The schedules' table, which a creation could not open, cannot be opened now either.
        {"CalcularDatosHorario", "HORARIO", true,
         [&] {
             presencia->Horario->Close();
             presencia->CalcularDatosHorario(7, dia());
         },
         Llega::FinDeLaAccion},
        {"CalculaHorasIncidencia", "HORARIO", true,
         [&] {
             presencia->Horario->Close();
             presencia->CalculaHorasIncidencia(7, dia(), dia(), 3, 0);
         },
         Llega::FinDeLaAccion},
        {"CalculaTiempoSegunMarcajes", "HORARIO", true,
         [&] {
             presencia->Horario->Close();
             presencia->CalculaTiempoSegunMarcajes(7, dia(), hora(8), dia(), hora(16));
         },
         Llega::FinDeLaAccion},
        {"CalculaNumeroHorario", "HORARIO", true,
         [&] {
             presencia->Horario->Close();
             presencia->CalculaNumeroHorario(7, dia(), hora(8), hora(16));
         },
         Llega::FinDeLaAccion},
        {"CalculaNumeroHorarioCalendario", "HORARIO", true,
         [&] {
             presencia->Horario->Close();
             presencia->CalculaNumeroHorarioCalendario(1, dia(), hora(8), hora(16));
         },
         Llega::FinDeLaAccion},
        {"CalculaTiempoCalendario", "HORARIO", true,
         [&] {
             presencia->Horario->Close();
             presencia->CalculaTiempoCalendario(1, dia(), hora(8), dia(), hora(16));
         },
         Llega::FinDeLaAccion},
        // Readings into marks: nothing is written from a question that failed.
        {"TraspasarMarcajes (tabla de lecturas)", "LECTURA", true,
         [&] {
             presencia->Lectura->Close();
             traspasar();
         },
         Llega::FinDeLaAccion},
        {"TraspasarMarcajes (horario de la presencia)", "HORARIO", true, traspasar,
         Llega::FinDeLaAccion},
        {"TraspasarMarcajes (unidad de la orden)", "UDADINT", true, traspasar,
         Llega::FinDeLaAccion},
        {"TraspasarMarcajes (incidencia)", "INCIDENC", true, traspasar, Llega::FinDeLaAccion},
        // Manufacturing parameters that a creation could not open.
        {"NuevoNumeroOrden", "PARAFABR", true,
         [&] {
             fabricacion->Parametros->Close();
             fabricacion->NuevoNumeroOrden(0);
         },
         Llega::FinDeLaAccion},
        {"SituacionUnidadINT", "PARAFABR", true,
         [&] {
             fabricacion->Parametros->Close();
             fabricacion->SituacionUnidadINT(5001, QStringLiteral("10"));
         },
         Llega::FinDeLaAccion},
    };

    // With every table in reach, the same questions answer without a word, and a run turns the
    // readings into marks.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        lecturas();
        EXPECT_NO_THROW(c.llamar());
    }
    ASSERT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_FALSE(linea.Imputable);
    lecturas();
    traspasar();
    EXPECT_EQ(huella(),
              QStringList({"1|SI|", "2|SI|", "3|SI|", "4|SI|", "5|SI|", "1|Entrada|5", "2|Salida|5",
                           "3|Inicio Trabajo|0", "4|Final Trabajo|0", "5|Incidencia|0"}));

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        lecturas();
        presentador->clear();
        const std::function<void()> reponer = apartar(c.tabla, c.ilegible);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(comoLlega(c.llamar), c.llega);
        // A failure that ends the action has been told; a database error is the caller's.
        if (c.llega == Llega::FinDeLaAccion) {
            EXPECT_FALSE(presentador->texts().isEmpty());
        } else {
            EXPECT_TRUE(presentador->texts().isEmpty())
                << presentador->texts().join(u'\n').toStdString();
        }
        reponer();
        ASSERT_FALSE(HasFatalFailure());
        // No reading was remarked as missing its order or incidence, and the run stopped
        // there: the last reading is neither flagged nor marked (the ones before the failure
        // may have gone through).
        EXPECT_EQ(filas(*db, QStringLiteral("SELECT Numero FROM LECTURA WHERE Observaciones "
                                            "<> ''")),
                  QStringList());
        EXPECT_EQ(huella(5), QStringList({"5|NO|"}));
    }
}

} // namespace lecturas_fallidas_presencia_db_test
