#include "fallos_sentencias.h"

#include "acceso_usuarios.h"
#include "registro_log.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"

#include "sql/secrets.h"
#include "sql/sql_error.h"

#include <QCoreApplication>

#include <optional>
#include <set>

namespace fallos_sentencias {

using Kind = plat::sql::SqlError::Kind;

// The kind of a failure that the user can only wait out or report; none for any other.
std::optional<Kind> tipoTransitorio(const std::exception &Fallo)
{
    const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Fallo);
    if (!sql)
        return std::nullopt;
    switch (sql->kind()) {
    case Kind::Unreachable:
    case Kind::Timeout:
    case Kind::Busy:
    case Kind::Full:
        return sql->kind();
    default:
        return std::nullopt;
    }
}

// The kinds told in the running action.
std::set<Kind> &avisados()
{
    static std::set<Kind> kinds;
    return kinds;
}

// Once control is back in the event loop the action has ended. Posted after the box has closed,
// so that the box's own loop does not end the action it belongs to.
void terminarAlVolverAlBucle()
{
    if (QCoreApplication *aplicacion = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            aplicacion, [] { TerminarAccionFallos(); }, Qt::QueuedConnection);
    }
}

struct Administrador
{
    QString usuario;
    bool es = false;
};

Administrador &administradorRecordado()
{
    static Administrador recordado;
    return recordado;
}

// Whether the signed-on user may read a failure's details.
bool veDetalles(const std::exception &Fallo)
{
    const QString usuario = Servicios().UsuarioActual;
    if (usuario.isEmpty())
        return false;
    Administrador &recordado = administradorRecordado();
    if (recordado.usuario == usuario)
        return recordado.es;
    // Asking for his rights now would meet the same lost or busy database, and wait for it.
    AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
    if (tipoTransitorio(Fallo) || !accesos)
        return false;
    try {
        recordado = {usuario, accesos->EsUsuarioAdministrador(usuario, QStringLiteral("Silencio"))};
        return recordado.es;
    } catch (const std::exception &) {
        // His rights cannot be read: the details stay hidden, and he is asked about next time.
        return false;
    }
}

// The statement that failed: the place's, else the one the failure carries.
QString sentenciaDe(const std::exception &Fallo, const QString &Sentencia)
{
    if (!Sentencia.trimmed().isEmpty())
        return plat::sql::maskSecrets(Sentencia);
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Fallo))
        return sql->statement();
    return QString();
}

// The engine's own words, or the failure's text when it has none.
QString palabrasMotor(const std::exception &Fallo)
{
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Fallo);
        sql && !sql->engineText().isEmpty()) {
        return sql->engineText();
    }
    return TextoDeError(Fallo);
}

} // namespace fallos_sentencias

QString MensajeFalloBaseDatos(const std::exception &Fallo)
{
    using Kind = fallos_sentencias::Kind;
    const std::optional<Kind> tipo = fallos_sentencias::tipoTransitorio(Fallo);
    if (!tipo)
        return QString();
    switch (*tipo) {
    case Kind::Unreachable:
        return QStringLiteral("Sin conexión con la base de datos: la acción no se ha completado. "
                              "Inténtelo de nuevo cuando se restablezca.");
    case Kind::Timeout:
        return QStringLiteral("La base de datos no ha respondido a tiempo: la acción no se ha "
                              "completado. Inténtelo de nuevo.");
    case Kind::Busy:
        return QStringLiteral("La base de datos está ocupada por otro puesto: la acción no se ha "
                              "completado. Inténtelo de nuevo en unos momentos.");
    case Kind::Full:
        return QStringLiteral("El disco o la base de datos está lleno: no se ha guardado nada. "
                              "Avise al responsable del sistema.");
    default:
        return QString();
    }
}

QString DetallesFalloSentencia(const std::exception &Fallo, const QString &Sentencia)
{
    QString detalles;
    const QString sentencia = fallos_sentencias::sentenciaDe(Fallo, Sentencia);
    if (!sentencia.isEmpty())
        detalles += QStringLiteral("Sentencia SQL:") + CRLF + sentencia + CRLF + CRLF;
    detalles += QStringLiteral("Respuesta de la base de datos:") + CRLF +
                plat::sql::maskSecrets(fallos_sentencias::palabrasMotor(Fallo));
    return detalles;
}

void RegistrarFalloSentencia(const std::exception &Fallo, const QString &TextoSitio,
                             const QString &Sentencia)
{
    QString linea =
        TextoSitio + QStringLiteral(" Base de datos: ") + fallos_sentencias::palabrasMotor(Fallo);
    const QString sentencia = fallos_sentencias::sentenciaDe(Fallo, Sentencia);
    if (!sentencia.isEmpty())
        linea += QStringLiteral(" Sentencia SQL: ") + sentencia;
    DatosRegistroLog::RegistrarLog(linea);
}

void AvisarFalloSentencia(const std::exception &Fallo, const QString &TextoSitio,
                          const QString &Sentencia, bool Silencioso)
{
    if (!Silencioso && !FalloYaAvisadoEnLaAccion(Fallo)) {
        const QString llano = MensajeFalloBaseDatos(Fallo);
        const QString detalles = fallos_sentencias::veDetalles(Fallo)
                                     ? DetallesFalloSentencia(Fallo, Sentencia)
                                     : QString();
        MensajeAvisoDetalles(llano.isEmpty() ? TextoSitio : llano, detalles);
        if (const auto tipo = fallos_sentencias::tipoTransitorio(Fallo)) {
            fallos_sentencias::avisados().insert(*tipo);
            fallos_sentencias::terminarAlVolverAlBucle();
        }
    }
    RegistrarFalloSentencia(Fallo, TextoSitio, Sentencia);
}

bool FalloYaAvisadoEnLaAccion(const std::exception &Fallo)
{
    const auto tipo = fallos_sentencias::tipoTransitorio(Fallo);
    return tipo && fallos_sentencias::avisados().count(*tipo) > 0;
}

void TerminarAccionFallos()
{
    fallos_sentencias::avisados().clear();
}

void RecordarUsuarioAdministrador(const QString &CodUsuario, bool Administrador)
{
    fallos_sentencias::administradorRecordado() = {CodUsuario, Administrador};
}
