// The Terminal before a database that does not answer: its failures told in its own words, the
// action that ends with one message, and the Display that follows whether the station's
// connections answer (see "The database's availability" in formulario_terminal.h).
#include "formulario_terminal_conexion.h"

#include "common/servicios_aplicacion.h"
#include "formulario_terminal.h"

#include "common/mensajes.h"
#include "data/database.h"
#include "data/estado_conexion.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "datamodule/registro_log.h"
#include "datamodule/sentencias_sql.h"

#include "base/clock.h"
#include "sql/connection.h"

#include <QApplication>
#include <QPointer>

#include <utility>

namespace formulario_terminal_conexion {

// Whether Segundos have passed on the clock seam since Desde (or the clock went back). Half a
// millisecond of slack: a clock moved by whole seconds lands exactly on the interval.
bool hanPasado(plat::DateTime Desde, plat::DateTime Ahora, int Segundos)
{
    const double transcurridos = (Ahora.value() - Desde.value()) * 86400.0;
    return transcurridos < 0 || transcurridos >= Segundos - 0.0005;
}

// The company connection when the services form has one open; nullptr otherwise.
plat::sql::Connection *conexionEmpresa()
{
    ServiciosAplicacion *servicios = ServiciosInstalados();
    if (!servicios || !servicios->ConexionEmpresa().Connected())
        return nullptr;
    return &servicios->ConexionEmpresa().Conexion();
}

} // namespace formulario_terminal_conexion

// --- Failures ------------------------------------------------------------------------------------

FalloBaseDatosTerminal::FalloBaseDatosTerminal(const std::exception &Causa,
                                               const QString &Consecuencia)
    : FalloBaseDatosTerminal(TipoFalloBaseDatos(Causa), Consecuencia)
{
    RegistrarFalloBaseDatos(Causa, Consecuencia);
}

FalloBaseDatosTerminal::FalloBaseDatosTerminal(plat::sql::SqlError::Kind Tipo,
                                               const QString &Consecuencia)
    : plat::DatabaseError(TextoFalloBaseDatos(Tipo, Consecuencia))
    , m_tipo(Tipo)
    , m_consecuencia(Consecuencia)
{}

plat::sql::SqlError::Kind TipoFalloBaseDatos(const std::exception &Causa)
{
    if (const auto *terminal = dynamic_cast<const FalloBaseDatosTerminal *>(&Causa))
        return terminal->Tipo();
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Causa))
        return sql->kind();
    return plat::sql::SqlError::Kind::Other;
}

QString TextoFalloBaseDatos(plat::sql::SqlError::Kind Tipo, const QString &Consecuencia)
{
    using Kind = plat::sql::SqlError::Kind;
    QString causa;
    switch (Tipo) {
    case Kind::Unreachable:
        causa = QStringLiteral("Sin conexión con la base de datos");
        break;
    case Kind::Busy:
    case Kind::Timeout:
    case Kind::Deadlock:
        causa = QStringLiteral("La base de datos está ocupada por otro puesto");
        break;
    case Kind::Full:
        causa = QStringLiteral("El disco o la base de datos está lleno");
        break;
    case Kind::Login:
    case Kind::Denied:
    case Kind::MissingDatabase:
        causa = QStringLiteral("La base de datos no permite el acceso");
        break;
    default:
        causa = QStringLiteral("Error de la base de datos");
        break;
    }
    return Consecuencia.isEmpty() ? causa : causa + QStringLiteral(": ") + Consecuencia;
}

bool EsFalloDisponibilidad(const std::exception &Causa)
{
    using Kind = plat::sql::SqlError::Kind;
    if (!dynamic_cast<const plat::sql::SqlError *>(&Causa) &&
        !dynamic_cast<const FalloBaseDatosTerminal *>(&Causa))
        return false;
    switch (TipoFalloBaseDatos(Causa)) {
    case Kind::Unreachable:
    case Kind::Busy:
    case Kind::Timeout:
    case Kind::Deadlock:
    case Kind::Full:
    case Kind::Login:
    case Kind::Denied:
    case Kind::MissingDatabase:
        return true;
    default:
        return false;
    }
}

void RegistrarFalloBaseDatos(const std::exception &Causa, const QString &Consecuencia)
{
    QString texto = QStringLiteral("Terminal: ") + Consecuencia + QStringLiteral(". Motivo: ");
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Causa)) {
        texto += sql->message();
        if (!sql->engineText().isEmpty())
            texto += QStringLiteral(" Motor: ") + sql->engineText();
        if (!sql->statement().isEmpty())
            texto += QStringLiteral(" Sentencia SQL: ") + sql->statement();
    } else {
        texto += QString::fromUtf8(Causa.what());
    }
    try {
        DatosRegistroLog::RegistrarLog(texto);
    } catch (const std::exception &) {
        // The log is a help, not a condition of the action.
    }
}

plat::sql::Result ConsultaTerminal(const QString &Sentencia, const QVariantList &Valores,
                                   const QString &Consecuencia)
{
    try {
        plat::sql::Connection &conexion = Sesion().Conexion();
        try {
            return conexion.execute(Sentencia, Valores);
        } catch (const plat::sql::SqlError &fallo) {
            if (!DatosSentencias::CreacionTablasTrasFallo(fallo, Sentencia,
                                                          QStringLiteral("Database")))
                throw;
        }
        return conexion.execute(Sentencia, Valores);
    } catch (const FalloBaseDatosTerminal &) {
        throw;
    } catch (const plat::DatabaseError &fallo) {
        throw FalloBaseDatosTerminal(fallo, Consecuencia);
    }
}

void AbrirConsultaTerminal(TOKTQuery &Consulta, const QString &Consecuencia)
{
    try {
        try {
            Consulta.Open();
            return;
        } catch (const plat::sql::SqlError &fallo) {
            if (!DatosSentencias::CreacionTablasTrasFallo(fallo, Consulta.SQL(),
                                                          Consulta.DatabaseName()))
                throw;
        }
        Consulta.Open();
    } catch (const FalloBaseDatosTerminal &) {
        throw;
    } catch (const plat::DatabaseError &fallo) {
        throw FalloBaseDatosTerminal(fallo, Consecuencia);
    }
}

// --- The Terminal's actions ----------------------------------------------------------------------

void TfZULTPRIN::EjecutarAccion(const std::function<void()> &Accion)
{
    const QPointer<TfZULTPRIN> terminal(this);
    if (m_accionesEnCurso == 0)
        m_falloMostrado = false;
    ++m_accionesEnCurso;
    struct Fin
    {
        const QPointer<TfZULTPRIN> &terminal;
        ~Fin()
        {
            if (terminal)
                terminal->terminarAccion();
        }
    } fin{terminal};
    try {
        Accion();
    } catch (const FalloBaseDatosTerminal &fallo) {
        if (terminal) {
            terminal->MostrarFalloBaseDatos(fallo);
            terminal->InicializarDatosMarcaje();
        }
    } catch (const plat::sql::SqlError &fallo) {
        // A statement of the framework or the data modules that an action called: told in the
        // Terminal's words all the same.
        if (terminal) {
            terminal->MostrarFalloBaseDatos(
                FalloBaseDatosTerminal(fallo, QStringLiteral("la operación no se ha completado")));
            terminal->InicializarDatosMarcaje();
        }
    } catch (const plat::SilentAbort &) {
        // Whoever ended it has said why.
        if (terminal)
            terminal->InicializarDatosMarcaje();
    }
}

void TfZULTPRIN::terminarAccion()
{
    if (--m_accionesEnCurso > 0)
        return;
    // An action that lost the connection without a message of its own (its failure was shown by
    // another window, or nothing it did needed the database afterwards) leaves the Display
    // saying so.
    if (!ConexionDisponible() && !mensajeRetenido())
        BorrarMensajeDisplay();
}

void TfZULTPRIN::MostrarFalloBaseDatos(const FalloBaseDatosTerminal &Fallo)
{
    MostrarMensajeDisplay(QStringLiteral("Error"), Fallo.message());
    // One box per action: a later failure of the same action (after a follow-up's) is left to
    // the Display.
    if (AccionEnCurso() && std::exchange(m_falloMostrado, true))
        return;
    MensajeAviso(Fallo.message());
}

// --- The database's availability -----------------------------------------------------------------

bool TfZULTPRIN::ConexionDisponible() const
{
    return EstadoConexion::Instancia().Disponible();
}

void TfZULTPRIN::vigilarConexion()
{
    connect(&EstadoConexion::Instancia(), &EstadoConexion::DisponibilidadCambiada, this,
            [this](bool Disponible) { disponibilidadCambiada(Disponible); });
    if (!ConexionDisponible())
        m_ultimaComprobacion = plat::now();
}

void TfZULTPRIN::disponibilidadCambiada(bool Disponible)
{
    m_avisoRestablecida = false;
    if (!Disponible) {
        // The first check comes an interval after the loss was found.
        m_ultimaComprobacion = plat::now();
        // An action in hand says it with its own failure; otherwise the Display says it now.
        if (!AccionEnCurso())
            BorrarMensajeDisplay();
        return;
    }
    // An action's own statement that opened the connection again: its outcome is what the
    // Display shows.
    if (AccionEnCurso())
        return;
    MostrarMensajeDisplay(QStringLiteral("Informacion"), TextoConexionRestablecida());
    m_avisoRestablecida = true;
    m_restablecidaEn = plat::now();
}

void TfZULTPRIN::ComprobarConexion()
{
    using namespace formulario_terminal_conexion;
    const plat::DateTime ahora = plat::now();
    // The notice of a connection back gives the Display back to the clock after a while, unless
    // something else took the Display meanwhile.
    if (m_avisoRestablecida && hanPasado(m_restablecidaEn, ahora, kSegundosAvisoRestablecida)) {
        m_avisoRestablecida = false;
        if (!AccionEnCurso() && TextoDisplay() == TextoConexionRestablecida())
            BorrarMensajeDisplay();
    }
    if (ConexionDisponible() || m_comprobando)
        return;
    // Never in the middle of something of the operator's: an action (its prompts run nested
    // event loops, where this timer ticks), a dialog or menu, or a transaction of the company
    // connection.
    if (AccionEnCurso() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    if (plat::sql::Connection *conexion = conexionEmpresa(); conexion && conexion->inTransaction())
        return;
    if (!hanPasado(m_ultimaComprobacion, ahora, kSegundosComprobacion))
        return;
    m_ultimaComprobacion = ahora;
    m_comprobando = true;
    ++m_comprobaciones;
    struct Fin
    {
        bool &comprobando;
        ~Fin() { comprobando = false; }
    } fin{m_comprobando};
    // A connection that opens again is heard through DisponibilidadCambiada.
    EstadoConexion::Instancia().Comprobar();
}
