#pragma once

#include <QObject>

#include <QSet>

#include <future>
#include <optional>

namespace plat::sql {
class Connection;
enum class ConnectionEvent;
} // namespace plat::sql

// Whether the station's databases answer. A connection of the program's main thread whose
// server went away makes the station unavailable until every such connection is open again;
// the windows that show the floor's state (the Terminal's top line, the monitor) follow it and
// ask `Comprobar()` now and then while it lasts, since nothing else may run a statement then.
//
// States:  available ──a connection is lost──▶ unavailable ──the last one is open again──▶
//          available. A lost connection closed or destroyed counts no more.
class EstadoConexion : public QObject
{
    Q_OBJECT

public:
    static EstadoConexion &Instancia();

    // Makes the SQL layer tell this object of its connections' losses. Called once, at start-up,
    // by the program's composition.
    static void Instalar();

    bool Disponible() const { return m_perdidas.isEmpty(); }

    // Runs a trivial statement on every lost connection, which opens it again when its server
    // is back. True when none is lost any more. Never throws. A server that does not answer at
    // once (a host gone from the network, where opening would wait the whole connect time-out)
    // is asked in the background: the window's thread waits for it a moment only, and a later
    // call finds the answer.
    bool Comprobar();

signals:
    void DisponibilidadCambiada(bool Disponible);

private:
    void Aviso(plat::sql::Connection &Conexion, plat::sql::ConnectionEvent Evento);
    // Whether the lost connections' server answers, asked on another thread (see Comprobar).
    bool servidorResponde();

    QSet<plat::sql::Connection *> m_perdidas;
    // The question in flight; its thread is waited for when the program ends.
    std::optional<std::future<bool>> m_sondeo;
};
