#include "common/valores_servicios.h"
#include "datamodule/textos_idioma.h"
#include "registro_log.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/datetime.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>

namespace {

// A clock that gives each reading the next of its instants, then stays on the last.
class RelojPorLecturas : public plat::Clock
{
public:
    explicit RelojPorLecturas(std::deque<plat::DateTime> lecturas)
        : m_lecturas(std::move(lecturas))
    {}
    plat::DateTime now() const override
    {
        const plat::DateTime ahora = m_lecturas.front();
        if (m_lecturas.size() > 1)
            m_lecturas.pop_front();
        ++lecturas;
        return ahora;
    }
    mutable int lecturas = 0;

private:
    mutable std::deque<plat::DateTime> m_lecturas;
};

struct stat estadoDe(const QString &ruta)
{
    struct stat estado = {};
    EXPECT_EQ(::stat(QFile::encodeName(ruta).constData(), &estado), 0);
    return estado;
}

QString contenido(const QString &ruta)
{
    QFile archivo(ruta);
    EXPECT_TRUE(archivo.open(QIODevice::ReadOnly));
    return QString::fromUtf8(archivo.readAll());
}

} // namespace

// The file holds the lines of the run: the first entry replaces what an earlier run left, and
// each later one appends its line to the same file, never written again as a whole.
TEST(RegistroLog, AnadeUnaLineaPorEntradaSinReescribirElArchivo)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9, 42)));
    QTemporaryDir carpeta;
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("errores.log"));
    Servicios().UsuarioActual = QStringLiteral("ANA");
    const QByteArray anterior = "LUIS|2024/03/04|18:00:00:000|De otra ejecución\r\n";
    {
        QFile archivo(Servicios().ArchivoLog);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(anterior);
    }
    const ino_t inodo = estadoDe(Servicios().ArchivoLog).st_ino;

    LineasLog().clear();
    QString esperado;
    for (int i = 1; i <= 200; ++i) {
        DatosRegistroLog::RegistrarLog(QStringLiteral("Entrada %1").arg(i));
        esperado += QStringLiteral("ANA|2024/03/05|07:05:09:042|Entrada %1\r\n").arg(i);
        if (i == 100) {
            EXPECT_EQ(estadoDe(Servicios().ArchivoLog).st_ino, inodo);
            // A line the run's list does not hold stays: later entries never rewrite the file.
            QFile archivo(Servicios().ArchivoLog);
            ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Append));
            archivo.write("Ajena\r\n");
            esperado += QStringLiteral("Ajena\r\n");
        }
    }
    EXPECT_EQ(estadoDe(Servicios().ArchivoLog).st_ino, inodo);
    EXPECT_EQ(contenido(Servicios().ArchivoLog), esperado);
    EXPECT_EQ(LineasLog().size(), 200);
}

// The date and the time of a line come from one reading of the clock: a clock that crosses
// midnight between two readings gives the day before with its last instant, or the new day
// with its first, never the day before at midnight.
TEST(RegistroLog, LaFechaYLaHoraSonDeUnaLectura)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("errores.log"));
    Servicios().UsuarioActual = QStringLiteral("ANA");
    auto propio = std::make_unique<RelojPorLecturas>(std::deque<plat::DateTime>{
        plat::DateTime::fromDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
        plat::DateTime::fromDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 0))});
    RelojPorLecturas &relojPropio = *propio;
    std::unique_ptr<plat::Clock> anterior = plat::setClock(std::move(propio));

    DatosRegistroLog::RegistrarLog(QStringLiteral("Cambio de año"));
    const int lecturas = relojPropio.lecturas;
    plat::setClock(std::move(anterior));

    EXPECT_EQ(lecturas, 1);
    EXPECT_EQ(contenido(Servicios().ArchivoLog),
              QStringLiteral("ANA|2024/12/31|23:59:59:999|Cambio de año\r\n"));
}

// The log is for its user alone: a new file is created readable and writable by the user only,
// and a file found open to others is closed to them. A statement quoted in an entry shows no
// password.
TEST(RegistroLog, SoloLoLeeElUsuarioYNoGuardaClaves)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    Servicios().UsuarioActual = QStringLiteral("ANA");
    const mode_t mascara = ::umask(0);
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("nuevo.log"));
    DatosRegistroLog::RegistrarLog(QStringLiteral("Error. Sentencia SQL: UPDATE USUARIO SET Clave "
                                                  "= 'secreto' WHERE Codigo = 'ANA'"));
    EXPECT_EQ(estadoDe(Servicios().ArchivoLog).st_mode & 0777, 0600u);
    EXPECT_FALSE(contenido(Servicios().ArchivoLog).contains(QLatin1String("secreto")));
    EXPECT_TRUE(contenido(Servicios().ArchivoLog)
                    .endsWith(QStringLiteral(
                        "|Error. Sentencia SQL: UPDATE USUARIO SET Clave = '*****' WHERE Codigo "
                        "= 'ANA'\r\n")));

    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("abierto.log"));
    {
        QFile archivo(Servicios().ArchivoLog);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        ASSERT_TRUE(archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther));
    }
    DatosRegistroLog::RegistrarLog(QStringLiteral("Otra"));
    ::umask(mascara);
    EXPECT_EQ(estadoDe(Servicios().ArchivoLog).st_mode & 0777, 0600u);
}
