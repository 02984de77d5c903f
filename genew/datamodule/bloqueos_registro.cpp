// Row locks between stations and the server's clock.
//
// A lock is named by a function and stands for that function's LOCKTAB row. It is held apart
// from the company connection, so that the statements the station runs meanwhile are not part
// of it and cannot stall behind it:
// - PostgreSQL: a connection of its own keeps a transaction open in which it has updated the
//   row (writing the value it had), so the server holds the row's lock for it; releasing rolls
//   back, and the server ends the lock as well when the connection or the process ends.
// - SQLite: a row lock cannot be held without locking the whole file against every writer, the
//   station's own connection included. The lock is an exclusive flock on a file named after the
//   row beside the catalog's file; the system ends it when the process ends.
// Both wait for a lock held elsewhere as long as a busy database is waited for, then fail.

#include "datamodule/modulo_datos.h"

#include "common/literales_sql.h"
#include "data/database.h"
#include "services/geneinic.h"
#include "services/valores_servicios.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// One lock held: by a connection's open transaction or by an open, flocked file. Its end
// releases it; a failure to end it cleanly still ends the lock (the connection or the file is
// closed).
class BloqueosRegistroCerrojo : public QObject
{
public:
    explicit BloqueosRegistroCerrojo(QObject *parent)
        : QObject(parent)
    {}
    ~BloqueosRegistroCerrojo() override
    {
        if (conexion) {
            try {
                if (conexion->inTransaction())
                    conexion->rollback();
                conexion->close();
            } catch (...) {
                // Closing the connection ends its transaction and its lock anyway.
            }
        }
        if (descriptor >= 0)
            ::close(descriptor); // also releases the flock
    }

    std::unique_ptr<plat::sql::Connection> conexion;
    int descriptor = -1;
};

[[noreturn]] void bloqueosRegistroFallo(const ResultadoSentenciaSQL &resultado)
{
    throw plat::sql::SqlError(resultado.TipoError,
                              resultado.Motivo.isEmpty() ? resultado.Texto : resultado.Motivo);
}

// The LOCKTAB row of Funcion as stored: the row that the database's comparison (case, accents
// and trailing blanks aside) takes for it, added when there is none. Its stored value names the
// lock, so every station asking for the same row asks for the same lock. A missing LOCKTAB is
// created by the runner.
QString bloqueosRegistroFila(const QString &Funcion)
{
    const QString buscar = QStringLiteral("SELECT IdRegistro FROM LOCKTAB WHERE IdRegistro = ") +
                           TextoLiteralSQL(Funcion);
    for (int intento = 0; intento < 2; ++intento) {
        const ResultadoSentenciaSQL fila = TModuloDatos::EjecutarSentenciaSQL(
            buscar, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        if (!fila.Correcto)
            bloqueosRegistroFallo(fila);
        if (!fila.Texto.isEmpty())
            return fila.Texto.section(QStringLiteral("\r\n"), 0, 0);
        const QString insertar = QStringLiteral("INSERT INTO LOCKTAB (IdRegistro) VALUES (") +
                                 TextoLiteralSQL(Funcion) + QStringLiteral(")");
        const ResultadoSentenciaSQL alta = TModuloDatos::EjecutarSentenciaSQL(
            insertar, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        // Another station may have added it at the same moment: read it again.
        if (!alta.Correcto && alta.TipoError != plat::sql::SqlError::Kind::DuplicateKey)
            bloqueosRegistroFallo(alta);
    }
    throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                              QStringLiteral("No se encuentra la fila de LOCKTAB de ") + Funcion);
}

[[noreturn]] void bloqueosRegistroOcupado()
{
    throw plat::sql::SqlError(plat::sql::SqlError::Kind::Busy,
                              QStringLiteral("Lock request time out period exceeded."));
}

// PostgreSQL: the row updated to itself inside a transaction of a connection of its own.
void bloqueosRegistroPorTransaccion(BloqueosRegistroCerrojo &cerrojo,
                                    const plat::sql::Connection &empresa, const QString &fila)
{
    plat::sql::ConnectionSettings ajustes = empresa.settings();
    ajustes.catalog = empresa.currentCatalog();
    cerrojo.conexion = std::make_unique<plat::sql::Connection>(ajustes);
    cerrojo.conexion->open();
    // The wait for a row held elsewhere ends as a busy database's does.
    cerrojo.conexion->setCommandTimeout(std::max(1, (ajustes.busyTimeoutMs + 999) / 1000));
    cerrojo.conexion->beginTransaction();
    try {
        cerrojo.conexion->execute(
            QStringLiteral("UPDATE LOCKTAB SET IdRegistro = IdRegistro WHERE IdRegistro = ?"),
            {fila});
    } catch (const plat::sql::SqlError &error) {
        if (error.engineText().contains(QLatin1String("statement timeout"), Qt::CaseInsensitive))
            bloqueosRegistroOcupado();
        throw;
    }
}

// SQLite: an exclusive flock on "<catalog>.locktab/<the row's name in hexadecimal>.lock" in the
// data folder.
void bloqueosRegistroPorArchivo(BloqueosRegistroCerrojo &cerrojo,
                                const plat::sql::Connection &empresa, const QString &fila)
{
    const QDir datos(empresa.settings().folder);
    const QString carpeta =
        datos.filePath(empresa.currentCatalog().toUpper() + QStringLiteral(".locktab"));
    if (!QDir().mkpath(carpeta)) {
        throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                                  QStringLiteral("No es posible crear la carpeta ") + carpeta);
    }
    const QString archivo = QDir(carpeta).filePath(QString::fromLatin1(fila.toUtf8().toHex()) +
                                                   QStringLiteral(".lock"));
    cerrojo.descriptor =
        ::open(QFile::encodeName(archivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (cerrojo.descriptor < 0) {
        throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                                  QStringLiteral("No es posible abrir ") + archivo);
    }
    const QDeadlineTimer plazo(std::max(0, empresa.settings().busyTimeoutMs));
    while (::flock(cerrojo.descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                                      QStringLiteral("No es posible bloquear ") + archivo);
        }
        if (plazo.hasExpired())
            bloqueosRegistroOcupado();
        QThread::msleep(20);
    }
}

} // namespace

void TModuloDatos::LockTableON(const QString &Funcion)
{
    if (m_bloqueoLOCKTAB)
        return;
    const QString fila = bloqueosRegistroFila(Funcion);
    plat::sql::Connection &empresa = fGENEINIC().Database->Conexion();
    // Owned by the module from here on: a failure below frees it before it is kept.
    auto cerrojo = std::make_unique<BloqueosRegistroCerrojo>(nullptr);
    if (empresa.engine() == plat::sql::Engine::PostgreSQL)
        bloqueosRegistroPorTransaccion(*cerrojo, empresa, fila);
    else
        bloqueosRegistroPorArchivo(*cerrojo, empresa, fila);
    cerrojo->setParent(this);
    m_bloqueoLOCKTAB = cerrojo.release();
}

void TModuloDatos::LockTableOFF()
{
    delete m_bloqueoLOCKTAB;
    m_bloqueoLOCKTAB = nullptr;
}

QString TModuloDatos::GetServerDateTime(const QString &Opciones)
{
    QString sentencia;
    if (Opciones.contains(QLatin1String("DateTime"))) {
        sentencia.clear();
    } else if (Opciones.contains(QLatin1String("Date"))) {
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(10), GETDATE(), 103)");
    } else if (Opciones.contains(QLatin1String("Time"))) {
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(8), GETDATE(), 14)");
    }
    if (sentencia.isEmpty()) {
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(10), GETDATE(), 103) + ' ' + "
                                   "CONVERT(VARCHAR(8), GETDATE(), 14)");
    }
    return EjecutarSentenciaSQL(sentencia, QStringLiteral("Database")).Texto;
}
