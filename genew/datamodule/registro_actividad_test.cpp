/*
 * Exercises the activity log by adding entries through RegistrarAccesoAPrograma and reading the
 * file back from disk. The fixture points the working folder at a temporary one, switches logging
 * on and then asks for the log's path; that order matters, since the path is empty while no folder
 * is set. A held clock and a form with a fixed name and caption make the entry text predictable,
 * apart from the host part. The tests cover when an entry is written, its format and file mode,
 * the emptying and trimming of the log, and the file name derived from a user name.
 */
#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "registro_actividad.h"

#include "base/clock.h"
#include "base/component.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Both bases are needed: the log finds plat::Component by dynamic_cast to take the form's name,
// and QWidget to take the window title as its caption.
class FormularioPrueba : public QWidget, public plat::Component
{
public:
    FormularioPrueba()
    {
        SetName(QStringLiteral("fPedidos"));
        // The line break checks that a caption cannot split an entry in two.
        setWindowTitle(QStringLiteral("Pedidos de venta\nabiertos"));
    }
};

// The activity log of this process's user in a working folder of its own, with the clock held.
class RegistroActividadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        Servicios().DirectorioTrabajo = carpeta.path();
        Servicios().MonitorizarActividadUsuario = true;
        ruta = DatosRegistroActividad::ArchivoActividadUsuario(ObtenerUsuarioWindows());
    }

    // Splitting at CR LF leaves one empty piece after the final break, which is checked and
    // dropped: "a\r\nb\r\n" gives two lines. An empty file gives an empty list.
    QStringList lineas() const
    {
        QFile archivo(ruta);
        EXPECT_TRUE(archivo.open(QIODevice::ReadOnly));
        QStringList resultado = QString::fromUtf8(archivo.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(resultado.last(), QString()); // every line ends with CR LF
        resultado.removeLast();
        return resultado;
    }

    GuardaValoresServicios valores;
    QTemporaryDir carpeta;
    // Entries show this instant as "05/03/2024 7:05:09", with no leading zero in the hour.
    plat::ScopedClock reloj{plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9))};
    FormularioPrueba formulario;
    QString ruta;
};

TEST_F(RegistroActividadTest, ApagadoOSinFormularioNoCreaElArchivo)
{
    Servicios().MonitorizarActividadUsuario = false;
    DatosRegistroActividad::RegistrarAccesoAPrograma(&formulario, QStringLiteral("Create"));
    // Switched on again so that only the missing form can stop the second entry.
    Servicios().MonitorizarActividadUsuario = true;
    DatosRegistroActividad::RegistrarAccesoAPrograma(nullptr, QStringLiteral("Create"));
    EXPECT_FALSE(QFile::exists(ruta));
    // The folder must be wholly empty, so not even a temporary file from saving may remain.
    EXPECT_TRUE(QDir(carpeta.path()).isEmpty());
}

TEST_F(RegistroActividadTest, LineaEnFormaRegionalSoloParaElPropietario)
{
    ASSERT_EQ(QFileInfo(ruta).fileName(), ObtenerUsuarioWindows() + QStringLiteral(".log"));
    DatosRegistroActividad::RegistrarAccesoAPrograma(&formulario, QStringLiteral("Create"));
    const QStringList escritas = lineas();
    ASSERT_EQ(escritas.size(), 1);
    // Date and time, action, form's name, caption (its line break as a blank), host/address:
    // each part followed by ", ".
    const QRegularExpression forma(QStringLiteral(
        "^05/03/2024 7:05:09, Create, fPedidos, Pedidos de venta abiertos, [^,]+/[^,]+, $"));
    // The last part must have the name/address form; a bare lookup error without a slash does not
    // match.
    EXPECT_TRUE(forma.match(escritas.first()).hasMatch()) << escritas.first().toStdString();

    struct stat estado = {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &estado), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
}

TEST_F(RegistroActividadTest, StartVaciaElRegistroYAnotaSuSegundaParte)
{
    for (const char *accion : {"Create", "Show", "Close"})
        DatosRegistroActividad::RegistrarAccesoAPrograma(&formulario, QString::fromUtf8(accion));
    ASSERT_EQ(lineas().size(), 3);
    // "Start" empties the three earlier entries, and the text after the first comma, "Show",
    // becomes the action logged.
    DatosRegistroActividad::RegistrarAccesoAPrograma(&formulario, QStringLiteral("Start,Show"));
    const QStringList escritas = lineas();
    ASSERT_EQ(escritas.size(), 1);
    EXPECT_TRUE(escritas.first().startsWith(QStringLiteral("05/03/2024 7:05:09, Show, fPedidos, ")))
        << escritas.first().toStdString();
}

TEST_F(RegistroActividadTest, GuardaLasUltimas101Lineas)
{
    // From entry 102 on, each one drops the oldest line before it is appended, so after 105
    // entries Menu 5 to Menu 105 remain.
    for (int i = 1; i <= 105; ++i)
        DatosRegistroActividad::RegistrarAccesoAPrograma(&formulario,
                                                         QStringLiteral("Menu %1").arg(i));
    const QStringList escritas = lineas();
    ASSERT_EQ(escritas.size(), 101);
    EXPECT_TRUE(escritas.first().contains(QStringLiteral(", Menu 5, ")));
    EXPECT_TRUE(escritas.last().contains(QStringLiteral(", Menu 105, ")));

    // A log that grew longer elsewhere is cut back to 101 lines by the next entry.
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::Append));
    for (int i = 0; i < 20; ++i)
        archivo.write("otra\r\n");
    // Closing flushes the added lines, so the next entry reads all 121, removes 21 and appends its
    // own to reach 101.
    archivo.close();
    DatosRegistroActividad::RegistrarAccesoAPrograma(&formulario, QStringLiteral("Close"));
    EXPECT_EQ(lineas().size(), 101);
    EXPECT_TRUE(lineas().last().contains(QStringLiteral(", Close, ")));
}

// The log is named after the system's user, but never leaves the working folder.
TEST_F(RegistroActividadTest, ElNombreDelUsuarioNoSaleDeLaCarpeta)
{
    // Separators and control characters are replaced first, then leading dots: "../../etc/passwd"
    // becomes ".._.._etc_passwd" and then "___.._etc_passwd". Dots further in stay, harmless once
    // no separator is left.
    struct Caso
    {
        const char *usuario;
        const char *archivo;
    } casos[] = {
        {"operario", "operario.log"},
        {"José", "José.log"},
        {"..", "__.log"},
        {"../../etc/passwd", "___.._etc_passwd.log"},
        {"/tmp/x", "_tmp_x.log"},
        {"dom\\usuario", "dom_usuario.log"},
        {".oculto", "_oculto.log"},
        {"a\nb", "a_b.log"},
        {"", "Unknown.log"},
    };
    for (const Caso &c : casos) {
        const QString ruta =
            DatosRegistroActividad::ArchivoActividadUsuario(QString::fromUtf8(c.usuario));
        EXPECT_EQ(QFileInfo(ruta).absolutePath(), QFileInfo(carpeta.path()).absoluteFilePath())
            << c.usuario;
        EXPECT_EQ(QFileInfo(ruta).fileName(), QString::fromUtf8(c.archivo)) << c.usuario;
    }
    // With no working folder the result is an empty path rather than a bare file name, which would
    // resolve against the current directory.
    Servicios().DirectorioTrabajo.clear();
    EXPECT_EQ(DatosRegistroActividad::ArchivoActividadUsuario(QStringLiteral("operario")),
              QString());
}
