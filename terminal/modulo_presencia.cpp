// The attendance data module's components, its life cycle and the attendance parameters.
#include "modulo_presencia.h"
#include "puerto_serie.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "services/marco_formularios.h"

#include "base/errors.h"
#include "dataset/field.h"

namespace modulo_presencia {

const QString kMensajeParametros =
    QStringLiteral("¡No es posible leer los parámetros de presencia (tabla PARAPRES)!");

template <typename T> T *nombrar(T *componente, const char *nombre, const char *tabla = nullptr)
{
    componente->SetName(QString::fromLatin1(nombre));
    if constexpr (std::is_same_v<T, TOKTTable>) {
        if (tabla)
            componente->SetTableName(QString::fromLatin1(tabla));
    }
    return componente;
}

} // namespace modulo_presencia

TMDPresencia *TMDPresencia::s_instancia = nullptr;

TMDPresencia::TMDPresencia(plat::Component *owner, SesionEmpresa &Sesion)
    : plat::Component(owner)
    , Parametros(new TOKTTable(this))
    , Lectura(new TOKTTable(this))
    , Marcaje(new TOKTTable(this))
    , Temporal(new TOKTTable(this))
    , Horario(new TOKTTable(this))
    , Parte(new TOKTTable(this))
    , GControl(new TOKTTable(this))
    , Proceso(new TOKTTable(this))
    , Diario(new TOKTTable(this))
    , TemporalIncidencias(new TOKTTable(this))
    , Bono(new TOKTTable(this))
    , Partef(new TOKTTable(this))
    , UInterna(new TOKTTable(this))
    , Query(new TOKTQuery(this))
    , DiarioIncidencias(new TOKTQuery(this))
    , QryMarcaje(new TOKTQuery(this))
    , Serial1(new TSerial(this))
    , m_sesion(Sesion)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de presencia ya existe."));
    SetName(QStringLiteral("MDPresencia"));
    using modulo_presencia::nombrar;
    nombrar(Parametros, "Parametros", "PARAPRES");
    nombrar(Lectura, "Lectura", "LECTURA");
    nombrar(Marcaje, "Marcaje", "MARCAJE");
    nombrar(Temporal, "Temporal");
    nombrar(Horario, "Horario", "HORARIO");
    nombrar(Parte, "Parte", "PARTE");
    nombrar(GControl, "GControl", "GCNTROL");
    nombrar(Proceso, "Proceso", "PROCESO");
    nombrar(Diario, "Diario", "MARCAJE");
    nombrar(TemporalIncidencias, "TemporalIncidencias");
    nombrar(Bono, "Bono", "BONO");
    nombrar(Partef, "Partef", "PARTEF");
    nombrar(UInterna, "UInterna", "UDADINT");
    nombrar(Query, "Query");
    nombrar(DiarioIncidencias, "DiarioIncidencias");
    nombrar(QryMarcaje, "QryMarcaje");
    // The line as the terminals need it: received bytes raise no event (no OnMessage), they
    // are read by the poll itself; failures reach Serial1Error.
    Serial1->SetName(QStringLiteral("Serial1"));
    Serial1->SetRxEventMode(eOpModes::rxMessage);
    Serial1->SetMessageStartChar(0);
    Serial1->SetMessageEndChar(3);
    Serial1->SetMessageAppendCount(1);
    Serial1->SetNotifyErrors(eNotifyErr::neEvent);
    Serial1->SetOnError([this](TSerial &Sender) { Serial1Error(Sender); });
    Lectura->SetOnFilterRecord(
        [this](plat::DataSet &DataSet, bool &Accept) { LecturaFilterRecord(DataSet, Accept); });
    s_instancia = this;
    ModuloDatosCreate();
}

TMDPresencia::~TMDPresencia()
{
    MDPresenciaDestroy();
    if (s_instancia == this)
        s_instancia = nullptr;
}

void TMDPresencia::ModuloDatosCreate()
{
    Marco().ConfigurarForm(*this);
    ControlComunicacionesConfigurado = false;
    CalculoInicializado = false;
    // The creation goes on whatever the answer: ParametrosOK has said why, and every action
    // that needs the parameters asks again.
    ParametrosOK();
}

void TMDPresencia::MDPresenciaDestroy()
{
    DesconectarPuerto();
}

bool TMDPresencia::ParametrosOK()
{
    // The framework's opening treats a table that exists but cannot be read as a fatal error,
    // which would end the program. The parameters are tried here first, so that such a failure
    // is a warning and only the action that needs them ends; a missing table goes on to the
    // framework, which creates it from the structure files.
    if (!Parametros->Active()) {
        try {
            Parametros->SetDatabaseName(m_sesion.BaseEmpresa().DatabaseName());
            Parametros->Open();
        } catch (const std::exception &error) {
            try {
                Parametros->Close();
            } catch (const std::exception &) {
                // Closed all the same.
            }
            if (!EsErrorTablaNoExiste(error)) {
                MensajeAviso(modulo_presencia::kMensajeParametros + QStringLiteral(" Motivo: ") +
                             TextoDeError(error));
                return false;
            }
        }
    }
    // On an open table the framework's opening reads the row again.
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros)) {
        LecturaParametros.invalidate();
        MensajeAviso(modulo_presencia::kMensajeParametros);
        return false;
    }
    LecturaParametros.start();
    return true;
}

QVariant TMDPresencia::Parametro(const QString &Campo)
{
    // The row read a moment ago serves the parameters an action reads one after another, and
    // the actions of the next seconds: reading it at every call was one statement for each
    // parameter of every mark.
    const bool vigente = Parametros->Active() && LecturaParametros.isValid() &&
                         LecturaParametros.elapsed() < VigenciaParametrosMs;
    if (!vigente && !ParametrosOK())
        throw plat::SilentAbort();
    const plat::Field *campo = Parametros->FindField(Campo);
    if (!campo || Parametros->IsEmpty())
        return QVariant();
    return campo->Value();
}

bool TMDPresencia::OperarioPresente(int CodigoOperario, plat::DateTime Fecha,
                                    plat::DateTime Hora) const
{
    Q_UNUSED(CodigoOperario);
    Q_UNUSED(Fecha);
    Q_UNUSED(Hora);
    return true;
}

TMDPresencia &MDPresencia()
{
    if (!TMDPresencia::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de presencia no existe."));
    return *TMDPresencia::Instancia();
}
