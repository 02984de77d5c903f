// The services form's transactions: one at a time for the whole program, on one of its
// connections with the paired plain connection joined.
//
// States, kept in the process-wide flags of the services values:
//   idle        neither flag                      -> open (IniciarTransaccion succeeds)
//   open        TransaccionEnCurso                -> idle (a commit or a rollback)
//   with errors TransaccionEnCurso and            -> idle (a rollback; IntentarFinalizar...
//               TransaccionConErrores                and the clean-up never commit it)
// A failed start goes back to idle; a failed commit or rollback keeps the state it had.
#include "geneinic.h"

#include "common/valores_servicios.h"

#include "common/mensajes.h"
#include "data/component_routines.h"
#include "data/conexion_ado.h"
#include "data/database.h"

#include <algorithm>

namespace transacciones {

const QString kYaHayTransaccion =
    QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente.");
const QString kNoCompletada =
    QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
const QString kNoCompletadaCierre =
    QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");
const QString kPreguntaSinCambios =
    QStringLiteral("¿Realmente desea finalizar la transacción sin grabar los cambios realizados?");
const QString kNoSePuedeFinalizar = QStringLiteral("¡No se puede finalizar la transacción!");
const QString kProcesoAnterior = QStringLiteral(
    "Un proceso anterior no ha finalizado correctamente y la aplicación cerrará la transacción "
    "de forma autómática. Compruebe que sus últimas acciones realizadas han sido registradas y "
    "después continúe con el proceso actual, si lo desea.");

// The plain connection that joins a transaction of `conexion`: ADOConnection for Database,
// ADOConnectionAlt for DatabaseAlt, when it has a connection string; none otherwise.
TConexionADO *pareja(const TfGENEINIC &servicios, const TOKTDatabase *conexion)
{
    TConexionADO *ado = nullptr;
    if (conexion == servicios.Database)
        ado = servicios.ADOConnection;
    else if (conexion == servicios.DatabaseAlt)
        ado = servicios.ADOConnectionAlt;
    return ado && !ado->ConnectionString().isEmpty() ? ado : nullptr;
}

bool enTransaccion(TOKTDatabase *conexion, TConexionADO *ado)
{
    return conexion->InTransaction() || (ado && ado->InTransaction());
}

// Commits (or rolls back) the connection's open transaction, then its pair's.
void terminar(TOKTDatabase *conexion, TConexionADO *ado, bool confirmar)
{
    if (conexion->InTransaction()) {
        if (confirmar)
            conexion->Commit();
        else
            conexion->Rollback();
    }
    if (ado && ado->InTransaction()) {
        if (confirmar)
            ado->CommitTrans();
        else
            ado->RollbackTrans();
    }
}

void limpiarIndicadores()
{
    Servicios().TransaccionEnCurso = false;
    Servicios().TransaccionConErrores = false;
}

} // namespace transacciones

bool TfGENEINIC::IniciarTransaccion(TOKTDatabase *TransDatabase)
{
    TOKTDatabase *conexion = TransDatabase ? TransDatabase : Database;
    bool correcto = true;
    if (!conexion->InTransaction()) {
        TConexionADO *ado = transacciones::pareja(*this, conexion);
        try {
            conexion->StartTransaction();
            if (ado && !ado->InTransaction())
                ado->BeginTrans();
            m_conexionTransaccion = conexion;
        } catch (const std::exception &) {
            // Nothing stays started: the connection's half goes back.
            try {
                if (conexion->InTransaction())
                    conexion->Rollback();
            } catch (const std::exception &) {
            }
            correcto = false;
        }
    }
    Servicios().TransaccionEnCurso = correcto;
    return correcto;
}

bool TfGENEINIC::IntentarIniciarTransaccionOK(TOKTDatabase *TransDatabase)
{
    if (Servicios().TransaccionEnCurso || Servicios().TransaccionConErrores) {
        MensajeAviso(transacciones::kYaHayTransaccion);
        return false;
    }
    return IniciarTransaccion(TransDatabase);
}

bool TfGENEINIC::FinalizarTransaccion(TOKTDatabase *TransDatabase)
{
    TOKTDatabase *conexion = TransDatabase ? TransDatabase : Database;
    try {
        transacciones::terminar(conexion, transacciones::pareja(*this, conexion), true);
    } catch (const std::exception &error) {
        MensajeAviso(transacciones::kNoSePuedeFinalizar + QStringLiteral(". Mensaje Original: ") +
                     TextoDeError(error));
        return false;
    }
    transacciones::limpiarIndicadores();
    return true;
}

bool TfGENEINIC::IntentarFinalizarTransaccionOK(TOKTDatabase *TransDatabase)
{
    if (!Servicios().TransaccionConErrores)
        return FinalizarTransaccion(TransDatabase);
    MensajeAviso(transacciones::kNoCompletada);
    FinalizarTransaccionSinCambiosSinConfirmar(TransDatabase);
    return false;
}

bool TfGENEINIC::FinalizarTransaccionSinCambios(TOKTDatabase *TransDatabase)
{
    TOKTDatabase *conexion = TransDatabase ? TransDatabase : Database;
    TConexionADO *ado = transacciones::pareja(*this, conexion);
    if (transacciones::enTransaccion(conexion, ado)) {
        QString respuesta;
        MensajePregunta(transacciones::kPreguntaSinCambios, QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
        try {
            transacciones::terminar(conexion, ado, false);
        } catch (const std::exception &) {
            MensajeAviso(transacciones::kNoSePuedeFinalizar);
            return false;
        }
    }
    transacciones::limpiarIndicadores();
    return true;
}

bool TfGENEINIC::FinalizarTransaccionSinCambiosSinConfirmar(TOKTDatabase *TransDatabase)
{
    TOKTDatabase *conexion = TransDatabase ? TransDatabase : Database;
    try {
        transacciones::terminar(conexion, transacciones::pareja(*this, conexion), false);
    } catch (const std::exception &error) {
        MensajeAviso(transacciones::kNoSePuedeFinalizar + QStringLiteral(" Mensaje: ") +
                     TextoDeError(error));
        return false;
    }
    transacciones::limpiarIndicadores();
    return true;
}

bool TfGENEINIC::CheckHayTransaccionActivaNOK()
{
    if (!Servicios().TransaccionEnCurso)
        return true;
    MensajeAviso(transacciones::kProcesoAnterior);
    if (Servicios().TransaccionConErrores)
        MensajeAviso(transacciones::kNoCompletadaCierre);
    // What was left open is rolled back, never committed: whether its work was complete is not
    // known. The connection it was started on may be any; the form's own are looked at too.
    std::vector<TOKTDatabase *> conexiones = ConexionesAplicacion();
    if (m_conexionTransaccion && std::find(conexiones.begin(), conexiones.end(),
                                           m_conexionTransaccion.data()) == conexiones.end()) {
        conexiones.push_back(m_conexionTransaccion.data());
    }
    bool cerradas = true;
    for (TOKTDatabase *conexion : conexiones) {
        try {
            transacciones::terminar(conexion, transacciones::pareja(*this, conexion), false);
        } catch (const std::exception &error) {
            MensajeAviso(transacciones::kNoSePuedeFinalizar + QStringLiteral(" Mensaje: ") +
                         TextoDeError(error));
            cerradas = false;
        }
    }
    if (cerradas)
        transacciones::limpiarIndicadores();
    m_conexionTransaccion.clear();
    return false;
}
