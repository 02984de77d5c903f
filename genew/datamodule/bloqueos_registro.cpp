// Row locks between stations and the server's clock.
//
// A lock is named by a function and stands for that function's LOCKTAB row: its name is the
// row's stored value, so every station asking for the same row asks for the same lock. It is a
// named lock of the company connection (the SQL layer holds it apart from any transaction and
// the station's statements meanwhile); the layer ends it as well when the connection or the
// process ends. A lock held elsewhere is waited for as long as a busy database is.

#include "bloqueos_registro.h"

#include "datamodule/modulo_datos.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/servicios_aplicacion.h"
#include "data/database.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <algorithm>
#include <memory>

namespace bloqueos_registro {

// The lock held, as a child of the module: its end (LockTableOFF or the module's) releases it.
class BloqueosRegistroCerrojo : public QObject
{
public:
    BloqueosRegistroCerrojo(std::unique_ptr<plat::sql::HeldLock> bloqueo, QObject *modulo)
        : QObject(modulo)
        , m_bloqueo(std::move(bloqueo))
    {}

private:
    std::unique_ptr<plat::sql::HeldLock> m_bloqueo;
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
QString registroFila(const QString &Funcion)
{
    const QString buscar = QStringLiteral("SELECT IdRegistro FROM LOCKTAB WHERE IdRegistro = ") +
                           TextoLiteralSQL(Funcion);
    for (int intento = 0; intento < 2; ++intento) {
        const ResultadoSentenciaSQL fila = DatosSentencias::EjecutarSentenciaSQL(
            buscar, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        if (!fila.Correcto)
            bloqueosRegistroFallo(fila);
        if (!fila.Texto.isEmpty())
            return fila.Texto.section(QStringLiteral("\r\n"), 0, 0);
        const QString insertar = QStringLiteral("INSERT INTO LOCKTAB (IdRegistro) VALUES (") +
                                 TextoLiteralSQL(Funcion) + QStringLiteral(")");
        const ResultadoSentenciaSQL alta = DatosSentencias::EjecutarSentenciaSQL(
            insertar, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        // Another station may have added it at the same moment: read it again.
        if (!alta.Correcto && alta.TipoError != plat::sql::SqlError::Kind::DuplicateKey)
            bloqueosRegistroFallo(alta);
    }
    throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                              QStringLiteral("No se encuentra la fila de LOCKTAB de ") + Funcion);
}

[[noreturn]] void registroOcupado()
{
    throw plat::sql::SqlError(plat::sql::SqlError::Kind::Busy,
                              QStringLiteral("Lock request time out period exceeded."));
}

} // namespace bloqueos_registro

void TModuloDatos::LockTableON(const QString &Funcion)
{
    if (m_bloqueoLOCKTAB)
        return;
    const QString fila = bloqueos_registro::registroFila(Funcion);
    plat::sql::Connection &empresa = Aplicacion().ConexionEmpresa().Conexion();
    std::unique_ptr<plat::sql::HeldLock> bloqueo =
        empresa.lock(fila, std::max(0, empresa.settings().busyTimeoutMs));
    if (!bloqueo)
        bloqueos_registro::registroOcupado();
    m_bloqueoLOCKTAB = new bloqueos_registro::BloqueosRegistroCerrojo(std::move(bloqueo), this);
}

void TModuloDatos::LockTableOFF()
{
    delete m_bloqueoLOCKTAB;
    m_bloqueoLOCKTAB = nullptr;
}

QString DatosBloqueos::GetServerDateTime(const QString &Opciones)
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
    return DatosSentencias::EjecutarSentenciaSQL(sentencia, QStringLiteral("Database")).Texto;
}
