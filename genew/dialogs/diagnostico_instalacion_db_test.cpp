// The installation diagnostics that look at the database, on each engine: a server that lets
// the login in without a password (the test server does: PostgreSQL's anomaly, nothing on
// SQLite, which has no logins), the rights of SQLite's data folder and their repair, the backups
// that the program itself writes, and the services form's entry.
#include "dialogs/diagnostico_instalacion.h"
#include "services/servicios_estandar.h"

#include "datamodule/archivos_ini.h"
#include "datamodule/registros_db_test_support.h"

#include "base/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

class DiagnosticoDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("[Configuración]\r\n");
        archivo.close();
        Servicios().ArchivoINI = ini;
        Servicios().EmpresaActual = 0;
    }

    void TearDown() override
    {
        InstalarDiagnostico(nullptr);
        RegistrosDbTest::TearDown();
    }

    static void interruptores(const char *Texto)
    {
        Servicios().OpcionesDiagnostico = QString::fromLatin1(Texto);
    }

    QTemporaryDir carpeta;
    QString ini;
};
INSTANTIATE_FOR_ENGINES(DiagnosticoDb);

TEST_P(DiagnosticoDb, ServidorQueNoPideContrasena)
{
    struct Caso
    {
        const char *interruptor;
        bool autenticacionSistema;
        bool anomalia;
    };
    const Caso casos[] = {
        {"DiagnosticoPswMSSQL=SI", false, isPostgres()},
        {"DiagnosticoPswMSSQL=", false, isPostgres()}, // empty counts as on
        {"DiagnosticoPswMSSQL=NO", false, false},
        {"DiagnosticoPswMSSQL=SI", true, false}, // the system says who connects
    };
    for (const Caso &caso : casos) {
        Servicios().OpcionesDiagnostico = QString::fromLatin1(caso.interruptor) +
                                          QStringLiteral("\r\nDiagnosticoConfiguracionRegistro=NO"
                                                         "\r\nDiagnosticoRealizacionBackupBD=NO");
        Servicios().AutenticacionWindows = caso.autenticacionSistema;
        TfGENEDIAG diagnostico;
        const QString texto = diagnostico.AnomaliasInstalacion(QStringLiteral("MotorBaseDatos"));
        EXPECT_EQ(texto.contains(QStringLiteral("no ha pedido contraseña")), caso.anomalia)
            << caso.interruptor << " " << caso.autenticacionSistema << "\n"
            << texto.toStdString();
        EXPECT_EQ(texto.isEmpty(), !caso.anomalia);
    }
}

// SQLite's catalogs are files: a data folder that other users may enter must not let them read
// those files. A server's folder is not ours to check.
TEST_P(DiagnosticoDb, DerechosDeLaCarpetaDeDatos)
{
    interruptores("DiagnosticoConfiguracionRegistro=SI\r\nDiagnosticoPswMSSQL=NO\r\n"
                  "DiagnosticoRealizacionBackupBD=NO");
    const QString datos = settings(catalogName).folder;
    const QString catalogo = QDir(datos).filePath(catalogName + QStringLiteral(".sqlite"));
    ASSERT_EQ(::chmod(QFile::encodeName(datos).constData(), 0755), 0);
    if (!isPostgres()) {
        ASSERT_EQ(::chmod(QFile::encodeName(catalogo).constData(), 0644), 0);
    }

    TfGENEDIAG diagnostico;
    QString mostrado;
    diagnostico.Visor = [&](const QString &Texto, const QString &) { mostrado = Texto; };
    presentador->answerQuestion(true);
    EXPECT_EQ(diagnostico.DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos")), isPostgres());
    if (isPostgres()) {
        EXPECT_EQ(mostrado, QString());
        return;
    }
    EXPECT_TRUE(mostrado.contains(QStringLiteral("- Cualquier usuario del equipo puede leer el "
                                                 "archivo ") +
                                  catalogo))
        << mostrado.toStdString();
    EXPECT_TRUE(mostrado.startsWith(QStringLiteral("Las siguientes anomalías han sido detectadas "
                                                   "en la base de datos")));
    struct stat datosArchivo = {};
    ASSERT_EQ(::stat(QFile::encodeName(catalogo).constData(), &datosArchivo), 0);
    EXPECT_EQ(datosArchivo.st_mode & 0777, 0640u);
    // The program still works on its repaired catalog.
    EXPECT_EQ(filas(QStringLiteral("SELECT 1")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(diagnostico.DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos")));
}

// The backups the program writes are the ones the check finds; with no list of catalogs in the
// configuration it watches the general database (and the active company's).
TEST_P(DiagnosticoDb, CopiasDeSeguridadDelPrograma)
{
    interruptores("DiagnosticoConfiguracionRegistro=NO\r\nDiagnosticoPswMSSQL=NO\r\n"
                  "DiagnosticoRealizacionBackupBD=SI");
    EXPECT_EQ(BasesDatosVigiladas(), QStringList{general});
    QDir(carpeta.path()).mkpath(QStringLiteral("copias"));
    const QString copias = carpeta.filePath(QStringLiteral("copias"));
    DatosArchivosINI::GrabarValorArchivoINI(ini, QStringLiteral("Copias"),
                                            QStringLiteral("UbicacionArchivosCopia"), copias);
    TfGENEDIAG diagnostico;
    EXPECT_EQ(diagnostico.AnomaliasInstalacion(QStringLiteral("MotorBaseDatos")),
              QStringLiteral("Las siguientes anomalías han sido detectadas en la base de datos y "
                             "deben ser reconfiguradas manualmente: \r\n\r\n- La base de datos ") +
                  general + QStringLiteral(" no tiene ninguna copia de seguridad en la carpeta ") +
                  copias + QStringLiteral(".\r\n"));
    ASSERT_TRUE(form().DoBackupBaseDatos(general, copias));
    EXPECT_EQ(diagnostico.AnomaliasInstalacion(QStringLiteral("MotorBaseDatos")), QString());

    // A list in the configuration is what is watched.
    DatosArchivosINI::GrabarValorArchivoINI(ini, QStringLiteral("Copias"),
                                            QStringLiteral("BasesDatos"),
                                            QStringLiteral("OTRA · ") + general);
    EXPECT_EQ(BasesDatosVigiladas(), QStringList({QStringLiteral("OTRA"), general}));
    EXPECT_TRUE(diagnostico.AnomaliasInstalacion(QStringLiteral("MotorBaseDatos"))
                    .contains(QLatin1String("La base de datos OTRA no tiene ninguna copia")));
}

TEST_P(DiagnosticoDb, EntradaDelFormularioDeServicios)
{
    Servicios().AutenticacionWindows = false;
    interruptores("DiagnosticoConfiguracionRegistro=NO\r\nDiagnosticoPswMSSQL=SI\r\n"
                  "DiagnosticoRealizacionBackupBD=NO");
    // Nothing installed: nothing is checked.
    EXPECT_TRUE(ServiciosEstandar::DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos")));
    InstalarDiagnosticoInstalacion();
    // What the installed checks find on this engine, with nothing to show.
    interruptores("DiagnosticoConfiguracionRegistro=NO\r\nDiagnosticoPswMSSQL=NO\r\n"
                  "DiagnosticoRealizacionBackupBD=NO");
    EXPECT_TRUE(ServiciosEstandar::DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos")));
    QString opciones;
    InstalarDiagnostico([&](const QString &Opciones) {
        opciones = Opciones;
        return false;
    });
    EXPECT_FALSE(ServiciosEstandar::DiagnosticoInstalacionOK(QStringLiteral("Configuracion")));
    EXPECT_EQ(opciones, QStringLiteral("Configuracion"));
    EXPECT_TRUE(presentador->shown().empty());
}
