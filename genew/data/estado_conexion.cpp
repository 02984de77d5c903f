#include "estado_conexion.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

EstadoConexion &EstadoConexion::Instancia()
{
    static EstadoConexion estado;
    return estado;
}

void EstadoConexion::Instalar()
{
    plat::sql::setConnectionListener(
        [](plat::sql::Connection &Conexion, plat::sql::ConnectionEvent Evento) {
            Instancia().Aviso(Conexion, Evento);
        });
}

void EstadoConexion::Aviso(plat::sql::Connection &Conexion, plat::sql::ConnectionEvent Evento)
{
    // Connections of other threads (a worker's own) are not the station's.
    if (QCoreApplication *app = QCoreApplication::instance();
        !app || QThread::currentThread() != app->thread()) {
        return;
    }
    const bool antes = Disponible();
    if (Evento == plat::sql::ConnectionEvent::Lost)
        m_perdidas.insert(&Conexion);
    else
        m_perdidas.remove(&Conexion);
    if (Disponible() != antes)
        emit DisponibilidadCambiada(Disponible());
}

bool EstadoConexion::servidorResponde()
{
    // How long the window's thread waits for the answer: a server on this machine or the local
    // network answers well within it.
    constexpr auto kEspera = std::chrono::milliseconds(300);
    if (!m_sondeo) {
        const plat::sql::ConnectionSettings ajustes = (*m_perdidas.constBegin())->settings();
        m_sondeo =
            std::async(std::launch::async, [ajustes] { return plat::sql::serverAnswers(ajustes); });
    }
    if (m_sondeo->wait_for(kEspera) != std::future_status::ready)
        return false;
    const bool responde = m_sondeo->get();
    m_sondeo.reset();
    return responde;
}

bool EstadoConexion::Comprobar()
{
    if (Disponible() || !servidorResponde())
        return Disponible();
    // A copy: a restored connection leaves the set while it is walked.
    const QSet<plat::sql::Connection *> perdidas = m_perdidas;
    for (plat::sql::Connection *conexion : perdidas) {
        if (!m_perdidas.contains(conexion))
            continue;
        try {
            conexion->execute(QStringLiteral("SELECT 1"));
        } catch (const plat::sql::SqlError &) {
            // Still away: the connection stays lost.
        }
    }
    return Disponible();
}
