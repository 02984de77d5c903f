#pragma once

// The print control's database tests: company 1 with its general parameters, CTRLIMPR and
// ORDENES (the documents printed), and format OT printing one page per order with the order's
// number; stations of their own process print on the same catalogs.
#include "printing/motor_impresion_db_test_support.h"

#include "data/database.h"
#include "datamodule/identificador_puesto.h"
#include "datamodule/modulo_datos.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/regional.h"
#include "sql/values.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace control_impresion_prueba {

inline const char *const kVarOrdenes = "DUVUROV_CONTROL_ORDENES";
inline const char *const kVarVeces = "DUVUROV_CONTROL_VECES";
inline const char *const kVarPuesto = "DUVUROV_CONTROL_PUESTO";
inline const char *const kVarGeneral = "DUVUROV_CONTROL_GENERAL";
// A file whose appearance starts every station's prints at the same moment.
inline const char *const kVarSalida = "DUVUROV_CONTROL_SALIDA";
// The PDF file a station writes, and the pages after which it stops where it stands (the
// station that is killed half-way through its run).
inline const char *const kVarDestino = "DUVUROV_CONTROL_DESTINO";
inline const char *const kVarPaginasHastaParar = "DUVUROV_CONTROL_PARAR";

inline const char *const kFormatoControl = R"([SISTEMA]
Margenes=10;10
[CABECERA]
Font=Arial;12
Text=0;10;0;Orden;I
Camp=30;10;0;NumeroOrden;I
)";

// The engine's header table filled with Ordenes; keyed by NumeroOrden unless ConClave is false.
inline void llenarOrdenes(TfGENELIMP &Motor, const QStringList &Ordenes, bool ConClave = true)
{
    ASSERT_TRUE(fGENEINIC().CreacionTablaOK(
        *Motor.Temporal,
        QStringLiteral("Tabla Temporal\r\n/C/1/NumeroOrden/ftString/60/") +
            (ConClave ? QStringLiteral("*") : QString()) +
            QStringLiteral("\r\n/C/2/Importe/ftFloat/0/") +
            (ConClave ? QStringLiteral("\r\n/I/1/<Primary>/NumeroOrden") : QString()),
        -1));
    plat::sql::Connection &c = *Motor.Temporal->Connection();
    for (const QString &orden : Ordenes)
        c.execute(QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() +
                      QStringLiteral(" (NumeroOrden, Importe) VALUES (?, 1)"),
                  {orden});
    Motor.Temporal->Open();
}

// The orders a PDF holds, one page each, in page order; none when there is no file.
inline QStringList ordenesImpresas(const QString &Archivo)
{
    if (!QFile::exists(Archivo))
        return {};
    QStringList ordenes;
    static const QRegularExpression orden(QStringLiteral("Orden\\s+(\\S+)"));
    for (const QString &pagina : PaginasPDF(Archivo))
        ordenes.append(orden.match(pagina).captured(1));
    return ordenes;
}

// One run of the engine over Ordenes to the PDF file Archivo (removed first).
inline QStringList imprimirOrdenes(const QStringList &Ordenes, const QString &Archivo)
{
    QFile::remove(Archivo);
    {
        TfGENELIMP motor;
        llenarOrdenes(motor, Ordenes);
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + Archivo;
        motor.ImprimirDocumento();
    }
    return ordenesImpresas(Archivo);
}

// What a station started by the concurrency tests stands on: the parent's company and general
// catalogs, a station and session of its own, the general data module of company 1.
class EstacionImpresion
{
public:
    EstacionImpresion()
        : puesto(120000)
    {
        const int numero = qEnvironmentVariableIntValue(kVarPuesto);
        configurarConexionPrueba(*fGENEINIC().DatabaseGeneral, qEnvironmentVariable(kVarGeneral));
        Servicios().AliasBaseDatosGeneral = qEnvironmentVariable(kVarGeneral);
        FijarIdentificadorPuesto(QStringLiteral("PUESTO") + QString::number(numero));
        Servicios().SesionSQL = 100 + numero;
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ProtocoloImpreso() = GlobalesImpreso();
        ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("OT");
        ProtocoloImpreso().OmitirDialogoImpresora = true;
    }

    QStringList imprimir(const QStringList &Ordenes)
    {
        return imprimirOrdenes(Ordenes, carpeta.filePath(QStringLiteral("puesto.pdf")));
    }

    // Waits (up to a minute) for the parent's start signal.
    static void esperarSalida()
    {
        const QString salida = qEnvironmentVariable(kVarSalida);
        for (int i = 0; i < 6000 && !salida.isEmpty() && !QFile::exists(salida); ++i)
            QThread::msleep(10);
    }

    AmbitoPuesto puesto;
    QTemporaryDir carpeta;
    std::unique_ptr<TModuloDatos> modulo;
};

} // namespace control_impresion_prueba

using namespace control_impresion_prueba;

class ControlImpresionDb : public MotorImpresionDb
{
protected:
    void SetUp() override
    {
        MotorImpresionDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"USUARIO", "EMPRESA"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("DatabaseGeneral"), QString()));
        }
        for (const char *tabla : {"PARAGENE", "CTRLIMPR"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"));
        empresaActual().execute(
            QStringLiteral("CREATE TABLE ORDENES (NumeroOrden VARCHAR(60) NOT NULL, "
                           "CONSTRAINT ORDENES_Clave1 PRIMARY KEY (NumeroOrden))"));
        empresaActual().execute(
            QStringLiteral("INSERT INTO ORDENES (NumeroOrden) VALUES ('OF-1'), ('OF-2')"));
        formato(QStringLiteral("OT"), QString::fromUtf8(kFormatoControl));
        empresaActual().execute(
            QStringLiteral("UPDATE IMPRESO SET TablaControlImpresion = 'ORDENES'"));
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ASSERT_TRUE(modulo->ParamGenerales->Active());
        presentador->clear();
    }

    void TearDown() override
    {
        modulo.reset();
        MotorImpresionDb::TearDown();
    }

    // The general print-control parameter and format OT's own mode.
    void modos(const QString &General, const QString &Formato)
    {
        empresaActual().execute(QStringLiteral("UPDATE PARAGENE SET ControlImpresionGeneral = ?"),
                                {General});
        empresaActual().execute(QStringLiteral("UPDATE IMPRESO SET ControlImpresion = ?"),
                                {Formato});
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    QStringList imprimir(const QStringList &Ordenes)
    {
        return imprimirOrdenes(Ordenes, pdf(QStringLiteral("control.pdf")));
    }

    // CTRLIMPR in Id order: Id|CodigoImpreso|NombreTabla|ClaveRegistro|date|time|user, the
    // time checked to lie on the zero date.
    QStringList log()
    {
        const plat::sql::Result r = empresaActual().execute(
            QStringLiteral("SELECT Id, CodigoImpreso, NombreTabla, ClaveRegistro, Fecha, Hora, "
                           "CodigoUsuario FROM CTRLIMPR ORDER BY Id"));
        QStringList lineas;
        for (int f = 0; f < r.rowCount(); ++f) {
            plat::DateTime fecha, hora;
            EXPECT_TRUE(plat::sql::dateTimeOf(r.value(f, 4), fecha));
            EXPECT_TRUE(plat::sql::dateTimeOf(r.value(f, 5), hora));
            EXPECT_EQ(hora.datePart().value(), 0.0);
            EXPECT_EQ(fecha.timePart().value(), 0.0);
            lineas.append(
                QStringList({r.value(f, 0).toString(), r.value(f, 1).toString(),
                             r.value(f, 2).toString(), r.value(f, 3).toString(),
                             plat::regional::dateToStr(fecha),
                             plat::regional::formatDateTime(QStringLiteral("hh:nn:ss"), hora),
                             r.value(f, 6).toString()})
                    .join(u'|'));
        }
        return lineas;
    }

    // A station that prints Ordenes (joined by ",") to the PDF file Destino and stops for good
    // once its run has drawn Paginas pages, saying "PARADO" (to be killed there).
    std::unique_ptr<QProcess> puestoQueSePara(const QString &Ordenes, const QString &Destino,
                                              int Paginas)
    {
        return lanzarPuesto(
            QStringLiteral("ControlImpresionPuestos.DISABLED_PuestoQueSePara"),
            {{QString::fromLatin1(kVarOrdenes), Ordenes},
             {QString::fromLatin1(kVarPuesto), QStringLiteral("9")},
             {QString::fromLatin1(kVarGeneral), general},
             {QString::fromLatin1(kVarDestino), Destino},
             {QString::fromLatin1(kVarPaginasHastaParar), QString::number(Paginas)}});
    }

    // Station p printing Ordenes (joined by ",") Veces times.
    std::unique_ptr<QProcess> puesto(int p, const QString &Ordenes, int Veces)
    {
        return lanzarPuesto(QStringLiteral("ControlImpresionPuestos.DISABLED_Puesto"),
                            {{QString::fromLatin1(kVarOrdenes), Ordenes},
                             {QString::fromLatin1(kVarVeces), QString::number(Veces)},
                             {QString::fromLatin1(kVarPuesto), QString::number(p)},
                             {QString::fromLatin1(kVarGeneral), general},
                             {QString::fromLatin1(kVarSalida), salida()}});
    }

    // The start signal's file, and the signal given once every station is ready.
    QString salida() const { return carpeta.filePath(QStringLiteral("salida")); }
    void darSalida(std::vector<std::unique_ptr<QProcess>> &Puestos)
    {
        for (auto &p : Puestos)
            ASSERT_TRUE(p->waitForStarted());
        QThread::msleep(1500); // each station opens its connections and data module
        QFile f(salida());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    plat::ScopedClock reloj{plat::DateTime::fromDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))};
    plat::Component propietario;
    std::unique_ptr<TModuloDatos> modulo;
};
