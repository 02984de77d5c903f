#pragma once

// The attendance, warehouse and production data modules on each engine, on the model database
// as the company's, for the tests that take marks into production reports. The data:
// - schedule 5 (08:00-17:00, break 13:00-14:00) on every day of calendar 1 around the cases'
//   day; operators 7 (rate 12) and 8 (rate 10) on that calendar;
// - centres TORNO (rate 25) and FRESA (rate 30); incidences 3 (imputable) and 4 (not);
// - order 6001 of 100 shafts EJE (standard price 40) in warehouse "" (no warehouse control):
//   sequence 10 turns them on TORNO (operation 10, no control plan) and sequence 20 mills them
//   on FRESA (operation 20, plans "G1 G2": G1 does not count pieces, G2 does); each shaft uses
//   0.5 bars BARRA (standard price 2) at operation 10;
// - bonus activities 80 (no control), 60 (imputable stop) and 0 (other stop); production
//   parameters at standard price, no automatic operator time.
#include "modulo_presencia.h"
#include "production/modulo_produccion.h"
#include "production/modulo_sistema_produccion.h"
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/datetime.h"

#include <memory>

class ProduccionDbTest : public BasesDatosDbTest
{
protected:
    static plat::DateTime hora(int h, int m = 0, int s = 0)
    {
        return plat::DateTime::encodeTime(h, m, s);
    }
    static plat::DateTime dia(int desplazamiento = 0)
    {
        return plat::DateTime::encodeDate(2025, 3, 10).addDays(desplazamiento);
    }
    static QVariant valor(plat::DateTime d) { return QVariant::fromValue(d); }

    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"HORARIO", "CALENDAR", "CALENOPE", "OPERARIO", "PROCESO",  "INCIDENC", "MARCAJE",
              "PARTE",   "PARTMAT",  "BONO",     "PARAPRIM", "PARAPROD", "PARAPRES", "GCNTROL",
              "ORDEN",   "OORDEN",   "CORDEN",   "ARTICULO", "MOVIMTO",  "PARAALMA", "LPEDIDOC"}) {
            ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") +
                                                                  QLatin1String(tabla),
                                                              QStringLiteral("Database"))
                            .Correcto)
                << tabla;
        }
        db->execute(QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, "
                                   "HoraInicio1, HoraFinal1, HoraInicioParada, HoraFinalParada, "
                                   "NumeroHoras) VALUES (5, 'Fijo', 'Diurno', ?, ?, ?, ?, 8)"),
                    {valor(hora(8)), valor(hora(17)), valor(hora(13)), valor(hora(14))});
        for (int d = -5; d <= 3; ++d) {
            db->execute(QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) "
                                       "VALUES (1, ?, 5)"),
                        {valor(dia(d))});
        }
        db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario, "
                                   "TarifaHoraria) VALUES (7, 'Siete', 1, 12), "
                                   "(8, 'Ocho', 1, 10)"));
        db->execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES "
                                   "('TORNO', 'Torno', 25), ('FRESA', 'Fresadora', 30)"));
        db->execute(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion, Imputable) VALUES "
                                   "(3, 'Avería', 'SI'), (4, 'Médico', 'NO')"));
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, AjusteTiempoAHorario, "
                                   "DiasHorizonte) VALUES (1, 'SI', 1)"));
        db->execute(QStringLiteral("INSERT INTO PARAPRIM (IdRegistro, ActANoControl, "
                                   "ActParadaImputable, ActParadaNoImputable) VALUES "
                                   "(1, 80, 60, 0)"));
        db->execute(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, "
                                   "AsignarTiempoOperarioAuto, RecalculoCosteAutomatico, "
                                   "SolicitarDtoMateriales, OperarioPorDefecto) VALUES "
                                   "(1, 'A Precio Standard', 'NO', 'NO', 'NO', 0)"));
        db->execute(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, "
                                   "ControlNumeroLote, ControlVersion, ControlUbicaciones) "
                                   "VALUES (1, 'NO', 'NO', 'NO', 'NO')"));
        db->execute(QStringLiteral("INSERT INTO GCNTROL (Codigo, Descripcion, PiezasContables) "
                                   "VALUES ('G1', 'Visual', 'NO'), ('G2', 'Final', 'SI')"));
        db->execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard) "
                                   "VALUES ('EJE', 'Eje', 40), ('BARRA', 'Barra', 2)"));
        db->execute(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, CodigoAlmacen, "
                                   "Situacion) VALUES (6001, 'EJE', '', 'Lanzada')"));
        db->execute(QStringLiteral(
            "INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion, "
            "Cantidad, CodigoProceso, CodigoGama, TiempoPreparacionPrev, TiempoEjecucionPrev, "
            "UnidadTiempo, TipoOperacion, Tarifa, OperacionPERT) VALUES "
            "(6001, 10, 'EJE', 10, 100, 'TORNO', '', 0.5, 0.1, 'Horas', 'Interna', 25, ''), "
            "(6001, 20, 'EJE', 20, 100, 'FRESA', 'G1 G2', 0.25, 0.05, 'Horas', 'Interna', 30, "
            "'')"));
        db->execute(QStringLiteral(
            "INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, NumeroOperacion, "
            "Cantidad, Descripcion, Tipo, Precio, DescuentoManual) VALUES "
            "(6001, 'EJE', 'BARRA', 10, 0.5, 'Barra', 'Pieza', 2, 'NO')"));

        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        presencia->Parametros->Close();
        ASSERT_TRUE(presencia->ParametrosOK());
        ModuloSistemaAlmacen().InstalarServicios();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        ModuloSistemaProduccion().InstalarServicios();
        produccion = std::make_unique<TMDProduccion>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        produccion.reset();
        almacen.reset();
        presencia.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // A mark; an invalid QVariant leaves its column to the default.
    struct Marca
    {
        int numero;
        int operario;
        plat::DateTime fecha;
        plat::DateTime hora;
        QString tipo;
        QVariant orden = QVariant();
        QVariant secuencia = QVariant();
        QVariant buenas = QVariant();
        QVariant defectuosas = QVariant();
        QVariant avance = QVariant();
        QVariant observaciones = QVariant();
        QVariant incidencia = QVariant();
        QVariant centro = QVariant();
    };

    void marcar(const Marca &m)
    {
        db->execute(QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                                   "TipoMarcaje, NumeroOrden, NumeroSecuencia, PiezasBuenas, "
                                   "PiezasDefectuosas, GradoAvance, Observaciones, "
                                   "CodigoIncidencia, CodigoProceso, TraspasadoProduccion) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NO')"),
                    {m.numero, m.operario, valor(m.fecha), valor(m.hora), m.tipo, m.orden,
                     m.secuencia, m.buenas, m.defectuosas, m.avance, m.observaciones, m.incidencia,
                     m.centro});
    }

    // A value as the expectations write it: "-" for null, dates as yyyy-MM-dd, times as
    // HH:mm:ss, numbers with up to 6 significant digits (an engine may keep fewer than 15).
    static QString texto(const QVariant &x, bool EsFecha)
    {
        if (x.isNull())
            return QStringLiteral("-");
        if (x.metaType() == QMetaType::fromType<plat::DateTime>()) {
            return x.value<plat::DateTime>().toQDateTime().toString(
                EsFecha ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("HH:mm:ss"));
        }
        if (x.metaType().id() == QMetaType::Double)
            return QString::number(x.toDouble(), 'g', 6);
        return x.toString().trimmed();
    }

    // The rows of a statement, values joined by "|"; the columns whose index is in Fechas are
    // dates, other date-times are times.
    QStringList lineas(const QString &Sentencia, const QList<int> &Fechas = {},
                       const QVariantList &Valores = {})
    {
        const plat::sql::Result r = db->execute(Sentencia, Valores);
        QStringList resultado;
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList v;
            for (int c = 0; c < r.columnCount(); ++c)
                v.append(texto(r.value(f, c), Fechas.contains(c)));
            resultado.append(v.join(u'|'));
        }
        return resultado;
    }

    // Number and flag of every mark, in number order.
    QStringList marcajes()
    {
        return lineas(
            QStringLiteral("SELECT Numero, TraspasadoProduccion FROM MARCAJE ORDER BY Numero"));
    }

    int contar(const QString &Sentencia) { return db->execute(Sentencia).value(0, 0).toInt(); }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;
};
